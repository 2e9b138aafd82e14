/*
 * Checks that applying the English or Serbian captions changes the main window's texts and leaves
 * its other state alone. The fixture builds a new window on a fake platform for each test and
 * flattens menu, hints, labels and titles into string lists, so a whole language is compared at
 * once. Tests set DictMode and TranslateDirection directly before applying captions, because
 * Label1 depends on both.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include "state/word_tables.h"
#include "tests/ui/fake_platform.h"
#include "ui/main/grid_model.h"
#include "ui/main/main_window.h"

namespace zolvik::ui {
namespace {

class InterfaceLanguageTest : public ::testing::Test {
 protected:
  // The menu read from the top, submenu items indented; separators left out.
  std::vector<std::string> Menu() const {
    std::vector<std::string> lines;
    for (QAction* a : w.PopupMenu1->actions()) {
      if (a->isSeparator()) continue;
      lines.push_back(a->text().toStdString());
      if (a->menu() != nullptr) {
        // Reads one level of submenu. The separator check above covers top-level entries only, so
        // a separator in a submenu would add a line here.
        for (QAction* sub : a->menu()->actions()) lines.push_back("  " + sub->text().toStdString());
      }
    }
    return lines;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    // The expected lists follow this order: six button hints, then Label2, then titles 0 and 1.
    for (QToolButton* b : {w.sbMin, w.sbTop, w.sbOpt, w.sbAdd, w.sbEdit, w.sbInfo}) {
      texts.push_back(b->toolTip().toStdString());
    }
    texts.push_back(w.Label2->text().toStdString());
    texts.push_back(w.DataSource1->title(0).toStdString());
    texts.push_back(w.DataSource1->title(1).toStdString());
    return texts;
  }

  // The platform and tables are declared before the window because it is constructed from them;
  // members are destroyed in reverse, so the window also goes first.
  FakePlatform p;
  WordTables tables;
  TfMain w{p, tables};
};

TEST_F(InterfaceLanguageTest, EnglishTexts) {
  // In "mode2" Label1 holds a single language name, not a direction with an arrow.
  w.DictMode = "mode2";
  w.ApplyEnglishCaptions();
  // Each hint names the button's key.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Minimize (Ctrl+M)", "Always on top (on/off) (Ctrl+T)", "Options (Ctrl+O)",
                         "Add word (Ctrl+N)", "Edit words (F2)", "Info (F1)", "Serbian",
                         "English", "Serbian"}));
  EXPECT_EQ(Menu(), (std::vector<std::string>{
                        "&Copy", "Add words", "Edit words", "Translation direction",
                        "  English -> Serbian", "  Serbian -> English", "Mode", "  Two fields",
                        "  One fields", "  Clipboard", "  Line", "Always on top", "Options",
                        "About", "E&xit"}));
  EXPECT_EQ(w.Label1->text(), "English");
  // Applying captions also records the language in this field, whose value stays an English word
  // for Serbian too.
  EXPECT_EQ(w.Lenguage, "English");
}

TEST_F(InterfaceLanguageTest, SerbianTexts) {
  w.DictMode = "mode2";
  w.ApplySerbianCaptions();
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Minimize (Ctrl+M)", "Always on top (ukljuceno/iskljuceno) (Ctrl+T)",
                         "Opcije (Ctrl+O)", "Dodaj rec (Ctrl+N)", "Izmeni rec (F2)", "Info (F1)",
                         "Srpski", "Engleski", "Srpski"}));
  // Some entries read the same in both languages, "&Copy", "Mode" and "Always on top" among them,
  // although the hint of sbTop does get translated.
  EXPECT_EQ(Menu(), (std::vector<std::string>{
                        "&Copy", "Dodaj rec", "Izmeni rec", "Smer prevodjenja",
                        "  Engleski -> Srpski", "  Srpski -> Engleski", "Mode", "  Dva polja",
                        "  Jedno polje", "  Clipboard", "  Line", "Always on top", "Opcije",
                        "About", "Izlaz iz programa"}));
  EXPECT_EQ(w.Label1->text(), "Engleski");
  EXPECT_EQ(w.Lenguage, "Serbian");
}

TEST_F(InterfaceLanguageTest, Label1ByModeAndDirection) {
  struct Case {
    const char* mode;
    const char* direction;
    const char* english;
    const char* serbian;
  };
  // Only "mode1" with a known direction gives an arrow text; an empty direction or another mode
  // than these two leaves Label1 as it was.
  const Case cases[] = {
      {"mode2", "S>E", "English", "Engleski"},
      {"mode1", "E>S", "English -> Serbian", "Engleski -> Srpski"},
      {"mode1", "S>E", "Serbian -> English", "Srpski -> Engleski"},
      {"mode1", "", "kept", "kept"},
      {"lite", "E>S", "kept", "kept"},
      {"line", "S>E", "kept", "kept"},
      {"", "E>S", "kept", "kept"},
  };
  for (const Case& c : cases) {
    w.DictMode = c.mode;
    w.TranslateDirection = c.direction;
    // A marker neither language uses: if it survives, the call did not touch Label1. It is set
    // again before the Serbian call, since the English one may have replaced it.
    w.Label1->setText("kept");
    w.ApplyEnglishCaptions();
    EXPECT_EQ(w.Label1->text().toStdString(), c.english) << c.mode << " " << c.direction;
    w.Label1->setText("kept");
    w.ApplySerbianCaptions();
    EXPECT_EQ(w.Label1->text().toStdString(), c.serbian) << c.mode << " " << c.direction;
  }
}

TEST_F(InterfaceLanguageTest, SwitchingLanguageLeavesStateMarksAndLetters) {
  w.Jednopolje1Click();
  w.TranslateDirection = "S>E";
  // The mark disagrees with the "S>E" direction, so captions that recomputed either one from the
  // other would fail the checks below.
  w.EnglishtoSerbian1->setChecked(true);
  w.Alwayontop1->setChecked(true);
  const QString caption = w.windowTitle();
  const QString picture_hint = w.Image3->toolTip();
  const QColor colour = w.Label1->palette().color(QPalette::WindowText);
  // The second round starts from captions already applied, so a change that only shows on repeated
  // switching is caught too.
  for (int i = 0; i < 2; ++i) {
    w.ApplySerbianCaptions();
    w.ApplyEnglishCaptions();
  }
  EXPECT_EQ(w.DictMode, "mode1");
  EXPECT_EQ(w.TranslateDirection, "S>E");
  EXPECT_TRUE(w.EnglishtoSerbian1->isChecked());
  EXPECT_FALSE(w.SerbianToEnglish1->isChecked());
  EXPECT_TRUE(w.Jednopolje1->isChecked());
  EXPECT_TRUE(w.Alwayontop1->isChecked());
  EXPECT_EQ(w.windowTitle(), caption);
  EXPECT_EQ(w.Image3->toolTip(), picture_hint);
  EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), colour);
  // The button's face keeps its letter; only its hint is translated.
  EXPECT_EQ(w.sbAdd->text(), "A");
  EXPECT_FALSE(w.Label2->isVisible());
}

}  // namespace
}  // namespace zolvik::ui
