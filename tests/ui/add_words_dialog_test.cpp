/*
 * Drives the add/edit word dialog through the main window's commands and checks what ends up on
 * screen, in the two tables and in the journal. Each test hands the main window a dialog through
 * fAdd, fills dsZolvik and dsUserDB, then runs a command inside RunModal, whose last callback acts
 * as the user while the dialog is open. Results are read back afterwards with SerbianOf or from
 * record counts. The position of dsZolvik matters throughout, because an edit command opens the
 * entry the table stands on.
 */
#include "state/word_tables.h"
#include "ui/dialogs/add_words_dialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/table.h"
#include "core/word_journal.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/test_support.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"

namespace zolvik::ui {
namespace {

using Command = void (TfMain::*)();

// The widths limit the English and Serbian fields; 40 is ample for the short words used here, and
// only the length test passes others. Tests refill the same table and then count records, so they
// rely on a fill replacing what was there.
void Fill(Table& table, const Pairs& pairs, uint32_t english_width = 40,
          uint32_t serbian_width = 40) {
  FillTable(table, pairs, english_width, serbian_width);
  // The findKey calls that follow look up English texts, so the table must be left in this order.
  table.selectOrder("Engleski");
}

// Yields W0, W1 and so on, each paired with R, so the English texts are all different; a count of
// 0 gives no pairs.
Pairs Numbered(int count) {
  Pairs pairs;
  for (int i = 0; i < count; ++i) pairs.emplace_back("W" + std::to_string(i), "R");
  return pairs;
}

// Types each character as a key press carrying it (QTest's key clicks know only ASCII).
void Type(QWidget* widget, const QString& text) {
  // The key code is 0 and the character travels only as the event's text, so a filter on this path
  // has to work from the text. No release event is sent.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
  }
}

// The Serbian text of the main table's entry with that English text, the whole table seen.
std::string SerbianOf(Table& table, const std::string& english) {
  // A lookup or an add may have left a filter or another order behind, and either could make
  // findKey miss an entry that exists. The call moves the table's position and leaves it
  // unfiltered, so a test that edits next must find its entry again.
  table.setFiltered(false);
  table.selectOrder("Engleski");
  // The marker keeps a missing entry apart from one whose Serbian text is empty.
  if (!table.findKey(english)) return "<none>";
  return table.fieldText("Srpski");
}


class AddWordsDialogTest : public ::testing::Test {
 protected:
  AddWordsDialogTest() {
    w.fAdd = &dlg;
    // The left and top set here are the base of the "mode2" position expected in the placement
    // test.
    w.SetBounds(100, 50, 282, 317);
    Fill(w.dsZolvik, {{"DOG", "PAS"}, {"HOUSE", "KUCA"}, {"TREE", "DRVO"}});
    Fill(w.dsUserDB, {});
    // Leaves DOG as the current entry, which the edit commands will open.
    w.dsZolvik.findKey("DOG");
  }
  // This body runs before any member is destroyed. The dialog goes before the main window, so the
  // pointer is cleared first and the window never holds one to a dead dialog.
  ~AddWordsDialogTest() override { w.fAdd = nullptr; }

