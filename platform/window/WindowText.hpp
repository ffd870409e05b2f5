#pragma once
// Stored texts are bytes; Qt shows characters. Every control that shows a
// stored text converts it here, and every control the user can type into
// gives back through here what it holds.
//
// A text that is valid UTF-8 shows as UTF-8. Any other text (files written
// on older systems keep their texts in a single-byte code page, and a path
// on Linux is bytes, not text) shows each byte as its Latin-1 character, so
// no byte turns into a replacement mark. What the user types or changes is
// stored as UTF-8, which shows back as what was typed. A control filled from
// stored text gives back exactly the bytes it was filled with for as long as
// it holds what it was filled with: converting back is never applied to
// text the user left as it was.

#include <string>
#include <string_view>

class QString;

// Whether `bytes` is well-formed UTF-8: no stray or missing continuation
// byte, no overlong form, no surrogate, nothing above U+10FFFF.
bool isUtf8(std::string_view bytes);

// What a control shows for the stored text `bytes`.
QString shownText(std::string_view bytes);

// The stored text for `shown`, text a user typed or changed: UTF-8.
std::string storedText(const QString& shown);

// The stored text a control was last filled with, beside what the control
// held right after the filling.
class FilledText {
public:
  // The control, filled with `bytes`, holds `held`.
  void remember(std::string_view bytes, const QString& held);
  // Nothing to give back: the control holds text that came from elsewhere.
  void forget();
  // The stored text for `now`, what the control holds: the bytes it was
  // filled with while it holds what it held then, else `now` as UTF-8.
  std::string textFor(const QString& now) const;

private:
  std::string bytes_;
  std::u16string held_;
};
