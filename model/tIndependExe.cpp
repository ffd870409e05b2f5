/*
 * Builds, copies and runs the independent program event. Most members write a trace entry through
 * a scoped ITrace object. Since tFile and tEvent are virtual bases, this most derived class
 * initialises them itself. Running it starts a session and does not wait for its end.
 */
#include "model/tIndependExe.hpp"

#include <cstdint>

#include "platform/core/DosSession.hpp"
#include "platform/core/ITrace.hpp"

tIndependExe::tIndependExe(const IString data) : tFile(), tEvent(), tExe() {
  ITrace trace("tIndependExe::tIndependExe(const IString)");
  // setUp runs after tExe's constructor has set "tExe", so the type name ends up as
  // "tIndependExe".
  setUp(data, "Indep Exe", "Life of Pooh.");
}

tIndependExe::tIndependExe(const IString data, const IString name) : tFile(), tEvent(), tExe() {
  ITrace trace("tIndependExe::tIndependExe(const IString,const IString)");
  setUp(data, name, "Life of Pooh.");
}

tIndependExe::tIndependExe(const IString data, const IString name, const IString description)
    : tFile(), tEvent(), tExe() {
  ITrace trace("tIndependExe::tIndependExe(const IString,const IString,const IString)");
  setUp(data, name, description);
}

// Unlike the other constructors this does not call setUp, so the type name comes from the source.
tIndependExe::tIndependExe(const tIndependExe& other) : tFile(), tEvent(), tExe() {
  ITrace trace("tIndependExe::tIndependExe(const tIndependExe&)");
  setData(other.getData());
  setName(other.getName());
  setType(other.getType());
  setDescription(other.getDescription());
}

tIndependExe::~tIndependExe() { ITrace trace("tIndependExe::~tIndependExe()"); }

void tIndependExe::setUp(const IString& data, const IString& name, const IString& description) {
  setData(data);
  setName(name);
  setType("tIndependExe");
  setDescription(description);
}

tIndependExe& tIndependExe::operator=(const tIndependExe& other) {
  ITrace trace("tIndependExe::operator=(const tIndependExe&)");
  if (this != &other) tExe::operator=(other);
  return *this;
}

bool tIndependExe::operator==(const tIndependExe& other) const {
  ITrace trace("tIndependExe::operator==(const tIndependExe&) const");
  if (this == &other) return true;
  return getData() == other.getData();
}

bool tIndependExe::operator!=(const tIndependExe& other) const {
  ITrace trace("tIndependExe::operator!=(const tIndependExe&) const");
  if (this == &other) return false;
  return getData() != other.getData();
}

void tIndependExe::execute() {
  ITrace trace("tIndependExe::execute()");
  HQUEUE queue = 0;
  bool queueOpen = false;
  std::uint32_t session = 0;
  // Nothing here reads the returned code. startSession has already traced the outcome.
  startSession(SSF_RELATED_INDEPENDENT, queue, queueOpen, session);
  // The queue is closed at once, since nothing waits for this session's end. It is closed only
  // when it was created.
  if (queueOpen) DosCloseQueue(queue);
}
