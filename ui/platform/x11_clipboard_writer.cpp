/*
 * Holds a text for other X11 programs to paste and serves it from the event loop. Write checks the
 * sizes, gets a server timestamp, claims the selection, reads the owner back and only then stores
 * the two encoded texts with that time. Afterwards the socket notifier drives TakeEvents, which
 * passes events through Handle to Answer, where the stored state decides between data and refusal.
 * Losing the selection clears the texts. Events that arrive while Write waits go through the same
 * Handle.
 */
#include "ui/platform/x11_clipboard_writer.h"

#if defined(ZOLVIK_HAVE_XCB)
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>

#include "ui/platform/xcb_reply.h"
#endif

namespace zolvik::ui {

#if defined(ZOLVIK_HAVE_XCB)

namespace {

enum AtomName {
  kClipboard, kTargets, kTimestamp, kUtf8String, kTextPlainUtf8, kTextPlain, kText,
  kTimeProperty,  // appended to on our own window for a timestamp from the server
  kAtomCount,
};

// In the order of AtomName, because InternAtoms fills atoms_ by index: kText is 6, so "TEXT" must
// stay at index 6.
constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "CLIPBOARD", "TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8",
    "text/plain", "TEXT", "ZOLVIK_TIME",
};

// Room for the other fields of a ChangeProperty request.
constexpr uint64_t kRequestHeaderBytes = 64;

}  // namespace

