#ifndef ZOLVIK_UI_PLATFORM_QT_PLATFORM_H_
#define ZOLVIK_UI_PLATFORM_QT_PLATFORM_H_

#include <QElapsedTimer>
#include <QHash>
#include <QMargins>
#include <QPair>
#include <QPointer>
#include <QSet>

#include "ui/platform/platform.h"
#include "ui/platform/qt_frame_extents.h"
#include "ui/platform/window_state.h"

namespace zolvik::ui {

class WaylandClipboard;
class X11ClipboardReader;
class X11ClipboardWriter;

// The real platform layer on Qt. Implemented in three files:
//   qt_platform.cpp   screen, window bounds and styles, minimise, boxes, file dialog, shell, fonts
//   qt_clipboard.cpp  the clipboard functions and the change notification (on X11 the reads go
//                     through x11_clipboard_reader.cpp, the watcher's write-back through
//                     x11_clipboard_writer.cpp; under a Wayland compositor that offers data
//                     control, reads and writes go through wayland_clipboard.cpp)
//   qt_session.cpp    the end of the desktop session (session manager, SIGTERM, SIGHUP)
class QtPlatform : public Platform {
  Q_OBJECT

 public:
  QtPlatform();
  ~QtPlatform() override;

  QRect workArea() const override;
  QSize virtualScreenSize() const override;
  QPoint cursorPos() const override;

  QRect outerBounds(const QWidget* window) const override;
  void setOuterBounds(QWidget* window, const QRect& bounds) override;
  void setWidthLimits(QWidget* window, int min_width, int max_width) override;
  void setBorderStyle(QWidget* window, BorderStyle style) override;
  void setStayOnTop(QWidget* window, bool on) override;
  bool isStayOnTop(const QWidget* window) const override;
  void minimizeApplication() override;

  void readClipboard(std::function<void(const ClipboardRead&)> done) override;
  void setClipboardText(const QString& text) override;
  void setClipboardTexts(const QString& eight_bit, const QString& unicode) override;
  bool clipboardNotifies() const override;

  void showWarning(const QString& text) override;
  void showError(const QString& text) override;
  bool confirm(const QString& text, const QString& title) override;
  QString chooseFileToOpen(QWidget* parent, const QString& filter,
                           const QString& default_suffix) override;

  void openUrl(const QString& url) override;
  bool registerFont(const QString& path) override;

  // Starts turning the end of the desktop session into sessionEnding() (qt_session.cpp).
  void watchSessionEnd();

 private:
  void startClipboardNotifications();  // qt_clipboard.cpp, called by the constructor
  // Reads the X11 clipboard without waiting on its owner; null elsewhere, where Qt reads it.
  X11ClipboardReader* clipboard_reader_ = nullptr;
  // Offers the 8-bit and the Unicode text apart on X11; null elsewhere, where Qt writes it.
  X11ClipboardWriter* clipboard_writer_ = nullptr;
  // The Wayland clipboard, when WAYLAND_DISPLAY names a compositor; used once it is ready.
  WaylandClipboard* wayland_clipboard_ = nullptr;
  bool UseWaylandClipboard() const;
  // Places `eight_bit` under the 8-bit text forms and `unicode` under the others.
  void WriteWaylandClipboard(const QString& eight_bit, const QString& unicode);

  // The frame a window has, or had the last time it was shown with its style.
  QMargins frameMargins(const QWidget* window) const;
  void rememberMargins(const QWidget* window);
  mutable QHash<int, QMargins> known_margins_;  // by the style's window flags
  mutable QSet<int> asked_styles_;  // styles whose frame the window manager was asked for
  mutable bool frame_requests_unanswered_ = false;
  // Outer bounds given to a window before the window manager framed it, while its frame could
  // only be guessed or taken from the window manager's word; put right once the window is framed:
  // when Qt sees it move or resize, or, with window managers that frame a window where it is
  // without a true answer for its frame beforehand (kwin_x11, fluxbox), when the frame is written.
  // Once framed they are held a moment longer: a window manager may lay its frame out again
  // (fluxbox's title bar takes a pixel from the bottom edge) and keep the client where it is, or
  // carry out late a request made before it framed the window.
  struct PendingBounds {
    QRect bounds;
    bool framed = false;
    QElapsedTimer since_framed;
  };
  QHash<const QWidget*, PendingBounds> pending_bounds_;
  QSet<const QWidget*> watched_windows_;
  FrameExtentsWatch frame_watch_;
  void watch(QWidget* window);
  void applyPendingBounds(QWidget* window);
  // Outer width limits by window (least, greatest; 0: none), turned into the client's by the
  // frame the window has now.
  QHash<const QWidget*, QPair<int, int>> width_limits_;
  void applyWidthLimits(QWidget* window);
  // The stay-on-top state as the window system holds it.
  WindowSystemState window_state_;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_QT_PLATFORM_H_
