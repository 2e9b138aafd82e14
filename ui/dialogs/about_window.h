#ifndef ZOLVIK_UI_DIALOGS_ABOUT_WINDOW_H_
#define ZOLVIK_UI_DIALOGS_ABOUT_WINDOW_H_

#include <QWidget>

namespace zolvik::ui {

class TfMain;

// The About window, which is also the start-up splash: when its timer ends the splash it applies
// the saved state to the main window and shows it.
class TfAbout : public QWidget {
  Q_OBJECT

 public:
  explicit TfAbout(TfMain& main, QWidget* parent = nullptr);
  ~TfAbout() override;

  bool SplashDone = false;

  // (The owner of about_window.cpp adds controls and handlers here.)

 private:
  TfMain& main_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_DIALOGS_ABOUT_WINDOW_H_
