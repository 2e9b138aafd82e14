// The import of a file into a main table, with fuzzed pairs on both sides, the file in each format
// the import reads: a dictionary file (written and read back through the table file), the same
// lines as tab-separated text, or the pairs as a StarDict dictionary. The merge must add exactly
// the source pairs (as the reader gives them) that the main table did not hold yet, each once, in
// source order, cut to the main table's width, and report them; a file the reader refuses must
// change nothing.
// Input: the main table's pairs, one a line as "English TAB Serbian" (no tab: no Serbian value),
// then an empty line, then the source file's pairs in the same form. The first byte, if any, sets
// the fields' width of a source dictionary file (1 to 64) and, in its two high bits, the format
// (0 and 1 a dictionary file, 2 text, 3 StarDict); it is not part of the pairs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dictionary_import.h"
#include "core/errors.h"
#include "core/table.h"
#include "core/word_schema.h"
#include "formats/pair_file.h"
#include "formats/stardict_reader.h"
#include "formats/tsv_reader.h"
#include "formats/word_pairs.h"

namespace {

using Pair = std::pair<std::string, std::string>;  // as text: no value reads as ""
using Value = std::optional<std::string>;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::pair<Value, Value>> ParsePairs(std::string_view text) {
  std::vector<std::pair<Value, Value>> pairs;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const size_t tab = line.find('\t');
    Value serbian;
    if (tab != std::string_view::npos) serbian = std::string(line.substr(tab + 1));
    pairs.emplace_back(std::string(line.substr(0, tab)), serbian);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return pairs;
}

void Fill(zolvik::Table& table, uint32_t width, const std::vector<std::pair<Value, Value>>& pairs) {
  table.create({{zolvik::kEnglishField, width}, {zolvik::kSerbianField, width}});
  for (const auto& [english, serbian] : pairs) {
    table.append();
    if (english) table.setFieldText(zolvik::kEnglishField, *english);
    if (serbian) table.setFieldText(zolvik::kSerbianField, *serbian);
    table.post();
  }
}

std::multiset<Pair> Held(zolvik::Table& table) {
  std::multiset<Pair> held;
  table.setFiltered(false);
  for (table.first(); !table.eof(); table.next()) {
    held.emplace(table.fieldText(zolvik::kEnglishField), table.fieldText(zolvik::kSerbianField));
  }
  return held;
}

class CountingProgress : public zolvik::ImportProgress {
 public:
  void setMaximum(int64_t maximum) override { maxima.push_back(maximum); }
  void setPosition(int64_t position) override {
    Check(position == last + 1);
    last = position;
  }
  std::vector<int64_t> maxima;
  int64_t last = 0;
};

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                 static_cast<long>(bytes.size()));
}

