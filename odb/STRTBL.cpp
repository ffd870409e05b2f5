#include "odb/STRTBL.hpp"

#include <cmath>
#include <cstring>
#include <new>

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

namespace {

// A bucket's sum: the bytes of a text, unsigned, added with wrap-around.
std::uint32_t byte_sum(std::string_view text)
{
    std::uint32_t sum = 0;
    for (unsigned char c : text)
        sum += c;
    return sum;
}

}  // namespace

int stringtable::hashfn(const char* s) const
{
    if (size_ <= 0 || !s)
        return 0;  // a table without buckets: no remainder to take
    return odb_bucket(static_cast<odb_long>(byte_sum(s)), size_);
}

namespace {

// A hash of the whole text, eight bytes at a time, mixed at the end so that
// its low bits (which choose the slot) depend on every byte; with it, when
// asked, the unsigned sum of the bytes (the bucket's hash) in the same pass.
template <bool SUM>
stringtable::text_key hash_of(std::string_view text)
{
    constexpr std::uint64_t K = 0x9FB21C651E98DF25ull;
    constexpr std::uint64_t EVEN = 0x00FF00FF00FF00FFull, LANES = 0x0001000100010001ull;
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    std::uint32_t sum = 0;
    auto mix = [&](std::uint64_t w) {
        h = (h ^ w) * K;
        h ^= h >> 29;
    };
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
        // Four sums of two bytes each, then their total in the top lane.
        if constexpr (SUM)
            sum += static_cast<std::uint32_t>((((w & EVEN) + ((w >> 8) & EVEN)) * LANES) >> 48);
    }
    if constexpr (SUM)
        for (std::size_t i = 0; i < n; ++i)
            sum += static_cast<unsigned char>(p[i]);
    if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        mix((std::uint64_t{a} << 32) | b);
    } else if (n > 0) {
        const auto c = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        mix(c(0) << 16 | c(n / 2) << 8 | c(n - 1));
    }
    h ^= h >> 32;
    h *= K;
    h ^= h >> 29;
    return {static_cast<std::uint32_t>(h), sum};
}

std::uint32_t text_hash(std::string_view text) { return hash_of<false>(text).hash; }

}  // namespace

stringtable::slot stringtable::make_slot(const char* copy, std::uint32_t hash)
{
    const auto address = reinterpret_cast<std::uintptr_t>(copy);
    if (address > slot::ADDRESS)
        throw std::bad_alloc();  // beyond what a slot holds (no such address space here)
    return {(std::uint64_t{hash >> 16} << 48) | address};
}

// The slot that holds text, or the empty slot where it would go.
std::size_t stringtable::probe(std::string_view text, std::uint32_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    const std::size_t n = text.size();
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const slot at = slots_[i];
        if (!at.bits)
            return i;
        // The copy ends at its NUL; text holds none. An empty text has no
        // bytes to compare (and may have no data).
        const char* copy = at.str();
        if (at.tagged(hash) && (n == 0 || std::strncmp(copy, text.data(), n) == 0) && copy[n] == '\0')
            return i;
    }
}

// Fills the empty slot `at` with a new copy, growing the array to keep it at
// most three quarters full (the slots of a probe mostly share a cache line).
void stringtable::remember(const char* copy, std::uint32_t hash, std::size_t at)
{
    slots_[at] = make_slot(copy, hash);
    if (++used_ * 4 > slots_.size() * 3)
        rebuild(slots_.size() * 2);
}

void stringtable::rebuild(std::size_t n)
{
    std::vector<slot, big_array_allocator<slot>> old(n);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const slot& e : old) {
        if (!e.bits)
            continue;
        std::size_t i = text_hash(e.str()) & mask;
        while (slots_[i].bits)
            i = (i + 1) & mask;
        slots_[i] = e;
    }
}

const char* stringtable::get(const char* s) const
{
    if (size_ <= 0 || !s || slots_.empty())
        return nullptr;
    const std::string_view text(s);
    return slots_[probe(text, text_hash(text))].str();
}

const char* stringtable::put(const char* s)
{
    if (size_ <= 0 || !s)
        return nullptr;
    if (slots_.empty())
        slots_.resize(64);
    std::fill(std::begin(recent_), std::end(recent_), nullptr);  // a copy may stop being the one found
    linked_stringlist* head = &buckets_[hashfn(s)];
    const char* copy = head->insert(s, mem_)->getstring();
    // A lookup answers with the first equal text in chain order: the head,
    // else the newest copy (a second copy only comes from a put without a
    // lookup first).
    const std::string_view text(copy);
    const std::uint32_t hash = text_hash(text);
    const std::size_t at = probe(text, hash);
    if (!slots_[at].bits)
        remember(copy, hash, at);
    else if (slots_[at].str() != head->getstring())
        slots_[at] = make_slot(copy, hash);
    return copy;
}

void stringtable::reserve(std::size_t n)
{
    std::size_t want = 64;
    while (want * 3 < 4 * n)
        want *= 2;
    if (size_ > 0 && want > slots_.size())
        rebuild(want);
}

// A new copy of text, put at the head of its bucket or behind it.
const char* stringtable::add(std::string_view text, std::uint32_t hash, std::uint32_t sum, std::size_t at)
{
    char* copy = static_cast<char*>(mem_->allocate(text.size() + 1, alignof(char)));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    buckets_[odb_bucket(static_cast<odb_long>(sum), size_)].adopt(copy, mem_);
    remember(copy, hash, at);
    return copy;
}

const char* stringtable::intern(const char* s)
{
    if (size_ <= 0 || !s)
        return nullptr;
    const char*& seen = recent_[recent_at(s)];
    if (seen == s)
        return s;
    const char* found = intern(std::string_view(s));
    if (found == s)
        seen = s;
    return found;
}

const char* stringtable::intern(std::string_view text) { return intern(text, text_hash(text)); }

std::uint32_t stringtable::prepare(std::string_view text) const
{
    const std::uint32_t hash = text_hash(text);
    prefetch(hash);
    return hash;
}

stringtable::text_key stringtable::key(std::string_view text) { return hash_of<true>(text); }

const char* stringtable::intern(std::string_view text, std::uint32_t hash)
{
    // The copy is what the caller is likely to hand in next (to store it):
    // that is then answered without reading its text again.
    const char* copy = find_or_add(text, {hash, 0}, false);
    if (copy)
        recent_[recent_at(copy)] = copy;
    return copy;
}

const char* stringtable::intern(std::string_view text, text_key key) { return find_or_add(text, key, true); }

// The copy of text, or a new one; the key's sum counts only when summed.
const char* stringtable::find_or_add(std::string_view text, text_key key, bool summed)
{
    if (size_ <= 0)
        return nullptr;
    if (text.empty())
        text = "";  // an empty view may hold no address at all
    if (slots_.empty())
        slots_.resize(64);
    const std::size_t at = probe(text, key.hash);
    if (slots_[at].bits)
        return slots_[at].str();
    return add(text, key.hash, summed ? key.sum : byte_sum(text), at);
}
