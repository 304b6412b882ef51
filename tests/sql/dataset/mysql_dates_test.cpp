// Dates, times and moments through the query component, judged by the
// client: each comes back as it is or is refused by name, never as NULL or a
// neighbouring value, and a moment set into a TIME column gives its time of
// day.
#include <gtest/gtest.h>

#include "sql/core/sysutils.h"
#include "tests/sql/dataset/mysql_fixture.h"

namespace {

class MySQLDatesTest : public MySQLDatasetTest {};

// A date that no date value holds (zero, a zero part, year 0, a day the
// calendar lacks) is refused by name when read; it is never NULL, so it is
// never posted as NULL either.
TEST_F(MySQLDatesTest, DatesNoFieldHoldsAreRefusedByName) {
  for (const char* date : {"0000-00-00", "2024-02-00", "0000-07-14", "2024-02-30"}) {
    SCOPED_TRACE(date);
    Client(std::string("DROP TABLE IF EXISTS ds_dates; SET SESSION sql_mode = 'ALLOW_INVALID_DATES';"
                       " CREATE TABLE ds_dates (id INT PRIMARY KEY, d DATE NOT NULL, o INT);"
                       " INSERT INTO ds_dates VALUES (1, '") + date + "', 0);");
    query->Close();
    Open("select id, d, o from ds_dates");
    EXPECT_EQ(ErrorOf<Exception>([&] { query->FieldNamed("d")->ValueAsDateTime(); }),
              AnsiString("The value '") + date + "' of column d is not a date that a field can hold");

    EXPECT_EQ(Client("select d, o from ds_dates"), std::string(date) + "\t0\n");
  }
}

// Moments far from day 0, where a step of the day number is tens of
// microseconds, read as the server's text and post back unchanged; a
// moment set into a TIME column gives its time of day to the millisecond.
TEST_F(MySQLDatesTest, FarMomentsAndTimesOfMomentsKeepEveryDigit) {
  Client("DROP TABLE IF EXISTS ds_moments; CREATE TABLE ds_moments (id INT PRIMARY KEY, m DATETIME(6), t TIME(3),"
         " o INT); INSERT INTO ds_moments VALUES (1, '9999-12-31 23:00:00', NULL, 0),"
         " (2, '0001-01-01 00:00:01', NULL, 0);");
  query->SetUpdateMode(umUpdateAll);
  Open("select id, m, t, o from ds_moments order by id");
  EXPECT_EQ(SqlTimestampText(query->FieldNamed("m")->ValueAsDateTime()), "9999-12-31 23:00:00");
  const TDateTime now = EncodeDate(2026, 12, 12) + EncodeTime(10, 11, 12, 345);
  for (query->First(); !query->Eof(); query->Next()) {
    query->Edit();
    query->FieldNamed("t")->SetValueAsDateTime(now);
    query->FieldNamed("o")->SetValueAsInteger(1);
    query->Post();
  }
  EXPECT_EQ(Client("select id, m, t, o from ds_moments order by id"),
            "1\t9999-12-31 23:00:00.000000\t10:11:12.345\t1\n2\t0001-01-01 00:00:01.000000\t10:11:12.345\t1\n");
}

}  // namespace
