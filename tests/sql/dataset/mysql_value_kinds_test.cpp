// Every column type of MariaDB through every path (value_kinds/path_runner.h),
// on the program's own session (cp1250, compressed) and on a default one,
// judged by the mariadb client.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/rtl/text.h"
#include "tests/fixtures/mariadb/client_session.h"
#include "tests/sql/dataset/error_of.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/value_kinds/path_runner.h"
#include "tests/sql/value_kinds/value_writer.h"

namespace {

using namespace value_kinds;

// Keeps `count` of each column's drawn values: the suite's run tries every
// type and edge, VX_FULL_SWEEP=1 every value.
void KeepSamples(std::vector<Column>& columns, int count) {
  for (Column& column : columns) {
    int kept = 0;
    std::erase_if(column.values, [&](const Value& v) { return v.label == "sample" && ++kept > count; });
  }
}

// The column without its negative values, for an UNSIGNED floating type.
Column WithoutNegatives(Column column) {
  std::erase_if(column.values, [](const Value& v) { return v.text && v.text->front() == '-'; });
  return column;
}

// The column with only the moments of years first..last, for TIMESTAMP.
Column Years(Column column, int first, int last) {
  std::erase_if(column.values, [&](const Value& v) {
    const int year = v.text ? std::atoi(v.text->c_str()) : first;
    return year < first || year > last;
  });
  return column;
}

// Little-endian WKB of a geometry of the given type code and body.
std::string Wkb(std::uint32_t type, const std::string& body) {
  std::string bytes(1, '\x01');
  bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
  return bytes + body;
}

std::string Count(std::uint32_t n) { return std::string(reinterpret_cast<const char*>(&n), sizeof n); }

std::string Coordinates(std::initializer_list<double> xy) {
  std::string bytes;
  for (double coordinate : xy) bytes.append(reinterpret_cast<const char*>(&coordinate), sizeof coordinate);
  return bytes;
}

// A geometry as the server keeps it: SRID 0, then its WKB.
std::string Stored(const std::string& wkb) { return std::string(4, '\0') + wkb; }

std::string Point(double x, double y) { return Stored(Wkb(1, Coordinates({x, y}))); }

const std::string kLine = Wkb(2, Count(3) + Coordinates({0, 0, 1.5, -2.25, 1e10, 3}));
const std::string kSquare = Wkb(3, Count(1) + Count(5) + Coordinates({0, 0, 0, 1, 1, 1, 1, 0, 0, 0}));

// Whole seconds of TIMESTAMP to the ends of its range (the server keeps
// UTC), a single bit, the ENUM a field holds as a flag, VARCHARs of more
// than 8 KiB (of columns, and of UTF-8 in a full latin1 value), and texts in
// character sets other than utf8mb4, each with its own letters and a
// character it lacks.
std::vector<Column> FlagsAndCharsets() {
  Column stamp = Years(Stamps("TIMESTAMP NULL", {1971, 1, 1}, {2037, 12, 31}, 0), 1971, 2037);
  stamp.values.insert(stamp.values.end() - 1, {{"first second", "1970-01-01 00:00:01"},
                                               {"last second", "2038-01-19 03:14:07"},
                                               {"zero moment", "0000-00-00 00:00:00"}});
  // A zero day alone in its column and last of it: a row refused before it
  // would end the reads and posts of the rows after. Normalised, it would
  // read and be posted back as the last day of January.
  Column zeroDay = Make("DATETIME", Kind::kStamp, 0, {{"last day before", "2024-01-31 10:11:12"},
                                                      {"first day after", "2024-02-01 10:11:12"}});
  zeroDay.values.push_back({"zero day", "2024-02-00 10:11:12"});
  const std::string latin1 = Utf8(u8"ÄÖÜäöüßçñéèêëïîôûÿØæ¿¡€Šž‰");
  return {
      stamp,
      zeroDay,
      Make("BIT(1)", Kind::kBytes, 0, {{"zero", std::string(1, '\0')}, {"one", "\x01"}}),
      Make("ENUM('Y','N')", Kind::kText, 0, {{"yes", "Y"}, {"no", "N"}, {"invalid", ""}}),
      LetterTexts("VARCHAR(2100)", 2100, kCzech + " " + kWindows1250, ""),
      LetterTexts("VARCHAR(5000) CHARACTER SET latin1", 5000, latin1, Utf8(u8"ř")),
      LetterTexts("VARCHAR(60) CHARACTER SET cp1250", 60, kWindows1250, Utf8(u8"Ω")),
      LetterTexts("VARCHAR(20) CHARACTER SET big5", 20, Utf8(u8"中文資料庫"), Utf8(u8"ř")),
      LetterTexts("VARCHAR(30) CHARACTER SET ucs2", 30, kCzech + " " + kBeyondCp1250, Utf8(u8"\U0001F600")),
      Bytes("VARCHAR(40) CHARACTER SET binary", 40),
  };
}

// The rest of MariaDB's types: the other widths and signs, the fractions of
// a second, the long texts and blobs, and the types of their own (SET, JSON,
// BIT, INET6, UUID, spatial).
std::vector<Column> MoreTypes() {
  const Day first{1000, 1, 1}, last{9999, 12, 31};
  std::vector<Column> columns = {
      Integers("SMALLINT", 16, false),
      Integers("TINYINT UNSIGNED", 8, true),
      Integers("MEDIUMINT UNSIGNED", 24, true),
      Integers("INT(6) UNSIGNED ZEROFILL", 32, true),
      Make("BOOLEAN", Kind::kInteger, 0, {{"false", "0"}, {"true", "1"}}),
      Decimals("DECIMAL(10,0)", 10, 0, false),
      Decimals("DECIMAL(10,0) UNSIGNED", 10, 0, true),
      Decimals("DECIMAL(4,0) UNSIGNED", 4, 0, true),
      Decimals("DECIMAL(15,3)", 15, 3, false),
      Decimals("DECIMAL(16,2)", 16, 2, false),
      Decimals("DECIMAL(17,8) UNSIGNED", 17, 8, true),
      WithoutNegatives(Floats<float>("FLOAT UNSIGNED")),
      WithoutNegatives(Floats<double>("DOUBLE UNSIGNED")),
      Years(Stamps("TIMESTAMP(6) NULL", {1971, 1, 1}, {2037, 12, 31}, 6), 1971, 2037),
      Stamps("DATETIME(1)", first, last, 1),
      Stamps("DATETIME(2)", first, last, 2),
      Stamps("DATETIME(4)", first, last, 4),
      Stamps("DATETIME(5)", first, last, 5),
      Times("TIME(1)", 1),
      Times("TIME(2)", 2),
      Times("TIME(3)", 3),
      Times("TIME(4)", 4),
      Times("TIME(5)", 5),
      Texts("TINYTEXT", 60, TextLength::kLong),
      Texts("MEDIUMTEXT", 60, TextLength::kLong),
      Texts("LONGTEXT", 60, TextLength::kLong),
      Bytes("TINYBLOB", 255),
      Bytes("MEDIUMBLOB", 0),
      Bytes("LONGBLOB", 0),
      Make("SET('a','b','c d')", Kind::kText, 0, {{"none", ""}, {"one", "a"}, {"two", "a,b"}, {"all", "a,b,c d"}}),
      Make("JSON", Kind::kText, 0,
           {{"object", "{\"a\": [1, 2.5, null]}"}, {"array", "[]"}, {"Czech", Utf8(u8"\"Příliš\"")}}),
      // A BIT value is its bits as big-endian bytes.
      Make("BIT(8)", Kind::kBytes, 0, {{"zero", std::string(1, '\0')}, {"one", "\x01"}, {"all", "\xFF"}},
           {{"nine bits", std::string("\x01\x00", 2)}}),
      Make("BIT(64)", Kind::kBytes, 0, {{"high bit", std::string("\x80", 1) + std::string(7, '\0')},
                                        {"all", std::string(8, '\xFF')}}),
      Make("INET6", Kind::kText, 0, {{"loopback", "::1"}, {"full", "2001:db8::ff00:42:8329"}, {"zero", "::"}}),
      Make("INET4", Kind::kText, 0, {{"zero", "0.0.0.0"}, {"loopback", "127.0.0.1"}, {"all ones", "255.255.255.255"}}),
      Make("UUID", Kind::kText, 0, {{"sample", "123e4567-e89b-12d3-a456-426655440000"},
                                    {"zero", "00000000-0000-0000-0000-000000000000"}}),
      Make("POINT", Kind::kBytes, 0, {{"origin", Point(0, 0)}, {"fractions", Point(1.5, -2.25)}}),
      Make("LINESTRING", Kind::kBytes, 0, {{"three points", Stored(kLine)}}),
      Make("POLYGON", Kind::kBytes, 0, {{"unit square", Stored(kSquare)}}),
      Make("MULTIPOINT", Kind::kBytes, 0,
           {{"two points", Stored(Wkb(4, Count(2) + Wkb(1, Coordinates({1, 2})) + Wkb(1, Coordinates({-3, 4.5}))))}}),
      Make("MULTILINESTRING", Kind::kBytes, 0, {{"one line", Stored(Wkb(5, Count(1) + kLine))}}),
      Make("MULTIPOLYGON", Kind::kBytes, 0, {{"one square", Stored(Wkb(6, Count(1) + kSquare))}}),
      Make("GEOMETRYCOLLECTION", Kind::kBytes, 0,
           {{"a point and a line", Stored(Wkb(7, Count(2) + Wkb(1, Coordinates({7, 8})) + kLine))}}),
      Make("GEOMETRY", Kind::kBytes, 0, {{"a point", Point(-1, 0.5)}, {"a square", Stored(kSquare)}}),
  };
  Column& time = *std::find_if(columns.begin(), columns.end(), [](const Column& c) { return c.type == "TIME(3)"; });
  time.values.insert(time.values.end() - 1, {{"under an hour before", "-00:30:00.250"},
                                             {"a step before zero", "-00:00:00.001"},
                                             {"beyond four days", "100:00:00.000"}});
  for (Column& more : FlagsAndCharsets()) columns.push_back(std::move(more));
  return columns;
}

// The types with the values only MariaDB has: zero dates, spans of TIME,
// ENUM's invalid empty member.
std::vector<Column> Columns() {
  const Day first{1000, 1, 1}, last{9999, 12, 31};
  std::vector<Column> columns = {
      Integers("TINYINT", 8, false),
      Integers("SMALLINT UNSIGNED", 16, true),
      Integers("MEDIUMINT", 24, false),
      Integers("INT", 32, false),
      Integers("INT UNSIGNED", 32, true),
      Integers("BIGINT", 64, false),
      Integers("BIGINT UNSIGNED", 64, true),
      Decimals("DECIMAL(65,30)", 65, 30, false),
      Decimals("DECIMAL(18,0) UNSIGNED", 18, 0, true),
      Decimals("DECIMAL(16,0) UNSIGNED", 16, 0, true),
      Decimals("DECIMAL(18,4)", 18, 4, false),
      Decimals("DECIMAL(10,2) UNSIGNED", 10, 2, true),
      Decimals("DECIMAL(5,5)", 5, 5, false),
      Floats<float>("FLOAT"),
      Floats<double>("DOUBLE"),
      Dates("DATE", first, last),
      Stamps("DATETIME", first, last, 0),
      Stamps("DATETIME(3)", first, last, 3),
      Stamps("DATETIME(6)", first, last, 6),
      Times("TIME", 0),
      Times("TIME(6)", 6),
      Texts("VARCHAR(20)", 20),
      Texts("CHAR(8)", 8, TextLength::kFixed),
      Texts("TEXT", 60, TextLength::kLong),
      Bytes("VARBINARY(40)", 40),
      Bytes("BINARY(8)", 8, true),
      Bytes("BLOB", 0),
  };
  Column& date = columns[15];
  date.values.insert(date.values.end() - 1, {{"zero date", "0000-00-00"}, {"zero day", "2024-02-00"},
                                             {"zero month", "2024-00-00"}, {"day 1", "0001-01-01"}});
  Column& stamp = columns[18];
  stamp.values.insert(stamp.values.end() - 1, {{"zero moment", "0000-00-00 00:00:00.000000"},
                                               {"first day of the calendar", "0001-01-01 00:00:00.000001"},
                                               {"zero day", "2024-02-00 10:11:12.500000"}});
  Column& time = columns[19];
  time.values.insert(time.values.end() - 1, {{"longest span", "838:59:59"}, {"shortest span", "-838:59:59"},
                                             {"a day and more", "25:00:00"}, {"under an hour before", "-00:00:01"}});
  columns.push_back(Make("ENUM('a','b c','\xC5\xBD')", Kind::kText, 0,
                         {{"first", "a"}, {"blank inside", "b c"}, {"Czech", Utf8(u8"Ž")}, {"invalid", ""}}));
  // A number of one or two digits would be stored as a year of this century
  // or the last.
  columns.push_back(Make("YEAR", Kind::kInteger, 0, {{"first", "1901"}, {"last", "2155"}, {"zero", "0000"}},
                         {{"before the first", "1900"}, {"after the last", "2156"}, {"two digits", "99"}}));
  for (Column& more : MoreTypes()) columns.push_back(std::move(more));
  if (!std::getenv("VX_FULL_SWEEP")) KeepSamples(columns, 2);
  return columns;
}

// The column type without a trailing NULL, as a generated column takes it.
std::string GeneratedType(const value_kinds::Column& column) {
  const std::string suffix = " NULL";
  const std::string& type = column.type;
  return type.ends_with(suffix) ? type.substr(0, type.size() - suffix.size()) : type;
}

class MySQLPeer : public Peer {
public:
  // With `generated`, each table has a VIRTUAL and a STORED column
  // generated as (v), which the writers' queries read and the client must
  // find equal to v.
  MySQLPeer(TZConnection* connection, bool cp1250, bool generated = false)
      : connection_(connection), cp1250_(cp1250), generated_(generated) {}

