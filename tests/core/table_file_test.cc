/*
 * Exercises saving and loading of a table's binary file by building small tables, writing them
 * into a temporary folder and comparing entries, raw bytes and error texts. Most tests start from
 * one six-entry file made by the fixture, then change the table through its own operations or
 * patch the bytes at known header offsets. A patched file gets a new checksum when the test is
 * about the checks that lie behind it. A refused load has to report the file's name or the missing
 * field and leave the table closed, so several tests open a good file first to make that closing
 * visible.
 */
#include "core/table_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "core/checksum.h"
#include "core/errors.h"
#include "core/sorted_rows.h"
#include "core/table.h"
#include "tests/support/in_child.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;
using Value = std::optional<std::string>;
using Entry = std::vector<Value>;

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison and not as an exception. Binary mode keeps the bytes as they are on disk.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies through memcpy because a field may lie at an offset that is not a multiple of its size.
// The value is read in the machine's own byte order, and the caller must make sure that at +
// sizeof(T) stays within the string.
template <typename T>
T Get(const std::string& bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Overwrites bytes in place and does not lengthen the string, so the whole value must already fit
// at that offset.
template <typename T>
void Put(std::string& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Stamps a fresh checksum, so that a changed file passes the checksum and meets the other checks.
void Reseal(std::string& bytes) {
  // The last 8 bytes hold the checksum of everything before them. Call this after all other
  // changes to the bytes, since a later Put makes the sum stale again.
  Put<uint64_t>(bytes, bytes.size() - 8, DictionaryChecksum(bytes.data(), bytes.size() - 8));
}

// Header fields, as docs/file-format.md gives them.
constexpr size_t kFieldCountAt = 12, kEntryCountAt = 16, kFileSizeAt = 24, kRecordsAt = 40,
                 kArenaAt = 48, kArenaSizeAt = 56, kOrdersAt = 64;

// Catches Error alone, so an exception of another type escapes and fails the test. Success gives a
// text of its own, which keeps an operation that wrongly succeeds from matching an expected
// message.
std::string ErrorText(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Every entry in file order, all fields, nulls included.
std::vector<Entry> Entries(Table& table) {
  std::vector<Entry> entries;
  // The empty order name walks the entries as they lie in the file, and switching the filter off
  // brings the hidden ones back. Both settings stay changed afterwards, with the table at its end,
  // so a caller that needs its order or filter must set it again.
  table.selectOrder("");
  table.setFiltered(false);
  table.first();
  while (!table.eof()) {
    Entry entry;
    // fieldValue keeps a null apart from the empty text, which fieldText would turn into the same
    // "".
    for (const Table::FieldDef& field : table.fields()) entry.push_back(table.fieldValue(field.name));
    entries.push_back(entry);
    table.next();
  }
  return entries;
}

class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number gives each test its own folder, so that tests running side by side do not
    // write over each other's files.
    dir_ = fs::temp_directory_path() /
           ("zolvik_table_file_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Permissions come back first, because a folder without them could not be emptied. The
    // error_code forms report through the argument instead of throwing, so cleaning up does not
    // turn into a test failure.
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The table is still closed here: the two orders are declared by name and field, but fields come
  // with create or loadFromFile. The orders refer to lower-case field names while the files spell
  // them with a capital, so every use also relies on names matching without regard to case.
  std::unique_ptr<Table> NewTable() {
    auto table = std::make_unique<Table>("dsZolvik");
    table->declareOrder("Srpski", "srpski");
    table->declareOrder("Engleski", "engleski");
    return table;
  }

  // A small valid file: fields of different widths, nulls, the empty text, equal keys.
  std::string MakeFile(const std::string& name) {
    auto table = NewTable();
    table->create({{"Engleski", 12}, {"Srpski", 6}, {"Napomena", 3}});
    const std::vector<Entry> entries = {
        {"GO", "I[I", std::nullopt}, {"TAKE", "UZETI", "V"}, {"GO", "OTI]I", ""},
        {std::nullopt, "", "ABC"},   {"", std::nullopt, std::nullopt}, {"'X", "X", "X"},
    };
    for (const Entry& entry : entries) {
      table->append();
      for (size_t f = 0; f < entry.size(); ++f) {
        // A null is made by leaving the field unset after append; setting "" would store an empty
        // text instead.
        if (entry[f]) table->setFieldText(table->fields()[f].name, *entry[f]);
      }
      table->post();
    }
    // The file stays on disk under this name as well as being returned, so tests can load it by
    // path and patch a copy of its bytes.
    table->saveToFile(path(name));
    return ReadBytes(path(name));
  }

  fs::path dir_;
};

TEST_F(TableFileTest, SavedTableLoadsBackWithNullsWidthsAndHiddenEntries) {
  MakeFile("Zolvik.dat");
  auto table = NewTable();
  table->loadFromFile(path("Zolvik.dat"));
  // Changes of every kind after the load, then a filter that hides most entries.
  table->selectOrder("Engleski");
  table->findKey("TAKE");
  table->deleteCurrent();
  // Two entries have the key GO. The search lands on the earlier one, as the check of entries[0]
  // below shows.
  table->findKey("GO");
  table->edit();
  table->setFieldText("Srpski", "I[I[I[I");  // cut to 6
  table->post();
  table->append();
  table->setFieldText("Engleski", "AB");
  table->post();
  // Inside the quotes a doubled quote stands for one, so the pattern is a quote followed by
  // anything. Of the six entries that leaves just 'X.
  table->setFilterText("engleski = '''*'");
  table->setFiltered(true);
  ASSERT_EQ(table->recordCount(), 1);
  const std::vector<Table::FieldDef> fields = table->fields();
  const std::vector<Entry> entries = Entries(*table);
  ASSERT_EQ(entries.size(), 6u);
  // Entries switched the filter off, so it is put back on here; otherwise the save would run with
  // nothing hidden and would not show that hidden entries are written too.
  table->setFiltered(true);
  table->saveToFile(path("Zolvik.dat"));

  auto reloaded = NewTable();
  reloaded->loadFromFile(path("Zolvik.dat"));
  ASSERT_EQ(reloaded->fields().size(), fields.size());
  for (size_t f = 0; f < fields.size(); ++f) {
    EXPECT_EQ(reloaded->fields()[f].name, fields[f].name);
    EXPECT_EQ(reloaded->fields()[f].width, fields[f].width);
  }
  EXPECT_EQ(Entries(*reloaded), entries);
  EXPECT_EQ(entries[0], (Entry{"GO", "I[I[I[", std::nullopt}));
  // This entry was at index 3 in the made file and moved to 2 when TAKE, at index 1, was deleted.
  EXPECT_EQ(entries[2], (Entry{std::nullopt, "", "ABC"}));

  // The stored orders come back sorted, equal keys in their entries' order.
  reloaded->selectOrder("Engleski");
  std::vector<std::string> english;
  for (reloaded->first(); !reloaded->eof(); reloaded->next()) {
    english.push_back(reloaded->fieldValue("Engleski").value_or("<null>") + "/" +
                      reloaded->fieldText("Srpski"));
  }
  // Null sorts before the empty text, and that before the quote, whose code is below the letters.
  // The two GO entries keep file order, although the first was edited after the load.
  EXPECT_EQ(english, (std::vector<std::string>{"<null>/", "/", "'X/X", "AB/", "GO/I[I[I[",
                                               "GO/OTI]I"}));
}

TEST_F(TableFileTest, UnchangedTableIsSavedByteForByte) {
  const std::string original = MakeFile("a.dat");
  auto table = NewTable();
  table->loadFromFile(path("a.dat"));
  // Order and filter belong to the view and not to the file, so choosing them must neither count
  // as a change nor reach the saved bytes.
  table->selectOrder("Srpski");
  table->setFilterText("Srpski = 'X'");
  table->setFiltered(true);
  table->saveToFile(path("b.dat"));
  EXPECT_EQ(ReadBytes(path("b.dat")), original);
}

TEST_F(TableFileTest, EveryTruncationAndEveryFlippedByteIsACleanError) {
  const std::string bytes = MakeFile("good.dat");
  auto table = NewTable();
  const std::string bad = path("bad.dat");
  const auto expect_refused = [&](const std::string& content, const std::string& what) {
    WriteBytes(bad, content);
    // A good load first leaves the table open, so the isOpen check proves that the refused load
    // closed it and not that it was closed all along.
    table->loadFromFile(path("good.dat"));
    const std::string text = ErrorText([&] { table->loadFromFile(bad); });
    EXPECT_NE(text.find(bad), std::string::npos) << what << ": " << text;
    EXPECT_FALSE(table->isOpen()) << what;
  };
  for (size_t size = 0; size < bytes.size(); ++size) {
    expect_refused(bytes.substr(0, size), "first " + std::to_string(size) + " bytes");
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string flipped = bytes;
    // Flips one bit, a different one from byte to byte: at offset 10 it is bit 2, since 10 % 8 is
    // 2.
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
    expect_refused(flipped, "bit flipped at " + std::to_string(at));
  }
  expect_refused(bytes + '\0', "a byte too many");
}

TEST_F(TableFileTest, StructuralFaultsBehindAValidChecksumAreRefused) {
  const std::string good = MakeFile("good.dat");
  const uint64_t entries = Get<uint64_t>(good, kEntryCountAt);
  const uint64_t records = Get<uint64_t>(good, kRecordsAt);
  const uint64_t arena_size = Get<uint64_t>(good, kArenaSizeAt);
  const uint64_t orders = Get<uint64_t>(good, kOrdersAt);
  // With the six entries of the made file, the keys take 48 bytes and the entry numbers 24, which
  // needs no padding, so the companions start 72 bytes after the start of the orders.
  const uint64_t first_order_entries = orders + entries * 8;  // keys come first
  // Then the entries, padded to 8 bytes, then the records of the next field beside each item.
  const uint64_t first_order_companions = first_order_entries + (entries * 4 + 7) / 8 * 8;
  const std::string name = path("bad.dat");
  const std::string damaged = name + " is damaged";
  // The field descriptions start at byte 80, each a 4-byte width, a 4-byte name length and the
  // unpadded name. Engleski fills 80 to 95 and Srpski 96 to 109, so Napomena's name starts at 110
  // + 8 = 118. A change to the names or their order in MakeFile moves these offsets.
  const struct {
    const char* what;
    std::function<void(std::string&)> change;
    std::string error;
  } cases[] = {
      {"unknown version", [](std::string& b) { Put<uint32_t>(b, 8, 3); },
       name + " is a dictionary file of an unsupported version (3)"},
      {"no fields", [](std::string& b) { Put<uint32_t>(b, kFieldCountAt, 0); }, damaged},
      {"too many fields", [](std::string& b) { Put<uint32_t>(b, kFieldCountAt, 100000); },
       damaged},
      {"one entry more", [&](std::string& b) { Put<uint64_t>(b, kEntryCountAt, entries + 1); },
       damaged},
      {"huge entry count", [](std::string& b) { Put<uint64_t>(b, kEntryCountAt, ~0ull); },
       damaged},
      {"arena bigger", [&](std::string& b) { Put<uint64_t>(b, kArenaSizeAt, arena_size + 8); },
       damaged},
      {"file size", [&](std::string& b) { Put<uint64_t>(b, kFileSizeAt, b.size() - 8); },
       damaged},
      {"records elsewhere", [&](std::string& b) { Put<uint64_t>(b, kRecordsAt, records + 8); },
       damaged},
      {"arena elsewhere", [&](std::string& b) { Put<uint64_t>(b, kArenaAt, 0); }, damaged},
      {"field width 0", [](std::string& b) { Put<uint32_t>(b, 80, 0); }, damaged},
      {"field name empty", [](std::string& b) { Put<uint32_t>(b, 84, 0); }, damaged},
      {"field name too long", [](std::string& b) { Put<uint32_t>(b, 84, 0xFFFFFFF0u); },
       damaged},
      {"same field twice", [](std::string& b) { std::memcpy(b.data() + 118, "ENGLESKI", 8); },
       damaged},  // Napomena renamed
      {"text beyond the arena",
       [&](std::string& b) { Put<uint32_t>(b, records, static_cast<uint32_t>(arena_size)); },
       damaged},
      {"offset wraps around",
       [&](std::string& b) { Put<uint32_t>(b, records, 0xFFFFFFFFu); }, damaged},
      {"text wider than its field", [&](std::string& b) { Put<uint32_t>(b, records + 4, 13); },
       damaged},
      {"entry twice in an order",
       [&](std::string& b) {
         // Copying the second number over the first leaves every number in range but repeats one
         // and drops another, so a range check alone would not notice.
         Put<uint32_t>(b, first_order_entries, Get<uint32_t>(b, first_order_entries + 4));
       },
       damaged},
      {"companion wider than its field",
       [&](std::string& b) { Put<uint32_t>(b, first_order_companions + 4, 13); }, damaged},
      {"companion beyond the arena",
       [&](std::string& b) {
         // A companion is an offset followed by a length. The second item in this order is the
         // entry with the empty Engleski, whose Srpski is null, so a length of 1 is written as
         // well to make it a text that needs a byte past the arena's end.
         Put<uint32_t>(b, first_order_companions + 8, static_cast<uint32_t>(arena_size));
         Put<uint32_t>(b, first_order_companions + 12, 1);
       },
       damaged},
      {"entry outside the table",
       [&](std::string& b) {
         // Entries are numbered from 0, so the count itself is the smallest number out of range: 6
         // where 5 is the last.
         Put<uint32_t>(b, first_order_entries, static_cast<uint32_t>(entries));
       },
       damaged},
      {"not a dictionary file", [](std::string& b) { b[0] = 'z'; }, name + " is not a dictionary file"},
  };
  auto table = NewTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.change(bytes);
    // Without a new checksum each case would fail on the sum, and the check it is meant for would
    // not be reached.
    Reseal(bytes);
    WriteBytes(name, bytes);
    EXPECT_EQ(ErrorText([&] { table->loadFromFile(name); }), c.error);
    EXPECT_FALSE(table->isOpen());
  }
  WriteBytes(name, "Engleski;Srpski\nGO;I[I\n");
  EXPECT_EQ(ErrorText([&] { table->loadFromFile(name); }), name + " is not a dictionary file");
  WriteBytes(name, "");
  EXPECT_EQ(ErrorText([&] { table->loadFromFile(name); }), name + " is not a dictionary file");
}

// A crafted file may carry stored orders that are permutations but not sorted, with keys that do
// not match their texts. Nothing checks that at load; every operation must stay safe on it.
// A file of version 1, whose orders do not carry the next field's records: read as it is, the
// records beside the orders made at the load, and written as the current version once changed.
TEST_F(TableFileTest, FileOfTheFirstVersionLoadsAndIsWrittenAnew) {
  const std::string current = MakeFile("current.dat");
  const uint64_t entries = Get<uint64_t>(current, kEntryCountAt);
  const uint64_t fields = Get<uint32_t>(current, kFieldCountAt);
  const uint64_t orders = Get<uint64_t>(current, kOrdersAt);
  const uint64_t kept = entries * 8 + (entries * 4 + 7) / 8 * 8;  // keys and entries of an order
  std::string old = current.substr(0, orders);
  // Keeps the first 72 of the 120 bytes that each order takes with six entries, dropping the 48
  // bytes of companions at its end. There is one stored order per field, including Napomena, which
  // has no declared order.
  for (uint64_t f = 0; f < fields; ++f) old += current.substr(orders + f * (kept + entries * 8), kept);
  // Makes room for the checksum that Reseal fills in. It must be added before the file size is
  // set, because that size counts these 8 bytes.
  old += std::string(8, '\0');
  Put<uint32_t>(old, 8, 1);
  Put<uint64_t>(old, kFileSizeAt, old.size());
  Reseal(old);
  WriteBytes(path("old.dat"), old);

  auto reference = NewTable();
  reference->loadFromFile(path("current.dat"));
  auto table = NewTable();
  table->loadFromFile(path("old.dat"));
  EXPECT_EQ(Entries(*table), Entries(*reference));
  for (const char* order : {"Engleski", "Srpski"}) {
    SCOPED_TRACE(order);
    table->selectOrder(order);
    // Index of the field that is not the sort key: Srpski is 1 and Engleski 0, as created in
    // MakeFile.
    const int other = std::string(order) == "Engleski" ? 1 : 0;
    std::vector<std::optional<std::string_view>> carried;
    SortedRows(*table).valuesAt(0, table->recordCount(), other, carried);
    ASSERT_EQ(carried.size(), entries);
    // Compares the values carried beside the order with those looked up row by row through the
    // entries, so records attached to the wrong row would show.
    for (int64_t row = 0; row < table->recordCount(); ++row) {
      EXPECT_EQ(carried[static_cast<size_t>(row)], table->valueAtRow(row, other));
    }
  }
  // Unchanged, it is written back as it was; changed, in the current version.
  table->saveToFile(path("same.dat"));
  EXPECT_EQ(ReadBytes(path("same.dat")), old);
  table->first();
  table->edit();
  table->setFieldText("Srpski", "NOVO");
  table->post();
  table->saveToFile(path("new.dat"));
  EXPECT_EQ(Get<uint32_t>(ReadBytes(path("new.dat")), 8), 2u);
  auto reloaded = NewTable();
  reloaded->loadFromFile(path("new.dat"));
  EXPECT_EQ(Entries(*reloaded), Entries(*table));
}

TEST_F(TableFileTest, UnsortedStoredOrdersGiveWrongOrderButNoFault) {
  auto maker = NewTable();
  maker->create({{"Engleski", 10}, {"Srpski", 10}});
  std::mt19937 random(7);
  for (int i = 0; i < 1500; ++i) {  // enough for several blocks per order
    maker->append();
    // One to three copies of one letter give at most nine different keys for 1500 entries, so long
    // runs of equal keys are certain.
    maker->setFieldText("Engleski", std::string(1 + random() % 3, "ABC"[random() % 3]));
    maker->setFieldText("Srpski", std::to_string(random() % 50));
    maker->post();
  }
  maker->saveToFile(path("sorted.dat"));
  std::string bytes = ReadBytes(path("sorted.dat"));
  const uint64_t entries = Get<uint64_t>(bytes, kEntryCountAt);
  const uint64_t orders = Get<uint64_t>(bytes, kOrdersAt);
  // Shuffle the entries of the first order, leaving its keys where they were.
  std::vector<uint32_t> permutation(entries);
  std::memcpy(permutation.data(), bytes.data() + orders + entries * 8, entries * 4);
  // Shuffling keeps each entry number exactly once, so the load's check for repeated or outside
  // numbers still passes. The companions also stay where they were and no longer belong to the
  // entries beside them.
  std::shuffle(permutation.begin(), permutation.end(), random);
  std::memcpy(bytes.data() + orders + entries * 8, permutation.data(), entries * 4);
  Reseal(bytes);
  WriteBytes(path("unsorted.dat"), bytes);

  auto table = NewTable();
  table->loadFromFile(path("unsorted.dat"));
  table->selectOrder("Engleski");
  int64_t walked = 0;
  for (table->first(); !table->eof(); table->next()) ++walked;
  EXPECT_EQ(walked, static_cast<int64_t>(entries));
  for (const char* key : {"A", "BB", "CCC", "", "Z"}) {
    table->findKey(key);
    const auto [begin, end] = SortedRows(*table).withPrefix(key, 0, table->recordCount());
    // Which rows come back means nothing in an unsorted order, so just the bounds are checked: the
    // range must be well formed and lie inside the table.
    EXPECT_LE(0, begin);
    EXPECT_LE(begin, end);
    EXPECT_LE(end, table->recordCount());
    table->setFilterText(std::string("Engleski = '") + key + "*'");
    table->setFiltered(true);
    for (table->first(); !table->eof(); table->next()) table->fieldText("Srpski");
    table->setFiltered(false);
  }
  for (int i = 0; i < 300; ++i) {
    table->moveToRow(static_cast<int64_t>(random() % entries));
    if (i % 2 == 0) {
      table->edit();
      table->setFieldText("Engleski", std::string(1, "ABCD"[random() % 4]));
      table->post();
    } else {
      table->deleteCurrent();
    }
    // Changing the order after each step makes the next edit or deletion work through the shuffled
    // order at times and through the sound one at others.
    table->selectOrder(i % 3 == 0 ? "Srpski" : "Engleski");
  }
  // The odd steps delete, 150 of the 300, so 1500 entries become 1350. The even steps edit and
  // leave the count alone.
  EXPECT_EQ(table->recordCount(), static_cast<int64_t>(entries) - 150);
  table->saveToFile(path("after.dat"));
  // The orders written after all these changes must again name each entry once, or this load would
  // refuse them.
  table->loadFromFile(path("after.dat"));
  EXPECT_EQ(table->recordCount(), static_cast<int64_t>(entries) - 150);
}

TEST_F(TableFileTest, LoadFailuresNameTheFileAndLeaveTheTableClosed) {
  MakeFile("Zolvik.dat");
  auto table = NewTable();
  table->loadFromFile(path("Zolvik.dat"));
  const struct {
    std::string file;
    std::string error;
  } cases[] = {
      {"Nema.dat", "Cannot open file Nema.dat"},  // relative: the name as passed
      {path("Nema.dat"), "Cannot open file " + path("Nema.dat")},
      {dir_.string(), "Cannot open file " + dir_.string()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorText([&] { table->loadFromFile(c.file); }), c.error);
    EXPECT_FALSE(table->isOpen());
    EXPECT_EQ(ErrorText([&] { table->first(); }),
              "dsZolvik: Cannot perform this operation on a closed dataset");
    // Opens the table again, so that the next case also starts from an open one and the last case
    // leaves it open for what follows.
    table->loadFromFile(path("Zolvik.dat"));
  }

  // Fields other than the expected ones load; naming a missing one is the field error.
  auto other = std::make_unique<Table>("cdsImport");
  other->create({{"English", 10}, {"Serbian", 10}});
  other->saveToFile(path("other.dat"));
  table->loadFromFile(path("other.dat"));
  EXPECT_EQ(ErrorText([&] { table->fieldText("Engleski"); }),
            "dsZolvik: Field 'Engleski' not found");
  // The message has the field name as the order declares it, in lower case, while the fieldText
  // error above repeats the caller's spelling.
  EXPECT_EQ(ErrorText([&] { table->selectOrder("Engleski"); }),
            "dsZolvik: Field 'engleski' not found");
  // With that order kept from before, the load itself is refused.
  table->loadFromFile(path("Zolvik.dat"));
  table->selectOrder("Engleski");
  // The selected order outlives the load and is matched with the new file's fields, so a file that
  // is sound in itself fails here for lack of the field.
  EXPECT_EQ(ErrorText([&] { table->loadFromFile(path("other.dat")); }),
            "dsZolvik: Field 'engleski' not found");
  EXPECT_FALSE(table->isOpen());
}

TEST_F(TableFileTest, OnlyRegularFilesAreReadAndNoneWaitsOrFillsMemory) {
  ASSERT_TRUE(test_support::MakeFifo(path("fifo.dat")));
  fs::create_symlink("/dev/zero", path("zero.dat"));
  // Opening a pipe for reading normally waits for a writer, and /dev/zero has no end. The link
  // checks that the target's type counts, not that of the link.
  for (const std::string& file : {path("fifo.dat"), path("zero.dat"), std::string("/dev/zero")}) {
    SCOPED_TRACE(file);
    // Runs in a child with a limit of 20 seconds, so a load that hangs fails this expectation
    // instead of stopping the whole test run.
    EXPECT_TRUE(test_support::TrueInChildWithin(20, [&] {
      auto table = NewTable();
      return ErrorText([&] { table->loadFromFile(file); }) == "Cannot open file " + file &&
             !table->isOpen();
    }));
  }
}

// The header is checked against the file's real size before memory for the file is taken: a
// huge sparse file whose header cannot describe it is refused at once, not after reading it all.
TEST_F(TableFileTest, HugeFileIsRefusedByItsHeaderBeforeAnythingIsAllocated) {
  std::string bytes = MakeFile("small.dat");
  const uint64_t huge = uint64_t{1} << 40;  // more than any file of the format can be
  // The stored size is made to agree with the enlarged file, so comparing these two finds nothing
  // wrong. The entry count and arena size still describe the small file and cannot account for a
  // terabyte.
  Put<uint64_t>(bytes, kFileSizeAt, huge);
  WriteBytes(path("huge.dat"), bytes);
  // Lengthens the file with zeros that take up hardly any disk space where the file system
  // supports sparse files.
  fs::resize_file(path("huge.dat"), huge);
  auto table = NewTable();
  EXPECT_EQ(ErrorText([&] { table->loadFromFile(path("huge.dat")); }),
            path("huge.dat") + " is damaged");
  EXPECT_FALSE(table->isOpen());
}

TEST_F(TableFileTest, FailedSaveRaisesCannotCreateAndKeepsTheOldFile) {
  const std::string original = MakeFile("Zolvik.dat");
  auto table = NewTable();
  table->loadFromFile(path("Zolvik.dat"));
  // Gives the table something new to write, so a save that went through would make the old file
  // differ from the original bytes.
  table->append();
  table->setFieldText("Engleski", "NEW");
  table->post();

  const std::string missing_folder = path("nema/Zolvik.dat");
  EXPECT_EQ(ErrorText([&] { table->saveToFile(missing_folder); }),
            "Cannot create file " + missing_folder);
  EXPECT_FALSE(fs::exists(path("nema")));

  fs::create_directory(path("folder"));
  EXPECT_EQ(ErrorText([&] { table->saveToFile(path("folder")); }),
            "Cannot create file " + path("folder"));
  EXPECT_TRUE(fs::is_directory(path("folder")));

  // On POSIX systems, renaming over a file asks for write permission on the folder and not on the
  // file. The folder here is writable, so the refusal has to come from the file's own permissions.
  fs::permissions(path("Zolvik.dat"), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(ErrorText([&] { table->saveToFile(path("Zolvik.dat")); }),
            "Cannot create file " + path("Zolvik.dat"));
  EXPECT_EQ(ReadBytes(path("Zolvik.dat")), original);
  // A failed save must not leave a partly written file behind: apart from the folder made above,
  // everything here has to end in .dat.
  for (const auto& item : fs::directory_iterator(dir_)) {
    EXPECT_EQ(item.path().extension(), item.path().filename() == "folder" ? "" : ".dat")
        << "left behind: " << item.path();
  }
}

TEST_F(TableFileTest, TableThatWasNeverOpenedIsNotSaved) {
  auto table = NewTable();
  // Saving a closed table does nothing and raises no error, so no empty file appears.
  table->saveToFile(path("never.dat"));
  EXPECT_FALSE(fs::exists(path("never.dat")));
  EXPECT_THROW(table->loadFromFile(path("missing.dat")), Error);
  // A failed load leaves the table closed too, so this save is as silent as the first.
  table->saveToFile(path("never.dat"));
  EXPECT_FALSE(fs::exists(path("never.dat")));
}

}  // namespace
}  // namespace zolvik
