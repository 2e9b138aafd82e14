#include "ui/platform/wayland_clipboard.h"

#include <utility>

#include "core/errors.h"

#if defined(ZOLVIK_HAVE_WAYLAND)
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <list>
#include <map>
#include <string_view>

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#endif

namespace zolvik::ui {

#if defined(ZOLVIK_HAVE_WAYLAND)

namespace {

// An owner silent for a second is given up; one still sending is given five in all, enough for
// the largest text taken on a busy machine, and no more for an owner that sends it drop by drop.
constexpr int kGiveUpMs = 1000;
constexpr int kGiveUpSendingMs = 5000;
// Our end of a pipe holds this much (where the system allows it), so that a large text takes a
// few turns of the event loop rather than one for every 64 KiB.
constexpr int kPipeBytes = 1 << 20;
constexpr int kServeGiveUpMs = 5000;

// The interfaces of one data-control protocol. The two protocols have the same requests and
// events in the same order, so one implementation speaks both through untyped proxies.
struct Protocol {
  const wl_interface* manager;
  const wl_interface* device;
  const wl_interface* source;
  const wl_interface* offer;
};

// In order of preference: newer compositors offer only the first.
const Protocol kProtocols[] = {
    {&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
     &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface},
    {&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
     &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface},
};

// Request opcodes, the same in both protocols.
constexpr uint32_t kManagerCreateDataSource = 0;
constexpr uint32_t kManagerGetDataDevice = 1;
constexpr uint32_t kManagerDestroy = 2;
constexpr uint32_t kDeviceSetSelection = 0;
constexpr uint32_t kDeviceDestroy = 1;
constexpr uint32_t kSourceOffer = 0;
constexpr uint32_t kSourceDestroy = 1;
constexpr uint32_t kOfferReceive = 0;
constexpr uint32_t kOfferDestroy = 1;

// The listeners' layouts, as the generated ones, with untyped proxies.
struct DeviceListener {
  void (*data_offer)(void* data, wl_proxy* device, wl_proxy* offer);
  void (*selection)(void* data, wl_proxy* device, wl_proxy* offer);
  void (*finished)(void* data, wl_proxy* device);
  void (*primary_selection)(void* data, wl_proxy* device, wl_proxy* offer);
};
struct OfferListener {
  void (*offer)(void* data, wl_proxy* offer, const char* mime_type);
};
struct SourceListener {
  void (*send)(void* data, wl_proxy* source, const char* mime_type, int32_t fd);
  void (*cancelled)(void* data, wl_proxy* source);
};

template <typename Listener>
void AddListener(wl_proxy* proxy, const Listener& listener, void* data) {
  wl_proxy_add_listener(proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)),
                        data);
}

void Destroy(wl_proxy* proxy, uint32_t opcode) {
  wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy),
                         WL_MARSHAL_FLAG_DESTROY);
}

// The forms of the text, best first; STRING is Latin-1, the others UTF-8.
const char* const kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING",
                                  "TEXT"};
const char kSecretHint[] = "x-kde-passwordManagerHint";

// A form of the text itself or a mark beside it, rather than other data.
bool IsTextOrMark(const QByteArray& type) {
  return type.startsWith("text/plain") || type == "UTF8_STRING" || type == "STRING" ||
         type == "TEXT" || type == "COMPOUND_TEXT" || type == kSecretHint;
}

// One end of a pipe with a notifier, closed when it goes. The notifier goes later: the end may
// be dropped from inside the notifier's own signal.
class PipeEnd {
 public:
  PipeEnd(int fd, QSocketNotifier::Type type, QObject* parent)
      : fd_(fd), notifier_(new QSocketNotifier(fd, type, parent)) {}
  ~PipeEnd() {
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    ::close(fd_);
  }
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;
  int fd() const { return fd_; }
  QSocketNotifier* notifier() const { return notifier_; }

 private:
  int fd_;
  QSocketNotifier* notifier_;
};

}  // namespace

