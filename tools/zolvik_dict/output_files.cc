#include "tools/zolvik_dict/output_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/folder_entry.h"
#include "core/letter_folding.h"

namespace zolvik::dict_tool {
namespace {

// The default width leaves room for the words a user adds later in the program, which are cut to
// the width of the file's fields.
constexpr uint32_t kSmallestDefaultWidth = 64;

// symlink_status does not follow links, so a link whose target is gone still counts as existing.
bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
         !ec;
}

}  // namespace

std::unique_ptr<FolderLock> LockOutput(const std::string& path) {
  // The folder that really holds the file: a link to a program's file elsewhere is that folder's
  // to lock, as the write follows it there.
  std::filesystem::path output(path);
  try {
    output = FolderEntry(path).resolved();
  } catch (const FileCreateError&) {
    // A link the write refuses to follow: it says so itself.
  }
  // Temporary files of an earlier run that was killed; one still being written is locked by its
  // writer and stays.
  RemoveStaleTemporaryFiles(output.parent_path().empty() ? "." : output.parent_path().string(),
                            {output.filename().string()});
  if (!IsLockedFileName(output.filename().string())) return nullptr;
  auto lock = std::make_unique<FolderLock>(output.parent_path().string());
  if (!lock->acquire()) {
    const std::string process = lock->holder() > 0 ? " (process " + std::to_string(lock->holder()) + ")" : "";
    throw Error(path + " is in use by the Zolvik program" + process +
                "; close the program first. " + path + " was not changed");
  }
  return lock;
}

std::unique_ptr<FolderLock> CheckOutput(const std::string& path, bool force) {
  if (!force && PathExists(path)) {
    throw Error(path + " already exists; add --force to replace it");
  }
  return LockOutput(path);
}

BuiltTable FillTable(Table& table, const PairList& pairs, std::optional<uint32_t> width) {
  BuiltTable built;
  // The width must be known before the fields are created, hence a first pass over all pairs. A
  // longest text of 40 gives the default of 64, one of 90 gives 90.
  std::size_t longest = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    longest = std::max({longest, pairs.english(i).size(), pairs.serbian(i).size()});
  }
  built.width = width ? *width
                      : static_cast<uint32_t>(std::max<std::size_t>(longest, kSmallestDefaultWidth));
  table.create({{kEnglishField, built.width}, {kSerbianField, built.width}});
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Counts texts, not pairs: a pair adds 0, 1 or 2.
    built.cut_texts +=
        (pairs.english(i).size() > built.width) + (pairs.serbian(i).size() > built.width);
    table.append();
    table.setFieldText(kEnglishField, pairs.english(i));
    table.setFieldText(kSerbianField, pairs.serbian(i));
    table.post();
  }
  return built;
}

void ReportWritten(std::ostream& out, const std::string& path, std::size_t entries,
                   const BuiltTable& built, bool width_given) {
  out << "Wrote " << entries << (entries == 1 ? " entry" : " entries") << " to " << path
      << " (field width " << built.width << (width_given ? "" : ", the default") << ").\n";
  if (built.cut_texts > 0) {
    out << built.cut_texts << (built.cut_texts == 1 ? " text was" : " texts were")
        << " longer than " << built.width << " characters and cut to that width.\n";
  }
}

void RequireDictionaryFields(const Table& table, const std::string& path) {
  for (const char* field : {kEnglishField, kSerbianField}) {
    const auto& fields = table.fields();
    const bool found = std::any_of(fields.begin(), fields.end(), [&](const FieldDef& f) {
      return UpperAscii(f.name) == UpperAscii(field);
    });
    if (!found) throw Error(path + " has no field " + field + "; it is not a dictionary file");
  }
}

}  // namespace zolvik::dict_tool
