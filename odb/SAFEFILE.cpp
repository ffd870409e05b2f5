#include "odb/SAFEFILE.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char PART[] = ".part-";
constexpr std::size_t PART_DIGITS = 8;

bool older(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Locks the whole file open on fd for this open file description, without
// waiting: 0; EAGAIN while another description holds a lock that conflicts;
// another cause where the file system has no such locks. The lock goes
// when the description is closed.
int lock(int fd, short kind)
{
    struct flock l {};
    l.l_type = kind;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;  // to the end, however long the file grows
    if (::fcntl(fd, F_OFD_SETLK, &l) == 0)
        return 0;
    return errno == EACCES ? EAGAIN : errno;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

replacement_file::replacement_file(const char* path) : path_(path ? path : "") {}

replacement_file::~replacement_file()
{
    // The new file goes while it is held, then the lock with the descriptor.
    if (!named_.empty())
        ::unlinkat(dirfd_, named_.c_str(), 0);
    if (fd_ >= 0)
        ::close(fd_);
    if (dirfd_ >= 0)
        ::close(dirfd_);
}

int replacement_file::open()
{
    if (path_.empty())
        return ENOENT;
    ::clock_gettime(CLOCK_REALTIME, &start_);

    // The file to replace: the one a symbolic link names, else the path.
    std::string target = path_;
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path_.c_str(), nullptr);
        if (!real)
            return errno;
        target = real;
        std::free(real);
    }
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode))
            return EINVAL;
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return EACCES;
        existing_ = true;
        mode_ = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }

    const std::size_t slash = target.rfind('/');
    dir_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    base_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base_.empty())
        return EISDIR;
    dirfd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd_ < 0)
        return errno;
    remove_leftovers();

    fd_ = unnamed ? ::openat(dirfd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1;
    if (fd_ >= 0) {
        // Locked before it has a name that another save could see (where the
        // file system has no locks, it goes without).
        lock(fd_, F_WRLCK);
    } else {
        // Only a file system without unnamed files gets a named one.
        if (unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        if (int e = create_named())
            return e;
    }
    if (existing_ && ::fchmod(fd_, mode_) != 0)
        return errno;
    return 0;
}

int replacement_file::write(std::string_view text)
{
    if (fd_ < 0)
        return EBADF;
    while (!text.empty()) {
        ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int replacement_file::commit()
{
    if (fd_ < 0)
        return EBADF;
    if (::fsync(fd_) != 0)
        return errno;
    if (named_.empty())
        if (int e = give_name())
            return e;
    if (::renameat(dirfd_, named_.c_str(), dirfd_, base_.c_str()) != 0)
        return errno;
    named_.clear();
    // The new name lasts only once the directory is on the disk; a file
    // system that cannot sync a directory keeps its names its own way.
    if (::fsync(dirfd_) != 0 && errno != EINVAL && errno != ENOTSUP)
        return errno;
    return 0;
}

int replacement_file::replace(const char* path, std::string_view text)
{
    replacement_file f(path);
    int e = f.open();
    if (!e)
        e = f.write(text);
    if (!e)
        e = f.commit();
    return e;
}

std::string replacement_file::part_name()
{
    static std::atomic<unsigned> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned mix = static_cast<unsigned>(now.tv_nsec) ^ (static_cast<unsigned>(::getpid()) << 16) ^
                   (counter.fetch_add(1) * 2654435761u);
    char digits[PART_DIGITS + 1];
    std::snprintf(digits, sizeof digits, "%08x", mix);
    return "." + base_ + PART + digits;
}

bool replacement_file::is_part_name(std::string_view name) const
{
    const std::size_t prefix = 1 + base_.size() + sizeof PART - 1;
    if (name.size() != prefix + PART_DIGITS || name[0] != '.' || name.substr(1, base_.size()) != base_ ||
        name.substr(1 + base_.size(), sizeof PART - 1) != PART)
        return false;
    for (char c : name.substr(prefix))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Tries make(name) under fresh names until one is free: 0, or the cause.
// The name is held before the file exists, so that nothing which fails on
// the way (running out of memory included) leaves a file no one removes.
template <class Make>
int replacement_file::under_new_name(Make make)
{
    for (int tries = 0; tries < 100; ++tries) {
        named_ = part_name();
        if (make(named_.c_str()))
            return 0;
        const int cause = errno;
        named_.clear();
        if (cause != EEXIST)
            return cause;
    }
    return EEXIST;
}

// A named file is seen by other saves before it is locked: one that took it
// for a leftover in that moment holds it, or has removed it, and the file is
// given up for one under another name.
int replacement_file::create_named()
{
    return under_new_name([this](const char* name) {
        fd_ = ::openat(dirfd_, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0)
            return false;
        const int e = lock(fd_, F_WRLCK);
        struct stat mine {}, named {};
        if (e == 0 ? ::fstat(fd_, &mine) == 0 && ::fstatat(dirfd_, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         same_file(mine, named)
                   : e != EAGAIN)  // no locks here: kept without
            return true;
        ::close(fd_);
        fd_ = -1;
        errno = EEXIST;  // another name is tried
        return false;
    });
}

// An unnamed file gets its name through its descriptor; without the right
// to do that directly, through the process's view of its descriptors.
int replacement_file::give_name()
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    return under_new_name([this, &self](const char* name) {
        return ::linkat(fd_, "", dirfd_, name, AT_EMPTY_PATH) == 0 ||
               ::linkat(AT_FDCWD, self, dirfd_, name, AT_SYMLINK_FOLLOW) == 0;
    });
}

// Removes the entry `name` of the directory when it is a leftover: a regular
// file older than this save that no save holds. The lock taken here keeps
// every save from taking the file up until it is gone. Where the file system
// has no locks, or the file cannot be opened to be locked, age alone decides.
void replacement_file::remove_if_leftover(const char* name)
{
    struct stat st {};
    if (::fstatat(dirfd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || !older(st.st_mtim, start_))
        return;
    const int fd = ::openat(dirfd_, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES)
            ::unlinkat(dirfd_, name, 0);
        return;
    }
    struct stat opened {}, now {};
    // Unheld, and still the file that was looked at under that name.
    if (lock(fd, F_RDLCK) != EAGAIN && ::fstat(fd, &opened) == 0 && same_file(opened, st) &&
        ::fstatat(dirfd_, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, st))
        ::unlinkat(dirfd_, name, 0);
    ::close(fd);
}

// Files of this file's own name pattern, regular, older than this save and
// held by no save: what earlier saves that never finished left behind.
void replacement_file::remove_leftovers()
{
    int scan = ::dup(dirfd_);
    if (scan < 0)
        return;
    DIR* d = ::fdopendir(scan);
    if (!d) {
        ::close(scan);
        return;
    }
    while (dirent* e = ::readdir(d))
        if (is_part_name(e->d_name))
            remove_if_leftover(e->d_name);
    ::closedir(d);
}
