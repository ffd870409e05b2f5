// Reading the database file: its stream buffer and the tokenizer over it,
// and the conversions of tokens to values.
#pragma once

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <cstring>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "odb/BIGALLOC.hpp"
#include "odb/DBFORMAT.hpp"
#include "odb/ODBDEFS.hpp"
#include "odb/STRTBL.hpp"

namespace dbfile {

// The stream buffer of a file being loaded: the whole file, read in one
// piece, which the reader scans directly. The text stays in place for the
// whole load, so the tokens the reader hands out stay valid.
class file_image : public std::streambuf {
public:
    file_image() = default;
    ~file_image() override { release(); }
    file_image(const file_image&) = delete;
    file_image& operator=(const file_image&) = delete;

    // Reads the file open on fd; false when it cannot be read whole.
    bool read_all(int fd, long long size_hint);

    char* cur() const { return gptr(); }
    char* end() const { return egptr(); }
    void advance(const char* to) { setg(eback(), eback() + (to - eback()), egptr()); }

private:
    // The text, in huge pages when large (BIGALLOC.hpp).
    void release();
    char* text_ = nullptr;
    std::size_t cap_ = 0;
};

// Whitespace as the file knows it, by table.
struct ws_table {
    bool ws[256] = {};
    constexpr ws_table()
    {
        for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) ws[static_cast<unsigned char>(c)] = true;
    }
};
inline constexpr ws_table WS;
inline bool ws_byte(char c) { return WS.ws[static_cast<unsigned char>(c)]; }

// The first whitespace byte in [p, e), or e: eight bytes at a time, where
// only a byte below 0x21 can be whitespace.
inline const char* find_ws(const char* p, const char* e)
{
    constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull;
    while (e - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        // High bit set in the bytes below 0x21, exact up to the first one.
        const std::uint64_t low = (w - ONES * 0x21) & ~w & HIGH;
        if (!low) {
            p += 8;
            continue;
        }
        static_assert(std::endian::native == std::endian::little, "the lowest byte is the first");
        p += __builtin_ctzll(low) / 8;
        if (ws_byte(*p)) return p;
        ++p;  // a control byte inside the token
    }
    while (p < e && !ws_byte(*p)) ++p;
    return p;
}

// Scanning text in place: each moves p on over [p, e).
inline const char* skip_ws(const char* p, const char* e)
{
    while (p < e && ws_byte(*p)) ++p;
    return p;
}
// The next whitespace-separated token; false at the end of the text.
inline bool scan_token(const char*& p, const char* e, std::string_view& out)
{
    const char* b = skip_ws(p, e);
    p = find_ws(b, e);
    out = std::string_view(b, static_cast<std::size_t>(p - b));
    return p != b;
}
// The rest of the current line; its line feed is passed and a carriage
// return before it dropped. False only at the end of the text.
inline bool scan_line(const char*& p, const char* e, std::string_view& out)
{
    if (p == e) return false;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
    const char* stop = nl ? nl : e;
    out = std::string_view(p, static_cast<std::size_t>(stop - p));
    if (stop > p && stop[-1] == '\r') out.remove_suffix(1);
    p = nl ? nl + 1 : e;
    return true;
}

// Reads the file through its stream buffer; everything a reader knows is in
// the buffer's position, so set reading can pick up where the load stands.
// Over a file_image the texts handed out point into the file and stay valid
// for the load; over any other stream they are kept in the reader and valid
// until its next call.
struct reader {
    explicit reader(std::istream* in) : sb(in->rdbuf()), image(dynamic_cast<file_image*>(sb)) {}

    static constexpr int END = std::char_traits<char>::eof();

    int peek() { return sb ? sb->sgetc() : END; }
    int get() { return sb ? sb->sbumpc() : END; }

    void skip_ws()
    {
        if (image) {
            image->advance(dbfile::skip_ws(image->cur(), image->end()));
            return;
        }
        int c;
        while ((c = peek()) != END && is_ws(c)) get();
    }

    // The next whitespace-separated token; false at the end of the file.
    bool token(std::string_view& out)
    {
        if (image) return in_image(scan_token, out);
        own.clear();
        skip_ws();
        int c;
        while ((c = peek()) != END && !is_ws(c)) {
            own.push_back(static_cast<char>(c));
            get();
        }
        out = own;
        return !own.empty();
    }

    // The rest of the current line (as scan_line).
    bool line(std::string_view& out)
    {
        if (image) return in_image(scan_line, out);
        own.clear();
        int c = peek();
        if (c == END) return false;
        while ((c = get()) != END && c != '\n') own.push_back(static_cast<char>(c));
        if (!own.empty() && own.back() == '\r') own.pop_back();
        out = own;
        return true;
    }

    std::streambuf* sb;
    file_image* image;
    std::string own;

private:
    template <class Scan>
    bool in_image(Scan scan, std::string_view& out)
    {
        const char* p = image->cur();
        const bool found = scan(p, image->end(), out);
        image->advance(p);
        return found;
    }
};

