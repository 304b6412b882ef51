// The native ASA result set against the client double: how it moves the
// cursor (what each fetch asks for, the last row learnt from a fetch past
// the end, the row limit), what its positioned changes hand the client,
// and long values read at once or later from their own row.

#include <gtest/gtest.h>

#include "platform/rtl/text.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/asa/asa_result_set.h"
#include "sql/drivers/asa/asa_statement.h"
#include "tests/sql/core/log_recorder.h"
#include "tests/sql/drivers/asa/asa_test_support.h"

namespace {

using asa_test::Connection;
using asa_test::MakeDatabase;
using dblib_probe::CallsOf;

// 42 numbered rows with a long text each.
std::string Rows() {
  std::string sql = "CREATE TABLE numbers (n INTEGER NOT NULL, note LONG VARCHAR);";
  for (int i = 1; i <= 42; ++i)
    sql += "INSERT INTO numbers VALUES (" + std::to_string(i) + ", 'note " + std::to_string(i) + "');";
  return sql;
}

class ASAResultSet : public ::testing::Test {
protected:
  // The native result set over the 42 rows.
  Ref<IZResultSet> Open(const char* extra = "", int maxRows = 0) {
    database_ = MakeDatabase(Rows());
    connection_ = Connection(database_, "ASA9", extra);
    statement_ = connection_->NewStatement(nullptr);
    statement_->SetResultSetConcurrency(rcReadOnly);
    statement_->SetResultSetType(rtForwardOnly);
    statement_->SetMaxRows(maxRows);
    Ref<IZResultSet> result = statement_->ExecuteQuery("SELECT n, note FROM numbers");
    cursor_ = result->GetCursorName();
    dblib_probe::Reset();
    return result;
  }

  // The fetches asked for, as "kind offset".
  std::vector<std::string> Fetches() const {
    std::vector<std::string> moves;
    for (const std::string& call : CallsOf("dbpp_fetch")) {
      const std::string args = call.substr(cursor_.size() + 1);
      moves.push_back(args.substr(0, args.size() - std::string(" 20 0").size()));
    }
    return moves;
  }

