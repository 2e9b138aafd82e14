// The controls that look words up: the key filter and Enter of the three input edits, the grid's
// double-click, Copy, and the translation direction.

#include <string>

#include <QAction>

#include "core/letter_folding.h"
#include "core/word_schema.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/main/word_grid.h"
#include "ui/platform/platform.h"
#include "ui/text_boundary.h"

namespace zolvik::ui {

namespace {

constexpr char kEnter = 13;
// Column boundaries over the grid, fixed to the designed layout (indicator, then the 118-pixel
// English column) rather than to the columns' actual widths.
constexpr int kEnglishColumnEnd = 128;    // GridMouseX below this: the English word
constexpr int kSerbianColumnStart = 131;  // GridMouseX above this: the Serbian word

const char* DirectionOf(const std::string& translate_direction) {
  return translate_direction == "S>E" ? "S>E" : "E>S";
}

// The edit's selection, or its whole text when nothing is selected.
std::string SelectionOrWhole(const WordEdit& edit) {
  return edit.hasSelectedText() ? ToStored(edit.selectedText()) : edit.text8();
}

}  // namespace

void TfMain::Edit1KeyPress(char& key) {
  key = FoldTypedChar(key);
  if (key != kEnter) return;
  Edit2->clear();
  if (DictMode == "mode1") {
    TranslateWord(Edit1->text8(), DirectionOf(TranslateDirection));
  } else if (DictMode == "mode2") {
    TranslateWord(Edit1->text8(), "E>S");
  }
  Edit1->selectAll();
}

void TfMain::Edit2KeyPress(char& key) {
  key = FoldTypedChar(key);
  if (key != kEnter) return;
  Edit1->clear();
  TranslateWord(Edit2->text8(), "S>E");
  Edit2->selectAll();
}

void TfMain::Edit3KeyPress(char& key) {
  key = FoldTypedChar(key);
  if (key != kEnter) return;
  TranslateWord(Edit3->text8(), DirectionOf(TranslateDirection));
  Edit3->selectAll();
}

void TfMain::DBGrid1DblClick() {
  if (GridMouseX < kEnglishColumnEnd) {
    const std::string word = dsZolvik.fieldText(kEnglishField);
    Edit1->setText8(word);
    TranslateWord(word, "E>S");
  }
  if (GridMouseX > kSerbianColumnStart) {
    const std::string word = dsZolvik.fieldText(kSerbianField);
    WordEdit* target = DictMode == "mode1" ? Edit1 : Edit2;
    target->setText8(word);
    TranslateWord(word, "S>E");
  }
}

void TfMain::Copy1Click() {
  // Stored texts go out as they are: the YUSCII codes are not turned back into Serbian letters.
  for (WordEdit* edit : {Edit1, Edit2, Edit3, Edit4}) {
    if (edit->hasFocus()) platform_.setClipboardText(FromStored(SelectionOrWhole(*edit)));
  }
  if (DBGrid1->hasFocus()) {
    if (GridMouseX < kEnglishColumnEnd) {
      platform_.setClipboardText(FromStored(dsZolvik.fieldText(kEnglishField)));
    }
    if (GridMouseX > kSerbianColumnStart) {
      platform_.setClipboardText(FromStored(dsZolvik.fieldText(kSerbianField)));
    }
  }
}

void TfMain::EnglishtoSerbian1Click() {
  TranslateDirection = "E>S";
  EnglishtoSerbian1->setChecked(true);
  SerbianToEnglish1->setChecked(false);
}

void TfMain::SerbianToEnglish1Click() {
  TranslateDirection = "S>E";
  EnglishtoSerbian1->setChecked(false);
  SerbianToEnglish1->setChecked(true);
}

void TfMain::Label1Click() {
  if (DictMode != "mode1") return;
  if (TranslateDirection == "E>S") {
    if (Lenguage == "Serbian") SetLabel1Caption(QStringLiteral("Srpski -> Engleski"));
    if (Lenguage == "English") SetLabel1Caption(QStringLiteral("Serbian -> English"));
    TranslateDirection = "S>E";
  } else {
    if (Lenguage == "Serbian") SetLabel1Caption(QStringLiteral("Engleski -> Srpski"));
    if (Lenguage == "English") SetLabel1Caption(QStringLiteral("English -> Serbian"));
    TranslateDirection = "E>S";
  }
}

}  // namespace zolvik::ui
