/*
 * Implements the IString text value: constructors that turn a null pointer into empty text, the
 * word operations over the fixed six-character white-space set, joining, comparison and stream
 * output. word and removeWords both rely on findWord, which scans for the character range of the
 * n-th word. word copies that range, and removeWords erases from its start. numWords counts on its
 * own by counting each step from white space into a word. Comparisons are those of std::string,
 * with a null const char* taken as empty text.
 */
#include "platform/core/IString.hpp"

#include <ostream>

IString::IString(const char* text) : text_(text ? text : "") {}

// With a non-null pointer exactly `length` characters are copied, embedded nulls included; a null
// pointer gives empty text whatever `length` says.
IString::IString(const char* text, std::size_t length)
    : text_(text ? std::string(text, length) : std::string()) {}

bool IString::isWhiteSpace(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
      return true;
    default:
      return false;
  }
}

namespace {

// Start and end offsets of word n (from 1) of `s`; false when there is none.
bool findWord(const std::string& s, std::size_t n, std::size_t& begin, std::size_t& end) {
  if (n == 0) return false;
  std::size_t i = 0;
  const std::size_t len = s.size();
  std::size_t count = 0;
  // For "  ab cd" and n = 2, word 1 spans 2..4 and word 2 spans 5..7, so begin = 5 and end = 7.
  while (i < len) {
    while (i < len && IString::isWhiteSpace(s[i])) ++i;
    // Trailing white space ends the scan without counting a word.
    if (i == len) break;
    const std::size_t start = i;
    while (i < len && !IString::isWhiteSpace(s[i])) ++i;
    if (++count == n) {
      begin = start;
      end = i;
      return true;
    }
  }
  return false;
}

}  // namespace

IString& IString::operator+=(const IString& other) {
  text_ += other.text_;
  return *this;
}

IString IString::word(std::size_t n) const {
  std::size_t b = 0, e = 0;
  if (!findWord(text_, n, b, e)) return IString();
  return IString(text_.substr(b, e - b));
}

std::size_t IString::numWords() const {
  std::size_t count = 0;
  bool inWord = false;
  for (char c : text_) {
    const bool white = isWhiteSpace(c);
    // A count is added only where white space (or the start) is followed by a word character, so "
    // a  b" gives 2.
    if (!white && !inWord) ++count;
    inWord = !white;
  }
  return count;
}

IString& IString::removeWords(std::size_t first, std::size_t count) {
  if (count == 0) return *this;
  std::size_t b = 0, e = 0;
  if (!findWord(text_, first, b, e)) return *this;
  std::size_t cut = text_.size();
  std::size_t nb = 0, ne = 0;
  // The word after the last one removed; guard the sum against overflow.
  if (count <= static_cast<std::size_t>(-1) - first && findWord(text_, first + count, nb, ne))
    cut = nb;
  // For "a b c d" with first = 2 and count = 2, b = 2 and word 4 starts at 6, so four characters
  // go and "a d" remains.
  text_.erase(b, cut - b);
  return *this;
}

IString operator+(const IString& a, const IString& b) { return IString(a.str() + b.str()); }
IString operator+(const IString& a, const char* b) { return a + IString(b); }
IString operator+(const char* a, const IString& b) { return IString(a) + b; }

bool operator==(const IString& a, const IString& b) { return a.str() == b.str(); }
// A null pointer compares equal to an empty IString.
bool operator==(const IString& a, const char* b) { return a.str() == (b ? b : ""); }

std::strong_ordering operator<=>(const IString& a, const IString& b) { return a.str() <=> b.str(); }
std::strong_ordering operator<=>(const IString& a, const char* b) {
  return a.str() <=> std::string(b ? b : "");
}

std::ostream& operator<<(std::ostream& out, const IString& s) { return out << s.str(); }
