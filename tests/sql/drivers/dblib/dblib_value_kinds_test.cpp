// Every column type of the TDS responder through every path of the
// DB-Library driver (value_kinds/path_runner.h), in both server flavours,
// judged on the responder's side: the sqlite3 tool reads the file the
// responder keeps the test's database in. The session holds text in
// Windows-1250.
#include <cstdio>

#include <gtest/gtest.h>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/dblib/dblib_dataset_test.h"
#include "tests/sql/drivers/dblib/dblib_test_support.h"
#include "tests/sql/value_kinds/edit_writer.h"
#include "tests/sql/value_kinds/output_reader.h"
#include "tests/sql/value_kinds/sqlite_peer.h"

namespace {

using namespace value_kinds;

// money and smallmoney: whole ten-thousandths of 64 or 32 bits.
Column Money(std::string type, int bits) {
  Column column = Integers(std::move(type), bits, false);
  auto inMoney = [](Value& v) {
    if (!v.text) return;
    const bool negative = (*v.text)[0] == '-';
    v.text = WithPoint(negative, v.text->substr(negative), 4);
  };
  for (Value& v : column.values) inMoney(v);
  for (Value& v : column.outside) inMoney(v);
  column.kind = Kind::kExact;
  column.scale = 4;
  return column;
}

// The server's datetime counts in steps of 1/300 s: hundredths of a second
// are three steps each, so every value of two places it holds exactly.
constexpr int kStampScale = 2;

std::vector<Column> Columns() {
  const Day first{1753, 1, 1}, last{9999, 12, 31};
  return {
      Integers("tinyint", 8, true),
      Integers("smallint", 16, false),
      Integers("int", 32, false),
      Integers("bigint", 64, false),
      Floats<float>("real"),
      Floats<double>("float"),
      Decimals("decimal(38,4)", 38, 4, false),
      Decimals("numeric(38,0)", 38, 0, false),
      Decimals("decimal(9,2)", 9, 2, false),
      Money("money", 64),
      Money("smallmoney", 32),
      Stamps("datetime", first, last, kStampScale),
      Texts("varchar(20)", 20),
      Texts("nvarchar(20)", 20),
      Texts("text", 60, TextLength::kLong),
      Bytes("varbinary(300)", 300),
      Bytes("image", 0),
  };
}

// The responder keeps a table in SQLite: numbers as numbers, a moment as
// "yyyy-mm-dd hh:mm:ss.fff", a real as the double of its float, an exact
// number as its text.
class ResponderPeer : public SQLitePeer {
public:
  using SQLitePeer::SQLitePeer;

  // An "integer" key would be the responder's identity column.
  std::string KeyType() const override { return "int"; }

  // The responder keeps an exact number as text, which a table it made
  // itself says: the session makes the table.
  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    if (column.kind != Kind::kExact) return SQLitePeer::CreateTable(table, column, keyed);
    Ref<IZStatement> statement = Connection()->DbcConnection()->CreateStatement();
    statement->ExecuteUpdate("drop table if exists " + table);
    statement->ExecuteUpdate(Create(table, column, keyed, ""));
  }

  // The tool's table made anew would keep an exact number as a float, so
  // the session makes it again with the default, its rows kept.
  void MakeDefault(const std::string& table, const Column& column, const std::string& value) override {
    if (column.kind != Kind::kExact) return SQLitePeer::MakeDefault(table, column, value);
    const std::string kept = table + "_kept";
    Ref<IZStatement> statement = Connection()->DbcConnection()->CreateStatement();
    for (const std::string& sql :
         {Create(kept, column, false, ""), "insert into " + kept + " select id, v, other from " + table, "drop table " + table,
          Create(table, column, true, " default " + Literal(column, value)),
          "insert into " + table + " select id, v, other from " + kept, "drop table " + kept})
      statement->ExecuteUpdate(sql);
  }

  std::string Literal(const Column& column, const std::string& value) const override {
    if (column.kind == Kind::kStamp) return "'" + Milliseconds(value) + "'";
    if (column.kind == Kind::kSingle) return Single(value);
    return SQLitePeer::Literal(column, value);
  }

