// The macro file side by side with its peers, in one process, on the same
// library: macros of 10 events, every text 10 to 40 characters.
//
//   save_ODB / load_ODB   the window's own Save and Load
//   floors                load: read the file and split it into tokens;
//                         save: write the same bytes and sync them
//   JSON                  the library as one JSON document (a DOM), written
//                         and synced / read, parsed and turned into macros
//   SQLite                a table of macros and one of events, written in
//                         one transaction / read back into macros
//
// Each figure is the median of the runs. Peak memory of one load is measured
// in a process of its own (the peak resident size above the size at start).
//
//   bench_compare [runs [macros...]]        defaults: 5 10000
//   bench_compare save FORMAT MACROS FILE   one save, for a profiler
//   bench_compare load FORMAT FILE          one load, for a profiler
//
// FORMAT is odb, json or sqlite.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/tVBMcrMgCore.hpp"
#include "bench/BenchLibrary.hpp"

// Passed to posix_spawn so that the memory-measuring child runs with this process's environment.
extern char** environ;

namespace {

using bench::Clock;
using bench::fail;
using bench::fill;
using bench::median;
using bench::ms_since;
using Window = bench::Window<>;

// ---------------------------------------------------------------- the library

// What a peer's load makes: the same macros and events, owned here.
struct Loaded {
    // pool owns every macro and event a peer load creates. macros points into pool in file order,
    // and its size is the count the load functions return.
    std::vector<std::unique_ptr<tEvent>> pool;
    std::vector<tCompositeEvent*> macros;

    tCompositeEvent* macro(IString name, IString description, bool only)
    {
        auto* m = new tCompositeEvent(std::move(name), std::move(description));
        // The macro is owned by pool before it is listed in macros, so macros only ever names
        // objects that pool will free.
        pool.emplace_back(m);
        m->onlyInstance = only;
        macros.push_back(m);
        return m;
    }
    void event(tCompositeEvent* m, IString data, IString name, IString type, IString description)
    {
        // The data, name, type, description order matches the tEvent constructor; callers reorder
        // their columns to fit it.
        auto* e = new tEvent(std::move(data), std::move(name), std::move(type), std::move(description));
        pool.emplace_back(e);
        m->registerEvent(*e);
    }
};

// ---------------------------------------------------------------- files

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    // The whole file is read into one string; fail exits the process if the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_synced(const std::string& path, std::string_view bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail("cannot write " + path);
    while (!bytes.empty()) {
        // Writes are capped at 1 MiB each. A short write only removes the bytes that were written,
        // so the loop resumes where it stopped.
        ssize_t n = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20));
        if (n <= 0) fail("cannot write " + path);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // fsync runs before close, so the timed save includes getting the data to the disk, like the
    // save floor.
    if (::fsync(fd) != 0 || ::close(fd) != 0) fail("cannot sync " + path);
}

// The load floor: read the file through a buffer of 64 KiB, as a file
// stream reads it, and split it into whitespace-separated tokens.
long long tokenize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::vector<char> buf(1 << 16);
    long long tokens = 0;
    bool inside = false;
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            const char c = buf[static_cast<std::size_t>(i)];
            const bool ws = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
            if (!ws && !inside) ++tokens;
            inside = !ws;
        }
    }
    return tokens;
}

// ---------------------------------------------------------------- JSON

void save_json(tVBMacroMgrCore& mgr, const std::string& path)
{
    nlohmann::json doc = nlohmann::json::array();
    auto& list = mgr.macroList();
    // List positions are 1-based, from 1 to numberOfElements.
    for (unsigned long p = 1; p <= list.numberOfElements(); ++p) {
        tCompositeEvent& m = *list.elementAtPosition(p);
        nlohmann::json events = nlohmann::json::array();
        // The macro's events are read through its own cursor. firstEvent resets it, each current*
        // call reads the event under it, and nextEvent moves on.
        m.firstEvent();
        for (unsigned long i = 0; i < m.numberOfEvents(); ++i) {
            events.push_back({{"type", m.currentEventType().str()},
                              {"name", m.currentEventName().str()},
                              {"data", m.currentEventData().str()},
                              {"description", m.currentEventDescription().str()}});
            m.nextEvent();
        }
        doc.push_back({{"name", m.getName().str()},
                       {"description", m.getDescription().str()},
                       {"onlyInstance", m.onlyInstance ? 1 : 0},
                       {"events", std::move(events)}});
    }
    // dump without an indent writes compact JSON with no whitespace between values.
    write_synced(path, doc.dump());
}

