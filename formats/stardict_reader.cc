#include "formats/stardict_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/utf8.h"
#include "core/input_file.h"
#include "formats/dictd_reader.h"
#include "formats/gzip.h"

namespace zolvik::stardict {
namespace {

// Compared with the whole first line, blanks at its ends aside.
constexpr std::string_view kMagic = "StarDict's dict ifo file";

// Bounds of what is read: the .ifo, the index and the synonyms whole, the data as far as the
// index reaches.
constexpr uint64_t kMaxIfoSize = uint64_t{64} << 10;
// Serves both as the limit of the unpacked text and as the largest compressed file accepted, for
// the index and for the synonyms alike.
constexpr uint64_t kMaxIndexSize = uint64_t{256} << 20;
// Bounds the end of each article as well as the size of a compressed data file.
constexpr uint64_t kMaxDataSize = uint64_t{1} << 30;

// Uses the form of exists() that takes an error code, so a path that cannot be examined counts as
// absent instead of throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The number must fill the whole text: from_chars stops at the first foreign character, so "12a"
// is caught by comparing the end, a minus sign is refused for an unsigned value, and a number
// beyond 64 bits sets the error code.
uint64_t ParseCount(std::string_view text, const std::string& where, std::string_view key) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw Error(where + ": " + std::string(key) + " is '" + std::string(text) +
                "', not a whole number");
  }
  return value;
}

// Shifts the bytes in, most significant first: 00 00 01 2C gives 1 * 256 + 44 = 300. More than 8
// bytes would push the first ones out; the callers pass 4 or 8. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended over the value.
uint64_t BigEndian(std::string_view bytes) {
  uint64_t value = 0;
  for (const char c : bytes) value = (value << 8) | static_cast<unsigned char>(c);
  return value;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// --- markup -----------------------------------------------------------------------------------

bool IsTextType(char type) { return std::string_view("mlghkxwn").find(type) != std::string_view::npos; }
// Each of these letters is also in the list of IsTextType, so a markup field is never dropped
// before it is converted.
bool IsMarkupType(char type) { return std::string_view("ghkx").find(type) != std::string_view::npos; }

// Elements whose whole content is no translation.
bool DropsContent(std::string_view element, char type) {
  // The transparent comparison std::less<> lets the sets be searched with a string_view, without
  // building a string for each tag.
  static const std::set<std::string, std::less<>> kHtml = {"script", "style", "head", "title"};
  // XDXF: the key, transcription, abbreviations (parts of speech), grammar, examples, comments,
  // etymology, references to other articles and semantic relations.
  static const std::set<std::string, std::less<>> kXml = {
      "k", "tr", "abr", "gr", "ex", "co", "etm", "kref", "iref", "rref", "sr", "categ"};
  if (type == 'h') return kHtml.count(element) > 0;
  if (type == 'x' || type == 'k') return kXml.count(element) > 0;
  // Other markup types keep the content of all their elements.
  return false;
}

// Elements that end a line of text.
bool EndsLine(std::string_view element, char type) {
  // Names are in lower case, as ReadTag delivers them. "tr" is listed but decided apart, because
  // its meaning depends on the field's type.
  static const std::set<std::string, std::less<>> kBlocks = {
      "br", "p",  "div", "li", "dd", "dt", "tr", "table", "h1", "h2",         "h3",
      "h4", "h5", "h6",  "ol", "ul", "hr", "def", "blockquote", "dtrn", "deftext"};
  if (type == 'h' && element == "tr") return true;  // a table row; in XDXF a transcription
  return element != "tr" && kBlocks.count(element) > 0;
}

// Appends the character that a reference such as "&amp;" or "&#x107;" at `pos` stands for and
// moves `pos` past it; a '&' that starts no known reference stays as it is.
void AppendReference(std::string_view text, std::size_t& pos, std::string& out) {
  // The limit of 10 keeps a lone '&' from being joined to a semicolon far along in the text. The
  // longest numeric forms without leading zeros still fit: in "&#x10FFFF;" the semicolon is 9
  // places after the '&'.
  const std::size_t semicolon = text.find(';', pos);
  if (semicolon == std::string_view::npos || semicolon - pos > 10) {
    out += text[pos++];
    return;
  }
  const std::string_view name = text.substr(pos + 1, semicolon - pos - 1);
  // Zero means that nothing was recognised, which is why "&#0;" also stays as it is written.
  char32_t code_point = 0;
  if (name == "amp") {
    code_point = '&';
  } else if (name == "lt") {
    code_point = '<';
  } else if (name == "gt") {
    code_point = '>';
  } else if (name == "quot") {
    code_point = '"';
  } else if (name == "apos") {
    code_point = '\'';
  } else if (name == "nbsp") {
    // Becomes an ordinary blank, so that it separates words like any other.
    code_point = ' ';
  } else if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // Takes only a complete number that is a Unicode scalar value: zero, surrogates (D800 to DFFF)
    // and values above 10FFFF are refused. "&#x107;" passes with 0x107 = 263, the letter "ć".
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
        value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
      code_point = value;
    }
  }
  if (code_point == 0) {
    // Only the '&' is copied; the caller goes on with the character after it, so the rest of the
    // unknown reference follows as plain text.
    out += text[pos++];
    return;
  }
  AppendUtf8(out, code_point);
  pos = semicolon + 1;
}