  std::string Printed(const Column& column, const std::optional<std::string>& value) const override {
    if (value && column.kind == Kind::kStamp) return Milliseconds(*value);
    if (value && column.kind == Kind::kSingle) return Single(*value);
    return SQLitePeer::Printed(column, value);
  }

  // A real column holds a float, as the server's would: the store's double
  // compares as the float it stands for.
  std::string Normal(const Column& column, const std::string& printed) const override {
    if (column.kind != Kind::kSingle || printed == "NULL") return SQLitePeer::Normal(column, printed);
    return Shortest(static_cast<float>(std::strtod(printed.c_str(), nullptr)));
  }

  // name @i gives value i as its output @v; the responder keeps its
  // procedures itself, so the session makes it.
  bool MakeOutputRoutine(const std::string& name, const Column& column) override {
    std::string cases;
    for (std::size_t i = 0; i < column.values.size(); ++i)
      if (const auto& v = column.values[i].text; v && Holds(column, *v)) cases += " when " + std::to_string(i + 1) + " then " + Literal(column, *v);
    Connection()->DbcConnection()->CreateStatement()->ExecuteUpdate(
        ToSession("create procedure " + name + " @i int, @v " + column.type + " output as set @v = " +
                  (cases.empty() ? std::string("null") : "case @i" + cases + " end") + "; return 0"));
    return true;
  }

  // Parameter 1 is the return status.
  int CallOutput(IZCallableStatement& call, int i, TZSQLType type) const override {
    call.SetInt(2, i);
    call.RegisterOutParameter(3, type);
    call.SetNull(3, type);
    call.ExecutePrepared();
    return 3;
  }

private:
  static std::string Create(const std::string& table, const Column& column, bool keyed, const std::string& dflt) {
    return "create table " + table + " (id int" + (keyed ? " primary key" : " not null") + ", v " + column.type + dflt +
           ", other integer)";
  }

  // A moment of kStampScale places as the responder writes it, to the
  // millisecond.
  static std::string Milliseconds(const std::string& value) { return value + std::string(3 - kStampScale, '0'); }

  static std::string Single(const std::string& value) {
    return Shortest(static_cast<double>(std::strtof(value.c_str(), nullptr)));
  }
};

class DBLibValueKindsTest : public dblib_test::DBLibDatasetTest {};

TEST_P(DBLibValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  // The responder makes the database's file on the first connection.
  connection->Connect();
  ResponderPeer peer(connection, [this](const std::string& script) { return Sqlite(script); }, true);
  PathRunner runner(peer);
  int number = 0;
  for (const Column& column : Columns()) runner.Run("vk" + std::to_string(number++), column);
}

// Every value written over another by parameter, cached-result updater and
// field edit, and appended as a new row, judged by the responder's store.
TEST_P(DBLibValueKindsTest, EveryValueWrittenIsStoredExactly) {
  connection->Connect();
  ResponderPeer peer(connection, [this](const std::string& script) { return Sqlite(script); }, true);
  WriteSweep sweep(peer);
  int number = 0, judged = 0;
  for (const Column& column : Columns()) judged += sweep.Run("w" + std::to_string(number++), column);
  EXPECT_GT(judged, 0);
  std::printf("written: %d values judged\n", judged);
}

// Every value as the output parameter of a procedure.
TEST_P(DBLibValueKindsTest, EveryValueComesBackAsAnOutput) {
  connection->Connect();
  ResponderPeer peer(connection, [this](const std::string& script) { return Sqlite(script); }, true);
  OutputReader outputs(peer);
  int number = 0, judged = 0;
  for (const Column& column : Columns()) judged += outputs.Run("o" + std::to_string(number++), column);
  EXPECT_GT(judged, 0);
}

INSTANTIATE_TEST_SUITE_P(Flavours, DBLibValueKindsTest, testing::Values("mssql", "sybase"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