std::size_t load_json(const std::string& path, Loaded& out)
{
    // The whole file is parsed into a DOM before any macro is built, so peak memory holds both the
    // text and the tree.
    const nlohmann::json doc = nlohmann::json::parse(read_file(path));
    for (const auto& m : doc) {
        tCompositeEvent* macro = out.macro(m["name"].get<std::string>(), m["description"].get<std::string>(),
                                           m["onlyInstance"].get<int>() != 0);
        for (const auto& e : m["events"])
            out.event(macro, e["data"].get<std::string>(), e["name"].get<std::string>(),
                      e["type"].get<std::string>(), e["description"].get<std::string>());
    }
    return out.macros.size();
}

// ---------------------------------------------------------------- SQLite

struct Sql {
    // Any open, exec or prepare error exits through fail, so callers never see an error code.
    explicit Sql(const std::string& path, int flags)
    {
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) fail("sqlite: cannot open " + path);
    }
    ~Sql() { sqlite3_close(db); }
    void exec(const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
        return s;
    }
    sqlite3* db = nullptr;
};

void bind_text(sqlite3_stmt* s, int i, const IString& t)
{
    // The explicit length is passed, and SQLITE_TRANSIENT makes SQLite copy the bytes, so the
    // IString need not outlive the step.
    sqlite3_bind_text(s, i, t.c_str(), static_cast<int>(t.length()), SQLITE_TRANSIENT);
}

