#ifndef ZOLVIK_CORE_WORD_LOOKUP_H_
#define ZOLVIK_CORE_WORD_LOOKUP_H_

#include <string_view>

namespace zolvik {

class Table;

// What the lookup needs of the main window: the grid link and the translations line.
class LookupDisplay {
 public:
  virtual ~LookupDisplay() = default;
  virtual void detachGrid() = 0;  // the grid stops following the table and shows no rows
  virtual void attachGrid() = 0;  // shows the view again with the current entry selected
  virtual void clearTranslations() = 0;                   // empties the translations line
  virtual void appendTranslations(std::string_view text) = 0;  // adds 8-bit text at its end
};

// The lookup of a text T in direction D ("E>S" or "S>E"; any other code selects nothing) on the
// main table: order and prefix filter by direction, the entry that agrees longest with the
// lookup-folded text becomes current, every translation of an exact match goes to the
// translations line, each followed by "; ". Results are identical to scanning the narrowed view
// entry by entry, but found by binary searches in the sorted view.
void TranslateWord(Table& table, LookupDisplay& display, std::string_view text,
                   std::string_view direction);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_WORD_LOOKUP_H_
