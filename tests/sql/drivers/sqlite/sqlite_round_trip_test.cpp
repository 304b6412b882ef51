// Values written through the SQLite driver and read by the sqlite3 tool, and
// values the tool wrote read through the driver: text, numbers, stamps, NULLs
// and binary values byte for byte, and no write lost to the transaction
// handling in auto-commit.

#include "tests/sql/drivers/sqlite/sqlite_test_support.h"

#include <map>
#include <optional>

#include "platform/rtl/datetime.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "tests/sql/drivers/round_trip.h"
#include "tests/support/file_reader.h"

namespace sqlite_test {
namespace {

using namespace round_trip;

class SQLiteRoundTrip : public SQLiteTest, public ::testing::WithParamInterface<Writer> {
protected:
  void SetUp() override {
    Tool("CREATE TABLE rt (id INTEGER PRIMARY KEY, txt VARCHAR(60), num REAL, stamp TIMESTAMP, bin BLOB);");
    connection = Connect();
  }
  Ref<IZSQLiteConnection> connection;
};

TEST_P(SQLiteRoundTrip, TheToolReadsWhatTheDriverWrote) {
  const std::vector<Values> cases = Cases();
  for (int id = 1; id <= static_cast<int>(cases.size()); ++id) {
    const Values& v = cases[id - 1];
    SCOPED_TRACE(v.label);
    Write(connection.get(), GetParam(), "rt", id, v);
    const std::string where = " FROM rt WHERE id = " + std::to_string(id) + ";";
    const std::string expected = (v.text ? std::string(*v.text) : "NULL") + "|" +
                                 (v.number ? Printed(*v.number) : "NULL") + "|" +
                                 (v.stamp ? FormatDateTime("yyyy-mm-dd hh:nn:ss", *v.stamp) : "NULL") + "|" +
                                 (v.bytes ? "blob" : "null");
    EXPECT_EQ(Tool(".nullvalue NULL\nSELECT txt, iif(num IS NULL, 'NULL', printf('%.15g', num)), stamp, typeof(bin)" + where), expected);
    const auto file = folder_.path() / "bin";
    Tool("SELECT writefile('" + file.string() + "', bin)" + where);
    if (v.bytes) {
      EXPECT_TRUE(FileBytes(file) == *v.bytes) << "the tool read other bytes";
    }
    ExpectReadBack(connection.get(), "rt", id, v);
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, SQLiteRoundTrip, ::testing::Values(Writer::Parameters, Writer::ResultSet),
                         [](const auto& info) { return info.param == Writer::Parameters ? "Parameters" : "ResultSet"; });

TEST_F(SQLiteTest, BinaryValuesTheToolWroteReadAsTheirBytes) {
  Tool("CREATE TABLE b (blob_col BLOB, bytes_col VARBINARY(10));"
       "INSERT INTO b VALUES (X'00FF254130', X'00FF254130'), (X'', X''), (NULL, NULL);");
  Ref<IZResultSet> rows = Connect()->CreateStatement()->ExecuteQuery("SELECT blob_col, bytes_col FROM b");
  const AnsiString bytes("\0\xFF%A0", 5);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(Hex(rows->GetBlob(1)->GetString()), Hex(bytes));
  EXPECT_TRUE(rows->GetBytes(2) == StrToBytes(bytes));
  ASSERT_TRUE(rows->Next());
  EXPECT_FALSE(rows->IsNull(1));
  EXPECT_EQ(rows->GetBlob(1)->GetString(), "");
  ASSERT_TRUE(rows->Next());
  EXPECT_TRUE(rows->IsNull(1));
  EXPECT_TRUE(rows->IsNull(2));
}

// Empty texts and blobs read as '' in every row and NULLs as null, when a
// blob taken from one row is changed and an edit of another is posted; a
// value of one byte stays that byte.
TEST_F(SQLiteTest, EmptyStreamsStayEmptyInEachRowAndApartFromNulls) {
  Tool("CREATE TABLE e (id INTEGER PRIMARY KEY, t TEXT, b BLOB);"
       "INSERT INTO e VALUES (1, '', X''), (2, NULL, NULL), (3, '', X''), (4, '', X''), (5, 'q', X'05');");
  Ref<IZStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, t, b FROM e ORDER BY id");
  const auto readings = [&] {
    std::string text;
    rows->BeforeFirst();
    while (rows->Next())
      for (int column : {2, 3}) text += rows->IsNull(column) ? "null " : "'" + Hex(rows->GetString(column)) + "' ";
    return text;
  };
  EXPECT_EQ(readings(), "'' '' null null '' '' '' '' '71' '05' ");
  ASSERT_TRUE(rows->MoveAbsolute(1));
  rows->GetBlob(2)->SetString("one");
  rows->GetBlob(3)->SetBytes({0x01});
  ASSERT_TRUE(rows->MoveAbsolute(3));
  rows->UpdateString(2, "three");
  rows->UpdateRow();
  EXPECT_EQ(readings(), "'" + Hex("one") + "' '01' null null '" + Hex("three") + "' '' '' '' '71' '05' ");
  EXPECT_EQ(Tool("SELECT id || ' ' || quote(t) || ' ' || quote(b) FROM e ORDER BY id;"),
            "1 '' X''\n2 NULL NULL\n3 'three' X''\n4 '' X''\n5 'q' X'05'");
}

// Short texts and bytes of many rows share few allocations: every value
// still reads back byte for byte, on each side of 4 KB, zero bytes within;
// a blob changed through one row changes that row alone; a blob taken
// from a row still reads its value once the result and its rows are gone
// and their memory is taken again.
TEST_F(SQLiteTest, ShortStreamValuesOfManyRowsStayApartAndOutliveTheirResult) {
  constexpr int kRows = 700;
  Tool("CREATE TABLE s (id INTEGER PRIMARY KEY, t TEXT, b BLOB);"
       "WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < " + std::to_string(kRows) + ")"
       " INSERT INTO s SELECT id, v, CAST(CAST(v AS BLOB) || zeroblob(id % 3) AS BLOB) FROM"
       " (SELECT id, id || ':' || substr(replace(hex(zeroblob(2200)), '00', 'xy'), 1, id * 37 % 4300) AS v FROM n);");
  const auto text = [](int id) {
    std::string pattern;
    while (pattern.size() < 4400) pattern += "xy";
    return std::to_string(id) + ":" + pattern.substr(0, static_cast<std::size_t>(id * 37 % 4300));
  };
  const auto bytes = [&](int id) { return text(id) + std::string(static_cast<std::size_t>(id % 3), '\0'); };
  Ref<IZStatement> statement = Connect()->CreateStatement();
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT b, t FROM s ORDER BY id");
  Ref<IZBlob> kept;
  int read = 0;
  while (rows->Next()) {
    const int id = ++read;
    ASSERT_EQ(rows->GetString(2), text(id)) << id;
    const TByteDynArray got = rows->GetBytes(1);
    ASSERT_EQ(std::string(got.begin(), got.end()), bytes(id)) << id;
    if (id == 5) kept = rows->GetBlob(1);
  }
  EXPECT_EQ(read, kRows);
  // Longer than a string keeps in place: the block must let go of it (a leak check sees).
  const std::string changed = "changed, past a short string's room";
  ASSERT_TRUE(rows->MoveAbsolute(6));
  rows->GetBlob(2)->SetString(changed);
  for (int id : {5, 6, 7}) {
    ASSERT_TRUE(rows->MoveAbsolute(id));
    EXPECT_EQ(rows->GetString(2), id == 6 ? changed : text(id)) << id;
  }
  rows->Close();
  rows = nullptr;
  statement = nullptr;
  std::vector<std::string> reuse(64, std::string(65000, 'z'));
  const TByteDynArray keptBytes = kept->GetBytes();
  EXPECT_EQ(std::string(keptBytes.begin(), keptBytes.end()), bytes(5));
}

// A value of each length a block copies its own way (1 to 3, 4 to 7, 8 to
// 15, 16 to 32 bytes, longer, longer than a block takes), its bytes unlike
// one another, comes back whole. The first row is read before the fetch
// goes by plan, so it holds none of them. Once the result is closed and
// gone, so is every block.
TEST_F(SQLiteTest, StreamValuesOfEveryLengthComeBackWholeAndGoWithTheirResult) {
  const auto value = [](int length) {
    std::string bytes;
    for (int i = 0; i < length; ++i) bytes += static_cast<char>('0' + (length * 7 + i * 13) % 75);
    return bytes;
  };
  std::vector<int> lengths;
  for (int length = 1; length <= 40; ++length) lengths.push_back(length);
  for (int length : {63, 64, 255, 4095, 4096, 4097}) lengths.push_back(length);
  std::string script = "CREATE TABLE w (id INTEGER PRIMARY KEY, t TEXT, b BLOB); INSERT INTO w VALUES (0, 'a', X'01');";
  for (int length : lengths)
    script += "INSERT INTO w VALUES (" + std::to_string(length) + ", '" + value(length) + "', CAST('" +
              value(length) + "' AS BLOB));";
  Tool(script);
  const std::int64_t before = TZBlobRun::LiveBlocks();
  Ref<IZResultSet> rows = Connect()->CreateStatement()->ExecuteQuery("SELECT t, b FROM w ORDER BY id");
  ASSERT_TRUE(rows->Next());
  for (int length : lengths) {
    ASSERT_TRUE(rows->Next()) << length;
    EXPECT_EQ(rows->GetString(1), value(length)) << length;
    const TByteDynArray bytes = rows->GetBytes(2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), value(length)) << length;
  }
  EXPECT_FALSE(rows->Next());
  rows->Close();
  rows = nullptr;
  EXPECT_EQ(TZBlobRun::LiveBlocks(), before);
}

// Values of every length 0 to 5000 written through the driver, of Czech and
// Polish text in Windows-1250 and in UTF-8 and, in the binary column, zero
// bytes: the tool reads the very bytes, the driver reads them back beside
// NULLs, and a blob kept past its closed result keeps its value.
TEST_F(SQLiteTest, ValuesOfEveryLengthToFiveThousandRoundTripByteForByte) {
  // The same words in the system's code page and as UTF-8.
  const std::string text = std::string("Žluťoučký kůň zażółć gęślą ") +
                           "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ";
  const auto value = [&](int length, bool binary) {
    std::string bytes;
    for (int i = 0; i < length; ++i)
      bytes += binary && (i * 7 + length) % 5 == 0 ? '\0' : text[(i + length) % text.size()];
    return bytes;
  };
  constexpr int kLongest = 5000;
  Tool("CREATE TABLE v (id INTEGER PRIMARY KEY, t TEXT, b BLOB, n INT);");
  Ref<IZSQLiteConnection> connection = Connect();
  connection->SetAutoCommit(false);
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO v VALUES (?, ?, ?, ?)");
  for (int length = 0; length <= kLongest; ++length) {
    insert->SetInt(1, length);
    insert->SetString(2, value(length, false));
    const std::string bytes = value(length, true);
    insert->SetBytes(3, TByteDynArray(bytes.begin(), bytes.end()));
    insert->SetNull(4, stInteger);
    insert->ExecuteUpdatePrepared();
  }
  connection->Commit();
  std::string expected;
  for (int length = 0; length <= kLongest; ++length)
    expected += Hex(value(length, false)) + "|" + Hex(value(length, true)) + "|NULL\n";
  EXPECT_TRUE(ToolOutput(".nullvalue NULL\nSELECT hex(t), hex(b), n FROM v ORDER BY id;") == expected)
      << "the tool read other bytes";

  const std::int64_t before = TZBlobRun::LiveBlocks();
  Ref<IZBlob> kept;
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT t, n, b FROM v ORDER BY id");
  for (int length = 0; length <= kLongest; ++length) {
    ASSERT_TRUE(rows->Next()) << length;
    EXPECT_EQ(rows->GetString(1), value(length, false)) << length;
    EXPECT_TRUE(rows->IsNull(2)) << length;
    const TByteDynArray bytes = rows->GetBytes(3);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), value(length, true)) << length;
    if (length == 17) kept = rows->GetBlob(3);
  }
  EXPECT_FALSE(rows->Next());
  rows->Close();
  rows->Close();
  rows = nullptr;
  EXPECT_EQ(kept->GetString(), value(17, true));
  kept = nullptr;
  EXPECT_EQ(TZBlobRun::LiveBlocks(), before);
}

