// The clipboard watcher: whatever text the user copies in any program is looked up and shown in
// the edit of the current mode and direction; plain text alone is put back with its 8-bit form
// normalised.
//
// A tick runs when the platform reports a clipboard change, once at start-up (text that is already
// on the clipboard is taken at once) and again shortly after a failed tick. Only a platform that
// reports no changes is polled, and slowly. The read never waits on the clipboard's owner: the
// tick asks for the text and acts on it when it arrives, so a hung owner cannot freeze the window.

#include <exception>
#include <optional>
#include <string>

#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/copied_text_direction.h"
#include "core/errors.h"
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
  // A read on its way, or a lookup or a box spinning the event loop: the tick runs afterwards.
  if (clipboard_reading_ || clipboard_tick_running_) {
    clipboard_tick_pending_ = true;
    return;
  }
  // Switched off, the clipboard is not even read: what the user copies is none of our business.
  if (!ClipboardWatcherOn()) return;
  clipboard_reading_ = true;
  QPointer<TfMain> self(this);
  platform_.readClipboard([self](const ClipboardRead& read) {
    if (self) self->FinishClipboardTick(read);
  });
}

void TfMain::TakeClipboardRead(const ClipboardRead& read) {
  using Result = ClipboardRead::Result;
  // Nothing to act on: no text, a password manager's secret (not ours to read, show or rewrite),
  // an owner that never answered, or the switch turned off while the read was on its way.
  if (read.result != Result::kText && read.result != Result::kFailed) return;
  if (!ClipboardWatcherOn()) return;
  FlagScope running(clipboard_tick_running_);

  std::string normalized;
  std::string direction = TranslateDirection;
  bool write_back = false;
  std::exception_ptr error;
  if (read.result == Result::kFailed) {
    error = std::make_exception_ptr(Error("Cannot open clipboard"));
  } else {
    // Serbian Cyrillic is looked up in Latin; a text with any other character the code page
    // lacks has no stored form to look up, and question marks in its place would find nonsense.
    const std::optional<std::string> latin = ToStoredLatin(read.text);
    if (!latin) return;
    normalized = NormalizeClipboardText(*latin);
    // The text goes back only when that loses nothing and changes something: not beside other
    // formats its owner placed with it (formatted text, a file list), not when the code page
    // cannot hold it as it is (Cyrillic included), not when it is the normalised text already,
    // which would only announce a change of our own.
    const std::optional<std::string> held = ToStoredExact(read.text);
    // What we put back comes round again: announced as a change, or offered anew by a clipboard
    // manager that took it over. Putting it back once more would answer each other for ever.
    const bool ours = read.text == clipboard_written_back_;
    if (!ours) clipboard_written_back_.reset();
    // A change that came during the read is newer than this text: it must not be overwritten.
    write_back = !read.other_formats && held && *held != normalized && !ours &&
                 !clipboard_tick_pending_;
    // No English headword holds a Serbian or a Cyrillic letter.
    direction = CopiedTextDirection(read.text.toStdU32String(), TranslateDirection);
  }

  // Also after a failed read: the text (empty then) is acted on like any other, and the error is
  // shown afterwards. The lookup comes before the write-back, so the answer is on screen sooner.
  try {
    if (normalized != LastClipboardText) {
      LastClipboardText = normalized;
      if (direction == "E>S" || DictMode == "mode1") Edit1->setText8(normalized);
      if (direction == "S>E" && DictMode == "mode2") Edit2->setText8(normalized);
      if (DictMode == "line") Edit3->setText8(normalized);
      TranslateWord(normalized, direction);
    }
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (write_back) {
    try {
      FlagScope writing(clipboard_writing_);
      // Only the 8-bit text is normalised: programs that paste Unicode get what the user copied.
      platform_.setClipboardTexts(FromStored(normalized), read.text);
      clipboard_written_back_ = read.text;
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

void TfMain::StartClipboardWatcher() {
  if (clipboard_watcher_started_) return;
  clipboard_watcher_started_ = true;
  if (Timer1 == nullptr) Timer1 = new QTimer(this);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  if (platform_.clipboardNotifies()) {
    connect(&platform_, &Platform::clipboardChanged, this, [this] {
      if (!clipboard_writing_) RequestClipboardTick();
    });
    Timer1->setSingleShot(true);
    Timer1->start(0);  // the text already on the clipboard
  } else {
    Timer1->setSingleShot(false);
    Timer1->start(kFallbackPollMs);
    QTimer::singleShot(0, this, [this] { Timer1Timer(); });
  }
}

void TfMain::RequestClipboardTick() {
  if (clipboard_reading_ || clipboard_tick_running_) {
    clipboard_tick_pending_ = true;
    return;
  }
  // A zero-time single shot: several changes in a row make one tick, and the tick never runs
  // inside another handler.
  if (Timer1->isSingleShot()) {
    Timer1->start(0);
  } else {
    QTimer::singleShot(0, this, [this] { Timer1Timer(); });
  }
}

void TfMain::FinishClipboardTick(const ClipboardRead& read) {
  clipboard_reading_ = false;
  std::exception_ptr error;
  try {
    TakeClipboardRead(read);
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
