// The main window from the keyboard: every command's key, none of which types into an edit, and
// the program's popup menu from the menu key and Shift+F10.
#include <string>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "state/word_tables.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/test_support.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/main/word_grid.h"

namespace zolvik::ui {
namespace {

class KeyboardCommandsTest : public ::testing::Test {
 protected:
  KeyboardCommandsTest() : old_dir_(QDir::currentPath()) {
    // Exit closes the window, and a close writes the program's files into the current folder.
    QDir::setCurrent(dir_.path());
    FillTable(w.dsZolvik, {{"HOUSE", "KUCA"}, {"TREE", "DRVO"}});
    w.dsZolvik.selectOrder("Engleski");
    w.dsZolvik.first();
    FillTable(w.dsUserDB, {});
    w.DictMode = "mode2";
    w.TranslateDirection = "E>S";
    w.SetBounds(100, 50, 282, 317);
    w.Normalmode1Click();
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  ~KeyboardCommandsTest() override {
    w.PopupMenu1->hide();
    QDir::setCurrent(old_dir_);
  }

  // Puts `text` into Edit1 and the focus on `focus`, the window in "mode2" as the user left it.
  void Prepare(QWidget* focus, const QString& text = QStringLiteral("HOUSE")) {
    if (w.DictMode != "mode2") w.Normalmode1Click();
    if (!w.isVisible()) w.show();
    QApplication::setActiveWindow(&w);
    w.Edit1->setText(text);
    focus->setFocus();
  }

  QTemporaryDir dir_;
  QString old_dir_;
  FakePlatform p;
  WordTables tables;
  TfMain w{p, tables};
};

TEST_F(KeyboardCommandsTest, EveryCommandHasAKeyThatTypesNothing) {
  struct Case {
    QAction* TfMain::*command;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* shown;  // as the menu shows it
  };
  const Case cases[] = {
      {&TfMain::Copy1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+C"},
      {&TfMain::AddWord1, Qt::Key_N, Qt::ControlModifier, "Ctrl+N"},
      {&TfMain::EditMenu, Qt::Key_F2, Qt::NoModifier, "F2"},
      {&TfMain::EnglishtoSerbian1, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier,
       "Ctrl+Shift+E"},
      {&TfMain::SerbianToEnglish1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
       "Ctrl+Shift+S"},
      {&TfMain::Normalmode1, Qt::Key_1, Qt::ControlModifier, "Ctrl+1"},
      {&TfMain::Jednopolje1, Qt::Key_2, Qt::ControlModifier, "Ctrl+2"},
      {&TfMain::Litemode1, Qt::Key_3, Qt::ControlModifier, "Ctrl+3"},
      {&TfMain::Line1, Qt::Key_4, Qt::ControlModifier, "Ctrl+4"},
      {&TfMain::Alwayontop1, Qt::Key_T, Qt::ControlModifier, "Ctrl+T"},
      {&TfMain::Options1, Qt::Key_O, Qt::ControlModifier, "Ctrl+O"},
      {&TfMain::About1, Qt::Key_F1, Qt::NoModifier, "F1"},
      {&TfMain::MinimizeKey, Qt::Key_M, Qt::ControlModifier, "Ctrl+M"},
      {&TfMain::MenuKey, Qt::Key_F10, Qt::ShiftModifier, "Shift+F10"},
      {&TfMain::Exit1, Qt::Key_Q, Qt::ControlModifier, "Ctrl+Q"},  // last: it closes the window
  };
  for (const Case& c : cases) {
    QAction* action = w.*c.command;
    EXPECT_EQ(action->shortcut().toString(QKeySequence::NativeText).toStdString(), c.shown);
    EXPECT_TRUE(action->isShortcutVisibleInContextMenu()) << c.shown;
    // In the edit, whose text the key must leave alone, and in the grid.
    for (QWidget* focus : {static_cast<QWidget*>(w.Edit1), static_cast<QWidget*>(w.DBGrid1)}) {
      if (c.command == &TfMain::Exit1 && focus == w.DBGrid1) continue;  // closed after the edit
      Prepare(focus);
      QSignalSpy triggered(action, &QAction::triggered);
      QTest::keyClick(focus, c.key, c.modifiers);
      EXPECT_EQ(triggered.count(), 1) << c.shown << " in " << focus->metaObject()->className();
      EXPECT_EQ(w.Edit1->text(), "HOUSE") << c.shown;
      w.PopupMenu1->hide();
    }
  }
  EXPECT_FALSE(w.isVisible());  // Ctrl+Q closed the window
  EXPECT_EQ(p.minimized, 2);    // Ctrl+M, from the edit and from the grid
  EXPECT_TRUE(p.errors.isEmpty()) << p.errors.join("\n").toStdString();
}

// Alt with a letter once typed the letter into the edit, replacing the word there.
TEST_F(KeyboardCommandsTest, AltWithALetterTypesNothing) {
  for (WordEdit* edit : {w.Edit1, w.Edit2}) {
    for (Qt::Key key : {Qt::Key_A, Qt::Key_E, Qt::Key_O, Qt::Key_X, Qt::Key_T, Qt::Key_M}) {
      Prepare(edit);
      edit->setText(QStringLiteral("HOUSE"));
      edit->selectAll();
      QTest::keyClick(edit, key, Qt::AltModifier);
      EXPECT_EQ(edit->text(), "HOUSE") << "Alt+" << QKeySequence(key).toString().toStdString();
    }
  }
  // Plain letters still type.
  Prepare(w.Edit1, QString());
  QTest::keyClicks(w.Edit1, QStringLiteral("ab"));
  EXPECT_EQ(w.Edit1->text(), "ab");
}

// The menu key (a keyboard context-menu request) and Shift+F10 open the program's menu beside the
// focused control, never the edit's own text menu.
TEST_F(KeyboardCommandsTest, MenuKeyAndShiftF10OpenTheProgramsMenuBesideTheFocus) {
  using Open = void (*)(QWidget*);
  const std::pair<const char*, Open> opens[] = {
      {"menu key",
       [](QWidget* focus) {
         QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                 focus->mapToGlobal(QPoint(2, 2)));
         QApplication::sendEvent(focus, &event);
       }},
      {"Shift+F10", [](QWidget* focus) { QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier); }},
  };
  p.cursor = QPoint(900, 700);  // far from the window: the keyboard's menu does not go there
  for (const auto& [name, open] : opens) {
    for (QWidget* focus : {static_cast<QWidget*>(w.Edit1), static_cast<QWidget*>(w.Edit2),
                           static_cast<QWidget*>(w.DBGrid1)}) {
      Prepare(focus);
      open(focus);
      EXPECT_TRUE(w.PopupMenu1->isVisible()) << name;
      EXPECT_EQ(QApplication::activePopupWidget(), w.PopupMenu1) << name;
      const QRect window(w.mapToGlobal(QPoint(0, 0)), w.size());
      EXPECT_TRUE(window.contains(w.PopupMenu1->pos())) << name;
      w.PopupMenu1->hide();
    }
  }
}

// The current row looks different while the grid has the keyboard focus, and only then.
TEST_F(KeyboardCommandsTest, TheGridShowsWhenItHasTheFocus) {
  const auto current_row = [this] {
    w.DBGrid1->viewport()->repaint();
    const QModelIndex current = w.DBGrid1->currentIndex();
    const QRect row = w.DBGrid1->visualRect(current) |
                      w.DBGrid1->visualRect(current.siblingAtColumn(1));
    return w.DBGrid1->viewport()->grab(row).toImage();
  };
  // A dotted frame in the selection's text colour, one pixel inside the row: along its top line
  // every other pixel has that colour.
  const auto frame_dots = [this](const QImage& row) {
    const QRgb dot = w.DBGrid1->palette().color(QPalette::HighlightedText).rgb();
    int dots = 0;
    for (int x = 0; x < row.width(); ++x) dots += row.pixel(x, 1) == dot ? 1 : 0;
    return dots;
  };
  Prepare(w.Edit1);
  ASSERT_TRUE(w.DBGrid1->currentIndex().isValid());
  const QImage unfocused = current_row();
  Prepare(w.DBGrid1);
  ASSERT_TRUE(w.DBGrid1->hasFocus());
  const QImage focused = current_row();
  EXPECT_GT(frame_dots(focused), focused.width() / 3);
  EXPECT_EQ(frame_dots(unfocused), 0);
  Prepare(w.Edit1);
  EXPECT_EQ(current_row(), unfocused);
}

}  // namespace
}  // namespace zolvik::ui
