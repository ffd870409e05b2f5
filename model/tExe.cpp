/*
 * Holds what the program-starting events share: copying of name, data and file texts, equality by
 * data, and startSession. startSession turns the data text into a session start request that
 * reports its end to a named queue. The concrete kinds decide whether to wait on that queue.
 */
#include "model/tExe.hpp"

#include "platform/core/ITrace.hpp"

// The same name is given both to the queue's creation and to the start request, so the session's
// end notice reaches the queue this object opened.
const char* const tExe::terminationQueue = "\\QUEUES\\CHILD.QUE";

tExe::tExe() { setType("tExe"); }

tExe::tExe(const tExe& other) : tFile(), tEvent() { copyFrom(other); }

tExe::~tExe() = default;

tExe& tExe::operator=(const tExe& other) {
  if (this == &other) return *this;
  copyFrom(other);
  return *this;
}

void tExe::copyFrom(const tExe& other) {
  setName(other.getName());
  setData(other.getData());
  setFileText1(other.getFileText1());
  setFileText2(other.getFileText2());
  setFileText3(other.getFileText3());
}

bool tExe::operator==(const tExe& other) const {
  if (this == &other) return true;
  return getData() == other.getData();
}

bool tExe::operator!=(const tExe& other) const {
  if (this == &other) return false;
  return getData() != other.getData();
}

APIRET tExe::startSession(std::uint16_t related, HQUEUE& queue, bool& queueOpen,
                          std::uint32_t& session) {
  const IString data = getData();
  // For data "prog.exe -a b" the program is "prog.exe" and the parameters are the remaining words
  // "-a b".
  const IString program = data.word(1);
  IString parameters = data;
  parameters.removeWords(1, 1);
  const IString title = "DorOdudu - " + program;

  // Zero-initialised, so every field not set below is zero.
  STARTDATA start{};
  start.Length = STARTDATA_LENGTH;
  start.Related = related;
  start.FgBg = SSF_FGBG_BACK;
  start.TraceOpt = SSF_TRACEOPT_NONE;
  // These point into locals and are valid only during this call, which is where DosStartSession
  // reads them.
  start.PgmTitle = title.c_str();
  start.PgmName = program.c_str();
  start.PgmInputs = parameters.c_str();
  start.TermQ = terminationQueue;
  start.Environment = nullptr;
  start.InheritOpt = SSF_INHERTOPT_SHELL;
  start.SessionType = SSF_TYPE_DEFAULT;
  start.PgmControl = SSF_CONTROL_VISIBLE;

  // The queue is created before the session starts, so that the end notice has somewhere to
  // arrive. If creation fails, no session is started.
  APIRET rc = DosCreateQueue(&queue, QUE_FIFO | QUE_CONVERT_ADDRESS, terminationQueue);
  queueOpen = rc == NO_ERROR;
  if (!queueOpen) {
    ITrace::write("Error in DosCreateQueue: " + IString(rc));
    return rc;
  }
  PID pid = 0;
  rc = DosStartSession(&start, &session, &pid);
  if (rc == NO_ERROR)
    ITrace::write("SessionID: " + IString(static_cast<unsigned>(session & 0xFFFFu)));
  else
    ITrace::write("Error in DosStartSession: " + IString(rc));
  return rc;
}
