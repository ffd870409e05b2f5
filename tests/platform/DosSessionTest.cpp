/*
 * Tests the POSIX implementation of the session and queue calls. DosStartSession launches a
 * program; when a child session ends, an element goes to its named termination queue. DosReadQueue
 * hands that element out and DosFreeMem releases it. The fixture makes a scratch directory per
 * test and closes the queue in TearDown if a test left it open. The tests cover argument
 * splitting, queue name uniqueness, waiting and non-waiting reads, the launched program's session,
 * signals, descriptors and environment, failed starts, reaping, and replacing the call layer
 * through ISessionApi::install.
 */
#include "platform/core/DosSession.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every test uses this name for its termination queue. Only one queue of a name can be open at a
// time.
const char* const kQueue = "\\QUEUES\\CHILD.QUE";

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// State letter of a process from /proc, or 0 when it no longer exists.
char processState(pid_t pid) {
  // The state letter follows the command name, which sits in parentheses and may itself contain
  // ')'. So rfind takes the last ')', and the letter is two characters after it, past the blank.
  std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  auto close = stat.rfind(')');
  // A missing file reads as empty, and that or a cut-off line gives 0.
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

// Waits until `pid` has ended: a zombie, or gone once reaped.
bool waitUntilEnded(pid_t pid) {
  // Polls up to 1000 times at 5 ms intervals, about five seconds, before giving up.
  for (int i = 0; i < 1000; ++i) {
    char state = processState(pid);
    if (state == 'Z' || state == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool reaped(pid_t pid) {
  int status;
  // ECHILD means there is no such child left to wait for, so the layer has already collected it.
  return waitpid(pid, &status, WNOHANG) == -1 && errno == ECHILD;
}

STARTDATA startData(std::uint16_t related, const char* name, const char* inputs) {
  STARTDATA sd{};
  sd.Length = STARTDATA_LENGTH;
  sd.Related = related;
  sd.FgBg = SSF_FGBG_BACK;
  sd.PgmName = name;
  sd.PgmInputs = inputs;
  sd.TermQ = kQueue;
  return sd;
}

class DosSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so the array must be writable.
    char tmpl[] = "/tmp/dossession-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // A test may already have closed the queue with closeQueue. Closing it twice would return
    // ERROR_QUE_INVALID_HANDLE, as one test checks.
    if (queueOpen_) DosCloseQueue(queue_);
    fs::remove_all(dir_);
  }
  void openQueue() {
    ASSERT_EQ(DosCreateQueue(&queue_, QUE_FIFO | QUE_CONVERT_ADDRESS, kQueue), NO_ERROR);
    queueOpen_ = true;
  }
  void closeQueue() {
    EXPECT_EQ(DosCloseQueue(queue_), NO_ERROR);
    queueOpen_ = false;
  }
  // Reads one element, checks and releases it, and returns its two values.
  std::pair<std::uint16_t, std::uint16_t> readElement(std::uint8_t wait = DCWW_WAIT,
                                                      APIRET expect = NO_ERROR, PID* writer = nullptr) {
    REQUESTDATA req{};
    std::uint32_t length = 0;
    void* element = nullptr;
    std::uint8_t prio = 9;
    // Each element is 4 bytes read as two 16-bit values: the session identifier and the result
    // code.
    APIRET rc = DosReadQueue(queue_, &req, &length, &element, 0, wait, &prio, 0);
    EXPECT_EQ(rc, expect);
    // On an expected error such as ERROR_QUE_EMPTY there is no element to free, so zeros are
    // returned.
    if (rc != NO_ERROR) return {0, 0};
    EXPECT_EQ(length, 4u);
    auto* values = static_cast<std::uint16_t*>(element);
    // The values are copied out before the memory is released.
    std::pair<std::uint16_t, std::uint16_t> result{values[0], values[1]};
    // req.pid identifies the process the element reports on.
    if (writer != nullptr) *writer = req.pid;
    EXPECT_EQ(DosFreeMem(element), NO_ERROR);
    EXPECT_EQ(DosFreeMem(element), ERROR_INVALID_ADDRESS);  // released once only
    return result;
  }

  fs::path dir_;
  HQUEUE queue_ = 0;
  bool queueOpen_ = false;
};

TEST(SplitProgramArguments, SplitsAtWhiteSpaceAndKeepsQuotedRuns) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"/a /b", {"/a", "/b"}},
      {"  /a  b  ", {"/a", "b"}},
      {"a\tb\nc\vd\fe\rf", {"a", "b", "c", "d", "e", "f"}},
      {"\"a b\"  c", {"a b", "c"}},
      {"x\"y \tz\"w", {"xy \tzw"}},
      {"\"\" b", {"", "b"}},
      {"\"open end ", {"open end "}},
      {"; $(touch x) 'q r' a\\ b $HOME *", {";", "$(touch", "x)", "'q", "r'", "a\\", "b", "$HOME", "*"}},
  };
  // Any white space separates arguments. Double quotes group text and are dropped, and an unclosed
  // quote runs to the end. Shell characters such as $, ;, *, backslashes and single quotes stay
  // plain text with no expansion.
  for (const Case& c : cases) EXPECT_EQ(splitProgramArguments(c.text), c.args) << "text: " << c.text;
  // A null argument string gives no arguments.
  EXPECT_TRUE(splitProgramArguments(nullptr).empty());
}

