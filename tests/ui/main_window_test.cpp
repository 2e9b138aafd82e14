#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/table.h"
#include "state/word_tables.h"
#include "tests/ui/fake_platform.h"
#include "ui/main/grid_model.h"
#include "ui/main/main_window.h"
#include "ui/main/word_edit.h"
#include "ui/main/word_grid.h"
#include "ui/maker_info.h"

namespace zolvik::ui {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // A main table of `count` entries W000.. / S000.. in English order, the first one current.
  void Fill(int count) {
    Table& t = w.dsZolvik;
    t.create({{"Engleski", 20}, {"Srpski", 20}});
    t.selectOrder("Engleski");
    for (int i = 0; i < count; ++i) {
      char english[16], serbian[16];
      std::snprintf(english, sizeof english, "W%03d", i);
      std::snprintf(serbian, sizeof serbian, "S%03d", i);
      t.append();
      t.setFieldText("Engleski", english);
      t.setFieldText("Srpski", serbian);
      t.post();
    }
    t.first();
  }

  int SelectedRow() const {
    const QModelIndexList rows = w.DBGrid1->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
  }

  // The grid's cells as the user sees them, through the model the grid shows.
  std::string Cell(int row, int column) const {
    return w.DBGrid1->model()->index(row, column).data().toString().toStdString();
  }

  // The column under a point given in the grid's own coordinates, first data row.
  int ColumnAtGridX(int x) const {
    WordGrid* g = w.DBGrid1;
    const QPoint in_viewport = g->viewport()->mapFrom(g, QPoint(x, 0));
    return g->columnAt(in_viewport.x());
  }

  FakePlatform p;
  WordTables tables;
  TfMain w{p, tables};
};

