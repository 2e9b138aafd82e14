#ifndef ZOLVIK_UI_PLATFORM_GUARD_H_
#define ZOLVIK_UI_PLATFORM_GUARD_H_

#include <functional>
#include <utility>

namespace zolvik::ui {

class Platform;

// The one guard every event handler runs through: an exception the handler throws never reaches
// Qt. Its text, with a full stop added when it does not end in one, is shown in the default
// error box and the event loop goes on; memory running out shows as "Not enough memory.". Returns
// false when the handler threw.
bool RunGuarded(Platform& platform, const std::function<void()>& handler);

// Wraps a handler for connecting to a Qt signal.
template <typename F>
auto Guarded(Platform& platform, F handler) {
  return [&platform, handler = std::move(handler)](auto&&...) {
    RunGuarded(platform, handler);
  };
}

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_GUARD_H_
