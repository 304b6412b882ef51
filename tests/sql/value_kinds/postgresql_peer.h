// The PostgreSQL peer of the round-trip oracle (path_runner.h): the
// throwaway server judged by psql, whichever driver the session under test
// uses. A Windows-1250 session (cp1250) holds text in that code page, a
// UTF-8 one as it is.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/text.h"
#include "tests/fixtures/postgresql/server.h"
#include "tests/sql/value_kinds/path_runner.h"

namespace value_kinds {

// Every column type of PostgreSQL a driver tells apart.
inline std::vector<Column> PostgreSQLColumns() {
  const Day first{1000, 1, 1}, last{9999, 12, 31};
  std::vector<Column> columns = {
      Integers("smallint", 16, false),
      Integers("integer", 32, false),
      Integers("bigint", 64, false),
      Decimals("numeric(38,10)", 38, 10, false),
      Decimals("numeric(18,4)", 18, 4, false),
      Decimals("numeric(15,2)", 15, 2, false),
      Decimals("numeric(10,2)", 10, 2, false),
      Decimals("numeric", 40, 12, false),
      Floats<float>("real"),
      Floats<double>("double precision"),
      Dates("date", first, last),
      Stamps("timestamp(0)", first, last, 0),
      Stamps("timestamp(3)", first, last, 3),
      Stamps("timestamp(6)", first, last, 6),
      Times("time(0)", 0),
      Times("time(3)", 3),
      Times("time(6)", 6),
      Texts("varchar(20)", 20),
      Texts("char(8)", 8, TextLength::kFixed),
      Texts("varchar", 300, TextLength::kLong),
      Texts("text", 60, TextLength::kLong),
      Bytes("bytea", 0),
  };
  // A numeric without a precision has no value beyond it.
  for (Column& column : columns)
    if (column.type == "numeric") column.outside.clear();
  return columns;
}

class PostgreSQLPeer : public Peer {
public:
  PostgreSQLPeer(TZConnection* connection, bool cp1250) : connection_(connection), cp1250_(cp1250) {}

  TZConnection* Connection() override { return connection_; }

  std::string Client(const std::string& script) override {
    return PostgreSQLServer::Get().Psql("SET client_encoding = 'UTF8'; " + script);
  }

  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    Client("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id int" +
           (keyed ? " PRIMARY KEY" : " NOT NULL") + ", v " + column.type + ", other int); ALTER TABLE " + table +
           " OWNER TO " + PostgreSQLServer::Get().user + ";");
  }

  std::vector<ClientRow> ClientRows(const std::string& table, const Column& column) override {
    std::vector<ClientRow> rows;
    for (ClientRow& row : SplitClientRows(Client("SELECT id || '|' || coalesce(" + Expression(column) +
                                                 ", 'NULL') || '|' || other FROM " + table + " ORDER BY id"),
                                          '|')) {
      if (row.id == "SET") continue;
      if ((column.kind == Kind::kSingle || column.kind == Kind::kDouble) && row.value != "NULL")
        row.value = Shortest(std::strtod(row.value.c_str(), nullptr));
      rows.push_back(row);
    }
    return rows;
  }

  std::string Printed(const Column& column, const std::optional<std::string>& value) const override {
    if (!value) return "NULL";
    switch (column.kind) {
      case Kind::kText: return Hex(*value);
      case Kind::kSingle: return Shortest(static_cast<double>(std::strtof(value->c_str(), nullptr)));
      default: return Peer::Printed(column, value);
    }
  }

  std::string Literal(const Column& column, const std::string& value) const override {
    if (column.kind == Kind::kBytes) return "'\\x" + Hex(value) + "'::bytea";
    return Peer::Literal(column, value);
  }

  std::string DefaultScript(const std::string& table, const Column& column, const std::string& value) const override {
    return "ALTER TABLE " + table + " ALTER COLUMN v SET DEFAULT " + Literal(column, value) + ";";
  }

  AnsiString ToSession(const std::string& utf8) const override { return cp1250_ ? Utf8ToAnsi(utf8) : utf8; }
  std::string FromSession(const AnsiString& text) const override { return cp1250_ ? AnsiToUtf8(text) : text; }

private:
  // v in the plain form of its kind, as text.
  static std::string Expression(const Column& column) {
    const std::string fraction = column.scale ? ".FF" + std::to_string(column.scale) : "";
    switch (column.kind) {
      case Kind::kText: return "upper(encode(convert_to(v::text, 'UTF8'), 'hex'))";
      case Kind::kBytes: return "upper(encode(v, 'hex'))";
      case Kind::kSingle: return "v::float8::text";
      case Kind::kDate: return "to_char(v, 'YYYY-MM-DD')";
      case Kind::kTime: return "to_char('2000-01-01'::date + v, 'HH24:MI:SS" + fraction + "')";
      case Kind::kStamp: return "to_char(v, 'YYYY-MM-DD HH24:MI:SS" + fraction + "')";
      default: return "v::text";
    }
  }

  TZConnection* connection_;
  bool cp1250_;
};

}  // namespace value_kinds
