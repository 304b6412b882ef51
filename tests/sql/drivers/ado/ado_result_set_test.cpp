// The ADO result set: column descriptions from fields and flags (on a
// recordset built in memory), moving on the recordset's cursor, trimmed
// texts, values that do not convert, long text, and the identity a cached
// insert reads back on both ODBC drivers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/ado/ado_result_set.h"
#include "tests/fixtures/postgresql/styled_role.h"
#include "tests/sql/drivers/ado/ado_test_support.h"
#include "tests/sql/drivers/equal_rows.h"
#include "tests/sql/drivers/named_refusals.h"
#include "tests/sql/drivers/narrow_floats.h"

namespace {

using namespace ado_test;

Ref<Recordset15> InMemory(const std::vector<AdoColumnSpec>& columns, std::vector<std::vector<Variant>> rows,
                          bool bookmark = false) {
  auto recordset = MakeRef<Recordset15>();
  recordset->OpenInMemory(columns, std::move(rows), bookmark);
  return recordset;
}

TEST(AdoResultSetInMemory, DescribesColumnsFromFieldsAndFlags) {
  const std::vector<AdoColumnSpec> columns = {
      {"id", adInteger, 4, DBCOLUMNFLAGS_WRITE, Variant("id"), true},
      {"guid", adGUID, 16, DBCOLUMNFLAGS_WRITE, Variant("guid"), false},
      {"memo", adVarChar, 100000, DBCOLUMNFLAGS_WRITE | DBCOLUMNFLAGS_ISLONG, Variant("memo"), false},
      {"wide", adVarWChar, 10, DBCOLUMNFLAGS_WRITEUNKNOWN | DBCOLUMNFLAGS_ISLONG, Variant("wide"), false},
      {"computed", adCurrency, -1, DBCOLUMNFLAGS_WRITE, Null(), false},
      {"fixed", adUnsignedInt, 4, 0, Variant("fixed"), false},
  };
  // The bookmark column comes first in the column records and is skipped.
  auto resultSet = MakeRef<TZAdoResultSet>(nullptr, InMemory(columns, {}, true), "");
  const TZColumnInfoList& info = resultSet->GetColumnsInfo();
  ASSERT_EQ(info.Count(), 6);

  struct Expected {
    TZSQLType type;
    int size;
    bool autoIncrement, writable, readOnly, searchable, currency, isSigned;
  };
  const Expected expected[] = {
      {stInteger, 4, true, false, true, true, false, true},
      {stString, 38, false, true, false, true, false, false},
      {stAsciiStream, 100000, false, true, false, false, false, false},
      {stUnicodeStream, 10, false, true, false, false, false, false},
      {stBigDecimal, 0, false, false, false, true, true, true},
      {stInteger, 4, false, false, true, true, false, false},
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(columns[i].name);
    const TZColumnInfo& column = info[i];
    EXPECT_EQ(column.ColumnLabel, columns[i].name);
    EXPECT_EQ(column.ColumnType, expected[i].type);
    EXPECT_EQ(column.Precision, expected[i].size);
    EXPECT_EQ(column.ColumnDisplaySize, expected[i].size);
    EXPECT_EQ(column.AutoIncrement, expected[i].autoIncrement);
    EXPECT_EQ(column.Writable, expected[i].writable);
    EXPECT_EQ(column.ReadOnly, expected[i].readOnly);
    EXPECT_EQ(column.Searchable, expected[i].searchable);
    EXPECT_EQ(column.Currency, expected[i].currency);
    EXPECT_EQ(column.Signed, expected[i].isSigned);
  }
}

TEST(AdoResultSetInMemory, MovesOnTheRecordsetsCursor) {
  auto resultSet = MakeRef<TZAdoResultSet>(
      nullptr, InMemory({{"n", adInteger}}, {{Variant(1)}, {Variant(2)}, {Variant(3)}}), "");
  // The recordset opens on its first record: the first Next stays there.
  ASSERT_TRUE(resultSet->Next());
  EXPECT_EQ(resultSet->GetInt(1), 1);
  EXPECT_EQ(resultSet->GetRow(), 1);
  ASSERT_TRUE(resultSet->Next());
  EXPECT_EQ(resultSet->GetInt(1), 2);

  struct Case {
    int row;
    bool found;
    int value;
  };
  for (const Case& c : {Case{3, true, 3}, Case{1, true, 1}, Case{-1, true, 3}, Case{-3, true, 1}, Case{0, false, 0},
                        Case{-4, false, 0}, Case{4, false, 0}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(resultSet->MoveAbsolute(c.row), c.found);
    if (c.found) {
      EXPECT_EQ(resultSet->GetInt(1), c.value);
    } else {
      EXPECT_EQ(resultSet->GetRow(), -1);
    }
  }

  auto empty = MakeRef<TZAdoResultSet>(nullptr, InMemory({{"n", adInteger}}, {}), "");
  EXPECT_FALSE(empty->Next());
  EXPECT_FALSE(empty->Next());
}

TEST(AdoResultSetInMemory, ReadsUnpaddedTextsAndGivesUpOnlyWhereItMay) {
  auto resultSet = MakeRef<TZAdoResultSet>(
      nullptr,
      InMemory({{"text", adChar}, {"blank", adWChar}, {"none", adVarChar}, {"bytes", adVarBinary},
                {"varying", adVarChar}},
               {{Variant("abc   "), Variant("   "), Null(), Null(), Variant(" a ")}}),
      "");
  ASSERT_TRUE(resultSet->Next());
  // A fixed-width text loses its padding; a varying one keeps its blanks.
  EXPECT_EQ(resultSet->GetString(1), "abc");
  EXPECT_EQ(resultSet->GetUnicodeString(1), u"abc");
  EXPECT_EQ(resultSet->GetString(2), "");
  EXPECT_FALSE(resultSet->WasNull());
  EXPECT_EQ(resultSet->GetString(3), "");
  EXPECT_TRUE(resultSet->WasNull());
  EXPECT_EQ(resultSet->GetString(5), " a ");
  EXPECT_EQ(resultSet->GetUnicodeString(5), u" a ");
  // Not a number: every getter of a number or flag refuses it by name.
  const auto notHeld = [](const char* what) { return Format(SZColumnValueNotHeld, {"abc", "text", what}); };
  EXPECT_EQ(ErrorOf([&] { resultSet->GetInt(1); }), notHeld("a 32-bit integer"));
  EXPECT_EQ(ErrorOf([&] { resultSet->GetLong(1); }), notHeld("a 64-bit integer"));
  EXPECT_EQ(ErrorOf([&] { resultSet->GetDouble(1); }), notHeld("a number"));
  EXPECT_EQ(ErrorOf([&] { resultSet->GetBoolean(1); }), notHeld("a Boolean"));
  EXPECT_TRUE(resultSet->GetBlob(4)->IsEmpty());
  EXPECT_EQ(resultSet->GetBlob(1)->GetString(), "abc   ");
  EXPECT_EQ(ErrorOf([&] { resultSet->GetString(9); }),
            "[07009] Item cannot be found in the collection corresponding to the requested name or ordinal.");
  EXPECT_EQ(ErrorOf([&] { MakeRef<TZAdoResultSet>(nullptr, MakeRef<Recordset15>(), ""); }),
            "Cannot retrieve Resultset data");
}

// A whole-number getter gives a value exactly or refuses it by name: a text
// with a number at its head, a fraction or a number beyond the getter is
// never cut, rounded or read as 0.
TEST(AdoResultSetInMemory, WholeNumbersAreExactOrRefusedByName) {
  auto resultSet = MakeRef<TZAdoResultSet>(
      nullptr,
      InMemory({{"t", adVarChar}, {"d", adDouble}, {"b", adBigInt}, {"z", adVarChar}},
               {{Variant("12abc"), Variant(12.5), Variant(std::int64_t{4294967301}), Variant("12.00")}}),
      "");
  ASSERT_TRUE(resultSet->Next());
  const auto notHeld = [](const char* value, const char* column, const char* what) {
    return Format(SZColumnValueNotHeld, {value, column, what});
  };
  EXPECT_EQ(ErrorOf([&] { resultSet->GetLong(1); }), notHeld("12abc", "t", "a 64-bit integer"));
  EXPECT_EQ(ErrorOf([&] { resultSet->GetInt(2); }), notHeld("12.5", "d", "a 32-bit integer"));
  EXPECT_EQ(ErrorOf([&] { resultSet->GetInt(3); }), notHeld("4294967301", "b", "a 32-bit integer"));
  EXPECT_EQ(resultSet->GetLong(3), 4294967301);
  EXPECT_EQ(resultSet->GetShort(4), 12);
}

// Each getter refuses by name from the first value beyond it on either side;
// a Boolean is no fraction, and a float never an infinity or a 0 in place of
// a value too small for it.
TEST(AdoResultSetInMemory, GettersRefuseTheFirstValueBeyondThem) {
  const struct {
    Variant Value;
    std::function<std::string(IZResultSet&)> Read;
    const char* What;  // the refusal's type, or nullptr where the value is held
    const char* Text;  // the value as the refusal quotes it, or as read
  } cases[] = {
      {Variant(std::int64_t{127}), [](IZResultSet& r) { return std::to_string(r.GetByte(1)); }, nullptr, "127"},
      {Variant(std::int64_t{-128}), [](IZResultSet& r) { return std::to_string(r.GetByte(1)); }, nullptr, "-128"},
      {Variant(std::int64_t{128}), [](IZResultSet& r) { return std::to_string(r.GetByte(1)); }, "an 8-bit integer",
       "128"},
      {Variant(std::int64_t{-129}), [](IZResultSet& r) { return std::to_string(r.GetByte(1)); }, "an 8-bit integer",
       "-129"},
      {Variant(std::int64_t{32768}), [](IZResultSet& r) { return std::to_string(r.GetShort(1)); },
       "a 16-bit integer", "32768"},
      {Variant(std::int64_t{-32769}), [](IZResultSet& r) { return std::to_string(r.GetShort(1)); },
       "a 16-bit integer", "-32769"},
      {Variant(std::int64_t{2147483648}), [](IZResultSet& r) { return std::to_string(r.GetInt(1)); },
       "a 32-bit integer", "2147483648"},
      {Variant(std::int64_t{-2147483649}), [](IZResultSet& r) { return std::to_string(r.GetInt(1)); },
       "a 32-bit integer", "-2147483649"},
      {Variant(9223372036854775808.0), [](IZResultSet& r) { return std::to_string(r.GetLong(1)); },
       "a 64-bit integer", "9.223372036854776E18"},
      {Variant(0.5), [](IZResultSet& r) { return std::string(r.GetBoolean(1) ? "true" : "false"); }, "a Boolean",
       "0.5"},
      {Variant(1.0), [](IZResultSet& r) { return std::string(r.GetBoolean(1) ? "true" : "false"); }, nullptr, "true"},
      // A whole number is a flag by being other than 0, as in the cached rows.
      {Variant(std::int64_t{-2}), [](IZResultSet& r) { return std::string(r.GetBoolean(1) ? "true" : "false"); },
       nullptr, "true"},
      {Variant(1e39), [](IZResultSet& r) { return std::to_string(r.GetFloat(1)); }, "a float", "1E39"},
      {Variant(-1e-50), [](IZResultSet& r) { return std::to_string(r.GetFloat(1)); }, "a float", "-1E-50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const bool whole = VarType(c.Value) != varDouble;
    auto rows = MakeRef<TZAdoResultSet>(nullptr, InMemory({{"v", whole ? adBigInt : adDouble}}, {{c.Value}}), "");
    ASSERT_TRUE(rows->Next());
    if (c.What)
      EXPECT_EQ(ErrorOf([&] { c.Read(*rows); }), Format(SZColumnValueNotHeld, {c.Text, "v", c.What}));
    else
      EXPECT_EQ(c.Read(*rows), c.Text);
  }
}

// The text of a moment or a time keeps its fraction of a second.
TEST(AdoResultSetInMemory, TheTextOfAMomentKeepsItsFraction) {
  const struct {
    int Type;
    TDateTime Value;
    const char* Text;
  } cases[] = {
      {adDBTimeStamp, EncodeDate(2024, 2, 29) + EncodeTime(10, 11, 12, 500), "2024-02-29 10:11:12.5"},
      {adDBTime, EncodeTime(23, 59, 59, 250), "23:59:59.25"},
      {adDBDate, EncodeDate(2024, 2, 29), "2024-02-29"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    auto rows = MakeRef<TZAdoResultSet>(nullptr, InMemory({{"v", c.Type}}, {{Variant::OfFloat(varDate, c.Value)}}), "");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), c.Text);
  }
}

class AdoResultSet : public testing::TestWithParam<Peer> {
protected:
  PeerDatabase db{GetParam()};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  bool IsPostgreSQL() const { return GetParam() == Peer::PostgreSQL; }
  void ExpectGeneratedIdentityInCachedRow(const std::string& key);
  Ref<IZResultSet> rows_;
};

TEST_P(AdoResultSet, LongTextIsAStreamThatIsNotSearchable) {
  const std::string table = db.Table("memo");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (memo text, code varchar(10))");
  connection->InternalExecuteStatement("INSERT INTO " + table + " VALUES ('" + std::string(5000, 'x') + "', 'a  ')");
  Ref<IZStatement> statement = connection->CreateStatement();
  Ref<IZResultSet> resultSet = statement->ExecuteQuery("SELECT memo, code FROM " + table);
  Ref<IZResultSetMetadata> metadata = resultSet->GetMetadata();
  EXPECT_EQ(metadata->GetColumnType(1), stAsciiStream);
  EXPECT_FALSE(metadata->IsSearchable(1));
  EXPECT_EQ(metadata->GetColumnType(2), stString);
  ASSERT_TRUE(resultSet->Next());
  EXPECT_EQ(resultSet->GetBlob(1)->GetLength(), 5000);
  EXPECT_EQ(resultSet->GetString(2), "a  ");
  EXPECT_FALSE(resultSet->Next());
  statement->Close();
}

TEST_P(AdoResultSet, CachedInsertReadsTheGeneratedIdentityBack) {
  // SQLite numbers a lone integer key itself, with or without AUTOINCREMENT.
  const std::vector<std::string> keys = IsPostgreSQL() ? std::vector<std::string>{"serial primary key"}
                                                        : std::vector<std::string>{"integer primary key autoincrement",
                                                                                   "integer primary key"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    ExpectGeneratedIdentityInCachedRow(key);
  }
}

void AdoResultSet::ExpectGeneratedIdentityInCachedRow(const std::string& key) {
  const std::string table = db.Table("identity");
  connection->InternalExecuteStatement("DROP TABLE IF EXISTS " + table);
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (id " + key + ", name varchar(20))");
  connection->InternalExecuteStatement("INSERT INTO " + table + " (name) VALUES ('first')");
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> resultSet = statement->ExecuteQuery("SELECT id, name FROM " + table);
  ASSERT_TRUE(Query<IZCachedResultSet>(resultSet));
  resultSet->MoveToInsertRow();
  resultSet->UpdateString(2, "second");
  resultSet->InsertRow();
  EXPECT_EQ(std::to_string(resultSet->GetLong(1)), db.Oracle("SELECT id FROM " + table + " WHERE name = 'second'"));
  EXPECT_EQ(resultSet->GetLong(1), 2);
  // The cached row carries the key, so its next update reaches the row.
  resultSet->UpdateString(2, "third");
  resultSet->UpdateRow();
  EXPECT_EQ(db.Oracle("SELECT name FROM " + table + " WHERE id = 2"), "third");
  statement->Close();
}

// Exact numbers keep their digits both ways; numbers, dates and booleans
// read as text; a text parameter holding NUL is refused by its number.
TEST_P(AdoResultSet, ValuesKeepTheirDigitsAndReadAsText) {
  const std::string table = db.Table("texts");
  connection->InternalExecuteStatement("CREATE TABLE " + table +
                                       " (n numeric(20,6), d date, b boolean, f float, s varchar(20))");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO " + table + " VALUES (?, ?, ?, ?, ?)");
  insert->SetBigDecimal(1, 12345678.123456L);
  insert->SetDate(2, EncodeDate(2001, 12, 24));
  insert->SetBoolean(3, true);
  insert->SetDouble(4, 0.25);
  try {
    insert->SetString(5, AnsiString("a\0b", 3));
    ADD_FAILURE() << "a text to be cut at its NUL was taken";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "The text of parameter 5 holds a NUL character, which a text parameter cannot carry");
  }
  insert->SetString(5, "ab");
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(db.Oracle("SELECT count(*) FROM " + table), "1");
  EXPECT_EQ(db.Oracle("SELECT n FROM " + table), "12345678.123456");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT n, d, b, f FROM " + table);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "12345678.123456");
  // SQLite keeps the number as a double, PostgreSQL as its decimal text.
  EXPECT_EQ(rows->GetBigDecimal(1), IsPostgreSQL() ? 12345678.123456L : static_cast<long double>(12345678.123456));
  EXPECT_EQ(rows->GetString(2), "2001-12-24");
  EXPECT_EQ(rows->GetString(3), "True");
  EXPECT_EQ(rows->GetString(4), "0.25");
  // The wide getter gives the same texts.
  EXPECT_EQ(rows->GetUnicodeString(1), u"12345678.123456");
  EXPECT_EQ(rows->GetUnicodeString(2), u"2001-12-24");
  EXPECT_EQ(rows->GetUnicodeString(3), u"True");
  EXPECT_EQ(rows->GetUnicodeString(4), u"0.25");
  // A number or a flag is no moment, as in the cached rows.
  EXPECT_EQ(ErrorOf([&] { rows->GetTimestamp(4); }).rfind("Convertion is not possible for column 4", 0), 0u);
  EXPECT_EQ(ErrorOf([&] { rows->GetTime(3); }).rfind("Convertion is not possible for column 3", 0), 0u);
}

// A value of no declared type comes as text: a moment or a time reads from
// it exact to the microsecond, and a text that holds none, or a moment the
// day number cannot hold, is refused by name, never read as another, on both
// result kinds. psqlODBC gives such a value as a text of no length, a long
// text, which no date getter reads (nor do PostgreSQL's own driver's): there
// the texts are given a length.
TEST_P(AdoResultSet, MomentsGivenAsTextReadExactlyOrAreRefusedByName) {
  const auto text = [&](const std::string& literal) {
    return "'" + literal + "'" + (IsPostgreSQL() ? "::varchar(30)" : "");
  };
  const std::string select = "SELECT " + text("2024-02-29 10:11:12.345678") + " AS m, " + text("-838:59:58.25") +
                             " AS t, " + text("2024-02-29") + " AS d, " + text("abc") + " AS x, " +
                             text("9999-12-31 23:59:59.999999") + " AS z, '2024-02-29' AS s";
  for (const bool cachedKind : {false, true}) {
    SCOPED_TRACE(cachedKind ? "cached" : "native");
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cachedKind) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery(select);
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetTimestamp(1), AnsiSqlDateToDateTime("2024-02-29 10:11:12.345678"));
    EXPECT_EQ(rows->GetDate(1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(rows->GetTime(2), AnsiSqlDateToDateTime("-838:59:58.25"));
    EXPECT_EQ(rows->GetDate(3), EncodeDate(2024, 2, 29));
    for (auto read : {&IZResultSet::GetDate, &IZResultSet::GetTime, &IZResultSet::GetTimestamp}) {
      try {
        ADD_FAILURE() << "read as " << (rows.get()->*read)(4);
      } catch (const EZSQLException& e) {
        EXPECT_EQ(e.Message().substr(0, 30), "The value 'abc' of column x is");
      }
    }
    // The last microsecond of 9999 would be the next day.
    EXPECT_EQ(ErrorOf([&] { rows->GetTimestamp(5); }),
              Format(SZColumnValueNotHeld, {"9999-12-31 23:59:59.999999", "z", "a moment"}));
    if (IsPostgreSQL())
      EXPECT_EQ(ErrorOf([&] { rows->GetDate(6); }),
                Format(SZConvertionIsNotPossible, {6, "AsciiStream", "Date"}));
    else
      EXPECT_EQ(rows->GetDate(6), EncodeDate(2024, 2, 29));
  }
}

// A date or moment no day number holds is refused by name when it is read
// (its row's other values read), never shown as another: the last
// microsecond of 9999 would be the next day, near year 1 a step of the day
// number is 10 microseconds; PostgreSQL's infinities, BC moments and years
// past 9999, which its ODBC driver's structures give as today, AD or
// 9999-12-31, are refused with the text that driver gives, or with the value
// it stands for where that driver gives no value (a time stamp's minus
// infinity, a date's infinities, a date past 9999); that driver gives a time
// stamp's infinity as 9999-12-31 23:59:59, so that text is refused as what
// may be infinity. Moments beside them read to the microsecond.
TEST_P(AdoResultSet, MomentsNoDayNumberHoldsAreRefusedByName) {
  const std::string table = db.Table("edges");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (id int, ts timestamp, d date)");
  struct Case {
    const char* stamp;
    const char* date;
    // What each reads as, or the text refused ("!" before it; "?" as what
    // may be infinity; "*" as a date's infinity, ">" as a date past 9999).
    std::string stampRead, dateRead;
  };
  const std::string lastSecond = IsPostgreSQL() ? "?9999-12-31 23:59:59" : "9999-12-31 23:59:59";
  std::vector<Case> cases = {
      {"9999-12-31 23:59:59", "9999-12-31", lastSecond, "9999-12-31"},
      {"2024-02-03 23:59:59.999999", "2024-02-03", "2024-02-03 23:59:59.999999", "2024-02-03"},
      {"0001-01-01 00:00:00.5", "0001-01-01", "0001-01-01 00:00:00.5", "0001-01-01"},
      {"9999-12-31 23:59:59.999999", "2000-01-01", "!9999-12-31 23:59:59.999999", "2000-01-01"},
      {"0001-01-01 00:00:00.000001", "2000-01-01", "!0001-01-01 00:00:00.000001", "2000-01-01"},
  };
  if (IsPostgreSQL()) {
    cases.push_back({"-infinity", "infinity", "!-infinity", "*0000-00-00"});
    cases.push_back({"0044-03-15 10:00:00 BC", "-infinity", "!0044-03-15 10:00:00 BC", "*0000-00-00"});
    cases.push_back({"10000-01-01 00:00:00", "10000-01-01", "!0000-00-00 00:00:00", ">1000-00-00"});
    cases.push_back({"infinity", "2000-01-01", "?9999-12-31 23:59:59", "2000-01-01"});
    cases.push_back({"9999-12-31 23:59:58.5", "2000-01-01", "9999-12-31 23:59:58.5", "2000-01-01"});
  }
  for (std::size_t i = 0; i < cases.size(); ++i)
    connection->InternalExecuteStatement("INSERT INTO " + table + " VALUES (" + std::to_string(i) + ", '" +
                                         cases[i].stamp + "', '" + cases[i].date + "')");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT id, ts, d FROM " + table + " ORDER BY id");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stamp) + " " + c.date);
    ASSERT_TRUE(rows->Next());
    const auto read = [&](const std::string& expected, const char* column, auto reader) {
      const std::string of = " of column " + std::string(column) + " in row " + std::to_string(rows->GetInt(1) + 1);
      const std::string given = expected.substr(1);
      const std::string where = "[22008] The value '" + given + "'" + of;
      if (expected[0] == '!') EXPECT_EQ(ErrorOf(reader), where + " is no moment a day number holds");
      else if (expected[0] == '?')
        EXPECT_EQ(ErrorOf(reader), where + " may be infinity, which the ODBC driver gives in the same form");
      else if (expected[0] == '*')
        EXPECT_EQ(ErrorOf(reader), "[22008] The value 'infinity' or '-infinity'" + of + ", which the ODBC driver " +
                                       "gives as '" + given + "', is no moment a day number holds");
      else if (expected[0] == '>')
        EXPECT_EQ(ErrorOf(reader), "[22008] The value" + of + " is a day past 9999-12-31, which the ODBC driver " +
                                       "gives as '" + given + "' and no day number holds");
      else EXPECT_EQ(reader(), expected);
    };
    read(c.stampRead, "ts", [&] { return SqlTimestampText(rows->GetTimestamp(2)); });
    read(c.dateRead, "d", [&] { return SqlDateText(rows->GetDate(3)); });
  }
}

