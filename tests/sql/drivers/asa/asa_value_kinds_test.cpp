// Every column type the ASA driver tells apart through every path
// (value_kinds/path_runner.h), against the client double, judged by the
// sqlite3 tool on the double's database file.
#include <gtest/gtest.h>


#include "sql/dataset/connection.h"
#include "tests/sql/drivers/decimal_text_checks.h"
#include "tests/sql/drivers/asa/asa_catalogue.h"
#include "tests/sql/drivers/asa/asa_dataset_test.h"
#include "tests/sql/drivers/asa/asa_test_support.h"
#include "tests/sql/value_kinds/default_writer.h"
#include "tests/sql/value_kinds/double_forms.h"
#include "tests/sql/value_kinds/output_reader.h"
#include "tests/sql/value_kinds/write_paths.h"

namespace {

using namespace value_kinds;

// A value longer than the client's piece of 32,700 bytes, so that a long
// value is read and written in more than one.
void AddBeyondPiece(Column& column) {
  std::string long_value;
  for (int i = 0; i < 40000; ++i) long_value += static_cast<char>(column.kind == Kind::kBytes ? 255 - i % 256 : 'a' + i % 26);
  column.values.insert(column.values.end() - 1, {"beyond the client's piece", long_value});
}

std::vector<Column> Columns() {
  const Day first{1, 1, 1}, last{9999, 12, 31};
  std::vector<Column> columns = ForDouble({
      Integers("TINYINT", 8, true),
      Integers("SMALLINT", 16, false),
      Integers("INTEGER", 32, false),
      Integers("BIGINT", 64, false),
      Integers("UNSIGNED BIGINT", 64, true),
      Decimals("DECIMAL(5,2)", 5, 2, false),
      Decimals("DECIMAL(15,4)", 15, 4, false),
      Decimals("DECIMAL(18,0)", 18, 0, false),
      Decimals("NUMERIC(19,0)", 19, 0, false),
      Decimals("DECIMAL(30,6)", 30, 6, false),
      Decimals("NUMERIC(38,10)", 38, 10, false),
      Floats<double>("DOUBLE"),
      Dates("DATE", first, last),
      Times("TIME", 6),
      Stamps("TIMESTAMP", first, last, 6),
      Texts("VARCHAR(20)", 20),
      Texts("CHAR(8)", 8),
      Texts("LONG VARCHAR", 300, TextLength::kLong),
      Bytes("VARBINARY(40)", 40),
      Bytes("LONG BINARY", 0),
      Integers("UNSIGNED SMALLINT", 16, true),
      Integers("UNSIGNED INT", 32, true),
  });
  for (Column& column : columns) {
    if (column.type == "LONG VARCHAR" || column.type == "LONG BINARY") AddBeyondPiece(column);
    // Either side of 2^63, where the store keeps a number otherwise: 19
    // digits, which a random sample seldom has.
    if (column.type == "UNSIGNED BIGINT")
      column.values.insert(column.values.end() - 1,
                           {{"2^63 - 1", "9223372036854775807"}, {"2^63", "9223372036854775808"},
                            {"19 digits", "9999999999999999999"}});
  }
  return columns;
}

// An UNSIGNED BIGINT beyond 2^63 - 1, which the double keeps as a BLOB of
// its digits: its store's integer affinity would make their text a double.
bool BeyondSigned(const Column& column, const std::string& value) {
  return column.type == "UNSIGNED BIGINT" &&
         (value.size() > 19 || (value.size() == 19 && value > "9223372036854775807"));
}

class ASAPeer : public SQLiteDoublePeer {
public:
  using SQLiteDoublePeer::SQLiteDoublePeer;

  // The table, and the catalogue rows the server would answer for it.
  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    SQLiteDoublePeer::CreateTable(table, column, keyed);
    Client(asa_test::CatalogueScript(
        table, {{"id", {"INTEGER", 10}}, {"v", PartsOf(column.type)}, {"other", {"INTEGER", 10}}}, keyed ? "id" : ""));
  }

  // The server answers a column's default as the text of its expression and
  // applies it to a row that leaves the column out; the table is made anew
  // with the default, as SQLite changes none in place. An exact number is a
  // quoted literal, which the server converts to the column's type: an
  // unquoted one would be a double to the double's SQL, and so is an
  // UNSIGNED BIGINT beyond 2^63 - 1, which the file keeps as the BLOB of its
  // digits. A binary default is a 0x constant, kept in the double's file as
  // SQLite's X'...'.
  std::string DefaultScript(const std::string& table, const Column& column, const std::string& value) const override {
    const std::string literal = Literal(column, value);
    const std::string server = BeyondSigned(column, value) ? Peer::Literal(column, value) : literal;
    const std::string expression =
        column.kind == Kind::kBytes ? "'0x" + Hex(value) + "'" : Peer::Literal(column, server);
    return "UPDATE sp_jdbc_columns SET COLUMN_DEF = " + expression + " WHERE TABLE_NAME = '" +
           table + "' AND COLUMN_NAME = 'v'; BEGIN; CREATE TABLE " + table + "_new (id INTEGER PRIMARY KEY, v " +
           StoredType(column) + " DEFAULT (" + literal + "), other INTEGER); INSERT INTO " + table +
           "_new SELECT id, v, other FROM " + table + "; DROP TABLE " + table + "; ALTER TABLE " + table +
           "_new RENAME TO " + table + "; COMMIT;";
  }

  // The double answers a procedure's call with the row of its fixture table
  // name#out: a call of name(i) finds there value i, written before it.
  bool MakeOutputRoutine(const std::string& name, const Column& column) override {
    routine_ = name;
    column_ = column;
    Client("DROP TABLE IF EXISTS \"" + name + "#out\"; CREATE TABLE \"" + name + "#out\" (v " + StoredType(column) +
           ");");
    return true;
  }

