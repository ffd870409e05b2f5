#include "odb/LSTRLST.hpp"

linked_stringlist::linked_stringlist(const char* s, odb_arena* mem) : str_(odb_strdup(mem, s)) {}

linked_stringlist* linked_stringlist::set_next_to(linked_stringlist* n)
{
    next_ = n;
    return this;
}

linked_stringlist* linked_stringlist::insert(const char* s, odb_arena* mem)
{
    if (!str_) {
        str_ = odb_strdup(mem, s);
        return this;
    }
    linked_stringlist* n = odb_make<linked_stringlist>(mem, s, mem);
    n->next_ = next_;
    next_ = n;
    return n;
}
