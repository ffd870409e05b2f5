// The load table: while a file is read, the object made for every identifier
// the file gave an object, keyed by that saved identifier.
#pragma once

#include <unordered_map>
#include <vector>

#include "odb/ODBDEFS.hpp"

// Identifiers from 0 to n - 1 (n is the file's next identifier) are valid;
// the table holds only what the file actually lists, whatever n says. A
// file's identifiers are dense as a rule: the table is then an array of n
// entries; an n far beyond what the file can list (an array larger than the
// file) gets a map of the identifiers actually listed.
class load_table {
public:
    load_table(odb_long n, long long filesize) : n_(n)
    {
        if (n > 0 && n <= filesize / static_cast<long long>(sizeof(object*))) dense_.assign(static_cast<std::size_t>(n), nullptr);
    }

    odb_long size() const { return n_; }
    bool in_range(odb_long id) const { return id >= 0 && id < n_; }
    // Records o under id, one in range (a later record under the same id
    // replaces it).
    void record(odb_long id, object* o)
    {
        if (!dense_.empty())
            dense_[static_cast<std::size_t>(id)] = o;
        else
            sparse_[id] = o;
    }
    // The object recorded under id (in range), or null.
    object* lookup(odb_long id) const
    {
        if (!dense_.empty()) return dense_[static_cast<std::size_t>(id)];
        auto it = sparse_.find(id);
        return it == sparse_.end() ? nullptr : it->second;
    }

private:
    odb_long n_;
    std::vector<object*> dense_;
    std::unordered_map<odb_long, object*> sparse_;
};