void save_sqlite(tVBMacroMgrCore& mgr, const std::string& path)
{
    // The old file is removed first; otherwise CREATE TABLE would fail on the tables left by the
    // previous run.
    std::filesystem::remove(path);
    Sql sql(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The batch ends with BEGIN, so every insert below joins one transaction that the final COMMIT
    // writes. WITHOUT ROWID stores events in (macro, pos) key order, which is the order load reads
    // them.
    sql.exec("CREATE TABLE macro(id INTEGER PRIMARY KEY, name TEXT, description TEXT, only INTEGER);"
             "CREATE TABLE event(macro INTEGER, pos INTEGER, type TEXT, name TEXT, data TEXT, description TEXT,"
             " PRIMARY KEY(macro, pos)) WITHOUT ROWID;"
             "BEGIN");
    sqlite3_stmt* im = sql.prepare("INSERT INTO macro VALUES(?,?,?,?)");
    sqlite3_stmt* ie = sql.prepare("INSERT INTO event VALUES(?,?,?,?,?,?)");
    auto& list = mgr.macroList();
    for (unsigned long p = 1; p <= list.numberOfElements(); ++p) {
        tCompositeEvent& m = *list.elementAtPosition(p);
        // A macro's id is its 1-based list position p. Its events carry that id with a 0-based
        // pos.
        sqlite3_bind_int64(im, 1, static_cast<sqlite3_int64>(p));
        bind_text(im, 2, m.getName());
        bind_text(im, 3, m.getDescription());
        sqlite3_bind_int(im, 4, m.onlyInstance ? 1 : 0);
        if (sqlite3_step(im) != SQLITE_DONE) fail(sqlite3_errmsg(sql.db));
        // reset lets the prepared statement run again for the next row. Every parameter is bound
        // again before each step.
        sqlite3_reset(im);
        m.firstEvent();
        for (unsigned long i = 0; i < m.numberOfEvents(); ++i) {
            sqlite3_bind_int64(ie, 1, static_cast<sqlite3_int64>(p));
            sqlite3_bind_int64(ie, 2, static_cast<sqlite3_int64>(i));
            bind_text(ie, 3, m.currentEventType());
            bind_text(ie, 4, m.currentEventName());
            bind_text(ie, 5, m.currentEventData());
            bind_text(ie, 6, m.currentEventDescription());
            if (sqlite3_step(ie) != SQLITE_DONE) fail(sqlite3_errmsg(sql.db));
            sqlite3_reset(ie);
            m.nextEvent();
        }
    }
    sqlite3_finalize(im);
    sqlite3_finalize(ie);
    sql.exec("COMMIT");
}

IString column_text(sqlite3_stmt* s, int i)
{
    // The text is fetched before its byte count, so the count describes the UTF-8 form just
    // returned, and the IString is built from that exact length.
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return IString(t, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

std::size_t load_sqlite(const std::string& path, Loaded& out)
{
    Sql sql(path, SQLITE_OPEN_READONLY);
    // The two queries return rows in matching order, so the load is a single merge over two
    // cursors.
    sqlite3_stmt* sm = sql.prepare("SELECT id, name, description, only FROM macro ORDER BY id");
    sqlite3_stmt* se = sql.prepare("SELECT macro, type, name, data, description FROM event ORDER BY macro, pos");
    // The event cursor is kept one row ahead across macros. Macro 1 takes rows (1,0) to (1,9), and
    // se then sits on (2,0) when macro 2 is read.
    int er = sqlite3_step(se);
    while (sqlite3_step(sm) == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(sm, 0);
        tCompositeEvent* m = out.macro(column_text(sm, 1), column_text(sm, 2), sqlite3_column_int(sm, 3) != 0);
        for (; er == SQLITE_ROW && sqlite3_column_int64(se, 0) == id; er = sqlite3_step(se))
            out.event(m, column_text(se, 3), column_text(se, 2), column_text(se, 1), column_text(se, 4));
    }
    sqlite3_finalize(sm);
    sqlite3_finalize(se);
    return out.macros.size();
}

// ---------------------------------------------------------------- one format

enum class Format { odb, json, sqlite };

Format format_named(const std::string& name)
{
    if (name == "odb") return Format::odb;
    if (name == "json") return Format::json;
    if (name == "sqlite") return Format::sqlite;
    // fail does not return, so no value is needed after it.
    fail("unknown format " + name);
}

void save(Format f, Window& w, const std::string& path)
{
    switch (f) {
    case Format::odb:
        // The ODB save goes through the window's manager, which writes to whatever file setDbFile
        // named last.
        w.mgr.setDbFile(path.c_str());
        w.mgr.save_ODB();
        break;
    case Format::json:
        save_json(w.mgr, path);
        break;
    case Format::sqlite:
        save_sqlite(w.mgr, path);
        break;
    }
}

// Loads the file and checks the number of macros; what the load made lives
// on in `keep`, so that its release is not timed.
double timed_load(Format f, const std::string& path, long macros, std::unique_ptr<Window>& window,
                  std::unique_ptr<Loaded>& loaded)
{
    std::size_t got = 0;
    Clock::time_point t0;
    // The clock starts only after the Window or Loaded exists, so its construction is not timed.
    // The count check runs after the clock stops.
    if (f == Format::odb) {
        window = std::make_unique<Window>();
        window->mgr.setDbFile(path.c_str());
        t0 = Clock::now();
        window->mgr.load_ODB();
        got = window->mgr.macroList().numberOfElements();
    } else {
        loaded = std::make_unique<Loaded>();
        t0 = Clock::now();
        got = f == Format::json ? load_json(path, *loaded) : load_sqlite(path, *loaded);
    }
    double ms = ms_since(t0);
    // A macros value of -1 skips the check; the peak and single-load modes pass it.
    if (macros >= 0 && got != static_cast<std::size_t>(macros))
        fail("loaded " + std::to_string(got) + " macros of " + std::to_string(macros));
    return ms;
}

// ---------------------------------------------------------------- memory

long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

// In a process of its own: one load, then the peak resident size it added.
int peak_child(Format f, const std::string& path)
{
    const long before = status_kb("VmRSS");
    std::unique_ptr<Window> w;
    std::unique_ptr<Loaded> l;
    timed_load(f, path, -1, w, l);
    // VmHWM is the process's peak resident size. Subtracting the resident size at start and
    // scaling KiB to bytes leaves what the load added. The value goes to stdout, which the parent
    // has redirected into a file.
    std::printf("%ld\n", (status_kb("VmHWM") - before) * 1024);
    return 0;
}

// The peak memory of one load in bytes, measured in a fresh process.
long long peak_of_load(Format f, const std::string& path)
{
    // These names must match format_named and the order of Format's values.
    const char* names[] = {"odb", "json", "sqlite"};
    std::string out = path + ".peak";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output, fd 1, is opened on the .peak file, so the number the child
    // prints lands there.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string fmt = names[static_cast<int>(f)];
    std::string p = path;
    char arg0[] = "bench_compare", arg1[] = "peak";
    // With argc 4 and "peak" as argv[1], the child's main takes the peak_child branch.
    char* argv[] = {arg0, arg1, fmt.data(), p.data(), nullptr};
    pid_t pid;
    // /proc/self/exe starts this same program again as a fresh process, so the peak does not
    // include the parent's memory.
    if (posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv, environ) != 0) fail("cannot start a memory run");
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child's printed byte count is read back from the file, and the file is then removed.
    long long bytes = std::atoll(read_file(out).c_str());
    std::filesystem::remove(out);
    return bytes;
}

// ---------------------------------------------------------------- the table

volatile long long tokens_seen;  // keeps the floor's count from being optimised away

// Each array is indexed by Format's value: 0 for ODB, 1 for JSON, 2 for SQLite.
struct Figures {
    long macros = 0;
    long long bytes = 0;
    double save[3] = {}, load[3] = {};
    double save_floor = 0, load_floor = 0;
    long long peak[3] = {};
    long long file[3] = {};
};

Figures measure(long macros, int runs, const std::string& dir)
{
    Figures fig;
    fig.macros = macros;
    const std::string paths[3] = {dir + "/lib.odb", dir + "/lib.json", dir + "/lib.sqlite"};
    {
        // The scope frees the filled library before any load is timed, so loads start without it
        // in memory.
        Window w;
        fill(w.mgr, macros);
        for (int f = 0; f < 3; ++f) {
            std::vector<double> t;
            for (int r = 0; r < runs; ++r) {
                auto t0 = Clock::now();
                // Each run overwrites the same file. The file size is taken after the last run.
                save(static_cast<Format>(f), w, paths[f]);
                t.push_back(ms_since(t0));
            }
            fig.save[f] = median(t);
            fig.file[f] = static_cast<long long>(std::filesystem::file_size(paths[f]));
        }
    }
    for (int f = 0; f < 3; ++f) {
        std::vector<double> t;
        for (int r = 0; r < runs; ++r) {
            // w and l are declared inside the loop, so each run's loaded library is freed between
            // runs, outside the clock.
            std::unique_ptr<Window> w;
            std::unique_ptr<Loaded> l;
            t.push_back(timed_load(static_cast<Format>(f), paths[f], macros, w, l));
        }
        fig.load[f] = median(t);
        fig.peak[f] = peak_of_load(static_cast<Format>(f), paths[f]);
    }
    {
        std::vector<double> t;
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            // The load floor is measured on the ODB file only, and every ratio against it is for
            // ODB.
            tokens_seen = tokenize(paths[0]);
            t.push_back(ms_since(t0));
        }
        fig.load_floor = median(t);
        const std::string bytes = read_file(paths[0]);
        t.clear();
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            // The save floor writes the very bytes of the ODB file and syncs them, so it compares
            // directly with save_ODB.
            write_synced(dir + "/floor.odb", bytes);
            t.push_back(ms_since(t0));
        }
        fig.save_floor = median(t);
        std::filesystem::remove(dir + "/floor.odb");
    }
    fig.bytes = fig.file[0];
    for (const auto& p : paths) std::filesystem::remove(p);
    return fig;
}