TEST_F(MainWindowTest, ControlsAtTheirDesignedPlaces) {
  const std::pair<QWidget*, QRect> places[] = {
      {w.Image2, {0, -2, 273, 100}}, {w.Image1, {3, 4, 38, 37}},  {w.Image3, {0, 0, 20, 20}},
      {w.sbAdd, {168, 0, 17, 17}},   {w.sbEdit, {184, 0, 17, 17}}, {w.sbTop, {200, 0, 17, 17}},
      {w.sbOpt, {216, 0, 17, 17}},   {w.sbInfo, {232, 0, 17, 17}}, {w.sbMin, {248, 0, 17, 17}},
      {w.Edit1, {40, 19, 225, 22}},  {w.Edit2, {40, 53, 225, 22}}, {w.Edit3, {20, 0, 29, 22}},
      {w.Edit4, {120, 0, 17, 22}},   {w.DBGrid1, {0, 93, 273, 193}},
  };
  for (const auto& [control, place] : places) {
    EXPECT_EQ(control->geometry(), place) << control->metaObject()->className();
  }
  EXPECT_EQ(w.Label1->pos(), QPoint(40, 3));
  EXPECT_EQ(w.Label2->pos(), QPoint(40, 40));
  for (QWidget* hidden : std::initializer_list<QWidget*>{w.Image3, w.Edit3, w.Edit4}) {
    EXPECT_TRUE(hidden->isHidden());
  }

  // The edits and the grid lie above every picture and label.
  const QObjectList& order = w.children();
  for (QWidget* below : std::initializer_list<QWidget*>{w.Image1, w.Image2, w.Image3, w.Label1,
                                                         w.Label2}) {
    for (QWidget* above : std::initializer_list<QWidget*>{w.Edit1, w.Edit2, w.Edit3, w.Edit4,
                                                           w.DBGrid1}) {
      EXPECT_LT(order.indexOf(below), order.indexOf(above));
    }
  }

  EXPECT_EQ(w.windowTitle().toStdString(), std::string("Zolvik V2.0  - ") + kWebPageUrl);
  EXPECT_EQ(w.Label1->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  EXPECT_TRUE(w.Label1->font().bold());
  EXPECT_FALSE(w.Label1->autoFillBackground());
}

TEST_F(MainWindowTest, OnlyTheSpeedButtonsAndTheSmallPictureHaveHints) {
  const std::pair<QWidget*, std::string> hinted[] = {
      {w.sbAdd, "Add words (Ctrl+N)"}, {w.sbEdit, "Edit words (F2)"},
      {w.sbTop, "Alway on top (on/off) (Ctrl+T)"}, {w.sbOpt, "Options (Ctrl+O)"},
      {w.sbInfo, "Info (F1)"}, {w.sbMin, "Minimize (Ctrl+M)"},
      {w.Image3, std::string("Zolvik V2.0 - ") + kMakerName + " - " + kWebPageUrl},
  };
  for (const auto& [control, hint] : hinted) EXPECT_EQ(control->toolTip().toStdString(), hint);
  const std::pair<QToolButton*, const char*> letters[] = {
      {w.sbAdd, "A"}, {w.sbEdit, "E"}, {w.sbTop, "T"}, {w.sbOpt, "O"}, {w.sbInfo, "I"},
      {w.sbMin, "M"}};
  for (const auto& [button, letter] : letters) EXPECT_EQ(button->text(), letter);
  for (QWidget* plain : std::initializer_list<QWidget*>{&w, w.Image1, w.Image2, w.Label1,
                                                         w.Label2, w.Edit1, w.Edit2, w.Edit3,
                                                         w.Edit4, w.DBGrid1}) {
    EXPECT_TRUE(plain->toolTip().isEmpty()) << plain->metaObject()->className();
  }
}

TEST_F(MainWindowTest, TabGoesEditOneEditThreeEditTwoGridTranslations) {
  std::vector<QWidget*> chain;
  QWidget* at = w.Edit1;
  for (int i = 0; i < 5; ++i) {
    chain.push_back(at);
    do at = at->nextInFocusChain(); while (at->focusPolicy() == Qt::NoFocus || at->parentWidget() != &w);
  }
  EXPECT_EQ(chain, (std::vector<QWidget*>{w.Edit1, w.Edit3, w.Edit2, w.DBGrid1, w.Edit4}));
  EXPECT_EQ(w.sbAdd->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowTest, PopupMenuAsDesigned) {
  // The menu read from the top: separators as "-", submenu items indented.
  std::vector<std::string> lines;
  for (QAction* a : w.PopupMenu1->actions()) {
    lines.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    if (a->menu() != nullptr) {
      for (QAction* sub : a->menu()->actions()) lines.push_back("  " + sub->text().toStdString());
    }
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "&Copy", "-", "&Add word", "&Edit word", "-", "Translate direction",
                       "  English to Serbian", "  Serbian To English", "Mode", "  Dva polja",
                       "  Jedno polje", "  Lite mode", "  Line mode", "Alway on &top",
                       "&Options", "-", "About", "-", "E&xit"}));
  for (QAction* checkable : {w.EnglishtoSerbian1, w.SerbianToEnglish1, w.Normalmode1,
                             w.Jednopolje1, w.Litemode1, w.Line1, w.Alwayontop1}) {
    EXPECT_TRUE(checkable->isCheckable()) << checkable->text().toStdString();
  }
  for (QAction* command : {w.Copy1, w.AddWord1, w.EditMenu, w.Options1, w.About1, w.Exit1}) {
    EXPECT_FALSE(command->isCheckable()) << command->text().toStdString();
  }
  // The stay-on-top item shows a radio dot: it is alone in a group that may be left empty.
  ASSERT_NE(w.Alwayontop1->actionGroup(), nullptr);
  EXPECT_TRUE(w.Alwayontop1->actionGroup()->isExclusive());
  EXPECT_EQ(w.Alwayontop1->actionGroup()->actions().size(), 1);
  w.Alwayontop1->trigger();
  w.Alwayontop1->trigger();
  EXPECT_FALSE(w.Alwayontop1->isChecked());
}

TEST_F(MainWindowTest, ShowingSetsEditHeightsAndFontSizes) {
  w.Jednopolje1Click();
  w.show();
  for (WordEdit* edit : {w.Edit1, w.Edit2, w.Edit3, w.Edit4}) {
    EXPECT_EQ(edit->height(), 19);
    EXPECT_EQ(edit->font().pixelSize(), 11);
    EXPECT_TRUE(edit->font().bold());
  }
  EXPECT_EQ(w.DBGrid1->font().pixelSize(), 8);
  EXPECT_EQ(w.DBGrid1->horizontalHeader()->font().pixelSize(), 11);
  EXPECT_FALSE(w.DBGrid1->horizontalHeader()->font().bold());
}