void AppendBigEndian32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The pairs as a StarDict dictionary BASE.ifo/.idx/.dict whose name says its headwords are
// English: one article per pair, the Serbian text (or nothing) as its plain text.
std::string WriteStarDict(const std::string& base, const std::vector<std::pair<Value, Value>>& pairs) {
  std::string idx, dict;
  for (const auto& [english, serbian] : pairs) {
    idx += english.value_or("");
    idx += '\0';
    AppendBigEndian32(idx, static_cast<uint32_t>(dict.size()));
    AppendBigEndian32(idx, static_cast<uint32_t>(serbian.value_or("").size()));
    dict += serbian.value_or("");
  }
  WriteFile(base + ".idx", idx);
  WriteFile(base + ".dict", dict);
  WriteFile(base + ".ifo", "StarDict's dict ifo file\nversion=2.4.2\nbookname=eng-srp\nwordcount=" +
                               std::to_string(pairs.size()) + "\nidxfilesize=" +
                               std::to_string(idx.size()) + "\nsametypesequence=m\n");
  return base + ".ifo";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t source_width = 1 + data[0] % 64;
  const int format = data[0] >> 6;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = input.find("\n\n");
  const auto main_pairs = ParsePairs(input.substr(0, split));
  const std::string_view source_text =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 2);
  const auto source_pairs = ParsePairs(source_text);

  // tmpfs where there is one: the save flushes to disk, which should cost nothing here.
  static const std::string dir =
      (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) +
      "/zolvik_import_fuzz_" + std::to_string(::getpid());
  static const bool made = std::filesystem::create_directories(dir) || true;
  (void)made;

  // The source file, and the pairs its reader gives (none: the reader refuses it).
  std::string path;
  std::optional<std::vector<Pair>> read;
  if (format < 2) {
    path = dir + "/source.dat";
    zolvik::Table source("dsSource");
    Fill(source, source_width, source_pairs);
    source.saveToFile(path);
    read.emplace();
    for (const auto& [english, serbian] : source_pairs) {
      read->emplace_back(english.value_or("").substr(0, source_width),
                         serbian.value_or("").substr(0, source_width));
    }
  } else {
    zolvik::PairsRead pairs;
    try {
      if (format == 2) {
        path = dir + "/source.tsv";
        WriteFile(path, source_text);
        pairs.pairs = zolvik::tsv::ParsePairs(source_text, zolvik::tsv::Encoding::kUtf8,
                                              zolvik::kLargestFieldWidth, path);
      } else {
        path = WriteStarDict(dir + "/eng-srp", source_pairs);
        // The articles kept, then made into pairs: the import makes them as they are read.
        const zolvik::stardict::Dictionary dictionary = zolvik::stardict::ReadDictionary(path);
        zolvik::AddArticlePairs(dictionary.articles, zolvik::Headwords::kEnglish,
                                zolvik::kLargestFieldWidth, pairs);
      }
      read.emplace();
      for (size_t i = 0; i < pairs.pairs.size(); ++i) {
        read->emplace_back(pairs.pairs.english(i), pairs.pairs.serbian(i));
      }
    } catch (const zolvik::Error&) {
    }
  }

  zolvik::Table main_table("dsZolvik");
  DeclareWordOrders(main_table);
  Fill(main_table, 64, main_pairs);  // as wide as a dictionary file's source
  main_table.selectOrder(zolvik::kSerbianOrder);
  main_table.setFilterText("engleski = 'A*'");
  main_table.setFiltered(true);
  const std::multiset<Pair> before = Held(main_table);
  main_table.setFiltered(true);

  zolvik::Table source("cdsImport");
  CountingProgress progress;
  if (!read) {
    bool refused = false;
    try {
      zolvik::ImportDictionaryFileWith(path, source, main_table, progress, zolvik::LoadImportSource);
    } catch (const zolvik::Error&) {
      refused = true;
    }
    Check(refused && progress.maxima.empty() && !source.isOpen());
    Check(Held(main_table) == before);
    return 0;
  }

  // What the merge must add: each pair as read, unless the main table or an earlier addition
  // holds it; it is stored cut to the main table's width.
  std::set<Pair> present(before.begin(), before.end());
  std::vector<Pair> expected_added;
  for (const Pair& pair : *read) {
    if (present.count(pair) > 0) continue;
    const Pair stored(pair.first.substr(0, 64), pair.second.substr(0, 64));
    present.insert(stored);
    expected_added.push_back(stored);
  }

  const zolvik::ImportOutcome outcome =
      format < 2 ? zolvik::ImportDictionaryFile(path, source, main_table, progress)
                 : zolvik::ImportDictionaryFileWith(path, source, main_table, progress,
                                                    zolvik::LoadImportSource);
  Check(!outcome.refused);
  Check(outcome.added == static_cast<int64_t>(expected_added.size()));
  Check(progress.maxima == std::vector<int64_t>{static_cast<int64_t>(read->size())});
  Check(progress.last == outcome.added);
  Check(!main_table.filtered() && main_table.currentOrder() == zolvik::kEnglishOrder);
  std::multiset<Pair> after = before;
  after.insert(expected_added.begin(), expected_added.end());
  Check(Held(main_table) == after);
  // Each order holds every entry in its sequence, also one that a batch into an empty table left
  // to be made when first read.
  for (const char* order : {zolvik::kSerbianOrder, zolvik::kEnglishOrder}) {
    main_table.selectOrder(order);
    Check(Held(main_table) == after);
    std::string previous;
    for (main_table.first(); !main_table.eof(); main_table.next()) {
      const std::string text = main_table.fieldText(order);
      Check(previous <= text);
      previous = text;
    }
  }
  return 0;
}
