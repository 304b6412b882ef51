// Every column type the Oracle driver tells apart through every path
// (value_kinds/path_runner.h), against the client double, judged by the
// sqlite3 tool on the double's database file.
#include <gtest/gtest.h>

#include <cstdio>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/decimal_text_checks.h"
#include "tests/sql/drivers/oracle/oracle_dictionary.h"
#include "tests/sql/drivers/oracle/oracle_dataset_test.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"
#include "tests/sql/value_kinds/default_writer.h"
#include "tests/sql/value_kinds/double_forms.h"
#include "tests/sql/value_kinds/write_paths.h"

namespace {

using namespace value_kinds;

// A value longer than the client's piece of 1,024 bytes, so that a long
// value is read and written in more than one.
void AddBeyondPiece(Column& column) {
  std::string long_value;
  for (int i = 0; i < 3000; ++i) long_value += static_cast<char>(column.kind == Kind::kBytes ? 255 - i % 256 : 'a' + i % 26);
  column.values.insert(column.values.end() - 1, {"beyond the client's piece", long_value});
}

std::vector<Column> Columns() {
  const Day first{1, 1, 1}, last{9999, 12, 31};
  std::vector<Column> columns = ForDouble({
      Decimals("NUMBER(4,0)", 4, 0, false),
      Decimals("NUMBER(9,0)", 9, 0, false),
      Decimals("NUMBER(18,0)", 18, 0, false),
      Decimals("NUMBER(38,0)", 38, 0, false),
      Decimals("NUMBER(38,10)", 38, 10, false),
      Decimals("NUMBER(10,2)", 10, 2, false),
      Decimals("NUMBER(15,4)", 15, 4, false),
      Decimals("NUMBER(30,4)", 30, 4, false),
      // Without precision; the dictionary shows an INTEGER as NUMBER(*,0).
      Decimals("NUMBER(*,2)", 38, 2, false),
      Decimals("NUMBER(*,0)", 38, 0, false),
      Stamps("DATE", first, last, 0),
      Stamps("TIMESTAMP", first, last, 6),
      Texts("VARCHAR2(20)", 20),
      Texts("CHAR(8)", 8),
      Texts("CLOB", 300, TextLength::kLong),
      Texts("LONG", 300, TextLength::kLong),
      Bytes("RAW(40)", 40),
      Bytes("BLOB", 0),
  });
  for (Column& column : columns)
    if (column.type == "CLOB" || column.type == "LONG" || column.type == "BLOB") AddBeyondPiece(column);
  return columns;
}

class OraclePeer : public SQLiteDoublePeer {
public:
  OraclePeer(TZConnection* connection, const std::string& file) : SQLiteDoublePeer(connection, file), file_(file) {}

  // The table, and the dictionary rows the server would answer for it.
  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    Client(oracle_test::DictionaryScript(file_, table, {{"ID", "NUMBER(10)"}, {"V", column.type}, {"OTHER", "NUMBER(10)"}},
                                         keyed ? "ID" : "") +
           "DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id NUMBER(10,0)" +
           (keyed ? " PRIMARY KEY" : " NOT NULL") + ", v " + Declared(column) + ", other NUMBER(10,0));");
  }

