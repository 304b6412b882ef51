// Typed values of column texts (see column_text.h).

#include "sql/core/dbc/column_text.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_types.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

AnsiString IntegerTypeText(int bits) { return Format(bits == 8 ? "an %d-bit integer" : "a %d-bit integer", {bits}); }

void RaiseIntegerOutOfRange(long long value, int bits) {
  throw EZSQLException(Format(SZNumberOutOfRange, {IntToStr(static_cast<std::int64_t>(value)), IntegerTypeText(bits)}));
}

bool TryColumnWholeNumber(const char* text, std::size_t length, long long& value) {
  std::size_t digits = length;
  if (const char* point = static_cast<const char*>(std::memchr(text, '.', length))) {
    digits = static_cast<std::size_t>(point - text);
    for (const char* c = point + 1; c < text + length; ++c)
      if (*c != '0') return false;
  }
  return digits > 0 && ParseColumnInteger(text, digits, value);
}

long long ColumnWholeNumber(const char* text, std::size_t length, const AnsiString& column, int bits) {
  long long value = 0;
  const long long limit = GreatestWhole(bits);
  if (!TryColumnWholeNumber(text, length, value) || value > limit || value < -limit - 1)
    RaiseColumnValueNotHeld(text, length, column, IntegerTypeText(bits).c_str());
  return value;
}

bool TryColumnFlag(const char* text, std::size_t length, bool& value) {
  const AnsiString upper = UpperCase(AnsiString(text, length));
  if (upper == "Y" || upper == "YES" || upper == "T" || upper == "TRUE") return value = true;
  if (upper == "N" || upper == "NO" || upper == "F" || upper == "FALSE") return !(value = false);
  long long number = 0;
  if (!TryColumnWholeNumber(text, length, number)) return false;
  value = number != 0;
  return true;
}

bool TryColumnBoolean(const char* text, std::size_t length, bool& value) {
  long long number = 0;
  return TryColumnFlag(text, length, value) &&
         (!TryColumnWholeNumber(text, length, number) || number == 0 || number == 1);
}

long double ColumnTextNumber(const AnsiString& text, const AnsiString& column) {
  long double value = 0;
  if (TrySqlStrToFloat(text, value)) return value;
  // A number past a double's range is a number all the same: a getter that
  // cannot hold it refuses it by its own name.
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
    RaiseColumnValueNotHeld(text.data(), text.size(), column, "a number");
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

}  // namespace

bool MomentKeepsFraction(const char* text, std::size_t length, TDateTime value) {
  constexpr std::size_t kFractionStart = 20, kFractionDigits = 6;
  // A digit past the microseconds ("10:11:12.1234567") would be rounded away.
  if (length > kFractionStart && text[kFractionStart - 1] == '.')
    for (std::size_t i = kFractionStart + kFractionDigits; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
      if (text[i] != '0') return false;
  if (std::fabs(value) < kDaysExactToTheMicrosecond) return true;
  const TSqlMomentParts parts = SqlMomentParts(value);
  char expected[40];
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d.%06d", parts.year, parts.month, parts.day,
                parts.hour, parts.minute, parts.second, parts.microsecond);
  if (std::memcmp(expected, text, kFractionStart - 1) != 0) return false;
  for (std::size_t i = 0; i < kFractionDigits; ++i) {
    const char digit = kFractionStart + i < length ? text[kFractionStart + i] : '0';
    if (digit != expected[kFractionStart + i]) return false;
  }
  return true;
}

