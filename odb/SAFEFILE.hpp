// Replacing a file only once its new content is complete.
//
// The new content goes into a file of its own in the same directory; commit
// syncs it, puts it in place of the old file with one rename and syncs the
// directory, so that the old content stays whole until the new one has
// taken its name, whatever happens in between (a full disk, a killed
// process, a power cut).
//
// - A path that is a symbolic link replaces the file the link names; the
//   link stays.
// - Only a regular file is replaced: a directory, a device, a FIFO or a
//   socket is refused and left as it is, and so is a file that is
//   read-only (its mode grants no one write permission, or this process may
//   not write it).
// - The new file keeps the old file's permission bits; a file that did not
//   exist gets 0666 less the umask.
// - Where the file system allows it the new file has no name until it is
//   complete. Otherwise it is written under a name of its own,
//   ".<name>.part-<8 hex digits>"; such files left behind by a save that
//   never finished (the process was killed) are removed by the next save of
//   the same file, when they are older than that save.
// - The new file is locked (an open file description lock) from when it is
//   made until the save ends, and a save removes only leftovers that no one
//   holds: two processes that save the same file do not remove each other's
//   new files. Where the file system has no such locks, age alone decides.
//
// Failures are answered as errno values: EISDIR for a directory, EINVAL for
// anything else that is no regular file, EACCES for a read-only file,
// ENOENT for a link that leads nowhere or a directory that does not exist,
// and the system's own code when creating, writing, syncing or renaming
// fails (ENOSPC when the disk is full).
#pragma once

#include <sys/types.h>
#include <time.h>

#include <string>
#include <string_view>

class replacement_file {
public:
    explicit replacement_file(const char* path);
    // Without a commit the new file goes and the old one stays as it was.
    ~replacement_file();
    replacement_file(const replacement_file&) = delete;
    replacement_file& operator=(const replacement_file&) = delete;

    // Checks the path and makes the new, empty file: 0 or the cause.
    int open();
    // The new file, open for reading and writing once open() answered 0.
    int fd() const { return fd_; }
    // Appends text to the new file: 0 or the cause.
    int write(std::string_view text);
    // Puts the new file in place of the old one: 0 or the cause. After a
    // failure the old file is as it was, unless only the directory's sync
    // failed (the new content is then in place but may not survive a power
    // cut).
    int commit();

    // Writes text as the whole new content of the file at path: 0 or the
    // cause.
    static int replace(const char* path, std::string_view text);

    // Whether a new file starts without a name where the file system allows
    // it (tests turn it off to take the named way on any file system).
    static inline bool unnamed = true;

private:
    template <class Make>
    int under_new_name(Make make);
    int create_named();
    int give_name();
    void remove_leftovers();
    void remove_if_leftover(const char* name);
    std::string part_name();
    bool is_part_name(std::string_view name) const;

    std::string path_;
    std::string dir_;   // the directory of the file replaced
    std::string base_;  // its name in that directory
    int dirfd_ = -1;
    int fd_ = -1;
    std::string named_;  // the new file's name while it has one of its own
    bool existing_ = false;
    mode_t mode_ = 0;
    timespec start_{};
};
