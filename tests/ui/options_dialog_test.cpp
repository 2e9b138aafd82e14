#include "state/word_tables.h"
#include "ui/dialogs/options_dialog.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/table.h"
#include "tests/formats/dictionary_fixtures.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/test_support.h"
#include "ui/main/main_window.h"

namespace zolvik::ui {
namespace {




// Every text that follows the language, the caption first and the language items last.
QStringList LanguageTexts(const TfOpcije& d) {
  QStringList texts{d.windowTitle(),        d.cbOnTop->text(),      d.cbClipboard->text(),
                    d.rbDva->text(),        d.rbJedno->text(),      d.rbClipboard->text(),
                    d.rbLine->text(),       d.Label1->text(),       d.GroupBox3->title(),
                    d.RadioButton1->text(), d.RadioButton2->text()};
  for (int i = 0; i < d.cbLeng->count(); ++i) texts << d.cbLeng->itemText(i);
  return texts;
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  OptionsDialogTest() {
    w.fOpcije = &dlg;
    w.SetBounds(100, 50, 282, 317);
  }
  ~OptionsDialogTest() override { w.fOpcije = nullptr; }

  void SetMain(std::string mode, std::string lenguage, std::string direction, bool on_top) {
    w.DictMode = std::move(mode);
    w.Lenguage = std::move(lenguage);
    w.TranslateDirection = std::move(direction);
    w.SetStaysOnTop(on_top);
  }

  FakePlatform p;
  WordTables tables;
  TfMain w{p, tables};
  TfOpcije dlg{w};
};

// The three lists follow the order of LanguageTexts: eleven captions, then the two items of
// cbLeng. They are compared position by position, so a caption added there needs an entry at the
// same place in each list. This one is what an empty language code leaves standing.
const QStringList kDesignedTexts{
    "Zolvik V2.0 - Opcije", "Uvek na vrhu",       "Prevod clipboarda",  "Dva polja",
    "Jedno polje",          "Prevod Clipboarda",  "Line",               "Jezik programa",
    "Smer prevodjenja",     "Engleski -> Srpski", "Srpski -> Engleski", "Srpski",
    "Engleski"};
const QStringList kSerbianTexts{
    "Zolvik V2.0 - Opcije", "Always on top",      "Prevedi Clipboard",  "Dva polja",
    "Jedno polje",          "Clipboad",           "Line",               "Odaberi jezik",
    "Smer prevodjenja",     "Engleski -> Srpski", "Srpski -> Engleski", "Srpski",
    "Engleski"};
const QStringList kEnglishTexts{
    "Zolvik V2.0 - Options", "Always on top",      "Translate Clipboard", "Two fields",
    "One field",             "Clipboad",           "Line",                "Select lenguage",
    "Translation direction", "English -> Serbian", "Serbian -> English",  "Serbian",
    "English"};

// Pointers to members name the expected radio buttons before the dialog exists and are applied
// with .* to the one built for the case. A language_index of -1 means nothing is selected in
// cbLeng.
struct ShowCase {
  const char* name;
  const char* mode;
  const char* lenguage;
  const char* direction;
  bool on_top;
  QRadioButton* TfOpcije::*mode_radio;
  QRadioButton* TfOpcije::*direction_radio;
  bool direction_group_shown;
  const QStringList* texts;
  int language_index;
  QPoint place;
};

TEST_F(OptionsDialogTest, ShowingReflectsTheMainWindowInEveryModeAndLanguage) {
  const ShowCase cases[] = {
      {"first run", "", "", "", false, &TfOpcije::rbDva, &TfOpcije::RadioButton1, true,
       &kDesignedTexts, -1, {100, 50}},
      {"mode2", "mode2", "Serbian", "S>E", true, &TfOpcije::rbDva, &TfOpcije::RadioButton2, false,
       &kSerbianTexts, 0, {100, 50}},
      {"mode1", "mode1", "English", "E>S", false, &TfOpcije::rbJedno, &TfOpcije::RadioButton1,
       true, &kEnglishTexts, 1, {100, 50}},
      {"lite", "lite", "English", "S>E", true, &TfOpcije::rbClipboard, &TfOpcije::RadioButton2,
       true, &kEnglishTexts, 1, {100, 50}},
      {"line", "line", "Serbian", "E>S", true, &TfOpcije::rbLine, &TfOpcije::RadioButton1, true,
       &kSerbianTexts, 0, {348, 280}},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fp;
    WordTables tables;
    TfMain main(fp, tables);
    main.SetBounds(100, 50, 282, 317);
    // "line" centres: (1025 - 330) / 2 = 347.5 -> 348, (769 - 208) / 2 = 280.5 -> 280.
    fp.virtual_screen = {1025, 769};
    TfOpcije d(main);
    main.DictMode = c.mode;
    main.Lenguage = c.lenguage;
    main.TranslateDirection = c.direction;
    main.SetStaysOnTop(c.on_top);

    d.FormShow();

    EXPECT_TRUE((d.*c.mode_radio)->isChecked());
    EXPECT_TRUE((d.*c.direction_radio)->isChecked());
    EXPECT_EQ(!d.GroupBox3->isHidden(), c.direction_group_shown);
    EXPECT_EQ(d.cbOnTop->isChecked(), c.on_top);
    EXPECT_EQ(d.ChosenMode, c.mode);
    EXPECT_EQ(d.cbLeng->currentIndex(), c.language_index);
    EXPECT_EQ(LanguageTexts(d), *c.texts);
    EXPECT_EQ(fp.outerBounds(&d).topLeft(), c.place);
    EXPECT_EQ(fp.outerBounds(&d).size(), QSize(330, 208));
  }
}

// Each group box's frame line runs through its title, above the first radio button, as the
// layout was drawn for, whatever the platform's style does with titles. A line shows at the
// right end of the box, where neither title nor texts reach.
TEST_F(OptionsDialogTest, GroupBoxFrameLinesPassAboveTheFirstRadioButton) {
  for (QGroupBox* box : {dlg.GroupBox1, dlg.GroupBox3}) {
    SCOPED_TRACE(box->title().toStdString());
    const QImage picture = box->grab().toImage();
    const QRgb ground = picture.pixel(box->width() / 2, box->height() / 2);
    // A row counts as a line when all ten columns from width - 14 to width - 5 differ from the
    // colour at the box's centre; one background pixel rejects it.
    const auto is_line = [&](int y) {
      for (int x = picture.width() - 14; x < picture.width() - 4; ++x) {
        if (picture.pixel(x, y) == ground) return false;
      }
      return true;
    };
    const QRadioButton* first = box->findChildren<QRadioButton*>().first();
    ASSERT_EQ(first->y(), 16);
    // -1 means no line found. It would pass the check against first->y(), so the check for at
    // least 0 is needed too.
    int line_at = -1;
    for (int y = 0; y < picture.height() && line_at < 0; ++y) {
      if (is_line(y)) line_at = y;
    }
    EXPECT_GE(line_at, 0);
    EXPECT_LT(line_at, first->y());
    for (int y = first->y(); y < first->y() + first->height(); ++y) EXPECT_FALSE(is_line(y)) << y;
  }
}

// Codes match by exact case, so these three match nothing. The two clicks move the radios away
// from what the first FormShow set, so a second FormShow that restored the earlier state would be
// noticed. ChosenMode is still overwritten, from the click's "lite" to the unknown code as it
// stands.
TEST_F(OptionsDialogTest, UnknownCodesLeaveTheControlsAsTheUserLeftThem) {
  SetMain("mode1", "English", "S>E", false);
  dlg.FormShow();
  const QStringList english = LanguageTexts(dlg);
  SetMain("Mode1", "english", "s>e", false);
  dlg.rbClipboard->click();
  dlg.RadioButton1->click();
  dlg.FormShow();
  EXPECT_EQ(LanguageTexts(dlg), english);
  EXPECT_TRUE(dlg.rbClipboard->isChecked());
  EXPECT_TRUE(dlg.RadioButton1->isChecked());
  EXPECT_FALSE(dlg.GroupBox3->isHidden());
  EXPECT_EQ(dlg.ChosenMode, "Mode1");
}

TEST_F(OptionsDialogTest, ModeRadiosRecordTheModeAndShowTheDirectionGroup) {
  SetMain("mode1", "English", "E>S", false);
  dlg.FormShow();
  // FormShow has checked rbJedno, so it comes last, when its click is a real change. rbDva comes
  // first, so the next pick also proves that the hidden group comes back.
  const std::pair<QRadioButton*, const char*> picks[] = {
      {dlg.rbDva, "mode2"}, {dlg.rbLine, "line"}, {dlg.rbClipboard, "lite"}, {dlg.rbJedno, "mode1"}};
  for (const auto& [radio, mode] : picks) {
    SCOPED_TRACE(mode);
    radio->click();
    EXPECT_EQ(dlg.ChosenMode, mode);
    EXPECT_EQ(dlg.GroupBox3->isHidden(), std::string(mode) == "mode2");
  }
}

TEST_F(OptionsDialogTest, OpensModallyAndOnlyOkOrCancelOrTheCloseButtonEndIt) {
  SetMain("mode1", "English", "E>S", false);
  w.fOpcije = nullptr;
  w.sbOptClick();  // the permanent dialog does not exist yet: nothing happens
  w.Options1Click();
  w.fOpcije = &dlg;

  const bool opened = RunModal(dlg, [&] { w.sbOptClick(); }, [&] {
    EXPECT_EQ(dlg.windowTitle(), "Zolvik V2.0 - Options");  // FormShow ran on showing
    dlg.rbLine->click();
    dlg.Button3->click();  // a cancelled import keeps the dialog open
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();  // the caption bar's close button
    EXPECT_FALSE(dlg.isVisible());
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(w.DictMode, "mode1");  // nothing applied
  EXPECT_TRUE(p.errors.isEmpty());

  // The next showing forgets the cancelled pick.
  EXPECT_TRUE(RunModal(dlg, [&] { w.Options1Click(); }, [&] {
    EXPECT_TRUE(dlg.rbJedno->isChecked());
    EXPECT_EQ(dlg.ChosenMode, "mode1");
    dlg.Button2->click();
    EXPECT_FALSE(dlg.isVisible());
  }));
}

// Esc is Cancel wherever the focus is; Enter is OK, except on a button, which it presses.
TEST_F(OptionsDialogTest, EscCancelsAndEnterPressesOkOrTheFocusedButton) {
  struct Case {
    const char* name;
    QWidget* (*focus)(TfOpcije&);  // null: the first control in tab order
    Qt::Key key;
    bool applied;
  };
  const Case cases[] = {
      {"Esc", nullptr, Qt::Key_Escape, false},
      {"Esc on OK", [](TfOpcije& d) -> QWidget* { return d.Button1; }, Qt::Key_Escape, false},
      {"Enter", nullptr, Qt::Key_Return, true},
      {"keypad Enter on a radio", [](TfOpcije& d) -> QWidget* { return d.rbLine; },
       Qt::Key_Enter, true},
      {"Enter on the language list", [](TfOpcije& d) -> QWidget* { return d.cbLeng; },
       Qt::Key_Return, true},
      {"Enter on Cancel", [](TfOpcije& d) -> QWidget* { return d.Button2; }, Qt::Key_Return,
       false},
  };
  for (const Case& c : cases) {
    SetMain("mode1", "English", "E>S", false);
    bool closed_by_key = false;
    EXPECT_TRUE(RunModal(dlg, [&] { w.sbOptClick(); }, [&] {
      dlg.rbLine->click();
      QWidget* target = c.focus != nullptr ? c.focus(dlg) : dlg.cbOnTop;
      target->setFocus();
      QTest::keyClick(target, c.key);
      closed_by_key = !dlg.isVisible();
    })) << c.name;
    EXPECT_TRUE(closed_by_key) << c.name;
    EXPECT_EQ(w.DictMode, c.applied ? "line" : "mode1") << c.name;
  }
}

// The keyboard focus shows from the first showing, before any Tab.
TEST_F(OptionsDialogTest, TheFocusShowsFromTheFirstShowing) {
  EXPECT_TRUE(RunModal(dlg, [&] { w.sbOptClick(); }, [&] {
    EXPECT_TRUE(dlg.testAttribute(Qt::WA_KeyboardFocusChange));
    EXPECT_TRUE(dlg.Button1->isDefault());
  }));
}

TEST_F(OptionsDialogTest, OkSwitchesTheModeBeforeTheLanguageAndStayOnTop) {
  struct Case {
    const char* name;
    const char* mode;
    bool on_top_before;
    QRadioButton* TfOpcije::*pick;
    bool box;
    int language;
    const char* mode_after;
    const char* lenguage_after;
    const char* label2_after;
  };
  const Case cases[] = {
      // The "mode2" switch applies English captions; the list's Serbian comes after and wins.
      {"to mode2 in Serbian", "mode1", false, &TfOpcije::rbDva, false, 0, "mode2", "Serbian",
       "Srpski"},
      // The "lite" switch makes the window stay on top; the unticked box comes after and wins.
      {"to lite, box unticked", "mode2", true, &TfOpcije::rbClipboard, false, 1, "lite", "English",
       "Serbian"},
      {"to mode1, box ticked", "mode2", false, &TfOpcije::rbJedno, true, 1, "mode1", "English",
       "Serbian"},
      {"to line, box unticked", "mode1", false, &TfOpcije::rbLine, false, 0, "line", "Serbian",
       "Srpski"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fp;
    WordTables tables;
    TfMain main(fp, tables);
    TfOpcije d(main);
    main.DictMode = c.mode;
    main.Lenguage = "English";
    main.TranslateDirection = "E>S";
    main.AlwaysOnTop = "Top";
    main.SetStaysOnTop(c.on_top_before);
    d.FormShow();
    (d.*c.pick)->click();
    d.cbOnTop->setChecked(c.box);
    d.cbLeng->setCurrentIndex(c.language);

    d.Button1Click();

    EXPECT_EQ(main.DictMode, c.mode_after);
    EXPECT_EQ(main.Lenguage, c.lenguage_after);
    EXPECT_EQ(main.Label2->text(), c.label2_after);
    EXPECT_EQ(main.StaysOnTop(), c.box);
    EXPECT_EQ(main.Alwayontop1->isChecked(), c.box);
    EXPECT_EQ(main.AlwaysOnTop, "Top");  // the saved code is not the box's business
  }
}

// With PlaceOnModeChange set, a mode switch sets the height to 317, as in the first-run test, so a
// surviving 300 shows that no switch ran. The two menu items start opposite to "S>E", so OK has to
// change both.
TEST_F(OptionsDialogTest, OkKeepsTheWindowInPlaceWhenTheModeIsUnchanged) {
  SetMain("mode2", "Serbian", "S>E", false);
  w.PlaceOnModeChange = true;
  w.SetBounds(10, 20, 282, 300);
  w.EnglishtoSerbian1->setChecked(true);
  w.SerbianToEnglish1->setChecked(false);
  dlg.FormShow();
  ASSERT_TRUE(dlg.GroupBox3->isHidden());

  dlg.Button1Click();

  EXPECT_EQ(p.outerBounds(&w), QRect(10, 20, 282, 300));
  // The hidden direction group still decides the direction, as FormShow set it.
  EXPECT_EQ(w.TranslateDirection, "S>E");
  EXPECT_FALSE(w.EnglishtoSerbian1->isChecked());
  EXPECT_TRUE(w.SerbianToEnglish1->isChecked());
}

// FormShow leaves ChosenMode empty and rbDva checked, yet OK must end in "mode2", with the height
// going from 300 to 317. Nothing is selected in cbLeng, so the language code stays empty instead
// of getting a default.
TEST_F(OptionsDialogTest, FirstRunOkSwitchesToTheSelectedModeWithoutALanguage) {
  SetMain("", "", "", false);
  w.PlaceOnModeChange = true;
  w.SetBounds(10, 20, 282, 300);
  TfOpcije first_run(w, &w);
  w.fOpcije = &first_run;
  first_run.FormShow();

  first_run.Button1Click();

  EXPECT_EQ(w.DictMode, "mode2");
  EXPECT_EQ(w.Height(), 317);  // the mode's default size and place
  EXPECT_EQ(w.TranslateDirection, "E>S");
  EXPECT_TRUE(w.EnglishtoSerbian1->isChecked());
  EXPECT_EQ(w.Lenguage, "");
  EXPECT_FALSE(w.StaysOnTop());
  // first_run is destroyed when the test body ends, before the fixture's destructor runs, so the
  // window must not keep pointing at it.
  w.fOpcije = &dlg;
}

TEST_F(OptionsDialogTest, ClipboardBoxShowsAndSetsTheWatchersSwitch) {
  SetMain("mode2", "English", "E>S", false);
  // Of these values only "No" unticks the box. OK writes a value just when the tick was changed:
  // "x y" left alone stays "x y" and does not become "Yes", while unticking it writes "No".
  const struct {
    const char* value;
    bool ticked;
    const char* after_change;
  } cases[] = {
      {"No", false, "Yes"},
      {"Yes", true, "No"},
      {"", true, "No"},     // absent from the settings file, or a first run
      {"x y", true, "No"},  // any other text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    w.AutoTranslate = c.value;
    dlg.FormShow();
    EXPECT_EQ(dlg.cbClipboard->isChecked(), c.ticked);

    // Left as shown, the value stays as the file had it.
    dlg.Button1Click();
    EXPECT_EQ(w.AutoTranslate, c.value);

    // A change made and cancelled is forgotten at the next showing.
    dlg.FormShow();
    dlg.cbClipboard->setChecked(!c.ticked);
    dlg.Button2Click();
    EXPECT_EQ(w.AutoTranslate, c.value);
    dlg.FormShow();
    EXPECT_EQ(dlg.cbClipboard->isChecked(), c.ticked);

    // A change confirmed is written and shown at the next showing.
    dlg.cbClipboard->setChecked(!c.ticked);
    dlg.Button1Click();
    EXPECT_EQ(w.AutoTranslate, c.after_change);
    EXPECT_EQ(w.ClipboardWatcherOn(), !c.ticked);
    dlg.FormShow();
    EXPECT_EQ(dlg.cbClipboard->isChecked(), !c.ticked);
  }
}

// entries_after counts the whole main table, which starts with two entries. gauge_maximum is the
// number of pairs read from the source, or 100 where no merge began. Warnings are compared by text
// and order, errors by number alone.
struct ImportCase {
  const char* name;
  const char* file;  // "" cancels the file dialog
  const char* lenguage;
  QStringList warnings;
  int errors;
  int64_t entries_after;
  int gauge_maximum;
  int gauge_value;
};

TEST_F(OptionsDialogTest, ImportMergesReportsAndAlwaysRestoresTheDialogAndTheGrid) {
  const ImportCase cases[] = {
      {"adds", "other.dat", "English",
       {"Import of words is completed!!!\r\nIn dictionary was added 1 words."}, 0, 3, 2, 1},
      {"refused", "myzolvik.dat", "Serbian",
       {"Ovaj fajl se nemoze importovati! ",
        "Importovanje reci je uspesno zavrseno!!!\r\nUbaceno je 0 reci."},
       0, 2, 100, 0},
      {"damaged", "damaged.dat", "English", {}, 1, 2, 100, 0},
      {"missing", "missing.dat", "English", {}, 1, 2, 100, 0},
      {"cancelled", "", "English", {}, 0, 2, 100, 0},
      // The other formats are read into pairs and merged the same way.
      {"tab-separated", "words.tsv", "English",
       {"Import of words is completed!!!\r\nIn dictionary was added 1 words."}, 0, 3, 2, 1},
      {"dictd", "freedict-eng-srp.index", "English",
       {"Import of words is completed!!!\r\nIn dictionary was added 2 words."}, 0, 4, 3, 2},
      {"StarDict", "eng-srp.ifo", "English",
       {"Import of words is completed!!!\r\nIn dictionary was added 2 words."}, 0, 4, 3, 2},
      // Bad input of those: an error, and nothing merged.
      {"two tabs", "two-tabs.txt", "English", {}, 1, 2, 100, 0},
      {"wrong wordcount", "wrong.ifo", "English", {}, 1, 2, 100, 0},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Table other("other");
  FillTable(other, {{"DOG", "PAS"}, {"CAT", "MACKA"}});
  other.saveToFile(QFile::encodeName(dir.filePath("other.dat")).toStdString());
  other.saveToFile(QFile::encodeName(dir.filePath("myzolvik.dat")).toStdString());
  QFile damaged(dir.filePath("damaged.dat"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("this is no dictionary");
  damaged.close();
  const std::filesystem::path folder = QFile::encodeName(dir.path()).toStdString();
  testing::WriteFile(folder / "words.tsv", "dog\tpas\ncat\tmačka\n");
  testing::WriteFile(folder / "two-tabs.txt", "cat\tmačka\ndog\tpas\tkuče\n");
  testing::WriteDictd(folder / "freedict-eng-srp",
                      {{"dog", "dog /dɒɡ/\nпас, куче\n"}, {"cat", "cat\nмачка\n"}},
                      /*compressed=*/true);
  testing::StarDictFixture stardict;
  stardict.sametypesequence = "h";
  stardict.entries = {{"dog", "<i>пас</i>; куче"}, {"cat", "мачка"}};
  testing::WriteStarDict(folder / "eng-srp", stardict);
  testing::WriteStarDict(folder / "wrong", stardict);
  testing::WriteFile(folder / "wrong.ifo",
                     "StarDict's dict ifo file\nversion=2.4.2\nwordcount=3\nidxfilesize=24\n");

  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fp;
    WordTables tables;
    TfMain main(fp, tables);
    TfOpcije d(main);
    FillTable(main.dsZolvik, {{"DOG", "PAS"}, {"HOUSE", "KUCA"}});
    main.Lenguage = c.lenguage;
    fp.file_to_open = *c.file ? dir.filePath(c.file) : QString();
    bool checked_during = false;
    fp.while_box_open = [&] {
      checked_during = true;
      EXPECT_FALSE(d.Gauge1->isHidden());
      EXPECT_TRUE(d.cbLeng->isHidden());
      EXPECT_TRUE(d.Label1->isHidden());
      EXPECT_TRUE(d.cbOnTop->isHidden());
      EXPECT_TRUE(d.cbClipboard->isHidden());
      EXPECT_FALSE(main.GridAttached());
    };

    d.Button3->click();

    EXPECT_TRUE(checked_during);
    EXPECT_EQ(fp.warnings, c.warnings);
    EXPECT_EQ(fp.errors.size(), c.errors) << fp.errors.join("|").toStdString();
    main.dsZolvik.setFiltered(false);
    EXPECT_EQ(main.dsZolvik.recordCount(), c.entries_after);
    EXPECT_EQ(d.Gauge1->maximum(), c.gauge_maximum);
    EXPECT_EQ(d.Gauge1->value(), c.gauge_value);
    EXPECT_TRUE(d.Gauge1->isHidden());
    EXPECT_FALSE(d.cbLeng->isHidden());
    EXPECT_FALSE(d.Label1->isHidden());
    EXPECT_FALSE(d.cbOnTop->isHidden());
    EXPECT_FALSE(d.cbClipboard->isHidden());
    EXPECT_TRUE(main.GridAttached());
  }
}

// Descriptions and patterns alternate between bars, and a semicolon joins two patterns of one
// entry.
TEST_F(OptionsDialogTest, TheFileDialogOffersDictionaryFilesFirstAndThenTheOtherFormats) {
  dlg.Button3->click();  // the fake's file dialog is cancelled
  EXPECT_EQ(p.file_filter,
            "Dictionary database|*.dat|Tab-separated text|*.tsv;*.txt|dictd dictionary|*.index|"
            "StarDict dictionary|*.ifo");
}

// The table starts empty, so the first import adds CAT and the second, from the same file, finds
// it there. A counter carried over would report 1 again.
TEST_F(OptionsDialogTest, ASecondImportCountsFromZero) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Table other("other");
  FillTable(other, {{"CAT", "MACKA"}});
  const std::string path = QFile::encodeName(dir.filePath("other.dat")).toStdString();
  other.saveToFile(path);
  FillTable(w.dsZolvik, {});
  w.Lenguage = "English";
  p.file_to_open = dir.filePath("other.dat");

  dlg.Button3->click();
  dlg.Button3->click();

  EXPECT_EQ(p.warnings,
            QStringList({"Import of words is completed!!!\r\nIn dictionary was added 1 words.",
                         "Import of words is completed!!!\r\nIn dictionary was added 0 words."}));
  EXPECT_EQ(dlg.Gauge1->value(), 0);
}

}  // namespace
}  // namespace zolvik::ui
