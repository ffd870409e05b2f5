// Definitions shared by every class of the object database.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory_resource>
#include <new>
#include <utility>

class database;
class type;
class object;
class property_value;
class collection;
class table;
class linked_list;
class stringtable;
class linked_stringlist;
class query_stream;
class select_stream;
class semi_join_stream;
class validation;
class outputbuffer;
struct typestp;
struct indextp;
class load_table;

// The database's "long": a 32-bit signed integer. Sums and products that may
// wrap are done in unsigned 32-bit arithmetic.
using odb_long = std::int32_t;

// Property and element kinds.
enum : int {
    ODB_LONG = 0,
    ODB_FLOAT = 1,
    ODB_NOVALUE = 2,
    ODB_STRING = 3,
    ODB_OBJECT = 4,
    ODB_SET = 5,
};

inline bool odb_is_setkind(int kind) { return kind >= 5 && kind <= 8; }

// Everything a database makes lives in its arena and stays readable until the
// database itself is destroyed: nothing handed out can dangle. Classes kept in
// the arena are trivially destructible or own nothing outside it.
using odb_arena = std::pmr::memory_resource;

template <class T, class... A>
T* odb_make(odb_arena* mem, A&&... args)
{
    void* p = mem->allocate(sizeof(T), alignof(T));
    return ::new (p) T(std::forward<A>(args)...);
}

// Copies a text into the arena (NUL-terminated).
char* odb_strdup(odb_arena* mem, const char* s);

// The one mapping of a 32-bit hash value onto 0..size-1: the truncating
// remainder, and a negative remainder r becomes r + size. Used by every put,
// remove, stream bucket and nested-set reduction.
inline int odb_bucket(odb_long key, int size)
{
    int r = static_cast<int>(key % size);
    return r < 0 ? r + size : r;
}

// Wrap-around arithmetic on 32-bit values.
inline odb_long odb_wrap_add(odb_long a, odb_long b)
{
    return static_cast<odb_long>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline odb_long odb_wrap_mul(odb_long a, odb_long b)
{
    return static_cast<odb_long>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// An address reduced to 32 bits (for the reference and set hashes).
inline odb_long odb_addr32(const void* p)
{
    return static_cast<odb_long>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)));
}
// A float truncated toward zero to 32 bits; out of range or NaN gives the minimum.
odb_long odb_trunc32(float v);
