// The word lookup and the import merge at dictionary scale, side by side with SQLite doing the
// same work. Tables are built outside the timed region; each lookup is timed on its own so that
// the median and the 99th percentile can be reported.
//
// The lookup's peer is SQLite at its best: prepared statements, covering indexes that hold the
// entries in the lookup's order, one equality query for the exact matches and, without one,
// seeks for the first entry of the longest agreeing prefix. Its best entry and translations are
// compared with ours on every query. "Cold" lookups each follow a read of 256 MB, more than the
// last-level cache, as a lookup that comes after other work would.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "bench/dictionary_generator.h"
#include "core/dictionary_import.h"
#include "core/letter_folding.h"
#include "core/table.h"
#include "core/word_lookup.h"
#include "core/word_schema.h"
#include "formats/pair_file.h"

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
  DeclareWordOrders(*table);
  table->loadFromFile(DictionaryFile(entries));
  table->selectOrder(kEnglishOrder);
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
  state.counters["lookups"] = static_cast<double>(micros.size());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["mean_us"] = total / static_cast<double>(micros.size());
  state.counters["max_us"] = micros.back();
}

// Reads 256 MB, more than any last-level cache holds, so that the next lookup finds none of its
// memory in the caches (nor its pages in the TLB).
void EvictCaches() {
  static constexpr size_t kBytes = size_t{256} << 20;
  static const std::vector<unsigned char>* const buffer = new std::vector<unsigned char>(kBytes, 1);
  uint64_t sum = 0;
  for (size_t i = 0; i < kBytes; i += 64) sum += (*buffer)[i];
  benchmark::DoNotOptimize(sum);
}

// What a lookup found, as peers can tell it too: the entry made current (-1 for none) and the
// translations line.
struct LookupResult {
  int64_t entry = -1;
  std::string line;
  bool operator==(const LookupResult&) const = default;
};

// Times `lookup` on each query (after EvictCaches when cold) and collects its results, read after
// the clock stopped.
template <typename Lookup, typename ResultOf>
std::vector<LookupResult> TimeLookups(benchmark::State& state, const std::vector<Query>& queries,
                                      bool cold, Lookup lookup, ResultOf result_of) {
  std::vector<double> micros;
  std::vector<LookupResult> results;
  for (auto _ : state) {
    micros.clear();
    results.clear();
    for (const Query& q : queries) {
      if (cold) EvictCaches();
      const auto start = Clock::now();
      lookup(q);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      results.push_back(result_of());
    }
  }
  ReportLatencies(state, micros);
  size_t exact = 0;
  for (const LookupResult& r : results) exact += !r.line.empty();
  state.counters["exact_share"] = static_cast<double>(exact) / static_cast<double>(results.size());
  return results;
}

// The lookup as the main window runs it: the row found made current.
void RunLookup(Table& table, zolvik::LookupResult& result, const Query& q) {
  TranslateWord(table, q.text, q.direction, result);
  if (result.row >= 0) table.moveToRow(result.row);
}

LookupResult ResultOf(const Table& table, const zolvik::LookupResult& result) {
  const std::optional<Bookmark> current = table.bookmark();
  return {current ? int64_t{current->entry} : -1, result.translations};
}

// The lookups' queries; cold runs take the first kColdLookups of them (each costs a 256 MB read).
constexpr size_t kColdLookups = 1000;
std::vector<Query> LookupQueries(size_t entries, bool mixed, bool cold) {
  std::vector<Query> queries = MakeQueries(Dictionary(entries), mixed);
  if (cold) queries.resize(kColdLookups);
  return queries;
}

// Our results for the queries, found untimed on a table of its own: what the peers are checked
// against.
const std::vector<LookupResult>& OurResults(size_t entries, bool mixed) {
  static std::map<std::pair<size_t, bool>, std::vector<LookupResult>> cache;
  auto it = cache.find({entries, mixed});
  if (it == cache.end()) {
    auto table = LoadMainTable(entries);
    zolvik::LookupResult result;
    std::vector<LookupResult> results;
    for (const Query& q : LookupQueries(entries, mixed, false)) {
      RunLookup(*table, result, q);
      results.push_back(ResultOf(*table, result));
    }
    it = cache.emplace(std::make_pair(entries, mixed), std::move(results)).first;
  }
  return it->second;
}

// Counts the queries on which a peer found what we found; any difference fails the benchmark.
void CheckAgainstOurs(benchmark::State& state, const std::vector<LookupResult>& results,
                      size_t entries, bool mixed) {
  const std::vector<LookupResult>& ours = OurResults(entries, mixed);
  size_t equal = 0;
  for (size_t i = 0; i < results.size(); ++i) equal += results[i] == ours[i];
  state.counters["equal_to_ours"] = static_cast<double>(equal);
  if (equal != results.size()) {
    state.SkipWithError(("results differ from ours on " + std::to_string(results.size() - equal) +
                         " of " + std::to_string(results.size()) + " queries")
                            .c_str());
  }
}

