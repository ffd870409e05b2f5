#include "model/tIndependExe.hpp"

#include <cstdint>

#include "platform/core/DosSession.hpp"
#include "platform/core/ITrace.hpp"

namespace {
const char* const kTerminationQueue = "\\QUEUES\\CHILD.QUE";
}

tIndependExe::tIndependExe(const IString data) : tFile(), tEvent(), tExe() {
  ITrace trace("tIndependExe::tIndependExe(const IString)");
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
  const IString data = getData();
  const IString program = data.word(1);
  IString parameters = data;
  parameters.removeWords(1, 1);
  const IString title = "DorOdudu - " + program;

  STARTDATA start{};
  start.Length = STARTDATA_LENGTH;
  start.Related = SSF_RELATED_INDEPENDENT;
  start.FgBg = SSF_FGBG_BACK;
  start.TraceOpt = SSF_TRACEOPT_NONE;
  start.PgmTitle = title.c_str();
  start.PgmName = program.c_str();
  start.PgmInputs = parameters.c_str();
  start.TermQ = kTerminationQueue;
  start.Environment = nullptr;
  start.InheritOpt = SSF_INHERTOPT_SHELL;
  start.SessionType = SSF_TYPE_DEFAULT;
  start.PgmControl = SSF_CONTROL_VISIBLE;

  HQUEUE queue = 0;
  APIRET rc = DosCreateQueue(&queue, QUE_FIFO | QUE_CONVERT_ADDRESS, kTerminationQueue);
  if (rc != NO_ERROR) {
    ITrace::write("Error in DosCreateQueue: " + IString(rc));
    return;
  }

  std::uint32_t session = 0;
  PID pid = 0;
  rc = DosStartSession(&start, &session, &pid);
  if (rc == NO_ERROR)
    ITrace::write("SessionID: " + IString(static_cast<unsigned>(session & 0xFFFFu)));
  else
    ITrace::write("Error in DosStartSession: " + IString(rc));
  DosCloseQueue(queue);
}
