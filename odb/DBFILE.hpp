// The database file: the load table that maps saved identifiers to the
// objects a load makes, and the stream a save writes into.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "odb/ODBDEFS.hpp"

// While a file is read: the object made for every identifier the file gave
// an object, keyed by that saved identifier. Identifiers from 0 to n - 1 (n
// is the file's next identifier) are valid; the map holds only what the file
// actually lists, whatever n says.
class load_table {
public:
    explicit load_table(odb_long n) : n_(n) {}

    odb_long size() const { return n_; }
    bool in_range(odb_long id) const { return id >= 0 && id < n_; }
    // Records o under id (a later record under the same id replaces it).
    void record(odb_long id, object* o) { map_[id] = o; }
    // The object recorded under id, or null.
    object* lookup(odb_long id) const
    {
        auto it = map_.find(id);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    odb_long n_;
    std::unordered_map<odb_long, object*> map_;
};

// What reading a file may cost. Work and memory are bounded by the file's
// size, so that no file can make a load hang or exhaust memory: a table size
// of 65536 in a small file cannot be multiplied by thousands of types, nor a
// long property list by thousands of subtypes or instances. The reader
// charges every operation before it runs it (the costs below follow the
// operations' own algorithms) and stops with a format error when a limit is
// passed. The writer adds up what reading its file back will cost and refuses
// a database whose file the reader would reject. A real file stays far below
// both limits.
struct load_budget {
    static long long step_limit(long long filesize) { return (1LL << 30) + 1024 * filesize; }
    static long long mem_limit(long long filesize) { return (1LL << 22) + 2 * filesize; }

    // Making a type under a supertype with plen cells and idx indexes, when
    // ntypes user types exist and the supertype has depth - 1 ancestors.
    static long long type_steps(long long ntypes, long long plen, long long idx, long long depth, long long ts)
    {
        return sum({3 * (ntypes + 1), mul(plen + 1, 1 + 2 * idx), mul(depth, ntypes + 1), mul(2 * ts, 1 + idx)});
    }
    static long long type_mem(long long plen, long long idx, long long ts) { return sum({plen, mul(ts, 1 + idx)}); }

    bool charge(long long s, long long m)
    {
        steps = sum({steps, s});
        mem = sum({mem, m});
        return within(filesize);
    }
    bool within(long long size) const { return steps <= step_limit(size) && mem <= mem_limit(size); }

    // Saturating arithmetic: an estimate never wraps around.
    static constexpr long long CAP = 1LL << 60;
    static long long mul(long long a, long long b)
    {
        if (a <= 0 || b <= 0) return 0;
        return a > CAP / b ? CAP : a * b;
    }
    static long long sum(std::initializer_list<long long> v)
    {
        long long t = 0;
        for (long long x : v) t = (x > 0 && t > CAP - x) ? CAP : t + (x > 0 ? x : 0);
        return t;
    }

    long long filesize = 0;
    long long steps = 0;
    long long mem = 0;
};

// The stream save_database writes into. The text is gathered in memory, so a
// save that is refused part-way writes no file at all; the stream remembers
// which objects the file lists, so that a reference to any other object is
// written as a reference to no object.
class dbfile_writer : public std::ostream {
public:
    dbfile_writer();

    // Identifiers the file may hold: 0 to the header's next identifier - 1.
    void set_limit(odb_long next) { limit_ = next; }
    bool in_limit(odb_long id) const { return id >= 0 && id < limit_; }

    void note_saved(const object* o) { saved_.insert(o); }
    bool is_saved(const object* o) const { return saved_.count(o) != 0; }
    // Marks the save as refused: nothing more is written, no file is made.
    void refuse() { setstate(std::ios::failbit); }
    // Type names met so far (a name written twice could not be read back).
    bool add_typename(std::string_view name) { return typenames_.insert(name).second; }

    std::string_view text() const { return buf_.view(); }

    // What reading this file back will cost (see load_budget).
    struct type_cost {
        long long cells = 0;    // cells of the type's list after a load
        long long indexes = 0;  // at most this many indexes after a load
        long long depth = 0;    // ancestors
    };
    load_budget cost;
    long long types_written = 0;
    std::unordered_map<const type*, type_cost> type_costs;
    const type* last_type = nullptr;
    type_cost last_cost;

private:
    std::stringbuf buf_;
    odb_long limit_ = 0;
    std::unordered_set<const object*> saved_;
    std::unordered_set<std::string_view> typenames_;
};
