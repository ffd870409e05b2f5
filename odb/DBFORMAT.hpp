// The database file's text form, shared by its reader and its writer.
//
// The text is made of tokens separated by whitespace, and of string values
// that stand on lines of their own. Numbers are written and read without the
// user's locale (to_chars / from_chars), so the file is the same everywhere.
//
// Marked strings. A string property value normally stands alone on its line,
// and a string set element is one line of its own. Two kinds of text cannot
// be carried that way, and for them alone the writer uses a marked form:
//
//  - a property value that holds a line feed or a carriage return: the line
//    of its name and kind ends in a backslash ("Description 3 \"), and the
//    next line holds the value escaped;
//  - a set element that holds a line feed or a carriage return, or that is
//    empty, or begins with whitespace or with "}": its line begins with "}\"
//    and the escaped element follows on the same line (a plain element never
//    begins with "}", and the line that closes the set is a lone "}").
//
// Escaping writes a backslash as "\\", a line feed as "\n" and a carriage
// return as "\r"; every other byte stands as it is. Every other string keeps
// the plain form, so a file without such texts reads as before. Any string
// but one holding NUL comes back exactly.
//
// The reader takes lines of any length, and accepts a carriage return before
// every line feed (a file that went through another system's editor).
#pragma once

#include <cstring>

#include "odb/ODBDEFS.hpp"
#include "odb/ODBSET.hpp"
#include "odb/PROPVAL.hpp"
#include "odb/TYPE.hpp"

namespace dbfile {

constexpr char MAGIC[] = "Odb_Version_0.1_Database_file";
constexpr int MAGIC_LEN = sizeof(MAGIC) - 1;  // 29
constexpr int MAX_TABLESIZE = 65536;
constexpr int MAX_SET_DEPTH = collection::MAX_LEVEL;  // no insert nests deeper

inline bool is_ws(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool same(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// Cells of a property chain, and indexes of a type: what the cost of reading
// a file (load_budget) is counted in.
inline long long chain_length(property_value* p)
{
    long long n = 0;
    for (; p; p = p->nextproperty()) ++n;
    return n;
}

inline long long index_count(const type* t)
{
    long long n = 0;
    for (indextp* i = t->getindexes(); i; i = i->next) ++n;
    return n;
}

}  // namespace dbfile