TEST_F(MainWindowTest, WordColumnsMeetWhereTheLookupThresholdsExpect) {
  Fill(3);
  w.DBGrid1->setWordColumnWidth(0, 118);
  w.DBGrid1->setWordColumnWidth(1, 118);
  w.show();
  // Left of 128 is English, right of 131 Serbian (the double-click and Copy rely on it).
  EXPECT_EQ(ColumnAtGridX(w.DBGrid1->indicatorWidth() + w.DBGrid1->frameWidth() + 1), 0);
  EXPECT_EQ(ColumnAtGridX(127), 0);
  EXPECT_EQ(ColumnAtGridX(132), 1);
  EXPECT_EQ(ColumnAtGridX(132 + 100), 1);
}

TEST_F(MainWindowTest, GridShowsTheTablesViewAndFollowsItsCurrentEntry) {
  Fill(50);
  w.show();
  ASSERT_TRUE(w.GridAttached());
  EXPECT_EQ(w.DataSource1->rowCount(), 50);
  EXPECT_EQ(Cell(0, 0), "W000");
  EXPECT_EQ(Cell(49, 1), "S049");
  EXPECT_EQ(w.DataSource1->headerData(0, Qt::Horizontal).toString(), "  Engleski");
  EXPECT_EQ(w.DataSource1->headerData(1, Qt::Horizontal).toString(), "  Srpski");
  EXPECT_EQ(SelectedRow(), 0);

  // The table moves: the selection follows and comes into view; the marker moves with it.
  ASSERT_TRUE(w.dsZolvik.findKey("W040"));
  EXPECT_EQ(SelectedRow(), 40);
  EXPECT_FALSE(w.DBGrid1->visualRect(w.DBGrid1->model()->index(40, 0)).isEmpty());
  EXPECT_FALSE(w.DataSource1->headerData(40, Qt::Vertical).toString().isEmpty());
  EXPECT_TRUE(w.DataSource1->headerData(0, Qt::Vertical).toString().isEmpty());

  // The grid shows the table itself, not a copy: a new entry appears at once.
  w.dsZolvik.append();
  w.dsZolvik.setFieldText("Engleski", "A");
  w.dsZolvik.post();
  EXPECT_EQ(w.DataSource1->rowCount(), 51);
  EXPECT_EQ(Cell(0, 0), "A");
  EXPECT_EQ(SelectedRow(), 0);

  // No editing: the cells take no text.
  EXPECT_FALSE(w.DataSource1->flags(w.DataSource1->index(1, 0)) & Qt::ItemIsEditable);
}

// The grid paints its cells itself, for speed; they must look exactly as the style paints them:
// the selected row, plain rows, a text cut with an ellipsis, an empty cell, the Serbian letters.
TEST_F(MainWindowTest, GridCellsLookAsTheStylePaintsThem) {
  Table& t = w.dsZolvik;
  t.create({{"Engleski", 40}, {"Srpski", 40}});
  t.selectOrder("Engleski");
  const std::vector<std::pair<const char*, const char*>> words = {
      {"HORSE", "KONJ"}, {"HORSEPOWER UNITS OF A MOTOR", "KONJSKA SNAGA MOTORA"}, {"HOUSE", ""},
      {"KNIFE", "NO@"},  {"BEE", "P^ELA"},  {"WHY", "ZA[TO"}};
  for (const auto& [english, serbian] : words) {
    t.append();
    t.setFieldText("Engleski", english);
    if (*serbian != '\0') t.setFieldText("Srpski", serbian);
    t.post();
  }
  w.show();
  ASSERT_TRUE(w.dsZolvik.findKey("HOUSE"));
  w.DBGrid1->setWordColumnWidth(0, 80);
  const auto pixels = [this] {
    w.DBGrid1->viewport()->update();
    return w.DBGrid1->viewport()->grab().toImage();
  };
  QAbstractItemDelegate* ours = w.DBGrid1->itemDelegate();
  QStyledItemDelegate style(w.DBGrid1);
  // In the word font the program brings, and in the one Qt takes without it.
  const int font = QFontDatabase::addApplicationFont(QStringLiteral(ZOLVIK_WORD_FONT_FILE));
  ASSERT_GE(font, 0);
  for (const bool brought : {true, false}) {
    SCOPED_TRACE(brought ? "the program's font" : "a substitute");
    if (!brought) QFontDatabase::removeApplicationFont(font);
    w.DBGrid1->setFont(QFont(QStringLiteral("YUHelv"), 11, QFont::Bold));
    w.DBGrid1->setItemDelegate(ours);
    const QImage painted = pixels();
    w.DBGrid1->setItemDelegate(&style);
    ASSERT_FALSE(painted.isNull());
    EXPECT_TRUE(painted == pixels());
  }
  w.DBGrid1->setItemDelegate(ours);
}