// The lower-case name of the tag that starts at `open` ('<'), and whether it closes (</name>)
// or is empty (<name/>).
struct Tag {
  std::string name;
  bool closing = false;
  bool empty = false;
};

// Expects the tag with both of its angle brackets. Reading the name stops at the first character
// that cannot belong to it, which cuts off attributes and leaves the name empty for "<!DOCTYPE>"
// or "<?xml?>".
Tag ReadTag(std::string_view tag_text) {
  Tag tag;
  std::size_t i = 1;
  if (i < tag_text.size() && tag_text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  while (i < tag_text.size() && (std::isalnum(static_cast<unsigned char>(tag_text[i])) ||
                                 tag_text[i] == '-' || tag_text[i] == '_' || tag_text[i] == ':')) {
    tag.name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag_text[i++])));
  }
  // Looks at the character before the '>', so "<br/>" and "<br />" both count as empty.
  tag.empty = tag_text.size() >= 2 && tag_text[tag_text.size() - 2] == '/';
  return tag;
}

}  // namespace

// Copies the text between tags, puts a line break where a block element starts or ends, and leaves
// out the content of the elements named by DropsContent. For type 'x', "<k>house</k>dom<br>zgrada"
// becomes "dom" and "zgrada" on two lines. Empty lines can arise when block tags meet.
std::string MarkupToText(std::string_view markup, char type) {
  std::string out;
  std::vector<std::string> dropping;  // the open elements whose content is left out
  std::size_t pos = 0;
  while (pos < markup.size()) {
    const char c = markup[pos];
    if (c == '<') {
      if (markup.substr(pos, 4) == "<!--") {
        const std::size_t end = markup.find("-->", pos + 4);
        // A comment without an end swallows the rest of the text.
        pos = end == std::string_view::npos ? markup.size() : end + 3;
        continue;
      }
      const std::size_t close = markup.find('>', pos);
      if (close == std::string_view::npos) break;  // an unfinished tag ends the text
      const Tag tag = ReadTag(markup.substr(pos, close - pos + 1));
      pos = close + 1;
      if (tag.name.empty()) continue;  // <!DOCTYPE>, <?xml?>
      // An empty element has no content and no closing tag to come; put on the stack, it would
      // suppress everything after it.
      if (DropsContent(tag.name, type) && !tag.empty) {
        if (!tag.closing) {
          dropping.push_back(tag.name);
        } else if (const auto it = std::find(dropping.rbegin(), dropping.rend(), tag.name);
                   it != dropping.rend()) {
          // Closes the innermost element of that name together with those opened inside it and
          // left open: after "<ex>a<co>b</ex>" nothing is dropped any more. The conversion from a
          // reverse iterator needs next() to land on the element itself. A closing tag without an
          // opening one changes nothing.
          dropping.erase(std::next(it).base(), dropping.end());
        }
        continue;
      }
      if (dropping.empty() && EndsLine(tag.name, type)) out += '\n';
      continue;
    }
    // Tags are still read while content is being dropped, since only they can end it.
    if (!dropping.empty()) {
      ++pos;
      continue;
    }
    if (c == '&') {
      AppendReference(markup, pos, out);
      continue;
    }
    out += c;
    ++pos;
  }
  return out;
}