// Arguments: entries, whether the directions are mixed (1) or one after the other (0), and
// whether the caches are evicted before each lookup (1).
void LookupArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"entries", "mixed", "cold"});
  for (int64_t entries : {100000, 1000000}) {
    for (int64_t mixed : {0, 1}) b->Args({entries, mixed, 0});
  }
  b->Args({1000000, 1, 1});
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

void BM_TranslateWord(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  const bool mixed = state.range(1) != 0;
  const bool cold = state.range(2) != 0;
  auto table = LoadMainTable(entries);
  zolvik::LookupResult result;
  TimeLookups(
      state, LookupQueries(entries, mixed, cold), cold,
      [&](const Query& q) { RunLookup(*table, result, q); },
      [&] { return ResultOf(*table, result); });
}
BENCHMARK(BM_TranslateWord)->Apply(LookupArguments);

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
  // The text must stay valid until the statement is reset.
  void Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_STATIC),
          db_);
  }
  void Bind(int index, int64_t value) { Check(sqlite3_bind_int64(stmt_, index, value), db_); }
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
  // Ready to run again; the next Bind replaces the values.
  void Rewind() { sqlite3_reset(stmt_); }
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

// The dictionary as the lookup wants it in SQLite: the entry number as the row id, the texts cut
// to the file's field width as the table holds them, and per direction an index on (searched
// text, entry, translation), which sorts as our order does (equal texts by entry) and holds
// everything a lookup reads, so no query visits the table itself.
class SqliteLookupDictionary {
 public:
  explicit SqliteLookupDictionary(const std::vector<DictionaryPair>& pairs) {
    Check(sqlite3_open(":memory:", &db_), db_);
    Exec("CREATE TABLE dict(id INTEGER PRIMARY KEY, engleski TEXT COLLATE BINARY,"
         " srpski TEXT COLLATE BINARY)");
    Exec("BEGIN");
    {
      Statement insert(db_, "INSERT INTO dict(id, engleski, srpski) VALUES(?1, ?2, ?3)");
      constexpr size_t kWidth = 40;  // WriteDictionaryFile's field width
      for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string_view english = std::string_view(pairs[i].first).substr(0, kWidth);
        const std::string_view serbian = std::string_view(pairs[i].second).substr(0, kWidth);
        insert.Bind(1, static_cast<int64_t>(i));
        insert.Bind(2, english);
        insert.Bind(3, serbian);
        insert.Step();
        insert.Rewind();
      }
    }
    Exec("COMMIT");
    Exec("CREATE INDEX dict_engleski ON dict(engleski, id, srpski)");
    Exec("CREATE INDEX dict_srpski ON dict(srpski, id, engleski)");
    Exec("ANALYZE");
  }
  ~SqliteLookupDictionary() { sqlite3_close(db_); }
  SqliteLookupDictionary(const SqliteLookupDictionary&) = delete;
  SqliteLookupDictionary& operator=(const SqliteLookupDictionary&) = delete;
  sqlite3* db() { return db_; }
  void Exec(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }

  // Throws unless SQLite answers the query from a covering index alone.
  void RequireCoveringIndex(const std::string& sql) {
    Statement plan(db_, ("EXPLAIN QUERY PLAN " + sql).c_str());
    std::string details;
    while (plan.Step()) details += std::string(plan.Text(3)) + "; ";
    if (details.find("COVERING INDEX") == std::string::npos ||
        details.find("TEMP B-TREE") != std::string::npos) {
      throw std::runtime_error("no covering index for " + sql + ": " + details);
    }
  }

 private:
  sqlite3* db_ = nullptr;
};

// The lookup in SQL at its best, on data held in capitals (as the benchmark's is): the exact
// matches in entry order from one equality query; without one, the first entry of the longest
// prefix (up to ten characters, the most a score counts) that any entry begins with, found by a
// seek per prefix from the longest down to two characters.
class SqliteBestLookup {
 public:
  explicit SqliteBestLookup(SqliteLookupDictionary& dictionary)
      : english_(dictionary, "engleski", "srpski"), serbian_(dictionary, "srpski", "engleski") {}

  int64_t Lookup(std::string_view text, std::string_view direction, std::string& line) {
    line.clear();
    const std::string s = FoldLookupText(text);
    if (s.size() < 2) return -1;  // the benchmark's queries have two characters or more
    Statements& st = direction == "E>S" ? english_ : serbian_;
    int64_t best = -1;
    st.exact.Bind(1, s);
    while (st.exact.Step()) {
      if (best < 0) best = st.exact.Int(0);
      AppendUpperAscii(line, st.exact.Text(1));
      line += "; ";
    }
    st.exact.Rewind();
    for (size_t k = std::min<size_t>(s.size(), 10); best < 0 && k >= 2; --k) {
      const std::string_view low = std::string_view(s).substr(0, k);
      std::string high(low);
      if (static_cast<unsigned char>(high.back()) == 0xFF) {
        throw std::logic_error("a query byte outside the benchmark's alphabet");
      }
      high.back() = static_cast<char>(high.back() + 1);
      st.seek.Bind(1, low);
      st.seek.Bind(2, high);
      if (st.seek.Step()) best = st.seek.Int(0);
      st.seek.Rewind();
    }
    return best;
  }

