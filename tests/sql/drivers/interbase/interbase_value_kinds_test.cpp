// Every column type of Firebird 3 through every path
// (value_kinds/path_runner.h), on the fixture's server, on a WIN1250 session
// (the program's), a UTF8 one and one that names no character set (NONE,
// where each column's text comes in its own set), judged by isql-fb.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "platform/rtl/text.h"
#include "sql/dataset/connection.h"
#include "tests/sql/drivers/interbase/firebird_session.h"
#include "tests/sql/value_kinds/default_writer.h"
#include "tests/sql/value_kinds/edit_writer.h"
#include "tests/sql/value_kinds/output_reader.h"
#include "tests/sql/value_kinds/path_runner.h"

namespace {

using namespace value_kinds;
using interbase_test::OpenSession;

std::vector<Column> Columns() {
  const Day first{1, 1, 1}, last{9999, 12, 31};
  Column win1250 = Texts("VARCHAR(20) CHARACTER SET WIN1250", 20);
  std::erase_if(win1250.values, [](const Value& v) { return v.text == kBeyondCp1250; });
  std::vector<Column> columns = {
      Integers("SMALLINT", 16, false),
      Integers("INTEGER", 32, false),
      Integers("BIGINT", 64, false),
      Decimals("NUMERIC(4,2)", 4, 2, false),
      Decimals("NUMERIC(9,3)", 9, 3, false),
      Decimals("NUMERIC(15,2)", 15, 2, false),
      Decimals("NUMERIC(18,0)", 18, 0, false),
      Decimals("NUMERIC(18,4)", 18, 4, false),
      Decimals("DECIMAL(18,1)", 18, 1, false),
      Floats<float>("FLOAT"),
      Floats<double>("DOUBLE PRECISION"),
      Dates("DATE", first, last),
      Times("TIME", 4),
      Stamps("TIMESTAMP", first, last, 4),
      Texts("VARCHAR(20) CHARACTER SET UTF8", 20),
      std::move(win1250),
      Texts("CHAR(8) CHARACTER SET UTF8", 8, TextLength::kFixed),
      Texts("BLOB SUB_TYPE TEXT CHARACTER SET UTF8", 60, TextLength::kLong),
      Bytes("VARCHAR(40) CHARACTER SET OCTETS", 40),
      Bytes("CHAR(8) CHARACTER SET OCTETS", 8, true),
      Bytes("BLOB SUB_TYPE 0", 0),
  };
  for (Column& column : columns) {
    // A NUMERIC keeps whatever its integer holds, beyond its digits too.
    if (column.kind == Kind::kExact) column.outside.clear();
    // isql-fb refuses the smallest doubles and the largest floats as out of
    // range: it cannot write them.
    std::erase_if(column.values, [&column](const Value& v) {
      return v.label == "smallest normal" || v.label == "subnormal" ||
             (column.kind == Kind::kSingle && (v.label == "max" || v.label == "lowest"));
    });
  }
  return columns;
}

class FirebirdPeer : public Peer {
public:
  explicit FirebirdPeer(TZConnection* connection) : connection_(connection) {}

  TZConnection* Connection() override { return connection_; }

  std::string Client(const std::string& script) override { return isql_.Run(script); }

  // Also asks the client how it prints each value of the column, so that
  // ClientRows and Printed agree on the client's own forms.
  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    std::string script = "RECREATE TABLE " + table + " (id INTEGER NOT NULL" + (keyed ? " PRIMARY KEY" : "") +
                         ", v " + column.type + ", other INTEGER);\nCOMMIT;\n";
    for (std::size_t i = 0; i < column.values.size(); ++i)
      if (const auto& v = column.values[i].text)
        script += "SELECT 'r:" + std::to_string(i) + "|' || " +
                  Printing(column, "CAST(" + Literal(column, *v) + " AS " + column.type + ")") + " || '|' FROM RDB$DATABASE;\n";
    printed_.clear();
    for (const std::string& line : Rows(Client(script))) {
      const std::size_t bar = line.find('|');
      const std::string& value = column.values.at(std::stoul(line.substr(0, bar))).text.value();
      printed_[value] = line.substr(bar + 1, line.size() - bar - 2);
    }
  }

  std::vector<ClientRow> ClientRows(const std::string& table, const Column& column) override {
    std::vector<ClientRow> rows;
    for (const std::string& line : Rows(Client("SELECT 'r:' || id || '|' || COALESCE(" + Printing(column, "v") +
                                               ", 'NULL') || '|' || other FROM " + table + " ORDER BY id;\n"))) {
      ClientRow row;
      const std::size_t first = line.find('|'), last = line.rfind('|');
      row.id = line.substr(0, first);
      row.value = line.substr(first + 1, last - first - 1);
      row.other = line.substr(last + 1);
      rows.push_back(row);
    }
    return rows;
  }

