/*
 * Encoding takes two steps: the text is transliterated, then ToStoredChar() looks up each
 * resulting code point, and the callers differ in what a failed lookup does to the result.
 * ToStoredExact() skips the first step. Decoding turns each byte into one QChar. Nothing is kept
 * between calls.
 */
#include "ui/text_boundary.h"

#include <string>

#include <QList>

#include "core/serbian_cyrillic.h"
#include "core/windows1250.h"

namespace zolvik::ui {

namespace {

std::optional<char> ToStoredChar(char32_t c) {
  const auto b = UnicodeToWindows1250(c);
  if (!b) return std::nullopt;
  return static_cast<char>(*b);
}

std::u32string Latin(const QString& text) {
  // UCS-4 joins surrogate pairs, so an emoji is one element and becomes one '?' in ToStored(), not
  // two.
  const QList<uint> ucs4 = text.toUcs4();
  return SerbianCyrillicToLatin(
      std::u32string_view(reinterpret_cast<const char32_t*>(ucs4.constData()),
                          static_cast<std::size_t>(ucs4.size())));
}

}  // namespace

QString FromStored(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (char b : bytes) out.append(FromStoredChar(b));
  return out;
}

QChar FromStoredChar(char byte) {
  // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed.
  return QChar(static_cast<char16_t>(Windows1250ToUnicode(static_cast<unsigned char>(byte))));
}

std::string ToStoredKey(QChar c) {
  if (c.isSurrogate()) return {};
  std::string out;
  for (char32_t l : SerbianCyrillicToLatin(std::u32string(1, c.unicode()))) {
    const auto b = ToStoredChar(l);
    // Drops bytes already gathered, so a key gives its whole spelling or nothing.
    if (!b) return {};
    out.push_back(*b);
  }
  return out;
}

std::string ToStored(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (char32_t c : Latin(text)) {
    const auto b = ToStoredChar(c);
    out.push_back(b ? *b : '?');
  }
  return out;
}

std::optional<std::string> ToStoredLatin(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (char32_t c : Latin(text)) {
    const auto b = ToStoredChar(c);
    if (!b) return std::nullopt;
    out.push_back(*b);
  }
  return out;
}

std::optional<std::string> ToStoredExact(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    // A surrogate is only half a character, so it fails without a lookup.
    const auto b = c.isSurrogate() ? std::nullopt : ToStoredChar(c.unicode());
    if (!b) return std::nullopt;
    out.push_back(*b);
  }
  return out;
}

}  // namespace zolvik::ui
