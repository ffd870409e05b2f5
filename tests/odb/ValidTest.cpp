/*
 * Checks the database's text validators against tables of inputs and expected results. Integers
 * and reals are parsed from text, and the output variable is written only when the text is
 * accepted. Names are cleaned in place. Brace-delimited set literals fill a collection element by
 * element. A type turns identifier text into one of its own or its subtypes' instances.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "odb/DATABASE.hpp"

namespace {

TEST(Valid, Integers)
{
    // A result of 1 means the text was accepted; 0 means it was refused.
    struct Case {
        const char* text;
        int result;
        odb_long value;
    } cases[] = {
        {"123", 1, 123},
        {"-007", 1, -7},
        {"-", 1, 0},
        {"0", 1, 0},
        {"2147483647", 1, 2147483647},
        {"-2147483648", 1, INT32_MIN},
        {"00000000000000000042", 1, 42},
        {"", 0, 0},
        {"+5", 0, 0},
        {" 5", 0, 0},
        {"5 ", 0, 0},
        {"5-", 0, 0},
        {"--5", 0, 0},
        {"1.0", 0, 0},
        {"2147483648", 0, 0},
        {"-2147483649", 0, 0},
        {"99999999999", 0, 0},
        {"123456789012345678901234567890", 0, 0},
    };
    // The cases fix the integer form: an optional leading minus, then digits, with leading zeros
    // allowed, and a lone "-" reads as 0. A plus sign, blanks and a fraction are refused, and so
    // is anything outside the 32-bit signed range: 2147483647 passes, 2147483648 fails.
    database db;
    for (const Case& c : cases) {
        // 555 is a marker: if it survives a rejection, the validator wrote nothing to out.
        odb_long out = 555;
        EXPECT_EQ(db.validate(c.text, out), c.result) << '"' << c.text << '"';
        EXPECT_EQ(out, c.result == 1 ? c.value : 555) << '"' << c.text << '"';
    }
    // A validation object that belongs to no database gives the same answer as the database.
    validation unbound;
    odb_long out = 0;
    EXPECT_EQ(unbound.validate_integer("-12", out), 1);
    EXPECT_EQ(out, -12);
    // validdigit gives 1 only for '0' to '9'. '/' and ':' are the characters on either side of
    // that range, so they check both ends.
    EXPECT_EQ(unbound.validdigit('0') + unbound.validdigit('9'), 2);
    EXPECT_EQ(unbound.validdigit('a') + unbound.validdigit('/') + unbound.validdigit(':'), 0);
}

TEST(Valid, Reals)
{
    struct Case {
        const char* text;
        int result;
        float value;
    } cases[] = {
        {"1.5", 1, 1.5f},
        {"-1.5", 1, -1.5f},
        {"-0.25", 1, -0.25f},
        {"5.", 1, 5.0f},
        {"5", 1, 5.0f},
        {"-.5", 1, -0.5f},
        {"-", 1, 0.0f},
        {"12.0625", 1, 12.0625f},
        {".5", 0, 0},
        {".", 0, 0},
        {"", 0, 0},
        {"1.2.3", 0, 0},
        {"1e5", 0, 0},
        {"1.5e3", 0, 0},
        {"1.x", 0, 0},
        {"+1.5", 0, 0},
        {"99999999999.5", 0, 0},
    };
    // Reals are a minus, digits and an optional point and fraction. A leading digit is required
    // unless a minus comes first, so ".5" fails and "-.5" passes. Exponents and plus signs are
    // refused.
    database db;
    for (const Case& c : cases) {
        // The text is copied into a writable string so the test can check afterwards that
        // validation did not change it.
        std::string text = c.text;
        // 7.0f is the marker that must survive any rejection.
        float out = 7.0f;
        EXPECT_EQ(db.validate(text.c_str(), out), c.result) << '"' << c.text << '"';
        if (c.result == 1)
            EXPECT_FLOAT_EQ(out, c.value) << '"' << c.text << '"';
        else
            EXPECT_EQ(out, 7.0f) << '"' << c.text << '"';
        EXPECT_EQ(text, c.text);  // the text reads as before
    }
}

TEST(Valid, NamesLoseBlanksAndControlCharacters)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a  b\tc", "abc"},
        {"plain", "plain"},
        {"\x01\x1f x", "x"},
        {"   ", ""},
        {"", ""},
        {"caf\xc3\xa9 bar\x7f", "caf\xc3\xa9" "bar\x7f"},  // bytes of 127 and more stay
    };
    // Names are cleaned in place. The buffer includes the terminator so the validator can shorten
    // the string, for example "a  b\tc" becomes "abc". The result is 1 even when nothing is left.
    database db;
    for (const Case& c : cases) {
        std::vector<char> buf(c.in, c.in + std::strlen(c.in) + 1);
        EXPECT_EQ(db.validate(buf.data()), 1);
        EXPECT_STREQ(buf.data(), c.out);
    }
}

// Collects values until a null link or a node that reports itself empty, so a fresh collection
// gives an empty list.
std::vector<odb_long> longs_of(const collection* s)
{
    std::vector<odb_long> out;
    for (; s && s->is_empty() != 1; s = s->getnext())
        out.push_back(s->getintval());
    return out;
}

TEST(Valid, SetsOfLongs)
{
    using Longs = std::vector<odb_long>;
    struct Case {
        const char* text;
        int result;
        Longs inserted;  // node order: first, then newest first
    } cases[] = {
        {"{1,2, 3}", 1, {1, 3, 2}},
        {"{}", 1, {}},
        {"  junk {7}", 1, {7}},
        {"{ ,, 4 ,5}", 1, {4, 5}},
        {"{-1,-}", 1, {-1, 0}},
        {"{1,2", 1, {1, 2}},  // no closing brace: taken as far as it goes
        {"{ }", -1, {}},
        {"{1,}", -1, {1}},
        {"{1 x}", -1, {1}},
        {"{1,x,2}", -1, {1}},
        {"{99999999999}", -1, {}},
        {"1,2", -1, {}},
        {"", -1, {}},
    };
    // Text before the first brace is skipped, empty slots between commas are dropped, and a
    // missing closing brace is still accepted. For a -1 result, whatever was inserted before the
    // bad element stays, so "{1,x,2}" keeps 1. "{1,2, 3}" gives nodes 1, 3, 2: the first element
    // stays at the head.
    database db;
    for (const Case& c : cases) {
        collection* s = db.create_collection(ODB_LONG);
        EXPECT_EQ(db.validate(c.text, s), c.result) << c.text;
        EXPECT_EQ(longs_of(s), c.inserted) << c.text;
    }
}

TEST(Valid, SetsOfFloatsStringsObjectsAndOtherKinds)
{
    database db;
    collection* f = db.create_collection(ODB_FLOAT);
    EXPECT_EQ(db.validate("{1.5, -2}", f), 1);
    EXPECT_EQ(f->member(1.5f), 1);
    EXPECT_EQ(f->member(-2.0f), 1);
    // As with a single real, ".5" is refused inside a set too.
    EXPECT_EQ(db.validate("{.5}", db.create_collection(ODB_FLOAT)), -1);

    collection* s = db.create_collection(ODB_STRING);
    // String elements must be quoted. Inside the quotes, blanks, braces and commas are plain text.
    EXPECT_EQ(db.validate("{\"a b\", \"{x,}\"}", s), 1);
    EXPECT_EQ(s->member(db.getstring("a b")), 1);  // interned, blank kept
    EXPECT_EQ(s->member(db.getstring("{x,}")), 1);
    struct Bad {
        const char* text;
    } bad[] = {{"{word}"}, {"{\"open}"}, {"{ }"}, {"{x \"a\"}"}};
    // An unquoted word, an unclosed quote, a blank-only body and a word before a quoted string are
    // all refused.
    for (const Bad& b : bad)
        EXPECT_EQ(db.validate(b.text, db.create_collection(ODB_STRING)), -1) << b.text;
    collection* junk = db.create_collection(ODB_STRING);
    EXPECT_EQ(db.validate("{x\"ok\"}", junk), 1);  // skips to the quote
    EXPECT_EQ(junk->member(db.getstring("ok")), 1);

    ASSERT_NE(db.create_type("A"), nullptr);
    ASSERT_NE(db.create_type("B", "A"), nullptr);
    object* a = db.create_instance("A");
    object* b = db.create_instance("B");
    collection* o = db.create_collection(ODB_OBJECT);
    // Object elements are written as oids. The first one named, b, becomes the head node.
    const std::string text = "{" + std::to_string(b->oid()) + "," + std::to_string(a->oid()) + "}";
    EXPECT_EQ(db.validate(text.c_str(), o), 1);
    EXPECT_EQ(o->getobj(), b);
    EXPECT_EQ(o->member(a), 1);
    // An oid that names no object refuses the set, and so does text that is not a number.
    EXPECT_EQ(db.validate("{999}", db.create_collection(ODB_OBJECT)), -1);
    EXPECT_EQ(db.validate("{x}", db.create_collection(ODB_OBJECT)), -1);

    // No element form for sets of sets or other kinds: only an empty literal.
    for (int kind : {int{ODB_SET}, int{ODB_NOVALUE}, 8}) {
        // For these kinds, empty slots between commas are accepted; only a real element or a
        // second opening brace fails.
        EXPECT_EQ(db.validate("{ , ,}", db.create_collection(kind)), 1) << kind;
        EXPECT_EQ(db.validate("{}", db.create_collection(kind)), 1) << kind;
        EXPECT_EQ(db.validate("{1}", db.create_collection(kind)), -1) << kind;
        EXPECT_EQ(db.validate("{ {}", db.create_collection(kind)), -1) << kind;
    }
}

TEST(Valid, TypeFindsAnInstanceByItsIdentifierText)
{
    database db;
    type* a = db.create_type("A");
    type* b = db.create_type("B", "A");
    type* c = db.create_type("C");
    object* inB = db.create_instance("B");
    object* inC = db.create_instance("C");

    object* out = nullptr;
    // A's validate finds the instance of its subtype B from the oid text and stores it in out.
    EXPECT_EQ(a->validate(std::to_string(inB->oid()).c_str(), &out), 1);  // a subtype's instance
    EXPECT_EQ(out, inB);

    out = nullptr;
    // An oid outside B's extent, or one naming no object ("0999"), still returns 1 but leaves out
    // null. The result only says whether the text is a well-formed identifier.
    EXPECT_EQ(b->validate(std::to_string(inC->oid()).c_str(), &out), 1);  // not among B's
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(c->validate("0999", &out), 1);
    EXPECT_EQ(out, nullptr);

    for (const char* text : {"", "-4", "4a", " 4", "99999999999"})
        EXPECT_EQ(a->validate(text, &out), 0) << text;
    EXPECT_EQ(out, nullptr);
}

}  // namespace
