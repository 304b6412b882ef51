// Dates, times, fractions of a second and exact numbers through a query on
// PostgreSQL, and posts that must reach exactly one row: written by a parameter and by a field with Post, left untouched
// while another column of the row is posted with every column (umUpdateAll),
// then read by psql and through the query.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rtl/format.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/core/messages.h"
#include "sql/core/sysutils.h"
#include "tests/sql/dataset/error_of.h"
#include "tests/sql/dataset/insert_cases.h"
#include "tests/sql/dataset/owned_query.h"
#include "tests/sql/dataset/parameter_widths.h"
#include "tests/sql/dataset/postgresql_session.h"

namespace {

enum class Kind { kText, kFloat, kDate, kTime, kStamp };

struct Case {
  const char* type;
  Kind kind;
  const char* value;  // as written and as psql prints it
};

class PostgreSQLRoundTripTest : public ::testing::Test {
protected:
  void SetUp() override { UsePostgreSQLServer(connection, "cp1250"); }
  void TearDown() override { connection->Free(); }

  OwnedQuery NewQuery() { return NewUpdateAllQuery(connection); }

  TZConnection* connection = new TZConnection(nullptr);
};

TDateTime Moment(const Case& c) { return AnsiSqlDateToDateTime(c.value); }

void SetParameter(TParam* param, const Case& c) {
  switch (c.kind) {
    case Kind::kText: param->SetValueAsString(c.value); break;
    case Kind::kFloat: param->SetValueAsFloat(std::strtod(c.value, nullptr)); break;
    case Kind::kDate: param->SetValueAsDate(Moment(c)); break;
    case Kind::kTime: param->SetValueAsTime(Moment(c)); break;
    case Kind::kStamp: param->SetValueAsDateTime(Moment(c)); break;
  }
}

void SetField(TField* field, const Case& c) {
  switch (c.kind) {
    case Kind::kText: field->SetValueAsString(c.value); break;
    case Kind::kFloat: field->SetValueAsFloat(std::strtod(c.value, nullptr)); break;
    default: field->SetValueAsDateTime(Moment(c)); break;
  }
}

// The field's value in the form psql prints.
std::string FieldValue(TField* field, const Case& c) {
  if (field->IsNull()) return "NULL";
  switch (c.kind) {
    case Kind::kText: return field->ValueAsString();
    case Kind::kFloat: return field->ValueAsFloat() == std::strtod(c.value, nullptr) ? c.value : "other";
    case Kind::kDate: return SqlDateText(field->ValueAsDateTime());
    case Kind::kTime: return SqlTimeText(field->ValueAsDateTime());
    default: return SqlTimestampText(field->ValueAsDateTime());
  }
}

TEST_F(PostgreSQLRoundTripTest, DatesFractionsAndExactNumbersComeBackAsWritten) {
  const Case cases[] = {
      {"date", Kind::kDate, "1899-12-30"},
      {"timestamp", Kind::kStamp, "1899-12-30 00:00:00"},
      {"timestamp(6)", Kind::kStamp, "2024-02-29 23:59:59.123456"},
      {"time(3)", Kind::kTime, "12:34:56.789"},
      {"time(6)", Kind::kTime, "23:59:59.999999"},
      {"numeric(65,30)", Kind::kText, "-99999999999999999999999999999999999.999999999999999999999999999999"},
      {"numeric(65,30)", Kind::kText, "0.000000000000000000000000000001"},
      {"numeric(20,0)", Kind::kText, "99999999999999999999"},
      {"bigint", Kind::kText, "9223372036854775807"},
      {"bigint", Kind::kText, "-9223372036854775808"},
      {"float8", Kind::kFloat, "0.30000000000000004"},
      {"float8", Kind::kFloat, "1e+308"},
  };
  // A table per case, all made by one psql run: the session's catalogue
  // answers stay cached, and each psql start costs a noticeable time.
  const int count = static_cast<int>(std::size(cases));
  auto table = [](int number) { return "rt" + std::to_string(number); };
  std::string script;
  for (int n = 0; n < count; ++n)
    script += "DROP TABLE IF EXISTS " + table(n) + "; CREATE TABLE " + table(n) + " (id int PRIMARY KEY, v " +
              cases[n].type + ", other int); ALTER TABLE " + table(n) + " OWNER TO vx;";
  pg_test::Psql(script);

  std::string oracle, expected;
  for (int n = 0; n < count; ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    // A query of its own: the fields of one column type do not suit the next.
    auto query = NewQuery();
    try {
      query->SQL().Add("INSERT INTO " + table(n) + " (id, v, other) VALUES (1, :v, 0)");
      SetParameter(query->Params().RequireParam("v"), c);
      query->ExecuteSQL();

      query->SQL().Clear();
      query->SQL().Add("SELECT id, v, other FROM " + table(n) + " ORDER BY id");
      query->Open();
      query->Append();
      query->FieldNamed("id")->SetValueAsInteger(2);
      SetField(query->FieldNamed("v"), c);
      query->FieldNamed("other")->SetValueAsInteger(0);
      query->Post();
      // Posting another column writes every column from the cached row: the
      // untouched value must go back as it was read.
      query->First();
      query->Edit();
      query->FieldNamed("other")->SetValueAsInteger(1);
      query->Post();
      query->Refresh();
      for (query->First(); !query->Eof(); query->Next())
        EXPECT_EQ(FieldValue(query->FieldNamed("v"), c), c.value);
      query->Close();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
    oracle += std::string(n ? " UNION ALL " : "") + "(SELECT '" + table(n) + "', v::text, other FROM " + table(n) +
              " ORDER BY id)";
    expected += std::string(n ? "\n" : "") + table(n) + "|" + c.value + "|1\n" + table(n) + "|" + c.value + "|0";
  }
  EXPECT_EQ(pg_test::Psql(oracle), expected);
}

TEST_F(PostgreSQLRoundTripTest, ParametersAreStoredExactlyOrRefusedByName) {
  // psql as the test's user, without the lines of its SETs.
  ExpectParametersStoredExactlyOrRefused(connection, "pw", [](const std::string& sql) {
    return WithoutSetLines(
        pg_test::Psql("SET ROLE " + PostgreSQLServer::Get().user + "; SET client_encoding = 'UTF8'; " + sql));
  });
}

// A float parameter given its number as text: the text's digits are kept or
// the value is refused by name, as when it is given as a 64-bit integer
// (9007199254740993 is no double, and a 38-digit number keeps 17 digits).
TEST_F(PostgreSQLRoundTripTest, AFloatParameterGivenTextKeepsEveryDigitOrIsRefused) {
  for (const char* digits : {"9007199254740993", "12345678901234567890123456789012345678"}) {
    SCOPED_TRACE(digits);
    pg_test::Psql("DROP TABLE IF EXISTS ft; CREATE TABLE ft (v numeric(38,0)); GRANT ALL ON ft TO PUBLIC;");
    OwnedQuery query = NewUpdateAllQuery(connection);
    query->SQL().Add("INSERT INTO ft (v) VALUES (:v)");
    TParam* param = query->Params().RequireParam("v");
    param->SetValueAsString(digits);
    param->SetDataType(ftFloat);
    try {
      query->ExecuteSQL();
      EXPECT_EQ(pg_test::Psql("SELECT v FROM ft;"), digits);
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().empty());
      EXPECT_EQ(pg_test::Psql("SELECT count(*) FROM ft;"), "0");
    }
  }
  pg_test::Psql("DROP TABLE ft;");
}

// The server keeps years past 9999 and before year 1, which no date value
// holds: a moment past 9999-12-31 is refused by name when a parameter or a
// field would write it, and a day before year 1 when a field reads it, both
// naming the value; 9999-12-31 itself is written and read back.
TEST_F(PostgreSQLRoundTripTest, MomentsNoDateHoldsAreRefusedByNameBothWays) {
  pg_test::Psql("DROP TABLE IF EXISTS mt; CREATE TABLE mt (d date, t timestamp(6)); GRANT ALL ON mt TO PUBLIC;");
  const TDateTime lastDay = EncodeDate(9999, 12, 31), lastSecond = lastDay + EncodeTime(23, 59, 59, 0);
  const struct {
    const char* column;
    TDateTime value;
    AnsiString refusal;  // empty where the value is written
  } writes[] = {
      {"d", lastDay, ""},
      {"t", lastSecond, ""},
      {"d", kDayAfterYear9999, Format(SParamValueNotHeld, {"10000-01-01 00:00:00", "v", "a moment"})},
      {"t", kDayAfterYear9999, Format(SParamValueNotHeld, {"10000-01-01 00:00:00", "v", "a moment"})},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(std::string(w.column) + " " + FloatToSqlStr(w.value));
    OwnedQuery query = NewQuery();
    query->SQL().Add(std::string("INSERT INTO mt (") + w.column + ") VALUES (:v)");
    TParam* param = query->Params().RequireParam("v");
    if (*w.column == 'd') param->SetValueAsDate(w.value); else param->SetValueAsDateTime(w.value);
    EXPECT_EQ(ErrorOf<Exception>([&] { query->ExecuteSQL(); }), w.refusal);
    // A field refuses the same moment by its name, before any post.
    query->SQL().Clear();
    query->SQL().Add("SELECT d, t FROM mt WHERE false");
    query->Open();
    query->Append();
    const AnsiString fieldRefusal =
        w.refusal.empty() ? "" : Format(SFieldMomentPastDates, {"10000-01-01 00:00:00.000", w.column});
    EXPECT_EQ(ErrorOf<Exception>([&] { query->FieldNamed(w.column)->SetValueAsDateTime(w.value); }), fieldRefusal);
    query->Cancel();
  }
  EXPECT_EQ(pg_test::Psql("SELECT d, t FROM mt ORDER BY d, t;"), "9999-12-31|\n|9999-12-31 23:59:59");

  pg_test::Psql("DELETE FROM mt; INSERT INTO mt VALUES ('0044-03-15 BC', '0044-03-15 10:00:00.5 BC');");
  OwnedQuery query = NewQuery();
  query->SQL().Add("SELECT d, t FROM mt");
  query->Open();
  EXPECT_EQ(ErrorOf<Exception>([&] { query->FieldNamed("d")->ValueAsDateTime(); }),
            Format(SZColumnValueNotHeld, {"0044-03-15 BC", "d", "a date"}));
  EXPECT_EQ(ErrorOf<Exception>([&] { query->FieldNamed("t")->ValueAsString(); }),
            Format(SZColumnValueNotHeld, {"0044-03-15 10:00:00.5 BC", "t", "a date"}));
  query->Close();
  pg_test::Psql("DROP TABLE mt;");
}

// A varchar without a length holds text of any length: a value longer than
// any the rows show is stored whole.
TEST_F(PostgreSQLRoundTripTest, VarcharWithoutLengthTakesALongerValue) {
  pg_test::Psql("DROP TABLE IF EXISTS notes; CREATE TABLE notes (id int PRIMARY KEY, note varchar);"
                "ALTER TABLE notes OWNER TO vx; INSERT INTO notes VALUES (1, 'short')");
  auto query = NewQuery();
  query->SQL().Add("SELECT id, note FROM notes ORDER BY id");
  query->Open();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(2);
  query->FieldNamed("note")->SetValueAsString(std::string(300, 'n'));
  query->Post();
  query->Close();
  EXPECT_EQ(pg_test::Psql("SELECT string_agg(length(note)::text, ',' ORDER BY id) FROM notes"), "5,300");
}

// A session reads '...' by the standard, so 'C:\' ends at its quote: the
// parameters after it are parameters, in a statement written before the
// connection opens and in a query that then posts an edit.
TEST_F(PostgreSQLRoundTripTest, ParametersAfterABackslashLiteralAsTheStandardReadsIt) {
  pg_test::Psql("DROP TABLE IF EXISTS paths; CREATE TABLE paths (id int PRIMARY KEY, dir text, name text);"
                "ALTER TABLE paths OWNER TO vx");
  auto query = NewQuery();
  query->SQL().Add("INSERT INTO paths VALUES (:id, 'C:\\', :name)");
  connection->Connect();
  query->Params().RequireParam("id")->SetValueAsInteger(1);
  query->Params().RequireParam("name")->SetValueAsString("a'b\\");
  query->ExecuteSQL();
  query->SQL().Clear();
  query->SQL().Add("SELECT id, dir, name FROM paths WHERE dir = 'C:\\' AND name <> :other");
  query->Params().RequireParam("other")->SetValueAsString("?");
  query->Open();
  ASSERT_FALSE(query->Eof());
  EXPECT_EQ(query->FieldNamed("name")->ValueAsString(), "a'b\\");
  query->Edit();
  query->FieldNamed("name")->SetValueAsString("c:\\");
  query->Post();
  query->Close();
  EXPECT_EQ(pg_test::Psql("SELECT id, dir, name FROM paths"), "1|C:\\|c:\\");
}

// UPDATE and DELETE have no row limit here: a post that would change two
// equal rows of a table without a key, or a row that is gone, is refused by
// name and the server's rows stay as they were, with and without an open
// transaction.
TEST_F(PostgreSQLRoundTripTest, PostReachesExactlyOneRowOrIsRolledBack) {
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "auto-commit");
    pg_test::Psql("DROP TABLE IF EXISTS twins; CREATE TABLE twins (a int, f real); ALTER TABLE twins OWNER TO vx;"
                  "INSERT INTO twins VALUES (1, 0.5), (1, 0.5), (2, 0.1)");
    if (inTransaction) {
      connection->SetTransactIsolationLevel(tiReadCommitted);
      connection->SetAutoCommit(false);
    }
    auto query = NewQuery();
    query->SQL().Add("SELECT a, f FROM twins ORDER BY a");
    query->Open();
    const std::string both = Format(SZRowNotSingle, {2, "public.twins", "a, f"});
    query->Edit();
    query->FieldNamed("a")->SetValueAsInteger(3);
    EXPECT_EQ(ErrorOf<Exception>([&] { query->Post(); }), both);
    query->Cancel();
    EXPECT_EQ(ErrorOf<Exception>([&] { query->Delete(); }), both);
    // A row another session changed meanwhile: none matches.
    pg_test::Psql("UPDATE twins SET a = 5 WHERE a = 2");
    query->Last();
    query->Edit();
    query->FieldNamed("a")->SetValueAsInteger(4);
    // The error names the REAL the row was looked up by as well.
    EXPECT_EQ(ErrorOf<Exception>([&] { query->Post(); }),
              Format(SZUpdateRecordCount, {0}) + Format(SZRowNotFound, {"public.twins", "a, f"}) +
                  Format(SZInexactRowCondition, {"f"}));
    query->Cancel();
    query->Close();
    if (inTransaction) connection->Commit();
    EXPECT_EQ(pg_test::Psql("SELECT string_agg(a::text, ',' ORDER BY a) FROM twins"), "1,1,5");
  }
}

// Inserts among rows still to fetch, as psql finds them.
TEST_F(PostgreSQLRoundTripTest, InsertsAmongRowsStillToFetchShowEveryRowOnce) {
  insert_cases::Check([](const std::string& sql) { pg_test::Psql(sql + " ALTER TABLE insert_rows OWNER TO vx;"); },
                      [](const std::string& where) {
                        std::string ids = pg_test::Psql("SELECT string_agg(id::text, ',' ORDER BY id) FROM insert_rows WHERE " + where);
                        return ids.substr(0, ids.find_last_not_of('\n') + 1);
                      },
                      [&] { return NewQuery(); });
  pg_test::Psql("DROP TABLE insert_rows");
}

}  // namespace
