// One property cell: a kind, a value of that kind, an interned name and the
// next cell of the chain. In a type's chain the cells are the schema.
#pragma once

#include <bit>
#include <cstdint>

#include "odb/ODBDEFS.hpp"

class property_value {
public:
    property_value() = default;  // kind 0, no name
    property_value(int kind, const char* name, database* db);  // name interned

    int gettype() const
    {
        const unsigned t = tag();
        return t ? static_cast<int>(t) + FIRST_POINTER_KIND - 1 : std::bit_cast<std::int32_t>(static_cast<std::uint32_t>(value_ >> 32));
    }
    // Each value slot reads as unset (0, null) in a cell of another kind,
    // which never stores into it.
    odb_long getintval() const { return gettype() == ODB_LONG ? std::bit_cast<odb_long>(static_cast<std::uint32_t>(value_)) : 0; }
    float getrealval() const { return gettype() == ODB_FLOAT ? std::bit_cast<float>(static_cast<std::uint32_t>(value_)) : 0.0f; }
    const char* getcharstringval() const { return gettype() == ODB_STRING ? pointer<const char>() : nullptr; }
    object* getelem() const { return gettype() == ODB_OBJECT ? pointer<object>() : nullptr; }
    collection* getsetval() const { return odb_is_setkind(gettype()) ? pointer<collection>() : nullptr; }
    const char* getname() const { return name_; }
    property_value* nextproperty() const { return reinterpret_cast<property_value*>(next_ & ~TAG_MASK); }

    // Each stores only into a cell of its own kind: 1; otherwise 0, unchanged.
    int setintval(odb_long v);
    int setrealval(float v);
    int setcharstringval(const char* s, database* db);  // interned
    int setelem(object* o);
    int setsetval(collection* s);  // kinds 5 to 8
    // Sets next only when the cell has none: 1; otherwise 0.
    int setnextto(property_value* n);
    // Sets next unconditionally: 1.
    int changenextto(property_value* n);

    // A new chain copying kind and name of this cell and every later one, in
    // order, with default values; its head.
    property_value* copy_prop(database* db);

    // Database file: name, blank, kind, blank.
    int saveprop(std::ostream* f);
    void display(outputbuffer& b);

private:
    // A cell takes three words: a schema of five properties is copied into
    // every one of a million events. The kinds with a pointer value (3 to 8)
    // are told by a tag in the low bits of next_, which a cell's alignment
    // leaves free; any other kind stands in the high half of value_, beside
    // its long or float value in the low half.
    static constexpr int FIRST_POINTER_KIND = ODB_STRING;
    static constexpr int LAST_POINTER_KIND = 8;
    static constexpr std::uintptr_t TAG_MASK = 7;
    static_assert(LAST_POINTER_KIND - FIRST_POINTER_KIND + 1 <= static_cast<int>(TAG_MASK));

    unsigned tag() const { return static_cast<unsigned>(next_ & TAG_MASK); }
    void set_kind(int kind);
    void link(property_value* n) { next_ = reinterpret_cast<std::uintptr_t>(n) | (next_ & TAG_MASK); }
    void set_low(std::uint32_t bits) { value_ = (value_ & ~std::uint64_t{0xffffffff}) | bits; }

    template <class T>
    T* pointer() const
    {
        return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value_));
    }
    void set_pointer(const void* p) { value_ = reinterpret_cast<std::uintptr_t>(p); }

    std::uint64_t value_ = 0;  // kind 0 (ODB_LONG), value 0
    const char* name_ = nullptr;
    std::uintptr_t next_ = 0;  // the next cell, and the tag
};

// The tag needs the low bits of every cell's address.
static_assert(alignof(property_value) > 7);
// Every event of a library holds a chain of these: a field more must not go
// unnoticed.
static_assert(sizeof(property_value) <= 3 * sizeof(void*));
