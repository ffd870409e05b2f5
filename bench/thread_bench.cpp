// The helper threads of a save and a load, each against one thread, in one
// process on the same library (macros of 10 events, texts of 10 to 40
// characters), at several sizes:
//
//   save     the object sections made by one thread, or by several in runs
//   scan     a load with its object sections scanned ahead by a thread of
//            their own, or in turn by the loader
//   build    the window's Load with its macros and events built on one
//            thread, or on several (the database part alike in both)
//
// Memory is left to the allocator as the program leaves it, so that what
// threads cost in fresh memory is measured too; with "warm" first, freed
// memory stays with the process, as it does in a long session once the
// allocator has raised its bounds. Each figure is the median of the runs,
// the two ways taking turns; the
// ratio is threaded over one thread (below 1: the threads pay). Run it on
// all cores and on one (taskset -c 0); the thread counts are forced, so the
// figures on one core show what the threads would cost there.
//
//   bench_threads [warm] [runs [macros...]]   defaults: 5 300 1000 3000 10000 30000 100000
//
// The files go to /dev/shm where there is one, so that the figures are
// those of the work and not of the disk's sync.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/tVBMcrMgCore.hpp"
#include "bench/BenchLibrary.hpp"
#include "odb/CPUS.hpp"
#include "odb/DATABASE.hpp"
#include "odb/DBREADER.hpp"
#include "odb/DBWRITER.hpp"

namespace {

using bench::Clock;
using bench::fail;
using bench::fill;
using bench::median;
using bench::ms_since;

// The window's state, its loads building on a set number of threads.
class BuildOn : public tVBMacroMgrCore {
public:
    explicit BuildOn(std::size_t threads) : threads_(threads) {}

protected:
    std::size_t loadThreads(std::size_t) const override { return threads_; }

private:
    std::size_t threads_;
};

using Window = bench::Window<BuildOn>;

// The median times of one and of the other way, taking turns.
std::pair<double, double> side_by_side(int runs, const std::function<double(bool)>& timed)
{
    std::vector<double> one, threaded;
    timed(false);  // warms the caches and the allocator
    timed(true);
    for (int r = 0; r < runs; ++r) {
        one.push_back(timed(false));
        threaded.push_back(timed(true));
    }
    return {median(one), median(threaded)};
}

// Writer and reader run as they would but for the thread counts set here.
void save_with(bool threaded, unsigned threads)
{
    dbfile_writer::parallel_from = threaded ? 0 : std::numeric_limits<std::size_t>::max();
    dbfile_writer::max_threads = threads;
}
void scan_with(bool ahead) { dbfile::scan_ahead_from = ahead ? 0 : LLONG_MAX; }

struct Row {
    long macros;
    long long bytes;
    std::pair<double, double> save, scan, build;
};

Row measure(long macros, int runs, unsigned threads, const std::string& dir)
{
    const std::string path = dir + "/lib.odb";
    Row row{macros, 0, {}, {}, {}};
    {
        // The database a Save makes, saved again and again.
        Window w(1);
        fill(w.mgr, macros);
        save_with(false, threads);
        w.mgr.setDbFile(path.c_str());
        w.mgr.save_ODB();
        database db("DavErudaz");
        if (db.load_database(path.c_str()) != 1) fail("cannot load " + path);
        const std::string out = dir + "/again.odb";
        row.save = side_by_side(runs, [&](bool threaded) {
            save_with(threaded, threads);
            const auto t0 = Clock::now();
            if (db.save_database(out.c_str()) != 1) fail("cannot save " + out);
            return ms_since(t0);
        });
        std::filesystem::remove(out);
    }
    save_with(false, threads);
    row.bytes = static_cast<long long>(std::filesystem::file_size(path));
    row.scan = side_by_side(runs, [&](bool ahead) {
        scan_with(ahead);
        database db("DavErudaz");
        const auto t0 = Clock::now();
        if (db.load_database(path.c_str()) != 1) fail("cannot load " + path);
        return ms_since(t0);
    });
    scan_with(false);
    row.build = side_by_side(runs, [&](bool threaded) {
        auto w = std::make_unique<Window>(threaded ? threads : 1);
        w->mgr.setDbFile(path.c_str());
        const auto t0 = Clock::now();
        w->mgr.load_ODB();
        const double ms = ms_since(t0);
        if (w->mgr.macroList().numberOfElements() != static_cast<unsigned long>(macros)) fail("a load lost macros");
        return ms;  // the window goes untimed
    });
    std::filesystem::remove(path);
    return row;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool warm = argc > 1 && std::string(argv[1]) == "warm";
    if (warm) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, -1);
        --argc;
        ++argv;
    }
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    std::vector<long> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1L, std::atol(argv[i])));
    if (sizes.empty()) sizes = {300, 1000, 3000, 10000, 30000, 100000};

    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string dir = (base / "threadbenchXXXXXX").string();
    if (!mkdtemp(dir.data())) fail("cannot make a directory for the files");

    // The threads the program starts on the CPUs this process may use; on
    // one CPU, those it would start if it went by the cores online.
    const unsigned online = static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    const unsigned usable = cpus::usable();
    const unsigned threads = std::min(8u, usable > 1 ? usable : std::max(2u, online));
    std::printf("median of %d runs%s; %u cores online, %u usable by this process; threaded = %u threads\n", runs,
                warm ? ", freed memory kept" : "", online, usable, threads);
    std::printf("%8s %9s %8s | %9s %9s %6s | %9s %9s %6s | %9s %9s %6s\n", "macros", "objects", "MB", "save 1",
                "save n", "n/1", "scan 1", "scan n", "n/1", "build 1", "build n", "n/1");
    cpus::assumed = threads;  // what the threaded runs take, on any CPUs
    for (long n : sizes) {
        const Row r = measure(n, runs, threads, dir);
        auto ratio = [](std::pair<double, double> p) { return p.second / p.first; };
        std::printf("%8ld %9ld %8.1f | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f\n", r.macros,
                    r.macros * 11, r.bytes / 1048576.0, r.save.first, r.save.second, ratio(r.save), r.scan.first,
                    r.scan.second, ratio(r.scan), r.build.first, r.build.second, ratio(r.build));
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
