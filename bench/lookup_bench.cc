// The word lookup and the import merge at dictionary scale, side by side with SQLite doing the
// same work. Tables are built outside the timed region; each lookup is timed on its own so that
// the median and the 99th percentile can be reported.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "bench/dictionary_generator.h"
#include "core/dictionary_import.h"
#include "core/letter_folding.h"
#include "core/table.h"
#include "core/word_lookup.h"

namespace zolvik::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kDictionarySeed = 1250;
constexpr size_t kLookups = 10000;
constexpr size_t kImportPairs = 500000;
constexpr size_t kImportMainEntries = 1000000;

// splitmix64, for picking the lookups and the import pairs reproducibly.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_;
};

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("lookup_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] { fs::remove_all(fs::temp_directory_path() /
                                    ("lookup_bench_" + std::to_string(::getpid()))); });
    return d;
  }();
  return dir;
}

const std::vector<DictionaryPair>& Dictionary(size_t entries) {
  static std::map<size_t, std::vector<DictionaryPair>> cache;
  auto it = cache.find(entries);
  if (it == cache.end()) {
    it = cache.emplace(entries, GenerateDictionaryPairs(entries, kDictionarySeed)).first;
  }
  return it->second;
}

// The dictionary written once as a file, loaded afresh by every run that changes it.
const std::string& DictionaryFile(size_t entries) {
  static std::map<size_t, std::string> cache;
  auto it = cache.find(entries);
  if (it == cache.end()) {
    const std::string path = (WorkDir() / ("main_" + std::to_string(entries) + ".dat")).string();
    WriteDictionaryFile(path, Dictionary(entries));
    it = cache.emplace(entries, path).first;
  }
  return it->second;
}

std::unique_ptr<Table> LoadMainTable(size_t entries) {
  auto table = std::make_unique<Table>("dsZolvik");
  table->declareOrder("Srpski", "srpski");
  table->declareOrder("Engleski", "engleski");
  table->loadFromFile(DictionaryFile(entries));
  table->selectOrder("Engleski");
  table->setFilterText("engleski = '&*'");
  table->setFiltered(true);
  return table;
}

struct Query {
  std::string text;
  const char* direction;
};

// Lookups of 2+ characters: half words held by the dictionary (some typed in small letters),
// half near-misses (cut, extended or with one letter changed); half of them English, half Serbian.
// With `mixed` the directions alternate at random, as clipboard lookups with a changing direction
// would; otherwise all English lookups come first, as a user typing in one edit makes them.
std::vector<Query> MakeQueries(const std::vector<DictionaryPair>& pairs, bool mixed) {
  Random random(77);
  std::vector<Query> queries;
  while (queries.size() < kLookups) {
    const DictionaryPair& pair = pairs[random.Below(pairs.size())];
    const bool english = random.Below(2) == 0;
    std::string text = english ? pair.first : pair.second;
    const auto letter = [&random] { return static_cast<char>('A' + random.Below(26)); };
    switch (random.Below(8)) {
      case 0:  // typed in small letters
        for (char& c : text) {
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        }
        break;
      case 1:
      case 2:
      case 3:  // as held
        break;
      case 4:  // cut short
        text.pop_back();
        break;
      case 5:  // one letter too many
        text += letter();
        break;
      default:  // one letter changed after the first two
        if (text.size() > 2) text[2 + random.Below(text.size() - 2)] = letter();
        break;
    }
    if (text.size() < 2) continue;
    queries.push_back({text, english ? "E>S" : "S>E"});
  }
  if (!mixed) {
    std::stable_partition(queries.begin(), queries.end(),
                          [](const Query& q) { return std::string_view(q.direction) == "E>S"; });
  }
  return queries;
}

void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  double total = 0;
  for (double m : micros) total += m;
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["mean_us"] = total / static_cast<double>(micros.size());
  state.counters["max_us"] = micros.back();
}

class NullDisplay : public LookupDisplay {
 public:
  void detachGrid() override {}
  void attachGrid() override {}
  void clearTranslations() override { line.clear(); }
  void appendTranslations(std::string_view text) override { line += text; }
  std::string line;
};

void BM_TranslateWord(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  auto table = LoadMainTable(entries);
  const std::vector<Query> queries = MakeQueries(Dictionary(entries), state.range(1) != 0);
  NullDisplay display;
  std::vector<double> micros;
  size_t exact = 0;
  for (auto _ : state) {
    micros.clear();
    for (const Query& q : queries) {
      const auto start = Clock::now();
      TranslateWord(*table, display, q.text, q.direction);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      exact += !display.line.empty();
    }
  }
  state.counters["exact_share"] = static_cast<double>(exact) / static_cast<double>(queries.size());
  ReportLatencies(state, micros);
}
// Arguments: entries, and whether the directions are mixed (1) or one after the other (0).
BENCHMARK(BM_TranslateWord)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->ArgNames({"entries", "mixed"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- SQLite -------------------------------------------------------------------------------------

void Check(int rc, sqlite3* db, int expected = SQLITE_OK) {
  if (rc != expected) throw std::runtime_error(sqlite3_errmsg(db));
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    Check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), db);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_STATIC),
          db_);
  }
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    Check(rc, db_, SQLITE_DONE);
    return false;
  }
  std::string_view Text(int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string_view();
  }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The dictionary in an in-memory database: two TEXT columns, an index per order, BINARY collation.