  Ref<TZASAConnection> connection_;
  Ref<IZStatement> statement_;
  std::string cursor_, database_;
};

TEST_F(ASAResultSet, UpdatableScrollingAndEveryColumnNullable) {
  Ref<IZResultSet> result = Open();
  EXPECT_EQ(result->GetType(), rtScrollSensitive);
  EXPECT_EQ(result->GetConcurrency(), rcUpdatable);
  EXPECT_EQ(cursor_.size(), 12u);
  // Before the metadata asks the catalogue; n is described as not
  // nullable, from its NOT NULL declaration.
  TZColumnInfoList& columns = dynamic_cast<TZASAResultSet*>(result.get())->GetColumnsInfo();
  for (int column : {0, 1}) EXPECT_EQ(columns[column].Nullable, ntNullable);
}

TEST_F(ASAResultSet, MovesAskForRelativeAndAbsoluteFetches) {
  Ref<IZResultSet> result = Open();
  ASSERT_TRUE(result->Next());
  EXPECT_EQ(result->GetRow(), 1);
  ASSERT_TRUE(result->Next());
  ASSERT_TRUE(result->Previous());
  EXPECT_EQ(result->GetInt(1), 1);
  ASSERT_TRUE(result->Last());
  EXPECT_EQ(result->GetInt(1), 42);
  // Past the end by 8: the last row is 42 from now on.
  EXPECT_FALSE(result->MoveAbsolute(50));
  ASSERT_TRUE(result->Last());
  EXPECT_EQ(result->GetRow(), 42);
  EXPECT_EQ(Fetches(), (std::vector<std::string>{"2 1", "2 1", "2 -1", "1 -1", "1 50", "1 42"}));
}

TEST_F(ASAResultSet, TheRowLimitIsTheLastRowReached) {
  Ref<IZResultSet> result = Open("", 10);
  EXPECT_TRUE(result->MoveAbsolute(10));
  EXPECT_EQ(result->GetInt(1), 10);
  dblib_probe::Reset();
  EXPECT_FALSE(result->MoveAbsolute(11));
  EXPECT_TRUE(Fetches().empty());

  Ref<IZResultSet> again = statement_->ExecuteQuery("SELECT n FROM numbers");
  int rows = 0;
  while (again->Next()) ++rows;
  EXPECT_EQ(rows, 10);
}

TEST_F(ASAResultSet, InsertedValuesAreReadFromTheNewRowAndHandedToTheClient) {
  Ref<IZResultSet> result = Open();
  ASSERT_TRUE(result->Next());
  result->MoveToInsertRow();
  result->UpdateInt(1, 7);
  EXPECT_EQ(result->GetInt(1), 7);
  EXPECT_TRUE(result->RowInserted());
  result->InsertRow();
  EXPECT_EQ(CallsOf("dbpp_put_into"), (std::vector<std::string>{cursor_ + " [496=7,0=null] area"}));
  EXPECT_EQ(asa_test::QueryNumber(database_, "SELECT count(*) FROM numbers WHERE n = 7 AND note IS NULL"), 1);
  EXPECT_FALSE(result->RowInserted());
  EXPECT_EQ(result->GetInt(1), 1);
}

TEST_F(ASAResultSet, UpdateAndDeleteNameTheCursorAndFailuresTheRow) {
  Ref<IZResultSet> result = Open();
  ASSERT_TRUE(result->MoveAbsolute(3));
  result->UpdateString(2, "changed");
  EXPECT_EQ(result->GetString(2), "changed");
  EXPECT_TRUE(result->RowUpdated());
  result->UpdateRow();
  EXPECT_EQ(CallsOf("dbpp_update"), (std::vector<std::string>{cursor_ + " [0=null,448='changed']"}));
  EXPECT_EQ(asa_test::QueryNumber(database_, "SELECT count(*) FROM numbers WHERE n = 3 AND note = 'changed'"), 1);
  EXPECT_EQ(result->GetString(2), "note 3");
  result->DeleteRow();
  EXPECT_EQ(CallsOf("dbpp_delete"), (std::vector<std::string>{cursor_ + " nil nil"}));
  EXPECT_EQ(asa_test::QueryNumber(database_, "SELECT count(*) FROM numbers WHERE n = 3"), 0);
  EXPECT_TRUE(result->RowDeleted());

  ScopedLog log;
  for (const char* call : {"dbpp_update", "dbpp_delete"}) {
    ASSERT_TRUE(result->MoveAbsolute(3));
    result->UpdateInt(1, 9);
    dblib_probe::Inject(call, {-193, "refused"});
    if (std::string(call) == "dbpp_update")
      EXPECT_THROW(result->UpdateRow(), EZSQLException);
    else
      EXPECT_THROW(result->DeleteRow(), EZSQLException);
  }
  std::vector<AnsiString> failures;
  for (const TZLoggingEvent& event : log->Events)
    if (event.ErrorCode == -193) failures.push_back(event.Message);
  EXPECT_EQ(failures, (std::vector<AnsiString>{"Update row:3", "Delete row:3"}));
}

// A value the client's type for it cannot carry is refused by the column's
// name, and the row's change goes on without it.
TEST_F(ASAResultSet, ASetterRefusesAValueByTheColumnsName) {
  Ref<IZResultSet> result = Open();
  ASSERT_TRUE(result->MoveAbsolute(3));
  const auto refusal = [](auto action) -> std::string {
    try {
      action();
    } catch (const EZSQLException& e) {
      return e.Message();
    }
    return "set";
  };
  EXPECT_EQ(refusal([&] { result->UpdateByte(1, -1); }), "Column n: The number -1 is beyond the range of a tinyint");
  EXPECT_EQ(refusal([&] { result->UpdateString(2, AnsiString(70000, 'x')); }),
            "Column note: A value of 70000 bytes is longer than the 65519 bytes a variable carries");
  result->UpdateString(2, "kept");
  result->UpdateRow();
  EXPECT_EQ(asa_test::QueryNumber(database_, "SELECT count(*) FROM numbers WHERE n = 3 AND note = 'kept'"), 1);
}

TEST_F(ASAResultSet, DeletingLowersAKnownLastRowOnly) {
  Ref<IZResultSet> result = Open();
  ASSERT_TRUE(result->MoveAbsolute(2));
  result->DeleteRow();
  ASSERT_TRUE(result->Last());  // still unknown: absolute -1
  EXPECT_FALSE(result->MoveAbsolute(50));
  ASSERT_TRUE(result->MoveAbsolute(2));
  result->DeleteRow();
  // Two of the 42 rows are gone; the second delete lowered the known last row.
  ASSERT_TRUE(result->Last());
  EXPECT_EQ(result->GetRow(), 40);
  const std::vector<std::string> fetches = Fetches();
  EXPECT_EQ(fetches[1], "1 -1");
  EXPECT_EQ(fetches.back(), "1 40");
  EXPECT_EQ(asa_test::QueryNumber(database_, "SELECT count(*) FROM numbers WHERE n IN (2, 3)"), 0);
}

TEST_F(ASAResultSet, ALazyBlobReadsItsOwnRow) {
  Ref<IZResultSet> result = Open(";cashedblob=false");
  ASSERT_TRUE(result->Next());
  Ref<IZBlob> blob = result->GetBlob(2);
  EXPECT_TRUE(CallsOf("dbpp_get_data").empty());
  ASSERT_TRUE(result->Next());
  EXPECT_EQ(blob->GetString(), "note 1");
  // The cursor stands on row 2 again.
  EXPECT_EQ(result->GetInt(1), 2);
  EXPECT_EQ(result->GetBlob(2)->GetString(), "note 2");
  EXPECT_EQ(Fetches(), (std::vector<std::string>{"2 1", "2 1", "1 1", "1 2"}));

  Ref<IZBlob> late = result->GetBlob(2);
  result->Close();
  EXPECT_THROW(late->GetString(), EZSQLException);
}

TEST_F(ASAResultSet, ACachedBlobIsReadAtOnce) {
  Ref<IZResultSet> result = Open();
  ASSERT_TRUE(result->Next());
  Ref<IZBlob> blob = result->GetBlob(2);
  EXPECT_FALSE(CallsOf("dbpp_get_data").empty());
  ASSERT_TRUE(result->Next());
  EXPECT_EQ(blob->GetString(), "note 1");
  EXPECT_EQ(blob->Clone()->GetString(), "note 1");
}

// A read-only result of the query, from the native cursor or the cache.
Ref<IZResultSet> ReadOnlyRows(TZASAConnection* connection, TZResultSetType type, const std::string& sql) {
  Ref<IZStatement> statement = connection->NewStatement(nullptr);
  statement->SetResultSetConcurrency(rcReadOnly);
  statement->SetResultSetType(type);
  return statement->ExecuteQuery(sql);
}

}  // namespace