class WaylandClipboard::Impl {
 public:
  Impl(WaylandClipboard* owner, wl_display* display) : owner_(owner), display_(display) {
    for (QTimer* timer : {&give_up_, &give_up_sending_}) {
      timer->setSingleShot(true);
      QObject::connect(timer, &QTimer::timeout, owner_, [this] { Finish(GaveUp()); });
    }
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_),
                                                  QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, owner_, [this] { Dispatch(); });
    flush_notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_),
                                                        QSocketNotifier::Write);
    flush_notifier_->setEnabled(false);
    QObject::connect(flush_notifier_.get(), &QSocketNotifier::activated, owner_,
                     [this] { Flush(); });
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // Its answer comes after every global: then the protocols on offer are known.
    globals_known_ = wl_display_sync(display_);
    wl_callback_add_listener(globals_known_, &kGlobalsKnownListener, this);
    Flush();
  }

  ~Impl() {
    reading_.clear();
    serving_.clear();
    for (auto& [source, offers] : sources_) Destroy(source, kSourceDestroy);
    for (auto& [offer, types] : offers_) Destroy(offer, kOfferDestroy);
    if (device_ != nullptr) Destroy(device_, kDeviceDestroy);
    if (manager_ != nullptr) Destroy(manager_, kManagerDestroy);
    if (globals_known_ != nullptr) wl_callback_destroy(globals_known_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    wl_display_flush(display_);
    notifier_.reset();
    flush_notifier_.reset();
    wl_display_disconnect(display_);
  }

  bool ready() const { return device_ != nullptr && !broken_; }

  QByteArray protocol() const {
    return ready() ? QByteArray(protocol_->manager->name) : QByteArray();
  }

  void Read(std::function<void(const ClipboardRead&)> done) {
    if (done_) Finish(GaveUp());
    done_ = std::move(done);
    ClipboardRead read;
    if (!ready()) {
      read.result = ClipboardRead::Result::kFailed;
      Finish(read);
      return;
    }
    if (own_source_ != nullptr && selections_seen_ > own_source_set_at_) {
      // Our own text is at hand; asking for it would only have the compositor ask us.
      for (const char* form : kTextTypes) {
        for (const Offer& offer : sources_[own_source_]) {
          if (offer.mime_type != form) continue;
          read.result = ClipboardRead::Result::kText;
          read.text = offer.mime_type == "STRING" ? QString::fromLatin1(offer.data)
                                                  : QString::fromUtf8(offer.data);
          Finish(read);
          return;
        }
      }
      Finish(read);
      return;
    }
    const auto offered = offers_.find(selection_);
    if (selection_ == nullptr || offered == offers_.end()) {
      Finish(read);  // nothing on the clipboard
      return;
    }
    const std::vector<QByteArray>& types = offered->second;
    text_type_.clear();
    for (const char* form : kTextTypes) {
      if (std::find(types.begin(), types.end(), form) != types.end()) {
        text_type_ = form;
        break;
      }
    }
    if (text_type_.isEmpty()) {
      Finish(read);  // a picture or the like
      return;
    }
    other_formats_ = std::any_of(types.begin(), types.end(),
                                 [](const QByteArray& type) { return !IsTextOrMark(type); });
    // Both at once: the owner answers each on its own pipe.
    if (!Receive(text_type_) ||
        (std::find(types.begin(), types.end(), kSecretHint) != types.end() &&
         !Receive(kSecretHint))) {
      read.result = ClipboardRead::Result::kFailed;
      Finish(read);
      return;
    }
    Flush();
    give_up_.start(kGiveUpMs);
    give_up_sending_.start(kGiveUpSendingMs);
  }

  void Write(const std::vector<Offer>& offers) {
    if (!ready()) throw Error("Cannot open clipboard");
    auto* source = static_cast<wl_proxy*>(
        wl_proxy_marshal_flags(manager_, kManagerCreateDataSource, protocol_->source,
                               wl_proxy_get_version(manager_), 0, nullptr));
    if (source == nullptr) throw Error("Cannot open clipboard");
    AddListener(source, kSourceListener, this);
    for (const Offer& offer : offers) {
      wl_proxy_marshal_flags(source, kSourceOffer, nullptr, wl_proxy_get_version(source), 0,
                             offer.mime_type.constData());
    }
    sources_[source] = offers;
    own_source_ = source;
    own_source_set_at_ = selections_seen_;
    wl_proxy_marshal_flags(device_, kDeviceSetSelection, nullptr, wl_proxy_get_version(device_),
                           0, source);
    Flush();
  }

 private:
  // One answer of the selection's owner, read from a pipe as it comes.
  struct Transfer {
    QByteArray type;
    std::unique_ptr<PipeEnd> pipe;
    QByteArray data;
    bool done = false;
  };
  // One paste of our own text to a reader, written as the reader takes it.
  struct Serve {
    std::unique_ptr<PipeEnd> pipe;
    QByteArray data;
    qsizetype written = 0;
  };

  static ClipboardRead GaveUp() {
    ClipboardRead read;
    read.result = ClipboardRead::Result::kGaveUp;
    return read;
  }

  // Asks the selection's owner for `type` through a new pipe; false when no pipe could be made.
  bool Receive(const QByteArray& type) {
    int fds[2];
    // Only our end is non-blocking: the flag would go with the owner's end too, and an owner that
    // writes as usual would stop at the first full pipe.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    ::fcntl(fds[0], F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe only takes more turns
    if (::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      return false;
    }
    // The request carries a duplicate of the write end; ours closes at once, so that the end of
    // the owner's writing is seen as the end of the data.
    wl_proxy_marshal_flags(selection_, kOfferReceive, nullptr, wl_proxy_get_version(selection_), 0,
                           type.constData(), fds[1]);
    ::close(fds[1]);
    Transfer& transfer = reading_.emplace_back();
    transfer.type = type;
    transfer.pipe = std::make_unique<PipeEnd>(fds[0], QSocketNotifier::Read, owner_);
    Transfer* self = &transfer;  // a list's items stay where they are
    QObject::connect(transfer.pipe->notifier(), &QSocketNotifier::activated, owner_,
                     [this, self] { TakeAvailable(*self); });
    return true;
  }

  void TakeAvailable(Transfer& transfer) {
    buffer_.resize(kPipeBytes);
    for (;;) {
      const ssize_t got = ::read(transfer.pipe->fd(), buffer_.data(), buffer_.size());
      if (got > 0) {
        if (transfer.data.size() + got > kMaxReadBytes) {
          Finish(GaveUp());  // too large to be a word worth looking up
          return;
        }
        transfer.data.append(buffer_.data(), got);
        give_up_.start(kGiveUpMs);  // the owner is answering
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) return;
      break;  // the end, or the owner's end failed: what came is what there is
    }
    transfer.done = true;
    transfer.pipe.reset();
    if (std::all_of(reading_.begin(), reading_.end(), [](const Transfer& t) { return t.done; })) {
      ClipboardRead read;
      for (const Transfer& t : reading_) {
        if (t.type == kSecretHint && t.data.trimmed() == "secret") {
          read.result = ClipboardRead::Result::kSecret;
        }
      }
      if (read.result != ClipboardRead::Result::kSecret) {
        const Transfer& text = reading_.front();
        read.result = ClipboardRead::Result::kText;
        read.text = text.type == "STRING" ? QString::fromLatin1(text.data)
                                          : QString::fromUtf8(text.data);
        read.other_formats = other_formats_;
      }
      Finish(read);
    }
  }

  void Finish(const ClipboardRead& read) {
    give_up_.stop();
    give_up_sending_.stop();
    reading_.clear();
    auto done = std::move(done_);
    done_ = nullptr;
    // Never from inside a notifier's handler or the caller's call: the caller may run a box.
    if (done) {
      QMetaObject::invokeMethod(
          owner_, [done = std::move(done), read] { done(read); }, Qt::QueuedConnection);
    }
  }

  void StartServing(wl_proxy* source, const char* mime_type, int fd) {
    const auto found = sources_.find(source);
    const std::vector<Offer>* offers = found != sources_.end() ? &found->second : nullptr;
    const Offer* offer = nullptr;
    if (offers != nullptr) {
      for (const Offer& o : *offers) {
        if (o.mime_type == mime_type) offer = &o;
      }
    }
    if (offer == nullptr || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
      ::close(fd);
      return;
    }
    const uint64_t id = next_serve_++;
    Serve& serve = serving_[id];
    serve.pipe = std::make_unique<PipeEnd>(fd, QSocketNotifier::Write, owner_);
    serve.data = offer->data;
    QObject::connect(serve.pipe->notifier(), &QSocketNotifier::activated, owner_,
                     [this, id] { GiveMore(id); });
    QTimer::singleShot(kServeGiveUpMs, owner_, [this, id] { serving_.erase(id); });
    GiveMore(id);
  }

  void GiveMore(uint64_t id) {
    const auto found = serving_.find(id);
    if (found == serving_.end()) return;
    Serve& serve = found->second;
    while (serve.written < serve.data.size()) {
      const ssize_t put = ::write(serve.pipe->fd(), serve.data.constData() + serve.written,
                                  static_cast<size_t>(serve.data.size() - serve.written));
      if (put > 0) {
        serve.written += put;
      } else if (put < 0 && errno == EINTR) {
        continue;
      } else if (put < 0 && errno == EAGAIN) {
        return;  // the notifier says when the reader has taken some
      } else {
        break;  // the reader went away
      }
    }
    serving_.erase(found);
  }

  void Dispatch() {
    if (broken_) return;
    while (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) return Broken();
    }
    // The descriptor is readable, so this does not wait.
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
      return Broken();
    }
    Flush();
  }

  void Flush() {
    if (broken_) return;
    if (wl_display_flush(display_) >= 0) {
      flush_notifier_->setEnabled(false);
    } else if (errno == EAGAIN) {
      flush_notifier_->setEnabled(true);  // the rest when the compositor has taken some
    } else {
      Broken();
    }
  }

  // The compositor went away or ended the connection: reads go elsewhere from now on.
  void Broken() {
    broken_ = true;
    notifier_->setEnabled(false);
    flush_notifier_->setEnabled(false);
    serving_.clear();
    if (done_) Finish(GaveUp());
  }

  void Announce() {
    QMetaObject::invokeMethod(owner_, &WaylandClipboard::changed, Qt::QueuedConnection);
  }

  void DropOffer(wl_proxy* offer) {
    if (offer == nullptr) return;
    offers_.erase(offer);
    Destroy(offer, kOfferDestroy);
  }

  // --- events ---------------------------------------------------------------------------------

  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t) {
    auto* self = static_cast<Impl*>(data);
    if (std::string_view(interface) == wl_seat_interface.name) {
      if (self->seat_ == nullptr) {
        self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      }
      return;
    }
    for (const Protocol& protocol : kProtocols) {
      if (std::string_view(interface) != protocol.manager->name) continue;
      // Preferring the first protocol: the other is put aside when it comes.
      if (self->protocol_ != nullptr && self->protocol_ <= &protocol) return;
      if (self->manager_ != nullptr) Destroy(self->manager_, kManagerDestroy);
      // Version 1 of either is all this needs; later ones add only the primary selection.
      self->manager_ = static_cast<wl_proxy*>(wl_registry_bind(registry, name, protocol.manager, 1));
      self->protocol_ = &protocol;
    }
  }

  static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

  static void OnGlobalsKnown(void* data, wl_callback* callback, uint32_t) {
    auto* self = static_cast<Impl*>(data);
    wl_callback_destroy(callback);
    self->globals_known_ = nullptr;
    if (self->manager_ == nullptr || self->seat_ == nullptr) return;
    self->device_ = static_cast<wl_proxy*>(wl_proxy_marshal_flags(
        self->manager_, kManagerGetDataDevice, self->protocol_->device,
        wl_proxy_get_version(self->manager_), 0, nullptr, self->seat_));
    if (self->device_ == nullptr) return;
    AddListener(self->device_, kDeviceListener, self);
    self->Announce();
  }

  static void OnDataOffer(void* data, wl_proxy*, wl_proxy* offer) {
    auto* self = static_cast<Impl*>(data);
    self->offers_[offer];
    AddListener(offer, kOfferListener, self);
  }

  static void OnOfferType(void* data, wl_proxy* offer, const char* mime_type) {
    auto* self = static_cast<Impl*>(data);
    if (auto it = self->offers_.find(offer); it != self->offers_.end()) {
      it->second.emplace_back(mime_type);
    }
  }

  static void OnSelection(void* data, wl_proxy*, wl_proxy* offer) {
    auto* self = static_cast<Impl*>(data);
    if (self->selection_ != offer) self->DropOffer(self->selection_);
    self->selection_ = offer;
    ++self->selections_seen_;
    self->Announce();
  }

  static void OnPrimarySelection(void* data, wl_proxy*, wl_proxy* offer) {
    static_cast<Impl*>(data)->DropOffer(offer);  // not watched
  }

  static void OnFinished(void* data, wl_proxy*) {
    auto* self = static_cast<Impl*>(data);
    self->DropOffer(self->selection_);
    self->selection_ = nullptr;
    Destroy(self->device_, kDeviceDestroy);
    self->device_ = nullptr;
  }

  static void OnSend(void* data, wl_proxy* source, const char* mime_type, int32_t fd) {
    static_cast<Impl*>(data)->StartServing(source, mime_type, fd);
  }

  static void OnCancelled(void* data, wl_proxy* source) {
    auto* self = static_cast<Impl*>(data);
    // Another program's selection replaced it.
    if (self->own_source_ == source) self->own_source_ = nullptr;
    self->sources_.erase(source);
    Destroy(source, kSourceDestroy);
  }

  static constexpr wl_registry_listener kRegistryListener = {&OnGlobal, &OnGlobalRemove};
  static constexpr wl_callback_listener kGlobalsKnownListener = {&OnGlobalsKnown};
  static constexpr DeviceListener kDeviceListener = {&OnDataOffer, &OnSelection, &OnFinished,
                                                     &OnPrimarySelection};
  static constexpr OfferListener kOfferListener = {&OnOfferType};
  static constexpr SourceListener kSourceListener = {&OnSend, &OnCancelled};

  WaylandClipboard* owner_;
  wl_display* display_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QSocketNotifier> flush_notifier_;
  bool broken_ = false;
  wl_registry* registry_ = nullptr;
  wl_callback* globals_known_ = nullptr;
  wl_seat* seat_ = nullptr;
  const Protocol* protocol_ = nullptr;
  wl_proxy* manager_ = nullptr;
  wl_proxy* device_ = nullptr;
  // Offers the compositor introduced, with their MIME types, until destroyed.
  std::map<wl_proxy*, std::vector<QByteArray>> offers_;
  wl_proxy* selection_ = nullptr;
  // Our own selections, with what each offers, until the compositor cancels them.
  std::map<wl_proxy*, std::vector<Offer>> sources_;
  // The last one placed, until cancelled: once the compositor has announced a selection after
  // it, that selection is ours (the compositor cancels it before announcing another program's).
  wl_proxy* own_source_ = nullptr;
  uint64_t own_source_set_at_ = 0;
  uint64_t selections_seen_ = 0;
  std::map<uint64_t, Serve> serving_;
  uint64_t next_serve_ = 0;

  // The read under way.
  std::function<void(const ClipboardRead&)> done_;
  QTimer give_up_;          // silence
  QTimer give_up_sending_;  // the whole read
  QByteArray text_type_;
  bool other_formats_ = false;
  std::list<Transfer> reading_;  // the text first
  std::vector<char> buffer_;
};

