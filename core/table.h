#ifndef ZOLVIK_CORE_TABLE_H_
#define ZOLVIK_CORE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/field_def.h"

namespace zolvik {

// Told by a Table when what its view shows changes. The grid link is the only listener: while the
// grid is detached the table has no listener and so notifies nobody, however much it moves.
class TableListener {
 public:
  virtual ~TableListener() = default;
  // The set or the order of the entries in the view changed (load, close, order, filter, append,
  // post, delete), or the table opened or closed.
  virtual void viewReset() = 0;
  // Only the current entry moved; the rows are as they were.
  virtual void currentMoved() = 0;
};

// Remembers one entry of a table (see Table::bookmark).
struct Bookmark {
  uint32_t entry = 0;
  uint64_t generation = 0;  // the table's load generation, so a bookmark never outlives a reload
};

// An in-memory table of text entries, loaded whole from a file and saved whole to one. Field
// definitions (names, widths) come from the file. Keeps named sort orders, a view filter, a
// current entry, bookmarks and a search by key, with the behaviour the rest of the program
// relies on (closed-table rules, error texts). Texts are 8-bit byte strings; a field value may be
// null, which is not the empty text.
//
// Errors are zolvik::Error with the exact user-facing texts; those that concern one table start
// with the table's name and ": ".
//
// (B) marks an operation that first ends a pending addition or change of an entry (append, edit):
// the entry is stored, as by post(), if a field was set, and dropped otherwise.
//
// Scale: opening is close to the cost of reading the file; a view whose filter is a prefix (or
// equality) on the current order's field is a range found by binary search; search by key is
// logarithmic; append/post/delete do not re-sort or shift the whole table.
class Table {
 public:
  using FieldDef = zolvik::FieldDef;

  explicit Table(std::string name);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& name() const;

  // Declares a named sort order on a field (names matched without regard to case). Declared by the
  // program, like the component's index definitions; the fields themselves come from the file.
  void declareOrder(const std::string& order_name, const std::string& field_name);

  // --- file ---------------------------------------------------------------------------------
  // Closes the table if open, reads the named file whole, validates it and opens the table with
  // the first entry of the view current. "Cannot open file %s" (the name as passed) when the file
  // cannot be opened; a clear error naming the file when it is not a valid dictionary file. On any
  // error the table stays closed.
  void loadFromFile(const std::string& path);
  // Writes fields and all entries (filter ignored) atomically: a temporary file in the same folder,
  // flushed to disk, renamed over the target. "Cannot create file %s" on any failure, the old file
  // left untouched. A table that was never opened is not saved (nothing happens).
  void saveToFile(const std::string& path) const;
  // Builds an open table from field definitions and no entries (used by the dictionary file tool).
  void create(const std::vector<FieldDef>& fields);

  void open();   // opens a loaded table; no-op when open
  void close();  // ends any pending change (dropping it) and closes
  bool isOpen() const;
  // Grows by one with every change stored in the entries (post, delete, batch), whatever the load
  // or close; equal counts at two moments mean the entries did not change in between (a load
  // or create in between replaces them, which the caller knows of).
  uint64_t changeCount() const;
  const std::vector<FieldDef>& fields() const;  // empty while closed
  // Index of a field by name (without regard to case); throws "<table>: Field '%s' not found".
  int fieldIndex(std::string_view field_name) const;
  // The same, -1 when the table has no field of that name (none while closed).
  int findField(std::string_view field_name) const;

