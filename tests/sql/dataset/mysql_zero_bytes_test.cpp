// Texts holding zero bytes in every text-like column type, on the
// application's session (Windows-1250, compressed) and on a UTF-8 one: each
// value reads whole through the native cursor and the query, the rows after
// it are reached, and each write path stores it exactly (the client's HEX()
// judges).
#include <gtest/gtest.h>

#include "platform/rtl/text.h"
#include "sql/core/dbc/interfaces.h"
#include "tests/sql/drivers/round_trip.h"
#include "tests/sql/dataset/mysql_fixture.h"

namespace {

using round_trip::Hex;

// Column, its type, the value of the row holding zero bytes as the client
// writes it, and as UTF-8 bytes.
struct ZeroColumn {
  const char* name;
  const char* type;
  const char* literal;
  std::string utf8;
};

const std::vector<ZeroColumn>& Columns() {
  static const std::vector<ZeroColumn> columns = {
      {"c", "CHAR(5)", "'\\0a\\0'", std::string("\0a\0", 3)},
      {"v", "VARCHAR(10)", "'\xC5\xBE\\0y\\0'", std::string("\xC5\xBE\0y\0", 5)},
      {"tt", "TINYTEXT", "'\\0'", std::string("\0", 1)},
      {"t", "TEXT", "'a\\0\\0b'", std::string("a\0\0b", 4)},
      {"e", "ENUM('a','x\\0y')", "'x\\0y'", std::string("x\0y", 3)},
      {"s", "SET('a','x\\0y')", "'a,x\\0y'", std::string("a,x\0y", 5)},
  };
  return columns;
}

class MySQLZeroBytesTest : public MySQLSessionsTest {
protected:
  void SetUp() override {
    MySQLSessionsTest::SetUp();
    std::string create = "DROP TABLE IF EXISTS zb; CREATE TABLE zb (id INT PRIMARY KEY";
    std::string zeros = "2";
    for (const ZeroColumn& column : Columns()) {
      create += std::string(", ") + column.name + " " + column.type;
      zeros += std::string(", ") + column.literal;
    }
    Client(create + ", other INT) CHARACTER SET utf8mb4; INSERT INTO zb (id, other) VALUES (1, 0), (3, 0);" +
           "INSERT INTO zb VALUES (" + zeros + ", 0)");
  }

  AnsiString Session(const std::string& utf8) const { return GetParam() ? Utf8ToAnsi(utf8) : AnsiString(utf8); }

  // The stored bytes of a row's values, as the client sees them.
  static std::string StoredHex(int id) {
    std::string select = "SELECT CONCAT_WS('/', other";
    for (const ZeroColumn& column : Columns()) select += std::string(", HEX(") + column.name + ")";
    return Client(select + ") FROM zb WHERE id = " + std::to_string(id));
  }
  static std::string ExpectedHex(int other) {
    std::string expected = std::to_string(other);
    for (const ZeroColumn& column : Columns()) expected += "/" + Hex(column.utf8);
    return expected + "\n";
  }

  void ExpectRow(TZQuery* dataset, int id) {
    SCOPED_TRACE("row " + std::to_string(id));
    ASSERT_EQ(dataset->FieldNamed("id")->ValueAsInteger(), id);
    for (const ZeroColumn& column : Columns()) {
      SCOPED_TRACE(column.type);
      const AnsiString value = dataset->FieldNamed(column.name)->ValueAsString();
      EXPECT_EQ(Hex(value), Hex(Session(column.utf8)));
    }
  }
};

TEST_P(MySQLZeroBytesTest, EveryRowIsReachedAndEachValueReadsWhole) {
  ASSERT_EQ(StoredHex(2), ExpectedHex(0));
  const char* kSelect = "SELECT * FROM zb ORDER BY id";
  Open(kSelect);
  Ref<IZResultSet> native = connection->DbcConnection()->CreateStatement()->ExecuteQuery(kSelect);
  int rows = 0;
  for (; !query->Eof(); query->Next(), ++rows) {
    ASSERT_TRUE(native->Next());
    const int id = query->FieldNamed("id")->ValueAsInteger();
    EXPECT_EQ(native->GetInt(1), id);
    if (id != 2) continue;
    ExpectRow(query, 2);
    for (int i = 0; i < static_cast<int>(Columns().size()); ++i) {
      SCOPED_TRACE(Columns()[i].type);
      EXPECT_EQ(Hex(native->GetString(i + 2)), Hex(Session(Columns()[i].utf8)));
      EXPECT_EQ(Hex(AnsiString(WideToUtf8(native->GetUnicodeString(i + 2)))), Hex(Columns()[i].utf8));
    }
  }
  EXPECT_EQ(rows, 3);
  EXPECT_FALSE(native->Next());
  // Back to the row after the others were read: the cache kept it whole.
  query->First();
  query->Next();
  ExpectRow(query, 2);
}

TEST_P(MySQLZeroBytesTest, EachWritePathStoresTheValueExactly) {
  // The cached values are the row's condition: a cut one would find no row.
  query->SetWhereMode(wmWhereAll);
  Open("SELECT * FROM zb ORDER BY id");
  query->Next();
  query->Edit();
  query->FieldNamed("other")->SetValueAsInteger(1);
  query->Post();
  EXPECT_EQ(StoredHex(2), ExpectedHex(1));

  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(4);
  query->FieldNamed("other")->SetValueAsInteger(4);
  for (const ZeroColumn& column : Columns()) query->FieldNamed(column.name)->SetValueAsString(Session(column.utf8));
  query->Post();
  ExpectRow(query, 4);
  EXPECT_EQ(StoredHex(4), ExpectedHex(4));
  query->Close();

  TZQuery* insert = NewQuery();
  std::string sql = "INSERT INTO zb (id, other";
  std::string values = "VALUES (5, 5";
  for (const ZeroColumn& column : Columns()) {
    sql += std::string(", ") + column.name;
    values += std::string(", :") + column.name;
  }
  insert->SQL().Add(sql + ") " + values + ")");
  for (const ZeroColumn& column : Columns())
    insert->Params().RequireParam(column.name)->SetValueAsString(Session(column.utf8));
  insert->ExecuteSQL();
  EXPECT_EQ(StoredHex(5), ExpectedHex(5));
}

INSTANTIATE_TEST_SUITE_P(Sessions, MySQLZeroBytesTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Cp1250Compressed" : "Utf8mb4";
                         });

}  // namespace
