// The SQLite driver and connection on real files, checked with the sqlite3
// tool: opening, transactions under the isolation levels, logging, and the
// errors of files that cannot serve as databases.

#include "tests/sql/drivers/auto_commit_checks.h"
#include "tests/sql/drivers/sqlite/sqlite_test_support.h"

#include <fstream>

#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"

namespace sqlite_test {
namespace {

using SQLiteConnection = SQLiteTest;

// The driver writes and the sqlite3 tool reads the same file, so a value the tool sees has really
// left the connection. The 42 shows up without any Commit call, as the connection is in
// auto-commit.
TEST_F(SQLiteConnection, ConnectReturnsAnOpenConnectionOnTheFile) {
  Ref<IZSQLiteConnection> connection = Connect();
  ASSERT_TRUE(connection);
  EXPECT_FALSE(connection->IsClosed());
  EXPECT_NE(connection->GetConnectionHandle(), nullptr);
  EXPECT_EQ(connection->GetPlainDriver()->GetProtocol(), "sqlite-3");
  EXPECT_EQ(connection->GetTransactIsolationLevel(), tiNone);

  connection->CreateStatement()->ExecuteUpdate("CREATE TABLE t (a INTEGER)");
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (42)");
  EXPECT_EQ(Tool("SELECT a FROM t;"), "42");

  connection->SetCatalog("main");
  EXPECT_EQ(connection->GetCatalog(), "main");
  // Close drops the handle but not the ability to work. The DELETE below returns 1, which shows
  // both that the file was opened again and that the row had survived in it.
  connection->Close();
  EXPECT_TRUE(connection->IsClosed());
  EXPECT_EQ(connection->GetConnectionHandle(), nullptr);
  // A statement reopens the file.
  EXPECT_EQ(connection->CreateStatement()->ExecuteUpdate("DELETE FROM t"), 1);
  EXPECT_FALSE(connection->IsClosed());
}

TEST_F(SQLiteConnection, PlainSqliteTakesVersion3AndOld28IsRefused) {
  // The driver is registered here because the test asks DriverManager directly instead of going
  // through Connect.
  RegisterSQLiteDriver();
  Ref<IZSQLiteConnection> plainUrl = Query<IZSQLiteConnection>(DriverManager()->GetConnection(Url("sqlite")));
  EXPECT_EQ(plainUrl->GetPlainDriver()->GetProtocol(), "sqlite-3");
  try {
    // The refusal comes out of GetConnection itself, with the loader's text and no "SQL Error:"
    // prefix.
    DriverManager()->GetConnection(Url("sqlite-2.8"));
    FAIL() << "a 2.8 library was loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "None of the dynamic libraries can be found: libsqlite.so.0, libsqlite.so");
  }
}

// The tool reads the file after each step, so it sees committed work alone: 0 rows after the
// rollback of 1, then 2 after its commit, then 2 and 3 once the change of level has committed the
// 3.
TEST_F(SQLiteConnection, RollbackWithoutAutoCommitLeavesNothing) {
  Tool("CREATE TABLE t (a INTEGER);");
  Ref<IZSQLiteConnection> connection = Connect();
  ScopedLog log;
  // In auto-commit nothing is left to end: refused by name, nothing sent.
  ExpectCommitAndRollbackRefusedInAutoCommit(connection);
  EXPECT_TRUE(log->Messages(lcExecute).empty()) << "auto-commit sends no transaction commands";

  connection->SetTransactIsolationLevel(tiReadCommitted);
  connection->SetAutoCommit(false);
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (1)");
  connection->Rollback();
  EXPECT_EQ(Tool("SELECT count(*) FROM t;"), "0");

  // No call starts a transaction after the Rollback. The connection carries on in manual mode, and
  // this insert waits for the Commit below.
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (2)");
  connection->Commit();
  EXPECT_EQ(Tool("SELECT a FROM t;"), "2");

  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (3)");
  // Cleared so that the comparison below sees just the commands the change of level sends.
  log->Events.clear();
  // A change of level keeps the pending work, as the other servers' drivers do.
  connection->SetTransactIsolationLevel(tiSerializable);
  EXPECT_EQ(log->Messages(lcExecute), (std::vector<AnsiString>{"COMMIT TRANSACTION", "BEGIN TRANSACTION"}));
  EXPECT_EQ(Tool("SELECT a FROM t;"), "2\n3");
  // The BEGIN logged above has left a transaction open, so the connection is taken back to tiNone
  // and auto-commit before it is closed.
  connection->SetTransactIsolationLevel(tiNone);
  connection->SetAutoCommit(true);
  connection->Close();
}

// The lists are compared whole, so one more statement sent on opening would fail the test. The log
// must exist before Connect to catch the opening events. The user is named on connecting but not
// on disconnecting.
TEST_F(SQLiteConnection, OpenAndCloseAreLogged) {
  ScopedLog log;
  Ref<IZSQLiteConnection> connection = Connect({"username=ann"});
  connection->Close();
  const AnsiString quoted = "\"" + DatabasePath() + "\"";
  EXPECT_EQ(log->Messages(lcConnect), (std::vector<AnsiString>{"CONNECT TO " + quoted + " AS USER \"ann\""}));
  EXPECT_EQ(log->Messages(lcExecute), (std::vector<AnsiString>{"PRAGMA show_datatypes = ON"}));
  EXPECT_EQ(log->Messages(lcDisconnect), (std::vector<AnsiString>{"DISCONNECT FROM " + quoted}));
}

// The key call answers 0 where the library has none, so asking for encryption does not stop the
// connection from opening.
TEST_F(SQLiteConnection, AnEncryptedConnectionProceedsWithoutAKeyCall) {
  Ref<IZSQLiteConnection> connection = Connect({"encrypted=yes", "password=secret"});
  EXPECT_FALSE(connection->IsClosed());
}

TEST_F(SQLiteConnection, AFileInAMissingFolderIsNoConnection) {
  RegisterSQLiteDriver();
  ScopedLog log;
  const AnsiString url = "zdbc:sqlite-3:" + (folder_.path() / "missing" / "x.db").string();
  try {
    DriverManager()->GetConnection(url);
    FAIL() << "connected";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "SQL Error: unable to open database file");
    // The connection reports 1 here, not 14, the code under which the binding's own table lists
    // this text.
    EXPECT_EQ(e.ErrorCode(), 1);
  }
  ASSERT_EQ(log->Events.size(), 1u);
  EXPECT_EQ(log->Events[0].Category, lcConnect);
  EXPECT_EQ(log->Events[0].ErrorCode, 1);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "missing"));
}

TEST_F(SQLiteConnection, AFileThatIsNoDatabaseGivesTheLibrarysCode26AndText) {
  // The stream is a temporary, closed at the end of this statement, so the text is in the file
  // before the connection opens it.
  std::ofstream(DatabasePath().c_str()) << "This is plain text, long enough to be no database header at all.\n";
  // Stands outside the try block: opening succeeds on such a file, and the error appears with the
  // first query that reads it.
  Ref<IZSQLiteConnection> connection = Connect();
  try {
    connection->CreateStatement()->ExecuteQuery("SELECT * FROM sqlite_master");
    FAIL() << "read a text file as a database";
  } catch (const EZSQLException& e) {
    // This is the library's wording. The binding's own table has a longer text for the same code
    // 26.
    EXPECT_EQ(e.Message(), "SQL Error: file is not a database");
    EXPECT_EQ(e.ErrorCode(), 26);
  }
}

}  // namespace
}  // namespace sqlite_test
