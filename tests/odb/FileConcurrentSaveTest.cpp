// Two processes that save the same file (two windows on one macro file):
// neither removes the new file of the other's save, so every save succeeds
// or fails for a reason of its own, and the file is always one whole save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "FileHelpers.hpp"
#include "odb/SAFEFILE.hpp"

namespace {

namespace fs = std::filesystem;

// New files with a name of their own, or without one, while it lives.
class NewFiles {
public:
    explicit NewFiles(bool unnamed) { replacement_file::unnamed = unnamed; }
    ~NewFiles() { replacement_file::unnamed = true; }
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;
};

std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

void set_old(const std::string& path)
{
    const timespec hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), hour_ago, 0), 0) << path;
}

// A library of some hundred kilobytes, every name marked with `mark`, so
// that the two processes' files differ.
void library(database& db, const std::string& mark)
{
    macro_schema(db);
    for (int m = 0; m < 400; ++m) {
        const std::string name = mark + " macro " + std::to_string(m);
        store_macro(db, name.c_str(), "what it is for", m % 2,
                    {{"tRexx", name.c_str(), "/usr/bin/program --option", "a description of the event"},
                     {"tEvent", "second", "", "and of the second one"}});
    }
}

// Saves db over path `saves` times; after each save the file must be one
// of the whole texts. What went wrong, a line each.
std::string save_in_a_loop(database& db, const std::string& path, int saves, const std::string& mine,
                           const std::string& other)
{
    std::string faults;
    for (int i = 0; i < saves; ++i) {
        errno = 0;
        if (db.save_database(path.c_str()) != 1)
            faults += "save " + std::to_string(i) + " failed: " + std::strerror(errno) + "\n";
        const std::string now = read_text(path);
        if (now != mine && now != other)
            faults += "after save " + std::to_string(i) + " the file is no whole save (" +
                      std::to_string(now.size()) + " bytes)\n";
    }
    return faults;
}

TEST(ConcurrentSave, TwoProcessesSavingOneFileEachSaveForItself)
{
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "new files without a name" : "new files with a name of their own");
        NewFiles way(unnamed);
        FileTestDir dir, refs;
        database a("DavErudaz"), b("DavErudaz");
        library(a, "first");
        library(b, "second");
        ASSERT_EQ(a.save_database(refs.path("a").c_str()), 1);
        ASSERT_EQ(b.save_database(refs.path("b").c_str()), 1);
        const std::string text_a = read_text(refs.path("a")), text_b = read_text(refs.path("b"));
        const std::string path = dir.path("m.odb");
        constexpr int saves = 150;

        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            const std::string faults = save_in_a_loop(b, path, saves, text_b, text_a);
            const bool written = write(report[1], faults.data(), faults.size()) == static_cast<ssize_t>(faults.size());
            _exit(written && faults.empty() ? 0 : 1);
        }
        close(report[1]);
        const std::string faults = save_in_a_loop(a, path, saves, text_a, text_b);
        std::string child_faults;
        char buf[4096];
        for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) child_faults.append(buf, static_cast<std::size_t>(n));
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(faults, "");
        EXPECT_EQ(child_faults, "");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Nothing is left beside the file once both have ended.
        EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"m.odb"});
    }
}

// A save does not remove the new file of a save still running, however old
// it is; a leftover that no one holds goes.
TEST(ConcurrentSave, ANewFileHeldByARunningSaveStays)
{
    NewFiles way(false);  // a running save's new file has a name
    FileTestDir dir;
    const std::string path = dir.path("m.odb");
    write_text(path, "the old file");
    replacement_file running(path.c_str());
    ASSERT_EQ(running.open(), 0);
    ASSERT_EQ(running.write("the running save's file"), 0);
    std::vector<std::string> names = names_in(dir.path(""));
    ASSERT_EQ(names.size(), 2u);
    const std::string held = names[0];  // ".m.odb.part-…" sorts before "m.odb"
    set_old(dir.path(held.c_str()));
    write_text(dir.path(".m.odb.part-0123abcd"), "left by a killed save");
    set_old(dir.path(".m.odb.part-0123abcd"));

    database db("DavErudaz");
    example_macros(db);
    ASSERT_EQ(db.save_database(path.c_str()), 1);
    EXPECT_EQ(names_in(dir.path("")), (std::vector<std::string>{held, "m.odb"}));
    EXPECT_EQ(running.commit(), 0);
    EXPECT_EQ(read_text(path), "the running save's file");
    EXPECT_EQ(names_in(dir.path("")), std::vector<std::string>{"m.odb"});
}

}  // namespace
