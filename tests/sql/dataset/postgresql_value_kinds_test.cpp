// Every column type of PostgreSQL through every path (value_kinds/path_runner.h),
// on the program's own session (cp1250) and on a UTF-8 one, judged by psql.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/rtl/text.h"
#include "tests/fixtures/postgresql/server.h"
#include "tests/sql/dataset/postgresql_session.h"
#include "tests/sql/value_kinds/path_runner.h"

namespace {

using namespace value_kinds;

// On the program's own session every type; on a UTF-8 session, where only
// texts differ, the texts.
std::vector<Column> Columns(bool cp1250) {
  const Day first{1000, 1, 1}, last{9999, 12, 31};
  std::vector<Column> columns = {
      Integers("smallint", 16, false),
      Integers("integer", 32, false),
      Integers("bigint", 64, false),
      Decimals("numeric(38,10)", 38, 10, false),
      Decimals("numeric(18,4)", 18, 4, false),
      Decimals("numeric(10,2)", 10, 2, false),
      Decimals("numeric", 40, 12, false),
      Floats<float>("real"),
      Floats<double>("double precision"),
      Dates("date", first, last),
      Stamps("timestamp(0)", first, last, 0),
      Stamps("timestamp(3)", first, last, 3),
      Stamps("timestamp(6)", first, last, 6),
      Times("time(0)", 0),
      Times("time(6)", 6),
      Texts("varchar(20)", 20),
      Texts("char(8)", 8, TextLength::kFixed),
      Texts("varchar", 300, TextLength::kLong),
      Texts("text", 60, TextLength::kLong),
      Bytes("bytea", 0),
  };
  // A numeric without a precision has no value beyond it.
  columns[6].outside.clear();
  std::vector<Column> chosen;
  for (Column& column : columns) {
    if (column.kind != Kind::kText && !cp1250) continue;
    // The server refuses by name to send a text its client encoding has no
    // character for, and the whole result with it: such a value is no
    // value of a Windows-1250 session.
    if (cp1250 && column.kind == Kind::kText)
      std::erase_if(column.values,
                    [](const Value& v) { return v.text && AnsiToUtf8(Utf8ToAnsi(*v.text)) != *v.text; });
    chosen.push_back(std::move(column));
  }
  return chosen;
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

class PostgreSQLValueKindsTest : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override { UsePostgreSQLServer(connection, GetParam() ? "cp1250" : "UTF8"); }
  void TearDown() override { connection->Free(); }

  TZConnection* connection = new TZConnection(nullptr);
};

TEST_P(PostgreSQLValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  PostgreSQLPeer peer(connection, GetParam());
  PathRunner runner(peer);
  int number = 0;
  const std::string prefix = GetParam() ? "vk_w" : "vk_u";
  for (const Column& column : Columns(GetParam())) runner.Run(prefix + std::to_string(number++), column);
  std::string drop;
  for (int n = 0; n < number; ++n) drop += "DROP TABLE " + prefix + std::to_string(n) + ", " + prefix + std::to_string(n) + "_k; ";
  peer.Client(drop);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PostgreSQLValueKindsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Cp1250" : "Utf8"; });

}  // namespace