  std::string Printed(const Column&, const std::optional<std::string>& value) const override {
    if (!value) return "NULL";
    const auto found = printed_.find(*value);
    return found == printed_.end() ? "<not printed>" : found->second;
  }

  // A binary number as its exact mantissa times a power of two: isql-fb reads
  // a decimal literal to a neighbouring double now and then.
  std::string Literal(const Column& column, const std::string& value) const override {
    if (column.kind != Kind::kSingle && column.kind != Kind::kDouble) return Peer::Literal(column, value);
    const double number = column.kind == Kind::kSingle ? std::strtof(value.c_str(), nullptr)
                                                       : std::strtod(value.c_str(), nullptr);
    int exponent = 0;
    const double mantissa = std::ldexp(std::frexp(number, &exponent), 53);
    return "(CAST(" + std::to_string(static_cast<long long>(mantissa)) + " AS DOUBLE PRECISION) * POWER(2e0, " +
           std::to_string(exponent - 53) + "))";
  }

  // A default is a literal, no expression: a binary number as its shortest
  // decimal.
  std::string DefaultScript(const std::string& table, const Column& column, const std::string& value) const override {
    const bool binary = column.kind == Kind::kSingle || column.kind == Kind::kDouble;
    return "ALTER TABLE " + table + " ALTER v SET DEFAULT " + (binary ? value : Literal(column, value)) + ";\nCOMMIT;\n";
  }

  // The server reads a default's decimal literal by its own rule, which may
  // give the neighbouring double: what it stores is what a new row must hold.
  std::string StoredDefault(const std::string& table, const Column& column, const std::string&) override {
    const std::vector<std::string> rows =
        Rows(Client("INSERT INTO " + table + " (id, other) VALUES (-1, 7);\nSELECT 'r:' || COALESCE(" +
                    Printing(column, "v") + ", 'NULL') || '|' FROM " + table + " WHERE id = -1;\nDELETE FROM " +
                    table + " WHERE id = -1;\n"));
    return rows.size() == 1 ? rows[0].substr(0, rows[0].size() - 1) : "<no row without the column>";
  }

  // name(i) gives value i as the output V of an executable procedure;
  // name + "_S"(i) as the row (ID, V) of a selectable one.
  bool MakeOutputRoutine(const std::string& name, const Column& column) override {
    std::string cases;
    for (std::size_t i = 0; i < column.values.size(); ++i)
      if (const auto& v = column.values[i].text)
        cases += " WHEN " + std::to_string(i + 1) + " THEN CAST(" + Literal(column, *v) + " AS " + column.type + ")";
    const std::string value = cases.empty() ? "NULL" : "CASE I" + cases + " END";
    Client("SET TERM ^ ;\nCREATE OR ALTER PROCEDURE " + name + " (I INTEGER) RETURNS (V " + column.type +
           ") AS BEGIN V = " + value + "; END^\nCREATE OR ALTER PROCEDURE " + name +
           "_S (I INTEGER) RETURNS (ID INTEGER, V " + column.type + ") AS BEGIN ID = I; V = " + value +
           "; SUSPEND; END^\nSET TERM ; ^\nCOMMIT;\n");
    return true;
  }

  int CallOutput(IZCallableStatement& call, int i, TZSQLType type) const override {
    call.SetInt(1, i);
    call.RegisterOutParameter(2, type);
    call.ExecutePrepared();
    return 1;
  }

  // A CHAR is padded with blanks to its length.
  std::string Sent(const Column& column, const std::string& value) const override {
    if (column.kind != Kind::kText || column.type.rfind("CHAR(", 0) != 0) return value;
    std::size_t characters = 0;
    for (char c : value) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return value + std::string(8 > characters ? 8 - characters : 0, ' ');
  }

  // The driver reads a CHAR or VARCHAR of OCTETS as a text, and refuses by
  // name the zero bytes a text cannot hold.
  bool Holds(const Column& column, const std::string& value) const override {
    if (column.kind == Kind::kBytes && column.type.find("OCTETS") != std::string::npos &&
        value.find('\0') != std::string::npos)
      return false;
    return Peer::Holds(column, value);
  }

  // The driver gives the program's Windows-1250 texts on either session.
  AnsiString ToSession(const std::string& utf8) const override { return Utf8ToAnsi(utf8); }
  std::string FromSession(const AnsiString& text) const override { return AnsiToUtf8(text); }

private:
  // The value of expression as text the client prints whole: numbers, dates
  // and texts as themselves, bytes by their length and hash.
  static std::string Printing(const Column& column, const std::string& expression) {
    switch (column.kind) {
      case Kind::kText: return "CAST(" + expression + " AS VARCHAR(200) CHARACTER SET UTF8)";
      case Kind::kBytes: return "(OCTET_LENGTH(" + expression + ") || ':' || HASH(" + expression + "))";
      default: return "CAST(" + expression + " AS VARCHAR(60))";
    }
  }