// SQLite's ODBC driver describes INTEGER columns and whole-number
// expressions as 32-bit integers, though they hold 64 bits: every result
// kind reads every bit, and a narrower getter refuses by name.
TEST(AdoSQLiteIntegers, SixtyFourBitValuesAreExactOrRefusedByName) {
  PeerDatabase db(Peer::SQLite);
  db.Oracle("CREATE TABLE w (id INTEGER PRIMARY KEY, i INTEGER);"
            "INSERT INTO w VALUES (9223372036854775807, 4294967297), (1, -9223372036854775808), (2, 7);");
  Ref<IZAdoConnection> connection = db.DriverConnect();
  const auto notHeld = [](const std::string& value, const char* column, const char* what) {
    return Format(SZColumnValueNotHeld, {AnsiString(value), column, what});
  };
  Ref<IZStatement> forward = connection->CreateStatement();
  forward->SetResultSetType(rtForwardOnly);
  Ref<IZResultSet> rows = forward->ExecuteQuery("SELECT id, i, id + 0 AS e, 2147483648 AS x FROM w ORDER BY id DESC");
  for (const char* expected : {"9223372036854775807 4294967297", "2 7", "1 -9223372036854775808"}) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(std::string(rows->GetString(1)) + " " + std::string(rows->GetString(2)), expected);
    EXPECT_EQ(std::to_string(rows->GetLong(1)) + " " + std::to_string(rows->GetLong(2)), expected);
    EXPECT_EQ(rows->GetLong(3), rows->GetLong(1));
    EXPECT_EQ(rows->GetLong(4), 2147483648);
    EXPECT_EQ(ErrorOf([&] { rows->GetInt(4); }), notHeld("2147483648", "x", "a 32-bit integer"));
  }
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> cached = statement->ExecuteQuery("SELECT id, i FROM w ORDER BY id");
  for (const char* expected : {"1 -9223372036854775808", "2 7", "9223372036854775807 4294967297"}) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(cached->Next());
    EXPECT_EQ(std::to_string(cached->GetLong(1)) + " " + std::string(cached->GetString(2)), expected);
  }
  // The cache's own range check names the value and its column.
  EXPECT_EQ(ErrorOf([&] { cached->GetInt(2); }), notHeld("4294967297", "i", "a 32-bit integer"));
}

