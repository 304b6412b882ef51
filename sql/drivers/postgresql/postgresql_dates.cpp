// Proleptic Gregorian day numbers for any year, so that dates before year 1
// are read from the server's era form (the shared text form writes it);
// other texts go to the shared column readers, which refuse what no value
// holds.

#include "sql/drivers/postgresql/postgresql_dates.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/rtl/datetime.h"
#include "sql/core/dbc/column_text.h"

namespace {

constexpr char kEra[] = " BC";
constexpr std::size_t kEraLength = sizeof kEra - 1;
// Days from 1970-01-01 back to the system's day 0, 1899-12-30.
constexpr long long kDay0 = -25569;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar whose
// year counts 0 for 1 BC.
long long DaysFromCivil(long long year, int month, int day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

namespace {

// The text without the zone offset ("+05:30", "-08") that a value with a
// time zone ends in from position `from` on: the values of the system have
// no zone and keep the time the session's zone shows.
std::string_view WithoutZone(std::string_view text, std::size_t from) {
  for (std::size_t i = text.size(); i-- > from;)
    if (text[i] == '+' || text[i] == '-') return text.substr(0, i);
  return text;
}

// A moment before year 1 ("0044-03-15 10:00:00.5" of the era BC): false when
// it is no such text or the day number, so far from day 0, cannot keep its
// fraction to the microsecond.
bool TryParseBeforeChrist(const std::string& body, TDateTime& value) {
  int year = 0, month = 0, day = 0, consumed = 0;
  if (std::sscanf(body.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3 || year < 1) return false;
  TDateTime check = 0;
  if (!TryEncodeDate(2000, month, day, check)) return false;
  // 1 BC is the year 0 of the calendar arithmetic.
  const TDateTime date = static_cast<TDateTime>(DaysFromCivil(1 - year, month, day) - kDay0);
  const std::string rest = body.substr(static_cast<std::size_t>(consumed));
  TDateTime time = 0;
  if (!rest.empty() && (rest[0] != ' ' || !TryReadPlainSqlMoment(("1899-12-30" + rest).c_str(), time))) return false;
  value = date < 0 ? date - time : date + time;
  if (rest.empty()) return true;
  AnsiString kept;
  SqlMomentDay(value, kept);
  TDateTime keptTime = 0;
  return TryReadPlainSqlMoment(("1899-12-30 " + kept).c_str(), keptTime) && keptTime == time;
}

}  // namespace

bool TryParseServerMoment(const char* text, int length, TDateTime& value) {
  std::string_view body(text, static_cast<std::size_t>(length));
  const bool beforeChrist = body.size() > kEraLength && body.ends_with(kEra);
  if (beforeChrist) body.remove_suffix(kEraLength);
  const std::string plain(WithoutZone(body, 19));
  if (beforeChrist) return TryParseBeforeChrist(plain, value);
  return TryColumnTimestamp(plain.c_str(), plain.size(), value);
}

bool TryParseServerTime(const char* text, int length, TDateTime& value) {
  const std::string_view whole(text, static_cast<std::size_t>(length));
  const std::string plain(WithoutZone(whole, 8));
  // A time with its own offset ("10:00:00+05") keeps it whatever the
  // session's zone: without it, it is another time. Only a zero offset goes.
  if (whole.substr(plain.size()).find_first_not_of("+-0:") != std::string_view::npos) return false;
  // "24:00:00", the end of a day, is a time too: a span of one day.
  if (plain.size() < 8 || plain[2] != ':' || plain[5] != ':') return false;
  value = AnsiSqlDateToDateTime(plain);
  return value >= 0 && value <= 1;
}
