// Fuzz target for the database file reader: any input must load or be
// rejected without a crash, a hang or a sanitizer report, and give the same
// answer and string table whether the file is scanned ahead in a thread or
// in turn; and when a load succeeds and the result can be saved, the saved
// file must load again (the writer never writes a file its reader rejects),
// with nothing in it that the load counts as written by no save (unless a
// type names a property twice).
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "odb/CPUS.hpp"
#include "odb/DATABASE.hpp"
#include "odb/DBREADER.hpp"

namespace {

struct Scratch {
    Scratch()
    {
        // A save syncs its file and directory: in memory that costs nothing.
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "odbfuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        in = dir + "/in.odb";
        out = dir + "/out.odb";
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, in, out;
};

// The string table's chains, in order.
std::vector<std::vector<std::string>> chains(database& db)
{
    stringtable& st = db.strings();
    std::vector<std::vector<std::string>> out(static_cast<std::size_t>(st.getsize()));
    for (int b = 0; b < st.getsize(); ++b)
        for (linked_stringlist* n = st.bucket(b); n && n->getstring(); n = n->next())
            out[static_cast<std::size_t>(b)].push_back(n->getstring());
    return out;
}

// Whether a type holds two properties of one name (the reader finds only
// the first of two such cells).
bool names_a_property_twice(database& db)
{
    std::vector<std::string> types;
    for (const char* t = db.getallsubtypes(); t; t = db.getnextsubtype()) types.emplace_back(t);
    for (const std::string& t : types) {
        std::set<std::string> names;
        for (const char* p = db.getfirstprop(t.c_str()); p; p = db.getnextprop(t.c_str()))
            if (!names.insert(p).second) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch;
    FILE* f = std::fopen(scratch.in.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    // A database with content of its own, which the load replaces; loaded
    // once scanning in turn and once scanning ahead in a thread of its own,
    // which must make the same.
    auto fresh = [] {
        auto db = std::make_unique<database>("Fuzz");
        db->create_type("Old");
        db->add_property("Old", "p", ODB_STRING);
        db->create_instance("Old");
        return db;
    };
    std::unique_ptr<database> dbs[2] = {fresh(), fresh()};
    int answers[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
        dbfile::scan_ahead_from = ahead ? 0 : LLONG_MAX;
        cpus::assumed = ahead ? 2 : 0;  // scanned ahead even where one CPU is given
        answers[ahead] = dbs[ahead]->load_database(scratch.in.c_str());
    }
    if (answers[0] != answers[1] || chains(*dbs[0]) != chains(*dbs[1]) ||
        dbs[0]->get_sectionsread() != dbs[1]->get_sectionsread() ||
        dbs[0]->get_strayvalues() != dbs[1]->get_strayvalues()) {
        std::fprintf(stderr, "a load that scanned ahead made something else\n");
        std::abort();
    }
    database& db = *dbs[0];
    if (answers[0] != 1) return 0;

    std::filesystem::remove(scratch.out);
    if (db.save_database(scratch.out.c_str()) != 1) return 0;
    database again;
    if (again.load_database(scratch.out.c_str()) != 1) {
        std::fprintf(stderr, "a saved file was rejected by the reader\n");
        std::abort();
    }
    if (again.get_strayvalues() != 0 && !names_a_property_twice(again)) {
        std::fprintf(stderr, "a saved file holds what no save writes\n");
        std::abort();
    }
    return 0;
}
