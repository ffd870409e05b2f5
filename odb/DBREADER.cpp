#include "odb/DBREADER.hpp"

#include <algorithm>
#include <charconv>

#include "odb/DATABASE.hpp"

namespace dbfile {

bool file_image::read_all(int fd, long long size_hint)
{
    // One byte more than the file is expected to hold, so that its end is
    // seen without a second pass; a file that grows meanwhile still reads.
    std::size_t cap = static_cast<std::size_t>(std::max(size_hint, 0LL)) + 1;
    std::size_t len = 0;
    text_.reset(new char[cap]);
    for (;;) {
        if (len == cap) {
            std::unique_ptr<char[]> more(new char[cap * 2]);
            std::memcpy(more.get(), text_.get(), len);
            text_ = std::move(more);
            cap *= 2;
        }
        ssize_t n = ::read(fd, text_.get() + len, cap - len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the end, or a file that cannot be read further
        len += static_cast<std::size_t>(n);
    }
    setg(text_.get(), text_.get(), text_.get() + len);
    return true;
}

std::string unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == '\\' || n == 'n' || n == 'r') {
                out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : '\\');
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

bool parse_long(std::string_view t, odb_long& out)
{
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+' && e - b > 1 && b[1] != '-') ++b;
    odb_long v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = v;
    return true;
}

bool parse_int(std::string_view t, int& out)
{
    odb_long v;
    if (!parse_long(t, v)) return false;
    out = v;
    return true;
}

// A float token: the database's real-literal validation first; what it
// rejects (the exponent form, "inf", "nan") by the "C"-locale conversion.
bool parse_float(database* db, std::string_view t, float& out)
{
    if (t.find('\0') == std::string_view::npos && db->validate(std::string(t).c_str(), out) == 1) return true;
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+' && e - b > 1 && b[1] != '-') ++b;
    float v = 0.0f;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = v;
    return true;
}

}  // namespace dbfile
