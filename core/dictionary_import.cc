#include "core/dictionary_import.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/order_list.h"
#include "core/sorted_rows.h"
#include "core/table.h"
#include "core/word_schema.h"

namespace zolvik {
namespace {

// A path holding this text anywhere (case-sensitive, folders included) is taken for the main
// dictionary file and refused.
constexpr std::string_view kRefusalMarker = "zolvik.dat";


// Reads the two fields of a table as text (a field without a value reads as the empty text)
// through their indices. An index is looked up at the first read, so that a missing field raises
// its error exactly where reading it by name would.
class PairFields {
 public:
  explicit PairFields(const Table& table) : table_(table) {}

  std::string_view English(int64_t row) { return Text(row, kEnglishField, english_); }
  std::string_view Serbian(int64_t row) { return Text(row, kSerbianField, serbian_); }

 private:
  std::string_view Text(int64_t row, const char* name, int& index) {
    if (index < 0) index = table_.fieldIndex(name);
    return table_.valueAtRow(row, index).value_or(std::string_view());
  }

  const Table& table_;
  int english_ = -1;  // -1: not looked up yet
  int serbian_ = -1;
};

using Pair = std::pair<std::string_view, std::string_view>;

// Does what one source pair's search does to the main table: a search by key for `english` and,
// when it succeeds, a walk with next() over the run of entries with that English text, which
// leaves the table on the entry after the run, or on the last entry with the end flag set.
// False when the search fails (nothing moves).
bool SearchAndWalkRun(Table& main_table, int english_field, std::string_view english) {
  if (!main_table.findKey(english)) return false;
  const int64_t rows = main_table.recordCount();
  int64_t row = main_table.currentRow();
  while (row < rows && main_table.valueAtRow(row, english_field).value_or("") == english) ++row;
  if (row < rows) {
    main_table.moveToRow(row);
  } else {
    main_table.moveToRow(rows - 1);
    main_table.next();
  }
  return true;
}

// For each source pair, whether the main table (as it is now, in its unfiltered Engleski order)
// holds the same pair. The source pairs are sorted by (English, Serbian, index) and merged with the
// main table's order in one pass. Also marks in `repeats` each pair that equals one before it.
std::vector<uint8_t> PairsHeldByMainTable(const std::vector<Pair>& pairs, const Table& main_table,
                                          int english_field, int serbian_field,
                                          std::vector<uint8_t>& repeats) {
  // By the English text's inline key, which settles most comparisons, then by the texts.
  std::vector<KeyedItem> items(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    items[i] = {InlineKey(pairs[i].first), static_cast<uint32_t>(i)};
  }
  StableSortByKey(items);
  // Then each run of equal keys by the texts; the index is the last tie-breaker.
  for (size_t begin = 0; begin < items.size();) {
    size_t end = begin + 1;
    while (end < items.size() && items[end].key == items[begin].key) ++end;
    if (end - begin > 1) {
      std::sort(items.begin() + begin, items.begin() + end,
                [&pairs](const KeyedItem& a, const KeyedItem& b) {
                  const int english = pairs[a.id].first.compare(pairs[b.id].first);
                  if (english != 0) return english < 0;
                  const int serbian = pairs[a.id].second.compare(pairs[b.id].second);
                  if (serbian != 0) return serbian < 0;
                  return a.id < b.id;
                });
    }
    begin = end;
  }
  // The pairs in that sequence too, so that the walks below read them in order.
  std::vector<Pair> in_order(items.size());
  for (size_t i = 0; i < items.size(); ++i) in_order[i] = pairs[items[i].id];
  repeats.assign(pairs.size(), 0);
  for (size_t i = 1; i < items.size(); ++i) {
    repeats[items[i].id] = items[i].key == items[i - 1].key && in_order[i] == in_order[i - 1];
  }

  std::vector<uint8_t> held(pairs.size(), 0);
  std::vector<std::string_view> run;  // the Serbian texts of one run of the main table
  const int64_t rows = main_table.recordCount();
  const SortedRows sorted(main_table);
  int64_t row = 0;
  for (size_t group = 0; group < items.size();) {
    const std::string_view english = in_order[group].first;
    const uint64_t key = items[group].key;
    size_t group_end = group + 1;
    while (group_end < items.size() && items[group_end].key == key &&
           in_order[group_end].first == english) {
      ++group_end;
    }
    // The rows with a smaller key hold smaller texts; among those with the same key, the texts
    // are read unless the key alone means equal texts (1..7 bytes; key 0 is also a null value).
    while (row < rows && sorted.keyAt(row) < key) ++row;
    const uint8_t length = static_cast<uint8_t>(key & 0xFF);
    const bool key_decides = length >= 1 && length <= 7;
    run.clear();
    for (; row < rows && sorted.keyAt(row) == key; ++row) {
      if (!key_decides) {
        const auto value = main_table.valueAtRow(row, english_field);
        if (!value || *value < english) continue;
        if (*value != english) break;
      }
      run.push_back(main_table.valueAtRow(row, serbian_field).value_or(std::string_view()));
    }
    if (!run.empty()) {
      std::sort(run.begin(), run.end());
      for (size_t i = group; i < group_end; ++i) {
        held[items[i].id] = std::binary_search(run.begin(), run.end(), in_order[i].second);
      }
    }
    group = group_end;
  }
  return held;
}

// The source indices of the pairs the step-by-step merge appends, in source order: a pair is
// appended when neither the main table nor a pair appended before it holds the same texts. An
// appended pair is stored cut to the field widths, so a cut pair can hold a later pair of the
// source that equals its cut texts.
std::vector<uint32_t> PairsToAppend(const std::vector<Pair>& pairs,
                                    const std::vector<uint8_t>& held,
                                    const std::vector<uint8_t>& repeats, size_t english_width,
                                    size_t serbian_width) {
  const auto is_cut = [&](const Pair& p) {
    return p.first.size() > english_width || p.second.size() > serbian_width;
  };
  // Unless the main table holds it: the first of each set of equal pairs, as the later ones find
  // it once appended; but every copy of a pair that is cut, as its stored texts differ from it.
  std::vector<uint8_t> candidate(pairs.size(), 0);
  for (size_t i = 0; i < pairs.size(); ++i) {
    candidate[i] = !held[i] && (!repeats[i] || is_cut(pairs[i]));
  }
  // Stored texts of the candidates that are cut, with their source index. A cut pair is never
  // held by any appended pair's stored texts (those fit the widths), so these are all appended.
  std::vector<std::pair<Pair, uint32_t>> stored_cut;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (candidate[i] && is_cut(pairs[i])) {
      stored_cut.push_back({{pairs[i].first.substr(0, english_width),
                             pairs[i].second.substr(0, serbian_width)},
                            static_cast<uint32_t>(i)});
    }
  }
  std::sort(stored_cut.begin(), stored_cut.end());
  std::vector<uint32_t> appended;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!candidate[i]) continue;
    if (!stored_cut.empty() && !is_cut(pairs[i])) {
      const auto first_equal = std::lower_bound(
          stored_cut.begin(), stored_cut.end(), std::pair<Pair, uint32_t>{pairs[i], 0});
      if (first_equal != stored_cut.end() && first_equal->first == pairs[i] &&
          first_equal->second < i) {
        continue;  // an earlier appended pair was stored as exactly these texts
      }
    }
    appended.push_back(static_cast<uint32_t>(i));
  }
  return appended;
}

}  // namespace

