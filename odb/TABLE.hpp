// A fixed-size hash table of objects: a type's extent (keyed by identifier)
// or one of its property indexes (keyed by a property value).
#pragma once

#include <cstddef>
#include <cstdint>

#include "odb/FLATMAP.hpp"
#include "odb/LINKEDLI.hpp"
#include "odb/ODBDEFS.hpp"

class table {
public:
    table() = default;  // size 0, never receives objects
    table(int size, odb_arena* mem);
    table(const table&) = delete;
    table& operator=(const table&) = delete;

    int getsize() const { return size_; }
    // Head node of bucket i.
    linked_list* bucket(int i) const { return &buckets_[i]; }

    // Bucket of an object by its identifier (the extent's key).
    int hashfn(const object& o) const;
    // Buckets of property values.
    int hashfn(odb_long v) const;
    int hashfn(float v) const;
    int hashfn(const char* s) const;
    int hashfn(object* o) const;
    int hashfn(collection* s) const;

    // Into the bucket of the identifier; returns o.
    object* put(object* o);
    // Into the bucket of o's value of that property (o must have it); returns o.
    object* put(object* o, const char* property);
    // Takes out the first node (bucket 0 first, chain order) whose object has
    // o's identifier: 1, or 0 when there is none.
    int remove(object* o);
    // Forget every chain node (objects stay); size - 1.
    int drop_index();
    // Forget every chain node and discard every object held; size - 1.
    int drop_table();

    // Scans, driven by a stream's position fields.
    int openscan(int bucket, query_stream* s);
    object* getnextobj(query_stream* s);
    object* get(query_stream* s);
    object* getnext(query_stream* s);

    // Database file: every object in bucket and chain order.
    int saveobjects(std::ostream* f, int values);

    void display(outputbuffer& b);

private:
    void note(linked_list* node);
    void map_all();

    int size_ = 0;
    linked_list* buckets_ = nullptr;
    odb_arena* mem_ = nullptr;
    // Identifiers come from a counter: neighbours stay neighbours, so that
    // filing objects as they are made walks the map in order; the high half
    // folded in spreads identifiers that differ only there.
    struct id_hash {
        std::size_t operator()(odb_long id) const
        {
            const auto u = static_cast<std::uint32_t>(id);
            return static_cast<std::size_t>(u ^ (u >> 16));
        }
    };
    // Where each identifier's node is, so that a removal needs no full scan;
    // made at the first removal (a table that only receives objects, as in a
    // load or a save, never pays for it). Once an identifier is held twice
    // the table falls back to the full scan.
    flat_map<odb_long, linked_list*, id_hash> where_;
    bool mapped_ = false;
    bool duplicates_ = false;
};
