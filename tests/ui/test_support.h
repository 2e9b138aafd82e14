#ifndef ZOLVIK_TESTS_UI_TEST_SUPPORT_H_
#define ZOLVIK_TESTS_UI_TEST_SUPPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QObject>
#include <QTimer>

#include "core/table.h"

namespace zolvik::ui {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Gives a table the program's two fields and fills it through the component's own operations.
inline void FillTable(Table& table, const Pairs& pairs, uint32_t english_width = 40,
                      uint32_t serbian_width = 40) {
  table.create({{"Engleski", english_width}, {"Srpski", serbian_width}});
  for (const auto& [english, serbian] : pairs) {
    table.append();
    table.setFieldText("Engleski", english);
    table.setFieldText("Srpski", serbian);
    table.post();
  }
}

// Runs `inside` once the dialog's modal loop runs, then closes the dialog if it is still open.
// Returns whether the dialog was open then; a command that does not open it returns at once.
inline bool RunModal(QDialog& dialog, const std::function<void()>& command,
                     const std::function<void()>& inside = {}) {
  bool opened = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!dialog.isVisible()) return;
    opened = true;
    if (inside) inside();
    if (dialog.isVisible()) dialog.reject();
  });
  timer.start(0);
  command();
  return opened;
}

}  // namespace zolvik::ui

#endif  // ZOLVIK_TESTS_UI_TEST_SUPPORT_H_