// A closing result lets go of every row's blob that is not in a block: the
// first row's (read before the fetch goes by plan) and a value longer than a
// block takes, in the first, a middle and the last row. Blobs kept by the
// caller then hold the caller's reference alone.
TEST_F(SQLiteTest, AClosingResultLetsGoOfBlobsOutsideItsBlocksInEveryRow) {
  Tool("CREATE TABLE o (id INTEGER PRIMARY KEY, b BLOB);"
       "INSERT INTO o VALUES (1, X'01'), (2, X'02'), (3, zeroblob(5000)), (4, X'04'), (5, zeroblob(4097));");
  Ref<IZResultSet> rows = Connect()->CreateStatement()->ExecuteQuery("SELECT b FROM o ORDER BY id");
  std::vector<Ref<IZBlob>> kept;
  while (rows->Next()) kept.push_back(rows->GetBlob(1));
  ASSERT_EQ(kept.size(), 5u);
  rows->Close();
  rows = nullptr;
  for (std::size_t row : {0u, 2u, 4u}) {
    EXPECT_EQ(kept[row]->AddRef(), 2) << "row " << row + 1;
    kept[row]->Release();
  }
}

// A row being edited when its result closes lets go of its new value.
TEST_F(SQLiteTest, AClosingResultLetsGoOfTheValueOfARowBeingEdited) {
  Tool("CREATE TABLE e (id INTEGER PRIMARY KEY, b BLOB); INSERT INTO e VALUES (1, X'01');");
  Ref<IZStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, b FROM e");
  ASSERT_TRUE(rows->Next());
  const std::string value(5000, 'e');
  rows->UpdateBytes(2, TByteDynArray(value.begin(), value.end()));
  Ref<IZBlob> kept = rows->GetBlob(2);
  rows->Close();
  rows = nullptr;
  statement = nullptr;
  EXPECT_EQ(kept->GetString(), value);
  EXPECT_EQ(kept->AddRef(), 2);
  kept->Release();
}

