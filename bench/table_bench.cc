// The table component measured beside a raw read()/write() of the same bytes and beside SQLite.
//
// Data: GenerateDictionaryPairs at 100k and 1M entries, written once per process as a dictionary
// file and as an SQLite database file (table pairs(engleski TEXT, srpski TEXT), one index per
// order, BINARY collation) in $ZOLVIK_BENCH_DIR or the temporary folder.
//
// What each peer does:
// - Load: the table reads and validates its file into fresh memory and opens; raw read() reads the
//   same bytes into freshly allocated memory; SQLite copies its database file (data and both
//   indexes) into an in-memory database through the backup API. Every iteration frees what it
//   read, so the next one starts from fresh memory, as a new process would.
// - Save: the table writes itself atomically with fsync (after one change, so it serialises;
//   "unchanged" writes the loaded image back); raw write()+fsync writes the same number of bytes
//   to the same file; "rename" adds what an atomic replace needs (a new file renamed over the
//   target); SQLite backs its in-memory database up to a new file (synchronous=FULL).
// - Close with nothing changed: the program's close (main table, user table, settings file) when
//   it writes only what changed, beside the close that rewrites every table whole.
// Resident memory is reported as bytes per entry and as a multiple of the file size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "state/file_saving.h"
#include "state/settings_file.h"
#include "bench/dictionary_generator.h"
#include "core/large_bytes.h"
#include "core/table.h"
#include "core/word_schema.h"

namespace zolvik::bench {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSeed = 20240611;

// glibc raises its mmap threshold after a large block is freed and then serves the next one from
// memory it already has; pinning the threshold keeps every large buffer fresh, as in a new process.
const bool kFreshLargeBlocks = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;

fs::path BenchDir() {
  const char* dir = std::getenv("ZOLVIK_BENCH_DIR");
  fs::path path = dir != nullptr ? fs::path(dir) : fs::temp_directory_path() / "zolvik_bench";
  fs::create_directories(path);
  return path;
}

int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0;
  int64_t resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

void Exec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

void SqliteCopy(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (backup == nullptr) throw std::runtime_error(sqlite3_errmsg(to));
  sqlite3_backup_step(backup, -1);
  Check(sqlite3_backup_finish(backup), to, "backup");
}

// The files of one size, made once per process.
struct Dataset {
  std::vector<DictionaryPair> pairs;
  std::string table_path;
  std::string sqlite_path;
  size_t table_bytes = 0;
};

const Dataset& GetDataset(size_t count) {
  static std::map<size_t, Dataset> datasets;
  auto found = datasets.find(count);
  if (found != datasets.end()) return found->second;
  Dataset& d = datasets[count];
  d.pairs = GenerateDictionaryPairs(count, kSeed);
  const fs::path dir = BenchDir();
  d.table_path = (dir / ("dictionary_" + std::to_string(count) + ".dat")).string();
  d.sqlite_path = (dir / ("dictionary_" + std::to_string(count) + ".sqlite")).string();
  if (!fs::exists(d.table_path)) WriteDictionaryFile(d.table_path, d.pairs);
  d.table_bytes = fs::file_size(d.table_path);
  if (!fs::exists(d.sqlite_path)) {
    const std::string building = d.sqlite_path + ".part";
    fs::remove(building);
    sqlite3* db = nullptr;
    Check(sqlite3_open(building.c_str(), &db), db, "open");
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec(db, "CREATE TABLE pairs(engleski TEXT COLLATE BINARY, srpski TEXT COLLATE BINARY)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO pairs VALUES(?, ?)", -1, &insert, nullptr), db,
          "prepare");
    for (const DictionaryPair& pair : d.pairs) {
      sqlite3_bind_text(insert, 1, pair.first.data(), static_cast<int>(pair.first.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, pair.second.data(), static_cast<int>(pair.second.size()),
                        SQLITE_STATIC);
      Check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "CREATE INDEX engleski ON pairs(engleski); CREATE INDEX srpski ON pairs(srpski)");
    Exec(db, "COMMIT");
    sqlite3_close(db);
    fs::rename(building, d.sqlite_path);
  }
  return d;
}

std::unique_ptr<Table> LoadTable(const Dataset& d) {
  auto table = std::make_unique<Table>("dsZolvik");
  DeclareWordOrders(*table);
  table->loadFromFile(d.table_path);
  return table;
}

sqlite3* LoadSqlite(const Dataset& d) {
  sqlite3* file = nullptr;
  Check(sqlite3_open_v2(d.sqlite_path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr), file,
        "open");
  sqlite3* memory = nullptr;
  Check(sqlite3_open(":memory:", &memory), memory, "open memory");
  SqliteCopy(file, memory);
  sqlite3_close(file);
  return memory;
}

void SetCounters(benchmark::State& state, size_t bytes, size_t entries) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["entries"] = static_cast<double>(entries);
}