TEST_F(DosSessionTest, QueueNamesAreUniqueWhileOpen) {
  openQueue();
  HQUEUE second = 0;
  // While the name is open, a second create returns ERROR_QUE_DUPLICATE.
  EXPECT_EQ(DosCreateQueue(&second, QUE_FIFO | QUE_CONVERT_ADDRESS, kQueue), ERROR_QUE_DUPLICATE);
  closeQueue();
  // After closing, the old handle is invalid and the name can be used again.
  EXPECT_EQ(DosCloseQueue(queue_), ERROR_QUE_INVALID_HANDLE);
  ASSERT_EQ(DosCreateQueue(&second, QUE_FIFO | QUE_CONVERT_ADDRESS, kQueue), NO_ERROR);
  EXPECT_EQ(DosCloseQueue(second), NO_ERROR);
  // Null or empty queue names are refused.
  EXPECT_EQ(DosCreateQueue(&second, 0, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateQueue(&second, 0, ""), ERROR_INVALID_PARAMETER);
}

TEST_F(DosSessionTest, ChildSessionEndIsReadFromItsQueue) {
  openQueue();
  // The child waits 0.1 seconds and exits with 3.
  STARTDATA sd = startData(SSF_RELATED_CHILD, "sh", "-c \"sleep 0.1; exit 3\"");
  std::uint32_t session = 0;
  PID pid = 0;
  ASSERT_EQ(DosStartSession(&sd, &session, &pid), NO_ERROR);
  EXPECT_NE(session, 0u);
  EXPECT_GT(pid, 0);
  PID writer = 0;
  auto [sessionValue, result] = readElement(DCWW_WAIT, NO_ERROR, &writer);
  // The first value is the session identifier cut to 16 bits; the second is the exit status.
  EXPECT_EQ(sessionValue, session & 0xFFFFu);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(writer, pid);
  // Once the element has been read, the layer has already reaped the child.
  EXPECT_TRUE(reaped(static_cast<pid_t>(pid)));
  // Nothing is left to wait for: the read reports an empty queue instead of hanging.
  readElement(DCWW_WAIT, ERROR_QUE_EMPTY);

  // A second session gets a new identifier.
  std::uint32_t next = 0;
  // The same STARTDATA starts a second child.
  ASSERT_EQ(DosStartSession(&sd, &next, &pid), NO_ERROR);
  EXPECT_NE(next, session);
  EXPECT_EQ(readElement().first, next & 0xFFFFu);
}

TEST_F(DosSessionTest, ReadWithoutWaitingReportsEmptyWhileTheChildRuns) {
  openQueue();
  // The child ends once the test has made the file "go".
  fs::path go = dir_ / "go";
  // The child ends on its own after about ten seconds should the test stop early.
  std::string inputs =
      "-c \"i=0; while [ ! -e " + go.string() + " ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\"";
  STARTDATA sd = startData(SSF_RELATED_CHILD, "sh", inputs.c_str());
  std::uint32_t session = 0;
  // A null pid output is accepted.
  ASSERT_EQ(DosStartSession(&sd, &session, nullptr), NO_ERROR);
  // The child is still waiting for go, so a non-waiting read returns ERROR_QUE_EMPTY at once.
  readElement(DCWW_NOWAIT, ERROR_QUE_EMPTY);
  // Creating the file ends the child's loop, and then the waiting read gets its element.
  std::ofstream(go).put('x');
  EXPECT_EQ(readElement(DCWW_WAIT).first, session & 0xFFFFu);
}

TEST_F(DosSessionTest, TwoChildrenOnOneQueueGiveTwoElements) {
  openQueue();
  STARTDATA sd = startData(SSF_RELATED_CHILD, "true", "");
  std::uint32_t a = 0, b = 0;
  ASSERT_EQ(DosStartSession(&sd, &a, nullptr), NO_ERROR);
  ASSERT_EQ(DosStartSession(&sd, &b, nullptr), NO_ERROR);
  std::uint16_t first = readElement().first;
  std::uint16_t second = readElement().first;
  // The two children may end in either order, so the identifiers are compared as sets.
  EXPECT_EQ(std::set<std::uint16_t>({first, second}), std::set<std::uint16_t>({std::uint16_t(a), std::uint16_t(b)}));
}

TEST_F(DosSessionTest, ProgramRunsInItsOwnSessionWithNullInputAndDefaultSignals) {
  openQueue();
  // The test process ignores SIGINT and blocks SIGUSR1; the program must not inherit either.
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  // The old disposition and mask are saved so the test process gets them back.
  sigaction(SIGINT, &ignore, &old);
  sigset_t block, oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigprocmask(SIG_BLOCK, &block, &oldMask);

  STARTDATA sd = startData(SSF_RELATED_CHILD, "sleep", "30");
  PID pid = 0;
  // The start runs while the changed settings are in force. They are restored before the
  // assertion, so a failed ASSERT cannot leave them changed.
  APIRET rc = DosStartSession(&sd, nullptr, &pid);

  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGINT, &old, nullptr);
  ASSERT_EQ(rc, NO_ERROR);

  std::string proc = "/proc/" + std::to_string(pid);
  // Standard input is /dev/null.
  EXPECT_EQ(fs::read_symlink(proc + "/fd/0"), "/dev/null");
  // A session id equal to the pid means the program leads its own session.
  EXPECT_EQ(getsid(static_cast<pid_t>(pid)), static_cast<pid_t>(pid));
  std::istringstream status(readFile(proc + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) {
      EXPECT_EQ(line, "SigBlk:\t0000000000000000");
    }
    // Signals 1 to 31; the C library keeps its own real-time signals above them.
    if (line.rfind("SigIgn:", 0) == 0) {
      // substr(8) skips "SigIgn:\t". The mask 0x7FFFFFFF keeps bits 0 to 30, which are signals 1
      // to 31.
      EXPECT_EQ(std::stoull(line.substr(8), nullptr, 16) & 0x7FFFFFFFull, 0u) << line;
    }
  }
  // SIGINT ends it, which it would not if it had kept the ignored disposition.
  kill(static_cast<pid_t>(pid), SIGINT);
  // A program ended by a signal reports 128 plus the signal number, for SIGINT 128 + 2 = 130.
  EXPECT_EQ(readElement().second, 128 + SIGINT);
}