// Unsigned columns read in full, natively and cached: each as a type that
// holds all its values, 2^64 - 1 as its exact digits, never as -1 or a
// range error that leaves the row unread.
TEST(ASAUnsigned, EveryValueOfAnUnsignedColumnReadsAsItIs) {
  const std::string database = MakeDatabase(
      "CREATE TABLE u (s UNSIGNED SMALLINT, i UNSIGNED INT, b UNSIGNED BIGINT);"
      "INSERT INTO u VALUES (65535, 4294967295, CAST('18446744073709551615' AS BLOB));"
      "INSERT INTO u VALUES (32768, 2147483648, CAST('9223372036854775808' AS BLOB));"
      "INSERT INTO u VALUES (0, 0, 0);");
  Ref<TZASAConnection> connection = Connection(database);
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZResultSet> rows = ReadOnlyRows(connection.get(), type, "SELECT s, i, b FROM u");
    Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
    EXPECT_EQ(metadata->GetColumnType(1), stInteger);
    EXPECT_EQ(metadata->GetColumnType(2), stLong);
    EXPECT_EQ(metadata->GetColumnType(3), stString);
    const struct {
      int s;
      std::int64_t i;
      const char* b;
    } expected[] = {{65535, 4294967295, "18446744073709551615"},
                    {32768, 2147483648, "9223372036854775808"},
                    {0, 0, "0"}};
    for (const auto& row : expected) {
      ASSERT_TRUE(rows->Next());
      EXPECT_EQ(rows->GetInt(1), row.s);
      EXPECT_EQ(rows->GetLong(2), row.i);
      EXPECT_EQ(rows->GetBigDecimal(3), std::strtold(row.b, nullptr));
      EXPECT_EQ(rows->GetString(3), row.b);
      EXPECT_EQ(rows->GetUnicodeString(3), AnsiToWide(row.b));
      // Nor is it read as a neighbouring double or single.
      if (std::string(row.b) == "18446744073709551615") {
        EXPECT_THROW(rows->GetDouble(3), EZSQLException);
        EXPECT_THROW(rows->GetFloat(3), EZSQLException);
      }
      // A long cannot hold 2^63 and up: refused, never cut to its low bits.
      if (row.b[0] == '0') {
        EXPECT_EQ(rows->GetLong(3), 0);
      } else {
        try {
          ADD_FAILURE() << "GetLong gave " << rows->GetLong(3);
        } catch (const std::exception& error) {
          EXPECT_NE(std::string(error.what()).find(row.b), std::string::npos) << error.what();
        }
      }
    }
    EXPECT_FALSE(rows->Next());
  }
}

