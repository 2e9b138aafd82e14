#include "ui/main/grid_model.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/word_schema.h"
#include "ui/text_boundary.h"

namespace zolvik::ui {

namespace {

constexpr const char* kFieldNames[2] = {kEnglishField, kSerbianField};

// The row header marks the current entry with a small triangle pointing at it.
const QString& CurrentMarker() {
  static const QString marker(QChar(0x25B6));
  return marker;
}

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {
  titles_[0] = QStringLiteral("  Engleski");
  titles_[1] = QStringLiteral("  Srpski");
}

GridModel::~GridModel() {
  if (table_ != nullptr && table_->listener() == this) table_->setListener(nullptr);
}

void GridModel::attach(Table* table) {
  if (table == table_) return;
  beginResetModel();
  if (table_ != nullptr && table_->listener() == this) table_->setListener(nullptr);
  table_ = table;
  if (table_ != nullptr) table_->setListener(this);
  refreshFieldColumns();
  marked_row_ = currentRow();
  endResetModel();
  emit currentEntryChanged(marked_row_);
}

void GridModel::setTitle(int column, const QString& title) {
  if (column < 0 || column > 1 || titles_[column] == title) return;
  titles_[column] = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

QString GridModel::title(int column) const {
  return column >= 0 && column <= 1 ? titles_[column] : QString();
}

int GridModel::currentRow() const {
  if (table_ == nullptr || !table_->isOpen()) return -1;
  const int64_t row = table_->currentRow();
  return row < rowCount() ? static_cast<int>(row) : -1;
}

int GridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || table_ == nullptr || !table_->isOpen()) return 0;
  // Qt counts rows in int; a view beyond that is shown up to the limit.
  const int64_t count = table_->recordCount();
  return static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::TextAlignmentRole) return QVariant(kCellAlignment);
  if (role != Qt::DisplayRole || !index.isValid() || table_ == nullptr) return {};
  const int field = fieldColumn(index.column());
  if (field < 0) return {};
  const std::optional<std::string_view> value = table_->valueAtRow(index.row(), field);
  if (!value) return QString();
  return FromStored(*value);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return title(section);
  return section == marked_row_ ? CurrentMarker() : QString();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // never editable
}

void GridModel::viewReset() {
  beginResetModel();
  refreshFieldColumns();
  marked_row_ = currentRow();
  endResetModel();
  emit currentEntryChanged(marked_row_);
}

void GridModel::currentMoved() { markCurrent(); }

int GridModel::fieldColumn(int column) const {
  return column >= 0 && column <= 1 ? field_columns_[column] : -1;
}

void GridModel::refreshFieldColumns() {
  for (int column = 0; column < 2; ++column) {
    field_columns_[column] = -1;
    if (table_ == nullptr || !table_->isOpen()) continue;
    // A table without the field shows an empty column rather than failing on every paint.
    const auto& fields = table_->fields();
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string name = fields[i].name;
      if (name.size() != std::char_traits<char>::length(kFieldNames[column])) continue;
      bool same = true;
      for (size_t k = 0; k < name.size() && same; ++k) {
        same = std::tolower(static_cast<unsigned char>(name[k])) ==
               std::tolower(static_cast<unsigned char>(kFieldNames[column][k]));
      }
      if (same) {
        field_columns_[column] = static_cast<int>(i);
        break;
      }
    }
  }
}

void GridModel::markCurrent() {
  const int old_row = marked_row_;
  marked_row_ = currentRow();
  if (old_row == marked_row_) {
    emit currentEntryChanged(marked_row_);
    return;
  }
  if (old_row >= 0 && old_row < rowCount()) emit headerDataChanged(Qt::Vertical, old_row, old_row);
  if (marked_row_ >= 0) emit headerDataChanged(Qt::Vertical, marked_row_, marked_row_);
  emit currentEntryChanged(marked_row_);
}

}  // namespace zolvik::ui
