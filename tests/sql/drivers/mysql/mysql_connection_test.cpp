// The MySQL connection against the throwaway server: what connecting sends
// (checked in the server's general log), connect failures, session settings,
// transactions, ping and escaping.

#include <gtest/gtest.h>
#include <mariadb/mysql.h>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/drivers/mysql/mysql_test_support.h"

namespace {

using namespace mysql_test;

// The driver logs this same text for a successful and a failed connect; only the error code tells
// them apart.
constexpr char kConnectText[] = "CONNECT TO \"kalmir\" AS USER \"vx\"";

// A loopback port nothing listens on.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is zero, which asks the system to pick a free one.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Only after the bind does the socket have a real port; this reads it back in network byte
  // order, hence the conversion on return.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // The socket was bound but did not listen, and closing it gives the port up, so a connect to it
  // is refused.
  close(fd);
  return ntohs(address.sin_port);
}

TEST(MySQLConnection, ConnectsWithCodepageAndCompressionAndSendsNothingElse) {
  // The log has to exist before connecting, or the connect event would be missed.
  ScopedLog log;
  // The blanks around the value must be trimmed: the statement checked below says cp1250 without
  // them.
  Ref<IZMySQLConnection> connection = Connect({"Codepage= cp1250 ", "compress=yes"});
  ASSERT_TRUE(connection);
  EXPECT_FALSE(connection->IsClosed());
  // Read before Close, which sets the connection's handle to null.
  const unsigned long threadId = connection->GetPlainDriver()->GetThreadId(connection->GetConnectionHandle());
  // The column index counts from zero: the answer holds the variable's name and then its value.
  EXPECT_EQ(QueryValue(connection.get(), "SHOW SESSION STATUS LIKE 'Compression'", 1), "ON");
  EXPECT_EQ(QueryValue(connection.get(), "SELECT @@character_set_client"), "cp1250");
  connection->Close();
  EXPECT_TRUE(connection->IsClosed());
  EXPECT_EQ(connection->GetConnectionHandle(), nullptr);

  // The server may log the session's end a moment later; all else is there.
  std::vector<AnsiString> sent = GeneralLog(threadId);
  // Dropping the optional last entry makes the comparison below independent of when the server
  // writes it.
  if (!sent.empty() && sent.back() == "Quit ") sent.pop_back();
  // The order of the two SET statements matters: SET CHARACTER SET also changes the character set
  // of results, so utf8mb4 for results has to be set after it. The last two entries are the
  // queries of this test.
  EXPECT_EQ(sent, (std::vector<AnsiString>{"Connect vx@127.0.0.1 on kalmir using TCP/IP",
                                           "Query SET CHARACTER SET cp1250",
                                           "Query SET character_set_results = utf8mb4",
                                           "Query SHOW SESSION STATUS LIKE 'Compression'",
                                           "Query SELECT @@character_set_client"}));

  EXPECT_EQ(log->Messages(lcConnect), (std::vector<AnsiString>{kConnectText}));
  // The test's own queries are missing here, although the server saw them: the helper's queries do
  // not show up among the driver's execute messages.
  EXPECT_EQ(log->Messages(lcExecute),
            (std::vector<AnsiString>{"SET CHARACTER SET cp1250", "SET character_set_results = utf8mb4"}));
  EXPECT_EQ(log->Messages(lcDisconnect), (std::vector<AnsiString>{"DISCONNECT FROM \"kalmir\""}));
  // The protocol in an event is the one named in the URL.
  EXPECT_EQ(log->Events[0].Protocol, "mysql-4.1");
}

TEST(MySQLConnection, ADatabaseWithCzechLettersConnectsInTheClientCodePage) {
  const MariaDbServer& server = MariaDbServer::Get();
  server.Client(AnsiToUtf8("CREATE DATABASE IF NOT EXISTS `zálohy` CHARACTER SET utf8mb4"));
  // The URL holds the name in the client's code page, unlike the CREATE DATABASE text above, which
  // is converted to UTF-8 first. The connection has to find the same database from the unconverted
  // form.
  const AnsiString url = "zdbc:mysql-4.1://127.0.0.1:" + std::to_string(server.port) + "/zálohy?UID=" +
                         server.user + ";PWD=" + server.password;
  Ref<IZMySQLConnection> connection = Connect({"Codepage=cp1250"}, url);
  ASSERT_TRUE(connection);
  // The library's own rows come in UTF-8; the driver's result sets convert them.
  EXPECT_EQ(QueryValue(connection.get(), "SELECT DATABASE()"), AnsiToUtf8("zálohy"));
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT DATABASE()");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "zálohy");
  connection->Close();
}

