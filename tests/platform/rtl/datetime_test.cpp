// Day numbers, the clock, date and time texts in the Czech profile, and the
// readers of time and date texts.
#include "platform/rtl/datetime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/exceptions.h"

namespace {

// 2026-12-10 (a Thursday) 08:05:03.007
TDateTime Sample() { return EncodeDate(2026, 12, 10) + EncodeTime(8, 5, 3, 7); }

TEST(DayNumbers, EncodeAndDecodeRoundTripAcrossEras) {
  struct Case { int year, month, day; double expected; } cases[] = {
      {1899, 12, 30, 0}, {1900, 1, 1, 2}, {1899, 12, 29, -1}, {2000, 2, 29, 36585},
      {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.expected);
    int y, m, d;
    DecodeDate(c.expected, y, m, d);
    EXPECT_EQ((std::array{y, m, d}), (std::array{c.year, c.month, c.day}));
  }
}

// Every day of the calendar is the day number after the one before it and
// decodes back to itself: a slip in any month's length shows here.
TEST(DayNumbers, EveryDayFollowsTheOneBefore) {
  TDateTime expected = EncodeDate(1, 1, 1);
  for (int year = 1; year <= 9999; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int day = 1; day <= DaysInAMonth(year, month); ++day, ++expected) {
        TDateTime date = 0;
        ASSERT_TRUE(TryEncodeDate(year, month, day, date)) << year << '-' << month << '-' << day;
        ASSERT_EQ(date, expected) << year << '-' << month << '-' << day;
        int y, m, d;
        DecodeDate(date, y, m, d);
        ASSERT_EQ((std::array{y, m, d}), (std::array{year, month, day}));
      }
}

TEST(DayNumbers, ImpossibleDatesAndTimesAreRefused) {
  TDateTime v;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));  // century, not leap
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, v));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, v));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, v));
  EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
  EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
}

TEST(DayNumbers, TimeBeforeTheEpochCountsTowardZero) {
  // -1.25 is 29 December 1899 at 6:00, not 28 December at 18:00.
  int y, m, d, h, n, s, ms;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ((std::array{y, m, d, h, n}), (std::array{1899, 12, 29, 6, 0}));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
  EXPECT_EQ(TimeStampToDateTime(DateTimeToTimeStamp(-1.25)), -1.25);
  EXPECT_EQ(TimeStampToDateTime(DateTimeToTimeStamp(-0.25)), 0.25);  // day 0 has no sign
  EXPECT_EQ(StrToDateTime("29.12.1899 6:00"), -1.25);
}

TEST(DayNumbers, DayFromYearOneAgreesWithTheTimeStampsDay) {
  const TDateTime yearOne = EncodeDate(1, 1, 1);
  const struct Case { TDateTime value; bool expected; } cases[] = {
      {0, true}, {-0.0, true}, {0.5, true}, {-0.5, true}, {Sample(), true}, {kDayAfterYear9999 - 1e-9, true},
      {kDayAfterYear9999, true}, {1e9, false}, {yearOne, true}, {yearOne - 0.999, true}, {yearOne - 1, false},
      {yearOne - 1.5, false}, {-1e9, false}, {NAN, false}, {INFINITY, false}, {-INFINITY, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayFromYearOne(c.value), c.expected) << c.value;
    EXPECT_EQ(DayFromYearOne(c.value), DateTimeToTimeStamp(c.value).Date > 0) << c.value;
  }
}

TEST(DayNumbers, MillisecondsRoundSoTheLastInstantOfADayIsMidnight) {
  int y, m, d, h, n, s, ms;
  TDateTime almost = 1 - 1e-12;
  DecodeDate(almost, y, m, d);
  DecodeTime(almost, h, n, s, ms);
  EXPECT_EQ((std::array{y, m, d, h, n, s, ms}), (std::array{1899, 12, 31, 0, 0, 0, 0}));
  DecodeTime(Sample(), h, n, s, ms);
  EXPECT_EQ((std::array{h, n, s, ms}), (std::array{8, 5, 3, 7}));
}

// A moment in a day's last half millisecond that a server counts in 100
// microseconds stays in its day, up to 9999-12-31, in value and in text; a
// negative day's too.
TEST(DayNumbers, AMomentInTheLastHalfMillisecondStaysInItsDay) {
  int y, m, d, h, n, s, ms;
  for (int year : {1, 1899, 2024, 9999})
    for (int tenths : {5, 4, 1}) {
      const TDateTime day = EncodeDate(year, 12, 31);
      const TDateTime time = (86400000.0 - tenths / 10.0) / 86400000.0;
      const TDateTime moment = day < 0 ? day - time : day + time;
      SCOPED_TRACE(std::to_string(year) + " " + std::to_string(tenths));
      DecodeDate(moment, y, m, d);
      DecodeTime(moment, h, n, s, ms);
      EXPECT_EQ((std::array{y, m, d, h, n, s, ms}), (std::array{year, 12, 31, 23, 59, 59, 999}));
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", moment), std::to_string(year + 10000).substr(1) + "-12-31 23:59:59");
    }
}

