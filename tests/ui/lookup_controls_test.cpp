/*
 * Drives the main window's input edits, grid, Copy command and direction controls, and checks the
 * text, direction, marks and clipboard they leave behind. Each test gets a fresh window over a
 * fake platform and a three-entry word table. Most tests call the window's handlers directly,
 * while others send real key events. Before a handler runs, the controls it might change are given
 * known text, so that "untouched" and "emptied" can be told apart. Cases within a test share one
 * window, so each loop restores the state its handler depends on.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "core/table.h"
#include "state/word_tables.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/test_support.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/main/word_grid.h"

namespace zolvik::ui {
namespace {

const char kMarker[] = "-";    // an edit's text that the handler has not touched
const char kNoLookup[] = "*";  // the translations line before a lookup empties it

class LookupControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<TfMain>(platform_, tables_);
    Table& table = window_->dsZolvik;
    // Both columns hold upper-case words with Serbian letters as single codes, e.g. KU]A has ] for
    // Ć. The tests type in lower case, so they also check that a lookup ignores case.
    FillTable(table, {{"FOREST", "[UMA"}, {"HOUSE", "KU]A"}, {"TREE", "DRVO"}});
    QCoreApplication::processEvents();  // the clipboard watcher's start-up tick
  }

  TfMain& w() { return *window_; }
  // Any number other than 1, 2 or 3 gives Edit4; a bad index is not reported.
  WordEdit* EditNo(int n) {
    return n == 1 ? w().Edit1 : n == 2 ? w().Edit2 : n == 3 ? w().Edit3 : w().Edit4;
  }

  // Neither marker is empty, so an edit that was cleared differs from one never touched. This
  // overwrites all four edits, so call it before setting a case's input.
  void MarkEdits() {
    for (int n = 1; n <= 3; ++n) EditNo(n)->setText8(kMarker);
    w().Edit4->setText8(kNoLookup);
  }

  // Makes HOUSE / KU]A the current entry, as a click on its row would.
  void MakeHouseCurrent() {
    w().dsZolvik.selectOrder("Engleski");
    // An earlier lookup can leave the view narrowed to its own matches, which would hide HOUSE.
    w().dsZolvik.setFiltered(false);
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(w().dsZolvik.findKey("HOUSE"));
  }

  // Types characters into a window's edit as the keyboard does.
  static void Type(QWidget* edit, const QString& text) {
    // The key code is Key_A for every character; what gets entered comes from the event's text.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QString(c), {});
  }

  FakePlatform platform_;
  WordTables tables_;
  // Declared last so that it is destroyed first, while the platform and tables it was built on
  // still exist.
  std::unique_ptr<TfMain> window_;
};

TEST_F(LookupControlsTest, KeyFilterFoldsTheSerbianLettersOfEveryInputEdit) {
  w().DictMode = "mode2";
  // The last row must pass unchanged: plain letters, a space, an already folded {, and a byte
  // outside the folded set.
  const std::pair<unsigned char, unsigned char> cases[] = {
      {0x9A, '{'}, {0xF0, '|'}, {0xE8, '~'}, {0xE6, '}'}, {0x9E, '`'},  // š đ č ć ž
      {0x8A, '['}, {0xD0, '\\'}, {0xC8, '^'}, {0xC6, ']'}, {0x8E, '@'},  // Š Đ Č Ć Ž
      {'a', 'a'}, {'Z', 'Z'}, {'{', '{'}, {0xE1, 0xE1}, {' ', ' '},
  };
  for (auto handler : {&TfMain::Edit1KeyPress, &TfMain::Edit2KeyPress, &TfMain::Edit3KeyPress}) {
    for (const auto& [typed, entered] : cases) {
      char key = static_cast<char>(typed);
      (w().*handler)(key);
      // Plain char may be signed: 0xE1 would then compare as -31 against 225, hence the cast.
      EXPECT_EQ(static_cast<unsigned char>(key), entered) << "typed 0x" << std::hex << int{typed};
    }
  }
}

TEST_F(LookupControlsTest, EnterLooksUpTheEditByModeAndDirection) {
  struct Case {
    int edit;  // 1, 2 or 3
    const char* mode;
    const char* direction;
    const char* typed;
    const char* translations;  // nullptr: nothing looked up
    int emptied;               // the other edit emptied, 0 for none
  };
  // In mode1 Edit1 serves both languages, so "drvo" with S>E finds TREE, while an empty direction
  // reads the word as English. In lite and line, Enter in Edit1 looks nothing up but still empties
  // Edit2. Edit3 reads "X" as English too.
  const Case cases[] = {
      {1, "mode2", "S>E", "tree", "DRVO; ", 2},  // the English edit ignores the direction
      {2, "mode2", "E>S", "drvo", "TREE; ", 1},  // the Serbian edit too
      {1, "mode1", "S>E", "drvo", "TREE; ", 2},
      {1, "mode1", "E>S", "tree", "DRVO; ", 2},
      {1, "mode1", "", "tree", "DRVO; ", 2},
      {1, "lite", "E>S", "tree", nullptr, 2},
      {1, "line", "E>S", "tree", nullptr, 2},
      {3, "line", "S>E", "ku}a", "HOUSE; ", 0},
      {3, "line", "X", "forest", "[UMA; ", 0},
      {2, "line", "E>S", "[uma", "FOREST; ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Edit") + char('0' + c.edit) + " " + c.mode + " " + c.direction);
    w().DictMode = c.mode;
    w().TranslateDirection = c.direction;
    MarkEdits();
    WordEdit* input = EditNo(c.edit);
    input->setText8(c.typed);
    // Starts with no selection, so the selection checked below can only come from the handler.
    input->deselect();

    char key = 13;
    (w().*(c.edit == 1   ? &TfMain::Edit1KeyPress
           : c.edit == 2 ? &TfMain::Edit2KeyPress
                         : &TfMain::Edit3KeyPress))(key);

    EXPECT_EQ(key, 13);  // left for the edit, which inserts nothing for it
    EXPECT_EQ(input->text8(), c.typed);
    EXPECT_EQ(input->selectedText(), input->text());
    // A lookup empties this line first, so a surviving * proves that none ran.
    EXPECT_EQ(w().Edit4->text8(), c.translations ? c.translations : kNoLookup);
    for (int n = 1; n <= 3; ++n) {
      if (n == c.edit) continue;
      EXPECT_EQ(EditNo(n)->text8(), n == c.emptied ? "" : kMarker) << "Edit" << n;
    }
  }
}

TEST_F(LookupControlsTest, TypedWordIsFoldedKeyByKeyAndLookedUpOnEnter) {
  w().DictMode = "mode2";
  w().Edit2->setFocus();
  Type(w().Edit2, QStringLiteral("kuća"));
  EXPECT_EQ(w().Edit2->text8(), "ku}a");
  EXPECT_TRUE(w().Edit4->text8().empty());  // typing alone looks nothing up

  QTest::keyClick(w().Edit2, Qt::Key_Return);

  // The edit keeps the lower-case code } although the stored word has ]; the two pair up like
  // small and capital letters.
  EXPECT_EQ(w().Edit2->text8(), "ku}a");
  EXPECT_EQ(w().Edit4->text8(), "HOUSE; ");
  // The whole word is selected, so the next key replaces it.
  Type(w().Edit2, QStringLiteral("š"));
  EXPECT_EQ(w().Edit2->text8(), "{");
}

TEST_F(LookupControlsTest, DoubleClickTakesTheWordOfTheColumnUnderTheMouse) {
  struct Case {
    int x;
    const char* mode;
    const char* edit1;
    const char* edit2;
    const char* translations;
  };
  // The column decides the language: up to 127 English, from 132 Serbian, and 128 to 131 is a gap
  // where nothing happens. In mode1 either word lands in Edit1, so KU]A is looked up as Serbian
  // even though the direction stays E>S. Unlike Enter, a double click leaves the other input edit
  // alone.
  const Case cases[] = {
      {127, "mode2", "HOUSE", kMarker, "KU]A; "},
      {0, "mode1", "HOUSE", kMarker, "KU]A; "},
      {127, "lite", "HOUSE", kMarker, "KU]A; "},
      {128, "mode2", kMarker, kMarker, kNoLookup},
      {131, "mode1", kMarker, kMarker, kNoLookup},
      {132, "mode2", kMarker, "KU]A", "HOUSE; "},
      {132, "line", kMarker, "KU]A", "HOUSE; "},
      {132, "mode1", "KU]A", kMarker, "HOUSE; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + c.mode);
    w().DictMode = c.mode;
    w().TranslateDirection = "E>S";
    // Repeated for every case, since the previous lookup changed the view and possibly the current
    // entry.
    MakeHouseCurrent();
    MarkEdits();
    // The handler takes no position; it relies on the last mouse x kept here.
    w().GridMouseX = c.x;

    w().DBGrid1DblClick();

    EXPECT_EQ(w().Edit1->text8(), c.edit1);
    EXPECT_EQ(w().Edit2->text8(), c.edit2);
    EXPECT_EQ(w().Edit3->text8(), kMarker);
    EXPECT_EQ(w().Edit4->text8(), c.translations);
    EXPECT_EQ(w().TranslateDirection, "E>S");
  }
}

TEST_F(LookupControlsTest, DoubleClickOnAnEmptyViewLooksUpTheEmptyText) {
  w().DictMode = "mode2";
  // No entry begins with "zz", so the view is left without rows.
  w().TranslateWord("zz", "E>S");
  ASSERT_EQ(w().dsZolvik.recordCount(), 0);
  MarkEdits();
  w().GridMouseX = 10;

  w().DBGrid1DblClick();

  EXPECT_EQ(w().Edit1->text8(), "");
  EXPECT_EQ(w().Edit4->text8(), "");
}

TEST_F(LookupControlsTest, CopyTakesTheFocusedControlsTextUnchanged) {
  w().show();
  w().Edit4->show();  // as in "line", where the translations line is visible
  w().activateWindow();
  // A widget has keyboard focus only in an active window, so the hasFocus check below depends on
  // this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  MakeHouseCurrent();
  w().Edit1->setText8("ku}a");  // a stored ć stays the YUSCII code on the clipboard
  w().Edit4->setText8("KU]A; DOM; ");
  struct Case {
    QWidget* focused;  // nullptr: none of the five
    int select_from, select_length;  // length 0: no selection
    int grid_x;
    const char* copied;  // nullptr: the clipboard is left alone
  };
  // In "KU]A; DOM; " position 6 is the D, so three characters give DOM; without a selection the
  // whole line is copied. The x of 200 with Edit1 focused shows that the mouse position counts
  // only when the grid has the focus.
  const Case cases[] = {
      {w().Edit4, 6, 3, 0, "DOM"},
      {w().Edit4, 0, 0, 0, "KU]A; DOM; "},
      {w().Edit1, 0, 0, 200, "ku}a"},
      {w().DBGrid1, 0, 0, 127, "HOUSE"},
      {w().DBGrid1, 0, 0, 130, nullptr},
      {w().DBGrid1, 0, 0, 132, "KU]A"},
      {nullptr, 0, 0, 127, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copied ? c.copied : "(nothing)");
    if (c.focused) {
      c.focused->setFocus();
      ASSERT_TRUE(c.focused->hasFocus());
    } else if (QWidget* focus = QApplication::focusWidget()) {
      // Drops the focus that the preceding case left on the grid.
      focus->clearFocus();
    }
    for (int n = 1; n <= 4; ++n) EditNo(n)->deselect();
    if (c.select_length > 0) EditNo(4)->setSelection(c.select_from, c.select_length);
    w().GridMouseX = c.grid_x;
    platform_.clipboard = QStringLiteral("before");
    // Counting writes also catches one that would put the same text back.
    const int writes = platform_.clipboard_writes;

    w().Copy1Click();

    if (c.copied) {
      EXPECT_EQ(platform_.clipboard, QString::fromLatin1(c.copied));
      EXPECT_EQ(platform_.clipboard_writes, writes + 1);
    } else {
      EXPECT_EQ(platform_.clipboard_writes, writes);
    }
  }
}

TEST_F(LookupControlsTest, DirectionCommandsSetTheDirectionAndTheirMarksButNotTheLabel) {
  w().DictMode = "mode1";
  w().Label1->setText(QStringLiteral("before"));

  // Goes to S>E and then back, so each command is seen both setting its own mark and clearing the
  // other.
  w().SerbianToEnglish1Click();
  EXPECT_EQ(w().TranslateDirection, "S>E");
  EXPECT_FALSE(w().EnglishtoSerbian1->isChecked());
  EXPECT_TRUE(w().SerbianToEnglish1->isChecked());

  w().EnglishtoSerbian1Click();
  EXPECT_EQ(w().TranslateDirection, "E>S");
  EXPECT_TRUE(w().EnglishtoSerbian1->isChecked());
  EXPECT_FALSE(w().SerbianToEnglish1->isChecked());

  EXPECT_EQ(w().Label1->text(), QStringLiteral("before"));
}

TEST_F(LookupControlsTest, Label1ClickSwitchesTheDirectionInMode1Only) {
  struct Case {
    const char* mode;
    const char* direction;
    const char* language;
    const char* label_after;  // nullptr: unchanged
    const char* direction_after;
  };
  // The label names the new direction in the chosen language: E>S with "Serbian" becomes S>E and
  // reads "Srpski -> Engleski". An empty direction switches to E>S. With no language the direction
  // still changes but the label keeps its text.
  const Case cases[] = {
      {"mode1", "E>S", "Serbian", "Srpski -> Engleski", "S>E"},
      {"mode1", "E>S", "English", "Serbian -> English", "S>E"},
      {"mode1", "S>E", "Serbian", "Engleski -> Srpski", "E>S"},
      {"mode1", "", "English", "English -> Serbian", "E>S"},
      {"mode1", "E>S", "", nullptr, "S>E"},
      {"mode2", "E>S", "English", nullptr, "E>S"},
      {"lite", "S>E", "Serbian", nullptr, "S>E"},
      {"line", "E>S", "Serbian", nullptr, "E>S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.direction + " " + c.language);
    w().DictMode = c.mode;
    w().TranslateDirection = c.direction;
    w().Lenguage = c.language;
    w().Label1->setText(QStringLiteral("before"));
    // The marks start at English to Serbian in every case and must stay there, even when the click
    // turns the direction to S>E; only the direction commands move them.
    w().EnglishtoSerbian1->setChecked(true);
    w().SerbianToEnglish1->setChecked(false);

    w().Label1Click();

    EXPECT_EQ(w().Label1->text(), QString::fromLatin1(c.label_after ? c.label_after : "before"));
    EXPECT_EQ(w().TranslateDirection, c.direction_after);
    EXPECT_TRUE(w().EnglishtoSerbian1->isChecked());
    EXPECT_FALSE(w().SerbianToEnglish1->isChecked());
  }
}

}  // namespace
}  // namespace zolvik::ui
