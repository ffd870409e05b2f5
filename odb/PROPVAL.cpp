#include "odb/PROPVAL.hpp"

#include "odb/DATABASE.hpp"

property_value::property_value(int kind, const char* name, database* db) : kind_(kind)
{
    (void)name; (void)db;
}

int property_value::setintval(odb_long v) { (void)v; return 0; }
int property_value::setrealval(float v) { (void)v; return 0; }
int property_value::setcharstringval(const char* s, database* db) { (void)s; (void)db; return 0; }
int property_value::setelem(object* o) { (void)o; return 0; }
int property_value::setsetval(collection* s) { (void)s; return 0; }
int property_value::setnextto(property_value* n) { (void)n; return 0; }
int property_value::changenextto(property_value* n) { next_ = n; return 1; }
property_value* property_value::copy_prop(database* db) { (void)db; return nullptr; }
