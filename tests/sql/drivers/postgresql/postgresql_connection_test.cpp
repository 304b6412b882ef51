// The connection against the throwaway server: what Open sends (the server
// log is the oracle), failures to connect, the server version, notices, the
// error check, type names, sequences and a session lost under it.

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/postgresql/postgresql_encodings.h"
#include "sql/drivers/postgresql/postgresql_types.h"
#include "tests/sql/drivers/postgresql/postgresql_test_support.h"

namespace {

using namespace pg_test;
using Lines = std::vector<std::string>;

// Opens connections to a real server and compares what they send, log and raise with exact lists
// and texts. These session rules are what a plain Open sends, in this order, and the tests put
// other statements before or after them with Concat. Make gives a closed connection, for tests
// that set something before Open or watch the opening itself, while Connect gives an open one. Two
// records serve as witnesses: the server's log for statements sent, and ScopedLog for the driver's
// own events. psql acts as a second, independent session.
const Lines kSessionRules = {"SELECT version()",
                             "SET DateStyle = 'ISO, YMD'",
                             "SET TimeZone = 'UTC'",
                             "SET extra_float_digits = 3",
                             "SET lc_monetary = 'C'",
                             "SET IntervalStyle = 'postgres'",
                             "SET standard_conforming_strings = on",
                             "SET bytea_output = 'escape'"};

// The first list is taken by value and extended, so the shared rules are never changed by a test.
Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PostgreSQLConnection, ProtocolsPickTheirGenerationAndOpenSendsTheSessionRules) {
  // The bare name "postgresql" stands for the 8.x binding; 7.x has to be asked for by name.
  const struct {
    const char* protocol;
    const char* plain;
  } cases[] = {{"postgresql", "postgresql-8"}, {"postgresql-8", "postgresql-8"}, {"postgresql-7", "postgresql-7"}};
  for (const auto& c : cases) {
    // A new log for each pass, so that the messages compared below belong to this protocol alone.
    ScopedLog log;
    Ref<IZPostgreSQLConnection> connection = Make({}, Url(c.protocol));
    EXPECT_TRUE(connection->IsClosed()) << c.protocol;
    connection->Open();
    EXPECT_FALSE(connection->IsClosed());
    EXPECT_EQ(connection->GetPlainDriver()->GetProtocol(), c.plain);
    // The whole list is compared, so a statement added, left out or moved in Open fails here.
    EXPECT_EQ(Logged(connection.get()), kSessionRules) << c.protocol;
    EXPECT_EQ(log->Messages(lcConnect), (std::vector<AnsiString>{"CONNECT TO \"kalmir\" AS USER \"vx\""}));
    ASSERT_FALSE(log->Events.empty());
    // Events carry the binding's name and not the one in the URL: "postgresql" is logged as
    // "postgresql-8".
    EXPECT_EQ(log->Events[0].Protocol, c.plain);
    connection->Close();
    EXPECT_EQ(log->Messages(lcDisconnect), (std::vector<AnsiString>{"DISCONNECT FROM \"kalmir\""}));
  }
}

TEST(PostgreSQLConnection, OpenSetsTheEncodingFirstAndStartsTheBlockLast) {
  // With beginreq=false the block's isolation statement is sent without a BEGIN before it; the
  // second connection, with the default, sends both.
  Ref<IZPostgreSQLConnection> connection = Make({"codepage=WIN1250", "beginreq=false"});
  connection->SetTransactIsolationLevel(tiReadCommitted);
  connection->Open();
  EXPECT_EQ(Logged(connection.get()),
            Concat(Concat({"SET CLIENT_ENCODING TO 'WIN1250'"}, kSessionRules),
                   {"SET TRANSACTION ISOLATION LEVEL READ COMMITTED"}));
  EXPECT_EQ(QueryValue(connection.get(), "SHOW client_encoding"), "WIN1250");
  EXPECT_EQ(QueryValue(connection.get(), "SHOW standard_conforming_strings"), "on");

  Ref<IZPostgreSQLConnection> serializable = Make();
  // The level is set while the connection is closed, so its statements become part of Open and
  // follow the session rules.
  serializable->SetTransactIsolationLevel(tiSerializable);
  serializable->Open();
  EXPECT_EQ(Logged(serializable.get()), Concat(kSessionRules, {"BEGIN", "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"}));
}

