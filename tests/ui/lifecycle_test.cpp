// Start-up and close of the main window on real files in a temporary current directory: opening
// the tables, reading the settings or running the first-run options, the end of the splash, and
// saving at close and at the end of the desktop session.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/table.h"
#include "core/word_journal.h"
#include "state/word_tables.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/test_support.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/main/grid_model.h"
#include "ui/main/main_window.h"
#include "ui/main/word_grid.h"
#include "ui/platform/guard.h"
#include "ui/platform/qt_platform.h"

namespace zolvik::ui {
namespace {

namespace fs = std::filesystem;

const Pairs kMainWords = {{"&AMP", "AMPERSAND"}, {"APPLE", "JABUKA"}, {"BOOK", "KNJIGA"},
                          {"&C", "CE"}};
const Pairs kUserWords = {{"HOUSE", "KU]A"}};
const char kSettings[] =
    "Left=-5\r\nTop=40\r\nWidth=282\r\nHeight=300\r\nDictMode=mode1\r\nLenguage=English\r\n"
    "AlwaysOnTop=fsNormal\r\nAutoTranslate=x y\r\nTranslateDirection=S>E\r\n";

void WriteTable(const std::string& path, const Pairs& pairs) {
  Table table("fixture");
  FillTable(table, pairs);
  table.saveToFile(path);
}

int64_t EntriesIn(const std::string& path) {
  Table table("check");
  table.loadFromFile(path);
  return table.recordCount();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Dates a file back, so that a later write shows in its time.
const fs::file_time_type kLongAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
void MarkOld(const std::string& path) {
  if (fs::exists(path)) fs::last_write_time(path, kLongAgo);
}
bool WasRewritten(const std::string& path) {
  return fs::exists(path) && fs::last_write_time(path) != kLongAgo;
}

// Dispatches events until `done` holds or a generous bound passes; false if it never held.
bool ProcessUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

QRect Bounds(const TfMain& w) { return QRect(w.Left(), w.Top(), w.Width(), w.Height()); }

class LifecycleTest : public ::testing::Test {
 protected:
  LifecycleTest() : old_dir_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
  }
  ~LifecycleTest() override {
    main_.reset();
    QDir::setCurrent(old_dir_);
  }

  void WriteAllFiles(const std::string& settings = kSettings) {
    WriteTable("Zolvik.dat", kMainWords);
    WriteTable("UserDB.dat", kUserWords);
    Put("Zolvik.ini", settings);
  }

  // The program block's part: build the window and run its creation handler through the guard.
  // A modal options dialog that opens meanwhile is handed to `first_run`, then closed if open.
  void Start() {
    main_.reset();
    tables_ = std::make_unique<WordTables>();
    main_ = std::make_unique<TfMain>(platform_, *tables_);
    built_ = Bounds(*main_);
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<TfOpcije*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      ++dialogs_shown_;
      if (first_run_) std::exchange(first_run_, nullptr)(*dialog);
      if (dialog->isVisible()) dialog->reject();
    });
    watcher.start();
    RunGuarded(platform_, [this] { main_->FormCreate(); });
  }

  void EndSplash() { main_->fAbout->Timer1Timer(); }

  // Closes the window as the user does; true when it closed for good.
  bool Close() {
    QSignalSpy closed(main_.get(), &TfMain::closedForGood);
    const bool accepted = main_->close();
    EXPECT_EQ(accepted, closed.count() == 1);
    return accepted;
  }

  QTemporaryDir dir_;
  QString old_dir_;
  FakePlatform platform_;
  std::unique_ptr<WordTables> tables_;
  std::unique_ptr<TfMain> main_;
  QRect built_;
  int dialogs_shown_ = 0;
  std::function<void(TfOpcije&)> first_run_;
};

// --- start-up --------------------------------------------------------------------------------

TEST_F(LifecycleTest, NormalStartOpensTablesAndReadsSettingsWithoutApplyingThem) {
  WriteAllFiles();
  Start();
  TfMain& w = *main_;
  EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join("|").toStdString();
  EXPECT_EQ(dialogs_shown_, 0);

  ASSERT_TRUE(w.dsZolvik.isOpen());
  ASSERT_TRUE(w.dsUserDB.isOpen());
  EXPECT_EQ(w.dsZolvik.currentOrder(), "Engleski");
  EXPECT_EQ(w.dsUserDB.currentOrder(), "Engleski");
  EXPECT_EQ(w.dsZolvik.filterText(), "engleski = '&*'");
  EXPECT_TRUE(w.dsZolvik.filtered());
  EXPECT_EQ(w.dsZolvik.recordCount(), 2);  // "&AMP" and "&C"
  EXPECT_EQ(w.DataSource1->title(0), "Engleski");
  EXPECT_EQ(w.DataSource1->title(1), "Srpski");
  EXPECT_EQ(w.DBGrid1->wordColumnWidth(0), 118);
  EXPECT_EQ(w.DBGrid1->wordColumnWidth(1), 118);

  EXPECT_EQ(QRect(w.SavedLeft, w.SavedTop, w.SavedWidth, w.SavedHeight), QRect(-5, 40, 282, 300));
  EXPECT_EQ(w.DictMode, "mode1");
  EXPECT_EQ(w.Lenguage, "English");
  EXPECT_EQ(w.AlwaysOnTop, "fsNormal");
  EXPECT_EQ(w.AutoTranslate, "x y");
  EXPECT_EQ(w.TranslateDirection, "S>E");
  EXPECT_TRUE(w.PlaceOnModeChange);
  EXPECT_TRUE(w.Alwayontop1->isChecked());  // "fsNormal" marks the item
  EXPECT_FALSE(w.EnglishtoSerbian1->isChecked());
  EXPECT_TRUE(w.SerbianToEnglish1->isChecked());

  // Only the splash is up: stay-on-top and centred on the 1024 x 768 desktop; the main window is
  // hidden, sizeless, at its corner, and no mode has been applied yet.
  ASSERT_NE(w.fAbout, nullptr);
  EXPECT_TRUE(w.fAbout->isVisible());
  EXPECT_TRUE(w.fAbout->isWindow());
  EXPECT_TRUE(platform_.isStayOnTop(w.fAbout));
  EXPECT_EQ(platform_.outerBounds(w.fAbout), QRect(337, 305, 350, 158));
  EXPECT_FALSE(w.fAbout->SplashDone);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(Bounds(w), QRect(337, 305, 0, 0));
  EXPECT_EQ(w.MinWidth(), 0);
  EXPECT_FALSE(w.Jednopolje1->isChecked());
}

