#ifndef ZOLVIK_TOOLS_ZOLVIK_DICT_OUTPUT_FILES_H_
#define ZOLVIK_TOOLS_ZOLVIK_DICT_OUTPUT_FILES_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "core/table.h"
#include "core/word_schema.h"
#include "formats/word_pairs.h"
#include "state/folder_lock.h"

namespace zolvik::dict_tool {

// The steps that the commands writing a dictionary file share.

// A copy of the program at work in the folder would overwrite one of its files at its close, and
// its user's words with it: those files are written only while no copy holds the folder, and the
// lock is kept until the tool ends, so none starts meanwhile.
[[nodiscard]] std::unique_ptr<FolderLock> LockOutput(const std::string& path);

// Refuses to go on when OUT exists and --force was not given, or is in use, before any work is
// done. The returned lock is held while OUT is written.
[[nodiscard]] std::unique_ptr<FolderLock> CheckOutput(const std::string& path, bool force);

// Makes an open table with the two fields and the pairs, counting the texts cut to the width.
struct BuiltTable {
  uint32_t width = 0;
  int64_t cut_texts = 0;
};
BuiltTable FillTable(Table& table, const PairList& pairs, std::optional<uint32_t> width);

void ReportWritten(std::ostream& out, const std::string& path, std::size_t entries,
                   const BuiltTable& built, bool width_given);

// Error unless the table has the fields Engleski and Srpski.
void RequireDictionaryFields(const Table& table, const std::string& path);

}  // namespace zolvik::dict_tool

#endif  // ZOLVIK_TOOLS_ZOLVIK_DICT_OUTPUT_FILES_H_