  // The client's session outlives the peer's scripts: each script sets what
  // it relies on.

  TZConnection* Connection() override { return connection_; }

  std::string Client(const std::string& script) override {
    return client_.Run("SET NAMES utf8mb4; SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION,NO_BACKSLASH_ESCAPES';" + script);
  }

  void CreateTable(const std::string& table, const Column& column, bool keyed) override {
    const std::string type = GeneratedType(column);
    Client("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id INT" +
           (keyed ? " PRIMARY KEY" : " NOT NULL") + ", v " + column.type + ", other INT" +
           (generated_ ? ", g " + type + " AS (v) VIRTUAL, s " + type + " AS (v) STORED" : "") +
           ") CHARACTER SET utf8mb4;");
  }

  std::string MoreColumns() const override { return generated_ ? ", g, s" : ""; }

  // A row whose generated columns differ from v shows so after its value.
  std::vector<ClientRow> ClientRows(const std::string& table, const Column& column) override {
    const std::string v = ClientValue(column, "v");
    const std::string same =
        generated_ ? ", " + ClientValue(column, "g") + " <=> " + v + " AND " + ClientValue(column, "s") + " <=> " + v
                   : "";
    std::vector<ClientRow> rows;
    std::istringstream lines(Client("SELECT id, " + v + ", other" + same + " FROM " + table + " ORDER BY id;"));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
      fields.resize(4);
      rows.push_back({fields[0], FromClient(column, fields[1]), fields[2]});
      if (generated_ && fields[3] != "1") rows.back().value += " but generated otherwise";
    }
    return rows;
  }

