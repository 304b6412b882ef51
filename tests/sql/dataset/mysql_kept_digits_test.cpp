// A value with more digits than its column keeps, which the server would cut
// or round with no more than a note: a post of it is refused by the column's
// name and the table keeps its rows, whether the value is set into an edited
// or an appended row, cached or not; as many digits as the column keeps are
// stored. Judged by the command-line client.
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/core/messages.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/row_lines.h"

namespace {

class MySQLKeptDigitsTest : public MySQLDatasetTest {
protected:
  // Row 1 of kd_values (id, v) edited, or row 2 appended, with v set by
  // `set`; the refusal's message, "" when none.
  std::string Post(const char* type, bool append, bool cached, const std::function<void(TField*)>& set) {
    Client(std::string("DROP TABLE IF EXISTS kd_values; CREATE TABLE kd_values (id INT PRIMARY KEY, v ") + type +
           "); INSERT INTO kd_values VALUES (1, NULL);");
    Open("select id, v from kd_values");
    query->SetCachedUpdates(cached);
    if (append) {
      query->Append();
      query->FieldNamed("id")->SetValueAsInteger(2);
    } else {
      query->Edit();
    }
    set(query->FieldNamed("v"));
    std::string error = ErrorOf<Exception>([&] { query->Post(); });
    if (!error.empty()) query->Cancel();
    return ApplyAndClose(query, cached, error);
  }
  // What the table holds after a post of `value`, or after a refusal.
  static std::string Stored(bool append, const std::string& value) {
    return append ? "1\tNULL\n2\t" + value + "\n" : "1\t" + value + "\n";
  }
  void TearDown() override {
    Client("DROP TABLE IF EXISTS kd_values;");
    MySQLDatasetTest::TearDown();
  }
};

TEST_F(MySQLKeptDigitsTest, AFractionOfASecondTheColumnDoesNotKeep) {
  const TDateTime second = 1 / 86400.0, day = EncodeDate(2024, 1, 2), ten = 10 / 24.0;
  const struct {
    const char* type;
    TDateTime value;
    const char* text;  // the value as sent, which the refusal names
    int kept;          // the column's digits; 6: it keeps the value's
  } cases[] = {
      {"DATETIME", day + ten + 0.5 * second, "2024-01-02 10:00:00.5", 0},
      {"TIMESTAMP NULL", day + ten + 0.5 * second, "2024-01-02 10:00:00.5", 0},
      {"TIME", ten + 0.5 * second, "10:00:00.5", 0},
      {"DATETIME(3)", day + ten + 0.00025 * second, "2024-01-02 10:00:00.00025", 3},
      {"TIME(2)", ten + 0.001 * second, "10:00:00.001", 2},
      {"DATETIME(3)", day + ten + 0.25 * second, "2024-01-02 10:00:00.250", 6},
  };
  for (const auto& c : cases)
    for (bool append : {false, true})
      for (bool cached : {false, true}) {
        SCOPED_TRACE(Format("%s %s, append %d, cached %d", {c.type, c.text, int(append), int(cached)}));
        const std::string error = Post(c.type, append, cached, [&](TField* v) { v->SetValueAsDateTime(c.value); });
        const std::string rows = Client("select id, v from kd_values order by id");
        if (c.kept == 6) {
          EXPECT_EQ(error, "");
          EXPECT_EQ(rows, Stored(append, c.text));
        } else {
          EXPECT_EQ(error, c.kept ? Format(SZMomentFinerThanColumn, {"v", c.text, c.kept})
                                  : Format(SZMomentFinerThanSecond, {"v", c.text}));
          EXPECT_EQ(rows, "1\tNULL\n");
        }
      }
}

TEST_F(MySQLKeptDigitsTest, DecimalPlacesTheColumnDoesNotKeep) {
  const struct {
    const char* type;
    double value;
    const char* text;    // the value as sent, which the refusal names
    const char* stored;  // none: refused
    int kept;
  } cases[] = {
      {"DECIMAL(5,2)", 1.234, "1.234", nullptr, 2},
      {"DECIMAL(5,2)", 1.235, "1.235", nullptr, 2},
      {"DECIMAL(5,2)", -0.001, "-0.001", nullptr, 2},
      {"DECIMAL(5,2)", 1e-7, "1E-7", nullptr, 2},
      {"DOUBLE(10,2)", 2.125, "2.125", nullptr, 2},
      {"DECIMAL(15,4)", 1.00001, "1.00001", nullptr, 4},
      {"DECIMAL(5,2)", 1.2, "1.2", "1.20", 2},
      {"DECIMAL(15,4)", -3.0625, "-3.0625", "-3.0625", 4},
      // More digits than a double keeps: the column's text is written with
      // a point whatever the locale, and its scale holds as well.
      {"DECIMAL(30,4)", -3.0625, "-3.0625", "-3.0625", 4},
      {"DECIMAL(30,4)", 1.00001, "1.00001", nullptr, 4},
      {"BIGINT UNSIGNED", 2.5, "2.5", nullptr, 0},
  };
  for (const auto& c : cases)
    for (bool append : {false, true})
      for (bool cached : {false, true}) {
        SCOPED_TRACE(Format("%s %s, append %d, cached %d", {c.type, c.text, int(append), int(cached)}));
        const std::string error = Post(c.type, append, cached, [&](TField* v) { v->SetValueAsFloat(c.value); });
        const std::string rows = Client("select id, v from kd_values order by id");
        if (c.stored) {
          EXPECT_EQ(error, "");
          EXPECT_EQ(rows, Stored(append, c.stored));
        } else {
          EXPECT_EQ(error, Format(SZNumberFinerThanColumn, {"v", c.text, c.kept}));
          EXPECT_EQ(rows, "1\tNULL\n");
        }
      }
}

// A number beyond the range its column declares, which a session that is not
// strict stores as the nearest end of that range: refused by name, nothing
// stored; the ends themselves are stored.
TEST_F(MySQLKeptDigitsTest, NumbersBeyondTheRangeTheColumnKeeps) {
  TZQuery* lax = NewQuery();
  lax->SQL().Add("SET SESSION sql_mode = ''");
  lax->ExecuteSQL();
  const struct {
    const char* type;
    const char* value;
    const char* range;  // none: stored
  } cases[] = {
      {"TINYINT", "300", "an 8-bit integer"},
      {"TINYINT", "-129", "an 8-bit integer"},
      {"TINYINT UNSIGNED", "256", "0 to 255"},
      {"TINYINT UNSIGNED", "-1", "0 to 255"},
      {"TINYINT UNSIGNED", "255", nullptr},
      {"SMALLINT UNSIGNED", "65536", "0 to 65535"},
      {"MEDIUMINT", "8388608", "-8388608 to 8388607"},
      {"MEDIUMINT", "-8388608", nullptr},
      {"MEDIUMINT UNSIGNED", "16777216", "0 to 16777215"},
      {"INT UNSIGNED", "4294967296", "0 to 4294967295"},
      {"INT UNSIGNED", "4294967295", nullptr},
      {"BIGINT UNSIGNED", "18446744073709551616", "0 to 18446744073709551615"},
      {"BIGINT UNSIGNED", "-1", "0 to 18446744073709551615"},
      {"BIGINT UNSIGNED", "18446744073709551615", nullptr},
      {"DECIMAL(5,0)", "100000", "-99999 to 99999"},
      {"DECIMAL(5,2)", "1000", "-999.99 to 999.99"},
      {"DECIMAL(5,0)", "-99999", nullptr},
      {"DOUBLE(5,2)", "-1000", "-999.99 to 999.99"},
      {"DECIMAL(30,4)", "100000000000000000000000000",
       "-99999999999999999999999999.9999 to 99999999999999999999999999.9999"},
  };
  for (const auto& c : cases)
    for (bool append : {false, true})
      for (bool cached : {false, true}) {
        SCOPED_TRACE(Format("%s %s, append %d, cached %d", {c.type, c.value, int(append), int(cached)}));
        const std::string error = Post(c.type, append, cached, [&](TField* v) { v->SetValueAsString(c.value); });
        const std::string rows = Client("select id, v from kd_values order by id");
        if (c.range) {
          EXPECT_EQ(error, Format(SZNumberBeyondColumn, {"v", c.value, c.range}));
          EXPECT_EQ(rows, "1\tNULL\n");
        } else {
          EXPECT_EQ(error, "");
          EXPECT_EQ(rows, Stored(append, c.value));
        }
      }
}

}  // namespace
