#include "odb/STRTBL.hpp"

#include <cmath>
#include <cstring>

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
    odb_long sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        sum = odb_wrap_add(sum, *p);
    return odb_bucket(sum, size_);
}

const char* stringtable::get(const char* s) const
{
    if (size_ <= 0 || !s)
        return nullptr;
    auto it = find_.find(std::string_view(s));
    return it == find_.end() ? nullptr : it->second;
}

const char* stringtable::put(const char* s)
{
    if (size_ <= 0 || !s)
        return nullptr;
    linked_stringlist* head = &buckets_[hashfn(s)];
    const char* copy = head->insert(s, mem_)->getstring();
    // A lookup answers with the first equal text in chain order: the head,
    // else the newest copy (a second copy only comes from a put without a
    // lookup first).
    auto [it, fresh] = find_.emplace(std::string_view(copy), copy);
    if (!fresh && it->second != head->getstring())
        it->second = copy;
    return copy;
}