// A SQLite column may hold a value of any storage class whatever its
// declared type, and SQLite's ODBC driver converts a text that is no number,
// flag or moment of the column's type to NULL or by its leading digits: each
// such value reads as it is stored or is refused by name, never as NULL or as
// another value, on both result kinds. That driver describes a NUMERIC as a
// double and gives a stored double in 15 digits: a whole number a double does
// not keep is refused as a double and read whole by the other getters, and
// the greatest doubles, whose 15 digits lie beyond a double's range, are
// refused rather than read as infinity.
TEST(AdoSQLiteValues, ValuesOfAnotherStorageClassAreExactOrRefusedByName) {
  PeerDatabase db(Peer::SQLite);
  db.Oracle("CREATE TABLE w (id INTEGER PRIMARY KEY, n INTEGER, r DOUBLE, b BOOLEAN, d DATE, ts TIMESTAMP, u NUMERIC);"
            "INSERT INTO w (id, n, r, b, d, ts) VALUES (1, 7, 2.5, 1, '2024-02-29', '2024-02-29 10:11:12.5');"
            "INSERT INTO w (id, n, r, b) VALUES (2, '12abc', '1.5x', 'yes');"
            "INSERT INTO w (id, n, r, b, d, ts) VALUES (3, 'abc', 'abc', 2, 'abc', 'junk');"
            "INSERT INTO w (id, n, b, d, ts) VALUES (4, 2.5, 0.5, '2024-13-01', '2024-02-30 10:00:00');"
            "INSERT INTO w (id, n, r, b, d) VALUES (5, X'3132', X'00', 1.5, '');"
            "INSERT INTO w (id, n, b, d, ts) VALUES (6, 1e20, 'no', 12345, 45000.5);"
            "INSERT INTO w (id, r, u) VALUES (7, 1.7976931348623157e308, 9007199254740993),"
            " (8, -1.7976931348623157e308, -9007199254740993), (9, 9e999, 2.5), (10, -9e999, 9007199254740992);");
  const auto notOf = [](const char* value, const char* column, int row, const char* what) {
    return "[22003] The value '" + std::string(value) + "' of column " + column + " in row " + std::to_string(row) +
           " is not " + what;
  };
  const auto noMoment = [](const char* value, const char* column, int row) {
    return "[22008] The value '" + std::string(value) + "' of column " + column + " in row " + std::to_string(row) +
           " is no moment a day number holds";
  };
  const auto beyond = [](const char* value) {
    return "[22003] The value '" + std::string(value) + "' of column r in row 1 is beyond the range of a double";
  };
  const auto notDouble = [](const char* value) {
    return std::string(Format(SZColumnValueNotHeld, {AnsiString(value), "u", "a double"}));
  };
  struct Case {
    int id;
    const char* column;
    std::string expected;  // the value read, or the refusal's text
  };
  const Case cases[] = {
      {1, "n", "7"}, {1, "r", "2.5"}, {1, "b", "true"}, {1, "d", "2024-02-29"}, {1, "ts", "2024-02-29 10:11:12.5"},
      {2, "n", notOf("12abc", "n", 1, "a whole number")}, {2, "r", notOf("1.5x", "r", 1, "a number")},
      {2, "b", "true"}, {2, "d", "NULL"},
      {3, "n", notOf("abc", "n", 1, "a whole number")}, {3, "r", notOf("abc", "r", 1, "a number")},
      {3, "b", notOf("2", "b", 1, "a Boolean")}, {3, "d", noMoment("abc", "d", 1)}, {3, "ts", noMoment("junk", "ts", 1)},
      {4, "n", notOf("2.5", "n", 1, "a whole number")}, {4, "b", notOf("0.5", "b", 1, "a Boolean")},
      {4, "d", noMoment("2024-13-01", "d", 1)}, {4, "ts", noMoment("2024-02-30 10:00:00", "ts", 1)},
      {5, "n", notOf("X'3132'", "n", 1, "a whole number")}, {5, "r", notOf("X'00'", "r", 1, "a number")},
      {5, "b", notOf("1.5", "b", 1, "a Boolean")}, {5, "d", noMoment("", "d", 1)},
      {6, "n", notOf("1.0e+20", "n", 1, "a whole number")}, {6, "b", "false"}, {6, "d", noMoment("12345", "d", 1)},
      {6, "ts", noMoment("45000.5", "ts", 1)},
      {7, "r", beyond("1.79769313486232e+308")}, {7, "u", notDouble("9007199254740993")},
      {8, "r", beyond("-1.79769313486232e+308")}, {8, "u", notDouble("-9007199254740993")},
      {9, "r", "Infinity"}, {9, "u", "2.5"}, {10, "r", "-Infinity"}, {10, "u", std::string(FloatToSqlStr(9007199254740992.0))},
  };
  Ref<IZAdoConnection> connection = db.DriverConnect();
  const auto reading = [](IZResultSet* rows) -> std::string {
    if (rows->IsNull(1)) return "NULL";
    switch (rows->GetMetadata()->GetColumnType(1)) {
      case stInteger: case stLong: return std::to_string(rows->GetLong(1));
      case stDouble: {
        const double value = rows->GetDouble(1);
        return std::isinf(value) ? (value < 0 ? "-Infinity" : "Infinity") : std::string(FloatToSqlStr(value));
      }
      case stBoolean: return rows->GetBoolean(1) ? "true" : "false";
      case stDate: return std::string(SqlDateText(rows->GetDate(1)));
      default: return std::string(SqlTimestampText(rows->GetTimestamp(1)));
    }
  };
  for (const Case& c : cases) {
    const AnsiString sql = Format("SELECT %s FROM w WHERE id = %d", {c.column, c.id});
    for (const bool cachedRows : {false, true}) {
      SCOPED_TRACE(std::to_string(c.id) + " " + c.column + (cachedRows ? " cached" : " forward-only"));
      Ref<IZStatement> statement = connection->CreateStatement();
      statement->SetResultSetConcurrency(cachedRows ? rcUpdatable : rcReadOnly);
      std::string read;
      try {
        Ref<IZResultSet> rows = statement->ExecuteQuery(sql);
        read = rows->Next() ? reading(rows.get()) : "no row";
      } catch (const Exception& e) {
        read = e.Message();
      }
      EXPECT_EQ(read, c.expected);
    }
  }
  Ref<IZStatement> forward = connection->CreateStatement();
  forward->SetResultSetType(rtForwardOnly);
  Ref<IZResultSet> wholes = forward->ExecuteQuery("SELECT u FROM w WHERE id IN (7, 8) ORDER BY id");
  for (const long long expected : {9007199254740993LL, -9007199254740993LL}) {
    ASSERT_TRUE(wholes->Next());
    EXPECT_EQ(wholes->GetLong(1), expected);
    EXPECT_EQ(wholes->GetBigDecimal(1), static_cast<long double>(expected));
    EXPECT_EQ(wholes->GetString(1), IntToStr(expected));
  }
}

