#include "app/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QString>

#include "app/word_font.h"
#include "core/atomic_file.h"
#include "state/file_saving.h"
#include "state/folder_lock.h"
#include "state/settings_file.h"
#include "state/word_tables.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/add_words_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/main/main_window.h"
#include "ui/maker_info.h"
#include "ui/platform/display_reach.h"
#include "ui/platform/guard.h"
#include "ui/platform/qt_platform.h"

namespace zolvik::ui {

namespace {

// Under Wayland a program may neither place its windows nor keep them on top, and every display
// mode needs both; XWayland allows them.
void PreferX11OnWayland() {
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
}

// The interface language of the settings file, for a message shown before any window exists;
// English when the file says nothing usable.
std::string SettingsLanguage() {
  try {
    const SettingsReadResult read = ParseSettings(ReadSettingsFileBytes(kSettingsFileName));
    if (read.ok()) return read.values.Lenguage;
  } catch (...) {
  }
  return "";
}

QString InUseText(long holder) {
  const std::string process = holder > 0 ? std::to_string(holder) : std::string("?");
  if (SettingsLanguage() == "Serbian") {
    return QString::fromLatin1(
        ("Recnik u ovom folderu vec koristi drugi primerak programa (proces " + process +
         "). Zatvorite ga pa pokrenite program ponovo.")
            .c_str());
  }
  return QString::fromLatin1(("The dictionary in this folder is in use by another copy of the "
                              "program (process " + process +
                              "). Close it, then start the program again.")
                                 .c_str());
}

}  // namespace

int RunProgram(int argc, char** argv) {
  PreferX11OnWayland();
  // The program takes no arguments; whatever it is given, without a display it says why in one
  // line rather than abort inside the toolkit.
  if (const std::string why = WhyNoDisplay(); !why.empty()) {
    std::fprintf(stderr, "zolvik: %s\n", why.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  // The application's name, not its display name: Qt would append a display name to every
  // window caption, and the captions are fixed texts.
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));

  QtPlatform platform;
  // One writer per folder: a second copy would overwrite the first one's words at its close.
  FolderLock folder_lock(".");
  if (!folder_lock.acquire()) {
    platform.showWarning(InUseText(folder_lock.holder()));
    return 1;
  }
  // Only now, with no other copy at work here, are temporary files of this folder stale.
  RemoveStaleTemporaryFiles(".", {kMainTableFile, kUserTableFile, kSettingsFileName});
  // The data files are found in the current directory, the font beside the program or in its
  // installed data folder. A missing font is not reported: the window system puts another face
  // in its place.
  platform.registerFont(WordFontPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')));

  WordTables tables;
  TfMain main(platform, tables);
  // An error stops the creation where it happened; it is shown and start-up goes on.
  RunGuarded(platform, [&main] { main.FormCreate(); });
  RunGuarded(platform, [&main] { main.RecoverJournal(); });

  // The dialogs belong to the main window, so that the window manager keeps them above it.
  TfOpcije options(main, &main);
  main.fOpcije = &options;
  TfAdd add(main, &main);
  main.fAdd = &add;

  QObject::connect(&main, &TfMain::closedForGood, &app, [] { QCoreApplication::exit(0); });
  // exit() rather than quit(): quitting would close the main window and save a second time.
  QObject::connect(&platform, &Platform::sessionEnding, &app, [&main] {
    // Nobody is left to read a box; the words that were not saved stay in the journal, and the
    // status and the standard error say that something was not saved.
    const std::vector<std::string> failures = main.SaveOnSessionEnd();
    if (!failures.empty()) std::fprintf(stderr, "zolvik: %s.\n", JoinFailures(failures).c_str());
    QCoreApplication::exit(failures.empty() ? 0 : 1);
  });
  platform.watchSessionEnd();

  // The main window is mapped only by the end of the splash: shown now, its sizeless stand-in
  // would peek out beside the splash as a stub of frame, and stand alone once Esc hides the
  // splash. Its show handler still runs now, as the first showing would run it.
  if (main.fAbout != nullptr && !main.fAbout->SplashDone) {
    RunGuarded(platform, [&main] { main.FormShow(); });
  } else {
    main.show();
  }
  const int status = app.exec();
  main.fOpcije = nullptr;
  main.fAdd = nullptr;
  // Everything is saved (or, at a session's end, kept in the journal): no trace of a copy at work.
  folder_lock.releaseAndRemove();
  return status;
}

}  // namespace zolvik::ui
