#include "odb/TYPE.hpp"

#include "odb/DATABASE.hpp"

type::type() {}
type::type(const char* name, type* super, database* db) { (void)name; (void)super; (void)db; }
type::type(const char* name, database* db) { (void)name; (void)db; }

typestp* type::makenewtypestp(typestp* next, type* t) { (void)next; (void)t; return nullptr; }
int type::set_belongsto(database* db) { belongsto_ = db; return 1; }
type* type::gettypenamed(const char* name) { (void)name; return nullptr; }
int type::addsubtype(type* child, typestp* childnode) { (void)child; (void)childnode; return 0; }
int type::extend_extent(typestp* n) { (void)n; return 0; }
int type::readdsubtype(typestp* n) { (void)n; return 0; }
void type::rebuild_extentlist() {}
void type::remove_subtype(type* t) { (void)t; }
void type::delete_type() {}
const char* type::getallsubtypes() { return nullptr; }
const char* type::getnextsubtype() { return nullptr; }
const char* type::getsubtypes() { return nullptr; }
const char* type::getsubtype() { return nullptr; }
const char* type::getfirstprop() { return nullptr; }
const char* type::getnextprop() { return nullptr; }
type* type::add_property(int datatype, const char* name) { (void)datatype; (void)name; return this; }
type* type::add_inheritedproperty(int datatype, const char* name) { (void)datatype; (void)name; return this; }
object* type::create_instance() { return nullptr; }
property_value* type::get_noninherited_propertynamed(const char* name) { (void)name; return nullptr; }
void type::delete_inherited_props(const char* name) { (void)name; }
table* type::getindexnamed(const char* name) { (void)name; return nullptr; }
indextp* type::makenewindex(const char* name) { (void)name; return nullptr; }
indextp* type::populateindex(const char* name, indextp* idx) { (void)name; return idx; }
int type::build_index(const char* name) { (void)name; return 0; }
int type::insertintoallindex(object* o) { (void)o; return 0; }
int type::drop_index(const char* name) { (void)name; return 0; }
int type::deleteobject(object* o) { (void)o; return 0; }
int type::remove_all_references_to(object* o) { (void)o; return 0; }