TEST(PostgreSQLConnection, CzechTextAndBackslashesReachTheServerAsWritten) {
  Ref<IZPostgreSQLConnection> connection = Connect({"codepage=WIN1250"});
  // The table is kept between runs and belongs to psql's role, hence the grant, and the delete
  // before the insert.
  Psql("CREATE TABLE IF NOT EXISTS texts (id int, t text); GRANT ALL ON texts TO vx");
  // The value mixes accented letters, a backslash and quotes, so it changes if the conversion or
  // either kind of escaping goes wrong.
  const AnsiString value = "Příliš žluťoučký kůň \\ 'úpěl'";
  QueryRows(connection.get(), "DELETE FROM texts WHERE id = 1");
  // The literal is built for WIN1250, the same encoding the session was opened with; the two have
  // to agree, or the server would read the bytes as other letters.
  QueryRows(connection.get(), "INSERT INTO texts VALUES (1, " + QuoteTextLiteral(csWIN1250, value) + ")");
  EXPECT_EQ(QueryValue(connection.get(), "SELECT t FROM texts WHERE id = 1"), value);
  // psql reads the same text in UTF-8.
  EXPECT_EQ(Psql("SELECT t FROM texts WHERE id = 1"), reinterpret_cast<const char*>(u8"Příliš žluťoučký kůň \\ 'úpěl'"));
}

TEST(PostgreSQLConnection, ServerVersionMatchesPsql) {
  Ref<IZPostgreSQLConnection> connection = Make();
  // Asking opens the connection.
  const int version = connection->GetServerVersion();
  EXPECT_FALSE(connection->IsClosed());
  const std::string text = Psql("SHOW server_version");  // "15.4 (Debian 15.4-1)"
  // stoi stops at the first character that is not a digit, so "15.4 (Debian ..." gives 15, and the
  // rest after the point gives 4.
  const int major = std::stoi(text);
  const int minor = std::stoi(text.substr(text.find('.') + 1));
  // For 15.4 this is 15 * 1000000 + 4 * 1000 = 15004000. The last three digits hold the
  // sub-version, 0 here.
  EXPECT_EQ(version, major * 1000000 + minor * 1000) << text;
  EXPECT_EQ(connection->GetServerMajorVersion(), major);
  EXPECT_EQ(connection->GetServerMinorVersion(), minor);
  EXPECT_EQ(connection->GetServerSubVersion(), 0);
}

TEST(PostgreSQLConnection, FailedConnectsRaiseAndStayClosed) {
  // The first case reaches the server and is turned away; the other two go to port 1, where the
  // connection is refused, once for each binding.
  const struct {
    AnsiString url;
    const char* text;
  } cases[] = {
      {Url("postgresql", "wrong"), "password authentication failed for user \"vx\""},
      {Url("postgresql", "vxpass", 1), "Connection refused"},
      {Url("postgresql-7", "vxpass", 1), "Connection refused"},
  };
  for (const auto& c : cases) {
    ScopedLog log;
    Ref<IZPostgreSQLConnection> connection = Make({}, c.url);
    try {
      connection->Open();
      ADD_FAILURE() << "connected: " << c.url;
    } catch (const EZSQLException& e) {
      EXPECT_TRUE(e.Message().starts_with("SQL Error: ")) << e.Message();
      EXPECT_NE(e.Message().find(c.text), AnsiString::npos) << e.Message();
      // Connection failures bring a text but no number, so the code stays 0.
      EXPECT_EQ(e.ErrorCode(), 0);
    }
    EXPECT_TRUE(connection->IsClosed());
    EXPECT_EQ(connection->GetConnectionHandle(), nullptr);
    // Without a handle there is nothing to ask, and the ping answers -1 instead of raising.
    EXPECT_EQ(connection->PingServer(), -1);
    // One event in all: the attempt is logged even though it failed, and no session statement
    // follows it.
    ASSERT_EQ(log->Events.size(), 1u) << c.url;
    EXPECT_EQ(log->Events[0].Category, lcConnect);
    EXPECT_EQ(log->Events[0].Message, "CONNECT TO \"kalmir\" AS USER \"vx\"");
  }
}