// Rows with changes held back keep their short values' blocks (and a text
// longer than its column) until their result closes (a second close does
// nothing); then every block goes, and the text (which a leak check sees).
TEST_F(SQLiteTest, AClosingResultLetsGoOfItsHeldBackRowsValues) {
  Tool("CREATE TABLE p (id INTEGER PRIMARY KEY, n INT, t VARCHAR(2), b BLOB);"
       "INSERT INTO p VALUES (1, 1, 'a', X'0102'), (2, 2, 'b', X'0304');");
  const std::int64_t before = TZBlobRun::LiveBlocks();
  Ref<IZStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, n, t, b FROM p ORDER BY id");
  Query<IZCachedResultSet>(rows)->SetCachedUpdates(true);
  ASSERT_TRUE(rows->MoveAbsolute(2));
  ASSERT_GT(TZBlobRun::LiveBlocks(), before);
  rows->UpdateInt(2, 5);
  rows->UpdateString(3, std::string(300, 't'));
  rows->UpdateRow();
  rows->Close();
  rows->Close();
  rows = nullptr;
  statement = nullptr;
  EXPECT_EQ(TZBlobRun::LiveBlocks(), before);
}

// Short values kept side by side with their neighbours' are posted as
// edited: the tool reads the new text and bytes in their row and the
// neighbours' as they were, also one changed in place but not posted.
TEST_F(SQLiteTest, ShortStreamValuesEditedAndPostedReachTheTableAlone) {
  Tool("CREATE TABLE s (id INTEGER PRIMARY KEY, t TEXT, b BLOB);"
       "INSERT INTO s VALUES (1, 'one', X'0100'), (2, 'two', X'0200'), (3, 'three', X'0300');");
  Ref<IZStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, t, b FROM s ORDER BY id");
  ASSERT_TRUE(rows->MoveAbsolute(1));
  rows->GetBlob(2)->SetString("changed, not posted");
  ASSERT_TRUE(rows->MoveAbsolute(2));
  rows->UpdateString(2, "dva");
  rows->UpdateBytes(3, {0x00, 0x02, 0xFF});
  rows->UpdateRow();
  EXPECT_EQ(Tool("SELECT id || ' ' || quote(t) || ' ' || quote(b) FROM s ORDER BY id;"),
            "1 'one' X'0100'\n2 'dva' X'0002FF'\n3 'three' X'0300'");
  ASSERT_TRUE(rows->MoveAbsolute(3));
  EXPECT_EQ(rows->GetString(2), "three");
  EXPECT_TRUE(rows->GetBytes(3) == TByteDynArray({0x03, 0x00}));
}

