// The database's string table: every name and string value is interned here
// once, so equal texts are one pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "odb/BIGALLOC.hpp"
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
    // get, and put when absent, with one lookup: the one copy of s.
    const char* intern(const char* s);
    // The same for a text that need not end in NUL (it holds none).
    const char* intern(std::string_view text);
    // For interning many texts in turn: the hash of a text, and a request
    // to fetch the place where its lookup begins, so that several lookups
    // can wait for memory at once; then the interning by that hash.
    std::uint32_t prepare(std::string_view text) const;
    const char* intern(std::string_view text, std::uint32_t hash);
    // The same split for texts read ahead: what interning needs of a text,
    // found from its bytes alone (so in any thread, before the interning),
    // a request to fetch the place where the lookup of that hash begins, and
    // the interning by that key.
    struct text_key {
        std::uint32_t hash = 0;
        std::uint32_t sum = 0;  // of the bytes, unsigned: hashfn before the remainder
    };
    static text_key key(std::string_view text);
    void prefetch(std::uint32_t hash) const
    {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    }
    const char* intern(std::string_view text, text_key key);
    // Makes room for n texts in all, so that the lookup is not rebuilt while
    // they come in (no effect on what is stored).
    void reserve(std::size_t n);

    int getsize() const { return size_; }
    // Head node of bucket i (chain order: first string in, then newest first).
    linked_stringlist* bucket(int i) const { return &buckets_[i]; }

private:
    int size_ = 0;
    linked_stringlist* buckets_ = nullptr;
    odb_arena* mem_ = nullptr;
    // Lookup by content (open addressing, linear probing over a power-of-two
    // array); the chains keep the order. A slot is one word: the copy's
    // address in the low 48 bits, the high 16 bits of its text's hash above,
    // so that most texts that differ are told apart without reading them.
    struct slot {
        std::uint64_t bits = 0;
        static constexpr std::uint64_t ADDRESS = (std::uint64_t{1} << 48) - 1;
        const char* str() const { return reinterpret_cast<const char*>(bits & ADDRESS); }
        bool tagged(std::uint32_t hash) const { return (bits >> 48) == (hash >> 16); }
    };
    static slot make_slot(const char* copy, std::uint32_t hash);
    std::size_t probe(std::string_view text, std::uint32_t hash) const;
    void remember(const char* copy, std::uint32_t hash, std::size_t at);
    const char* add(std::string_view text, std::uint32_t hash, std::uint32_t sum, std::size_t at);
    const char* find_or_add(std::string_view text, text_key key, bool summed);
    void rebuild(std::size_t slots);
    std::vector<slot, big_array_allocator<slot>> slots_;
    std::size_t used_ = 0;
    // Copies handed out lately, by address: handing one back in (as callers
    // do with the names they keep) is answered without reading its text.
    static constexpr std::size_t RECENT = 256;
    const char* recent_[RECENT] = {};
    static std::size_t recent_at(const char* p) { return (reinterpret_cast<std::uintptr_t>(p) >> 3) % RECENT; }
};
