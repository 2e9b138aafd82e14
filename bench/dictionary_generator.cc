/*
 * Builds repeatable English-Serbian test entries from a seed and writes them as a table file, as
 * tab-separated text or as a StarDict set. One Random is passed by reference from
 * GenerateDictionaryPairs through WordOrPhrase and MakeWord down to Pick, so the entries depend on
 * the order of the draws as much as on the seed: adding, dropping or moving a draw changes what
 * follows it. Words keep the one-byte YUSCII form while they are made; the two text writers
 * convert to UTF-8, the table writer does not.
 */
#include "bench/dictionary_generator.h"

#include <array>
#include <fstream>
#include <string_view>

#include "core/errors.h"
#include "core/table.h"
#include "core/windows1250.h"
#include "core/word_schema.h"

namespace zolvik::bench {
namespace {

// splitmix64: small, fast and the same everywhere, unlike the std distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // Unsigned wraparound is part of the arithmetic. below() scales the top 32 bits by n instead of
  // taking a remainder: top bits 0x80000000 with n = 100 give 50.
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) * n >> 32); }
  bool chance(uint32_t percent) { return below(100) < percent; }

 private:
  uint64_t state_;
};

struct Weighted {
  std::string_view text;
  uint32_t weight;
};

template <size_t N>
std::string_view Pick(Random& random, const std::array<Weighted, N>& table) {
  uint32_t total = 0;
  for (const Weighted& w : table) total += w.weight;
  uint32_t r = random.below(total);
  for (const Weighted& w : table) {
    if (r < w.weight) return w.text;
    r -= w.weight;
  }
  return table.back().text;
}

// First letters of English headwords, roughly as often as in a printed dictionary.
constexpr std::array<Weighted, 26> kEnglishInitials = {{
    {"S", 110}, {"C", 95}, {"P", 80}, {"D", 60}, {"M", 55}, {"A", 55}, {"B", 55}, {"R", 50},
    {"T", 50},  {"F", 42}, {"E", 38}, {"H", 35}, {"I", 35}, {"G", 32}, {"L", 32}, {"U", 25},
    {"O", 25},  {"W", 25}, {"N", 20}, {"V", 16}, {"K", 6},  {"J", 6},  {"Q", 4},  {"Y", 3},
    {"Z", 2},   {"X", 1},
}};
// Onsets after the first letter and in later syllables; a few dominate, as in real words.
constexpr std::array<Weighted, 24> kEnglishOnsets = {{
    {"T", 40}, {"R", 35}, {"L", 30}, {"N", 28}, {"S", 25}, {"C", 22}, {"P", 20}, {"M", 18},
    {"D", 18}, {"B", 12}, {"G", 10}, {"F", 10}, {"V", 8},  {"H", 8},  {"ST", 10}, {"TR", 8},
    {"PR", 8}, {"CH", 6}, {"SH", 5}, {"TH", 8}, {"W", 5},  {"K", 4},  {"QU", 2},  {"X", 1},
}};
constexpr std::array<Weighted, 12> kEnglishVowels = {{
    {"E", 40}, {"A", 35}, {"I", 30}, {"O", 28}, {"U", 15}, {"Y", 5},
    {"EA", 5}, {"OU", 5}, {"OO", 3}, {"IE", 3}, {"AI", 3}, {"EE", 3},
}};
constexpr std::array<Weighted, 12> kEnglishEndings = {{
    {"", 40}, {"S", 10}, {"ED", 8}, {"ING", 8}, {"ER", 8}, {"TION", 6},
    {"LY", 6}, {"NESS", 3}, {"MENT", 3}, {"ABLE", 2}, {"IC", 3}, {"AL", 4},
}};
// The Serbian side, with the capital YUSCII codes [ \ ] ^ @ for Š Đ Ć Č Ž.
constexpr std::array<Weighted, 30> kSerbianOnsets = {{
    {"P", 30}, {"S", 28}, {"K", 25}, {"D", 22}, {"N", 22}, {"M", 20}, {"T", 20}, {"R", 18},
    {"V", 18}, {"Z", 14}, {"B", 14}, {"G", 12}, {"L", 12}, {"O", 10}, {"J", 8},  {"^", 8},
    {"[", 7},  {"@", 5},  {"]", 4},  {"\\", 3}, {"H", 4},  {"C", 5},  {"F", 2},  {"LJ", 3},
    {"NJ", 3}, {"DO", 4}, {"PR", 8}, {"ST", 6}, {"SK", 3}, {"U", 8},
}};
constexpr std::array<Weighted, 5> kSerbianVowels = {{
    {"A", 35}, {"O", 30}, {"I", 30}, {"E", 30}, {"U", 15},
}};
constexpr std::array<Weighted, 10> kSerbianEndings = {{
    {"", 30}, {"TI", 15}, {"AN", 6}, {"NI", 6}, {"OST", 5},
    {"JE", 6}, {"KA", 6}, {"[E", 2}, {"^AN", 2}, {"]I", 2},
}};