class SqliteDictionary {
 public:
  explicit SqliteDictionary(const std::vector<DictionaryPair>& pairs) {
    Check(sqlite3_open(":memory:", &db_), db_);
    Exec("CREATE TABLE dict(engleski TEXT COLLATE BINARY, srpski TEXT COLLATE BINARY)");
    Exec("BEGIN");
    {
      Statement insert(db_, "INSERT INTO dict(engleski, srpski) VALUES(?1, ?2)");
      for (const DictionaryPair& p : pairs) {
        insert.Bind(1, p.first);
        insert.Bind(2, p.second);
        insert.Step();
        insert.Reset();
      }
    }
    Exec("COMMIT");
    Exec("CREATE INDEX dict_engleski ON dict(engleski)");
    Exec("CREATE INDEX dict_srpski ON dict(srpski)");
  }
  ~SqliteDictionary() { sqlite3_close(db_); }
  sqlite3* db() { return db_; }
  void Exec(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }

 private:
  sqlite3* db_ = nullptr;
};

// The same lookup as TranslateWord: the prefix range in the direction's order, every entry
// scored, the first best entry remembered and the exact matches' translations collected.
class SqliteLookup {
 public:
  explicit SqliteLookup(sqlite3* db)
      : by_english_(db,
                    "SELECT rowid, engleski, srpski FROM dict WHERE engleski >= ?1 AND "
                    "engleski < ?2 ORDER BY engleski"),
        by_serbian_(db,
                    "SELECT rowid, srpski, engleski FROM dict WHERE srpski >= ?1 AND "
                    "srpski < ?2 ORDER BY srpski") {}

  int64_t Lookup(std::string_view text, std::string_view direction, std::string& line) {
    Statement& range = direction == "E>S" ? by_english_ : by_serbian_;
    const std::string s = FoldLookupText(text);
    const std::string low = s.substr(0, 2);
    std::string high = low;
    high.back() = static_cast<char>(static_cast<unsigned char>(high.back()) + 1);
    range.Bind(1, low);
    range.Bind(2, high);
    line.clear();
    int best = 0;
    int64_t best_row = -1;
    while (range.Step()) {
      const std::string w = UpperAscii(range.Text(1));
      int score = 0;
      for (size_t i = 0; i < 10 && i < w.size() && i < s.size() && w[i] == s[i]; ++i) {
        score = static_cast<int>(i + 1);
      }
      if (w == s) {
        line += UpperAscii(range.Text(2));
        line += "; ";
        score = 99;
      }
      if (score > best) {
        best = score;
        best_row = range.Int(0);
      }
    }
    range.Reset();
    return best_row;
  }

 private:
  Statement by_english_;
  Statement by_serbian_;
};

void BM_SqliteLookup(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  SqliteDictionary dictionary(Dictionary(entries));
  SqliteLookup lookup(dictionary.db());
  const std::vector<Query> queries = MakeQueries(Dictionary(entries), state.range(1) != 0);
  std::vector<double> micros;
  std::string line;
  size_t exact = 0;
  for (auto _ : state) {
    micros.clear();
    for (const Query& q : queries) {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(lookup.Lookup(q.text, q.direction, line));
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      exact += !line.empty();
    }
  }
  state.counters["exact_share"] = static_cast<double>(exact) / static_cast<double>(queries.size());
  ReportLatencies(state, micros);
}
BENCHMARK(BM_SqliteLookup)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->ArgNames({"entries", "mixed"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- the import merge -----------------------------------------------------------------------------

// Half of the pairs are held by the main dictionary, half are new; in random order.
const std::vector<DictionaryPair>& ImportPairs() {
  static const std::vector<DictionaryPair> pairs = [] {
    const std::vector<DictionaryPair>& held = Dictionary(kImportMainEntries);
    const std::vector<DictionaryPair> fresh =
        GenerateDictionaryPairs(kImportPairs / 2, kDictionarySeed + 1);
    Random random(99);
    std::vector<DictionaryPair> out;
    out.reserve(kImportPairs);
    for (size_t i = 0; i < kImportPairs / 2; ++i) {
      out.push_back(held[random.Below(held.size())]);
      out.push_back(fresh[i]);
    }
    for (size_t i = out.size(); i > 1; --i) std::swap(out[i - 1], out[random.Below(i)]);
    return out;
  }();
  return pairs;
}

class CountingProgress : public ImportProgress {
 public:
  void setMaximum(int64_t maximum) override { this->maximum = maximum; }
  void setPosition(int64_t position) override { this->position = position; }
  int64_t maximum = 0;
  int64_t position = 0;
};

void BM_ImportMerge(benchmark::State& state) {
  const std::string source_path = (WorkDir() / "import_source.dat").string();
  WriteDictionaryFile(source_path, ImportPairs());
  int64_t added = 0;
  for (auto _ : state) {
    auto main_table = LoadMainTable(kImportMainEntries);
    Table source("cdsImport");
    CountingProgress progress;
    const auto start = Clock::now();
    added = ImportDictionaryFile(source_path, source, *main_table, progress).added;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_ImportMerge)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SqliteImportMerge(benchmark::State& state) {
  const std::vector<DictionaryPair>& source = ImportPairs();
  int64_t added = 0;
  for (auto _ : state) {
    SqliteDictionary dictionary(Dictionary(kImportMainEntries));
    Statement find(dictionary.db(),
                   "SELECT 1 FROM dict WHERE engleski = ?1 AND srpski = ?2 LIMIT 1");
    Statement insert(dictionary.db(), "INSERT INTO dict(engleski, srpski) VALUES(?1, ?2)");
    added = 0;
    const auto start = Clock::now();
    dictionary.Exec("BEGIN");
    for (const DictionaryPair& p : source) {
      find.Bind(1, p.first);
      find.Bind(2, p.second);
      const bool held = find.Step();
      find.Reset();
      if (!held) {
        insert.Bind(1, p.first);
        insert.Bind(2, p.second);
        insert.Step();
        insert.Reset();
        ++added;
      }
    }
    dictionary.Exec("COMMIT");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_SqliteImportMerge)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zolvik::bench
