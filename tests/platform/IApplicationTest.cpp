/*
 * Tests of the process-wide IApplication reached through current(). One test checks that setArgs
 * keeps its own copy of the argument strings and that argv(i) checks its index. The others check
 * that run() drives whatever message loop is installed until exit() gives a code. ScriptedLoop is
 * a fake loop: each run() resets its quit code, runs the scripted body and returns the code that
 * quit() last set. LoopScope installs a loop for one test and puts the earlier one back when
 * destroyed, so tests that share the singleton do not leak loops into each other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"

namespace {

TEST(IApplication, KeepsItsOwnCopyOfTheArguments) {
  std::string prog = "daverudaz", file = "macros.odb";
  char* argv[] = {prog.data(), file.data(), nullptr};
  IApplication& app = IApplication::current();
  app.setArgs(2, argv);
  // The source buffers are rewritten after setArgs, so argv(0) and argv(1) can only still match if
  // setArgs copied the text.
  prog = "changed";  // a toolkit rewriting argv afterwards changes nothing
  file[0] = 'X';
  EXPECT_EQ(&IApplication::current(), &app);
  EXPECT_EQ(app.argc(), 2);
  EXPECT_EQ(app.argv(0), "daverudaz");
  EXPECT_EQ(app.argv(1), "macros.odb");
  // Valid indices run from 0 to argc() - 1, so 2 and -1 are both outside the range for two
  // arguments.
  EXPECT_THROW(app.argv(2), IInvalidRequest);
  EXPECT_THROW(app.argv(-1), IInvalidRequest);

  const char* withNull[] = {"p", nullptr};
  // A null entry inside the given count reads back as an empty string rather than failing.
  app.setArgs(2, withNull);
  EXPECT_EQ(app.argv(1), "");
  // A zero count with a null array is accepted and leaves no arguments.
  app.setArgs(0, nullptr);
  EXPECT_EQ(app.argc(), 0);
}

}  // namespace

namespace {

// A message loop that runs `body` as its events and ends on quit().
class ScriptedLoop : public IApplication::MessageLoop {
public:
  std::function<void()> body;
  int runs = 0;
  int run() override {
    ++runs;
    // Each run starts from -1, so a run whose body never calls quit() returns -1 and not a code
    // left over from an earlier run.
    quitCode_ = -1;
    if (body) body();
    return quitCode_;
  }
  void quit(int code) override { quitCode_ = code; }

private:
  int quitCode_ = -1;
};

struct LoopScope {
  // The loop installed before, possibly null, is saved here so that the destructor can restore it.
  explicit LoopScope(IApplication::MessageLoop* loop) : previous(IApplication::current().messageLoop()) {
    IApplication::current().setMessageLoop(loop);
  }
  ~LoopScope() { IApplication::current().setMessageLoop(previous); }
  IApplication::MessageLoop* previous;
};

TEST(IApplication, RunsTheInstalledLoopUntilExit) {
  IApplication& app = IApplication::current();
  const char* argv[] = {"p", "file.odb"};
  app.setArgs(2, argv);
  ScriptedLoop loop;
  LoopScope scope(&loop);
  loop.body = [&] {
    EXPECT_TRUE(app.isRunning());
    app.exit(3);
  };
  EXPECT_EQ(app.run(), 3);
  EXPECT_FALSE(app.isRunning());
  EXPECT_EQ(app.argv(1), "file.odb");  // the arguments stay
}

TEST(IApplication, ExitBeforeRunEndsTheNextRunAtOnce) {
  IApplication& app = IApplication::current();
  ScriptedLoop loop;
  LoopScope scope(&loop);
  // exit() called while nothing runs is remembered, so the next run() returns 4 without entering
  // the loop, and runs stays 0.
  app.exit(4);
  EXPECT_EQ(app.run(), 4);
  EXPECT_EQ(loop.runs, 0);
  loop.body = [&] { app.exit(0); };
  // The stored exit code is used up by that one run, so this run enters the loop and ends on the
  // body's exit(0).
  EXPECT_EQ(app.run(), 0);  // only the one run ends early
  EXPECT_EQ(loop.runs, 1);
}

TEST(IApplication, RunWithoutALoopReturnsAtOnce) {
  LoopScope scope(nullptr);
  // With no loop installed, run() has nothing to drive and returns 0.
  EXPECT_EQ(IApplication::current().run(), 0);
}

}  // namespace
