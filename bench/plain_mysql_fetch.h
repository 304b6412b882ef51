// The reference the MySQL fetch benchmarks measure against: a plain C loop
// over mysql_fetch_row that converts each value of (integer, text, real,
// timestamp) itself, as hand-written client code would, its numbers read by
// the C library or, like for like with the library, by std::from_chars.
#pragma once

#include <benchmark/benchmark.h>
#include <mariadb/mysql.h>

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/fetch_bench_support.h"

// A session opened as the MySQL driver opens its own: a connect timeout of
// 0, the client code page (when given) announced in the handshake and set
// with SET CHARACTER SET, the database named in the handshake and UPDATE
// counting the rows it matched. Null, with the library's message in error,
// when it cannot connect.
inline MYSQL* PlainMysqlConnect(const char* host, const std::string& user, const std::string& password,
                                const char* database, int port, const char* codePage, std::string& error) {
  MYSQL* mysql = mysql_init(nullptr);
  unsigned int timeout = 0;
  mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  if (codePage) mysql_options(mysql, MYSQL_SET_CHARSET_NAME, codePage);
  if (!mysql_real_connect(mysql, host, user.c_str(), password.c_str(), database, static_cast<unsigned int>(port),
                          nullptr, CLIENT_CONNECT_WITH_DB | CLIENT_FOUND_ROWS) ||
      (codePage && mysql_query(mysql, (std::string("SET CHARACTER SET ") + codePage).c_str()) != 0)) {
    error = mysql_error(mysql);
    mysql_close(mysql);
    return nullptr;
  }
  return mysql;
}

// How the loop reads a whole number and a double from their texts: as
// hand-written C does, or with std::from_chars as the library does.
struct PlainCNumbers {
  static double Whole(const char* text, unsigned long) { return std::atoi(text); }
  static double Real(const char* text, unsigned long) { return std::strtod(text, nullptr); }
};
struct FromCharsNumbers {
  static double Whole(const char* text, unsigned long length) {
    int value = 0;
    std::from_chars(text, text + length, value);
    return value;
  }
  static double Real(const char* text, unsigned long length) {
    double value = 0;
    std::from_chars(text, text + length, value);
    return value;
  }
};

// Runs query once per iteration on the connection and reads every value.
template <class Numbers = PlainCNumbers>
inline void PlainMysqlFetch(benchmark::State& state, MYSQL* mysql, const char* query) {
  std::int64_t rows = 0;
  for (auto _ : state) {
    if (mysql_query(mysql, query) != 0) throw std::runtime_error(mysql_error(mysql));
    MYSQL_RES* result = mysql_store_result(mysql);
    double sum = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
      const unsigned long* lengths = mysql_fetch_lengths(result);
      sum += Numbers::Whole(row[0], lengths[0]);
      sum += static_cast<double>(std::string(row[1], lengths[1]).size());
      sum += Numbers::Real(row[2], lengths[2]);
      sum += PlainTimestamp(row[3]);
      ++rows;
    }
    mysql_free_result(result);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}
