#include "formats/article_text.h"

#include <array>
#include <cctype>
#include <set>
#include <string>
#include <utility>

namespace zolvik {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Trims, makes every run of blanks one space, and writes the typographic hyphens U+2010 and
// U+2011 as '-' (Windows-1250 has no place for them, and they would cost the whole pair).
std::string Tidy(std::string_view text) {
  std::string out;
  bool pending_blank = false;
  text = TrimBlanks(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (text.substr(i, 3) == "\xE2\x80\x90" || text.substr(i, 3) == "\xE2\x80\x91") {
      c = '-';
      i += 2;
    }
    if (IsBlank(c)) {
      pending_blank = true;
      continue;
    }
    if (pending_blank) out += ' ';
    pending_blank = false;
    out += c;
  }
  return out;
}

// Where the pronunciation at `i` ends (the closing slash), or npos: a part that starts with a
// slash after a blank (or at the start) and ends with the next slash before a blank (or at the
// end). "and/or" keeps its slash.
std::size_t PronunciationEnd(std::string_view text, std::size_t i) {
  if (text[i] != '/' || (i > 0 && !IsBlank(text[i - 1]))) return std::string_view::npos;
  const std::size_t close = text.find('/', i + 1);
  if (close != std::string_view::npos && (close + 1 == text.size() || IsBlank(text[close + 1]))) {
    return close;
  }
  return std::string_view::npos;
}

// Drops pronunciations; the first one goes to `first` when it is given.
std::string DropPronunciations(std::string_view text, std::string* first = nullptr) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t close = PronunciationEnd(text, i); close != std::string_view::npos) {
      if (first != nullptr && first->empty()) *first = std::string(text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// Drops remarks in (parentheses), [brackets] and <tags>, nested or not; keeps the words of a
// {cross reference} without its braces, which would read as Serbian letters in the stored form.
std::string DropRemarks(std::string_view text) {
  std::string out;
  int depth = 0;
  for (char c : text) {
    if (c == '(' || c == '[' || c == '<') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '>') {
      if (depth > 0) --depth;
    } else if (c == '{' || c == '}') {
      continue;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

// Length of a sense number ("12." followed by a blank or the end) at `pos`, or 0.
std::size_t SenseNumberLength(std::string_view text, std::size_t pos) {
  if (pos > 0 && !IsBlank(text[pos - 1])) return 0;
  std::size_t end = pos;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == pos || end >= text.size() || text[end] != '.') return 0;
  ++end;
  if (end < text.size() && !IsBlank(text[end])) return 0;
  return end - pos;
}

// A line that explains rather than translates: "Note: ...", "See also: ...", an example in
// quotation marks.
bool IsNoteLine(std::string_view line) {
  if (line.empty()) return false;
  if (line.front() == '"' || line.starts_with("\xE2\x80\x9C") ||  // “
      line.starts_with("\xE2\x80\x9E")) {                          // „
    return true;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon > 20) return false;
  std::string label;
  for (char c : line.substr(0, colon)) {
    label += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  static const std::set<std::string> kNoteLabels = {
      "note",     "notes",    "see",     "see also", "synonym", "synonyms", "syn",
      "antonym",  "antonyms", "ant",     "example",  "examples", "usage",   "cf",
      "compare",  "plural",   "pl",      "etymology", "also",   "grammar", "comment"};
  return kNoteLabels.count(std::string(Tidy(label))) > 0;
}

// Splits one cleaned line into translations: at sense numbers, commas and semicolons.
void SplitPieces(std::string_view line, std::vector<std::string>& translations) {
  std::string piece;
  const auto flush = [&] {
    std::string tidy = Tidy(piece);
    if (!tidy.empty()) translations.push_back(std::move(tidy));
    piece.clear();
  };
  std::size_t i = 0;
  while (i < line.size()) {
    if (const std::size_t number = SenseNumberLength(line, i); number > 0) {
      flush();
      i += number;
      continue;
    }
    if (line[i] == ',' || line[i] == ';') {
      flush();
      ++i;
      continue;
    }
    piece += line[i++];
  }
  flush();
}

// The bytes that some rule above looks at: slashes, brackets, separators, quotes, digits, tabs and
// carriage returns, and 0xE2, which starts the typographic hyphens and quotation marks.
constexpr std::array<bool, 256> MakeRuleBytes() {
  std::array<bool, 256> rule{};
  for (const char c : std::string_view("/()[]<>{},;:\"\t\r0123456789")) {
    rule[static_cast<unsigned char>(c)] = true;
  }
  rule[0xE2] = true;
  return rule;
}
constexpr std::array<bool, 256> kRuleBytes = MakeRuleBytes();

// A line that none of the rules above touches but for its blanks at both ends: most lines of a
// large dictionary, which are then taken as they are.
bool IsPlain(std::string_view line) {
  char previous = 'x';
  for (const char c : line) {
    if (kRuleBytes[static_cast<unsigned char>(c)] || (c == ' ' && previous == ' ')) return false;
    previous = c;
  }
  return true;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void SplitHeadwordLine(std::string_view line, std::string& headword, std::string& pronunciation) {
  pronunciation.clear();
  if (IsPlain(line)) {
    headword.assign(TrimBlanks(line));  // in the room it has, when it is refilled
    return;
  }
  headword = Tidy(DropRemarks(DropPronunciations(line, &pronunciation)));
}

void AddTranslationsOfLine(std::string_view line, std::vector<std::string>& translations) {
  line = TrimBlanks(line);
  if (IsPlain(line)) {
    if (!line.empty()) translations.emplace_back(line);
    return;
  }
  if (const std::size_t number = SenseNumberLength(line, 0); number > 0) {
    line = TrimBlanks(line.substr(number));
  }
  if (line.empty() || IsNoteLine(line)) return;
  SplitPieces(DropRemarks(DropPronunciations(line)), translations);
}

}  // namespace zolvik
