/*
 * Tests the program events tIndependExe and tSequenceExe, which start the program named in their
 * data through a session layer. The first group installs FakeSessionApi in place of that layer, so
 * each session call is recorded and returns a code the case chooses; runTraced captures the trace
 * that execute writes. A typed suite runs the same member tests for both kinds, comparing texts
 * and the trace lines each member writes. The last group lets the POSIX layer start real processes
 * from a temporary shell script that records its arguments, to check waiting, reaping, start
 * errors and how the data is split into arguments.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ModelTestSupport.hpp"
#include "model/tIndependExe.hpp"
#include "model/tSequenceExe.hpp"
#include "platform/core/DosSession.hpp"
#include "platform/core/ITrace.hpp"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// A STARTDATA with its texts copied, so it can be looked at after the run.
struct StartRecord {
  // STARTDATA holds only pointers, so its texts are copied into strings that outlive the
  // startSession call.
  STARTDATA raw{};
  std::string title, name, inputs, termQ;
  // The flags keep a null pointer apart from an empty text.
  bool titleNull = false, nameNull = false, inputsNull = false, termQNull = false;
};

// Records every session call; each call's result is set by the test.
class FakeSessionApi : public ISessionApi {
 public:
  // Each code starts as NO_ERROR; a case sets one of them to make that call fail.
  APIRET createRc = NO_ERROR, startRc = NO_ERROR, readRc = NO_ERROR;
  std::uint32_t sessionId = 0x12345;  // traced as its low 16 bits, 9029
  // endedValue is the first 16-bit word of the element readQueue hands out; tSequenceExe traces it
  // as its second SessionID line.
  std::uint16_t endedValue = 4660;
  Lines calls;
  std::vector<StartRecord> starts;
  std::uint32_t createFlags = 99;
  std::string createName;
  void* handedOut = nullptr;
  void* freed = nullptr;

  // install returns the layer it replaces, which the destructor puts back.
  FakeSessionApi() : previous_(ISessionApi::install(this)) {}
  ~FakeSessionApi() override {
    // When the replaced layer was the POSIX one, nullptr is installed instead, the same call
    // PidRecorder's destructor makes.
    ISessionApi::install(previous_ == &ISessionApi::posix() ? nullptr : previous_);
    // The buffer is deleted here because freeMem only records the call.
    delete[] element_;
  }

  APIRET createQueue(HQUEUE* queue, std::uint32_t flags, const char* name) override {
    calls.push_back("create");
    createFlags = flags;
    createName = name ? name : "(null)";
    // The handle 42 is what later shows up as "read 42" and "close 42".
    if (createRc == NO_ERROR) *queue = 42;
    return createRc;
  }
  APIRET startSession(const STARTDATA* data, std::uint32_t* session, PID* pid) override {
    calls.push_back("start");
    StartRecord r;
    // Copying the struct copies its pointers only; the lambda below copies the texts they point
    // to.
    r.raw = *data;
    auto copy = [](const char* p, std::string& s, bool& isNull) {
      isNull = p == nullptr;
      if (p) s = p;
    };
    copy(data->PgmTitle, r.title, r.titleNull);
    copy(data->PgmName, r.name, r.nameNull);
    copy(data->PgmInputs, r.inputs, r.inputsNull);
    copy(data->TermQ, r.termQ, r.termQNull);
    starts.push_back(r);
    // The session id and pid are written only when the start succeeds.
    if (startRc == NO_ERROR) {
      *session = sessionId;
      *pid = 777;
    }
    return startRc;
  }
  APIRET readQueue(HQUEUE queue, REQUESTDATA*, std::uint32_t*, void** element, std::uint32_t elementCode,
                   std::uint8_t wait, std::uint8_t*, HEV semaphore) override {
    // The entry holds queue, element code, wait flag and semaphore, as in "read 42 0 0 0".
    calls.push_back("read " + std::to_string(queue) + " " + std::to_string(elementCode) + " " +
                    std::to_string(wait) + " " + std::to_string(semaphore));
    if (readRc != NO_ERROR) return readRc;
    element_ = new std::uint16_t[2]{endedValue, 0};
    handedOut = element_;
    *element = element_;
    return NO_ERROR;
  }
  APIRET freeMem(void* base) override {
    // "free element" means the buffer given out by readQueue came back; anything else is "free
    // other".
    calls.push_back(base == handedOut ? "free element" : "free other");
    freed = base;
    return NO_ERROR;
  }
  APIRET closeQueue(HQUEUE queue) override {
    calls.push_back("close " + std::to_string(queue));
    return NO_ERROR;
  }

 private:
  ISessionApi* previous_;
  std::uint16_t* element_ = nullptr;
};

// Runs `execute` of an event of kind E made from `data`; returns the trace of the run.
template <class E>
Lines runTraced(const std::string& data) {
  E event{IString(data)};
  // Declared after event, so the constructor's trace lines come before the capture and the
  // destructor's after it, and only execute's lines are returned.
  ITraceCapture capture;
  event.execute();
  return capture.lines();
}

// ---------------------------------------------------------------- fake layer

TEST(ProgramSessionRun, CallsAndTraceOfEveryPath) {
  struct Case {
    const char* what;
    bool sequence;
    APIRET createRc, startRc, readRc;
    Lines calls;
    Lines trace;
  } cases[] = {
      {"independent, all good", false, 0, 0, 0,
       {"create", "start", "close 42"},
       {"+tIndependExe::execute()", "SessionID: 9029", "-tIndependExe::execute()"}},
      {"independent, queue fails", false, 332, 0, 0,
       {"create"},
       {"+tIndependExe::execute()", "Error in DosCreateQueue: 332", "-tIndependExe::execute()"}},
      {"independent, start fails", false, 0, 2, 0,
       {"create", "start", "close 42"},
       {"+tIndependExe::execute()", "Error in DosStartSession: 2", "-tIndependExe::execute()"}},
      {"sequence, all good", true, 0, 0, 0,
       {"create", "start", "read 42 0 0 0", "free element", "close 42"},
       {"+tSequenceExe::execute()", "SessionID: 9029", "SessionID: 4660", "-tSequenceExe::execute()"}},
      {"sequence, queue fails", true, 332, 0, 0,
       {"create"},
       {"+tSequenceExe::execute()", "Error in DosCreateQueue: 332", "-tSequenceExe::execute()"}},
      {"sequence, start fails", true, 0, 193, 0,
       {"create", "start", "close 42"},
       {"+tSequenceExe::execute()", "Error in DosStartSession: 193", "-tSequenceExe::execute()"}},
      {"sequence, read fails", true, 0, 0, 343,
       {"create", "start", "read 42 0 0 0", "close 42"},
       {"+tSequenceExe::execute()", "SessionID: 9029", "Error in DosReadQueue:  343",
        "-tSequenceExe::execute()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSessionApi fake;
    fake.createRc = c.createRc;
    fake.startRc = c.startRc;
    fake.readRc = c.readRc;
    Lines trace = c.sequence ? runTraced<tSequenceExe>("prog a") : runTraced<tIndependExe>("prog a");
    // A failed create ends the run after that call; once the queue exists it is closed whatever
    // fails after; only tSequenceExe reads the queue, and the element is freed only when the read
    // succeeded.
    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_EQ(trace, c.trace);
    // The queue flags and name are the same in every case, whatever fails.
    EXPECT_EQ(fake.createFlags, 4u);
    EXPECT_EQ(fake.createName, "\\QUEUES\\CHILD.QUE");
  }
}

TEST(ProgramSessionRun, StartRecordFields) {
  struct Case {
    bool sequence;
    std::uint16_t related;
  } cases[] = {{false, SSF_RELATED_INDEPENDENT}, {true, SSF_RELATED_CHILD}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence ? "tSequenceExe" : "tIndependExe");
    FakeSessionApi fake;
    c.sequence ? (void)runTraced<tSequenceExe>("e.exe /a /b") : (void)runTraced<tIndependExe>("e.exe /a /b");
    ASSERT_EQ(fake.starts.size(), 1u);
    const StartRecord& r = fake.starts[0];
    EXPECT_EQ(r.raw.Length, 60);
    // Related is the only field in which the two kinds differ.
    EXPECT_EQ(r.raw.Related, c.related);
    EXPECT_EQ(r.raw.FgBg, SSF_FGBG_BACK);
    EXPECT_EQ(r.raw.TraceOpt, 0);
    // The title is a fixed prefix followed by the program name.
    EXPECT_EQ(r.title, "DorOdudu - e.exe");
    EXPECT_EQ(r.name, "e.exe");
    EXPECT_EQ(r.inputs, "/a /b");
    // The session is told to report its end on the same queue name that createQueue was given.
    EXPECT_EQ(r.termQ, "\\QUEUES\\CHILD.QUE");
    EXPECT_EQ(r.raw.Environment, nullptr);
    EXPECT_EQ(r.raw.InheritOpt, 0);
    EXPECT_EQ(r.raw.SessionType, 0);
    EXPECT_EQ(r.raw.IconFile, nullptr);
    EXPECT_EQ(r.raw.PgmHandle, 0u);
    EXPECT_EQ(r.raw.PgmControl, 0);
    EXPECT_EQ(r.raw.InitXPos + r.raw.InitYPos + r.raw.InitXSize + r.raw.InitYSize + r.raw.Reserved, 0);
    EXPECT_EQ(r.raw.ObjectBuffer, nullptr);
    EXPECT_EQ(r.raw.ObjectBuffLen, 0u);
  }
}

TEST(ProgramSessionRun, ProgramAndParametersFromTheData) {
  struct Case {
    std::string data, program, parameters;
  } cases[] = {
      {"e.exe /a /b", "e.exe", "/a /b"},
      {"  e.exe   /a  b  ", "e.exe", "  /a  b  "},
      {"e.exe", "e.exe", ""},
      {"", "", ""},
      {" \t ", "", " \t "},
      {"\te.exe\t/a\r\n/b", "e.exe", "\t/a\r\n/b"},
      {"\v\fe.exe\v\f/a", "e.exe", "\v\f/a"},
      {"e.exe \"a b\" $(x);y", "e.exe", "\"a b\" $(x);y"},
  };
  for (const Case& c : cases) {
    for (bool sequence : {false, true}) {
      FakeSessionApi fake;
      sequence ? (void)runTraced<tSequenceExe>(c.data) : (void)runTraced<tIndependExe>(c.data);
      ASSERT_EQ(fake.starts.size(), 1u);
      const StartRecord& r = fake.starts[0];
      EXPECT_FALSE(r.nameNull || r.inputsNull || r.titleNull);
      // The program is the first word after leading whitespace; after it one space is dropped,
      // while a tab or other whitespace stays in the parameters, and data with no program passes
      // whole as parameters, as " \t " shows.
      EXPECT_EQ(r.name, c.program) << "data: [" << c.data << "]";
      EXPECT_EQ(r.inputs, c.parameters) << "data: [" << c.data << "]";
      EXPECT_EQ(r.title, "DorOdudu - " + c.program);
    }
  }
}

// ------------------------------------------------------ members and their scopes

template <class E>
struct Names;
template <>
struct Names<tIndependExe> {
  // Names gives the class name each trace line uses and the default name the one-text constructor
  // sets for that kind.
  static constexpr const char* cls = "tIndependExe";
  static constexpr const char* defaultName = "Indep Exe";
};
template <>
struct Names<tSequenceExe> {
  static constexpr const char* cls = "tSequenceExe";
  static constexpr const char* defaultName = "Sync Event";
};

// Counts reads of the data, to show that comparing with itself reads nothing.
template <class E>
class Counting : public E {
 public:
  // tFile, tEvent and tExe can be named here though they are not direct bases only because they
  // are virtual bases of E, which the most derived class constructs itself.
  explicit Counting(const IString data) : tFile(), tEvent(), tExe(), E(data) {}
  IString getData() const override {
    ++reads;
    return E::getData();
  }
  // mutable so that the const getData can count.
  mutable int reads = 0;
};

template <class E>
class ProgramEventTest : public ::testing::Test {};
using ProgramKinds = ::testing::Types<tIndependExe, tSequenceExe>;
// Every TYPED_TEST below runs once for each of the two kinds.
TYPED_TEST_SUITE(ProgramEventTest, ProgramKinds);

TYPED_TEST(ProgramEventTest, ConstructorsSetTheTexts) {
  using E = TypeParam;
  const std::string cls = Names<E>::cls;
  E one(IString("d1"));
  E two(IString("d2"), IString("n2"));
  E three(IString("d3"), IString("n3"), IString("desc3"));
  // The one-text constructor gives the kind's default name; the description defaults to "Life of
  // Pooh." and the type is the class name.
  EXPECT_EQ(textsOf(one), (Texts{Names<E>::defaultName, "d1", cls, "Life of Pooh."}));
  EXPECT_EQ(textsOf(two), (Texts{"n2", "d2", cls, "Life of Pooh."}));
  EXPECT_EQ(textsOf(three), (Texts{"n3", "d3", cls, "desc3"}));
  // The three file texts start empty.
  EXPECT_EQ(three.getFileText1(), "");
  EXPECT_EQ(three.getFileText2(), "");
  EXPECT_EQ(three.getFileText3(), "");
}

TYPED_TEST(ProgramEventTest, EveryMemberOpensItsScope) {
  using E = TypeParam;
  const std::string c = Names<E>::cls;
  // The capture is opened before the block, so the destructors at its closing brace are included.
  ITraceCapture capture;
  {
    E a(IString("x"));
    E b(IString("x"), IString("n"));
    E d(IString("y"), IString("n"), IString("d"));
    E copy(a);
    copy = d;
    (void)(a == b);
    (void)(a != b);
  }
  Lines expected;
  // Each member writes its "+" line and its "-" line with nothing between, as
  // "+tSequenceExe::operator=(const tSequenceExe&)" then "-tSequenceExe::operator=(const
  // tSequenceExe&)".
  auto scope = [&](const std::string& text) {
    expected.push_back("+" + text);
    expected.push_back("-" + text);
  };
  scope(c + "::" + c + "(const IString)");
  scope(c + "::" + c + "(const IString,const IString)");
  scope(c + "::" + c + "(const IString,const IString,const IString)");
  scope(c + "::" + c + "(const " + c + "&)");
  scope(c + "::operator=(const " + c + "&)");
  scope(c + "::operator==(const " + c + "&) const");
  scope(c + "::operator!=(const " + c + "&) const");
  // a, b, d and copy are destroyed at the closing brace, each writing the same two lines.
  for (int i = 0; i < 4; ++i) scope(c + "::~" + c + "()");
  EXPECT_EQ(capture.lines(), expected);
}

TYPED_TEST(ProgramEventTest, CopyAssignmentAndEquality) {
  using E = TypeParam;
  E source(IString("prog a"), IString("src"), IString("source desc"));
  source.setType("srcType");
  source.setFileText1("f1");
  source.setFileText2("f2");
  source.setFileText3("f3");

  // The copy constructor takes the four texts but not the file texts, which stay empty.
  E copy(source);
  EXPECT_EQ(textsOf(copy), (Texts{"src", "prog a", "srcType", "source desc"}));
  EXPECT_EQ(copy.getFileText1(), "");
  EXPECT_EQ(copy.getFileText2(), "");
  EXPECT_EQ(copy.getFileText3(), "");

  E target(IString("other"), IString("tgt"), IString("target desc"));
  target.setType("tgtType");
  EXPECT_EQ(&(target = source), &target);
  // Assignment takes name, data and the file texts, but keeps the target's type and description.
  EXPECT_EQ(textsOf(target), (Texts{"src", "prog a", "tgtType", "target desc"}));
  EXPECT_EQ(target.getFileText1(), "f1");
  EXPECT_EQ(target.getFileText2(), "f2");
  EXPECT_EQ(target.getFileText3(), "f3");
  E& alias = target;
  target = alias;
  EXPECT_EQ(textsOf(target), (Texts{"src", "prog a", "tgtType", "target desc"}));

  // Equal data decides, whatever the other texts; different data never compares equal.
  E sameData(IString("prog a"), IString("another"), IString("another desc"));
  E otherData(IString("prog b"), IString("src"), IString("source desc"));
  EXPECT_TRUE(sameData == source);
  EXPECT_FALSE(sameData != source);
  EXPECT_FALSE(otherData == source);
  EXPECT_TRUE(otherData != source);
  // Data is compared exactly, so a trailing space makes it differ.
  EXPECT_FALSE(E(IString("prog a ")) == source);

  Counting<E> counted(IString("d"));
  // Comparing an object with itself gives its result without reading the data, so reads stays 0.
  EXPECT_TRUE(counted == counted);
  EXPECT_FALSE(counted != counted);
  EXPECT_EQ(counted.reads, 0);
}

TYPED_TEST(ProgramEventTest, RunsThroughTheEventInterface) {
  FakeSessionApi fake;
  TypeParam exe(IString("prog"));
  // execute is reached through a tEvent reference, so the kind's own override runs.
  tEvent& event = exe;
  event.execute();
  EXPECT_EQ(fake.starts.size(), 1u);
  EXPECT_EQ(textsOf(exe).data, "prog");
}

// ------------------------------------------------------------- real processes

// Records the processes the real layer starts.
class PidRecorder : public ISessionApi {
 public:
  std::vector<PID> pids;
  PidRecorder() { ISessionApi::install(this); }
  ~PidRecorder() override { ISessionApi::install(nullptr); }
  // Every call is passed to the POSIX layer; startSession also keeps the pid of each session that
  // started.
  APIRET createQueue(HQUEUE* q, std::uint32_t f, const char* n) override { return real().createQueue(q, f, n); }
  APIRET startSession(const STARTDATA* d, std::uint32_t* s, PID* p) override {
    APIRET rc = real().startSession(d, s, p);
    if (rc == NO_ERROR) pids.push_back(*p);
    return rc;
  }
  APIRET readQueue(HQUEUE q, REQUESTDATA* r, std::uint32_t* l, void** e, std::uint32_t c, std::uint8_t w,
                   std::uint8_t* p, HEV s) override {
    return real().readQueue(q, r, l, e, c, w, p, s);
  }
  APIRET freeMem(void* b) override { return real().freeMem(b); }
  APIRET closeQueue(HQUEUE q) override { return real().closeQueue(q); }

 private:
  static ISessionApi& real() { return ISessionApi::posix(); }
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Up to 1000 tries, 5 ms apart, about five seconds in all.
bool waitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

char processState(PID pid) {
  std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  // The state follows the command name in parentheses, which can itself hold ')', so the last ')'
  // is searched; a missing or short file, as after the process is gone, gives 0.
  auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

class ProgramSessionProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tExeSession-XXXXXX";
    // mkdtemp replaces the XXXXXX in tmpl in place and creates that directory.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Writes its arguments after the first, one a line, into the file named by
    // the first; waits first for the file named by DELAY or sleeps briefly.
    script_ = dir_ / "args.sh";
    // The script writes to a .tmp file and then renames it, so out appears only once complete.
    std::ofstream(script_) << "#!/bin/sh\n"
                              "out=$1; shift\n"
                              "if [ -n \"$WAITFOR\" ]; then\n"
                              "  n=0; while [ ! -e \"$WAITFOR\" ] && [ $n -lt 500 ]; do sleep 0.01; n=$((n+1)); done\n"
                              "else\n"
                              "  sleep 0.2\n"
                              "fi\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                              "mv \"$out.tmp\" \"$out\"\n";
    // The execute bit lets the session layer start the script by its path.
    chmod(script_.c_str(), 0755);
  }
  void TearDown() override {
    // Only one test sets WAITFOR; unsetting it sends the scripts of later tests back to the short
    // sleep.
    unsetenv("WAITFOR");
    fs::remove_all(dir_);
  }

  fs::path dir_, script_;
};

TEST_F(ProgramSessionProcessTest, SequenceWaitsForTheProgram) {
  fs::path out = dir_ / "out";
  tSequenceExe exe(IString(script_.string() + " " + out.string() + " one two"));
  ITraceCapture capture;
  exe.execute();
  // The output is complete right after execute returns, though the script sleeps 0.2 s first, so
  // tSequenceExe waited for the program.
  EXPECT_EQ(readFile(out), "one\ntwo\n");
  int sessionLines = 0;
  for (const std::string& line : capture.lines()) sessionLines += line.rfind("SessionID: ", 0) == 0;
  // One line for the session when it starts and one when it ends.
  EXPECT_EQ(sessionLines, 2);
}

TEST_F(ProgramSessionProcessTest, IndependentDoesNotWaitAndLeavesNoZombie) {
  fs::path out = dir_ / "out";
  fs::path go = dir_ / "go";
  // The script now waits until go exists, trying up to 500 times 0.01 s apart.
  setenv("WAITFOR", go.c_str(), 1);
  PidRecorder recorder;
  tIndependExe exe(IString(script_.string() + " " + out.string() + " x"));
  exe.execute();
  ASSERT_EQ(recorder.pids.size(), 1u);
  PID pid = recorder.pids[0];
  EXPECT_FALSE(fs::exists(out));  // still waiting for "go"
  std::ofstream(go).put('x');
  EXPECT_TRUE(waitFor([&] { return fs::exists(out); }));
  // The ended script stays a zombie because nothing has waited for it yet.
  ASSERT_TRUE(waitFor([&] { return processState(pid) == 'Z'; }));
  // The next run reaps the ended program.
  tIndependExe(IString("true")).execute();
  int status;
  // -1 here means pid is no longer a child that can be waited for, since it was already reaped.
  EXPECT_EQ(waitpid(static_cast<pid_t>(pid), &status, WNOHANG), -1);
  EXPECT_EQ(processState(pid), 0);
}

TEST_F(ProgramSessionProcessTest, MissingProgramIsReportedAndTheNextRunWorks) {
  // A missing program gives code 2, the same code the fake start failure uses.
  EXPECT_EQ(runTraced<tSequenceExe>("no-such-program-for-this-test a b"),
            (Lines{"+tSequenceExe::execute()", "Error in DosStartSession: 2", "-tSequenceExe::execute()"}));
  // An empty program name starts nothing either.
  EXPECT_EQ(runTraced<tIndependExe>("   ").at(1), "Error in DosStartSession: 87");
  fs::path out = dir_ / "out";
  // A failed start leaves nothing behind that stops the next run.
  tSequenceExe(IString(script_.string() + " " + out.string() + " again")).execute();
  EXPECT_EQ(readFile(out), "again\n");
}

TEST_F(ProgramSessionProcessTest, ShellCharactersReachTheProgramLiterally) {
  fs::path out = dir_ / "out";
  fs::path p1 = dir_ / "p1", p2 = dir_ / "p2", p3 = dir_ / "p3";
  // The data holds shell syntax; none of it may run as a command.
  std::string data = script_.string() + " " + out.string() + " ;touch " + p1.string() + " $(touch " + p2.string() +
                     ") `touch " + p3.string() + "` \"two words\" 'q' $HOME * >x |y &";
  tSequenceExe(IString(data)).execute();
  // The data is split at spaces without a shell: double quotes join "two words" into one argument
  // and are removed, single quotes stay, and $HOME, * and the redirections arrive as plain text.
  EXPECT_EQ(readFile(out), ";touch\n" + p1.string() + "\n$(touch\n" + p2.string() + ")\n`touch\n" + p3.string() +
                               "`\ntwo words\n'q'\n$HOME\n*\n>x\n|y\n&\n");
  EXPECT_FALSE(fs::exists(p1));
  EXPECT_FALSE(fs::exists(p2));
  EXPECT_FALSE(fs::exists(p3));
  // A redirection run by a shell would have made x in the working directory.
  EXPECT_FALSE(fs::exists("x"));
}

}  // namespace