  // What the client prints of column `name`: texts and bytes as hexadecimal
  // (the client escapes some bytes; bits as the hexadecimal of their
  // number), an address or UUID as its text, a FLOAT as the double it is,
  // zero-filled numbers as plain numbers.
  static std::string ClientValue(const Column& column, const std::string& name) {
    if (column.type.find("ZEROFILL") != std::string::npos) return name + "+0";
    if (column.type.rfind("BIT(", 0) == 0) {
      const int digits = (std::atoi(column.type.c_str() + 4) + 7) / 8 * 2;
      return "IF(" + name + " IS NULL, 'NULL', LPAD(HEX(" + name + "), " + std::to_string(digits) + ", '0'))";
    }
    const bool asText = column.type == "INET4" || column.type == "INET6" || column.type == "UUID";
    // A text of another character set as the UTF-8 the values are kept in.
    const bool charset = column.kind == Kind::kText && column.type.find("CHARACTER SET") != std::string::npos;
    const std::string shown = asText ? "CAST(" + name + " AS CHAR)" : charset ? "CONVERT(" + name + " USING utf8mb4)" : name;
    if (column.kind == Kind::kText || column.kind == Kind::kBytes) return "IF(" + name + " IS NULL, 'NULL', HEX(" + shown + "))";
    return column.kind == Kind::kSingle ? "CAST(" + name + " AS DOUBLE)" : name;
  }

