/*
 * Carries the Dos-named queue and session calls onto POSIX processes: each free function forwards
 * to the current ISessionApi, the lazily made PosixSessionApi unless another is installed.
 * DosStartSession spawns a program with posix_spawnp; a child session naming a termination queue
 * is recorded in that queue's running list, any other program in a detached list. DosReadQueue
 * turns a queue's ended children into two-word elements that the caller hands back through
 * DosFreeMem.
 */
#include "platform/core/DosSession.hpp"

#include <cerrno>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The program inherits this process's environment when STARTDATA gives none.
extern char** environ;

namespace {

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Maps an error number from spawn setup or posix_spawnp to a return code; anything unlisted
// becomes a general failure.
APIRET codeFromErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_GEN_FAILURE;
  }
}

// Result code of an ended process as the queue element carries it.
std::uint16_t resultCode(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint16_t>(WEXITSTATUS(status));
  // A program killed by a signal reports 128 plus its number, so signal 9 gives 137; any other
  // status gives 0.
  if (WIFSIGNALED(status)) return static_cast<std::uint16_t>(128 + WTERMSIG(status));
  return 0;
}

// Owns the attribute and file-action objects of one spawn.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  int status = 0;
  bool haveAttr = false;
  bool haveActions = false;

  // status keeps the first nonzero error and each later step runs only while it is 0; the have
  // flags record which objects were initialized, so the destructor destroys exactly those whether
  // setup succeeded or not.
  SpawnSetup() {
    status = posix_spawnattr_init(&attr);
    if (status != 0) return;
    haveAttr = true;
    status = posix_spawn_file_actions_init(&actions);
    if (status != 0) return;
    haveActions = true;
    // SETSIGDEF over the full set puts every signal back to its default action in the program, so
    // signals ignored here are not ignored there; SETSIGMASK with the empty set leaves none
    // blocked.
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
    // The program runs in a new session of its own, apart from this process's group and terminal.
    flags |= POSIX_SPAWN_SETSID;
#else
    // Without a session flag the program at least gets a process group of its own.
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 makes the program's own process id its group id.
    status = posix_spawnattr_setpgroup(&attr, 0);
#endif
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    if (status == 0) status = posix_spawnattr_setsigdefault(&attr, &all);
    if (status == 0) status = posix_spawnattr_setsigmask(&attr, &none);
    if (status == 0) status = posix_spawnattr_setflags(&attr, flags);
    // Standard input comes from /dev/null, so the program never reads this process's input.
    if (status == 0)
      status = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The program gets the three standard descriptors and nothing else of
    // ours: no macro file, no display connection, no pipe it could hold open.
    if (status == 0) status = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  }
  ~SpawnSetup() {
    if (haveActions) posix_spawn_file_actions_destroy(&actions);
    if (haveAttr) posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

class PosixSessionApi final : public ISessionApi {
 public:
  APIRET createQueue(HQUEUE* queue, std::uint32_t /*flags*/, const char* name) override {
    // Every entry point begins by reaping ended detached programs, since nothing else waits for
    // them and they would stay as zombies.
    reapDetached();
    if (queue == nullptr || name == nullptr || *name == '\0') return ERROR_INVALID_PARAMETER;
    // Names are unique among open queues; handles count up from 1 and 0 is never handed out.
    if (findByName(name) != queues_.end()) return ERROR_QUE_DUPLICATE;
    HQUEUE handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;
    queues_[handle].name = name;
    *queue = handle;
    return NO_ERROR;
  }

  APIRET startSession(const STARTDATA* data, std::uint32_t* sessionId, PID* pid) override {
    reapDetached();
    if (data == nullptr || data->PgmName == nullptr || *data->PgmName == '\0')
      return ERROR_INVALID_PARAMETER;
    if (data->Related != SSF_RELATED_INDEPENDENT && data->Related != SSF_RELATED_CHILD)
      return ERROR_INVALID_PARAMETER;

    Queue* termination = nullptr;
    // Only a child session with a non-empty TermQ gets a termination queue, which must exist; a
    // child without one is reaped like an independent program.
    if (data->Related == SSF_RELATED_CHILD && data->TermQ != nullptr && *data->TermQ != '\0') {
      auto it = findByName(data->TermQ);
      if (it == queues_.end()) return ERROR_QUE_NAME_NOT_EXIST;
      termination = &it->second;
    }

    // argv[0] is the program name; the other entries point into args, which must outlive the
    // spawn.
    std::vector<std::string> args = splitProgramArguments(data->PgmInputs);
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(data->PgmName));
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<char*> envp;
    char** env = environ;
    // Environment is a block of NUL-terminated strings closed by an empty one: 'A=1\0B=2\0\0'
    // gives two entries.
    if (data->Environment != nullptr) {
      for (const char* p = data->Environment; *p != '\0'; p += std::char_traits<char>::length(p) + 1)
        envp.push_back(const_cast<char*>(p));
      envp.push_back(nullptr);
      env = envp.data();
    }

    SpawnSetup setup;
    if (setup.status != 0) return codeFromErrno(setup.status);
    pid_t child = -1;
    // posix_spawnp searches PATH for a name without a slash and returns an error number rather
    // than setting errno.
    int err = posix_spawnp(&child, data->PgmName, &setup.actions, &setup.attr, argv.data(), env);
    if (err != 0) return codeFromErrno(err);

    std::uint32_t session = ++sessionCounter_;
    // Session ids count from 1; zero is skipped when the counter wraps.
    if (session == 0) session = ++sessionCounter_;
    if (termination != nullptr)
      termination->running.push_back({child, session});
    else
      detached_.push_back(child);
    if (sessionId != nullptr) *sessionId = session;
    if (pid != nullptr) *pid = child;
    return NO_ERROR;
  }

  APIRET readQueue(HQUEUE queue, REQUESTDATA* request, std::uint32_t* length, void** element,
                   std::uint32_t elementCode, std::uint8_t wait, std::uint8_t* priority,
                   HEV /*semaphore*/) override {
    reapDetached();
    auto it = queues_.find(queue);
    if (it == queues_.end()) return ERROR_QUE_INVALID_HANDLE;
    if (element == nullptr) return ERROR_INVALID_PARAMETER;
    // Only element code 0, the first element, is supported.
    if (elementCode != 0) return ERROR_QUE_ELEMENT_NOT_EXIST;
    Queue& q = it->second;

    collectEnded(q);
    if (q.ended.empty()) {
      // Only the end of a registered child writes to a queue; with none
      // running, waiting would never end.
      if (wait != DCWW_WAIT || q.running.empty()) return ERROR_QUE_EMPTY;
      // With waiting asked, this blocks on the earliest started child still running, even if a
      // later one ends first.
      Child c = q.running.front();
      q.running.pop_front();
      int status = 0;
      pid_t r;
      do {
        r = waitpid(c.pid, &status, 0);
      } while (r < 0 && errno == EINTR);
      // ECHILD: the process was reaped elsewhere, so it has ended all the same.
      q.ended.push_back({c.pid, c.session, r == c.pid ? resultCode(status) : std::uint16_t{0}});
    }

    Ended e = q.ended.front();
    q.ended.pop_front();
    // Two 16-bit words: the low half of the session id and the result code, so session 65537 reads
    // as 1. handedOut_ lets DosFreeMem accept it exactly once.
    auto* storage = new std::uint16_t[2];
    storage[0] = static_cast<std::uint16_t>(e.session & 0xFFFFu);
    storage[1] = e.result;
    handedOut_.insert(storage);
    *element = storage;
    if (length != nullptr) *length = 2 * sizeof(std::uint16_t);
    if (request != nullptr) {
      request->pid = e.pid;
      request->ulData = 0;
    }
    if (priority != nullptr) *priority = 0;
    return NO_ERROR;
  }

  APIRET freeMem(void* base) override {
    reapDetached();
    // A second free, or any pointer readQueue did not hand out, gives ERROR_INVALID_ADDRESS.
    auto it = handedOut_.find(base);
    if (it == handedOut_.end()) return ERROR_INVALID_ADDRESS;
    handedOut_.erase(it);
    delete[] static_cast<std::uint16_t*>(base);
    return NO_ERROR;
  }

  APIRET closeQueue(HQUEUE queue) override {
    reapDetached();
    auto it = queues_.find(queue);
    if (it == queues_.end()) return ERROR_QUE_INVALID_HANDLE;
    // Children nobody waits for any more are reaped like independent ones.
    for (const Child& c : it->second.running) detached_.push_back(c.pid);
    // Ended elements not yet read are lost with the queue.
    queues_.erase(it);
    reapDetached();
    return NO_ERROR;
  }

 private:
  struct Child {
    pid_t pid;
    std::uint32_t session;
  };
  struct Ended {
    pid_t pid;
    std::uint32_t session;
    std::uint16_t result;
  };
  struct Queue {
    std::string name;
    std::deque<Child> running;
    std::deque<Ended> ended;
  };

  std::map<HQUEUE, Queue>::iterator findByName(const char* name) {
    for (auto it = queues_.begin(); it != queues_.end(); ++it)
      if (it->second.name == name) return it;
    return queues_.end();
  }

  // Moves the queue's children that have ended to its elements, in start order.
  void collectEnded(Queue& q) {
    for (auto it = q.running.begin(); it != q.running.end();) {
      int status = 0;
      pid_t r = waitpid(it->pid, &status, WNOHANG);
      // r of 0 means still running; ECHILD, a process reaped elsewhere, counts as ended with
      // result 0.
      if (r == it->pid || (r < 0 && errno == ECHILD)) {
        q.ended.push_back({it->pid, it->session, r == it->pid ? resultCode(status) : std::uint16_t{0}});
        it = q.running.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Reaps the independent programs that have ended, without blocking.
  void reapDetached() {
    for (auto it = detached_.begin(); it != detached_.end();) {
      int status = 0;
      pid_t r = waitpid(*it, &status, WNOHANG);
      if (r == *it || (r < 0 && errno == ECHILD))
        it = detached_.erase(it);
      else
        ++it;
    }
  }

  std::map<HQUEUE, Queue> queues_;
  HQUEUE nextHandle_ = 1;
  std::uint32_t sessionCounter_ = 0;
  std::vector<pid_t> detached_;
  std::set<void*> handedOut_;
};

ISessionApi* installed = nullptr;

}  // namespace

ISessionApi::~ISessionApi() = default;

ISessionApi& ISessionApi::posix() {
  // One instance, made at first use and shared by every caller.
  static PosixSessionApi api;
  return api;
}

ISessionApi& ISessionApi::current() { return installed != nullptr ? *installed : posix(); }

ISessionApi* ISessionApi::install(ISessionApi* api) {
  // Returns what was current before, the POSIX instance if nothing was installed; installing null
  // brings that instance back.
  ISessionApi* previous = &current();
  installed = api;
  return previous;
}

APIRET DosCreateQueue(HQUEUE* queue, std::uint32_t flags, const char* name) {
  return ISessionApi::current().createQueue(queue, flags, name);
}

APIRET DosStartSession(const STARTDATA* data, std::uint32_t* sessionId, PID* pid) {
  return ISessionApi::current().startSession(data, sessionId, pid);
}

APIRET DosReadQueue(HQUEUE queue, REQUESTDATA* request, std::uint32_t* length, void** element,
                    std::uint32_t elementCode, std::uint8_t wait, std::uint8_t* priority,
                    HEV semaphore) {
  return ISessionApi::current().readQueue(queue, request, length, element, elementCode, wait,
                                          priority, semaphore);
}

APIRET DosFreeMem(void* base) { return ISessionApi::current().freeMem(base); }

APIRET DosCloseQueue(HQUEUE queue) { return ISessionApi::current().closeQueue(queue); }

// Whitespace separates arguments outside double quotes; quotes toggle and are dropped, an unclosed
// quote runs to the end, and an empty pair still makes an argument: a "b c" "" gives a, b c and an
// empty string.
std::vector<std::string> splitProgramArguments(const char* text) {
  std::vector<std::string> args;
  if (text == nullptr) return args;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
      continue;
    }
    if (!quoted && isWhite(c)) {
      if (inArgument) {
        args.push_back(current);
        current.clear();
        inArgument = false;
      }
      continue;
    }
    current += c;
    inArgument = true;
  }
  if (inArgument) args.push_back(current);
  return args;
}
