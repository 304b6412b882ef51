// A value with more digits than its column keeps, which the server would cut
// or round with no more than a note, or beyond the range the column declares:
// a post of it is refused by the column's name and the table keeps its rows,
// whether the value is set into an edited or an appended row of a query
// (cached or not) or of an updatable result; as many digits as the column
// keeps are stored. Judged by the command-line client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/format.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/core/messages.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/row_lines.h"

namespace {

class MySQLKeptDigitsTest : public MySQLDatasetTest {
protected:
  static void Recreate(const char* type) {
    Client(std::string("DROP TABLE IF EXISTS kd_values; CREATE TABLE kd_values (id INT PRIMARY KEY, v ") + type +
           "); INSERT INTO kd_values VALUES (1, NULL);");
  }
  // Row 1 of kd_values (id, v) edited, or row 2 appended, with v set by
  // `set`; the refusal's message, "" when none.
  std::string Post(const char* type, bool append, bool cached, const std::function<void(TField*)>& set) {
    Recreate(type);
    Open("select id, v from kd_values");
    query->SetCachedUpdates(cached);
    if (append) {
      query->Append();
      query->FieldNamed("id")->SetValueAsInteger(2);
    } else {
      query->Edit();
    }
    std::string error = ErrorOf<Exception>([&] {
      set(query->FieldNamed("v"));
      query->Post();
    });
    if (!error.empty()) query->Cancel();
    return ApplyAndClose(query, cached, error);
  }
  // The same through an updatable result of the connection, v set by `set`.
  std::string Update(const char* type, bool append, const std::function<void(IZResultSet*)>& set) {
    Recreate(type);
    connection->Connect();
    Ref<IZStatement> statement = connection->DbcConnection()->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("select id, v from kd_values");
    const std::string error = ErrorOf<Exception>([&] {
      if (append) {
        rows->MoveToInsertRow();
        rows->UpdateInt(1, 2);
      } else {
        rows->Next();
      }
      set(rows.get());
      if (append) rows->InsertRow();
      else rows->UpdateRow();
    });
    rows->Close();
    statement->Close();
    return error;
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
      for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(Format("%s %s, append %d, way %d", {c.type, c.text, int(append), way}));
        const bool time = std::string(c.type).starts_with("TIME(") || std::string(c.type) == "TIME";
        const std::string error =
            way < 2 ? Post(c.type, append, way == 1, [&](TField* v) { v->SetValueAsDateTime(c.value); })
                    : Update(c.type, append, [&](IZResultSet* rows) {
                        if (time) rows->UpdateTime(2, c.value);
                        else rows->UpdateTimestamp(2, c.value);
                      });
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

// An updatable result's row refuses a fraction for a whole-number column
// (a field of one takes no fractional text either) and the table keeps its
// rows.
TEST_F(MySQLKeptDigitsTest, AFractionForAWholeNumberColumn) {
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "appended" : "edited");
    EXPECT_NE(Update("INT", append, [](IZResultSet* rows) { rows->UpdateDouble(2, 2.5); }).find("2.5"),
              std::string::npos);
    EXPECT_NE(Update("INT", append, [](IZResultSet* rows) { rows->UpdateString(2, "2.5"); }).find("2.5"),
              std::string::npos);
    EXPECT_NE(Post("INT", append, false, [](TField* v) { v->SetValueAsString("2.5"); }).find("2.5"),
              std::string::npos);
    EXPECT_EQ(Client("select id, v from kd_values order by id"), "1\tNULL\n");
  }
}

// A number with a fraction given to a whole-number column's field, as a
// double or a fractional variant of any kind, is refused by the field, never
// rounded; the same number without a fraction is stored. The refusal shows
// every digit the fraction needs.
TEST_F(MySQLKeptDigitsTest, AFractionForAnIntegerColumnsFieldIsRefusedNeverRounded) {
  const struct {
    const char* type;
    double fraction;
    const char* shown;  // the fraction as the refusal names it
    double whole;
    const char* stored;
  } cases[] = {
      {"TINYINT", 2.6, "2,6", 3.0, "3"},
      {"TINYINT UNSIGNED", 254.5, "254,5", 255.0, "255"},
      {"SMALLINT UNSIGNED", -0.4, "-0,4", 0.0, "0"},
      {"MEDIUMINT", -8388607.5, "-8388607,5", -8388608.0, "-8388608"},
      {"INT", 2.0000000000000004, "2,0000000000000004", 2.0, "2"},
      {"INT UNSIGNED", 4294967294.5, "4294967294,5", 4294967295.0, "4294967295"},
      {"BIGINT", -2.5, "-2,5", -9007199254740992.0, "-9007199254740992"},
      {"YEAR", 2024.5, "2024,5", 2024.0, "2024"},
      {"DECIMAL(5,0)", 0.5, "0,5", -99999.0, "-99999"},
  };
  // The field's own setter, then variants of each fractional kind; currency
  // keeps four decimals and a single its 24 bits, so those take only the
  // cases they hold. Each way edits or appends, cached or not, in turn.
  const std::function<void(TField*, double)> ways[] = {
      [](TField* v, double d) { v->SetValueAsFloat(d); },
      [](TField* v, double d) { v->SetValueAsVariant(Variant(d)); },
      [](TField* v, double d) { v->SetValueAsVariant(Variant::OfFloat(varCurrency, d)); },
      [](TField* v, double d) { v->SetValueAsVariant(Variant::OfFloat(varSingle, d)); },
  };
  int turn = 0;
  for (const auto& c : cases)
    for (int way = 0; way < 4; ++way) {
      if (way == 2 && Variant::OfFloat(varCurrency, c.fraction).AsFloat() != c.fraction) continue;
      if (way == 3 && Variant::OfFloat(varSingle, c.fraction).AsFloat() != c.fraction) continue;
      const bool append = turn % 2 == 1, cached = turn / 2 % 2 == 1;
      ++turn;
      SCOPED_TRACE(Format("%s %s, way %d, append %d, cached %d", {c.type, c.shown, way, int(append), int(cached)}));
      EXPECT_EQ(Post(c.type, append, cached, [&](TField* v) { ways[way](v, c.fraction); }),
                Format("'%s' is not a valid integer value for field 'v'", {c.shown}));
      EXPECT_EQ(Client("select id, v from kd_values order by id"), "1\tNULL\n");
      if (way >= 2) continue;  // the whole number goes by the two double ways
      EXPECT_EQ(Post(c.type, append, cached, [&](TField* v) { ways[way](v, c.whole); }), "");
      EXPECT_EQ(Client("select id, v from kd_values order by id"), Stored(append, c.stored));
    }
}

// A moment with a time of day given to a DATE column's field is refused by
// the field, as a date parameter refuses one, never cut to its day; also a
// moment before day 0, whose time counts forward from its day, and one a
// millisecond after midnight. The day alone is stored.
TEST_F(MySQLKeptDigitsTest, AMomentWithATimeOfDayForADateColumnsField) {
  const TDateTime ms = 1 / 86400000.0;
  const struct {
    TDateTime moment;
    const char* shown;
    TDateTime day;
    const char* stored;
  } cases[] = {
      {EncodeDate(2024, 1, 2) + EncodeTime(10, 11, 0, 0), "2.1.2024 10:11:00.000", EncodeDate(2024, 1, 2),
       "2024-01-02"},
      {-1.25, "29.12.1899 06:00:00.000", -1.0, "1899-12-29"},
      {EncodeDate(2024, 2, 29) + ms, "29.2.2024 00:00:00.001", EncodeDate(2024, 2, 29), "2024-02-29"},
  };
  for (const auto& c : cases)
    for (bool variant : {false, true})
      for (bool append : {false, true}) {
        const bool cached = variant != append;
        SCOPED_TRACE(Format("%s, variant %d, append %d", {c.shown, int(variant), int(append)}));
        const std::string error = Post("DATE", append, cached, [&](TField* v) {
          if (variant) v->SetValueAsVariant(Variant::OfFloat(varDate, c.moment));
          else v->SetValueAsDateTime(c.moment);
        });
        EXPECT_EQ(error, Format("The value %s of field 'v' has a time of day, which a date drops", {c.shown}));
        EXPECT_EQ(Client("select id, v from kd_values order by id"), "1\tNULL\n");
        EXPECT_EQ(Post("DATE", append, cached, [&](TField* v) { v->SetValueAsDateTime(c.day); }), "");
        EXPECT_EQ(Client("select id, v from kd_values order by id"), Stored(append, c.stored));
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
      {"FLOAT(7,2)", 2.375, "2.375", nullptr, 2},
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

// What the column declares, on both sessions (see MySQLSessionsTest), on a
// session that is not strict: the server would store a value beyond as the
// nearest one the column keeps (a YEAR as 0, and 1 to 99 as a year of this
// century or the last).
class MySQLKeptRangeTest : public MySQLKeptDigitsTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    MySQLKeptDigitsTest::SetUp();
    if (!GetParam()) {
      connection->Properties()->Clear();
      connection->Properties()->Add("codepage=utf8mb4");
    }
    TZQuery* lax = NewQuery();
    lax->SQL().Add("SET SESSION sql_mode = ''");
    lax->ExecuteSQL();
  }

  // A field that keeps a double takes the number, any other its text.
  static void SetNumber(TField* field, const std::string& value) {
    if (field->DataType() == ftFloat) field->SetValueAsFloat(std::strtod(value.c_str(), nullptr));
    else field->SetValueAsString(value);
  }
  // `value` written by every way into row 1 or a new row 2: a query's post,
  // cached or not, and an updatable result; each must be refused with
  // `refusal` and leave the table as it was, or (an empty refusal) stored
  // as the client's `shown` expression prints `stored`.
  void ExpectWrites(const char* type, const std::string& value, const std::string& refusal, const char* shown,
                    const std::string& stored) {
    for (bool append : {false, true})
      for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(Format("%s %s, append %d, way %d", {type, Hex(value), int(append), way}));
        const std::string error =
            way < 2 ? Post(type, append, way == 1, [&](TField* v) { SetNumber(v, value); })
                    : Update(type, append, [&](IZResultSet* rows) { rows->UpdateString(2, value); });
        const std::string rows = Client(std::string("select id, ") + shown + " from kd_values order by id");
        EXPECT_EQ(error, refusal);
        EXPECT_EQ(rows, refusal.empty() ? Stored(append, stored) : "1\tNULL\n");
      }
  }
};

