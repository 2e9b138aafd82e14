#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "ui/platform/wayland_clipboard.h"

namespace zolvik::ui {
namespace {

using Result = ClipboardRead::Result;

// The compositor of tests/support/data_control_compositor.cc, driven through its standard input.
class TestCompositor {
 public:
  explicit TestCompositor(const QString& protocols) {
    // Wayland's sockets live in XDG_RUNTIME_DIR, which a test run as root may lack.
    static QTemporaryDir runtime_dir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
      qputenv("XDG_RUNTIME_DIR", runtime_dir.path().toUtf8());
    }
    static int serial = 0;
    socket_ = QStringLiteral("zolvik-test-%1-%2")
                  .arg(QCoreApplication::applicationPid())
                  .arg(++serial);
    process_.start(QStringLiteral(ZOLVIK_DATA_CONTROL_COMPOSITOR),
                   {QStringLiteral("--socket"), socket_, QStringLiteral("--protocols"), protocols});
    started_ = WaitLine("ready").has_value();
  }
  ~TestCompositor() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(3000);
  }

  bool started() const { return started_; }
  QByteArray socket() const { return socket_.toUtf8(); }

  void Send(const QByteArray& line) {
    process_.write(line + '\n');
    process_.waitForBytesWritten(3000);
  }

  // The next line the compositor writes that starts with `prefix`.
  std::optional<QByteArray> WaitLine(const QByteArray& prefix, int timeout_ms = 10000) {
    std::optional<QByteArray> found;
    (void)QTest::qWaitFor(
        [&] {
          while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith(prefix)) {
              found = line;
              return true;
            }
          }
          return process_.state() == QProcess::NotRunning;
        },
        timeout_ms);
    return found;
  }

  // What the clipboard holds in `type`, as the compositor reads it from its owner.
  QByteArray Paste(const QByteArray& type) {
    Send("paste " + type);
    const std::optional<QByteArray> line = WaitLine("pasted");
    if (!line || *line == "pasted-none") return "(nothing)";
    return QByteArray::fromHex(line->mid(6).trimmed());
  }

  void Kill() {
    process_.kill();
    process_.waitForFinished(3000);
  }

 private:
  QProcess process_;
  QString socket_;
  bool started_ = false;
};

ClipboardRead ReadNow(WaylandClipboard& clipboard) {
  std::optional<ClipboardRead> got;
  clipboard.read([&got](const ClipboardRead& read) { got = read; });
  EXPECT_TRUE(QTest::qWaitFor([&got] { return got.has_value(); }, 5000));
  return got.value_or(ClipboardRead{});
}

// Both protocols, each offered alone.
class WaylandClipboardTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    compositor_ = std::make_unique<TestCompositor>(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(compositor_->started());
    clipboard_.reset(WaylandClipboard::Connect(compositor_->socket().constData(), nullptr));
    ASSERT_NE(clipboard_, nullptr);
    QSignalSpy changed(clipboard_.get(), &WaylandClipboard::changed);
    ASSERT_TRUE(QTest::qWaitFor([this] { return clipboard_->ready(); }, 5000));
    // Announced twice: the device ready, then the selection the compositor gives every new one.
    ASSERT_TRUE(QTest::qWaitFor([&changed] { return changed.count() >= 2; }, 5000));
  }

  // Copies in the compositor and waits for the clipboard to hear of it.
  void CopyAndWait(const QByteArray& command) {
    QSignalSpy changed(clipboard_.get(), &WaylandClipboard::changed);
    compositor_->Send(command);
    ASSERT_TRUE(changed.wait(5000)) << command.constData();
  }

  std::unique_ptr<TestCompositor> compositor_;
  std::unique_ptr<WaylandClipboard> clipboard_;
};

INSTANTIATE_TEST_SUITE_P(Protocols, WaylandClipboardTest, ::testing::Values("ext", "wlr"));

QByteArray CopyCommand(const std::vector<std::pair<QByteArray, QByteArray>>& offers) {
  QByteArray line = "copy";
  for (const auto& [type, data] : offers) line += ' ' + type + ' ' + data.toHex();
  return line;
}