TEST_F(DosSessionTest, ProgramGetsOnlyTheStandardDescriptors) {
  openQueue();
  // A file, a pipe and a stream held open by this process, all inheritable.
  int file = ::open((dir_ / "held").c_str(), O_CREAT | O_WRONLY, 0600);
  int pipeEnds[2] = {-1, -1};
  ASSERT_EQ(::pipe(pipeEnds), 0);
  FILE* stream = std::fopen((dir_ / "stream").c_str(), "w");
  ASSERT_GE(file, 0);
  ASSERT_NE(stream, nullptr);
  // None of the descriptors has FD_CLOEXEC, so keeping them out of the program is up to the layer.
  for (int fd : {file, pipeEnds[0], pipeEnds[1], fileno(stream)}) ASSERT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);

  STARTDATA sd = startData(SSF_RELATED_CHILD, "sleep", "30");
  PID pid = 0;
  ASSERT_EQ(DosStartSession(&sd, nullptr, &pid), NO_ERROR);
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  // What the program itself opens while it starts (its locale files, say)
  // comes and goes; none of it may be one of the descriptors held here.
  std::set<std::string> held;
  for (int fd : {file, pipeEnds[0], pipeEnds[1], fileno(stream)})
    held.insert(fs::read_symlink("/proc/self/fd/" + std::to_string(fd)).string());
  std::set<std::string> open;
  for (const auto& entry : fs::directory_iterator(fds)) {
    std::error_code gone;  // a descriptor closed while we look
    const auto target = fs::read_symlink(entry.path(), gone);
    // A descriptor that disappears between listing and reading is skipped.
    if (!gone) open.insert(target.string());
  }
  for (const auto& target : held) EXPECT_EQ(open.count(target), 0u) << target;
  for (const char* fd : {"/0", "/1", "/2"}) EXPECT_TRUE(fs::exists(fs::path(fds + fd)));
  // Standard output and error are this process's own.
  for (const char* fd : {"/1", "/2"}) EXPECT_EQ(fs::read_symlink(fds + fd), fs::read_symlink(std::string("/proc/self/fd") + fd));
  kill(static_cast<pid_t>(pid), SIGTERM);
  // Waits for the end element, so the program is gone before the descriptors are closed.
  readElement();

  std::fclose(stream);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  ::close(file);
}

