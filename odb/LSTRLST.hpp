// One node of a string-table bucket chain.
#pragma once

#include "odb/ODBDEFS.hpp"

class linked_stringlist {
public:
    linked_stringlist() = default;
    // A node holding a fresh copy of s.
    linked_stringlist(const char* s, odb_arena* mem);

    linked_stringlist* next() const { return next_; }
    const char* getstring() const { return str_; }
    linked_stringlist* set_next_to(linked_stringlist* n);

    // Called on a bucket head: an empty head takes the copy itself; otherwise a
    // new node with the copy goes directly behind the head. Returns the node
    // that holds the copy.
    linked_stringlist* insert(const char* s, odb_arena* mem);
    // The same for a copy made already (in the arena): the node keeps it.
    linked_stringlist* adopt(char* copy, odb_arena* mem);

private:
    linked_stringlist* next_ = nullptr;
    char* str_ = nullptr;
};