// Rows after the first are read from the library's own values, the first
// from its texts: each value reads alike either way. A text longer than its
// column widens the column, one too long for a fixed row turns it into a
// stream, and the rows read before keep their values.
TEST_F(SQLiteTest, LaterRowsReadAsTheFirstRowDoes) {
  const std::string wide(9000, 'w');
  Tool("CREATE TABLE t (id INTEGER PRIMARY KEY, i INT, s SMALLINT, b TINYINT, l BIGINT, r REAL, d DOUBLE,"
       " v VARCHAR(3), x TEXT, dt DATE, tm TIME, ts DATETIME, bin BLOB, vb VARBINARY(4), bo BOOLEAN, m MONEY);"
       "INSERT INTO t (id) VALUES (1);"
       "INSERT INTO t VALUES (2, 2147483647, 32767, 127, 9007199254740993, 0.1, 1e308, 'ab', 'text',"
       " '2024-02-29', '25:30:00', '2024-02-29 23:59:58.125', X'00FF25', X'0102', 'Y', 19.99);"
       "INSERT INTO t VALUES (3, -2147483648, -1, -128, -9223372036854775808, 9e999, 5, 'abcdefgh', 7,"
       " '0000-00-00', '-01:00:00', '0000-00-00 00:00:00', 'plain', '', 1, 3);"
       "INSERT INTO t VALUES (4, '7', '-3', ' 12', '+7', '2.5e3', 'nan', 123456, 2.25,"
       " '2024-02-29T10:11', '10:11', '1899-12-30', 42, 7, 'no', '2.5');"
       "INSERT INTO t VALUES (5, NULL, NULL, NULL, NULL, NULL, NULL, '" + wide + "', NULL, NULL, NULL, NULL,"
       " NULL, NULL, NULL, NULL);"
       "INSERT INTO t VALUES (6, -5, 5, 5, 5, -0.0, 4.9e-324, 'abc', '', '2000-01-01', '00:00:00.5',"
       " '2000-01-01 00:00:00', X'', X'FF', 0, -1.5);");
  Ref<IZSQLiteConnection> connection = Connect();
  const char* kSelect = "SELECT i, s, b, l, r, d, v, x, dt, tm, ts, bin, vb, bo, m FROM t";
  Ref<IZResultSet> all = connection->CreateStatement()->ExecuteQuery(AnsiString(kSelect) + " ORDER BY id");
  Ref<IZResultSetMetadata> metadata = all->GetMetadata();
  const int columns = metadata->GetColumnCount();
  // A date of zeros is refused alike, by every read of it.
  const auto nullness = [](IZResultSet& rows, int column) {
    try {
      return std::string(rows.IsNull(column) ? "null" : "value");
    } catch (const EZSQLException& e) {
      return "!" + std::string(e.Message().c_str());
    }
  };
  const auto moment = [](IZResultSet& rows, int column) {
    try {
      return std::string(SqlTimestampText(rows.GetTimestamp(column)).c_str());
    } catch (const EZSQLException& e) {
      return "!" + std::string(e.Message().c_str());
    }
  };
  for (int id = 1; all->Next(); ++id) {
    Ref<IZResultSet> alone =
        connection->CreateStatement()->ExecuteQuery(AnsiString(kSelect) + " WHERE id = " + std::to_string(id));
    ASSERT_TRUE(alone->Next());
    for (int column = 1; column <= columns; ++column) {
      SCOPED_TRACE("row " + std::to_string(id) + ", column " + metadata->GetColumnLabel(column));
      ASSERT_EQ(nullness(*all, column), nullness(*alone, column));
      if (nullness(*all, column) != "value") continue;
      switch (metadata->GetColumnType(column)) {
        case stByte:
        case stShort:
        case stInteger:
        case stLong: EXPECT_EQ(all->GetLong(column), alone->GetLong(column)); break;
        case stDouble:
        case stBigDecimal: EXPECT_EQ(Hex(FloatToSqlStr(all->GetBigDecimal(column))),
                                     Hex(FloatToSqlStr(alone->GetBigDecimal(column)))); break;
        case stDate:
        case stTime:
        case stTimestamp: EXPECT_EQ(moment(*all, column), moment(*alone, column)); break;
        default: EXPECT_EQ(Hex(all->GetString(column)), Hex(alone->GetString(column))); break;
      }
    }
  }
  EXPECT_EQ(metadata->GetColumnType(7), stAsciiStream);
  EXPECT_EQ(metadata->GetPrecision(7), 9000);
  ASSERT_TRUE(all->MoveAbsolute(3));
  EXPECT_EQ(all->GetString(7), "abcdefgh");
  ASSERT_TRUE(all->MoveAbsolute(5));
  EXPECT_EQ(all->GetString(7), AnsiString(wide));
}

