#include "core/word_lookup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/letter_folding.h"
#include "core/order_list.h"
#include "core/sorted_rows.h"
#include "core/table.h"
#include "core/view_filter.h"
#include "core/word_schema.h"

namespace zolvik {
namespace {

// A score counts at most this many leading characters; an exact match scores above any of them.
constexpr size_t kMaxCountedChars = 10;
// An inline key (order_list.h) holds the first seven bytes of a text and its length up to 8.
constexpr size_t kKeyBytes = 8;
// A range of this many rows or fewer is read entry by entry rather than narrowed further.
constexpr int64_t kScanRows = 16;

struct Fields {
  const char* order;
  const char* searched;
  const char* translation;
};

std::optional<Fields> FieldsOfDirection(std::string_view direction) {
  if (direction == "E>S") return Fields{kEnglishOrder, kEnglishField, kSerbianField};
  if (direction == "S>E") return Fields{kSerbianOrder, kSerbianField, kEnglishField};
  return std::nullopt;
}

// Finds, in a view sorted by the searched field whose entries all begin with the first two
// characters of `search`, what a scan comparing each upper-cased word with `search` would find.
//
// An upper-cased stored word agrees with `search` at a position when the stored byte equals the
// search byte or, for a capital A-Z, its small letter. So the entries agreeing in the first d
// characters are the union of the row ranges of the case variants of search[0, d), each range
// contiguous in the sorted view. The descent visits only non-empty ranges.
class BestEntrySearch {
 public:
  BestEntrySearch(const SortedRows& rows, std::string_view search)
      : rows_(rows), field_(rows.field()), search_(search) {}

  void Run(int64_t view_rows) {
    variant_.assign(search_.substr(0, 2));
    Descend(0, view_rows);
    std::sort(exact_rows_.begin(), exact_rows_.end());
  }

  // The row a scan would make current: the first exact match, else the first entry of the deepest
  // agreement (counted up to kMaxCountedChars). -1 for an empty view.
  int64_t BestRow() const {
    if (!exact_rows_.empty()) return exact_rows_.front();
    for (size_t d = kMaxCountedChars + 1; d-- > 0;) {
      if (first_row_at_depth_[d] >= 0) return first_row_at_depth_[d];
    }
    return -1;
  }

  // The rows whose word, upper-cased, equals the search text, in view order.
  const std::vector<int64_t>& ExactRows() const { return exact_rows_; }

 private:
  void Descend(int64_t begin, int64_t end) {
    if (begin >= end) return;
    const size_t depth = variant_.size();
    Note(depth, begin);
    if (end - begin <= kScanRows) {
      Scan(begin, end, depth);
      return;
    }

    if (depth == search_.size()) {
      // Entries equal to the variant sort first in its range (it is a prefix of the rest); a
      // common word can be held hundreds of times, so their end is found by bisection. Up to
      // seven characters the inline key's length byte tells the length without the text.
      int64_t lo = begin;
      int64_t hi = end;
      while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (depth < kKeyBytes ? (rows_.keyAt(mid) & 0xFF) == depth
                              : LengthIs(mid, depth)) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      for (int64_t row = begin; row < lo; ++row) exact_rows_.push_back(row);
      return;
    }
    const char c = search_[depth];
    // The capital branch first; the small letter sorts after it.
    Extend(c, begin, end);
    if (c >= 'A' && c <= 'Z') {
      const char small = static_cast<char>(c + ('a' - 'A'));
      // Words stored in capitals are the rule: when even the last word of the range has a lower
      // byte than the small letter at this place, no word has it, and one read saves a search.
      if (LastByteReaches(end - 1, depth, static_cast<unsigned char>(small))) {
        Extend(small, begin, end);
      }
    }
  }

  // Remembers a row that agrees with the search in `depth` characters, if it is the first.
  void Note(size_t depth, int64_t row) {
    int64_t& first = first_row_at_depth_[std::min(depth, kMaxCountedChars)];
    if (first < 0 || row < first) first = row;
  }

