/*
 * Bucket-chain nodes of objects: an empty head takes the object, else a new arena node goes right
 * behind it; lookup walks the chain by identifier.
 */
#include "odb/LINKEDLI.hpp"

#include "odb/OBJECT.hpp"

linked_list* linked_list::insert(object* o, odb_arena* mem)
{
    if (!elem_) {
        elem_ = o;
        return this;
    }
    linked_list* n = odb_make<linked_list>(mem, o);
    // The new node takes the old successor first, so that successor's back link points to it.
    n->set_next_to(next_);
    set_next_to(n);
    return n;
}

void linked_list::set_next_to(linked_list* n)
{
    next_ = n;
    if (n)
        n->prev_ = this;
}

object* linked_list::findOID(odb_long oid)
{
    for (linked_list* n = this; n; n = n->next_)
        if (n->elem_ && n->elem_->oid() == oid)
            return n->elem_;
    return nullptr;
}