  static std::string FromClient(const Column& column, const std::string& printed) {
    const bool floating = column.kind == Kind::kSingle || column.kind == Kind::kDouble;
    return floating && printed != "NULL" ? Shortest(std::strtod(printed.c_str(), nullptr)) : printed;
  }

  std::string Printed(const Column& column, const std::optional<std::string>& value) const override {
    if (!value) return "NULL";
    switch (column.kind) {
      case Kind::kText: return Hex(*value);
      case Kind::kSingle: return Shortest(static_cast<double>(std::strtof(value->c_str(), nullptr)));
      default: return Peer::Printed(column, value);
    }
  }

  // The text protocol sends a FLOAT rounded to six digits.
  std::string Sent(const Column& column, const std::string& value) const override {
    if (column.kind != Kind::kSingle) return value;
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", std::strtof(value.c_str(), nullptr));
    return text;
  }

  // Numbers as numbers: a YEAR reads '0' as 2000.
  std::string Literal(const Column& column, const std::string& value) const override {
    return column.kind == Kind::kInteger || column.kind == Kind::kExact ? value : Peer::Literal(column, value);
  }

  // No field holds a value that must be refused, nor ENUM('Y','N')'s
  // invalid member '' as a flag.
  using Peer::Holds;
  bool Holds(const Column& column, const std::string& value) const override {
    if (column.type == "ENUM('Y','N')" && value.empty()) return false;
    if (MustRefuse(column, value)) return false;
    return Peer::Holds(column, value);
  }

  // A date with a zero part, which a reader normalising it would show as
  // another day; a FLOAT of more digits than the text the server sends.
  bool MustRefuse(const Column& column, const std::string& value) const override {
    if (column.kind == Kind::kSingle)
      return std::strtof(Sent(column, value).c_str(), nullptr) != std::strtof(value.c_str(), nullptr);
    const bool moment = column.kind == Kind::kDate || column.kind == Kind::kStamp;
    return moment && (value.substr(0, 4) == "0000" || value.substr(5, 2) == "00" || value.substr(8, 2) == "00");
  }

  // The server compares a FLOAT column with a number as doubles: a FLOAT
  // whose decimal is not a double exactly is found by no literal.
  bool Comparable(const Column& column, const std::string& value) const override {
    const bool single = column.kind == Kind::kSingle;
    if (single && std::strtof(value.c_str(), nullptr) != std::strtod(value.c_str(), nullptr)) return false;
    return Holds(column, value);
  }

  std::string Normal(const Column& column, const std::string& printed) const override {
    const bool number = column.kind == Kind::kInteger || column.kind == Kind::kExact;
    return number && printed != "NULL" ? NormalDecimal(printed) : printed;
  }

  // A strict session stores no invalid ENUM member.
  bool Writable(const Column& column, const std::string& value) const override {
    return !(value.empty() && column.type.rfind("ENUM", 0) == 0);
  }