  // The server keeps a default as the text of its expression in the
  // dictionary (a LONG) and applies it to a row that leaves the column out;
  // the table is made anew with the default, as SQLite changes none in
  // place. A value is a quoted literal, which the server converts to the
  // column's type: an unquoted number would be a double to the double's
  // SQL. A RAW or BLOB default is HEXTORAW of the bytes' digits, kept in
  // the double's file as SQLite's X'...'; the server keeps no empty RAW, so
  // HEXTORAW('') is NULL.
  std::string DefaultScript(const std::string& table, const Column& column, const std::string& value) const override {
    const bool bytes = column.kind == Kind::kBytes;
    const std::string literal = bytes && value.empty() ? "NULL" : Literal(column, value);
    const std::string expression = bytes ? "'HEXTORAW(''" + Hex(value) + "'')'" : Peer::Literal(column, literal);
    return "ATTACH '" + file_ + "-sys' AS SYS; CREATE TABLE IF NOT EXISTS DUAL (DUMMY VARCHAR2(1));"
           " INSERT INTO DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL); UPDATE SYS.ALL_TAB_COLUMNS SET"
           " DATA_DEFAULT = " + expression + " WHERE TABLE_NAME = '" + oracle_test::Upper(table) +
           "' AND COLUMN_NAME = 'V'; BEGIN; CREATE TABLE " + table + "_new (id NUMBER(10,0) PRIMARY KEY, v " +
           Declared(column) + " DEFAULT " + literal + ", other NUMBER(10,0)); INSERT INTO " + table +
           "_new SELECT id, v, other FROM " + table + "; DROP TABLE " + table + "; ALTER TABLE " + table +
           "_new RENAME TO " + table + "; COMMIT;";
  }

  std::string StoredDefault(const std::string& table, const Column& column, const std::string& value) override {
    if (column.kind == Kind::kBytes && value.empty()) return "NULL";
    return SQLiteDoublePeer::StoredDefault(table, column, value);
  }

  // A moment in the form the double keeps a timestamp descriptor in, so
  // that a row condition on it finds the row.
  std::string Literal(const Column& column, const std::string& value) const override {
    if (column.kind == Kind::kStamp) return Peer::Literal(column, MomentForm(Kind::kStamp, 9, value));
    return SQLiteDoublePeer::Literal(column, value);
  }

private:
  // The column as the double's file declares it: NUMBER(*,s), which SQLite
  // cannot declare, with precision 0, as the server describes it.
  static std::string Declared(const Column& column) {
    std::string type = StoredType(column);
    if (const std::size_t star = type.find("(*,"); star != std::string::npos) type[star + 1] = '0';
    return type;
  }

  std::string file_;
};

class OracleValueKindsTest : public oracle_test::OracleDatasetTest {};

TEST_F(OracleValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  OraclePeer peer(connection, DatabasePath());
  PathRunner runner(peer);
  int number = 0;
  for (const Column& column : Columns()) runner.Run("vk" + std::to_string(number++), column);
}

// Every value through every write path, judged by the sqlite3 tool on the
// double's file; the counts of values judged per path are printed.
TEST_F(OracleValueKindsTest, EveryValueWrittenByEveryPathIsStoredExactly) {
  OraclePeer peer(connection, DatabasePath());
  WritePaths writer(peer);
  WriteCounts counts;
  int number = 0;
  for (const Column& column : Columns()) writer.Run("wk" + std::to_string(number++), column, counts);
  for (const auto& [path, judged] : counts) std::printf("%s: %d values judged\n", path.c_str(), judged);
}

// A DATE keeps a moment to the second: a field set to one with a fraction
// is refused by name when posted, to an edited row or a new one, and the
// file keeps what it held.
TEST_F(OracleValueKindsTest, AFieldPostedWithAFractionADateWouldDropIsRefused) {
  OraclePeer peer(connection, DatabasePath());
  peer.CreateTable("fd", Stamps("DATE", {2024, 1, 1}, {2024, 12, 31}, 0), true);
  const std::string held = "1|2024-02-29 13:05:08.000000000\n";
  peer.Client("INSERT INTO fd VALUES (1, '2024-02-29 13:05:08.000000000', 0);");
  const TDateTime moment = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 8, 500);
  std::unique_ptr<TZQuery, void (*)(TZQuery*)> query(new TZQuery(nullptr), [](TZQuery* q) { q->Free(); });
  query->SetConnection(connection);
  query->SQL().Add("SELECT id, v, other FROM fd");
  query->Open();
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "new row" : "edited row");
    if (append) {
      query->Append();
      query->FieldNamed("id")->SetValueAsInteger(2);
    } else {
      query->Edit();
    }
    query->FieldNamed("v")->SetValueAsDateTime(moment);
    try {
      query->Post();
      ADD_FAILURE() << "posted";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("Column v: the moment 2024-02-29 13:05:08.5"), AnsiString::npos) << e.Message();
      query->Cancel();
    }
    EXPECT_EQ(peer.Client("SELECT id, v FROM fd;"), held);
  }
}

