// The native Oracle cursor against the client double: the first Next runs
// the query, the end is remembered, NULLs, number and date conversions, LOB
// columns read in pieces, LONG text through its buffer, and the resolver's
// DUAL queries and the sequence texts.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/datetime.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/oracle/oracle_result_set.h"
#include "sql/drivers/oracle/oracle_statement.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"

namespace {

using namespace oracle_test;
using oci_probe::Probe;

class OracleResultSet : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    connection = Connect();
    ExecuteInSession(connection.get(),
                     "CREATE TABLE r (id NUMBER(10,0), amount NUMBER(5,2), day DATE, notes CLOB, image BLOB, "
                     "memo LONG, name VARCHAR2(10))");
    ExecuteInSession(connection.get(),
                     "INSERT INTO r VALUES (1, 12.5, '2024-02-29 13:05:07', printf('%.3000c', 'x'), NULL, "
                     "'long text', NULL)");
    for (int i = 2; i <= 5; ++i) ExecuteInSession(connection.get(), Format("INSERT INTO r (id) VALUES (%d)", {i}));
    connection->CommitStatementWork();
    statement = connection->CreateStatement();
    oci_probe::Reset();
  }
  void TearDown() override {
    statement = nullptr;
    connection = nullptr;
    OracleTest::TearDown();
  }

  Ref<IZOracleConnection> connection;
  Ref<IZStatement> statement;
};

// A NUMBER without precision (described with scale -127) is read as its
// text, natively and cached: every one of its digits, never through a
// double or as a whole number. GetLong gives a whole number 64 bits hold
// and refuses any other by name. The double keeps the texts as written.
TEST_F(OracleResultSet, ANumberWithoutPrecisionKeepsEveryDigit) {
  ExecuteInSession(connection.get(), "CREATE TABLE n (x NUMBER)");
  const char* values[] = {"12345678901234567", "1234567890123.4567", "-0.00000000000000000000000000000000000001",
                          "12345678901234567890123456789012345678"};
  for (const char* value : values)
    ExecuteInSession(connection.get(), Format("INSERT INTO n VALUES (CAST('%s' AS BLOB))", {value}));
  connection->CommitStatementWork();
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> query = connection->CreateStatement();
    query->SetResultSetType(type);
    Ref<IZResultSet> rows = query->ExecuteQuery("SELECT x FROM n");
    EXPECT_EQ(rows->GetMetadata()->GetColumnType(1), stString);
    for (const char* value : values) {
      ASSERT_TRUE(rows->Next());
      EXPECT_EQ(rows->GetString(1), value);
      if (value == values[0]) {
        EXPECT_EQ(rows->GetLong(1), 12345678901234567);
        continue;
      }
      try {
        ADD_FAILURE() << value << " read as " << rows->GetLong(1);
      } catch (const EZSQLException& e) {
        EXPECT_NE(e.Message().find(value), AnsiString::npos) << e.Message();
      }
    }
    EXPECT_FALSE(rows->Next());
  }
}

