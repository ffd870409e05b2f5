// The database file: the load table that maps saved identifiers to the
// objects a load makes, and the stream a save writes into.
#pragma once

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "odb/ODBDEFS.hpp"

// While a file is read: the object made for every identifier the file gave
// an object, keyed by that saved identifier. Identifiers from 0 to n - 1 (n
// is the file's next identifier) are valid; the map holds only what the file
// actually lists, whatever n says.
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

// The stream save_database writes into. The text is gathered in memory, so a
// save that is refused part-way writes no file at all; the stream remembers
// which objects the file lists, so that a reference to any other object is
// written as a reference to no object.
class dbfile_writer : public std::ostream {
public:
    dbfile_writer();

    // Identifiers the file may hold: 0 to the header's next identifier - 1.
    void set_limit(odb_long next) { limit_ = next; }
    bool in_limit(odb_long id) const { return id >= 0 && id < limit_; }

    void note_saved(const object* o) { saved_.insert(o); }
    bool is_saved(const object* o) const { return saved_.count(o) != 0; }
    // Marks the save as refused: nothing more is written, no file is made.
    void refuse() { setstate(std::ios::failbit); }
    // Type names met so far (a name written twice could not be read back).
    bool add_typename(std::string_view name) { return typenames_.insert(name).second; }

    std::string_view text() const { return buf_.view(); }

private:
    std::stringbuf buf_;
    odb_long limit_ = 0;
    std::unordered_set<const object*> saved_;
    std::unordered_set<std::string_view> typenames_;
};
