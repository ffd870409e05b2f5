// Database file benchmark: a macro file of 10,000 and of 20,000 macros with
// 10 events each, saved and loaded back. Prints the save and load times,
// their growth from one size to the other (near 2 when every step is
// linear), and as a floor the time to read the same file and split it into
// tokens. "savetime MACROS ROUNDS FILE" times only the save, ROUNDS times.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "odb/DATABASE.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void build(database& db, int macros)
{
    db.create_type("Event");
    for (const char* p : {"Type", "Name", "Data", "Description"}) db.add_property("Event", p, ODB_STRING);
    db.create_type("CompositeEvent", "Event");
    db.add_property("CompositeEvent", "Event_Collection", ODB_SET);
    db.add_property("CompositeEvent", "OnlyInstance", ODB_LONG);
    db.create_index("CompositeEvent", "Name");
    static const char* kinds[] = {"tRexx", "tIndependExe", "tSequenceExe", "tEvent"};
    char name[64], desc[160], data[160];
    for (int m = 0; m < macros; ++m) {
        object* mo = db.create_instance("CompositeEvent");
        std::snprintf(name, sizeof name, "Morning routine %d", m);
        std::snprintf(desc, sizeof desc, "Opens the mail, the calendar and the news for day %d of the project.", m);
        db.setproperty_value(mo, "Name", name);
        db.setproperty_value(mo, "Description", desc);
        db.setproperty_value(mo, "OnlyInstance", odb_long{m % 2});
        collection* set = db.create_collection(ODB_OBJECT);
        for (int e = 0; e < 10; ++e) {
            object* ev = db.create_instance("Event");
            std::snprintf(name, sizeof name, "Step %d of macro %d", e, m);
            std::snprintf(data, sizeof data, "/usr/local/bin/tool%d --profile work --window %d,%d /home/user/doc%d.txt", e,
                          m % 1280, e * 40, m);
            std::snprintf(desc, sizeof desc, "Starts tool %d with the working profile and document %d.", e, m);
            db.setproperty_value(ev, "Type", kinds[e % 4]);
            db.setproperty_value(ev, "Name", name);
            db.setproperty_value(ev, "Data", data);
            db.setproperty_value(ev, "Description", desc);
            db.collection_insert(set, ev);
        }
        db.setproperty_value(mo, "Event_Collection", set);
    }
}

// The floor: read the file and split it into whitespace-separated tokens,
// through a buffer of 64 KiB as a file stream reads it.
long long tokenize(const std::string& path, double& ms)
{
    auto t0 = Clock::now();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf(1 << 16);
    long long tokens = 0;
    bool inside = false;
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            char c = buf[static_cast<std::size_t>(i)];
            bool ws = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
            if (!ws && !inside) ++tokens;
            inside = !ws;
        }
    }
    ms = ms_since(t0);
    return tokens;
}

struct Figures {
    double save = 1e30, load = 1e30, floor = 1e30;
    long long bytes = 0, tokens = 0;
};

Figures measure(int macros, const std::string& path, int rounds)
{
    Figures f;
    {
        database db("DavErudaz");
        build(db, macros);
        for (int r = 0; r < rounds; ++r) {
            std::filesystem::remove(path);
            auto t0 = Clock::now();
            if (db.save_database(path.c_str()) != 1) {
                std::fprintf(stderr, "save failed\n");
                std::exit(1);
            }
            f.save = std::min(f.save, ms_since(t0));
        }
    }
    for (int r = 0; r < rounds; ++r) {
        database back("DavErudaz");
        auto t0 = Clock::now();
        if (back.load_database(path.c_str()) != 1) {
            std::fprintf(stderr, "load failed\n");
            std::exit(1);
        }
        f.load = std::min(f.load, ms_since(t0));
    }
    for (int r = 0; r < rounds; ++r) {
        double ms;
        f.tokens = tokenize(path, ms);
        f.floor = std::min(f.floor, ms);
    }
    f.bytes = static_cast<long long>(std::filesystem::file_size(path));
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process, so that the best of several
    // rounds measures the work itself rather than the system's first touch
    // of fresh pages (which a virtual machine can make very costly).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    if (argc > 3 && std::string(argv[1]) == "save") {  // bench_dbfile save MACROS FILE
        database db("DavErudaz");
        build(db, std::atoi(argv[2]));
        return db.save_database(argv[3]) == 1 ? 0 : 1;
    }
    if (argc > 4 && std::string(argv[1]) == "savetime") {  // bench_dbfile savetime MACROS ROUNDS FILE
        database db("DavErudaz");
        build(db, std::atoi(argv[2]));
        std::vector<double> t;
        for (int r = 0; r < std::max(1, std::atoi(argv[3])); ++r) {
            std::filesystem::remove(argv[4]);
            auto t0 = Clock::now();
            if (db.save_database(argv[4]) != 1) return 1;
            t.push_back(ms_since(t0));
        }
        std::sort(t.begin(), t.end());
        std::printf("save_database of %s macros: median %.1f ms, best %.1f ms\n", argv[2], t[t.size() / 2], t[0]);
        return 0;
    }
    if (argc > 2) {  // bench_dbfile ROUNDS FILE: only load FILE, ROUNDS times
        for (int r = 0; r < std::max(1, std::atoi(argv[1])); ++r) {
            database db("DavErudaz");
            auto t0 = Clock::now();
            int ok = db.load_database(argv[2]);
            std::printf("load %d in %.1f ms\n", ok, ms_since(t0));
        }
        return 0;
    }
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::string path = (std::filesystem::temp_directory_path() / ("odb-bench-" + std::to_string(getpid()) + ".odb")).string();
    Figures a = measure(10000, path, rounds);
    Figures b = measure(20000, path, rounds);
    std::filesystem::remove(path);

    std::printf("%-8s %10s %10s %9s %9s %9s %11s\n", "macros", "bytes", "tokens", "save ms", "load ms", "floor ms",
                "load/floor");
    for (auto [n, f] : {std::pair{10000, a}, std::pair{20000, b}})
        std::printf("%-8d %10lld %10lld %9.1f %9.1f %9.1f %11.1f\n", n, f.bytes, f.tokens, f.save, f.load, f.floor,
                    f.load / f.floor);
    std::printf("growth from 10,000 to 20,000 macros: save x%.2f, load x%.2f, floor x%.2f\n", b.save / a.save,
                b.load / a.load, b.floor / a.floor);
    return 0;
}