  AnsiString ToSession(const std::string& utf8) const override { return cp1250_ ? Utf8ToAnsi(utf8) : utf8; }
  std::string FromSession(const AnsiString& text) const override { return cp1250_ ? AnsiToUtf8(text) : text; }

private:
  TZConnection* connection_;
  bool cp1250_, generated_;
  MariaDbClientSession client_{MariaDbServer::Get(), connection_->Database()};
};

// Each test in a database of its own, dropped after it: the two sessions'
// tests may run side by side with the same table names, and a thousand
// tables left behind would be backed up by every all-databases test after.
class MySQLValueKindsTest : public MySQLSessionsTest {
protected:
  void SetUp() override {
    MySQLSessionsTest::SetUp();
    database_ = "vk_" + std::to_string(getpid());
    MariaDbServer::Get().Client(Drop() + "CREATE DATABASE " + database_ + " CHARACTER SET utf8mb4;");
    connection->SetDatabase(database_.c_str());
  }
  void TearDown() override {
    MySQLSessionsTest::TearDown();
    MariaDbServer::Get().Client(Drop());
  }

private:
  std::string Drop() const { return "DROP DATABASE IF EXISTS " + database_ + ";"; }
  std::string database_;
};

TEST_P(MySQLValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  MySQLPeer peer(connection, GetParam());
  PathRunner runner(peer);
  int number = 0;
  for (const value_kinds::Column& column : Columns()) runner.Run("vk" + std::to_string(number++), column);
  for (const auto& [path, judged] : runner.Judged()) {
    std::printf("%s: %d values judged\n", path.c_str(), judged);
    RecordProperty(path, judged);
  }
}

// Whether the server does arithmetic on the type: an address, a UUID and a
// geometry it refuses.
bool Arithmetic(const value_kinds::Column& column) {
  static const std::set<std::string> refused = {"INET4", "INET6", "UUID", "POINT", "LINESTRING", "POLYGON", "MULTIPOINT",
                                                "MULTILINESTRING", "MULTIPOLYGON", "GEOMETRYCOLLECTION", "GEOMETRY"};
  return !refused.count(column.type);
}

// A number the server worked out: the text the client prints of it, read as
// a double where the field took a double, else digit for digit.
std::string NumberMismatch(const std::string& printed, bool floating, double number, std::string shown) {
  if (printed == "NULL") return "";
  if (floating) return number == std::strtod(printed.c_str(), nullptr) ? "" : "reads " + Shortest(number);
  if (shown.find(',') != std::string::npos) shown[shown.find(',')] = '.';
  return NormalDecimal(shown) == NormalDecimal(printed) ? "" : "reads " + shown;
}

// A read may be refused as a whole, by a named error, only where the column
// holds a value the session cannot hold.
void ExpectNamedRefusalOfAValueNotHeld(const Peer& peer, const value_kinds::Column& column, const Exception& e) {
  EXPECT_FALSE(e.Message().empty());
  if (std::all_of(column.values.begin(), column.values.end(), [&](const Value& v) { return peer.Holds(column, v); }))
    ADD_FAILURE() << "refused: " << e.Message();
}

// Whether a value read through MAX(v) or MIN(v), which the server cannot be
// asked about, must be refused: a FLOAT, which the server sends rounded, and
// a text holding "?", which it also sends for bytes with no character.
bool RefusedThroughAnExpression(const value_kinds::Column& column, const Value& v) {
  return v.text && (column.kind == Kind::kSingle || (column.kind == Kind::kText && v.text->find('?') != std::string::npos));
}

