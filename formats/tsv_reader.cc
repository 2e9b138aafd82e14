#include "formats/tsv_reader.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/serbian_cyrillic.h"
#include "core/windows1250.h"
#include "core/input_file.h"

namespace zolvik::tsv {
namespace {

// A word list larger than this is not read: it is held whole in memory while the pairs are made.
constexpr uint64_t kMaxTsvSize = uint64_t{512} << 20;

// The longest line taken, for the program's import and the tool alike: far beyond any word and any
// field (a longer text is cut to a given width), short of a line that only fills memory.
constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

// The first control character other than the tab, which has no place in a word (a NUL would end
// the text wherever it is shown); npos when there is none.
std::size_t FindControlCharacter(std::string_view row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    const auto c = static_cast<unsigned char>(row[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return i;
  }
  return std::string_view::npos;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::size_t CountLines(std::string_view text) {
  std::size_t lines = 1;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', end + 1)) {
    ++lines;
  }
  return lines;
}

// Plain ASCII needs no conversion, which is most of a word list.
bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Appends one side of a line in the stored form to `out`; `where` builds the line's name for an
// error.
template <typename Where>
void AppendStoredText(std::string_view text, Encoding encoding, std::optional<uint32_t> width,
                      const Where& where, const char* side, std::string& out) {
  if (text.empty()) throw Error(where() + ": the " + side + " text is empty");
  // ASCII is the same in both encodings.
  if ((encoding == Encoding::kUtf8 || IsAscii(text)) &&
      AppendStoredDictionaryText(text, width, out)) {
    return;
  }
  // No stored form (or Windows-1250 text): the conversion step by step, which names the reason.
  std::string why;
  std::string bytes;
  std::optional<std::string> stored;
  const bool ascii = IsAscii(text);
  if (ascii) {
    stored = StoredForm(text, width, why);
  } else if (encoding == Encoding::kUtf8) {
    const std::string latin = SerbianCyrillicToLatin(text);
    std::optional<std::string> converted = Utf8ToWindows1250(latin);
    if (!converted) throw Error(where() + ": " + WhyNotWindows1250(latin));
    bytes = std::move(*converted);
  } else {
    for (const char c : text) {
      if (Windows1250ToUnicode(static_cast<unsigned char>(c)) == 0xFFFD) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        throw Error(where() + ": the byte " + byte + " is not a Windows-1250 character");
      }
    }
    bytes = std::string(text);
  }
  if (!ascii) stored = StoredForm(bytes, width, why);
  if (!stored) throw Error(where() + ": the " + side + " text cannot be stored: " + why);
  out += *stored;
}

}  // namespace

PairList ParsePairs(std::string_view rest, Encoding encoding, std::optional<uint32_t> width,
                    const std::string& name) {
  if (encoding == Encoding::kUtf8 && rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  PairList pairs;
  pairs.reserve(CountLines(rest));
  // The stored texts are about as long as the lines.
  pairs.buffer().reserve(rest.size());
  std::string& buffer = pairs.buffer();
  std::size_t number = 0;
  while (!rest.empty()) {
    ++number;
    const std::size_t end = rest.find('\n');
    std::string_view row = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (TrimSpaces(row).empty()) continue;
    const auto where = [&] { return name + ", line " + std::to_string(number); };
    if (row.size() > kMaxLineLength) {
      throw Error(where() + ": the line is " + std::to_string(row.size()) +
                  " bytes long, longer than a word list's line may be (" +
                  std::to_string(kMaxLineLength) + ")");
    }
    if (const std::size_t control = FindControlCharacter(row); control != std::string_view::npos) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(row[control])));
      throw Error(where() + ": the control character " + byte +
                  " (only a tab may stand between the texts)");
    }
    const std::size_t tab = row.find('\t');
    if (tab == std::string_view::npos) {
      throw Error(where() + ": no tab between the English and the Serbian text");
    }
    if (row.find('\t', tab + 1) != std::string_view::npos) {
      throw Error(where() + ": more than one tab (expected English, a tab, Serbian)");
    }
    const std::size_t english_start = buffer.size();
    AppendStoredText(TrimSpaces(row.substr(0, tab)), encoding, width, where, "English", buffer);
    const PairList::Span english = pairs.spanAfter(english_start);
    const std::size_t serbian_start = buffer.size();
    AppendStoredText(TrimSpaces(row.substr(tab + 1)), encoding, width, where, "Serbian", buffer);
    pairs.add(english, pairs.spanAfter(serbian_start));
  }
  return pairs;
}

PairList ReadPairs(const std::string& path, Encoding encoding, std::optional<uint32_t> width) {
  return ParsePairs(ReadWholeFile(path, kMaxTsvSize, "a tab-separated word list"), encoding, width,
                    path);
}

}  // namespace zolvik::tsv