TEST_F(MainWindowTest, ClickOnARowMakesItTheCurrentEntry) {
  Fill(10);
  w.Normalmode1Click();
  w.show();
  const QRect row3 = w.DBGrid1->visualRect(w.DBGrid1->model()->index(3, 1));
  ASSERT_FALSE(row3.isEmpty());
  QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, row3.center());
  EXPECT_EQ(w.dsZolvik.currentRow(), 3);
  EXPECT_EQ(w.dsZolvik.fieldText("Srpski"), "S003");
  EXPECT_FALSE(w.Dragging);  // a press on a row moves no window
  EXPECT_FALSE(w.DataSource1->headerData(3, Qt::Vertical).toString().isEmpty());
}

TEST_F(MainWindowTest, DetachedGridShowsNothingAndAttachingShowsTheViewAsItIsThen) {
  Fill(30);
  w.show();
  w.detachGrid();
  EXPECT_FALSE(w.GridAttached());
  EXPECT_EQ(w.DataSource1->rowCount(), 0);
  // While detached the table moves freely and tells nobody.
  w.dsZolvik.moveToRow(25);
  w.dsZolvik.setFilterText("engleski = 'W02*'");
  w.dsZolvik.setFiltered(true);
  w.dsZolvik.last();
  EXPECT_EQ(w.DataSource1->rowCount(), 0);
  EXPECT_EQ(w.dsZolvik.listener(), nullptr);
  w.attachGrid();
  w.attachGrid();  // attaching twice changes nothing
  EXPECT_EQ(w.DataSource1->rowCount(), 10);
  EXPECT_EQ(Cell(9, 0), "W029");
  EXPECT_EQ(SelectedRow(), 9);
}

TEST_F(MainWindowTest, LookupRebuildsTheGridOnceForItsEndResult) {
  Fill(300);
  w.show();
  int rebuilt_with_rows = 0;
  QObject::connect(w.DataSource1, &GridModel::modelReset, [&] {
    if (w.DataSource1->rowCount() > 0) ++rebuilt_with_rows;
  });
  w.TranslateWord("W12", "E>S");  // a new order, a new prefix view, a best entry inside it
  EXPECT_EQ(rebuilt_with_rows, 1);
  EXPECT_TRUE(w.GridAttached());
  EXPECT_EQ(w.DataSource1->rowCount(), 100);  // W100..W199
  EXPECT_EQ(w.dsZolvik.fieldText("Engleski"), "W120");
  EXPECT_EQ(SelectedRow(), 20);
}

TEST_F(MainWindowTest, FailedLookupLeavesTheGridAsTheLookupLeftIt) {
  w.show();
  // A closed table fails at the first move, before the lookup detaches the grid: still attached.
  EXPECT_THROW(w.TranslateWord("house", "E>S"), Error);
  EXPECT_TRUE(w.GridAttached());
  // Without the translations' field it fails at the exact match, with the grid detached.
  Table& t = w.dsZolvik;
  t.create({{"Engleski", 20}});
  t.selectOrder("Engleski");
  t.append();
  t.setFieldText("Engleski", "HOUSE");
  t.post();
  EXPECT_THROW(w.TranslateWord("house", "E>S"), Error);
  EXPECT_FALSE(w.GridAttached());
}

