// The stream save_database writes the database file into.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <unordered_set>

#include "odb/DBBUDGET.hpp"
#include "odb/FLATMAP.hpp"
#include "odb/ODBDEFS.hpp"

// The text is gathered in memory, so a save that is refused part-way writes
// no file at all; the stream remembers which objects the file lists, so that
// a reference to any other object is written as a reference to no object.
// The writer appends to its text directly; other code may write to it as to
// any stream.
class dbfile_writer : public std::ostream {
public:
    dbfile_writer();
    dbfile_writer(const dbfile_writer&) = delete;
    dbfile_writer& operator=(const dbfile_writer&) = delete;

    // Identifiers the file may hold: 0 to the header's next identifier - 1.
    void set_limit(odb_long next) { limit_ = next; }
    bool in_limit(odb_long id) const { return id >= 0 && id < limit_; }

    void note_saved(const object* o) { saved_.emplace(o, true); }
    bool is_saved(const object* o) const { return saved_.find(o) != nullptr; }
    // Marks the save as refused: nothing more is written, no file is made.
    void refuse() { setstate(std::ios::failbit); }
    // Type names met so far (a name written twice could not be read back).
    bool add_typename(std::string_view name) { return typenames_.insert(name).second; }

    std::string& buffer() { return text_; }
    // The text not yet handed to the sink.
    std::string_view text() const { return text_; }
    // Bytes written so far, handed on or not.
    long long written() const { return spilled_ + static_cast<long long>(text_.size()); }

    // Where the text goes, in blocks, as the save proceeds; without a sink
    // it is kept whole.
    void set_sink(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }
    // Hands the text gathered so far on once it fills a block, or always.
    void spill_block()
    {
        if (sink_ && text_.size() >= BLOCK) spill();
    }
    void spill();
    static constexpr std::size_t BLOCK = std::size_t{1} << 20;

    // What the writer found about a property name lately, kept by its
    // address (names are interned, and never change): null when it was not
    // looked at lately, else the writer's own record of it.
    struct name_note {
        const char* name = nullptr;
        bool skip = false;  // the identifier cell, which the file leaves out
    };
    name_note& note_of(const char* name)
    {
        return notes_[(reinterpret_cast<std::uintptr_t>(name) >> 3) % NOTES];
    }

    // What reading this file back will cost.
    load_estimate cost;

    // The text of the set values written so far, and of every set node met,
    // counted once per node however often a set is held (see DBWRITER.cpp).
    long long set_text = 0;
    flat_map<const collection*, long long, address_hash> set_elements;

private:
    class appender : public std::streambuf {
    public:
        explicit appender(std::string* s) : s_(s) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* p, std::streamsize n) override;

    private:
        std::string* s_;
    };

    std::string text_;
    appender buf_{&text_};
    std::function<void(std::string_view)> sink_;
    long long spilled_ = 0;
    odb_long limit_ = 0;
    flat_map<const object*, bool, address_hash> saved_;
    std::unordered_set<std::string_view> typenames_;
    static constexpr std::size_t NOTES = 64;
    name_note notes_[NOTES];
};