// --- load -----------------------------------------------------------------------------------

void BM_LoadTable(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto table = LoadTable(d);
    table->selectOrder(kEnglishOrder);
    benchmark::DoNotOptimize(table->recordCount());
  }
  SetCounters(state, d.table_bytes, d.pairs.size());
  state.counters["fresh_memory"] = kFreshLargeBlocks;
  const int64_t before = ResidentBytes();
  auto table = LoadTable(d);
  const double resident = static_cast<double>(ResidentBytes() - before);
  state.counters["resident_bytes_per_entry"] = resident / static_cast<double>(d.pairs.size());
  state.counters["resident_per_file_byte"] = resident / static_cast<double>(d.table_bytes);
}

void BM_LoadRawRead(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const int fd = open(d.table_path.c_str(), O_RDONLY);
    const size_t size = static_cast<size_t>(lseek(fd, 0, SEEK_END));
    lseek(fd, 0, SEEK_SET);
    // Into memory of the kind the table reads its file into (large pages where granted).
    LargeBytes bytes = AllocateLargeBytes(size);
    size_t done = 0;
    while (done < size) {
      const ssize_t n = read(fd, bytes.get() + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(bytes.get()[size / 2]);
  }
  SetCounters(state, d.table_bytes, d.pairs.size());
}

void BM_LoadSqlite(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    sqlite3* db = LoadSqlite(d);
    sqlite3_close(db);
  }
  SetCounters(state, fs::file_size(d.sqlite_path), d.pairs.size());
  const int64_t before = ResidentBytes();
  sqlite3* db = LoadSqlite(d);
  const double resident = static_cast<double>(ResidentBytes() - before);
  state.counters["resident_bytes_per_entry"] = resident / static_cast<double>(d.pairs.size());
  sqlite3_close(db);
}

// --- save -----------------------------------------------------------------------------------

void BM_SaveTable(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  const bool changed = state.range(1) != 0;
  auto table = LoadTable(d);
  if (changed) {
    table->append();
    table->setFieldText(kEnglishField, "ZZZ");
    table->post();
  }
  const std::string target = (BenchDir() / "saved.dat").string();
  for (auto _ : state) table->saveToFile(target);
  SetCounters(state, fs::file_size(target), d.pairs.size());
  fs::remove(target);
  state.SetLabel(changed ? "serialised" : "unchanged image");
}

void BM_SaveRawWriteFsync(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  const std::string bytes(d.table_bytes, 'x');
  const std::string target = (BenchDir() / "raw.dat").string();
  for (auto _ : state) {
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    fsync(fd);
    close(fd);
  }
  SetCounters(state, d.table_bytes, d.pairs.size());
  fs::remove(target);
}

// The same raw write to a new file renamed over the target, as an atomic replace must do: what
// the replace itself costs beyond writing the bytes.
void BM_SaveRawWriteFsyncRename(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  const std::string bytes(d.table_bytes, 'x');
  const std::string target = (BenchDir() / "raw.dat").string();
  const std::string temporary = target + ".tmp";
  for (auto _ : state) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    fsync(fd);
    close(fd);
    std::rename(temporary.c_str(), target.c_str());
  }
  SetCounters(state, d.table_bytes, d.pairs.size());
  fs::remove(target);
}

