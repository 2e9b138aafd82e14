// The system clipboard through Qt: plain text in the CLIPBOARD selection, the marks password
// managers put on secret data, and the change notification. On X11 the reads go around Qt, which
// would block the event loop for seconds on an owner that does not answer.

#include <utility>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include "core/errors.h"
#include "ui/platform/qt_platform.h"
#include "ui/platform/wayland_clipboard.h"
#include "ui/platform/x11_clipboard_reader.h"
#include "ui/platform/x11_clipboard_writer.h"

#if defined(ZOLVIK_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <QtGui/qguiapplication_platform.h>
#endif

namespace zolvik::ui {

namespace {

#if defined(ZOLVIK_HAVE_XCB)
// Qt reports a change of the X11 clipboard only when the new owner's timestamp is later than the
// one Qt took when this program last wrote the clipboard itself. A program that copies with an
// older timestamp (one that copies on its own rather than on a key press, as many do) then goes
// unnoticed, and so does every later copy until the timestamps catch up. The XFixes event that
// Qt receives for every new owner is certain, so it is watched here as well. The program's own
// writes are reported too; the watcher finds nothing new in them.
class XFixesClipboardWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  // Null when not on X11 or the server has no XFixes.
  static XFixesClipboardWatch* Install(Platform* platform) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    xcb_connection_t* connection = x11->connection();
    static const char kXFixes[] = "XFIXES";
    static const char kClipboard[] = "CLIPBOARD";
    const xcb_query_extension_cookie_t extension_cookie =
        xcb_query_extension(connection, sizeof kXFixes - 1, kXFixes);
    const xcb_intern_atom_cookie_t atom_cookie =
        xcb_intern_atom(connection, 0, sizeof kClipboard - 1, kClipboard);
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> extension(
        xcb_query_extension_reply(connection, extension_cookie, nullptr), &std::free);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atom_cookie, nullptr), &std::free);
    if (!extension || !extension->present || !atom) return nullptr;
    auto* watch = new XFixesClipboardWatch(platform, extension->first_event, atom->atom);
    qGuiApp->installNativeEventFilter(watch);
    return watch;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const SelectionNotify*>(message);
    // The extension's first event is its selection notify; the top bit marks sent events.
    if ((event->response_type & 0x7f) == first_event_ && event->selection == clipboard_atom_) {
      // Not from inside Qt's event handling: the notification goes out from the event loop.
      QMetaObject::invokeMethod(platform_, &Platform::clipboardChanged, Qt::QueuedConnection);
    }
    return false;  // Qt handles the event as usual
  }

 private:
  // XFixesSelectionNotify as the protocol defines it.
  struct SelectionNotify {
    uint8_t response_type;
    uint8_t subtype;
    uint16_t sequence;
    uint32_t window;
    uint32_t owner;
    uint32_t selection;
    uint32_t timestamp;
    uint32_t selection_timestamp;
  };

  XFixesClipboardWatch(Platform* platform, uint8_t first_event, xcb_atom_t clipboard_atom)
      : QObject(platform),
        platform_(platform),
        first_event_(first_event),
        clipboard_atom_(clipboard_atom) {}

  Platform* platform_;
  uint8_t first_event_;
  xcb_atom_t clipboard_atom_;
};
#endif

const char kCannotOpenClipboard[] = "Cannot open clipboard";

// Null when there is no application or no clipboard to talk to.
QClipboard* SystemClipboard() {
  if (QGuiApplication::instance() == nullptr) return nullptr;
  return QGuiApplication::clipboard();
}

// Qt names a Windows clipboard format it has no MIME type for as
// application/x-qt-windows-mime;value="<format name>".
bool HasWindowsFormat(const QStringList& formats, const QString& name) {
  const QString wrapped = QStringLiteral("value=\"%1\"").arg(name);
  for (const QString& f : formats) {
    if (f == name || f.endsWith(wrapped)) return true;
  }
  return false;
}

// Marked by a password manager as not to be watched.
bool IsSecret(const QMimeData& data) {
  const QStringList formats = data.formats();
  // X11: the hint password managers set beside the text.
  static const QString kHint = QStringLiteral("x-kde-passwordManagerHint");
  if (formats.contains(kHint) && data.data(kHint).trimmed() == QByteArrayLiteral("secret")) {
    return true;
  }
  // Windows: the two formats that ask clipboard viewers and history tools to look away.
  return HasWindowsFormat(formats, QStringLiteral("ExcludeClipboardContentFromMonitorProcessing")) ||
         HasWindowsFormat(formats, QStringLiteral("Clipboard Viewer Ignore"));
}

}  // namespace