TEST(PostgreSQLConnection, AnEncodingNameStaysInsideItsLiteral) {
  // The first name would end the literal and start a second statement if its quote were not
  // escaped. The second has a backslash right before the quote, so both characters have to be
  // treated.
  for (const char* codepage : {"codepage=WIN1250'; CREATE TABLE injected (i int); --", "codepage=x\\'"}) {
    Ref<IZPostgreSQLConnection> connection = Make({codepage});
    try {
      connection->Open();
      ADD_FAILURE() << "opened with " << codepage;
    } catch (const EZSQLException& e) {
      EXPECT_TRUE(e.Message().starts_with("SQL Error: ERROR:  invalid value for parameter \"client_encoding\""))
          << e.Message();
      // 22023 is the server's code for an invalid parameter value: the name arrived whole, as a
      // value, and was not read as SQL.
      EXPECT_EQ(e.StatusCode(), "22023");
    }
    // The server had already accepted the login when the first statement failed, so Open has to
    // give the handle up again and not leave a half-opened connection.
    EXPECT_TRUE(connection->IsClosed());
    EXPECT_EQ(connection->GetConnectionHandle(), nullptr);
  }
  EXPECT_EQ(Psql("SELECT count(*) FROM pg_class WHERE relname = 'injected'"), "0");
}

TEST(PostgreSQLConnection, UnsupportedIsolationSendsNothing) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  connection->SetTransactIsolationLevel(tiReadCommitted);
  // Taken after the supported level is set, because that change sends statements of its own on an
  // open connection.
  const Lines before = Logged(connection.get());
  for (TZTransactIsolationLevel level : {tiRepeatableRead, tiReadUncommitted}) {
    try {
      connection->SetTransactIsolationLevel(level);
      ADD_FAILURE() << "accepted level " << level;
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "Transaction isolation level is not supported");
    }
  }
  // The level is checked before it is stored, so a refused one leaves the old one in force.
  EXPECT_EQ(connection->GetTransactIsolationLevel(), tiReadCommitted);
  EXPECT_EQ(Logged(connection.get()), before);
}

TEST(PostgreSQLConnection, ServerErrorsCarryTheirStatusAndNoticesAreLogged) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  Ref<IZPostgreSQLPlainDriver> plain = connection->GetPlainDriver();
  PGconn* handle = connection->GetConnectionHandle();
  ScopedLog log;

  // The library is called directly, past the driver's statements, so an event in the log can come
  // only from the check itself.
  PGresult* result = plain->PQexec(handle, "SELECT 1");
  // A good result neither raises nor logs; the count of one event further down relies on that.
  EXPECT_NO_THROW(CheckConnectionError(connection.get(), plain.get(), handle, lcExecute, "SELECT 1", result));
  plain->PQclear(result);

  result = plain->PQexec(handle, "SELEC 1");
  try {
    CheckConnectionError(connection.get(), plain.get(), handle, lcExecute, "SELEC 1", result);
    ADD_FAILURE() << "no error raised";
  } catch (const EZSQLException& e) {
    // libpq ends its error texts with a newline, which the driver cuts off; the newlines inside,
    // before the marked line, stay.
    EXPECT_EQ(e.Message(), "SQL Error: ERROR:  syntax error at or near \"SELEC\"\nLINE 1: SELEC 1\n        ^");
    EXPECT_EQ(e.StatusCode(), "42601");
    EXPECT_EQ(e.ErrorCode(), 0);
  }
  // The failed statement is logged with its SQL as the message, under the binding's name.
  ASSERT_EQ(log->Events.size(), 1u);
  EXPECT_EQ(log->Events[0].Message, "SELEC 1");
  EXPECT_EQ(log->Events[0].Protocol, "postgresql-8");
  EXPECT_EQ(log->Events[0].ErrorCode, 0);

  // The server puts 42 in place of the "%". Running the block adds no event of its own, so the
  // second event is the notice.
  QueryRows(connection.get(), "DO $$ BEGIN RAISE NOTICE 'hello %', 42; END $$");
  ASSERT_EQ(log->Events.size(), 2u);
  EXPECT_EQ(log->Events[1].Category, lcOther);
  EXPECT_EQ(log->Events[1].Protocol, "Postgres NOTICE");
  // Unlike an error's text, a notice keeps its closing newline.
  EXPECT_EQ(log->Events[1].Message, "NOTICE:  hello 42\n");
}

