// The ADO driver and its connection over the SQLite ODBC driver: the URL,
// opening on demand, what is logged under which category, transactions seen
// by the sqlite3 tool, read-only mode and catalogs, and failed connects.

#include <gtest/gtest.h>

#include "platform/rtl/format.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/drivers/ado/ado_connection.h"
#include "sql/drivers/ado/ado_driver.h"
#include "tests/sql/core/log_recorder.h"
#include "tests/sql/drivers/ado/ado_test_support.h"

namespace {

using namespace ado_test;
using Texts = std::vector<AnsiString>;

// Each test gets a database and a log of its own, so the whole-list comparisons of log messages
// below start from nothing. A connection made in a test body is a local, released before these
// members are destroyed.
class AdoDriver : public testing::Test {
protected:
  PeerDatabase db{Peer::SQLite};
  ScopedLog log;

  // The database part of the URL, as it is logged.
  AnsiString Database() const { return db.ConnectionString(); }

  // An empty URL stands for the fixture's own database. The driver is registered on each call,
  // before the manager is asked, since the manager finds a driver by its URL. The connection comes
  // back closed, which lets a test set its options before calling Open.
  Ref<IZAdoConnection> Make(const AnsiString& url = "") {
    RegisterAdoDriver();
    return Query<IZAdoConnection>(DriverManager()->GetConnection(url.empty() ? "zdbc:ado:" + Database() : url));
  }