// A moment measurably before a millisecond shows its millisecond cut, never
// the next second or day, from near day 0 to 9999 (where a step of the double
// is 40 microseconds); a whole millisecond shows as itself whatever the
// rounding of the sum that built it. (Near year 1 a step is 10 microseconds.)
TEST(DayNumbers, AShownTimeIsCutNeverCarriedIntoTheNextSecond) {
  const struct {
    int year, month, day;
    double msOfDay;  // may hold a fraction of a millisecond
    const char* shown;
  } cases[] = {
      {2024, 2, 3, 50399999.6, "2024-02-03 13:59:59.999"},
      {2024, 2, 3, 86399999.999, "2024-02-03 23:59:59.999"},
      {2024, 2, 3, 43200000.9, "2024-02-03 12:00:00.000"},
      {9999, 12, 31, 86399999.96, "9999-12-31 23:59:59.999"},
      {9999, 12, 31, 50399999.6, "9999-12-31 13:59:59.999"},
      {1899, 12, 29, 86399999.999, "1899-12-29 23:59:59.999"},
      {1, 1, 1, 59999.98, "0001-01-01 00:00:59.999"},
      {2024, 2, 3, 36000000, "2024-02-03 10:00:00.000"},
      {9999, 12, 31, 36000000, "9999-12-31 10:00:00.000"},
      {1, 1, 1, 36000001, "0001-01-01 10:00:00.001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const TDateTime day = EncodeDate(c.year, c.month, c.day);
    const TDateTime time = c.msOfDay / kMSecsPerDay;
    const TDateTime moment = day < 0 ? day - time : day + time;
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", moment), c.shown);
    if (static_cast<int>(c.msOfDay) == c.msOfDay) {
      // Built as the clock and the readers build a moment.
      const TDateTime sum =
          EncodeTime(static_cast<int>(c.msOfDay) / 3600000, 0, 0, 0) + std::fmod(c.msOfDay, 3600000) / kMSecsPerDay;
      const TDateTime built = day < 0 ? day - sum : day + sum;
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", built), c.shown);
    }
  }
}

TEST(DayNumbers, OutOfRangeValuesDecodeAsZeros) {
  int y, m, d;
  for (double v : {-1e6, 1e300, double(NAN), double(INFINITY)}) {
    DecodeDate(v, y, m, d);
    EXPECT_EQ((std::array{y, m, d}), (std::array{0, 0, 0})) << v;
  }
  EXPECT_NO_THROW(FormatDateTime("dddd mmmm", NAN));
}

TEST(Weekdays, SundayFirstAndMondayFirstNumbering) {
  // 2026-12-06 is a Sunday, 2026-12-07 a Monday, 1899-12-30 a Saturday.
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 6)), 1);
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2026, 12, 6)), 7);
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 7)), 2);
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2026, 12, 7)), 1);
  EXPECT_EQ(DayOfWeek(0), 7);
  EXPECT_EQ(DayOfTheWeek(-1.5), 5);  // Friday 29 December 1899
}

TEST(Clock, NowIsLocalTimeWithMilliseconds) {
  TDateTime before = Date();
  TDateTime now = Now();
  EXPECT_GE(now, before);
  EXPECT_LT(now - before, 1.0 + 1e-6);
  // Time() comes a moment later, and past midnight starts the day again.
  double later = Time() - (now - std::trunc(now));
  if (later < -0.5) later += 1;
  EXPECT_NEAR(later, 0, 1.0 / kSecsPerDay * 5);
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
}

TEST(FormatDateTime, Tokens) {
  struct Case { const char* format; const char* expected; } cases[] = {
      {"yyyymmdd", "20261210"},
      {"ddd hh:nn:ss", "čt 08:05:03"},
      {"dddd d. mmmm yy", "čtvrtek 10. prosinec 26"},
      {"d/m/yyyy mmm", "10.12.2026 pro"},
      {"h:n:s.z zzz", "8:5:3.7 007"},
      {"hhh:nnn:sss zz zzzz yyy", "08:05:03 07 007 2026"},
      {"yyyy-mm-dd hh:mm:ss", "2026-12-10 08:05:03"},  // mm after hh is minutes
      {"hh 'yyyy' \"mm\"", "08 yyyy mm"},
      {"h AM/PM a/p", "8 AM a"},
      {"c", "10.12.2026 8:05:03"},
      {"", "10.12.2026 8:05:03"},
      {"ddddd | dddddd | t | tt", "10.12.2026 | 10. prosinec 2026 | 8:05 | 8:05:03"},
      {"x 'unclosed", "x unclosed"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, Sample()), c.expected) << c.format;
}