// A binary constant is a binary of the bytes its digits spell, described
// by its length (none for 0x), in a prepared query and an immediate insert;
// a 0x inside quotes is text.
TEST(ASABinaryConstant, IsABinaryOfItsBytes) {
  const std::string database = MakeDatabase("CREATE TABLE b (v LONG BINARY);");
  Ref<IZStatement> statement = Connection(database)->NewStatement(nullptr);
  statement->ExecuteUpdate("INSERT INTO b VALUES (0x00Ff10)");
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT 0x00Ff10, 0x, '0x01', v FROM b");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetMetadata()->GetColumnType(1), stBytes);
  EXPECT_EQ(rows->GetMetadata()->GetColumnType(2), stBytes);
  EXPECT_EQ(rows->GetBytes(1), (TByteDynArray{0x00, 0xFF, 0x10}));
  EXPECT_EQ(rows->GetBytes(2), TByteDynArray{});
  EXPECT_EQ(rows->GetString(3), "0x01");
  EXPECT_EQ(rows->GetBytes(4), (TByteDynArray{0x00, 0xFF, 0x10}));
}

// An exact number the client hands out as text reads as a number through
// the cache, and one with decimals is never read as the whole number 0.
TEST(ASADecimalText, AnExactNumberAsTextIsNeverReadAsZero) {
  const std::string database = MakeDatabase(
      "CREATE TABLE d (x DECIMAL(30,6));"
      "INSERT INTO d VALUES (12.5);");
  Ref<IZStatement> statement = Connection(database)->NewStatement(nullptr);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT x FROM d");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetDouble(1), 12.5);
  for (auto read : {+[](IZResultSet* r) { return std::to_string(r->GetLong(1)); },
                    +[](IZResultSet* r) { return std::to_string(r->GetInt(1)); }}) {
    try {
      ADD_FAILURE() << "read as " << read(rows.get());
    } catch (const EZSQLException& error) {
      EXPECT_EQ(std::string(error.what()), "The value '12.500000' of column x is not a whole number that a field can hold");
    }
  }
}

// A moment the day number cannot keep to the microsecond so far from day 0
// is refused by name as a moment, on the native cursor and through the
// cache, on every read; its row stays, the other columns read, and the rows
// after it too. Its text, from the client's parts, is exact on the native
// cursor.
TEST(ASAMoments, AMomentTheDayNumberCannotKeepIsRefusedByName) {
  const std::string database = MakeDatabase(
      "CREATE TABLE m (id INT, ts TIMESTAMP);"
      "INSERT INTO m VALUES (1, '9999-12-31 23:59:59.999999'), (2, '0001-01-01 00:00:00.000001'),"
      " (3, '9999-12-31 23:59:59.5');");
  Ref<TZASAConnection> connection = Connection(database);
  const char* const refused[] = {"9999-12-31 23:59:59.999999", "0001-01-01 00:00:00.000001"};
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    Ref<IZResultSet> rows = ReadOnlyRows(connection.get(), type, "SELECT id, ts FROM m ORDER BY id");
    for (int id : {1, 2}) {
      SCOPED_TRACE(std::to_string(id) + (type == rtForwardOnly ? " native" : " cached"));
      ASSERT_TRUE(rows->Next());
      EXPECT_EQ(rows->GetInt(1), id);
      if (type == rtForwardOnly) {
        EXPECT_EQ(rows->GetString(2), refused[id - 1]);
      }
      for (int read = 0; read < 2; ++read) {
        try {
          ADD_FAILURE() << "read as " << SqlTimestampText(rows->GetTimestamp(2));
        } catch (const EZSQLException& error) {
          EXPECT_EQ(std::string(error.what()), "The value '" + std::string(refused[id - 1]) +
                                                   "' of column ts is not a moment that a field can hold");
        }
      }
    }
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(SqlTimestampText(rows->GetTimestamp(2)), "9999-12-31 23:59:59.5");
    EXPECT_EQ(rows->GetString(2), "9999-12-31 23:59:59.5");
    EXPECT_FALSE(rows->Next());
  }
}

// A decimal the client hands out as its digits reads by GetBigDecimal on
// the native cursor and through the cache: exactly where an extended
// number keeps it, refused by name where it has more digits (38), never
// read as its neighbour.
TEST(ASADecimalText, GetBigDecimalGivesADecimalExactlyOrRefusesItByName) {
  const std::string database = MakeDatabase(
      "CREATE TABLE w (x DECIMAL(38,0), y DECIMAL(38,4));"
      "INSERT INTO w VALUES (CAST('12345678901234567890123456789012345678' AS BLOB),"
      " CAST('-12345678901234.5678' AS BLOB));");
  Ref<TZASAConnection> connection = Connection(database);
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZResultSet> rows = ReadOnlyRows(connection.get(), type, "SELECT x, y FROM w");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetBigDecimal(2), std::strtold("-12345678901234.5678", nullptr));
    try {
      ADD_FAILURE() << "read as " << static_cast<double>(rows->GetBigDecimal(1));
    } catch (const EZSQLException& error) {
      EXPECT_EQ(std::string(error.what()), "The value '12345678901234567890123456789012345678' of column x is not "
                                           "an extended number that a field can hold");
    }
  }
}