TEST(MySQLConnection, CompressionIsOnlyForTrueValues) {
  // "1" counts as true, as does "yes" in the first test, while "no" and an empty value leave
  // compression off. The server's status is asked, so the test sees what was really agreed for the
  // session.
  for (const char* value : {"1", "no", ""}) {
    // The temporary string lives until the whole expression ends, so the pointer is valid during
    // the call to Connect.
    Ref<IZMySQLConnection> connection = Connect({(AnsiString("compress=") + value).c_str()});
    EXPECT_EQ(QueryValue(connection.get(), "SHOW SESSION STATUS LIKE 'Compression'", 1),
              AnsiString(value) == "1" ? "ON" : "OFF")
        << value;
  }
}

TEST(MySQLConnection, AWrongPasswordRaisesTheServersErrorAndLogsIt) {
  ScopedLog log;
  try {
    Connect({}, Url("mysql-4.1", "wrong"));
    ADD_FAILURE() << "connected with a wrong password";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), 1045);
    // Only the beginning is compared, because the host part that follows depends on how the server
    // sees the client.
    EXPECT_TRUE(e.Message().starts_with("SQL Error: Access denied for user 'vx'@")) << e.Message();
  }
  // A failed connect leaves exactly one event, with no execute or disconnect after it. The check
  // is an ASSERT because the next lines index the list.
  ASSERT_EQ(log->Events.size(), 1u);
  EXPECT_EQ(log->Events[0].Category, lcConnect);
  EXPECT_EQ(log->Events[0].Message, kConnectText);
  EXPECT_EQ(log->Events[0].ErrorCode, 1045);
}

TEST(MySQLConnection, AClosedPortRaisesTheClientsError) {
  try {
    Connect({}, Url("mysql-4.1", "vxpass", ClosedPort()));
    ADD_FAILURE() << "connected to a closed port";
  } catch (const EZSQLException& e) {
    // The client library has two codes for a failed connection, 2002 and 2003, and either will do.
    // The server can't have sent them, as it was not reached.
    EXPECT_TRUE(e.ErrorCode() == 2002 || e.ErrorCode() == 2003) << e.ErrorCode();
    EXPECT_TRUE(e.Message().starts_with("SQL Error: ")) << e.Message();
  }
}

TEST(MySQLConnection, ClientFlagsAndNamedOptionsComeFromProperties) {
  // The table holds a single row with id 1. Each later "SET id = 1" thus matches one row and
  // changes none, so the count is 1 for matched rows and 0 for changed rows.
  QueryRows(Connect().get(), "CREATE OR REPLACE TABLE kalmir.flags (id INT PRIMARY KEY)");
  QueryRows(Connect().get(), "INSERT INTO kalmir.flags VALUES (1)");

  // Matched rows count by default (a posted row that kept its values is
  // still one row); switched off, only changed rows count.
  Ref<IZMySQLConnection> plain = Connect({"CLIENT_FOUND_ROWS=false"});
  Ref<IZMySQLPlainDriver> driver = plain->GetPlainDriver();
  QueryRows(plain.get(), "UPDATE kalmir.flags SET id = 1");
  EXPECT_EQ(driver->GetAffectedRows(plain->GetConnectionHandle()), 0);
  Ref<IZMySQLConnection> byDefault = Connect();
  QueryRows(byDefault.get(), "UPDATE kalmir.flags SET id = 1");
  EXPECT_EQ(driver->GetAffectedRows(byDefault->GetConnectionHandle()), 1);
  // Without the multi-statement flag the server takes the text after the semicolon as a syntax
  // error, and ExecQuery returns a non-zero value.
  EXPECT_NE(driver->ExecQuery(plain->GetConnectionHandle(), "SELECT 1; SELECT 2"), 0);

  Ref<IZMySQLConnection> flagged =
      Connect({"CLIENT_FOUND_ROWS=true", "CLIENT_MULTI_STATEMENTS=Y", "MYSQL_INIT_COMMAND=SET @vx_init = 42"});
  MYSQL* handle = flagged->GetConnectionHandle();
  QueryRows(flagged.get(), "UPDATE kalmir.flags SET id = 1");
  EXPECT_EQ(driver->GetAffectedRows(handle), 1);
  // The user variable exists only if the init command ran in this very session while connecting.
  EXPECT_EQ(QueryValue(flagged.get(), "SELECT @vx_init"), "42");
  EXPECT_EQ(driver->ExecQuery(handle, "DO 1; DO 2"), 0);
  // Each statement has its own result, and all of them have to be fetched before the connection
  // can take another command. NextResult returns 0 as long as there is one more.
  while (driver->NextResult(handle) == 0) {
  }
}