void print(const Figures& f)
{
    const double mb = 1024.0 * 1024.0;
    // fill makes 10 events per macro, hence macros times 10.
    std::printf("\n%ld macros (%ld events); files: odb %.1f MB, json %.1f MB, sqlite %.1f MB\n", f.macros,
                f.macros * 10, f.file[0] / mb, f.file[1] / mb, f.file[2] / mb);
    std::printf("  %-8s %10s %10s %10s %12s\n", "", "save ms", "load ms", "floor ms", "peak load MB");
    std::printf("  %-8s %10.1f %10.1f %10s %12.1f\n", "ODB", f.save[0], f.load[0], "", f.peak[0] / mb);
    std::printf("  %-8s %10.1f %10.1f %10s %12.1f\n", "JSON", f.save[1], f.load[1], "", f.peak[1] / mb);
    std::printf("  %-8s %10.1f %10.1f %10s %12.1f\n", "SQLite", f.save[2], f.load[2], "", f.peak[2] / mb);
    std::printf("  %-8s %10.1f %10.1f\n", "floor", f.save_floor, f.load_floor);
    std::printf("  ODB / floor:   save %.2f  load %.2f   (target: at most 3)\n", f.save[0] / f.save_floor,
                f.load[0] / f.load_floor);
    std::printf("  ODB / JSON:    save %.2f  load %.2f   (target: at most 0.5)\n", f.save[0] / f.save[1],
                f.load[0] / f.load[1]);
    std::printf("  ODB / SQLite:  save %.2f  load %.2f   (stretch: load 1)\n", f.save[0] / f.save[2],
                f.load[0] / f.load[2]);
    // The peak of one ODB load is divided by the ODB file's size, taken in measure from file[0].
    std::printf("  peak of an ODB load / file size: %.2f   (target: at most 2)\n",
                static_cast<double>(f.peak[0]) / static_cast<double>(f.bytes));
}

}  // namespace