// A SQLite TIME column may hold any text: one that is no time is refused
// by every getter naming its value, column and row, on both result kinds,
// while a time beside it reads whole; the date getter refuses any time by
// its type.
TEST(AdoSQLiteValues, ATimeThatIsNoTimeIsRefusedByNameByEveryGetter) {
  PeerDatabase db(Peer::SQLite);
  db.Oracle("CREATE TABLE tm (id INTEGER PRIMARY KEY, t TIME);"
            "INSERT INTO tm VALUES (1, '10:11:12.5'), (2, 'noon'), (3, '10:61:00'), (4, '');");
  const std::function<std::string(IZResultSet&)> getters[] = {
      [](IZResultSet& r) { return std::string(SqlTimeText(r.GetTime(1))); },
      [](IZResultSet& r) { return std::string(SqlTimestampText(r.GetTimestamp(1))); },
      [](IZResultSet& r) { return std::string(SqlDateText(r.GetDate(1))); },
      [](IZResultSet& r) { return std::string(r.GetString(1)); },
      [](IZResultSet& r) { return std::string(r.IsNull(1) ? "NULL" : "not NULL"); },
  };
  const std::vector<std::string> good = {"10:11:12.5", "1899-12-30 10:11:12.5", "", "10:11:12.5", "not NULL"};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  // The value read, or the refusal's text: the cached result may refuse it
  // while it reads the row.
  const auto reading = [&](bool cachedRows, int id, const std::function<std::string(IZResultSet&)>& getter) {
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetConcurrency(cachedRows ? rcUpdatable : rcReadOnly);
    try {
      Ref<IZResultSet> rows = statement->ExecuteQuery(Format("SELECT t FROM tm WHERE id = %d", {id}));
      return rows->Next() ? getter(*rows) : std::string("no row");
    } catch (const Exception& e) {
      return std::string(e.Message());
    }
  };
  const char* const stored[] = {"noon", "10:61:00", ""};
  for (const bool cachedRows : {false, true})
    for (int id = 1; id <= 4; ++id) {
      SCOPED_TRACE(std::to_string(id) + (cachedRows ? " cached" : " forward-only"));
      for (std::size_t g = 0; g < std::size(getters); ++g) {
        // Both kinds refuse a time's date by its type, before its text.
        const std::string expected =
            g == 2      ? "Convertion is not possible for column 1 from Time to Date"
            : id == 1   ? good[g]
                        : "[22008] The value '" + std::string(stored[id - 2]) + "' of column t in row 1 is not a time";
        EXPECT_EQ(reading(cachedRows, id, getters[g]), expected);
      }
    }
}

