#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/table.h"
#include "state/word_tables.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/test_support.h"
#include "ui/main/clipboard_watcher.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"

namespace zolvik::ui {
namespace {

const char kMarker[] = "-";  // an edit's text that the watcher has not touched
const char kNoLookup[] = "*";  // the translations line before a lookup empties it

class ClipboardWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeWindow(); }

  void MakeWindow() {
    window_.reset();
    tables_ = std::make_unique<WordTables>();
    window_ = std::make_unique<TfMain>(platform_, *tables_);
    Table& table = window_->dsZolvik;
    FillTable(table, {{"FOREST", "[UMA"}, {"HOUSE", "KU]A"}, {"TREE", "DRVO"}});
    Settle();  // the start-up tick
  }

  TfMain& w() { return *window_; }

  // Runs the event loop until no tick is due (the start-up tick, a change, a retry).
  void Settle() {
    // qWaitFor gives up after its default five seconds. A failed ASSERT leaves only Settle, so the
    // calling test carries on to its own checks.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w().Timer1->isActive(); }));
    QCoreApplication::processEvents();
  }

  void Copy(const QString& text, bool secret = false) {
    platform_.copyFromOtherProgram(text, secret);
    Settle();
  }

  void MarkEdits() {
    for (WordEdit* edit : {w().Edit1, w().Edit2, w().Edit3}) edit->setText8(kMarker);
    w().Edit4->setText8(kNoLookup);
  }
  // Counts a lookup that found nothing as well: it leaves an empty line, which still differs from
  // the mark. Needs MarkEdits before the copy.
  bool LookedUp() { return w().Edit4->text8() != kNoLookup; }

  FakePlatform platform_;
  std::unique_ptr<WordTables> tables_;
  // Declared after platform_, so it is destroyed before the platform it was built on.
  std::unique_ptr<TfMain> window_;
};

TEST_F(ClipboardWatcherTest, FillsTheEditsOfModeAndDirectionAndLooksUpWithTheDirection) {
  struct Case {
    const char* mode;
    const char* direction;
    bool edit1, edit2, edit3;
    const char* order_after;  // the lookup's order; "" when the direction selects none
  };
  const Case cases[] = {
      {"mode2", "E>S", true, false, false, "Engleski"},
      {"mode2", "S>E", false, true, false, "Srpski"},
      {"mode2", "", false, false, false, ""},
      {"mode1", "E>S", true, false, false, "Engleski"},
      {"mode1", "S>E", true, false, false, "Srpski"},
      {"mode1", "X", true, false, false, ""},
      {"lite", "E>S", true, false, false, "Engleski"},
      {"lite", "S>E", false, false, false, "Srpski"},
      {"line", "E>S", true, false, true, "Engleski"},
      {"line", "S>E", false, false, true, "Srpski"},
      {"line", "", false, false, true, ""},
      {"", "E>S", true, false, false, "Engleski"},
      {"", "S>E", false, false, false, "Srpski"},
  };
  const std::string taken = "drvo";  // no letter that makes it Serbian whatever the direction
  bool two_blanks = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.direction);
    w().DictMode = c.mode;
    w().TranslateDirection = c.direction;
    w().dsZolvik.selectOrder("");
    w().LastClipboardText.clear();  // so that the same text is taken again
    MarkEdits();
    // Each copy differs from the one before, so that each is put back.
    two_blanks = !two_blanks;
    const QString copied = QString(two_blanks ? 2 : 1, QLatin1Char(' ')) + QStringLiteral("drvo");
    Copy(copied);

    EXPECT_EQ(w().LastClipboardText, taken);
    EXPECT_EQ(w().Edit1->text8(), c.edit1 ? taken : kMarker);
    EXPECT_EQ(w().Edit2->text8(), c.edit2 ? taken : kMarker);
    EXPECT_EQ(w().Edit3->text8(), c.edit3 ? taken : kMarker);
    EXPECT_TRUE(LookedUp());
    EXPECT_EQ(w().dsZolvik.currentOrder(), c.order_after);
    if (std::string(c.direction) == "S>E") {
      EXPECT_EQ(w().Edit4->text8(), "TREE; ");
    }
    EXPECT_EQ(platform_.clipboard_8bit, QString::fromLatin1(taken.c_str()));
    EXPECT_EQ(platform_.clipboard, copied);
  }
  EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(ClipboardWatcherTest, RewritesOnlyChangedTextsAndLooksUpOnlyNewOnes) {
  platform_.notify_own_writes = true;  // the watcher's own write must not feed itself
  w().DictMode = "mode1";  // one edit for English and Serbian texts alike
  w().TranslateDirection = "E>S";
  struct Step {
    QString copied;  // null: a picture, no text
    bool looked_up;
    QString clipboard_8bit_after;  // the Unicode text stays as copied
    int writes;  // clipboard writes so far
  };
  const Step steps[] = {
      {QStringLiteral("  house"), true, QStringLiteral("house"), 1},
      {QStringLiteral("house"), false, QStringLiteral("house"), 1},
      {QStringLiteral("   house"), false, QStringLiteral("house"), 2},
      {QStringLiteral("šuma"), true, QStringLiteral("{uma"), 3},
      {QStringLiteral("{uma"), false, QStringLiteral("{uma"), 3},
      {QString(), false, QStringLiteral("{uma"), 3},
      {QStringLiteral("Šuma"), true, QStringLiteral("[uma"), 4},
      {QStringLiteral("\thouse "), true, QStringLiteral("\thouse "), 4},
      {QStringLiteral(""), true, QStringLiteral(""), 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.copied.toStdString());
    MarkEdits();
    const int reads_before = platform_.clipboard_reads;
    if (step.copied.isNull()) {
      platform_.clipboard_has_text = false;
      emit platform_.clipboardChanged();
      Settle();
      EXPECT_EQ(platform_.clipboard_reads, reads_before);
      platform_.clipboard_has_text = true;
    } else {
      Copy(step.copied);
    }
    EXPECT_EQ(LookedUp(), step.looked_up);
    EXPECT_EQ(w().Edit1->text8(), step.looked_up ? w().LastClipboardText : kMarker);
    EXPECT_EQ(platform_.clipboard_8bit, step.clipboard_8bit_after);
    if (!step.copied.isNull()) {
      EXPECT_EQ(platform_.clipboard, step.copied);
    }
    EXPECT_EQ(platform_.clipboard_writes, step.writes);
  }
  EXPECT_TRUE(platform_.errors.isEmpty());
}

