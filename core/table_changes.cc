// Adding, changing and deleting entries: one at a time through a pending change, or many in one
// batch.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/table.h"
#include "core/table_impl.h"

namespace zolvik {

using table_detail::CompareTexts;
using table_detail::Text;

// Keeps the stored records and texts in step with one sorted order per field. append() and edit()
// only fill a pending copy and setFieldText() writes into it; the orders stay as they were until
// post() stores the values and places the entry, while cancel() drops the copy. appendBatch() goes
// without that copy and merges a sorted run of new entries into the orders. On both ways a new
// entry's texts are stored before it is ordered, because the orders read texts by entry id, and
// rebuildView() and notifyReset() come last.
void Table::Impl::post() {
  Pending change = std::move(pending);
  // Reset at once, so no change is pending any more even when the check below throws.
  pending = Pending();
  const size_t field_count = fields.size();
  uint64_t new_bytes = 0;
  // An upper bound: an edit counts its unchanged values too. With "cat" and "Katze", changing the
  // first to "horse" counts 5 + 5 bytes, though only "horse" is stored.
  for (const auto& value : change.values) new_bytes += value ? value->size() : 0;
  if (uint64_t{file_arena_size} + added_arena.size() + new_bytes > kMaxArenaSize ||
      (change.is_new && entryCount() >= kMaxEntries)) {
    throw tableError("The table is full");
  }
  uint32_t entry = change.entry;
  const int view_order = orderField();
  size_t rank_in_view_order = 0;
  const bool rank_known = change.is_new;  // a change may move other entries' ranks afterwards
  if (change.is_new) {
    entry = entryCount();
    for (size_t f = 0; f < field_count; ++f) added_records.push_back(storeText(change.values[f]));
    // An empty list means that nothing was ever deleted; once it exists it must hold one flag per
    // entry.
    if (!deleted.empty()) deleted.push_back(0);
    // The places in all orders are searched together, their cache misses overlapping.
    std::vector<const OrderList*>& lists = scratch_lists;
    std::vector<ComesBefore>& places = scratch_places;
    std::vector<size_t>& ranks = scratch_ranks;
    lists.clear();
    places.clear();
    ranks.assign(field_count, 0);
    for (size_t f = 0; f < field_count; ++f) {
      lists.push_back(&orders[f]);
      places.emplace_back(this, f, text(entry, f), entry);
    }
    OrderList::partitionPoints(field_count, lists.data(), places.data(), ranks.data());
    for (size_t f = 0; f < field_count; ++f) {
      orders[f].insert(ranks[f], entry, places[f].key, payloadOf(entry, f));
      if (static_cast<int>(f) == view_order) rank_in_view_order = ranks[f];
    }
    live_count += 1;
  } else {
    // The scratch vector serves here as a list of changed field numbers, not of ranks.
    std::vector<size_t>& changed = scratch_ranks;
    changed.clear();
    for (size_t f = 0; f < field_count; ++f) {
      const Text old_value = text(entry, f);
      const auto& new_value = change.values[f];
      // Null and the empty text count as different; two nulls or two equal texts leave the order
      // untouched.
      if (old_value.has_value() == new_value.has_value() && (!old_value || *old_value == *new_value)) {
        continue;
      }
      // rankOf gets no text, so the entry has to leave the order while its record still names the
      // old one.
      orders[f].erase(rankOf(f, entry));
      if (old_value) garbage_bytes += old_value->size();
      ref(entry, f) = storeText(new_value);
      const Text value = text(entry, f);
      // This payload may name the old text of a field that the loop has not reached yet; the
      // second loop sets it again.
      orders[f].insert(placeInOrder(f, value, entry), entry, value ? InlineKey(*value) : 0,
                       payloadOf(entry, f));
      changed.push_back(f);
    }
    // The order that carries a changed field's texts beside its items, once every field is in
    // its new place.
    for (const size_t f : changed) {
      const size_t carrier = carrierField(f);
      orders[carrier].setPayload(rankOf(carrier, entry), payloadOf(entry, carrier));
    }
  }
  unchanged_since_load = false;
  change_count += 1;
  has_current = true;
  current = entry;
  rebuildView(rank_known ? view_order : -1, rank_in_view_order);
  // Read after rebuildView, so that a view left without a current entry counts as at its end.
  eof = !has_current;
  notifyReset();
}

// Calls pair_at twice per index, first to measure and then to store, so it must give the same
// texts both times. The limits are checked before anything is stored, so a full table throws
// unchanged. Needs a count of at least 1 and two different valid fields, which Table::appendBatch
// ensures.
void Table::Impl::appendBatch(int first_field, int second_field, size_t count,
                              const Table::PairAt& pair_at) {
  const size_t field_count = fields.size();
  const size_t first = static_cast<size_t>(first_field);
  const size_t second = static_cast<size_t>(second_field);
  // Cuts by bytes: with width 3, "horse" becomes "hor". Both passes cut alike, so new_bytes
  // matches what is stored.
  const auto cut = [this](std::string_view text, size_t field) {
    return text.substr(0, fields[field].width);
  };
  uint64_t new_bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto [a, b] = pair_at(i);
    new_bytes += cut(a, first).size() + cut(b, second).size();
  }
  if (uint64_t{file_arena_size} + added_arena.size() + new_bytes > kMaxArenaSize ||
      uint64_t{entryCount()} + count > kMaxEntries) {
    throw tableError("The table is full");
  }
  const uint32_t first_new = entryCount();
  added_arena.reserve(added_arena.size() + new_bytes);
  added_records.reserve(added_records.size() + count * field_count);
  const auto store = [this](std::string_view text) -> TextRef {
    if (text.empty()) return {0, 0};
    // Offsets run on from the file's arena into the added one: with 1000 bytes from the file and
    // 20 added, the next text lies at 1020.
    const uint64_t offset = uint64_t{file_arena_size} + added_arena.size();
    added_arena += text;
    small_letters = small_letters || HasSmallAscii(text);
    return {static_cast<uint32_t>(offset), static_cast<uint32_t>(text.size())};
  };
  for (size_t i = 0; i < count; ++i) {
    const auto [a, b] = pair_at(i);
    for (size_t f = 0; f < field_count; ++f) {
      // Fields other than the two given become null, which kNullLength marks; an empty text has
      // length 0 instead.
      added_records.push_back(f == first    ? store(cut(a, first))
                              : f == second ? store(cut(b, second))
                                            : TextRef{0, kNullLength});
    }
  }
  if (!deleted.empty()) deleted.resize(entryCount(), 0);
  live_count += static_cast<uint32_t>(count);
  unchanged_since_load = false;
  change_count += 1;

