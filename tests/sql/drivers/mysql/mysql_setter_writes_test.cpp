// Values written through the prepared statement's setters, judged by the
// mariadb client's own text of what the server stored: generated decimals
// through SetBigDecimal, wide texts through SetUnicodeString.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/rtl/text.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/drivers/mysql/mysql_test_support.h"
#include "tests/sql/value_kinds/value_kinds.h"

namespace {

using namespace mysql_test;

std::vector<std::string> ClientLines(const std::string& sql) {
  std::istringstream out(MariaDbServer::Get().Client(sql, "kalmir"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

class MySQLSetterWrites : public ::testing::Test {
protected:
  void SetUp() override { connection = Connect({"codepage=cp1250"}); }
  void Exec(const AnsiString& sql) { connection->CreateStatement()->ExecuteUpdate(sql); }
  Ref<IZMySQLConnection> connection;
};

// Decimals of up to 18 significant digits (all an extended float keeps) at
// every place of the point, large and small, and integers of 19 and 20
// digits that an extended float holds exactly, stored digit for digit.
TEST_F(MySQLSetterWrites, BigDecimalsAreStoredDigitForDigit) {
  std::vector<std::string> values = {"12345678901234567890", "-12345678901234567890", "18446744073709551615",
                                     "10000000000000000000000000000000000", "0.000000000000000000000000000001",
                                     "-0.0000001", "1.5", "0"};
  std::mt19937_64 random(92);
  std::uniform_int_distribution<int> digits(1, 18), place(-30, 35), sign(0, 1);
  for (int i = 0; i < 200; ++i) {
    std::string text = value_kinds::RandomDigits(digits(random));
    const int point = static_cast<int>(text.size()) + place(random) - 18;
    if (point <= 0) text = "0." + std::string(-point, '0') + text;
    else if (point < static_cast<int>(text.size())) text.insert(point, ".");
    else text += std::string(point - text.size(), '0');
    text = value_kinds::NormalDecimal(text);
    if (text.find('.') != std::string::npos && text.size() - text.find('.') - 1 > 30) continue;
    if (text.find('.') == std::string::npos ? text.size() > 35 : text.find('.') > 35) continue;
    values.push_back((sign(random) && text != "0" ? "-" : "") + text);
  }
  Exec("DROP TABLE IF EXISTS sw_decimals");
  Exec("CREATE TABLE sw_decimals (id INT PRIMARY KEY, v DECIMAL(65,30))");
  Ref<IZPreparedStatement> insert = connection->PrepareStatement("INSERT INTO sw_decimals VALUES (?, ?)");
  for (std::size_t i = 0; i < values.size(); ++i) {
    insert->SetInt(1, static_cast<int>(i));
    insert->SetBigDecimal(2, std::strtold(values[i].c_str(), nullptr));
    insert->ExecuteUpdatePrepared();
  }
  const std::vector<std::string> stored = ClientLines("SELECT v FROM sw_decimals ORDER BY id");
  ASSERT_EQ(stored.size(), values.size());
  int wrong = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (value_kinds::NormalDecimal(stored[i]) != values[i] && ++wrong < 10)
      ADD_FAILURE() << values[i] << " stored as " << stored[i];
  EXPECT_EQ(wrong, 0) << "of " << values.size();
}

// A wide text reaches a UTF-8 session whole and reads back whole; on a
// Windows-1250 session its Czech letters arrive whole, and a text with a
// letter Windows-1250 lacks is refused by name and stores nothing.
TEST_F(MySQLSetterWrites, WideTextsKeepEveryLetterOrAreRefused) {
  const std::string czech = value_kinds::kCzech, beyond = czech + " " + value_kinds::kBeyondCp1250;
  for (const char* codePage : {"utf8mb4", "cp1250", ""}) {
    SCOPED_TRACE(codePage);
    const std::string property = std::string("codepage=") + codePage;
    Ref<IZMySQLConnection> session = *codePage ? Connect({property.c_str()}) : Connect();
    const bool utf8 = std::string(codePage) != "cp1250";
    session->CreateStatement()->ExecuteUpdate("DROP TABLE IF EXISTS sw_wide");
    session->CreateStatement()->ExecuteUpdate("CREATE TABLE sw_wide (id INT, v VARCHAR(80)) CHARACTER SET utf8mb4");
    Ref<IZPreparedStatement> insert = session->PrepareStatement("INSERT INTO sw_wide VALUES (?, ?)");
    int id = 0;
    for (const std::string& text : {czech, beyond}) {
      insert->SetInt(1, ++id);
      insert->SetUnicodeString(2, Utf8ToWide(text));
      const bool held = utf8 || text == czech;
      try {
        insert->ExecuteUpdatePrepared();
        EXPECT_TRUE(held) << "stored as " << MariaDbServer::Get().Client("SELECT v FROM sw_wide WHERE id = 2", "kalmir");
      } catch (const EZSQLException& e) {
        EXPECT_FALSE(held) << e.Message();
        EXPECT_EQ(e.Message(), "Parameter 2: The text holds the character U+0434, which the connection's code page"
                               " cannot carry");
      }
    }
    const std::string expected = value_kinds::Hex(czech) + "\n" + (utf8 ? value_kinds::Hex(beyond) + "\n" : "");
    EXPECT_EQ(MariaDbServer::Get().Client("SELECT HEX(v) FROM sw_wide ORDER BY id", "kalmir"), expected);
    if (!utf8) continue;
    Ref<IZResultSet> rows = session->CreateStatement()->ExecuteQuery("SELECT v FROM sw_wide ORDER BY id");
    for (const std::string& text : {czech, beyond}) {
      ASSERT_TRUE(rows->Next());
      EXPECT_EQ(WideToUtf8(rows->GetUnicodeString(1)), text);
    }
  }
}

// A statement has many parameters: a value refused on its way names the
// one that held it, and the statement stores nothing.
TEST_F(MySQLSetterWrites, ARefusedParameterIsNamed) {
  Ref<IZMySQLConnection> session = Connect({"codepage=cp1250"});
  session->CreateStatement()->ExecuteUpdate("DROP TABLE IF EXISTS sw_named");
  session->CreateStatement()->ExecuteUpdate("CREATE TABLE sw_named (id INT, v VARCHAR(20), d DOUBLE)");
  const struct {
    int parameter;
    const char* message;
  } cases[] = {
      {2, "Parameter 2: The text holds the character U+03A9, which the connection's code page cannot carry"},
      {3, "Parameter 3: NaN is no number this database can store"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    Ref<IZPreparedStatement> insert = session->PrepareStatement("INSERT INTO sw_named VALUES (?, ?, ?)");
    insert->SetInt(1, 1);
    insert->SetUnicodeString(2, c.parameter == 2 ? u"Ωmega" : u"mega");
    insert->SetDouble(3, c.parameter == 3 ? std::nan("") : 1.5);
    try {
      insert->ExecuteUpdatePrepared();
      ADD_FAILURE() << "stored";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(MariaDbServer::Get().Client("SELECT COUNT(*) FROM sw_named", "kalmir"), "0\n");
}

}  // namespace
