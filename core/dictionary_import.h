#ifndef ZOLVIK_CORE_DICTIONARY_IMPORT_H_
#define ZOLVIK_CORE_DICTIONARY_IMPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvik {

class Table;

// Progress of an import: the maximum once, after the source is loaded; the position after every
// appended pair, with the added count so far.
class ImportProgress {
 public:
  virtual ~ImportProgress() = default;
  virtual void setMaximum(int64_t maximum) = 0;
  virtual void setPosition(int64_t position) = 0;
};

struct ImportOutcome {
  bool refused = false;  // the path contains "zolvik.dat": nothing was opened
  int64_t added = 0;     // pairs appended to the main table
};

// Fills the source table of an import from the chosen file, closing it first; on an error it
// leaves the source closed.
using ImportSourceLoader = std::function<void(const std::string& path, Table& source)>;

// Merges the pairs of the file at `path` into `main_table`: a pair is appended only when the main
// table holds no entry with the same English and the same Serbian text (byte for byte). Loads the
// file into `source` as a dictionary file (Table::loadFromFile). Leaves the main table
// unfiltered in its "Engleski" order. Errors of the table component end the merge, keeping what
// was appended before; an error of the loading ends it before anything is merged.
ImportOutcome ImportDictionaryFile(const std::string& path, Table& source, Table& main_table,
                                   ImportProgress& progress);

// The same with the source filled by `load`, for files of other formats.
ImportOutcome ImportDictionaryFileWith(const std::string& path, Table& source, Table& main_table,
                                       ImportProgress& progress, const ImportSourceLoader& load);

// The warning-box texts for an outcome, in the order they are shown, by interface language
// ("Serbian" or "English"; any other value: none).
std::vector<std::string> ImportOutcomeMessages(const ImportOutcome& outcome,
                                               std::string_view lenguage);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_DICTIONARY_IMPORT_H_
