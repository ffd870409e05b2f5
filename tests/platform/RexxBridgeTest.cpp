/*
 * Tests the interpreter bridge by writing small scripts into a fresh temporary directory for each
 * test and running them through IRexxInterpreter::standard() as commands, then checking the return
 * value, the result text and the files the scripts write. `run` turns the argument words into
 * RexxText entries and points the result at a 250-byte buffer in ScriptRun before each call; a
 * result that does not fit comes back in other storage and is released with freeMemory. The signal
 * tests make the call in a new thread, and one of them forks a child to see that SIGTERM still
 * ends a process afterwards. The last test swaps in a fake interpreter with install and restores
 * the standard one with install(nullptr).
 */
#include "platform/core/RexxBridge.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the whole file as one string; used to read what a script wrote with lineout.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `script` through the real interpreter as a command with `words`.
struct ScriptRun {
  // code is what start returns and is 0 for a successful run here; rc starts at -1 and its address
  // is passed to start.
  long code = 0;
  short rc = -1;
  RexxText result{};
  // The result is pointed here before each call; at 250 bytes it is too small for the 300
  // characters of long.rex.
  char buffer[250];
};

// The words are taken by value, so the data() pointers stored in args stay valid for the whole
// start call.
void run(ScriptRun& r, const std::string& script, std::vector<std::string> words) {
  std::vector<RexxText> args;
  for (std::string& w : words) args.push_back(RexxText{w.size(), w.data()});
  // Resetting the result before each call lets a test tell whether the interpreter wrote into the
  // buffer or returned its own storage.
  r.result = RexxText{sizeof r.buffer, r.buffer};
  r.code = IRexxInterpreter::standard().start(static_cast<long>(args.size()), args.data(), script.c_str(),
                                              REXX_CALL_COMMAND, &r.rc, &r.result);
}

// The interpreter sets up its signal handlers once per thread, on the first
// call in it; a fresh thread makes the call under test that first one.
void runInFreshThread(ScriptRun& r, const std::string& script) {
  // join waits for the thread, so r is filled and the captured references are still valid when
  // this returns.
  std::thread([&] { run(r, script, {}); }).join();
}

class RexxBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the name of the directory it made.
    char tmpl[] = "/tmp/rexxbridge-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Writes the number of arguments and the first one to the file named by the
    // first word of its command line.
    write("echo.rex",
          "parse arg out rest\n"
          "call lineout out, arg() || '|' || rest\n"
          "call lineout out\n"
          "return 'ok'\n");
    // Its 300-character result cannot fit the caller's buffer.
    write("long.rex", "return copies('x', 300)\n");
    // Returns nothing, for the cases with no result.
    write("none.rex", "nop\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream is closed at the end of the statement, so the script is complete on disk
  // before any run.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  fs::path dir_;
};

// The words arrive as one argument string: arg() is 1, and `parse arg out rest` takes the first
// word as the output path and the remainder as rest, so {out, "a", "b", "c"} writes "1|a b c". The
// last case shows that semicolons, $(...) and quotes pass through literally.
TEST_F(RexxBridgeTest, CommandGetsAllArgumentWordsAsOneCommandLine) {
  fs::path out = dir_ / "out";
  struct Case {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{out.string()}, "1|"},
      {{out.string(), "a"}, "1|a"},
      {{out.string(), "a", "b", "c"}, "1|a b c"},
      {{out.string(), "one", "two;", "$(x)", "\"q\""}, "1|one two; $(x) \"q\""},
  };
  for (const Case& c : cases) {
    fs::remove(out);
    ScriptRun r;
    run(r, (dir_ / "echo.rex").string(), c.words);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(readFile(out), c.line + "\n");
    // The short "ok" is written into the caller's buffer.
    EXPECT_EQ(r.result.strptr, r.buffer);
    EXPECT_EQ(std::string(r.result.strptr, r.result.strlength), "ok");
  }
}