// The step-by-step merge searches the main table once per source pair and appends one entry at a
// time. This computes the same result in bulk: which pairs are appended is decided by merging the
// sorted source with the main table's Engleski order, the pairs are appended in one operation,
// and the main table is then left where the last source pair's step would have left it.
ImportOutcome ImportDictionaryFileWith(const std::string& path, Table& source, Table& main_table,
                                       ImportProgress& progress, const ImportSourceLoader& load,
                                       const ImportGoAhead& go_ahead) {
  ImportOutcome outcome;
  if (path.find(kRefusalMarker) != std::string::npos) {
    outcome.refused = true;
    return outcome;
  }

  const ImportSourceNote note = load(path, source);
  outcome.left_out = note.left_out;
  source.open();
  source.first();
  const int64_t count = source.recordCount();
  if (note.languages.doubtful && go_ahead && !go_ahead(note.languages, count)) {
    outcome.declined = true;
    return outcome;
  }
  progress.setMaximum(count);

  main_table.setFiltered(false);
  main_table.selectOrder(kEnglishOrder);
  if (count == 0) return outcome;

  // The source does not change during the merge, so its texts are read in place.
  PairFields source_fields(source);
  std::vector<Pair> pairs(static_cast<size_t>(count));
  for (int64_t row = 0; row < count; ++row) {
    const std::string_view english = source_fields.English(row);
    pairs[static_cast<size_t>(row)] = {english, source_fields.Serbian(row)};
  }
  const int english_field = main_table.fieldIndex(kEnglishField);
  const int serbian_field = main_table.fieldIndex(kSerbianField);

  std::vector<uint8_t> repeats;
  const std::vector<uint8_t> held =
      PairsHeldByMainTable(pairs, main_table, english_field, serbian_field, repeats);
  const std::vector<uint32_t> appended =
      PairsToAppend(pairs, held, repeats, main_table.fields()[english_field].width,
                    main_table.fields()[serbian_field].width);

  // The progress calls come before each append; one that fails ends the merge there, keeping the
  // pairs before it.
  size_t reported = 0;
  std::vector<Pair> batch;
  try {
    for (; reported < appended.size(); ++reported) {
      progress.setPosition(static_cast<int64_t>(reported) + 1);
    }
  } catch (...) {
    for (size_t i = 0; i < reported; ++i) batch.push_back(pairs[appended[i]]);
    main_table.appendBatch(english_field, serbian_field, batch);
    // The failing pair's search had run; when it found nothing, the step before it decides.
    const uint32_t failed = appended[reported];
    if (!SearchAndWalkRun(main_table, english_field, pairs[failed].first) && failed > 0 &&
        (reported == 0 || appended[reported - 1] != failed - 1)) {
      SearchAndWalkRun(main_table, english_field, pairs[failed - 1].first);
    }
    source.moveToRow(failed);
    throw;
  }
  batch.reserve(appended.size());
  for (const uint32_t index : appended) batch.push_back(pairs[index]);
  main_table.appendBatch(english_field, serbian_field, batch);
  outcome.added = static_cast<int64_t>(appended.size());

  // The last source pair decides where the main table stays: after its append the new entry is
  // current; otherwise its search found the pair's English text, and the walk over that run ran.
  const uint32_t last = static_cast<uint32_t>(count - 1);
  if (appended.empty() || appended.back() != last) {
    SearchAndWalkRun(main_table, english_field, pairs[last].first);
  }
  source.moveToRow(count - 1);
  source.next();
  return outcome;
}

