// The session's encoding and value forms hold whatever the server, a role or
// the environment says, and whatever the caller's own SET, RESET or DISCARD
// brings back: text and values read and write exactly.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/rtl/datetime.h"
#include "platform/rtl/text.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "tests/sql/drivers/postgresql/postgresql_test_support.h"

namespace {

using namespace pg_test;

// An environment variable of libpq for the connections opened while it lives.
struct ClientEnvironment {
  ClientEnvironment(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ClientEnvironment() { unsetenv(name_); }
  ClientEnvironment(const ClientEnvironment&) = delete;
  ClientEnvironment& operator=(const ClientEnvironment&) = delete;

private:
  const char* name_;
};

void AlterRole(const StyledRole& role, const std::string& setting) {
  ASSERT_EQ(Psql("SELECT pg_advisory_xact_lock(72315); ALTER ROLE " + role.name + " SET " + setting).find("ERROR"),
            std::string::npos);
}

// The text of the column how, read wide forward-only and from the cache.
std::vector<WideString> ReadWide(IZConnection* connection, const std::string& how) {
  std::vector<WideString> values;
  for (bool cached : {false, true}) {
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cached) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT t FROM encoded WHERE how = '" + how + "'");
    EXPECT_TRUE(rows->Next());
    values.push_back(rows->GetUnicodeString(1));
  }
  return values;
}

// Without a "codepage" the session's own encoding is taken where the driver
// reads it (UTF8, WIN1250), and any other (LATIN2 here) becomes UTF8.
TEST(PostgreSQLSessionEncoding, TextTravelsExactlyInTheSessionsOwnEncoding) {
  MakeTable("encoded", "how text, t text");
  const std::string czech = reinterpret_cast<const char*>(u8"Příliš žluťoučký kůň");
  const std::string beyond = czech + reinterpret_cast<const char*>(u8" € 日本");
  Psql("GRANT ALL ON encoded TO PUBLIC; INSERT INTO encoded VALUES ('czech', '" + czech + "'), ('beyond', '" +
       beyond + "')");
  StyledRole role("ISO, YMD");
  AlterRole(role, "client_encoding = 'LATIN2'");
  const struct {
    const char* how;
    std::function<Ref<IZPostgreSQLConnection>()> connect;
    const char* encoding;
    const std::string& text;
  } ways[] = {
      {"server", [] { return Connect(); }, "UTF8", beyond},
      {"role", [&] { return ConnectAs(role.name); }, "UTF8", beyond},
      {"latin2", [] { ClientEnvironment latin2("PGCLIENTENCODING", "LATIN2"); return Connect(); }, "UTF8", beyond},
      {"win1250", [] { ClientEnvironment win("PGCLIENTENCODING", "WIN1250"); return Connect(); }, "WIN1250", czech},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Ref<IZPostgreSQLConnection> connection = way.connect();
    EXPECT_EQ(QueryValue(connection.get(), "SHOW client_encoding"), way.encoding);
    const WideString text = Utf8ToWide(way.text);
    const std::string stored = &way.text == &czech ? "czech" : "beyond";
    EXPECT_EQ(ReadWide(connection.get(), stored), std::vector<WideString>({text, text}));
    Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO encoded VALUES (?, ?)");
    insert->SetString(1, way.how);
    insert->SetUnicodeString(2, text);
    insert->ExecuteUpdatePrepared();
    EXPECT_EQ(Psql(std::string("SELECT t FROM encoded WHERE how = '") + way.how + "'"), way.text);
  }
}

// A role whose every setting differs from the session's forms; each text
// of the caller's may bring them back, in any of its statements, and
// extra_float_digits and bytea_output the server does not report. The
// string rule the caller sets stays (the texts after it read by it). A
// function that changes a setting inside itself is caught where the server
// reports the setting.
TEST(PostgreSQLSessionSettings, TheCallersSetResetOrDiscardKeepsValuesExact) {
  StyledRole role("German");
  AlterRole(role, "client_encoding = 'LATIN2'");
  Psql("CREATE OR REPLACE FUNCTION vx_german_dates() RETURNS text LANGUAGE sql AS "
       "$$SELECT set_config('DateStyle', 'German', false)$$");
  Ref<IZPostgreSQLConnection> connection = ConnectAs(role.name);
  const char* const statements[] = {
      "SET extra_float_digits = 0",
      "RESET ALL",
      "DISCARD ALL",
      "SET SESSION AUTHORIZATION DEFAULT",
      "SET bytea_output = 'hex'",
      " /* a /* nested */ note */ -- and a line\n reset DateStyle",
      "SET client_encoding = 'LATIN2'",
      "SELECT set_config('DateStyle', 'German', false)",
      "SELECT set_config('IntervalStyle', 'sql_standard', false)",
      // Compound texts, and settings changed outside a SET statement.
      "SELECT 1; SET extra_float_digits = 0",
      "BEGIN; SET extra_float_digits = 0; COMMIT",
      "(SELECT 1); SET extra_float_digits = 0",
      "SELECT 1;SET bytea_output = 'hex'",
      "SELECT set_config('extra_float_digits', '0', false)",
      "SELECT 1, pg_catalog.\"set_config\"('bytea_output', 'hex', false)",
      "UPDATE pg_settings SET setting = '0' WHERE name = 'extra_float_digits'",
      "DO $$BEGIN PERFORM set_config('extra_float_digits', '0', false); END$$",
      // Quotes, dollar quotes and comments that hold what would hide the SET.
      "SELECT 'a;b', $$'$$, $x$ $$ $x$; SET extra_float_digits = 0",
      "SELECT 1 /* ' */ -- '\n; SET extra_float_digits = 0",
      "SELECT E'\\'', \"a\"\"b\" FROM (SELECT 1 AS \"a\"\"b\") t; SET extra_float_digits = 0",
      "SET standard_conforming_strings = off",
      "SELECT 'a\\'b'; SET extra_float_digits = 0",
      "SET standard_conforming_strings = on",
      "SELECT 'a\\'; SET extra_float_digits = 0",
      "SELECT 1; /* a note */ SET extra_float_digits = 0",
      "SELECT SET_CONFIG('extra_float_digits', '0', false)",
      "SELECT vx_german_dates()",
      // The prepared statement's text is not at hand when it runs.
      "PREPARE vx_no_digits AS SELECT set_config('extra_float_digits', '0', false)",
      "EXECUTE vx_no_digits",
  };
  const std::string czech = reinterpret_cast<const char*>(u8"Příliš žluťoučký");
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    connection->CreateStatement()->Execute(sql);
    Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
        "SELECT 0.30000000000000004::float8, date '2024-02-03', interval '1 day 02:03:04', E'\\\\x00ff5c'::bytea, '" +
        czech + "' || chr(345)");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDouble(1), 0.30000000000000004);
    EXPECT_EQ(rows->GetDate(2), EncodeDate(2024, 2, 3));
    EXPECT_EQ(rows->GetString(3), "1 day 02:03:04");
    EXPECT_EQ(rows->GetBytes(4), StrToBytes(AnsiString("\0\xff\\", 3)));
    // The server's own character as well as the literal's.
    EXPECT_EQ(rows->GetUnicodeString(5), Utf8ToWide(czech) + u"ř");
  }
  Psql("DROP FUNCTION vx_german_dates()");
}

