// The PostgreSQL peer of the round-trip oracle (path_runner.h): the
// throwaway server judged by psql, whichever driver the session under test
// uses. A Windows-1250 session (cp1250) holds text in that code page, a
// UTF-8 one as it is.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/text.h"
#include "tests/fixtures/postgresql/server.h"
#include "tests/support/client_session.h"
#include "tests/sql/value_kinds/path_runner.h"

namespace value_kinds {

// A date or time stamp column's values with the server's two infinities,
// which no serial date holds (PostgreSQLPeer::Holds).
inline Column AddInfinities(Column column) {
  column.values.insert(column.values.end() - 1, {{"infinity", "infinity"}, {"minus infinity", "-infinity"}});
  return column;
}

// Types of PostgreSQL's own, each in the plain form the driver reads: a
// Boolean as the flag's member (Y or N), money as a decimal of cents,
// intervals in the 'postgres' style, JSON as the server prints it.
inline std::vector<Column> PostgreSQLOwnTypes() {
  const std::string longJson = "[\"" + std::string(300, 'j') + "\"]";
  const std::vector<Value> json = {
      {"object", "{\"a\": 1, \"bb\": [true, false, null, \"x\"]}"},
      {"Czech", Utf8(u8"{\"jméno\": \"Příliš žluťoučký kůň\"}")},
      {"escapes", "[\"quote \\\" backslash \\\\ newline \\n tab \\t\", \"\\u0001\"]"},
      {"big numbers", "[123456789012345678901234567890.123456789012345678901234567890, "
                      "-0.000000000000000000000000000001, 18446744073709551617]"},
      {"beyond Windows-1250", Utf8(u8"{\"ω\": \"данные\"}")},
      {"empty object", "{}"},
      {"longer than 255", longJson},
  };
  return {
      Make("boolean", Kind::kText, 0, {{"true", "Y"}, {"false", "N"}}, {{"no Boolean", "maybe"}}),
      Make("money", Kind::kExact, 2,
           {{"thousand", "1000.00"}, {"millions", "1234567.89"}, {"minus thousand", "-1000.00"},
            {"cent", "0.01"}, {"minus cent", "-0.01"}, {"zero", "0.00"},
            {"max", "92233720368547758.07"}, {"min", "-92233720368547758.08"}},
           {{"max + cent", "92233720368547758.08"}}),
      Make("uuid", Kind::kText, 0,
           {{"zero", "00000000-0000-0000-0000-000000000000"}, {"all ones", "ffffffff-ffff-ffff-ffff-ffffffffffff"},
            {"sample", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"}},
           {{"no uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1"}}),
      Make("json", Kind::kText, 0, json, {{"no JSON", "{a: 1}"}}),
      Make("jsonb", Kind::kText, 0, json, {{"no JSON", "{a: 1}"}}),
      Make("interval", Kind::kText, 0,
           {{"every part", "1 year 2 mons 3 days 04:05:06.789012"},
            {"negative", "-1 years -2 mons -3 days -04:05:06.000001"},
            {"mixed signs", "1 mon -1 days +00:00:00.000001"},
            {"zero", "00:00:00"},
            {"178000000 years", "178000000 years"},
            {"most months", "178956970 years 7 mons"},
            {"fewest months", "-178956970 years -8 mons"},
            {"longest", "-178956970 years -8 mons -2147483647 days -596523:14:07.999999"}},
           {{"beyond the months", "178956970 years 8 mons"}}),
  };
}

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
  for (Column& column : columns)
    if (column.kind == Kind::kDate || column.kind == Kind::kStamp) column = AddInfinities(std::move(column));
  columns.push_back(AddInfinities(Stamps("timestamptz(6)", first, last, 6)));
  for (Column& column : PostgreSQLOwnTypes()) columns.push_back(std::move(column));
  return columns;
}

class PostgreSQLPeer : public Peer {
public:
  PostgreSQLPeer(TZConnection* connection, bool cp1250) : connection_(connection), cp1250_(cp1250) {}

  TZConnection* Connection() override { return connection_; }

  // A script runs whole or not at all, as psql runs a command line, by one
  // psql kept for the session's scripts.
  std::string Client(const std::string& script) override {
    std::string output = psql_.Run("BEGIN;\nSET client_encoding = 'UTF8'; " + script + ";\nCOMMIT;");
    // Without the lines of the transaction's begin and its end (COMMIT, or
    // ROLLBACK after an error).
    output.erase(0, output.find('\n') + 1);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    const std::size_t last = output.rfind('\n');
    output.erase(last == std::string::npos ? 0 : last);
    return output;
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

  // A flag's text, as every getter of text spells it.
  std::string Sent(const Column& column, const std::string& value) const override {
    if (column.type == "boolean") return value == "Y" ? "True" : "False";
    return Peer::Sent(column, value);
  }

  std::string DefaultScript(const std::string& table, const Column& column, const std::string& value) const override {
    return "ALTER TABLE " + table + " ALTER COLUMN v SET DEFAULT " + Literal(column, value) + ";";
  }

  // No serial date holds an infinity, and a money field keeps a double,
  // which holds the largest amounts' cents no more: a read must refuse
  // either by name, never show another value.
  bool Holds(const Column& column, const std::string& value) const override {
    if (column.type == "money") return CentsKept(value);
    return !Infinite(column, value) && Peer::Holds(column, value);
  }
  bool MustRefuse(const Column& column, const std::string& value) const override {
    return Infinite(column, value) || (column.type == "money" && !CentsKept(value));
  }

  AnsiString ToSession(const std::string& utf8) const override { return cp1250_ ? Utf8ToAnsi(utf8) : utf8; }
  std::string FromSession(const AnsiString& text) const override { return cp1250_ ? AnsiToUtf8(text) : text; }

private:
  static bool CentsKept(const std::string& value) {
    char cents[64];
    std::snprintf(cents, sizeof cents, "%.2f", std::strtod(value.c_str(), nullptr));
    return value == cents;
  }

  static bool Infinite(const Column& column, const std::string& value) {
    return (column.kind == Kind::kDate || column.kind == Kind::kStamp) && (value == "infinity" || value == "-infinity");
  }

  // v in the plain form of its kind, as text.
  static std::string Expression(const Column& column) {
    const std::string fraction = column.scale ? ".FF" + std::to_string(column.scale) : "";
    if (column.type == "boolean") return "upper(encode(convert_to(CASE v WHEN true THEN 'Y' WHEN false THEN 'N' END, 'UTF8'), 'hex'))";
    if (column.type == "money") return "v::numeric::text";
    if (column.kind == Kind::kDate || column.kind == Kind::kStamp)
      return "CASE WHEN isfinite(v) THEN " + Moment(column, fraction) + " ELSE v::text END";
    switch (column.kind) {
      case Kind::kText: return "upper(encode(convert_to(v::text, 'UTF8'), 'hex'))";
      case Kind::kBytes: return "upper(encode(v, 'hex'))";
      case Kind::kSingle: return "v::float8::text";
      case Kind::kTime: return "to_char('2000-01-01'::date + v, 'HH24:MI:SS" + fraction + "')";
      default: return "v::text";
    }
  }

  static std::string Moment(const Column& column, const std::string& fraction) {
    return column.kind == Kind::kDate ? "to_char(v, 'YYYY-MM-DD')" : "to_char(v, 'YYYY-MM-DD HH24:MI:SS" + fraction + "')";
  }

  TZConnection* connection_;
  bool cp1250_;
  ClientSession psql_{PostgreSQLServer::Get().PsqlCommand(), "", [](const std::string& text) { return "\\echo " + text; }};
};

}  // namespace value_kinds
