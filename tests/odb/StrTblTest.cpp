/*
 * Tests a string table that interns C strings: equal texts map to one stable copy, filed in hashed
 * chains of nodes. The fixture builds a ten-bucket table over a monotonic memory resource. Its
 * intern helper looks a text up with get and calls put only when the text is absent. Its chain
 * helper lists a bucket's strings from the head along next links. Later tests cover the hash,
 * chain order, a put without a lookup, interning from string views, a table with no buckets, the
 * database's string lookup and float truncation.
 */
#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "odb/DATABASE.hpp"
#include "odb/STRTBL.hpp"

namespace {

struct StrTbl : ::testing::Test {
    std::pmr::monotonic_buffer_resource mem;
    // Ten buckets, so every expected bucket below is a byte sum taken modulo 10; the table is
    // handed mem for its storage.
    stringtable tbl{10, &mem};

    // Looks up before inserting, because put alone would file a second copy even of a text already
    // present.
    const char* intern(const char* s)
    {
        const char* found = tbl.get(s);
        return found ? found : tbl.put(s);
    }
    std::vector<std::string> chain(int b)
    {
        std::vector<std::string> out;
        // Stops at the first node without a string, so an unused bucket head gives an empty list
        // rather than an entry.
        for (linked_stringlist* n = tbl.bucket(b); n && n->getstring(); n = n->next())
            out.emplace_back(n->getstring());
        return out;
    }
};

TEST_F(StrTbl, EqualTextsInternToOnePointer)
{
    char a[] = "Name";
    char b[] = "Name";
    const char* p = intern(a);
    // The result is the table's own copy, never the caller's buffer.
    EXPECT_NE(p, a);
    EXPECT_EQ(intern(b), p);
    EXPECT_EQ(intern(p), p);
    a[0] = 'X';  // the table keeps its own copy
    EXPECT_STREQ(p, "Name");
    // The text was interned three times, yet only one node holds it.
    EXPECT_EQ(chain(tbl.hashfn("Name")).size(), 1u);
}

TEST_F(StrTbl, HashIsTheUnsignedByteSum)
{
    struct Case {
        const char* text;
        int bucket;
    } cases[] = {
        {"", 0},
        {"abc", 294 % 10},
        {"cba", 294 % 10},
        {"\xff", 255 % 10},       // not -1: bytes count unsigned
        {"\x80\x80", 256 % 10},
    };
    // Worked example: "abc" is 97 + 98 + 99 = 294, which is bucket 4, and "cba" has the same sum;
    // two 0x80 bytes sum to 256, which is bucket 6.
    for (const Case& c : cases)
        EXPECT_EQ(tbl.hashfn(c.text), c.bucket) << c.text;
}

TEST_F(StrTbl, EmptyStringLivesInBucketZero)
{
    // The empty text sums to 0, so its copy becomes the head of bucket 0.
    const char* e = intern("");
    EXPECT_STREQ(e, "");
    EXPECT_EQ(tbl.bucket(0)->getstring(), e);
    EXPECT_EQ(intern(""), e);
}

TEST_F(StrTbl, AnagramsShareABucketAndStayDistinct)
{
    const char* ab = intern("ab");
    const char* ba = intern("ba");
    EXPECT_NE(ab, ba);
    EXPECT_EQ(tbl.hashfn("ab"), tbl.hashfn("ba"));
    EXPECT_EQ(tbl.get("ab"), ab);
    EXPECT_EQ(tbl.get("ba"), ba);
}

TEST_F(StrTbl, ChainReadsFirstThenNewestFirst)
{
    // 'a' 97, 'k' 107, 'u' 117: all bucket 7.
    intern("a");
    intern("k");
    intern("u");
    // The first put fills the empty head and each later put goes right behind the head, so "u",
    // put last, comes before "k".
    EXPECT_EQ(chain(7), (std::vector<std::string>{"a", "u", "k"}));
}

TEST_F(StrTbl, PutDoesNotLookFirstAndLookupMeetsChainOrder)
{
    const char* x = tbl.put("a");
    const char* y = tbl.put("k");
    const char* y2 = tbl.put("k");  // a second copy, ahead of the first in the chain
    EXPECT_NE(y, y2);
    EXPECT_EQ(chain(7), (std::vector<std::string>{"a", "k", "k"}));
    // get returns the first match along the chain, which is the newer copy sitting right behind
    // the head.
    EXPECT_EQ(tbl.get("k"), y2);
    // put always makes a new copy, even for the text already in the head.
    EXPECT_NE(tbl.put("a"), x);
    EXPECT_EQ(tbl.get("a"), x);  // the head is met first
}

TEST_F(StrTbl, ACopyHandedBackInIsAnsweredByTheLookupAlsoAfterAPut)
{
    tbl.intern("a");  // the head of the bucket of "k"
    const char* k = tbl.intern("k");
    // Handing back the table's own copy returns that same pointer.
    EXPECT_EQ(tbl.intern(k), k);
    const char* k2 = tbl.put("k");  // now the copy a lookup meets first
    // intern answers by text, not by pointer: a lookup of k's text now meets k2 first, so even k
    // itself maps to k2.
    EXPECT_EQ(tbl.intern(k), k2);
    EXPECT_EQ(tbl.intern(k2), k2);
}

TEST_F(StrTbl, ATextWithoutItsNulInternsAsTheSameText)
{
    const std::string line = "Name\nrest";
    // The view has no NUL after its four characters, yet the stored copy is terminated, as the
    // STREQ check shows.
    const char* name = tbl.intern(std::string_view(line).substr(0, 4));
    EXPECT_STREQ(name, "Name");
    EXPECT_EQ(tbl.intern("Name"), name);
    // An empty view interns like "" into bucket 0, and only one copy results.
    EXPECT_EQ(tbl.intern(std::string_view()), tbl.intern(""));
    EXPECT_EQ(chain(0), (std::vector<std::string>{""}));
    EXPECT_EQ(chain(tbl.hashfn("Name")), (std::vector<std::string>{"Name"}));
}

TEST_F(StrTbl, AbsentTextIsNotFound)
{
    EXPECT_EQ(tbl.get("missing"), nullptr);
    // A default-constructed table has no buckets; every lookup, hash and insert on it answers null
    // or 0.
    stringtable none;
    EXPECT_EQ(none.getsize(), 0);
    EXPECT_EQ(none.get("x"), nullptr);
    EXPECT_EQ(none.hashfn("x"), 0);
    EXPECT_EQ(none.put("x"), nullptr);
    EXPECT_EQ(none.intern("x"), nullptr);
}

TEST(StrTblDatabase, NullInternsToNullAndLookupsKeepTheirNames)
{
    database db;
    // A null name gives null and is not interned.
    EXPECT_EQ(db.getstring(nullptr), nullptr);
    const char* p = db.getstring("Tags");
    EXPECT_EQ(db.getstring("Tags"), p);
}

TEST(StrTblHelpers, TruncationSaturates)
{
    struct Case {
        float in;
        odb_long out;
    } cases[] = {
        {2.7f, 2},
        {-2.7f, -2},
        {0.0f, 0},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, INT32_MIN},
        {2147483648.0f, INT32_MIN},
        {1e20f, INT32_MIN},
        {-1e20f, INT32_MIN},
        {__builtin_nanf(""), INT32_MIN},
        {__builtin_inff(), INT32_MIN},
    };
    // Values truncate toward zero. 2147483520 is the largest float below 2^31 and comes through
    // unchanged, while 2^31, values out of range either way, NaN and infinity all come out as
    // INT32_MIN.
    for (const Case& c : cases)
        EXPECT_EQ(odb_trunc32(c.in), c.out) << c.in;
}

}  // namespace