// Each narrow getter hands out the number stored or refuses it from the
// first value beyond it on either side; a float refuses a number beyond its
// range by name, never hands out an infinity. A fraction is refused by every
// whole-number getter and the Boolean one, as is a text that is no flag.
TEST_F(OracleResultSet, GettersRefuseTheFirstValueBeyondThem) {
  ExecuteInSession(connection.get(), "CREATE TABLE e (id NUMBER(10,0), v NUMBER(19,0), x NUMBER, f NUMBER(5,2), "
                                     "t VARCHAR2(10))");
  const char* values[] = {"127", "-128", "128", "-129", "32767", "-32768", "32768", "-32769",
                          "2147483647", "-2147483648", "2147483648", "-2147483649"};
  int id = 0;
  for (const char* value : values)
    ExecuteInSession(connection.get(), Format("INSERT INTO e (id, v) VALUES (%d, %s)", {++id, value}));
  ExecuteInSession(connection.get(), "INSERT INTO e (id, x) VALUES (13, CAST('9223372036854775808' AS BLOB))");
  ExecuteInSession(connection.get(), Format("INSERT INTO e (id, x) VALUES (14, CAST('1%s' AS BLOB))",
                                            {AnsiString(39, '0')}));
  for (const char* fraction : {"12.5", "-0.5", "0.01"})
    ExecuteInSession(connection.get(), Format("INSERT INTO e (id, f) VALUES (15, %s)", {fraction}));
  for (const char* text : {"2", "maybe", "1.5"})
    ExecuteInSession(connection.get(), Format("INSERT INTO e (id, t) VALUES (16, '%s')", {text}));
  connection->CommitStatementWork();
  using Get = std::function<std::int64_t(IZResultSet&)>;
  const Get byte = [](IZResultSet& r) { return r.GetByte(1); };
  const Get shortInt = [](IZResultSet& r) { return r.GetShort(1); };
  const Get integer = [](IZResultSet& r) { return r.GetInt(1); };
  const struct {
    int Id;
    Get Read;
    bool Held;
  } cases[] = {{1, byte, true},      {2, byte, true},      {3, byte, false},      {4, byte, false},
               {5, shortInt, true},  {6, shortInt, true},  {7, shortInt, false},  {8, shortInt, false},
               {9, integer, true},   {10, integer, true},  {11, integer, false},  {12, integer, false}};
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    Ref<IZStatement> query = connection->CreateStatement();
    query->SetResultSetType(type);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(values[c.Id - 1]) + (type == rtForwardOnly ? " (native)" : " (cached)"));
      Ref<IZResultSet> rows = query->ExecuteQuery(Format("SELECT v FROM e WHERE id = %d", {c.Id}));
      ASSERT_TRUE(rows->Next());
      if (c.Held) {
        EXPECT_EQ(std::to_string(c.Read(*rows)), values[c.Id - 1]);
        continue;
      }
      // The native cursor names the value and its column.
      try {
        ADD_FAILURE() << "read as " << c.Read(*rows);
      } catch (const Exception& e) {
        const std::string named = type == rtForwardOnly ? std::string("The value '") + values[c.Id - 1] + "' of column v"
                                                         : std::string(values[c.Id - 1]);
        EXPECT_NE(e.Message().find(named), AnsiString::npos) << e.Message();
      }
    }
    Ref<IZResultSet> rows = query->ExecuteQuery("SELECT x FROM e WHERE id > 12 ORDER BY id");
    ASSERT_TRUE(rows->Next());
    EXPECT_THROW(rows->GetLong(1), Exception);
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDouble(1), 1e39);
    try {
      ADD_FAILURE() << "read as " << rows->GetFloat(1);
    } catch (const Exception& e) {
      // Both quote the number's exact text.
      EXPECT_EQ(e.Message(),
                "The value '1" + std::string(39, '0') + "' of column x is not a float that a field can hold");
    }
    const Get getters[] = {byte, shortInt, integer, [](IZResultSet& r) { return r.GetLong(1); },
                           [](IZResultSet& r) { return r.GetBoolean(1); }};
    for (const char* column : {"f", "t"}) {
      rows = query->ExecuteQuery(Format("SELECT %s FROM e WHERE id > 14 AND %s IS NOT NULL", {column, column}));
      while (rows->Next()) {
        const AnsiString value = rows->GetString(1);
        for (std::size_t i = *column == 't' ? 4 : 0; i < std::size(getters); ++i) {
          try {
            ADD_FAILURE() << value << " read as " << getters[i](*rows) << " by getter " << i;
          } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("'" + value + "'"), AnsiString::npos) << e.Message();
          }
        }
      }
    }
  }
}