// The connect timeout the client library holds for the connection, read with
// the library's own getter (which the driver does not bind).
unsigned int ConnectTimeout(IZMySQLConnection* connection) {
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so the getter
  // belongs to the copy that made the connection. Otherwise the result is null.
  void* library = dlopen("libmariadb.so.3", RTLD_NOW | RTLD_NOLOAD);
  auto getOption = reinterpret_cast<decltype(&mysql_get_optionv)>(dlsym(library, "mysql_get_optionv"));
  // Zero is also what the getter reports when no timeout was set, as the last two cases of the
  // test below expect.
  unsigned int seconds = 0;
  if (getOption) getOption(connection->GetConnectionHandle(), MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
  // A successful dlopen adds a reference even with RTLD_NOLOAD, and this gives it back. The
  // library stays loaded for its other users.
  if (library) dlclose(library);
  return seconds;
}

TEST(MySQLConnection, ConnectTimeoutsAreGivenToTheLibraryAsNumbers) {
  // The blank before 50 is trimmed, a negative timeout is not passed on and leaves the library's
  // 0, and an unrelated property leaves it too.
  const struct {
    const char* property;
    unsigned int seconds;
  } cases[] = {
      // Each connects to the test server: limits a busy machine cannot reach.
      {"MYSQL_OPT_CONNECT_TIMEOUT= 50", 50},
      {"timeout=70", 70},
      {"timeout=-1", 0},
      {"codepage=cp1250", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ConnectTimeout(Connect({c.property}).get()), c.seconds) << c.property;
  // A named option overrides "timeout", as it is set after it.
  EXPECT_EQ(ConnectTimeout(Connect({"MYSQL_OPT_CONNECT_TIMEOUT=30", "timeout=90"}).get()), 30u);
  // A value that is no number stops the connect with an exception; it is not skipped.
  EXPECT_THROW(Connect({"MYSQL_OPT_CONNECT_TIMEOUT=soon"}), EConvertError);
}

TEST(MySQLConnection, ServerAndClientVersionsArePacked) {
  Ref<IZMySQLConnection> connection = Connect();
  // "10.11.19-MariaDB-..." packs as 10011019.
  TStringList parts;
  // Splitting at both "." and "-" separates the patch number from the suffix, so parts 0 to 2 are
  // plain numbers. At least three parts are needed for the indexing below.
  SplitToStringList(&parts, Trim(MariaDbServer::Get().Client("SELECT VERSION()")), ".-");
  ASSERT_GE(parts.Count(), 3);
  const int expected = std::stoi(parts[0]) * 1000000 + std::stoi(parts[1]) * 1000 + std::stoi(parts[2]);
  EXPECT_EQ(connection->GetServerVersion(), expected);
  // The client version is packed the same way, so this asks for 3.0.0 or later.
  EXPECT_GE(connection->GetClientVersion(), 3000000);

  connection->Close();
  // The version belongs to a session, so after Close the question raises an exception.
  EXPECT_THROW(connection->GetServerVersion(), EZSQLException);
}

TEST(MySQLConnection, IsolationLevelsSendTheirStatements) {
  ScopedLog log;
  Ref<IZMySQLConnection> connection = Connect();
  // tiNone is already the level of a new connection, so this sends nothing; the first comparison
  // in the loop would show an extra statement.
  connection->SetTransactIsolationLevel(tiNone);
  // The order of the cases matters, as a statement is sent only when the level changes. tiNone
  // sends READ UNCOMMITTED; tiReadUncommitted then sends the same text again, because the level
  // differs from tiNone; the last case repeats the level, and its null statement means that
  // nothing may be sent.
  const struct {
    TZTransactIsolationLevel level;
    const char* statement;
    const char* session;
  } cases[] = {
      {tiSerializable, "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE", "SERIALIZABLE"},
      {tiReadCommitted, "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED", "READ-COMMITTED"},
      {tiRepeatableRead, "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ", "REPEATABLE-READ"},
      {tiNone, "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", "READ-UNCOMMITTED"},
      {tiReadUncommitted, "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", "READ-UNCOMMITTED"},
      {tiReadUncommitted, nullptr, "READ-UNCOMMITTED"},
  };
  std::vector<AnsiString> expected;
  for (const auto& c : cases) {
    connection->SetTransactIsolationLevel(c.level);
    if (c.statement) expected.push_back(c.statement);
    // The list grows with each case and is compared as a whole, so a statement sent at the wrong
    // moment fails too.
    EXPECT_EQ(log->Messages(lcExecute), expected);
    EXPECT_EQ(QueryValue(connection.get(), "SELECT @@tx_isolation"), c.session);
  }
}

TEST(MySQLConnection, CommitAndRollbackActWheneverAutoCommitIsOff) {
  const MariaDbServer& server = MariaDbServer::Get();
  // InnoDB is named because a rollback needs an engine with transactions.
  server.Client("CREATE OR REPLACE TABLE kalmir.tx (id INT) ENGINE=InnoDB");
  ScopedLog log;
  Ref<IZMySQLConnection> connection = Connect();

  // Auto-commit on: nothing to commit or roll back, nothing sent.
  connection->Commit();
  connection->Rollback();
  EXPECT_TRUE(log->Messages(lcExecute).empty());

  // The default isolation level (tiNone) does not stop a rollback.
  connection->SetAutoCommit(false);
  QueryRows(connection.get(), "INSERT INTO kalmir.tx VALUES (1)");
  connection->Rollback();
  // Switching auto-commit on commits an open transaction, so the count would be 1 had the rollback
  // not taken effect.
  connection->SetAutoCommit(true);
  EXPECT_EQ(Trim(server.Client("SELECT COUNT(*) FROM kalmir.tx")), "0");

  connection->SetAutoCommit(false);
  QueryRows(connection.get(), "INSERT INTO kalmir.tx VALUES (2)");
  connection->Commit();
  // Another session does the counting and sees committed rows only: row 2 is there, row 1 was
  // rolled back.
  EXPECT_EQ(Trim(server.Client("SELECT COUNT(*) FROM kalmir.tx")), "1");
  EXPECT_EQ(log->Messages(lcExecute),
            (std::vector<AnsiString>{"Native SetAutoCommit Falsecall", "Native Rollback call",
                                     "Native SetAutoCommit Truecall", "Native SetAutoCommit Falsecall",
                                     "Native Commit call"}));
}

TEST(MySQLConnection, ReopeningRestoresStoredSessionSettings) {
  Ref<IZMySQLConnection> connection = Connect();
  connection->Close();
  // There is no session to send these to, so both settings are just stored. Open has to apply
  // them, and the server's own variables show that it did.
  connection->SetAutoCommit(false);
  connection->SetTransactIsolationLevel(tiSerializable);
  connection->Open();
  EXPECT_FALSE(connection->IsClosed());
  EXPECT_EQ(QueryValue(connection.get(), "SELECT @@autocommit"), "0");
  EXPECT_EQ(QueryValue(connection.get(), "SELECT @@tx_isolation"), "SERIALIZABLE");
}

TEST(MySQLConnection, PingAnswersUntilTheSessionIsKilled) {
  const MariaDbServer& server = MariaDbServer::Get();
  Ref<IZMySQLConnection> connection = Connect();
  EXPECT_EQ(connection->PingServer(), 0);
  const unsigned long threadId = connection->GetPlainDriver()->GetThreadId(connection->GetConnectionHandle());
  // Another session ends this one, so the connection object still holds its handle and learns of
  // the loss only by asking.
  server.Client("KILL " + std::to_string(threadId));
  EXPECT_NE(connection->PingServer(), 0);
  connection->Close();
  // With no handle left the answer is -1, not an error from the library.
  EXPECT_EQ(connection->PingServer(), -1);
}

TEST(MySQLConnection, EscapesWithAndWithoutASession) {
  Ref<IZMySQLConnection> connection = Connect({"codepage=cp1250"});
  const AnsiString value = "O'Neil\\";
  EXPECT_EQ(connection->EscapeString(value), "O\\'Neil\\\\");
  // The length is given because the text contains a zero byte, at which a plain literal would end.
  // The zero byte, the quote and the newline each become two characters: a backslash and a sign
  // for the character.
  EXPECT_EQ(connection->EscapeString(AnsiString("a\0\"\n", 4)), "a\\0\\\"\\n");
  EXPECT_EQ(connection->EscapeString(""), "");
  connection->Close();
  // Without a session the result must be the same, so text can be escaped before opening.
  EXPECT_EQ(connection->EscapeString(value), "O\\'Neil\\\\");
}

TEST(MySQLMetadata, AnswersCapabilitiesAndCachesTheTypeCatalogue) {
  Ref<IZMySQLConnection> connection = Connect();
  Ref<IZDatabaseMetadata> metadata = connection->GetMetadata();
  ASSERT_TRUE(metadata);
  // The metadata leads back to the very connection object that it came from.
  EXPECT_EQ(metadata->GetConnection(), Ref<IZConnection>(connection));
  EXPECT_EQ(metadata->GetDatabaseProductName(), "MySQL");
  EXPECT_EQ(metadata->GetUserName(), "vx");
  EXPECT_TRUE(metadata->SupportsUnionAll());
  EXPECT_TRUE(metadata->SupportsOrderByUnrelated());
  EXPECT_EQ(metadata->GetDefaultTransactionIsolation(), tiNone);
  EXPECT_TRUE(metadata->GetSQLKeywords().starts_with("AUTO_INCREMENT,BINARY,BLOB,"));

  Ref<IZResultSet> types = metadata->GetTypeInfo();
  std::vector<AnsiString> names;
  while (types->Next()) {
    names.push_back(types->GetStringByName("TYPE_NAME"));
    if (names.back() == "VARCHAR") {
      EXPECT_EQ(types->GetIntByName("DATA_TYPE"), stString);
      EXPECT_EQ(types->GetIntByName("PRECISION"), 255);
      EXPECT_EQ(types->GetStringByName("LITERAL_PREFIX"), "'");
      EXPECT_FALSE(types->GetBooleanByName("AUTO_INCREMENT"));
      EXPECT_EQ(types->GetIntByName("NUM_PREC_RADIX"), 10);
    }
    if (names.back() == "INTEGER") {
      EXPECT_TRUE(types->GetBooleanByName("AUTO_INCREMENT"));
      EXPECT_TRUE(types->IsNullByName("LITERAL_PREFIX"));
    }
    if (names.back() == "DATE") {
      EXPECT_TRUE(types->IsNullByName("PRECISION"));
    }
  }
  // Checked first and with ASSERT, as front and back are undefined for an empty vector.
  ASSERT_EQ(names.size(), 33u);
  EXPECT_EQ(names.front(), "BIT");
  EXPECT_EQ(names.back(), "TIMESTAMP");

  // The second answer is a copy of the cached one, not the builder's again.
  Ref<IZResultSet> again = metadata->GetTypeInfo();
  // The copy has to have its own cursor: the first result set stands after its last row, and a
  // shared cursor would make the count below 0 instead of 33.
  EXPECT_NE(again, types);
  int rows = 0;
  while (again->Next()) ++rows;
  EXPECT_EQ(rows, 33);
}

TEST(MySQLConnection, CatalogIsKeptButNeverSent) {
  Ref<IZMySQLConnection> connection = Connect();
  // The name is stored in the connection object alone; the session stays in the database of the
  // URL.
  connection->SetCatalog("other");
  EXPECT_EQ(connection->GetCatalog(), "other");
  EXPECT_EQ(QueryValue(connection.get(), "SELECT DATABASE()"), "kalmir");
}

}  // namespace