  // --- order and filter ---------------------------------------------------------------------
  // (B) Makes the named order current; "" selects no order (the file's own order). Unknown name:
  // "<table>: Index '%s' not found". On a closed table the name is kept and applied on open.
  void selectOrder(const std::string& order_name);
  const std::string& currentOrder() const;  // the name as declared, or "" for none
  // selectOrder(order_name) followed by setFilterText(text), with the view computed once: when
  // both change, the view in between (the old filter in the new order) is never built.
  void selectOrderAndFilterText(const std::string& order_name, const std::string& text);
  // selectOrderAndFilterText(order_name, PrefixFilterText(field_name, prefix)) (view_filter.h),
  // with the filter made from its parts instead of parsed from its text: the lookup narrows the
  // view this way on every call.
  void selectOrderAndPrefixFilter(const std::string& order_name, std::string_view field_name,
                                  std::string_view prefix);
  // Keeps the text; if open and filtered, applies it at once and makes the first entry current.
  // Only the form  field = 'constant'  (see view_filter.h) is accepted; any other text is an error.
  void setFilterText(const std::string& text);
  const std::string& filterText() const;
  // (B) Applies or removes the filter and then always makes the first entry of the view current.
  void setFiltered(bool on);
  bool filtered() const;

  // --- navigation ---------------------------------------------------------------------------
  void first();          // (B) end flag set exactly when the view is empty
  void next();           // (B) from the last entry: end flag set, last entry stays current
  void last();           // (B) last entry of the view current; end flag as after first()
  bool eof() const;      // the end flag
  int64_t recordCount() const;  // number of entries in the view

  // --- reading --------------------------------------------------------------------------------
  // The current entry's field; "" (text) or nullopt (value) when null or the view is empty.
  std::string fieldText(std::string_view field_name) const;
  std::optional<std::string> fieldValue(std::string_view field_name) const;

  // --- changing -------------------------------------------------------------------------------
  void append();  // starts a new entry, fields null, stored by post()
  void edit();    // starts a change of the current entry; on an empty view a new entry
  // Sets a field of the entry being added or changed, cut to the field's width.
  // Outside an addition or change: "<table>: Dataset not in edit or insert mode".
  void setFieldText(std::string_view field_name, std::string_view text);
  void post();    // stores the pending entry; it takes its place in the current order and is current
  void cancel();  // drops the pending entry
  bool editing() const;
  void deleteCurrent();  // removes the current entry; a neighbour in the view becomes current
  // Adds one entry per pair, in sequence, with `first_field` and `second_field` set from the pair
  // (cut to the fields' widths) and every other field null: the same entries, orders, current
  // entry (the last added) and end flag as append/setFieldText/post for each pair in turn, but
  // each order is merged with the sorted new entries once instead of taking them one at a time.
  // The listener is told once. A pending change is ended first; no pairs: nothing happens. The
  // texts must not belong to this table.
  void appendBatch(int first_field, int second_field,
                   const std::vector<std::pair<std::string_view, std::string_view>>& pairs);
  // The same for `count` pairs handed out by `pair_at(i)`, asked twice for each, from pairs kept
  // elsewhere, so that no list of them is made; a million views of texts are memory to fill.
  using PairAt = std::function<std::pair<std::string_view, std::string_view>(size_t)>;
  void appendBatch(int first_field, int second_field, size_t count, const PairAt& pair_at);

  // --- bookmarks and search -------------------------------------------------------------------
  std::optional<Bookmark> bookmark() const;          // none when the view is empty or closed
  void gotoBookmark(const std::optional<Bookmark>& b);  // (B) none: nothing at all
  // (B) First entry of the current order whose ordering field equals key exactly; true and current,
  // or false and nothing moves. No current order: "<table>: No index currently active".
  bool findKey(std::string_view key);

  // --- row access for the grid (the searches read the sorted view through SortedRows) -------
  // Rows are the view's entries in view order, 0-based. None of these change anything or notify.
  int64_t currentRow() const;  // -1 when the view is empty or the table closed
  void moveToRow(int64_t row);  // (B) makes that row current (clamped into the view)
  // The text is valid until the table next changes (post, delete, load, close).
  std::optional<std::string_view> valueAtRow(int64_t row, int field_index) const;

  // --- the grid link --------------------------------------------------------------------------
  void setListener(TableListener* listener);  // nullptr: nobody is told anything
  TableListener* listener() const;

 private:
  friend class SortedRows;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_TABLE_H_