void BM_SaveSqlite(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  sqlite3* memory = LoadSqlite(d);
  const std::string target = (BenchDir() / "saved.sqlite").string();
  for (auto _ : state) {
    fs::remove(target);
    sqlite3* file = nullptr;
    Check(sqlite3_open(target.c_str(), &file), file, "open");
    Exec(file, "PRAGMA synchronous=FULL");
    SqliteCopy(memory, file);
    sqlite3_close(file);
  }
  SetCounters(state, fs::file_size(target), d.pairs.size());
  fs::remove(target);
  sqlite3_close(memory);
}

// --- the close ------------------------------------------------------------------------------

// The program's close after a run without changes, at the dataset's size: the main table, a user
// table of 100 words and the settings file, in a folder of their own. Ours writes each file only
// when its table changed since it was loaded (so only the settings file here); the peer is the
// close as it was, every table rewritten whole, at its best (the loaded image written back as it
// is, with no serialising). Both must leave the same bytes: checked after the loop.
struct CloseFolder {
  fs::path dir;
  std::unique_ptr<Table> main_table, user_table;
  std::string main_bytes;
};

CloseFolder MakeCloseFolder(const Dataset& d) {
  CloseFolder folder;
  folder.dir = BenchDir() / "close";
  fs::remove_all(folder.dir);
  fs::create_directories(folder.dir);
  fs::copy_file(d.table_path, folder.dir / kMainTableFile);
  WriteDictionaryFile((folder.dir / kUserTableFile).string(),
                      std::vector<DictionaryPair>(d.pairs.begin(), d.pairs.begin() + 100));
  folder.main_table = std::make_unique<Table>("dsZolvik");
  folder.main_table->loadFromFile((folder.dir / kMainTableFile).string());
  folder.user_table = std::make_unique<Table>("dsUserDB");
  folder.user_table->loadFromFile((folder.dir / kUserTableFile).string());
  std::ifstream in(folder.dir / kMainTableFile, std::ios::binary);
  folder.main_bytes.assign(std::istreambuf_iterator<char>(in), {});
  return folder;
}

Settings CloseSettings() {
  Settings settings;
  settings.Left = 100;
  settings.Top = 120;
  settings.Width = 282;
  settings.Height = 317;
  settings.DictMode = "mode2";
  settings.Lenguage = "English";
  return settings;
}

// The same bytes on disk after the close as before it, whoever wrote them.
void CheckCloseLeftTheTable(benchmark::State& state, const CloseFolder& folder) {
  std::ifstream in(folder.dir / kMainTableFile, std::ios::binary);
  const std::string after(std::istreambuf_iterator<char>(in), {});
  if (after != folder.main_bytes) state.SkipWithError("Zolvik.dat differs after the close");
}

void BM_CloseUnchangedWritesOnlyChanges(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  CloseFolder folder = MakeCloseFolder(d);
  TableOnDisk main_on_disk(*folder.main_table, (folder.dir / kMainTableFile).string());
  TableOnDisk user_on_disk(*folder.user_table, (folder.dir / kUserTableFile).string());
  main_on_disk.noteInFile();
  user_on_disk.noteInFile();
  const std::string settings_path = (folder.dir / kSettingsFileName).string();
  for (auto _ : state) {
    const std::vector<std::string> failures = SaveEach({
        {kMainTableFile, [&] { main_on_disk.save(); }},
        {kUserTableFile, [&] { user_on_disk.save(); }},
        {kSettingsFileName, [&] { WriteSettingsFile(settings_path, CloseSettings()); }},
    });
    if (!failures.empty()) state.SkipWithError(failures.front().c_str());
  }
  CheckCloseLeftTheTable(state, folder);
  state.counters["entries"] = static_cast<double>(d.pairs.size());
  fs::remove_all(folder.dir);
}