// Every column's values as its default (a share of them in a test run), read
// from the dictionary and posted with a row appended without the column. The
// driver has no callable statements, so no value comes back as an output
// parameter.
TEST_F(OracleValueKindsTest, EveryValueAsADefaultIsStoredExactly) {
  OraclePeer peer(connection, DatabasePath());
  EXPECT_GT(RunDefaultSweep(peer, Columns()), 0);
}

// The dictionary lists a column in capitals while a query may give it as
// written: a new row still takes the listed default, shows it, and is found
// again to be edited.
TEST_F(OracleValueKindsTest, ANewRowShowsItsDefaultWhateverCapitalsTheQueryGivesItsColumns) {
  OraclePeer peer(connection, DatabasePath());
  const Column column = Texts("VARCHAR2(20)", 20);
  peer.CreateTable("dn", column, true);
  peer.Client(peer.DefaultScript("dn", column, " a "));
  std::unique_ptr<TZQuery, void (*)(TZQuery*)> query(new TZQuery(nullptr), [](TZQuery* q) { q->Free(); });
  query->SetConnection(connection);
  query->SQL().Add("SELECT id, v, other FROM dn");
  query->Open();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  query->Post();
  EXPECT_EQ(query->FieldNamed("v")->ValueAsString(), " a ");
  query->Edit();
  query->FieldNamed("other")->SetValueAsInteger(7);
  query->Post();
  EXPECT_EQ(peer.Client("SELECT id, '[' || v || ']', other FROM dn;"), "1|[ a ]|7\n");
}

// Every value of the RAW and BLOB columns as a default, whole: HEXTORAW's
// RAW is described by its length.
TEST_F(OracleValueKindsTest, ByteDefaultsReachANewRowWhole) {
  OraclePeer peer(connection, DatabasePath());
  DefaultWriter defaults(peer);
  int judged = 0, number = 0;
  for (const Column& column : Columns())
    if (column.kind == Kind::kBytes) judged += defaults.Run("bd" + std::to_string(number++), column);
  EXPECT_GT(judged, 0);
}

// A NUMBER(20,2), a NUMBER without precision and a NUMBER(*,2) reach a
// program as their text: in a query they sort, read and take floats as the
// numbers they are, judged in the double's file.
TEST_F(OracleValueKindsTest, ANumberAsTextSortsAndConvertsAsTheNumberItIs) {
  ASSERT_EQ(FormatSettings().DecimalSeparator, ',');
  OraclePeer peer(connection, DatabasePath());
  int number = 0;
  for (const char* type : {"NUMBER(20,2)", "NUMBER", "NUMBER(*,2)"}) {
    SCOPED_TRACE(type);
    const std::string table = "dt" + std::to_string(number++);
    peer.CreateTable(table, Decimals(type, 20, 2, false), true);
    std::string rows;
    for (std::size_t i = 0; i < decimal_text::kStored.size(); ++i)
      rows += "INSERT INTO " + table + " VALUES (" + std::to_string(i + 1) + ", " + decimal_text::kStored[i] + ", 0);";
    peer.Client(rows);
    const std::string select = "SELECT id, v FROM " + table;
    decimal_text::ExpectSortedAndReadAsNumbers(connection, select);
    decimal_text::ExpectFractionRefusedAsInteger(connection, select + " WHERE id = 1");
    for (const auto& write : decimal_text::kFloatWrites) {
      decimal_text::WriteFloat(connection, select + " WHERE id = 2", write.value);
      const std::string stored = peer.Client("SELECT typeof(v) || '|' || v FROM " + table + " WHERE id = 2;");
      EXPECT_EQ(decimal_text::StoredInDouble(stored), write.value) << stored;
    }
  }
}

}  // namespace
