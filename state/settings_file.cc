/*
 * Turns the bytes of an INI-like text into settings and back. Reading cuts the bytes into lines,
 * looks each key up in them, and converts the four window numbers strictly while taking the codes
 * as they are. The lines and found values are views into the caller's bytes, which must outlive
 * them; the text is copied only when it is stored in the result. Writing builds the whole text
 * first and then replaces the file in one go.
 */
#include "state/settings_file.h"

#include <array>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/letter_folding.h"

namespace zolvik {

namespace {

// ParseSettings pairs these by index with its array of number fields, so both must keep the same
// order.
constexpr std::array<const char*, 4> kNumberKeys = {"Left", "Top", "Width", "Height"};

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits only, at least one, value at most `limit`.
std::optional<uint64_t> ParseDigits(std::string_view digits, int base, uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    const int d = HexDigitValue(c);
    // Hex letters have values from 10 up, so base 10 refuses them here: "1a" fails at "a", whose
    // value is 10.
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    if (value > limit) return std::nullopt;  // also keeps the running value from overflowing
  }
  return value;
}

}  // namespace

std::vector<std::string_view> SplitSettingsLines(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string_view> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      // CR LF is skipped as one end, so "a\r\n\nb" gives "a", an empty line and "b".
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // Text that ends in a line break has start at its size here, so no extra empty line is added.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string_view FindSettingsValue(const std::vector<std::string_view>& lines,
                                   std::string_view key) {
  for (std::string_view line : lines) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the first "=" splits the line, so "Left=1=2" yields "1=2". Blanks before it belong to
    // the key, and "Left =1" does not match "Left".
    if (EqualIgnoringAsciiCase(line.substr(0, eq), key)) return line.substr(eq + 1);
  }
  // A missing key looks the same as one with an empty value; for a number, both then fail in
  // ParseSettingsInteger.
  return {};
}

std::optional<int32_t> ParseSettingsInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  text.remove_prefix(i);
  if (text.empty()) return std::nullopt;

  // Hexadecimal: "$", "x" or "0x" (either case), then up to 32 bits read as a signed value.
  std::string_view hex;
  bool is_hex = false;
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
    hex = text.substr(1);
    is_hex = true;
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = text.substr(2);
    is_hex = true;
  }
  if (is_hex) {
    const auto value = ParseDigits(hex, 16, 0xFFFFFFFFull);
    if (!value) return std::nullopt;
    // The value wraps to signed: "$FFFFFFFE" is read as 4294967294 and becomes -2. A sign is
    // refused in hexadecimal, before or after the prefix.
    return static_cast<int32_t>(static_cast<uint32_t>(*value));
  }

  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  const auto value = ParseDigits(text, 10, limit);
  if (!value) return std::nullopt;
  // Negated in 64 bits, because 2147483648 itself does not fit an int32_t.
  const int64_t signed_value = negative ? -static_cast<int64_t>(*value) : static_cast<int64_t>(*value);
  return static_cast<int32_t>(signed_value);
}

SettingsReadResult ParseSettings(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitSettingsLines(bytes);
  SettingsReadResult result;
  Settings& held = result.held;
  // Filled before the numbers are tried, because the loop below returns at the first bad one.
  held.DictMode = FindSettingsValue(lines, "DictMode");
  held.Lenguage = FindSettingsValue(lines, "Lenguage");
  held.AlwaysOnTop = FindSettingsValue(lines, "AlwaysOnTop");
  held.AutoTranslate = FindSettingsValue(lines, "AutoTranslate");
  held.TranslateDirection = FindSettingsValue(lines, "TranslateDirection");
  int32_t* const numbers[] = {&result.values.Left, &result.values.Top, &result.values.Width,
                              &result.values.Height};
  for (size_t k = 0; k < kNumberKeys.size(); ++k) {
    const std::string_view text = FindSettingsValue(lines, kNumberKeys[k]);
    const auto value = ParseSettingsInteger(text);
    if (!value) {
      // With "Left=5" and "Top=abc", Left stays 5, numbers_read is 1 and failed_key is "Top".
      result.failed_key = kNumberKeys[k];
      result.error = "'" + std::string(text) + "' is not a valid integer value";
      return result;
    }
    *numbers[k] = *value;
    ++result.numbers_read;
  }
  result.values.DictMode = held.DictMode;
  result.values.Lenguage = held.Lenguage;
  result.values.AlwaysOnTop = held.AlwaysOnTop;
  result.values.AutoTranslate = held.AutoTranslate;
  result.values.TranslateDirection = held.TranslateDirection;
  return result;
}

std::string FormatSettings(const Settings& settings) {
  std::string out;
  auto add = [&out](std::string_view key, std::string_view value) {
    // Dropping an empty code loses nothing, since a missing key reads back as empty. Numbers are
    // never empty here: a zero is written as "Left=0", which ParseSettings needs to get past that
    // key.
    if (value.empty()) return;
    out.append(key);
    out.push_back('=');
    out.append(value);
    out.append("\r\n");
  };
  add("Left", std::to_string(settings.Left));
  add("Top", std::to_string(settings.Top));
  add("Width", std::to_string(settings.Width));
  add("Height", std::to_string(settings.Height));
  add("DictMode", settings.DictMode);
  add("Lenguage", settings.Lenguage);
  add("AlwaysOnTop", settings.AlwaysOnTop);
  add("AutoTranslate", settings.AutoTranslate);
  add("TranslateDirection", settings.TranslateDirection);
  return out;
}

std::string ReadSettingsFileBytes(const std::string& path) {
  return ReadWholeFile(path, kMaxSettingsFileSize, "a settings file");
}

void WriteSettingsFile(const std::string& path, const Settings& settings) {
  WriteFileAtomically(path, FormatSettings(settings));
}

}  // namespace zolvik
