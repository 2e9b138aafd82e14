#ifndef ZOLVIK_CORE_WORD_LOOKUP_H_
#define ZOLVIK_CORE_WORD_LOOKUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvik {

class Table;

// What a lookup found, for its caller to show: the row to make current and the translations line.
// The caller keeps one from lookup to lookup, so that its buffers keep their room: memory not
// touched lately costs a cache miss per line to write.
struct LookupResult {
  // How far a lookup came, in the sequence of its steps; a lookup that throws leaves the step it
  // had reached, so that its caller can leave the window as the lookup left it.
  enum class Reached {
    kStart,        // nothing done yet: the translations line not yet emptied
    kLineEmptied,  // order and filter set, the translations line emptied
    kScan,         // the view is being scanned: the grid is detached for it
  };

  Reached reached = Reached::kStart;
  // The row of the view to make current (Table::moveToRow) when the lookup returns; -1: the
  // current entry stays where the lookup left it.
  int64_t row = -1;
  // The translations line, 8-bit: every translation of an exact match upper-cased, each followed
  // by "; ". Empty when nothing matched exactly.
  std::string translations;
  // The translations as read, before they are joined; kept only for its room.
  std::vector<std::optional<std::string_view>> scratch;
};

// The lookup of a text T in direction D ("E>S" or "S>E"; any other code selects nothing) on the
// main table: order and prefix filter by direction, then the entry that agrees longest with the
// lookup-folded text is `result.row`, and every translation of an exact match is in
// `result.translations`. The lookup reads the table and moves its cursor but shows nothing: the
// caller shows the line and makes the row current. Results are identical to scanning the narrowed
// view entry by entry, but found by binary searches in the sorted view. Errors are the table's;
// `result.reached` then tells how far the lookup came.
void TranslateWord(Table& table, std::string_view text, std::string_view direction,
                   LookupResult& result);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_WORD_LOOKUP_H_