// Each value read back through a VIRTUAL and a STORED column generated as
// (v), and through MAX(v) and MIN(v) of its own row, typed from the result
// rather than from the table, must read as the value itself, or be refused by
// name where the server cannot be asked what it sent; v+0 and SUM(v), which
// change the type, must read as the number the client prints of them.
TEST_P(MySQLValueKindsTest, EveryValueThroughAnExpressionOrAGeneratedColumnReadsAsTheServerTypesIt) {
  MySQLPeer peer(connection, GetParam());
  int number = 0;
  for (const value_kinds::Column& column : Columns()) {
    SCOPED_TRACE(column.type);
    const std::string table = "vkg" + std::to_string(number++), type = GeneratedType(column);
    const bool numbers = Arithmetic(column) && column.kind != Kind::kText && column.kind != Kind::kBytes;
    std::string script = "DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id INT PRIMARY KEY, v " +
                         column.type + ", g " + type + " AS (v) VIRTUAL, s " + type +
                         " AS (v) STORED) CHARACTER SET utf8mb4;";
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const Value& v = column.values[i];
      script += "INSERT INTO " + table + " (id, v) VALUES (" + std::to_string(i + 1) + ", " +
                (v.text ? peer.Literal(column, *v.text) : "NULL") + ");";
    }
    const std::string made = peer.Client(script);
    ASSERT_EQ(made.find("ERROR"), std::string::npos) << made;
    // The first columns hold the value itself, the others a number: the
    // server gives MAX() and MIN() of bits as an unsigned number.
    const bool bits = column.type.starts_with("BIT(");
    std::vector<std::string> same = {"g", "s"}, changed;
    for (const char* e : {"MAX(v)", "MIN(v)"}) (bits ? changed : same).push_back(e);
    if (Arithmetic(column)) changed.push_back("v+0");
    if (numbers) changed.push_back("SUM(v)");
    std::string select = "SELECT id", printed = "SELECT id";
    for (const std::string& e : same) {
      select += ", " + e;
      printed += ", " + MySQLPeer::ClientValue(column, e);
    }
    for (const std::string& e : changed) select += ", " + e, printed += ", " + e;
    select += " FROM " + table + " GROUP BY id ORDER BY id";
    std::vector<std::vector<std::string>> client;
    std::istringstream lines(peer.Client(printed + " FROM " + table + " GROUP BY id ORDER BY id;"));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
      client.push_back(fields);
    }
    ASSERT_EQ(client.size(), column.values.size());
    for (std::size_t i = 0; i < client.size(); ++i) {
      ASSERT_EQ(client[i].size(), 1 + same.size() + changed.size());
      for (std::size_t k = 1; k <= same.size(); ++k)
        EXPECT_EQ(peer.Normal(column, MySQLPeer::FromClient(column, client[i][k])),
                  peer.Normal(column, peer.Printed(column, column.values[i].text)))
            << column.values[i].label << ": the server's " << same[k - 1] << " differs from the value";
    }
    const int first = static_cast<int>(same.size()) + 2;
    try {
      connection->Connect();
      Ref<IZStatement> statement = connection->DbcConnection()->CreateStatement();
      Ref<IZResultSet> rows = statement->ExecuteQuery(select);
      for (std::size_t i = 0; i < column.values.size(); ++i) {
        const Value& v = column.values[i];
        SCOPED_TRACE("native cursor, " + v.label + " " + peer.Printed(column, v.text));
        ASSERT_TRUE(rows->Next());
        if (peer.Holds(column, v))
          for (int k = 2; k < first; ++k) {
            if (same[k - 2].starts_with("M") && RefusedThroughAnExpression(column, v)) {
              EXPECT_NE(ErrorOf<Exception>([&] { rows->GetString(k); }).find("cannot be read exactly"), AnsiString::npos);
              continue;
            }
            ExpectRead(peer, column, v, rows.get(), k);
          }
        for (int k = first; k < first + static_cast<int>(changed.size()); ++k) {
          const TZSQLType read = rows->GetMetadata()->GetColumnType(k);
          const bool floating = read == stFloat || read == stDouble;
          EXPECT_EQ(rows->IsNull(k), client[i][k - 1] == "NULL") << changed[k - first];
          EXPECT_EQ(NumberMismatch(client[i][k - 1], floating, floating ? rows->GetDouble(k) : 0,
                                   floating ? "" : rows->GetString(k)), "")
              << changed[k - first];
        }
      }
    } catch (const Exception& e) {
      ADD_FAILURE() << "the native cursor refused: " << e.Message();
    }
    TZQuery* query = NewQuery();
    try {
      Open(query, select.c_str());
      for (std::size_t i = 0; i < column.values.size(); ++i, query->Next()) {
        const Value& v = column.values[i];
        SCOPED_TRACE("TZQuery, " + v.label + " " + peer.Printed(column, v.text));
        ASSERT_FALSE(query->Eof());
        if (peer.Holds(column, v))
          for (int k = 1; k < first - 1; ++k) {
            if (same[k - 1].starts_with("M") && RefusedThroughAnExpression(column, v)) {
              EXPECT_NE(ErrorOf<Exception>([&] { query->Fields()[k]->ValueAsString(); }).find("cannot be read exactly"),
                        AnsiString::npos);
              continue;
            }
            ExpectRead(peer, column, v, query->Fields()[k]);
          }
        for (int k = first - 1; k < first - 1 + static_cast<int>(changed.size()); ++k) {
          TField* field = query->Fields()[k];
          const bool floating = field->DataType() == ftFloat;
          EXPECT_EQ(field->IsNull(), client[i][k] == "NULL") << changed[k - first + 1];
          EXPECT_EQ(NumberMismatch(client[i][k], floating, floating ? field->ValueAsFloat() : 0,
                                   floating ? "" : std::string(field->ValueAsString())), "")
              << changed[k - first + 1];
        }
      }
    } catch (const Exception& e) {
      ExpectNamedRefusalOfAValueNotHeld(peer, column, e);
    }
    query->Close();
  }
}

// Every value written by one path, judged by the client; the number judged
// goes to the test's record.
void WriteEveryValue(TZConnection* connection, bool cp1250, WritePath path, const std::string& prefix,
                     bool generated = false, TZUpdateMode update = umUpdateChanged,
                     TZWhereMode where = wmWhereKeyOnly, bool streamed = false) {
  MySQLPeer peer(connection, cp1250, generated);
  ValueWriter writer(peer, path, update, where, streamed);
  // Beside generated columns the suite's run writes every third type.
  const int stride = generated && !std::getenv("VX_FULL_SWEEP") ? 3 : 1;
  int number = 0, judged = 0;
  for (const value_kinds::Column& column : Columns())
    if (number++ % stride == 0) judged += writer.Run(prefix + std::to_string(number), column);
  EXPECT_GT(judged, 300 / stride);
  std::printf("%d values written and judged\n", judged);
  ::testing::Test::RecordProperty("values_written", judged);
}

