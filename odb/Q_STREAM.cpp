// Query streams, the table scans that drive them, and the openings on a type
// and through the database.
#include "odb/Q_STREAM.hpp"

#include <cstring>

#include "odb/DATABASE.hpp"
#include "odb/ODBSET.hpp"
#include "odb/OBJECT.hpp"
#include "odb/PROPVAL.hpp"
#include "odb/TABLE.hpp"
#include "odb/TYPE.hpp"

namespace {

// True only for the exact text "=", and false for a null operator; only equality queries may be
// answered from one bucket of an index.
bool is_equal_op(const char* op) { return op && std::strcmp(op, "=") == 0; }

// A text interned through the database of t (unchanged without one).
const char* intern(type* t, const char* s)
{
    // Without a type, without a database or with a null text, the text comes back as it was given;
    // otherwise the database's interned copy is returned.
    database* db = t ? t->getdb() : nullptr;
    return (s && db) ? db->getstring(s) : s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Table scans. The position lives in the stream: bucket, chain node, kind of
// scan. Nodes without an object, and objects already discarded by a
// deletion, are passed over.

int table::openscan(int bucket, query_stream* s)
{
    // A full scan leaves the bucket at NOT_BEGUN, and getnextobj moves it to bucket 0 on the first
    // read. With no buckets the list stays null, and getnextobj then marks the scan exhausted.
    if (bucket == query_stream::FULL_SCAN) {
        s->set_currbuck(query_stream::NOT_BEGUN);
        s->set_currlst(size_ > 0 ? &buckets_[0] : nullptr);
        s->set_scantype(query_stream::FULL_SCAN);
    } else if (bucket >= 0 && bucket < size_) {
        s->set_currbuck(bucket);
        s->set_currlst(&buckets_[bucket]);
        s->set_scantype(query_stream::ONE_BUCKET);
    } else {
        // A bucket outside 0..size_-1, such as one from a hash that falls out of range, opens a
        // scan that is already exhausted, so reads on it yield nothing.
        s->set_currbuck(query_stream::EXHAUSTED);
        s->set_currlst(nullptr);
        s->set_scantype(query_stream::ONE_BUCKET);
    }
    return 1;
}

object* table::getnextobj(query_stream* s)
{
    const bool full = s->get_scantype() == query_stream::FULL_SCAN;
    // A one-bucket scan whose chain has run out, or any exhausted scan, ends here. A full scan
    // with a null list falls through so that the empty-table case below can mark it exhausted.
    if ((!s->get_currlst() && !full) || s->get_currbuck() == query_stream::EXHAUSTED)
        return nullptr;
    if (size_ <= 0) {
        s->set_currbuck(query_stream::EXHAUSTED);
        s->set_currlst(nullptr);
        s->set_currobj(nullptr);
        return nullptr;
    }
    // The first read of a full scan starts at the head node of bucket 0.
    if (s->get_currbuck() == query_stream::NOT_BEGUN) {
        s->set_currbuck(0);
        s->set_currlst(&buckets_[0]);
    }
    object* found = nullptr;
    // The loop passes over empty nodes and discarded objects until it finds an object or the scan
    // ends. The chain position is always moved past the node just read, so the next call resumes
    // after it.
    while (!found && s->get_currbuck() != query_stream::EXHAUSTED) {
        linked_list* node = s->get_currlst();
        if (node) {
            found = node->elem();
            if (found && found->is_discarded())
                found = nullptr;
            s->set_currlst(node->next());
        }
        // When a chain ends, a full scan goes on to the next bucket. With size_ 4, the end of
        // bucket 2 opens bucket 3, and the end of bucket 3 (3 is not below 3) exhausts the scan. A
        // one-bucket scan is exhausted at once.
        if (!s->get_currlst()) {
            int b = s->get_currbuck();
            if (full && b >= 0 && b < size_ - 1) {
                s->set_currbuck(b + 1);
                s->set_currlst(&buckets_[b + 1]);
            } else {
                s->set_currbuck(query_stream::EXHAUSTED);
            }
        }
    }
    // currobj records the object just handed out, or null once the scan has ended.
    s->set_currobj(found);
    return found;
}

object* table::get(query_stream* s)
{
    // Each call restarts a full scan and returns its first object; getnext goes on from there.
    openscan(query_stream::FULL_SCAN, s);
    return getnextobj(s);
}

object* table::getnext(query_stream* s) { return getnextobj(s); }

// ---------------------------------------------------------------------------
// Setting a stream up.

void query_stream::start(type* t)
{
    // No table is open after this, so scan yields null until open_extent or open_index_or_extent
    // runs.
    currbuck_ = 0;
    scantype_ = 0;
    currlst_ = nullptr;
    currtype_ = t;
    table_ = nullptr;
    currobj_ = nullptr;
    datatype_ = 0;
    prop_ = nullptr;
    intval_ = 0;
    realval_ = 0.0f;
    charstringval_ = nullptr;
    objval_ = nullptr;
    setval_ = nullptr;
    op_ = nullptr;
    // set_extentstart also puts the range position at the type's own extent node, so the range
    // runs from that node to the tail.
    set_extentstart(t ? t->getextentnode() : nullptr);
    set_extentend(t ? t->getextenttail() : nullptr);
}

int query_stream::set_prop(const char* p)
{
    // Interning needs currtype_ for its database, so this must run after start has set the type.
    prop_ = intern(currtype_, p);
    return 1;
}

int query_stream::set_charstringval(const char* s)
{
    charstringval_ = intern(currtype_, s);
    return 1;
}

void query_stream::open_extent(type* t)
{
    // A type without an extent table leaves table_ null, and scan then yields null.
    table_ = t ? t->getextent() : nullptr;
    if (table_) {
        table_->openscan(FULL_SCAN, this);
    } else {
        // Nothing to scan (the root has no extent): reading goes on with the
        // next type of the range.
        currlst_ = nullptr;
        // Marked exhausted, so a read moves straight on to the next type of the range.
        currbuck_ = EXHAUSTED;
        scantype_ = 0;
    }
}

template <class V>
void query_stream::open_index_or_extent(type* t, table* idx, V value)
{
    if (idx) {
        table_ = idx;
        // The hash of the value picks the only bucket to read. An out-of-range hash gives an
        // exhausted scan, and reading then moves on through the range.
        idx->openscan(idx->hashfn(value), this);
    } else {
        open_extent(t);
    }
}

// Without an open table the stream reads as empty, and callers then advance the range.
object* query_stream::scan() { return table_ ? table_->getnextobj(this) : nullptr; }

bool query_stream::advance()
{
    // The range ends at the tail the type has now: a subtype deleted while
    // the stream was open is out of the range, and the node behind the type
    // may then be an unrelated type's.
    if (currtype_)
        extentend_ = currtype_->getextenttail();
    // There is no position, or the position is at the range end, or there is no further node.
    if (!extentpos_ || extentpos_ == extentend_ || !extentpos_->next)
        return false;
    extentpos_ = extentpos_->next;
    return true;
}

namespace {
// The kind of t's property (interned name), or "no value" when t lacks it, so
// that such a stream yields nothing.
int kind_of(type* t, const char* prop)
{
    // The kind stays "no value" both when the type is null and when the property is missing.
    property_value* c = odb_cell_of(t, prop);
    return c ? c->gettype() : ODB_NOVALUE;
}

table* index_of(type* t, const char* prop) { return (t && prop) ? t->getindexnamed(prop) : nullptr; }
}  // namespace

bool query_stream::start_filtered(type* t, const char* prop)
{
    start(t);
    // Without a type the stream stays as start left it: no table and no range, so every read
    // yields null.
    if (!t)
        return false;
    set_prop(prop);
    // prop_ is used here rather than prop, so that the lookup uses the interned name.
    set_datatype(kind_of(t, prop_));
    return true;
}

void query_stream::begin(type* t)
{
    start(t);
    open_extent(t);
}

void query_stream::begin(type* t, const char* prop, const char* op, odb_long value)
{
    if (!start_filtered(t, prop))
        return;
    set_intval(value);
    // The operator is interned before it is tested. Any operator other than "=" reads every type's
    // extent in full and leaves filtering to eval_op.
    set_operator(intern(t, op));
    // An index is used only for equality. With "<", for example, every bucket must be read,
    // because matching objects may hash anywhere.
    open_index_or_extent(t, is_equal_op(op_) ? index_of(t, prop_) : nullptr, value);
}

void query_stream::begin(type* t, const char* prop, const char* op, float value)
{
    if (!start_filtered(t, prop))
        return;
    set_realval(value);
    set_operator(intern(t, op));
    open_index_or_extent(t, is_equal_op(op_) ? index_of(t, prop_) : nullptr, value);
}

void query_stream::begin(type* t, const char* prop, const char* value)
{
    if (!start_filtered(t, prop))
        return;
    set_charstringval(value);
    // A text query has no operator and is always equality, so the index is tried whenever the type
    // has one. The interned copy is what gets hashed.
    open_index_or_extent(t, index_of(t, prop_), charstringval_);
}

void query_stream::begin(type* t, const char* prop, object* value)
{
    if (!start_filtered(t, prop))
        return;
    set_objval(value);
    open_index_or_extent(t, index_of(t, prop_), value);
}

void query_stream::begin(type* t, const char* prop, collection* value)
{
    if (!start_filtered(t, prop))
        return;
    set_setval(value);
    open_index_or_extent(t, index_of(t, prop_), value);
}

// ---------------------------------------------------------------------------
// Reading.

object* query_stream::get()
{
    // An unfiltered stream hands out each object of each type in the range, type after type, until
    // the last type's extent runs dry.
    if (!prop_) {
        object* o = scan();
        while (!o && move_to_next_extent(currtype_))
            o = scan();
        return o;
    }
    switch (datatype_) {
    case ODB_LONG: return getint(intval_);
    case ODB_FLOAT: return getreal(realval_);
    case ODB_STRING: return getcharstring(charstringval_);
    case ODB_OBJECT: return getobj(objval_);
    // Kinds 5 to 9 are all read through getset, which tests the stream's setval against each
    // object's set.
    case 5: case 6: case 7: case 8: case 9: return getset();
    default: return nullptr;
    }
}

// The loop shared by the filtered reads: scan, move on through the range
// while the scans run dry, and hand out the first object whose cell passes.
// An object without the cell is no match.
template <class Test, class Move>
object* query_stream::filtered(Test test, Move move)
{
    object* o = scan();
    for (;;) {
        // A scan that runs dry moves to the next type, and keeps moving while the newly opened
        // scans are also empty.
        while (!o && move())
            o = scan();
        if (!o)
            return nullptr;
        // Objects that lack the cell are skipped rather than ending the stream.
        property_value* c = odb_cell_of(o, prop_);
        if (c && test(c))
            return o;
        o = scan();
    }
}

object* query_stream::getint(odb_long value)
{
    // Later types are opened on their index bucket only for "=", as begin chose for the first
    // type.
    const bool eq = is_equal_op(op_);
    return filtered([&](property_value* c) { return eval_op(op_, c->getintval(), value) == 1; },
                    [&] { return eq ? move_to_next_extent(value, currtype_) : move_to_next_extent(currtype_); });
}

object* query_stream::getreal(float value)
{
    const bool eq = is_equal_op(op_);
    return filtered([&](property_value* c) { return eval_op(op_, c->getrealval(), value) == 1; },
                    [&] { return eq ? move_to_next_extent(value, currtype_) : move_to_next_extent(currtype_); });
}

object* query_stream::getcharstring(const char* value)
{
    // Pointers are compared, not text. value is the interned copy set in begin, so equal texts
    // must also share that interned pointer in the cell.
    return filtered([&](property_value* c) { return c->getcharstringval() == value; },
                    [&] { return move_to_next_extent(value, currtype_); });
}

object* query_stream::getobj(object* value)
{
    // Objects match by identity.
    return filtered([&](property_value* c) { return c->getelem() == value; },
                    [&] { return move_to_next_extent(value, currtype_); });
}

object* query_stream::getset()
{
    // A null set or an unknown element kind gives -1 and fails the test. Later types are always
    // read in full.
    return filtered([&](property_value* c) { return evalsetexpr(c->getsetval()) >= 1; },
                    [&] { return move_to_next_extent(currtype_); });
}

// Moving on: the range position advances one node and the scan of the type
// there is opened: one bucket of its index on the stream's property when it
// has one (chosen by the value), else its extent in full. 0 when the range
// is done. The type argument is not used; the (type*) variant always reads
// the extent in full.

template <class V>
int query_stream::move_on(bool indexed, V value)
{
    if (!advance())
        return 0;
    // The type at the new range position, whose scan replaces the one that ran dry.
    type* t = extentpos_->ptype;
    open_index_or_extent(t, indexed ? index_of(t, prop_) : nullptr, value);
    return 1;
}

// The value is never hashed here, because indexed is false.
int query_stream::move_to_next_extent(type*) { return move_on(false, odb_long{0}); }
int query_stream::move_to_next_extent(odb_long value, type*) { return move_on(true, value); }
int query_stream::move_to_next_extent(float value, type*) { return move_on(true, value); }
int query_stream::move_to_next_extent(const char* value, type*) { return move_on(true, value); }
int query_stream::move_to_next_extent(object* value, type*) { return move_on(true, value); }
int query_stream::move_to_next_extent(collection* value, type*) { return move_on(true, value); }

void query_stream::close() {}

int query_stream::reset()
{
    // The range restarts at the first type. extentend_ is left as it is, because advance refreshes
    // it from the current type before every step.
    extentpos_ = extentstart_;
    type* t = currtype_;
    // An unfiltered stream reopens the first type's extent in full.
    if (!prop_) {
        open_extent(t);
        return 1;
    }
    table* idx = index_of(t, prop_);
    switch (datatype_) {
    case ODB_LONG:
        // The same index-or-extent choice as begin, so a reset stream yields the same objects from
        // the start.
        open_index_or_extent(t, is_equal_op(op_) ? idx : nullptr, intval_);
        break;
    case ODB_FLOAT:
        open_index_or_extent(t, is_equal_op(op_) ? idx : nullptr, realval_);
        break;
    case ODB_STRING:
        open_index_or_extent(t, idx, charstringval_);
        break;
    case ODB_OBJECT:
        open_index_or_extent(t, idx, objval_);
        break;
    // Unlike get, kind 9 here falls to the default, which reopens the extent in full.
    case 5: case 6: case 7: case 8:
        open_index_or_extent(t, idx, setval_);
        break;
    default:
        open_extent(t);
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Tests.

namespace {
template <class V>
int compare(const char* op, V a, V b)
{
    if (op) {
        if (std::strcmp(op, "=") == 0) return a == b;
        if (std::strcmp(op, "<") == 0) return a < b;
        if (std::strcmp(op, "<=") == 0) return a <= b;
        if (std::strcmp(op, ">") == 0) return a > b;
        if (std::strcmp(op, ">=") == 0) return a >= b;
        if (std::strcmp(op, "!=") == 0) return a != b;
    }
    // With op "<", compare(op, 3, 5) is 1; an unknown operator such as "~" compares 3 == 5 and
    // gives 0.
    return a == b;  // any other operator, or none, is equality
}
}  // namespace

int query_stream::eval_op(const char* op, odb_long propval, odb_long value) { return compare(op, propval, value); }

int query_stream::eval_op(const char* op, float propval, float value) { return compare(op, propval, value); }

int query_stream::evalsetexpr(collection* set)
{
    if (!set)
        return -1;
    // The set's own element kind picks which stored value is tested: membership for the plain
    // kinds, set equality for the set kinds.
    switch (set->gettype()) {
    case ODB_LONG: return eval(set, intval_);
    case ODB_FLOAT: return eval(set, realval_);
    case ODB_STRING: return eval(set, charstringval_);
    case ODB_OBJECT: return eval(set, objval_);
    case 5: case 6: case 7: case 8: return eval(set, setval_);
    default: return -1;
    }
}

int query_stream::eval(collection* s, odb_long v) { return s->member(v); }
int query_stream::eval(collection* s, float v) { return s->member(v); }
int query_stream::eval(collection* s, const char* v) { return s->member(v); }
int query_stream::eval(collection* s, object* v) { return s->member(v); }
// For a set value, the test is equality of the two sets rather than membership.
int query_stream::eval(collection* s, collection* v) { return s->equal(v); }

// ---------------------------------------------------------------------------
// Openings on a type: a new stream owned by the database.

query_stream* type::open()
{
    // Without a database no stream can be made, and the caller gets null.
    if (!getdb())
        return nullptr;
    // The stream is made through the database, and begin then opens its first scan.
    query_stream* s = getdb()->make<query_stream>();
    s->begin(this);
    return s;
}

query_stream* type::open(const char* prop, const char* op, odb_long value)
{
    if (!getdb())
        return nullptr;
    query_stream* s = getdb()->make<query_stream>();
    s->begin(this, prop, op, value);
    return s;
}

query_stream* type::open(const char* prop, const char* op, float value)
{
    if (!getdb())
        return nullptr;
    query_stream* s = getdb()->make<query_stream>();
    s->begin(this, prop, op, value);
    return s;
}

query_stream* type::open(const char* prop, const char* value)
{
    if (!getdb())
        return nullptr;
    query_stream* s = getdb()->make<query_stream>();
    s->begin(this, prop, value);
    return s;
}

query_stream* type::open(const char* prop, object* value)
{
    if (!getdb())
        return nullptr;
    query_stream* s = getdb()->make<query_stream>();
    s->begin(this, prop, value);
    return s;
}

query_stream* type::open(const char* prop, collection* value)
{
    if (!getdb())
        return nullptr;
    query_stream* s = getdb()->make<query_stream>();
    s->begin(this, prop, value);
    return s;
}

// ---------------------------------------------------------------------------
// The database's stream operations. Every name is interned before the checks.

query_stream* database::open_stream(const char* tname)
{
    // A null name fails at once; otherwise the name is interned first, so the lookup is done by
    // the interned name.
    if (!tname)
        return nullptr;
    type* t = gettypenamed(getstring(tname));
    return t ? t->open() : nullptr;
}

query_stream* database::open_stream(const char* tname, const char* prop, const char* op, odb_long v)
{
    if (!tname || !prop)
        return nullptr;
    const char* n = getstring(tname);
    const char* p = getstring(prop);
    // A null operator stays null, and compare then treats it as equality. begin then reads full
    // extents, because only "=" uses the index.
    const char* o = op ? getstring(op) : nullptr;
    type* t = gettypenamed(n);
    if (!t)
        return nullptr;
    // Only this long variant lets the name "OID" through when the type has no such cell. Every
    // other name, and every other variant, needs the cell on the type.
    if (std::strcmp(p, "OID") != 0 && !odb_cell_of(t, p))
        return nullptr;
    return t->open(p, o, v);
}

query_stream* database::open_stream(const char* tname, const char* prop, const char* op, float v)
{
    if (!tname || !prop)
        return nullptr;
    const char* n = getstring(tname);
    const char* p = getstring(prop);
    const char* o = op ? getstring(op) : nullptr;
    type* t = gettypenamed(n);
    if (!t || !odb_cell_of(t, p))
        return nullptr;
    return t->open(p, o, v);
}

query_stream* database::open_stream(const char* tname, const char* prop, const char* value)
{
    if (!tname || !prop)
        return nullptr;
    const char* n = getstring(tname);
    const char* p = getstring(prop);
    // A null value stays null and is passed on unchanged to the stream.
    const char* val = value ? getstring(value) : nullptr;
    type* t = gettypenamed(n);
    if (!t || !odb_cell_of(t, p))
        return nullptr;
    return t->open(p, val);
}

query_stream* database::open_stream(const char* tname, const char* prop, object* value)
{
    if (!tname || !prop)
        return nullptr;
    const char* n = getstring(tname);
    const char* p = getstring(prop);
    type* t = gettypenamed(n);
    if (!t || !odb_cell_of(t, p))
        return nullptr;
    return t->open(p, value);
}

// A null stream reads as empty.
object* database::get(query_stream* s) { return s ? s->get() : nullptr; }

int database::close_stream(query_stream* s)
{
    // The answer is 1 whether or not a stream was given.
    if (s)
        s->close();
    return 1;
}

int database::reset_stream(query_stream* s)
{
    // The stream's own reset result is dropped, so this always answers 1.
    if (s)
        s->reset();
    return 1;
}
