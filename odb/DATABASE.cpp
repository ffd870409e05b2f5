// The database facade: construction and reset, names and strings, types,
// properties, indexes, objects and values, sets. Each operation checks its
// arguments, answers with its return code and hands the work to the types,
// objects and sets.
#include "odb/DATABASE.hpp"

#include <cstring>

database::database() : database(nullptr) {}

database::database(const char* name)
{
    // The root is built in place already; the string table comes before any
    // name is interned, and the root needs its database before its property.
    nextoid_ = 1;
    tablesize_ = 10;
    strtbl_ = std::make_unique<stringtable>(tablesize_, arena());
    dbname_ = getstring(name);
    usertypes_.set_belongsto(this);
    oidname_ = getstring("OID");
    usertypes_.add_property(ODB_LONG, oidname_);
    validator_.db = this;
}

// Everything lives in the arena and in the table list; both go with the
// database.
database::~database() = default;

odb_long database::generate_oid()
{
    odb_long id = nextoid_;
    nextoid_ = odb_wrap_add(nextoid_, 1);
    return id;
}

int database::initialize()
{
    // Straight from the root's list rather than by name: a name cut to 19
    // characters may be held by more than one type.
    while (typestp* s = usertypes_.getsubtypelist())
        s->ptype->delete_type();
    usertypes_.getsubtypes();  // the root's walk ends, as after a full walk
    dbname_ = nullptr;
    nextoid_ = 1;
    return 1;
}

const char* database::set_name(const char* name)
{
    dbname_ = getstring(name);
    return dbname_;
}

const char* database::get_dbname()
{
    return dbname_ ? dbname_ : getstring("NoName");
}

int database::set_tablesize(int n)
{
    if (n >= 1)
        tablesize_ = n;
    return tablesize_;
}

const char* database::getstring(const char* s)
{
    return strtbl_->intern(s);
}

const char* database::getstring(std::string_view s)
{
    return strtbl_->intern(s);
}

// ---------------------------------------------------------------------------
// Types

type* database::create_type(const char* name)
{
    if (!name || gettypenamed(name))
        return nullptr;
    return make<type>(name, &usertypes_, this);
}

type* database::create_type(const char* name, const char* supername)
{
    if (!name || !supername)
        return nullptr;
    type* super = gettypenamed(supername);
    if (!super || gettypenamed(name))
        return nullptr;
    return make<type>(name, super, this);
}

type* database::gettypenamed(const char* name)
{
    return name ? usertypes_.gettypenamed(name) : nullptr;
}

int database::delete_type(const char* name)
{
    type* t = gettypenamed(getstring(name));
    if (!t || t == &usertypes_)
        return 0;
    t->delete_type();
    return 1;
}

const char* database::getsupertype(const char* name)
{
    type* t = gettypenamed(name);
    type* super = t ? t->getsupertype() : nullptr;
    return super ? super->getname() : nullptr;
}

const char* database::getsubtypes(const char* name)
{
    type* t = gettypenamed(name);
    return t ? t->getsubtypes() : nullptr;
}

const char* database::getsubtype(const char* name)
{
    type* t = gettypenamed(name);
    return t ? t->getsubtype() : nullptr;
}

const char* database::getallsubtypes() { return usertypes_.getallsubtypes(); }

const char* database::getnextsubtype() { return usertypes_.getnextsubtype(); }

// ---------------------------------------------------------------------------
// Properties and indexes

int database::add_property(const char* tname, const char* prop, int datatype)
{
    const char* tn = getstring(tname);
    const char* p = getstring(prop);
    type* t = gettypenamed(tn);
    if (!t || !p || t->getpropertynamed(p))
        return -1;
    t->add_property(datatype, p);
    return 1;
}

int database::getpropertytype(const char* tname, const char* prop)
{
    const char* p = getstring(prop);
    type* t = gettypenamed(tname);
    if (!t || !p)
        return -1;
    property_value* cell = t->getpropertynamed(p);
    return cell ? cell->gettype() : -1;
}

const char* database::getfirstprop(const char* tname)
{
    type* t = gettypenamed(tname);
    if (!t)
        return nullptr;
    const char* n = t->getfirstprop();
    return n && n == getstring("OID") ? t->getnextprop() : n;
}

const char* database::getnextprop(const char* tname)
{
    type* t = gettypenamed(tname);
    if (!t)
        return nullptr;
    const char* n = t->getnextprop();
    return n && n == getstring("OID") ? t->getnextprop() : n;
}

int database::delete_property(const char* tname, const char* prop)
{
    const char* tn = getstring(tname);
    const char* p = getstring(prop);
    type* t = gettypenamed(tn);
    if (!t || !p || !t->get_noninherited_propertynamed(p))
        return 0;
    // Only cells change: the walk's tables stay as they are.
    query_stream all;
    all.begin(t);
    while (object* o = all.get())
        o->delete_instanceproperty(p);
    t->delete_instanceproperty(p);
    t->drop_index(p);
    return 1;
}

int database::create_index(const char* tname, const char* prop)
{
    const char* tn = getstring(tname);
    const char* p = getstring(prop);
    type* t = gettypenamed(tn);
    // The root has no extent: an index there would have nothing to hold.
    if (!t || !p || !t->getextent() || t->getindexnamed(p))
        return -1;
    property_value* cell = t->getpropertynamed(p);
    if (!cell || (cell->gettype() >= ODB_SET && cell->gettype() <= 9))
        return -1;
    t->build_index(p);
    return 1;
}

