// The clipboard watcher (clipboard_watcher.h) and the main window's side of it: the tick handler
// Timer1Timer and what the window does with a copied text.
#include "ui/main/clipboard_watcher.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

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

ClipboardWatcher::ClipboardWatcher(
    Platform& platform, std::function<bool()> switched_on,
    std::function<void(const std::string& normalized, const QString& copied)> look_up,
    QObject* parent)
    : QObject(parent),
      platform_(platform),
      switched_on_(std::move(switched_on)),
      look_up_(std::move(look_up)),
      trigger_(new QTimer(this)) {}

void ClipboardWatcher::tick() {
  // A read on its way, or a lookup or a box spinning the event loop: the tick runs afterwards.
  if (reading_ || tick_running_) {
    tick_pending_ = true;
    return;
  }
  // Switched off, the clipboard is not even read: what the user copies is none of our business.
  if (!switched_on_()) return;
  reading_ = true;
  QPointer<ClipboardWatcher> self(this);
  platform_.readClipboard([self](const ClipboardRead& read) {
    if (self) self->finishTick(read);
  });
}

void ClipboardWatcher::takeRead(const ClipboardRead& read) {
  using Result = ClipboardRead::Result;
  // Nothing to act on: no text, a password manager's secret (not ours to read, show or rewrite),
  // an owner that never answered, or the switch turned off while the read was on its way.
  if (read.result != Result::kText && read.result != Result::kFailed) return;
  if (!switched_on_()) return;
  FlagScope running(tick_running_);

  std::string normalized;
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
    const bool ours = read.text == written_back_;
    if (!ours) written_back_.reset();
    // A change that came during the read is newer than this text: it must not be overwritten.
    write_back = !read.other_formats && held && *held != normalized && !ours && !tick_pending_;
  }

  // Also after a failed read: the text (empty then) is acted on like any other, and the error is
  // shown afterwards. The lookup comes before the write-back, so the answer is on screen sooner.
  try {
    look_up_(normalized, read.text);
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (write_back) {
    try {
      FlagScope writing(writing_);
      // Only the 8-bit text is normalised: programs that paste Unicode get what the user copied.
      platform_.setClipboardTexts(FromStored(normalized), read.text);
      written_back_ = read.text;
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

void ClipboardWatcher::start() {
  if (started_) return;
  started_ = true;
  if (platform_.clipboardNotifies()) {
    connect(&platform_, &Platform::clipboardChanged, this, [this] {
      if (!writing_) requestTick();
    });
    trigger_->setSingleShot(true);
    trigger_->start(0);  // the text already on the clipboard
  } else {
    trigger_->setSingleShot(false);
    trigger_->start(kFallbackPollMs);
    QTimer::singleShot(0, this, [this] { tick(); });
  }
}

void ClipboardWatcher::requestTick() {
  if (reading_ || tick_running_) {
    tick_pending_ = true;
    return;
  }
  // A zero-time single shot: several changes in a row make one tick, and the tick never runs
  // inside another handler.
  if (trigger_->isSingleShot()) {
    trigger_->start(0);
  } else {
    QTimer::singleShot(0, this, [this] { tick(); });
  }
}

void ClipboardWatcher::finishTick(const ClipboardRead& read) {
  reading_ = false;
  std::exception_ptr error;
  try {
    takeRead(read);
  } catch (...) {
    error = std::current_exception();
  }
  if (tick_pending_ && !tick_running_) {
    tick_pending_ = false;
    requestTick();
  }
  if (!error) return;

  // Ready for the next try even when nothing changes on the clipboard (a poll retries anyway).
  if (trigger_->isSingleShot() && !trigger_->isActive()) trigger_->start(kRetryAfterFailureMs);
  // Ticks go on while the box is open; their errors do not stack up more boxes.
  if (error_shown_) return;
  error_shown_ = true;
  RunGuarded(platform_, [&error] { std::rethrow_exception(error); });
  error_shown_ = false;
}

void TfMain::Timer1Timer() { clipboard_watcher_->tick(); }

void TfMain::TakeCopiedText(const std::string& text, const QString& copied) {
  if (text == LastClipboardText) return;
  LastClipboardText = text;
  // No English headword holds a Serbian or a Cyrillic letter.
  const std::string direction = CopiedTextDirection(copied.toStdU32String(), TranslateDirection);
  if (direction == "E>S" || DictMode == "mode1") Edit1->setText8(text);
  if (direction == "S>E" && DictMode == "mode2") Edit2->setText8(text);
  if (DictMode == "line") Edit3->setText8(text);
  TranslateWord(text, direction);
}

}  // namespace zolvik::ui