class X11ClipboardWriter::Impl {
 public:
  Impl() {
    int screen_number = 0;
    connection_ = xcb_connect(nullptr, &screen_number);
    // xcb_connect returns an object even on failure, so the destructor still has to disconnect it.
    // An early return leaves notifier_ null, which ok() reports.
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return;

    if (!InternAtoms(connection_, kAtomNames.data(), kAtomCount, atoms_.data())) return;
    window_ = xcb_generate_id(connection_);
    // Without this mask the server would not report the property change that ServerTime waits for.
    // Selection events need no mask.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, -1, -1, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // The server counts request length in units of 4 bytes: 65535 units give 262140 bytes.
    // Widening first keeps a large limit from overflowing 32 bits.
    max_bytes_ = uint64_t{xcb_get_maximum_request_length(connection_)} * 4;
    xcb_flush(connection_);
    // Created last, so a notifier that exists means every earlier step of the setup went through.
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { TakeEvents(); });
  }

  ~Impl() {
    // The notifier goes first, as disconnecting closes the descriptor it watches.
    delete notifier_;
    if (connection_ != nullptr) xcb_disconnect(connection_);  // the selection goes with it
  }

  bool ok() const { return notifier_ != nullptr; }

  Result Write(const QString& eight_bit, const QString& unicode) {
    if (xcb_connection_has_error(connection_)) return Result::kFailed;
    QByteArray latin1 = eight_bit.toLatin1();
    QByteArray utf8 = unicode.toUtf8();
    const uint64_t largest = static_cast<uint64_t>(std::max(latin1.size(), utf8.size()));
    // Tested before the selection is touched. With a limit of 262140 bytes, a text of 262076 still
    // passes and one of 262077 does not.
    if (largest + kRequestHeaderBytes > max_bytes_) return Result::kTooLarge;

    const xcb_timestamp_t time = ServerTime();
    if (time == XCB_CURRENT_TIME) return Result::kFailed;
    // This request has no reply, and the server ignores it if the time is older than the
    // selection's last change, hence the owner is read back.
    xcb_set_selection_owner(connection_, window_, atoms_[kClipboard], time);
    auto owner = TakeReply(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atoms_[kClipboard]), nullptr));
    // Events read while waiting for the replies would not wake the notifier again.
    TakeQueuedEvents();
    // A queued SelectionClear for an earlier loss has been handled by now, so it cannot wipe the
    // texts stored below.
    if (!owner || owner->owner != window_) return Result::kFailed;
    owned_ = true;
    time_ = time;
    latin1_ = std::move(latin1);
    utf8_ = std::move(utf8);
    return Result::kOwned;
  }

 private:
  // A timestamp of the server's: the time of a change of a property on our own window. Waits for
  // the server only. XCB_CURRENT_TIME when the connection broke.
  xcb_timestamp_t ServerTime() {
    // Appending zero bytes leaves the property's contents as they are, yet the server still sends
    // a PropertyNotify carrying its time.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atoms_[kTimeProperty],
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    std::vector<xcb_generic_event_t*> others;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    // Blocks until an event comes; null means the connection broke, and time then keeps
    // XCB_CURRENT_TIME, which Write takes as failure.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window_ &&
          notify->atom == atoms_[kTimeProperty]) {
        time = notify->time;
        std::free(event);
        break;
      }
      others.push_back(event);
    }
    // Requests that came meanwhile are answered now, in their order, for the text owned so far.
    for (xcb_generic_event_t* event : others) {
      Handle(event);
      std::free(event);
    }
    return time;
  }

  void TakeEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      Handle(event);
      std::free(event);
    }
    // The socket of a broken connection can stay readable, which would wake the notifier over and
    // over.
    if (xcb_connection_has_error(connection_)) notifier_->setEnabled(false);
  }

  // Looks only at events already read into memory and does not touch the socket, unlike
  // TakeEvents.
  void TakeQueuedEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
      Handle(event);
      std::free(event);
    }
  }

  void Handle(const xcb_generic_event_t* event) {
    // The top bit marks events sent by another client through SendEvent; masking it off lets both
    // kinds match.
    switch (event->response_type & 0x7f) {
      case XCB_SELECTION_REQUEST:
        Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
        break;
      case XCB_SELECTION_CLEAR: {
        const auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
        if (clear->selection == atoms_[kClipboard] && clear->owner == window_) {
          owned_ = false;
          latin1_.clear();
          utf8_.clear();
        }
        break;
      }
      default:
        break;  // errors of answers to requestors that went away, and the like
    }
  }

  // Puts the asked form on the requestor's property and tells it; refuses what it does not hold.
  void Answer(const xcb_selection_request_event_t& request) {
    // An old client names no property; the target then serves as one.
    const xcb_atom_t property =
        request.property != XCB_ATOM_NONE ? request.property : request.target;
    // A request dated before we took the selection was meant for an earlier owner. With time_ at
    // 5000, a request at 4999 is refused and one at 5000 is answered.
    const bool in_time = request.time == XCB_CURRENT_TIME || request.time >= time_;
    bool answered = false;
    if (owned_ && in_time && request.selection == atoms_[kClipboard] && request.owner == window_) {
      answered = true;
      const xcb_atom_t target = request.target;
      if (target == atoms_[kTargets]) {
        const xcb_atom_t targets[] = {atoms_[kTargets], atoms_[kTimestamp], atoms_[kUtf8String],
                                      atoms_[kTextPlainUtf8], atoms_[kTextPlain],
                                      XCB_ATOM_STRING, atoms_[kText]};
        Put(request.requestor, property, XCB_ATOM_ATOM, 32, std::size(targets), targets);
      } else if (target == atoms_[kTimestamp]) {
        const uint32_t time = time_;
        Put(request.requestor, property, XCB_ATOM_INTEGER, 32, 1, &time);
      } else if (target == atoms_[kUtf8String] || target == atoms_[kTextPlainUtf8] ||
                 target == atoms_[kTextPlain]) {
        // The reply's type repeats the target asked for, so all three names get the same UTF-8
        // bytes under their own type.
        Put(request.requestor, property, target, 8, utf8_.size(), utf8_.constData());
      } else if (target == XCB_ATOM_STRING || target == atoms_[kText]) {
        // TEXT leaves the encoding to the owner, so the type says STRING whichever of the two was
        // asked.
        Put(request.requestor, property, XCB_ATOM_STRING, 8, latin1_.size(), latin1_.constData());
      } else {
        answered = false;
      }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // No property means refusal. The notice goes out either way, as the requestor waits for it,
    // and after Put, so the data is in place when it arrives.
    notify.property = answered ? property : xcb_atom_t{XCB_ATOM_NONE};
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection_);
  }

  // `count` is in items of `format` bits, not bytes: the seven atoms of TARGETS are 28 bytes,
  // while for text in format 8 the two are equal.
  void Put(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
           std::size_t count, const void* data) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type, format,
                        static_cast<uint32_t>(count), data);
  }

  xcb_connection_t* connection_ = nullptr;
  std::array<xcb_atom_t, kAtomCount> atoms_{};
  xcb_window_t window_ = XCB_WINDOW_NONE;
  uint64_t max_bytes_ = 0;
  // Has no parent, so the destructor deletes it.
  QSocketNotifier* notifier_ = nullptr;
  bool owned_ = false;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  QByteArray latin1_;
  QByteArray utf8_;
};

X11ClipboardWriter* X11ClipboardWriter::Create(QObject* parent) {
  // Tested before connecting, since an X server may be reachable even when Qt itself runs on
  // another platform such as Wayland.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (!impl->ok()) return nullptr;
  return new X11ClipboardWriter(parent, std::move(impl));
}

X11ClipboardWriter::Result X11ClipboardWriter::write(const QString& eight_bit,
                                                     const QString& unicode) {
  return impl_->Write(eight_bit, unicode);
}

#else

// Empty, but it must be complete for the unique_ptr to delete it.
class X11ClipboardWriter::Impl {};

X11ClipboardWriter* X11ClipboardWriter::Create(QObject*) { return nullptr; }

X11ClipboardWriter::Result X11ClipboardWriter::write(const QString&, const QString&) {
  return Result::kFailed;
}

#endif

X11ClipboardWriter::X11ClipboardWriter(QObject* parent, std::unique_ptr<Impl> impl)
    : QObject(parent), impl_(std::move(impl)) {}

X11ClipboardWriter::~X11ClipboardWriter() = default;

}  // namespace zolvik::ui