 private:
  struct Statements {
    Statements(SqliteLookupDictionary& d, const std::string& searched,
               const std::string& translation)
        : exact(d.db(), ExactSql(searched, translation).c_str()),
          seek(d.db(), SeekSql(searched).c_str()) {
      d.RequireCoveringIndex(ExactSql(searched, translation));
      d.RequireCoveringIndex(SeekSql(searched));
    }
    static std::string ExactSql(const std::string& searched, const std::string& translation) {
      return "SELECT id, " + translation + " FROM dict WHERE " + searched + " = ?1 ORDER BY id";
    }
    static std::string SeekSql(const std::string& searched) {
      return "SELECT id FROM dict WHERE " + searched + " >= ?1 AND " + searched +
             " < ?2 ORDER BY " + searched + ", id LIMIT 1";
    }
    Statement exact;
    Statement seek;
  };
  Statements english_;
  Statements serbian_;
};

SqliteLookupDictionary& LookupDatabase(size_t entries) {
  static std::map<size_t, std::unique_ptr<SqliteLookupDictionary>> cache;
  auto it = cache.find(entries);
  if (it == cache.end()) {
    it = cache.emplace(entries, std::make_unique<SqliteLookupDictionary>(Dictionary(entries)))
             .first;
  }
  return *it->second;
}

void BM_SqliteLookup(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  const bool mixed = state.range(1) != 0;
  const bool cold = state.range(2) != 0;
  SqliteBestLookup lookup(LookupDatabase(entries));
  LookupResult found;
  const std::vector<LookupResult> results = TimeLookups(
      state, LookupQueries(entries, mixed, cold), cold,
      [&](const Query& q) { found.entry = lookup.Lookup(q.text, q.direction, found.line); },
      [&] { return found; });
  CheckAgainstOurs(state, results, entries, mixed);
}
BENCHMARK(BM_SqliteLookup)->Apply(LookupArguments);

// The first lookup after the dictionary is loaded, the one a user notices: each of kFirstRounds
// rounds loads the table afresh (untimed), evicts the caches and times its first lookup, each
// round another query of the mixed set; every result checked against the lookups of
// BM_TranslateWord. Nothing made on first use may land on it.
constexpr size_t kFirstRounds = 15;

void FirstLookupArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"entries"});
  for (int64_t entries : {100000, 1000000}) b->Args({entries});
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

void BM_FirstLookupAfterLoad(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  const std::vector<Query> queries = LookupQueries(entries, true, false);
  const std::vector<LookupResult>& ours = OurResults(entries, true);
  std::vector<double> micros;
  size_t equal = 0;
  for (auto _ : state) {
    for (size_t round = 0; round < kFirstRounds; ++round) {
      auto table = LoadMainTable(entries);
      zolvik::LookupResult result;
      EvictCaches();
      const auto start = Clock::now();
      RunLookup(*table, result, queries[round]);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      equal += ResultOf(*table, result) == ours[round];
    }
  }
  ReportLatencies(state, micros);
  state.counters["equal_to_ours"] = static_cast<double>(equal);
  if (equal != kFirstRounds) state.SkipWithError("a first lookup found something else");
}
BENCHMARK(BM_FirstLookupAfterLoad)->Apply(FirstLookupArguments);

// The peer: SQLite's first lookup with its statements prepared afresh on the database, after the
// same eviction.
void BM_SqliteFirstLookup(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  const std::vector<Query> queries = LookupQueries(entries, true, false);
  SqliteLookupDictionary& database = LookupDatabase(entries);
  std::vector<double> micros;
  std::vector<LookupResult> results;
  for (auto _ : state) {
    for (size_t round = 0; round < kFirstRounds; ++round) {
      SqliteBestLookup lookup(database);
      LookupResult found;
      EvictCaches();
      const auto start = Clock::now();
      found.entry = lookup.Lookup(queries[round].text, queries[round].direction, found.line);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      results.push_back(found);
    }
  }
  ReportLatencies(state, micros);
  CheckAgainstOurs(state, results, entries, true);
}
BENCHMARK(BM_SqliteFirstLookup)->Apply(FirstLookupArguments);

