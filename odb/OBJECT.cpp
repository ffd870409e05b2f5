// Stored objects: reading and writing their cells, keeping indexes current,
// and taking an object out of the database.
#include "odb/OBJECT.hpp"

#include <cstring>

#include "odb/DATABASE.hpp"

namespace {

database* db_of(const object* o)
{
    return o->gettype() ? o->gettype()->getdb() : nullptr;
}

// Files the object anew in its type's index of that property, if there is
// one. The old value is gone already, so the removal searches by identifier.
void refile(object* o, const char* name)
{
    if (!o->gettype())
        return;
    table* idx = o->gettype()->getindexnamed(name);
    if (!idx)
        return;
    idx->remove(o);
    idx->put(o, name);
}

}  // namespace

object::object(type* t, database* db) : oid_(db->generate_oid()), type_(t) {}

object* object::add_newproperty(int kind, const char* name)
{
    database* db = db_of(this);
    if (!db)
        return this;  // nowhere to keep a cell
    putprop(db->make<property_value>(kind, name, db));
    return this;
}

property_value* object::putprop(property_value* p)
{
    if (properties_)
        p->setnextto(properties_);  // a cell that has a next keeps it
    properties_ = p;
    return p;
}

property_value* object::getpropertynamed(const char* name)
{
    database* db = db_of(this);
    return cellnamed(db ? db->getstring(name) : name);
}

property_value* object::cellnamed(const char* interned) const
{
    for (property_value* p = properties_; p; p = p->nextproperty())
        if (p->getname() == interned)
            return p;
    return nullptr;
}

// A discarded object has left the database: it holds no properties any more,
// and nothing may file it into an index again.
property_value* object::setproperty_value(const char* name, odb_long v)
{
    return discarded_ ? nullptr : set_cell(getpropertynamed(name), v);
}

property_value* object::setproperty_value(const char* name, float v)
{
    return discarded_ ? nullptr : set_cell(getpropertynamed(name), v);
}

property_value* object::setproperty_value(const char* name, const char* v)
{
    if (discarded_)
        return nullptr;
    property_value* p = getpropertynamed(name);
    if (!p || p->gettype() != ODB_STRING)
        return p;
    p->setcharstringval(v, db_of(this));
    refile(this, p->getname());
    return p;
}

property_value* object::setproperty_value(const char* name, object* v)
{
    return discarded_ ? nullptr : set_cell(getpropertynamed(name), v);
}

property_value* object::setproperty_value(const char* name, collection* v)
{
    return discarded_ ? nullptr : set_cell(getpropertynamed(name), v);
}

property_value* object::set_cell(property_value* p, odb_long v)
{
    if (discarded_)
        return nullptr;
    if (!p || p->gettype() != ODB_LONG)
        return p;
    p->setintval(v);
    // The identifier cell is a copy: the object keeps its place in the extent.
    if (std::strcmp(p->getname(), "OID") != 0)
        refile(this, p->getname());
    return p;
}

property_value* object::set_cell(property_value* p, float v)
{
    if (discarded_)
        return nullptr;
    if (!p || p->gettype() != ODB_FLOAT)
        return p;
    p->setrealval(v);
    refile(this, p->getname());
    return p;
}

property_value* object::set_cell(property_value* p, std::string_view v)
{
    if (discarded_)
        return nullptr;
    if (!p || p->gettype() != ODB_STRING)
        return p;
    database* db = db_of(this);
    p->setcharstringval(db ? db->getstring(v) : nullptr, nullptr);
    refile(this, p->getname());
    return p;
}

property_value* object::set_cell(property_value* p, object* v)
{
    if (discarded_)
        return nullptr;
    if (!p || p->gettype() != ODB_OBJECT)
        return p;
    p->setelem(v);
    refile(this, p->getname());
    return p;
}

property_value* object::set_cell(property_value* p, collection* v)
{
    if (discarded_)
        return nullptr;
    if (!p || !p->setsetval(v))
        return p;
    refile(this, p->getname());
    return p;
}

int object::deleteobject()
{
    if (discarded_ || !type_)
        return 0;
    return type_->deleteobject(this);
}

int object::delete_instanceproperty(const char* name)
{
    property_value* prev = nullptr;
    for (property_value* p = properties_; p; prev = p, p = p->nextproperty()) {
        if (p->getname() != name)
            continue;
        if (prev)
            prev->changenextto(p->nextproperty());
        else
            properties_ = p->nextproperty();
        return 1;
    }
    return 0;
}