  // What the descent below a range would find, read entry by entry: every row of [begin, end)
  // agrees with the search in its first `depth` characters; how far each agrees beyond them
  // decides the rows noted and whether it is an exact match. The inline keys, which lie together,
  // settle most rows; the few texts still needed are fetched together, so that their cache
  // misses overlap where a search would wait for each in turn.
  void Scan(int64_t begin, int64_t end, size_t depth) {
    const size_t count = static_cast<size_t>(end - begin);
    std::array<size_t, kScanRows> agreed;
    std::array<std::string_view, kScanRows> words;  // empty data: settled by the key
    for (size_t i = 0; i < count; ++i) {
      const int64_t row = begin + static_cast<int64_t>(i);
      const uint64_t key = rows_.keyAt(row);
      const size_t length = key & 0xFF;  // the text's length, or 8 for 8 and more
      const size_t known = std::min(length, kKeyBytes - 1);
      size_t a = depth;
      while (a < known && a < search_.size() &&
             UpperByte(static_cast<char>(key >> (56 - 8 * a))) == search_[a]) {
        ++a;
      }
      agreed[i] = a;
      words[i] = std::string_view();
      // A text longer than the key that agrees as far as the key goes is read on, when the
      // search goes further too.
      if (length == kKeyBytes && a >= known && search_.size() >= kKeyBytes) {
        words[i] = rows_.valueAt(row, field_).value_or(std::string_view());
        Prefetch(words[i].data());
      } else if (a == search_.size() && length == a) {
        exact_rows_.push_back(row);
      }
    }
    for (size_t i = 0; i < count; ++i) {
      const int64_t row = begin + static_cast<int64_t>(i);
      size_t a = agreed[i];
      const std::string_view word = words[i];
      if (word.data() != nullptr) {
        while (a < word.size() && a < search_.size() && UpperByte(word[a]) == search_[a]) ++a;
        if (a == search_.size() && word.size() == a) exact_rows_.push_back(row);
      }
      for (size_t d = depth + 1; d <= a; ++d) Note(d, row);
    }
  }

  static char UpperByte(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
  }

  // Whether the word at a row has exactly `length` characters.
  bool LengthIs(int64_t row, size_t length) const {
    const std::optional<std::string_view> word = rows_.valueAt(row, field_);
    return word && word->size() == length;
  }

  // Whether the word at a row has a character at `depth` with a byte of at least `byte`; before
  // the eighth character the inline key holds it, so no text is read.
  bool LastByteReaches(int64_t row, size_t depth, unsigned char byte) const {
    if (depth < kKeyBytes - 1) {
      const uint64_t key = rows_.keyAt(row);
      return (key & 0xFF) > depth && ((key >> (56 - 8 * depth)) & 0xFF) >= byte;
    }
    const std::optional<std::string_view> word = rows_.valueAt(row, field_);
    return word && word->size() > depth &&
           static_cast<unsigned char>((*word)[depth]) >= byte;
  }

  void Extend(char c, int64_t begin, int64_t end) {
    variant_.push_back(c);
    const auto [sub_begin, sub_end] = rows_.withPrefix(variant_, begin, end);
    Descend(sub_begin, sub_end);
    variant_.pop_back();
  }

