// Property cells: a typed value and an interned name.
#include "odb/PROPVAL.hpp"

#include "odb/DATABASE.hpp"

// Without a database the name pointer is stored as given, not interned.
property_value::property_value(int kind, const char* name, database* db)
    : name_(db ? db->getstring(name) : name)
{
    set_kind(kind);
}

void property_value::set_kind(int kind)
{
    // The old tag is cleared first. Kinds 3 to 8 become tags 1 to 6 with a null value; for example
    // kind 5 gives tag 3, and gettype reads back 3 + 3 - 1 = 5.
    next_ &= ~TAG_MASK;
    if (kind >= FIRST_POINTER_KIND && kind <= LAST_POINTER_KIND) {
        next_ |= static_cast<std::uintptr_t>(kind - FIRST_POINTER_KIND + 1);
        value_ = 0;
    } else {
        value_ = std::uint64_t{std::bit_cast<std::uint32_t>(kind)} << 32;
    }
}

int property_value::setintval(odb_long v)
{
    if (gettype() != ODB_LONG)
        return 0;
    // set_low keeps the kind held in the high half of value_.
    set_low(std::bit_cast<std::uint32_t>(v));
    return 1;
}

int property_value::setrealval(float v)
{
    if (gettype() != ODB_FLOAT)
        return 0;
    set_low(std::bit_cast<std::uint32_t>(v));
    return 1;
}

int property_value::setcharstringval(const char* s, database* db)
{
    if (gettype() != ODB_STRING)
        return 0;
    set_pointer(db ? db->getstring(s) : s);
    return 1;
}

int property_value::setelem(object* o)
{
    if (gettype() != ODB_OBJECT)
        return 0;
    set_pointer(o);
    return 1;
}

int property_value::setsetval(collection* s)
{
    if (!odb_is_setkind(gettype()))
        return 0;
    set_pointer(s);
    return 1;
}

int property_value::setnextto(property_value* n)
{
    if (nextproperty())
        return 0;
    link(n);
    return 1;
}

int property_value::changenextto(property_value* n)
{
    link(n);
    return 1;
}

// db->make places the copies in the database's arena.
property_value* property_value::copy_prop(database* db)
{
    // The names are interned already; the copies share them.
    property_value* head = nullptr;
    property_value* last = nullptr;
    for (const property_value* p = this; p; p = p->nextproperty()) {
        property_value* c = db->make<property_value>();
        // The kind is set before link so that the tag is in place; link keeps the tag bits.
        c->set_kind(p->gettype());
        c->name_ = p->name_;
        if (last)
            last->link(c);
        else
            head = c;
        last = c;
    }
    return head;
}