  // Declaration order is a dependency order: the window takes the platform and the tables, and the
  // dialog takes the window. Destruction runs the other way round.
  FakePlatform p;
  WordTables tables;
  TfMain w{p, tables};
  TfAdd dlg{w};
};

TEST_F(AddWordsDialogTest, OpeningCommandsPrepareTheEditsAndTheTexts) {
  struct Case {
    const char* name;
    Command command;
    const char* lenguage;
    const char* caption;
    const char* label1;
    const char* label2;
    const char* button1;
    const char* edit1;
    const char* edit2;
  };
  // The texts depend on both the command and the language, so neither can be tested alone. With no
  // language the menu edit, for instance, still shows "&Dodaj" on the button, while with Serbian
  // it shows "&Ok".
  const Case cases[] = {
      {"A, English", &TfMain::sbAddClick, "English", "Zolvik V2.0 - Add words", "English",
       "Serbian", "&Add", "", ""},
      {"A, no language", &TfMain::sbAddClick, "", "Add Words", "Engleski", "Srpski", "&Dodaj", "",
       ""},
      {"menu add, no language", &TfMain::AddWord1Click, "", "Zolvik V2.0 - Add", "Engleski",
       "Srpski", "&Dodaj", "", ""},
      {"menu add, Serbian", &TfMain::AddWord1Click, "Serbian", "Zolvik V2.0 - Ubacivanje reci",
       "Engleski", "Srpski", "&Dodaj", "", ""},
      {"E, English", &TfMain::sbEditClick, "English", "Zolvik V2.0 - Edit words", "English",
       "Serbian", "&Ok", "DOG", "PAS"},
      {"menu edit, no language", &TfMain::EditMenuClick, "", "Zolvik V2.0 - Edit", "Engleski",
       "Srpski", "&Dodaj", "DOG", "PAS"},
      {"menu edit, Serbian", &TfMain::EditMenuClick, "Serbian", "Zolvik V2.0 - Izmena reci",
       "Engleski", "Srpski", "&Ok", "DOG", "PAS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fp;
    WordTables tables;
    TfMain main(fp, tables);
    TfAdd d(main);
    main.fAdd = &d;
    Fill(main.dsZolvik, {{"DOG", "PAS"}});
    main.Lenguage = c.lenguage;
    // Leftovers from an earlier use: an add command must clear them and an edit command must
    // replace them with the current pair.
    d.Edit1->setText("LEFT");
    d.Edit2->setText("OVER");
    QStringList seen;
    EXPECT_TRUE(RunModal(d, [&] { (main.*c.command)(); }, [&] {
      seen = {d.windowTitle(),   d.Label1->text(), d.Label2->text(),
              d.Button1->text(), d.Edit1->text(),  d.Edit2->text()};
    }));
    EXPECT_EQ(seen, QStringList({c.caption, c.label1, c.label2, c.button1, c.edit1, c.edit2}));
    EXPECT_TRUE(fp.warnings.isEmpty());
  }
}

TEST_F(AddWordsDialogTest, EditCommandsRefuseWhenThereIsNothingToEdit) {
  struct Case {
    const char* name;
    Pairs entries;
    Command command;
    const char* lenguage;
    QStringList warnings;
  };
  // Without a language the refusal is silent. The last case does have a record, but with both
  // texts empty it is refused just like an empty view.
  const Case cases[] = {
      {"empty view, English", {}, &TfMain::sbEditClick, "English", {"Select words in the grid!"}},
      {"empty view, Serbian", {}, &TfMain::EditMenuClick, "Serbian", {"Odaberite reci u tabeli!"}},
      {"empty view, no language", {}, &TfMain::EditMenuClick, "", {}},
      {"two empty texts", {{"", ""}}, &TfMain::sbEditClick, "English",
       {"Select words in the grid!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fp;
    WordTables tables;
    TfMain main(fp, tables);
    TfAdd d(main);
    main.fAdd = &d;
    Fill(main.dsZolvik, c.entries);
    main.Lenguage = c.lenguage;
    EXPECT_FALSE(RunModal(d, [&] { (main.*c.command)(); }));
    EXPECT_EQ(fp.warnings, c.warnings);
    // The kind is already set when the command refuses, even though the dialog did not open.
    EXPECT_EQ(d.EntryKind, "edit");
  }

  // Before the permanent dialog exists the four commands do nothing.
  w.fAdd = nullptr;
  // With English set and an empty table, the edit commands would warn if they got as far as
  // checking the entry. No warning therefore shows that the missing dialog stops them earlier.
  w.Lenguage = "English";
  Fill(w.dsZolvik, {});
  for (Command command : {&TfMain::sbAddClick, &TfMain::AddWord1Click, &TfMain::sbEditClick,
                          &TfMain::EditMenuClick}) {
    (w.*command)();
  }
  EXPECT_TRUE(p.warnings.isEmpty());
}

TEST_F(AddWordsDialogTest, OpensBesideTheMainWindowOrCentredInLine) {
  // "line": (1025 - 306) / 2 = 359.5 -> 360, (768 - 83) / 2 = 342.5 -> 342.
  p.virtual_screen = {1025, 768};
  // In "mode2" the dialog sits 8 pixels right of and below the main window's corner: 100 + 8 = 108
  // and 50 + 8 = 58. In "line" the two halves round to the even neighbour, one up and one down.
  const std::pair<const char*, QPoint> cases[] = {{"mode2", {108, 58}}, {"line", {360, 342}}};
  for (const auto& [mode, place] : cases) {
    SCOPED_TRACE(mode);
    w.DictMode = mode;
    dlg.FormShow();
    EXPECT_EQ(p.outerBounds(&dlg), QRect(place, QSize(306, 83)));
  }
}

TEST_F(AddWordsDialogTest, TypedKeysAreFoldedAndPastedTextIsFoldedOnConfirm) {
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
    Type(dlg.Edit1, QString::fromUtf8("aš-b"));
    Type(dlg.Edit2, QString::fromUtf8("čž"));
    // Letters become upper case and š, č, ž become [, ^, @, while the hyphen stays as typed.
    EXPECT_EQ(dlg.Edit1->text(), "A[-B");
    EXPECT_EQ(dlg.Edit2->text(), "^@");
    // Pasting passes no key filter; the stored pair is folded all the same.
    dlg.Edit1->setText(QString::fromUtf8("peš{"));
    dlg.Edit2->setText(QString::fromUtf8("žaba`"));
    dlg.Button1->click();
  }));
  // Both š and { end up as [, and both ž and ` as @, so the lookup has to use the folded key. The
  // pair goes to the main table and to the user table alike.
  EXPECT_EQ(SerbianOf(w.dsZolvik, "PE[["), "@ABA@");
  EXPECT_EQ(SerbianOf(w.dsUserDB, "PE[["), "@ABA@");
}

TEST_F(AddWordsDialogTest, AddStaysOpenForTheNextPairAndEditCloses) {
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
    for (int i = 0; i < 2; ++i) {  // the same pair twice makes two entries
      dlg.Edit1->setText("CAT");
      dlg.Edit2->setText("MACKA");
      dlg.Button1->click();
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_EQ(dlg.Edit1->text(), "");
      EXPECT_EQ(dlg.Edit2->text(), "");
    }
  }));
  w.dsZolvik.setFiltered(false);
  // Three entries from the fixture plus the two equal ones; the user table started empty and holds
  // just the two.
  EXPECT_EQ(w.dsZolvik.recordCount(), 5);
  EXPECT_EQ(w.dsUserDB.recordCount(), 2);

  w.dsZolvik.findKey("DOG");
  bool closed = false;
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbEditClick(); }, [&] {
    dlg.Edit2->setText("PSINA");
    dlg.Button1->click();
    closed = !dlg.isVisible();
  }));
  EXPECT_TRUE(closed);
  EXPECT_EQ(SerbianOf(w.dsZolvik, "DOG"), "PSINA");
  // An edit replaces the entry in the main table, so its count stays at 5, but it adds a record to
  // the user table, which goes from 2 to 3.
  EXPECT_EQ(w.dsZolvik.recordCount(), 5);
  EXPECT_EQ(SerbianOf(w.dsUserDB, "DOG"), "PSINA");
  EXPECT_EQ(w.dsUserDB.recordCount(), 3);
}

