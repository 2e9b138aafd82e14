#include "ui/platform/x11_clipboard_reader.h"

#if defined(ZOLVIK_HAVE_XCB)
#include <xcb/xcb.h>

#include "ui/platform/xcb_reply.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QMimeData>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#endif

namespace zolvik::ui {

#if defined(ZOLVIK_HAVE_XCB)

namespace {

constexpr int kGiveUpMs = 1000;

// The atoms the reader names itself, interned once.
enum AtomName {
  kClipboard, kTargets, kUtf8String, kTextPlainUtf8, kTextPlain, kIncr, kHint,
  // the text's other forms and the bookkeeping targets every owner may offer
  kText, kCompoundText, kTimestamp, kMultiple, kSaveTargets, kDelete, kInsertSelection,
  kInsertProperty,
  // where the answers are put on our window
  kTargetsProperty, kHintProperty, kTextProperty,
  kAtomCount,
};

constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "CLIPBOARD", "TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "INCR",
    "x-kde-passwordManagerHint", "TEXT", "COMPOUND_TEXT", "TIMESTAMP", "MULTIPLE",
    "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY", "ZOLVIK_TARGETS",
    "ZOLVIK_PASSWORD_HINT", "ZOLVIK_TEXT",
};

// Forms of the text itself and the targets that describe the selection rather than hold data.
bool IsTextOrBookkeeping(const QByteArray& name) {
  static const char* const kNames[] = {
      "UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "TARGETS", "TIMESTAMP", "MULTIPLE",
      "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY",
      "x-kde-passwordManagerHint"};
  for (const char* known : kNames) {
    if (name == known) return true;
  }
  return name.startsWith("text/plain");
}

}  // namespace

class X11ClipboardReader::Impl : public QAbstractNativeEventFilter {
 public:
  Impl(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {
    InternAtoms(connection_, kAtomNames.data(), kAtomCount, atoms_.data());
    for (int i = 0; i < kAtomCount; ++i) {
      if (atoms_[i] != XCB_ATOM_NONE) names_.insert(atoms_[i], kAtomNames[i]);
    }
    names_.insert(XCB_ATOM_STRING, "STRING");
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { GiveUp(); });
  }

  ~Impl() override {
    if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(connection_, window_);
  }

  bool ok() const {
    for (xcb_atom_t atom : atoms_) {
      if (atom == XCB_ATOM_NONE) return false;
    }
    return true;
  }

  void Read(std::function<void(const ClipboardRead&)> done) {
    if (done_) GiveUp();
    done_ = std::move(done);
    // Our own text is at hand; asking the server would only have it ask us.
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->ownsClipboard()) {
      const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
      ClipboardRead read;
      if (data != nullptr && data->hasText()) {
        read.result = ClipboardRead::Result::kText;
        read.text = data->text();
      }
      Finish(read);
      return;
    }
    targets_ = {};
    hint_ = {};
    text_ = {};
    text_target_ = atoms_[kUtf8String];
    tried_text_targets_.clear();
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // All three at once: the owner answers them one after the other, with no wait between.
    Convert(atoms_[kTargets], atoms_[kTargetsProperty]);
    Convert(atoms_[kHint], atoms_[kHintProperty]);
    Convert(text_target_, atoms_[kTextProperty]);
    tried_text_targets_.push_back(text_target_);
    xcb_flush(connection_);
    timer_.start(kGiveUpMs);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (window_ == XCB_WINDOW_NONE || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    try {
      switch (event->response_type & 0x7f) {
        case XCB_SELECTION_NOTIFY: {
          const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
          if (notify->requestor != window_) return false;
          OnSelectionNotify(*notify);
          return true;
        }
        case XCB_PROPERTY_NOTIFY: {
          const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
          if (notify->window != window_) return false;
          if (notify->state == XCB_PROPERTY_NEW_VALUE) OnNewValue(notify->atom);
          return true;
        }
        default:
          return false;
      }
    } catch (const std::exception&) {
      // Out of memory for a huge text: that one read fails, the program goes on.
      ClipboardRead read;
      read.result = ClipboardRead::Result::kFailed;
      Finish(read);
      return true;
    }
  }

 private:
  // One answer of the owner: its data, possibly in INCR chunks.
  struct Answer {
    bool notified = false;  // the owner said it answered
    bool done = false;
    bool refused = false;
    bool chunked = false;
    // The property asked of the server (and deleted there), its reply not taken yet.
    std::optional<xcb_get_property_cookie_t> asked;
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray data;
  };

