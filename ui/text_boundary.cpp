#include "ui/text_boundary.h"

#include "core/windows1250.h"

namespace zolvik::ui {

QString FromStored(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (char b : bytes) out.append(FromStoredChar(b));
  return out;
}

QChar FromStoredChar(char byte) {
  return QChar(static_cast<char16_t>(Windows1250ToUnicode(static_cast<unsigned char>(byte))));
}

std::optional<char> ToStoredChar(QChar c) {
  if (c.isSurrogate()) return std::nullopt;
  auto b = UnicodeToWindows1250(c.unicode());
  if (!b) return std::nullopt;
  return static_cast<char>(*b);
}

std::string ToStored(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    auto b = ToStoredChar(c);
    out.push_back(b ? *b : '?');
  }
  return out;
}

std::optional<std::string> ToStoredExact(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    auto b = ToStoredChar(c);
    if (!b) return std::nullopt;
    out.push_back(*b);
  }
  return out;
}

}  // namespace zolvik::ui