TEST_F(AddWordsDialogTest, EnterStoresThePairEscAndCloseStoreNothing) {
  // Enter in either edit confirms, as the Add button does: the dialog stays open for the next
  // pair, typed from the English edit again.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
      EXPECT_TRUE(dlg.Button1->isDefault());
      Type(dlg.Edit1, key == Qt::Key_Return ? "bird" : "fish");
      Type(dlg.Edit2, "ptica");
      // Focus starts on the second edit, so finding it on the first one afterwards proves that
      // confirming moved it.
      dlg.Edit2->setFocus();
      QTest::keyClick(dlg.Edit2, key);
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_TRUE(dlg.Edit1->text().isEmpty());
      // focusWidget answers for the dialog's own focus chain, so the check does not need the
      // window to be active.
      EXPECT_EQ(dlg.focusWidget(), dlg.Edit1);
    }));
  }
  EXPECT_EQ(SerbianOf(w.dsZolvik, "BIRD"), "PTICA");
  EXPECT_EQ(SerbianOf(w.dsZolvik, "FISH"), "PTICA");
  EXPECT_EQ(w.dsUserDB.recordCount(), 2);

  // Esc closes wherever the focus is, and stores nothing.
  for (QPushButton* TfAdd::*focus : {&TfAdd::Button1, &TfAdd::Button2}) {
    EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
      dlg.Edit1->setText("CAT");
      dlg.Edit2->setText("MACKA");
      QTest::keyClick(dlg.Edit1, Qt::Key_Escape);
      EXPECT_FALSE(dlg.isVisible());
    }));
    EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
      dlg.Edit1->setText("CAT");
      (dlg.*focus)->setFocus();
      QTest::keyClick(dlg.*focus, Qt::Key_Escape);
      EXPECT_FALSE(dlg.isVisible());
    }));
  }
  // Enter on the Close button presses it.
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
    dlg.Edit1->setText("CAT");
    dlg.Button2->setFocus();
    QTest::keyClick(dlg.Button2, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
  }));
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
    dlg.Edit1->setText("CAT");
    dlg.Button2->click();
    EXPECT_FALSE(dlg.isVisible());
  }));
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
    dlg.Edit1->setText("CAT");
    dlg.close();  // the caption bar's close button
    EXPECT_FALSE(dlg.isVisible());
  }));
  w.dsZolvik.setFiltered(false);
  // Only the two pairs confirmed with Enter were added to the three from the fixture; none of the
  // closing ways stored CAT.
  EXPECT_EQ(w.dsZolvik.recordCount(), 5);
  EXPECT_EQ(w.dsUserDB.recordCount(), 2);
}

