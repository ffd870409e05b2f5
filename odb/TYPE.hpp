// A type: a named class of objects with its schema (a chain of property
// cells), its extent, its indexes and its place in the type tree and in the
// extent chain that keeps every subtree contiguous.
#pragma once

#include "odb/OBJECT.hpp"
#include "odb/ODBDEFS.hpp"

struct typestp {
    type* ptype = nullptr;
    typestp* next = nullptr;
};

struct indextp {
    char name[20] = {};
    table* tbl = nullptr;
    indextp* next = nullptr;
};

class type : public object {
public:
    static constexpr int NAMELEN = 19;

    type();  // the root type "Usertypes"
    type(const char* name, type* super, database* db);
    type(const char* name, database* db);  // under the root, empty schema
    type(const type&) = delete;
    type& operator=(const type&) = delete;

    typestp* makenewtypestp(typestp* next, type* t);
    int set_belongsto(database* db);
    database* getdb() const { return belongsto_; }
    const char* getname() const { return name_; }
    type* getsupertype() const { return supertype_ ? supertype_->ptype : nullptr; }
    table* getextent() const { return extent_; }
    int gettablesize() const { return tablesize_; }
    indextp* getindexes() const { return indexes_; }
    typestp* getsubtypelist() const { return subtypes_; }
    property_value* getfirstinherited() const { return firstinherited_; }
    typestp* getextentnode() const { return extentnode_; }
    typestp* getextenttail() const { return extenttail_; }

    // This type or the first type below it (depth first, newest child first)
    // whose name equals `name` over at most 20 characters.
    type* gettypenamed(const char* name);

    // Tree and extent chain.
    int addsubtype(type* child, typestp* childnode);
    int extend_extent(typestp* n);
    int readdsubtype(typestp* n);
    void rebuild_extentlist();
    void remove_subtype(type* t);
    void delete_type();  // with subtypes and instances; never the root

    // Name iterators (one cursor per kind of walk).
    const char* getallsubtypes();
    const char* getnextsubtype();
    const char* getsubtypes();
    const char* getsubtype();
    const char* getfirstprop();
    const char* getnextprop();

    // Properties, instances and indexes.
    type* add_property(int datatype, const char* name);
    type* add_inheritedproperty(int datatype, const char* name);
    object* create_instance();
    property_value* get_noninherited_propertynamed(const char* name);
    void delete_inherited_props(const char* name);
    table* getindexnamed(const char* name);
    indextp* makenewindex(const char* name);
    indextp* populateindex(const char* name, indextp* idx);
    int build_index(const char* name);
    int insertintoallindex(object* o);
    int drop_index(const char* name);
    int deleteobject(object* o);
    int remove_all_references_to(object* o);

    // Streams over this type and its subtypes (new, owned by the database).
    query_stream* open();
    query_stream* open(const char* prop, const char* op, odb_long value);
    query_stream* open(const char* prop, const char* op, float value);
    query_stream* open(const char* prop, const char* value);
    query_stream* open(const char* prop, object* value);
    query_stream* open(const char* prop, collection* value);

    // An identifier text: the object with it among this type's and its
    // subtypes' instances is stored through out (an object**).
    int validate(const char* text, void* out);

    // Database file.
    int savetypes(std::ostream* f);
    int saveobjects(std::ostream* f, int values);

    void display(outputbuffer& b);
    void displayname(outputbuffer& b);
    void displayextent(outputbuffer& b);

private:
    int tablesize_ = 0;
    char name_[20] = {};
    table* extent_ = nullptr;
    indextp* indexes_ = nullptr;
    typestp* supertype_ = nullptr;
    typestp* subtypes_ = nullptr;
    database* belongsto_ = nullptr;
    property_value* firstinherited_ = nullptr;
    typestp ownnode_;  // this type's node in the extent chain
    typestp* extentnode_ = nullptr;
    typestp* extenttail_ = nullptr;
    typestp* allcursor_ = nullptr;
    bool allended_ = true;
    typestp* subcursor_ = nullptr;
    property_value* propcursor_ = nullptr;
};
