// A peer whose tables live in a SQLite file: SQLite itself, and the test
// doubles of the client libraries that stand for servers that cannot run
// here, which keep their tables in such a file. The sqlite3 tool writes and
// reads the file apart from the driver under test.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/sql/value_kinds/path_runner.h"
#include "tests/support/shell_runner.h"

namespace value_kinds {

class SQLiteFilePeer : public Peer {
public:
  SQLiteFilePeer(TZConnection* connection, std::string file) : connection_(connection), file_(std::move(file)) {}

  TZConnection* Connection() override { return connection_; }

  // The tool's whole output; a tool that fails fails the test.
  std::string Client(const std::string& script) override {
    const std::string scriptFile = file_ + ".sql";
    std::ofstream(scriptFile, std::ios::binary) << script << "\n";
    auto [status, output] = RunShell("sqlite3 -batch '" + file_ + "' < '" + scriptFile + "' 2>&1");
    if (status != 0) ADD_FAILURE() << "sqlite3 failed (" << status << "): " << output;
    std::remove(scriptFile.c_str());
    return output;
  }

  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    Client("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id INTEGER" +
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

  AnsiString ToSession(const std::string& utf8) const override { return utf8; }
  std::string FromSession(const AnsiString& text) const override { return text; }

protected:
  // The tool's expression that prints v whole. The tool prints a double in
  // at most 15 digits: its exact parts instead.
  virtual std::string Expression(const Column& column) const {
    switch (column.kind) {
      case Kind::kText: case Kind::kBytes: return "hex(v)";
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
  std::string file_;
};

}  // namespace value_kinds