int main(int argc, char** argv)
{
    // This branch serves the child that peak_of_load starts.
    if (argc == 4 && std::string(argv[1]) == "peak") return peak_child(format_named(argv[2]), argv[3]);
    if (argc == 5 && std::string(argv[1]) == "save") {
        Window w;
        fill(w.mgr, std::atol(argv[3]));
        save(format_named(argv[2]), w, argv[4]);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "load") {
        std::unique_ptr<Window> w;
        std::unique_ptr<Loaded> l;
        std::printf("load in %.1f ms\n", timed_load(format_named(argv[2]), argv[3], -1, w, l));
        return 0;
    }

    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    std::vector<long> sizes;
    // Each size is at least 1 macro. With no sizes given, one run of 10,000 is made.
    for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1L, std::atol(argv[i])));
    if (sizes.empty()) sizes.push_back(10000);

    std::string dir = (std::filesystem::temp_directory_path() / "comparebenchXXXXXX").string();
    // mkdtemp replaces the X's in place, so dir then holds the directory actually created.
    if (!mkdtemp(dir.data())) fail("cannot make a directory for the files");
    std::printf("median of %d runs, %ld cores\n", runs, sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<Figures> all;
    for (long n : sizes) {
        all.push_back(measure(n, runs, dir));
        print(all.back());
        // Each table is flushed as soon as it is printed, before the next, longer size starts.
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    if (all.size() > 1) {
        const Figures& a = all.front();
        const Figures& b = all.back();
        // Growth compares the first and the last size given. Target is linear plus 10%: for 10,000
        // to 20,000, that is x2, with a target of at most x2.2.
        std::printf("\ngrowth from %ld to %ld macros (x%.0f): save x%.2f, load x%.2f   (target: at most x%.1f)\n",
                    a.macros, b.macros, static_cast<double>(b.macros) / a.macros, b.save[0] / a.save[0],
                    b.load[0] / a.load[0], 1.1 * static_cast<double>(b.macros) / a.macros);
    }
    return 0;
}
