#pragma once
// Runs REXX scripts through the interpreter. This header stays free of the
// interpreter's own header: its integer typedefs clash with ours.

// A counted string as the interpreter takes and returns it.
struct RexxText {
  unsigned long strlength;
  char* strptr;
};

// Call type: the script runs as a command.
inline constexpr long REXX_CALL_COMMAND = 0;

// The interpreter call; one instance is current per process.
class IRexxInterpreter {
 public:
  virtual ~IRexxInterpreter();

  // Runs the script `scriptName` to its end with `argCount` argument strings.
  // A script run as a command receives them as its command line: one
  // argument, the strings joined by single blanks (none when there are none).
  // A bare name of a file in the current directory runs that file.
  // `*result` names a buffer for the script's result; the interpreter may
  // point it at storage of its own instead, which the caller releases with
  // freeMemory. Returns the interpreter's code; `*returnCode` gets the
  // script's return code.
  virtual long start(long argCount, const RexxText* args, const char* scriptName, long callType,
                     short* returnCode, RexxText* result) = 0;
  // Releases storage that start handed back for a result.
  virtual void freeMemory(void* storage) = 0;

  // The instance in use: the real interpreter unless another is installed.
  static IRexxInterpreter& current();
  // Makes `interpreter` current (null: the real one again); returns the previous one.
  static IRexxInterpreter* install(IRexxInterpreter* interpreter);
  // The real interpreter.
  static IRexxInterpreter& standard();
};