TEST_F(AddWordsDialogTest, ReminderComesWithEveryTwentiethUserWord) {
  const QString english =
      "Please send file UserDB.dat to email adress zolvik@example.org\r\nWords what you insert in "
      "dictionary will be added to new \r\nversion of dictionary. Thank you for help.";
  struct Case {
    int user_words_before;
    const char* lenguage;
    bool reminded;
  };
  // The count that matters includes the word being added: 19 + 1 = 20 and 39 + 1 = 40 remind, 18 +
  // 1 and 20 + 1 do not. With no language set, even the twentieth word brings no reminder.
  const Case cases[] = {{18, "English", false}, {19, "English", true}, {20, "English", false},
                        {39, "English", true},  {39, "Serbian", true}, {19, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.user_words_before) + " " + c.lenguage);
    p.warnings.clear();
    Fill(w.dsUserDB, Numbered(c.user_words_before));
    w.Lenguage = c.lenguage;
    // The handlers are called directly, without a modal run, since only the warning is of
    // interest.
    dlg.PrepareAdd();
    dlg.Edit1->setText("CAT");
    dlg.Button1Click();
    ASSERT_EQ(p.warnings.size(), c.reminded ? 1 : 0);
    if (!c.reminded) continue;
    if (w.Lenguage == "English") {
      EXPECT_EQ(p.warnings[0], english);
    } else {
      const QStringList lines = p.warnings[0].split("\r\n");
      ASSERT_EQ(lines.size(), 3);
      EXPECT_EQ(lines[0],
                "Zamolio bih Vas da posaljete fajl UserDB.dat na email adresu zolvik@example.org");
      EXPECT_EQ(lines[2], "Zahvaljujem na saradnji.");
    }
  }
}

