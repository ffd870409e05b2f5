// Helpers shared by the database file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "odb/CPUS.hpp"
#include "odb/DATABASE.hpp"
#include "odb/DBWRITER.hpp"

// A directory of its own for one test, removed afterwards.
class FileTestDir {
public:
    FileTestDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "odbfile-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "no temporary directory";
        dir_ = tmpl;
    }
    ~FileTestDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_text(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string fixture(const char* name)
{
    return read_text(std::string(DAV_SOURCE_DIR) + "/tests/odb/fixtures/" + name);
}

// Regular files in a directory.
inline std::size_t files_in(const std::string& dir)
{
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// Saves made with the records made by one thread, or by four in runs of a
// few objects (so that every thread makes many runs and the runs waiting to
// be written fill their window), while it lives.
class save_threads {
public:
    explicit save_threads(bool several, std::size_t run = 7)
    {
        dbfile_writer::parallel_from = several ? 1 : std::numeric_limits<std::size_t>::max();
        dbfile_writer::max_threads = 4;
        dbfile_writer::run_objects = run;
        cpus::assumed = 4;  // on any machine, however few CPUs it gives the tests
    }
    ~save_threads()
    {
        dbfile_writer::parallel_from = from_;
        dbfile_writer::max_threads = threads_;
        dbfile_writer::run_objects = run_;
        cpus::assumed = cpus_;
    }
    save_threads(const save_threads&) = delete;
    save_threads& operator=(const save_threads&) = delete;

private:
    std::size_t from_ = dbfile_writer::parallel_from;
    unsigned threads_ = dbfile_writer::max_threads;
    std::size_t run_ = dbfile_writer::run_objects;
    unsigned cpus_ = cpus::assumed;
};

// The macro store's schema, as it defines it.
inline void macro_schema(database& db)
{
    db.create_type("Event");
    for (const char* p : {"Type", "Name", "Data", "Description"})
        db.add_property("Event", p, ODB_STRING);
    db.create_type("CompositeEvent", "Event");
    db.add_property("CompositeEvent", "Event_Collection", ODB_SET);
    db.add_property("CompositeEvent", "OnlyInstance", ODB_LONG);
    db.create_index("CompositeEvent", "Name");
}

struct EventText {
    const char* type;
    const char* name;
    const char* data;
    const char* description;
};

// One macro with its events, stored as the macro store stores it.
inline object* store_macro(database& db, const char* name, const char* description, int only,
                           std::initializer_list<EventText> events)
{
    object* m = db.create_instance("CompositeEvent");
    db.setproperty_value(m, "Name", name);
    db.setproperty_value(m, "Description", description);
    db.setproperty_value(m, "OnlyInstance", odb_long{only ? 1 : 0});
    collection* set = db.create_collection(ODB_OBJECT);
    for (const EventText& e : events) {
        object* ev = db.create_instance("Event");
        db.setproperty_value(ev, "Type", e.type);
        db.setproperty_value(ev, "Name", e.name);
        db.setproperty_value(ev, "Data", e.data);
        db.setproperty_value(ev, "Description", e.description);
        db.collection_insert(set, ev);
    }
    db.setproperty_value(m, "Event_Collection", set);
    return m;
}

// The example macro file's database: one default macro holding one default event.
inline void example_macros(database& db)
{
    macro_schema(db);
    store_macro(db, "unknown", "Life of Pooh.", 1, {{"tEvent", "New Event.", "No data.", "No description"}});
}

inline std::string string_of(database& db, object* o, const char* prop)
{
    const char* s = nullptr;
    if (db.getproperty_value(o, prop, &s) != 1) return "<no value>";
    return s ? s : "<null>";
}

// The object a load made for a saved identifier.
inline object* loaded(database& db, const char* type, odb_long saved)
{
    query_stream* s = db.open_stream(type);
    object* found = nullptr;
    while (object* o = db.get(s))
        if (o->get_loadedoid() == saved) found = o;
    db.close_stream(s);
    return found;
}
