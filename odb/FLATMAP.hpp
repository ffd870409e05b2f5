// A hash map of small keys and values in one array: open addressing with
// linear probing over a power-of-two array kept at most half full. Used
// where a node map would allocate once per entry (the tables' identifier
// maps, the file writer's records).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "odb/BIGALLOC.hpp"

// Hash: a functor from K to std::size_t; its low bits choose the place.
template <class K, class V, class Hash>
class flat_map {
public:
    // The value kept under k, or null.
    V* find(const K& k)
    {
        if (e_.empty())
            return nullptr;
        entry& x = e_[place(k)];
        return x.used ? &x.value : nullptr;
    }
    const V* find(const K& k) const { return const_cast<flat_map*>(this)->find(k); }

    // Keeps v under k unless k is there already; the value kept under k, and
    // whether it is v.
    std::pair<V*, bool> emplace(const K& k, V v)
    {
        if ((used_ + 1) * 2 > e_.size())
            grow();
        entry& x = e_[place(k)];
        if (x.used)
            return {&x.value, false};
        x = {k, std::move(v), true};
        ++used_;
        return {&x.value, true};
    }

    // Takes k out: the value that was kept, in out; false when k was not there.
    bool take(const K& k, V& out)
    {
        if (e_.empty())
            return false;
        const std::size_t mask = e_.size() - 1;
        std::size_t i = place(k);
        if (!e_[i].used)
            return false;
        out = std::move(e_[i].value);
        // Backward shift: move up every later entry of the run that may stand
        // at the freed place, so that no search stops early at a gap.
        for (std::size_t j = (i + 1) & mask; e_[j].used; j = (j + 1) & mask) {
            const std::size_t h = Hash{}(e_[j].key) & mask;
            if (((j - h) & mask) >= ((j - i) & mask)) {
                e_[i] = std::move(e_[j]);
                i = j;
            }
        }
        e_[i] = {};
        --used_;
        return true;
    }

    void clear()
    {
        e_.clear();
        used_ = 0;
    }

private:
    struct entry {
        K key{};
        V value{};
        bool used = false;
    };

    // The entry of k, or the free entry where it would go.
    std::size_t place(const K& k) const
    {
        const std::size_t mask = e_.size() - 1;
        std::size_t i = Hash{}(k) & mask;
        while (e_[i].used && !(e_[i].key == k))
            i = (i + 1) & mask;
        return i;
    }

    void grow()
    {
        std::vector<entry, big_array_allocator<entry>> old(std::max<std::size_t>(16, e_.size() * 2));
        old.swap(e_);
        for (entry& x : old)
            if (x.used)
                e_[place(x.key)] = std::move(x);
    }

    std::vector<entry, big_array_allocator<entry>> e_;
    std::size_t used_ = 0;
};

// Addresses: spread by a multiplication, since allocations are aligned.
struct address_hash {
    std::size_t operator()(const void* p) const
    {
        const std::uint64_t a = reinterpret_cast<std::uintptr_t>(p) >> 4;
        return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull) >> 20);
    }
};
