// The clipboard watcher: whatever text the user copies in any program is normalised, shown in the
// edit of the current mode and direction, and looked up.
//
// A tick runs when the platform reports a clipboard change, once at start-up (text that is already
// on the clipboard is taken at once) and again shortly after a failed tick. Only a platform that
// reports no changes is polled, and slowly: polling costs a core and every read can block the
// interface for as long as an unresponsive clipboard owner takes to time out.

#include <exception>
#include <optional>
#include <string>

#include <QString>
#include <QTimer>

#include "core/letter_folding.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/platform/guard.h"
#include "ui/platform/platform.h"
#include "ui/text_boundary.h"

namespace zolvik::ui {

namespace {

constexpr int kRetryAfterFailureMs = 100;
constexpr int kFallbackPollMs = 250;

// Sets a flag for the lifetime of the scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TfMain::Timer1Timer() {
  // A lookup or a box may spin the event loop; a tick that arrives meanwhile runs afterwards.
  if (clipboard_tick_running_) {
    clipboard_tick_pending_ = true;
    return;
  }
  FlagScope running(clipboard_tick_running_);

  if (!platform_.clipboardHasText()) return;

  std::string normalized;
  std::exception_ptr error;
  try {
    // A password manager's secret is not ours to read, show or rewrite.
    if (platform_.clipboardTextIsSecret()) return;
    const QString text = platform_.clipboardText();
    // Serbian Cyrillic is looked up in Latin; a text with any other character the code page
    // lacks has no stored form to look up, and question marks in its place would find nonsense.
    const std::optional<std::string> latin = ToStoredLatin(text);
    if (!latin) return;
    normalized = NormalizeClipboardText(*latin);
    // Writing back the text the clipboard already holds would drop the other formats its owner
    // placed with it (formatting, tables) and announce a change of our own. A text with
    // characters Windows-1250 cannot hold, Cyrillic included, is left alone too: its 8-bit form
    // would destroy them.
    const std::optional<std::string> held = ToStoredExact(text);
    if (held && *held != normalized) {
      FlagScope writing(clipboard_writing_);
      platform_.setClipboardText(FromStored(normalized));
    }
  } catch (...) {
    error = std::current_exception();
  }

  // Also after a failed read or write: the text (empty when the read failed) is acted on like any
  // other, and the error is shown afterwards.
  if (normalized != LastClipboardText) {
    LastClipboardText = normalized;
    if (TranslateDirection == "E>S" || DictMode == "mode1") Edit1->setText8(normalized);
    if (TranslateDirection == "S>E" && DictMode == "mode2") Edit2->setText8(normalized);
    if (DictMode == "line") Edit3->setText8(normalized);
    TranslateWord(normalized, TranslateDirection);
  }
  if (error) std::rethrow_exception(error);
}

void TfMain::StartClipboardWatcher() {
  if (clipboard_watcher_started_) return;
  clipboard_watcher_started_ = true;
  if (Timer1 == nullptr) Timer1 = new QTimer(this);
  connect(Timer1, &QTimer::timeout, this, [this] { RunClipboardTick(); });

  if (platform_.clipboardNotifies()) {
    connect(&platform_, &Platform::clipboardChanged, this, [this] {
      if (!clipboard_writing_) RequestClipboardTick();
    });
    Timer1->setSingleShot(true);
    Timer1->start(0);  // the text already on the clipboard
  } else {
    Timer1->setSingleShot(false);
    Timer1->start(kFallbackPollMs);
    QTimer::singleShot(0, this, [this] { RunClipboardTick(); });
  }
}

void TfMain::RequestClipboardTick() {
  if (clipboard_tick_running_) {
    clipboard_tick_pending_ = true;
    return;
  }
  // A zero-time single shot: several changes in a row make one tick, and the tick never runs
  // inside another handler.
  if (Timer1->isSingleShot()) {
    Timer1->start(0);
  } else {
    QTimer::singleShot(0, this, [this] { RunClipboardTick(); });
  }
}

void TfMain::RunClipboardTick() {
  std::exception_ptr error;
  try {
    Timer1Timer();
  } catch (...) {
    error = std::current_exception();
  }
  if (clipboard_tick_pending_ && !clipboard_tick_running_) {
    clipboard_tick_pending_ = false;
    RequestClipboardTick();
  }
  if (!error) return;

  // Ready for the next try even when nothing changes on the clipboard (a poll retries anyway).
  if (Timer1->isSingleShot() && !Timer1->isActive()) Timer1->start(kRetryAfterFailureMs);
  // Ticks go on while the box is open; their errors do not stack up more boxes.
  if (clipboard_error_shown_) return;
  clipboard_error_shown_ = true;
  RunGuarded(platform_, [&error] { std::rethrow_exception(error); });
  clipboard_error_shown_ = false;
}

}  // namespace zolvik::ui
