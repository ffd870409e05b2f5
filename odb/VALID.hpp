// Parsers that turn text literals into database values.
#pragma once

#include "odb/ODBDEFS.hpp"

class validation {
public:
    validation() = default;
    explicit validation(database* d) : db(d) {}

    int validdigit(char c) const;
    // 1 and out = the value, or 0 with out unchanged. The text is never written.
    int validate_integer(const char* text, odb_long& out);
    int validate_real(const char* text, float& out);
    // Removes every character of code 1 to 32, in place; 1.
    int validate_name(char* text);
    // Inserts the literal's elements into s; 1, or -1 at the first invalid one.
    int validate_set(const char* text, collection* s);

    database* db = nullptr;
};
