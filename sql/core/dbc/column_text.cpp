// Typed values of column texts (see column_text.h).

#include "sql/core/dbc/column_text.h"

#include <cmath>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

void RaiseIntegerOutOfRange(long long value, int bits) {
  const AnsiString type = Format(bits == 8 ? "an %d-bit integer" : "a %d-bit integer", {bits});
  throw EZSQLException(Format(SZNumberOutOfRange, {IntToStr(static_cast<std::int64_t>(value)), type}));
}

long long ColumnWholeNumber(const char* text, std::size_t length, const AnsiString& column, int bits) {
  std::size_t digits = length;
  const char* point = static_cast<const char*>(std::memchr(text, '.', length));
  if (point) {
    digits = static_cast<std::size_t>(point - text);
    for (const char* c = point + 1; c < text + length; ++c)
      if (*c != '0') digits = 0;
  }
  long long value = 0;
  const bool whole = digits > 0 && ParseColumnInteger(text, digits, value);
  const long long limit = bits >= 64 ? std::numeric_limits<long long>::max() : (1LL << (bits - 1)) - 1;
  if (!whole || value > limit || value < -limit - 1) {
    const AnsiString type = Format(bits == 8 ? "an %d-bit integer" : "a %d-bit integer", {bits});
    RaiseColumnValueNotHeld(text, length, column, type.c_str());
  }
  return value;
}

long double ColumnFloatOrZero(const char* text, std::size_t length) {
  double value = 0;
  const char* end = text + length;
  auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec == std::errc() && (ptr == end || *ptr == '\0')) return value;
  return SqlStrToFloatDef(text, 0);
}

long double ColumnFloatOrZero(const char* text) { return text ? ColumnFloatOrZero(text, std::strlen(text)) : 0; }

bool LooksLikeSqlDate(const char* text) { return std::strlen(text) >= 10 && text[4] == '-' && text[7] == '-'; }

bool LooksLikeSqlTime(const char* text) {
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i + 8 <= length; ++i)
    if (text[i + 2] == ':' && text[i + 5] == ':') return true;
  return false;
}

TDateTime ColumnDateTime(const char* text, bool sqlForm) {
  return sqlForm ? AnsiSqlDateToDateTime(text) : TimestampStrToDateTime(text);
}

namespace {

// Below this many days from day 0 a step of the double is under half a
// microsecond, so every moment of microseconds keeps its digits.
constexpr double kDaysExactToTheMicrosecond = 65536;

// Whether value gives back the moment of text ("yyyy-mm-dd hh:nn:ss.f...")
// to the microsecond: far from day 0 the double may be a few microseconds
// off, or round into the next day.
bool KeepsFraction(const char* text, std::size_t length, TDateTime value) {
  if (std::fabs(value) < kDaysExactToTheMicrosecond) return true;
  const TSqlMomentParts parts = SqlMomentParts(value);
  char expected[40];
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d.%06d", parts.year, parts.month, parts.day,
                parts.hour, parts.minute, parts.second, parts.microsecond);
  constexpr std::size_t kFractionStart = 20, kFractionDigits = 6;
  if (std::memcmp(expected, text, kFractionStart - 1) != 0) return false;
  for (std::size_t i = 0; i < kFractionDigits; ++i) {
    const char digit = kFractionStart + i < length ? text[kFractionStart + i] : '0';
    if (digit != expected[kFractionStart + i]) return false;
  }
  return true;
}

// "yyyymmdd[hhnnss]", as servers before 4.1 send a TIMESTAMP.
bool IsCompactMoment(const char* text, std::size_t length) {
  if (length != 8 && length != 14) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

bool TryColumnTimestamp(const char* text, std::size_t length, TDateTime& value, TZSqlDayMemo* memo) {
  if (TryReadPlainSqlMoment(text, length, value, memo)) return length <= 19 || KeepsFraction(text, length, value);
  if (!IsCompactMoment(text, length) || IsZeroSqlDate(std::string_view(text, length))) return false;
  value = TimestampStrToDateTime(std::string_view(text, length));
  return value != 0 || std::memcmp(text, "18991230", 8) == 0;
}

bool TryColumnDate(const char* text, std::size_t length, TDateTime& value) {
  if (!TryColumnTimestamp(text, length, value)) return false;
  value = std::trunc(value);
  return true;
}

TDateTime ColumnTime(const char* text) {
  const bool moment = LooksLikeSqlDate(text);
  // The time of a moment is its text after the date: the day number's last
  // bits are coarser than a microsecond far from day 0.
  if (moment) return std::strlen(text) > 11 ? AnsiSqlDateToDateTime(text + 11) : 0;
  return ColumnDateTime(text, LooksLikeSqlTime(text));
}

void RaiseColumnValueNotHeld(const char* text, std::size_t length, const AnsiString& column, const char* what) {
  throw EZSQLException(Format(SZColumnValueNotHeld, {AnsiString(text, length), column, AnsiString(what)}));
}
