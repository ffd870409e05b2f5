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

#include "odb/DBFORMAT.hpp"
#include "odb/ODBDEFS.hpp"

namespace dbfile {

// The stream buffer of a file being loaded: the whole file, read in one
// piece, which the reader scans directly. The text stays in place for the
// whole load, so the tokens the reader hands out stay valid.
class file_image : public std::streambuf {
public:
    // Reads the file open on fd; false when it cannot be read whole.
    bool read_all(int fd, long long size_hint);

    char* cur() const { return gptr(); }
    char* end() const { return egptr(); }
    void advance(const char* to) { setg(eback(), eback() + (to - eback()), egptr()); }

private:
    std::unique_ptr<char[]> text_;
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
            const char* p = image->cur();
            const char* e = image->end();
            while (p < e && ws_byte(*p)) ++p;
            image->advance(p);
            return;
        }
        int c;
        while ((c = peek()) != END && is_ws(c)) get();
    }

    // The next whitespace-separated token; false at the end of the file.
    bool token(std::string_view& out)
    {
        if (image) {
            const char* p = image->cur();
            const char* e = image->end();
            while (p < e && ws_byte(*p)) ++p;
            const char* b = p;
            p = find_ws(p, e);
            image->advance(p);
            out = std::string_view(b, static_cast<std::size_t>(p - b));
            return p != b;
        }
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

    // The rest of the current line; its line feed is consumed and a carriage
    // return before it dropped. False only at the end of the file.
    bool line(std::string_view& out)
    {
        if (image) {
            char* b = image->cur();
            char* e = image->end();
            if (b == e) return false;
            char* nl = static_cast<char*>(std::memchr(b, '\n', static_cast<std::size_t>(e - b)));
            char* stop = nl ? nl : e;
            image->advance(nl ? nl + 1 : e);
            if (stop > b && stop[-1] == '\r') --stop;
            out = std::string_view(b, static_cast<std::size_t>(stop - b));
            return true;
        }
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
