/*
 * Turns a dictd index and its data file into headwords with separate translations. ReadDictionary
 * drives the work: it parses the whole index, finds how far into the data the wanted articles
 * reach, loads the text up to there, plain or inflated, and cuts out each article by offset and
 * length. ParseArticle then strips pronunciations, remarks and note lines and splits the rest into
 * translations. A malformed index or unreadable data ends in an Error, while unusual article text
 * is only reduced, at worst to an article without translations.
 */
#include "tools/zolvik_dict/dictd_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/input_file.h"

namespace zolvik::dictd {
namespace {

// A newline is not a blank here, because article text is split into lines before it is trimmed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Trims, makes every run of blanks one space, and writes the typographic hyphens U+2010 and
// U+2011 as '-' (Windows-1250 has no place for them, and they would cost the whole pair).
std::string Tidy(std::string_view text) {
  std::string out;
  bool pending_blank = false;
  text = Trim(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Near the end of the text substr returns fewer than three bytes, which match neither hyphen.
    // After a match, i += 2 and the loop's own step pass over all three bytes.
    if (text.substr(i, 3) == "\xE2\x80\x90" || text.substr(i, 3) == "\xE2\x80\x91") {
      c = '-';
      i += 2;
    }
    if (IsBlank(c)) {
      pending_blank = true;
      continue;
    }
    // A blank is written only once another character follows, so a run of blanks costs one space
    // and none can end the result.
    if (pending_blank) out += ' ';
    pending_blank = false;
    out += c;
  }
  return out;
}

// Keeps empty lines inside the text, since ParseIndex derives its line numbers from positions in
// this list, but a final newline adds no extra line: "a\n\nb\n" gives "a", "" and "b". The views
// point into the caller's text, which must outlive them.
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

// Drops pronunciations: a part that starts with a slash after a blank (or at the start) and ends
// with the next slash before a blank (or at the end). "and/or" keeps its slash.
std::string DropPronunciations(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '/' && (i == 0 || IsBlank(text[i - 1]))) {
      // Only the nearest following slash can close the part. When it is missing or has no blank
      // after it, the opening slash is copied like any other character.
      const std::size_t close = text.find('/', i + 1);
      if (close != std::string_view::npos &&
          (close + 1 == text.size() || IsBlank(text[close + 1]))) {
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// Drops remarks in (parentheses), [brackets] and <tags>, nested or not; keeps the words of a
// {cross reference} without its braces, which would read as Serbian letters in the stored form.
std::string DropRemarks(std::string_view text) {
  std::string out;
  // One counter serves all three bracket kinds, so "(a [b] c)" is dropped whole. A bracket left
  // open drops the rest of the text, and a closing one without a partner just disappears.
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
  // The blank or edge required on both sides keeps other numbers whole: "12. dom" gives 3 at
  // position 0, while "3.5" gives 0 because a digit follows the dot.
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
  // The label must end within the first 20 bytes and match the list in full, so a translation that
  // happens to contain a colon is kept.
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
  // Tidy closes up blanks inside the label, so "See  Also :" still matches "see also".
  return kNoteLabels.count(std::string(Tidy(label))) > 0;
}

// Splits one body line into translations: at sense numbers, commas and semicolons.
void AddTranslations(std::string_view line, std::vector<std::string>& translations) {
  std::string piece;
  // Empty pieces are dropped here, so neighbouring separators do no harm: "dom; 2. zgrada" flushes
  // at the semicolon and again at the number, yet gives just "dom" and "zgrada".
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

}  // namespace

// Every digit adds six bits below the earlier ones: "Ck" is 2 * 64 + 36 = 164.
uint64_t DecodeNumber(std::string_view digits, const std::string& what) {
  if (digits.empty()) throw Error(what + ": the number is missing");
  uint64_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= 'A' && c <= 'Z') {
      digit = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      digit = c - '0' + 52;
    } else if (c == '+') {
      digit = 62;
    } else if (c == '/') {
      digit = 63;
    } else {
      throw Error(what + ": '" + std::string(digits) + "' is not a number in dictd's base 64");
    }
    // Tested before the shift, which would otherwise push the top bits out and give a wrong
    // smaller number without an error.
    if (value > (UINT64_MAX >> 6)) throw Error(what + ": the number is too large");
    value = (value << 6) | static_cast<uint64_t>(digit);
  }
  return value;
}

std::vector<IndexEntry> ParseIndex(std::string_view text, const std::string& name) {
  std::vector<IndexEntry> entries;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    if (line.empty()) continue;
    const std::string where = name + ", line " + std::to_string(n + 1);
    const std::size_t tab1 = line.find('\t');
    // A missing first tab passes its npos on, so the one test below covers lines with no tab and
    // lines with one.
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) {
      throw Error(where + ": expected a headword, an offset and a length separated by tabs");
    }
    // Without a third tab the length runs to the end of the line.
    std::size_t tab3 = line.find('\t', tab2 + 1);
    if (tab3 == std::string_view::npos) tab3 = line.size();
    IndexEntry entry;
    entry.headword = std::string(line.substr(0, tab1));
    entry.offset = DecodeNumber(line.substr(tab1 + 1, tab2 - tab1 - 1), where);
    entry.length = DecodeNumber(line.substr(tab2 + 1, tab3 - tab2 - 1), where);
    entry.line = static_cast<int>(n + 1);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string InflateGzip(std::string_view compressed, const std::string& name, uint64_t limit) {
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip header and trailer; dictzip's extra field is part of the header.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    throw Error(name + ": cannot start the decompression");
  }
  std::string out;
  // No article bytes are wanted, so the compressed content is not examined. The stream is already
  // set up and still has to be ended.
  if (limit == 0) {
    inflateEnd(&stream);
    return out;
  }
  std::array<unsigned char, 1 << 16> buffer;
  std::size_t consumed = 0;
  int status = Z_OK;
  for (;;) {
    // zlib counts its input in a uInt, so larger data is handed over in chunks, each only after
    // the last one is used up.
    if (stream.avail_in == 0 && consumed < compressed.size()) {
      const std::size_t chunk = std::min<std::size_t>(compressed.size() - consumed, UINT_MAX);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + consumed));
      stream.avail_in = static_cast<uInt>(chunk);
      consumed += chunk;
    }
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    // A round may overshoot the limit by up to one buffer; the resize cuts the excess off.
    if (out.size() >= limit) {
      // Nothing further is wanted: a small file that inflates to far more costs no more.
      inflateEnd(&stream);
      out.resize(static_cast<size_t>(limit));
      return out;
    }
    if (status == Z_STREAM_END) {
      // The end of a member is the end of the file only when no input is left, either in zlib or
      // still to be handed over.
      if (stream.avail_in == 0 && consumed == compressed.size()) break;
      // Another gzip member follows.
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (status == Z_OK) continue;
    // Z_BUF_ERROR means that no progress was possible. With all the input used up the data is cut
    // short; otherwise the loop goes round again with fresh input and output space.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == compressed.size()) {
      inflateEnd(&stream);
      throw Error(name + ": the compressed data ends too early");
    }
    if (status != Z_BUF_ERROR) break;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw Error(name + ": not a valid gzip file");
  return out;
}

