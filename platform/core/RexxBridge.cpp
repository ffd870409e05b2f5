/*
 * Implements IRexxInterpreter on the REXX SAA API. The standard interpreter's start converts the
 * caller's arguments to RXSTRINGs and prefixes "./" to a bare script name found as a file in the
 * current directory. It then calls RexxStart while SignalKeeper saves and restores the SIGINT,
 * SIGHUP and SIGTERM handlers. current() gives the installed interpreter or, when none is
 * installed, the static standard one.
 */
#include "platform/core/RexxBridge.hpp"

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <vector>

#define INCL_REXXSAA
#include <rexxsaa.h>

static_assert(REXX_CALL_COMMAND == RXCOMMAND);

namespace {

// The interpreter installs handlers of its own for these; they would keep
// the program from being stopped once a script has run.
const int kRestoredSignals[] = {SIGINT, SIGHUP, SIGTERM};

class SignalKeeper {
 public:
  SignalKeeper() {
    // A handler is put back in the destructor only when reading it here succeeded.
    for (int i = 0; i < kCount; ++i) saved_[i] = sigaction(kRestoredSignals[i], nullptr, &old_[i]) == 0;
  }
  ~SignalKeeper() {
    for (int i = 0; i < kCount; ++i)
      if (saved_[i]) sigaction(kRestoredSignals[i], &old_[i], nullptr);
  }
  SignalKeeper(const SignalKeeper&) = delete;
  SignalKeeper& operator=(const SignalKeeper&) = delete;

 private:
  static constexpr int kCount = sizeof(kRestoredSignals) / sizeof(kRestoredSignals[0]);
  struct sigaction old_[kCount];
  bool saved_[kCount];
};

// The interpreter does not look in the current directory for a bare name.
std::string scriptPath(const char* name) {
  std::string path = name != nullptr ? name : "";
  // An empty name or one containing a slash is passed on unchanged.
  if (path.empty() || path.find('/') != std::string::npos) return path;
  struct stat st;
  // Only an existing regular file gets the prefix: "calc.rex" becomes "./calc.rex", while a
  // directory or a missing name stays bare.
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return "./" + path;
  return path;
}

class ReginaInterpreter final : public IRexxInterpreter {
 public:
  long start(long argCount, const RexxText* args, const char* scriptName, long callType,
             short* returnCode, RexxText* result) override {
    std::string joined;
    std::vector<std::string> copies;
    std::vector<RXSTRING> argv;
    if (callType == RXCOMMAND) {
      // A command takes its arguments as one command line.
      for (long i = 0; i < argCount; ++i) {
        // Arguments "a" and "b c" join to "a b c"; a null argument adds nothing but its separating
        // blank still goes in.
        if (i > 0) joined += ' ';
        if (args[i].strptr != nullptr) joined.append(args[i].strptr, args[i].strlength);
      }
      if (argCount > 0) argv.push_back(RXSTRING{joined.size(), joined.data()});
    } else {
      // Reserving first keeps push_back from reallocating, so the data() pointers already stored
      // in argv stay valid.
      copies.reserve(static_cast<std::size_t>(argCount));
      for (long i = 0; i < argCount; ++i) {
        copies.emplace_back(args[i].strptr != nullptr ? args[i].strptr : "", args[i].strptr != nullptr ? args[i].strlength : 0);
        argv.push_back(RXSTRING{copies.back().size(), copies.back().data()});
      }
    }
    std::string path = scriptPath(scriptName);

    RXSTRING res{0, nullptr};
    // The caller's result buffer is offered to the interpreter, and the caller gets back whatever
    // pointer and length it leaves there.
    if (result != nullptr) res = RXSTRING{result->strlength, result->strptr};
    SHORT rc = 0;
    APIRET code;
    {
      // The handlers are restored as soon as RexxStart returns, before any result is copied out.
      SignalKeeper keeper;
      code = RexxStart(static_cast<LONG>(argv.size()), argv.empty() ? nullptr : argv.data(),
                       path.c_str(), nullptr, nullptr, callType, nullptr, &rc,
                       result != nullptr ? &res : nullptr);
    }
    if (returnCode != nullptr) *returnCode = rc;
    if (result != nullptr) *result = RexxText{res.strlength, res.strptr};
    // This is the API's own return code; the script's numeric return reaches the caller through
    // returnCode.
    return static_cast<long>(code);
  }

  void freeMemory(void* storage) override {
    if (storage != nullptr) RexxFreeMemory(storage);
  }
};

IRexxInterpreter* installed = nullptr;

}  // namespace

IRexxInterpreter::~IRexxInterpreter() = default;

IRexxInterpreter& IRexxInterpreter::standard() {
  static ReginaInterpreter interpreter;
  return interpreter;
}

IRexxInterpreter& IRexxInterpreter::current() { return installed != nullptr ? *installed : standard(); }

IRexxInterpreter* IRexxInterpreter::install(IRexxInterpreter* interpreter) {
  // Because this reads current(), the standard interpreter is returned when nothing was installed,
  // and install(nullptr) goes back to it.
  IRexxInterpreter* previous = &current();
  installed = interpreter;
  return previous;
}