WaylandClipboard* WaylandClipboard::Connect(const char* display, QObject* parent) {
  wl_display* connection = wl_display_connect(display);
  if (connection == nullptr) return nullptr;
  // A reader that closes its end before taking all of a paste must not end the program.
  struct sigaction action {};
  if (::sigaction(SIGPIPE, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) {
    std::signal(SIGPIPE, SIG_IGN);
  }
  auto* clipboard = new WaylandClipboard(parent, nullptr);
  clipboard->impl_ = std::make_unique<Impl>(clipboard, connection);
  return clipboard;
}

#else

class WaylandClipboard::Impl {
 public:
  bool ready() const { return false; }
  QByteArray protocol() const { return {}; }
  void Read(std::function<void(const ClipboardRead&)> done) {
    ClipboardRead read;
    read.result = ClipboardRead::Result::kFailed;
    done(read);
  }
  void Write(const std::vector<Offer>&) { throw Error("Cannot open clipboard"); }
};

WaylandClipboard* WaylandClipboard::Connect(const char*, QObject*) { return nullptr; }

#endif

WaylandClipboard::WaylandClipboard(QObject* parent, std::unique_ptr<Impl> impl)
    : QObject(parent), impl_(std::move(impl)) {}

WaylandClipboard::~WaylandClipboard() = default;

bool WaylandClipboard::ready() const { return impl_->ready(); }

QByteArray WaylandClipboard::protocol() const { return impl_->protocol(); }

void WaylandClipboard::read(std::function<void(const ClipboardRead&)> done) {
  impl_->Read(std::move(done));
}

void WaylandClipboard::write(const std::vector<Offer>& offers) { impl_->Write(offers); }

}  // namespace zolvik::ui
