#include "odb/TABLE.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "odb/OBJECT.hpp"
#include "odb/ODBSET.hpp"
#include "odb/PROPVAL.hpp"

table::table(int size, odb_arena* mem) : size_(size > 0 ? size : 0), mem_(mem)
{
    if (size_ > 0) {
        buckets_ = static_cast<linked_list*>(
            mem->allocate(sizeof(linked_list) * static_cast<std::size_t>(size_), alignof(linked_list)));
        for (int i = 0; i < size_; ++i)
            ::new (&buckets_[i]) linked_list();
    }
}

int table::hashfn(const object& o) const
{
    return size_ > 0 ? odb_bucket(o.oid(), size_) : 0;
}

int table::hashfn(odb_long v) const
{
    return size_ > 0 ? odb_bucket(v, size_) : 0;
}

int table::hashfn(float v) const
{
    if (size_ <= 0)
        return 0;
    return odb_bucket(odb_wrap_mul(odb_trunc32(v), size_ + 1), size_);
}

int table::hashfn(const char* s) const
{
    if (size_ <= 0 || !s)
        return 0;
    odb_long sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        sum = odb_wrap_add(sum, *p);
    return odb_bucket(sum, size_);
}

int table::hashfn(object* o) const
{
    if (size_ <= 0 || !o)
        return 0;
    return odb_bucket(odb_addr32(o), size_);
}

namespace {

// A nested set adds its own bucket. A set held several times (at any depth)
// is hashed once: `nested` keeps the bucket of every nested set met, so the
// work follows the number of distinct sets, not the paths to them.
int set_bucket(const collection* s, int size, std::unordered_map<const collection*, int>& nested)
{
    odb_long sum = 0;
    for (const collection* n = s; n && n->is_empty() != 1; n = n->getnext()) {
        switch (n->gettype()) {
        case ODB_LONG:
            sum = odb_wrap_add(sum, n->getintval());
            break;
        case ODB_FLOAT:
            sum = odb_trunc32(static_cast<float>(sum) + n->getrealval());
            break;
        case ODB_STRING:
            sum = odb_wrap_add(sum, odb_addr32(n->getcharstringval()));
            break;
        case ODB_OBJECT:
            sum = odb_wrap_add(sum, odb_addr32(n->getobj()));
            break;
        case ODB_SET:
            // Sets nest at most collection::MAX_LEVEL deep and never reach
            // themselves, so this ends.
            if (const collection* inner = n->getsetval()) {
                auto it = nested.find(inner);
                if (it == nested.end())
                    it = nested.emplace(inner, set_bucket(inner, size, nested)).first;
                sum = odb_wrap_add(sum, it->second);
            }
            break;
        default:
            break;
        }
    }
    return odb_bucket(sum, size);
}

}  // namespace

int table::hashfn(collection* s) const
{
    if (size_ <= 0 || !s)
        return 0;
    std::unordered_map<const collection*, int> nested;
    return set_bucket(s, size_, nested);
}

void table::note(linked_list* node)
{
    if (!mapped_ || duplicates_)
        return;
    if (!where_.emplace(node->elem()->oid(), node).second)
        duplicates_ = true;
}

void table::map_all()
{
    mapped_ = true;
    for (int i = 0; i < size_ && !duplicates_; ++i)
        for (linked_list* n = &buckets_[i]; n; n = n->next_)
            if (n->elem_)
                note(n);
}

object* table::put(object* o)
{
    if (size_ <= 0 || !o)
        return o;
    note(buckets_[hashfn(*o)].insert(o, mem_));
    return o;
}

object* table::put(object* o, const char* property)
{
    if (size_ <= 0 || !o)
        return nullptr;
    property_value* p = o->getpropertynamed(property);
    if (!p)
        return nullptr;  // nothing to file it under
    int b = 0;
    switch (p->gettype()) {
    case ODB_LONG:
        b = hashfn(p->getintval());
        break;
    case ODB_FLOAT:
        b = hashfn(p->getrealval());
        break;
    case ODB_STRING:
        b = hashfn(p->getcharstringval());
        break;
    case ODB_OBJECT:
        b = hashfn(p->getelem());
        break;
    default:
        // Sets of every kind by their elements; a cell without a value
        // (kind 2 or any other) goes to bucket 0.
        b = odb_is_setkind(p->gettype()) ? hashfn(p->getsetval()) : 0;
        break;
    }
    note(buckets_[b].insert(o, mem_));
    return o;
}

int table::remove(object* o)
{
    if (size_ <= 0 || !o)
        return 0;
    const odb_long id = o->oid();
    linked_list* match = nullptr;
    if (!mapped_)
        map_all();
    if (!duplicates_) {
        if (!where_.take(id, match))
            return 0;
    } else {
        for (int i = 0; i < size_ && !match; ++i)
            for (linked_list* n = &buckets_[i]; n; n = n->next_)
                if (n->elem_ && n->elem_->oid() == id) {
                    match = n;
                    break;
                }
        if (!match)
            return 0;
    }
    if (!match->prev_) {
        // A bucket head stays in place, with its chain behind it.
        match->null_elem();
    } else {
        // Unlinked; the node keeps its own next link so that a stream
        // standing on it can still move on.
        match->prev_->set_next_to(match->next_);
    }
    return 1;
}

int table::drop_index()
{
    for (int i = 0; i < size_; ++i) {
        buckets_[i].elem_ = nullptr;
        buckets_[i].next_ = nullptr;
    }
    where_.clear();
    mapped_ = false;
    duplicates_ = false;
    return size_ - 1;
}

int table::drop_table()
{
    for (int i = 0; i < size_; ++i)
        for (linked_list* n = &buckets_[i]; n; n = n->next_)
            if (n->elem_)
                n->elem_->discard();
    return drop_index();
}