// Collects the known keys and ignores others. A key given twice keeps its last value.
Info ParseIfo(std::string_view text, const std::string& name) {
  // The byte order mark would otherwise make the comparison with the first line fail.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty() || TrimBlanks(lines[0]) != kMagic) {
    throw Error(name + ", line 1: not a StarDict .ifo file (it must start with \"" +
                std::string(kMagic) + "\")");
  }
  Info info;
  std::set<std::string, std::less<>> seen;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string_view line = TrimBlanks(lines[n]);
    if (line.empty()) continue;
    const std::string where = name + ", line " + std::to_string(n + 1);
    // Split at the first '=', so a book name may itself contain one.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw Error(where + ": expected key=value");
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    const std::string_view value = TrimBlanks(line.substr(equals + 1));
    // Remembers that the key was present, because a count of 0 in the result could not be told
    // from a missing one.
    seen.emplace(key);
    if (key == "version") {
      info.version = std::string(value);
    } else if (key == "bookname") {
      info.bookname = std::string(value);
    } else if (key == "wordcount") {
      info.wordcount = ParseCount(value, where, key);
    } else if (key == "synwordcount") {
      info.synwordcount = ParseCount(value, where, key);
    } else if (key == "idxfilesize") {
      info.idxfilesize = ParseCount(value, where, key);
    } else if (key == "idxoffsetbits") {
      const uint64_t bits = ParseCount(value, where, key);
      if (bits != 32 && bits != 64) throw Error(where + ": idxoffsetbits is 32 or 64");
      info.offset_bits = static_cast<int>(bits);
    } else if (key == "sametypesequence") {
      // The letters are checked here because AddTranslationsOf uses them without a further test;
      // there their case decides how a field's end is found.
      for (const char type : value) {
        if (!std::isalpha(static_cast<unsigned char>(type))) {
          throw Error(where + ": sametypesequence holds '" + std::string(1, type) +
                      "', which is not a field type");
        }
      }
      info.sametypesequence = std::string(value);
    }
  }
  for (const char* required : {"version", "wordcount", "idxfilesize"}) {
    if (seen.count(required) == 0) throw Error(name + ": " + required + " is missing");
  }
  if (info.version != "2.4.2" && info.version != "3.0.0") {
    throw Error(name + ": version " + info.version + " is not a StarDict version (2.4.2 or 3.0.0)");
  }
  return info;
}

namespace {

// How the numbers of an .idx entry are laid out after its word: 32- or 64-bit offsets as the
// format has them, or 32-bit ones each followed by four zero bytes, as some converters built for
// 64-bit machines write them (dictd2dic among them).
enum class IdxLayout { k32, k64, k32Padded };

IdxLayout LayoutOfBits(int offset_bits) {
  return offset_bits == 64 ? IdxLayout::k64 : IdxLayout::k32;
}

// Hands each entry of an .idx to `take(word, offset, size)` without a copy of its word.
template <typename Take>
void ForEachIdxEntry(std::string_view data, IdxLayout layout, const std::string& name,
                     const Take& take) {
  const std::size_t number_bytes =
      layout == IdxLayout::k64 ? 12 : layout == IdxLayout::k32Padded ? 16 : 8;
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < data.size()) {
    const std::size_t end = data.find('\0', pos);
    const auto where = [&] {
      return name + ", byte " + std::to_string(pos) + " (entry " + std::to_string(count + 1) + ")";
    };
    if (end == std::string_view::npos || data.size() - (end + 1) < number_bytes) {
      throw Error(where() + ": the index ends inside the entry");
    }
    // An entry without a headword is well formed, only useless: the pairs leave it out and
    // count it, as they do an article without a translation.
    const std::string_view numbers = data.substr(end + 1, number_bytes);
    if (layout == IdxLayout::k32Padded) {
      if (BigEndian(numbers.substr(4, 4)) != 0 || BigEndian(numbers.substr(12, 4)) != 0) {
        throw Error(where() + ": the index's numbers are not laid out alike");
      }
      take(data.substr(pos, end - pos), BigEndian(numbers.substr(0, 4)),
           BigEndian(numbers.substr(8, 4)));
    } else {
      take(data.substr(pos, end - pos), BigEndian(numbers.substr(0, number_bytes - 4)),
           BigEndian(numbers.substr(number_bytes - 4, 4)));
    }
    ++count;
    pos = end + 1 + number_bytes;
  }
}