// Each confirmed pair is in the journal by the time the dialog has taken it; a change with the
// pair it replaced, so that a replay finds the entry.
TEST_F(AddWordsDialogTest, ConfirmedPairsGoToTheJournalBeforeTheDialogGoesOn) {
  // Later checks count from here, so the test does not depend on the journal being empty at the
  // start.
  const size_t before = w.tables().journal().read().size();
  std::vector<JournalRecord> seen_while_open;
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
    dlg.Edit1->setText("cat");
    dlg.Edit2->setText("MACKA");
    dlg.Button1->click();
    // A second journal object on the same path reads what has been written out, while the dialog
    // is still open, rather than what the first object may hold in memory.
    seen_while_open = WordJournal(w.tables().journal().path()).read();
  }));
  w.dsZolvik.findKey("DOG");
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbEditClick(); }, [&] {
    dlg.Edit2->setText("PSINA");
    dlg.Button1->click();
  }));
  const std::vector<JournalRecord> records = WordJournal(w.tables().journal().path()).read();
  ASSERT_EQ(records.size(), before + 2);
  EXPECT_EQ(seen_while_open.size(), before + 1);
  // The first two texts are the new pair, already folded from "cat" to CAT; the last two are the
  // replaced pair, empty for an add.
  EXPECT_EQ(records[before], (JournalRecord{JournalRecord::Kind::kAdd, "CAT", "MACKA", "", ""}));
  EXPECT_EQ(records[before + 1],
            (JournalRecord{JournalRecord::Kind::kChange, "DOG", "PSINA", "DOG", "PAS"}));
}

TEST_F(AddWordsDialogTest, EditChangesTheEntryItOpenedEvenAfterTheTableMoved) {
  struct Case {
    const char* name;
    std::function<void(TfMain&)> move;
  };
  const Case cases[] = {
      {"moved within the view", [](TfMain& m) { m.dsZolvik.findKey("TREE"); }},
      // A clipboard lookup while the dialog is open: another order, a filter that hides DOG.
      {"lookup filtered it out", [](TfMain& m) { m.TranslateWord("KUCA", "S>E"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fp;
    WordTables tables;
    TfMain main(fp, tables);
    TfAdd d(main);
    main.fAdd = &d;
    Fill(main.dsZolvik, {{"DOG", "PAS"}, {"HOUSE", "KUCA"}, {"TREE", "DRVO"}});
    Fill(main.dsUserDB, {});
    main.dsZolvik.findKey("DOG");
    EXPECT_TRUE(RunModal(d, [&] { main.sbEditClick(); }, [&] {
      // After this the table no longer stands where it did when the dialog opened. Storing into
      // the current entry would, in the first case, overwrite TREE instead of DOG.
      c.move(main);
      d.Edit2->setText("PSINA");
      d.Button1->click();
    }));
    EXPECT_TRUE(fp.errors.isEmpty()) << fp.errors.join("|").toStdString();
    EXPECT_EQ(SerbianOf(main.dsZolvik, "DOG"), "PSINA");
    EXPECT_EQ(SerbianOf(main.dsZolvik, "HOUSE"), "KUCA");
    EXPECT_EQ(SerbianOf(main.dsZolvik, "TREE"), "DRVO");
    EXPECT_EQ(main.dsZolvik.recordCount(), 3);
  }
}

TEST_F(AddWordsDialogTest, EditsTakeNoMoreThanTheFieldsHold) {
  // The pair is stored in both tables, so the narrower field decides: min(12, 10) = 10 letters of
  // English, up to J, and min(8, 30) = 8 of Serbian, up to H. Each table is the narrower one once.
  Fill(w.dsZolvik, {}, 12, 8);
  Fill(w.dsUserDB, {}, 10, 30);
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbAddClick(); }, [&] {
    QTest::keyClicks(dlg.Edit1, "abcdefghijklmnop");
    QTest::keyClicks(dlg.Edit2, "abcdefghijklmnop");
    EXPECT_EQ(dlg.Edit1->text(), "ABCDEFGHIJ");
    EXPECT_EQ(dlg.Edit2->text(), "ABCDEFGH");
  }));
}

}  // namespace
}  // namespace zolvik::ui
