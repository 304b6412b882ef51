// The connection against the client double: login and its failures, the
// handles it keeps and frees, transactions with their isolation flags, and
// what the connection answers without the server.

#include <gtest/gtest.h>

#include <unistd.h>

#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/drivers/auto_commit_checks.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"

namespace {

using namespace oracle_test;
using OracleConnection = OracleTest;
using oci_probe::EventsStartingWith;
using oci_probe::LiveCount;
using oci_probe::Probe;

// The double's events from the n-th on.
std::vector<std::string> EventsFrom(std::size_t n) {
  // The start is capped at the number of events, so an n past the end gives an empty list instead
  // of an iterator out of range. Tests read the size before a step and pass it here afterwards:
  // with 12 events before and 15 after, the last three come back. The result is a copy, so later
  // events don't change it.
  const std::vector<std::string>& events = Probe().events;
  return {events.begin() + static_cast<std::ptrdiff_t>(std::min(n, events.size())), events.end()};
}

TEST_F(OracleConnection, TheUrlDatabaseIsTheConnectIdentifierWhateverHostAndPort) {
  // The working directory belongs to the whole process, so it is saved here and put back before
  // the checks. It has to be folder_ during the logins because the identifier ORCL is a relative
  // name, and its file is looked for there at the end.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  for (const char* url : {"zdbc:oracle://otherhost:1234/ORCL?UID=scott;PWD=tiger",
                          "zdbc:oracle-9i://dbhost/ORCL?UID=scott;PWD=tiger"}) {
    // A log for each pass, so that each URL is checked against exactly one connect message.
    ScopedLog log;
    Ref<IZConnection> connection = DriverManager()->GetConnection(url);
    EXPECT_FALSE(connection->IsClosed()) << url;
    EXPECT_EQ(log->Messages(lcConnect), std::vector<AnsiString>{"CONNECT TO \"ORCL\" AS USER \"scott\""});
  }
  std::filesystem::current_path(saved);
  // Two logins gave two equal attaches: otherhost, 1234 and dbhost appear in neither.
  EXPECT_EQ(EventsStartingWith("attach"), (std::vector<std::string>{"attach ORCL", "attach ORCL"}));
  EXPECT_EQ(EventsStartingWith("session begin"), (std::vector<std::string>{"session begin scott", "session begin scott"}));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "ORCL"));
}

TEST_F(OracleConnection, AWrongPasswordRaisesTheServerErrorAndFreesTheHandles) {
  // The log has to stand before the login, since the failed attempt itself is the event examined
  // below.
  ScopedLog log;
  try {
    Connect("wrong");
    ADD_FAILURE() << "logged in with a wrong password";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), 1017);
    EXPECT_EQ(e.Message(), "SQL Error: ORA-01017: invalid username/password; logon denied");
  }
  // The session handle, then the service context, error and server handles;
  // the environment goes with the half-made connection.
  EXPECT_EQ(EventsStartingWith("free"),
            (std::vector<std::string>{"free 9", "free 3", "free 2", "free 8", "free 1"}));
  // After a Close the environment would still count as one; here no connection object is left to
  // hold it.
  EXPECT_EQ(LiveCount(), 0);
  // An assertion that stops the test, because the lines after it index the first event.
  ASSERT_EQ(log->Events.size(), 1u);
  EXPECT_EQ(log->Events[0].Category, lcConnect);
  EXPECT_EQ(log->Events[0].ErrorCode, 1017);
  EXPECT_EQ(log->Events[0].Message, "CONNECT TO \"" + DatabasePath() + "\" AS USER \"scott\"");
}

TEST_F(OracleConnection, CloseEndsTheSessionAndReopeningReusesTheEnvironment) {
  Ref<IZOracleConnection> connection = Connect();
  OCIEnv* environment = connection->GetEnvironmentHandle();
  // A transaction is already running right after the login, which is why Close below begins with a
  // rollback.
  EXPECT_NE(connection->GetTransactionHandle(), nullptr);
  ScopedLog log;
  const std::size_t before = Probe().events.size();
  connection->Close();
  // The order matters as much as the calls: the transaction is ended and its handle freed while
  // the session still exists, the session ends before the server is detached, and only then do the
  // session, service context, server and error handles go.
  EXPECT_EQ(EventsFrom(before), (std::vector<std::string>{"OCITransRollback 0", "free 10", "session end", "detach",
                                                          "free 9", "free 3", "free 8", "free 2"}));
  EXPECT_EQ(LiveCount(), 1);  // the environment
  EXPECT_TRUE(connection->IsClosed());
  EXPECT_EQ(connection->GetContextHandle(), nullptr);
  EXPECT_EQ(connection->GetErrorHandle(), nullptr);
  EXPECT_EQ(log->Messages(lcDisconnect), std::vector<AnsiString>{"DISCONNECT FROM \"" + DatabasePath() + "\""});

  connection->Open();
  EXPECT_FALSE(connection->IsClosed());
  EXPECT_EQ(connection->GetEnvironmentHandle(), environment);
  // The equal handle alone could be a new environment at the old address; the count of one
  // initialisation rules that out.
  EXPECT_EQ(Probe().calls["OCIEnvInit"], 1);
  // Dropping the last reference to an open connection must free everything, the environment
  // included.
  connection = nullptr;
  EXPECT_EQ(LiveCount(), 0);
}