int database::drop_index(const char* tname, const char* prop)
{
    const char* tn = getstring(tname);
    const char* p = getstring(prop);
    type* t = gettypenamed(tn);
    if (!t || !p || !t->getindexnamed(p))
        return -1;
    t->drop_index(p);
    return 1;
}

// ---------------------------------------------------------------------------
// Objects and their values

object* database::create_instance(const char* tname)
{
    type* t = gettypenamed(tname);
    return t ? t->create_instance() : nullptr;
}

object* database::getobjectwithoid(const char* tname, odb_long oid)
{
    type* t = gettypenamed(tname);
    if (!t)
        return nullptr;
    query_stream byid;
    byid.begin(t, getstring("OID"), getstring("="), oid);
    return byid.get();
}

int database::delete_object(object* o)
{
    if (!o)
        return -1;
    return o->deleteobject() == 1 ? 1 : -1;
}

namespace {

// A discarded object has left the database and answers like a missing one.
bool usable(object* o) { return o && !o->is_discarded(); }

}  // namespace

int database::setproperty_value(object* o, const char* prop, odb_long v)
{
    const char* p = getstring(prop);
    return usable(o) && p && o->setproperty_value(p, v) ? 1 : -1;
}

int database::setproperty_value(object* o, const char* prop, float v)
{
    const char* p = getstring(prop);
    return usable(o) && p && o->setproperty_value(p, v) ? 1 : -1;
}

int database::setproperty_value(object* o, const char* prop, const char* v)
{
    const char* p = getstring(prop);
    return usable(o) && p && o->setproperty_value(p, v) ? 1 : -1;
}

int database::setproperty_value(object* o, const char* prop, object* v)
{
    const char* p = getstring(prop);
    return usable(o) && p && o->setproperty_value(p, v) ? 1 : -1;
}

int database::setproperty_value(object* o, const char* prop, collection* v)
{
    const char* p = getstring(prop);
    return usable(o) && p && o->setproperty_value(p, v) ? 1 : -1;
}

namespace {

// The cell for a read: -1 for no object, -2 for no such property, -3 when the
// cell's kind is not one of [lo, hi]; 1 and the cell otherwise.
int cell_for(database* db, object* o, const char* prop, int lo, int hi, property_value** out)
{
    const char* p = db->getstring(prop);
    if (!usable(o))
        return -1;
    property_value* c = p ? o->cellnamed(p) : nullptr;
    if (!c)
        return -2;
    if (c->gettype() < lo || c->gettype() > hi)
        return -3;
    *out = c;
    return 1;
}

}  // namespace

int database::getproperty_value(object* o, const char* prop, odb_long* out)
{
    property_value* c = nullptr;
    int r = cell_for(this, o, prop, ODB_LONG, ODB_LONG, &c);
    if (r == 1 && out)
        *out = c->getintval();
    return r;
}

int database::getproperty_value(object* o, const char* prop, float* out)
{
    property_value* c = nullptr;
    int r = cell_for(this, o, prop, ODB_FLOAT, ODB_FLOAT, &c);
    if (r == 1 && out)
        *out = c->getrealval();
    return r;
}

int database::getproperty_value(object* o, const char* prop, const char** out)
{
    property_value* c = nullptr;
    int r = cell_for(this, o, prop, ODB_STRING, ODB_STRING, &c);
    if (r == 1 && out)
        *out = c->getcharstringval();
    return r;
}

int database::getproperty_value(object* o, const char* prop, object** out)
{
    property_value* c = nullptr;
    int r = cell_for(this, o, prop, ODB_OBJECT, ODB_OBJECT, &c);
    if (r == 1 && out)
        *out = c->getelem();
    return r;
}

int database::getproperty_value(object* o, const char* prop, collection** out)
{
    property_value* c = nullptr;
    int r = cell_for(this, o, prop, ODB_SET, 9, &c);
    if (r == 1 && out)
        *out = c->getsetval();
    return r;
}

// ---------------------------------------------------------------------------
// Sets

collection* database::create_collection(int datatype)
{
    return make<collection>(datatype, arena());
}

int database::collection_insert(collection* s, odb_long v)
{
    if (!s)
        return -1;
    return s->gettype() == ODB_LONG ? s->insert(v) : -2;
}

int database::collection_insert(collection* s, float v)
{
    if (!s)
        return -1;
    return s->gettype() == ODB_FLOAT ? s->insert(v) : -2;
}

int database::collection_insert(collection* s, const char* v)
{
    if (!s)
        return -1;
    return s->gettype() == ODB_STRING ? s->insert(v) : -2;  // the caller's pointer itself
}

int database::collection_insert(collection* s, object* v)
{
    if (!s)
        return -1;
    return s->gettype() == ODB_OBJECT ? s->insert(v) : -2;
}

int database::collection_insert(collection* s, collection* v)
{
    if (!s)
        return -1;
    int k = s->gettype();
    if (k == ODB_SET)
        return s->insert(v);  // -1 when the set would come to contain itself
    if (k > ODB_SET && k <= 9)
        return 1;  // only sets of element kind 5 take sets
    return -2;
}

int database::delelete_collection(collection* s)
{
    if (!s)
        return -1;
    s->delete_set();
    return 1;
}

table* database::new_table(int size)
{
    tables_.push_back(std::make_unique<table>(size, arena()));
    return tables_.back().get();
}
