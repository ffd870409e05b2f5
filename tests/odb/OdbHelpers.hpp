// Small helpers shared by the object database tests.
#pragma once

#include <string>
#include <vector>

#include "odb/DATABASE.hpp"

// Reads a stream to its end through the database.
inline std::vector<object*> drain(database& db, query_stream* s)
{
    std::vector<object*> out;
    while (object* o = db.get(s)) {
        out.push_back(o);
        if (out.size() > 10000)
            break;  // a stream that never ends
    }
    return out;
}

inline std::vector<odb_long> oids(const std::vector<object*>& objs)
{
    std::vector<odb_long> out;
    for (object* o : objs)
        out.push_back(o->oid());
    return out;
}

// The objects of a type (and its subtypes) in stream order.
inline std::vector<object*> in_order(database& db, const char* type)
{
    return drain(db, db.open_stream(type));
}

inline odb_long long_of(database& db, object* o, const char* prop)
{
    odb_long v = -999;
    db.getproperty_value(o, prop, &v);
    return v;
}

// The names of an object's cells, in chain order.
inline std::vector<std::string> cells(const object* o)
{
    std::vector<std::string> out;
    for (property_value* p = o->getprops(); p; p = p->nextproperty())
        out.emplace_back(p->getname());
    return out;
}
