// A stream over the objects of a type and all its subtypes, optionally
// filtered on one property. It reads the live tables and copies nothing.
#pragma once

#include "odb/ODBDEFS.hpp"

class query_stream {
public:
    // Bucket and scan markers.
    static constexpr int NOT_BEGUN = -1;
    static constexpr int EXHAUSTED = -2;
    static constexpr int FULL_SCAN = -3;
    static constexpr int ONE_BUCKET = -4;

    query_stream() = default;
    virtual ~query_stream() = default;
    query_stream(const query_stream&) = delete;
    query_stream& operator=(const query_stream&) = delete;

    // Sets the stream up over t and opens its first scan (unfiltered, and the
    // five filtered variants). The string and operator are interned. Used by
    // type::open and by the database's own walks on a stream of their own.
    void begin(type* t);
    void begin(type* t, const char* prop, const char* op, odb_long value);
    void begin(type* t, const char* prop, const char* op, float value);
    void begin(type* t, const char* prop, const char* value);
    void begin(type* t, const char* prop, object* value);
    void begin(type* t, const char* prop, collection* value);

    virtual object* get();
    virtual void close();
    virtual int reset();

    object* getint(odb_long value);
    object* getreal(float value);
    object* getcharstring(const char* value);
    object* getobj(object* value);
    object* getset();

    int move_to_next_extent(type* t);
    int move_to_next_extent(odb_long value, type* t);
    int move_to_next_extent(float value, type* t);
    int move_to_next_extent(const char* value, type* t);
    int move_to_next_extent(object* value, type* t);
    int move_to_next_extent(collection* value, type* t);

    int eval_op(const char* op, odb_long propval, odb_long value);
    int eval_op(const char* op, float propval, float value);
    int evalsetexpr(collection* set);
    int eval(collection* s, odb_long v);
    int eval(collection* s, float v);
    int eval(collection* s, const char* v);
    int eval(collection* s, object* v);
    int eval(collection* s, collection* v);

    query_stream* open_select_stream(const char* prop, const char* op, odb_long value);
    query_stream* open_select_stream(const char* prop, const char* op, float value);
    query_stream* open_select_stream(const char* prop, const char* value);
    query_stream* open_select_stream(const char* prop, object* value);
    query_stream* open_select_stream(const char* prop, collection* value);
    query_stream* open_sj_stream(const char* lprop, query_stream* right, const char* rprop);

    void display(outputbuffer& b);

    // Accessors: every set_ answers 1, but set_currbuck, which answers the bucket.
    int set_currbuck(int b) { currbuck_ = b; return b; }
    int get_currbuck() const { return currbuck_; }
    int set_scantype(int s) { scantype_ = s; return 1; }
    int get_scantype() const { return scantype_; }
    int set_currlst(linked_list* l) { currlst_ = l; return 1; }
    linked_list* get_currlst() const { return currlst_; }
    int set_currtype(type* t) { currtype_ = t; return 1; }
    type* get_currtype() const { return currtype_; }
    int set_table(table* t) { table_ = t; return 1; }
    table* get_table() const { return table_; }
    int set_extentstart(typestp* n) { extentstart_ = n; extentpos_ = n; return 1; }
    int set_extentend(typestp* n) { extentend_ = n; return 1; }
    int set_currobj(object* o) { currobj_ = o; return 1; }
    object* get_currobj() const { return currobj_; }
    int set_datatype(int k) { datatype_ = k; return 1; }
    int get_datatype() const { return datatype_; }
    int set_prop(const char* p);  // interned through the current type's database
    const char* get_prop() const { return prop_; }
    int set_intval(odb_long v) { intval_ = v; return 1; }
    odb_long get_intval() const { return intval_; }
    int set_realval(float v) { realval_ = v; return 1; }
    float get_realval() const { return realval_; }
    int set_charstringval(const char* s);  // interned
    const char* get_charstringval() const { return charstringval_; }
    int set_objval(object* o) { objval_ = o; return 1; }
    object* get_objval() const { return objval_; }
    int set_setval(collection* s) { setval_ = s; return 1; }
    collection* get_setval() const { return setval_; }
    int set_operator(const char* op) { op_ = op; return 1; }
    const char* get_operator() const { return op_; }

protected:
    // Fields back to those of a new stream, over t and its range.
    void start(type* t);
    // start, then the property (interned) and its kind; false without a type.
    bool start_filtered(type* t, const char* prop);
    // The next object of the open scan, or null when there is none.
    object* scan();
    // Moves the range position one node on; false at the range end (the
    // current type's tail as it is now) and at the end of the chain (a chain
    // relinked under the stream ends there).
    bool advance();
    // advance, then the scan of the type there: one bucket of its index on
    // the property for value when indexed and it has one, else its extent.
    template <class V>
    int move_on(bool indexed, V value);
    // The type's extent table in full, or no scan when it has none.
    void open_extent(type* t);
    // One bucket of the index idx, or the extent of t in full without one.
    template <class V>
    void open_index_or_extent(type* t, table* idx, V value);
    // The read loop of the filtered gets: test passes a cell, move opens the
    // next type's scan (0 at the end of the range).
    template <class Test, class Move>
    object* filtered(Test test, Move move);

    int currbuck_ = 0;
    int scantype_ = 0;
    linked_list* currlst_ = nullptr;
    type* currtype_ = nullptr;
    table* table_ = nullptr;
    typestp* extentstart_ = nullptr;
    typestp* extentend_ = nullptr;
    typestp* extentpos_ = nullptr;
    object* currobj_ = nullptr;
    int datatype_ = 0;
    const char* prop_ = nullptr;
    odb_long intval_ = 0;
    float realval_ = 0.0f;
    const char* charstringval_ = nullptr;
    object* objval_ = nullptr;
    collection* setval_ = nullptr;
    const char* op_ = nullptr;
};
