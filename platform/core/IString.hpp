#pragma once
// IString: the text value used by the event model and the application.
// A thin value class over std::string with the word operations the
// runnable events need. Words are maximal runs of characters that are not
// white space; white space is exactly blank, tab, line feed, vertical tab,
// form feed and carriage return, whatever the locale says. Words count from 1.

#include <compare>
#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <type_traits>

class IString {
public:
  IString() = default;
  IString(const char* text);  // null gives the empty text
  IString(std::string text) : text_(std::move(text)) {}
  IString(const char* text, std::size_t length);

  // A decimal number, e.g. IString(42) is "42". Explicit, so that a number
  // never turns into a text by accident; char and bool are excluded.
  template <std::integral N>
    requires(!std::same_as<std::remove_cv_t<N>, char> &&
             !std::same_as<std::remove_cv_t<N>, bool>)
  explicit IString(N number) : text_(std::to_string(number)) {}

  IString(const IString&) = default;
  IString(IString&&) noexcept = default;
  IString& operator=(const IString&) = default;
  IString& operator=(IString&&) noexcept = default;
  ~IString() = default;

  std::size_t length() const { return text_.size(); }
  std::size_t size() const { return text_.size(); }
  bool isEmpty() const { return text_.empty(); }

  operator const char*() const { return text_.c_str(); }
  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }

  IString& operator+=(const IString& other);

  // Word n (from 1); the empty text when there are fewer than n words.
  IString word(std::size_t n) const;
  std::size_t numWords() const;
  // Deletes `count` words from word `first` on: from the first character of
  // word `first` up to the first character of the word after the last one
  // removed (to the end when there is none). White space in front of word
  // `first` stays. Nothing happens when `first` is 0, past the last word,
  // or `count` is 0.
  IString& removeWords(std::size_t first, std::size_t count);

  static bool isWhiteSpace(char c);

private:
  std::string text_;
};

IString operator+(const IString& a, const IString& b);
IString operator+(const IString& a, const char* b);
IString operator+(const char* a, const IString& b);
// Without these, `text + 1` would compile as pointer arithmetic on the
// converted const char*; a number is joined as IString(number) instead.
template <std::integral N>
IString operator+(const IString&, N) = delete;
template <std::integral N>
IString operator+(N, const IString&) = delete;

bool operator==(const IString& a, const IString& b);
bool operator==(const IString& a, const char* b);
std::strong_ordering operator<=>(const IString& a, const IString& b);
std::strong_ordering operator<=>(const IString& a, const char* b);

std::ostream& operator<<(std::ostream& out, const IString& s);
