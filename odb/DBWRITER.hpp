// The stream save_database writes the database file into.
#pragma once

#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "odb/DBBUDGET.hpp"
#include "odb/ODBDEFS.hpp"

// The text is gathered in memory, so a save that is refused part-way writes
// no file at all; the stream remembers which objects the file lists, so that
// a reference to any other object is written as a reference to no object.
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

    // What reading this file back will cost.
    load_estimate cost;

private:
    std::stringbuf buf_;
    odb_long limit_ = 0;
    std::unordered_set<const object*> saved_;
    std::unordered_set<std::string_view> typenames_;
};