// A numeric of more digits than a double keeps is read by GetDouble as the
// double that shows it or refused by name, never as a neighbouring double
// (by GetBigDecimal as the extended number, or refused so),
// and a text is a flag only as a flag's word, 0 or 1: on the native and the
// cached result alike.
TEST(AdoPostgreSQLNumbers, DoublesAndFlagsAreExactOrRefusedByNameOnBothResultKinds) {
  PeerDatabase db{Peer::PostgreSQL};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  const std::string table = db.Table("exact");
  connection->InternalExecuteStatement("CREATE TABLE " + table +
                                       " (a numeric(19,0), b numeric(18,1), c numeric(19,0), t varchar(5), "
                                       "u varchar(5), n numeric(19,0), x numeric(30,0))");
  connection->InternalExecuteStatement("INSERT INTO " + table + " VALUES (1234567890123456789, 12345678901234567.8, "
                                       "9007199254740992, '2', 'true', NULL, 1234567890123456789012345)");
  const auto notHeld = [](const char* value, const char* column, const char* what) {
    return Format(SZColumnValueNotHeld, {AnsiString(value), column, what});
  };
  for (const bool cachedKind : {false, true}) {
    SCOPED_TRACE(cachedKind ? "cached" : "native");
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cachedKind) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT a, b, c, t, u, n, x FROM " + table);
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(ErrorOf([&] { rows->GetDouble(1); }), notHeld("1234567890123456789", "a", "a double"));
    EXPECT_EQ(ErrorOf([&] { rows->GetDouble(2); }), notHeld("12345678901234567.8", "b", "a double"));
    EXPECT_EQ(rows->GetBigDecimal(1), 1234567890123456789.0L);
    EXPECT_EQ(rows->GetDouble(3), 9007199254740992.0);
    EXPECT_EQ(ErrorOf([&] { rows->GetBoolean(4); }), notHeld("2", "t", "a Boolean"));
    EXPECT_TRUE(rows->GetBoolean(5));
    EXPECT_EQ(rows->GetDouble(6), 0);
    EXPECT_TRUE(rows->WasNull());
    EXPECT_EQ(ErrorOf([&] { rows->GetBigDecimal(7); }),
              notHeld("1234567890123456789012345", "x", "an extended number"));
  }
}

