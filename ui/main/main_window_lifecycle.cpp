// The main window's creation and close: the splash, the word tables opened (state/word_tables.h),
// the settings file read (or the first-run options), and everything saved again at close or when
// the desktop session ends.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QMenu>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "state/file_saving.h"
#include "state/settings_file.h"
#include "state/word_tables.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/main/grid_model.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/main/word_grid.h"
#include "ui/platform/guard.h"
#include "ui/platform/platform.h"

namespace zolvik::ui {

namespace {

bool FileExists(const char* name) {
  std::error_code error;
  return std::filesystem::exists(name, error);
}

void UseWordFontFace(QWidget* widget) {
  QFont font = widget->font();
  font.setFamily(QStringLiteral("YUHelv"));
  widget->setFont(font);
}

// Stores what was read in the main window and sets the menu's check marks; nothing is applied
// to the window here (the end of the splash does that). Throws the reader's error after storing
// the numbers read before it.
void ApplyReadSettings(TfMain& main, const SettingsReadResult& read) {
  const int32_t numbers[] = {read.values.Left, read.values.Top, read.values.Width,
                             read.values.Height};
  int32_t* const fields[] = {&main.SavedLeft, &main.SavedTop, &main.SavedWidth, &main.SavedHeight};
  for (int i = 0; i < read.numbers_read; ++i) *fields[i] = numbers[i];
  main.SavedBoundsRead = read.boundsRead();
  main.CodesInFile = read.held;
  if (!read.ok()) throw Error(read.error);

  main.DictMode = read.values.DictMode;
  main.Lenguage = read.values.Lenguage;
  main.AlwaysOnTop = read.values.AlwaysOnTop;
  main.AutoTranslate = read.values.AutoTranslate;
  main.TranslateDirection = read.values.TranslateDirection;

  if (main.TranslateDirection == "E>S") {
    main.EnglishtoSerbian1->setChecked(true);
    main.SerbianToEnglish1->setChecked(false);
  } else if (main.TranslateDirection == "S>E") {
    main.EnglishtoSerbian1->setChecked(false);
    main.SerbianToEnglish1->setChecked(true);
  }
  // Old files say "fsNormal" for a window that stayed on top; the mark follows, the state waits
  // for the end of the splash, which acts only on "Top" and "Normal".
  if (main.AlwaysOnTop == "Top" || main.AlwaysOnTop == "fsNormal") {
    main.Alwayontop1->setChecked(true);
  }
}

// Cancel or the close button on the first run: with no code at all nothing could be looked up, so
// the mode and direction the dialog showed are taken (the first close then saves them); the
// language stays unchosen, as it does after OK with none picked.
void KeepFirstRunDefaults(TfMain& main) {
  main.TranslateDirection = "E>S";
  main.EnglishtoSerbian1->setChecked(true);
  main.SerbianToEnglish1->setChecked(false);
  main.Normalmode1Click();
}

// On a first run the options dialog takes the place of the settings file. It is a temporary
// instance; the permanent one is created by the program block after the main window.
void RunFirstRunOptions(TfMain& main) {
  main.PlaceOnModeChange = true;
  auto dialog = std::make_unique<TfOpcije>(main, &main);
  main.fOpcije = dialog.get();
  // The chosen mode's default place must hold, so the splash may not end under the dialog.
  main.fAbout->HoldSplashEnd();
  struct Restore {
    TfMain& main;
    ~Restore() {
      main.fOpcije = nullptr;
      main.fAbout->ReleaseSplashEnd();
    }
  } restore{main};
  if (dialog->exec() != QDialog::Accepted) KeepFirstRunDefaults(main);
}

Settings CurrentSettings(const TfMain& main) {
  Settings s;
  // Before the end of the splash the window lies sizeless at the splash's corner, a stand-in
  // for the place and size that are still to be applied: those are what a session ending now
  // must keep.
  const bool applied = main.fAbout == nullptr || main.fAbout->SplashDone;
  const QRect bounds = applied ? QRect(main.Left(), main.Top(), main.Width(), main.Height())
                               : main.fAbout->MainBoundsAtStart();
  s.Left = bounds.x();
  s.Top = bounds.y();
  // A tiling window manager (sway, i3) may give the window any width, whatever its limits; the
  // next start would then bring the mode up at that width. What is saved keeps to the mode's.
  s.Width = applied ? main.ConstrainedWidth(bounds.width()) : bounds.width();
  s.Height = bounds.height();
  // A code this run never set keeps what the file held: after a bad number start-up stored no
  // code at all, and writing only what the run knows would drop the user's other settings.
  const auto code = [](const std::string& now, const std::string& held) {
    return now.empty() ? held : now;
  };
  const Settings& held = main.CodesInFile;
  s.DictMode = code(main.DictMode, held.DictMode);
  s.Lenguage = code(main.Lenguage, held.Lenguage);
  s.AlwaysOnTop = code(main.AlwaysOnTop, held.AlwaysOnTop);
  s.AutoTranslate = code(main.AutoTranslate, held.AutoTranslate);
  s.TranslateDirection = code(main.TranslateDirection, held.TranslateDirection);
  return s;
}

// A settings file that start-up never got to read still holds codes this run knows nothing of:
// writing it would drop them, so it is left as it was.
bool ShouldWriteSettings(const TfMain& main) {
  return !main.SettingsFileExisted || main.SettingsFileRead;
}

}  // namespace

void TfMain::FormCreate() {
  // Known before anything can fail, so that close knows whether a file was left unread.
  SettingsFileExisted = FileExists(kSettingsFileName);

  // The splash: the About window shows at once, the main window lies sizeless at its corner.
  fAbout = new TfAbout(*this, this);
  fAbout->StartSplash();
  const QRect splash = platform().outerBounds(fAbout);
  SetMinWidth(0);
  SetLeft(splash.x());
  SetTop(splash.y());
  SetWidth(0);
  SetHeight(0);

  for (QWidget* widget : std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Edit4, DBGrid1}) {
    UseWordFontFace(widget);
  }
  hide();

