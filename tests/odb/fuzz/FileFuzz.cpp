// Fuzz target for the database file reader: any input must load or be
// rejected without a crash, a hang or a sanitizer report; and when a load
// succeeds and the result can be saved, the saved file must load again (the
// writer never writes a file its reader rejects).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "odb/DATABASE.hpp"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch;
    FILE* f = std::fopen(scratch.in.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    // A database with content of its own, which the load replaces.
    database db("Fuzz");
    db.create_type("Old");
    db.add_property("Old", "p", ODB_STRING);
    db.create_instance("Old");
    if (db.load_database(scratch.in.c_str()) != 1) return 0;

    std::filesystem::remove(scratch.out);
    if (db.save_database(scratch.out.c_str()) != 1) return 0;
    database again;
    if (again.load_database(scratch.out.c_str()) != 1) {
        std::fprintf(stderr, "a saved file was rejected by the reader\n");
        std::abort();
    }
    return 0;
}