void BM_CloseUnchangedWholeRewrite(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  CloseFolder folder = MakeCloseFolder(d);
  const std::string settings_path = (folder.dir / kSettingsFileName).string();
  for (auto _ : state) {
    folder.main_table->saveToFile((folder.dir / kMainTableFile).string());
    folder.user_table->saveToFile((folder.dir / kUserTableFile).string());
    WriteSettingsFile(settings_path, CloseSettings());
  }
  CheckCloseLeftTheTable(state, folder);
  state.counters["entries"] = static_cast<double>(d.pairs.size());
  fs::remove_all(folder.dir);
}

// --- changes and searches -------------------------------------------------------------------

// 500k appends into the loaded table, in its Engleski order, the grid detached (no listener).
void BM_AppendIntoLoaded(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  const std::vector<DictionaryPair> extra = GenerateDictionaryPairs(500000, kSeed + 1);
  for (auto _ : state) {
    state.PauseTiming();
    auto table = LoadTable(d);
    table->selectOrder(kEnglishOrder);
    state.ResumeTiming();
    for (const DictionaryPair& pair : extra) {
      table->append();
      table->setFieldText(kEnglishField, pair.first);
      table->setFieldText(kSerbianField, pair.second);
      table->post();
    }
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.counters["appends"] = static_cast<double>(extra.size());
}

void BM_AppendSqlite(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  const std::vector<DictionaryPair> extra = GenerateDictionaryPairs(500000, kSeed + 1);
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = LoadSqlite(d);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO pairs VALUES(?, ?)", -1, &insert, nullptr), db,
          "prepare");
    state.ResumeTiming();
    Exec(db, "BEGIN");
    for (const DictionaryPair& pair : extra) {
      sqlite3_bind_text(insert, 1, pair.first.data(), static_cast<int>(pair.first.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, pair.second.data(), static_cast<int>(pair.second.size()),
                        SQLITE_STATIC);
      Check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    Exec(db, "COMMIT");
    state.PauseTiming();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["appends"] = static_cast<double>(extra.size());
}

std::vector<std::string> SearchKeys(const Dataset& d) {
  std::mt19937_64 random(kSeed);
  std::vector<std::string> keys;
  for (int i = 0; i < 4096; ++i) keys.push_back(d.pairs[random() % d.pairs.size()].first);
  return keys;
}

void BM_FindKey(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  auto table = LoadTable(d);
  table->selectOrder(kEnglishOrder);
  const std::vector<std::string> keys = SearchKeys(d);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(table->findKey(keys[i++ % keys.size()]));
}

void BM_FindKeySqlite(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  sqlite3* db = LoadSqlite(d);
  sqlite3_stmt* find = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "SELECT rowid FROM pairs WHERE engleski = ? ORDER BY engleski LIMIT 1",
                           -1, &find, nullptr),
        db, "prepare");
  const std::vector<std::string> keys = SearchKeys(d);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    sqlite3_bind_text(find, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    benchmark::DoNotOptimize(sqlite3_step(find));
    sqlite3_reset(find);
  }
  sqlite3_finalize(find);
  sqlite3_close(db);
}

// What every lookup does first: the direction's order, a two-character prefix filter, the first
// entry of that view and its size.
void BM_PrefixView(benchmark::State& state) {
  const Dataset& d = GetDataset(static_cast<size_t>(state.range(0)));
  auto table = LoadTable(d);
  const std::vector<std::string> keys = SearchKeys(d);
  size_t i = 0;
  table->selectOrder(kEnglishOrder);
  table->setFiltered(true);
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    table->setFilterText("Engleski = '" + key.substr(0, 2) + "*'");
    table->first();
    benchmark::DoNotOptimize(table->recordCount());
  }
}

BENCHMARK(BM_LoadTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRawRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSqlite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTable)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRawWriteFsync)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRawWriteFsyncRename)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSqlite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseUnchangedWritesOnlyChanges)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseUnchangedWholeRewrite)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendIntoLoaded)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendSqlite)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindKey)->Arg(1000000);
BENCHMARK(BM_FindKeySqlite)->Arg(1000000);
BENCHMARK(BM_PrefixView)->Arg(1000000);

}  // namespace
}  // namespace zolvik::bench