TEST(PostgreSQLConnection, TypeNamesComeFromTheCatalogueWithDomainsAsTheirBase) {
  // The domains stay in the database after the test, so a second run ends in the handler and goes
  // on. The second domain is built on the first, to need two steps down to varchar.
  Psql("DO $$ BEGIN CREATE DOMAIN short_name AS varchar(10); CREATE DOMAIN tiny_name AS short_name; "
       "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
  // The server gives domains their OIDs when they are made, so the numbers have to be asked for.
  const Oid domain = static_cast<Oid>(std::stoul(Psql("SELECT 'short_name'::regtype::oid")));
  const Oid nested = static_cast<Oid>(std::stoul(Psql("SELECT 'tiny_name'::regtype::oid")));
  // The log starts before the connection exists, so it cannot miss the reading of the catalogue
  // counted at the end.
  ScopedLog log;
  Ref<IZPostgreSQLConnection> connection = Make();
  // 23 is int4 in each PostgreSQL database. Asking for a name opens the closed connection by
  // itself.
  EXPECT_EQ(connection->GetTypeNameByOid(23), "int4");
  EXPECT_FALSE(connection->IsClosed());
  EXPECT_EQ(connection->GetTypeNameByOid(1043), "varchar");
  EXPECT_EQ(connection->GetTypeNameByOid(domain), "varchar");
  // The name is followed down to the base type; stopping after one step would give "short_name".
  EXPECT_EQ(connection->GetTypeNameByOid(nested), "varchar");
  // An OID the catalogue does not have gives an empty name, not an error.
  EXPECT_EQ(connection->GetTypeNameByOid(4000000000u), "");
  // The catalogue is read once.
  int reads = 0;
  // The comparison counts as 0 or 1. Five names were asked for, the unknown one among them, and
  // one read has to serve them all.
  for (const AnsiString& message : log->Messages(lcExecute)) reads += message.starts_with("SELECT oid, typname");
  EXPECT_EQ(reads, 1);
}

TEST(PostgreSQLColumns, ResultColumnsTakeTheirPrecisionFromTheTypeModifier) {
  Ref<IZPostgreSQLConnection> connection = Connect({"oidasblob=true"});
  Ref<IZPostgreSQLPlainDriver> plain = connection->GetPlainDriver();
  PGresult* result = plain->PQexec(connection->GetConnectionHandle(),
                                   "SELECT 'a'::varchar(20) AS v, '10:00+02'::timetz AS tz, 'x'::varchar(5) AS expr, "
                                   "'x'::varchar AS free, 1.5::money AS m, 'n'::name AS n, 1::int4 AS i, "
                                   "'\\001'::bytea AS b");
  TZColumnInfoList columns;
  DescribeColumns(connection.get(), plain.get(), result, columns);
  // The columns are compared after the result is freed, so they must hold copies and no pointers
  // into it.
  plain->PQclear(result);
  // The session speaks the server's UTF8: varchar(20) holds up to 80 bytes.
  const struct {
    const char* label;
    TZSQLType type;
    // For varchar(20) this is 20 characters of up to 4 bytes, 80. The column "expr" expects 255
    // and not 5 * 4 = 20, and a varchar without a limit becomes a text stream of precision 0.
    int precision;
    bool readOnly, currency;
  } cases[] = {
      {"v", stString, 80, false, false},    {"tz", stString, 255, true, false}, {"expr", stString, 255, false, false},
      {"free", stAsciiStream, 0, false, false}, {"m", stDouble, 8, false, true},    {"n", stString, 32, false, false},
      {"i", stInteger, 4, false, false},    {"b", stBytes, 256, false, false},
  };
  // Ends the test when the counts differ, since the loop would otherwise read past the end of the
  // cases.
  ASSERT_EQ(columns.Count(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < columns.Count(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(columns[i].ColumnLabel, c.label);
    EXPECT_EQ(columns[i].ColumnType, c.type) << c.label;
    EXPECT_EQ(columns[i].Precision, c.precision) << c.label;
    EXPECT_EQ(columns[i].ReadOnly, c.readOnly) << c.label;
    EXPECT_EQ(columns[i].Currency, c.currency) << c.label;
    EXPECT_EQ(columns[i].Nullable, ntNullable) << c.label;
  }
}

TEST(PostgreSQLConnection, SequencesCountOnTheServer) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  // Made anew, so that the counting starts at 1 in each run.
  QueryRows(connection.get(), "DROP SEQUENCE IF EXISTS counter; CREATE SEQUENCE counter");
  // The name holds an apostrophe and needs its double quotes. It ends up inside a string literal
  // in the NEXTVAL call, where the apostrophe must be escaped.
  QueryRows(connection.get(), "DROP SEQUENCE IF EXISTS \"it's\"; CREATE SEQUENCE \"it's\" START 40");
  Ref<IZSequence> sequence = connection->CreateSequence("counter", 1);
  EXPECT_EQ(sequence->GetConnection().get(), static_cast<IZConnection*>(connection.get()));
  try {
    // CURRVAL belongs to the session: until this session has called NEXTVAL the server answers
    // with 55000, whatever other sessions did.
    sequence->GetCurrentValue();
    ADD_FAILURE() << "CURRVAL before NEXTVAL";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.StatusCode(), "55000") << e.Message();
  }
  EXPECT_EQ(sequence->GetNextValue(), 1);
  EXPECT_EQ(sequence->GetNextValue(), 2);
  EXPECT_EQ(sequence->GetCurrentValue(), 2);
  // No space after SELECT, as the sequence's SQL brings its own. Running it counts too, so after 1
  // and 2 it gives 3.
  EXPECT_EQ(QueryValue(connection.get(), "SELECT" + sequence->GetNextValueSQL()), "3");

  Ref<IZSequence> quoted = connection->CreateSequence("\"it's\"", 1);
  EXPECT_EQ(quoted->GetNextValue(), 40);
  EXPECT_EQ(quoted->GetCurrentValue(), 40);
}

TEST(PostgreSQLConnection, LostSessionIsResetByPingAndClosesCleanly) {
  // The same loss is met in two ways: once the ping notices it and sets up a new session, once a
  // statement runs into it and raises.
  for (bool ping : {true, false}) {
    Ref<IZPostgreSQLConnection> connection = Connect({"codepage=WIN1250"});
    connection->SetTransactIsolationLevel(tiReadCommitted);
    EXPECT_EQ(connection->PingServer(), 0);
    // The number of the server process behind this session, which psql then ends from outside
    // while the client still holds its handle.
    const int pid = connection->GetPlainDriver()->PQbackendPID(connection->GetConnectionHandle());
    EXPECT_EQ(Psql("SELECT pg_terminate_backend(" + std::to_string(pid) + ")"), "t");
    if (ping) {
      EXPECT_EQ(connection->PingServer(), 0);
      // Another process number proves a new session, and not an old one that survived.
      EXPECT_NE(connection->GetPlainDriver()->PQbackendPID(connection->GetConnectionHandle()), pid);
      // The new session has the same settings as the lost one.
      EXPECT_EQ(QueryValue(connection.get(), "SHOW standard_conforming_strings"), "on");
      // These settings live in the server's session and were lost with it, so the ping has to send
      // them again after the reset. Without that, dates and numbers would arrive in the server's
      // default forms.
      EXPECT_EQ(QueryValue(connection.get(), "SHOW DateStyle"), "ISO, YMD");
      EXPECT_EQ(QueryValue(connection.get(), "SHOW extra_float_digits"), "3");
      EXPECT_EQ(QueryValue(connection.get(), "SHOW client_encoding"), "WIN1250");
      EXPECT_EQ(QueryValue(connection.get(), "SHOW transaction_isolation"), "read committed");
    } else {
      Ref<IZPostgreSQLPlainDriver> plain = connection->GetPlainDriver();
      PGresult* result = plain->PQexec(connection->GetConnectionHandle(), "SELECT 1");
      try {
        CheckConnectionError(connection.get(), plain.get(), connection->GetConnectionHandle(), lcExecute, "SELECT 1",
                             result);
        ADD_FAILURE() << "no error on a lost session";
      } catch (const EZSQLException& e) {
        // libpq's own error carries no SQLSTATE.
        EXPECT_NE(e.Message().find("terminating connection"), AnsiString::npos) << e.Message();
        EXPECT_EQ(e.StatusCode(), "");
      }
      // The handle stays the connection's, for Close to finish.
      EXPECT_NE(connection->GetConnectionHandle(), nullptr);
    }
    // Close has to work on the renewed session as well as on the dead one, and a ping afterwards
    // answers -1 as for a connection never opened.
    connection->Close();
    EXPECT_TRUE(connection->IsClosed());
    EXPECT_EQ(connection->PingServer(), -1);
  }
}

}  // namespace