TEST(FormatDateTime, TwelveHourClockAndMidnight) {
  TDateTime evening = EncodeDate(2026, 12, 13) + EncodeTime(20, 0, 0, 0);
  EXPECT_EQ(FormatDateTime("ddd hh am/pm", evening), "ne 08 pm");
  EXPECT_EQ(FormatDateTime("h AMPM", EncodeTime(0, 30, 0, 0)), "12 ");  // Czech has no AM word
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 1, 2)), "2.1.2026");  // no time shown at midnight
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 1, 2) + EncodeTime(0, 0, 0, 500)), "2.1.2026");
  EXPECT_EQ(DateToStr(Sample()), "10.12.2026");
  EXPECT_EQ(TimeToStr(Sample()), "8:05:03");
}

TEST(FormatDateTime, SwappedSettingsApplyUntilScopeEnds) {
  TFormatSettings english = CzechFormatSettings();
  english.DateSeparator = '/';
  english.ShortDateFormat = "M/d/yyyy";
  english.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  {
    TScopedFormatSettings scoped(english);
    EXPECT_EQ(FormatDateTime("ddd ddddd", Sample()), "Thu 12/10/2026");
    EXPECT_EQ(StrToDate("12/10/2026"), EncodeDate(2026, 12, 10));
  }
  EXPECT_EQ(FormatDateTime("ddd ddddd", Sample()), "čt 10.12.2026");
  TFormatSettings looping = CzechFormatSettings();
  looping.ShortDateFormat = "yyyy c";  // names itself: expanded one level only
  EXPECT_EQ(FormatDateTime("ddddd", Sample(), looping), "2026  ");
}

TEST(StrToTime, AcceptsHoursMinutesSecondsAndRefusesTheRest) {
  struct Case { const char* text; bool ok; int h = 0, n = 0, s = 0, ms = 0; } cases[] = {
      {"20:00:00", true, 20, 0, 0, 0}, {"8:05", true, 8, 5, 0, 0},
      {" 7 : 30 ", true, 7, 30, 0, 0}, {"8", true, 8, 0, 0, 0},
      {"23:59:59,999", true, 23, 59, 59, 999}, {"8 PM", true, 20, 0, 0, 0},
      {"12:15 am", true, 0, 15, 0, 0},
      {"now", false}, {"", false}, {"24:00", false}, {"8:60", false}, {"8:05x", false},
      {"8:", false}, {"13 PM", false}, {"99999999999:00", false}, {"8.05", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime v = -7;
    ASSERT_EQ(TryStrToTime(c.text, v), c.ok);
    if (!c.ok) {
      EXPECT_EQ(v, -7);  // untouched on failure
      continue;
    }
    EXPECT_EQ(v, EncodeTime(c.h, c.n, c.s, c.ms));
  }
  EXPECT_EQ(StrToTime("20:00:00"), 20.0 / 24);
  try {
    StrToTime("now");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'now' is not a valid time");
  }
}

TEST(StrToDate, ReadsDayMonthYearInTheSettingsOrder) {
  const auto thisYear = [] {
    int year, month, day;
    DecodeDate(Date(), year, month, day);
    return year;
  };
  const int year = thisYear();
  struct Case { const char* text; bool ok; TDateTime expected; } cases[] = {
      {"10.12.2026", true, EncodeDate(2026, 12, 10)},
      {" 1. 2. 1999 ", true, EncodeDate(1999, 2, 1)},
      {"29.2.2023", false, 0}, {"10.12.2026 8:00", false, 0}, {"10-12-2026", false, 0},
      {"dnes", false, 0}, {"10.", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime v = -7;
    ASSERT_EQ(TryStrToDate(c.text, v), c.ok);
    EXPECT_EQ(v, c.ok ? c.expected : -7);
  }
  // Without a year, this year's: the year read before or after, as it may turn between.
  TDateTime v = -7;
  ASSERT_TRUE(TryStrToDate("1.2", v));
  EXPECT_TRUE(v == EncodeDate(year, 2, 1) || v == EncodeDate(thisYear(), 2, 1)) << v;
  // Two-digit years fall within 50 years before and after this year.
  EXPECT_EQ(StrToDate("1.1." + std::to_string((year + 10) % 100)), EncodeDate(year + 10, 1, 1));
  EXPECT_EQ(StrToDate("1.1." + std::to_string((year - 60) % 100)), EncodeDate(year + 40, 1, 1));
  EXPECT_THROW(StrToDate("31.4.2026"), EConvertError);
}

TEST(StrToDateTime, DateWithOptionalTimeOrTimeAlone) {
  EXPECT_EQ(StrToDateTime("10.12.2026 8:05:03"), EncodeDate(2026, 12, 10) + EncodeTime(8, 5, 3, 0));
  EXPECT_EQ(StrToDateTime("10.12.2026"), EncodeDate(2026, 12, 10));
  EXPECT_EQ(StrToDateTime("8:05"), EncodeTime(8, 5, 0, 0));
  EXPECT_THROW(StrToDateTime("10.12.2026 8:05 later"), EConvertError);
  EXPECT_THROW(StrToDateTime("10.12.2026 x"), EConvertError);
}

}  // namespace
