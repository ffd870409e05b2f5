// The stream save_database writes the database file into.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "odb/DBBUDGET.hpp"
#include "odb/FLATMAP.hpp"
#include "odb/ODBDEFS.hpp"

// A growing text that leaves its free room as it is (no filling with
// zeros): appended to piece by piece, emptied and filled again.
class text_buffer {
public:
    text_buffer() = default;
    text_buffer(const text_buffer&) = delete;
    text_buffer& operator=(const text_buffer&) = delete;

    // Room for n more characters at the end; commit(k) keeps k of them.
    char* room(std::size_t n)
    {
        if (cap_ - size_ < n) grow(n);
        return p_.get() + size_;
    }
    void commit(std::size_t n) { size_ += n; }
    void append(const char* s, std::size_t n)
    {
        std::memcpy(room(n), s, n);
        size_ += n;
    }
    void append(std::string_view s) { append(s.data(), s.size()); }

    std::string_view view() const { return {p_.get(), size_}; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

private:
    void grow(std::size_t n);

    std::unique_ptr<char[]> p_;
    std::size_t size_ = 0;
    std::size_t cap_ = 0;
};

// A set of addresses in one array kept at most half full, made to its size
// at once when the size is known.
class address_set {
public:
    // Room for n addresses in all without growing.
    void reserve(std::size_t n);
    void insert(const void* p)
    {
        if ((used_ + 1) * 2 > slots_.size()) reserve(used_ + 1);
        std::size_t i = place(p);
        if (!slots_[i]) {
            slots_[i] = p;
            ++used_;
        }
    }
    bool contains(const void* p) const { return !slots_.empty() && slots_[place(p)] == p; }
    // Asks for the memory where p goes, ahead of its insert.
    void prefetch(const void* p) const
    {
        if (!slots_.empty()) __builtin_prefetch(&slots_[address_hash{}(p) & (slots_.size() - 1)]);
    }

private:
    // The slot that holds p, or the free slot where it would go.
    std::size_t place(const void* p) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = address_hash{}(p) & mask;
        while (slots_[i] && slots_[i] != p) i = (i + 1) & mask;
        return i;
    }

    std::vector<const void*> slots_;
    std::size_t used_ = 0;
};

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

    // The objects the file lists, noted before any record is written; from
    // then on only read (by several threads at once).
    void expect_saved(std::size_t n) { saved_.reserve(n); }
    void note_saved(const object* o) { saved_.insert(o); }
    bool is_saved(const object* o) const { return saved_.contains(o); }
    void prefetch_saved(const object* o) const { saved_.prefetch(o); }
    // Marks the save as refused: nothing more is written, no file is made.
    void refuse() { setstate(std::ios::failbit); }
    // Type names met so far (a name written twice could not be read back).
    bool add_typename(std::string_view name) { return typenames_.insert(name).second; }

    text_buffer& buffer() { return text_; }
    // The text not yet handed to the sink.
    std::string_view text() const { return text_.view(); }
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
    // Hands on the text gathered so far, then a block made elsewhere.
    void pass_on(std::string_view block);
    static constexpr std::size_t BLOCK = std::size_t{1} << 20;

    // What the writer found about a property name lately, kept by its
    // address (names are interned, and never change): null when it was not
    // looked at lately, else the writer's own record of it.
    struct name_note {
        const char* name = nullptr;
        std::size_t length = 0;
        bool skip = false;  // the identifier cell, which the file leaves out
    };

    // What one run of object records keeps while it is made: names seen,
    // the measured sets, and what reading the records back will cost. The
    // writer has one for its own text; each thread that makes records has
    // its own.
    struct record_state {
        explicit record_state(const load_estimate& e) : cost(e) {}
        name_note& note_of(const char* name)
        {
            return notes[(reinterpret_cast<std::uintptr_t>(name) >> 3) % NOTES];
        }
        static constexpr std::size_t NOTES = 64;
        name_note notes[NOTES];
        // The text of the elements of every set node measured (see
        // DBWRITER.cpp).
        flat_map<const collection*, long long, address_hash> set_elements;
        load_estimate::records cost;
    };

    // What reading this file back will cost.
    load_estimate cost;
    record_state own{cost};

    // The text of the set values written so far, by every thread.
    std::atomic<long long> set_text{0};

    // From how many objects on the object sections are made by
    // several threads (at most max_threads, counting the one saving, and no
    // more than the CPUs this process may use), in runs of run_objects
    // objects. The file is the same either way. Below about 30,000 objects
    // (some 3,000 macros of ten events) starting and waking the threads
    // costs more than they save (bench/thread_bench.cpp).
    static inline std::size_t parallel_from = 32768;
    static inline unsigned max_threads = 8;
    static inline std::size_t run_objects = 2048;
    // How many threads make the object sections of a file of that many
    // objects: 1 below parallel_from or where only one CPU may be used.
    static unsigned threads_for(std::size_t objects);

private:
    class appender : public std::streambuf {
    public:
        explicit appender(text_buffer* s) : s_(s) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* p, std::streamsize n) override;

    private:
        text_buffer* s_;
    };

    text_buffer text_;
    appender buf_{&text_};
    std::function<void(std::string_view)> sink_;
    long long spilled_ = 0;
    odb_long limit_ = 0;
    address_set saved_;
    std::unordered_set<std::string_view> typenames_;
};
