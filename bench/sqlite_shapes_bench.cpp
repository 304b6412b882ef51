// Fetch speed of the SQLite driver on a generated set of row shapes: every
// kind of value (whole numbers of 32 and 64 bits, reals, texts in VARCHAR
// and TEXT columns, blobs, dates, times, time stamps, NULLs) and text and
// blob lengths from 0 to 4 KB, each shape a table of its own. Each is read
// through ExecuteQuery + Next + the getter of each column's kind, against
// the loop a user writes with the library's typed calls on a file opened as
// the driver opens it: sqlite3_column_int, _int64, _double, a text or blob
// copied with the byte count the library gives, a date, time or time stamp
// parsed by fixed positions into a date-time value. Counter: items_per_second
// (rows).
//
// Run: cmake -S . -B build-bench -G Ninja -DBUILD_BENCH=ON &&
//      cmake --build build-bench --target sqlite_shapes_bench &&
//      build-bench/bench/sqlite_shapes_bench
// The database file is made once in <build>/bench/sqlite_shapes.db.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/fetch_bench_support.h"
#include "bench/sqlite_bench_support.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/drivers/sqlite/sqlite_driver.h"

namespace {

enum class Kind { Int, Long, Real, Text, Blob, Date, Time, Stamp };

// A shape: the table's columns, the values of row n (k is a random length
// from 0 to 4,096), how many rows, and each column's kind.
struct Shape {
  const char* name;
  const char* columns;
  const char* values;
  int rows;
  std::vector<Kind> kinds;
};

constexpr int kMany = 200000;
// Rows of texts or blobs up to 4 KB: about 80 MB of values a query.
constexpr int kLong = 20000;

#define VX_TEXT(length) "substr(hex(randomblob(" #length ")), 1, " #length ")"
#define VX_DAY "date('2000-01-01', '+' || (n % 20000) || ' days')"
#define VX_STAMP "datetime('2000-01-01', '+' || (n * 37) || ' seconds')"
#define VX_TIME "time('00:00:00', '+' || (n * 7 % 86400) || ' seconds')"

const Shape kShapes[] = {
    {"int", "v INTEGER", "n * 7919 % 2147483647 - 1073741823", kMany, {Kind::Int}},
    {"bigint", "v BIGINT", "n * 4294967311", kMany, {Kind::Long}},
    {"real", "v REAL", "random() / 3.0", kMany, {Kind::Real}},
    {"varchar_0", "v VARCHAR(20)", "''", kMany, {Kind::Text}},
    {"varchar_20", "v VARCHAR(20)", VX_TEXT(20), kMany, {Kind::Text}},
    {"varchar_255", "v VARCHAR(255)", VX_TEXT(255), kMany, {Kind::Text}},
    {"varchar_4k", "v VARCHAR(4096)", VX_TEXT(4096), kLong, {Kind::Text}},
    {"varchar_0_4k", "v VARCHAR(20)", VX_TEXT(k), kLong, {Kind::Text}},
    {"text_0", "v TEXT", "''", kMany, {Kind::Text}},
    {"text_20", "v TEXT", VX_TEXT(20), kMany, {Kind::Text}},
    {"text_255", "v TEXT", VX_TEXT(255), kMany, {Kind::Text}},
    {"text_4k", "v TEXT", VX_TEXT(4096), kLong, {Kind::Text}},
    {"text_0_4k", "v TEXT", VX_TEXT(k), kLong, {Kind::Text}},
    {"blob_0", "v BLOB", "zeroblob(0)", kMany, {Kind::Blob}},
    {"blob_20", "v BLOB", "randomblob(20)", kMany, {Kind::Blob}},
    {"blob_255", "v BLOB", "randomblob(255)", kMany, {Kind::Blob}},
    {"blob_4k", "v BLOB", "randomblob(4096)", kLong, {Kind::Blob}},
    {"blob_0_4k", "v BLOB", "substr(randomblob(4096), 1, k)", kLong, {Kind::Blob}},
    {"date", "v DATE", VX_DAY, kMany, {Kind::Date}},
    {"time", "v TIME", VX_TIME, kMany, {Kind::Time}},
    {"stamp", "v DATETIME", VX_STAMP, kMany, {Kind::Stamp}},
    {"nulls", "a INTEGER, b BIGINT, c REAL, d VARCHAR(20), e TEXT, f BLOB, g DATE, h TIME, i DATETIME",
     "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL", kMany,
     {Kind::Int, Kind::Long, Kind::Real, Kind::Text, Kind::Text, Kind::Blob, Kind::Date, Kind::Time, Kind::Stamp}},
    {"half_nulls", "a INTEGER, b REAL, c VARCHAR(20), d TEXT, e BLOB, f DATE, g DATETIME",
     "iif(n % 2, n, NULL), iif(n % 2, n / 7.0, NULL), iif(n % 2, " VX_TEXT(12) ", NULL), iif(n % 2, " VX_TEXT(30)
     ", NULL), iif(n % 2, randomblob(16), NULL), iif(n % 2, " VX_DAY ", NULL), iif(n % 2, " VX_STAMP ", NULL)",
     kMany, {Kind::Int, Kind::Real, Kind::Text, Kind::Text, Kind::Blob, Kind::Date, Kind::Stamp}},
    {"every_kind",
     "id INTEGER PRIMARY KEY, big BIGINT, amount REAL, name VARCHAR(40), note TEXT, data BLOB, day DATE, at TIME,"
     " stamp DATETIME",
     "n, n * 4294967311, n / 7.0, " VX_TEXT(k % 41) ", " VX_TEXT(k) ", substr(randomblob(4096), 1, 4096 - k), " VX_DAY
     ", " VX_TIME ", " VX_STAMP,
     kLong,
     {Kind::Int, Kind::Long, Kind::Real, Kind::Text, Kind::Text, Kind::Blob, Kind::Date, Kind::Time, Kind::Stamp}},
};

std::string DatabasePath() { return BenchDatabasePath("sqlite_shapes.db"); }

std::string TableOf(const Shape& shape) { return std::string("shape_") + shape.name; }

// The tables are made once per build folder.
void EnsureDatabase() {
  static const bool done = [] {
    sqlite3* db = PlainOpen(DatabasePath());
    for (const Shape& shape : kShapes) {
      const std::string table = TableOf(shape);
      if (HasTable(db, table.c_str())) continue;
      PlainExec(db, "CREATE TABLE " + table + " (" + shape.columns + ")");
      PlainExec(db, "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
                        std::to_string(shape.rows) + ") INSERT INTO " + table + " SELECT " + shape.values +
                        " FROM (SELECT n, abs(random()) % 4097 AS k FROM seq)");
    }
    sqlite3_close(db);
    return true;
  }();
  (void)done;
}

std::string QueryOf(const Shape& shape) { return "SELECT * FROM " + TableOf(shape); }

// "yyyy-mm-dd" and "hh:nn:ss" by fixed positions.
int Digits(const char* text, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}
TDateTime PlainDate(const char* text) { return EncodeDate(Digits(text, 4), Digits(text + 5, 2), Digits(text + 8, 2)); }
TDateTime PlainTime(const char* text) {
  return (Digits(text, 2) * 3600 + Digits(text + 3, 2) * 60 + Digits(text + 6, 2)) / 86400.0;
}

const char* Text(sqlite3_stmt* statement, int column) {
  return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

// One value as a user's loop reads it: NULL as the kind's empty value.
double TypedValue(sqlite3_stmt* statement, int column, Kind kind) {
  switch (kind) {
    case Kind::Int: return sqlite3_column_int(statement, column);
    case Kind::Long: return static_cast<double>(sqlite3_column_int64(statement, column));
    case Kind::Real: return sqlite3_column_double(statement, column);
    case Kind::Text: {
      const char* text = Text(statement, column);
      if (!text) return 0;
      return static_cast<double>(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))).size());
    }
    case Kind::Blob: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      return static_cast<double>(TByteDynArray(bytes, bytes + length).size());
    }
    case Kind::Date: {
      const char* text = Text(statement, column);
      return text ? PlainDate(text) : 0;
    }
    case Kind::Time: {
      const char* text = Text(statement, column);
      return text ? PlainTime(text) : 0;
    }
    case Kind::Stamp: {
      const char* text = Text(statement, column);
      return text ? PlainTimestamp(text) : 0;
    }
  }
  return 0;
}