TEST_F(DosSessionTest, EnvironmentBlockReplacesTheInheritedOne) {
  openQueue();
  fs::path out = dir_ / "env";
  std::string inputs = "-c \"echo $FOO:$BAR:$HOME > " + out.string() + "\"";
  // Each name=value string ends in a NUL, and the literal's own final NUL ends the block.
  static const char env[] = "FOO=1\0BAR=two\0";
  STARTDATA sd = startData(SSF_RELATED_CHILD, "sh", inputs.c_str());
  sd.Environment = env;
  ASSERT_EQ(DosStartSession(&sd, nullptr, nullptr), NO_ERROR);
  readElement();
  // HOME prints empty, so nothing from the inherited environment got through.
  EXPECT_EQ(readFile(out), "1:two:\n");
}

TEST_F(DosSessionTest, FailedStartsStartNothing) {
  openQueue();
  struct Case {
    const char* name;
    std::uint16_t related;
    const char* termQ;
    APIRET code;
  } cases[] = {
      {"no-such-program-for-dossession-test", SSF_RELATED_CHILD, kQueue, ERROR_FILE_NOT_FOUND},
      {"/no/such/dir/program", SSF_RELATED_INDEPENDENT, kQueue, ERROR_FILE_NOT_FOUND},
      {"", SSF_RELATED_CHILD, kQueue, ERROR_INVALID_PARAMETER},
      {nullptr, SSF_RELATED_INDEPENDENT, kQueue, ERROR_INVALID_PARAMETER},
      {"true", SSF_RELATED_CHILD, "\\QUEUES\\OTHER.QUE", ERROR_QUE_NAME_NOT_EXIST},
      {"true", 7, kQueue, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    STARTDATA sd = startData(c.related, c.name, "x");
    sd.TermQ = c.termQ;
    std::uint32_t session = 12345;
    // Each case fails in turn: a missing program, a missing directory, an empty or null name, an
    // unknown queue name, and a Related value the layer does not know.
    EXPECT_EQ(DosStartSession(&sd, &session, nullptr), c.code) << (c.name ? c.name : "(null)");
    // A failed start leaves the session output untouched.
    EXPECT_EQ(session, 12345u);
  }
  EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  // None of the failed starts put an element on the queue.
  readElement(DCWW_WAIT, ERROR_QUE_EMPTY);

  // The layer still works afterwards.
  STARTDATA sd = startData(SSF_RELATED_CHILD, "true", "");
  std::uint32_t session = 0;
  ASSERT_EQ(DosStartSession(&sd, &session, nullptr), NO_ERROR);
  EXPECT_EQ(readElement().first, session & 0xFFFFu);
}

TEST_F(DosSessionTest, IndependentProgramIsReapedOnTheNextCall) {
  openQueue();
  STARTDATA sd = startData(SSF_RELATED_INDEPENDENT, "true", "");
  PID pid = 0;
  ASSERT_EQ(DosStartSession(&sd, nullptr, &pid), NO_ERROR);
  ASSERT_TRUE(waitUntilEnded(static_cast<pid_t>(pid)));
  // The layer has not collected it yet; it stays a zombie until the next call.
  ASSERT_EQ(processState(static_cast<pid_t>(pid)), 'Z');
  // The next call reaps it; an independent session never reaches the queue.
  readElement(DCWW_NOWAIT, ERROR_QUE_EMPTY);
  // The non-waiting read in between is what reaped it.
  EXPECT_TRUE(reaped(static_cast<pid_t>(pid)));
}

TEST_F(DosSessionTest, ChildOfAClosedQueueIsStillReaped) {
  openQueue();
  STARTDATA sd = startData(SSF_RELATED_CHILD, "sleep", "0.1");
  PID pid = 0;
  ASSERT_EQ(DosStartSession(&sd, nullptr, &pid), NO_ERROR);
  // Closing the queue while the child runs leaves its end with nowhere to be written.
  closeQueue();
  ASSERT_TRUE(waitUntilEnded(static_cast<pid_t>(pid)));
  HQUEUE other = 0;
  // Any later layer call, here a queue create and close, still reaps the child of the closed
  // queue.
  ASSERT_EQ(DosCreateQueue(&other, 0, kQueue), NO_ERROR);
  EXPECT_EQ(DosCloseQueue(other), NO_ERROR);
  EXPECT_TRUE(reaped(static_cast<pid_t>(pid)));
}

TEST_F(DosSessionTest, BadHandlesAndAddressesAreRefused) {
  REQUESTDATA req{};
  std::uint32_t length = 0;
  void* element = nullptr;
  std::uint8_t prio = 0;
  // A handle that was never created is refused.
  EXPECT_EQ(DosReadQueue(999999, &req, &length, &element, 0, DCWW_NOWAIT, &prio, 0), ERROR_QUE_INVALID_HANDLE);
  int local = 0;
  // Only elements handed out by DosReadQueue can be freed; a stack address and null are refused.
  EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS);
}