  int CallOutput(IZCallableStatement& call, int i, TZSQLType type) const override {
    const auto& value = column_.values.at(static_cast<std::size_t>(i) - 1).text;
    const_cast<ASAPeer*>(this)->Client("DELETE FROM \"" + routine_ + "#out\"; INSERT INTO \"" + routine_ +
                                       "#out\" VALUES (" + (value ? Literal(column_, *value) : "NULL") + ");");
    call.SetInt(1, i);
    call.RegisterOutParameter(2, type);
    // Execute would open the described outputs as a cursor: a call without
    // a result set is an update.
    call.ExecuteUpdatePrepared();
    return 1;
  }

  // A date or moment in the form the client's timestamp record reaches the
  // double in, so that a row condition on it finds the row.
  std::string Literal(const Column& column, const std::string& value) const override {
    if (column.kind == Kind::kDate) return Peer::Literal(column, value + " 00:00:00.000000");
    if (column.kind == Kind::kStamp) return Peer::Literal(column, MomentForm(Kind::kStamp, 6, value));
    if (BeyondSigned(column, value)) return "CAST('" + value + "' AS BLOB)";
    return SQLiteDoublePeer::Literal(column, value);
  }

private:
  std::string routine_;
  Column column_;
};

class ASAValueKindsTest : public asa_test::ASADatasetTest {};

TEST_F(ASAValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  ASAPeer peer(connection, asa_test::DoubleDir() + "/" + database_ + ".db");
  PathRunner runner(peer);
  int number = 0;
  for (const Column& column : Columns()) runner.Run("vk" + std::to_string(number++), column);
}

// Every value through every write path, judged by the sqlite3 tool on the
// double's file; the counts of values judged per path are printed.
TEST_F(ASAValueKindsTest, EveryValueWrittenByEveryPathIsStoredExactly) {
  ASAPeer peer(connection, asa_test::DoubleDir() + "/" + database_ + ".db");
  WritePaths writer(peer);
  WriteCounts counts;
  int number = 0;
  for (const Column& column : Columns()) writer.Run("wk" + std::to_string(number++), column, counts);
  for (const auto& [path, judged] : counts) std::printf("%s: %d values judged\n", path.c_str(), judged);
}

// Every column's values as its default (a share of them in a test run),
// answered by the catalogue and posted with a row appended without the
// column.
TEST_F(ASAValueKindsTest, EveryValueAsADefaultIsStoredExactly) {
  ASAPeer peer(connection, asa_test::DoubleDir() + "/" + database_ + ".db");
  EXPECT_GT(RunDefaultSweep(peer, Columns()), 0);
}

// Every value of the long text as a default, whole: the server describes
// its answer for one longer than 255 characters by the value's length.
TEST_F(ASAValueKindsTest, LongTextDefaultsReachANewRowWhole) {
  ASAPeer peer(connection, asa_test::DoubleDir() + "/" + database_ + ".db");
  DefaultWriter defaults(peer);
  int judged = 0;
  for (const Column& column : Columns())
    if (column.type == "LONG VARCHAR") judged += defaults.Run("ld", column);
  EXPECT_GT(judged, 0);
}

// Every value of the binary columns as a default, whole: a 0x constant is
// described by its length, a long one beyond 32,767 bytes.
TEST_F(ASAValueKindsTest, BinaryDefaultsReachANewRowWhole) {
  ASAPeer peer(connection, asa_test::DoubleDir() + "/" + database_ + ".db");
  DefaultWriter defaults(peer);
  int judged = 0, number = 0;
  for (const Column& column : Columns())
    if (column.kind == Kind::kBytes) judged += defaults.Run("bd" + std::to_string(number++), column);
  EXPECT_GT(judged, 0);
}

// Every value as the output parameter of a procedure call.
TEST_F(ASAValueKindsTest, EveryValueComesBackAsAnOutput) {
  ASAPeer peer(connection, asa_test::DoubleDir() + "/" + database_ + ".db");
  OutputReader outputs(peer);
  int number = 0, judged = 0;
  for (const Column& column : Columns()) judged += outputs.Run("ok" + std::to_string(number++), column);
  std::printf("outputs: %d values judged\n", judged);
  EXPECT_GT(judged, 0);
}

// A DECIMAL(30,6) reaches a program as its text: in a query it sorts, reads
// and takes floats as the number it is, judged in the double's file.
TEST_F(ASAValueKindsTest, ADecimalTextSortsAndConvertsAsTheNumberItIs) {
  ASSERT_EQ(FormatSettings().DecimalSeparator, ',');
  ASAPeer peer(connection, asa_test::DoubleDir() + "/" + database_ + ".db");
  peer.CreateTable("dt", Decimals("DECIMAL(30,6)", 30, 6, false), true);
  std::string rows;
  for (std::size_t i = 0; i < decimal_text::kStored.size(); ++i)
    rows += "INSERT INTO dt VALUES (" + std::to_string(i + 1) + ", " + decimal_text::kStored[i] + ", 0);";
  peer.Client(rows);
  decimal_text::ExpectSortedAndReadAsNumbers(connection, "SELECT id, v FROM dt");
  decimal_text::ExpectFractionRefusedAsInteger(connection, "SELECT id, v FROM dt WHERE id = 1");
  for (const auto& write : decimal_text::kFloatWrites) {
    decimal_text::WriteFloat(connection, "SELECT id, v FROM dt WHERE id = 2", write.value);
    const std::string stored = peer.Client("SELECT typeof(v) || '|' || v FROM dt WHERE id = 2;");
    EXPECT_EQ(decimal_text::StoredInDouble(stored), write.value) << stored;
  }
}

}  // namespace
