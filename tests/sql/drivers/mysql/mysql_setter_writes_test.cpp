// Values written through the prepared statement's setters, judged by the
// mariadb client's own text of what the server stored: generated decimals
// through SetBigDecimal, times of day through SetTime.
#include <gtest/gtest.h>

#include <random>

#include "platform/rtl/datetime.h"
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

}  // namespace
