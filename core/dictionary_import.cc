#include "core/dictionary_import.h"

#include <string_view>

#include "core/table.h"

namespace zolvik {
namespace {

// A path holding this text anywhere (case-sensitive, folders included) is taken for the main
// dictionary file and refused.
constexpr std::string_view kRefusalMarker = "zolvik.dat";

constexpr const char* kEnglish = "Engleski";
constexpr const char* kSerbian = "Srpski";

// Reads the two fields of a table as text (a field without a value reads as the empty text)
// through their indices. An index is looked up at the first read, so that a missing field raises
// its error exactly where reading it by name would.
class PairFields {
 public:
  explicit PairFields(const Table& table) : table_(table) {}

  std::string_view English(int64_t row) { return Text(row, kEnglish, english_); }
  std::string_view Serbian(int64_t row) { return Text(row, kSerbian, serbian_); }

 private:
  std::string_view Text(int64_t row, const char* name, int& index) {
    if (index < 0) index = table_.fieldIndex(name);
    return table_.valueAtRow(row, index).value_or(std::string_view());
  }

  const Table& table_;
  int english_ = -1;  // -1: not looked up yet
  int serbian_ = -1;
};

// True when the main table holds the pair. The search by key lands on the first entry with the
// English text; every entry of that run is compared (the run's Serbian texts are in no order).
// The main table is left where stepping through the run with next() would leave it: on the entry
// after the run, or on the last entry with the end flag set.
bool MainTableHolds(Table& main_table, PairFields& main_fields, std::string_view english,
                    std::string_view serbian) {
  if (!main_table.findKey(english)) return false;
  const int64_t rows = main_table.recordCount();
  int64_t row = main_table.currentRow();
  bool found = false;
  for (; row < rows && main_fields.English(row) == english; ++row) {
    if (main_fields.Serbian(row) == serbian) found = true;
  }
  if (row < rows) {
    main_table.moveToRow(row);
  } else {
    main_table.moveToRow(rows - 1);
    main_table.next();
  }
  return found;
}

}  // namespace

ImportOutcome ImportDictionaryFile(const std::string& path, Table& source, Table& main_table,
                                   ImportProgress& progress) {
  ImportOutcome outcome;
  if (path.find(kRefusalMarker) != std::string::npos) {
    outcome.refused = true;
    return outcome;
  }

  source.loadFromFile(path);
  source.open();
  source.first();
  progress.setMaximum(source.recordCount());

  main_table.setFiltered(false);
  main_table.selectOrder(kEnglish);

  // The source does not change during the merge, so its texts are read in place.
  PairFields source_fields(source);
  PairFields main_fields(main_table);
  while (!source.eof()) {
    const int64_t source_row = source.currentRow();
    const std::string_view english = source_fields.English(source_row);
    const std::string_view serbian = source_fields.Serbian(source_row);
    if (!MainTableHolds(main_table, main_fields, english, serbian)) {
      ++outcome.added;
      progress.setPosition(outcome.added);
      main_table.append();
      main_table.setFieldText(kEnglish, english);
      main_table.setFieldText(kSerbian, serbian);
      main_table.post();
    }
    source.next();
  }
  return outcome;
}

std::vector<std::string> ImportOutcomeMessages(const ImportOutcome& outcome,
                                               std::string_view lenguage) {
  const std::string count = std::to_string(outcome.added);
  std::vector<std::string> messages;
  if (lenguage == "Serbian") {
    if (outcome.refused) messages.push_back("Ovaj fajl se nemoze importovati! ");
    messages.push_back("Importovanje reci je uspesno zavrseno!!!\r\nUbaceno je " + count +
                       " reci.");
  } else if (lenguage == "English") {
    if (outcome.refused) messages.push_back("This file can not be import!");
    messages.push_back("Import of words is completed!!!\r\nIn dictionary was added " + count +
                       " words.");
  }
  return messages;
}

}  // namespace zolvik