// Lengths are in bytes, which equal letters because each Serbian letter is one YUSCII code. The
// initial must not be empty, since its first character is read.
template <size_t O, size_t V, size_t E>
std::string MakeWord(Random& random, std::string_view initial, const std::array<Weighted, O>& onsets,
                     const std::array<Weighted, V>& vowels, const std::array<Weighted, E>& endings) {
  // Mostly 4..10 letters, a long tail up to 20, a few of 2..3.
  static constexpr std::array<uint32_t, 19> kLengthWeights = {
      3, 6, 10, 14, 16, 15, 13, 10, 8, 6, 4, 3, 2, 2, 1, 1, 1, 1, 1};  // lengths 2..20
  uint32_t total = 0;
  for (uint32_t w : kLengthWeights) total += w;
  uint32_t r = random.below(total);
  // The weights add up to 117. For r = 20 the walk takes off 3, 6 and 10, leaving 1, which is
  // below 14, so the target is 5.
  size_t target = 2;
  for (uint32_t w : kLengthWeights) {
    if (r < w) break;
    r -= w;
    ++target;
  }
  std::string word(initial);
  // After a consonant mostly a vowel, sometimes a cluster (STR, PL, ...); after a vowel a consonant.
  bool starts_with_vowel = std::string_view("AEIOU").find(initial.front()) != std::string_view::npos;
  bool want_vowel = !starts_with_vowel && !random.chance(25);
  // Two-letter pieces can carry the word one past the target.
  while (word.size() < target) {
    word += want_vowel ? Pick(random, vowels) : Pick(random, onsets);
    want_vowel = !want_vowel;
  }
  // The ending replaces the tail, so the word lands exactly on the target: for 8 letters and NESS,
  // four are kept and four added. The longest ending has four letters, so at least two of the stem
  // remain. An empty ending leaves the word uncut.
  if (target > 5) {
    std::string_view ending = Pick(random, endings);
    if (!ending.empty()) word.resize(target > ending.size() ? target - ending.size() : 0);
    word += ending;
  }
  // Needed when a two-letter piece was added at 19 letters and the ending was empty.
  if (word.size() > 20) word.resize(20);
  if (word.size() < 2) word += Pick(random, vowels);
  return word;
}

std::string EnglishWord(Random& random, bool headword) {
  // Later words of a phrase start from the onset table, so they never begin with a vowel.
  std::string_view initial = headword ? Pick(random, kEnglishInitials) : Pick(random, kEnglishOnsets);
  return MakeWord(random, initial, kEnglishOnsets, kEnglishVowels, kEnglishEndings);
}

std::string SerbianWord(Random& random) {
  return MakeWord(random, Pick(random, kSerbianOnsets), kSerbianOnsets, kSerbianVowels,
                  kSerbianEndings);
}

