// What reading a database file may cost, and what the writer expects reading
// its file back to cost.
//
// Work and memory are bounded by the file's size, so that no file can make a
// load hang or exhaust memory: a table size of 65536 in a small file cannot
// be multiplied by thousands of types, nor a long property list by thousands
// of subtypes or instances. The reader charges every operation before it runs
// it (the costs below follow the operations' own algorithms) and stops with a
// format error when a limit is passed. The writer adds up what reading its
// file back will cost and refuses a database whose file the reader would
// reject. A real file stays far below both limits.
#pragma once

#include <initializer_list>
#include <unordered_map>

#include "odb/ODBDEFS.hpp"

struct load_budget {
    static long long step_limit(long long filesize) { return (1LL << 30) + 1024 * filesize; }
    static long long mem_limit(long long filesize) { return (1LL << 22) + 2 * filesize; }

    // What the reader charges for each operation.

    // Making a type under a supertype with plen cells and idx indexes, when
    // ntypes user types exist and the supertype has depth - 1 ancestors.
    static long long type_steps(long long ntypes, long long plen, long long idx, long long depth, long long ts)
    {
        return sum({3 * (ntypes + 1), mul(plen + 1, 1 + 2 * idx), mul(depth, ntypes + 1), mul(2 * ts, 1 + idx)});
    }
    static long long type_mem(long long plen, long long idx, long long ts) { return sum({plen, mul(ts, 1 + idx)}); }
    // Adding a property to a type of len cells with sub types in its subtree.
    static long long property_steps(long long len, long long sub) { return mul(len + 1, sub); }
    // Looking up a cell or an index of a type of cells cells and indexes
    // indexes: once per value stored, once per object and once per index.
    static long long lookup_steps(long long cells, long long indexes) { return sum({cells, indexes, 1}); }
    // Building an index over ts buckets for each of sub extents.
    static long long index_build(long long ts, long long sub) { return mul(ts, sub); }
    // Making an object of a type of cells cells.
    static long long instance_steps(long long cells) { return sum({2 * cells, 1}); }
    static long long instance_mem(long long cells) { return sum({cells, 1}); }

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

// The writer's side: what reading back each record it writes will cost, by
// the reader's own charges above, counted as an upper bound.
class load_estimate {
public:
    // A type record with own properties of its own and written index names.
    void type_record(type* t, long long own, long long written);

    struct type_cost {
        long long cells = 0;    // cells of the type's list after a load
        long long indexes = 0;  // at most this many indexes after a load
        long long depth = 0;    // ancestors
    };

    // The cost of a run of object records, counted apart (by a thread of its
    // own, once every type record is counted) and added in with add(): the
    // sums saturate, so the total does not depend on the order of adding.
    class records {
    public:
        explicit records(const load_estimate& e) : e_(&e) {}
        // An object's record in the first section (values 0) or the
        // second, with cells values.
        void object_record(object* o, int values, long long cells);

    private:
        friend class load_estimate;
        const load_estimate* e_;
        load_budget cost_;
        const type* last_type_ = nullptr;
        type_cost last_cost_;
    };
    void add(const records& r) { cost_.charge(r.cost_.steps, r.cost_.mem); }

    bool within(long long filesize) const { return cost_.within(filesize); }

private:
    load_budget cost_;
    long long types_written_ = 0;
    std::unordered_map<const type*, type_cost> type_costs_;
};
