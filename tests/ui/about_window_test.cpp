// The About window on its own: its layout, its place, closing by a click or Esc, the links and
// their hover look, and the main window's commands that open it.
#include "state/word_tables.h"
#include "ui/dialogs/about_window.h"

#include <memory>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/ui/fake_platform.h"
#include "ui/main/main_window.h"

namespace zolvik::ui {
namespace {

// The main window as the splash leaves it: the About window created over it, splash ended.
class AboutWindowTest : public ::testing::Test {
 protected:
  AboutWindowTest() {
    main.show();
    about = new TfAbout(main, &main);
    main.fAbout = about;
  }

  void EndSplash() { about->Timer1Timer(); }

  // A move or a click delivered straight to a control, as the window system would.
  static void MoveOver(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }
  static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }

  static bool LooksLikeLink(const QLabel* label) {
    return label->palette().color(QPalette::WindowText) == QColor(0, 0, 255) &&
           label->font().underline();
  }
  static bool LooksPlain(const QLabel* label) {
    return label->palette().color(QPalette::WindowText) == QColor(0, 0, 0) &&
           !label->font().underline();
  }

  FakePlatform platform;
  WordTables tables;
  TfMain main{platform, tables};
  TfAbout* about = nullptr;
};

TEST_F(AboutWindowTest, IsABorderlessWindowWithItsControlsInPlace) {
  EXPECT_TRUE(about->isWindow());
  EXPECT_EQ(about->parentWidget(), &main);
  EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(about->size(), QSize(350, 158));
  EXPECT_EQ(about->Image2->geometry(), QRect(0, 0, 350, 158));
  EXPECT_EQ(about->Image1->geometry(), QRect(8, 8, 161, 145));
  EXPECT_EQ(about->Bevel1->geometry(), QRect(2, 3, 346, 154));

  struct Expected {
    QLabel* label;
    QPoint place;
    QString text;
    int pixels;
    bool bold;
  };
  const Expected labels[] = {
      {about->Label1, {176, 8}, "Zolvik V2.0", 19, true},
      {about->Label3, {176, 32}, "Decembar 2026", 13, false},
      {about->Label2, {176, 48}, "Autor: Zolvik Maker", 13, false},
      {about->Label4, {176, 80}, "eMail:", 13, false},
      {about->Label5, {176, 96}, "zolvik@example.org", 13, false},
      {about->Label6, {176, 112}, "WebPage:", 13, false},
      {about->Label7, {176, 128}, "https://example.org", 13, false},
  };
  for (const Expected& e : labels) {
    SCOPED_TRACE(e.text.toStdString());
    EXPECT_EQ(e.label->pos(), e.place);
    EXPECT_EQ(e.label->text(), e.text);
    EXPECT_EQ(e.label->font().pixelSize(), e.pixels);
    EXPECT_EQ(e.label->font().bold(), e.bold);
    EXPECT_GE(e.label->width(), e.label->sizeHint().width());  // sized to its text
  }
  // Drawing order: the bevel lowest, the empty picture over it, the rest above both.
  const QObjectList& order = about->children();
  EXPECT_LT(order.indexOf(about->Bevel1), order.indexOf(about->Image2));
  EXPECT_LT(order.indexOf(about->Image2), order.indexOf(about->Image1));
  EXPECT_LT(order.indexOf(about->Image2), order.indexOf(about->Label7));
}

TEST_F(AboutWindowTest, CreationHidesTheMainWindowAndStartsTheSplashTimer) {
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(about->SplashDone);
  EXPECT_TRUE(about->Timer1->isActive());
  EXPECT_EQ(about->Timer1->interval(), 5000);
  EXPECT_TRUE(about->Timer1->isSingleShot());
}

TEST_F(AboutWindowTest, CentredOnTheDesktopAtTheFirstShowingAndKeptThere) {
  struct Case {
    QSize desktop;
    QPoint place;
  };
  const Case cases[] = {
      {{1024, 768}, {337, 305}},
      {{1025, 769}, {337, 305}},  // halves dropped
      {{2944, 1080}, {1297, 461}},
      {{300, 100}, {0, 0}},       // never above or left of the origin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop.width());
    auto* fresh = new TfAbout(main, &main);
    platform.virtual_screen = c.desktop;
    fresh->Present();
    EXPECT_EQ(platform.outerBounds(fresh), QRect(c.place, QSize(350, 158)));
    platform.virtual_screen = QSize(640, 480);
    fresh->hide();
    fresh->Present();
    EXPECT_EQ(platform.outerBounds(fresh).topLeft(), c.place);
    delete fresh;
  }
}

TEST_F(AboutWindowTest, SplashStartShowsItStayingOnTop) {
  about->StartSplash();
  EXPECT_TRUE(about->isVisible());
  EXPECT_TRUE(platform.isStayOnTop(about));
}

TEST_F(AboutWindowTest, ClicksDoNothingDuringTheSplashAndEscHidesItEarly) {
  about->StartSplash();
  Click(about->Image2);
  Click(about->Label1);
  EXPECT_TRUE(about->isVisible());
  EXPECT_FALSE(main.isVisible());

  QTest::keyClick(about, Qt::Key_Escape);
  EXPECT_FALSE(about->isVisible());
  EXPECT_TRUE(about->Timer1->isActive());  // the splash still ends on time
  EndSplash();
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(about->isVisible());
}

TEST_F(AboutWindowTest, OnlyEscIsSwallowed) {
  int key = Qt::Key_Escape;
  about->FormKeyDown(key);
  EXPECT_EQ(key, 0);
  about->Present();
  key = Qt::Key_Return;
  about->FormKeyDown(key);
  EXPECT_EQ(key, Qt::Key_Return);
  EXPECT_TRUE(about->isVisible());
}

TEST_F(AboutWindowTest, OpeningMakesTheMainWindowOrdinaryAndAClickGivesStayOnTopBack) {
  main.AlwaysOnTop = "Top";
  EndSplash();
  ASSERT_TRUE(main.StaysOnTop());

  main.sbInfoClick();
  EXPECT_TRUE(about->isVisible());
  EXPECT_FALSE(main.StaysOnTop());
  EXPECT_FALSE(platform.isStayOnTop(about));  // an ordinary window after the splash
  main.About1Click();                         // already open: only brought to the front
  EXPECT_TRUE(about->isVisible());

  // Every spot but the two links closes it, the captions "eMail:" and "WebPage:" included.
  for (QWidget* spot : {static_cast<QWidget*>(about->Image2), static_cast<QWidget*>(about->Label4),
                        static_cast<QWidget*>(about->Label6), static_cast<QWidget*>(about->Image1)}) {
    main.SetStaysOnTop(false);
    about->Present();
    Click(spot);
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.StaysOnTop());
  }
  EXPECT_TRUE(platform.opened_urls.isEmpty());
}