// Long runs of rows of the usual kinds with, here and there, a value of
// another storage class, a whole number at the column's edge, a text wider
// than any before, a time stamp of another form or a NULL: every row
// of the whole result reads as the same row alone, and the rows before and
// after each odd one too; the text column is as wide as its longest text. The second table's stamps are all of another form
// (the common way reads them, however many there are).
TEST_F(SQLiteTest, RowsAmongOddOnesReadAsEachRowAlone) {
  constexpr int kRows = 100;
  std::string sql =
      "CREATE TABLE t (id INTEGER PRIMARY KEY, i INTEGER, l BIGINT, r DOUBLE, v VARCHAR(4), ts DATETIME,"
      " nu NUMERIC);"
      "CREATE TABLE u (id INTEGER PRIMARY KEY, ts DATETIME);"
      "CREATE TABLE w (id INTEGER PRIMARY KEY, d DATE, tm TIME, tx TEXT, b BLOB, vw VARCHAR(10));";
  // Dates and times among odd ones; texts and bytes of streams, '%' and
  // zero bytes among them, a blob in a text column and a text in a blob's,
  // a text that is no UTF-8, values past 4 KB; a text column that grows
  // past 4 KB with NULLs and empty texts after its widest values.
  const std::vector<std::string> oddDates = {"'0000-00-00'", "'2024-02-29 10:11:12'", "'maybe'", "NULL", "20",
                                             "'2024-02-30'", "'2024-2-05'", "'1899-12-29'"};
  const std::vector<std::string> oddTimes = {"'25:00:00'", "'10:11'", "NULL", "'2024-02-29 10:11:12'", "'x'",
                                             "'-01:30:00'", "'99:59:59.999999'", "'10:11:12.1234567'",
                                             "'100:00:00'", "'10:60:00'", "'10:11:12.125'"};
  std::string longBytes, longText(4097, 'L');
  for (int i = 0; i < 4097; ++i) longBytes += static_cast<char>(i * 7 % 256);
  longText[2048] = '\xE9';
  const std::string longBytesSql = "X'" + Hex(longBytes) + "'", longTextSql = "'" + longText + "'";
  const std::vector<std::string> oddStreams = {"X'00FF2530'", "X''", "'50%30'", "NULL", "''",
                                               "CAST(X'C328FF00' AS TEXT)", longBytesSql, longTextSql};
  // What each odd stream reads as in the column of its own kind (text or bytes).
  const std::map<std::string, std::string> streamValues = {
      {"X'00FF2530'", std::string("\0\xFF%0", 4)}, {"X''", ""}, {"'50%30'", "50%30"}, {"''", ""},
      {"CAST(X'C328FF00' AS TEXT)", std::string("\xC3(\xFF\0", 4)}, {longBytesSql, longBytes},
      {longTextSql, longText}};
  const std::vector<std::string> oddTexts = {"NULL", "''", "'" + std::string(200, 'w') + "'", "NULL", longTextSql,
                                             "NULL", "''", "CAST(X'C328FF' AS TEXT)", "'" + std::string(65, 'x') + "'"};
  const std::vector<std::vector<std::string>> odd = {
      {"'7'", "NULL", "-2147483648"},
      {"9223372036854775807", "'12'", "NULL"},
      {"3", "'2.5'", "NULL", "-0.0"},
      // Each longer text after a shorter one: the column grows to the longest.
      {"'a longer text'", "2.5", "'a longer text!'", "12", "'a longer text, longest!'", "NULL", "X'41'", "'ab'"},
      {"'2024-02-29 10:11'", "'2024-02-29'", "'2024-02-29 10:11:12.5'", "NULL"}};
  for (int id = 1; id <= kRows; ++id) {
    const std::string n = std::to_string(id);
    std::string row[] = {n, n + "000000000", n + ".25", "'t" + n + "'",
                         "'2001-02-03 04:05:" + std::string(id % 60 < 10 ? "0" : "") + std::to_string(id % 60) + "'"};
    if (id % 3 == 0) {
      const auto& column = odd[(id / 3) % 5];
      row[(id / 3) % 5] = column[(id / 3) % column.size()];
    }
    // A NUMERIC column keeps whole numbers as such: a double column's whole numbers.
    sql += "INSERT INTO t VALUES (" + n + ", " + row[0] + ", " + row[1] + ", " + row[2] + ", " + row[3] + ", " +
           row[4] + ", " + n + (id % 7 == 0 ? ".5" : "") + ");";
    sql += "INSERT INTO u VALUES (" + n + ", '2001-02-03 04:" + std::to_string(10 + id % 50) + "');";
    const std::size_t at = static_cast<std::size_t>(id / 5);
    const bool odd = id % 5 == 0;
    const std::string second = (id % 60 < 10 ? "0" : "") + std::to_string(id % 60);
    sql += "INSERT INTO w VALUES (" + n + ", " +
           (odd ? oddDates[at % oddDates.size()] : "'2001-02-" + second.substr(0, 1) + "3'") + ", " +
           (odd ? oddTimes[at % oddTimes.size()] : "'04:05:" + second + "'") + ", " +
           (odd ? oddStreams[at % oddStreams.size()] : "'t%" + n + "'") + ", " +
           (odd ? oddStreams[(at + 1) % oddStreams.size()] : "X'00" + second + "25'") + ", " +
           (odd ? oddTexts[at % oddTexts.size()] : id % 5 == 2 ? "NULL" : "'v" + n + "'") + ");";
  }
  Tool(sql);
  Ref<IZSQLiteConnection> connection = Connect();
  // The reading of a row by its columns' kinds (Long, Double, String,
  // Timestamp, dAte, tiMe, Bytes), each value or its refusal's text.
  auto reading = [](IZResultSet& rows, std::string_view kinds) -> std::string {
    std::string text;
    for (int column = 1; column <= static_cast<int>(kinds.size()); ++column) {
      text += "|";
      const char kind = kinds[column - 1];
      try {
        if (rows.IsNull(column)) text += "null";
        else if (kind == 'T') text += FloatToSqlStr(rows.GetTimestamp(column));
        else if (kind == 'A') text += FloatToSqlStr(rows.GetDate(column));
        else if (kind == 'M') text += FloatToSqlStr(rows.GetTime(column));
        else if (kind == 'B') {
          const TByteDynArray bytes = rows.GetBytes(column);
          text += Hex(AnsiString(bytes.begin(), bytes.end()));
        }
        else if (kind == 'D') text += FloatToSqlStr(rows.GetDouble(column));
        else if (kind == 'S') text += Hex(rows.GetString(column));
        else text += std::to_string(rows.GetLong(column));
      } catch (const EZSQLException& error) {
        text += error.what();
      }
    }
    return text;
  };
  const std::pair<const char*, std::string_view> queries[] = {{"SELECT i, l, r, v, ts, nu FROM t", "LLDSTD"},
                                                              {"SELECT ts FROM u", "T"},
                                                              {"SELECT d, tm FROM w", "AM"},
                                                              {"SELECT d, tm, tx, b FROM w", "AMSB"},
                                                              {"SELECT d, tm, tx, b, vw FROM w", "AMSBS"}};
  for (const auto& [select, kinds] : queries) {
    std::vector<std::string> all;
    Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(AnsiString(select) + " ORDER BY id");
    while (rows->Next()) all.push_back(reading(*rows, kinds));
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kRows));
    // A stream holds its text and bytes as they are.
    if (kinds == "AMSB") {
      EXPECT_TRUE(all[0].starts_with("|" + FloatToSqlStr(EncodeDate(2001, 2, 3)) + "|")) << all[0];
      EXPECT_TRUE(all[0].ends_with("|" + Hex("t%1") + "|" + Hex(std::string("\0\x01%", 3)))) << all[0];
    }
    // Each stream and text as it was written, odd ones and plain ones.
    if (kinds == "AMSBS") {
      const auto fields = [](const std::string& reading) {
        std::vector<std::string> cut;
        for (std::size_t from = 1; from <= reading.size();) {
          const std::size_t to = std::min(reading.find('|', from), reading.size());
          cut.push_back(reading.substr(from, to - from));
          from = to + 1;
        }
        return cut;
      };
      // "?" where the column's kind is not the value's: the alone reading covers it.
      const auto expected = [&](const std::string& sql, bool text) {
        if (sql == "NULL") return std::string("null");
        const auto known = streamValues.find(sql);
        const bool quoted = sql.starts_with("'") || sql.starts_with("CAST");
        return quoted == text && known != streamValues.end() ? Hex(known->second) : std::string("?");
      };
      for (int id = 1; id <= kRows; ++id) {
        SCOPED_TRACE("row " + std::to_string(id));
        const std::vector<std::string> row = fields(all[id - 1]);
        ASSERT_EQ(row.size(), 5u) << all[id - 1];
        if (id % 5 != 0) {
          EXPECT_EQ(row[2], Hex("t%" + std::to_string(id)));
          EXPECT_EQ(row[4], id % 5 == 2 ? std::string("null") : Hex("v" + std::to_string(id)));
          continue;
        }
        const std::size_t at = static_cast<std::size_t>(id / 5);
        const std::string tx = expected(oddStreams[at % oddStreams.size()], true);
        const std::string b = expected(oddStreams[(at + 1) % oddStreams.size()], false);
        const std::string& vw = oddTexts[at % oddTexts.size()];
        if (tx != "?") {
          EXPECT_EQ(row[2], tx);
        }
        if (b != "?") {
          EXPECT_EQ(row[3], b);
        }
        EXPECT_EQ(row[4], vw == "NULL"              ? std::string("null")
                          : vw.starts_with("CAST") ? Hex("\xC3(\xFF")
                                                   : Hex(vw.substr(1, vw.size() - 2)));
      }
    }
    // Times to the bit, as the span reader reads their texts.
    if (kinds == "AM")
      for (const auto& [id, time] : {std::pair{25, "-01:30:00"}, {30, "99:59:59.999999"}, {50, "10:11:12.125"},
                                    {59, "04:05:59"}, {95, "100:00:00"}}) {
        TDateTime expected = 0;
        ASSERT_TRUE(TryReadSqlTime(time, expected)) << time;
        EXPECT_TRUE(all[id - 1].ends_with("|" + FloatToSqlStr(expected))) << time << ": " << all[id - 1];
      }
    if (kinds == "LLDSTD") {
      EXPECT_EQ(rows->GetMetadata()->GetPrecision(4), 23);
    }
    for (int id = 1; id <= kRows; ++id) {
      SCOPED_TRACE(std::string(select) + ", row " + std::to_string(id));
      Ref<IZResultSet> alone =
          connection->CreateStatement()->ExecuteQuery(AnsiString(select) + " WHERE id = " + std::to_string(id));
      ASSERT_TRUE(alone->Next());
      EXPECT_EQ(all[id - 1], reading(*alone, kinds));
    }
  }
  // The blob a stream column hands out reads as the column does, wherever
  // the column reads at all (a value of the other kind may be refused).
  Ref<IZResultSet> streams = connection->CreateStatement()->ExecuteQuery("SELECT tx, b FROM w ORDER BY id");
  for (int id = 1; streams->Next(); ++id) {
    SCOPED_TRACE("blobs of row " + std::to_string(id));
    std::optional<AnsiString> text;
    std::optional<TByteDynArray> bytes;
    try {
      text = streams->GetString(1);
    } catch (const EZSQLException&) {
    }
    try {
      bytes = streams->GetBytes(2);
    } catch (const EZSQLException&) {
    }
    if (text && !streams->IsNull(1)) {
      EXPECT_EQ(streams->GetBlob(1)->GetString(), *text);
    }
    if (bytes && !streams->IsNull(2)) {
      EXPECT_EQ(streams->GetBlob(2)->GetBytes(), *bytes);
    }
  }
}

