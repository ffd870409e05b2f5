/*
 * String bucket-chain nodes: insert copies the string into the arena and passes it to adopt, which
 * fills an empty head or links a new node right behind it.
 */
#include "odb/LSTRLST.hpp"

linked_stringlist::linked_stringlist(const char* s, odb_arena* mem) : str_(odb_strdup(mem, s)) {}

linked_stringlist* linked_stringlist::set_next_to(linked_stringlist* n)
{
    next_ = n;
    return this;
}

linked_stringlist* linked_stringlist::insert(const char* s, odb_arena* mem)
{
    return adopt(odb_strdup(mem, s), mem);
}

linked_stringlist* linked_stringlist::adopt(char* copy, odb_arena* mem)
{
    if (!str_) {
        str_ = copy;
        return this;
    }
    linked_stringlist* n = odb_make<linked_stringlist>(mem);
    n->str_ = copy;
    n->next_ = next_;
    next_ = n;
    return n;
}
