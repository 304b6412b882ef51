// The SQLite peer of the round-trip oracle (path_runner.h): a database file
// judged by the sqlite3 tool, whichever driver the session under test uses.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/text.h"
#include "tests/sql/value_kinds/path_runner.h"

namespace value_kinds {

// Every column type SQLite's drivers tell apart.
inline std::vector<Column> SQLiteColumns() {
  const Day first{1000, 1, 1}, last{9999, 12, 31};
  std::vector<Column> columns = {
      Integers("SMALLINT", 16, false),
      // The library keeps an INTEGER in 64 bits (an INT reads as a 32-bit
      // field; see the driver's own tests).
      Integers("INTEGER", 64, false),
      Integers("BIGINT", 64, false),
      Floats<float>("FLOAT"),
      Floats<double>("DOUBLE"),
      Floats<double>("REAL"),
      Dates("DATE", first, last),
      Stamps("DATETIME", first, last, 3),
      Stamps("TIMESTAMP", first, last, 6),
      Times("TIME", 3),
      Texts("VARCHAR(20)", 20),
      Texts("CHAR(8)", 8),
      Texts("TEXT", 60, TextLength::kLong),
      Bytes("BLOB", 0),
  };
  // The library keeps a text whole whatever length its type declares.
  for (Column& column : columns) {
    if (column.kind != Kind::kText) continue;
    column.outside.clear();
    column.values.insert(column.values.end() - 1, {"longer than declared", std::string(70, 'z')});
  }
  return columns;
}

class SQLitePeer : public Peer {
public:
  // tool runs a script by the sqlite3 tool on the session's file; a
  // Windows-1250 session (cp1250) holds text in that code page, another the
  // bytes it is given.
  SQLitePeer(TZConnection* connection, std::function<std::string(const std::string&)> tool, bool cp1250 = false)
      : connection_(connection), tool_(std::move(tool)), cp1250_(cp1250) {}

  TZConnection* Connection() override { return connection_; }

  std::string Client(const std::string& script) override { return tool_(script); }

  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    Client("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id " + KeyType() +
           (keyed ? " PRIMARY KEY" : " NOT NULL") + ", v " + column.type + ", other INTEGER);");
  }

  std::vector<ClientRow> ClientRows(const std::string& table, const Column& column) override {
    std::vector<ClientRow> rows = SplitClientRows(Client("SELECT id, CASE WHEN v IS NULL THEN 'NULL' ELSE " +
                                                         Expression(column) + " END, other FROM " + table +
                                                         " ORDER BY id;"),
                                                  '|');
    for (ClientRow& row : rows)
      if (row.value != "NULL") row.value = Form(column, row.value);
    return rows;
  }

  std::string Printed(const Column& column, const std::optional<std::string>& value) const override {
    if (!value) return "NULL";
    switch (column.kind) {
      case Kind::kText: return Hex(*value);
      case Kind::kSingle: return Shortest(std::strtod(value->c_str(), nullptr));
      default: return Peer::Printed(column, value);
    }
  }

  // Numbers as numbers, so that the column's affinity keeps them as such.
  std::string Literal(const Column& column, const std::string& value) const override {
    const bool number = column.kind == Kind::kInteger || column.kind == Kind::kSingle || column.kind == Kind::kDouble;
    return number ? value : Peer::Literal(column, value);
  }

  // SQLite has no type for a moment: "00:00:00" and "00:00:00.000" are one
  // time to its date functions and to every reader, so a fraction compares
  // without its trailing zeros.
  std::string Normal(const Column& column, const std::string& printed) const override {
    if ((column.kind != Kind::kTime && column.kind != Kind::kStamp) || printed.find('.') == std::string::npos)
      return printed;
    std::string text = printed;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }

  // SQLite changes no default in place: the table is made anew with it.
  std::string DefaultScript(const std::string& table, const Column& column, const std::string& value) const override {
    return "BEGIN; CREATE TABLE " + table + "_new (id " + KeyType() + " PRIMARY KEY, v " + column.type + " DEFAULT " + Literal(column, value) +
           ", other INTEGER); INSERT INTO " + table + "_new SELECT id, v, other FROM " + table + "; DROP TABLE " + table +
           "; ALTER TABLE " + table + "_new RENAME TO " + table + "; COMMIT;";
  }

  AnsiString ToSession(const std::string& utf8) const override { return cp1250_ ? Utf8ToAnsi(utf8) : utf8; }
  std::string FromSession(const AnsiString& text) const override { return cp1250_ ? AnsiToUtf8(text) : text; }

protected:
  // The type of the id column.
  virtual std::string KeyType() const { return "INTEGER"; }

  // The tool's expression that prints v whole. The tool prints a double in
  // at most 15 digits: its exact parts instead. hex() prints a text and a
  // BLOB of the same bytes alike, so a value of the other storage class
  // shows its class.
  virtual std::string Expression(const Column& column) const {
    switch (column.kind) {
      case Kind::kText: return "CASE typeof(v) WHEN 'text' THEN hex(v) ELSE typeof(v) || ' ' || hex(v) END";
      case Kind::kBytes: return "CASE typeof(v) WHEN 'blob' THEN hex(v) ELSE typeof(v) || ' ' || hex(v) END";
      case Kind::kSingle: case Kind::kDouble: return "ieee754(v)";
      default: return "v";
    }
  }
  // The value as printed by Expression, in the form Printed gives.
  virtual std::string Form(const Column& column, const std::string& printed) const {
    return column.kind == Kind::kSingle || column.kind == Kind::kDouble ? FromParts(printed) : printed;
  }

private:
  // "ieee754(m,e)", m times two to the e, in its shortest text.
  static std::string FromParts(const std::string& parts) {
    long long mantissa = 0;
    int exponent = 0;
    std::sscanf(parts.c_str(), "ieee754(%lld,%d)", &mantissa, &exponent);
    return Shortest(std::ldexp(static_cast<double>(mantissa), exponent));
  }

  TZConnection* connection_;
  std::function<std::string(const std::string&)> tool_;
  bool cp1250_;
};

}  // namespace value_kinds
