// A set value: a chain of nodes of one element kind. The first node stands
// for the whole set. The first element inserted stays first; every later one
// goes directly behind the first node.
#pragma once

#include <bit>
#include <cstdint>

#include "odb/ODBDEFS.hpp"

class collection {
public:
    // The deepest a set may stand: a set that a property holds is at level 1,
    // a set inside it at level 2, and so on. The database file holds no
    // deeper nesting, so no insert may build it.
    static constexpr int MAX_LEVEL = 64;

    explicit collection(int kind, odb_arena* mem);
    collection(const collection&) = delete;
    collection& operator=(const collection&) = delete;

    // 1 when this node holds no element, -1 when it holds one.
    int is_empty() const { return empty_ ? 1 : -1; }

    // 1, or -1 when the set's element kind is not the value's (0, 1, 3, 4, 5).
    // A string is stored as the pointer given. A set that would come to
    // contain itself (directly or through nested sets), or an insert that
    // would nest a set deeper than MAX_LEVEL, is refused with -1.
    int insert(odb_long v);
    int insert(float v);
    int insert(const char* v);
    int insert(object* v);
    int insert(collection* v);

    // Links n behind this node when it has no next: 1. -1 when it has one, or
    // when the link would close a loop or nest too deep as an insert would.
    int set_next_to(collection* n);

    int member(odb_long v) const;
    int member(float v) const;
    int member(const char* v) const;
    int member(object* v) const;
    // Subset test: 1 when every element of this set is in s and this set is
    // not empty, or when both are empty; -1 otherwise (null s, other kinds).
    int equal(collection* s) const;

    int delete_element(object* v);
    int delete_element(odb_long v);
    int delete_element(float v);
    int delete_element(const char* v);

    // The first element from this node on that refers to o becomes an element
    // that refers to no object; that node, or the last node.
    collection* null_reference_to(object* o);
    // Leaves the set as it is; its last node.
    collection* delete_set();

    int gettype() const { return kind_; }
    // Each getter answers for its own element kind and reads as unset (0,
    // null) otherwise. The value a node holds is normally of the set's kind;
    // a chain that links nodes of other kinds (set_next_to) may leave one of
    // another kind in it when an element is deleted, and the getters read
    // that by the value's kind, not the node's.
    odb_long getintval() const { return slot_ == ODB_LONG ? std::bit_cast<odb_long>(static_cast<std::uint32_t>(value_)) : 0; }
    float getrealval() const { return slot_ == ODB_FLOAT ? std::bit_cast<float>(static_cast<std::uint32_t>(value_)) : 0.0f; }
    const char* getcharstringval() const { return slot_ == ODB_STRING ? pointer<const char>() : nullptr; }
    object* getobj() const { return slot_ == ODB_OBJECT ? pointer<object>() : nullptr; }
    collection* getsetval() const { return slot_ == ODB_SET ? pointer<collection>() : nullptr; }
    collection* getnext() const { return next_; }

    // True when s is a node of this set or of a set nested in it, at any depth.
    bool reaches(const collection* s) const;
    // The deepest level at which this node stands in any set (1 when it is in
    // none); a node never stands shallower than the node before it.
    int getlevel() const { return level_; }

    // Database file.
    int saveset(std::ostream* f);
    int populatefromfile(std::istream* f, int kind, load_table* lt, database* db, int depth);

    void display(outputbuffer& b);
    void displayelements(outputbuffer& b);

private:
    collection* add_node();  // a new node of this kind behind this one, to hold() a value
    // Puts the set from node s on at least the given level, and what it
    // holds one level deeper; false, and nothing changed, when that would
    // pass MAX_LEVEL.
    static bool lift(collection* s, int level);
    template <class Same>
    int delete_first(Same same);

    template <class T>
    T* pointer() const
    {
        return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value_));
    }
    // Stores a value of element kind `kind` (ODB_LONG to ODB_SET): the
    // node's one value from now on.
    void hold(int kind, std::uint64_t bits)
    {
        slot_ = static_cast<std::uint8_t>(kind);
        value_ = bits;
        empty_ = false;
    }
    static std::uint64_t bits_of(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

    // One node in 32 bytes: the sets of 100,000 macros hold a million nodes.
    // The value is a long or a float in the low 32 bits, or a pointer; slot_
    // says which (all bits 0 read as unset for every kind).
    std::uint64_t value_ = 0;
    collection* next_ = nullptr;
    odb_arena* mem_ = nullptr;
    int kind_ = 0;
    std::uint8_t slot_ = ODB_LONG;
    std::uint8_t level_ = 1;  // 1 to MAX_LEVEL
    bool empty_ = true;
};

static_assert(collection::MAX_LEVEL <= 255, "a level is kept in a byte");
// A large library holds millions of nodes: a field more must not go unnoticed.
static_assert(sizeof(collection) <= 32);