bool IsMetadataHeadword(std::string_view headword) {
  return headword.starts_with("00-database-") || headword.starts_with("00database");
}

Article ParseArticle(std::string_view text) {
  Article article;
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t n = 0;
  while (n < lines.size() && Trim(lines[n]).empty()) ++n;
  if (n == lines.size()) return article;
  // The dropped parts leave their surrounding blanks behind, so Tidy comes last: "house /haus/
  // (n)" becomes "house".
  article.headword = Tidy(DropRemarks(DropPronunciations(lines[n])));
  for (++n; n < lines.size(); ++n) {
    std::string_view line = Trim(lines[n]);
    // The number goes first so that "2. Note: ..." is still recognised as a note line.
    if (const std::size_t number = SenseNumberLength(line, 0); number > 0) {
      line = Trim(line.substr(number));
    }
    if (line.empty() || IsNoteLine(line)) continue;
    // Remarks must be gone before the split, or the comma in "dom (zgrada, stan)" would cut the
    // remark in two and leave halves of it as translations.
    AddTranslations(DropRemarks(DropPronunciations(line)), article.translations);
  }
  return article;
}

std::string ReadDictionaryData(const std::string& base, uint64_t limit) {
  const std::string plain_path = base + ".dict";
  const std::string compressed_path = base + ".dict.dz";
  std::error_code ec;
  // With an error code, a failed check counts as a missing file and ends in the Error below
  // instead of a filesystem exception.
  const bool plain = std::filesystem::exists(plain_path, ec);
  if (!plain && !std::filesystem::exists(compressed_path, ec)) {
    throw Error("Cannot open file " + plain_path + " or " + compressed_path);
  }
  if (plain) {
    InputFile file(plain_path);
    std::string data(static_cast<size_t>(std::min(file.size(), limit)), '\0');
    // Shrinks the text to the bytes really read, since ReadDictionary compares the articles with
    // its size.
    data.resize(file.read(data.data(), data.size()));
    return data;
  }
  // Deflate makes at most about 1032 bytes of one, so no useful compressed data is larger.
  return InflateGzip(ReadWholeFile(compressed_path, kMaxDataSize, "dictd data"), compressed_path,
                     limit);
}

std::vector<Article> ReadDictionary(const std::string& base) {
  const std::string index_path = base + ".index";
  const std::vector<IndexEntry> index =
      ParseIndex(ReadWholeFile(index_path, kMaxIndexSize, "a dictd index"), index_path);
  // The data is read only as far as the articles reach, and never past kMaxDataSize.
  uint64_t needed = 0;
  for (const IndexEntry& entry : index) {
    if (IsMetadataHeadword(entry.headword)) continue;
    // The offset is tested first so that the subtraction cannot wrap. Passing both tests also
    // means that offset + length cannot overflow, here or in the second loop.
    if (entry.offset > kMaxDataSize || entry.length > kMaxDataSize - entry.offset) {
      throw Error(index_path + ", line " + std::to_string(entry.line) + ": the article of '" +
                  entry.headword + "' lies beyond the " + std::to_string(kMaxDataSize) +
                  " bytes of dictionary data that are read");
    }
    needed = std::max(needed, entry.offset + entry.length);
  }
  const std::string data = ReadDictionaryData(base, needed);
  std::vector<Article> articles;
  std::set<std::pair<uint64_t, uint64_t>> seen;
  for (const IndexEntry& entry : index) {
    if (IsMetadataHeadword(entry.headword)) continue;
    // The data can be shorter than the index claims, and this can be known only after loading.
    if (entry.offset + entry.length > data.size()) {
      throw Error(index_path + ", line " + std::to_string(entry.line) + ": the article of '" +
                  entry.headword + "' lies beyond the end of the dictionary data (" +
                  std::to_string(data.size()) + " bytes)");
    }
    // Several headwords may point to one article; the first reference is the one that counts.
    if (!seen.insert({entry.offset, entry.length}).second) continue;
    Article article = ParseArticle(std::string_view(data).substr(entry.offset, entry.length));
    // The article's own first line names it; the index headword steps in when that line is empty
    // once cleaned.
    if (article.headword.empty()) article.headword = entry.headword;
    articles.push_back(std::move(article));
  }
  return articles;
}

}  // namespace zolvik::dictd