// A recording stand-in replaces the POSIX layer for every Dos* call.
TEST(SessionApiInstall, DosCallsGoToTheInstalledInstance) {
  struct Fake : ISessionApi {
    int calls = 0;
    // Each override counts the call and returns its own code, which shows where each Dos* call was
    // routed.
    APIRET createQueue(HQUEUE*, std::uint32_t, const char*) override { return ++calls, 11; }
    APIRET startSession(const STARTDATA*, std::uint32_t*, PID*) override { return ++calls, 12; }
    APIRET readQueue(HQUEUE, REQUESTDATA*, std::uint32_t*, void**, std::uint32_t, std::uint8_t, std::uint8_t*,
                     HEV) override {
      return ++calls, 13;
    }
    APIRET freeMem(void*) override { return ++calls, 14; }
    APIRET closeQueue(HQUEUE) override { return ++calls, 15; }
  } fake;
  // install returns the layer it replaces, the POSIX one by default.
  ISessionApi* previous = ISessionApi::install(&fake);
  EXPECT_EQ(previous, &ISessionApi::posix());
  EXPECT_EQ(DosCreateQueue(nullptr, 0, nullptr), 11u);
  EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), 12u);
  EXPECT_EQ(DosReadQueue(0, nullptr, nullptr, nullptr, 0, 0, nullptr, 0), 13u);
  EXPECT_EQ(DosFreeMem(nullptr), 14u);
  EXPECT_EQ(DosCloseQueue(0), 15u);
  EXPECT_EQ(fake.calls, 5);
  // install(nullptr) returns the fake and makes the POSIX layer current again, so later tests use
  // it.
  EXPECT_EQ(ISessionApi::install(nullptr), &fake);
  EXPECT_EQ(&ISessionApi::current(), &ISessionApi::posix());
}

}  // namespace
