#include "odb/DATABASE.hpp"

database::database() {}
database::database(const char* name) { (void)name; }
database::~database() = default;

odb_long database::generate_oid() { return nextoid_++; }
int database::initialize() { return 1; }
const char* database::set_name(const char* name) { (void)name; return dbname_; }
const char* database::get_dbname() { return dbname_; }
int database::set_tablesize(int n) { (void)n; return tablesize_; }
const char* database::getstring(const char* s) { (void)s; return nullptr; }

type* database::create_type(const char* name) { (void)name; return nullptr; }
type* database::create_type(const char* name, const char* supername) { (void)name; (void)supername; return nullptr; }
type* database::gettypenamed(const char* name) { (void)name; return nullptr; }
int database::delete_type(const char* name) { (void)name; return 0; }
const char* database::getsupertype(const char* name) { (void)name; return nullptr; }
const char* database::getsubtypes(const char* name) { (void)name; return nullptr; }
const char* database::getsubtype(const char* name) { (void)name; return nullptr; }
const char* database::getallsubtypes() { return nullptr; }
const char* database::getnextsubtype() { return nullptr; }

int database::add_property(const char* t, const char* prop, int datatype) { (void)t; (void)prop; (void)datatype; return -1; }
int database::getpropertytype(const char* t, const char* prop) { (void)t; (void)prop; return -1; }
const char* database::getfirstprop(const char* t) { (void)t; return nullptr; }
const char* database::getnextprop(const char* t) { (void)t; return nullptr; }
int database::delete_property(const char* t, const char* prop) { (void)t; (void)prop; return 0; }
int database::create_index(const char* t, const char* prop) { (void)t; (void)prop; return -1; }
int database::drop_index(const char* t, const char* prop) { (void)t; (void)prop; return -1; }

object* database::create_instance(const char* t) { (void)t; return nullptr; }
object* database::getobjectwithoid(const char* t, odb_long oid) { (void)t; (void)oid; return nullptr; }
int database::delete_object(object* o) { (void)o; return -1; }
int database::setproperty_value(object* o, const char* prop, odb_long v) { (void)o; (void)prop; (void)v; return -1; }
int database::setproperty_value(object* o, const char* prop, float v) { (void)o; (void)prop; (void)v; return -1; }
int database::setproperty_value(object* o, const char* prop, const char* v) { (void)o; (void)prop; (void)v; return -1; }
int database::setproperty_value(object* o, const char* prop, object* v) { (void)o; (void)prop; (void)v; return -1; }
int database::setproperty_value(object* o, const char* prop, collection* v) { (void)o; (void)prop; (void)v; return -1; }
int database::getproperty_value(object* o, const char* prop, odb_long* out) { (void)o; (void)prop; (void)out; return -1; }
int database::getproperty_value(object* o, const char* prop, float* out) { (void)o; (void)prop; (void)out; return -1; }
int database::getproperty_value(object* o, const char* prop, const char** out) { (void)o; (void)prop; (void)out; return -1; }
int database::getproperty_value(object* o, const char* prop, object** out) { (void)o; (void)prop; (void)out; return -1; }
int database::getproperty_value(object* o, const char* prop, collection** out) { (void)o; (void)prop; (void)out; return -1; }

collection* database::create_collection(int datatype) { (void)datatype; return nullptr; }
int database::collection_insert(collection* s, odb_long v) { (void)s; (void)v; return -1; }
int database::collection_insert(collection* s, float v) { (void)s; (void)v; return -1; }
int database::collection_insert(collection* s, const char* v) { (void)s; (void)v; return -1; }
int database::collection_insert(collection* s, object* v) { (void)s; (void)v; return -1; }
int database::collection_insert(collection* s, collection* v) { (void)s; (void)v; return -1; }
int database::delelete_collection(collection* s) { (void)s; return -1; }

table* database::new_table(int size)
{
    tables_.push_back(std::make_unique<table>(size, arena()));
    return tables_.back().get();
}
