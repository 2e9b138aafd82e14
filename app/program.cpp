#include "app/program.h"

#include <QApplication>
#include <QIcon>
#include <QString>

#include "app/word_font.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/add_words_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/main/main_window.h"
#include "ui/maker_info.h"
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

}  // namespace

int RunProgram(int argc, char** argv) {
  PreferX11OnWayland();
  QApplication app(argc, argv);
  // The application's name, not its display name: Qt would append a display name to every
  // window caption, and the captions are fixed texts.
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));

  QtPlatform platform;
  // The data files are found in the current directory, the font beside the program or in its
  // installed data folder. A missing font is not reported: the window system puts another face
  // in its place.
  platform.registerFont(WordFontPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')));

  TfMain main(platform);
  // An error stops the creation where it happened; it is shown and start-up goes on.
  RunGuarded(platform, [&main] { main.FormCreate(); });

  // The dialogs belong to the main window, so that the window manager keeps them above it.
  TfOpcije options(main, &main);
  main.fOpcije = &options;
  TfAdd add(main, &main);
  main.fAdd = &add;

  QObject::connect(&main, &TfMain::closedForGood, &app, [] { QCoreApplication::exit(0); });
  // exit() rather than quit(): quitting would close the main window and save a second time.
  QObject::connect(&platform, &Platform::sessionEnding, &app, [&main] {
    main.SaveOnSessionEnd();
    QCoreApplication::exit(0);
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
  app.exec();
  main.fOpcije = nullptr;
  main.fAdd = nullptr;
  return 0;
}

}  // namespace zolvik::ui
