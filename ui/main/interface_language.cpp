#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "ui/main/grid_model.h"
#include "ui/main/main_window.h"

namespace zolvik::ui {

// One language's texts, in the order they are applied.
struct InterfaceCaptions {
  const char* min_hint;
  const char* top_hint;
  const char* opt_hint;
  const char* add_hint;
  const char* edit_hint;
  const char* info_hint;
  const char* label1_two_fields;
  const char* label1_english_to_serbian;
  const char* label1_serbian_to_english;
  const char* direction_menu;
  const char* english_to_serbian;
  const char* serbian_to_english;
  const char* label2;
  const char* english_title;
  const char* serbian_title;
  const char* two_fields;
  const char* one_field;
  const char* clipboard;
  const char* line;
  const char* add_word;
  const char* edit_word;
  const char* always_on_top;
  const char* options;
  const char* exit;
  const char* language;
};

namespace {

// Filled by position: a field added to or moved in the struct needs the same change in both
// tables. All fields have one type, so a swapped pair still compiles and only shows up as a wrong
// caption.
constexpr InterfaceCaptions kEnglish{
    "Minimize", "Always on top (on/off)", "Options", "Add word", "Edit words", "Info",
    "English", "English -> Serbian", "Serbian -> English",
    "Translation direction", "English -> Serbian", "Serbian -> English",
    "Serbian", "English", "Serbian",
    "Two fields", "One fields", "Clipboard", "Line",
    "Add words", "Edit words", "Always on top", "Options", "E&xit",
    "English"};

constexpr InterfaceCaptions kSerbian{
    "Minimize", "Always on top (ukljuceno/iskljuceno)", "Opcije", "Dodaj rec", "Izmeni rec",
    "Info",
    "Engleski", "Engleski -> Srpski", "Srpski -> Engleski",
    "Smer prevodjenja", "Engleski -> Srpski", "Srpski -> Engleski",
    "Srpski", "Engleski", "Srpski",
    "Dva polja", "Jedno polje", "Clipboard", "Line",
    "Dodaj rec", "Izmeni rec", "Always on top", "Opcije", "Izlaz iz programa",
    "Serbian"};

// Takes each byte as one character. The tables hold plain ASCII; a letter stored as several UTF-8
// bytes would show as several wrong characters.
QString T(const char* text) { return QString::fromLatin1(text); }

}  // namespace

void TfMain::ApplyCaptions(const InterfaceCaptions& c) {
  sbMin->setToolTip(T(c.min_hint));
  sbTop->setToolTip(T(c.top_hint));
  sbOpt->setToolTip(T(c.opt_hint));
  sbAdd->setToolTip(T(c.add_hint));
  sbEdit->setToolTip(T(c.edit_hint));
  sbInfo->setToolTip(T(c.info_hint));
  if (DictMode == "mode2") SetLabel1Caption(T(c.label1_two_fields));
  if (DictMode == "mode1" && TranslateDirection == "E>S") {
    SetLabel1Caption(T(c.label1_english_to_serbian));
  }
  if (DictMode == "mode1" && TranslateDirection == "S>E") {
    SetLabel1Caption(T(c.label1_serbian_to_english));
  }
  translatedirection1->setTitle(T(c.direction_menu));
  EnglishtoSerbian1->setText(T(c.english_to_serbian));
  SerbianToEnglish1->setText(T(c.serbian_to_english));
  Label2->setText(T(c.label2));
  FitLabel(Label2);
  DataSource1->setTitle(0, T(c.english_title));
  DataSource1->setTitle(1, T(c.serbian_title));
  Normalmode1->setText(T(c.two_fields));
  Jednopolje1->setText(T(c.one_field));
  Litemode1->setText(T(c.clipboard));
  Line1->setText(T(c.line));
  AddWord1->setText(T(c.add_word));
  EditMenu->setText(T(c.edit_word));
  Alwayontop1->setText(T(c.always_on_top));
  Options1->setText(T(c.options));
  Exit1->setText(T(c.exit));
  Lenguage = c.language;
  ShowKeysInHints();
}

void TfMain::ApplyEnglishCaptions() { ApplyCaptions(kEnglish); }

void TfMain::ApplySerbianCaptions() { ApplyCaptions(kSerbian); }

}  // namespace zolvik::ui
