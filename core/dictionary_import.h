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

// What a file's names and texts say of its languages, when it is not a dictionary file of the
// program's own (formats/dictionary_languages.h finds it).
struct ImportLanguageNote {
  struct Language {
    std::string english;  // the language's name in each interface language
    std::string serbian;
  };
  std::vector<Language> other_languages;  // named by the file, neither English nor Serbian
  int64_t pairs_with_other_letters = 0;   // pairs with a letter neither language writes
  std::string other_letters;              // a few of those letters, in the stored form
  bool doubtful = false;                  // the file may not be English and Serbian
};

// What the loading of a source found that the user is told of.
struct ImportSourceNote {
  int64_t left_out = 0;  // entries or pairs of the file the source does not hold, and why not
  ImportLanguageNote languages;
};

struct ImportOutcome {
  bool refused = false;   // the path contains "zolvik.dat": nothing was opened
  int64_t added = 0;      // pairs appended to the main table
  int64_t left_out = 0;   // entries of the file the source could not take (ImportSourceNote)
  bool declined = false;  // the user did not want a file of other languages: nothing was merged
};

// Fills the source table of an import from the chosen file, closing it first; on an error it
// leaves the source closed.
using ImportSourceLoader = std::function<ImportSourceNote(const std::string& path, Table& source)>;

// Asked after the loading, before anything is merged, when the source's languages are in doubt,
// with the number of pairs the source holds: true goes on.
using ImportGoAhead = std::function<bool(const ImportLanguageNote& languages, int64_t pairs)>;

// Merges the pairs of the file at `path` into `main_table`: a pair is appended only when the main
// table holds no entry with the same English and the same Serbian text (byte for byte). Loads the
// file into `source` as a dictionary file (Table::loadFromFile). Leaves the main table
// unfiltered in its "Engleski" order. Errors of the table component end the merge, keeping what
// was appended before; an error of the loading ends it before anything is merged.
ImportOutcome ImportDictionaryFile(const std::string& path, Table& source, Table& main_table,
                                   ImportProgress& progress);

// The same with the source filled by `load`, for files of other formats; `go_ahead` (when given)
// decides whether a source whose languages are in doubt is merged.
ImportOutcome ImportDictionaryFileWith(const std::string& path, Table& source, Table& main_table,
                                       ImportProgress& progress, const ImportSourceLoader& load,
                                       const ImportGoAhead& go_ahead = nullptr);

// The warning-box texts for an outcome, in the order they are shown, by interface language
// ("Serbian" or "English"; any other value: none). A declined import shows none; entries left
// out are told after the completion text.
std::vector<std::string> ImportOutcomeMessages(const ImportOutcome& outcome,
                                               std::string_view lenguage);

// The question asked before a file whose languages are in doubt is merged: what was recognised,
// and the number of pairs; in English when `lenguage` is not "Serbian". Stored form.
std::string ImportLanguageQuestion(const ImportLanguageNote& languages, int64_t pairs,
                                   std::string_view lenguage);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_DICTIONARY_IMPORT_H_
