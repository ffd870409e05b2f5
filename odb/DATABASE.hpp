// The object database as its users see it: types under the root "Usertypes",
// their objects, interned strings, the identifier counter and a validator.
// Operations answer with small return codes or null pointers; nothing throws.
#pragma once

#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "odb/BIGALLOC.hpp"
#include "odb/ODBDEFS.hpp"
#include "odb/ODBSET.hpp"
#include "odb/OBJECT.hpp"
#include "odb/PROPVAL.hpp"
#include "odb/Q_STREAM.hpp"
#include "odb/STRTBL.hpp"
#include "odb/TABLE.hpp"
#include "odb/TYPE.hpp"
#include "odb/VALID.hpp"

class database {
public:
    database();
    explicit database(const char* name);
    ~database();
    database(const database&) = delete;
    database& operator=(const database&) = delete;

    // Construction, naming and strings.
    odb_long generate_oid();
    int initialize();
    const char* set_name(const char* name);
    const char* get_dbname();
    int set_tablesize(int n);  // n < 1 is refused: the size stays, the answer is the size
    int get_tablesize() const { return tablesize_; }
    type* get_usertypes() { return &usertypes_; }
    const char* getstring(const char* s);
    // The same for a text that need not end in NUL (it holds none).
    const char* getstring(std::string_view s);
    // The string table itself (the file reader fills it in batches).
    stringtable& strings() { return *strtbl_; }
    // The identifier cell's name, interned.
    const char* oidname() const { return oidname_; }

    // Types.
    type* create_type(const char* name);
    type* create_type(const char* name, const char* supername);
    type* gettypenamed(const char* name);
    int delete_type(const char* name);
    const char* getsupertype(const char* name);
    const char* getsubtypes(const char* name);
    const char* getsubtype(const char* name);
    const char* getallsubtypes();
    const char* getnextsubtype();

    // Properties and indexes.
    int add_property(const char* type, const char* prop, int datatype);
    int getpropertytype(const char* type, const char* prop);
    const char* getfirstprop(const char* type);
    const char* getnextprop(const char* type);
    int delete_property(const char* type, const char* prop);
    int create_index(const char* type, const char* prop);
    int drop_index(const char* type, const char* prop);

    // Objects and their values.
    object* create_instance(const char* type);
    object* getobjectwithoid(const char* type, odb_long oid);
    int delete_object(object* o);
    int setproperty_value(object* o, const char* prop, odb_long v);
    int setproperty_value(object* o, const char* prop, float v);
    int setproperty_value(object* o, const char* prop, const char* v);
    int setproperty_value(object* o, const char* prop, object* v);
    int setproperty_value(object* o, const char* prop, collection* v);
    int getproperty_value(object* o, const char* prop, odb_long* out);
    int getproperty_value(object* o, const char* prop, float* out);
    int getproperty_value(object* o, const char* prop, const char** out);
    int getproperty_value(object* o, const char* prop, object** out);
    int getproperty_value(object* o, const char* prop, collection** out);

    // Sets.
    collection* create_collection(int datatype);
    int collection_insert(collection* s, odb_long v);
    int collection_insert(collection* s, float v);
    int collection_insert(collection* s, const char* v);
    int collection_insert(collection* s, object* v);
    int collection_insert(collection* s, collection* v);
    int delelete_collection(collection* s);

    // Streams.
    query_stream* open_stream(const char* type);
    query_stream* open_stream(const char* type, const char* prop, const char* op, odb_long v);
    query_stream* open_stream(const char* type, const char* prop, const char* op, float v);
    query_stream* open_stream(const char* type, const char* prop, const char* value);
    query_stream* open_stream(const char* type, const char* prop, object* value);
    object* get(query_stream* s);
    int close_stream(query_stream* s);
    int reset_stream(query_stream* s);
    query_stream* select(query_stream* in, const char* prop, const char* op, odb_long v);
    query_stream* select(query_stream* in, const char* prop, const char* op, float v);
    query_stream* select(query_stream* in, const char* prop, const char* value);
    query_stream* select(query_stream* in, const char* prop, object* value);
    query_stream* semi_join(query_stream* left, const char* lprop, query_stream* right, const char* rprop);

    // Database file. A save writes beside the file and replaces it only once
    // the new file is complete (SAFEFILE.hpp). When it answers 0, errno
    // tells why: 0 when the database cannot be written as a file, ENOMEM when
    // memory ran out, else the cause the file system gave. A load that runs
    // out of memory answers -1 with errno ENOMEM.
    int save_database(const char* path);
    int load_database(const char* path);
    int operator>>(const char* path) { return save_database(path); }
    int operator<<(const char* path) { return load_database(path); }
    // The identifier the next type or object will get (the file's header).
    odb_long get_nextoid() const { return nextoid_; }
    // How many of the file's two object sections the last load read through
    // to their closing "/Objects": a load that answers 1 may have met none
    // (a file that ends after its schema) or only the first.
    int get_sectionsread() const { return sectionsread_; }
    void set_sectionsread(int n) { sectionsread_ = n; }
    // How many things the last load read in its object sections that a save
    // never writes, though the reader takes them: a second record for one
    // identifier (in either section), a record under the "Type" line of
    // another type than its object's, a value for a cell that the record
    // gave one already, a value for a property the object lacks, for its
    // identifier cell or of another kind than its cell, a string value whose
    // line of name and kind holds more, and a token passed over between
    // records. A save writes such values only for objects given cells of
    // their own (object::add_newproperty) and for types given one property
    // name twice, whose second cell the reader cannot tell from the first.
    long long get_strayvalues() const { return strayvalues_; }
    void set_strayvalues(long long n) { strayvalues_ = n; }

    // Validation of literals.
    int validate(const char* text, odb_long& out);
    int validate(const char* text, float& out);
    int validate(char* text);
    int validate(const char* text, collection* s);

    int display(outputbuffer& b);

    // Storage: everything the database makes lives until it is destroyed.
    odb_arena* arena() { return &arena_; }
    template <class T, class... A>
    T* make(A&&... args) { return odb_make<T>(&arena_, std::forward<A>(args)...); }
    // Hash tables own lookup structures outside the arena, so the database
    // keeps them in a list of its own and frees them with itself.
    table* new_table(int size);

private:
    big_block_resource blocks_;
    std::pmr::monotonic_buffer_resource arena_{&blocks_};  // everything below uses it
    std::vector<std::unique_ptr<table>> tables_;
    const char* dbname_ = nullptr;
    odb_long nextoid_ = 1;
    int tablesize_ = 10;
    int sectionsread_ = 0;
    long long strayvalues_ = 0;
    type usertypes_;
    std::unique_ptr<stringtable> strtbl_;
    const char* oidname_ = nullptr;
    validation validator_;
};
