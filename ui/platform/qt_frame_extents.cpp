// The frame a window will get before it is shown, asked of the window manager.

#include "ui/platform/qt_frame_extents.h"

#if defined(ZOLVIK_HAVE_XCB)
#include <xcb/xcb.h>

#include "ui/platform/xcb_reply.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#endif

namespace zolvik::ui {

#if defined(ZOLVIK_HAVE_XCB)

namespace {

bool Supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t wanted) {
  const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
  const XcbReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection,
          xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
      &std::free);
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == wanted) return true;
  }
  return false;
}

std::optional<QMargins> ReadExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t extents) {
  const XcbReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
          nullptr),
      &std::free);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // Left, right, top, bottom.
  return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                  static_cast<int>(v[3]));
}

}  // namespace

std::optional<QMargins> RequestFrameExtents(QWidget* window) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                 : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return std::nullopt;
  if (!Supported(connection, root, request)) return std::nullopt;

  // The native window carries the kind and decorations the frame depends on. Not winId(): that
  // would make the window's children native windows of their own.
  if (window->internalWinId() == 0) window->createWinId();
  const auto id = static_cast<xcb_window_t>(window->internalWinId());
  if (id == 0) return std::nullopt;
  // An old answer would look like the new one: it goes first.
  xcb_delete_property(connection, id, extents);
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);

  // A window manager answers at once; a busy one is given a little time, never more (the bounds
  // are checked once the window is framed anyway).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  while (true) {
    if (const std::optional<QMargins> answer = ReadExtents(connection, id, extents)) return answer;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::optional<QRect> ClientAreaOnScreen(const QWidget* window) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                 : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr || window->internalWinId() == 0) {
    return std::nullopt;
  }
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window->internalWinId());
  const XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  if (!geometry) return std::nullopt;
  const XcbReply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(
          connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr),
      &std::free);
  if (!origin) return std::nullopt;
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

void RequestClientArea(QWidget* window, const QRect& client) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                 : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr || window->internalWinId() == 0) return;
  const uint32_t values[] = {static_cast<uint32_t>(client.x()), static_cast<uint32_t>(client.y()),
                             static_cast<uint32_t>(client.width()),
                             static_cast<uint32_t>(client.height())};
  xcb_configure_window(x11->connection(), static_cast<xcb_window_t>(window->internalWinId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(x11->connection());
}

FrameExtentsWatch::FrameExtentsWatch(std::function<void(QWidget*)> changed)
    : changed_(std::move(changed)) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                 : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return;
  extents_atom_ = InternAtom(x11->connection(), "_NET_FRAME_EXTENTS");
  if (extents_atom_ == XCB_ATOM_NONE) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

FrameExtentsWatch::~FrameExtentsWatch() {
  if (installed_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

void FrameExtentsWatch::watch(QWidget* window) {
  if (!windows_.contains(window)) windows_.append(window);
}

void FrameExtentsWatch::unwatch(const QWidget* window) {
  windows_.removeIf([window](const QPointer<QWidget>& w) { return w == nullptr || w == window; });
}

bool FrameExtentsWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (!installed_ || type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom != extents_atom_) return false;
  for (const QPointer<QWidget>& window : windows_) {
    if (window == nullptr || window->internalWinId() != notify->window) continue;
    // Qt reads the new frame when it takes this event in, after this filter: the callback waits
    // for that.
    QTimer::singleShot(0, window.data(), [changed = changed_, shown = window] {
      if (shown != nullptr) changed(shown.data());
    });
  }
  return false;
}

#else

std::optional<QMargins> RequestFrameExtents(QWidget*) { return std::nullopt; }
std::optional<QRect> ClientAreaOnScreen(const QWidget*) { return std::nullopt; }
void RequestClientArea(QWidget*, const QRect&) {}

FrameExtentsWatch::FrameExtentsWatch(std::function<void(QWidget*)> changed)
    : changed_(std::move(changed)) {}
FrameExtentsWatch::~FrameExtentsWatch() = default;
void FrameExtentsWatch::watch(QWidget*) {}
void FrameExtentsWatch::unwatch(const QWidget*) {}
bool FrameExtentsWatch::nativeEventFilter(const QByteArray&, void*, qintptr*) { return false; }

#endif

}  // namespace zolvik::ui
