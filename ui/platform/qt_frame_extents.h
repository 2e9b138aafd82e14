#ifndef ZOLVIK_UI_PLATFORM_QT_FRAME_EXTENTS_H_
#define ZOLVIK_UI_PLATFORM_QT_FRAME_EXTENTS_H_

#include <functional>
#include <optional>

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

namespace zolvik::ui {

// The frame the window manager will give a top-level window that is not shown yet, asked of it
// the way window managers offer (on X11, _NET_REQUEST_FRAME_EXTENTS). Waits a short, bounded
// time for the answer. Nothing when the platform or the window manager cannot tell; a window of
// the same kind that was shown before is then the best guess.
std::optional<QMargins> RequestFrameExtents(QWidget* window);

// Where the window system has a top-level window's client area now, in screen coordinates; Qt's
// own idea may be a request the window manager has not carried out (or not at all). Nothing
// when the platform cannot tell.
std::optional<QRect> ClientAreaOnScreen(const QWidget* window);
// Asks again for the client area `client` for a window Qt believes already has it.
void RequestClientArea(QWidget* window, const QRect& client);

// Tells when the window manager gives a watched window its frame or changes it (on X11, when it
// writes _NET_FRAME_EXTENTS), which some window managers do without moving or resizing the
// window and so without any event of Qt's. `changed` runs from the event loop once Qt has taken
// the change in, so that the window's frame margins are the new ones. Never called elsewhere.
class FrameExtentsWatch : public QAbstractNativeEventFilter {
 public:
  explicit FrameExtentsWatch(std::function<void(QWidget*)> changed);
  ~FrameExtentsWatch() override;
  FrameExtentsWatch(const FrameExtentsWatch&) = delete;
  FrameExtentsWatch& operator=(const FrameExtentsWatch&) = delete;

  void watch(QWidget* window);
  void unwatch(const QWidget* window);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  std::function<void(QWidget*)> changed_;
  // By the widget: Qt gives a window a new native window when its flags change.
  QList<QPointer<QWidget>> windows_;
  unsigned extents_atom_ = 0;
  bool installed_ = false;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_QT_FRAME_EXTENTS_H_
