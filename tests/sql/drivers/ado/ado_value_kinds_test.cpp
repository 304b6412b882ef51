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
  return peer == ado_test::Peer::PostgreSQL ? PostgreSQLColumns() : SQLiteColumns();
}

// SQLite's ODBC driver hands a double over as a text of 15 digits, so a
// read shows no more of it, and no WHERE finds it by what was read; it
// writes a timestamp parameter as text to the millisecond, so no WHERE finds
// a moment kept with six digits of fraction either.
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
    const bool micros = column.kind == Kind::kStamp && column.scale > 3;
    return column.kind != Kind::kDouble && !micros && SQLitePeer::Comparable(column, value);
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
