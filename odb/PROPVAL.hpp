// One property cell: a kind, a value slot per kind, an interned name and the
// next cell of the chain. In a type's chain the cells are the schema.
#pragma once

#include "odb/ODBDEFS.hpp"

class property_value {
public:
    property_value() = default;  // kind 0, no name
    property_value(int kind, const char* name, database* db);  // name interned

    int gettype() const { return kind_; }
    odb_long getintval() const { return intval_; }
    float getrealval() const { return realval_; }
    const char* getcharstringval() const { return charstringval_; }
    object* getelem() const { return elem_; }
    collection* getsetval() const { return setval_; }
    const char* getname() const { return name_; }
    property_value* nextproperty() const { return next_; }

    // Each stores only into a cell of its own kind: 1; otherwise 0, unchanged.
    int setintval(odb_long v);
    int setrealval(float v);
    int setcharstringval(const char* s, database* db);  // interned
    int setelem(object* o);
    int setsetval(collection* s);  // kinds 5 to 8
    // Sets next only when the cell has none: 1; otherwise 0.
    int setnextto(property_value* n);
    // Sets next unconditionally: 1.
    int changenextto(property_value* n);

    // A new chain copying kind and name of this cell and every later one, in
    // order, with default values; its head.
    property_value* copy_prop(database* db);

    // Database file: name, blank, kind, blank.
    int saveprop(std::ostream* f);
    void display(outputbuffer& b);

private:
    int kind_ = 0;
    odb_long intval_ = 0;
    float realval_ = 0.0f;
    const char* charstringval_ = nullptr;
    object* elem_ = nullptr;
    collection* setval_ = nullptr;
    const char* name_ = nullptr;
    property_value* next_ = nullptr;
};
