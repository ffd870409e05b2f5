// One stored object: an identifier, a chain of property cells and its type.
#pragma once

#include <string_view>

#include "odb/ODBDEFS.hpp"

class object {
public:
    object() = default;  // no cells, no type; the caller sets the identifier
    object(type* t, database* db);  // identifier from the database's counter
    object(const object&) = delete;
    object& operator=(const object&) = delete;

    odb_long oid() const { return oid_; }
    odb_long getoid() const { return oid_; }
    void set_oid(odb_long id) { oid_ = id; }
    type* gettype() const { return type_; }
    void set_type(type* t) { type_ = t; }
    property_value* getprops() const { return properties_; }

    // A new default cell of that kind and (interned) name at the head; this.
    object* add_newproperty(int kind, const char* name);
    // Puts the cell at the head of the chain (see the notes in OBJECT.cpp).
    property_value* putprop(property_value* p);
    // Interns the name; the first cell of that name, or null.
    property_value* getpropertynamed(const char* name);
    // The first cell whose name is this interned pointer, without interning;
    // null when there is none.
    property_value* cellnamed(const char* interned) const;

    // Stores the value when the cell's kind matches and re-files the object
    // in an index of that property. The cell, or null when there is none.
    property_value* setproperty_value(const char* name, odb_long v);
    property_value* setproperty_value(const char* name, float v);
    property_value* setproperty_value(const char* name, const char* v);
    property_value* setproperty_value(const char* name, object* v);
    property_value* setproperty_value(const char* name, collection* v);
    // The same for the cell found already (null: nothing is stored); a
    // string value is interned only when it is stored.
    property_value* set_cell(property_value* p, odb_long v);
    property_value* set_cell(property_value* p, float v);
    property_value* set_cell(property_value* p, std::string_view v);
    property_value* set_cell(property_value* p, object* v);
    property_value* set_cell(property_value* p, collection* v);

    // Takes the object out of the database; 1 when it was in its extent.
    int deleteobject();
    // Unlinks the first cell whose name is this interned pointer: 1, else 0.
    int delete_instanceproperty(const char* name);

    // An object discarded by a deletion stays readable but is inert.
    bool is_discarded() const { return discarded_; }
    void discard() { discarded_ = true; }

    // For an object made by a load: the identifier it had in the file; -1
    // for an object made otherwise.
    odb_long get_loadedoid() const { return loadedoid_; }
    void set_loadedoid(odb_long id) { loadedoid_ = id; }
    // For an object made by a load: whether a record of the file's second
    // object section has given it its values already.
    bool values_loaded() const { return valuesloaded_; }
    void set_values_loaded() { valuesloaded_ = true; }

    int saveobject(std::ostream* f, int values);
    void display(outputbuffer& b);
    void displayoid(outputbuffer& b);

protected:
    // The two identifiers side by side: 32 bytes, not 40, for each of the
    // million objects of a large library.
    odb_long oid_ = 0;
    odb_long loadedoid_ = -1;
    property_value* properties_ = nullptr;
    type* type_ = nullptr;
    bool discarded_ = false;
    bool valuesloaded_ = false;
};

// A million events of a large library are objects: a field more must not go
// unnoticed.
static_assert(sizeof(object) <= 32);

// The cell of o named by an interned name; null for a null object or name, or
// when o has no such cell.
inline property_value* odb_cell_of(const object* o, const char* interned)
{
    return o && interned ? o->cellnamed(interned) : nullptr;
}
