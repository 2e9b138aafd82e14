/*
 * Reads and changes the keep-above state of widgets' windows over Qt's own X11 connection, and
 * runs a callback once a window has been mapped. The public methods forward to an Impl that exists
 * only where Qt runs on X11; without one they do nothing or answer unknown or false. A request
 * goes to the window manager as a message and stays pending until a property event reaches the
 * native event filter or a second passes; meanwhile the state reads as unknown. The same filter
 * matches map events to waiting callbacks. Without XCB, stubs give the answers of a missing Impl.
 */
#include "ui/platform/window_state.h"

#include <QWidget>
#include <QWindow>

#if defined(ZOLVIK_HAVE_XCB)
#include <xcb/xcb.h>

#include "ui/platform/xcb_reply.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>
#endif

namespace zolvik::ui {

#if defined(ZOLVIK_HAVE_XCB)

namespace {

// _NET_WM_STATE's message actions.
constexpr uint32_t kRemove = 0;
constexpr uint32_t kAdd = 1;

// A window manager answers in a moment; one that never does must not hold the answer forever.
constexpr int kAnswerMilliseconds = 1000;

}  // namespace

class WindowSystemState::Impl : public QAbstractNativeEventFilter {
 public:
  // Null when there is no application object yet or Qt runs on another platform than X11, so
  // callers must test for it. The filter is installed here, after construction, and the destructor
  // takes it out again; the caller owns the result.
  static Impl* Create() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    auto* impl = new Impl(x11->connection());
    qGuiApp->installNativeEventFilter(impl);
    return impl;
  }

  ~Impl() override {
    if (qGuiApp != nullptr) qGuiApp->removeNativeEventFilter(this);
  }

  // Three answers: true, false, or nullopt for "cannot tell", which covers a window without a
  // native handle, a hidden one, a request still pending and a window manager that does not list
  // the above state. Each call that gets past the pending check waits for several replies from the
  // X server.
  std::optional<bool> staysOnTop(const QWidget* window) {
    const xcb_window_t id = NativeId(window);
    if (id == XCB_WINDOW_NONE || !window->isVisible()) return std::nullopt;
    const auto pending = pending_.find(id);
    if (pending != pending_.end()) {
      if (!pending->hasExpired()) return std::nullopt;
      // The second is over without an answer, so the entry goes and the property is taken at its
      // word again.
      pending_.erase(pending);
    }
    if (!WindowManagerKeepsAbove()) return std::nullopt;
    const std::optional<std::vector<xcb_atom_t>> state = States(id);
    if (!state) return std::nullopt;
    for (xcb_atom_t atom : *state) {
      if (atom == above_) return true;
    }
    return false;
  }

  void requestStayOnTop(const QWidget* window, bool on) {
    const xcb_window_t id = NativeId(window);
    if (id == XCB_WINDOW_NONE || !window->isVisible()) return;
    // Only a known, equal state makes the request needless. An unknown one, as while an earlier
    // request is pending, still sends: on followed at once by off must reach the window manager as
    // two messages.
    const std::optional<bool> now = staysOnTop(window);
    if (now && *now == on) return;
    // What a pager or the program's own toolkit sends for a mapped window: the window manager
    // changes the state and writes it into _NET_WM_STATE.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = state_;
    event.data.data32[0] = on ? kAdd : kRemove;
    event.data.data32[1] = above_;
    // One message can change two states, so both atoms are set or cleared together; staysOnTop()
    // looks at the first alone.
    event.data.data32[2] = stays_on_top_;
    event.data.data32[3] = 1;  // source: a normal application
    // The message names the window but is sent to the root with the substructure masks, which is
    // where a window manager listens for such requests.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
    // Replaces an earlier deadline for the same window, so the wait counts from the latest
    // request.
    pending_.insert(id, QDeadlineTimer(kAnswerMilliseconds));
  }