  const SortedRows& rows_;
  const int field_;  // the searched field, which orders the view
  std::string_view search_;
  std::string variant_;
  // The first row of any range of that depth (depths past kMaxCountedChars count as it); -1: none.
  std::array<int64_t, kMaxCountedChars + 1> first_row_at_depth_ = [] {
    std::array<int64_t, kMaxCountedChars + 1> rows;
    rows.fill(-1);
    return rows;
  }();
  std::vector<int64_t> exact_rows_;
};

// What a scan of a view finds: the row it makes current (-1: none) and the runs of rows, in view
// order, whose word equals the search text.
struct Found {
  int64_t best = -1;
  std::vector<std::pair<int64_t, int64_t>> exact_runs;
};

// The end of the run of words equal to `search` that begins at row `first`. Runs are mostly a row
// or two, but a common word may be held hundreds of times: the end is galloped to, then bisected.
// Up to seven characters the inline key alone tells equality.
int64_t EndOfEqualRun(const SortedRows& rows, int field, std::string_view search, int64_t first,
                      int64_t view_rows) {
  const uint64_t key = InlineKey(search);
  const bool key_decides = (key & 0xFF) != 0 && (key & 0xFF) < kKeyBytes;
  const auto equal = [&](int64_t row) {
    return rows.keyAt(row) == key &&
           (key_decides || rows.valueAt(row, field) == search);
  };
  int64_t good = first;      // rows [first, good] are equal
  int64_t bad = view_rows;   // rows from here on are not
  for (int64_t step = 1; good + step < bad; step *= 2) {
    if (!equal(good + step)) {
      bad = good + step;
      break;
    }
    good += step;
  }
  while (bad - good > 1) {
    const int64_t mid = good + (bad - good) / 2;
    (equal(mid) ? good : bad) = mid;
  }
  return good + 1;
}

// How far a stored word agrees with the search from its start, byte for byte, and whether it is
// the search itself. The inline key settles it when the word ends, or the two part, within the
// key's seven bytes; only a longer agreement reads the text.
struct Agreement {
  size_t count = 0;
  bool exact = false;
};

Agreement AgreementAt(const SortedRows& rows, int field, std::string_view search, int64_t row) {
  const uint64_t key = rows.keyAt(row);
  const size_t length = key & 0xFF;  // the word's length, 8 standing for 8 and more
  const size_t known = std::min(length, kKeyBytes - 1);
  size_t a = 0;
  while (a < known && a < search.size() &&
         static_cast<char>(key >> (56 - 8 * a)) == search[a]) {
    ++a;
  }
  if (a < known || length < kKeyBytes || a == search.size()) {
    return {a, length == a && a == search.size()};
  }
  const std::string_view word = rows.valueAt(row, field).value_or(std::string_view());
  while (a < word.size() && a < search.size() && word[a] == search[a]) ++a;
  return {a, a == word.size() && a == search.size()};
}

// The first row whose word is not before the search. The inline keys decide up to seven bytes;
// the words that share the search's first seven bytes, mostly few, are then read together, their
// records and texts each fetched in one wave instead of a wait for each step of a search.
int64_t PlaceOf(const SortedRows& rows, int field, std::string_view search, int64_t view_rows) {
  if (search.size() < kKeyBytes) return rows.firstNotBefore(search, 0, view_rows);
  const auto [lo, hi] = rows.withPrefix(search.substr(0, kKeyBytes - 1), 0, view_rows);
  if (hi - lo > kScanRows) return rows.firstNotBefore(search, lo, hi);
  std::vector<std::optional<std::string_view>> words;
  rows.valuesAt(lo, hi, field, words);
  return lo + (std::partition_point(words.begin(), words.end(),
                                    [search](const std::optional<std::string_view>& word) {
                                      return word.value_or(std::string_view()) < search;
                                    }) -
               words.begin());
}

// The first row of the run of rows not before `prefix` that ends at `end` (the row before `end`
// is in it; every row before `end` is before the search, which begins with `prefix`, so these are
// the rows that begin with it). Galloped to from the end, which is in cache, then bisected.
int64_t StartOfRunEndingAt(const SortedRows& rows, std::string_view prefix, int64_t end) {
  const auto not_before = [&](int64_t row) {
    return rows.firstNotBefore(prefix, row, row + 1) == row;
  };
  int64_t good = end - 1;  // rows [good, end) are in the run
  int64_t bad = -1;        // and rows up to this one are not
  for (int64_t step = 1; good - step > bad; step *= 2) {
    if (!not_before(good - step)) {
      bad = good - step;
      break;
    }
    good -= step;
  }
  return rows.firstNotBefore(prefix, bad + 1, good);
}

// The scan's result when no stored text holds a small letter: upper-casing then changes no word,
// so a word agrees with the search as far as their bytes agree. In the sorted view the words that
// agree longest lie on either side of the place where the search would be sorted in, the exact
// matches begin at that place, and the first word of the deepest (counted) agreement is at that
// place or in the run of agreeing words that ends before it.
Found FindInCapitals(const SortedRows& rows, std::string_view search, int translation_field) {
  Found found;
  const int64_t view_rows = rows.size();
  if (view_rows == 0) return found;
  const int field = rows.field();
  const int64_t place = PlaceOf(rows, field, search, view_rows);
  // Exact matches begin here: their translations are on their way while the agreements are read.
  rows.prefetchValueAt(place, translation_field);
  const Agreement before = place > 0 ? AgreementAt(rows, field, search, place - 1) : Agreement();
  const Agreement after =
      place < view_rows ? AgreementAt(rows, field, search, place) : Agreement();
  if (after.exact) {
    found.best = place;
    found.exact_runs.emplace_back(place, EndOfEqualRun(rows, field, search, place, view_rows));
    return found;
  }
  const size_t depth = std::min(std::max(before.count, after.count), kMaxCountedChars);
  if (depth == 0) return found;  // no word scores
  found.best = before.count < depth ? place
                                    : StartOfRunEndingAt(rows, search.substr(0, depth), place);
  return found;
}

// The same on any table, by the descent over case variants.
Found FindWithCaseVariants(const SortedRows& rows, std::string_view search) {
  BestEntrySearch search_of_variants(rows, search);
  search_of_variants.Run(rows.size());
  Found found;
  found.best = search_of_variants.BestRow();
  for (const int64_t row : search_of_variants.ExactRows()) {
    if (!found.exact_runs.empty() && found.exact_runs.back().second == row) {
      ++found.exact_runs.back().second;
    } else {
      found.exact_runs.emplace_back(row, row + 1);
    }
  }
  return found;
}

}  // namespace

void TranslateWord(Table& table, std::string_view text, std::string_view direction,
                   LookupResult& result) {
  result.reached = LookupResult::Reached::kStart;
  result.row = -1;
  const SortedRows rows(table);
  // After other work the table's records are far away: they come while the text is folded.
  rows.prefetchSelection();
  const std::optional<Fields> fields = FieldsOfDirection(direction);
  const std::string search = FoldLookupText(text);
  if (fields) {
    if (search.empty()) {
      table.selectOrder(fields->order);
    } else {
      // The order and the prefix filter of the first one or two characters in one step: in
      // between, the old filter in the new order would be a view that nobody looks at.
      table.selectOrderAndPrefixFilter(fields->order, fields->searched,
                                       std::string_view(search).substr(0, 2));
    }
  }
  result.translations.clear();
  result.reached = LookupResult::Reached::kLineEmptied;

  if (search.size() == 1) {
    table.setFiltered(true);
    table.first();
    table.gotoBookmark(table.bookmark());
  } else if (search.size() >= 2) {
    table.setFiltered(true);
    table.first();
    result.reached = LookupResult::Reached::kScan;
    if (!fields) {
      // Without a direction no word is read, so no entry scores: a scan would end on the last
      // entry of the view, past its end.
      table.last();
      table.next();
    } else {
      const int translation_field = table.findField(fields->translation);
      const Found found = rows.mayHoldSmallLetters()
                              ? FindWithCaseVariants(rows, search)
                              : FindInCapitals(rows, search, translation_field);
      if (!found.exact_runs.empty()) {
        if (translation_field < 0) {
          // A scan fails at the first exact match, which stays current.
          table.moveToRow(found.exact_runs.front().first);
          table.fieldIndex(fields->translation);  // throws the table's error
        }
        // A translation without a value reads as the empty text.
        std::vector<std::optional<std::string_view>>& translations = result.scratch;
        translations.clear();
        for (const auto& [begin, end] : found.exact_runs) {
          rows.valuesAt(begin, end, translation_field, translations);
        }
        for (const auto& translation : translations) {
          AppendUpperAscii(result.translations, translation.value_or(std::string_view()));
          result.translations += "; ";
        }
        translations.clear();  // their texts are the table's, valid only until it changes
      }
      result.row = found.best;
    }
  }
}

}  // namespace zolvik