// Runs of plain rows longer than the cache takes in one go, with odd values
// at and right after the end of such a run, a run ending on the last row,
// and runs cut short at once (two whole numbers in a column of long
// decimals, which is read as text, one after the other: the second is not
// the first's): every row comes back once, in order, with its own values.
TEST_F(SQLiteTest, LongRunsOfPlainRowsReadWholeAndInOrder) {
  constexpr int kRows = 300;
  Tool("CREATE TABLE t (id INTEGER PRIMARY KEY, i INTEGER, r DOUBLE, v VARCHAR(8), ts DATETIME, n NUMERIC(20));"
       "WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < " + std::to_string(kRows) + ")"
       " INSERT INTO t SELECT id, id * 7, id + 0.5, 'v' || id, '2001-02-03 04:05:' || printf('%02d', id % 60), NULL"
       " FROM n;"
       "UPDATE t SET v = 'a longer text' WHERE id = 65;"
       "UPDATE t SET i = NULL, r = NULL WHERE id = 66;"
       "UPDATE t SET ts = '2001-02-03 04:05' WHERE id = 130;"
       "UPDATE t SET i = '12', n = 12345 WHERE id = 131;"
       "UPDATE t SET n = 678 WHERE id = 132;"
       "UPDATE t SET r = 3 WHERE id = 200;"
       "UPDATE t SET v = NULL WHERE id = 300;");
  Ref<IZResultSet> rows = Connect()->CreateStatement()->ExecuteQuery("SELECT id, i, r, v, ts, n FROM t ORDER BY id");
  int id = 0;
  while (rows->Next()) {
    ++id;
    SCOPED_TRACE("row " + std::to_string(id));
    ASSERT_EQ(rows->GetInt(1), id);
    EXPECT_EQ(rows->IsNull(2), id == 66);
    EXPECT_EQ(rows->GetLong(2), id == 66 ? 0 : id == 131 ? 12 : id * 7);
    EXPECT_EQ(rows->IsNull(3), id == 66);
    EXPECT_EQ(rows->GetDouble(3), id == 66 ? 0 : id == 200 ? 3 : id + 0.5);
    EXPECT_EQ(rows->IsNull(4), id == 300);
    EXPECT_EQ(rows->GetString(4), id == 300 ? "" : id == 65 ? "a longer text" : "v" + std::to_string(id));
    EXPECT_EQ(rows->GetTimestamp(5), EncodeDate(2001, 2, 3) + EncodeTime(4, 5, id == 130 ? 0 : id % 60, 0));
    EXPECT_EQ(rows->GetString(6), id == 131 ? "12345" : id == 132 ? "678" : "");
  }
  EXPECT_EQ(id, kRows);
}

