// What the SQLite fetch benchmarks share: their database files in the build
// folder, opened by the plain loops as the driver opens its own.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <utility>

inline std::string BenchDatabasePath(const char* name) { return std::string(VX_BENCH_BINARY_DIR) + "/" + name; }

// Without the library's own lock, which every step and every value read
// would otherwise take and leave: the driver opens its files so.
inline sqlite3* PlainOpen(const std::string& path) {
  sqlite3* db = nullptr;
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, kFlags, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return db;
}

inline void PlainExec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

inline bool HasTable(sqlite3* db, const char* name) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = ?", -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return found;
}

// A prepared query or its error.
inline sqlite3_stmt* PlainPrepare(sqlite3* db, const char* query) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return statement;
}

// Registers each loop over each case as "<loop's prefix><case's name>", five
// timed rounds each.
template <class Case, std::size_t Cases, std::size_t Loops>
bool RegisterEachCase(const Case (&cases)[Cases],
                      const std::pair<const char*, void (*)(benchmark::State&, const Case&)> (&loops)[Loops]) {
  for (const Case& one : cases)
    for (const auto& [prefix, loop] : loops)
      benchmark::RegisterBenchmark((std::string(prefix) + one.name).c_str(), loop, one)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5)
          ->UseRealTime();
  return true;
}