// SQLite's ODBC driver hands a double over in 15 digits, so the row
// condition it allows does not find a double that needs 17. Such an edit
// changes nothing and is refused naming the table, the columns the row was
// looked up by and the double as the likely reason; the others reach their
// rows.
TEST(AdoSQLiteRows, AnEditThatFindsNoRowNamesItsTableAndColumns) {
  PeerDatabase db{Peer::SQLite};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  const std::string table = db.Table("loose");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (a real, b varchar(5))");
  connection->InternalExecuteStatement("INSERT INTO " + table +
                                       " VALUES (0.5, 'p'), (0.30000000000000004, 'q'), (2.5, 'r')");
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT a, b FROM " + table);
  const std::string done = "<nothing raised>";
  std::vector<std::string> outcomes;
  while (rows->Next()) {
    rows->UpdateString(2, "z");
    outcomes.push_back(ErrorOf([&] { rows->UpdateRow(); }));
    if (outcomes.back() != done) rows->CancelRowUpdates();
  }
  const std::string notFound =
      Format(SZUpdateRecordCount, {0}) + Format(SZRowNotFound, {"\"" + table + "\"", "a, b"}) +
      Format(SZInexactRowCondition, {"a"});
  EXPECT_EQ(outcomes, (std::vector<std::string>{done, notFound, done}));
  EXPECT_EQ(db.Oracle("SELECT typeof(a), printf('%!.17g', a), b FROM " + table),
            "real|0.5|z\nreal|0.30000000000000004|q\nreal|2.5|z");
}

// A single keeps about seven digits: a decimal of more is read by GetFloat
// as the single that shows it or refused by name, never as a neighbouring
// single (SQLite keeps a numeric as a double, which its ODBC driver
// describes so); a whole number is read by GetBigDecimal to its last bit.
// On both result kinds.
TEST_P(AdoResultSet, NarrowAndWideNumbersAreExactOrRefusedByName) {
  const std::string table = db.Table("widths");
  connection->InternalExecuteStatement("CREATE TABLE " + table +
                                       " (id int, w numeric(12,3), h numeric(12,3), l bigint, d numeric(38,37))");
  // d's value has more digits than a long double keeps, and its nearest
  // double is 0.1: on PostgreSQL neither a single nor a double shows it.
  connection->InternalExecuteStatement("INSERT INTO " + table +
                                       " VALUES (1, 123456789.123, 0.5, 9223372036854775807, "
                                       "0.1000000000000000000000000000000000001), "
                                       "(2, 16777217, 0.1, -9223372036854775807, 0), "
                                       "(3, 1.25, 16777216, 9007199254740993, 0)");
  // The refusal names the value (as the data source or the cache spells
  // it) and the column.
  const auto refused = [&](auto get, const char* name, const char* what) {
    const std::string refusal = ErrorOf(get);
    return refusal.rfind("The value '", 0) == 0 &&
           refusal.find(std::string("' of column ") + name + " is not " + what + " that a field can hold") !=
               std::string::npos;
  };
  const auto refusedAsFloat = [&](int column) {
    return refused([&] { rows_->GetFloat(column); }, column == 1 ? "w" : "d", "a float");
  };
  for (const bool cachedKind : {false, true}) {
    SCOPED_TRACE(cachedKind ? "cached" : "native");
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cachedKind) statement->SetResultSetConcurrency(rcUpdatable);
    rows_ = statement->ExecuteQuery("SELECT w, h, l, d FROM " + table + " ORDER BY id");
    ASSERT_TRUE(rows_->Next());
    if (IsPostgreSQL()) {
      EXPECT_TRUE(refusedAsFloat(1)) << ErrorOf([&] { rows_->GetFloat(1); });
      EXPECT_TRUE(refusedAsFloat(4)) << ErrorOf([&] { rows_->GetFloat(4); });
      EXPECT_TRUE(refused([&] { rows_->GetDouble(4); }, "d", "a double")) << ErrorOf([&] { rows_->GetDouble(4); });
      EXPECT_EQ(rows_->GetString(4), "0.1000000000000000000000000000000000001");
    } else {
      EXPECT_EQ(rows_->GetFloat(4), 0.1f);
    }
    EXPECT_EQ(rows_->GetFloat(2), 0.5f);
    EXPECT_EQ(rows_->GetBigDecimal(3), 9223372036854775807.0L);
    EXPECT_EQ(rows_->GetLong(3), INT64_MAX);
    ASSERT_TRUE(rows_->Next());
    if (IsPostgreSQL()) {
      EXPECT_TRUE(refusedAsFloat(1)) << ErrorOf([&] { rows_->GetFloat(1); });
    }
    EXPECT_EQ(rows_->GetFloat(2), 0.1f);
    EXPECT_EQ(rows_->GetBigDecimal(3), -9223372036854775807.0L);
    ASSERT_TRUE(rows_->Next());
    EXPECT_EQ(rows_->GetFloat(1), 1.25f);
    EXPECT_EQ(rows_->GetFloat(2), 16777216.0f);
    EXPECT_EQ(rows_->GetBigDecimal(3), 9007199254740993.0L);
  }
}

// psqlODBC hands a numeric's and a float's NaN out as text: each reads as
// the double NaN on both result kinds, and as no whole number.
TEST(AdoPostgreSQLNumbers, NaNReadsAsTheDoubleNaNOnBothResultKinds) {
  PeerDatabase db{Peer::PostgreSQL};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  const std::string table = db.Table("nan");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (u numeric, p numeric(10,2), f float8, r real)");
  connection->InternalExecuteStatement("INSERT INTO " + table + " VALUES ('NaN', 'NaN', 'NaN', 'NaN')");
  for (const bool cachedKind : {false, true}) {
    SCOPED_TRACE(cachedKind ? "cached" : "native");
    Ref<IZStatement> statement = connection->CreateStatement();
    if (cachedKind) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT u, p, f, r FROM " + table);
    ASSERT_TRUE(rows->Next());
    for (int column = 1; column <= 4; ++column) {
      SCOPED_TRACE(column);
      EXPECT_TRUE(std::isnan(rows->GetDouble(column)));
      EXPECT_FALSE(rows->WasNull());
      EXPECT_TRUE(std::isnan(rows->GetFloat(column)));
      EXPECT_NE(ErrorOf([&] { rows->GetLong(column); }), "<nothing raised>");
    }
  }
}

// A session's own settings, from the server, a role or PGOPTIONS, change no
// value read or written over psqlODBC. A time stamp with a zone reads as the
// native driver reads it, in UTC, whatever the session's zone (in one with
// summer time a moment's own clock would give two moments one value), and a
// moment written to one is that moment in UTC; an interval keeps the one
// form whatever the style.
TEST(AdoPostgreSQLSession, MomentsAndIntervalsAreTheSameWhateverTheSessionsZoneAndStyle) {
  PeerDatabase db{Peer::PostgreSQL};
  const std::string table = db.Table("zoned");
  db.Oracle("CREATE TABLE " + table + " (id int, tz timestamptz(6)); GRANT ALL ON " + table +
            " TO PUBLIC; INSERT INTO " + table +
            " VALUES (1, '2024-03-31 01:30:00.123456+00'), (2, '1950-07-01 23:59:59.999999+00')");
  StyledRole role("ISO, YMD");
  role.Set("TimeZone = 'Asia/Kolkata'");
  const std::vector<SessionWay> ways = SessionWays(db, role, "-c TimeZone=America/St_Johns -c IntervalStyle=iso_8601");
  int id = 10;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Ref<IZAdoConnection> connection = way.connect();
    Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
        "SELECT id, tz, '1 year 2 mons 3 days 04:05:06.5'::interval, '-1 day +02:00'::interval FROM " + table +
        " WHERE id < 10 ORDER BY id");
    Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO " + table + " VALUES (?, ?)");
    for (const char* expected : {"2024-03-31 01:30:00.123456", "1950-07-01 23:59:59.999999"}) {
      ASSERT_TRUE(rows->Next());
      EXPECT_EQ(SqlTimestampText(rows->GetTimestamp(2)), expected);
      EXPECT_EQ(rows->GetString(3), "1 year 2 mons 3 days 04:05:06.5");
      EXPECT_EQ(rows->GetString(4), "-1 days +02:00:00");
      insert->SetInt(1, ++id);
      insert->SetTimestamp(2, rows->GetTimestamp(2));
      insert->ExecuteUpdatePrepared();
    }
    connection->Close();
  }
  // psql's own session in UTC; its last line is the query's.
  const auto moments = [&](const char* which) {
    const std::string out =
        db.Oracle("SET TimeZone = 'UTC'; SELECT string_agg(tz::text, ',' ORDER BY id) FROM " + table + which);
    return out.substr(out.rfind('\n') + 1);
  };
  const std::string read = moments(" WHERE id < 10");
  EXPECT_EQ(moments(" WHERE id > 10"), read + "," + read + "," + read);
}