// A text holding a zero byte, at any place and of any length, makes its
// column a stream on a later row and comes back whole; a text without one
// leaves the column a text.
TEST_F(SQLiteTest, AZeroByteAnywhereInALaterTextMakesAStream) {
  std::string sql = "CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(40)); INSERT INTO t VALUES (0, 'plain');";
  std::vector<std::string> texts;
  for (std::size_t length = 1; length <= 20; ++length)
    for (std::size_t zero = 0; zero <= length; ++zero) {
      std::string text(length, 'a');
      for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i);
      if (zero < length) text[zero] = '\0';  // zero == length: none
      std::string hex;
      for (unsigned char c : text) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
      sql += "INSERT INTO t VALUES (" + std::to_string(texts.size() + 1) + ", CAST(X'" + hex + "' AS TEXT));";
      texts.push_back(text);
    }
  Tool(sql);
  Ref<IZSQLiteConnection> connection = Connect();
  for (std::size_t id = 1; id <= texts.size(); ++id) {
    const std::string& text = texts[id - 1];
    SCOPED_TRACE(Hex(text));
    Ref<IZResultSet> rows =
        connection->CreateStatement()->ExecuteQuery("SELECT v FROM t WHERE id IN (0, " + std::to_string(id) + ") ORDER BY id");
    ASSERT_TRUE(rows->Next());
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(Hex(rows->GetString(1)), Hex(text));
    const bool zero = text.find('\0') != std::string::npos;
    EXPECT_EQ(rows->GetMetadata()->GetColumnType(1), zero ? stAsciiStream : stString);
  }
}

// In auto-commit every statement is on the file at once, whatever the level:
// closing the connection or setting a level again loses nothing.
TEST_F(SQLiteTest, AutoCommitWritesSurviveCloseAndAChangeOfLevel) {
  Tool("CREATE TABLE t (a INTEGER);");
  Ref<IZSQLiteConnection> connection = Connect();
  connection->SetTransactIsolationLevel(tiSerializable);
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (1)");
  EXPECT_EQ(Tool("SELECT count(*) FROM t;"), "1");
  connection->SetTransactIsolationLevel(tiReadCommitted);
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (2)");
  EXPECT_THROW(connection->Rollback(), EZSQLException) << "a rollback of work committed already";
  connection->Close();
  EXPECT_EQ(Tool("SELECT group_concat(a) FROM t;"), "1,2");

  // Off and on again: the explicit transaction's rows are committed.
  connection->Open();
  connection->SetAutoCommit(false);
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (3)");
  connection->SetAutoCommit(true);
  EXPECT_EQ(Tool("SELECT group_concat(a) FROM t;"), "1,2,3");

  // With auto-commit off, setting the level again commits the pending work.
  connection->SetAutoCommit(false);
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (4)");
  connection->SetTransactIsolationLevel(tiSerializable);
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (5)");
  connection->SetTransactIsolationLevel(tiSerializable);
  connection->Rollback();
  connection->Close();
  EXPECT_EQ(Tool("SELECT group_concat(a) FROM t;"), "1,2,3,4,5");

  // Without a level, auto-commit off is a transaction all the same: a
  // rollback undoes its rows.
  connection->Open();
  connection->SetTransactIsolationLevel(tiNone);
  connection->SetAutoCommit(false);
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (6)");
  connection->Rollback();
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (7)");
  connection->Commit();
  connection->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (8)");
  connection->Rollback();
  connection->Close();
  EXPECT_EQ(Tool("SELECT group_concat(a) FROM t;"), "1,2,3,4,5,7");
}

