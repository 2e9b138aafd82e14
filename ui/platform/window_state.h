#ifndef ZOLVIK_UI_PLATFORM_WINDOW_STATE_H_
#define ZOLVIK_UI_PLATFORM_WINDOW_STATE_H_

#include <functional>
#include <optional>

class QWidget;

namespace zolvik::ui {

// What the window system itself holds about a shown window's stay-on-top state, read back from
// the window rather than taken from the request the program made. On X11 that is the window
// manager's _NET_WM_STATE; a window manager answers a request a moment later, so a request just
// made counts until the window manager has written its answer (or for a second at most, should
// it never answer). Where the state cannot be read (another window system, no window manager
// that keeps the state, a hidden window) every answer is "unknown" and the caller goes by the
// state it asked for.
class WindowSystemState {
 public:
  WindowSystemState();
  ~WindowSystemState();
  WindowSystemState(const WindowSystemState&) = delete;
  WindowSystemState& operator=(const WindowSystemState&) = delete;

  // The stay-on-top state `window` holds, or nullopt when it cannot be read.
  std::optional<bool> staysOnTop(const QWidget* window) const;
  // Asks the window manager to change the state of a shown `window` in place (the window is
  // neither hidden nor re-created), also when Qt believes it holds that state already.
  void requestStayOnTop(const QWidget* window, bool on);
  // A hidden window takes its first state from what it holds when it is shown again: a state
  // the window manager left behind at the hide must not bring stay-on-top back.
  void dropStayOnTopBeforeShow(QWidget* window);
  // Calls `mapped` once the hidden `window` has been mapped and Qt has taken note of it, so that
  // a state can be asked of the window manager for a window it already manages. False where the
  // map cannot be seen; then nothing is called. A later call for the same window replaces the
  // earlier one.
  bool whenMapped(QWidget* window, std::function<void()> mapped);
  // Forgets what was to be called at `window`'s map.
  void cancelWhenMapped(const QWidget* window);
  // Something waits for `window`'s map.
  bool waitsForMap(const QWidget* window) const;

 private:
  class Impl;
  Impl* impl_ = nullptr;  // null where the state cannot be read
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_WINDOW_STATE_H_