  // The sqlite3 tool reads the file from outside the connection under test, so it counts committed
  // rows only. That is how the tests tell a row still inside a transaction from one that was kept.
  std::string Count() { return db.Oracle("SELECT count(*) FROM t"); }
};

TEST_F(AdoDriver, ConnectsClosedAndLogsTheOpenUnderConnect) {
  Ref<IZAdoConnection> connection = Make();
  ASSERT_TRUE(connection);
  EXPECT_TRUE(connection->IsClosed());
  // The state is asked of the wrapper and of the ADO object beneath it, because the two must agree
  // both before and after Open.
  EXPECT_EQ(connection->GetAdoConnection()->State(), adStateClosed);
  connection->Open();
  EXPECT_FALSE(connection->IsClosed());
  EXPECT_EQ(connection->GetAdoConnection()->State(), adStateOpen);
  EXPECT_EQ(connection->GetAdoConnection()->CursorLocation(), adUseClient);
  // Comparing the whole list also proves that Open logged a single connect message. The user is
  // empty because the URL carries none.
  EXPECT_EQ(log->Messages(lcConnect), Texts{Format("CONNECT TO \"%s\" AS USER \"\"", {Database()})});
  ASSERT_FALSE(log->Events.empty());
  EXPECT_EQ(log->Events[0].Protocol, "ado");
  connection->Open();  // an open connection is left as it is
  EXPECT_EQ(log->Messages(lcConnect).size(), 1u);

  connection->InternalExecuteStatement("CREATE TABLE t (id integer)");
  EXPECT_EQ(log->Messages(lcExecute), Texts{"CREATE TABLE t (id integer)"});
  connection->Close();
  EXPECT_TRUE(connection->IsClosed());
  // Closing is logged under the execute category, so the message follows the CREATE TABLE there
  // and the disconnect category stays empty.
  EXPECT_EQ(log->Messages(lcExecute).back(), Format("CLOSE CONNECTION TO \"%s\"", {Database()}));
  EXPECT_TRUE(log->Messages(lcDisconnect).empty());
  EXPECT_EQ(db.Oracle(".tables"), "t");
}

// With auto-commit off a transaction is always running: Open begins the first, and each Commit or
// Rollback ends one and begins the next. The list at the end records that chain in order.
TEST_F(AdoDriver, ReadCommittedTransactionsRollBackAndCommitOnAutoCommit) {
  Ref<IZAdoConnection> connection = Make();
  // The options are set before Open so that the first transaction already runs with them; the
  // read-only setting is taken up at opening only.
  connection->SetAutoCommit(false);
  connection->SetTransactIsolationLevel(tiReadCommitted);
  connection->SetReadOnly(false);
  connection->Open();
  EXPECT_EQ(connection->GetAdoConnection()->IsolationLevel(), adXactReadCommitted);
  connection->InternalExecuteStatement("CREATE TABLE t (id integer)");
  connection->Commit();
  connection->InternalExecuteStatement("INSERT INTO t VALUES (1)");
  connection->Rollback();
  // The answer "0", and not an error about a missing table, shows that the CREATE TABLE was
  // committed and only the insert of row 1 was undone.
  EXPECT_EQ(Count(), "0");
  connection->InternalExecuteStatement("INSERT INTO t VALUES (2)");
  connection->SetAutoCommit(false);  // no change: nothing happens
  // Turning auto-commit on commits the running transaction, which makes row 2 visible to the tool.
  // No new transaction follows, so the log ends with COMMIT.
  connection->SetAutoCommit(true);
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(log->Messages(lcExecute),
            (Texts{"BEGIN TRANSACTION", "CREATE TABLE t (id integer)", "COMMIT", "BEGIN TRANSACTION",
                   "INSERT INTO t VALUES (1)", "ROLLBACK", "BEGIN TRANSACTION", "INSERT INTO t VALUES (2)",
                   "COMMIT"}));
  // This runs after the log was compared, so it is absent from the list above. The count goes from
  // 1 to 2 with no Commit call, as auto-commit now keeps each statement by itself.
  connection->InternalExecuteStatement("INSERT INTO t VALUES (3)");
  EXPECT_EQ(Count(), "2");
}

// A level cannot be changed inside a running transaction, so the connection commits first and
// begins anew at the new level. Work done before the change is therefore kept and can no longer be
// rolled back.
TEST_F(AdoDriver, ChangingTheLevelCommitsTheRunningTransaction) {
  Ref<IZAdoConnection> connection = Make();
  connection->SetAutoCommit(false);
  connection->SetTransactIsolationLevel(tiSerializable);
  connection->Open();
  connection->InternalExecuteStatement("CREATE TABLE t (id integer)");
  connection->SetTransactIsolationLevel(tiReadCommitted);
  // The table was created in the serializable transaction. That the tool can count its rows at all
  // proves that the change of level committed it.
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(connection->GetAdoConnection()->IsolationLevel(), adXactReadCommitted);
  // Under tiNone auto-commit off is a transaction all the same, at the data
  // source's own level: a rollback undoes its work, auto-commit on keeps it.
  connection->SetTransactIsolationLevel(tiNone);
  // The switch to tiNone just before this committed a transaction that held no statement. It is
  // the BEGIN TRANSACTION directly followed by COMMIT in the list below.
  connection->InternalExecuteStatement("INSERT INTO t VALUES (1)");
  connection->Rollback();
  connection->InternalExecuteStatement("INSERT INTO t VALUES (2)");
  EXPECT_EQ(Count(), "0");
  connection->SetAutoCommit(true);
  // The ids are listed instead of counted: a count of 1 would look the same if row 1 had survived
  // and row 2 were lost.
  EXPECT_EQ(db.Oracle("SELECT group_concat(id) FROM t"), "2");
  EXPECT_EQ(log->Messages(lcExecute),
            (Texts{"BEGIN TRANSACTION", "CREATE TABLE t (id integer)", "COMMIT", "BEGIN TRANSACTION", "COMMIT",
                   "BEGIN TRANSACTION", "INSERT INTO t VALUES (1)", "ROLLBACK", "BEGIN TRANSACTION",
                   "INSERT INTO t VALUES (2)", "COMMIT"}));
}

TEST_F(AdoDriver, CommitInAutoCommitRaisesAndIsLoggedUnderExecute) {
  Ref<IZAdoConnection> connection = Make();
  connection->Open();
  EXPECT_EQ(ErrorOf([&] { connection->Commit(); }), "[25000] No transaction is active.");
  ASSERT_FALSE(log->Events.empty());
  // The failed commit is the last event logged. It carries the statement as its message and the
  // raised text, unchanged, as its error.
  const TZLoggingEvent& event = log->Events.back();
  EXPECT_EQ(event.Category, lcExecute);
  EXPECT_EQ(event.Message, "COMMIT");
  EXPECT_EQ(event.ErrorText, "[25000] No transaction is active.");
}

// Two settings with opposite timing: read-only is remembered and applied at the next Open, while a
// catalog set on a closed connection is dropped and must be set again once it is open.
TEST_F(AdoDriver, ReadOnlyWaitsForTheNextOpenAndCatalogsNeedAnOpenConnection) {
  Ref<IZAdoConnection> connection = Make();
  connection->SetCatalog("main");  // ignored while closed
  EXPECT_EQ(connection->GetCatalog(), "");
  EXPECT_TRUE(log->Events.empty());

  connection->Open();
  // Nothing was set beforehand, so this is the default: a connection opens in read mode unless
  // told otherwise.
  EXPECT_EQ(connection->GetAdoConnection()->Mode(), adModeRead);
  connection->SetReadOnly(false);
  EXPECT_EQ(connection->GetAdoConnection()->Mode(), adModeRead);
  connection->Close();
  connection->Open();
  EXPECT_EQ(connection->GetAdoConnection()->Mode(), adModeUnknown);

  connection->SetCatalog("main");
  EXPECT_EQ(log->Messages(lcExecute).back(), "SET CATALOG main");
}

// The cases fail at different points: the driver library is missing, the server turns the
// connection down, or the database file's folder does not exist. The plain TEST needs a suite name
// apart from the fixture's, as googletest does not let one suite mix TEST and TEST_F.
TEST(AdoDriverBadInput, FailedConnectsRaiseTheDriversTextAndStayClosed) {
  const struct {
    AnsiString url;
    const char* start;  // of the error text
    const char* inside;
  } cases[] = {
      {"zdbc:ado:DRIVER=/usr/lib/no/such/driver.so;Database=/tmp/x.db", "[01000] ", "/usr/lib/no/such/driver.so"},
      {Format("zdbc:ado:DRIVER=%s;Server=127.0.0.1;Port=1;Database=kalmir?UID=vx;PWD=vxpass", {kPostgreSQLDriver}),
       "[08001] ", "refused"},
      {Format("zdbc:ado:DRIVER=%s;Database=/no/such/folder/x.db", {kSqliteDriver}), "[HY000] ", "connect failed"},
  };
  RegisterAdoDriver();
  for (const auto& c : cases) {
    // A fresh log for each case keeps the count of events at one; a shared log would still hold
    // the failures of earlier cases.
    ScopedLog log;
    Ref<IZConnection> connection = DriverManager()->GetConnection(c.url);
    const AnsiString error = ErrorOf([&] { connection->Open(); });
    // Eight characters cover the bracketed SQLSTATE and the blank after it: "[", five characters,
    // "]" and " ". Each start in the table has to be exactly that long.
    EXPECT_EQ(error.substr(0, 8), c.start) << error;
    EXPECT_NE(error.find(c.inside), AnsiString::npos) << error;
    EXPECT_TRUE(connection->IsClosed());
    // A failed connect leaves one event, which carries the same text the caller sees. The
    // assertion guards the two reads of the first event.
    ASSERT_EQ(log->Events.size(), 1u) << c.url;
    EXPECT_EQ(log->Events[0].Category, lcConnect);
    EXPECT_EQ(log->Events[0].ErrorText, error);
  }
}

TEST(AdoDriverBadInput, OtherProtocolsAreNotTaken) {
  // The leading colons are needed: inside this namespace the bare name means the fixture class,
  // which hides the global function that returns the driver.
  EXPECT_FALSE(::AdoDriver()->AcceptsURL("zdbc:odbc:DSN=x"));
  EXPECT_TRUE(::AdoDriver()->AcceptsURL("zdbc:ado:DSN=x"));
  EXPECT_EQ(::AdoDriver()->GetSupportedProtocols(), TZStringDynArray{"ado"});
}

}  // namespace