TEST_P(MySQLKeptRangeTest, NumbersBeyondARangeOfDigitsOrYears) {
  const struct {
    const char* type;
    const char* value;
    const char* range;   // none: stored
    const char* stored;  // as the client prints it
  } cases[] = {
      {"YEAR", "1900", "1901 to 2155 or 0", nullptr},
      {"YEAR", "2156", "1901 to 2155 or 0", nullptr},
      {"YEAR", "1", "1901 to 2155 or 0", nullptr},
      {"YEAR", "99", "1901 to 2155 or 0", nullptr},
      {"YEAR", "-1", "1901 to 2155 or 0", nullptr},
      {"YEAR", "0", nullptr, "0000"},
      {"YEAR", "1901", nullptr, "1901"},
      {"YEAR", "2155", nullptr, "2155"},
      {"FLOAT(5,2)", "1000", "-999.99 to 999.99", nullptr},
      {"FLOAT(5,2)", "-999.99", nullptr, "-999.99"},
      {"FLOAT(5,2) UNSIGNED", "-1", "0 to 999.99", nullptr},
      // Without fixed digits: an unsigned one's range starts at 0, a FLOAT's
      // ends at its greatest value, and a negative zero is zero.
      {"FLOAT UNSIGNED", "-1", "0 to 3.4028234663852886E38", nullptr},
      {"DOUBLE UNSIGNED", "-0.5", "0 to 1.7976931348623157E308", nullptr},
      {"DOUBLE UNSIGNED", "-1E-300", "0 to 1.7976931348623157E308", nullptr},
      {"DOUBLE UNSIGNED", "-0", nullptr, "0"},
      {"FLOAT UNSIGNED", "0", nullptr, "0"},
      {"FLOAT", "1E39", "-3.4028234663852886E38 to 3.4028234663852886E38", nullptr},
      {"FLOAT", "-3.4028234663852886E38", nullptr, "-3.40282e38"},
      {"DOUBLE", "-1E300", nullptr, "-1e300"},
      {"DOUBLE(4,4)", "1", "-0.9999 to 0.9999", nullptr},
      {"DECIMAL(5,5)", "1", "-0.99999 to 0.99999", nullptr},
      {"DECIMAL(5,5)", "-0.99999", nullptr, "-0.99999"},
      {"DECIMAL(3,3) UNSIGNED", "-0.5", "0 to 0.999", nullptr},
      {"DECIMAL(3,3) UNSIGNED", "0.999", nullptr, "0.999"},
      {"DECIMAL(20,20)", "1", "-0.99999999999999999999 to 0.99999999999999999999", nullptr},
      {"DECIMAL(20,20)", "-0.99999999999999999999", nullptr, "-0.99999999999999999999"},
  };
  for (const auto& c : cases)
    ExpectWrites(c.type, c.value, c.range ? Format(SZNumberBeyondColumn, {"v", c.value, c.range}) : "", "v",
                 c.stored ? c.stored : "");
}

// A BIT's value is a big-endian number: zero bytes before it do not widen it.
TEST_P(MySQLKeptRangeTest, BitsWiderThanTheColumn) {
  const struct {
    const char* type;
    std::string value;
    int kept;            // 0: stored
    const char* stored;  // in hexadecimal
  } cases[] = {
      {"BIT(8)", std::string("\x01\x00", 2), 8, nullptr},
      {"BIT(8)", std::string("\x00\xFF", 2), 0, "FF"},
      {"BIT(5)", "\x20", 5, nullptr},
      {"BIT(5)", "\x1F", 0, "1F"},
      {"BIT(1)", "\x02", 1, nullptr},
      {"BIT(64)", "\x01" + std::string(8, '\0'), 64, nullptr},
      {"BIT(64)", std::string(8, '\xFF'), 0, "FFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases)
    ExpectWrites(c.type, c.value, c.kept ? Format(SZBitsBeyondColumn, {"v", Hex(c.value), c.kept}) : "", "hex(v)",
                 c.stored ? c.stored : "");
}

INSTANTIATE_TEST_SUITE_P(Sessions, MySQLKeptRangeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Cp1250" : "Utf8mb4"; });

}  // namespace