  // The lines of output that begin with "r:", without it and the blanks the
  // client pads a column with.
  static std::vector<std::string> Rows(const std::string& output) {
    std::vector<std::string> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("r:", 0) != 0) continue;
      line.erase(line.find_last_not_of(' ') + 1);
      rows.push_back(line.substr(2));
    }
    return rows;
  }

  TZConnection* connection_;
  interbase_test::ServerIsqlSession isql_;
  std::map<std::string, std::string> printed_;
};

// The session's character set; its first letter marks the session's tables,
// so that the sessions may run side by side.
class FirebirdValueKindsTest : public ::testing::TestWithParam<const char*> {
protected:
  static std::string Tables(const char* kind) { return kind + std::string(1, *GetParam() ? *GetParam() : 'N'); }
};

TEST_P(FirebirdValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  TZConnection* connection = OpenSession(GetParam());
  {
    FirebirdPeer peer(connection);
    PathRunner runner(peer);
    int number = 0;
    for (const Column& column : Columns()) runner.Run(Tables("VK") + std::to_string(number++), column);
  }
  connection->Free();
}

// Every value written over another by parameter, cached-result updater and
// field edit, and appended as a new row, judged by isql-fb.
TEST_P(FirebirdValueKindsTest, EveryValueWrittenIsStoredExactly) {
  TZConnection* connection = OpenSession(GetParam());
  {
    FirebirdPeer peer(connection);
    WriteSweep sweep(peer);
    int number = 0, judged = 0;
    for (const Column& column : Columns())
      judged += sweep.Run(Tables("WK") + std::to_string(number++), column);
    EXPECT_GT(judged, 0);
    std::printf("written: %d values judged\n", judged);
  }
  connection->Free();
}

// The fixed values of the chosen columns as defaults on a session, tables
// prefix + a number; a text's random samples add no case here. The number of
// values judged, printed.
int DefaultsOn(const char* session, const std::string& prefix, bool (*chosen)(const Column&)) {
  TZConnection* connection = OpenSession(session);
  int judged = 0;
  {
    FirebirdPeer peer(connection);
    DefaultWriter defaults(peer);
    int number = 0;
    for (Column& column : Columns()) {
      if (!chosen(column)) continue;
      if (column.kind == Kind::kText) std::erase_if(column.values, [](const Value& v) { return v.label == "sample"; });
      judged += defaults.Run(prefix + std::to_string(number++), column);
    }
  }
  connection->Free();
  std::printf("defaults: %d values judged\n", judged);
  return judged;
}

// Every value of the types whose defaults a bare literal changes (a text
// loses its trailing blanks as a CHAR, a FLOAT meets more digits than it
// keeps, a double is read to its neighbour) as a default, judged against
// the row the server makes itself when an INSERT leaves the column out. On
// one session: the server evaluates a default alike for every session.
TEST(FirebirdDefaults, EveryDefaultIsStoredAsTheServerStoresIt) {
  EXPECT_GT(DefaultsOn("UTF8", "DFU", [](const Column& column) {
              return column.kind == Kind::kSingle || column.kind == Kind::kDouble ||
                     column.type == "VARCHAR(20) CHARACTER SET UTF8";
            }),
            0);
}

// A session without a character set sends the program's text as it is, so
// a text default it asks the server for is marked as Windows-1250: a column
// of another set (UTF8) takes it converted, as the server stores it.
TEST(FirebirdDefaults, TextDefaultsReachColumnsOfEverySetOnASessionWithoutOne) {
  EXPECT_GT(DefaultsOn("", "DFN", [](const Column& column) { return column.kind == Kind::kText; }), 0);
}

// Every value as the output of an executable procedure and as the row of a
// selectable one.
TEST_P(FirebirdValueKindsTest, EveryValueComesBackAsAnOutput) {
  TZConnection* connection = OpenSession(GetParam());
  {
    FirebirdPeer peer(connection);
    OutputReader outputs(peer);
    int number = 0, judged = 0;
    for (const Column& column : Columns()) {
      const std::string routine = Tables("OK") + std::to_string(number++);
      judged += outputs.Run(routine, column);
      judged += outputs.RunSelectable(routine + "_S", column);
    }
    EXPECT_GT(judged, 0);
  }
  connection->Free();
}

INSTANTIATE_TEST_SUITE_P(Sessions, FirebirdValueKindsTest, ::testing::Values("WIN1250", "UTF8", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param == 'W' ? "Win1250" : *info.param == 'U' ? "Utf8" : "None");
                         });

}  // namespace
