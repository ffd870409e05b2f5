#include "odb/ODBSET.hpp"

#include <unordered_set>
#include <utility>
#include <vector>

collection::collection(int kind, odb_arena* mem) : mem_(mem), kind_(kind) {}

collection* collection::add_node()
{
    collection* n = odb_make<collection>(mem_, kind_, mem_);
    n->level_ = level_;
    n->next_ = next_;
    next_ = n;
    return n;
}

int collection::insert(odb_long v)
{
    if (kind_ != ODB_LONG)
        return -1;
    (empty_ ? this : add_node())->hold(ODB_LONG, std::bit_cast<std::uint32_t>(v));
    return 1;
}

int collection::insert(float v)
{
    if (kind_ != ODB_FLOAT)
        return -1;
    (empty_ ? this : add_node())->hold(ODB_FLOAT, std::bit_cast<std::uint32_t>(v));
    return 1;
}

int collection::insert(const char* v)
{
    if (kind_ != ODB_STRING)
        return -1;
    (empty_ ? this : add_node())->hold(ODB_STRING, bits_of(v));
    return 1;
}

int collection::insert(object* v)
{
    if (kind_ != ODB_OBJECT)
        return -1;
    (empty_ ? this : add_node())->hold(ODB_OBJECT, bits_of(v));
    return 1;
}

int collection::insert(collection* v)
{
    if (kind_ != ODB_SET)
        return -1;
    // A set that would come to contain itself is refused: hashing, saving
    // and display would otherwise never end.
    if (v && v->reaches(this))
        return -1;
    // Nesting deeper than the file can hold is refused: display, hashing and
    // saving walk nested sets level by level.
    if (v && !lift(v, level_ + 1))
        return -1;
    (empty_ ? this : add_node())->hold(ODB_SET, bits_of(v));
    return 1;
}

bool collection::reaches(const collection* s) const
{
    if (!s)
        return false;
    std::vector<const collection*> todo{this};
    std::unordered_set<const collection*> seen{this};
    while (!todo.empty()) {
        const collection* set = todo.back();
        todo.pop_back();
        // Any node of a chain counts, also one behind the first or the empty
        // one that ends it: an insert there would put the set inside itself.
        for (const collection* n = set; n; n = n->next_) {
            if (n == s)
                return true;
            if (n->kind_ == ODB_SET && !n->empty_ && n->getsetval() && seen.insert(n->getsetval()).second)
                todo.push_back(n->getsetval());
        }
    }
    return false;
}

// Levels only grow, and a walk stops at a node that stands deep enough
// already (the nodes behind it and what they hold stand deeper still), so
// over a set's life each node is lifted at most MAX_LEVEL times.
bool collection::lift(collection* s, int level)
{
    std::vector<std::pair<collection*, int>> undo;
    std::vector<std::pair<collection*, int>> todo{{s, level}};
    while (!todo.empty()) {
        auto [set, at] = todo.back();
        todo.pop_back();
        for (collection* n = set; n && n->level_ < at; n = n->next_) {
            if (at > MAX_LEVEL) {
                for (auto u = undo.rbegin(); u != undo.rend(); ++u)
                    u->first->level_ = static_cast<std::uint8_t>(u->second);
                return false;
            }
            undo.emplace_back(n, n->level_);
            n->level_ = static_cast<std::uint8_t>(at);
            if (n->kind_ == ODB_SET && !n->empty_ && n->getsetval())
                todo.emplace_back(n->getsetval(), at + 1);
        }
    }
    return true;
}

int collection::set_next_to(collection* n)
{
    if (next_)
        return -1;
    // The nodes linked on become part of this set: a chain that leads back
    // here, or that would stand too deep, is refused as an insert would be.
    if (n && (n->reaches(this) || !lift(n, level_)))
        return -1;
    next_ = n;
    return 1;
}

int collection::member(odb_long v) const
{
    if (kind_ != ODB_LONG)
        return -1;
    for (const collection* n = this; n && !n->empty_; n = n->next_)
        if (n->getintval() == v)
            return 1;
    return -1;
}

int collection::member(float v) const
{
    if (kind_ != ODB_FLOAT)
        return -1;
    for (const collection* n = this; n && !n->empty_; n = n->next_)
        if (n->getrealval() == v)
            return 1;
    return -1;
}

int collection::member(const char* v) const
{
    if (kind_ != ODB_STRING)
        return -1;
    for (const collection* n = this; n && !n->empty_; n = n->next_)
        if (n->getcharstringval() == v)
            return 1;
    return -1;
}

int collection::member(object* v) const
{
    if (kind_ != ODB_OBJECT)
        return -1;
    for (const collection* n = this; n && !n->empty_; n = n->next_)
        if (n->getobj() == v)
            return 1;
    return -1;
}

int collection::equal(collection* s) const
{
    if (!s)
        return -1;
    if (empty_)
        return s->empty_ ? 1 : -1;
    if (s->kind_ != kind_)
        return -1;
    for (const collection* n = this; n && !n->empty_; n = n->next_) {
        int m = -1;
        switch (kind_) {
        case ODB_LONG: m = s->member(n->getintval()); break;
        case ODB_FLOAT: m = s->member(n->getrealval()); break;
        case ODB_STRING: m = s->member(n->getcharstringval()); break;
        case ODB_OBJECT: m = s->member(n->getobj()); break;
        case ODB_SET:
            // A nested set is a member when the other set holds that very set.
            m = -1;
            for (const collection* o = s; o && !o->empty_; o = o->next_)
                if (o->getsetval() == n->getsetval()) {
                    m = 1;
                    break;
                }
            break;
        default:
            break;
        }
        if (m != 1)
            return -1;
    }
    return 1;
}

// Removes the first element for which `same` holds, keeping the order of
// the others: the next node's element moves into the match and the next
// node is unlinked; a match at the end is reset and marked empty.
template <class Same>
int collection::delete_first(Same same)
{
    for (collection* n = this; n && !n->empty_; n = n->next_) {
        if (!same(n))
            continue;
        if (collection* nx = n->next_) {
            n->slot_ = nx->slot_;
            n->value_ = nx->value_;
            n->next_ = nx->next_;
            n->empty_ = nx->empty_;
        } else {
            n->value_ = 0;
            n->empty_ = true;
        }
        return 1;
    }
    return -1;
}

int collection::delete_element(object* v)
{
    if (kind_ != ODB_OBJECT)
        return -1;
    return delete_first([v](const collection* n) { return n->getobj() == v; });
}

int collection::delete_element(odb_long v)
{
    if (kind_ != ODB_LONG)
        return -1;
    return delete_first([v](const collection* n) { return n->getintval() == v; });
}

int collection::delete_element(float v)
{
    if (kind_ != ODB_FLOAT)
        return -1;
    return delete_first([v](const collection* n) { return n->getrealval() == v; });
}

int collection::delete_element(const char* v)
{
    if (kind_ != ODB_STRING)
        return -1;
    return delete_first([v](const collection* n) { return n->getcharstringval() == v; });
}

collection* collection::null_reference_to(object* o)
{
    collection* n = this;
    for (;;) {
        if (n->empty_)
            break;
        if (n->kind_ == ODB_OBJECT && n->getobj() == o) {
            if (n->slot_ == ODB_OBJECT)
                n->value_ = 0;
            return n;
        }
        if (!n->next_)
            return n;
        n = n->next_;
    }
    while (n->next_)
        n = n->next_;
    return n;
}

collection* collection::delete_set()
{
    collection* n = this;
    while (n->next_)
        n = n->next_;
    return n;
}