  tables_.open();

  DataSource1->setTitle(0, QStringLiteral("Engleski"));
  DataSource1->setTitle(1, QStringLiteral("Srpski"));
  DBGrid1->setWordColumnWidth(0, 118);
  DBGrid1->setWordColumnWidth(1, 118);

  // The start-up view: the entries whose English word begins with "&".
  dsZolvik.setFilterText("engleski = '&*'");
  dsZolvik.setFiltered(true);

  PlaceOnModeChange = false;
  if (SettingsFileExisted) {
    SettingsFileIdentity = CurrentFileIdentity(kSettingsFileName);
    const std::string bytes = ReadSettingsFileBytes(kSettingsFileName);
    SettingsFileRead = true;
    ApplyReadSettings(*this, ParseSettings(bytes));
  } else {
    RunFirstRunOptions(*this);
  }
  PlaceOnModeChange = true;
}

namespace {

// Each changed table on its own, then the settings file; the journal goes once both files hold
// their tables.
std::vector<std::string> SaveEverything(TfMain& main) {
  return main.tables().save({{kSettingsFileName, [&main] {
    if (!ShouldWriteSettings(main)) return;
    {
      const ExpectedFileIdentity expected(kSettingsFileName, main.SettingsFileIdentity);
      WriteSettingsFile(kSettingsFileName, CurrentSettings(main));
    }
    main.SettingsFileIdentity = CurrentFileIdentity(kSettingsFileName);
  }}});
}

std::string RecoveredWordsText(const std::string& language, int count) {
  const std::string n = std::to_string(count);
  if (language == "Serbian") {
    return "Vraceno je " + n + " reci unetih pre nego sto se program poslednji put zatvorio bez "
           "cuvanja.";
  }
  return "Recovered " + n + " words entered before the program last ended without saving them.";
}

// A journal that could not be read whole: how many words came out of it and where the rest is.
std::string DamagedJournalText(const std::string& language, size_t count, const std::string& kept) {
  const std::string n = std::to_string(count);
  if (language == "Serbian") {
    return std::string(kJournalFile) + " nije mogao da se procita ceo: iz njega je vraceno " + n +
           " reci, a ceo fajl je sacuvan kao " + kept + ".";
  }
  return std::string(kJournalFile) + " could not be read whole: " + n +
         " words were recovered from it, and the whole file is kept as " + kept + ".";
}

}  // namespace

void TfMain::RecoverJournal() {
  const WordTables::Recovery recovery = tables_.recoverJournal();
  // Told in either interface language; before any choice was made, in English.
  if (recovery.recovered > 0) {
    platform().showWarning(
        QString::fromLatin1(RecoveredWordsText(Lenguage, recovery.recovered).c_str()));
  }
  if (!recovery.kept.empty()) {
    platform().showWarning(QString::fromLatin1(
        DamagedJournalText(Lenguage, recovery.records_read, recovery.kept).c_str()));
  }
  if (!recovery.failures.empty()) throw Error(JoinFailures(recovery.failures));
}

void TfMain::FormClose() {
  const std::vector<std::string> failures = SaveEverything(*this);
  if (!failures.empty()) throw Error(JoinFailures(failures));
  if (fAbout != nullptr) fAbout->hide();
}

std::vector<std::string> TfMain::SaveOnSessionEnd() {
  std::vector<std::string> failures = SaveEverything(*this);
  if (fAbout != nullptr) fAbout->hide();
  return failures;
}

void TfMain::Exit1Click() { close(); }

void TfMain::closeEvent(QCloseEvent* event) {
  if (!RunGuarded(platform(), [this] { FormClose(); })) {
    // Something could not be saved: the window stays, and closing again tries everything again.
    event->ignore();
    return;
  }
  event->accept();
  emit closedForGood();
}

}  // namespace zolvik::ui
