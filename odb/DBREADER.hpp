// Reading the database file: its stream buffer and the tokenizer over it,
// and the conversions of tokens to values.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

#include "odb/DBFORMAT.hpp"
#include "odb/ODBDEFS.hpp"

namespace dbfile {

// The stream buffer of a file being loaded: a plain read buffer whose
// unread part the reader may scan directly.
class scan_buf : public std::streambuf {
public:
    explicit scan_buf(int fd) : fd_(fd) {}
    ~scan_buf() override
    {
        if (fd_ >= 0) ::close(fd_);
    }
    scan_buf(const scan_buf&) = delete;
    scan_buf& operator=(const scan_buf&) = delete;

    const char* cur() const { return gptr(); }
    const char* end() const { return egptr(); }
    void advance(const char* to) { gbump(static_cast<int>(to - gptr())); }
    // Refills an exhausted buffer; false at the end of the file.
    bool more() { return underflow() != traits_type::eof(); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t n;
        do n = ::read(fd_, buf_, sizeof buf_);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return traits_type::eof();  // end, or a file that cannot be read
        setg(buf_, buf_, buf_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd_;
    char buf_[1 << 16];
};

// Reads the file through its stream buffer; everything a reader knows is in
// the buffer's position, so set reading can pick up where the load stands.
struct reader {
    explicit reader(std::istream* in) : sb(in->rdbuf()), scan(dynamic_cast<scan_buf*>(sb)) {}

    static constexpr int END = std::char_traits<char>::eof();

    int peek() { return sb ? sb->sgetc() : END; }
    int get() { return sb ? sb->sbumpc() : END; }

    void skip_ws()
    {
        if (scan) {
            do {
                const char* p = scan->cur();
                while (p < scan->end() && is_ws(static_cast<unsigned char>(*p))) ++p;
                scan->advance(p);
                if (p < scan->end()) return;
            } while (scan->more());
            return;
        }
        int c;
        while ((c = peek()) != END && is_ws(c)) get();
    }

    // The next whitespace-separated token; false at the end of the file.
    bool token(std::string& out)
    {
        out.clear();
        skip_ws();
        if (scan) {
            do {
                const char* b = scan->cur();
                const char* p = b;
                while (p < scan->end() && !is_ws(static_cast<unsigned char>(*p))) ++p;
                out.append(b, p);
                scan->advance(p);
                if (p < scan->end()) break;
            } while (scan->more());
            return !out.empty();
        }
        int c;
        while ((c = peek()) != END && !is_ws(c)) {
            out.push_back(static_cast<char>(c));
            get();
        }
        return !out.empty();
    }

    // The rest of the current line; its line feed is consumed and a carriage
    // return before it dropped. False only at the end of the file.
    bool line(std::string& out)
    {
        out.clear();
        int c = peek();
        if (c == END) return false;
        if (scan) {
            do {
                const char* b = scan->cur();
                const char* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<std::size_t>(scan->end() - b)));
                out.append(b, nl ? nl : scan->end());
                scan->advance(nl ? nl + 1 : scan->end());
                if (nl) break;
            } while (scan->more());
        } else {
            while ((c = get()) != END && c != '\n') out.push_back(static_cast<char>(c));
        }
        if (!out.empty() && out.back() == '\r') out.pop_back();
        return true;
    }

    std::streambuf* sb;
    scan_buf* scan;
};

// A value's text with its escapes undone (see the marked form above).
std::string unescape(std::string_view s);
// A token as a number, in the "C" locale; false if it is not one entirely.
bool parse_long(const std::string& t, odb_long& out);
bool parse_int(const std::string& t, int& out);
bool parse_float(database* db, const std::string& t, float& out);

}  // namespace dbfile
