// The type tables, the error check and the cursor names of the ASA driver.

#include "sql/drivers/asa/asa_utils.h"

#include "platform/rtl/format.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"

namespace {

// One row ties a client type code to its printable name and the SQL type used for it, so both
// conversions below draw on the same table.
struct TypeEntry {
  std::int16_t code;
  const char* name;
  TZSQLType sqlType;
};

// Codes are listed with their lowest bit clear, because FindType clears that bit before comparing;
// a row with an odd code would not be found. The codes are distinct types, so the order of rows
// does not affect the result.
constexpr TypeEntry kTypes[] = {
    {DT_DATE, "DT_DATE", stDate},
    {DT_TIME, "DT_TIME", stTime},
    {DT_TIMESTAMP_STRUCT, "DT_TIMESTAMP_STRUCT", stTimestamp},
    {DT_TIMESTAMP, "DT_TIMESTAMP", stTimestamp},
    {DT_VARCHAR, "DT_VARCHAR", stString},
    {DT_FIXCHAR, "DT_FIXCHAR", stString},
    {DT_LONGVARCHAR, "DT_LONGVARCHAR", stAsciiStream},
    {DT_STRING, "DT_STRING", stString},
    {DT_DOUBLE, "DT_DOUBLE", stDouble},
    {DT_FLOAT, "DT_FLOAT", stFloat},
    {DT_DECIMAL, "DT_DECIMAL", stDouble},
    {DT_INT, "DT_INT", stInteger},
    {DT_SMALLINT, "DT_SMALLINT", stShort},
    {DT_BINARY, "DT_BINARY", stBytes},
    {DT_LONGBINARY, "DT_LONGBINARY", stBinaryStream},
    {DT_VARIABLE, "DT_VARIABLE", stString},
    // A TINYINT holds 0 to 255, beyond a signed byte.
    {DT_TINYINT, "DT_TINYINT", stShort},
    {DT_BIGINT, "DT_BIGINT", stLong},
    // Each unsigned type as the next wider type that holds all its values;
    // 2^64 - 1 needs the decimal's 64 bits of mantissa.
    {DT_UNSINT, "DT_UNSINT", stLong},
    {DT_UNSSMALLINT, "DT_UNSSMALLINT", stInteger},
    {DT_UNSBIGINT, "DT_UNSBIGINT", stBigDecimal},
    {DT_BIT, "DT_BIT", stBoolean},
};

// The client marks a nullable column by setting the lowest bit of its type code, so 497 is looked
// up as 496 and both forms share a row. An unlisted code gives null, which both callers turn into
// their own answer for unknown types.
const TypeEntry* FindType(std::int16_t sqlType) {
  const std::int16_t code = static_cast<std::int16_t>(sqlType & ~1);
  for (const TypeEntry& entry : kTypes)
    if (entry.code == code) return &entry;
  return nullptr;
}

// The client's messages fit this buffer, terminator included.
constexpr int kMessageBufferSize = 1025;

}  // namespace

TZSQLType ConvertASATypeToSQLType(std::int16_t sqlType) {
  const TypeEntry* entry = FindType(sqlType);
  return entry ? entry->sqlType : stUnknown;
}

AnsiString ConvertASATypeToString(std::int16_t sqlType) {
  const TypeEntry* entry = FindType(sqlType);
  return entry ? entry->name : "Unknown";
}

// These numbers are a different set from the client's codes in kTypes and include negative ones,
// so they are matched as they are, without clearing a bit.
TZSQLType ConvertASAJDBCToSqlType(std::int16_t fieldType) {
  switch (fieldType) {
    case 1: case 12: case -8: case -9: return stString;
    case 2: case 3: case 6: case 7: case 8: return stDouble;
    case 4: return stInteger;
    case 5: return stShort;
    case 11: case 93: return stTimestamp;
    case 91: return stDate;
    case 92: return stTime;
    case 1111: case -4: case -11: return stBinaryStream;
    case -1: case -10: return stAsciiStream;
    case -7: return stBoolean;
    case -6: return stShort;
    case -5: return stLong;
    case -2: case -3: return stBytes;
    default: return stUnknown;
  }
}

void CheckASAError(IZASAPlainDriver* plainDriver, SQLCA* handle, TZLoggingCategory logCategory,
                   const AnsiString& logMessage) {
  const int code = handle->sqlcode;
  // Only negative codes are errors. Zero and positive codes, such as warnings, return quietly, and
  // a caller that cares about one must read sqlcode itself.
  if (code >= 0) return;
  char buffer[kMessageBufferSize] = {};
  const char* text = plainDriver->sqlerror_message(handle, buffer, kMessageBufferSize);
  // The text is copied out of the local buffer, and a null answer becomes an empty message. The
  // error is logged before the throw, so it is recorded even if a caller handles the exception.
  const AnsiString message = text ? text : "";
  DriverManager()->LogError(logCategory, plainDriver->GetProtocol(), logMessage, code, message);
  throw EZSQLException(code, Format(SZSQLError1, {message}));
}
