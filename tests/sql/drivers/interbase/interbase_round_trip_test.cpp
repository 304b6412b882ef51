// The round-trip table on the embedded engine, and a character that has no
// Windows-1250 form.

#include "tests/sql/drivers/interbase/interbase_round_trip.h"

#include "platform/rtl/datetime.h"
#include "sql/core/sysutils.h"

namespace {

using namespace interbase_test;

using InterbaseRoundTrip = RoundTripCase;

TEST_P(InterbaseRoundTrip, IsqlReadsWhatTheDriverWrote) { Run(Engine::Embedded); }

INSTANTIATE_TEST_SUITE_P(WritersAndCharacterSets, InterbaseRoundTrip, RoundTripCases(), RoundTripCaseName);

// A character the program's code page lacks is named, never turned into "?".
using InterbaseUtf8 = RoundTripTest;

TEST_F(InterbaseUtf8, ACharacterWithoutAWindows1250FormIsRefusedByName) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  Ref<IZResultSet> rows =
      connection->CreateStatement()->ExecuteQuery("SELECT 'ž€' || _UTF8 x'E282AC' FROM RDB$DATABASE");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "ž€€");
  try {
    rows = connection->CreateStatement()->ExecuteQuery("SELECT _UTF8 x'E28691' FROM RDB$DATABASE");
    rows->Next();
    rows->GetString(1);
    ADD_FAILURE() << "read an arrow as Windows-1250";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The character U+2191 has no Windows-1250 form");
  }
}

// A moment in the last half millisecond of a day (the engine counts in 100
// microseconds) is shown in its own day by every text of it.
TEST_F(InterbaseUtf8, TheLastHalfMillisecondOfADayIsShownInItsDay) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT CAST('9999-12-31 23:59:59.9995' AS TIMESTAMP), CAST('2024-02-29 23:59:59.9999' AS TIMESTAMP),"
      " CAST('23:59:59.9996' AS TIME) FROM RDB$DATABASE");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(DateTimeToAnsiSqlDate(rows->GetTimestamp(1)), "9999-12-31 23:59:59");
  EXPECT_EQ(DateTimeToAnsiSqlDate(rows->GetTimestamp(2)), "2024-02-29 23:59:59");
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", rows->GetTime(3)), "23:59:59.999");
  EXPECT_EQ(rows->GetString(1).substr(0, 10), "9999-12-31");
  EXPECT_EQ(rows->GetString(2).substr(0, 10), "2024-02-29");
}

// An exact NUMERIC(18,2) keeps its digits through the cache: the extended
// value holds every one of them.
TEST_F(InterbaseUtf8, AnExactNumericKeepsItsDigitsThroughTheCache) {
  Ref<IZInterbase6Connection> connection = Prepare(Engine::Embedded, "UTF8", "RT");
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery(
      "SELECT CAST(92233720368547758.07 AS NUMERIC(18,2)), CAST(-12345678901234.5678 AS NUMERIC(18,4))"
      " FROM RDB$DATABASE");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetString(1), "92233720368547758.07");
  EXPECT_EQ(rows->GetBigDecimal(1), std::strtold("92233720368547758.07", nullptr));
  EXPECT_EQ(rows->GetString(2), "-12345678901234.5678");
  EXPECT_EQ(rows->GetBigDecimal(2), std::strtold("-12345678901234.5678", nullptr));
}

}  // namespace