TEST_P(WaylandClipboardTest, ReadsTheTextInItsBestFormAndTellsWhatCameWithIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<QByteArray, QByteArray>> offers;
    Result result;
    QString text;
    bool other_formats;
  };
  const Case cases[] = {
      {"UTF-8 text", {{"text/plain;charset=utf-8", "\xc5\xa1uma"}}, Result::kText,
       QStringLiteral(u"šuma"), false},
      {"UTF8_STRING alone", {{"UTF8_STRING", "ku\xc4\x87" "a"}}, Result::kText,
       QStringLiteral(u"kuća"), false},
      {"Latin-1 STRING alone", {{"STRING", "caf\xe9"}}, Result::kText, QStringLiteral(u"café"),
       false},
      {"UTF-8 preferred over STRING", {{"STRING", "x"}, {"text/plain;charset=utf-8", "\xc5\xa1"}},
       Result::kText, QStringLiteral(u"š"), false},
      {"empty text", {{"text/plain;charset=utf-8", ""}}, Result::kText, QString(), false},
      {"formatted text beside",
       {{"text/plain;charset=utf-8", "a"}, {"text/html", "<b>a</b>"}}, Result::kText,
       QStringLiteral("a"), true},
      {"a file list beside", {{"text/plain", "/tmp/a"}, {"text/uri-list", "file:///tmp/a"}},
       Result::kText, QStringLiteral("/tmp/a"), true},
      {"a picture alone", {{"image/png", "\x89PNG"}}, Result::kNoText, QString(), false},
      {"a password manager's secret",
       {{"text/plain;charset=utf-8", "hunter2"}, {"x-kde-passwordManagerHint", "secret\n"}},
       Result::kSecret, QString(), false},
      {"a mark that is not secret",
       {{"text/plain;charset=utf-8", "word"}, {"x-kde-passwordManagerHint", "public"}},
       Result::kText, QStringLiteral("word"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyAndWait(CopyCommand(c.offers));
    const ClipboardRead read = ReadNow(*clipboard_);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.text, c.text);
    if (c.result == Result::kText) {
      EXPECT_EQ(read.other_formats, c.other_formats);
    }
  }
  CopyAndWait("clear");
  EXPECT_EQ(ReadNow(*clipboard_).result, Result::kNoText);
}

TEST_P(WaylandClipboardTest, GivesUpOnAnOwnerThatNeverWritesWhileTheEventLoopGoesOn) {
  CopyAndWait("copy-hang text/plain;charset=utf-8");
  std::optional<ClipboardRead> got;
  bool timer_ran_first = false;
  QTimer::singleShot(100, [&] { timer_ran_first = !got.has_value(); });
  clipboard_->read([&got](const ClipboardRead& read) { got = read; });
  ASSERT_TRUE(QTest::qWaitFor([&got] { return got.has_value(); }, 5000));
  EXPECT_EQ(got->result, Result::kGaveUp);
  EXPECT_TRUE(timer_ran_first);
  // The next copy reads as usual.
  CopyAndWait(CopyCommand({{"text/plain;charset=utf-8", "next"}}));
  EXPECT_EQ(ReadNow(*clipboard_).text, QStringLiteral("next"));
}

TEST_P(WaylandClipboardTest, GivesUpOnAnOwnerThatSendsDropByDropForEver) {
  CopyAndWait("copy-drip text/plain;charset=utf-8");
  std::optional<ClipboardRead> got;
  bool timer_ran_first = false;
  QTimer::singleShot(1500, [&] { timer_ran_first = !got.has_value(); });  // past a silence
  clipboard_->read([&got](const ClipboardRead& read) { got = read; });
  ASSERT_TRUE(QTest::qWaitFor([&got] { return got.has_value(); }, 15000));
  EXPECT_EQ(got->result, Result::kGaveUp);
  EXPECT_TRUE(timer_ran_first);  // each drop counted as an answer until the whole read ran out
}