TEST_F(ClipboardWatcherTest, CyrillicIsLookedUpInLatinAndLeftAloneOnTheClipboard) {
  w().DictMode = "mode2";
  w().TranslateDirection = "S>E";
  const struct {
    QString copied;
    // An empty translations text means that the lookup ran and found no row; kNoLookup would still
    // be there had it not run.
    std::string looked_up, translations;
  } cases[] = {
      {QStringLiteral("шума"), "{uma", "FOREST; "},
      {QStringLiteral("  Шума"), "[uma", "FOREST; "},
      {QStringLiteral("КУЋА"), "KU]A", "HOUSE; "},
      {QStringLiteral("Љубав"), "Ljubav", ""},
  };
  for (const auto& [copied, looked_up, translations] : cases) {
    SCOPED_TRACE(looked_up);
    MarkEdits();
    Copy(copied);
    EXPECT_EQ(platform_.clipboard, copied);
    // Holds for "  Шума" too, although its leading spaces are dropped for the lookup. Љ shows that
    // one Cyrillic letter may become two Latin ones.
    EXPECT_EQ(platform_.clipboard_writes, 0);
    EXPECT_EQ(w().LastClipboardText, looked_up);
    EXPECT_EQ(w().Edit2->text8(), looked_up);
    EXPECT_EQ(w().Edit4->text8(), translations);
  }
}

TEST_F(ClipboardWatcherTest, TextWithCharactersWindows1250LacksIsNotLookedUp) {
  w().DictMode = "mode1";
  w().TranslateDirection = "E>S";
  // Gives LastClipboardText a known value, which the rejected texts below must not replace.
  Copy(QStringLiteral("house"));
  // One character that cannot be converted rejects the whole text. The leading spaces of the first
  // would otherwise cause a write.
  for (const QString& copied : {QStringLiteral("  tree \U0001F333"), QStringLiteral("дом я")}) {
    SCOPED_TRACE(copied.toStdString());
    MarkEdits();
    Copy(copied);
    EXPECT_EQ(platform_.clipboard, copied);
    EXPECT_EQ(platform_.clipboard_writes, 0);
    EXPECT_EQ(w().LastClipboardText, "house");
    EXPECT_EQ(w().Edit1->text8(), kMarker);
    EXPECT_FALSE(LookedUp());
  }
}