TEST_F(OracleConnection, IsolationTravelsOnlyInTheTransactionFlags) {
  ScopedLog log;
  Ref<IZOracleConnection> connection = Connect();
  // The login starts the first transaction with flags 0, the default level, so the first row of
  // the table below is already a change.
  EXPECT_EQ(EventsStartingWith("transstart"), std::vector<std::string>{"transstart 0"});
  // Each row must differ from the level before it, or nothing would be sent. The last row returns
  // to read committed, so that tiSerializable is again a change after the loop.
  const struct {
    TZTransactIsolationLevel level;
    const char* flags;
    const char* text;
    const char* runs;  // the level the double's transaction runs at
  } cases[] = {
      {tiRepeatableRead, "transstart 512", "SET TRANSACTION ISOLATION LEVEL READWRITE", "read write"},
      {tiSerializable, "transstart 1024", "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", "serializable"},
      {tiReadCommitted, "transstart 0", "SET TRANSACTION ISOLATION LEVEL DEFAULT", "read committed"},
  };
  for (const auto& c : cases) {
    log->Events.clear();
    const std::size_t before = Probe().events.size();
    connection->SetTransactIsolationLevel(c.level);
    // A level is applied by replacing the transaction: the old one is rolled back and its handle
    // freed, then a new one starts with the flags. For tiSerializable that is "transstart 1024",
    // which the double reports as "isolation serializable".
    EXPECT_EQ(EventsFrom(before),
              (std::vector<std::string>{"OCITransRollback 0", "free 10", c.flags, std::string("isolation ") + c.runs}))
        << c.text;
    // The SET TRANSACTION text shows up in the log although it is never executed as a statement.
    EXPECT_EQ(log->Messages(lcExecute), (std::vector<AnsiString>{"END TRANSACTION", c.text}));

    const std::size_t unchanged = Probe().events.size();
    connection->SetTransactIsolationLevel(c.level);
    EXPECT_EQ(Probe().events.size(), unchanged) << "the same level again sends nothing";
  }
  EXPECT_EQ(Probe().calls["OCIStmtExecute"], 0) << "no isolation text reaches the server";

  connection->Close();
  const std::size_t before = Probe().events.size();
  connection->SetTransactIsolationLevel(tiSerializable);
  EXPECT_EQ(Probe().events.size(), before) << "a closed connection only stores the level";
  connection->Open();
  // Starting the transaction is the last step of Open, and it picks up the level stored while the
  // connection was closed.
  EXPECT_EQ(EventsFrom(before).back(), "isolation serializable");
  EXPECT_EQ(EventsStartingWith("transstart").back(), "transstart 1024");
}

TEST_F(OracleConnection, AnIsolationChangeRollsBackPendingWork) {
  Outside("CREATE TABLE t (n NUMBER(9,0))");
  Ref<IZOracleConnection> connection = Connect();
  // With auto-commit on, the insert would be committed at once and there would be no pending work
  // to lose.
  connection->SetAutoCommit(false);
  ExecuteInSession(connection.get(), "INSERT INTO t VALUES (1)");
  connection->SetTransactIsolationLevel(tiSerializable);
  // This commits the transaction that replaced the first one. Had row 1 been carried over, the
  // count would be 1.
  connection->Commit();
  EXPECT_EQ(Outside("SELECT count(*) FROM t"), std::vector<std::string>{"0"});

  ExecuteInSession(connection.get(), "INSERT INTO t VALUES (2)");
  connection->Commit();
  EXPECT_EQ(Outside("SELECT n FROM t"), std::vector<std::string>{"2"});
}

TEST_F(OracleConnection, ReadUncommittedIsRefusedAtTheNextTransactionStart) {
  Outside("CREATE TABLE t (n NUMBER(9,0))");
  Ref<IZOracleConnection> connection = Connect();
  connection->SetAutoCommit(false);
  ExecuteInSession(connection.get(), "INSERT INTO t VALUES (1)");
  try {
    // The level is refused before the running transaction is touched, so row 1 can still be
    // committed below.
    connection->SetTransactIsolationLevel(tiReadUncommitted);
    ADD_FAILURE() << "read uncommitted accepted";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Transaction isolation level is not supported");
    EXPECT_EQ(e.ErrorCode(), -1);
  }
  // The running transaction goes on with its handle and its work.
  EXPECT_NE(connection->GetTransactionHandle(), nullptr);
  EXPECT_EQ(EventsStartingWith("free 10"), std::vector<std::string>{});
  connection->Commit();
  EXPECT_EQ(Outside("SELECT n FROM t"), std::vector<std::string>{"1"});

  // Inside Open the begun session is ended and every handle but the
  // environment freed before the error leaves.
  connection->Close();
  // The refused level stayed stored although the setter threw, so the transaction start inside
  // Open meets it again.
  EXPECT_THROW(connection->Open(), EZSQLException);
  EXPECT_TRUE(connection->IsClosed());
  EXPECT_EQ(LiveCount(), 1);
  // One end and one detach come from the Close above, the others from the failed Open.
  EXPECT_EQ(EventsStartingWith("session end").size(), 2u);
  EXPECT_EQ(EventsStartingWith("detach").size(), 2u);

  // The stored level must be replaced by an accepted one before the connection can open again.
  connection->SetTransactIsolationLevel(tiNone);
  connection->Open();
  EXPECT_FALSE(connection->IsClosed());
  connection = nullptr;
  EXPECT_EQ(LiveCount(), 0);
}

