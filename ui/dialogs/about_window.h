#ifndef ZOLVIK_UI_DIALOGS_ABOUT_WINDOW_H_
#define ZOLVIK_UI_DIALOGS_ABOUT_WINDOW_H_

#include <QElapsedTimer>
#include <QRect>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace zolvik::ui {

class TfMain;

// The About window, which is also the start-up splash: when its timer ends the splash it applies
// the saved state to the main window and shows it. A borderless top-level window owned by the
// main window, 350 x 158, centred on the desktop at its first showing and kept there.
//
// Splash phase (SplashDone false): stays on top, clicks do nothing, Esc hides it early; the
// timer's first tick ends the splash. About phase: an ordinary window, shown by the main
// window's "I" and "About"; a click outside the links hides it and gives the main window back its
// stay-on-top state, Esc only hides it.
class TfAbout : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 350;
  static constexpr int kClientHeight = 158;
  static constexpr int kSplashMilliseconds = 5000;

  // Runs FormCreate: the main window is hidden and the splash timer starts.
  explicit TfAbout(TfMain& main, QWidget* parent = nullptr);
  ~TfAbout() override;

  bool SplashDone = false;

  // --- controls (form names), lowest first ----------------------------------------------------
  QFrame* Bevel1 = nullptr;
  QLabel* Image2 = nullptr;  // empty, fills the window: takes clicks and moves outside the links
  QLabel* Image1 = nullptr;  // the 161 x 145 picture
  QLabel* Label1 = nullptr;  // "Zolvik V2.0"
  QLabel* Label3 = nullptr;  // the date line
  QLabel* Label2 = nullptr;  // the author line
  QLabel* Label4 = nullptr;  // "eMail:"
  QLabel* Label5 = nullptr;  // the mail link
  QLabel* Label6 = nullptr;  // "WebPage:"
  QLabel* Label7 = nullptr;  // the web link
  QTimer* Timer1 = nullptr;  // the splash timer: single shot, 5000 ms from creation

  // --- handlers -------------------------------------------------------------------------------
  void FormCreate();
  void Timer1Timer();  // the end of the splash
  void Image2Click();
  void Image2MouseMove();
  void Label5MouseMove();
  void Label7MouseMove();
  void Label5Click();
  void Label7Click();
  // `key` is a Qt key code; Esc is swallowed (set to 0) and hides the window.
  void FormKeyDown(int& key);

  // --- used by the main window ----------------------------------------------------------------
  // The splash start: stay on top, show centred and paint at once.
  void StartSplash();
  // Shows the window at its place (centred at the first showing) and brings it to the front.
  void Present();
  // While held, the splash no longer stays on top, and a tick of the splash timer only hides it:
  // the rest of the end of the splash runs as soon as the event loop dispatches again after the
  // release. Used around the first-run options dialog, which the splash would otherwise cover.
  void HoldSplashEnd();
  void ReleaseSplashEnd();
  // The main window's place and size once the end of the splash has applied the saved state, as
  // far as it can be known before: the place and size read (as read), or else the chosen mode's
  // default, or else the built size. What a session ending during the splash saves.
  QRect MainBoundsAtStart() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void SetLinkLook(bool mail_hovered, bool web_hovered);
  void ApplySavedBounds();
  // The mode's default place and size; without a mode the built size, centred.
  QRect DefaultMainBounds() const;
  bool MainReachableAt(const QRect& bounds) const;

  TfMain& main_;
  bool placed_ = false;          // the first showing chose the place
  bool splash_end_held_ = false;
  bool splash_end_due_ = false;  // the timer ticked while held
  QElapsedTimer splash_clock_;   // since the splash timer started
  QRect designed_main_bounds_;   // the main window before the splash took its size away
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_DIALOGS_ABOUT_WINDOW_H_