namespace {

// "yyyymmdd[hhnnss]", as servers before 4.1 send a TIMESTAMP.
bool IsCompactMoment(const char* text, std::size_t length) {
  if (length != 8 && length != 14) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

bool TryColumnTimestamp(const char* text, std::size_t length, TDateTime& value, TZSqlDayMemo* memo) {
  if (TryReadPlainSqlMoment(text, length, value, memo)) return length <= 19 || MomentKeepsFraction(text, length, value);
  if (!IsCompactMoment(text, length) || IsZeroSqlDate(std::string_view(text, length))) return false;
  value = TimestampStrToDateTime(std::string_view(text, length));
  return value != 0 || std::memcmp(text, "18991230", 8) == 0;
}

bool TryColumnDate(const char* text, std::size_t length, TDateTime& value) {
  if (!TryColumnTimestamp(text, length, value)) return false;
  value = std::trunc(value);
  return true;
}

bool TryColumnDateTime(const AnsiString& text, bool spanAsMoment, TDateTime& value) {
  if (TryColumnTimestamp(text.data(), text.size(), value)) return true;
  if (!TryReadSqlTime(text, value)) return false;
  if (spanAsMoment) value = SqlSpanMoment(value);
  return true;
}

TDateTime ColumnTime(const char* text) {
  const bool moment = LooksLikeSqlDate(text);
  // The time of a moment is its text after the date: the day number's last
  // bits are coarser than a microsecond far from day 0.
  if (moment) return std::strlen(text) > 11 ? AnsiSqlDateToDateTime(text + 11) : 0;
  return ColumnDateTime(text, LooksLikeSqlTime(text));
}

namespace {

template <typename Number>
Number ColumnExactNumber(const char* text, std::size_t length, const AnsiString& column, const char* what) {
  Number number = 0;
  const auto [end, error] = std::from_chars(text, text + length, number);
  char back[64];
  const auto written = std::to_chars(back, back + sizeof back, number);
  int order = 1;
  if (error != std::errc() || end != text + length || written.ec != std::errc() ||
      !TryCompareDecimalTexts({text, length}, {back, static_cast<std::size_t>(written.ptr - back)}, order) ||
      order != 0)
    RaiseColumnValueNotHeld(text, length, column, what);
  return number;
}

}  // namespace

long double ColumnExactExtended(const char* text, std::size_t length, const AnsiString& column) {
  return ColumnExactNumber<long double>(text, length, column, "an extended number");
}

namespace {

// NaN or an infinity in any case ("NaN", "NAN", "-Infinity"), as a data
// source spells a decimal's own values; false for a finite number's text.
template <typename Number>
bool TryNonFiniteText(const char* text, std::size_t length, Number& number) {
  const auto [end, error] = std::from_chars(text, text + length, number);
  return error == std::errc() && end == text + length && !std::isfinite(number);
}

}  // namespace

// A double and a single hold NaN and the infinities; an extended number
// read as a decimal does not.
double ColumnExactDouble(const char* text, std::size_t length, const AnsiString& column) {
  if (double number = 0; TryNonFiniteText(text, length, number)) return number;
  return ColumnExactNumber<double>(text, length, column, "a double");
}

float ColumnExactFloat(const char* text, std::size_t length, const AnsiString& column) {
  if (float number = 0; TryNonFiniteText(text, length, number)) return number;
  return ColumnExactNumber<float>(text, length, column, "a float");
}

void RaiseColumnValueNotHeld(const char* text, std::size_t length, const AnsiString& column, const char* what) {
  throw EZSQLException(Format(SZColumnValueNotHeld, {AnsiString(text, length), column, AnsiString(what)}));
}

AnsiString ColumnMomentText(TDateTime value, TZSQLType type) {
  if (type == stTime) return SqlTimeText(value);
  AnsiString time;
  AnsiString text = EraDateText(SqlMomentDay(value, time));
  if (type == stDate) return text;
  // The era closes a moment's text: "0044-03-15 12:00:00 BC".
  const std::size_t era = text.find(' ');
  return era == AnsiString::npos ? text + " " + time : text.insert(era, " " + time);
}

namespace {

// Whether number, written with as many significant digits as text has,
// is text: a single's least subnormal shown as "1.4013E-45" holds that
// value, where its shortest text "1E-45" is another. Past the digits every
// T gives back (six of a single) only T's shortest text is the value's:
// 0.30000001 is no single, whose nearest, 0.3, is another number.
template <typename T>
bool ShowsText(T number, const AnsiString& text) {
  if (!std::isfinite(number) || number == 0) return false;
  int digits = 0;
  bool leading = true;
  for (char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c < '0' || c > '9' || (c == '0' && leading)) continue;
    leading = false;
    ++digits;
  }
  char shown[64];
  const auto written = digits <= std::numeric_limits<T>::digits10
                           ? std::to_chars(shown, shown + sizeof shown, number, std::chars_format::general, digits)
                           : std::to_chars(shown, shown + sizeof shown, number);
  int order = 1;
  return digits > 0 && written.ec == std::errc() &&
         TryCompareDecimalTexts({text.data(), text.size()}, {shown, static_cast<std::size_t>(written.ptr - shown)},
                                order) &&
         order == 0;
}

// value as T when T holds it: the same number, or the T whose shortest text
// is the value's (a double's 0.1 is the single 0.1). A whole number of 64
// bits is judged to its last bit (2^53 + 1 is no double); any other as the
// double nearest it, as an extended number read from text may carry digits
// past its source's. A value T would round to a neighbour, an infinity or 0 is
// refused by its text.
template <typename T>
T HeldNumber(long double value, const AnsiString& column, const char* what) {
  const auto asDouble = static_cast<double>(value);
  const bool whole = std::trunc(value) == value && std::fabs(value) < 0x1p64L;
  const long double judged = whole || asDouble == 0 || !std::isfinite(asDouble) ? value : asDouble;
  const T narrowed = static_cast<T>(judged);
  if (!std::isfinite(value) || narrowed == judged) return narrowed;
  const AnsiString text = FloatToSqlStr(judged);
  if (ShowsText(narrowed, text)) return narrowed;
  return ColumnExactNumber<T>(text.data(), text.size(), column, what);
}

}  // namespace

float ColumnFloat(long double value, const AnsiString& column) { return HeldNumber<float>(value, column, "a float"); }

double ColumnDouble(long double value, const AnsiString& column) {
  return HeldNumber<double>(value, column, "a double");
}
