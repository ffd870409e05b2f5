#pragma once
// Sessions and termination queues over POSIX processes.
//
// A session is a program started with posix_spawnp in a session of its own,
// with standard input from the null device, standard output and error as
// they are, no other descriptor of this process, and default signal
// dispositions.
// A child session (SSF_RELATED_CHILD) registers with the termination queue
// named in TermQ; reading that queue waits for exactly that child and hands
// back an element whose first 16-bit value is the session identifier and
// whose second is the program's result code. Independent sessions are reaped
// without blocking each time the layer is entered again.
//
// Every call goes through the installed ISessionApi; tests install a fake.

#include <cstdint>
#include <string>
#include <vector>

using APIRET = std::uint32_t;
using HQUEUE = std::uint32_t;
using PID = long;
using HEV = std::uintptr_t;

// Session start record.
struct STARTDATA {
  std::uint16_t Length;
  std::uint16_t Related;
  std::uint16_t FgBg;
  std::uint16_t TraceOpt;
  const char* PgmTitle;
  const char* PgmName;
  const char* PgmInputs;    // parameters, split into arguments (see splitProgramArguments)
  const char* TermQ;        // termination queue of a child session
  const char* Environment;  // null: inherit; else "NAME=value\0...\0\0"
  std::uint16_t InheritOpt;
  std::uint16_t SessionType;
  const char* IconFile;
  std::uint32_t PgmHandle;
  std::uint16_t PgmControl;
  std::uint16_t InitXPos;
  std::uint16_t InitYPos;
  std::uint16_t InitXSize;
  std::uint16_t InitYSize;
  std::uint16_t Reserved;
  char* ObjectBuffer;
  std::uint32_t ObjectBuffLen;
};

// Length that marks a record with every field filled.
inline constexpr std::uint16_t STARTDATA_LENGTH = 60;

inline constexpr std::uint16_t SSF_RELATED_INDEPENDENT = 0;
inline constexpr std::uint16_t SSF_RELATED_CHILD = 1;
inline constexpr std::uint16_t SSF_FGBG_FORE = 0;
inline constexpr std::uint16_t SSF_FGBG_BACK = 1;
inline constexpr std::uint16_t SSF_TRACEOPT_NONE = 0;
inline constexpr std::uint16_t SSF_INHERTOPT_SHELL = 0;
inline constexpr std::uint16_t SSF_INHERTOPT_PARENT = 1;
inline constexpr std::uint16_t SSF_TYPE_DEFAULT = 0;
inline constexpr std::uint16_t SSF_CONTROL_VISIBLE = 0;

inline constexpr std::uint32_t QUE_FIFO = 0;
inline constexpr std::uint32_t QUE_CONVERT_ADDRESS = 4;

inline constexpr std::uint8_t DCWW_WAIT = 0;
inline constexpr std::uint8_t DCWW_NOWAIT = 1;

// Result codes of the layer.
inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
inline constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_GEN_FAILURE = 31;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_BAD_EXE_FORMAT = 193;
inline constexpr APIRET ERROR_QUE_DUPLICATE = 332;
inline constexpr APIRET ERROR_QUE_ELEMENT_NOT_EXIST = 333;
inline constexpr APIRET ERROR_QUE_EMPTY = 342;
inline constexpr APIRET ERROR_QUE_INVALID_HANDLE = 343;
inline constexpr APIRET ERROR_QUE_NAME_NOT_EXIST = 344;
inline constexpr APIRET ERROR_INVALID_ADDRESS = 487;

// Request record filled by DosReadQueue: the process that wrote the element.
struct REQUESTDATA {
  PID pid;
  std::uint32_t ulData;
};

// The session and queue operations; one instance is current per process.
class ISessionApi {
 public:
  virtual ~ISessionApi();

  virtual APIRET createQueue(HQUEUE* queue, std::uint32_t flags, const char* name) = 0;
  virtual APIRET startSession(const STARTDATA* data, std::uint32_t* sessionId, PID* pid) = 0;
  virtual APIRET readQueue(HQUEUE queue, REQUESTDATA* request, std::uint32_t* length, void** element,
                           std::uint32_t elementCode, std::uint8_t wait, std::uint8_t* priority,
                           HEV semaphore) = 0;
  virtual APIRET freeMem(void* base) = 0;
  virtual APIRET closeQueue(HQUEUE queue) = 0;

  // The instance the Dos* calls use; the POSIX one unless another is installed.
  static ISessionApi& current();
  // Makes `api` current (null: the POSIX one again); returns the previous one.
  static ISessionApi* install(ISessionApi* api);
  // The process's POSIX implementation.
  static ISessionApi& posix();
};

APIRET DosCreateQueue(HQUEUE* queue, std::uint32_t flags, const char* name);
APIRET DosStartSession(const STARTDATA* data, std::uint32_t* sessionId, PID* pid);
APIRET DosReadQueue(HQUEUE queue, REQUESTDATA* request, std::uint32_t* length, void** element,
                    std::uint32_t elementCode, std::uint8_t wait, std::uint8_t* priority,
                    HEV semaphore);
APIRET DosFreeMem(void* base);
APIRET DosCloseQueue(HQUEUE queue);

// Splits a parameters text into program arguments: blank, tab, line feed,
// vertical tab, form feed and carriage return separate them; a double-quoted
// run keeps its white space and loses its quotes. Nothing else is interpreted.
std::vector<std::string> splitProgramArguments(const char* text);
