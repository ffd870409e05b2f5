#include "odb/OBJECT.hpp"

#include "odb/DATABASE.hpp"

object::object(type* t, database* db) : type_(t) { (void)db; }

object* object::add_newproperty(int kind, const char* name) { (void)kind; (void)name; return this; }
property_value* object::putprop(property_value* p) { (void)p; return nullptr; }
property_value* object::getpropertynamed(const char* name) { (void)name; return nullptr; }
property_value* object::setproperty_value(const char* name, odb_long v) { (void)name; (void)v; return nullptr; }
property_value* object::setproperty_value(const char* name, float v) { (void)name; (void)v; return nullptr; }
property_value* object::setproperty_value(const char* name, const char* v) { (void)name; (void)v; return nullptr; }
property_value* object::setproperty_value(const char* name, object* v) { (void)name; (void)v; return nullptr; }
property_value* object::setproperty_value(const char* name, collection* v) { (void)name; (void)v; return nullptr; }
int object::deleteobject() { return 0; }
int object::delete_instanceproperty(const char* name) { (void)name; return 0; }