ImportOutcome ImportDictionaryFile(const std::string& path, Table& source, Table& main_table,
                                   ImportProgress& progress) {
  return ImportDictionaryFileWith(
      path, source, main_table, progress,
      [](const std::string& file, Table& table) {
        table.loadFromFile(file);
        return ImportSourceNote{};
      });
}

std::vector<std::string> ImportOutcomeMessages(const ImportOutcome& outcome,
                                               std::string_view lenguage) {
  const std::string count = std::to_string(outcome.added);
  const std::string left_out = std::to_string(outcome.left_out);
  std::vector<std::string> messages;
  if (outcome.declined) return messages;
  if (lenguage == "Serbian") {
    if (outcome.refused) messages.push_back("Ovaj fajl se nemoze importovati! ");
    messages.push_back("Importovanje reci je uspesno zavrseno!!!\r\nUbaceno je " + count +
                       " reci.");
    if (outcome.left_out > 0) {
      messages.back() += "\r\nIzostavljeno je " + left_out +
                         " reci iz fajla: bez reci ili prevoda, ili sa znakom koji recnik "
                         "ne moze da sacuva.";
    }
  } else if (lenguage == "English") {
    if (outcome.refused) messages.push_back("This file can not be import!");
    messages.push_back("Import of words is completed!!!\r\nIn dictionary was added " + count +
                       " words.");
    if (outcome.left_out > 0) {
      messages.back() += "\r\nLeft out " + left_out +
                         " entries of the file: without a word or a translation, or with a "
                         "character the dictionary cannot hold.";
    }
  }
  return messages;
}

std::string ImportLanguageQuestion(const ImportLanguageNote& languages, int64_t pairs,
                                   std::string_view lenguage) {
  const bool serbian = lenguage == "Serbian";
  std::string said;
  if (!languages.other_languages.empty()) {
    std::string names;
    for (const ImportLanguageNote::Language& language : languages.other_languages) {
      if (!names.empty()) names += ", ";
      names += serbian ? language.serbian : language.english;
    }
    said = serbian ? "njegovo ime navodi jezik: " + names : "its name names " + names;
  }
  if (languages.pairs_with_other_letters > 0) {
    if (!said.empty()) said += serbian ? ", a " : ", and ";
    std::string letters;
    for (const char letter : languages.other_letters) {
      if (!letters.empty()) letters += ' ';
      letters += letter;
    }
    said += std::to_string(languages.pairs_with_other_letters) +
            (serbian ? " parova ima slova kojih nema ni u engleskom ni u srpskom (" + letters + ")"
                     : " pairs hold letters that neither English nor Serbian has (" + letters +
                           ")");
  }
  const std::string count = std::to_string(pairs);
  if (serbian) {
    return "Ovaj fajl mozda nije englesko-srpski recnik: " + said + ".\r\nDa li da se ipak ubaci " +
           "njegovih " + count + " parova reci?";
  }
  return "This file may not be an English-Serbian dictionary: " + said + ".\r\nMerge its " +
         count + " word pairs all the same?";
}

}  // namespace zolvik