TEST_F(AboutWindowTest, ClosingLeavesTheMainWindowOrdinaryUnlessTheCodeIsTop) {
  struct Case {
    const char* on_top;
    const char* mode;  // "lite" and "line" keep the window on top by themselves
    bool on_top_after_click;
  };
  const Case cases[] = {{"Normal", "lite", false}, {"", "line", false}, {"Top", "mode1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    main.AlwaysOnTop = c.on_top;
    about->SplashDone = true;
    if (std::string(c.mode) == "lite") main.Litemode1Click();
    if (std::string(c.mode) == "line") main.Line1Click();
    if (std::string(c.mode) == "mode1") main.Jednopolje1Click();
    main.SetStaysOnTop(true);

    main.sbInfoClick();
    QTest::keyClick(about, Qt::Key_Escape);  // Esc: only hidden
    EXPECT_FALSE(about->isVisible());
    EXPECT_FALSE(main.StaysOnTop());

    main.sbInfoClick();
    Click(about->Image2);
    EXPECT_EQ(main.StaysOnTop(), c.on_top_after_click);
  }
}

TEST_F(AboutWindowTest, LinksOpenTheirTargetsAndLeaveTheWindowOpen) {
  EndSplash();
  main.sbInfoClick();
  Click(about->Label5);
  Click(about->Label7);
  EXPECT_EQ(platform.opened_urls,
            (QStringList{"mailto:Zolvik Maker <zolvik@example.org>",
                         "https://example.org"}));
  EXPECT_TRUE(about->isVisible());
}

TEST_F(AboutWindowTest, LinksLookLikeLinksOnlyWhileTheMouseIsOverThem) {
  about->Present();
  EXPECT_TRUE(LooksPlain(about->Label5) && LooksPlain(about->Label7));
  EXPECT_TRUE(about->Label5->hasMouseTracking() && about->Image2->hasMouseTracking());

  MoveOver(about->Label5);
  EXPECT_TRUE(LooksLikeLink(about->Label5));
  EXPECT_TRUE(LooksPlain(about->Label7));

  MoveOver(about->Label7);  // straight from one link to the other
  EXPECT_TRUE(LooksPlain(about->Label5));
  EXPECT_TRUE(LooksLikeLink(about->Label7));

  // Leaving the window changes nothing until the mouse moves inside it again.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(about->Label7, &leave);
  EXPECT_TRUE(LooksLikeLink(about->Label7));

  for (QWidget* elsewhere : {static_cast<QWidget*>(about->Label4),
                             static_cast<QWidget*>(about->Image2),
                             static_cast<QWidget*>(about->Image1)}) {
    MoveOver(about->Label5);
    MoveOver(elsewhere);
    EXPECT_TRUE(LooksPlain(about->Label5) && LooksPlain(about->Label7));
  }
}

TEST_F(AboutWindowTest, TickWhileHeldEndsTheSplashOnlyAfterTheRelease) {
  about->StartSplash();
  about->HoldSplashEnd();
  EXPECT_FALSE(platform.isStayOnTop(about));  // whatever is held open lies above it
  EXPECT_TRUE(about->isVisible());
  EndSplash();
  EXPECT_FALSE(about->SplashDone);
  EXPECT_FALSE(about->isVisible());  // shown long enough
  EXPECT_FALSE(main.isVisible());
  about->ReleaseSplashEnd();
  EXPECT_FALSE(about->SplashDone);  // not inside the caller, but at the next dispatch
  for (int i = 0; i < 100 && !about->SplashDone; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_TRUE(about->SplashDone);
  EXPECT_TRUE(main.isVisible());

  // Held and released without a tick: nothing happens.
  TfAbout other(main, &main);
  other.HoldSplashEnd();
  other.ReleaseSplashEnd();
  EXPECT_FALSE(other.SplashDone);
  EXPECT_TRUE(other.Timer1->isActive());
}

}  // namespace
}  // namespace zolvik::ui