  // Each order: the new entries sorted as that order sorts them, then merged with the old items
  // in one pass. An order that had no items and is not viewed is made only when it is first read:
  // a table filled from another format to be merged from is read in entry order and never sorted.
  const uint32_t last_new = entryCount() - 1;
  const int view_order = orderField();
  size_t rank_in_view_order = 0;
  // These arrays belong to the table because the orders go on pointing into them after the merge.
  batch_entries.resize(field_count);
  batch_keys.resize(field_count);
  batch_payloads.resize(field_count);
  for (size_t f = 0; f < field_count; ++f) {
    if (static_cast<int>(f) == view_order) {
      rank_in_view_order = mergeIntoOrder(f, first_new, last_new);
    } else if (orders[f].size() == 0) {
      // Captures only numbers and the table, never pair_at: a later merge reads the texts from the
      // stored records, so the caller's data may be gone by then.
      orders[f].deferBuild(count, [this, f, first_new, last_new] {
        mergeIntoOrder(f, first_new, last_new);
      });
    } else {
      mergeIntoOrder(f, first_new, last_new);
    }
  }
  has_current = true;
  current = last_new;
  rebuildView(view_order, rank_in_view_order);
  eof = !has_current;
  notifyReset();
}

// Returns the rank of last_new in the merged order: old items A and C with new items B and D, D
// being the last, give A B C D and rank 3.
size_t Table::Impl::mergeIntoOrder(size_t f, uint32_t first_new, uint32_t last_new) {
  std::vector<KeyedItem> added(last_new - first_new + 1);
  for (uint32_t entry = first_new; entry <= last_new; ++entry) {
    const Text value = text(entry, f);
    added[entry - first_new] = {value ? InlineKey(*value) : 0, entry};
  }
  // Stable, so equal keys keep entry order; only keys that leave the texts open (null or empty,
  // or 8 bytes and more) need the texts.
  StableSortByKey(added);
  for (size_t begin = 0; begin < added.size();) {
    size_t end = begin + 1;
    while (end < added.size() && added[end].key == added[begin].key) ++end;
    // The key's low byte tells the length. Equal keys with 5 there already mean equal texts; with
    // 0 or 8 the run is sorted again by text.
    const uint64_t length = added[begin].key & 0xFF;
    if (end - begin > 1 && (length == 0 || length >= 8)) {
      std::stable_sort(added.begin() + begin, added.begin() + end,
                       [this, f](const KeyedItem& a, const KeyedItem& b) {
                         return CompareTexts(text(a.id, f), text(b.id, f)) < 0;
                       });
    }
    begin = end;
  }
  std::vector<uint32_t> entries;
  std::vector<uint64_t> keys;
  std::vector<uint64_t> payloads;
  entries.reserve(orders[f].size() + added.size());
  keys.reserve(orders[f].size() + added.size());
  payloads.reserve(orders[f].size() + added.size());
  size_t next_added = 0;
  size_t rank_of_last = 0;
  // Whether the next new entry goes before an old item: as ComesBefore orders them for post().
  const auto added_first = [&](uint32_t old_entry, uint64_t old_key) {
    const KeyedItem& item = added[next_added];
    if (item.key != old_key) return item.key < old_key;
    const uint64_t length = item.key & 0xFF;
    if (length == 0 || length >= 8) {
      const int c = CompareTexts(text(item.id, f), text(old_entry, f));
      if (c != 0) return c < 0;
    }
    // New ids are higher than those of all entries stored before the batch, so on a full tie the
    // old item stays first.
    return item.id < old_entry;
  };
  const auto take_added = [&]() {
    // Taken before the push, when the size equals the rank the item is about to get.
    if (added[next_added].id == last_new) rank_of_last = entries.size();
    entries.push_back(added[next_added].id);
    keys.push_back(added[next_added].key);
    payloads.push_back(payloadOf(added[next_added].id, f));
    ++next_added;
  };
  // Before each old item go the new ones that sort ahead of it; what remains follows the last old
  // item. Old keys and payloads are copied as they are, since a batch changes no old text.
  orders[f].forEachBlockWithPayloads([&](const uint32_t* old_entries, const uint64_t* old_keys,
                                          const uint64_t* old_payloads, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      while (next_added < added.size() && added_first(old_entries[i], old_keys[i])) take_added();
      entries.push_back(old_entries[i]);
      keys.push_back(old_keys[i]);
      payloads.push_back(old_payloads[i]);
    }
  });
  while (next_added < added.size()) take_added();
  // The list is moved onto the new arrays before the arrays it may still point into are freed.
  orders[f].adopt(entries.data(), keys.data(), payloads.data(), entries.size());
  // Moving a vector keeps its buffer, so the addresses just given to adopt stay valid.
  batch_entries[f] = std::move(entries);
  batch_keys[f] = std::move(keys);
  batch_payloads[f] = std::move(payloads);
  return rank_of_last;
}

