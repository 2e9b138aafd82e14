#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "state/word_tables.h"
#include "tests/ui/fake_platform.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/main/word_grid.h"

namespace zolvik::ui {
namespace {

using Switch = void (TfMain::*)();

class DisplayModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.PlaceOnModeChange = true;
    w.FormShow();  // the edits' height of a shown window
  }

  QRect Bounds() const { return QRect(w.Left(), w.Top(), w.Width(), w.Height()); }

  FakePlatform p;
  WordTables tables;
  TfMain w{p, tables};
};

Switch SwitchFor(const std::string& mode) {
  if (mode == "mode2") return &TfMain::Normalmode1Click;
  if (mode == "mode1") return &TfMain::Jednopolje1Click;
  if (mode == "lite") return &TfMain::Litemode1Click;
  return &TfMain::Line1Click;
}

TEST_F(DisplayModesTest, SizeAndPlaceInTheWorkArea) {
  struct Case {
    QRect area;
    std::string mode;
    QRect bounds;
    int edit4_width;
  };
  const Case cases[] = {
      {{0, 0, 1024, 738}, "mode2", {371, 210, 282, 317}, 156},  // 210.5 -> 210
      {{0, 0, 1024, 738}, "mode1", {371, 210, 282, 317}, 156},
      {{0, 0, 1024, 738}, "lite", {371, 316, 282, 107}, 156},   // 315.5 -> 316
      {{0, 0, 1024, 738}, "line", {0, 719, 1024, 19}, 898},
      {{0, 0, 800, 572}, "mode2", {259, 128, 282, 317}, 156},   // 127.5 -> 128
      // Narrower than the width limit: still 282 wide, pushed off to the left.
      {{0, 0, 200, 500}, "mode2", {-41, 92, 282, 317}, 156},
      {{0, 0, 201, 500}, "lite", {-40, 196, 282, 107}, 156},    // -40.5 -> -40
      // Only the work area's extents count, not its origin.
      {{100, 40, 1024, 738}, "mode2", {371, 210, 282, 317}, 156},
      {{100, 40, 1024, 738}, "line", {0, 719, 1024, 19}, 898},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " in " + std::to_string(c.area.width()) + "x" +
                 std::to_string(c.area.height()));
    p.work_area = c.area;
    w.SetBounds(5, 6, 300, 300);
    (w.*SwitchFor(c.mode))();
    EXPECT_EQ(Bounds(), c.bounds);
    EXPECT_EQ(w.Edit4->width(), c.edit4_width);
    EXPECT_EQ(w.Edit4->x(), 122);
    EXPECT_EQ(w.Edit3->width(), 100);
  }
}

TEST_F(DisplayModesTest, EachModeSetsItsWholeLayout) {
  struct Case {
    std::string mode;
    bool direction_menu, banner, small_picture;
    BorderStyle border;
    int max_width;
    bool edit1, edit2, edit3, edit4, label1, label2, grid, buttons;
    int grid_top, grid_height;
  };
  const Case cases[] = {
      {"mode2", false, true, false, BorderStyle::kSizeableToolWindow, 282,
       true, true, false, false, true, true, true, true, 77, 218},
      {"mode1", true, true, false, BorderStyle::kSizeableToolWindow, 282,
       true, false, false, false, true, false, true, true, 44, 250},
      {"lite", true, false, true, BorderStyle::kSizeableToolWindow, 282,
       false, false, false, false, false, false, true, false, 0, 83},
      {"line", true, false, true, BorderStyle::kNone, 0,
       false, false, true, true, false, false, false, false, 50, 340},
  };
  // Every mode after every other: a switch must not depend on what was there before.
  for (const Case& before : cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(before.mode + " then " + c.mode);
      (w.*SwitchFor(before.mode))();
      (w.*SwitchFor(c.mode))();
      EXPECT_EQ(w.DictMode, c.mode);
      EXPECT_EQ(w.Normalmode1->isChecked(), c.mode == "mode2");
      EXPECT_EQ(w.Jednopolje1->isChecked(), c.mode == "mode1");
      EXPECT_EQ(w.Litemode1->isChecked(), c.mode == "lite");
      EXPECT_EQ(w.Line1->isChecked(), c.mode == "line");
      EXPECT_EQ(w.translatedirection1->menuAction()->isVisible(), c.direction_menu);
      EXPECT_EQ(!w.Image1->isHidden(), c.banner);
      EXPECT_EQ(!w.Image2->isHidden(), c.banner);
      EXPECT_EQ(!w.Image3->isHidden(), c.small_picture);
      EXPECT_EQ(p.borderStyle(&w), c.border);
      EXPECT_EQ(w.MaxWidth(), c.max_width);
      EXPECT_EQ(w.MinWidth(), c.max_width);
      EXPECT_EQ(!w.Edit1->isHidden(), c.edit1);
      EXPECT_EQ(!w.Edit2->isHidden(), c.edit2);
      EXPECT_EQ(!w.Edit3->isHidden(), c.edit3);
      EXPECT_EQ(!w.Edit4->isHidden(), c.edit4);
      EXPECT_EQ(!w.Label1->isHidden(), c.label1);
      EXPECT_EQ(!w.Label2->isHidden(), c.label2);
      EXPECT_EQ(!w.DBGrid1->isHidden(), c.grid);
      for (QToolButton* b : {w.sbAdd, w.sbEdit, w.sbTop, w.sbOpt, w.sbInfo, w.sbMin}) {
        EXPECT_EQ(!b->isHidden(), c.buttons) << b->text().toStdString();
      }
      EXPECT_EQ(w.DBGrid1->y(), c.grid_top);
      EXPECT_EQ(w.DBGrid1->height(), c.grid_height);
    }
  }
}

