// One property cell: a kind, a value slot per kind, an interned name and the
// next cell of the chain. In a type's chain the cells are the schema.
#pragma once

#include <bit>
#include <cstdint>

#include "odb/ODBDEFS.hpp"

class property_value {
public:
    property_value() = default;  // kind 0, no name
    property_value(int kind, const char* name, database* db);  // name interned

    int gettype() const { return kind_; }
    // Each value slot reads as unset (0, null) in a cell of another kind,
    // which never stores into it.
    odb_long getintval() const { return kind_ == ODB_LONG ? std::bit_cast<odb_long>(static_cast<std::uint32_t>(value_)) : 0; }
    float getrealval() const { return kind_ == ODB_FLOAT ? std::bit_cast<float>(static_cast<std::uint32_t>(value_)) : 0.0f; }
    const char* getcharstringval() const { return kind_ == ODB_STRING ? pointer<const char>() : nullptr; }
    object* getelem() const { return kind_ == ODB_OBJECT ? pointer<object>() : nullptr; }
    collection* getsetval() const { return odb_is_setkind(kind_) ? pointer<collection>() : nullptr; }
    const char* getname() const { return name_; }
    property_value* nextproperty() const { return next_; }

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
    template <class T>
    T* pointer() const
    {
        return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value_));
    }
    void set_pointer(const void* p) { value_ = reinterpret_cast<std::uintptr_t>(p); }

    int kind_ = 0;
    // The one value slot of the cell's kind (a cell stores only values of
    // its own kind): a long or a float in the low 32 bits, or a pointer.
    std::uint64_t value_ = 0;
    const char* name_ = nullptr;
    property_value* next_ = nullptr;
};