// A NUMBER whose digits a double rounds to a short number (the double of
// 1.0000000000000000001 is 1) is no float either: GetFloat refuses it by
// name on the native cursor as in the cached rows and as GetDouble does.
TEST_F(OracleResultSet, GetFloatOfANumberNoSingleHoldsIsRefusedByName) {
  ExecuteInSession(connection.get(), "CREATE TABLE g (x NUMBER)");
  ExecuteInSession(connection.get(), "INSERT INTO g VALUES (CAST('1.0000000000000000001' AS BLOB))");
  connection->CommitStatementWork();
  using Read = std::function<double(IZResultSet&)>;
  const Read reads[] = {[](IZResultSet& r) { return r.GetFloat(1); }, [](IZResultSet& r) { return r.GetDouble(1); }};
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> query = connection->CreateStatement();
    query->SetResultSetType(type);
    Ref<IZResultSet> rows = query->ExecuteQuery("SELECT x FROM g");
    ASSERT_TRUE(rows->Next());
    for (const Read& read : reads) {
      try {
        ADD_FAILURE() << "read as " << read(*rows);
      } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("'1.0000000000000000001' of column x"), AnsiString::npos) << e.Message();
      }
    }
  }
}

// A number fetched as a binary one (a NUMBER(10,0), a NUMBER(15,2)) is the
// single that holds it or is refused by name, natively as in the cached rows:
// never a neighbour (16777217 as 16777216).
TEST_F(OracleResultSet, GetFloatOfABinaryNumberNoSingleHoldsIsRefusedByName) {
  ExecuteInSession(connection.get(), "CREATE TABLE b (i NUMBER(10,0), f NUMBER(15,2))");
  ExecuteInSession(connection.get(), "INSERT INTO b VALUES (16777217, 1234567890123.25)");
  ExecuteInSession(connection.get(), "INSERT INTO b VALUES (16777216, 0.5)");
  connection->CommitStatementWork();
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> query = connection->CreateStatement();
    query->SetResultSetType(type);
    Ref<IZResultSet> rows = query->ExecuteQuery("SELECT i, f FROM b ORDER BY i DESC");
    ASSERT_TRUE(rows->Next());
    for (int column : {1, 2}) {
      try {
        ADD_FAILURE() << "read as " << rows->GetFloat(column);
      } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(column == 1 ? "'16777217' of column i" : "'1234567890123.25' of column f"), AnsiString::npos)
            << e.Message();
      }
    }
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetFloat(1), 16777216.0f);
    EXPECT_EQ(rows->GetFloat(2), 0.5f);
  }
}

// A text that is no number or moment, and a number of more digits than an
// extended value keeps, are refused by name on the native cursor as in the
// cached rows, never read as 0 or day 0 or their neighbour.
TEST_F(OracleResultSet, ATextNoValueHoldsIsRefusedByNameOnBothResultKinds) {
  ExecuteInSession(connection.get(), "CREATE TABLE w (t VARCHAR2(20), x NUMBER)");
  ExecuteInSession(connection.get(),
                   "INSERT INTO w VALUES ('12abc', CAST('12345678901234567890123456789012345678' AS BLOB))");
  ExecuteInSession(connection.get(), "INSERT INTO w VALUES ('2024-02-03 10:11:12', CAST('12.5' AS BLOB))");
  connection->CommitStatementWork();
  using Read = std::function<void(IZResultSet&)>;
  const Read refused[] = {[](IZResultSet& r) { r.GetDouble(1); }, [](IZResultSet& r) { r.GetBigDecimal(1); },
                          [](IZResultSet& r) { r.GetFloat(1); }, [](IZResultSet& r) { r.GetDate(1); },
                          [](IZResultSet& r) { r.GetTimestamp(1); }, [](IZResultSet& r) { r.GetTime(1); }};
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> query = connection->CreateStatement();
    query->SetResultSetType(type);
    Ref<IZResultSet> rows = query->ExecuteQuery("SELECT t, x FROM w ORDER BY t");
    ASSERT_TRUE(rows->Next());
    for (const Read& read : refused) {
      try {
        read(*rows);
        ADD_FAILURE() << "'12abc' read";
      } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("'12abc'"), AnsiString::npos) << e.Message();
      }
    }
    try {
      ADD_FAILURE() << "read as " << static_cast<double>(rows->GetBigDecimal(2));
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("of column x"), AnsiString::npos) << e.Message();
    }
    try {
      ADD_FAILURE() << "read as " << rows->GetDouble(2);
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("of column x is not a double"), AnsiString::npos) << e.Message();
    }
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(SqlTimestampText(rows->GetTimestamp(1)), "2024-02-03 10:11:12");
    EXPECT_EQ(rows->GetBigDecimal(2), 12.5L);
  }
}