TEST_P(MySQLValueKindsTest, EveryValueAppendedIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kAppend, "vkw");
}

TEST_P(MySQLValueKindsTest, EveryValueEditedIntoARowIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kEdit, "vke");
}

// The rows streamed: the first post reads the rest into the cache by the
// types the stream gave, and the columns are then described from the
// catalogue. Every column posted, so that each value is bound by its type.
TEST_P(MySQLValueKindsTest, EveryValueEditedIntoAStreamedRowIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kEdit, "vkt", false, umUpdateAll, wmWhereKeyOnly, true);
}

// A table with generated columns: an append leaves them to the server, and an
// edit that posts every column as well.
TEST_P(MySQLValueKindsTest, EveryValueAppendedBesideGeneratedColumnsIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kAppend, "vkga", true);
}

TEST_P(MySQLValueKindsTest, EveryValueEditedBesideGeneratedColumnsIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kEdit, "vkge", true, umUpdateAll);
}

TEST_P(MySQLValueKindsTest, EveryValueBoundAsAParameterIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kParameter, "vkp");
}

TEST_P(MySQLValueKindsTest, EveryValueUpdatedInACachedResultIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kCachedUpdate, "vkc");
}

TEST_P(MySQLValueKindsTest, EveryValueInsertedIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kInsert, "vki");
}

TEST_P(MySQLValueKindsTest, EveryValueInsertedIntoACachedResultIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kCachedInsert, "vkr");
}

TEST_P(MySQLValueKindsTest, EveryValueGivenToAPreparedStatementsSetterIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kStatement, "vks");
}

// Every column posted into a row of a table without a key, which the
// post finds by every column it read.
TEST_P(MySQLValueKindsTest, EveryValueEditedIntoARowFoundByEveryColumnIsStoredExactly) {
  WriteEveryValue(connection, GetParam(), WritePath::kEdit, "vkf", false, umUpdateAll, wmWhereAll);
}

// Each value as the default of a column of its own, once as a literal and
// once as an expression the server must evaluate (coalesce(literal) keeps
// the literal's type): a row appended with only its key set must get every
// default exactly. A default reaches the program through the session like
// any read, so one the session cannot hold (a moment no serial date keeps, a
// letter beyond Windows-1250) is not tried; nor is a byte above 0x7F in a
// BINARY or VARBINARY default, which the server's column list shows as "?".
// Nor is a VARCHAR of thousands: a column per value passes the server's row
// size; the narrower VARCHARs try the same kinds of default.
TEST_P(MySQLValueKindsTest, EveryValueAsADefaultReachesANewRow) {
  MySQLPeer peer(connection, GetParam());
  int number = 0, judged = 0;
  for (const value_kinds::Column& column : Columns()) {
    if (column.type.starts_with("VARCHAR(") && std::atoi(column.type.c_str() + 8) >= 1000) continue;
    SCOPED_TRACE(column.type);
    const std::string table = "vkd" + std::to_string(number++);
    std::vector<const Value*> values;
    std::string columns, printed;
    for (const Value& v : column.values) {
      if (!peer.Holds(column, v) || (v.text && !peer.Writable(column, *v.text))) continue;
      const bool binary = column.type.find("BINARY") != std::string::npos;
      if (binary && v.text && std::any_of(v.text->begin(), v.text->end(), [](char c) { return c & 0x80; })) continue;
      const std::string literal = v.text ? peer.Literal(column, *v.text) : "NULL";
      for (const std::string& form : {literal, "(coalesce(" + literal + "))"}) {
        const std::string name = "d" + std::to_string(values.size());
        columns += ", " + name + " " + column.type + " DEFAULT " + form;
        printed += ", " + MySQLPeer::ClientValue(column, name);
        values.push_back(&v);
      }
    }
    peer.Client("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id INT PRIMARY KEY" + columns +
                ") CHARACTER SET utf8mb4;");
    TZQuery* query = NewQuery();
    try {
      Open(query, ("SELECT * FROM " + table).c_str());
      query->Append();
      query->FieldNamed("id")->SetValueAsInteger(1);
      query->Post();
    } catch (const Exception& e) {
      ADD_FAILURE() << "refused: " << e.Message();
      continue;
    }
    query->Close();
    std::istringstream stored(peer.Client("SELECT id" + printed + " FROM " + table + ";"));
    std::string field;
    std::getline(stored, field, '\t');
    ASSERT_EQ(field, "1") << "no row was added";
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::getline(stored, field, '\t');
      if (!field.empty() && field.back() == '\n') field.pop_back();
      EXPECT_EQ(peer.Normal(column, MySQLPeer::FromClient(column, field)),
                peer.Normal(column, peer.Printed(column, values[i]->text)))
          << values[i]->label << (i % 2 ? " as an expression" : "") << ": the default reached the row otherwise";
      ++judged;
    }
  }
  EXPECT_GT(judged, 300);
  RecordProperty("defaults_judged", judged);
}

