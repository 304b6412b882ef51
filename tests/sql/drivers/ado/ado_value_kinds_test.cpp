// Every column type of both ODBC data sources through every path of the ADO
// driver (value_kinds/path_runner.h), judged by each source's own tool: psql
// for PostgreSQL, sqlite3 for SQLite. The session holds text in Windows-1250;
// text beyond it reads whole as wide text, or is refused by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/ado/ado_test_support.h"
#include "tests/sql/value_kinds/postgresql_peer.h"
#include "tests/sql/value_kinds/sqlite_peer.h"

namespace {

using namespace value_kinds;
using ado_test::PeerDatabase;

std::vector<Column> Columns(ado_test::Peer peer) {
  const Day first{1000, 1, 1}, last{9999, 12, 31};
  if (peer == ado_test::Peer::PostgreSQL) {
    std::vector<Column> columns = {
        Integers("smallint", 16, false),
        Integers("integer", 32, false),
        Integers("bigint", 64, false),
        Decimals("numeric(38,10)", 38, 10, false),
        Decimals("numeric(18,4)", 18, 4, false),
        Decimals("numeric(15,2)", 15, 2, false),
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
        Texts("text", 60, TextLength::kLong),
        Bytes("bytea", 0),
    };
    // A numeric without a precision has no value beyond it.
    for (Column& column : columns)
      if (column.type == "numeric") column.outside.clear();
    return columns;
  }
  std::vector<Column> columns = {
      Integers("SMALLINT", 16, false),
      Integers("INTEGER", 32, false),
      Integers("BIGINT", 64, false),
      Floats<double>("DOUBLE"),
      Dates("DATE", first, last),
      Stamps("TIMESTAMP", first, last, 3),
      Times("TIME", 3),
      Texts("VARCHAR(20)", 20),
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

// SQLite's ODBC driver hands a double over as a text of 15 digits, so a
// read shows no more of it, and no WHERE finds it by what was read.
class OdbcSQLitePeer : public SQLitePeer {
public:
  using SQLitePeer::SQLitePeer;

  std::string Sent(const Column& column, const std::string& value) const override {
    if (column.kind != Kind::kDouble) return value;
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", std::strtod(value.c_str(), nullptr));
    return text;
  }

  bool Comparable(const Column& column, const std::string& value) const override {
    return column.kind != Kind::kDouble && SQLitePeer::Comparable(column, value);
  }
};

class AdoValueKindsTest : public testing::TestWithParam<ado_test::Peer> {
protected:
  void SetUp() override {
    RegisterAdoDriver();
    connection->SetProtocol("ado");
    connection->SetDatabase(db.ConnectionString());
    connection->SetUser(db.User());
    connection->SetPassword(db.Password());
  }
  void TearDown() override { connection->Free(); }

  PeerDatabase db{GetParam()};
  TZConnection* connection = new TZConnection(nullptr);
};

TEST_P(AdoValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  std::unique_ptr<Peer> peer;
  if (GetParam() == ado_test::Peer::PostgreSQL)
    peer = std::make_unique<PostgreSQLPeer>(connection, true);
  else
    peer = std::make_unique<OdbcSQLitePeer>(connection, [this](const std::string& script) { return db.Oracle(script); },
                                        true);
  PathRunner runner(*peer);
  int number = 0;
  for (const Column& column : Columns(GetParam())) {
    // Tables of the shared server carry the test's prefix and go when it ends.
    const std::string name = "vk" + std::to_string(number++);
    db.Table(name + "_k");
    runner.Run(db.Table(name), column);
  }
}

INSTANTIATE_TEST_SUITE_P(Peers, AdoValueKindsTest, testing::Values(ado_test::Peer::SQLite, ado_test::Peer::PostgreSQL),
                         ado_test::PeerName);

}  // namespace
