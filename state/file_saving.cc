/*
 * Decides when a table needs writing and turns failed writes into text. A load or a finished write
 * notes the table's change count and the file's identity; save() compares that count and hands the
 * identity on.
 */
#include "state/file_saving.h"

#include <exception>
#include <new>
#include <utility>

#include "core/atomic_file.h"
#include "core/errors.h"

namespace zolvik {

TableOnDisk::TableOnDisk(Table& table, std::string file) : table_(table), file_(std::move(file)) {}

void TableOnDisk::noteInFile() {
  saved_changes_ = table_.changeCount();
  identity_ = CurrentFileIdentity(file_);
}

void TableOnDisk::noteNotInFile() {
  saved_changes_.reset();
  identity_.reset();
}

bool TableOnDisk::changed() const {
  // An empty saved count differs from every number, so an open table noted as not in its file
  // counts as changed even at change count 0.
  return table_.isOpen() && saved_changes_ != table_.changeCount();
}

void TableOnDisk::save() {
  if (!changed()) return;
  {
    const ExpectedFileIdentity expected(file_, identity_);
    table_.saveToFile(file_);
  }
  // Not reached when the write throws, so the table still counts as changed and a later save tries
  // again.
  noteInFile();
}

std::vector<std::string> SaveEach(const std::vector<SaveStep>& steps) {
  std::vector<std::string> failures;
  for (const SaveStep& step : steps) {
    try {
      step.write();
    } catch (const FileCreateError& error) {
      failures.push_back(std::string(error.what()) + ": " + error.reason());
    } catch (const std::bad_alloc&) {
      failures.push_back("Cannot create file " + step.file + ": not enough memory");
    } catch (const std::exception& error) {
      failures.push_back(error.what());
    }
  }
  return failures;
}

std::string JoinFailures(const std::vector<std::string>& failures) {
  std::string text;
  for (const std::string& line : failures) {
    if (!text.empty()) text += ".\n";
    text += line;
  }
  return text;
}

}  // namespace zolvik
