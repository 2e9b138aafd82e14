#ifndef ZOLVIK_UI_PLATFORM_PLATFORM_H_
#define ZOLVIK_UI_PLATFORM_PLATFORM_H_

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace zolvik::ui {

// Border styles the windows use.
enum class BorderStyle {
  kSizeableToolWindow,  // small caption bar with a close button, resizable (the main window)
  kToolWindow,          // small caption bar, not resizable (the two dialogs)
  kNone,                // no frame at all ("line" mode, the About window)
};

// The platform services the windows need in a form Qt does not give directly. The windows talk
// only to this interface; QtPlatform is the real one, and tests put a fake in its place.
//
// Window bounds here are always the outer bounds, frame included, in screen pixels, as the
// program stores them; implementations convert to and from Qt's client geometry.
class Platform : public QObject {
  Q_OBJECT

 public:
  ~Platform() override = default;

  // --- screen ---------------------------------------------------------------------------------
  virtual QRect workArea() const = 0;           // the primary screen less panels and taskbars
  virtual QSize virtualScreenSize() const = 0;  // the rectangle spanning all monitors
  virtual QPoint cursorPos() const = 0;         // screen coordinates

  // --- windows --------------------------------------------------------------------------------
  virtual QRect outerBounds(const QWidget* window) const = 0;
  virtual void setOuterBounds(QWidget* window, const QRect& bounds) = 0;
  // Changing style or stay-on-top keeps the window's place, size and visibility.
  virtual void setBorderStyle(QWidget* window, BorderStyle style) = 0;
  virtual void setStayOnTop(QWidget* window, bool on) = 0;
  virtual bool isStayOnTop(const QWidget* window) const = 0;
  virtual void minimizeApplication() = 0;  // every window of the program down to its task entry

  // --- clipboard (plain text) -----------------------------------------------------------------
  // Each call that must open the clipboard throws zolvik::Error("Cannot open clipboard") when the
  // platform cannot give it.
  virtual bool clipboardHasText() = 0;       // without opening it
  virtual bool clipboardTextIsSecret() = 0;  // marked by a password manager as not to be watched
  virtual QString clipboardText() = 0;
  virtual void setClipboardText(const QString& text) = 0;
  // True when clipboardChanged() is emitted by the platform; false means callers must poll.
  virtual bool clipboardNotifies() const = 0;

  // --- boxes and dialogs ----------------------------------------------------------------------
  // Warning box: title "Warning", warning icon, one OK button.
  virtual void showWarning(const QString& text) = 0;
  // The default error box: title "Zolvik V2.0", error icon, OK. `text` already ends in a full stop.
  virtual void showError(const QString& text) = 0;
  // OK/Cancel question; true for OK.
  virtual bool confirm(const QString& text, const QString& title) = 0;
  // Open-file dialog; the empty string when the user cancels.
  virtual QString chooseFileToOpen(QWidget* parent, const QString& filter,
                                   const QString& default_suffix) = 0;

  // --- shell and fonts ------------------------------------------------------------------------
  virtual void openUrl(const QString& url) = 0;  // failures are silent
  // Registers a font file for this process; false when it could not be used.
  virtual bool registerFont(const QString& path) = 0;

 signals:
  void clipboardChanged();
  // The desktop session is ending (log-off, shutdown, SIGTERM, SIGHUP): save and quit.
  void sessionEnding();
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_PLATFORM_H_