// The layout of an index with 32-bit offsets that does not hold `wordcount` entries as the format
// lays them out: the padded one when it holds exactly that many so (its padding all zero), else
// the format's, whose walk then tells what is wrong.
IdxLayout LayoutOfMisfit(std::string_view data, uint64_t wordcount, const std::string& name) {
  std::size_t count = 0;
  try {
    ForEachIdxEntry(data, IdxLayout::k32Padded, name,
                    [&](std::string_view, uint64_t, uint64_t) { ++count; });
  } catch (const Error&) {
    return IdxLayout::k32;
  }
  return count == wordcount ? IdxLayout::k32Padded : IdxLayout::k32;
}

}  // namespace

// Each record is a word, its NUL and a 4-byte number of an index entry, counted from 0. Whether
// that entry exists is not checked here, as the index is not known; ReadArticles does it.
std::vector<Synonym> ParseSyn(std::string_view data, const std::string& name) {
  std::vector<Synonym> synonyms;
  std::size_t pos = 0;
  while (pos < data.size()) {
    const std::size_t end = data.find('\0', pos);
    if (end == std::string_view::npos || data.size() - (end + 1) < 4) {
      throw Error(name + ", byte " + std::to_string(pos) + " (synonym " +
                  std::to_string(synonyms.size() + 1) + "): the file ends inside the synonym");
    }
    Synonym synonym;
    synonym.word = std::string(data.substr(pos, end - pos));
    synonym.entry = static_cast<uint32_t>(BigEndian(data.substr(end + 1, 4)));
    synonyms.push_back(std::move(synonym));
    // Past the NUL and the 4 bytes of the number.
    pos = end + 5;
  }
  return synonyms;
}

namespace {

// An article of one plain text field that begins with a line of its own headword (and perhaps its
// pronunciation), as a converted dictd article does, without that line: it is no translation.
std::string_view WithoutHeadwordLine(std::string_view data, std::string_view sametypesequence,
                                     const std::string& headword) {
  if (sametypesequence.size() != 1 || !IsTextType(sametypesequence[0]) ||
      IsMarkupType(sametypesequence[0])) {
    return data;
  }
  const std::size_t end = data.find('\n');
  if (end == std::string_view::npos) return data;
  std::string_view line = data.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string line_headword;
  std::string pronunciation;
  SplitHeadwordLine(line, line_headword, pronunciation);
  if (line_headword != headword) return data;
  const std::string_view rest = data.substr(end + 1);
  return rest.find_first_not_of(" \t\r\n") == std::string_view::npos ? data : rest;
}

// TranslationsOfData appended to `translations`, with the article's name made only for an error.
template <typename Where>
void AddTranslationsOf(std::string_view data, std::string_view sametypesequence,
                       const Where& where_text, std::vector<std::string>& translations) {
  // Fields of other types, such as a phonetic 't', have been stepped over correctly by the time
  // they arrive here and add nothing.
  const auto add_field = [&](char type, std::string_view field) {
    if (!IsTextType(type)) return;
    // Declared outside the conversion because `text` may point into it until the loop ends.
    std::string markup_text;
    if (IsMarkupType(type)) markup_text = MarkupToText(field, type);
    std::string_view text = IsMarkupType(type) ? std::string_view(markup_text) : field;
    // Line by line, without a list of the lines: most articles are one line.
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      AddTranslationsOfLine(line, translations);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
  };
  std::size_t pos = 0;
  // Finds the end of the field at `pos` and moves `pos` past it. Lower-case types end with a NUL;
  // upper-case ones begin with their size in 4 bytes. A field marked `last` has neither and takes
  // all that remains.
  const auto take_field = [&](char type, bool last, std::size_t number) {
    const bool text = std::islower(static_cast<unsigned char>(type)) != 0;
    if (last) {
      add_field(type, data.substr(pos));
      pos = data.size();
      return;
    }
    if (text) {
      const std::size_t end = data.find('\0', pos);
      if (end == std::string_view::npos) {
        throw Error(where_text() + ": the article ends inside its field " + std::to_string(number) +
                    " ('" + std::string(1, type) + "'), which has no end mark");
      }
      add_field(type, data.substr(pos, end - pos));
      pos = end + 1;
      return;
    }
    if (data.size() - pos < 4) {
      throw Error(where_text() + ": the article ends inside the size of its field " +
                  std::to_string(number));
    }
    // The size is compared with what is left after its own 4 bytes, so a false one cannot carry
    // `pos` beyond the data. The content is skipped, since no upper-case type holds text to
    // translate.
    const uint64_t size = BigEndian(data.substr(pos, 4));
    pos += 4;
    if (size > data.size() - pos) {
      throw Error(where_text() + ": field " + std::to_string(number) + " ('" +
                  std::string(1, type) + "') is " + std::to_string(size) + " bytes long, more than the article holds");
    }
    pos += size;
  };
  // With a common sequence the types are not stored in the article. For "tm", the data up to the
  // first NUL is the 't' field and the whole rest is 'm', which has no end mark.
  if (!sametypesequence.empty()) {
    for (std::size_t i = 0; i < sametypesequence.size(); ++i) {
      take_field(sametypesequence[i], i + 1 == sametypesequence.size(), i + 1);
    }
    return;
  }
  // Without a common sequence each field carries its type letter in front, and even the last one
  // needs its NUL or size.
  for (std::size_t number = 1; pos < data.size(); ++number) {
    const char type = data[pos++];
    if (!std::isalpha(static_cast<unsigned char>(type))) {
      throw Error(where_text() + ": field " + std::to_string(number) + " has no type letter");
    }
    take_field(type, false, number);
  }
}

}  // namespace