// A caller's own SET, RESET or set_config, alone or in any statement of a
// compound text, changes no value read afterwards: doubles keep every digit,
// a moment with a zone reads in UTC, dates and intervals in their one form.
TEST(AdoPostgreSQLSession, TheCallersOwnSettingsChangeNoValueRead) {
  PeerDatabase db{Peer::PostgreSQL};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  const char* const statements[] = {
      "SET extra_float_digits = 0",
      "SET TimeZone = 'Asia/Kolkata'",
      "SET DateStyle = 'German'",
      "SET DateStyle = 'SQL, DMY'",
      "SET IntervalStyle = 'sql_standard'",
      "RESET ALL",
      "SELECT 1; SET extra_float_digits = 0",
      "BEGIN; SET DateStyle = 'Postgres, MDY'; COMMIT",
      "(SELECT 1); SET IntervalStyle = 'iso_8601'",
      "SELECT set_config('TimeZone', 'America/St_Johns', false)",
      "SELECT 'a;b' AS \"c;d\"; SET extra_float_digits = 0",
      "/* a note */ SET extra_float_digits = 0",
      // A prepared command's text, its parameter the value.
      "SELECT set_config('extra_float_digits', ?, false)",
      // The prepared statement's text is not at hand when it runs.
      "PREPARE vx_no_digits AS SELECT set_config('extra_float_digits', '0', false)",
      "EXECUTE vx_no_digits",
  };
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    Ref<IZStatement> statement = connection->CreateStatement();
    if (std::string(sql).find('?') == std::string::npos) {
      statement->Execute(sql);
    } else {
      Ref<IZPreparedStatement> prepared = connection->PrepareStatement(sql);
      prepared->SetString(1, "0");
      prepared->ExecuteQueryPrepared();
    }
    Ref<IZResultSet> rows = statement->ExecuteQuery(
        "SELECT 0.30000000000000004::float8, timestamptz '2024-01-01 00:00:00+00', date '2024-03-02', "
        "interval '1 day 02:03:04.5'");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDouble(1), 0.30000000000000004);
    EXPECT_EQ(SqlTimestampText(rows->GetTimestamp(2)), "2024-01-01 00:00:00");
    EXPECT_EQ(rows->GetDate(3), EncodeDate(2024, 3, 2));
    EXPECT_EQ(rows->GetString(4), "1 day 02:03:04.5");
  }
}

// A text that changed a setting for good (a SET committed before a block)
// and then fails raises its own error, and what is read afterwards is
// exact: the forms are set again at once or, where the failure leaves a
// block failed, when the block ends.
TEST(AdoPostgreSQLSession, ATextThatFailsAfterChangingASettingChangesNoValueRead) {
  PeerDatabase db{Peer::PostgreSQL};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  enum class End { None, RollbackText, RollbackCall };
  const struct {
    const char* sql;
    End end;
  } cases[] = {
      {"SET extra_float_digits = 0; COMMIT; SELECT 1/0", End::None},
      {"BEGIN; SET extra_float_digits = 0; SET DateStyle = 'SQL, DMY'; COMMIT; SELECT 1/0", End::None},
      {"SET extra_float_digits = 0; COMMIT; BEGIN; SELECT 1/0", End::RollbackText},
      // In a transaction: the forms set again at once are set in it, and
      // its rollback would undo them.
      {"SET extra_float_digits = 0; COMMIT; BEGIN; SELECT 1/0", End::RollbackCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + (c.end == End::RollbackCall ? " (rolled back)" : ""));
    connection->SetAutoCommit(c.end != End::RollbackCall);
    const AnsiString error = ErrorOf([&] { connection->CreateStatement()->Execute(c.sql); });
    EXPECT_NE(error.find("division by zero"), AnsiString::npos) << error;
    if (c.end == End::RollbackText) connection->CreateStatement()->Execute("ROLLBACK");
    if (c.end == End::RollbackCall) connection->Rollback();
    Ref<IZResultSet> rows =
        connection->CreateStatement()->ExecuteQuery("SELECT 0.30000000000000004::float8, date '2024-03-02'");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDouble(1), 0.30000000000000004);
    EXPECT_EQ(rows->GetDate(2), EncodeDate(2024, 3, 2));
  }
  connection->SetAutoCommit(true);
}

// A date style a function set, which the connection cannot see, has
// psqlODBC give a date as its first number in month 00; it is refused as
// the text it came as, never as a day past 9999.
TEST(AdoPostgreSQLSession, ADateInAStyleAFunctionSetIsRefusedAsItCame) {
  PeerDatabase db{Peer::PostgreSQL};
  db.Oracle("CREATE OR REPLACE FUNCTION vx_dmy_dates() RETURNS text LANGUAGE sql AS "
            "$$SELECT set_config('DateStyle', 'SQL, DMY', false)$$");
  Ref<IZAdoConnection> connection = db.DriverConnect();
  connection->CreateStatement()->ExecuteQuery("SELECT vx_dmy_dates()");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT date '2024-02-03' AS d");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(ErrorOf([&] { rows->GetDate(1); }),
            "[22008] The value '0003-00-00' of column d in row 1 is no moment a day number holds");
  connection->Close();
  db.Oracle("DROP FUNCTION vx_dmy_dates()");
}

// psqlODBC describes money as a double. An amount whose cents a double
// keeps reads as that number by every getter; the largest and the smallest,
// which it cannot keep, are refused by name (their row's other values read),
// never read as a neighbouring amount. Given as text or as a decimal, both
// are written to the cent.
TEST(AdoPostgreSQLMoney, AmountsADoubleCannotKeepAreRefusedByNameAndWrittenWhole) {
  PeerDatabase db{Peer::PostgreSQL};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  const std::string table = db.Table("money");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (id int, m money)");
  struct Case {
    const char* amount;
    bool held;
  };
  const Case cases[] = {{"1000.00", true},  {"-1234567.89", true},           {"0.01", true},
                        {"92233720368547758.07", false}, {"-92233720368547758.08", false}};
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO " + table + " VALUES (?, ?)");
  for (int i = 0; i < 5; ++i) {
    insert->SetInt(1, i);
    insert->SetString(2, cases[i].amount);
    insert->ExecuteUpdatePrepared();
  }
  insert->SetInt(1, 5);
  insert->SetBigDecimal(2, -92233720368547758.08L);
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(db.Oracle("SELECT string_agg(m::numeric::text, ' ' ORDER BY id) FROM " + table),
            "1000.00 -1234567.89 0.01 92233720368547758.07 -92233720368547758.08 -92233720368547758.08");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT id, m FROM " + table + " ORDER BY id");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    ASSERT_TRUE(rows->Next());
    const std::string id = std::to_string(rows->GetInt(1));
    if (c.held) {
      EXPECT_EQ(rows->GetString(2), FloatToSqlStr(std::strtod(c.amount, nullptr)));
      EXPECT_EQ(rows->GetDouble(2), std::strtod(c.amount, nullptr));
      EXPECT_EQ(rows->GetBigDecimal(2), std::strtod(c.amount, nullptr));
      continue;
    }
    const std::string text = c.amount[0] == '-' ? "-$92,233,720,368,547,758.08" : "$92,233,720,368,547,758.07";
    const std::string refused = "[22003] The value '" + text + "' of column m in row " +
                                std::to_string(std::stoi(id) + 1) + " is no amount a double holds to the cent";
    EXPECT_EQ(ErrorOf([&] { rows->GetDouble(2); }), refused);
    EXPECT_EQ(ErrorOf([&] { rows->GetBigDecimal(2); }), refused);
    EXPECT_EQ(ErrorOf([&] { rows->GetString(2); }), refused);
  }
}