// A moment's text keeps its fraction of a second on the native cursor as in
// the cached rows; a DATE's whole seconds show none.
TEST_F(OracleResultSet, AMomentsTextKeepsItsFractionOnBothResultKinds) {
  ExecuteInSession(connection.get(), "CREATE TABLE m (ts TIMESTAMP(6), d DATE)");
  ExecuteInSession(connection.get(), "INSERT INTO m VALUES ('2024-02-29 10:11:12.345678', '2024-02-29 13:05:07')");
  ExecuteInSession(connection.get(), "INSERT INTO m VALUES ('1850-06-15 23:59:59.5', '1850-06-15 00:00:00')");
  connection->CommitStatementWork();
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> query = connection->CreateStatement();
    query->SetResultSetType(type);
    Ref<IZResultSet> rows = query->ExecuteQuery("SELECT ts, d FROM m ORDER BY ts DESC");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), "2024-02-29 10:11:12.345678");
    EXPECT_EQ(rows->GetString(2), "2024-02-29 13:05:07");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), "1850-06-15 23:59:59.5");
    EXPECT_EQ(rows->GetString(2), "1850-06-15 00:00:00");
  }
}

// Far from day 0 a day number is coarser than a microsecond: a moment it
// cannot give back is refused by name, never read as the next day (year
// 10000); the whole second beside it reads.
TEST_F(OracleResultSet, AMomentADayNumberCannotGiveBackIsRefusedByName) {
  ExecuteInSession(connection.get(), "CREATE TABLE late (id NUMBER(10,0), ts TIMESTAMP(6))");
  ExecuteInSession(connection.get(), "INSERT INTO late VALUES (1, '9999-12-31 23:59:59')");
  ExecuteInSession(connection.get(), "INSERT INTO late VALUES (2, '9999-12-31 23:59:59.999999')");
  connection->CommitStatementWork();
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT ts FROM late ORDER BY id");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "9999-12-31 23:59:59");
  ASSERT_TRUE(rows->Next());
  for (const std::function<void()>& read : std::vector<std::function<void()>>{
           [&] { rows->GetTimestamp(1); }, [&] { rows->GetString(1); }, [&] { rows->GetDate(1); }}) {
    try {
      read();
      ADD_FAILURE() << "read as " << rows->GetString(1);
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("'9999-12-31 23:59:59.999999' of column ts"), AnsiString::npos) << e.Message();
    }
  }
}

TEST_F(OracleResultSet, TheEndIsRememberedAndMaxRowsHolds) {
  Ref<IZResultSet> empty = statement->ExecuteQuery("SELECT id FROM r WHERE id > 9");
  EXPECT_THROW(empty->GetInt(1), EZSQLException);
  EXPECT_FALSE(empty->Next());
  const int calls = Probe().calls["OCIStmtExecute"] + Probe().calls["OCIStmtFetch"];
  EXPECT_FALSE(empty->Next());
  EXPECT_EQ(Probe().calls["OCIStmtExecute"] + Probe().calls["OCIStmtFetch"], calls);
  try {
    empty->GetInt(1);
    ADD_FAILURE() << "read after the end";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Row data is not available");
  }

  statement->SetMaxRows(2);
  Ref<IZResultSet> limited = statement->ExecuteQuery("SELECT id FROM r ORDER BY id");
  EXPECT_TRUE(limited->Next());
  EXPECT_TRUE(limited->Next());
  EXPECT_FALSE(limited->Next());
}

