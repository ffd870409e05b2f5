// Select streams: the objects of an input stream whose property passes a
// test against a value held in the select stream.
#include "odb/S_STREAM.hpp"

#include "odb/DATABASE.hpp"
#include "odb/ODBSET.hpp"
#include "odb/OBJECT.hpp"
#include "odb/PROPVAL.hpp"
#include "odb/TYPE.hpp"


// Takes the input's type, the property (interned) and its kind; a type
// without the property gives a kind that selects nothing.
void select_stream::bind(query_stream* in, const char* prop)
{
    input_ = in;
    set_currtype(in ? in->get_currtype() : nullptr);
    set_prop(prop);
    property_value* c = odb_cell_of(currtype_, prop_);
    set_datatype(c ? c->gettype() : ODB_NOVALUE);
}

select_stream::select_stream(query_stream* in, const char* prop, const char* op, odb_long value)
{
    bind(in, prop);
    set_operator(op);
    set_intval(value);
}

select_stream::select_stream(query_stream* in, const char* prop, const char* op, float value)
{
    bind(in, prop);
    set_operator(op);
    set_realval(value);
}

select_stream::select_stream(query_stream* in, const char* prop, const char* value)
{
    bind(in, prop);
    set_charstringval(value);
}

select_stream::select_stream(query_stream* in, const char* prop, object* value)
{
    bind(in, prop);
    set_objval(value);
}

select_stream::select_stream(query_stream* in, const char* prop, collection* value)
{
    bind(in, prop);
    set_setval(value);
}

object* select_stream::get()
{
    switch (datatype_) {
    case ODB_LONG: return getint();
    case ODB_FLOAT: return getreal();
    case ODB_STRING: return getcharstring();
    case ODB_OBJECT: return getobj();
    case 5: case 6: case 7: case 8: case 9: return getset();
    default: return nullptr;
    }
}

void select_stream::close()
{
    if (input_)
        input_->close();
}

int select_stream::reset()
{
    if (input_)
        input_->reset();
    return 1;
}

// Each read takes the input's objects until one passes; an object without
// the cell is no match.

template <class Test>
object* select_stream::first_passing(Test test)
{
    if (!input_)
        return nullptr;
    while (object* o = input_->get()) {
        property_value* c = odb_cell_of(o, prop_);
        if (c && test(c))
            return o;
    }
    return nullptr;
}

object* select_stream::getint()
{
    return first_passing([this](property_value* c) { return eval_op(op_, c->getintval(), intval_) == 1; });
}

object* select_stream::getreal()
{
    return first_passing([this](property_value* c) { return eval_op(op_, c->getrealval(), realval_) == 1; });
}

object* select_stream::getcharstring()
{
    return first_passing([this](property_value* c) { return c->getcharstringval() == charstringval_; });
}

object* select_stream::getobj()
{
    return first_passing([this](property_value* c) { return c->getelem() == objval_; });
}

object* select_stream::getset()
{
    return first_passing([this](property_value* c) { return evalsetexpr(c->getsetval()) >= 1; });
}

// Openings on a stream: they check nothing. The new stream belongs to the
// database of this stream's type; a stream without a type has none.

namespace {
template <class... A>
query_stream* make_select(query_stream* in, A... args)
{
    type* t = in->get_currtype();
    database* db = t ? t->getdb() : nullptr;
    if (!db)
        return nullptr;
    return db->make<select_stream>(in, args...);
}
}  // namespace

query_stream* query_stream::open_select_stream(const char* prop, const char* op, odb_long value)
{
    return make_select(this, prop, op, value);
}

query_stream* query_stream::open_select_stream(const char* prop, const char* op, float value)
{
    return make_select(this, prop, op, value);
}

query_stream* query_stream::open_select_stream(const char* prop, const char* value)
{
    return make_select(this, prop, value);
}

query_stream* query_stream::open_select_stream(const char* prop, object* value)
{
    return make_select(this, prop, value);
}

query_stream* query_stream::open_select_stream(const char* prop, collection* value)
{
    return make_select(this, prop, value);
}

// The database's selects: the names are interned first; the input must have
// a type that has the property.

namespace {
bool selectable(query_stream* in, const char* prop)
{
    return in && in->get_currtype() && odb_cell_of(in->get_currtype(), prop);
}
}  // namespace

query_stream* database::select(query_stream* in, const char* prop, const char* op, odb_long v)
{
    const char* o = op ? getstring(op) : nullptr;
    const char* p = prop ? getstring(prop) : nullptr;
    return selectable(in, p) ? in->open_select_stream(p, o, v) : nullptr;
}

query_stream* database::select(query_stream* in, const char* prop, const char* op, float v)
{
    const char* o = op ? getstring(op) : nullptr;
    const char* p = prop ? getstring(prop) : nullptr;
    return selectable(in, p) ? in->open_select_stream(p, o, v) : nullptr;
}

query_stream* database::select(query_stream* in, const char* prop, const char* value)
{
    const char* p = prop ? getstring(prop) : nullptr;
    const char* val = value ? getstring(value) : nullptr;
    return selectable(in, p) ? in->open_select_stream(p, val) : nullptr;
}

query_stream* database::select(query_stream* in, const char* prop, object* value)
{
    const char* p = prop ? getstring(prop) : nullptr;
    return selectable(in, p) ? in->open_select_stream(p, value) : nullptr;
}
