#include "ui/platform/display_reach.h"

#include <cstdlib>
#include <string_view>

#if defined(ZOLVIK_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace zolvik::ui {

std::string WhyNoDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool chosen = platform != nullptr && *platform != '\0';
  if (chosen && std::string_view(platform).substr(0, 3) != "xcb") {
    return {};
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    return "there is no display to show the window on (DISPLAY is not set): start Zolvik from a "
           "desktop session.";
  }
#if defined(ZOLVIK_HAVE_XCB)
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!reached) {
    return std::string("the display ") + display + " cannot be opened: start Zolvik from a "
           "desktop session.";
  }
#endif
  return {};
}

}  // namespace zolvik::ui