// A text that changed a setting for good (a SET committed before a block)
// and then fails raises its own error, and what is read afterwards is
// exact: the forms are set again at once or, where the failure leaves a
// block failed, when the block ends. Forms set in a block that is rolled
// back are set again as well.
TEST(PostgreSQLSessionSettings, ATextThatFailsOrIsRolledBackAfterChangingASettingKeepsValuesExact) {
  Ref<IZPostgreSQLConnection> connection = Connect();
  enum class End { None, RollbackText, RollbackCall };
  const struct {
    const char* sql;
    End end;
  } cases[] = {
      {"SET extra_float_digits = 0; COMMIT; SELECT 1/0", End::None},
      {"BEGIN; SET extra_float_digits = 0; SET DateStyle = 'German'; COMMIT; SELECT 1/0", End::None},
      {"SET extra_float_digits = 0; COMMIT; BEGIN; SELECT 1/0", End::RollbackText},
      // With auto-commit off, in the connection's own block.
      {"SET extra_float_digits = 0; COMMIT; BEGIN; SELECT 1/0", End::RollbackCall},
      {"SET extra_float_digits = 0; COMMIT; BEGIN; SELECT 1", End::RollbackCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + (c.end == End::RollbackCall ? " (rolled back)" : ""));
    connection->SetAutoCommit(c.end != End::RollbackCall);
    try {
      connection->CreateStatement()->Execute(c.sql);
      EXPECT_EQ(AnsiString(c.sql).find("1/0"), AnsiString::npos) << "a failing text ran";
    } catch (const EZSQLException& e) {
      EXPECT_NE(e.Message().find("division by zero"), AnsiString::npos) << e.Message();
    }
    if (c.end == End::RollbackText) connection->CreateStatement()->Execute("ROLLBACK");
    if (c.end == End::RollbackCall) connection->Rollback();
    Ref<IZResultSet> rows =
        connection->CreateStatement()->ExecuteQuery("SELECT 0.30000000000000004::float8, date '2024-02-03'");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDouble(1), 0.30000000000000004);
    EXPECT_EQ(rows->GetDate(2), EncodeDate(2024, 2, 3));
  }
  connection->SetAutoCommit(true);
}

}  // namespace