TEST_F(OracleResultSet, ValuesConvertFromTheirBuffers) {
  Ref<IZResultSet> rs = statement->ExecuteQuery("SELECT id, amount, day, notes, image, memo, name FROM r ORDER BY id");
  ASSERT_TRUE(rs->Next());
  // A NUMBER(5,2) is a float column, written with a point whatever the
  // desktop's separator.
  EXPECT_EQ(rs->GetMetadata()->GetColumnType(2), stDouble);
  EXPECT_EQ(rs->GetString(2), "12.5");
  // A DATE keeps its time of day.
  EXPECT_EQ(rs->GetTimestamp(3), EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 7, 0));
  EXPECT_EQ(rs->GetString(3), "2024-02-29 13:05:07");

  Probe().calls["OCILobRead"] = 0;
  Ref<IZBlob> notes = rs->GetBlob(4);
  EXPECT_EQ(Probe().calls["OCILobRead"], 0);
  EXPECT_EQ(notes->GetString(), AnsiString(3000, 'x'));
  EXPECT_EQ(Probe().calls["OCILobRead"], 3);

  Ref<IZBlob> image = rs->GetBlob(5);
  EXPECT_TRUE(rs->WasNull());
  ASSERT_NE(dynamic_cast<TZOracleBlob*>(image.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TZOracleBlob*>(image.get())->GetLobLocator(), nullptr);
  EXPECT_TRUE(image->IsEmpty());

  EXPECT_EQ(rs->GetBlob(6)->GetString(), "long text");
  EXPECT_EQ(rs->GetString(6), "long text");
  EXPECT_EQ(rs->GetUnicodeString(6), u"long text");

  EXPECT_TRUE(rs->IsNull(7));
  EXPECT_EQ(rs->GetString(7), "");
  EXPECT_TRUE(rs->WasNull());
  ASSERT_TRUE(rs->Next());
  EXPECT_TRUE(rs->IsNull(2));
  EXPECT_EQ(rs->GetInt(2), 0);
  EXPECT_THROW(rs->IsNull(8), EZSQLException);
}

// A read at the end of a LOB answers OCI_NO_DATA: an empty LOB and one of a
// whole number of pieces read whole, and the rows after them still read.
TEST_F(OracleResultSet, LobsOfEverySizeReadWholeOneAfterAnother) {
  const int sizes[] = {0, 1, 1023, 1024, 2048, 3000};
  ExecuteInSession(connection.get(), "CREATE TABLE lobs (id NUMBER(10,0), notes CLOB)");
  for (int size : sizes)
    ExecuteInSession(connection.get(), Format("INSERT INTO lobs VALUES (%d, %s)",
                                              {size, size ? Format("printf('%%.%dc', 'x')", {size}) : "''"}));
  connection->CommitStatementWork();
  Ref<IZResultSet> rs = statement->ExecuteQuery("SELECT id, notes FROM lobs ORDER BY id");
  for (int size : sizes) {
    ASSERT_TRUE(rs->Next()) << size;
    EXPECT_EQ(rs->GetInt(1), size);
    // A narrow getter refuses a number it cannot hold, never its low bits.
    if (size > 127) {
      EXPECT_THROW(rs->GetByte(1), EZSQLException) << size;
    } else {
      EXPECT_EQ(rs->GetByte(1), size);
    }
    EXPECT_EQ(rs->GetBlob(2)->GetString(), AnsiString(static_cast<std::size_t>(size), 'x')) << size;
  }
  EXPECT_FALSE(rs->Next());
}