// Not a peer: the lookup as it is defined, every entry of the two-character range read and
// scored, done in SQL. It shows what reading the whole range costs, not how fast SQLite can be.
class SqliteRangeScan {
 public:
  explicit SqliteRangeScan(SqliteLookupDictionary& dictionary)
      : by_english_(dictionary.db(),
                    "SELECT id, engleski, srpski FROM dict WHERE engleski >= ?1 AND "
                    "engleski < ?2 ORDER BY engleski, id"),
        by_serbian_(dictionary.db(),
                    "SELECT id, srpski, engleski FROM dict WHERE srpski >= ?1 AND "
                    "srpski < ?2 ORDER BY srpski, id") {}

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
    range.Rewind();
    return best_row;
  }

 private:
  Statement by_english_;
  Statement by_serbian_;
};

void BM_SqliteRangeScan(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  SqliteRangeScan lookup(LookupDatabase(entries));
  // Each lookup reads thousands of rows: the first kColdLookups queries are plenty.
  LookupResult found;
  const std::vector<LookupResult> results = TimeLookups(
      state, LookupQueries(entries, true, true), false,
      [&](const Query& q) { found.entry = lookup.Lookup(q.text, q.direction, found.line); },
      [&] { return found; });
  CheckAgainstOurs(state, results, entries, true);
}
BENCHMARK(BM_SqliteRangeScan)
    ->Arg(1000000)
    ->ArgName("entries")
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

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The main table's entries after an import, in its Engleski order, so that the imports of the
// same pairs from different formats can be checked to leave the same table.
uint64_t TableDigest(Table& table) {
  uint64_t digest = 1469598103934665603ull;  // FNV-1a
  const auto mix = [&digest](std::string_view text) {
    for (const char c : text) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    digest = (digest ^ 0xFF) * 1099511628211ull;
  };
  table.setFiltered(false);
  table.selectOrder(kEnglishOrder);
  const int english = table.fieldIndex(kEnglishField);
  const int serbian = table.fieldIndex(kSerbianField);
  for (int64_t row = 0; row < table.recordCount(); ++row) {
    mix(table.valueAtRow(row, english).value_or(""));
    mix(table.valueAtRow(row, serbian).value_or(""));
  }
  return digest;
}

// The import source in each format the program reads; the same pairs in all of them.
enum class SourceFormat { kDictionaryFile, kTsv, kStarDict };

std::string ImportSource(SourceFormat format) {
  // Cut to the main table's width first, as a dictionary file of that width holds them, so
  // that every format gives the same pairs to merge.
  std::vector<DictionaryPair> pairs = ImportPairs();
  for (DictionaryPair& pair : pairs) {
    pair.first.resize(std::min<size_t>(pair.first.size(), 40));
    pair.second.resize(std::min<size_t>(pair.second.size(), 40));
  }
  switch (format) {
    case SourceFormat::kDictionaryFile: {
      const std::string path = (WorkDir() / "import_source.dat").string();
      WriteDictionaryFile(path, pairs);
      return path;
    }
    case SourceFormat::kTsv: {
      const std::string path = (WorkDir() / "import_source.tsv").string();
      WriteTsvFile(path, pairs);
      return path;
    }
    case SourceFormat::kStarDict:
      return WriteStarDictFiles((WorkDir() / "import_source").string(), pairs);
  }
  return "";
}

// The digest of the table that the dictionary file's import leaves, for the other formats.
uint64_t& ExpectedDigest() {
  static uint64_t digest = 0;
  return digest;
}

// Reading and merging 500k pairs into a dictionary of a million entries, from a dictionary file
// (the peer: the program's own format, loaded as it is stored) and from the same pairs as
// tab-separated text and as a StarDict dictionary, read into pairs and merged the same way.
void BM_ImportMerge(benchmark::State& state) {
  const auto format = static_cast<SourceFormat>(state.range(0));
  const std::string source_path = ImportSource(format);
  int64_t added = 0;
  for (auto _ : state) {
    auto main_table = LoadMainTable(kImportMainEntries);
    Table source("cdsImport");
    CountingProgress progress;
    // The processor time of this thread: the machine may be shared, and the import is one
    // thread's work; the wall time is reported beside it.
    const double cpu_start = ThreadCpuSeconds();
    const auto start = Clock::now();
    added = ImportDictionaryFileWith(source_path, source, *main_table, progress, LoadImportSource)
                .added;
    state.counters["wall_ms"] =
        1000 * std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(ThreadCpuSeconds() - cpu_start);
    const uint64_t digest = TableDigest(*main_table);
    if (format == SourceFormat::kDictionaryFile) {
      ExpectedDigest() = digest;
    } else if (ExpectedDigest() != 0 && digest != ExpectedDigest()) {
      state.SkipWithError("the import left another table than the dictionary file's import");
    }
  }
  state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_ImportMerge)
    ->ArgName("format")  // 0 dictionary file, 1 tab-separated text, 2 StarDict
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