// The translations line as a failed lookup left it: untouched when the lookup failed before
// emptying it (the table lacks the order's field), emptied when it failed after.
TEST_F(MainWindowTest, FailedLookupLeavesTheTranslationsLineAsTheLookupLeftIt) {
  struct Case {
    const char* name;
    std::vector<FieldDef> fields;  // empty: the table stays closed
    bool line_kept;
    bool attached;
  };
  const Case cases[] = {
      {"no field for the direction's order", {{"Srpski", 20}}, true, true},
      {"closed table", {}, false, true},
      {"no field for the translations", {{"Engleski", 20}}, false, false},
  };
  w.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table& t = w.dsZolvik;
    t.close();
    if (!c.fields.empty()) {
      t.create(c.fields);
      t.append();
      t.setFieldText(c.fields.front().name, "HOUSE");
      t.post();
    }
    w.attachGrid();
    w.ShowTranslations("OLD; ");
    EXPECT_THROW(w.TranslateWord("house", "E>S"), Error);
    EXPECT_EQ(w.Edit4->text8(), c.line_kept ? "OLD; " : "");
    EXPECT_EQ(w.GridAttached(), c.attached);
  }
}

TEST_F(MainWindowTest, ClosedTableShowsNoRows) {
  w.show();
  EXPECT_EQ(w.DataSource1->rowCount(), 0);
  EXPECT_EQ(SelectedRow(), -1);
}

TEST_F(MainWindowTest, GridMouseReportsPressOnlyOffTheCellsAndMovesInItsOwnCoordinates) {
  Fill(2);
  w.Normalmode1Click();
  w.show();
  WordGrid* g = w.DBGrid1;
  const QPoint below_rows(40, g->viewport()->height() - 3);
  ASSERT_FALSE(g->indexAt(below_rows).isValid());

  QTest::mouseMove(g->viewport(), QPoint(60, 5));
  EXPECT_EQ(w.GridMouseX, g->viewport()->mapTo(g, QPoint(60, 5)).x());

  p.cursor = {300, 300};
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, below_rows);
  EXPECT_TRUE(w.Dragging);
  // Dragging the window over the rows selects none of them.
  const QRect row1 = g->visualRect(g->model()->index(1, 0));
  QMouseEvent drag(QEvent::MouseMove, row1.center(), g->viewport()->mapToGlobal(row1.center()),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(g->viewport(), &drag);
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(w.dsZolvik.currentRow(), 0);
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, below_rows);
  EXPECT_FALSE(w.Dragging);

  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, row1.center());
  EXPECT_FALSE(w.Dragging);
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, row1.center());
}

// The corner cell where the title row meets the indicator column is part of the grid: the right
// button's release there opens the menu as everywhere else on the grid, and a press drags nothing.
TEST_F(MainWindowTest, RightClickOnTheGridsCornerCellOpensTheMenu) {
  Fill(2);
  w.Normalmode1Click();
  w.show();
  WordGrid* g = w.DBGrid1;
  int menus = 0;
  g->onMenuRequested = [&menus] { ++menus; };
  QWidget* corner = g->childAt(g->frameWidth() + 1, g->frameWidth() + 1);
  ASSERT_NE(corner, nullptr);
  ASSERT_NE(corner, g->viewport());
  QTest::mousePress(corner, Qt::RightButton, {}, QPoint(1, 1));
  EXPECT_FALSE(w.Dragging);
  QTest::mouseRelease(corner, Qt::RightButton, {}, QPoint(1, 1));
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(w.dsZolvik.currentRow(), 0);  // nor does a click there select all rows
}

// A switch to the short grid of "lite" keeps the current entry in view.
TEST_F(MainWindowTest, TheCurrentRowStaysInViewWhenTheGridGetsShorter) {
  Fill(40);
  w.PlaceOnModeChange = true;
  w.Normalmode1Click();
  w.show();
  WordGrid* g = w.DBGrid1;
  const int rows_shown = g->viewport()->height() / g->rowHeight(0);
  ASSERT_GT(rows_shown, 8);
  w.dsZolvik.moveToRow(rows_shown - 2);  // near the bottom of the tall grid, still in view
  const auto in_view = [g] {
    const QRect row = g->visualRect(g->currentIndex());
    return row.isValid() && g->viewport()->rect().contains(row);
  };
  ASSERT_TRUE(in_view());
  w.Litemode1Click();
  ASSERT_LT(g->viewport()->height(), 4 * g->rowHeight(0) + g->rowHeight(0));
  EXPECT_TRUE(in_view());
}