// The record and its texts stay where they are and only count as garbage, so the ids of other
// entries do not shift. The entry must still be live, as each order is searched for it and
// live_count drops unconditionally.
void Table::Impl::removeEntry(uint32_t entry) {
  for (size_t f = 0; f < fields.size(); ++f) {
    orders[f].erase(rankOf(f, entry));
    const uint32_t length = ref(entry, f).length;
    if (length != kNullLength) garbage_bytes += length;
  }
  if (deleted.empty()) deleted.assign(entryCount(), 0);
  deleted[entry] = 1;
  live_count -= 1;
  unchanged_since_load = false;
  change_count += 1;
}

void Table::append() {
  Impl& t = *impl_;
  t.requireOpen();
  t.endPending();
  t.pending.active = true;
  t.pending.is_new = true;
  t.pending.modified = false;
  // Every field starts as null, and those never set are stored that way.
  t.pending.values.assign(t.fields.size(), std::nullopt);
}

void Table::edit() {
  Impl& t = *impl_;
  t.requireOpen();
  // A change in progress goes on with its values, be it an edit or a new entry.
  if (t.pending.active) return;
  if (!t.has_current) {
    append();  // nothing to change in an empty view: a new entry instead
    return;
  }
  t.pending.active = true;
  t.pending.is_new = false;
  t.pending.modified = false;
  t.pending.entry = t.current;
  t.pending.values.clear();
  for (size_t f = 0; f < t.fields.size(); ++f) {
    const Text value = t.text(t.current, f);
    // Copied into strings of its own, so the pending values do not depend on the arena.
    t.pending.values.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
  }
}

void Table::setFieldText(std::string_view field_name, std::string_view text) {
  Impl& t = *impl_;
  const int field = t.fieldIndex(field_name);
  if (!t.pending.active) throw t.tableError("Dataset not in edit or insert mode");
  // Setting an empty text gives an empty value, not null.
  t.pending.values[field] = std::string(text.substr(0, t.fields[field].width));
  t.pending.modified = true;
}

void Table::post() {
  Impl& t = *impl_;
  t.requireOpen();
  if (t.pending.active) t.post();
}

void Table::appendBatch(int first_field, int second_field,
                        const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  // Holding pairs by reference is enough, as pair_at is not used after the call returns.
  appendBatch(first_field, second_field, pairs.size(), [&pairs](size_t i) { return pairs[i]; });
}

void Table::appendBatch(int first_field, int second_field, size_t count, const PairAt& pair_at) {
  Impl& t = *impl_;
  t.requireOpen();
  const int field_count = static_cast<int>(t.fields.size());
  // Checked before endPending, so a wrong index or an empty batch leaves a pending change alone.
  if (first_field < 0 || first_field >= field_count || second_field < 0 ||
      second_field >= field_count || first_field == second_field) {
    throw Error("appendBatch: invalid field index");
  }
  if (count == 0) return;
  t.endPending();
  t.appendBatch(first_field, second_field, count, pair_at);
}

void Table::cancel() {
  Impl& t = *impl_;
  t.requireOpen();
  // Nothing else needs undoing, since the values lived only in the pending copy.
  t.pending = Impl::Pending();
}

bool Table::editing() const { return impl_->pending.active; }

void Table::deleteCurrent() {
  Impl& t = *impl_;
  t.requireOpen();
  t.pending = Impl::Pending();  // a pending change of the entry goes with it
  if (!t.has_current) return;
  // Remembered before rebuildView, which may change the current row.
  const int64_t row = t.current_row;
  t.removeEntry(t.current);
  t.has_current = false;
  t.rebuildView();
  t.setRow(row);  // the next entry moves up into the row; from the last row, the previous one
  t.eof = !t.has_current;
  t.notifyReset();
}

}  // namespace zolvik