// The bytes a client printed as hexadecimal.
std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A column whose default the server computes from an expression, and the
// value every row gets from it; none where it changes from row to row
// (uuid(), rand(), the clock).
struct ExpressionDefault {
  value_kinds::Column column;
  std::string expression;
  std::optional<std::string> fixed;
};

// A row appended with only its key set gets what each expression default
// gives: the field shows, after the post and after a refresh, the value the
// client finds stored, and a fixed expression stores its value exactly.
TEST_P(MySQLValueKindsTest, ExpressionDefaultsReachANewRowAsTheServerComputesThem) {
  auto of = [](std::string type, Kind kind, int scale = 0) { return value_kinds::Column{std::move(type), kind, scale, {}, {}};
  };
  const std::vector<ExpressionDefault> defaults = {
      {of("VARCHAR(36)", Kind::kText), "uuid()", std::nullopt},
      {of("UUID", Kind::kText), "uuid()", std::nullopt},
      {of("VARCHAR(10)", Kind::kText), "concat('a', 'b')", "ab"},
      {of("VARCHAR(40)", Kind::kText), Utf8(u8"concat('Příliš ', 'žluťoučký')"), Utf8(u8"Příliš žluťoučký")},
      {of("JSON", Kind::kText), "json_object('a', 1)", "{\"a\": 1}"},
      {of("DATE", Kind::kDate), "curdate()", std::nullopt},
      {of("DATE", Kind::kDate), "curdate() + interval 1 day", std::nullopt},
      {of("DATE", Kind::kDate), "'2024-02-28' + interval 1 day", "2024-02-29"},
      {of("TIMESTAMP(6) NULL", Kind::kStamp, 6), "current_timestamp(6)", std::nullopt},
      {of("DATETIME(6)", Kind::kStamp, 6), "current_timestamp(6)", std::nullopt},
      {of("DATETIME", Kind::kStamp), "now() - interval 1 year", std::nullopt},
      {of("TIME(6)", Kind::kTime, 6), "curtime(6)", std::nullopt},
      {of("TIME(3)", Kind::kTime, 3), "sec_to_time(-1.5)", "-00:00:01.500"},
      {of("INT", Kind::kInteger), "1 + 2 * 3", "7"},
      {of("BIGINT UNSIGNED", Kind::kInteger), "18446744073709551614 + 1", "18446744073709551615"},
      {of("DECIMAL(30,10)", Kind::kExact, 10), "-1.5 * 3 - 12345678901234567890", "-12345678901234567894.5000000000"},
      {of("DOUBLE", Kind::kDouble), "rand()", std::nullopt},
      {of("DOUBLE", Kind::kDouble), "pi()", "3.141592653589793"},
      {of("VARBINARY(8)", Kind::kBytes), "unhex('00FF80')", std::string("\0\xFF\x80", 3)},
  };
  MySQLPeer peer(connection, GetParam());
  std::string columns, printed;
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    const std::string name = "e" + std::to_string(i);
    columns += ", " + name + " " + defaults[i].column.type + " DEFAULT (" + defaults[i].expression + ")";
    printed += (i ? ", " : "") + MySQLPeer::ClientValue(defaults[i].column, name);
  }
  peer.Client("DROP TABLE IF EXISTS vkx; CREATE TABLE vkx (id INT PRIMARY KEY" + columns + ") CHARACTER SET utf8mb4;");
  TZQuery* query = NewQuery();
  Open(query, "SELECT * FROM vkx");
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  query->Post();
  std::istringstream stored(peer.Client("SELECT " + printed + " FROM vkx;"));
  std::vector<Value> values;
  for (const ExpressionDefault& d : defaults) {
    std::string field;
    std::getline(stored, field, '\t');
    if (!field.empty() && field.back() == '\n') field.pop_back();
    const bool hex = d.column.kind == Kind::kText || d.column.kind == Kind::kBytes;
    values.push_back({d.expression, hex ? Unhex(field) : MySQLPeer::FromClient(d.column, field)});
    if (d.fixed) {
      EXPECT_EQ(peer.Normal(d.column, *values.back().text), peer.Normal(d.column, *d.fixed))
          << d.expression << ": the server stored another value";
    }
  }
  for (const char* when : {"after the post", "after a refresh"}) {
    SCOPED_TRACE(when);
    for (std::size_t i = 0; i < defaults.size(); ++i) {
      SCOPED_TRACE(defaults[i].column.type + " DEFAULT " + defaults[i].expression);
      ExpectRead(peer, defaults[i].column, values[i], query->FieldNamed(("e" + std::to_string(i)).c_str()));
    }
    query->Refresh();
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, MySQLValueKindsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Cp1250Compressed" : "Utf8";
                         });

}  // namespace