// The two object sections, scanned in place into items that say what the
// file holds, in its order; the loader carries them out. A scan checks
// everything that depends on the text alone (tokens, numbers, an identifier
// in range) and ends at the first fault. The sets' elements are read by the
// loader (collection::populatefromfile), which interns and looks up as it
// goes; ahead of it a scanner only finds where a set ends.
struct scan_item {
    enum what_t : std::uint8_t {
        FIRST_SECTION,   // "Objects": the first object section begins
        SECOND_SECTION,  // "Objects": the second begins
        TYPE,            // "Type" and a type's name
        INSTANCE,        // "Instance" and an identifier in range (number)
        INSTANCE_END,    // "/Instance" after an object's values
        VALUE,           // a cell's name, its kind and the value the kind reads
        SECTION_END,     // "/Objects"
        PASSED_OVER,     // a token between records of the second section
        END,             // no section follows: the load is done
        FAULT,           // the file breaks its format here
    };
    what_t what = END;
    bool marked = false;  // a string value in the marked form, text as it stands
    bool crowded = false; // a string value whose line of name and kind holds more
    int kind = 0;
    // An identifier, a long value, a reference, or a set's element kind.
    odb_long number = 0;
    std::string_view name;
    // The token of a float; the text of a string value (the marked form
    // escaped, the plain form up to its first NUL); for a set, empty at the
    // first byte after its "{".
    std::string_view text;
    const char* set_end = nullptr;  // past the set's closing "}", where known
    stringtable::text_key key;       // of a plain string value's text
};

class section_scanner {
public:
    // The scan of [p, e), which follows the type section; identifiers in
    // range are below ids. A scanner that skips sets finds where each ends;
    // one that does not stops after each set until resumed.
    section_scanner(const char* p, const char* e, odb_long ids, bool skip_sets)
        : p_(p), e_(e), ids_(ids), skip_sets_(skip_sets)
    {
    }

    // Up to n items; none once the scan has ended (after END, FAULT, the
    // second section's end) or waits to be resumed after a set.
    std::size_t fill(scan_item* out, std::size_t n);
    // Goes on from p, where a set read by the loader ended, among the values
    // of an object.
    void resume(const char* p)
    {
        p_ = p;
        state_ = VALUES;
    }

private:
    enum state_t { START, FIRST, FIRST_CLOSE, BETWEEN, SECOND, VALUES, WAIT, OVER };
    // The next item: false when there is none (yet).
    bool next(scan_item& it);
    bool value(scan_item& it);
    bool fault(scan_item& it)
    {
        it.what = scan_item::FAULT;
        state_ = OVER;
        return true;
    }
    bool number(odb_long& out);
    // Past the set whose "{" ended before p, as populatefromfile reads it;
    // null when that read would fail.
    const char* skip_set(const char* p, int kind, int depth) const;

    const char* p_;
    const char* e_;
    odb_long ids_;
    bool skip_sets_;
    state_t state_ = START;
};

// Files of at least this many bytes are scanned ahead by a thread of their
// own while the loader carries out the items (tests move the bound), where
// this process may use more than one CPU: on one, the thread only takes
// turns with the loader. Below some 16 MiB (8,000 macros of ten events)
// waking the thread and waiting for its blocks can cost more than it saves
// (bench/thread_bench.cpp).
extern long long scan_ahead_from;
bool scans_ahead(long long filesize);

// Where the loader takes its items from: a scanner running ahead in a thread
// of its own, or the same scanner run in turn with the loader. Either way
// the items are the same, so the load does not depend on the threads'
// timing. The thread reads the file's text and writes only the items.
class item_source {
public:
    item_source(const char* p, const char* e, odb_long ids, bool ahead);
    ~item_source();
    item_source(const item_source&) = delete;
    item_source& operator=(const item_source&) = delete;

    // The next items in file order (at least one while the scan goes on);
    // valid until the next call.
    std::pair<const scan_item*, std::size_t> next();
    // The loader read a set and ended at p: unless that is where the scan
    // ahead went on (the skip and the read agree), the items from p on are
    // scanned anew in turn.
    bool resume(const scan_item& set, const char* p);

private:
    static constexpr std::size_t ITEMS = 256;  // in a block
    static constexpr std::size_t BLOCKS = 16;  // in the ring a thread fills
    struct block {
        scan_item items[ITEMS];
        std::size_t n = 0;
    };
    void run_ahead();
    void stop();

    section_scanner in_turn_;
    block own_;
    // Scanning ahead: blocks filled and blocks handed back, counted from the
    // start; the thread waits while all are full, the loader while none is.
    struct ahead;
    std::unique_ptr<ahead> ahead_;
};

// A value's text with its escapes undone (see the marked form above).
std::string unescape(std::string_view s);
// A token as a number, in the "C" locale; false if it is not one entirely.
bool parse_long(std::string_view t, odb_long& out);
bool parse_int(std::string_view t, int& out);
bool parse_float(database* db, std::string_view t, float& out);
// A text as a C string reads it: up to its first NUL.
inline std::string_view up_to_nul(std::string_view t) { return t.substr(0, t.find('\0')); }

}  // namespace dbfile