// A file written by another program may hold any storage class in any
// column. Each value reads as what it is, on the first row (the library's
// texts) and on later ones (its values), native and cached; what a column's
// type cannot hold is refused by name, never read as 0 or midnight.
TEST_F(SQLiteTest, ValuesOfAnotherStorageClassReadAsTheyAreOrAreRefusedByName) {
  Tool("CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT, n INTEGER, r DOUBLE, dt DATETIME, d DATE, tm TIME, "
       "b BOOLEAN, i INT);"
       "INSERT INTO t VALUES (1, 'first', 1, 1, '2000-01-01', '2000-01-01', '00:00', 1, 1);"
       "INSERT INTO t (id, x) VALUES (2, X'61006200FF');"
       "INSERT INTO t (id, n, i) VALUES (3, 1.5, 1.5);"
       "INSERT INTO t (id, n) VALUES (4, 'abc');"
       "INSERT INTO t (id, dt) VALUES (5, 1700000000);"
       "INSERT INTO t (id, dt, d, tm) VALUES (6, '2024-02-29 10:11', '2024-02-29T10:11:12', '10:11');"
       "INSERT INTO t (id, r) VALUES (7, 'abc');"
       "INSERT INTO t (id, d) VALUES (8, '29.2.2024');"
       "INSERT INTO t (id, tm) VALUES (9, 'noon');"
       "INSERT INTO t (id, n, i) VALUES (10, 2147483648, 2147483648);"
       "INSERT INTO t (id, b, dt) VALUES (11, 1.5, '9999-12-31 23:59:59.999999');"
       "INSERT INTO t (id, b, dt) VALUES (12, 9007199254740993, '9999-12-31 23:59:59.99');"
       "INSERT INTO t (id, b) VALUES (13, 'abc');"
       "INSERT INTO t (id, b) VALUES (14, 'f');"
       "INSERT INTO t (id, b) VALUES (15, 2);"
       "INSERT INTO t (id, b) VALUES (16, 1.0);"
       "INSERT INTO t (id, dt) VALUES (17, '2024-02-29T10:11:12.5');");
  struct Case {
    int Id;
    const char* Column;
    const char* Expected;  // the value read, or the refusal's text
  };
  const Case cases[] = {
      {2, "x", "61006200FF"},
      {3, "n", "The value '1.5' of column n is not a whole number"},
      {3, "i", "The value '1.5' of column i is not a whole number"},
      {4, "n", "The value 'abc' of column n is not a whole number"},
      {5, "dt", "The value '1700000000' of column dt is not a moment"},
      {6, "dt", "2024-02-29 10:11:00"},
      {6, "d", "The value '2024-02-29T10:11:12' of column d is not a date"},
      {6, "tm", "10:11:00"},
      {7, "r", "The value 'abc' of column r is not a number"},
      {8, "d", "The value '29.2.2024' of column d is not a date"},
      {9, "tm", "The value 'noon' of column tm is not a time"},
      {10, "n", "2147483648"},
      {10, "i", "The value '2147483648' of column i is not a 32-bit integer that a field can hold"},
      {11, "b", "The value '1.5' of column b is not a Boolean"},
      {11, "dt", "The value '9999-12-31 23:59:59.999999' of column dt is not a moment"},
      {12, "b", "The value '9007199254740993' of column b is not a Boolean"},
      {12, "dt", "9999-12-31 23:59:59.99"},
      {13, "b", "The value 'abc' of column b is not a Boolean"},
      {14, "b", "false"},
      {15, "b", "The value '2' of column b is not a Boolean"},
      {16, "b", "true"},
      {17, "dt", "2024-02-29 10:11:12.5"},
  };
  // The reading of the case's value, or the refusal's text: a cached result
  // may refuse it while it fetches the row.
  auto reading = [](IZStatement* statement, const AnsiString& sql, int row) -> std::string {
    try {
      Ref<IZResultSet> rows = statement->ExecuteQuery(sql);
      for (int i = 0; i < row; ++i)
        if (!rows->Next()) return "no row";
      switch (rows->GetMetadata()->GetColumnType(1)) {
        case stInteger: case stLong: return std::to_string(rows->GetLong(1));
        case stDouble: return FloatToSqlStr(rows->GetDouble(1));
        case stDate: return FormatDateTime("yyyy-mm-dd", rows->GetDate(1));
        case stTime: return FormatDateTime("hh:nn:ss", rows->GetTime(1));
        case stTimestamp: return SqlTimestampText(rows->GetTimestamp(1));
        case stBoolean: return rows->GetBoolean(1) ? "true" : "false";
        default: return Hex(rows->GetString(1));
      }
    } catch (const EZSQLException& error) {
      return error.what();
    }
  };
  Ref<IZSQLiteConnection> connection = Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Id) + " " + c.Column);
    const AnsiString select = AnsiString("SELECT ") + c.Column + " FROM t WHERE id ";
    const std::string id = std::to_string(c.Id);
    // Alone, the value is on the first row; after row 1, on a later one.
    EXPECT_EQ(reading(connection->CreateStatement().get(), select + "= " + id, 1), c.Expected);
    EXPECT_EQ(reading(connection->CreateStatement().get(), select + "IN (1, " + id + ") ORDER BY id", 2),
              c.Expected);
  }
}

}  // namespace
}  // namespace sqlite_test
