#include "odb/STRTBL.hpp"

#include <cmath>
#include <cstring>
#include <functional>

char* odb_strdup(odb_arena* mem, const char* s)
{
    std::size_t n = std::strlen(s);
    char* p = static_cast<char*>(mem->allocate(n + 1, alignof(char)));
    std::memcpy(p, s, n + 1);
    return p;
}

odb_long odb_trunc32(float v)
{
    // Truncation toward zero; anything that does not fit (or NaN) saturates
    // to the minimum instead of converting out of range.
    if (!(v >= -2147483648.0f && v < 2147483648.0f))
        return INT32_MIN;
    return static_cast<odb_long>(v);
}

stringtable::stringtable(int n, odb_arena* mem) : size_(n), mem_(mem)
{
    if (n > 0) {
        buckets_ = static_cast<linked_stringlist*>(
            mem->allocate(sizeof(linked_stringlist) * static_cast<std::size_t>(n), alignof(linked_stringlist)));
        for (int i = 0; i < n; ++i)
            ::new (&buckets_[i]) linked_stringlist();
    }
}

int stringtable::hashfn(const char* s) const
{
    if (size_ <= 0 || !s)
        return 0;  // a table without buckets: no remainder to take
    odb_long sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        sum = odb_wrap_add(sum, *p);
    return odb_bucket(sum, size_);
}

namespace {
std::size_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
}

// The slot that holds text, or the empty slot where it would go.
std::size_t stringtable::probe(std::string_view text, std::size_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const slot& at = slots_[i];
        if (!at.str || (at.hash == hash && text == at.str))
            return i;
    }
}

// Fills the empty slot `at` with a new copy, growing the array to keep it at
// most half full.
void stringtable::remember(const char* copy, std::size_t hash, std::size_t at)
{
    slots_[at] = {hash, copy};
    if (++used_ * 2 <= slots_.size())
        return;
    std::vector<slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const slot& e : old) {
        if (!e.str)
            continue;
        std::size_t i = e.hash & mask;
        while (slots_[i].str)
            i = (i + 1) & mask;
        slots_[i] = e;
    }
}

const char* stringtable::get(const char* s) const
{
    if (size_ <= 0 || !s || slots_.empty())
        return nullptr;
    const std::string_view text(s);
    return slots_[probe(text, text_hash(text))].str;
}

const char* stringtable::put(const char* s)
{
    if (size_ <= 0 || !s)
        return nullptr;
    if (slots_.empty())
        slots_.resize(64);
    linked_stringlist* head = &buckets_[hashfn(s)];
    const char* copy = head->insert(s, mem_)->getstring();
    // A lookup answers with the first equal text in chain order: the head,
    // else the newest copy (a second copy only comes from a put without a
    // lookup first).
    const std::string_view text(copy);
    const std::size_t hash = text_hash(text);
    const std::size_t at = probe(text, hash);
    if (!slots_[at].str)
        remember(copy, hash, at);
    else if (slots_[at].str != head->getstring())
        slots_[at].str = copy;
    return copy;
}

const char* stringtable::intern(const char* s)
{
    if (size_ <= 0 || !s)
        return nullptr;
    if (slots_.empty())
        slots_.resize(64);
    const std::string_view text(s);
    const std::size_t hash = text_hash(text);
    const std::size_t at = probe(text, hash);
    if (slots_[at].str)
        return slots_[at].str;
    const char* copy = buckets_[hashfn(s)].insert(s, mem_)->getstring();
    remember(copy, hash, at);
    return copy;
}
