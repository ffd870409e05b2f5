// One node of a hash-table bucket chain of objects.
#pragma once

#include "odb/ODBDEFS.hpp"

class linked_list {
public:
    linked_list() = default;
    explicit linked_list(object* o) : elem_(o) {}

    // On a bucket head: an empty head takes the object; otherwise a new node
    // holding it is linked directly behind this node. Returns the node that
    // now holds the object.
    linked_list* insert(object* o, odb_arena* mem);

    linked_list* next() const { return next_; }
    object* elem() const { return elem_; }
    // Sets the next node (and that node's back link).
    void set_next_to(linked_list* n);
    int empty() const { return elem_ == nullptr; }
    void null_elem() { elem_ = nullptr; }
    // The first object from this node on whose identifier is oid, or null.
    object* findOID(odb_long oid);

    linked_list* prev() const { return prev_; }  // null for a bucket head

    void display(outputbuffer& b);

private:
    friend class table;
    linked_list* next_ = nullptr;
    object* elem_ = nullptr;
    linked_list* prev_ = nullptr;
};