// Wraps the finished name in a callable, the form that AddTranslationsOf asks for.
std::vector<std::string> TranslationsOfData(std::string_view data,
                                            std::string_view sametypesequence,
                                            const std::string& where) {
  std::vector<std::string> translations;
  AddTranslationsOf(data, sametypesequence, [&] { return where; }, translations);
  return translations;
}

void ReadArticles(const std::string& ifo_path,
                  const std::function<void(const Info&, uint64_t)>& take_info,
                  const std::function<void(const Article&)>& take_article) {
  if (!ifo_path.ends_with(".ifo")) {
    throw Error(ifo_path + ": a StarDict dictionary is named by its .ifo file");
  }
  const std::string base = ifo_path.substr(0, ifo_path.size() - 4);
  const Info info =
      ParseIfo(ReadWholeFile(ifo_path, kMaxIfoSize, "a StarDict .ifo file"), ifo_path);

  const std::string idx_path = Exists(base + ".idx") ? base + ".idx" : base + ".idx.gz";
  const std::string idx = ReadPlainOrGzip(base + ".idx", base + ".idx.gz", kMaxIndexSize,
                                          kMaxIndexSize, "a StarDict index");
  // A first pass checks the index and finds how far the data must be read; the second reads the
  // articles. The index is walked twice rather than kept as a list of a million entries.
  // The articles' places: only their bytes are kept of the data (ReadRangesOfPlainOrGzip).
  std::vector<ByteRange> ranges;
  std::size_t count = 0;
  // The first article beyond what is read, told after the counts.
  std::optional<std::string> too_far;
  const auto check = [&](std::string_view word, uint64_t offset, uint64_t size) {
    ++count;
    if (offset > kMaxDataSize || size > kMaxDataSize - offset) {
      if (!too_far) {
        too_far = idx_path + ", entry " + std::to_string(count) + " (" + Quoted(word) +
                  "): the article lies beyond the " + std::to_string(kMaxDataSize) +
                  " bytes of dictionary data that are read";
      }
      return;
    }
    ranges.push_back({offset, size});
  };
  IdxLayout layout = LayoutOfBits(info.offset_bits);
  std::exception_ptr misread;
  try {
    ForEachIdxEntry(idx, layout, idx_path, check);
  } catch (const Error&) {
    misread = std::current_exception();
  }
  if (layout == IdxLayout::k32 && (misread || count != info.wordcount) &&
      LayoutOfMisfit(idx, info.wordcount, idx_path) == IdxLayout::k32Padded) {
    layout = IdxLayout::k32Padded;
    ranges.clear();
    count = 0;
    too_far.reset();
    ForEachIdxEntry(idx, layout, idx_path, check);
  } else if (misread) {
    std::rethrow_exception(misread);
  }
  if (idx.size() != info.idxfilesize) {
    throw Error(ifo_path + ": idxfilesize is " + std::to_string(info.idxfilesize) + ", but " +
                idx_path + " holds " + std::to_string(idx.size()) + " bytes");
  }
  if (count != info.wordcount) {
    throw Error(ifo_path + ": wordcount is " + std::to_string(info.wordcount) + ", but " +
                idx_path + " holds " + std::to_string(count) + " entries");
  }
  if (too_far) throw Error(*too_far);
  const std::string dict_path = Exists(base + ".dict") ? base + ".dict" : base + ".dict.dz";
  const RangesRead data = ReadRangesOfPlainOrGzip(base + ".dict", base + ".dict.dz", ranges,
                                                  kMaxDataSize, "StarDict data");
  ranges = {};
  take_info(info, idx.size() + data.bytes.size());

  // One article, filled anew for each entry, so that its texts keep their room.
  Article article;
  const auto translate = [&](std::size_t number, std::string_view word, uint64_t offset,
                             uint64_t size) {
    const auto where = [&] {
      return idx_path + ", entry " + std::to_string(number) + " (" + Quoted(word) + ")";
    };
    const std::optional<std::string_view> text = data.find({offset, size});
    if (!text) {
      throw Error(where() + ": the article at offset " + std::to_string(offset) + ", " +
                  std::to_string(size) + " bytes long, lies beyond the end of " + dict_path +
                  " (" + std::to_string(data.content_size) + " bytes)");
    }
    article.translations.clear();
    AddTranslationsOf(WithoutHeadwordLine(*text, info.sametypesequence, article.headword),
                      info.sametypesequence, where, article.translations);
  };
  std::size_t number = 0;
  ForEachIdxEntry(idx, layout, idx_path,
                  [&](std::string_view word, uint64_t offset, uint64_t size) {
                    ++number;
                    // A dictd dictionary converted keeps its notes about itself as entries.
                    if (dictd::IsMetadataHeadword(word)) return;
                    SplitHeadwordLine(word, article.headword, article.pronunciation);
                    translate(number, word, offset, size);
                    take_article(article);
                  });

  if (Exists(base + ".syn") || Exists(base + ".syn.gz")) {
    const std::string syn_path = Exists(base + ".syn") ? base + ".syn" : base + ".syn.gz";
    const std::vector<Synonym> synonyms = ParseSyn(
        ReadPlainOrGzip(base + ".syn", base + ".syn.gz", kMaxIndexSize, kMaxIndexSize,
                        "a StarDict synonym file"),
        syn_path);
    if (synonyms.size() != info.synwordcount) {
      throw Error(ifo_path + ": synwordcount is " + std::to_string(info.synwordcount) + ", but " +
                  syn_path + " holds " + std::to_string(synonyms.size()) + " synonyms");
    }
    for (std::size_t i = 0; i < synonyms.size(); ++i) {
      if (synonyms[i].entry >= count) {
        throw Error(syn_path + ", synonym " + std::to_string(i + 1) + " (" +
                    Quoted(synonyms[i].word) + "): it names entry " +
                    std::to_string(synonyms[i].entry) + ", but the index has " +
                    std::to_string(count));
      }
    }
    // The entries by number, for the synonyms only.
    struct Entry {
      std::string_view word;
      uint64_t offset = 0;
      uint64_t size = 0;
    };
    std::vector<Entry> index;
    index.reserve(count);
    ForEachIdxEntry(idx, layout, idx_path,
                    [&](std::string_view word, uint64_t offset, uint64_t size) {
                      index.push_back({word, offset, size});
                    });
    // A synonym gets its headword's translations, read again rather than kept for it.
    for (const Synonym& synonym : synonyms) {
      SplitHeadwordLine(synonym.word, article.headword, article.pronunciation);
      const Entry& entry = index[synonym.entry];
      translate(synonym.entry + 1, entry.word, entry.offset, entry.size);
      take_article(article);
    }
  }
}

// Keeps everything in memory; push_back copies each article because ReadArticles reuses its
// object.
Dictionary ReadDictionary(const std::string& ifo_path) {
  Dictionary dictionary;
  ReadArticles(
      ifo_path, [&](const Info& info, uint64_t) { dictionary.info = info; },
      [&](const Article& article) { dictionary.articles.push_back(article); });
  return dictionary;
}

}  // namespace zolvik::stardict