TEST_F(LifecycleTest, DirectionAndOnTopCodesSetTheirCheckMarks) {
  struct Case {
    const char* direction;
    const char* on_top;
    bool english_to_serbian, serbian_to_english, always_on_top;
  };
  const Case cases[] = {
      {"E>S", "Top", true, false, true},
      {"S>E", "Normal", false, true, false},
      {"e>s", "top", false, false, false},
      {"E>S ", "fsNormal", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    WriteAllFiles(std::string("Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nTranslateDirection=") +
                  c.direction + "\r\nAlwaysOnTop=" + c.on_top + "\r\n");
    Start();
    EXPECT_EQ(main_->EnglishtoSerbian1->isChecked(), c.english_to_serbian);
    EXPECT_EQ(main_->SerbianToEnglish1->isChecked(), c.serbian_to_english);
    EXPECT_EQ(main_->Alwayontop1->isChecked(), c.always_on_top);
    main_.reset();
  }
}

// Each failing step is shown once, start-up goes on, and nothing is applied after it.
TEST_F(LifecycleTest, FailingStartUpStepsShowOneErrorAndStopThere) {
  struct Case {
    const char* name;
    std::function<void()> files;
    const char* error;
    bool main_open, user_open;
    QRect saved;
  };
  const Case cases[] = {
      {"missing main table", [] { WriteTable("UserDB.dat", kUserWords); Put("Zolvik.ini", kSettings); },
       "Cannot open file Zolvik.dat.", false, false, QRect()},
      {"damaged user table", [] {
         WriteTable("Zolvik.dat", kMainWords);
         Put("UserDB.dat", "");
         Put("Zolvik.ini", kSettings);
       },
       "UserDB.dat is not a dictionary file.", true, false, QRect()},
      {"bad Width", [] {
         WriteTable("Zolvik.dat", kMainWords);
         WriteTable("UserDB.dat", kUserWords);
         Put("Zolvik.ini", "Left=10\r\nTop=-20\r\nWidth=2x\r\nHeight=4\r\nDictMode=mode1\r\n"
                           "TranslateDirection=E>S\r\nAlwaysOnTop=Top\r\n");
       },
       "'2x' is not a valid integer value.", true, true, QRect(10, -20, 0, 0)},
      {"empty settings file", [] {
         WriteTable("Zolvik.dat", kMainWords);
         WriteTable("UserDB.dat", kUserWords);
         Put("Zolvik.ini", "");
       },
       "'' is not a valid integer value.", true, true, QRect()},
      {"settings file that cannot be read", [] {
         WriteTable("Zolvik.dat", kMainWords);
         WriteTable("UserDB.dat", kUserWords);
         fs::create_directory("Zolvik.ini");
       },
       "Cannot open file Zolvik.ini.", true, true, QRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    platform_.errors.clear();
    dialogs_shown_ = 0;
    c.files();
    Start();
    TfMain& w = *main_;
    EXPECT_EQ(platform_.errors, QStringList{c.error});
    EXPECT_EQ(dialogs_shown_, 0);  // a settings file that exists is never a first run
    EXPECT_EQ(w.dsZolvik.isOpen(), c.main_open);
    EXPECT_EQ(w.dsUserDB.isOpen(), c.user_open);
    if (c.main_open && !c.user_open) {
      EXPECT_EQ(w.dsZolvik.currentOrder(), "Engleski");
      EXPECT_FALSE(w.dsZolvik.filtered());
    }
    EXPECT_EQ(QRect(w.SavedLeft, w.SavedTop, w.SavedWidth, w.SavedHeight), c.saved);
    EXPECT_TRUE(w.DictMode.empty() && w.Lenguage.empty() && w.AlwaysOnTop.empty() &&
                w.AutoTranslate.empty() && w.TranslateDirection.empty());
    EXPECT_FALSE(w.EnglishtoSerbian1->isChecked() || w.SerbianToEnglish1->isChecked() ||
                 w.Alwayontop1->isChecked());
    EXPECT_FALSE(w.PlaceOnModeChange);
    // The splash is up all the same, and its end still shows the window, at a usable size.
    EXPECT_TRUE(w.fAbout->isVisible());
    EXPECT_EQ(w.dsZolvik.isOpen(), c.main_open);
    EndSplash();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.fAbout->isVisible());
    // Nothing gave the window a size: it gets its built one back rather than none.
    EXPECT_GE(w.Width(), built_.width());
    EXPECT_GE(w.Height(), built_.height());
    main_.reset();
  }
}

// --- the end of the splash -------------------------------------------------------------------

TEST_F(LifecycleTest, EndOfSplashAppliesOnTopModeLanguageAndSavedBounds) {
  struct Case {
    const char* mode;
    const char* language;
    const char* on_top;
    bool stays_on_top;
    QAction* TfMain::*mode_item;
    QRect bounds;  // the width limits of the mode hold the width at 282
    bool direction_menu;
    const char* label1;
  };
  const Case cases[] = {
      {"mode2", "Serbian", "Top", true, &TfMain::Normalmode1, QRect(30, 40, 282, 300), false,
       "Engleski"},
      {"mode1", "English", "Normal", false, &TfMain::Jednopolje1, QRect(30, 40, 282, 300), true,
       "English -> Serbian"},
      {"lite", "English", "Normal", true, &TfMain::Litemode1, QRect(30, 40, 282, 300), true,
       nullptr},
      {"line", "", "", true, &TfMain::Line1, QRect(30, 40, 500, 300), true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteAllFiles(std::string("Left=30\r\nTop=40\r\nWidth=500\r\nHeight=300\r\nDictMode=") +
                  c.mode + "\r\nLenguage=" + c.language + "\r\nAlwaysOnTop=" + c.on_top +
                  "\r\nTranslateDirection=E>S\r\n");
    Start();
    TfMain& w = *main_;
    ASSERT_TRUE(platform_.errors.isEmpty());
    EndSplash();
    EXPECT_TRUE(w.fAbout->SplashDone);
    EXPECT_FALSE(w.fAbout->Timer1->isActive());
    EXPECT_FALSE(platform_.isStayOnTop(w.fAbout));
    EXPECT_FALSE(w.fAbout->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.StaysOnTop(), c.stays_on_top);
    EXPECT_TRUE((w.*c.mode_item)->isChecked());
    EXPECT_EQ(w.DictMode, c.mode);
    EXPECT_EQ(Bounds(w), c.bounds);
    EXPECT_EQ(w.translatedirection1->menuAction()->isVisible(), c.direction_menu);
    if (c.label1 != nullptr) {
      EXPECT_EQ(w.Label1->text(), c.label1);
    }
    // The timer never ends the splash twice.
    w.SetBounds(1, 2, 282, 100);
    EndSplash();
    EXPECT_EQ(Bounds(w), QRect(1, 2, 282, 100));
    main_.reset();
  }
}

TEST_F(LifecycleTest, SplashTimerRunsFromCreationAndEndsTheSplashOnItsOwn) {
  WriteAllFiles();
  Start();
  QTimer* timer = main_->fAbout->Timer1;
  EXPECT_TRUE(timer->isActive());
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_EQ(timer->interval(), 5000);
  EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
  // A tick that comes early, as a coarse timer's may, waits out the rest of the five seconds.
  timer->start(0);
  EXPECT_TRUE(ProcessUntil([timer] { return timer->interval() != 0; }));
  EXPECT_FALSE(main_->fAbout->SplashDone);
  EXPECT_TRUE(timer->isActive());
  EXPECT_GT(timer->remainingTime(), 3000);
  EXPECT_FALSE(main_->isVisible());
  main_->fAbout->Timer1Timer();
  EXPECT_TRUE(main_->isVisible());
  EXPECT_TRUE(main_->Jednopolje1->isChecked());
}

// --- first run -------------------------------------------------------------------------------

TEST_F(LifecycleTest, FirstRunDialogChoosesTheModeAndTheSplashKeepsItsPlace) {
  WriteTable("Zolvik.dat", kMainWords);
  WriteTable("UserDB.dat", kUserWords);
  bool splash_ended_under_dialog = true;
  first_run_ = [&](TfOpcije& dialog) {
    EXPECT_EQ(main_->fOpcije, &dialog);
    EXPECT_TRUE(main_->PlaceOnModeChange);
    EXPECT_FALSE(platform_.isStayOnTop(main_->fAbout));  // the splash does not cover the dialog
    // The splash timer ticks while the dialog is open: the end of the splash waits.
    EndSplash();
    splash_ended_under_dialog = main_->fAbout->SplashDone;
    dialog.Button1->click();  // OK with nothing touched: "Dva polja", "E>S"
  };
  Start();
  TfMain& w = *main_;
  EXPECT_EQ(dialogs_shown_, 1);
  EXPECT_FALSE(splash_ended_under_dialog);
  EXPECT_TRUE(platform_.errors.isEmpty());
  EXPECT_EQ(w.fOpcije, nullptr);  // the temporary dialog is gone
  EXPECT_EQ(w.DictMode, "mode2");
  EXPECT_EQ(Bounds(w), QRect(371, 210, 282, 317));

  // The deferred tick comes at the next dispatch; nothing was read, so the mode's place holds.
  EXPECT_TRUE(ProcessUntil([&w] { return w.fAbout->SplashDone; }));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Bounds(w), QRect(371, 210, 282, 317));

  ASSERT_TRUE(Close());
  EXPECT_EQ(Slurp("Zolvik.ini"),
            "Left=371\r\nTop=210\r\nWidth=282\r\nHeight=317\r\nDictMode=mode2\r\n"
            "TranslateDirection=E>S\r\n");
}

TEST_F(LifecycleTest, FirstRunLineModeKeepsItsStripAfterTheSplash) {
  WriteTable("Zolvik.dat", kMainWords);
  WriteTable("UserDB.dat", kUserWords);
  first_run_ = [](TfOpcije& dialog) {
    dialog.rbLine->click();
    dialog.Button1->click();
  };
  Start();
  EndSplash();
  TfMain& w = *main_;
  EXPECT_EQ(w.DictMode, "line");
  EXPECT_EQ(w.Left(), 0);
  EXPECT_EQ(w.Width(), 1024);
  EXPECT_GT(w.Height(), 0);
  EXPECT_EQ(w.Top() + w.Height(), 738);
}

// Cancel, Esc or the close button on the first run keep what the dialog showed, whatever the user
// picked before: "Dva polja" in its default place, "E>S"; the first close saves them.
TEST_F(LifecycleTest, FirstRunCancelledKeepsTheModeAndDirectionTheDialogShowed) {
  using Ending = void (*)(TfOpcije&);
  const std::pair<const char*, Ending> endings[] = {
      {"Cancel", [](TfOpcije& d) { d.Button2->click(); }},
      {"Esc", [](TfOpcije& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close button", [](TfOpcije& d) { d.close(); }},
  };
  for (const auto& [name, end] : endings) {
    QFile::remove("Zolvik.ini");
    WriteTable("Zolvik.dat", kMainWords);
    WriteTable("UserDB.dat", kUserWords);
    dialogs_shown_ = 0;
    first_run_ = [end = end](TfOpcije& dialog) {
      dialog.rbLine->click();
      dialog.RadioButton2->click();
      end(dialog);
    };
    Start();
    TfMain& w = *main_;
    EXPECT_EQ(dialogs_shown_, 1) << name;
    EXPECT_EQ(w.DictMode, "mode2") << name;
    EXPECT_EQ(w.TranslateDirection, "E>S") << name;
    EXPECT_TRUE(w.EnglishtoSerbian1->isChecked()) << name;
    EXPECT_FALSE(w.SerbianToEnglish1->isChecked()) << name;
    EXPECT_TRUE(w.Lenguage.empty()) << name;
    EXPECT_TRUE(ProcessUntil([&w] { return w.fAbout->SplashDone; })) << name;
    EXPECT_EQ(Bounds(w), QRect(371, 210, 282, 317)) << name;
    ASSERT_TRUE(Close()) << name;
    EXPECT_EQ(Slurp("Zolvik.ini"),
              "Left=371\r\nTop=210\r\nWidth=282\r\nHeight=317\r\nDictMode=mode2\r\n"
              "TranslateDirection=E>S\r\n")
        << name;
    main_.reset();
  }
}

// --- close -----------------------------------------------------------------------------------

TEST_F(LifecycleTest, CloseSavesBothTablesAndWritesTheSettings) {
  WriteAllFiles();
  Start();
  EndSplash();
  TfMain& w = *main_;
  w.dsUserDB.append();
  w.dsUserDB.setFieldText("Engleski", "NEW");
  w.dsUserDB.setFieldText("Srpski", "NOVO");
  w.dsUserDB.post();
  w.SetBounds(-7, 12, 282, 250);
  w.Lenguage = "Serbian";
  w.AlwaysOnTop = "Normal";
  w.fAbout->Present();

  ASSERT_TRUE(Close());
  EXPECT_TRUE(platform_.errors.isEmpty());
  EXPECT_FALSE(w.fAbout->isVisible());
  EXPECT_EQ(EntriesIn("Zolvik.dat"), 4);  // the whole table, whatever the view showed
  EXPECT_EQ(EntriesIn("UserDB.dat"), 2);
  EXPECT_EQ(Slurp("Zolvik.ini"),
            "Left=-7\r\nTop=12\r\nWidth=282\r\nHeight=250\r\nDictMode=mode1\r\n"
            "Lenguage=Serbian\r\nAlwaysOnTop=Normal\r\nAutoTranslate=x y\r\n"
            "TranslateDirection=S>E\r\n");
}

TEST_F(LifecycleTest, CloseSavesAWidthWithinTheModesLimitsWhateverTheWindowManagerGave) {
  struct Case {
    const char* mode;
    QRect given;  // by a tiling window manager, past the program's limits
    int saved_width;
  };
  const Case cases[] = {
      {"mode2", QRect(0, 0, 1276, 700), 282},
      {"mode1", QRect(2, 2, 1020, 734), 282},
      {"lite", QRect(0, 0, 100, 700), 282},
      {"line", QRect(0, 0, 1276, 19), 1276},  // no limits in this mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteAllFiles(std::string("Left=10\r\nTop=20\r\nWidth=282\r\nHeight=300\r\nDictMode=") +
                  c.mode + "\r\n");
    Start();
    EndSplash();
    platform_.managed_bounds[main_.get()] = c.given;
    ASSERT_TRUE(Close());
    const std::string expected = "Left=" + std::to_string(c.given.x()) + "\r\nTop=" +
                                 std::to_string(c.given.y()) + "\r\nWidth=" +
                                 std::to_string(c.saved_width) + "\r\nHeight=" +
                                 std::to_string(c.given.height()) + "\r\n";
    EXPECT_EQ(Slurp("Zolvik.ini").rfind(expected, 0), 0u) << Slurp("Zolvik.ini");
  }
}

TEST_F(LifecycleTest, ReadOnlySettingsFileKeepsTheWindowOpenUntilItCanBeWritten) {
  WriteAllFiles();
  Start();
  EndSplash();
  MakeReadOnly("Zolvik.ini");
  main_->dsZolvik.setFiltered(false);
  main_->dsZolvik.first();
  main_->dsZolvik.deleteCurrent();

  EXPECT_FALSE(Close());
  EXPECT_EQ(platform_.errors, QStringList{"Cannot create file Zolvik.ini: the file is read-only."});
  EXPECT_TRUE(main_->isVisible());
  EXPECT_EQ(EntriesIn("Zolvik.dat"), 3);  // saved all the same
  EXPECT_EQ(Slurp("Zolvik.ini"), kSettings);

  // Closing again runs the whole handler again.
  fs::permissions("Zolvik.ini", fs::perms::owner_read | fs::perms::owner_write);
  main_->Lenguage = "Serbian";
  EXPECT_TRUE(Close());
  EXPECT_EQ(platform_.errors.size(), 1);
  EXPECT_NE(Slurp("Zolvik.ini").find("Lenguage=Serbian\r\n"), std::string::npos);
}

TEST_F(LifecycleTest, ExitCommandClosesTheWindow) {
  WriteAllFiles();
  Start();
  EndSplash();
  QSignalSpy closed(main_.get(), &TfMain::closedForGood);
  main_->Exit1->trigger();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(main_->isVisible());
}

// A settings file that start-up never read keeps the codes this run knows nothing of.
TEST_F(LifecycleTest, CloseLeavesAnUnreadSettingsFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> files;
    bool main_table_written, user_table_written, settings_written;
  };
  const Case cases[] = {
      {"missing main table, settings present",
       [] { WriteTable("UserDB.dat", kUserWords); Put("Zolvik.ini", kSettings); },
       false, false, false},
      {"damaged user table, settings present",
       [] { WriteTable("Zolvik.dat", kMainWords); Put("UserDB.dat", "not a table");
            Put("Zolvik.ini", kSettings); },
       true, false, false},
      {"missing main table, no settings file", [] { WriteTable("UserDB.dat", kUserWords); },
       false, false, true},
      {"bad number: the file was read, so it is rewritten", [] {
         WriteTable("Zolvik.dat", kMainWords);
         WriteTable("UserDB.dat", kUserWords);
         Put("Zolvik.ini", "Left=1\r\nTop=x\r\nDictMode=line\r\n");
       },
       true, false, true},  // the user table did not change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    c.files();
    const bool main_existed = fs::exists("Zolvik.dat");
    const std::string user_before = Slurp("UserDB.dat");
    const std::string settings_before = Slurp("Zolvik.ini");
    Start();
    EndSplash();
    main_->Lenguage = "English";  // set during the run
    if (main_->dsZolvik.isOpen()) {  // a change, so that an opened table is written
      main_->dsZolvik.append();
      main_->dsZolvik.post();
    }
    MarkOld("Zolvik.dat");
    MarkOld("UserDB.dat");

    ASSERT_TRUE(Close());
    EXPECT_EQ(platform_.errors.size(), 1);  // only the start-up error
    platform_.errors.clear();
    EXPECT_EQ(fs::exists("Zolvik.dat"), main_existed);
    EXPECT_EQ(WasRewritten("Zolvik.dat"), c.main_table_written);
    EXPECT_EQ(WasRewritten("UserDB.dat"), c.user_table_written);
    if (!c.user_table_written) {
      EXPECT_EQ(Slurp("UserDB.dat"), user_before);
    }
    if (c.settings_written) {
      EXPECT_NE(Slurp("Zolvik.ini").find("Lenguage=English\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(Slurp("Zolvik.ini"), settings_before);
    }
    main_.reset();
  }
}

// After a bad number start-up stores no code, yet the close keeps every code the file held; a
// code set during the run wins over the file's.
TEST_F(LifecycleTest, CloseAfterABadNumberKeepsTheCodesTheFileHeld) {
  WriteAllFiles("Left=10\r\nTop=20\r\nWidth=abc\r\nHeight=300\r\nDictMode=lite\r\n"
                "Lenguage=English\r\nAlwaysOnTop=Top\r\nAutoTranslate=keepme\r\n"
                "TranslateDirection=S>E\r\n");
  Start();
  EXPECT_EQ(platform_.errors, QStringList{"'abc' is not a valid integer value."});
  EXPECT_TRUE(main_->DictMode.empty());  // start-up itself goes on as without codes
  EndSplash();
  main_->SetBounds(10, 20, 282, 250);
  main_->TranslateDirection = "E>S";

  ASSERT_TRUE(Close());
  EXPECT_EQ(Slurp("Zolvik.ini"),
            "Left=10\r\nTop=20\r\nWidth=282\r\nHeight=250\r\nDictMode=lite\r\n"
            "Lenguage=English\r\nAlwaysOnTop=Top\r\nAutoTranslate=keepme\r\n"
            "TranslateDirection=E>S\r\n");
}

// --- what a close writes, and the journal ------------------------------------------------------

TEST_F(LifecycleTest, CloseWritesOnlyTheTablesThatChanged) {
  WriteAllFiles();
  Start();
  EndSplash();
  MarkOld("Zolvik.dat");
  MarkOld("UserDB.dat");
  MarkOld("Zolvik.ini");
  ASSERT_TRUE(Close());
  EXPECT_FALSE(WasRewritten("Zolvik.dat"));
  EXPECT_FALSE(WasRewritten("UserDB.dat"));
  EXPECT_TRUE(WasRewritten("Zolvik.ini"));

  // A change of one table writes that one; a close after a written change writes nothing again.
  main_->dsUserDB.append();
  main_->dsUserDB.setFieldText("Engleski", "NEW");
  main_->dsUserDB.post();
  main_->FormClose();
  EXPECT_FALSE(WasRewritten("Zolvik.dat"));
  EXPECT_TRUE(WasRewritten("UserDB.dat"));
  MarkOld("UserDB.dat");
  main_->FormClose();
  EXPECT_FALSE(WasRewritten("UserDB.dat"));
  EXPECT_EQ(EntriesIn("UserDB.dat"), 2);
}

TEST_F(LifecycleTest, MissingUserTableIsMadeEmptyWithTheMainTablesFields) {
  Table main_table("fixture");
  FillTable(main_table, kMainWords, 30, 50);
  main_table.saveToFile("Zolvik.dat");
  Put("Zolvik.ini", kSettings);
  Start();
  EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join("|").toStdString();
  ASSERT_TRUE(main_->dsUserDB.isOpen());
  EXPECT_EQ(main_->dsUserDB.currentOrder(), "Engleski");
  EXPECT_TRUE(main_->dsZolvik.filtered());  // start-up went on to its end
  EXPECT_TRUE(main_->PlaceOnModeChange);
  Table made("check");
  made.loadFromFile("UserDB.dat");
  EXPECT_EQ(made.recordCount(), 0);
  ASSERT_EQ(made.fields().size(), 2u);
  EXPECT_EQ(made.fields()[0].name, "Engleski");
  EXPECT_EQ(made.fields()[0].width, 30u);
  EXPECT_EQ(made.fields()[1].width, 50u);
}

// A word confirmed in the dialog, as the journal and both tables see it.
void EnterWord(TfMain& w, const std::string& english, const std::string& serbian) {
  for (Table* table : {&w.dsZolvik, &w.dsUserDB}) {
    table->append();
    table->setFieldText("Engleski", english);
    table->setFieldText("Srpski", serbian);
    table->post();
  }
  w.tables().journal().append({JournalRecord::Kind::kAdd, english, serbian, "", ""});
}

TEST_F(LifecycleTest, EachFileIsSavedOnItsOwnAndTheJournalKeepsWhatWasNot) {
  struct Case {
    const char* name;
    std::vector<const char*> read_only;
    QString error;
    bool main_saved, user_saved;
  };
  const Case cases[] = {
      {"main table read-only", {"Zolvik.dat"},
       "Cannot create file Zolvik.dat: the file is read-only.", false, true},
      {"user table read-only", {"UserDB.dat"},
       "Cannot create file UserDB.dat: the file is read-only.", true, false},
      {"all three read-only", {"Zolvik.dat", "UserDB.dat", "Zolvik.ini"},
       "Cannot create file Zolvik.dat: the file is read-only.\n"
       "Cannot create file UserDB.dat: the file is read-only.\n"
       "Cannot create file Zolvik.ini: the file is read-only.",
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    platform_.errors.clear();
    WriteAllFiles();
    Start();
    EndSplash();
    EnterWord(*main_, "NEW", "NOVO");
    main_->Lenguage = "Serbian";
    for (const char* name : c.read_only) MakeReadOnly(name);

    EXPECT_FALSE(Close());
    EXPECT_EQ(platform_.errors, QStringList{c.error});
    EXPECT_TRUE(main_->isVisible());
    EXPECT_EQ(EntriesIn("Zolvik.dat"), c.main_saved ? 5 : 4);
    EXPECT_EQ(EntriesIn("UserDB.dat"), c.user_saved ? 2 : 1);
    EXPECT_EQ(Slurp("Zolvik.ini").find("Lenguage=Serbian") != std::string::npos,
              c.read_only.size() < 3);
    EXPECT_EQ(WordJournal("Zolvik.jnl").read().size(), 1u);  // the word is not lost

    // Once the files can be written, a close saves what is left and empties the journal.
    for (const char* name : c.read_only) fs::permissions(name, fs::perms::owner_all);
    EXPECT_TRUE(Close());
    EXPECT_EQ(EntriesIn("Zolvik.dat"), 5);
    EXPECT_EQ(EntriesIn("UserDB.dat"), 2);
    EXPECT_FALSE(fs::exists("Zolvik.jnl"));
    main_.reset();
  }
}

TEST_F(LifecycleTest, JournalLeftBehindIsReplayedSavedAndReported) {
  struct Case {
    const char* language;
    QString warning;
  };
  const Case cases[] = {
      {"English", "Recovered 3 words entered before the program last ended without saving them."},
      {"Serbian", "Vraceno je 3 reci unetih pre nego sto se program poslednji put zatvorio bez "
                  "cuvanja."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    platform_.warnings.clear();
    WriteAllFiles(std::string(kSettings).replace(std::string(kSettings).find("English"), 7,
                                                 c.language));
    {
      WordJournal journal("Zolvik.jnl");
      journal.append({JournalRecord::Kind::kAdd, "NEW", "NOVO", "", ""});
      journal.append({JournalRecord::Kind::kAdd, "APPLE", "JABUKA", "", ""});  // in the main table
      journal.append({JournalRecord::Kind::kAdd, "HOUSE", "KU]A", "", ""});    // in the user table
      journal.append({JournalRecord::Kind::kAdd, "NEW", "NOVO", "", ""});      // twice: one word
    }
    Start();
    main_->RecoverJournal();
    EXPECT_EQ(platform_.warnings, QStringList{c.warning});
    EXPECT_TRUE(platform_.errors.isEmpty());
    EXPECT_EQ(EntriesIn("Zolvik.dat"), 6);
    EXPECT_EQ(EntriesIn("UserDB.dat"), 3);
    EXPECT_FALSE(fs::exists("Zolvik.jnl"));
    EXPECT_EQ(main_->dsZolvik.filterText(), "engleski = '&*'");  // the start-up view
    EXPECT_TRUE(main_->dsZolvik.filtered());
    main_.reset();
  }

  // Nothing left behind: nothing to tell.
  platform_.warnings.clear();
  Start();
  main_->RecoverJournal();
  EXPECT_TRUE(platform_.warnings.isEmpty());
}

TEST_F(LifecycleTest, ReplayThatCannotBeSavedKeepsTheJournal) {
  WriteAllFiles();
  WordJournal("Zolvik.jnl").append({JournalRecord::Kind::kAdd, "NEW", "NOVO", "", ""});
  MakeReadOnly("UserDB.dat");
  Start();
  RunGuarded(platform_, [this] { main_->RecoverJournal(); });
  EXPECT_EQ(platform_.errors, QStringList{"Cannot create file UserDB.dat: the file is read-only."});
  EXPECT_EQ(EntriesIn("Zolvik.dat"), 5);
  EXPECT_EQ(WordJournal("Zolvik.jnl").read().size(), 1u);
}

// A journal that cannot be read whole is never thrown away: the start keeps it aside, recovers
// every intact record, and says how many and where the whole file is; the close then removes only
// the new journal that held the recovered words.
TEST_F(LifecycleTest, DamagedJournalIsKeptAndItsIntactWordsRecovered) {
  WriteAllFiles();
  {
    WordJournal journal("Zolvik.jnl");
    journal.append({JournalRecord::Kind::kAdd, "FIRST", "PRVI", "", ""});
    journal.append({JournalRecord::Kind::kAdd, "SECOND", "DRUGI", "", ""});
  }
  std::string bytes = Slurp("Zolvik.jnl");
  bytes[30] = static_cast<char>(bytes[30] ^ 0xFF);  // inside the first record
  { std::ofstream("Zolvik.jnl", std::ios::binary | std::ios::trunc) << bytes; }
  Start();
  main_->RecoverJournal();
  EXPECT_TRUE(platform_.errors.isEmpty()) << platform_.errors.join("|").toStdString();
  std::string kept;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("Zolvik.jnl.damaged-")) kept = name;
  }
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(Slurp(kept), bytes);
  ASSERT_EQ(platform_.warnings.size(), 2);
  EXPECT_EQ(platform_.warnings[1].toStdString(),
            "Zolvik.jnl could not be read whole: 1 words were recovered from it, and the whole "
            "file is kept as " + kept + ".");
  EXPECT_EQ(EntriesIn("UserDB.dat"), 2);  // SECOND came back
  main_->FormClose();
  EXPECT_FALSE(fs::exists("Zolvik.jnl"));
  EXPECT_EQ(Slurp(kept), bytes);
}

// A dictionary file swapped after the load (another file renamed over it) is not replaced by the
// close: the box names it, and the word stays in the journal.
TEST_F(LifecycleTest, ATableFileSwappedSinceTheLoadIsNotReplaced) {
  WriteAllFiles();
  Start();
  EnterWord(*main_, "NEW", "NOVO");
  { std::ofstream("thesis.txt", std::ios::binary) << "my thesis"; }
  fs::rename("thesis.txt", "UserDB.dat");
  EXPECT_FALSE(RunGuarded(platform_, [this] { main_->FormClose(); }));
  ASSERT_EQ(platform_.errors.size(), 1);
  EXPECT_TRUE(platform_.errors[0].startsWith("Cannot create file UserDB.dat: another file has been "
                                             "put in its place"))
      << platform_.errors[0].toStdString();
  EXPECT_EQ(Slurp("UserDB.dat"), "my thesis");
  EXPECT_EQ(WordJournal("Zolvik.jnl").read().size(), 1u);
}

// The settings file the start read is the only one the close replaces: another renamed over it
// meanwhile is left alone, and the box names it with the reason.
TEST_F(LifecycleTest, ASettingsFileSwappedSinceTheStartIsNotReplaced) {
  WriteAllFiles();
  Start();
  { std::ofstream("bashrc", std::ios::binary) << "the user's shell settings\n"; }
  fs::rename("bashrc", "Zolvik.ini");
  EXPECT_FALSE(RunGuarded(platform_, [this] { main_->FormClose(); }));
  ASSERT_EQ(platform_.errors.size(), 1);
  EXPECT_TRUE(platform_.errors[0].startsWith("Cannot create file Zolvik.ini: another file has been "
                                             "put in its place"))
      << platform_.errors[0].toStdString();
  EXPECT_EQ(Slurp("Zolvik.ini"), "the user's shell settings\n");
}

// --- the end of the desktop session ----------------------------------------------------------

TEST_F(LifecycleTest, SessionEndSavesLikeACloseAndSwallowsErrors) {
  WriteAllFiles();
  Start();
  EndSplash();
  TfMain& w = *main_;
  MakeReadOnly("Zolvik.dat");
  const std::string main_before = Slurp("Zolvik.dat");
  w.dsZolvik.setFiltered(false);
  w.dsZolvik.first();
  w.dsZolvik.deleteCurrent();
  w.dsUserDB.first();
  w.dsUserDB.deleteCurrent();
  w.SetBounds(50, 60, 282, 200);
  w.About1Click();

  EXPECT_EQ(w.SaveOnSessionEnd(),
            std::vector<std::string>{"Cannot create file Zolvik.dat: the file is read-only"});
  EXPECT_TRUE(platform_.errors.isEmpty());
  EXPECT_EQ(Slurp("Zolvik.dat"), main_before);  // refused, and the rest was still saved
  EXPECT_EQ(EntriesIn("UserDB.dat"), 0);
  EXPECT_EQ(Slurp("Zolvik.ini").rfind("Left=50\r\nTop=60\r\nWidth=282\r\nHeight=200\r\n", 0), 0u);
  EXPECT_FALSE(w.fAbout->isVisible());
}

TEST_F(LifecycleTest, SessionEndLeavesAnUnreadSettingsFileAsItWas) {
  WriteTable("UserDB.dat", kUserWords);
  Put("Zolvik.ini", kSettings);
  Start();
  main_->SaveOnSessionEnd();
  EXPECT_EQ(Slurp("Zolvik.ini"), kSettings);
  EXPECT_FALSE(fs::exists("Zolvik.dat"));
}

// Before the end of the splash the window is only a sizeless stand-in at the splash's corner:
// a session ending then keeps the place and size read, or on a first run the mode's default.
TEST_F(LifecycleTest, SessionEndDuringTheSplashSavesThePlaceAndSizeStillToBeApplied) {
  WriteAllFiles();
  Start();
  ASSERT_FALSE(main_->fAbout->SplashDone);
  main_->SaveOnSessionEnd();
  EXPECT_EQ(Slurp("Zolvik.ini"), kSettings);

  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  WriteTable("Zolvik.dat", kMainWords);
  WriteTable("UserDB.dat", kUserWords);
  first_run_ = [](TfOpcije& dialog) { dialog.Button1->click(); };
  Start();
  ASSERT_FALSE(main_->fAbout->SplashDone);
  main_->SaveOnSessionEnd();
  EXPECT_EQ(Slurp("Zolvik.ini").rfind("Left=371\r\nTop=210\r\nWidth=282\r\nHeight=317\r\n", 0),
            0u);
}

// Saved bounds the user could never reach again give way to the mode's default; any part in
// the work area is enough to keep them.
TEST_F(LifecycleTest, EndOfSplashReplacesAPlaceOutOfReachByTheModesDefault) {
  struct Case {
    const char* numbers;
    QRect bounds;
  };
  const Case cases[] = {
      {"Left=5000\r\nTop=40\r\nWidth=282\r\nHeight=300\r\n", QRect(371, 210, 282, 317)},
      {"Left=-100\r\nTop=-9000\r\nWidth=282\r\nHeight=300\r\n", QRect(371, 210, 282, 317)},
      {"Left=100\r\nTop=40\r\nWidth=282\r\nHeight=1\r\n", QRect(371, 210, 282, 317)},
      {"Left=-281\r\nTop=737\r\nWidth=282\r\nHeight=300\r\n", QRect(-281, 737, 282, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers);
    WriteAllFiles(std::string(c.numbers) + "DictMode=mode2\r\n");
    Start();
    EndSplash();
    EXPECT_EQ(Bounds(*main_), c.bounds);
    main_.reset();
  }
}

TEST(SessionEndSignals, TermAndHupBecomeSessionEndingWhileWatched) {
  struct sigaction before = {};
  {
    QtPlatform platform;
    platform.watchSessionEnd();
    platform.watchSessionEnd();  // a second call changes nothing
    QSignalSpy ending(&platform, &Platform::sessionEnding);
    for (int signal_number : {SIGTERM, SIGHUP}) {
      const int count = ending.count();
      ASSERT_EQ(::raise(signal_number), 0);
      EXPECT_TRUE(ending.count() > count || ending.wait(2000)) << signal_number;
    }
  }
  // Once the platform is gone the signals end the process again.
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  EXPECT_EQ(before.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace zolvik::ui
