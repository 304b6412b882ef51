// Encoding and decoding of day numbers and the local clock. Day numbers are
// split through TTimeStamp into whole milliseconds. A value a hair below a
// millisecond, the rounding of the double that holds it, decodes as that
// millisecond (10:00:00, not 09:59:59.999); a moment measurably before it (a
// server's 13:59:59.9996 or 23:59:59.999999) keeps its millisecond cut, so
// its texts never show the next second or the next day.
#include "platform/rtl/datetime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "platform/rtl/exceptions.h"

namespace {

constexpr char SDateEncodeError[] = "Invalid argument to date encode";
constexpr char STimeEncodeError[] = "Invalid argument to time encode";
constexpr int kMSecsPerHour = 3600000;
constexpr int kMSecsPerMin = 60000;
constexpr int kDaysPer400Years = 146097;
constexpr int kDaysPer100Years = 36524;
constexpr int kDaysPer4Years = 1461;
// Far beyond the last representable date (9999-12-31 is about 2.9 million),
// small enough that the milliseconds fit comfortably into 64 bits.
constexpr double kMaxDays = 1e9;
// How far below a millisecond a value may lie and still be taken for it:
// the rounding of its arithmetic near day 0, well below the microsecond
// servers count in.
constexpr double kRoundingNoiseMs = 1e-4;

}  // namespace

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  if (!(std::fabs(value) < kMaxDays)) return {0, 0};
  // The time of day of a negative value counts toward zero: split |value|
  // (the split is exact, so far from day 0 the fraction loses no bits).
  const double whole = std::fabs(value);
  const double day = std::trunc(whole);
  const double exact = (whole - day) * kMSecsPerDay;
  int64_t time = static_cast<int64_t>(std::nearbyint(exact));
  // Far from day 0 a step of the double is coarser than the noise floor
  // (40 microseconds in 9999): below most of a step is a moment of its own.
  const double step = (std::nextafter(whole, INFINITY) - whole) * kMSecsPerDay;
  if (static_cast<double>(time) - exact > std::max(kRoundingNoiseMs, 0.75 * step)) --time;
  int32_t days = static_cast<int32_t>(day);
  if (time == kMSecsPerDay) ++days, time = 0;
  return {static_cast<int32_t>(time), value < 0 ? kDateDelta - days : kDateDelta + days};
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  double days = static_cast<double>(stamp.Date) - kDateDelta;
  double time = static_cast<double>(stamp.Time) / kMSecsPerDay;
  return stamp.Date < kDateDelta ? days - time : days + time;
}

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return datetime_tables::kMonthDays[IsLeapYear(year)][month - 1];
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour >= kHoursPerDay || min < 0 || min >= 60 || sec < 0 || sec >= 60 ||
      msec < 0 || msec >= 1000)
    return false;
  time = static_cast<double>(hour * kMSecsPerHour + min * kMSecsPerMin + sec * 1000 + msec) /
         kMSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError(SDateEncodeError);
  return date;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime time;
  if (!TryEncodeTime(hour, min, sec, msec, time))
    throw EConvertError(STimeEncodeError);
  return time;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  int t = DateTimeToTimeStamp(date).Date;
  if (t <= 0) {
    year = month = day = 0;
    return;
  }
  --t;  // days since 0001-01-01
  int y = 1 + 400 * (t / kDaysPer400Years);
  t %= kDaysPer400Years;
  int centuries = std::min(t / kDaysPer100Years, 3);  // the 400th year's extra day
  y += 100 * centuries;
  t -= centuries * kDaysPer100Years;
  y += 4 * (t / kDaysPer4Years);
  t %= kDaysPer4Years;
  int years = std::min(t / 365, 3);  // the leap year's extra day
  y += years;
  t -= years * 365;
  const int* table = datetime_tables::kMonthDays[IsLeapYear(y)];
  int m = 0;
  while (t >= table[m]) t -= table[m++];
  year = y;
  month = m + 1;
  day = t + 1;
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
  int t = DateTimeToTimeStamp(time).Time;
  hour = t / kMSecsPerHour;
  min = t / kMSecsPerMin % 60;
  sec = t / 1000 % 60;
  msec = t % 1000;
}

TDateTime Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  int sec = std::min(local.tm_sec, 59);  // a leap second stays in its minute
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, sec, static_cast<int>(now.tv_nsec / 1000000));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  TDateTime now = Now();
  return now - std::trunc(now);
}

int DayOfWeek(TDateTime date) {
  int days = DateTimeToTimeStamp(date).Date;
  return (days % 7 + 7) % 7 + 1;
}

int DayOfTheWeek(TDateTime date) {
  int days = DateTimeToTimeStamp(date).Date;
  return ((days - 1) % 7 + 7) % 7 + 1;
}