// A DATE keeps a moment to the second and drops a fraction without a word,
// as the double does too: a moment with one, posted to a row or in a new
// row, is refused by name and changes nothing; a whole second, and a
// TIMESTAMP's fraction, are stored as given.
TEST_F(OracleResultSet, APostedFractionOfASecondADateWouldDropIsRefusedByName) {
  ExecuteInSession(connection.get(), "CREATE TABLE m (id NUMBER(10,0), d DATE, ts TIMESTAMP(6))");
  // The dictionary rows the server would answer for it.
  ExecuteInSession(connection.get(),
                   "CREATE TABLE SYS.ALL_TAB_COLUMNS (OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30),"
                   " COLUMN_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(106), DATA_LENGTH NUMBER(10,0),"
                   " DATA_PRECISION NUMBER(10,0), DATA_SCALE NUMBER(10,0), NULLABLE VARCHAR2(1), DATA_DEFAULT LONG,"
                   " COLUMN_ID NUMBER(10,0))");
  ExecuteInSession(connection.get(),
                   "INSERT INTO SYS.ALL_TAB_COLUMNS VALUES ('', 'M', 'ID', 'NUMBER', 22, 10, 0, 'Y', NULL, 1),"
                   " ('', 'M', 'D', 'DATE', 7, NULL, NULL, 'Y', NULL, 2),"
                   " ('', 'M', 'TS', 'TIMESTAMP(6)', 11, NULL, 6, 'Y', NULL, 3)");
  ExecuteInSession(connection.get(), "CREATE TABLE SYS.ALL_INDEXES (OWNER VARCHAR2(30), INDEX_NAME VARCHAR2(30),"
                                     " TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), UNIQUENESS VARCHAR2(9),"
                                     " GENERATED VARCHAR2(1))");
  ExecuteInSession(connection.get(), "CREATE TABLE SYS.ALL_IND_COLUMNS (INDEX_OWNER VARCHAR2(30),"
                                     " INDEX_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30),"
                                     " COLUMN_NAME VARCHAR2(30), COLUMN_POSITION NUMBER(10,0), DESCEND VARCHAR2(4))");
  const TDateTime second = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 8, 0);
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO m VALUES (1, ?, ?)");
  insert->SetTimestamp(1, second - 1.0 / 86400);
  insert->SetTimestamp(2, second - 1.0 / 86400);
  insert->ExecuteUpdatePrepared();
  ExecuteInSession(connection.get(),
                   "INSERT INTO m VALUES (2, '2024-02-29 13:05:08.5', '2024-02-29 13:05:08.500000000')");
  connection->CommitStatementWork();
  EXPECT_EQ(Outside("SELECT d || ' ' || ts FROM m WHERE id = 2"),
            std::vector<std::string>{"2024-02-29 13:05:08.000000000 2024-02-29 13:05:08.500000000"});
  const struct {
    int column;
    TDateTime value;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {2, second + 0.5 / 86400, nullptr},
      {2, second + 0.000001 / 86400, nullptr},
      {2, second, "2024-02-29 13:05:08.000000000"},
      {3, second + 0.5 / 86400, "2024-02-29 13:05:08.500000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SqlTimestampText(c.value));
    const char* name = c.column == 2 ? "d" : "ts";
    const std::vector<std::string> before = Outside(std::string("SELECT ") + name + " FROM m");
    statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, d, ts FROM m");
    ASSERT_TRUE(rows->Next());
    rows->UpdateTimestamp(c.column, c.value);
    if (c.stored) {
      rows->UpdateRow();
      EXPECT_EQ(Outside(std::string("SELECT ") + name + " FROM m WHERE id = 1"), std::vector<std::string>{c.stored});
      continue;
    }
    try {
      rows->UpdateRow();
      ADD_FAILURE() << "posted";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "Column d: the moment " + SqlTimestampText(c.value) +
                                 " has a fraction of a second, which the column does not keep");
    }
    EXPECT_EQ(Outside("SELECT d FROM m"), before);
  }
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, d, ts FROM m");
  rows->MoveToInsertRow();
  rows->UpdateInt(1, 3);
  rows->UpdateTimestamp(2, second + 0.5 / 86400);
  EXPECT_THROW(rows->InsertRow(), EZSQLException);
  EXPECT_EQ(Outside("SELECT count(*) FROM m"), std::vector<std::string>{"2"});
}