  void Convert(xcb_atom_t target, xcb_atom_t property) {
    xcb_convert_selection(connection_, window_, atoms_[kClipboard], target, property,
                          XCB_CURRENT_TIME);
  }

  Answer* AnswerFor(xcb_atom_t property) {
    if (property == atoms_[kTargetsProperty]) return &targets_;
    if (property == atoms_[kHintProperty]) return &hint_;
    if (property == atoms_[kTextProperty]) return &text_;
    return nullptr;
  }

  xcb_get_property_cookie_t AskProperty(xcb_atom_t property) {
    return xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            0x1fffffff);
  }

  void OnSelectionNotify(const xcb_selection_notify_event_t& notify) {
    Answer* answer = nullptr;
    if (notify.target == atoms_[kTargets]) answer = &targets_;
    if (notify.target == atoms_[kHint]) answer = &hint_;
    if (notify.target == text_target_) answer = &text_;
    if (answer == nullptr || answer->notified) return;
    answer->notified = true;
    if (notify.property == XCB_ATOM_NONE) {
      answer->done = answer->refused = true;
    } else {
      // Only asked for now: the server answers at once, and the replies of all three are taken
      // together once the owner has answered them all, one wait instead of three. Asking also
      // deletes the property, which an owner sending the text in chunks waits for.
      answer->asked = AskProperty(notify.property);
      xcb_flush(connection_);
    }
    Continue();
  }

  // Takes the reply asked for `answer`; the data, or the news that chunks will follow.
  void TakeAsked(Answer& answer) {
    if (!answer.asked) return;
    auto reply = TakeReply(xcb_get_property_reply(connection_, *answer.asked, nullptr));
    answer.asked.reset();
    if (!reply) {
      answer.done = answer.refused = true;
    } else if (reply->type == atoms_[kIncr]) {
      answer.chunked = true;  // the chunks follow as new values of the property
    } else {
      answer.type = reply->type;
      Append(answer, *reply);
      answer.done = true;
    }
  }

  void DiscardAsked(Answer& answer) {
    if (answer.asked) xcb_discard_reply(connection_, answer.asked->sequence);
    answer.asked.reset();
  }

  void OnNewValue(xcb_atom_t property) {
    Answer* answer = AnswerFor(property);
    if (answer == nullptr) return;
    // A first chunk comes only after the asked property was deleted, so that reply is in.
    TakeAsked(*answer);
    if (!answer->chunked || answer->done) return;
    auto reply = TakeReply(
        xcb_get_property_reply(connection_, AskProperty(property), nullptr));
    if (!reply) return;
    if (xcb_get_property_value_length(reply.get()) == 0) {
      answer->done = true;  // the empty chunk ends the text
      Continue();
      return;
    }
    answer->type = reply->type;
    Append(*answer, *reply);
  }

  static void Append(Answer& answer, const xcb_get_property_reply_t& reply) {
    auto* mutable_reply = const_cast<xcb_get_property_reply_t*>(&reply);
    // The length is in bytes, whatever the format.
    answer.data.append(static_cast<const char*>(xcb_get_property_value(mutable_reply)),
                       xcb_get_property_value_length(mutable_reply));
  }

  std::vector<xcb_atom_t> TargetAtoms() const {
    std::vector<xcb_atom_t> atoms(static_cast<size_t>(targets_.data.size()) / sizeof(xcb_atom_t));
    std::memcpy(atoms.data(), targets_.data.constData(), atoms.size() * sizeof(xcb_atom_t));
    return atoms;
  }

  // The names of the offered targets; names not seen before are asked of the server together.
  std::vector<QByteArray> TargetNames(const std::vector<xcb_atom_t>& atoms) {
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
    for (xcb_atom_t atom : atoms) {
      if (!names_.contains(atom)) asked.emplace_back(atom, xcb_get_atom_name(connection_, atom));
    }
    for (const auto& [atom, cookie] : asked) {
      auto reply = TakeReply(xcb_get_atom_name_reply(connection_, cookie, nullptr));
      names_.insert(atom, reply ? QByteArray(xcb_get_atom_name_name(reply.get()),
                                             xcb_get_atom_name_name_length(reply.get()))
                                : QByteArray("?"));
    }
    std::vector<QByteArray> names;
    for (xcb_atom_t atom : atoms) names.push_back(names_.value(atom));
    return names;
  }

  // Acts once the three answers are in: asks for another form of the text when the owner
  // refused UTF-8, or ends the read.
  void Continue() {
    if (!targets_.notified || !hint_.notified || !text_.notified) return;
    for (Answer* answer : {&targets_, &hint_, &text_}) TakeAsked(*answer);
    if (!targets_.done || !hint_.done || !text_.done) return;
    ClipboardRead read;
    if (!hint_.refused && hint_.data.trimmed() == "secret") {
      read.result = ClipboardRead::Result::kSecret;
      Finish(read);
      return;
    }
    const std::vector<xcb_atom_t> offered = targets_.refused ? std::vector<xcb_atom_t>()
                                                             : TargetAtoms();
    if (text_.refused) {
      for (xcb_atom_t form : {atoms_[kTextPlainUtf8], xcb_atom_t{XCB_ATOM_STRING},
                              atoms_[kTextPlain]}) {
        const bool tried = std::find(tried_text_targets_.begin(), tried_text_targets_.end(),
                                     form) != tried_text_targets_.end();
        if (!tried && std::find(offered.begin(), offered.end(), form) != offered.end()) {
          text_ = {};
          text_target_ = form;
          tried_text_targets_.push_back(form);
          Convert(form, atoms_[kTextProperty]);
          xcb_flush(connection_);
          return;
        }
      }
      Finish(read);  // no text
      return;
    }
    read.result = ClipboardRead::Result::kText;
    read.text = text_target_ == XCB_ATOM_STRING ? QString::fromLatin1(text_.data)
                                                : QString::fromUtf8(text_.data);
    // An owner that will not list its formats may hold more than the text.
    read.other_formats = targets_.refused;
    for (const QByteArray& name : TargetNames(offered)) {
      if (!IsTextOrBookkeeping(name)) read.other_formats = true;
    }
    Finish(read);
  }

  void GiveUp() {
    ClipboardRead read;
    read.result = ClipboardRead::Result::kGaveUp;
    Finish(read);
  }

  void Finish(const ClipboardRead& read) {
    timer_.stop();
    for (Answer* answer : {&targets_, &hint_, &text_}) DiscardAsked(*answer);
    if (window_ != XCB_WINDOW_NONE) {
      // A late answer then goes to a window that is no more, and the owner's send fails.
      xcb_destroy_window(connection_, window_);
      xcb_flush(connection_);
      window_ = XCB_WINDOW_NONE;
    }
    auto done = std::move(done_);
    done_ = nullptr;
    // Not from inside the event filter: the caller may open a box and run an event loop.
    if (done) {
      QMetaObject::invokeMethod(
          &timer_, [done = std::move(done), read] { done(read); }, Qt::QueuedConnection);
    }
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::array<xcb_atom_t, kAtomCount> atoms_{};
  QHash<xcb_atom_t, QByteArray> names_;  // atoms are never freed, so their names are kept
  QTimer timer_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  std::function<void(const ClipboardRead&)> done_;
  Answer targets_, hint_, text_;
  xcb_atom_t text_target_ = XCB_ATOM_NONE;
  std::vector<xcb_atom_t> tried_text_targets_;
};

X11ClipboardReader* X11ClipboardReader::Create(QObject* parent) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                 : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
  xcb_connection_t* connection = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (screens.rem == 0) return nullptr;
  auto impl = std::make_unique<Impl>(connection, screens.data->root);
  if (!impl->ok()) return nullptr;
  qGuiApp->installNativeEventFilter(impl.get());
  return new X11ClipboardReader(parent, std::move(impl));
}

X11ClipboardReader::~X11ClipboardReader() {
  if (qGuiApp != nullptr) qGuiApp->removeNativeEventFilter(impl_.get());
}

void X11ClipboardReader::read(std::function<void(const ClipboardRead&)> done) {
  impl_->Read(std::move(done));
}

#else

class X11ClipboardReader::Impl {};

X11ClipboardReader* X11ClipboardReader::Create(QObject*) { return nullptr; }

X11ClipboardReader::~X11ClipboardReader() = default;

void X11ClipboardReader::read(std::function<void(const ClipboardRead&)>) {}

#endif

X11ClipboardReader::X11ClipboardReader(QObject* parent, std::unique_ptr<Impl> impl)
    : QObject(parent), impl_(std::move(impl)) {}

}  // namespace zolvik::ui
