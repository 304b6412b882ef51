// Fetch speed of the SQLite driver: 1,000,000 rows of (integer, varchar(20),
// real, datetime) read through ExecuteQuery + Next + the typed getters (every
// row is first copied into the cached result set), against the same rows read
// by the loop a user writes with the library's typed calls (sqlite3_column_int64,
// _double, _text with _bytes; the time stamp's text parsed by fixed positions
// into a date-time value, as the getter hands it out), and by the
// older plain loop that reads every value through sqlite3_column_text and
// converts it itself. Each kind of value is also a case of its own, one
// column of 1,000,000 rows read both ways: whole numbers, doubles, short
// texts (up to 16 bytes), long texts, time stamps with and without a
// fraction of a second. Counter: items_per_second (rows).
//
// Run: cmake -S . -B build-bench -G Ninja -DBUILD_BENCH=ON &&
//      cmake --build build-bench --target sqlite_fetch_bench &&
//      build-bench/bench/sqlite_fetch_bench
// The database file is made once in <build>/bench/sqlite_fetch.db.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <utility>
#include <stdexcept>
#include <string>

#include "bench/fetch_bench_support.h"
#include "bench/sqlite_bench_support.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/drivers/sqlite/sqlite_driver.h"

namespace {

constexpr int kRows = 1000000;
constexpr char kQuery[] = "SELECT id, name, amount, stamp FROM bench_fetch";

std::string DatabasePath() { return BenchDatabasePath("sqlite_fetch.db"); }

sqlite3* PlainOpen() { return ::PlainOpen(DatabasePath()); }

// The tables are made once per build folder.
void EnsureDatabase() {
  static const bool done = [] {
    sqlite3* db = PlainOpen();
    const std::string rows = "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
                             std::to_string(kRows) + ") ";
    if (!HasTable(db, "bench_fetch")) {
      PlainExec(db, "CREATE TABLE bench_fetch (id INTEGER PRIMARY KEY, name VARCHAR(20), amount REAL, stamp DATETIME)");
      PlainExec(db, (rows + "INSERT INTO bench_fetch SELECT n, 'name ' || n, n / 7.0,"
                            " datetime('2000-01-01', '+' || n || ' seconds') FROM seq").c_str());
    }
    if (!HasTable(db, "bench_kinds")) {
      PlainExec(db, "CREATE TABLE bench_kinds (id INTEGER PRIMARY KEY, short_text VARCHAR(16), long_text VARCHAR(60),"
                    " amount REAL, stamp DATETIME, stamp_ms DATETIME)");
      PlainExec(db, (rows + "INSERT INTO bench_kinds SELECT n, 'name ' || n, 'a longer name for row ' || n || ' of the"
                            " table', n / 7.0, datetime('2000-01-01', '+' || n || ' seconds'),"
                            " strftime('%Y-%m-%d %H:%M:%f', '2000-01-01', '+' || (n * 1.013) || ' seconds') FROM seq")
                               .c_str());
    }
    sqlite3_close(db);
    return true;
  }();
  (void)done;
}

void BM_LibraryFetch(benchmark::State& state) {
  EnsureDatabase();
  RegisterSQLiteDriver();
  LibraryFetch(state, *DriverManager()->GetConnection("zdbc:sqlite-3:" + DatabasePath()), kQuery);
}

// Each peer loop steps the whole result; Row reads one row's values into sum.
template <typename Row>
void PeerFetch(benchmark::State& state, Row row) {
  EnsureDatabase();
  sqlite3* db = PlainOpen();
  std::int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = PlainPrepare(db, kQuery);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      sum += row(statement);
      ++rows;
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(rows);
}

const char* Text(sqlite3_stmt* statement, int column) {
  return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

// A text as a user keeps it: its own copy, of the length the library gives.
std::string TypedText(sqlite3_stmt* statement, int column) {
  const char* text = Text(statement, column);
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

void BM_TypedFetch(benchmark::State& state) {
  PeerFetch(state, [](sqlite3_stmt* statement) {
    return static_cast<double>(sqlite3_column_int64(statement, 0)) + static_cast<double>(TypedText(statement, 1).size()) +
           sqlite3_column_double(statement, 2) + PlainTimestamp(Text(statement, 3));
  });
}

void BM_PlainFetch(benchmark::State& state) {
  PeerFetch(state, [](sqlite3_stmt* statement) {
    return std::atoi(Text(statement, 0)) + static_cast<double>(std::string(Text(statement, 1)).size()) +
           std::strtod(Text(statement, 2), nullptr) + PlainTimestamp(Text(statement, 3));
  });
}

// One kind of value, one column: the typed call a user makes for it, and the
// library's getter.
struct Kind {
  const char* name;
  const char* query;
  double (*typed)(sqlite3_stmt*);
  double (*library)(IZResultSet&);
};

const Kind kKinds[] = {
    {"integer", "SELECT id FROM bench_kinds", [](sqlite3_stmt* s) { return double(sqlite3_column_int64(s, 0)); },
     [](IZResultSet& r) { return double(r.GetInt(1)); }},
    {"double", "SELECT amount FROM bench_kinds", [](sqlite3_stmt* s) { return sqlite3_column_double(s, 0); },
     [](IZResultSet& r) { return r.GetDouble(1); }},
    {"short_text", "SELECT short_text FROM bench_kinds",
     [](sqlite3_stmt* s) { return double(TypedText(s, 0).size()); },
     [](IZResultSet& r) { return double(r.GetString(1).size()); }},
    {"long_text", "SELECT long_text FROM bench_kinds",
     [](sqlite3_stmt* s) { return double(TypedText(s, 0).size()); },
     [](IZResultSet& r) { return double(r.GetString(1).size()); }},
    {"stamp", "SELECT stamp FROM bench_kinds", [](sqlite3_stmt* s) { return PlainTimestamp(Text(s, 0)); },
     [](IZResultSet& r) { return r.GetTimestamp(1); }},
    {"stamp_ms", "SELECT stamp_ms FROM bench_kinds", [](sqlite3_stmt* s) { return PlainTimestamp(Text(s, 0)); },
     [](IZResultSet& r) { return r.GetTimestamp(1); }},
};

void BM_TypedKind(benchmark::State& state, const Kind& kind) {
  EnsureDatabase();
  sqlite3* db = PlainOpen();
  std::int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = PlainPrepare(db, kind.query);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      sum += kind.typed(statement);
      ++rows;
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(rows);
}

void BM_LibraryKind(benchmark::State& state, const Kind& kind) {
  EnsureDatabase();
  RegisterSQLiteDriver();
  Ref<IZStatement> statement = DriverManager()->GetConnection("zdbc:sqlite-3:" + DatabasePath())->CreateStatement();
  std::int64_t rows = 0;
  for (auto _ : state) {
    Ref<IZResultSet> resultSet = statement->ExecuteQuery(kind.query);
    double sum = 0;
    while (resultSet->Next()) {
      sum += kind.library(*resultSet);
      ++rows;
    }
    resultSet->Close();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}

BENCHMARK(BM_TypedFetch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PlainFetch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LibraryFetch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

const std::pair<const char*, void (*)(benchmark::State&, const Kind&)> kKindLoops[] = {
    {"BM_TypedKind/", BM_TypedKind}, {"BM_LibraryKind/", BM_LibraryKind}};
const bool kKindsRegistered = RegisterEachCase(kKinds, kKindLoops);

}  // namespace

BENCHMARK_MAIN();