TEST_F(ClipboardWatcherTest, SwitchedOffItNeitherReadsNorRewritesNorLooksUp) {
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";
  Copy(QStringLiteral("house"));
  w().AutoTranslate = "No";
  MarkEdits();
  const int reads = platform_.clipboard_reads;

  Copy(QStringLiteral("  tree"));

  EXPECT_EQ(platform_.clipboard_reads, reads);
  EXPECT_EQ(platform_.clipboard, QStringLiteral("  tree"));
  EXPECT_EQ(platform_.clipboard_writes, 0);
  EXPECT_EQ(w().LastClipboardText, "house");
  EXPECT_FALSE(LookedUp());

  // Switched on again, the next copy is taken.
  w().AutoTranslate = "Yes";
  Copy(QStringLiteral("  tree"));
  EXPECT_EQ(w().LastClipboardText, "tree");
  EXPECT_EQ(platform_.clipboard_8bit, QStringLiteral("tree"));
  EXPECT_TRUE(LookedUp());
}

TEST_F(ClipboardWatcherTest, TextBesideOtherFormatsIsLookedUpButLeftAsItsOwnerPutIt) {
  w().DictMode = "mode2";
  w().TranslateDirection = "S>E";
  MarkEdits();

  platform_.copyFromOtherProgram(QStringLiteral("  Šuma "), false, /*other_formats=*/true);
  Settle();

  EXPECT_EQ(platform_.clipboard, QStringLiteral("  Šuma "));
  EXPECT_EQ(platform_.clipboard_writes, 0);
  EXPECT_EQ(w().LastClipboardText, "[uma ");
  EXPECT_EQ(w().Edit2->text8(), "[uma ");
  EXPECT_TRUE(LookedUp());

  // Plain text alone is put back, its 8-bit form normalised.
  Copy(QStringLiteral("  šuma"));
  EXPECT_EQ(platform_.clipboard_8bit, QStringLiteral("{uma"));
  EXPECT_EQ(platform_.clipboard, QStringLiteral("  šuma"));
  EXPECT_EQ(platform_.clipboard_writes, 1);
}

TEST_F(ClipboardWatcherTest, AnOwnerThatDoesNotAnswerHoldsNothingUpAndIsGivenUpQuietly) {
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";
  Copy(QStringLiteral("house"));
  MarkEdits();
  platform_.hold_reads = true;

  // Copy is not used, as the checks below have to run while the read is still held.
  platform_.copyFromOtherProgram(QStringLiteral("tree"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return platform_.readHeld(); }));
  // The event loop runs on while the read waits: the window answers other events.
  bool other_event = false;
  QTimer::singleShot(0, [&other_event] { other_event = true; });
  EXPECT_TRUE(QTest::qWaitFor([&other_event] { return other_event; }));
  // More changes meanwhile start no second read; the last of them is taken afterwards.
  platform_.copyFromOtherProgram(QStringLiteral("forest"));
  QCoreApplication::processEvents();
  EXPECT_EQ(w().Edit1->text8(), kMarker);

  // Lifted before the held read ends, so that the read which follows for "forest" is answered at
  // once instead of being held as well.
  platform_.hold_reads = false;
  platform_.giveUpHeldRead();
  Settle();

  // Giving up differs from a failed read, which shows an error box.
  EXPECT_TRUE(platform_.errors.isEmpty());
  EXPECT_EQ(w().LastClipboardText, "forest");
  EXPECT_EQ(w().Edit1->text8(), "forest");

  // An owner that answers late is taken as usual.
  platform_.hold_reads = true;
  platform_.copyFromOtherProgram(QStringLiteral("tree"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return platform_.readHeld(); }));
  platform_.hold_reads = false;
  // The clipboard is read at this point, not when the read was held back.
  platform_.finishHeldRead();
  Settle();
  EXPECT_EQ(w().Edit1->text8(), "tree");
  EXPECT_EQ(w().Edit4->text8(), "DRVO; ");
}

