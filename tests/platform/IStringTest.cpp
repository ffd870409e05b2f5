/*
 * Tests of IString's value behaviour and its word rules. Words are runs of characters split by
 * space, tab, newline, vertical tab, form feed and carriage return. Positions count from 1, and
 * word(0) or a position past the last word yields "". removeWords(first, count) cuts from the
 * first character of word first up to the first character of the word after the removed ones, or
 * to the end of the text. Whitespace before the first removed word stays, so removing word 1 of "
 * prog  a b " gives "  a b ".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/IString.hpp"

namespace {

TEST(IString, NullAndValueBasics) {
  const char* none = nullptr;
  EXPECT_EQ(IString(none).length(), 0u);
  // Converting an IString built from a null pointer gives an empty C string, not a null pointer.
  EXPECT_STREQ(static_cast<const char*>(IString(none)), "");

  IString a("abc");
  IString b = a;
  b += "d";
  // Appending to the copy b must leave a untouched, so a copy does not share writable text with
  // its source.
  EXPECT_EQ(a, "abc");  // copies are independent
  EXPECT_EQ(b, "abcd");
  EXPECT_EQ(a + "x" + IString("y"), "abcxy");
  EXPECT_EQ("x" + a, "xabc");
  EXPECT_NE(a, b);
  EXPECT_TRUE(IString("a") < IString("b"));  // compares texts, not addresses
  EXPECT_EQ(IString(-17), "-17");
  EXPECT_EQ(IString(65535ul), "65535");
}

TEST(IString, EqualityComparesContentNotStorage) {
  std::string s1 = "same";
  std::string s2 = "same";
  // The two std::string buffers hold the same text at different addresses, so equality must read
  // the characters.
  EXPECT_EQ(IString(s1.c_str()), IString(s2.c_str()));
  EXPECT_TRUE(IString(s1.c_str()) == s2.c_str());
  EXPECT_FALSE(IString("same") != IString("same"));
  EXPECT_NE(IString("same"), IString("Same"));
}

// One row of the word table: the text, the expected word count, every word in order, and the text
// left after removing the first word.
struct WordCase {
  const char* text;
  std::size_t numWords;
  std::vector<const char*> words;  // word(1), word(2), ... then "" past the end
  const char* afterRemoveFirst;     // removeWords(1, 1)
};

TEST(IString, WordRulesTable) {
  const WordCase cases[] = {
      {"", 0, {}, ""},
      {"   ", 0, {}, "   "},
      {"one", 1, {"one"}, ""},
      {"one two", 2, {"one", "two"}, "two"},
      {"  prog  a b ", 3, {"prog", "a", "b"}, "  a b "},
      {"prog\targ", 2, {"prog", "arg"}, "arg"},
      {"prog\narg", 2, {"prog", "arg"}, "arg"},
      {"prog\varg", 2, {"prog", "arg"}, "arg"},
      {"prog\farg", 2, {"prog", "arg"}, "arg"},
      {"prog\rarg", 2, {"prog", "arg"}, "arg"},
      {"\t\r\n\v\fprog \t  x", 2, {"prog", "x"}, "\t\r\n\v\fx"},
      {"prog   ", 1, {"prog"}, ""},
      // characters that only some locales call space are word characters
      {"a\xa0"
       "b",
       1,
       {"a\xa0"
        "b"},
       ""},
      {"a\x1f"
       "b",
       1,
       {"a\x1f"
        "b"},
       ""},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
    const IString s(c.text);
    EXPECT_EQ(s.numWords(), c.numWords);
    for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(s.word(i + 1), c.words[i]) << "word " << i + 1;
    // One position past the last word and position 0 both read as empty, even for texts with no
    // words.
    EXPECT_EQ(s.word(c.words.size() + 1), "");
    EXPECT_EQ(s.word(0), "");
    IString r = s;
    // Removing word 1 of a text with no words leaves the text unchanged, whitespace included; see
    // the "   " row.
    r.removeWords(1, 1);
    EXPECT_EQ(r, c.afterRemoveFirst);
  }
}

TEST(IString, RemoveWordsRanges) {
  struct Case {
    std::size_t first, count;
    const char* result;
  } cases[] = {
      {2, 1, " a c  d"},    // up to the first character of the next word
      {2, 2, " a d"},       //
      {3, 5, " a b  "},     // past the last word: to the end
      {1, 4, " "},          // leading white space stays
      {0, 1, " a b  c  d"}, // no word 0
      {5, 1, " a b  c  d"}, // no word 5
      {2, 0, " a b  c  d"}, // nothing to remove
      {2, static_cast<std::size_t>(-1), " a "},
  };
  for (const Case& c : cases) {
    IString s(" a b  c  d");
    s.removeWords(c.first, c.count);
    EXPECT_EQ(s, c.result) << "removeWords(" << c.first << ", " << c.count << ")";
  }
}

}  // namespace
