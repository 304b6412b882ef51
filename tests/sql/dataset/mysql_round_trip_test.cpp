// Every value comes back as it was written: one table of (column type, value)
// cases, each written through a parameter, through a field with Post, and
// left untouched while another column of its row is posted with every column
// (umUpdateAll). The command-line client reads the server's copy and the
// query its own, on a session in cp1250 with compression and on a default one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "sql/core/sysutils.h"
#include "sql/dataset/dataset_error.h"
#include "tests/sql/dataset/mysql_fixture.h"

namespace {

enum class Kind { kText, kBytes, kFloat, kDate, kTime, kStamp };

struct RoundTrip {
  const char* type;
  Kind kind;
  std::string value;  // text, raw bytes, or the value as the client prints it
};

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

const std::vector<RoundTrip>& Cases() {
  static const std::vector<RoundTrip> cases = {
      {"BLOB", Kind::kBytes, AllBytes()},
      {"LONGBLOB", Kind::kBytes, ""},
      {"BINARY(4)", Kind::kBytes, std::string("a\0\0\0", 4)},
      {"VARBINARY(8)", Kind::kBytes, std::string("\x9a\0\xff\0", 4)},
      {"VARBINARY(8)", Kind::kBytes, ""},
      {"BIT(64)", Kind::kBytes, std::string("\xff\x00\x80\x7f\x9a\x00\x01\xff", 8)},
      {"TIME", Kind::kTime, "838:59:59"},
      {"TIME", Kind::kTime, "-838:59:59"},
      {"TIME", Kind::kTime, "25:00:00"},
      {"TIME(3)", Kind::kTime, "12:34:56.789"},
      {"DATE", Kind::kDate, "1899-12-30"},
      {"DATETIME", Kind::kStamp, "1899-12-30 00:00:00"},
      {"DATETIME(6)", Kind::kStamp, "2024-02-29 23:59:59.123456"},
      {"DATETIME(6)", Kind::kStamp, "1899-12-29 06:00:00.123456"},  // before day 0 the time counts toward zero
      {"DATE", Kind::kDate, "0001-01-01"},
      {"DATETIME(3)", Kind::kStamp, "2024-02-29 23:59:59.123"},
      {"DECIMAL(65,30)", Kind::kText, "-99999999999999999999999999999999999.999999999999999999999999999999"},
      {"DECIMAL(65,30)", Kind::kText, "0.000000000000000000000000000001"},
      {"DECIMAL(20,0)", Kind::kText, "99999999999999999999"},
      {"DECIMAL(20,0)", Kind::kText, "-99999999999999999999"},
      {"BIGINT UNSIGNED", Kind::kText, "18446744073709551615"},
      {"DOUBLE", Kind::kFloat, "0.30000000000000004"},
      {"DOUBLE", Kind::kFloat, "1e308"},
      {"TEXT", Kind::kText, ""},
      {"VARCHAR(5)", Kind::kText, "abcde"},
  };
  return cases;
}

// What the client prints for the column: binary values in hexadecimal.
std::string Oracle(const RoundTrip& c) { return c.kind == Kind::kBytes ? Hex(c.value) : c.value; }
std::string OracleExpression(const RoundTrip& c) { return c.kind == Kind::kBytes ? "HEX(v)" : "v"; }
// How the client writes it: bytes as hexadecimal, the rest as text.
std::string Literal(const RoundTrip& c) { return c.kind == Kind::kBytes ? "X'" + Hex(c.value) + "'" : "'" + c.value + "'"; }

TDateTime Moment(const RoundTrip& c) { return AnsiSqlDateToDateTime(c.value); }

AnsiString MomentText(const RoundTrip& c, TDateTime value) {
  switch (c.kind) {
    case Kind::kDate: return SqlDateText(value);
    case Kind::kTime: return SqlTimeText(value);
    default: return SqlTimestampText(value);
  }
}

void SetParameter(TParam* param, const RoundTrip& c) {
  switch (c.kind) {
    case Kind::kText: param->SetValueAsString(c.value); break;
    case Kind::kBytes:
      param->SetValueAsString(c.value);
      param->SetDataType(std::string(c.type).find("BINARY") != std::string::npos ? ftVarBytes : ftBlob);
      break;
    case Kind::kFloat: param->SetValueAsFloat(std::strtod(c.value.c_str(), nullptr)); break;
    case Kind::kDate: param->SetValueAsDate(Moment(c)); break;
    case Kind::kTime: param->SetValueAsTime(Moment(c)); break;
    case Kind::kStamp: param->SetValueAsDateTime(Moment(c)); break;
  }
}

void SetField(TField* field, const RoundTrip& c) {
  switch (c.kind) {
    case Kind::kText: case Kind::kBytes: field->SetValueAsString(c.value); break;
    case Kind::kFloat: field->SetValueAsFloat(std::strtod(c.value.c_str(), nullptr)); break;
    default: field->SetValueAsDateTime(Moment(c)); break;
  }
}

// The field's value in the oracle's form.
std::string FieldValue(TField* field, const RoundTrip& c) {
  if (field->IsNull()) return "NULL";
  switch (c.kind) {
    case Kind::kText: return field->ValueAsString();
    case Kind::kBytes: return Hex(field->ValueAsString());
    case Kind::kFloat: return field->ValueAsFloat() == std::strtod(c.value.c_str(), nullptr) ? c.value : "other";
    default: return MomentText(c, field->ValueAsDateTime());
  }
}

class MySQLRoundTripTest : public MySQLDatasetTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    MySQLDatasetTest::SetUp();
    if (!GetParam()) connection->Properties()->Clear();
    query->SetUpdateMode(umUpdateAll);
  }

  // Row 1 written by the client, row 2 through a parameter, row 3 through a
  // field; then row 1 is edited in another column. Each case has a table of
  // its own, as the session's catalogue answers stay cached.
  void WriteEveryWay(const RoundTrip& c, const std::string& table) {
    // A fresh query: the fields of the column type before do not stay.
    query = NewQuery();
    query->SetUpdateMode(umUpdateAll);
    Client("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id INT PRIMARY KEY, v " + std::string(c.type) +
           ", other INT) CHARACTER SET utf8mb4; INSERT INTO " + table + " VALUES (1, " + Literal(c) + ", 0)");
    query->SQL().Clear();
    query->SQL().Add("INSERT INTO " + table + " (id, v, other) VALUES (2, :v, 0)");
    SetParameter(query->Params().RequireParam("v"), c);
    query->ExecuteSQL();

    Open("SELECT id, v, other FROM " + table + " ORDER BY id");
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(3);
    SetField(query->FieldNamed("v"), c);
    query->Post();
    query->First();
    query->Edit();
    query->FieldNamed("other")->SetValueAsInteger(1);
    query->Post();
    query->Close();
  }
};