// SQLite keeps the bytes it is given as a text: a value that is no UTF-8 is
// refused by name (column, row, byte) when read, as code-page or as wide
// text, never read with a character guessed for it (U+FFFD); its row's
// other values and the rows after it read as they are, in the cached rows
// too.
// A bigint, an int or a double that a double or a float does not hold is
// refused by name on both result kinds, never read as a neighbour.
TEST_P(AdoResultSet, ANumberADoubleOrFloatDoesNotHoldIsRefusedByName) {
  const std::string table = db.Table("narrow");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (id int, b bigint, i int, d double precision)");
  connection->InternalExecuteStatement("INSERT INTO " + table +
                                       " VALUES (1, 9007199254740993, 16777217, 123456789.125),"
                                       " (2, 16777216, 16777216, 0.1), (3, NULL, NULL, 0.30000001)");
  auto q = [&](const char* column, int id) { return "SELECT " + std::string(column) + " FROM " + table + " WHERE id = " + std::to_string(id); };
  for (const auto& c : narrow_floats::TableCases(q, "d"))
    narrow_floats::ExpectNarrowFloats(connection.get(), c.Cases, c.Column);
  // A double whose nearest single is another number (0.3).
  narrow_floats::ExpectNarrowFloats(connection.get(),
                                    {{q("d", 3), true, "!0.30000001"}, {q("d", 3), false, "0.30000001"}}, "d");
}

TEST_P(AdoResultSet, TextThatIsNoUtf8IsRefusedByName) {
  if (IsPostgreSQL()) GTEST_SKIP() << "PostgreSQL keeps its texts well formed";
  const std::string table = db.Table("bad_utf8");
  db.Oracle("CREATE TABLE " + table + " (id int, v text); INSERT INTO " + table +
            " VALUES (1, 'ok'), (2, CAST(X'41E842' AS TEXT)), (3, CAST(X'C48D' AS TEXT)), (4, CAST(X'C080' AS TEXT));");
  const std::string select = "SELECT id, v AS w FROM " + table + " ORDER BY id";
  const char* const expected[] = {"1|ok", "2|The value of column w in row 2 holds the byte 0xE8, which is no UTF-8",
                                  "3|\xE8" /* č in Windows-1250 */,
                                  "4|The value of column w in row 4 holds the byte 0xC0, which is no UTF-8"};
  for (const bool cachedKind : {false, true}) {
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(std::string(wide ? "wide" : "code page") + (cachedKind ? " cached" : ""));
      Ref<IZStatement> statement = connection->CreateStatement();
      if (cachedKind) statement->SetResultSetConcurrency(rcUpdatable);
      Ref<IZResultSet> rows = statement->ExecuteQuery(select);
      for (const char* want : expected) {
        ASSERT_TRUE(rows->Next()) << want;
        std::string read = rows->GetString(1) + "|";
        try {
          read += wide ? WideToAnsi(rows->GetUnicodeString(2)) : rows->GetString(2);
        } catch (const Exception& e) {
          read += e.Message().substr(e.Message().find(' ') + 1);  // after the SQLSTATE
        }
        EXPECT_EQ(read, want);
      }
      EXPECT_FALSE(rows->Next());
    }
  }
}

// Decimals wider than a long double keep every digit in the cached row and
// are written back untouched by an edit of another column. SQLite keeps
// such numbers as doubles itself.
TEST_P(AdoResultSet, WideDecimalsKeepEveryDigitInTheCachedRow) {
  if (!IsPostgreSQL()) GTEST_SKIP() << "SQLite holds no decimal wider than a double";
  const std::string table = db.Table("decimals");
  connection->InternalExecuteStatement("CREATE TABLE " + table +
                                       " (id int PRIMARY KEY, n numeric(38,10), m numeric(18,4), other int)");
  connection->InternalExecuteStatement("INSERT INTO " + table +
                                       " VALUES (1, 9999999999999999999999999999.9999999999, 12345678901234.5678, 0), "
                                       "(2, -0.0000000001, -99999999999999.9999, 0)");
  const std::string printed = db.Oracle("SELECT n || '|' || m FROM " + table + " ORDER BY id");
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, n, m, other FROM " + table + " ORDER BY id");
  std::string read;
  while (rows->Next()) {
    read += (read.empty() ? "" : "\n") + rows->GetString(2) + "|" + rows->GetString(3);
    rows->UpdateInt(4, 1);
    rows->UpdateRow();
  }
  EXPECT_EQ(read, printed);
  EXPECT_EQ(db.Oracle("SELECT n || '|' || m FROM " + table + " WHERE other = 1 ORDER BY id"), printed);
}

// Text the system's code page cannot hold reads whole as wide text and is
// refused by name as code-page text, in the native and the cached result.
// A long text handed over as wide text, as a Unicode ODBC driver gives it:
// what the code page lacks is refused by name, as a stream and as bytes.
TEST(AdoResultSetInMemory, LongTextOutsideTheCodePageIsRefusedByName) {
  const std::vector<AdoColumnSpec> columns = {
      {"memo", adLongVarChar, 100000, DBCOLUMNFLAGS_WRITE | DBCOLUMNFLAGS_ISLONG, Variant("memo"), false}};
  auto rows = MakeRef<TZAdoResultSet>(nullptr, InMemory(columns, {{Variant(named_refusals::kCyrillic)}}), "");
  ASSERT_TRUE(rows->Next());
  const AnsiString refused = Format(SZCharacterOutsideCodePage, {"0434"});
  EXPECT_EQ(ErrorOf([&] { rows->GetBlob(1); }), refused);
  EXPECT_EQ(ErrorOf([&] { rows->GetBytes(1); }), refused);
}

TEST_P(AdoResultSet, TextOutsideTheCodePageIsWholeOrRefusedByName) {
  const std::string table = db.Table("wide");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (id int PRIMARY KEY, note varchar(40))");
  db.Oracle("INSERT INTO " + table + " VALUES (1, '" + WideToUtf8(named_refusals::kCyrillic) + "')");
  const AnsiString refused = Format(SZCharacterOutsideCodePage, {"0434"});
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT note FROM " + table);
  ASSERT_TRUE(rows->Next());
  EXPECT_TRUE(rows->GetUnicodeString(1) == named_refusals::kCyrillic);
  EXPECT_EQ(ErrorOf([&] { rows->GetString(1); }), refused);
  // A long text too: as a stream it is refused by name, never read with "?".
  const std::string memo = db.Table("wide_memo");
  connection->InternalExecuteStatement("CREATE TABLE " + memo + " (memo text)");
  db.Oracle("INSERT INTO " + memo + " VALUES ('" + WideToUtf8(named_refusals::kCyrillic) + "')");
  Ref<IZResultSet> memos = connection->CreateStatement()->ExecuteQuery("SELECT memo FROM " + memo);
  ASSERT_TRUE(memos->Next());
  EXPECT_EQ(ErrorOf([&] { memos->GetBlob(1); }), refused);
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  EXPECT_EQ(ErrorOf([&] {
              Ref<IZResultSet> cached = statement->ExecuteQuery("SELECT id, note FROM " + table);
              while (cached->Next()) cached->GetString(2);
            }),
            refused);
}

TEST_P(AdoResultSet, APostThatWouldReachTwoEqualRowsChangesNothing) {
  const std::string table = db.Table("twins");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (a int, b varchar(20))");
  equal_rows::ExpectEqualRowsLeftAlone(connection.get(), table, [&](const std::string& sql) { return db.Oracle(sql); });
}

INSTANTIATE_TEST_SUITE_P(Peers, AdoResultSet, testing::Values(Peer::SQLite, Peer::PostgreSQL), PeerName);

}  // namespace