bool QtPlatform::UseWaylandClipboard() const {
  return wayland_clipboard_ != nullptr && wayland_clipboard_->ready();
}

void QtPlatform::readClipboard(std::function<void(const ClipboardRead&)> done) {
  if (UseWaylandClipboard()) {
    wayland_clipboard_->read(std::move(done));
    return;
  }
  if (clipboard_reader_ != nullptr) {
    clipboard_reader_->read(std::move(done));
    return;
  }
  // Elsewhere Qt reads it; the headless platforms keep a clipboard of their own, and Windows
  // answers for the owner.
  ClipboardRead read;
  QClipboard* clipboard = SystemClipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
  if (data == nullptr) {
    // Qt reports an owner that cannot be reached (or a clipboard it could not open) as missing
    // data rather than as an error; that is the one failure it lets us see.
    if (clipboard != nullptr) read.result = ClipboardRead::Result::kFailed;
  } else if (IsSecret(*data)) {
    read.result = ClipboardRead::Result::kSecret;
  } else if (data->hasText()) {
    read.result = ClipboardRead::Result::kText;
    read.text = data->text();
    for (const QString& format : data->formats()) {
      if (!format.startsWith(QLatin1String("text/plain"))) read.other_formats = true;
    }
  }
  done(read);
}

void QtPlatform::WriteWaylandClipboard(const QString& eight_bit, const QString& unicode) {
  // The forms native Wayland programs and XWayland's bridge ask for, as other programs offer
  // them: the 8-bit ones in Latin-1, the others in UTF-8.
  const QByteArray utf8 = unicode.toUtf8();
  const QByteArray latin1 = eight_bit.toLatin1();
  wayland_clipboard_->write({{"text/plain;charset=utf-8", utf8},
                             {"text/plain", utf8},
                             {"UTF8_STRING", utf8},
                             {"STRING", latin1},
                             {"TEXT", latin1}});
}

void QtPlatform::setClipboardText(const QString& text) {
  if (UseWaylandClipboard()) {
    WriteWaylandClipboard(text, text);
    return;
  }
  // On X11 our own owner holds it, as it holds the watcher's texts: Qt, owning the clipboard at
  // the end, would hold up the exit for up to 5 s waiting for a clipboard manager to take it.
  if (clipboard_writer_ != nullptr) {
    const X11ClipboardWriter::Result result = clipboard_writer_->write(text, text);
    if (result == X11ClipboardWriter::Result::kFailed) throw Error(kCannotOpenClipboard);
    if (result == X11ClipboardWriter::Result::kOwned) return;
  }
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) throw Error(kCannotOpenClipboard);
  clipboard->setText(text, QClipboard::Clipboard);
}

void QtPlatform::setClipboardTexts(const QString& eight_bit, const QString& unicode) {
  if (UseWaylandClipboard()) {
    WriteWaylandClipboard(eight_bit, unicode);
    return;
  }
  if (clipboard_writer_ == nullptr) {
    // Qt makes every text format of one text.
    setClipboardText(unicode);
    return;
  }
  if (clipboard_writer_->write(eight_bit, unicode) == X11ClipboardWriter::Result::kFailed) {
    throw Error(kCannotOpenClipboard);
  }
}

bool QtPlatform::clipboardNotifies() const {
  // The X11 backend learns of changes through XFixes and the Windows one through a clipboard
  // listener; the headless backends keep a clipboard of their own that nobody else changes.
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
         wayland_clipboard_ != nullptr;
}

void QtPlatform::startClipboardNotifications() {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return;
  connect(clipboard, &QClipboard::dataChanged, this, &Platform::clipboardChanged);
#if defined(ZOLVIK_HAVE_XCB)
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    XFixesClipboardWatch::Install(this);
    clipboard_reader_ = X11ClipboardReader::Create(this);
    clipboard_writer_ = X11ClipboardWriter::Create(this);
  }
#endif
  // Windows on XWayland see the clipboard only as the compositor passes it on to X11, which some
  // compositors do only while one of the program's windows has the focus: a data-control
  // protocol gives the clipboard itself, whatever has the focus.
  const QString platform = QGuiApplication::platformName();
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      (platform == QLatin1String("xcb") || platform == QLatin1String("wayland"))) {
    wayland_clipboard_ = WaylandClipboard::Connect(nullptr, this);
    if (wayland_clipboard_ != nullptr) {
      connect(wayland_clipboard_, &WaylandClipboard::changed, this, &Platform::clipboardChanged);
    }
  }
}

}  // namespace zolvik::ui
