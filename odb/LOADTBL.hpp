// The load table: while a file is read, the object made for every identifier
// the file gave an object, keyed by that saved identifier.
#pragma once

#include <unordered_map>

#include "odb/ODBDEFS.hpp"

// Identifiers from 0 to n - 1 (n is the file's next identifier) are valid;
// the map holds only what the file actually lists, whatever n says.
class load_table {
public:
    explicit load_table(odb_long n) : n_(n) {}

    odb_long size() const { return n_; }
    bool in_range(odb_long id) const { return id >= 0 && id < n_; }
    // Records o under id (a later record under the same id replaces it).
    void record(odb_long id, object* o) { map_[id] = o; }
    // The object recorded under id, or null.
    object* lookup(odb_long id) const
    {
        auto it = map_.find(id);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    odb_long n_;
    std::unordered_map<odb_long, object*> map_;
};
