#ifndef ZOLVIK_UI_MAIN_WORD_GRID_H_
#define ZOLVIK_UI_MAIN_WORD_GRID_H_

#include <functional>

#include <QTableView>

class QAbstractButton;

namespace zolvik::ui {

class GridModel;

// The result grid: a read-only table view of a GridModel with a row header that marks the
// current entry, a title row, whole-row selection and no editing. The selection follows the
// table's current entry, and a click on a row makes that row the table's current entry.
//
// Mouse reports, in the grid's own coordinates (0 at its left edge): a press only where no cell
// lies under the cursor, every move and every release, every double-click. Ctrl+Delete on a
// non-empty view asks for the current entry to be deleted. The right button's release asks for
// the popup menu. With the keyboard focus, the current row carries a dotted frame.
class WordGrid : public QTableView {
  Q_OBJECT

 public:
  explicit WordGrid(QWidget* parent = nullptr);

  void setGridModel(GridModel* model);
  GridModel* gridModel() const { return model_; }

  // Width of a word column (0: English, 1: Serbian).
  void setWordColumnWidth(int column, int width);
  int wordColumnWidth(int column) const;
  // Width of the row header that carries the current-entry marker.
  int indicatorWidth() const;

  std::function<void()> onEmptyPress;
  std::function<void(int x)> onMove;
  std::function<void()> onRelease;
  std::function<void()> onDoubleClick;
  std::function<void()> onDeleteRequested;
  std::function<void()> onMenuRequested;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void verticalScrollbarValueChanged(int value) override;

 private:
  void followTable(int row);
  void fitRowsToFont();
  bool reportMouse(QWidget* source, QMouseEvent* event, bool over_cell);
  bool cornerEvent(QEvent* event);

  GridModel* model_ = nullptr;
  QAbstractButton* corner_ = nullptr;  // the view's corner cell
  bool following_table_ = false;  // selecting the table's entry, not a user's choice
  bool pressed_off_cells_ = false;  // the button went down where no cell lies
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_MAIN_WORD_GRID_H_
