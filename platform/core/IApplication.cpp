/*
 * Holds one process-wide application object, made on first use, that keeps copies of the arguments
 * and runs an installed message loop. exit() either quits the running loop or stores a code that
 * the next run() returns without starting any loop.
 */
#include "platform/core/IApplication.hpp"

#include "platform/core/IException.hpp"

IApplication& IApplication::current() {
  static IApplication app;
  return app;
}

IApplication& IApplication::setArgs(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 0; argv && i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  args_.swap(args);
  return *this;
}

IString IApplication::argv(int n) const {
  if (n < 0 || n >= argc())
    throw IInvalidRequest("There is no command-line argument " + std::to_string(n) + ".");
  return IString(args_[static_cast<std::size_t>(n)]);
}

IApplication& IApplication::setMessageLoop(MessageLoop* loop) {
  loop_ = loop;
  return *this;
}

int IApplication::run() {
  if (exitPending_) {
    exitPending_ = false;
    return exitCode_;
  }
  // A nested run() while the loop already runs returns 0 at once.
  if (!loop_ || running_) return 0;
  running_ = true;
  // The guard clears running_ on every way out of loop_->run(), an exception included, so a later
  // run() is not refused.
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } guard{running_};
  return loop_->run();
}

IApplication& IApplication::exit(int code) {
  if (running_ && loop_) {
    loop_->quit(code);
  } else {
    exitPending_ = true;
    exitCode_ = code;
  }
  return *this;
}
