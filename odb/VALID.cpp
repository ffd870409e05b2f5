#include "odb/VALID.hpp"

#include "odb/DATABASE.hpp"

int validation::validdigit(char c) const
{
    return c >= '0' && c <= '9';
}

int validation::validate_integer(const char*, odb_long&) { return 0; }
int validation::validate_real(const char*, float&) { return 0; }
int validation::validate_name(char*) { return 1; }
int validation::validate_set(const char*, collection*) { return -1; }

int type::validate(const char*, void*) { return 0; }

int database::validate(const char* text, odb_long& out) { return validator_.validate_integer(text, out); }
int database::validate(const char* text, float& out) { return validator_.validate_real(text, out); }
int database::validate(char* text) { return validator_.validate_name(text); }
int database::validate(const char* text, collection* s) { return validator_.validate_set(text, s); }