// A headword, or now and then a phrase of two or three words (the first carries the initial).
template <typename MakeOne>
std::string WordOrPhrase(Random& random, MakeOne make_one) {
  std::string text = make_one(true);
  if (random.chance(12)) {
    int extra = random.chance(25) ? 2 : 1;
    for (int i = 0; i < extra; ++i) {
      std::string more = make_one(false);
      // Keeps phrases within 30 characters, which fits the default field width of 40. The dropped
      // word has still used up its draws.
      if (text.size() + 1 + more.size() > 30) break;
      text += ' ';
      text += more;
    }
  }
  return text;
}

}  // namespace

std::vector<DictionaryPair> GenerateDictionaryPairs(size_t count, uint64_t seed) {
  Random random(seed);
  std::vector<DictionaryPair> pairs;
  pairs.reserve(count);
  while (pairs.size() < count) {
    std::string english = WordOrPhrase(random, [&](bool head) { return EnglishWord(random, head); });
    // One to four translations: 1 about half the time, then fewer and fewer.
    static constexpr std::array<uint32_t, 4> kTranslationWeights = {50, 28, 14, 8};
    // The bound must equal the sum of the weights, or the walk could run past four. For r = 80,
    // taking off 50 and 28 leaves 2, which gives three translations.
    uint32_t r = random.below(100);
    size_t translations = 1;
    for (uint32_t w : kTranslationWeights) {
      if (r < w) break;
      r -= w;
      ++translations;
    }
    // The count is checked here too, so the last English word may get fewer translations than
    // drawn.
    for (size_t i = 0; i < translations && pairs.size() < count; ++i) {
      std::string serbian = WordOrPhrase(random, [&](bool) { return SerbianWord(random); });
      pairs.emplace_back(english, std::move(serbian));
    }
  }
  return pairs;
}

}  // namespace zolvik::bench

namespace zolvik::bench {

void WriteDictionaryFile(const std::string& path, const std::vector<DictionaryPair>& pairs,
                         uint32_t width) {
  Table table("dsGenerated");
  table.create({{kEnglishField, width}, {kSerbianField, width}});
  for (const DictionaryPair& pair : pairs) {
    table.append();
    table.setFieldText(kEnglishField, pair.first);
    table.setFieldText(kSerbianField, pair.second);
    table.post();
  }
  table.saveToFile(path);
}

namespace {

// Binary mode and the counted string let the zero bytes and lengths of the .idx data through
// unchanged.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.good()) throw Error("Cannot create file " + path);
}

// Keeps the low 32 bits, so the value must be below 2^32; 258 becomes the bytes 0, 0, 1, 2.
void AppendBigEndian32(std::string& out, uint64_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

// Nothing is escaped: generated texts hold letters, YUSCII codes and blanks, but no tabs or line
// breaks.
void WriteTsvFile(const std::string& path, const std::vector<DictionaryPair>& pairs) {
  std::string text;
  for (const DictionaryPair& pair : pairs) {
    text += YusciiToUtf8(pair.first);
    text += '\t';
    text += YusciiToUtf8(pair.second);
    text += '\n';
  }
  WriteBytes(path, text);
}

std::string WriteStarDictFiles(const std::string& base, const std::vector<DictionaryPair>& pairs) {
  std::string idx, dict;
  for (const DictionaryPair& pair : pairs) {
    idx += YusciiToUtf8(pair.first);
    idx += '\0';
    const std::string translation = YusciiToUtf8(pair.second);
    // The offset must be taken before the translation is appended. Sizes count UTF-8 bytes, not
    // letters.
    AppendBigEndian32(idx, dict.size());
    AppendBigEndian32(idx, translation.size());
    dict += translation;
  }
  WriteBytes(base + ".idx", idx);
  WriteBytes(base + ".dict", dict);
  // The word count is the number of pairs because a repeated headword gets its own index record.
  WriteBytes(base + ".ifo", "StarDict's dict ifo file\nversion=2.4.2\nbookname=English-Serbian\n"
                            "wordcount=" + std::to_string(pairs.size()) + "\nidxfilesize=" +
                            std::to_string(idx.size()) + "\nsametypesequence=m\n");
  return base + ".ifo";
}

}  // namespace zolvik::bench