TEST_P(WaylandClipboardTest, LeavesATextBeyondTheBoundAlone) {
  const qsizetype bound = WaylandClipboard::kMaxReadBytes;
  CopyAndWait("copy-size text/plain;charset=utf-8 " + QByteArray::number(bound));
  const ClipboardRead at_bound = ReadNow(*clipboard_);
  EXPECT_EQ(at_bound.result, Result::kText);
  EXPECT_EQ(at_bound.text.size(), bound);
  CopyAndWait("copy-size text/plain;charset=utf-8 " + QByteArray::number(bound + 1));
  EXPECT_EQ(ReadNow(*clipboard_).result, Result::kGaveUp);
}

TEST_P(WaylandClipboardTest, PlacesEachFormWithItsOwnDataUntilAnotherProgramCopies) {
  QSignalSpy changed(clipboard_.get(), &WaylandClipboard::changed);
  clipboard_->write({{"text/plain;charset=utf-8", "\xc5\xa1uma"}, {"STRING", "{uma"}});
  const std::optional<QByteArray> placed = compositor_->WaitLine("selection client");
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(*placed, "selection client text/plain;charset=utf-8 STRING");
  EXPECT_EQ(compositor_->Paste("text/plain;charset=utf-8"), "\xc5\xa1uma");
  EXPECT_EQ(compositor_->Paste("STRING"), "{uma");
  EXPECT_EQ(compositor_->Paste("text/html"), "");  // not offered: the pipe just ends

  // Our own selection is announced and read like any other, without waiting on ourselves.
  ASSERT_TRUE(changed.count() > 0 || changed.wait(5000));
  const ClipboardRead own = ReadNow(*clipboard_);
  EXPECT_EQ(own.result, Result::kText);
  EXPECT_EQ(own.text, QStringLiteral(u"šuma"));

  // More than a pipe holds is written as the reader takes it.
  const QByteArray large(1 << 20, 'w');
  clipboard_->write({{"text/plain;charset=utf-8", large}});
  ASSERT_TRUE(compositor_->WaitLine("selection client").has_value());
  EXPECT_EQ(compositor_->Paste("text/plain;charset=utf-8"), large);

  CopyAndWait(CopyCommand({{"text/plain;charset=utf-8", "theirs"}}));
  EXPECT_EQ(compositor_->Paste("text/plain;charset=utf-8"), "theirs");
}

TEST_P(WaylandClipboardTest, StopsWhenTheCompositorGoes) {
  CopyAndWait("copy-hang text/plain;charset=utf-8");
  std::optional<ClipboardRead> got;
  clipboard_->read([&got](const ClipboardRead& read) { got = read; });
  compositor_->Kill();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !clipboard_->ready(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&got] { return got.has_value(); }, 5000));
  EXPECT_EQ(got->result, Result::kGaveUp);
  EXPECT_THROW(clipboard_->write({{"text/plain;charset=utf-8", "x"}}), Error);
}

TEST(WaylandClipboardConnectTest, TakesTheNewerProtocolWhereBothAreOfferedAndNeedsOne) {
  struct Case {
    const char* offered;
    QByteArray used;  // empty: never ready
  };
  const Case cases[] = {
      {"ext", "ext_data_control_manager_v1"},
      {"wlr", "zwlr_data_control_manager_v1"},
      {"wlr,ext", "ext_data_control_manager_v1"},
      {"none", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    TestCompositor compositor(QString::fromLatin1(c.offered));
    ASSERT_TRUE(compositor.started());
    std::unique_ptr<WaylandClipboard> clipboard(
        WaylandClipboard::Connect(compositor.socket().constData(), nullptr));
    ASSERT_NE(clipboard, nullptr);
    if (c.used.isEmpty()) {
      // Whatever it learns comes within a round trip; by the time a second one is answered it
      // has learnt there is nothing to use.
      QTest::qWait(300);
      EXPECT_FALSE(clipboard->ready());
      EXPECT_THROW(clipboard->write({{"text/plain;charset=utf-8", "x"}}), Error);
      EXPECT_EQ(ReadNow(*clipboard).result, Result::kFailed);
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->ready(); }, 5000));
      EXPECT_EQ(clipboard->protocol(), c.used);
    }
  }
}

TEST(WaylandClipboardConnectTest, IsNullWithoutACompositor) {
  EXPECT_EQ(WaylandClipboard::Connect("zolvik-test-nobody-listens", nullptr), nullptr);
}

}  // namespace
}  // namespace zolvik::ui
