// Property cells: one typed value slot per kind and an interned name.
#include "odb/PROPVAL.hpp"

#include "odb/DATABASE.hpp"

property_value::property_value(int kind, const char* name, database* db)
    : kind_(kind), name_(db ? db->getstring(name) : name)
{
}

int property_value::setintval(odb_long v)
{
    if (kind_ != ODB_LONG)
        return 0;
    value_ = std::bit_cast<std::uint32_t>(v);
    return 1;
}

int property_value::setrealval(float v)
{
    if (kind_ != ODB_FLOAT)
        return 0;
    value_ = std::bit_cast<std::uint32_t>(v);
    return 1;
}

int property_value::setcharstringval(const char* s, database* db)
{
    if (kind_ != ODB_STRING)
        return 0;
    set_pointer(db ? db->getstring(s) : s);
    return 1;
}

int property_value::setelem(object* o)
{
    if (kind_ != ODB_OBJECT)
        return 0;
    set_pointer(o);
    return 1;
}

int property_value::setsetval(collection* s)
{
    if (kind_ < ODB_SET || kind_ > 8)
        return 0;
    set_pointer(s);
    return 1;
}

int property_value::setnextto(property_value* n)
{
    if (next_)
        return 0;
    next_ = n;
    return 1;
}

int property_value::changenextto(property_value* n)
{
    next_ = n;
    return 1;
}

property_value* property_value::copy_prop(database* db)
{
    // The names are interned already; the copies share them.
    property_value* head = nullptr;
    property_value* last = nullptr;
    for (const property_value* p = this; p; p = p->next_) {
        property_value* c = db->make<property_value>();
        c->kind_ = p->kind_;
        c->name_ = p->name_;
        if (last)
            last->next_ = c;
        else
            head = c;
        last = c;
    }
    return head;
}