TEST_P(MySQLRoundTripTest, EveryValueComesBackAsWritten) {
  int number = 0;
  for (const RoundTrip& c : Cases()) {
    const std::string table = "rt" + std::to_string(number++);
    SCOPED_TRACE(std::string(c.type) + " " + Oracle(c));
    try {
      WriteEveryWay(c, table);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
      query->Close();
      continue;
    }
    std::string expected;
    for (int id = 1; id <= 3; ++id) expected += std::to_string(id) + "\t" + Oracle(c) + "\n";
    EXPECT_EQ(Client("SELECT id, " + OracleExpression(c) + " FROM " + table + " ORDER BY id"), expected);

    Open("SELECT id, v, other FROM " + table + " ORDER BY id");
    for (query->First(); !query->Eof(); query->Next())
      EXPECT_EQ(FieldValue(query->FieldNamed("v"), c), Oracle(c));
    query->Close();
  }
}

// A value longer than the column is refused with a named error (the
// server's, or the field's when it is longer than the field), never cut.
TEST_P(MySQLRoundTripTest, ValueLongerThanTheColumnIsRefused) {
  Client("DROP TABLE IF EXISTS rt; CREATE TABLE rt (id INT PRIMARY KEY, v VARCHAR(5)) CHARACTER SET utf8mb4;"
         "INSERT INTO rt VALUES (1, 'abc')");
  query->SQL().Clear();
  query->SQL().Add("INSERT INTO rt (id, v) VALUES (2, :v)");
  query->Params().RequireParam("v")->SetValueAsString("abcdef");
  EXPECT_NE(ErrorOf<Exception>([&] { query->ExecuteSQL(); }).find("Data too long for column 'v'"),
            std::string::npos);

  Open("SELECT id, v FROM rt");
  query->Edit();
  const AnsiString error = ErrorOf<Exception>([&] {
    query->FieldNamed("v")->SetValueAsString("abcdefghijklmnopqrstuvwxyz");
    query->Post();
  });
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
  query->Cancel();
  query->Close();
  EXPECT_EQ(Client("SELECT id, v FROM rt ORDER BY id"), "1\tabc\n");
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// 16 MiB reach the server as they are, and stay so when another column of the
// row is posted. The session keeps them out of the general log. Some seconds
// of server work: only on the application's own session (cp1250, compressed).
TEST_P(MySQLRoundTripTest, SixteenMegabyteBlobIsStoredByteForByte) {
  if (!GetParam()) GTEST_SKIP() << "run on the cp1250 session only";
  Client("DROP TABLE IF EXISTS rt; CREATE TABLE rt (id INT PRIMARY KEY, v LONGBLOB, other INT)");
  connection->Connect();
  connection->DbcConnection()->CreateStatement()->ExecuteUpdate("SET sql_log_off = 1");
  std::string blob(16 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
  query->SQL().Clear();
  query->SQL().Add("INSERT INTO rt (id, v, other) VALUES (1, :v, 0)");
  query->Params().RequireParam("v")->SetValueAsString(blob);
  query->Params().RequireParam("v")->SetDataType(ftBlob);
  query->ExecuteSQL();
  Open("SELECT id, v, other FROM rt");
  query->Edit();
  query->FieldNamed("other")->SetValueAsInteger(1);
  query->Post();
  EXPECT_TRUE(query->FieldNamed("v")->ValueAsString() == blob);
  query->Close();
  EXPECT_EQ(Client("SELECT LENGTH(v), CRC32(v), other FROM rt"),
            "16777216\t" + std::to_string(Crc32(blob)) + "\t1\n");
  // A row this large is more than the dump program takes by Debian's default
  // packet limit; the program tests dump every database of this server.
  Client("DROP TABLE rt");
}

// Whether two number texts name the same number (a zero of either sign is 0).
bool SameNumber(const std::string& a, const std::string& b) {
  int order = 1;
  const bool zeros = a.find_first_of("123456789") == std::string::npos && b.find_first_of("123456789") == std::string::npos;
  return TryCompareDecimalTexts(a, b, order) && (order == 0 || zeros);
}

// Whether a message names column v.
bool NamesV(const std::string& message) {
  return message.find(" v ") != std::string::npos || message.find(" v:") != std::string::npos ||
         message.find("'v'") != std::string::npos;
}

// A DECIMAL of 65 digits, 30 of them places, read and written as its text and
// as a number: the text comes back digit for digit; a number read or written
// is the column's value exactly (a double's shortest text) or is refused by
// name, a refused write leaving the row as it was.
TEST_P(MySQLRoundTripTest, ADecimalAsTextAndAsANumberAgrees) {
  const std::vector<std::string> values = {
      "99999999999999999999999999999999999.999999999999999999999999999999",
      "-12345678901234567890123456789012345.123456789012345678901234567891",
      "0.000000000000000000000000000001", "-0.5", "-0", "0.1", "-123.25", "1e20"};
  std::string script = "DROP TABLE IF EXISTS rt_decimal; CREATE TABLE rt_decimal (id INT PRIMARY KEY, v DECIMAL(65,30));";
  for (std::size_t i = 0; i < values.size(); ++i)
    script += "INSERT INTO rt_decimal VALUES (" + std::to_string(i + 1) + ", " + values[i] + ");";
  Client(script);
  auto stored = [&] {
    std::vector<std::string> lines;
    std::istringstream in(Client("SELECT v FROM rt_decimal ORDER BY id"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> printed = stored();
  ASSERT_EQ(printed.size(), values.size());
  // A number read: the value or a refusal that names the column.
  auto expectNumber = [](const std::function<double()>& read, const std::string& text) {
    try {
      const double number = read();
      EXPECT_TRUE(SameNumber(FloatToSqlStr(number), text)) << FloatToSqlStr(number) << " read of " << text;
    } catch (const Exception& e) {
      EXPECT_TRUE(NamesV(e.Message())) << e.Message();
      EXPECT_FALSE(SameNumber(FloatToSqlStr(std::strtod(text.c_str(), nullptr)), text)) << text << ": " << e.Message();
    }
  };
  Open("SELECT id, v FROM rt_decimal ORDER BY id");
  for (std::size_t i = 0; i < values.size(); ++i, query->Next()) {
    SCOPED_TRACE(values[i]);
    EXPECT_TRUE(SameNumber(printed[i], values[i])) << printed[i];
    EXPECT_EQ(std::string(query->FieldNamed("v")->ValueAsString()), printed[i]);
    expectNumber([&] { return query->FieldNamed("v")->ValueAsFloat(); }, printed[i]);
  }
  query->Close();
  Ref<IZStatement> statement = connection->DbcConnection()->CreateStatement();
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT v FROM rt_decimal ORDER BY id");
  for (std::size_t i = 0; i < values.size() && rows->Next(); ++i) {
    SCOPED_TRACE(values[i] + " by the native cursor");
    EXPECT_EQ(std::string(rows->GetString(1)), printed[i]);
    expectNumber([&] { return rows->GetDouble(1); }, printed[i]);
  }
  rows->Close();
  statement->Close();

  // Each row written with the next row's value, as text and then as a number.
  Open("SELECT id, v FROM rt_decimal ORDER BY id");
  for (bool asText : {true, false})
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string& value = values[(i + 1) % values.size()];
      const double number = std::strtod(value.c_str(), nullptr);
      SCOPED_TRACE(value + (asText ? " as text" : " as a number"));
      query->First();
      query->MoveBy(static_cast<int>(i));
      const std::vector<std::string> before = stored();
      query->Edit();
      const std::string error = ErrorOf<Exception>([&] {
        if (asText) query->FieldNamed("v")->SetValueAsString(value);
        else query->FieldNamed("v")->SetValueAsFloat(number);
        query->Post();
      });
      const std::string now = stored()[i];
      if (!error.empty()) {
        query->Cancel();
        EXPECT_EQ(stored(), before) << error;
        EXPECT_FALSE(asText) << error;
        EXPECT_TRUE(NamesV(error)) << error;
      } else {
        EXPECT_TRUE(SameNumber(now, asText ? value : std::string(FloatToSqlStr(number)))) << now;
        EXPECT_TRUE(SameNumber(std::string(query->FieldNamed("v")->ValueAsString()), now)) << now;
      }
    }
  query->Close();
}

INSTANTIATE_TEST_SUITE_P(Sessions, MySQLRoundTripTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Cp1250Compressed" : "Default";
                         });

}  // namespace
