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

TDateTime ColumnDate(const char* text, bool& isNull) { return std::trunc(ColumnTimestamp(text, isNull)); }

TDateTime ColumnTime(const char* text) {
  const TDateTime value = ColumnDateTime(text, LooksLikeSqlTime(text));
  return LooksLikeSqlDate(text) ? std::fabs(value - std::trunc(value)) : value;
}

namespace {

// A time stamp text that is no plain moment: zeros, or another form.
TDateTime OtherTimestamp(const char* text, bool& isNull) {
  isNull = IsZeroSqlDate(text);
  return isNull ? 0 : ColumnDateTime(text, LooksLikeSqlDate(text));
}

}  // namespace

TDateTime ColumnTimestamp(const char* text, bool& isNull) {
  TDateTime value;
  if (TryReadPlainSqlMoment(text, value)) {
    isNull = false;
    return value;
  }
  return OtherTimestamp(text, isNull);
}

TDateTime ColumnTimestamp(const char* text, std::size_t length, bool& isNull) {
  TDateTime value;
  if (TryReadPlainSqlMoment(text, length, value)) {
    isNull = false;
    return value;
  }
  return OtherTimestamp(text, isNull);
}
