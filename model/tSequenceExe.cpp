/*
 * Builds, copies and runs the waiting program event. execute starts a child session through
 * startSession and then blocks on the termination queue until the child's end notice arrives. It
 * closes the queue whenever the queue was created, whether or not the start worked. Most members
 * write a trace entry through a scoped ITrace object.
 */
#include "model/tSequenceExe.hpp"

#include <cstdint>
#include <cstring>

#include "platform/core/DosSession.hpp"
#include "platform/core/ITrace.hpp"

tSequenceExe::tSequenceExe(const IString data) : tFile(), tEvent(), tExe() {
  ITrace trace("tSequenceExe::tSequenceExe(const IString)");
  // Without a name, this kind is called "Sync Event", the same default name that tRexx uses.
  setUp(data, "Sync Event", "Life of Pooh.");
}

tSequenceExe::tSequenceExe(const IString data, const IString name) : tFile(), tEvent(), tExe() {
  ITrace trace("tSequenceExe::tSequenceExe(const IString,const IString)");
  setUp(data, name, "Life of Pooh.");
}

tSequenceExe::tSequenceExe(const IString data, const IString name, const IString description)
    : tFile(), tEvent(), tExe() {
  ITrace trace("tSequenceExe::tSequenceExe(const IString,const IString,const IString)");
  setUp(data, name, description);
}

tSequenceExe::tSequenceExe(const tSequenceExe& other) : tFile(), tEvent(), tExe() {
  ITrace trace("tSequenceExe::tSequenceExe(const tSequenceExe&)");
  setData(other.getData());
  setName(other.getName());
  setType(other.getType());
  setDescription(other.getDescription());
}

tSequenceExe::~tSequenceExe() { ITrace trace("tSequenceExe::~tSequenceExe()"); }

void tSequenceExe::setUp(const IString& data, const IString& name, const IString& description) {
  setData(data);
  setName(name);
  // Runs after tExe's constructor, so this overrides its "tExe".
  setType("tSequenceExe");
  setDescription(description);
}

tSequenceExe& tSequenceExe::operator=(const tSequenceExe& other) {
  ITrace trace("tSequenceExe::operator=(const tSequenceExe&)");
  if (this != &other) tExe::operator=(other);
  return *this;
}

bool tSequenceExe::operator==(const tSequenceExe& other) const {
  ITrace trace("tSequenceExe::operator==(const tSequenceExe&) const");
  if (this == &other) return true;
  return getData() == other.getData();
}

bool tSequenceExe::operator!=(const tSequenceExe& other) const {
  ITrace trace("tSequenceExe::operator!=(const tSequenceExe&) const");
  if (this == &other) return false;
  return getData() != other.getData();
}

void tSequenceExe::execute() {
  ITrace trace("tSequenceExe::execute()");
  HQUEUE queue = 0;
  bool queueOpen = false;
  std::uint32_t session = 0;
  APIRET rc = startSession(SSF_RELATED_CHILD, queue, queueOpen, session);
  // If queue creation failed, no session was started and there is nothing to close.
  if (!queueOpen) return;
  // When the start failed, the wait is skipped but the queue is still closed below.
  if (rc == NO_ERROR) {
    // Waits until the child session has ended and its end reached the queue.
    REQUESTDATA request{};
    std::uint32_t length = 0;
    void* element = nullptr;
    std::uint8_t priority = 0;
    // DCWW_WAIT blocks this thread until an element arrives, so execute returns only after the
    // child has ended.
    rc = DosReadQueue(queue, &request, &length, &element, 0, DCWW_WAIT, &priority, 0);
    if (rc == NO_ERROR) {
      if (element != nullptr) {
        std::uint16_t ended = 0;
        // Copies the first two bytes out of the notice without relying on their alignment, and
        // traces them as the ended session's identifier.
        std::memcpy(&ended, element, sizeof ended);
        ITrace::write("SessionID: " + IString(static_cast<unsigned>(ended)));
        // The notice's memory is released once it has been read.
        DosFreeMem(element);
      }
    } else {
      ITrace::write("Error in DosReadQueue:  " + IString(rc));
    }
  }
  DosCloseQueue(queue);
}
