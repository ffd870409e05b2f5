// Saving replaces a file only once the new one is complete: what it refuses
// to replace, what a failed save leaves, the permission bits it keeps, the
// link it keeps, and the leftovers of saves that never finished.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.hpp"
#include "odb/SAFEFILE.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

using Names = std::vector<std::string>;

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

struct FileSave : ::testing::Test {
    FileTestDir dir;
    database db{"DavErudaz"};
    void SetUp() override { example_macros(db); }
    std::string at(const char* name) { return dir.path(name); }
    // save_database's answer and errno.
    std::pair<int, int> save(const std::string& path)
    {
        errno = -1;
        int r = db.save_database(path.c_str());
        return {r, errno};
    }
};

TEST_F(FileSave, NewFilesTakeTheUmaskAndExistingFilesKeepTheirBits)
{
    for (mode_t mask : {022, 077, 002}) {
        std::string path = at(("new" + std::to_string(mask) + ".odb").c_str());
        mode_t old = umask(mask);
        auto [r, e] = save(path);
        umask(old);
        ASSERT_EQ(r, 1) << e;
        EXPECT_EQ(mode_of(path), 0666u & ~mask) << "umask " << mask;
    }
    for (mode_t bits : {0600, 0640, 0664, 0604}) {
        std::string path = at("old.odb");
        write_text(path, std::string(5000, 'x'));
        ASSERT_EQ(chmod(path.c_str(), bits), 0);
        ASSERT_EQ(save(path).first, 1);
        EXPECT_EQ(read_text(path), fixture("macro.odb"));
        EXPECT_EQ(mode_of(path), bits);
    }
    // The operator form is the same save.
    ASSERT_EQ(db >> at("op.odb").c_str(), 1);
    EXPECT_EQ(read_text(at("op.odb")), fixture("macro.odb"));
}

// Through a symbolic link the file it names is replaced; the link stays.
TEST_F(FileSave, ASymbolicLinkStaysAndItsFileIsReplaced)
{
    fs::create_directory(at("real"));
    write_text(at("real/m.odb"), "old");
    ASSERT_EQ(chmod(at("real/m.odb").c_str(), 0640), 0);
    fs::create_symlink("real/m.odb", at("link.odb"));
    ASSERT_EQ(save(at("link.odb")).first, 1);
    ASSERT_TRUE(fs::is_symlink(at("link.odb")));
    EXPECT_EQ(fs::read_symlink(at("link.odb")), "real/m.odb");
    EXPECT_EQ(read_text(at("real/m.odb")), fixture("macro.odb"));
    EXPECT_EQ(mode_of(at("real/m.odb")), 0640u);
    EXPECT_EQ(names_in(at("real")), Names{"m.odb"});
}

// What is no regular file, or is read-only, is refused and left as it was;
// errno tells why.
TEST_F(FileSave, OnlyAWritableRegularFileIsReplaced)
{
    fs::create_directory(at("folder"));
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0644), 0);
    write_text(at("readonly.odb"), "keep me");
    ASSERT_EQ(chmod(at("readonly.odb").c_str(), 0444), 0);
    fs::create_symlink("nowhere.odb", at("dangling.odb"));
    fs::create_symlink("fifo", at("tofifo"));
    struct Case {
        std::string path;
        int cause;
        fs::file_type stays;
    };
    std::vector<Case> cases = {
        {at("folder"), EISDIR, fs::file_type::directory},
        {at("fifo"), EINVAL, fs::file_type::fifo},
        {at("tofifo"), EINVAL, fs::file_type::fifo},
        {at("readonly.odb"), EACCES, fs::file_type::regular},  // also to root: no write bit at all
        {at("dangling.odb"), ENOENT, fs::file_type::not_found},
        {at("missing/m.odb"), ENOENT, fs::file_type::not_found},
    };
    // A device node of its own (a copy of the null device), where this user
    // may make one.
    if (mknod(at("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({at("device"), EINVAL, fs::file_type::character});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(save(c.path), std::make_pair(0, c.cause));
        EXPECT_EQ(fs::status(c.path).type(), c.stays);
    }
    EXPECT_EQ(db.save_database(nullptr), 0);
    EXPECT_EQ(read_text(at("readonly.odb")), "keep me");
    EXPECT_TRUE(fs::is_symlink(at("dangling.odb")));
    Names left = names_in(dir.path(""));
    left.erase(std::remove(left.begin(), left.end(), "device"), left.end());
    EXPECT_EQ(left, (Names{"dangling.odb", "fifo", "folder", "readonly.odb", "tofifo"}));
}

// A write that fails part-way (here: past a file-size limit) answers 0 with
// its cause, leaves the old file whole and no new file behind.
TEST_F(FileSave, AFailedWriteKeepsTheOldFileAndTellsWhy)
{
    write_text(at("m.odb"), "the old file");
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64;
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto answer = save(at("m.odb"));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(answer, std::make_pair(0, EFBIG));
    EXPECT_EQ(read_text(at("m.odb")), "the old file");
    EXPECT_EQ(names_in(dir.path("")), Names{"m.odb"});

    // A database the file cannot carry: 0 with errno 0, and no file.
    db.set_name("two words");
    EXPECT_EQ(save(at("other.odb")), std::make_pair(0, 0));
    EXPECT_EQ(names_in(dir.path("")), Names{"m.odb"});
}

// A save killed before it is complete leaves nothing: the new file has no
// name until it replaces the old one.
TEST_F(FileSave, AKilledSaveLeavesNothingBehind)
{
    write_text(at("m.odb"), "the old file");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        replacement_file f(at("m.odb").c_str());
        bool ready = f.open() == 0 && f.write("half of a new file") == 0;
        raise(SIGKILL);  // no destructor, no commit
        _exit(ready ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_text(at("m.odb")), "the old file");
    EXPECT_EQ(names_in(dir.path("")), Names{"m.odb"});
}

// Named new files that saves of this file left behind are removed by the
// next save when they are older than it; nothing else is touched.
TEST_F(FileSave, LeftoversOfEarlierSavesOfTheSameFileGo)
{
    const Names before = {".m.odb.part-0123abcd", ".m.odb.part-deadbeef", ".m.odb.part-0123ABCD",
                          ".m.odb.part-123", ".other.odb.part-0123abcd", "m.odb"};
    for (const std::string& n : before)
        write_text(at(n.c_str()), "x");
    // One made "later" than this save: a save of another process running now.
    timespec later[2] = {{time(nullptr) + 3600, 0}, {time(nullptr) + 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at(".m.odb.part-deadbeef").c_str(), later, 0), 0);
    ASSERT_EQ(save(at("m.odb")).first, 1);
    EXPECT_EQ(names_in(dir.path("")), (Names{".m.odb.part-0123ABCD", ".m.odb.part-123", ".m.odb.part-deadbeef",
                                             ".other.odb.part-0123abcd", "m.odb"}));
}

}  // namespace