TEST_F(OracleConnection, AFailedStepOfCloseLeavesTheConnectionOpen) {
  Ref<IZOracleConnection> connection = Connect();
  // The error hits a step in the middle of Close, after the transaction has ended and before the
  // session has; the second Close below no longer meets it.
  oci_probe::Inject("OCISessionEnd", {OCI_ERROR, 3113, "ORA-03113: end-of-file on communication channel"});
  EXPECT_THROW(connection->Close(), EZSQLException);
  EXPECT_FALSE(connection->IsClosed());
  EXPECT_NE(connection->GetSessionHandle(), nullptr);
  // What was finished before the failure stays finished: the transaction handle is gone while the
  // session handle remains, and the next Close goes on from there.
  EXPECT_EQ(connection->GetTransactionHandle(), nullptr);

  connection->Close();
  EXPECT_TRUE(connection->IsClosed());
  EXPECT_EQ(LiveCount(), 1);
}

TEST_F(OracleConnection, CommitAndRollbackActOnlyOnAnOpenConnection) {
  ScopedLog log;
  Ref<IZOracleConnection> connection = Connect();
  // Needed because Commit and Rollback are refused in auto-commit.
  connection->SetAutoCommit(false);
  connection->Commit();
  connection->Rollback();
  EXPECT_EQ(EventsStartingWith("OCITrans"), (std::vector<std::string>{"OCITransCommit 0", "OCITransRollback 0"}));
  EXPECT_EQ(log->Messages(lcExecute),
            (std::vector<AnsiString>{"SET TRANSACTION ISOLATION LEVEL DEFAULT", "COMMIT", "ROLLBACK"}));
  // Ending a transaction keeps its handle for the next one, so no free has been recorded by now.
  OCITrans* transaction = connection->GetTransactionHandle();
  EXPECT_NE(transaction, nullptr);
  EXPECT_EQ(EventsStartingWith("free").size(), 0u);

  connection->Close();
  // Counted after Close, which does a rollback of its own.
  const int commits = Probe().calls["OCITransCommit"];
  const int rollbacks = Probe().calls["OCITransRollback"];
  EXPECT_NO_THROW(connection->Commit());
  EXPECT_NO_THROW(connection->Rollback());
  EXPECT_EQ(Probe().calls["OCITransCommit"], commits);
  EXPECT_EQ(Probe().calls["OCITransRollback"], rollbacks);
}

// In auto-commit each statement commits its own work: a commit or rollback
// of the user's would end nothing, so it is refused by name, and the rows
// the statements wrote stay.
TEST_F(OracleConnection, CommitAndRollbackInAutoCommitAreRefusedByName) {
  Outside("CREATE TABLE t (n NUMBER(9,0))");
  Ref<IZOracleConnection> connection = Connect();
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (1)");
  // Counted after the insert, whose own commit must not be mistaken for one made by the refused
  // calls. The log starts here for the same reason.
  const int commits = Probe().calls["OCITransCommit"];
  const int rollbacks = Probe().calls["OCITransRollback"];
  ScopedLog log;
  ExpectCommitAndRollbackRefusedInAutoCommit(connection);
  EXPECT_EQ(Probe().calls["OCITransCommit"], commits);
  EXPECT_EQ(Probe().calls["OCITransRollback"], rollbacks);
  EXPECT_TRUE(log->Messages(lcExecute).empty());
  EXPECT_EQ(Outside("SELECT n FROM t"), std::vector<std::string>{"1"});
}

TEST_F(OracleConnection, CatalogAndSequenceTextsStayOnTheClient) {
  Ref<IZOracleConnection> connection = Connect();
  const int calls = Probe().calls.size();
  connection->SetCatalog("SALES");
  EXPECT_EQ(connection->GetCatalog(), "SALES");
  Ref<IZSequence> sequence = connection->CreateSequence("ORDERS_SEQ", 10);
  // The block size of 10 appears in neither text; the sequence only reports it through
  // GetBlockSize.
  EXPECT_EQ(sequence->GetCurrentValueSQL(), "SELECT ORDERS_SEQ.CURRVAL FROM DUAL");
  EXPECT_EQ(sequence->GetNextValueSQL(), "SELECT ORDERS_SEQ.NEXTVAL FROM DUAL");
  EXPECT_EQ(sequence->GetBlockSize(), 10);
  EXPECT_EQ(static_cast<int>(Probe().calls.size()), calls);
  EXPECT_NE(connection->GetMetadata(), nullptr);
}

}  // namespace