TEST_F(MainWindowTest, CtrlDeleteAsksAndDeletesTheCurrentEntry) {
  struct Case {
    int rows;
    bool answer;
    int asked;
    int rows_after;
  };
  const Case cases[] = {{3, true, 1, 2}, {3, false, 1, 3}, {0, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + (c.answer ? " OK" : " Cancel"));
    Fill(c.rows);
    p.confirms.clear();
    p.confirm_answer = c.answer;
    w.show();
    w.DBGrid1->setFocus();
    if (c.rows > 0) w.dsZolvik.moveToRow(1);
    QTest::keyClick(w.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(p.confirms.size(), c.asked);
    if (c.asked > 0) {
      EXPECT_EQ(p.confirms.first(), "Confirm: Delete record?");
    }
    EXPECT_EQ(w.DataSource1->rowCount(), c.rows_after);
    EXPECT_EQ(w.dsZolvik.recordCount(), c.rows_after);
    if (c.answer && c.rows > 0) {
      EXPECT_FALSE(w.dsZolvik.findKey("W001"));
    }
  }
  // Delete without Ctrl, or Insert, changes nothing.
  Fill(3);
  p.confirms.clear();
  QTest::keyClick(w.DBGrid1, Qt::Key_Delete);
  QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
  EXPECT_TRUE(p.confirms.isEmpty());
  EXPECT_EQ(w.dsZolvik.recordCount(), 3);
}

TEST_F(MainWindowTest, TranslationsLineHoldsTheStoredText) {
  w.ShowTranslations("KU]A; \x9A; ");
  EXPECT_EQ(w.Edit4->text8(), "KU]A; \x9A; ");
  w.ShowTranslations("");
  EXPECT_TRUE(w.Edit4->text().isEmpty());
}

// --- the word edit's key filter --------------------------------------------------------------

TEST(WordEditTest, TypedCharactersPassTheFilterInTheirStoredForm) {
  WordEdit edit;
  std::vector<int> seen;
  edit.setKeyFilter([&seen](char& key) {
    seen.push_back(static_cast<unsigned char>(key));
    if (key == 'q') key = '{';  // replaced
    if (key == 'x') key = 0;    // dropped
    return key != '!';          // the filter failed: nothing entered
  });
  const auto type = [&edit](const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_A, QString(c), {});
  };
  // š is 0x9A; Greek λ has no stored form
  type(QString::fromUtf8("aqx!\u0161\u03BBb"));
  EXPECT_EQ(edit.text8(), "a{\x9A" "b");
  EXPECT_EQ(seen, (std::vector<int>{'a', 'q', 'x', '!', 0x9A, 'b'}));

  // Enter gives the filter 13 and enters nothing.
  seen.clear();
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClick(&edit, Qt::Key_Enter);
  EXPECT_EQ(seen, (std::vector<int>{13, 13}));
  EXPECT_EQ(edit.text8(), "a{\x9A" "b");

  // Editing keys are the edit's own and do not reach the filter.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text8(), "a{\x9A");
  EXPECT_EQ(seen.size(), 2u);

  edit.setText8("KU]A");
  EXPECT_EQ(edit.text(), "KU]A");
}

TEST(WordEditTest, TypedSerbianCyrillicComesInAsItsLatinLetters) {
  WordEdit edit;
  std::string seen;
  edit.setKeyFilter([&seen](char& key) {
    seen += key;
    return true;
  });
  for (QChar c : QString::fromUtf8("Љуш џ")) {
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_A, QString(c), {});
  }
  // A digraph letter is two keys; the key filter sees each.
  EXPECT_EQ(seen, "LJu\x9A d\x9E");
  EXPECT_EQ(edit.text8(), "LJu\x9A d\x9E");
}

}  // namespace
}  // namespace zolvik::ui