// GetDouble of a decimal the client hands out as its digits is the double
// that shows them, or refused by name, on both result kinds: 18 digits an
// extended number keeps are never read as a neighbouring double.
TEST(ASADecimalText, GetDoubleGivesADecimalExactlyOrRefusesItByName) {
  const std::string database = MakeDatabase(
      "CREATE TABLE w (x DECIMAL(38,4), y DECIMAL(38,4));"
      "INSERT INTO w VALUES (CAST('-12345678901234.5678' AS BLOB), CAST('12.5' AS BLOB));");
  Ref<TZASAConnection> connection = Connection(database);
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZResultSet> rows = ReadOnlyRows(connection.get(), type, "SELECT x, y FROM w");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDouble(2), 12.5);
    try {
      ADD_FAILURE() << "read as " << FloatToSqlStr(rows->GetDouble(1));
    } catch (const EZSQLException& error) {
      EXPECT_EQ(std::string(error.what()),
                "The value '-12345678901234.5678' of column x is not a double that a field can hold");
    }
  }
}

// A floating-point value's text on the native cursor is the one the cached
// rows give, every digit that tells the double apart: 0.30000000000000004
// is never shown (and copied) as 0.3.
TEST(ASAFloats, TextOfADoubleKeepsEveryDigitOnBothResultKinds) {
  const std::string database = MakeDatabase(
      "CREATE TABLE f (x DOUBLE, y DOUBLE);"
      "INSERT INTO f VALUES (0.30000000000000004, -1.2345678901234567e-300);");
  Ref<TZASAConnection> connection = Connection(database);
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZResultSet> rows = ReadOnlyRows(connection.get(), type, "SELECT x, y FROM f");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(1), "0.30000000000000004");
    EXPECT_EQ(rows->GetString(2), FloatToSqlStr(-1.2345678901234567e-300));
  }
}

// A decimal is described by its declared precision and scale on both result
// kinds: the scale always, the precision as the width of the text a wide one
// is read as. As a flag, a decimal read as text is 0 or 1; any other, and a
// fraction, is refused by name.
TEST(ASADecimalText, DescribedByItsDeclaredTypeAndAFlagOnlyWhenWhole) {
  const std::string database = MakeDatabase(
      "CREATE TABLE d (a NUMERIC(10,2), b NUMERIC(18,0), c NUMERIC(30,5), e NUMERIC(16,4), f NUMERIC);"
      "INSERT INTO d VALUES (1, 2, 1, 0, 2);"
      "INSERT INTO d VALUES (0.5, 2, 2.5, 0.0001, -0.5);");
  Ref<TZASAConnection> connection = Connection(database);
  const struct {
    TZSQLType type;
    int precision, scale;
    const char* flags;  // per row: 1 true, 0 false, ! refused
  } columns[] = {{stDouble, 0, 2, "1!"}, {stLong, 0, 0, "11"}, {stString, 33, 5, "1!"},
                 {stString, 19, 4, "0!"}, {stString, 33, 6, "!!"}};
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive}) {
    SCOPED_TRACE(type == rtForwardOnly ? "native" : "cached");
    Ref<IZResultSet> rows = ReadOnlyRows(connection.get(), type, "SELECT a, b, c, e, f FROM d");
    Ref<IZResultSetMetadata> metadata = rows->GetMetadata();
    for (int i = 1; i <= 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(metadata->GetColumnType(i), columns[i - 1].type);
      EXPECT_EQ(metadata->GetPrecision(i), columns[i - 1].precision);
      EXPECT_EQ(metadata->GetScale(i), columns[i - 1].scale);
    }
    for (int row = 0; row < 2; ++row) {
      ASSERT_TRUE(rows->Next());
      for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(std::string(rows->GetString(i)));
        const char expected = columns[i - 1].flags[row];
        try {
          EXPECT_EQ(rows->GetBoolean(i) ? '1' : '0', expected);
        } catch (const EZSQLException& error) {
          EXPECT_EQ(expected, '!') << error.what();
          EXPECT_NE(std::string(error.what()).find(std::string(rows->GetString(i))), std::string::npos) << error.what();
        }
      }
    }
  }
}
