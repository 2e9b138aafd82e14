#ifndef ZOLVIK_UI_MAIN_GRID_MODEL_H_
#define ZOLVIK_UI_MAIN_GRID_MODEL_H_

#include <cstdint>
#include <string>

#include <QAbstractTableModel>
#include <QString>

#include "core/table.h"

namespace zolvik::ui {

// Where a cell's text sits: on the left, on the row's bottom (the room above is for the accents of
// capitals).
inline constexpr Qt::Alignment kCellAlignment = Qt::AlignLeft | Qt::AlignBottom;

// The grid's data source: shows the view of one table (never a copy of it) as two columns, the
// fields "Engleski" and "Srpski", and marks its current entry in the row header. Attached to no
// table it shows no rows. It listens to the table while attached, so it follows every change of
// the view and of the current entry; rows are read on demand, so a view of any size costs nothing
// up front.
class GridModel : public QAbstractTableModel, public TableListener {
  Q_OBJECT

 public:
  explicit GridModel(QObject* parent = nullptr);
  ~GridModel() override;

  // nullptr detaches. Attaching the table already attached changes nothing.
  void attach(Table* table);
  Table* table() const { return table_; }

  // Titles of the two word columns (0: English, 1: Serbian).
  void setTitle(int column, const QString& title);
  QString title(int column) const;

  // The view row of the table's current entry, -1 when there is none or nothing is attached.
  int currentRow() const;
  // Moves the marker to the table's current entry (after the view moved it without telling).
  void markCurrent();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // TableListener
  void viewReset() override;
  void currentMoved() override;

 signals:
  // The table's current entry moved (or the rows were reset): the view should select `row`.
  void currentEntryChanged(int row);

 private:
  int fieldColumn(int column) const;  // the table's field index for a grid column, or -1
  void refreshFieldColumns();

  Table* table_ = nullptr;
  QString titles_[2];
  int field_columns_[2] = {-1, -1};
  int marked_row_ = -1;  // the row whose header shows the marker
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_MAIN_GRID_MODEL_H_
