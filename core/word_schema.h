#ifndef ZOLVIK_CORE_WORD_SCHEMA_H_
#define ZOLVIK_CORE_WORD_SCHEMA_H_

#include "core/table.h"

namespace zolvik {

// The two fields of every word table (the dictionary, the user's words, an imported file), and
// the two orders on them. Field names are matched without regard to case; each order is named
// like the field it sorts by.
inline constexpr char kEnglishField[] = "Engleski";
inline constexpr char kSerbianField[] = "Srpski";
inline constexpr const char* kEnglishOrder = kEnglishField;
inline constexpr const char* kSerbianOrder = kSerbianField;

// Declares the two orders on a word table, the Serbian one first, as the program declares them.
inline void DeclareWordOrders(Table& table) {
  table.declareOrder(kSerbianOrder, kSerbianField);
  table.declareOrder(kEnglishOrder, kEnglishField);
}

}  // namespace zolvik

#endif  // ZOLVIK_CORE_WORD_SCHEMA_H_