TEST_F(DisplayModesTest, WithoutPlaceOnModeChangeTheWindowKeepsItsPlace) {
  w.PlaceOnModeChange = false;
  for (const char* mode : {"mode2", "mode1", "lite"}) {
    SCOPED_TRACE(mode);
    w.SetMaxWidth(0);
    w.SetMinWidth(0);
    w.SetBounds(40, 50, 400, 200);
    (w.*SwitchFor(mode))();
    EXPECT_EQ(Bounds(), QRect(40, 50, 282, 200));  // only the width limits act
  }
  // The clipboard layout's grid then takes the window's height.
  EXPECT_EQ(w.DBGrid1->y(), 0);
  EXPECT_EQ(w.DBGrid1->height(), 200);

  // The strip takes the work area's width and the edit's height, but stays where it was.
  w.SetBounds(40, 50, 400, 200);
  w.Line1Click();
  EXPECT_EQ(Bounds(), QRect(40, 50, 1024, 19));
}

// Hiding the focused edit would hand the focus down the tab order to the translations line;
// the switch gives it to the layout's first control instead, the input edit in "line".
TEST_F(DisplayModesTest, TheFocusGoesToTheFirstControlOfTheNewLayout) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Normalmode1Click();
  w.Edit1->setFocus();
  ASSERT_TRUE(w.Edit1->hasFocus());
  const struct {
    Switch to;
    QWidget* focused;
  } steps[] = {
      {&TfMain::Line1Click, w.Edit3},
      {&TfMain::Normalmode1Click, w.Edit1},
      {&TfMain::Litemode1Click, w.DBGrid1},
      {&TfMain::Line1Click, w.Edit3},
  };
  for (const auto& step : steps) {
    (w.*step.to)();
    EXPECT_EQ(QApplication::focusWidget(), step.focused) << w.DictMode;
  }
  // A control that stays shown keeps the focus.
  w.Edit4->setFocus();
  w.Line1Click();
  EXPECT_EQ(QApplication::focusWidget(), w.Edit4);
}

TEST_F(DisplayModesTest, TheGridFollowsTheWindowsHeight) {
  w.Normalmode1Click();
  const int height = w.DBGrid1->height();
  w.SetHeight(w.Height() + 40);
  EXPECT_EQ(w.DBGrid1->height(), height + 40);
  EXPECT_EQ(w.DBGrid1->y(), 77);
}

TEST_F(DisplayModesTest, TheGridKeepsItsHeightWhenTheWindowManagersFrameComesLate) {
  // The layout is made while the frame is not known yet; once the window manager has framed the
  // window, the platform gives it back its outer bounds and the caption bar takes its height from
  // the client area.
  w.show();  // resizes reach a shown window only
  for (const std::string mode : {"mode2", "mode1", "lite"}) {
    SCOPED_TRACE(mode);
    p.frame = QMargins();
    (w.*SwitchFor(mode))();
    const int grid_height = w.DBGrid1->height();
    const QRect outer = Bounds();
    p.frame = QMargins(1, 41, 1, 4);
    p.setOuterBounds(&w, outer);
    EXPECT_EQ(Bounds(), outer);
    EXPECT_EQ(w.DBGrid1->height(), grid_height);
  }
}

TEST_F(DisplayModesTest, TheStripSortsTheMainTableByItsEnglishWords) {
  w.dsZolvik.create({{"Engleski", 20}, {"Srpski", 20}});
  w.dsZolvik.selectOrder("Srpski");
  w.Normalmode1Click();
  EXPECT_EQ(w.dsZolvik.currentOrder(), "Srpski");
  w.Line1Click();
  EXPECT_EQ(w.dsZolvik.currentOrder(), "Engleski");
}

