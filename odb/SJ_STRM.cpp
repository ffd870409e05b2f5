// Semi-join streams: the left stream's objects that have a partner in the
// right stream.
#include "odb/SJ_STRM.hpp"

#include <vector>

#include "odb/DATABASE.hpp"
#include "odb/OBJECT.hpp"
#include "odb/PROPVAL.hpp"
#include "odb/S_STREAM.hpp"
#include "odb/TYPE.hpp"


semi_join_stream::semi_join_stream(query_stream* left, const char* lprop, query_stream* right, const char* rprop)
{
    set_currtype(left ? left->get_currtype() : nullptr);
    set_prop(lprop);
    set_rprop(rprop);
    left_ = left;
    right_ = right;
    // The kind of the left property when the right property has the same
    // kind; otherwise object references are compared.
    property_value* lc = odb_cell_of(currtype_, prop_);
    property_value* rc = right ? odb_cell_of(right->get_currtype(), rprop_) : nullptr;
    set_datatype(lc && rc && lc->gettype() == rc->gettype() ? lc->gettype() : ODB_OBJECT);
}

int semi_join_stream::set_rprop(const char* p)
{
    database* db = currtype_ ? currtype_->getdb() : nullptr;
    rprop_ = (p && db) ? db->getstring(p) : p;
    return 1;
}

object* semi_join_stream::get()
{
    switch (datatype_) {
    case ODB_LONG: return getint();
    case ODB_FLOAT: return getreal();
    case ODB_STRING: return getcharstring();
    case ODB_OBJECT: return rprop_ ? getobj() : getobjspecial();
    default: return nullptr;
    }
}

void semi_join_stream::close()
{
    if (left_)
        left_->close();
    if (right_)
        right_->close();
}

int semi_join_stream::reset()
{
    if (left_)
        left_->reset();
    if (right_)
        right_->reset();
    return 1;
}

namespace {
// The loop of every read. The right stream is not rewound after a match:
// the search for the next left object starts behind the partner found, and
// the right stream starts over only once it is exhausted, when the left
// object being searched for is passed over.
template <class Partners>
object* join(query_stream* left, query_stream* right, object*& current, Partners partners)
{
    if (!left || !right)
        return nullptr;
    object* l = left->get();
    current = l;
    object* r = right->get();
    if (!r) {
        right->reset();
        r = right->get();
    }
    while (l) {
        if (r && partners(l, r))
            return l;
        do
            r = right->get();
        while (r && !partners(l, r));
        if (!r) {
            right->reset();
            r = right->get();
            l = left->get();
            current = l;
        }
    }
    return nullptr;
}
}  // namespace

// Partners by kind; a missing cell on either side is no match.

object* semi_join_stream::getint()
{
    return join(left_, right_, currobj_, [this](object* l, object* r) {
        property_value* a = odb_cell_of(l, prop_);
        property_value* b = odb_cell_of(r, rprop_);
        return a && b && a->getintval() == b->getintval();
    });
}

object* semi_join_stream::getreal()
{
    return join(left_, right_, currobj_, [this](object* l, object* r) {
        property_value* a = odb_cell_of(l, prop_);
        property_value* b = odb_cell_of(r, rprop_);
        return a && b && a->getrealval() == b->getrealval();
    });
}

object* semi_join_stream::getcharstring()
{
    return join(left_, right_, currobj_, [this](object* l, object* r) {
        property_value* a = odb_cell_of(l, prop_);
        property_value* b = odb_cell_of(r, rprop_);
        return a && b && a->getcharstringval() == b->getcharstringval();
    });
}

// Compares the reference slots of the two cells whatever their kinds: a cell
// that is not a reference holds none.
object* semi_join_stream::getobj()
{
    return join(left_, right_, currobj_, [this](object* l, object* r) {
        property_value* a = odb_cell_of(l, prop_);
        property_value* b = odb_cell_of(r, rprop_);
        return a && b && a->getelem() == b->getelem();
    });
}

// Without a right property: the left object's reference is the right object.
object* semi_join_stream::getobjspecial()
{
    return join(left_, right_, currobj_, [this](object* l, object* r) {
        property_value* a = odb_cell_of(l, prop_);
        return a && a->getelem() == r;
    });
}

query_stream* query_stream::open_sj_stream(const char* lprop, query_stream* right, const char* rprop)
{
    database* db = currtype_ ? currtype_->getdb() : nullptr;
    if (!db)
        return nullptr;
    return db->make<semi_join_stream>(this, lprop, right, rprop);
}

namespace {
// Every stream beneath a (itself included).
void collect(query_stream* a, std::vector<query_stream*>& out)
{
    if (!a)
        return;
    for (query_stream* k : out)
        if (k == a)
            return;
    out.push_back(a);
    if (auto* sel = dynamic_cast<select_stream*>(a)) {
        collect(sel->get_input(), out);
    } else if (auto* sj = dynamic_cast<semi_join_stream*>(a)) {
        collect(sj->get_left(), out);
        collect(sj->get_right(), out);
    }
}
}  // namespace

// A semi-join whose two sides share a stream would rewind its own left side
// each time the right one runs dry and never end: such a join is refused.
query_stream* database::semi_join(query_stream* left, const char* lprop, query_stream* right, const char* rprop)
{
    const char* lp = lprop ? getstring(lprop) : nullptr;
    const char* rp = rprop ? getstring(rprop) : nullptr;
    if (!left || !right || !left->get_currtype() || !right->get_currtype())
        return nullptr;
    if (!odb_cell_of(left->get_currtype(), lp) || !odb_cell_of(right->get_currtype(), rp))
        return nullptr;
    std::vector<query_stream*> lefts, rights;
    collect(left, lefts);
    collect(right, rights);
    for (query_stream* l : lefts)
        for (query_stream* r : rights)
            if (l == r)
                return nullptr;
    return left->open_sj_stream(lp, right, rp);
}