// With no words the script sees arg() as 0, not as one empty argument.
TEST_F(RexxBridgeTest, NoArgumentsMeansNoArgument) {
  // The path is put in quotes so lineout gets it as a literal.
  write("count.rex", "call lineout '" + (dir_ / "n").string() + "', arg(); call lineout '" +
                         (dir_ / "n").string() + "'\n");
  ScriptRun r;
  run(r, (dir_ / "count.rex").string(), {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(readFile(dir_ / "n"), "0\n");
}

TEST_F(RexxBridgeTest, BareNameIsFoundInTheCurrentDirectory) {
  fs::path before = fs::current_path();
  fs::current_path(dir_);
  ScriptRun r;
  run(r, "echo.rex", {"found", "x"});
  // The working directory is restored before the checks, so the tests after this one run in the
  // original directory.
  fs::current_path(before);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(readFile(dir_ / "found"), "1|x\n");
}

TEST_F(RexxBridgeTest, LongResultComesInInterpreterStorageAndIsReleased) {
  ScriptRun r;
  run(r, (dir_ / "long.rex").string(), {});
  EXPECT_EQ(r.code, 0);
  ASSERT_NE(r.result.strptr, nullptr);
  EXPECT_NE(r.result.strptr, r.buffer);
  EXPECT_EQ(std::string(r.result.strptr, r.result.strlength), std::string(300, 'x'));
  // The leak check of the sanitizer build fails the run if this does not release it.
  IRexxInterpreter::standard().freeMemory(r.result.strptr);

  ScriptRun none;
  run(none, (dir_ / "none.rex").string(), {});
  EXPECT_EQ(none.code, 0);
  // A script that returns nothing leaves either no result pointer or the caller's buffer, so
  // nothing needs to be freed.
  EXPECT_TRUE(none.result.strptr == nullptr || none.result.strptr == none.buffer);
}

TEST_F(RexxBridgeTest, MissingOrEmptyScriptReturnsWithAnError) {
  // An absolute path that does not exist, a bare name that is not found, and an empty name.
  for (const std::string& name : {(dir_ / "missing.rex").string(), std::string("missing-rexx-script"),
                                   std::string()}) {
    ScriptRun r;
    run(r, name, {"a", "b"});
    EXPECT_NE(r.code, 0) << name;
    EXPECT_TRUE(r.result.strptr == nullptr || r.result.strptr == r.buffer);
  }
}

// Does nothing; only its address is compared.
void recordTerm(int) {}

// Only SIGHUP gets recordTerm; SIGINT and SIGTERM are just read. After the first call in a new
// thread, each of the three handlers must be what it was before.
TEST_F(RexxBridgeTest, SignalHandlersAreRestoredAfterACall) {
  const int sigs[] = {SIGINT, SIGHUP, SIGTERM};
  struct sigaction mine{}, old[3];
  mine.sa_handler = recordTerm;
  // With a null new action, sigaction only reads the current one into old.
  for (int i = 0; i < 3; ++i) sigaction(sigs[i], i == 1 ? &mine : nullptr, &old[i]);
  ScriptRun r;
  runInFreshThread(r, (dir_ / "none.rex").string());
  for (int i = 0; i < 3; ++i) {
    struct sigaction now{};
    sigaction(sigs[i], nullptr, &now);
    EXPECT_EQ(now.sa_handler, i == 1 ? recordTerm : old[i].sa_handler) << "signal " << sigs[i];
  }
  // Puts back the SIGHUP handler found at the start, so other tests are not affected.
  sigaction(SIGHUP, &old[1], nullptr);
}

// The child resets SIGTERM to its default, runs a script as the first call in a new thread,
// reports through the pipe that it is ready, and then waits; the parent sends SIGTERM and expects
// the child to die of that signal.
TEST_F(RexxBridgeTest, TermStillEndsAProcessAfterAScript) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::string script = (dir_ / "none.rex").string();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    signal(SIGTERM, SIG_DFL);
    ScriptRun r;
    runInFreshThread(r, script);
    char c = 'r';
    // If the write fails the child exits, the pipe's last write end closes, and the parent's read
    // returns 0 and fails instead of blocking.
    if (::write(ready[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  kill(child, SIGTERM);
  int status = 0;
  pid_t r = 0;
  // Polls up to 400 times at 5 ms, about two seconds in all.
  for (int i = 0; i < 400 && r == 0; ++i) {
    r = waitpid(child, &status, WNOHANG);
    if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (r == 0) {
    // Kills and reaps the child, so no process is left behind when the test fails.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "SIGTERM did not end the process";
  }
  ASSERT_EQ(r, child);
  EXPECT_TRUE(WIFSIGNALED(status));
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
  }
}

// install returns the interpreter it replaces, and install(nullptr) goes back to the standard one;
// current() always gives the one in use.
TEST(RexxInterpreterInstall, CurrentIsTheInstalledOne) {
  struct Fake : IRexxInterpreter {
    long start(long, const RexxText*, const char*, long, short*, RexxText*) override { return 42; }
    void freeMemory(void*) override {}
  } fake;
  EXPECT_EQ(&IRexxInterpreter::current(), &IRexxInterpreter::standard());
  EXPECT_EQ(IRexxInterpreter::install(&fake), &IRexxInterpreter::standard());
  EXPECT_EQ(IRexxInterpreter::current().start(0, nullptr, "", REXX_CALL_COMMAND, nullptr, nullptr), 42);
  EXPECT_EQ(IRexxInterpreter::install(nullptr), &fake);
  EXPECT_EQ(&IRexxInterpreter::current(), &IRexxInterpreter::standard());
}

}  // namespace
