#include "ui/main/word_grid.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyledItemDelegate>

#include "ui/main/grid_model.h"

namespace zolvik::ui {

namespace {

// Where the row header ends, from the grid's left edge: with the 118-pixel English column after
// it, the boundary between the two word columns falls at 130, inside the 128..131 band that the
// double-click and Copy treat as neither column.
constexpr int kIndicatorRight = 12;

// The row header that carries the current-entry marker. Its width is fixed, so it gives its size
// without measuring its sections: the view asks for it after every reset of the model (every
// lookup), and the measuring styles up to two hundred sections each time.
class IndicatorHeader : public QHeaderView {
 public:
  explicit IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
  QSize sizeHint() const override { return QSize(minimumWidth(), defaultSectionSize()); }
};

// Paints a cell as the style's item painter does for what this grid shows: one line of text, cut
// with an ellipsis, no icon, no check box, no colours of its own. The style's painter serves any
// item, and for that it measures and lays out each cell's text several times, most of the grid's
// repaint after a lookup; this one measures once and draws. A cell with the keyboard focus, which
// gets the style's focus frame, is left to the style.
class CellPainter : public QStyledItemDelegate {
 public:
  // `alignment`: the cells' alignment, as the model gives it; only its vertical part is read, the
  // text is on the left.
  CellPainter(Qt::Alignment alignment, QObject* parent)
      : QStyledItemDelegate(parent), alignment_(alignment & Qt::AlignVertical_Mask) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const auto group_of = [&option](bool enabled) {
      if (!enabled) return QPalette::Disabled;
      return option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
    };
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
      const bool enabled = widget != nullptr ? widget->isEnabled()
                                             : (option.state & QStyle::State_Enabled) != 0;
      painter->fillRect(option.rect, option.palette.brush(group_of(enabled), QPalette::Highlight));
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text_rect = option.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics& metrics = option.fontMetrics;
    const QString shown = metrics.horizontalAdvance(text) <= text_rect.width()
                              ? text
                              : metrics.elidedText(text, option.textElideMode, text_rect.width());
    // Placed as the style places its text layout: the line's height rounded up, aligned in the
    // rect, the baseline the font's ascent below its top.
    const QFontMetricsF exact(option.font);
    const int line_height = static_cast<int>(std::ceil(exact.ascent() + exact.descent()));
    const QRect line = QStyle::alignedRect(option.direction, alignment_ | Qt::AlignLeft,
                                           QSize(text_rect.width(), line_height), text_rect);
    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group_of((option.state & QStyle::State_Enabled) != 0),
                                         selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QPointF(line.left(), line.top() + exact.ascent()), shown);
    painter->restore();
  }

 private:
  Qt::Alignment alignment_;
};

}  // namespace

WordGrid::WordGrid(QWidget* parent) : QTableView(parent) {
  setVerticalHeader(new IndicatorHeader(this));
  setItemDelegate(new CellPainter(kCellAlignment, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(true);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);

  QHeaderView* titles = horizontalHeader();
  titles->setSectionResizeMode(QHeaderView::Fixed);
  titles->setSectionsClickable(false);
  titles->setSectionsMovable(false);
  titles->setHighlightSections(false);
  titles->setStretchLastSection(false);
  titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  titles->setMouseTracking(true);
  titles->viewport()->setMouseTracking(true);
  titles->viewport()->installEventFilter(this);

  QHeaderView* indicator = verticalHeader();
  indicator->setSectionResizeMode(QHeaderView::Fixed);
  indicator->setSectionsClickable(true);
  indicator->setHighlightSections(false);
  indicator->setDefaultAlignment(Qt::AlignCenter);
  indicator->setMinimumSectionSize(1);
  indicator->setFixedWidth(std::max(6, kIndicatorRight - frameWidth()));
  indicator->setMouseTracking(true);
  indicator->viewport()->setMouseTracking(true);
  indicator->viewport()->installEventFilter(this);
  // The corner cell where the title row meets the indicator column: a button of the view that
  // would select every row. It takes no click of its own; its mouse is reported like a title's.
  corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  if (corner_ != nullptr) {
    corner_->setMouseTracking(true);
    corner_->installEventFilter(this);
  }
  QFont marker_font = indicator->font();
  marker_font.setPixelSize(7);
  indicator->setFont(marker_font);
  fitRowsToFont();
}

void WordGrid::fitRowsToFont() {
  // Rows as tall as the cell font's text plus a little room; all rows the same height, so a view
  // of any length is laid out without measuring rows. Capitals with diacritics reach above the
  // font's ascent: the stored codes @ [ \ ] ^ are drawn by the word font as Ž Š Đ Ć Č, and
  // Windows-1250 has accented capitals of its own. The cells' text sits on the row's bottom, so
  // the room above it is theirs.
  const QFontMetrics metrics = fontMetrics();
  const QString tall_letters = QStringLiteral("@[\\]^\u00C1\u00C9\u00D3\u0106\u010C");
  const int above = std::max(metrics.ascent(), -metrics.boundingRect(tall_letters).top());
  verticalHeader()->setDefaultSectionSize(above + metrics.descent() + 3);
}

void WordGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // The selected row looks the same whether the grid has the focus or not: with the focus, a
  // dotted frame inside the current row shows where the keys go.
  if (!hasFocus() || !currentIndex().isValid() || model() == nullptr) return;
  const int row = currentIndex().row();
  QRect frame;
  for (int column = 0; column < model()->columnCount(); ++column) {
    frame |= visualRect(model()->index(row, column));
  }
  if (!frame.isValid()) return;
  QPainter painter(viewport());
  QPen pen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine);
  painter.setPen(pen);
  painter.drawRect(frame.adjusted(1, 1, -2, -2));
}

void WordGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  viewport()->update();
}

void WordGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  viewport()->update();
}

void WordGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) fitRowsToFont();
}

void WordGrid::setGridModel(GridModel* model) {
  model_ = model;
  setModel(model);
  connect(model, &GridModel::currentEntryChanged, this, &WordGrid::followTable);
  followTable(model->currentRow());
}

void WordGrid::setWordColumnWidth(int column, int width) {
  horizontalHeader()->resizeSection(column, width);
  // A reset of the model forgets nothing about section sizes, but keep the default for columns
  // that are created later in step with the first one.
  if (column == 0) horizontalHeader()->setDefaultSectionSize(width);
}

int WordGrid::wordColumnWidth(int column) const { return horizontalHeader()->sectionSize(column); }

int WordGrid::indicatorWidth() const { return verticalHeader()->width(); }

void WordGrid::followTable(int row) {
  following_table_ = true;
  if (row < 0) {
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else {
    const QModelIndex index = model()->index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  }
  following_table_ = false;
}

void WordGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (following_table_ || model_ == nullptr || model_->table() == nullptr || !current.isValid()) {
    return;
  }
  Table* table = model_->table();
  if (table->currentRow() != current.row()) {
    table->moveToRow(current.row());
    model_->markCurrent();
  }
}

bool WordGrid::reportMouse(QWidget* source, QMouseEvent* event, bool over_cell) {
  const QPoint at = source->mapTo(this, event->position().toPoint());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (over_cell) return false;
      if (onEmptyPress) onEmptyPress();
      return true;
    case QEvent::MouseMove:
      if (onMove) onMove(at.x());
      return false;
    case QEvent::MouseButtonRelease:
      if (onRelease) onRelease();
      if (event->button() == Qt::RightButton && onMenuRequested) onMenuRequested();
      return false;
    default:
      return false;
  }
}

bool WordGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == corner_ && corner_ != nullptr) return cornerEvent(event);
  const bool titles = watched == horizontalHeader()->viewport();
  const bool indicator = watched == verticalHeader()->viewport();
  if (!titles && !indicator) return QTableView::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QHeaderView* header = titles ? horizontalHeader() : verticalHeader();
      const QPoint at = mouse->position().toPoint();
      const bool over_section =
          header->logicalIndexAt(titles ? at.x() : at.y()) >= 0;
      const bool handled = reportMouse(header->viewport(), mouse, over_section);
      if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick) onDoubleClick();
      // A press on a title makes no row current and starts no drag.
      if (titles && over_section && (event->type() == QEvent::MouseButtonPress ||
                                     event->type() == QEvent::MouseButtonDblClick)) {
        return true;
      }
      return handled;
    }
    case QEvent::ContextMenu:
      return true;  // the menu opens on the release, like everywhere else on the window
    default:
      return false;
  }
}

bool WordGrid::cornerEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      // Part of the title row: a press there starts no drag and selects nothing.
      auto* mouse = static_cast<QMouseEvent*>(event);
      reportMouse(corner_, mouse, true);
      if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick) onDoubleClick();
      return true;
    }
    case QEvent::ContextMenu:
      return true;  // the menu opens on the release
    default:
      return false;
  }
}

void WordGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // A shorter grid keeps the current entry in view.
  if (currentIndex().isValid()) scrollTo(currentIndex());
}

void WordGrid::verticalScrollbarValueChanged(int value) {
  // The view asks the window system where the pointer is (a round trip to the X server) to update
  // the row it hovers, which can change only while the pointer is over the rows. The model never
  // fetches more rows, the view's other use of this signal.
  if (viewport()->underMouse()) QTableView::verticalScrollbarValueChanged(value);
}

void WordGrid::mousePressEvent(QMouseEvent* event) {
  const bool over_cell = indexAt(event->position().toPoint()).isValid();
  pressed_off_cells_ = reportMouse(viewport(), event, over_cell);
  if (!pressed_off_cells_) QTableView::mousePressEvent(event);
}

void WordGrid::mouseMoveEvent(QMouseEvent* event) {
  // After a press off the cells the view has no press of its own to extend a selection from.
  if (!pressed_off_cells_) QTableView::mouseMoveEvent(event);
  reportMouse(viewport(), event, true);
}

void WordGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_off_cells_) QTableView::mouseReleaseEvent(event);
  pressed_off_cells_ = false;
  reportMouse(viewport(), event, true);
}

void WordGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const bool over_cell = indexAt(event->position().toPoint()).isValid();
  pressed_off_cells_ = reportMouse(viewport(), event, over_cell);
  if (!pressed_off_cells_) QTableView::mouseDoubleClickEvent(event);
  if (onDoubleClick) onDoubleClick();
}

void WordGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
    event->accept();
    if (model_ != nullptr && model_->rowCount() > 0 && onDeleteRequested) onDeleteRequested();
    return;
  }
  QTableView::keyPressEvent(event);
}

void WordGrid::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // The mouse opens the menu on its release; the keyboard's menu key opens it here.
  if (event->reason() != QContextMenuEvent::Mouse && onMenuRequested) onMenuRequested();
}

}  // namespace zolvik::ui
