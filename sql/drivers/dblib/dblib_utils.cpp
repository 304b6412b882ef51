// Type translations and parameter literals of the DB-Library driver.

#include "sql/drivers/dblib/dblib_utils.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/emulated_prepared_statement.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sql_types.h"
#include "sql/core/messages.h"
#include "sql/core/sysutils.h"

namespace {

// "0x" alone is the empty binary value, not NULL.
AnsiString HexLiteral(const AnsiString& bytes) { return HexText(bytes, "0x"); }

}  // namespace

namespace {

constexpr double kMillisPerDay = 86400000.0;

// A moment as its day and the milliseconds into it, the finest its text
// carries; false for a finer fraction (10:00:00.000001), which the text would
// cut. A whole millisecond is taken give or take one step of the double, what
// adding a time of day to a day leaves.
bool MillisecondMoment(TDateTime value, TDateTime& day, long long& millis) {
  day = std::trunc(value);
  const double exact = std::fabs(value - day) * kMillisPerDay;
  millis = std::llround(exact);
  const double step = std::nextafter(std::fabs(value), INFINITY) - std::fabs(value);
  const bool whole = std::fabs(exact - static_cast<double>(millis)) / kMillisPerDay <= step;
  if (millis == static_cast<long long>(kMillisPerDay)) {
    day += 1;
    millis = 0;
  }
  return whole;
}

}  // namespace

AnsiString DBLibDateText(TDateTime value) {
  TDateTime day;
  long long millis;
  MillisecondMoment(value, day, millis);
  if (day >= kDayAfterYear9999) throw EZSQLException(Format(SZDayAfterYear9999, {EraDateText(day)}));
  int year, month, dayOfMonth;
  DecodeDate(day, year, month, dayOfMonth);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, dayOfMonth);
  return text;
}

AnsiString DBLibTimeText(TDateTime value) {
  TDateTime day;
  long long millis;
  if (!MillisecondMoment(value, day, millis))
    throw EZSQLException(Format("The moment %s has a fraction finer than a millisecond, which a datetime cannot hold",
                                {SqlTimestampText(value)}));
  char text[32];  // what the four numbers could take, as far as the compiler can tell
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%03lld", millis / 3600000, millis / 60000 % 60,
                millis / 1000 % 60, millis % 1000);
  return text;
}

bool IsDBLibExactType(int dbLibType) {
  return dbLibType == kDBLibDecimal || dbLibType == kDBLibNumeric || dbLibType == kDBLibMoney ||
         dbLibType == kDBLibMoneyN || dbLibType == kDBLibMoney4;
}

// DBMONEY holds the upper 32 bits first, then the lower ones unsigned;
// DBMONEY4 is one signed 32-bit number.
AnsiString DBLibMoneyText(const unsigned char* data, int length) {
  std::int64_t units;
  if (length == 4) {
    std::int32_t small;
    std::memcpy(&small, data, sizeof small);
    units = small;
  } else {
    std::int32_t high;
    std::uint32_t low;
    std::memcpy(&high, data, sizeof high);
    std::memcpy(&low, data + sizeof high, sizeof low);
    units = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | low);
  }
  const bool negative = units < 0;
  // The magnitude of the smallest value does not fit the signed type.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000), static_cast<unsigned long long>(magnitude % 10000));
  return text;
}

namespace {

// The content of a stream parameter: a blob's bytes, or a plain value's text.
AnsiString StreamContent(const TZVariant& value) {
  if (value.VType != vtInterface) return SoftVarManager()->GetAsString(value);
  Ref<IZBlob> blob = Query<IZBlob>(value.VInterface);
  return blob && !blob->IsEmpty() ? blob->GetString() : AnsiString();
}

// A text literal of text: the statement goes to the library as a C string,
// which a zero character would end, so such a text is refused rather than
// cut or stripped.
AnsiString TextLiteral(const AnsiString& text) {
  if (text.find('\0') != AnsiString::npos)
    throw EZSQLException("The text holds a zero character, which a statement's literal cannot carry");
  return QuotedStr(text);
}

}  // namespace

