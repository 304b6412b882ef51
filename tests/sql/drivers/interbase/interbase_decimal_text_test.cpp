// Firebird's NUMERIC(10..18,s) reaches a program as its decimal text: in a
// query it sorts, reads and takes floats as the number it is, judged by
// isql-fb; the cache keeps all of its digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "platform/rtl/format_settings.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/drivers/decimal_text_checks.h"
#include "tests/sql/drivers/interbase/firebird_session.h"

namespace {

using interbase_test::ServerIsql;

// Each test makes a table of its own (ctest runs them side by side): rows 1
// to 7 of the shared values, row 8 the largest NUMERIC(18,2).
class FirebirdDecimalText : public ::testing::Test {
protected:
  void Create(const std::string& table) {
    std::string script = "RECREATE TABLE " + table + " (id INTEGER NOT NULL PRIMARY KEY, v NUMERIC(18,2));\nCOMMIT;\n";
    for (std::size_t i = 0; i < decimal_text::kStored.size(); ++i)
      script += "INSERT INTO " + table + " VALUES (" + std::to_string(i + 1) + ", " + decimal_text::kStored[i] + ");\n";
    ServerIsql(script + "INSERT INTO " + table + " VALUES (8, 92233720368547758.07);\n");
    connection_ = interbase_test::OpenSession("WIN1250");
  }
  void TearDown() override {
    if (connection_) connection_->Free();
  }

  // What isql-fb shows in v of row id.
  static std::string Stored(const std::string& table, int id) {
    std::istringstream lines(ServerIsql("SELECT 'r:' || CAST(v AS VARCHAR(30)) FROM " + table + " WHERE id = " +
                                        std::to_string(id) + ";\n"));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("r:", 0) == 0) return line.substr(2, line.find_last_not_of(' ') - 1);
    return "<no row>";
  }

  TZConnection* connection_ = nullptr;
};

TEST_F(FirebirdDecimalText, SortsAndReadsAsNumbersInTheCzechLocale) {
  ASSERT_EQ(FormatSettings().DecimalSeparator, ',');
  Create("DTX_SORT");
  decimal_text::ExpectSortedAndReadAsNumbers(connection_, "SELECT id, v FROM DTX_SORT WHERE id < 8");
  decimal_text::ExpectFractionRefusedAsInteger(connection_, "SELECT id, v FROM DTX_SORT WHERE id = 1");
}

TEST_F(FirebirdDecimalText, AFloatIsStoredAsTheDecimalItStandsFor) {
  ASSERT_EQ(FormatSettings().DecimalSeparator, ',');
  Create("DTX_WRITE");
  for (const auto& write : decimal_text::kFloatWrites) {
    SCOPED_TRACE(write.stored);
    decimal_text::WriteFloat(connection_, "SELECT id, v FROM DTX_WRITE WHERE id = 2", write.value);
    EXPECT_EQ(Stored("DTX_WRITE", 2), write.stored);
  }
}

// Through the cache: a whole-number read of 10.50 is refused by name, and
// the largest NUMERIC(18,2) keeps every digit.
TEST_F(FirebirdDecimalText, TheCacheKeepsEveryDigitAndRefusesAFractionAsInteger) {
  Create("DTX_CACHE");
  connection_->Connect();
  Ref<IZStatement> statement = connection_->DbcConnection()->CreateStatement();
  statement->SetResultSetType(rtScrollInsensitive);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT v FROM DTX_CACHE WHERE id IN (1, 8) ORDER BY id");
  ASSERT_TRUE(rows->Next());
  EXPECT_THROW(rows->GetLong(1), EZSQLException);
  EXPECT_THROW(rows->GetInt(1), EZSQLException);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "92233720368547758.07");
  EXPECT_EQ(rows->GetBigDecimal(1), std::strtold("92233720368547758.07", nullptr));
}

}  // namespace