TEST_F(ClipboardWatcherTest, SecretTextIsLeftAlone) {
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";
  Copy(QStringLiteral("house"));
  MarkEdits();
  const int reads = platform_.clipboard_reads;

  Copy(QStringLiteral("  hunter2"), /*secret=*/true);

  // The platform reports the text as secret before it counts a read, so an unchanged count means
  // the text was not handed over.
  EXPECT_EQ(platform_.clipboard_reads, reads);
  EXPECT_EQ(platform_.clipboard, QStringLiteral("  hunter2"));
  EXPECT_EQ(platform_.clipboard_writes, 0);
  EXPECT_EQ(w().LastClipboardText, "house");
  EXPECT_EQ(w().Edit1->text8(), kMarker);
  EXPECT_FALSE(LookedUp());
}

TEST_F(ClipboardWatcherTest, SerbianOrCyrillicTextIsLookedUpSerbianWhateverTheDirection) {
  struct Case {
    const char* mode;
    const char* direction;
    QString copied;
    std::string taken;
    const char* edit1;  // kMarker: untouched
    const char* edit2;
    const char* edit3;
    const char* order_after;
    std::string translations;
  };
  const Case cases[] = {
      {"mode2", "E>S", QStringLiteral("kuća"), "ku}a", kMarker, "ku}a", kMarker, "Srpski",
       "HOUSE; "},
      {"mode2", "E>S", QStringLiteral("кућа"), "ku}a", kMarker, "ku}a", kMarker, "Srpski",
       "HOUSE; "},
      {"mode2", "E>S", QStringLiteral("ŽENA"), "@ENA", kMarker, "@ENA", kMarker, "Srpski", ""},
      {"mode2", "E>S", QStringLiteral("ku}a"), "ku}a", kMarker, "ku}a", kMarker, "Srpski",
       "HOUSE; "},
      {"mode2", "", QStringLiteral("šuma"), "{uma", kMarker, "{uma", kMarker, "Srpski",
       "FOREST; "},
      {"mode1", "E>S", QStringLiteral("kuća"), "ku}a", "ku}a", kMarker, kMarker, "Srpski",
       "HOUSE; "},
      {"line", "E>S", QStringLiteral("kuća"), "ku}a", kMarker, kMarker, "ku}a", "Srpski",
       "HOUSE; "},
      {"lite", "E>S", QStringLiteral("kuća"), "ku}a", kMarker, kMarker, kMarker, "Srpski",
       "HOUSE; "},
      // Nothing Serbian in it: the chosen direction.
      {"mode2", "E>S", QStringLiteral("house"), "house", "house", kMarker, kMarker, "Engleski",
       "KU]A; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.taken);
    w().DictMode = c.mode;
    w().TranslateDirection = c.direction;
    w().LastClipboardText.clear();
    MarkEdits();
    Copy(c.copied);

    EXPECT_EQ(w().LastClipboardText, c.taken);
    EXPECT_EQ(w().Edit1->text8(), c.edit1);
    EXPECT_EQ(w().Edit2->text8(), c.edit2);
    EXPECT_EQ(w().Edit3->text8(), c.edit3);
    EXPECT_EQ(w().dsZolvik.currentOrder(), c.order_after);
    EXPECT_EQ(w().Edit4->text8(), c.translations);
    EXPECT_EQ(w().TranslateDirection, c.direction);  // the choice itself stays
  }
}

TEST_F(ClipboardWatcherTest, ItsOwnWriteBackComingRoundAgainIsNotWrittenBackAgain) {
  platform_.notify_own_writes = true;
  w().DictMode = "mode2";
  w().TranslateDirection = "S>E";
  Copy(QStringLiteral("šuma"));
  ASSERT_EQ(platform_.clipboard_writes, 1);
  MarkEdits();

  // A clipboard manager takes the text over and offers it anew, its 8-bit form made of the
  // Unicode one, again and again.
  for (int i = 0; i < 3; ++i) Copy(QStringLiteral("šuma"));
  EXPECT_EQ(platform_.clipboard_writes, 1);
  EXPECT_FALSE(LookedUp());
  EXPECT_EQ(w().Edit2->text8(), kMarker);

  // Once another text came, the user's copy of the first one is put back again.
  Copy(QStringLiteral("drvo"));
  Copy(QStringLiteral("šuma"));
  EXPECT_EQ(platform_.clipboard_writes, 2);
  EXPECT_EQ(platform_.clipboard_8bit, QStringLiteral("{uma"));
  EXPECT_EQ(platform_.clipboard, QStringLiteral("šuma"));
}

TEST_F(ClipboardWatcherTest, TextCopiedOverDuringTheReadIsNotOverwritten) {
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";
  platform_.while_reading = [&] {
    platform_.while_reading = nullptr;
    platform_.copyFromOtherProgram(QStringLiteral("tree"));
  };

  Copy(QStringLiteral("  house"));

  EXPECT_EQ(platform_.clipboard_writes, 0);
  EXPECT_EQ(platform_.clipboard, QStringLiteral("tree"));
  EXPECT_EQ(w().LastClipboardText, "tree");
  EXPECT_EQ(w().Edit1->text8(), "tree");
}

// What the window looked like while the error box was open.
struct AtBox {
  std::string last, edit1, edit4;
  QString clipboard;
};

TEST_F(ClipboardWatcherTest, FailedReadActsOnTheEmptyTextThenShowsTheErrorAndTriesAgain) {
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";
  Copy(QStringLiteral("house"));
  MarkEdits();
  AtBox at_box;
  // Runs inside showError, so it records what the window had already done before the box appeared.
  platform_.while_box_open = [&] {
    at_box = {w().LastClipboardText, w().Edit1->text8(), w().Edit4->text8(), platform_.clipboard};
  };
  // Counts down with each failure: the first read fails and the retry succeeds.
  platform_.fail_reads = 1;

  Copy(QStringLiteral("tree"));

  EXPECT_EQ(platform_.errors, QStringList{QStringLiteral("Cannot open clipboard.")});
  EXPECT_EQ(at_box.last, "");
  EXPECT_EQ(at_box.edit1, "");
  EXPECT_EQ(at_box.edit4, "");  // the empty text was looked up
  // The retry took the text without anything else changing on the clipboard.
  EXPECT_EQ(w().LastClipboardText, "tree");
  EXPECT_EQ(w().Edit1->text8(), "tree");
  EXPECT_EQ(w().Edit4->text8(), "DRVO; ");
}

TEST_F(ClipboardWatcherTest, FailedWriteActsOnTheTextThenShowsTheErrorAndTriesAgain) {
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";
  AtBox at_box;
  platform_.while_box_open = [&] {
    at_box = {w().LastClipboardText, w().Edit1->text8(), w().Edit4->text8(), platform_.clipboard};
    w().Edit4->setText8(kNoLookup);
  };
  platform_.fail_writes = 1;

  Copy(QStringLiteral("  tree"));

  EXPECT_EQ(platform_.errors, QStringList{QStringLiteral("Cannot open clipboard.")});
  EXPECT_EQ(at_box.last, "tree");
  EXPECT_EQ(at_box.edit1, "tree");
  EXPECT_EQ(at_box.edit4, "DRVO; ");
  EXPECT_EQ(at_box.clipboard, QStringLiteral("  tree"));
  // The retry put the text back and looked nothing up again.
  EXPECT_EQ(platform_.clipboard_8bit, QStringLiteral("tree"));
  EXPECT_FALSE(LookedUp());
}

TEST_F(ClipboardWatcherTest, OneErrorBoxWhileItIsOpenAndTicksGoOnMeanwhile) {
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";
  std::string taken_while_open;
  platform_.while_box_open = [&] {
    // The retries keep failing, then one succeeds, all while this box is open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w().LastClipboardText == "tree"; }));
    taken_while_open = w().Edit1->text8();
  };
  // The first failure opens the box, three more happen while it is open, and the fifth read takes
  // "tree".
  platform_.fail_reads = 4;

  Copy(QStringLiteral("tree"));

  EXPECT_EQ(platform_.errors.size(), 1);
  EXPECT_EQ(platform_.fail_reads, 0);
  EXPECT_EQ(taken_while_open, "tree");
}

TEST_F(ClipboardWatcherTest, ErrorOfTheLookupIsShownOnceForItsText) {
  // Makes the lookup itself throw, while the clipboard keeps working.
  w().dsZolvik.close();
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";

  Copy(QStringLiteral("house"));
  // The text was remembered although its lookup failed, so this copy is no new text and brings no
  // second box.
  Copy(QStringLiteral("house"));

  ASSERT_EQ(platform_.errors.size(), 1);
  EXPECT_TRUE(platform_.errors[0].contains(QStringLiteral("closed dataset")));
  EXPECT_EQ(w().LastClipboardText, "house");
}

TEST_F(ClipboardWatcherTest, ChangeDuringATickIsTakenAfterItNotInsideIt) {
  w().DictMode = "mode2";
  w().TranslateDirection = "E>S";
  // No count can be -1, so a hook that did not run would show.
  int reads_inside = -1;
  platform_.while_reading = [&] {
    platform_.while_reading = nullptr;
    w().Timer1Timer();  // must not start a second tick inside the first
    reads_inside = platform_.clipboard_reads;
    platform_.copyFromOtherProgram(QStringLiteral("tree"));
  };

  Copy(QStringLiteral("house"));

  EXPECT_EQ(reads_inside, 1);
  EXPECT_EQ(w().LastClipboardText, "tree");
  EXPECT_EQ(w().Edit1->text8(), "tree");
  // One read for "house" and one for the change that arrived during it; the direct call of
  // Timer1Timer added none.
  EXPECT_EQ(platform_.clipboard_reads, 2);
}

TEST(ClipboardWatcherStartTest, TakesTheTextAlreadyOnTheClipboard) {
  FakePlatform platform;
  platform.clipboard = QStringLiteral("house");
  platform.clipboard_has_text = true;
  WordTables tables;
  TfMain window(platform, tables);
  window.DictMode = "mode2";
  window.TranslateDirection = "E>S";

  EXPECT_TRUE(QTest::qWaitFor([&] { return window.LastClipboardText == "house"; }));
  EXPECT_EQ(window.Edit1->text8(), "house");
}

TEST(ClipboardWatcherStartTest, PollsWhenThePlatformGivesNoNotification) {
  FakePlatform platform;
  platform.notifies = false;
  WordTables tables;
  TfMain window(platform, tables);
  window.DictMode = "mode2";
  window.TranslateDirection = "S>E";
  QCoreApplication::processEvents();  // the start-up tick, with nothing on the clipboard yet

  platform.clipboard = QStringLiteral("  kuća");  // placed without a word to anybody
  platform.clipboard_has_text = true;

  EXPECT_TRUE(QTest::qWaitFor([&] { return window.LastClipboardText == "ku}a"; }));
  EXPECT_EQ(window.Edit2->text8(), "ku}a");
  EXPECT_EQ(platform.clipboard_8bit, QStringLiteral("ku}a"));
}

// The watcher on its own, as any window would use it.
TEST(ClipboardWatcherAloneTest, AnswerThatArrivesAfterTheWatcherIsGoneIsDropped) {
  FakePlatform platform;
  platform.clipboard = QStringLiteral("  house");  // a live watcher would put back "house"
  platform.clipboard_has_text = true;
  platform.hold_reads = true;
  std::vector<std::string> looked_up;
  auto watcher = std::make_unique<ClipboardWatcher>(
      platform, [] { return true; },
      [&looked_up](const std::string& text, const QString&) { looked_up.push_back(text); },
      nullptr);
  ClipboardWatcher* alive = watcher.get();
  QObject::connect(alive->trigger(), &QTimer::timeout, alive, [alive] { alive->tick(); });
  watcher->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform.readHeld(); }));

  watcher.reset();
  platform.hold_reads = false;
  platform.finishHeldRead();
  QCoreApplication::processEvents();
  EXPECT_TRUE(looked_up.empty());
  EXPECT_EQ(platform.clipboard, QStringLiteral("  house"));  // nothing written back either
  EXPECT_TRUE(platform.errors.isEmpty());
}

}  // namespace
}  // namespace zolvik::ui