TZSQLType ConvertODBCToSqlType(std::int16_t odbcType) {
  switch (odbcType) {
    case 1: case 12: case -8: case -9:
      return stString;
    case 2: case 3: case 6: case 7: case 8:
      return stDouble;
    case 4:
      return stInteger;
    case 5: case -6:
      return stShort;
    case 11: case 93:
      return stTimestamp;
    case -1: case -10:
      return stAsciiStream;
    case -3: case -4: case -11:
      return stBinaryStream;
    case -2:
      return stBytes;
    case -7:
      return stBoolean;
    default:
      return stUnknown;
  }
}

TZSQLType ConvertDBLibToSqlType(std::int16_t dbLibType) {
  switch (dbLibType) {
    case kDBLibImage: case kDBLibBinary:
      return stBinaryStream;
    case kDBLibText:
      return stAsciiStream;
    case kDBLibChar:
      return stString;
    case kDBLibInt1: case kDBLibInt2:
      return stShort;
    case kDBLibBit:
      return stBoolean;
    case kDBLibInt4:
      return stInteger;
    case kDBLibInt8:
      return stLong;
    case kDBLibDateTime4: case kDBLibDateTime:
      return stTimestamp;
    case kDBLibReal: case kDBLibMoney: case kDBLibFloat: case kDBLibMoney4:
    case kDBLibDecimal: case kDBLibNumeric:
      return stDouble;
    default:
      return stString;
  }
}

int ConvertSqlTypeToDBLibType(TZSQLType sqlType) {
  switch (sqlType) {
    case stBoolean: return kDBLibBit;
    case stByte: return kDBLibInt1;
    case stShort: return kDBLibInt2;
    case stInteger: return kDBLibInt4;
    case stLong: case stFloat: case stDouble: case stBigDecimal: return kDBLibFloat;
    case stString: return kDBLibChar;
    case stBytes: return kDBLibBinary;
    case stDate: case stTime: case stTimestamp: return kDBLibDateTime;
    case stAsciiStream: return kDBLibText;
    case stUnicodeStream: case stBinaryStream: return kDBLibImage;
    default: return -1;
  }
}

AnsiString PrepareSQLParameter(const TZVariant& value, TZSQLType sqlType) {
  if (DefaultVarManager()->IsNull(value)) return "NULL";
  const IZVariantManager& manager = *SoftVarManager();
  switch (sqlType) {
    case stBoolean:
      return manager.GetAsBoolean(value) ? "1" : "0";
    case stByte: case stShort: case stInteger: case stLong:
      return IntToStr(manager.GetAsInteger(value));
    case stFloat: case stDouble:
      return FiniteNumberLiteral(manager.GetAsFloat(value));
    // Without an exponent the server reads an exact decimal, not a float.
    case stBigDecimal:
      return DecimalLiteral(manager.GetAsFloat(value));
    // Wide texts travel in the system's code page like any other text; a
    // NULL in their place would lose the value without a word, and a
    // character the code page lacks is refused by name.
    case stString: case stUnicodeString:
      return TextLiteral(CodePageTextOf(value));
    case stBytes:
      return HexLiteral(manager.GetAsString(value));
    case stDate:
      return QuotedStr(DBLibDateText(manager.GetAsDateTime(value)));
    case stTime:
      return QuotedStr(DBLibTimeText(manager.GetAsDateTime(value)));
    case stTimestamp: {
      const TDateTime stamp = manager.GetAsDateTime(value);
      return QuotedStr(DBLibDateText(stamp) + " " + DBLibTimeText(stamp));
    }
    case stAsciiStream: case stUnicodeStream:
      return TextLiteral(StreamContent(value));
    case stBinaryStream:
      return HexLiteral(StreamContent(value));
    default:
      // A value sent as NULL would be lost without a word.
      throw EZSQLException(Format("A value of type %s has no literal", {GetSQLTypeName(sqlType)}));
  }
}
