// The database's string table: every name and string value is interned here
// once, so equal texts are one pointer.
#pragma once

#include <string_view>
#include <unordered_map>

#include "odb/LSTRLST.hpp"
#include "odb/ODBDEFS.hpp"

class stringtable {
public:
    stringtable() = default;  // size 0, no buckets
    stringtable(int n, odb_arena* mem);
    stringtable(const stringtable&) = delete;
    stringtable& operator=(const stringtable&) = delete;

    // Sum of the bytes (unsigned) modulo the size.
    int hashfn(const char* s) const;
    // The stored copy equal to s, or null.
    const char* get(const char* s) const;
    // Stores a copy of s (no lookup first) and returns the copy.
    const char* put(const char* s);

    int getsize() const { return size_; }
    // Head node of bucket i (chain order: first string in, then newest first).
    linked_stringlist* bucket(int i) const { return &buckets_[i]; }

private:
    int size_ = 0;
    linked_stringlist* buckets_ = nullptr;
    odb_arena* mem_ = nullptr;
    // Lookup by content; the chains keep the order.
    std::unordered_map<std::string_view, const char*> find_;
};
