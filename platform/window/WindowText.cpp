/*
 * Converts between stored byte texts and Qt strings. One UTF-8 decoder serves both isUtf8, which
 * passes no output and only validates, and shownText, which decodes or else falls back to Latin-1
 * byte by byte. storedText always encodes as UTF-8. FilledText keeps the bytes a control was
 * filled with beside the UTF-16 text it then held, so remember goes right after filling, and
 * forget goes when the text comes from elsewhere.
 */
#include "platform/window/WindowText.hpp"

#include <QString>

#include <vector>

namespace {

// Decodes `bytes` into code points; false when they are not well-formed
// UTF-8 (the code points are then incomplete).
bool decodeUtf8(std::string_view bytes, std::vector<char32_t>* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) {
      if (out) out->push_back(lead);
      continue;
    }
    int more;
    char32_t c, least;
    // For E2 82 AC: more is 2 and c starts at 2, then becomes 0x82 and then (0x82 << 6) | 0x2C =
    // 0x20AC, which is not below least 0x800, so it is accepted.
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, c = lead & 0x07, least = 0x10000;
    } else {
      return false;  // a continuation byte, an overlong lead (C0, C1) or F5..FF
    }
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return false;
      c = (c << 6) | (*p & 0x3F);
    }
    // Overlong forms such as E0 80 80 decode below least; F4 90 80 80 exceeds 0x10FFFF; ED A0 80
    // is a surrogate.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (out) out->push_back(c);
  }
  return true;
}

}  // namespace

bool isUtf8(std::string_view bytes) { return decodeUtf8(bytes, nullptr); }

QString shownText(std::string_view bytes) {
  std::vector<char32_t> points;
  points.reserve(bytes.size());
  // On failure the partial points are dropped; Latin-1 maps each byte to one character, so nothing
  // is lost.
  if (decodeUtf8(bytes, &points)) return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string storedText(const QString& shown) { return shown.toStdString(); }

void FilledText::remember(std::string_view bytes, const QString& held) {
  bytes_.assign(bytes);
  held_ = held.toStdU16String();
}

void FilledText::forget() {
  bytes_.clear();
  held_.clear();
}

std::string FilledText::textFor(const QString& now) const {
  // An exact UTF-16 comparison: any edit, even one changed back to the same characters, counts as
  // holding what it held.
  if (QStringView(now) == QStringView(held_)) return bytes_;
  return storedText(now);
}
