#ifndef ZOLVIK_UI_PLATFORM_PLATFORM_H_
#define ZOLVIK_UI_PLATFORM_PLATFORM_H_

#include <functional>

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace zolvik::ui {

// What one read of the clipboard found.
struct ClipboardRead {
  enum class Result {
    kText,     // `text` holds the clipboard's text
    kNoText,   // empty, or only formats that are not text (a picture)
    kSecret,   // marked by a password manager as not to be watched; `text` is left empty
    kFailed,   // the clipboard could not be opened ("Cannot open clipboard")
    kGaveUp,   // its owner did not answer in time
  };
  Result result = Result::kNoText;
  QString text;
  // Formats besides the text's own forms came with it (formatted text, a file list, a picture):
  // putting plain text in their place would lose them. Also true when the owner would not say
  // what it offers.
  bool other_formats = false;
};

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
  // The least and the greatest outer width, frame included (0: no limit), held also while the
  // user resizes the window and whatever frame the window manager gives it.
  virtual void setWidthLimits(QWidget* window, int min_width, int max_width) = 0;
  // Changing style or stay-on-top keeps the window's place, size and visibility.
  virtual void setBorderStyle(QWidget* window, BorderStyle style) = 0;
  virtual void setStayOnTop(QWidget* window, bool on) = 0;
  virtual bool isStayOnTop(const QWidget* window) const = 0;
  virtual void minimizeApplication() = 0;  // every window of the program down to its task entry

  // --- clipboard (plain text) -----------------------------------------------------------------
  // Reads the clipboard without ever waiting on the program that owns it: `done` runs exactly
  // once, from the event loop or before this returns, with what was found. An owner that has not
  // answered within a second is given up (kGaveUp). One read at a time: the caller waits for
  // `done` before it starts another.
  virtual void readClipboard(std::function<void(const ClipboardRead&)> done) = 0;
  // Throws zolvik::Error("Cannot open clipboard") when the platform cannot place it.
  virtual void setClipboardText(const QString& text) = 0;
  // Puts one text back in two forms: `eight_bit` where a program asks for the 8-bit text format
  // (X11's STRING), `unicode` for every Unicode text format, so that programs that paste Unicode
  // get what the user copied. Where the platform cannot offer them apart, `unicode` goes
  // everywhere, which loses nothing. A text too large to offer leaves the clipboard as it was.
  // Throws zolvik::Error("Cannot open clipboard") when the platform cannot place it.
  virtual void setClipboardTexts(const QString& eight_bit, const QString& unicode) = 0;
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
