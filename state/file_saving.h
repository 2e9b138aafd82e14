#ifndef ZOLVIK_STATE_FILE_SAVING_H_
#define ZOLVIK_STATE_FILE_SAVING_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/folder_entry.h"
#include "core/table.h"

namespace zolvik {

// The program's files, all in the current directory.
inline constexpr char kMainTableFile[] = "Zolvik.dat";
inline constexpr char kUserTableFile[] = "UserDB.dat";
inline constexpr char kJournalFile[] = "Zolvik.jnl";

// A word table and its file, knowing whether the file still holds the table: save() writes only a
// table whose entries changed since its file was loaded or last written (the bytes on disk already
// hold an unchanged one). A table that was never opened is never written.
class TableOnDisk {
 public:
  TableOnDisk(Table& table, std::string file);
  TableOnDisk(const TableOnDisk&) = delete;
  TableOnDisk& operator=(const TableOnDisk&) = delete;

  const std::string& file() const { return file_; }
  // The table was just loaded from the file, or written to it: the file holds it. That file is the
  // one save() replaces; another put in its place meanwhile is refused (ExpectedFileIdentity).
  void noteInFile();
  // The file does not hold the table (it was made in memory): the next save writes it.
  void noteNotInFile();
  bool changed() const;
  // Writes the table when it changed; Table::saveToFile's errors.
  void save();

 private:
  Table& table_;
  std::string file_;
  std::optional<uint64_t> saved_changes_;  // the table's change count its file holds
  std::optional<FileIdentity> identity_;   // the file that holds it
};

// One file to write and how.
struct SaveStep {
  std::string file;
  std::function<void()> write;
};
// Runs every step, a failure of one never skipping the others, and returns one line per failed
// step: "Cannot create file <name>: <why>" (without a full stop). Empty when all succeeded.
std::vector<std::string> SaveEach(const std::vector<SaveStep>& steps);
// The failures as one error text: the lines joined by a full stop and a line break.
std::string JoinFailures(const std::vector<std::string>& failures);

}  // namespace zolvik

#endif  // ZOLVIK_STATE_FILE_SAVING_H_