// A TIMESTAMP(9) reads to the microsecond a moment keeps; a fraction
// finer than that is refused by name, natively and cached, never rounded.
TEST_F(OracleResultSet, AFractionFinerThanAMicrosecondIsRefusedByName) {
  ExecuteInSession(connection.get(), "CREATE TABLE ns (id NUMBER(10,0), ts TIMESTAMP(9))");
  ExecuteInSession(connection.get(), "INSERT INTO ns VALUES (1, '2024-02-29 13:05:08.123456000'),"
                                     " (2, '2024-02-29 13:05:08.123456789'), (3, '2024-02-29 23:59:59.999999001'),"
                                     " (4, '2024-02-29 13:05:08.5')");
  const TDateTime micros = EncodeDate(2024, 2, 29) + (13 * 3600 + 5 * 60 + 8.123456) / 86400;
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZStatement> query = connection->CreateStatement();
    query->SetResultSetType(type);
    Ref<IZResultSet> rows = query->ExecuteQuery("SELECT ts FROM ns WHERE id = 1");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(SqlTimestampText(rows->GetTimestamp(1)), SqlTimestampText(micros));
    // A literal's short fraction is tenths of a second, not nanoseconds.
    rows = query->ExecuteQuery("SELECT ts FROM ns WHERE id = 4");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(SqlTimestampText(rows->GetTimestamp(1)), "2024-02-29 13:05:08.5");
    for (const char* fraction : {"123456789", "999999001"}) {
      try {
        rows = query->ExecuteQuery(Format("SELECT ts FROM ns WHERE ts LIKE '%%.%s'", {fraction}));
        ASSERT_TRUE(rows->Next());
        ADD_FAILURE() << "read as " << SqlTimestampText(rows->GetTimestamp(1));
      } catch (const EZSQLException& e) {
        EXPECT_EQ(e.Message(), Format("Column ts: the moment's fraction of a second .%s is finer than a microsecond"
                                      " and cannot be read exactly", {fraction}));
      }
    }
  }
}

TEST_F(OracleResultSet, TheResolverCalculatesDefaultsOnDual) {
  Ref<IZResultSet> rs = statement->ExecuteQuery("SELECT id FROM r");
  auto resolver = MakeRef<TZOracleCachedResolver>(statement, rs->GetMetadata());
  const struct {
    std::vector<const char*> defaults;
    const char* expected;
  } cases[] = {{{"1", "sysdate"}, "SELECT 1,sysdate FROM DUAL"},
               {{"(select max(id) from r)", "2"}, "SELECT (select max(id) from r),2 FROM DUAL"},
               {{}, ""}};
  for (const auto& c : cases) {
    TZResolverParameters columns;
    for (const char* value : c.defaults) columns.emplace_back().DefaultValue = value;
    EXPECT_EQ(resolver->FormCalculateStatement(columns), c.expected);
  }
}

// HEXTORAW gives a RAW of the bytes its digits spell (an odd count read
// with a leading zero, the empty text as NULL), read as bytes; a character
// that is no digit is the server's error.
TEST_F(OracleResultSet, HexToRawIsARawOfItsBytes) {
  Ref<IZResultSet> rs =
      statement->ExecuteQuery("SELECT HEXTORAW('00fF10'), HEXTORAW('ABC'), HEXTORAW('') FROM r WHERE id = 1");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetBytes(1), (TByteDynArray{0x00, 0xFF, 0x10}));
  EXPECT_EQ(rs->GetBytes(2), (TByteDynArray{0x0A, 0xBC}));
  rs->GetString(3);
  EXPECT_TRUE(rs->WasNull());
  try {
    statement->ExecuteQuery("SELECT HEXTORAW('0G') FROM r")->Next();
    ADD_FAILURE() << "read a digit that is none";
  } catch (const EZSQLException& e) {
    EXPECT_NE(e.Message().find("ORA-01465"), AnsiString::npos) << e.Message();
  }
}

TEST_F(OracleResultSet, SequencesAskDual) {
  Ref<IZSequence> sequence = connection->CreateSequence("S", 1);
  EXPECT_EQ(sequence->GetNextValueSQL(), "SELECT S.NEXTVAL FROM DUAL");
  EXPECT_EQ(sequence->GetCurrentValueSQL(), "SELECT S.CURRVAL FROM DUAL");
}

}  // namespace