  // While a window is unmapped its client may edit _NET_WM_STATE directly, and the window manager
  // reads it at the map; hence the refusal for visible windows. Other states survive: a list of
  // above and maximized is written back as maximized alone.
  void dropStayOnTopBeforeShow(QWidget* window) {
    const xcb_window_t id = NativeId(window);
    if (id == XCB_WINDOW_NONE || window->isVisible()) return;
    const std::optional<std::vector<xcb_atom_t>> state = States(id);
    if (!state) return;
    std::vector<xcb_atom_t> kept;
    for (xcb_atom_t atom : *state) {
      if (atom != above_ && atom != stays_on_top_) kept.push_back(atom);
    }
    // Nothing was filtered out, or the list was empty, so the property need not be written.
    if (kept.size() == state->size()) return;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, state_, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(kept.size()), kept.data());
    xcb_flush(connection_);
  }

  // A window has at most one waiter: a second call replaces the first callback, which then never
  // runs.
  void whenMapped(QWidget* window, std::function<void()> mapped) {
    cancelWhenMapped(window);
    map_waiters_.push_back({QPointer<QWidget>(window), std::move(mapped)});
  }

  // Also sweeps out waiters whose widget has been destroyed. A callback that Mapped() has already
  // queued is no longer in the list and still runs.
  void cancelWhenMapped(const QWidget* window) {
    std::erase_if(map_waiters_, [window](const MapWaiter& waiter) {
      return waiter.window == nullptr || waiter.window == window;
    });
  }

  bool waitsForMap(const QWidget* window) const {
    return std::any_of(map_waiters_.begin(), map_waiters_.end(),
                       [window](const MapWaiter& waiter) { return waiter.window == window; });
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of the response type marks events made by another client's send request; masking
    // it lets those match too.
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !map_waiters_.empty()) {
      Mapped(static_cast<const xcb_map_notify_event_t*>(message)->window);
    }
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
      const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
      // The window manager has answered: from now on the window's own state counts.
      if (notify->atom == state_) pending_.remove(notify->window);
    }
    return false;  // Qt handles the event as usual
  }

 private:
  explicit Impl(xcb_connection_t* connection)
      : connection_(connection),
        root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
        state_(InternAtom(connection, "_NET_WM_STATE")),
        above_(InternAtom(connection, "_NET_WM_STATE_ABOVE")),
        stays_on_top_(InternAtom(connection, "_NET_WM_STATE_STAYS_ON_TOP")),
        supported_(InternAtom(connection, "_NET_SUPPORTED")),
        check_(InternAtom(connection, "_NET_SUPPORTING_WM_CHECK")) {}

  struct MapWaiter {
    QPointer<QWidget> window;
    std::function<void()> mapped;
  };

  // Qt notes the map only after this filter has seen it, so the call is queued behind it.
  void Mapped(xcb_window_t id) {
    for (auto it = map_waiters_.begin(); it != map_waiters_.end(); ++it) {
      if (it->window == nullptr || NativeId(it->window) != id) continue;
      // Window and callback are taken out before erase() destroys the entry and invalidates the
      // iterator. The window is the context of the queued call, so Qt discards the call if the
      // widget dies first.
      QWidget* window = it->window;
      std::function<void()> mapped = std::move(it->mapped);
      map_waiters_.erase(it);
      QMetaObject::invokeMethod(window, std::move(mapped), Qt::QueuedConnection);
      return;
    }
  }

  // The X window the window manager sees: that of the widget's window handle, which Qt may have
  // made anew since the widget's own id was taken.
  static xcb_window_t NativeId(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    // Without a platform window, winId() would create one; a mere query must not do that.
    if (handle == nullptr || handle->handle() == nullptr) return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(handle->winId());
  }

  // The atoms of a window's list property; nullopt when the window is gone.
  std::optional<std::vector<xcb_atom_t>> Atoms(xcb_window_t window, xcb_atom_t property,
                                               xcb_atom_t type) const {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, property, type, 0, 1024);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr),
                                          &std::free);
    if (!reply) return std::nullopt;
    std::vector<xcb_atom_t> atoms;
    // A property that is missing or of another type gives an empty list, unlike the nullopt of a
    // failed request.
    if (reply->format == 32 && reply->type == type) {
      const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
      // The value length is in bytes: 12 bytes make 3 atoms.
      atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return atoms;
  }

  std::optional<std::vector<xcb_atom_t>> States(xcb_window_t window) const {
    return Atoms(window, state_, XCB_ATOM_ATOM);
  }

  // A window manager runs (its check window still exists) and keeps the above state.
  bool WindowManagerKeepsAbove() const {
    const std::optional<std::vector<xcb_atom_t>> check = Atoms(root_, check_, XCB_ATOM_WINDOW);
    // The root property can outlive the window manager that set it, so the window it names is
    // queried as well; a failed reply means that window is gone.
    if (!check || check->empty() || !Atoms(check->front(), check_, XCB_ATOM_WINDOW)) return false;
    const std::optional<std::vector<xcb_atom_t>> supported =
        Atoms(root_, supported_, XCB_ATOM_ATOM);
    if (!supported) return false;
    for (xcb_atom_t atom : *supported) {
      if (atom == above_) return true;
    }
    return false;
  }

  // Belongs to Qt; it is used here but never closed.
  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t state_, above_, stays_on_top_, supported_, check_;
  QHash<xcb_window_t, QDeadlineTimer> pending_;  // requests not answered yet
  std::vector<MapWaiter> map_waiters_;
};

WindowSystemState::WindowSystemState() : impl_(Impl::Create()) {}

WindowSystemState::~WindowSystemState() { delete impl_; }

std::optional<bool> WindowSystemState::staysOnTop(const QWidget* window) const {
  return impl_ != nullptr ? impl_->staysOnTop(window) : std::nullopt;
}

void WindowSystemState::requestStayOnTop(const QWidget* window, bool on) {
  if (impl_ != nullptr) impl_->requestStayOnTop(window, on);
}

void WindowSystemState::dropStayOnTopBeforeShow(QWidget* window) {
  if (impl_ != nullptr) impl_->dropStayOnTopBeforeShow(window);
}

// False means the callback was dropped and will not run, so the caller must not wait for it.
bool WindowSystemState::whenMapped(QWidget* window, std::function<void()> mapped) {
  if (impl_ == nullptr) return false;
  impl_->whenMapped(window, std::move(mapped));
  return true;
}

void WindowSystemState::cancelWhenMapped(const QWidget* window) {
  if (impl_ != nullptr) impl_->cancelWhenMapped(window);
}

bool WindowSystemState::waitsForMap(const QWidget* window) const {
  return impl_ != nullptr && impl_->waitsForMap(window);
}

#else  // no window system whose state can be read back: Qt's request is all there is

// Only completes the nested type; no object of it is made in this branch.
class WindowSystemState::Impl {};

WindowSystemState::WindowSystemState() = default;
WindowSystemState::~WindowSystemState() = default;
std::optional<bool> WindowSystemState::staysOnTop(const QWidget*) const { return std::nullopt; }
void WindowSystemState::requestStayOnTop(const QWidget*, bool) {}
void WindowSystemState::dropStayOnTopBeforeShow(QWidget*) {}
bool WindowSystemState::whenMapped(QWidget*, std::function<void()>) { return false; }
void WindowSystemState::cancelWhenMapped(const QWidget*) {}
bool WindowSystemState::waitsForMap(const QWidget*) const { return false; }

#endif

}  // namespace zolvik::ui
