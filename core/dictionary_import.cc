#include "core/dictionary_import.h"

#include "core/table.h"

namespace zolvik {
namespace {

// A path holding this text anywhere (case-sensitive, folders included) is taken for the main
// dictionary file and refused.
constexpr std::string_view kRefusalMarker = "zolvik.dat";

constexpr const char* kEnglish = "Engleski";
constexpr const char* kSerbian = "Srpski";

// True when the main table holds the pair. The search by key lands on the first entry with the
// English text; the walk compares every entry of that run.
bool MainTableHolds(Table& main_table, const std::string& english, const std::string& serbian) {
  if (!main_table.findKey(english)) return false;
  bool found = false;
  std::string english2 = main_table.fieldText(kEnglish);
  std::string serbian2 = main_table.fieldText(kSerbian);
  while (english2 == english && !main_table.eof()) {
    if (serbian2 == serbian) found = true;
    main_table.next();
    english2 = main_table.fieldText(kEnglish);
    serbian2 = main_table.fieldText(kSerbian);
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

  while (!source.eof()) {
    const std::string english = source.fieldText(kEnglish);
    const std::string serbian = source.fieldText(kSerbian);
    if (!MainTableHolds(main_table, english, serbian)) {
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