TEST_F(DisplayModesTest, StayOnTopOfTheSmallModesCarriesOverButNotIntoTheSavedCode) {
  for (const char* small : {"lite", "line"}) {
    SCOPED_TRACE(small);
    p.setStayOnTop(&w, false);
    w.Alwayontop1->setChecked(false);
    w.AlwaysOnTop = "Normal";
    (w.*SwitchFor(small))();
    EXPECT_TRUE(w.StaysOnTop());
    // Only the clipboard layout ticks the menu item.
    EXPECT_EQ(w.Alwayontop1->isChecked(), std::string(small) == "lite");
    for (const char* big : {"mode2", "mode1"}) {
      (w.*SwitchFor(big))();
      EXPECT_TRUE(w.StaysOnTop()) << big;
    }
    EXPECT_EQ(w.AlwaysOnTop, "Normal");
  }
}

TEST_F(DisplayModesTest, MenuItemDecidesByItsCheckMarkButtonByTheWindow) {
  // After the strip the window is on top while the menu item is not ticked.
  w.Line1Click();
  ASSERT_TRUE(w.StaysOnTop());
  ASSERT_FALSE(w.Alwayontop1->isChecked());

  // The menu item, chosen from the menu, ticks itself and keeps the window on top.
  w.Alwayontop1->trigger();
  EXPECT_TRUE(w.Alwayontop1->isChecked());
  EXPECT_TRUE(w.StaysOnTop());
  EXPECT_EQ(w.AlwaysOnTop, "Top");
  w.Alwayontop1->trigger();
  EXPECT_FALSE(w.Alwayontop1->isChecked());
  EXPECT_FALSE(w.StaysOnTop());
  EXPECT_EQ(w.AlwaysOnTop, "Normal");

  // The button looks at the window: on top with no tick, it makes the window ordinary.
  w.Line1Click();
  w.sbTop->click();
  EXPECT_FALSE(w.StaysOnTop());
  EXPECT_FALSE(w.Alwayontop1->isChecked());
  EXPECT_EQ(w.AlwaysOnTop, "Normal");
  w.sbTop->click();
  EXPECT_TRUE(w.StaysOnTop());
  EXPECT_TRUE(w.Alwayontop1->isChecked());
  EXPECT_EQ(w.AlwaysOnTop, "Top");
}

TEST_F(DisplayModesTest, ModeItemsChosenFromTheMenuTickOnlyTheChosenMode) {
  // Qt flips a checkable item before its command runs; the command's own ticks must win.
  w.Normalmode1Click();
  for (QAction* item : {w.Litemode1, w.Line1, w.Jednopolje1, w.Jednopolje1, w.Normalmode1}) {
    item->trigger();
    for (QAction* other : {w.Normalmode1, w.Jednopolje1, w.Litemode1, w.Line1}) {
      EXPECT_EQ(other->isChecked(), other == item) << other->text().toStdString();
    }
  }
  EXPECT_EQ(w.DictMode, "mode2");
}

TEST_F(DisplayModesTest, OneFieldLabelNamesTheDirectionInTheLanguage) {
  struct Case {
    const char* language;
    const char* direction;
    const char* label;
  };
  const Case cases[] = {
      {"Serbian", "E>S", "Engleski -> Srpski"}, {"Serbian", "S>E", "Srpski -> Engleski"},
      {"English", "E>S", "English -> Serbian"}, {"English", "S>E", "Serbian -> English"},
      {"English", "", "unchanged"},             {"", "S>E", "unchanged"},
      {"serbian", "E>S", "unchanged"},
  };
  for (const Case& c : cases) {
    w.Label1->setText("unchanged");
    w.Lenguage = c.language;
    w.TranslateDirection = c.direction;
    w.Jednopolje1Click();
    EXPECT_EQ(w.Label1->text().toStdString(), c.label) << c.language << " " << c.direction;
    EXPECT_GE(w.Label1->width(), w.Label1->sizeHint().width()) << "the whole caption shows";
  }
}

TEST_F(DisplayModesTest, TwoFieldsAppliesTheCaptionsOfTheLanguage) {
  w.Lenguage = "English";
  w.Normalmode1Click();
  EXPECT_EQ(w.Label1->text(), "English");
  EXPECT_EQ(w.Label2->text(), "Serbian");
  w.Lenguage = "Serbian";
  w.Normalmode1Click();
  EXPECT_EQ(w.Label1->text(), "Engleski");
  EXPECT_EQ(w.Label2->text(), "Srpski");
  w.Lenguage = "Deutsch";  // neither: the texts stay
  w.Normalmode1Click();
  EXPECT_EQ(w.Label1->text(), "Engleski");
  EXPECT_EQ(w.Lenguage, "Deutsch");
}

