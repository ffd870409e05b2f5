#include "odb/DBREADER.hpp"

#include <charconv>

#include "odb/DATABASE.hpp"

namespace dbfile {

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

bool parse_long(const std::string& t, odb_long& out)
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

bool parse_int(const std::string& t, int& out)
{
    odb_long v;
    if (!parse_long(t, v)) return false;
    out = v;
    return true;
}

// A float token: the database's real-literal validation first; what it
// rejects (the exponent form, "inf", "nan") by the "C"-locale conversion.
bool parse_float(database* db, const std::string& t, float& out)
{
    if (t.find('\0') == std::string::npos && db->validate(t.c_str(), out) == 1) return true;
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
