#pragma once
// IApplication: the running program. main hands it argc and argv first
// thing, before any toolkit sees (and may strip) them; it keeps copies.
//
// The message loop belongs to the window library, which installs it here
// (setMessageLoop) when it starts the toolkit, that is when the first window
// is made. run() runs it until exit() or until the last window has closed;
// without a loop installed, run() returns 0 at once. An exit() while no loop
// runs makes the next run() return at once.

#include <string>
#include <vector>

#include "platform/core/IString.hpp"

class IApplication {
public:
  // What the window library supplies.
  class MessageLoop {
  public:
    virtual ~MessageLoop() = default;
    // Runs until quit() (or the toolkit's own end); returns the exit code.
    virtual int run() = 0;
    virtual void quit(int code) = 0;
  };

  static IApplication& current();

  // The loop to run; not owned (null: none).
  IApplication& setMessageLoop(MessageLoop* loop);
  MessageLoop* messageLoop() const { return loop_; }

  // Runs the message loop; returns its exit code.
  int run();
  // Ends the running message loop with `code`, or, when none runs, the next
  // one as soon as it starts.
  IApplication& exit(int code = 0);
  bool isRunning() const { return running_; }

  // Keeps copies of the arguments; a null argv or argument counts as empty.
  IApplication& setArgs(int argc, const char* const* argv);

  // The number of arguments, the program name included.
  int argc() const { return static_cast<int>(args_.size()); }
  // Argument n (0 is the program name); raises IInvalidRequest when n is
  // not below argc().
  IString argv(int n) const;

private:
  IApplication() = default;
  std::vector<std::string> args_;
  MessageLoop* loop_ = nullptr;
  bool running_ = false;
  bool exitPending_ = false;
  int exitCode_ = 0;
};
