// The system clipboard through Qt: plain text in the CLIPBOARD selection, the marks password
// managers put on secret data, and the change notification.

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include "core/errors.h"
#include "ui/platform/qt_platform.h"

namespace zolvik::ui {

namespace {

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

}  // namespace

bool QtPlatform::clipboardHasText() {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return false;
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  return data != nullptr && data->hasText();
}

bool QtPlatform::clipboardTextIsSecret() {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return false;
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  if (data == nullptr) return false;
  const QStringList formats = data->formats();
  // X11: the hint password managers set beside the text.
  static const QString kHint = QStringLiteral("x-kde-passwordManagerHint");
  if (formats.contains(kHint) && data->data(kHint).trimmed() == QByteArrayLiteral("secret")) {
    return true;
  }
  // Windows: the two formats that ask clipboard viewers and history tools to look away.
  return HasWindowsFormat(formats, QStringLiteral("ExcludeClipboardContentFromMonitorProcessing")) ||
         HasWindowsFormat(formats, QStringLiteral("Clipboard Viewer Ignore"));
}

QString QtPlatform::clipboardText() {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) throw Error(kCannotOpenClipboard);
  // Qt reports an owner that cannot be reached (or a clipboard it could not open) as missing
  // data rather than as an error; that is the one failure it lets us see.
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  if (data == nullptr) throw Error(kCannotOpenClipboard);
  return data->text();
}

void QtPlatform::setClipboardText(const QString& text) {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) throw Error(kCannotOpenClipboard);
  clipboard->setText(text, QClipboard::Clipboard);
}

bool QtPlatform::clipboardNotifies() const {
  // The X11 backend learns of changes through XFixes and the Windows one through a clipboard
  // listener; the headless backends keep a clipboard of their own that nobody else changes.
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}

void QtPlatform::startClipboardNotifications() {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return;
  connect(clipboard, &QClipboard::dataChanged, this, &Platform::clipboardChanged);
}

}  // namespace zolvik::ui