// The same through the library's getter of the kind.
double LibraryValue(IZResultSet& resultSet, int column, Kind kind) {
  switch (kind) {
    case Kind::Int: return resultSet.GetInt(column);
    case Kind::Long: return static_cast<double>(resultSet.GetLong(column));
    case Kind::Real: return resultSet.GetDouble(column);
    case Kind::Text: return static_cast<double>(resultSet.GetString(column).size());
    case Kind::Blob: return static_cast<double>(resultSet.GetBytes(column).size());
    case Kind::Date: return resultSet.GetDate(column);
    case Kind::Time: return resultSet.GetTime(column);
    case Kind::Stamp: return resultSet.GetTimestamp(column);
  }
  return 0;
}

void BM_Typed(benchmark::State& state, const Shape& shape) {
  EnsureDatabase();
  sqlite3* db = PlainOpen(DatabasePath());
  const std::string query = QueryOf(shape);
  const int count = static_cast<int>(shape.kinds.size());
  std::int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = PlainPrepare(db, query.c_str());
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int i = 0; i < count; ++i) sum += TypedValue(statement, i, shape.kinds[i]);
      ++rows;
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(rows);
}

void BM_Library(benchmark::State& state, const Shape& shape) {
  EnsureDatabase();
  RegisterSQLiteDriver();
  Ref<IZStatement> statement = DriverManager()->GetConnection("zdbc:sqlite-3:" + DatabasePath())->CreateStatement();
  const std::string query = QueryOf(shape);
  const int count = static_cast<int>(shape.kinds.size());
  std::int64_t rows = 0;
  for (auto _ : state) {
    Ref<IZResultSet> resultSet = statement->ExecuteQuery(query);
    double sum = 0;
    while (resultSet->Next()) {
      for (int i = 0; i < count; ++i) sum += LibraryValue(*resultSet, i + 1, shape.kinds[i]);
      ++rows;
    }
    resultSet->Close();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}

const std::pair<const char*, void (*)(benchmark::State&, const Shape&)> kShapeLoops[] = {
    {"BM_Typed/", BM_Typed}, {"BM_Library/", BM_Library}};
const bool kRegistered = RegisterEachCase(kShapes, kShapeLoops);

}  // namespace

BENCHMARK_MAIN();
