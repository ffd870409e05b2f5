// Running out of memory while a file is loaded or saved: every allocation
// in turn is made to fail, and from there on every later one.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "FileHelpers.hpp"
#include "odb/OUTBUF.hpp"
#include "tests/odb/FailingAlloc.hpp"
#include "tests/odb/OdbHelpers.hpp"

namespace {

std::string names(const std::string& dir)
{
    std::string out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out += e.path().filename().string() + " ";
    return out;
}

// Runs call with `granted` allocations granted and every later one failing:
// its answer and errno.
template <class Call>
std::pair<int, int> with_grants(long granted, Call call)
{
    failing_alloc::Scope fail(granted, 0);
    errno = 0;
    const int answer = call();
    return {answer, errno};
}

// A load that runs out of memory answers -1 with errno ENOMEM, whichever
// allocation fails; the database keeps what the load had made, in a state
// that can be read, shown and saved.
TEST(OutOfMemory, ALoadAnswersMinusOneAndLeavesADatabaseThatWorks)
{
    FileTestDir dir;
    for (const char* name : {"values.odb", "macro.odb"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.path(name);
        write_text(path, fixture(name));
        // Each load goes into a database with content of its own.
        auto before = [](database& db) {
            db.set_name("Before");
            db.create_type("Old");
        };
        long needed = 0;
        {
            database db;
            before(db);
            failing_alloc::Scope count(-1, 0);
            ASSERT_EQ(db.load_database(path.c_str()), 1);
            needed = failing_alloc::made;
        }
        ASSERT_GT(needed, 10);
        for (long granted = 0; granted < needed; ++granted) {
            SCOPED_TRACE("allocations granted: " + std::to_string(granted));
            database db;
            before(db);
            ASSERT_EQ(with_grants(granted, [&] { return db.load_database(path.c_str()); }),
                      std::make_pair(-1, ENOMEM));
            // Whatever was made can be walked, shown and saved again.
            for (object* o : in_order(db, "Usertypes"))
                for (property_value* p = o->getprops(); p; p = p->nextproperty())
                    (void)p->getname();
            auto b = std::make_unique<outputbuffer>();
            db.display(*b);
            const std::string again = dir.path("again.odb");
            ASSERT_EQ(db.save_database(again.c_str()), 1);
            database back;
            ASSERT_EQ(back.load_database(again.c_str()), 1);
        }
    }
}

// A save that runs out of memory answers 0 with errno ENOMEM and leaves the
// old file as it was, with nothing beside it.
TEST(OutOfMemory, ASaveAnswersZeroAndKeepsTheOldFile)
{
    FileTestDir dir;
    const std::string path = dir.path("values.odb");
    write_text(path, fixture("values.odb"));
    database db;
    ASSERT_EQ(db.load_database(path.c_str()), 1);
    const std::string other = dir.path("m.odb");
    write_text(other, "the old file");
    long needed = 0;
    {
        failing_alloc::Scope count(-1, 0);
        ASSERT_EQ(db.save_database(other.c_str()), 1);
        needed = failing_alloc::made;
    }
    ASSERT_GT(needed, 10);
    write_text(other, "the old file");
    for (long granted = 0; granted < needed; ++granted) {
        SCOPED_TRACE("allocations granted: " + std::to_string(granted));
        ASSERT_EQ(with_grants(granted, [&] { return db.save_database(other.c_str()); }), std::make_pair(0, ENOMEM));
        ASSERT_EQ(read_text(other), "the old file");
    }
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path("")))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u) << names(dir.path(""));
}

// Blocks of more than 64 KiB cannot be had: the texts of the runs (long
// string values, runs of 200 objects) need them, the rest of the save does
// not.
TEST(OutOfMemory, RunningOutOfMemoryInAThreadOfASaveEndsIt)
{
    FileTestDir dir;
    database db("P");
    db.create_type("T");
    db.add_property("T", "s", ODB_STRING);
    const std::string text(2000, 'x');
    for (int i = 0; i < 1000; ++i) db.setproperty_value(db.create_instance("T"), "s", (text + std::to_string(i)).c_str());
    const std::string path = dir.path("m.odb");
    write_text(path, "the old file");
    {
        save_threads t(true, 200);
        failing_alloc::Scope small(-1, 64 * 1024);
        errno = 0;
        EXPECT_EQ(db.save_database(path.c_str()), 0);
        EXPECT_EQ(errno, ENOMEM);
    }
    EXPECT_EQ(read_text(path), "the old file");
    EXPECT_EQ(files_in(dir.path("")), 1u);
    save_threads t(true, 200);
    EXPECT_EQ(db.save_database(path.c_str()), 1);
}

}  // namespace