TEST_F(DisplayModesTest, DraggingMovesTheWindowWithTheCursor) {
  struct Case {
    std::string mode;
    bool over_grid;
    QPoint expected;  // the window starts at 100,100; the cursor moves by +30,-20
  };
  const Case cases[] = {
      {"mode2", false, {130, 80}},
      {"mode1", true, {130, 80}},
      {"lite", true, {130, 80}},
      {"line", false, {100, 80}},  // the strip moves up and down only
      {"line", true, {130, 80}},   // the grid's move goes both ways in every mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + (c.over_grid ? " over the grid" : " over the form"));
    (w.*SwitchFor(c.mode))();
    w.SetLeft(100);
    w.SetTop(100);
    p.cursor = {500, 400};
    if (c.over_grid) {
      w.DBGrid1MouseDown();
    } else {
      w.FormMouseDown();
    }
    EXPECT_TRUE(w.Dragging);
    p.cursor = {530, 380};
    if (c.over_grid) {
      w.DBGrid1MouseMove(42);
      EXPECT_EQ(w.GridMouseX, 42);
      w.DBGrid1MouseUp();
    } else {
      w.FormMouseMove();
      w.FormMouseUp();
    }
    EXPECT_EQ(QPoint(w.Left(), w.Top()), c.expected);
    EXPECT_FALSE(w.Dragging);
    // Moving after the release moves nothing.
    p.cursor = {600, 600};
    w.FormMouseMove();
    w.DBGrid1MouseMove(7);
    EXPECT_EQ(QPoint(w.Left(), w.Top()), c.expected);
    EXPECT_EQ(w.GridMouseX, 7);
  }
}

TEST_F(DisplayModesTest, RightButtonOnTheBackgroundDragsAndThenOpensTheMenu) {
  w.Normalmode1Click();
  w.show();
  w.SetLeft(100);
  w.SetTop(100);
  p.cursor = {200, 200};
  QTest::mousePress(&w, Qt::RightButton, {}, QPoint(150, 50));
  EXPECT_TRUE(w.Dragging);
  EXPECT_FALSE(w.PopupMenu1->isVisible());
  p.cursor = {210, 205};
  QMouseEvent move(QEvent::MouseMove, QPointF(160, 55), QPointF(), Qt::NoButton,
                   Qt::RightButton, {});
  QApplication::sendEvent(&w, &move);
  EXPECT_EQ(QPoint(w.Left(), w.Top()), QPoint(110, 105));
  QTest::mouseRelease(&w, Qt::RightButton, {}, QPoint(160, 55));
  EXPECT_FALSE(w.Dragging);
  EXPECT_TRUE(w.PopupMenu1->isVisible());
  w.PopupMenu1->hide();
}

TEST_F(DisplayModesTest, PressOnTheLabelOrSmallPictureDragsAndItsReleaseIsAClick) {
  w.Lenguage = "English";
  w.TranslateDirection = "E>S";
  w.Jednopolje1Click();
  w.show();
  p.cursor = {400, 300};
  QTest::mousePress(w.Label1, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(w.Dragging);
  QTest::mouseRelease(w.Label1, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(w.Dragging);
  EXPECT_EQ(w.TranslateDirection, "S>E");  // the label's click switched the direction
  EXPECT_EQ(w.Label1->text(), "Serbian -> English");

  // A double-click is one click, not two. Qt delivers it as press, release, press, double-click,
  // release.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, QPointF(5, 5), w.Label1->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, {});
    QApplication::sendEvent(w.Label1, &event);
  }
  EXPECT_EQ(w.TranslateDirection, "E>S");
  EXPECT_FALSE(w.Dragging);

  // The right button drags and opens the menu, and is no click.
  QTest::mouseClick(w.Label1, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(w.TranslateDirection, "E>S");
  EXPECT_TRUE(w.PopupMenu1->isVisible());
  w.PopupMenu1->hide();

  w.Litemode1Click();
  w.Line1Click();
  p.cursor = {5, 700};
  QTest::mouseClick(w.Image3, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(w.Dragging);
  EXPECT_TRUE(w.PopupMenu1->isVisible());
  w.PopupMenu1->hide();
}

TEST_F(DisplayModesTest, LabelHighlightOnlyInOneFieldMode) {
  const QColor yellow(255, 255, 0), blue(0, 0, 255);
  for (const char* mode : {"mode2", "mode1", "lite", "line"}) {
    (w.*SwitchFor(mode))();
    const bool one_field = std::string(mode) == "mode1";
    w.Label1MouseEnter();
    EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), one_field ? blue : yellow) << mode;
    w.Label1MouseLeave();
    EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), yellow) << mode;
  }
  // The colour is not the mode's business: blue carries over when the mode changes.
  w.Jednopolje1Click();
  w.Label1MouseEnter();
  w.Normalmode1Click();
  EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), blue);
  w.Label1MouseLeave();
  EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), blue);
}

TEST_F(DisplayModesTest, MinimiseButtonMinimisesTheApplication) {
  w.sbMin->click();
  EXPECT_EQ(p.minimized, 1);
}

}  // namespace
}  // namespace zolvik::ui
