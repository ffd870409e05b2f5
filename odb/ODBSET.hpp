// A set value: a chain of nodes of one element kind. The first node stands
// for the whole set. The first element inserted stays first; every later one
// goes directly behind the first node.
#pragma once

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
    int is_empty() const { return empty_; }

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
    odb_long getintval() const { return intval_; }
    float getrealval() const { return realval_; }
    const char* getcharstringval() const { return charstringval_; }
    object* getobj() const { return obj_; }
    collection* getsetval() const { return setval_; }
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
    collection* add_node();  // a new node of this kind linked behind this one
    // Puts the set from node s on at least the given level, and what it
    // holds one level deeper; false, and nothing changed, when that would
    // pass MAX_LEVEL.
    static bool lift(collection* s, int level);
    template <class Same>
    int delete_first(Same same);

    int kind_ = 0;
    object* obj_ = nullptr;
    const char* charstringval_ = nullptr;
    collection* setval_ = nullptr;
    odb_long intval_ = 0;
    float realval_ = 0.0f;
    collection* next_ = nullptr;
    int empty_ = 1;
    int level_ = 1;
    odb_arena* mem_ = nullptr;
};
