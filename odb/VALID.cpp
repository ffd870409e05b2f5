/*
 * Turns text literals into integers, reals, names, sets and object references; the database's
 * validate overloads and type::validate are thin entries into these parsers. Every number goes
 * through read_digits, which checks digits and range together: parse_integer adds the sign,
 * parse_real the fraction, and validate_set cuts a braced list into tokens for the parser of the
 * collection's element kind.
 */
#include "odb/VALID.hpp"

#include <cstdint>
#include <cstring>
#include <string>

#include "odb/DATABASE.hpp"

namespace {

// Digits only from `from` to `to`, read as a magnitude; false for any other
// character or a magnitude above `limit` (which keeps the value in 32 bits).
bool read_digits(const char* from, const char* to, std::int64_t limit, std::int64_t& out)
{
    // Checking after each digit stops at the first one that takes the magnitude over limit, so the
    // sum stays far inside 64 bits; leading zeros are allowed, and an empty range passes with 0.
    std::int64_t sum = 0;
    for (const char* p = from; p < to; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        sum = sum * 10 + (*p - '0');
        if (sum > limit)
            return false;
    }
    out = sum;
    return true;
}

// The integer literal held by [from, to): an optional leading minus sign and
// digits; a lone minus sign is 0. Values outside 32 bits are not literals.
bool parse_integer(const char* from, const char* to, odb_long& out)
{
    if (from == to)
        return false;
    const bool negative = *from == '-';
    std::int64_t sum = 0;
    // The negative limit is one larger, so -2147483648 is accepted while 2147483648 is not.
    if (!read_digits(from + (negative ? 1 : 0), to, negative ? 2147483648LL : 2147483647LL, sum))
        return false;
    out = static_cast<odb_long>(negative ? -sum : sum);
    return true;
}

// The real literal held by [from, to): an integer literal, optionally a point
// and digits. The fraction is summed in single precision, digit by digit.
bool parse_real(const char* from, const char* to, float& out)
{
    // The last point found is taken; with two points the whole part keeps one and fails as an
    // integer, so '1.2.3' is rejected.
    const char* point = nullptr;
    for (const char* p = from; p < to; ++p)
        if (*p == '.')
            point = p;
    float fraction = 0.0f;
    if (point) {
        float weight = 0.1f;
        for (const char* p = point + 1; p < to; ++p) {
            if (*p < '0' || *p > '9')
                return false;
            fraction += static_cast<float>(*p - '0') * weight;
            weight = weight / 10;
        }
    }
    // An empty whole part fails, so '.5' is rejected while '-.5' reads as -0.5, the lone minus
    // sign being 0; '3.' gives 3.
    odb_long whole = 0;
    if (!parse_integer(from, point ? point : to, whole))
        return false;
    const float value = static_cast<float>(whole);
    // The sign comes from the text, not from whole, so '-0.5' comes out negative although its
    // whole part is 0; '-2.25' gives -2 - 0.25.
    out = (from < to && *from == '-') ? value - fraction : value + fraction;
    return true;
}

// Number and identifier tokens run up to one of these, so spaces, commas and the closing brace all
// end an element.
bool ends_token(char c)
{
    return c == '\0' || c == ' ' || c == ',' || c == '}';
}

}  // namespace

int validation::validdigit(char c) const
{
    return c >= '0' && c <= '9';
}

int validation::validate_integer(const char* text, odb_long& out)
{
    if (!text)
        return 0;
    return parse_integer(text, text + std::strlen(text), out) ? 1 : 0;
}

int validation::validate_real(const char* text, float& out)
{
    if (!text)
        return 0;
    return parse_real(text, text + std::strlen(text), out) ? 1 : 0;
}

int validation::validate_name(char* text)
{
    if (!text)
        return 1;
    // Two pointers compact the text: to never runs ahead of from, so writing in place loses
    // nothing, and ' a b\t' becomes 'ab'. Bytes above 127 stay, c being unsigned.
    char* to = text;
    for (const char* from = text; *from; ++from) {
        const unsigned char c = static_cast<unsigned char>(*from);
        if (c >= 1 && c <= 32)
            continue;
        *to++ = *from;
    }
    *to = '\0';
    return 1;
}

int validation::validate_set(const char* text, collection* s)
{
    if (!text || !s)
        return -1;
    // Anything before the first brace is ignored; '{}' inserts nothing and returns 1. Elements
    // inserted before an invalid one stay in s.
    const char* p = std::strchr(text, '{');
    if (!p)
        return -1;
    ++p;
    const int kind = s->gettype();
    while (*p && *p != '}') {
        // A separator just before the closing brace leaves an empty token, which the numeric and
        // object cases reject: '{1, }' gives -1.
        while (*p == ' ' || *p == ',')
            ++p;
        const char* start = p;
        switch (kind) {
        case ODB_LONG: {
            while (!ends_token(*p))
                ++p;
            odb_long v = 0;
            if (!parse_integer(start, p, v))
                return -1;
            s->insert(v);
            break;
        }
        case ODB_FLOAT: {
            while (!ends_token(*p))
                ++p;
            float v = 0.0f;
            if (!parse_real(start, p, v))
                return -1;
            s->insert(v);
            break;
        }
        case ODB_STRING: {
            // A quote must come before any token end; the string then runs to the next quote, so
            // it may hold spaces, commas and braces, but cannot hold a quote.
            while (*p != '"') {
                if (ends_token(*p))
                    return -1;
                ++p;
            }
            const char* open = ++p;
            while (*p && *p != '"')
                ++p;
            if (!*p || !db)
                return -1;
            const std::string str(open, p);
            s->insert(db->getstring(str.c_str()));
            ++p;  // past the closing quote
            break;
        }
        case ODB_OBJECT: {
            while (!ends_token(*p))
                ++p;
            odb_long id = 0;
            if (!parse_integer(start, p, id) || !db)
                return -1;
            // Looked up under the root type's name, so an object of any user type can be a member;
            // an unknown identifier fails the whole literal.
            object* o = db->getobjectwithoid("Usertypes", id);
            if (!o)
                return -1;
            s->insert(o);
            break;
        }
        default:
            // No element form exists for other kinds: only an empty literal
            // is valid.
            if (*p && *p != '}')
                return -1;
            break;
        }
    }
    return 1;
}

int type::validate(const char* text, void* out)
{
    if (!text || !*text)
        return 0;
    // Only digits, no sign. A well-formed identifier returns 1 even when no object under this
    // type's name has it or there is no database; out is then left as it was.
    std::int64_t id = 0;
    if (!read_digits(text, text + std::strlen(text), 2147483647LL, id))
        return 0;
    if (belongsto_) {
        object* o = belongsto_->getobjectwithoid(name_, static_cast<odb_long>(id));
        if (o && out)
            *static_cast<object**>(out) = o;
    }
    return 1;
}

int database::validate(const char* text, odb_long& out) { return validator_.validate_integer(text, out); }
int database::validate(const char* text, float& out) { return validator_.validate_real(text, out); }
int database::validate(char* text) { return validator_.validate_name(text); }
int database::validate(const char* text, collection* s) { return validator_.validate_set(text, s); }
