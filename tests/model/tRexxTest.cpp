/*
 * Tests tRexx, an event whose data is a script name followed by argument words. FakeRexx installs
 * itself as the IRexxInterpreter, records each start call and returns whichever kind of result the
 * test chooses, so the tests can check how execute splits the data, what buffer it offers and what
 * it hands back through freeMemory. CountingRexx counts data reads to show that comparing an
 * object with itself reads nothing. ITraceCapture gathers the "+"/"-" trace lines each member
 * writes. tRexxScriptTest then runs the standard interpreter on scripts written into a fresh
 * temporary directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ModelTestSupport.hpp"
#include "model/tRexx.hpp"
#include "platform/core/ITrace.hpp"
#include "platform/core/RexxBridge.hpp"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Records each call; what it does with the result is set by the test.
class FakeRexx : public IRexxInterpreter {
 public:
  // InBuffer writes "ok" into the buffer the caller offered. None clears the result pointer.
  // OwnStorage points the result at a new 300-byte block that tRexx must give back through
  // freeMemory.
  enum class Result { InBuffer, None, OwnStorage };
  Result result = Result::InBuffer;

  struct Call {
    // The -1 defaults show a field that start never filled in.
    long argCount = -1;
    std::vector<std::string> args;  // each taken by its length, which must match the text
    // This is true when tRexx passed a null argument array, which the first test expects exactly
    // when there are no argument words.
    bool argsNull = false;
    std::string script;
    long callType = -1;
    // This is the capacity of the result buffer tRexx offered before the call, which the first
    // test expects to be 250.
    unsigned long resultLength = 0;
  };
  std::vector<Call> calls;
  // storage is the last block handed out for OwnStorage. freed collects every pointer passed to
  // freeMemory, so a test can compare them.
  char* storage = nullptr;
  std::vector<void*> freed;

  // install returns the interpreter that was active before, and this fake keeps it so it can be
  // put back.
  FakeRexx() : previous_(IRexxInterpreter::install(this)) {}
  ~FakeRexx() override {
    // The earlier interpreter is put back, or nullptr is installed when that interpreter was the
    // standard one.
    IRexxInterpreter::install(previous_ == &IRexxInterpreter::standard() ? nullptr : previous_);
    // Released blocks are only deleted here, after the test has compared their addresses.
    for (void* p : freed) delete[] static_cast<char*>(p);
  }

  long start(long argCount, const RexxText* args, const char* scriptName, long callType, short* returnCode,
             RexxText* res) override {
    Call c;
    c.argCount = argCount;
    c.argsNull = args == nullptr;
    for (long i = 0; i < argCount; ++i) {
      // Each argument is copied by its length. The next line also demands a terminating zero at
      // that length.
      c.args.emplace_back(args[i].strptr, args[i].strlength);
      EXPECT_EQ(std::strlen(args[i].strptr), args[i].strlength) << "argument " << i << " is zero-terminated";
    }
    c.script = scriptName;
    c.callType = callType;
    c.resultLength = res->strlength;
    calls.push_back(c);
    *returnCode = 5;
    switch (result) {
      case Result::InBuffer:
        // This writes into the caller's own buffer and assumes it holds at least 2 bytes.
        std::memcpy(res->strptr, "ok", 2);
        res->strlength = 2;
        break;
      case Result::None:
        res->strptr = nullptr;
        res->strlength = 0;
        break;
      case Result::OwnStorage:
        // 300 bytes is more than the 250 offered, which is the case where an interpreter supplies
        // its own storage.
        storage = new char[300];
        res->strptr = storage;
        res->strlength = 300;
        break;
    }
    return -3;
  }
  void freeMemory(void* p) override { freed.push_back(p); }

 private:
  IRexxInterpreter* previous_;
};

TEST(tRexxRun, ScriptAndArgumentsFromTheData) {
  // The data is split on space, tab, newline, vertical tab, form feed and carriage return. The
  // first word is the script and the rest are arguments. Quotes and shell characters get no
  // special meaning, so "a b" in quotes becomes two words. Empty or blank data still calls start,
  // with an empty script name.
  struct Case {
    std::string data, script;
    std::vector<std::string> args;
  } cases[] = {
      {"s.cmd a b c", "s.cmd", {"a", "b", "c"}},
      {"  s.cmd   one    two  ", "s.cmd", {"one", "two"}},
      {"s.cmd", "s.cmd", {}},
      {"", "", {}},
      {" \t\n", "", {}},
      {"s.cmd\ta\vbb\fccc\rd\ne", "s.cmd", {"a", "bb", "ccc", "d", "e"}},
      {"s.cmd \"a b\" $(x);y", "s.cmd", {"\"a", "b\"", "$(x);y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("data: [" + c.data + "]");
    FakeRexx fake;
    // The braces pick the one-argument constructor, which takes only the data.
    tRexx rexx{IString(c.data)};
    // The capture starts after construction, so only execute's trace lines are recorded.
    ITraceCapture capture;
    rexx.execute();
    ASSERT_EQ(fake.calls.size(), 1u);
    const FakeRexx::Call& call = fake.calls[0];
    EXPECT_EQ(call.script, c.script);
    EXPECT_EQ(call.argCount, static_cast<long>(c.args.size()));
    EXPECT_EQ(call.args, c.args);
    EXPECT_EQ(call.argsNull, c.args.empty());
    EXPECT_EQ(call.callType, REXX_CALL_COMMAND);
    EXPECT_EQ(call.resultLength, 250u);
    // Neither the code nor the result is looked at, and nothing is traced but the scope.
    EXPECT_EQ(capture.lines(), (Lines{"+tRexx::execute()", "-tRexx::execute()"}));
  }
}

TEST(tRexxRun, OnlyStorageOfTheInterpretersOwnIsReleased) {
  struct Case {
    FakeRexx::Result result;
    bool released;
  } cases[] = {
      {FakeRexx::Result::InBuffer, false},
      {FakeRexx::Result::None, false},
      {FakeRexx::Result::OwnStorage, true},
  };
  for (const Case& c : cases) {
    FakeRexx fake;
    fake.result = c.result;
    // A temporary tRexx is enough, because execute does the whole call and release before the
    // object goes away.
    tRexx(IString("s.cmd a")).execute();
    if (c.released) {
      // Exactly one release happens, and it gets the very block the fake handed out.
      EXPECT_EQ(fake.freed, std::vector<void*>{fake.storage});
    } else {
      EXPECT_TRUE(fake.freed.empty());
    }
  }
}

// Counts reads of the data, to show that comparing with itself reads nothing.
class CountingRexx : public tRexx {
 public:
  // tFile and tEvent are virtual bases, so this class has to build them itself, as TestExe does.
  explicit CountingRexx(const IString data) : tFile(), tEvent(), tRexx(data) {}
  // getData is virtual, so any read that tRexx makes through it is counted here.
  IString getData() const override {
    ++reads;
    return tRexx::getData();
  }
  mutable int reads = 0;
};

TEST(tRexxMembers, ConstructorsCopyAssignmentAndEquality) {
  // With one argument the name defaults to "Sync Event". A second argument is the name and a third
  // is the description, all following the data.
  EXPECT_EQ(textsOf(tRexx(IString("d1"))), (Texts{"Sync Event", "d1", "tRexx", "Life of Pooh."}));
  EXPECT_EQ(textsOf(tRexx(IString("d2"), IString("n2"))), (Texts{"n2", "d2", "tRexx", "Life of Pooh."}));
  tRexx source(IString("s.cmd a"), IString("src"), IString("source desc"));
  EXPECT_EQ(textsOf(source), (Texts{"src", "s.cmd a", "tRexx", "source desc"}));
  EXPECT_EQ(source.getFileText1(), "");
  source.setType("srcType");
  source.setFileText1("f1");
  source.setFileText2("f2");
  source.setFileText3("f3");

  tRexx copy(source);
  tRexx target(IString("other"), IString("tgt"), IString("target desc"));
  EXPECT_EQ(&(target = source), &target);
  // Unlike tExe and tWav, tRexx's copy constructor and its assignment both take every text,
  // including the type and the three file texts.
  for (const tRexx* r : {&copy, &target}) {
    EXPECT_EQ(textsOf(*r), (Texts{"src", "s.cmd a", "srcType", "source desc"}));
    EXPECT_EQ(r->getFileText1(), "f1");
    EXPECT_EQ(r->getFileText2(), "f2");
    EXPECT_EQ(r->getFileText3(), "f3");
  }
  tRexx& alias = target;
  target = alias;
  EXPECT_EQ(textsOf(target), (Texts{"src", "s.cmd a", "srcType", "source desc"}));

  tRexx sameData(IString("s.cmd a"), IString("n"), IString("d"));
  tRexx otherData(IString("s.cmd b"), IString("src"), IString("source desc"));
  // Equality looks only at the data: sameData differs in name and description yet is equal, while
  // otherData differs only in its data.
  EXPECT_TRUE(sameData == source);
  EXPECT_FALSE(sameData != source);
  EXPECT_FALSE(otherData == source);
  EXPECT_TRUE(otherData != source);

  CountingRexx counted(IString("d"));
  EXPECT_TRUE(counted == counted);
  EXPECT_FALSE(counted != counted);
  // Comparing an object with itself reads no data, so equality answers from identity first.
  EXPECT_EQ(counted.reads, 0);
}

TEST(tRexxMembers, EveryMemberOpensItsScope) {
  ITraceCapture capture;
  {
    tRexx a(IString("x"));
    tRexx b(IString("x"), IString("n"));
    tRexx d(IString("y"), IString("n"), IString("d"));
    tRexx copy(a);
    copy = d;
    (void)(a == b);
    (void)(a != b);
  }
  Lines expected;
  // Each member writes its entry and exit lines next to each other with nothing nested inside, and
  // the four objects are destroyed at the end of the inner scope.
  for (const char* text : {"tRexx::tRexx(const IString)", "tRexx::tRexx(const IString,const IString)",
                           "tRexx::tRexx(const IString,const IString,const IString)", "tRexx::tRexx(const tRexx&)",
                           "tRexx::operator=(const tRexx&)", "tRexx::operator==(const tRexx&) const",
                           "tRexx::operator!=(const tRexx&) const", "tRexx::~tRexx()", "tRexx::~tRexx()",
                           "tRexx::~tRexx()", "tRexx::~tRexx()"}) {
    expected.push_back(std::string("+") + text);
    expected.push_back(std::string("-") + text);
  }
  EXPECT_EQ(capture.lines(), expected);
}

// ------------------------------------------------------------ with the interpreter

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Passes every call to the real interpreter and counts the releases.
class CountingInterpreter : public IRexxInterpreter {
 public:
  int releases = 0;
  // Installs itself on construction. The destructor installs nullptr again, so interpreter calls
  // outside this scope are not counted.
  CountingInterpreter() { IRexxInterpreter::install(this); }
  ~CountingInterpreter() override { IRexxInterpreter::install(nullptr); }
  long start(long n, const RexxText* a, const char* s, long t, short* rc, RexxText* r) override {
    // Start is passed straight to the standard interpreter, so real scripts run and only the
    // releases are counted.
    return IRexxInterpreter::standard().start(n, a, s, t, rc, r);
  }
  void freeMemory(void* p) override {
    ++releases;
    IRexxInterpreter::standard().freeMemory(p);
  }
};

class tRexxScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's to create a new directory, and a failure ends the test in
    // SetUp.
    char tmpl[] = "/tmp/tRexx-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Writes the number of arguments and the words after the first into the
    // file named by the first word.
    std::ofstream(dir_ / "args.rex") << "parse arg out rest\n"
                                        "call lineout out, arg() || ':' || rest\n"
                                        "call lineout out\n";
    // This script returns 300 characters, more than the 250-byte buffer tRexx offers, so the
    // interpreter has to allocate the result itself.
    std::ofstream(dir_ / "long.rex") << "return copies('x', 300)\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(tRexxScriptTest, ScriptGetsEveryArgumentWord) {
  fs::path out = dir_ / "out";
  // Two spaces and a tab separate the parts here. The script sees arg() as 1, with the words after
  // the output path joined by single spaces.
  tRexx(IString((dir_ / "args.rex").string() + "  " + out.string() + "\ta   b c")).execute();
  EXPECT_EQ(readFile(out), "1:a b c\n");

  // A bare name runs the script in the current directory.
  fs::path before = fs::current_path();
  // A bare script name is looked up in the current directory, so that directory is changed for
  // this one run and then restored.
  fs::current_path(dir_);
  tRexx(IString("args.rex here one")).execute();
  fs::current_path(before);
  EXPECT_EQ(readFile(dir_ / "here"), "1:one\n");
}

TEST_F(tRexxScriptTest, LongResultIsReleasedOnce) {
  CountingInterpreter counting;
  tRexx(IString((dir_ / "long.rex").string())).execute();
  // The long result is handed back exactly once.
  EXPECT_EQ(counting.releases, 1);
  tRexx(IString((dir_ / "args.rex").string() + " " + (dir_ / "o").string())).execute();
  // A result that fits in the offered buffer is never released, so the count stays at 1.
  EXPECT_EQ(counting.releases, 1);
}

TEST_F(tRexxScriptTest, MissingScriptReturnsNormally) {
  ITraceCapture capture;
  tRexx missing(IString((dir_ / "missing.rex").string() + " a b"));
  // The lines written by the constructor are dropped, so index 0 is execute's entry.
  capture.clear();
  missing.execute();
  tRexx(IString("")).execute();
  // Neither the missing script nor the empty data adds any line between execute's entry and exit
  // lines.
  EXPECT_EQ(capture.lines()[0], "+tRexx::execute()");
  EXPECT_EQ(capture.lines()[1], "-tRexx::execute()");
}

}  // namespace
