#ifndef ZOLVIK_FORMATS_PAIR_FILE_H_
#define ZOLVIK_FORMATS_PAIR_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dictionary_import.h"
#include "formats/word_pairs.h"

namespace zolvik {

class Table;

// The formats of word pairs that the program imports and the tool converts, told by the end of
// the file's name (letter case aside): a dictionary file of the program's own (anything else),
// tab-separated text (.tsv, .txt; UTF-8), a dictd dictionary (its .index) and a StarDict
// dictionary (its .ifo).
enum class PairFormat { kDictionaryFile, kTsv, kDictd, kStarDict };

PairFormat PairFormatOfPath(std::string_view path);

// The pairs of a file of the formats other than the program's own, as its reader gives them; the
// language of a dictionary's headwords is guessed from its names and texts (word_pairs.h), and
// dictd articles with a headword cut short are mended (cut_headwords.h; from the dictionary of the
// other direction when it lies beside the file, named as FreeDict names its pairs). `width` as StoredForm
// takes it. Throws zolvik::Error naming the file and the place when the input is bad.
PairsRead ReadPairFile(const std::string& path, std::optional<uint32_t> width);

// Loads the source of an import: a dictionary file as the table component loads it; a file of
// another format read whole into a table of the fields "Engleski" and "Srpski", wide enough for
// its longest text, with what was left out of it and what its names and texts say of its
// languages. An error leaves nothing loaded.
ImportSourceNote LoadImportSource(const std::string& path, Table& source);

}  // namespace zolvik

#endif  // ZOLVIK_FORMATS_PAIR_FILE_H_
