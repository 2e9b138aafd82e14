// The real platform layer: screen, window bounds and styles, minimise, boxes, the file dialog,
// the shell and fonts. The clipboard is in qt_clipboard.cpp, the session end in qt_session.cpp.

#include "ui/platform/qt_platform.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QWidget>

#include "ui/maker_info.h"
#include "ui/platform/guard.h"
#include "ui/platform/qt_frame_extents.h"

namespace zolvik::ui {

namespace {

constexpr Qt::WindowFlags kStyleFlags =
    Qt::Window | Qt::Tool | Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint |
    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
    Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

// `type` is the window's own kind, Qt::Window or Qt::Dialog; a dialog stays a dialog.
Qt::WindowFlags FlagsFor(BorderStyle style, Qt::WindowType type) {
  switch (style) {
    case BorderStyle::kSizeableToolWindow:
    case BorderStyle::kToolWindow:
      // Not a Qt::Tool window, so the main window keeps its taskbar entry; only a close button.
      return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    case BorderStyle::kNone:
      return type | Qt::FramelessWindowHint;
  }
  return type;
}

QScreen* PrimaryScreen() {
  return QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

QtPlatform::QtPlatform()
    : frame_watch_([this](QWidget* window) {
        RunGuarded(*this, [&] { applyPendingBounds(window); });
      }) {
  startClipboardNotifications();
}

QtPlatform::~QtPlatform() = default;

// --- screen ----------------------------------------------------------------------------------

QRect QtPlatform::workArea() const {
  QScreen* screen = PrimaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize QtPlatform::virtualScreenSize() const {
  QScreen* screen = PrimaryScreen();
  return screen != nullptr ? screen->virtualGeometry().size() : QSize(1024, 768);
}

QPoint QtPlatform::cursorPos() const { return QCursor::pos(); }

// --- windows ---------------------------------------------------------------------------------

namespace {

bool Frameless(const QWidget* window) {
  return (window->windowFlags() & Qt::FramelessWindowHint) != 0;
}

int StyleKey(const QWidget* window) { return static_cast<int>(window->windowFlags() & kStyleFlags); }

// The frame a shown window has now, when the window manager has framed it. Before that there is
// no frame yet, and while it is framing the window Qt may measure the frame against a client area
// of the wrong size: a frame thicker than any real one is not believed.
std::optional<QMargins> MeasuredFrame(const QWidget* window) {
  if (Frameless(window)) return QMargins();
  if (!window->isVisible() || window->windowHandle() == nullptr) return std::nullopt;
  const QMargins m = window->windowHandle()->frameMargins();
  constexpr int kThickestFrame = 64;
  for (int side : {m.left(), m.top(), m.right(), m.bottom()}) {
    if (side < 0 || side > kThickestFrame) return std::nullopt;
  }
  if (m.isNull()) return std::nullopt;
  return m;
}

}  // namespace

QMargins QtPlatform::frameMargins(const QWidget* window) const {
  if (const std::optional<QMargins> now = MeasuredFrame(window)) return *now;
  // Not shown yet, or not framed yet: the frame this style had the last time a window was shown
  // with it, or the one the window manager said it would give.
  const int key = StyleKey(window);
  const auto known = known_margins_.find(key);
  if (known != known_margins_.end()) return *known;
  // A style never shown: the window manager is asked once, before the window is shown (a shown
  // window's frame is the window manager's own business).
  // One that left a request unanswered is not asked again: each wait would hold start-up up.
  if (!window->isVisible() && !asked_styles_.contains(key) && !frame_requests_unanswered_) {
    asked_styles_.insert(key);
    if (const std::optional<QMargins> told = RequestFrameExtents(const_cast<QWidget*>(window))) {
      known_margins_.insert(key, *told);
      return *told;
    }
    frame_requests_unanswered_ = true;
  }
  // Failing all that, the nearest guess is another style's frame.
  for (const QMargins& other : known_margins_) {
    if (!other.isNull()) return other;
  }
  return {};
}

void QtPlatform::rememberMargins(const QWidget* window) {
  if (Frameless(window)) return;
  if (const std::optional<QMargins> now = MeasuredFrame(window)) {
    known_margins_.insert(StyleKey(window), *now);
  }
}

QRect QtPlatform::outerBounds(const QWidget* window) const {
  const_cast<QtPlatform*>(this)->rememberMargins(window);
  // Until the window manager has framed the window, its bounds are the ones it was given: the
  // guess of its frame may change meanwhile (another style's frame becomes known), and bounds
  // read back through a changed guess would move it by the difference.
  const auto pending = pending_bounds_.find(window);
  if (pending != pending_bounds_.end() && !MeasuredFrame(window).has_value()) {
    return pending->bounds;
  }
  return window->geometry().marginsAdded(frameMargins(window));
}

namespace {

// The client area for outer bounds. A window of no size is never shown at all; like a window
// system enlarging it to the least size it allows, keep one pixel.
QRect ClientArea(const QRect& outer, const QMargins& frame) {
  QRect client = outer.marginsRemoved(frame);
  client.setWidth(std::max(1, client.width()));
  client.setHeight(std::max(1, client.height()));
  return client;
}

}  // namespace

void QtPlatform::watch(QWidget* window) {
  if (watched_windows_.contains(window)) return;
  watched_windows_.insert(window);
  window->installEventFilter(this);
  frame_watch_.watch(window);
  connect(window, &QObject::destroyed, this, [this, window] {
    pending_bounds_.remove(window);
    width_limits_.remove(window);
    watched_windows_.remove(window);
    frame_watch_.unwatch(window);
  });
}

void QtPlatform::setOuterBounds(QWidget* window, const QRect& bounds) {
  rememberMargins(window);
  const QMargins frame = frameMargins(window);
  if (MeasuredFrame(window).has_value()) {
    pending_bounds_.remove(window);
  } else {
    // Not framed yet: whatever frame the window manager said it would give or a window of this
    // style had, the one it gives is checked once it has framed the window (some answer for an
    // unmapped window with no frame at all).
    watch(window);
    PendingBounds pending;
    pending.bounds = bounds;
    pending_bounds_.insert(window, pending);
  }
  // The frame may differ from the one the limits were last turned into client widths by.
  applyWidthLimits(window);
  window->setGeometry(ClientArea(bounds, frame));
}

void QtPlatform::setWidthLimits(QWidget* window, int min_width, int max_width) {
  watch(window);
  width_limits_.insert(window, {std::max(0, min_width), std::max(0, max_width)});
  applyWidthLimits(window);
}

void QtPlatform::applyWidthLimits(QWidget* window) {
  const auto limits = width_limits_.find(window);
  if (limits == width_limits_.end()) return;
  // Qt holds the client's width; the frame adds its left and right sides.
  const QMargins frame = frameMargins(window);
  const int sides = std::max(0, frame.left() + frame.right());
  const auto [least, greatest] = *limits;
  window->setMinimumWidth(least > 0 ? std::max(0, least - sides) : 0);
  window->setMaximumWidth(greatest > 0 ? std::max(1, greatest - sides) : QWIDGETSIZE_MAX);
}

void QtPlatform::applyPendingBounds(QWidget* window) {
  if (!window->isVisible()) return;
  rememberMargins(window);
  auto pending = pending_bounds_.find(window);
  if (pending == pending_bounds_.end()) return;
  const std::optional<QMargins> frame = MeasuredFrame(window);
  if (!frame.has_value()) return;
  if (pending->framed) {
    // Past the moment, the window's place is the user's. Until then a new frame, or a request
    // of the program's made before the window was framed that the window manager carries out
    // only now (fluxbox), is put right again.
    constexpr qint64 kFrameSettlesMs = 3000;
    if (pending->since_framed.elapsed() > kFrameSettlesMs) {
      pending_bounds_.erase(pending);
      return;
    }
  } else {
    pending->framed = true;
    pending->since_framed.start();
    // Some requests are dropped or undone without a word: looked at again a few times meanwhile.
    for (const int ms : {150, 500, 1200, 2500}) {
      QTimer::singleShot(ms, window, [this, shown = QPointer<QWidget>(window)] {
        RunGuarded(*this, [&] {
          if (shown != nullptr) applyPendingBounds(shown);
        });
      });
    }
  }
  const QRect bounds = pending->bounds;
  // The frame is known now: the width limits in the client's terms, then the outer bounds the
  // window was asked for. (Not QWidget::frameGeometry(): Qt may not have taken the new frame in
  // yet.)
  applyWidthLimits(window);
  const QRect client = ClientArea(bounds, *frame);
  if (window->geometry() != client) {
    window->setGeometry(client);
  } else if (const std::optional<QRect> shown = ClientAreaOnScreen(window);
             shown.has_value() && *shown != client) {
    // Qt takes the window to be there already and would ask for nothing.
    RequestClientArea(window, client);
  }
}

bool QtPlatform::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
    if (auto* window = qobject_cast<QWidget*>(watched)) applyPendingBounds(window);
  }
  return Platform::eventFilter(watched, event);
}

namespace {

// Gives a window new flags in place. QWidget::setWindowFlags would hide the window and show it
// again; a window manager that sees the window withdrawn and mapped again at once can lose the
// map (the window then never shows) or write an old state over the new one (stay-on-top lost).
// The native window takes the flags as they are: on X11 the frame follows the window's hints
// and the stay-on-top state a message to the window manager, both while the window stays mapped.
void ApplyFlags(QWidget* window, Qt::WindowFlags flags) {
  if (window->windowFlags() == flags) return;
  QWindow* native = window->windowHandle();
  if (native == nullptr) {
    // Nothing on the screen yet: Qt applies the flags when it creates the native window.
    window->setWindowFlags(flags);
    return;
  }
  const QRect client = window->geometry();
  window->overrideWindowFlags(flags);
  native->setFlags(window->windowFlags());
  if (window->geometry() != client) window->setGeometry(client);
}

}  // namespace

void QtPlatform::setBorderStyle(QWidget* window, BorderStyle style) {
  rememberMargins(window);
  const QRect outer = outerBounds(window);
  const Qt::WindowFlags keep = window->windowFlags() & Qt::WindowStaysOnTopHint;
  const Qt::WindowType type = window->windowType() == Qt::Dialog ? Qt::Dialog : Qt::Window;
  const Qt::WindowFlags flags = FlagsFor(style, type) | keep;
  if (window->windowFlags() == flags) return;
  ApplyFlags(window, flags);
  // The outer bounds stay where they were; the client area takes what the new frame leaves.
  setOuterBounds(window, outer);
}

void QtPlatform::setStayOnTop(QWidget* window, bool on) {
  rememberMargins(window);
  window_state_.cancelWhenMapped(window);
  Qt::WindowFlags flags = window->windowFlags();
  if (on && !window->isVisible() &&
      window_state_.whenMapped(window, [this, shown = QPointer<QWidget>(window)] {
        RunGuarded(*this, [&] {
          if (shown != nullptr && shown->isVisible()) setStayOnTop(shown, true);
        });
      })) {
    // A window shown with the state already set is mapped as a normal one and asked once the
    // window manager manages it: some (icewm) turn a state found at the map into a lasting layer
    // that no later request to drop it lowers.
    flags.setFlag(Qt::WindowStaysOnTopHint, false);
    ApplyFlags(window, flags);
    window_state_.dropStayOnTopBeforeShow(window);
    return;
  }
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  ApplyFlags(window, flags);
  if (window->isVisible()) {
    // Asked again even when Qt's flag already says so: the window may have lost the state.
    window_state_.requestStayOnTop(window, on);
  } else if (!on) {
    window_state_.dropStayOnTopBeforeShow(window);
  }
}

bool QtPlatform::isStayOnTop(const QWidget* window) const {
  if (window_state_.waitsForMap(window)) return true;  // asked for as soon as it is mapped
  const bool asked = (window->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
  return window_state_.staysOnTop(window).value_or(asked);
}

void QtPlatform::minimizeApplication() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = window->windowType();
    // Menus and tool tips are not windows of their own on the taskbar.
    if (!window->isVisible() || type == Qt::Popup || type == Qt::ToolTip) continue;
    window->showMinimized();
  }
}

// --- boxes and dialogs -----------------------------------------------------------------------

namespace {

// The program's windows may stay on top (the splash, the "lite" and "line" modes): a box must not
// open underneath them, where nobody sees the question it waits for.
int RunBox(QMessageBox& box) {
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return box.exec();
}

}  // namespace

void QtPlatform::showWarning(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
  RunBox(box);
}

void QtPlatform::showError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
                  QMessageBox::Ok);
  RunBox(box);
}

bool QtPlatform::confirm(const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Ok);
  return RunBox(box) == QMessageBox::Ok;
}

QString QtPlatform::chooseFileToOpen(QWidget* parent, const QString& filter,
                                     const QString& default_suffix) {
  // "Description|*.ext|Other|*.x" becomes Qt's "Description (*.ext);;Other (*.x)".
  QStringList qt_filters;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    qt_filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(qt_filters);
  dialog.setDefaultSuffix(default_suffix);
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

// --- shell and fonts -------------------------------------------------------------------------

void QtPlatform::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

bool QtPlatform::registerFont(const QString& path) {
  return QFontDatabase::addApplicationFont(path) >= 0;
}

}  // namespace zolvik::ui
