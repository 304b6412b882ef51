// Type mapping, error checking and binary escaping of the SQLite driver.

#include "sql/drivers/sqlite/sqlite_utils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/messages.h"
#include "sql/core/plain_sql_time.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

namespace {

constexpr int kDefaultStringPrecision = 255;
constexpr int kMaxDoubleDigits = 15;

bool StartsWith(const AnsiString& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool Contains(const AnsiString& text, const char* part) { return text.find(part) != AnsiString::npos; }

TZSQLType TypeByName(const AnsiString& name) {
  if (StartsWith(name, "BOOL")) return stBoolean;
  if (name == "TINYINT") return stByte;
  if (name == "SMALLINT") return stShort;
  // The library keeps every INTEGER (a row id too) in 64 bits, as the names
  // of 8-byte integers say; INT and MEDIUMINT name the 32 bits other systems
  // give them.
  if (name == "INTEGER" || name == "BIGINT" || name == "INT8" || name == "INT64" || name == "UNSIGNED BIG INT")
    return stLong;
  if (name == "MEDIUMINT" || StartsWith(name, "INT")) return stInteger;
  if (StartsWith(name, "REAL") || StartsWith(name, "FLOAT") || name == "NUMERIC" || name == "DECIMAL" ||
      name == "NUMBER" || StartsWith(name, "DOUB"))
    return stDouble;
  if (name == "MONEY") return stBigDecimal;
  if (StartsWith(name, "CHAR") || name == "VARCHAR") return stString;
  if (name == "VARBINARY" || name == "BINARY") return stBytes;
  if (name == "DATE") return stDate;
  if (name == "TIME") return stTime;
  if (name == "TIMESTAMP" || name == "DATETIME") return stTimestamp;
  if (Contains(name, "BLOB")) return stBinaryStream;
  if (Contains(name, "CLOB") || Contains(name, "TEXT")) return stAsciiStream;
  return stString;
}

// Whether c is a blank or a control character, trimmed from messages.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// An integer of another system's unsigned spelling ("INTEGER UNSIGNED",
// "INT(10) UNSIGNED") holds twice its signed range: the next wider type.
TZSQLType WidenedForUnsigned(TZSQLType type) {
  switch (type) {
    case stByte: return stShort;
    case stShort: return stInteger;
    case stInteger: return stLong;
    default: return type;
  }
}

}  // namespace

TZSQLType ConvertSQLiteTypeToSQLType(const AnsiString& typeName, int& precision, int& decimals) {
  AnsiString name = UpperCase(typeName);
  precision = 0;
  decimals = 0;
  // The library takes any words after the type's name; of those, only
  // UNSIGNED changes what an integer column holds.
  constexpr char kUnsigned[] = " UNSIGNED";
  const bool unsignedInteger = name.size() > sizeof kUnsigned - 1 &&
                               name.compare(name.size() - (sizeof kUnsigned - 1), AnsiString::npos, kUnsigned) == 0;
  if (unsignedInteger) name.resize(name.size() - (sizeof kUnsigned - 1));
  const auto open = name.find('(');
  const auto close = name.find(')');
  if (open != AnsiString::npos && close != AnsiString::npos) {
    AnsiString arguments = close > open ? name.substr(open + 1, close - open - 1) : AnsiString();
    name.resize(open);
    const auto comma = arguments.find(',');
    if (comma != AnsiString::npos) {
      precision = StrToIntDef(arguments.substr(0, comma), 0);
      decimals = StrToIntDef(arguments.substr(comma + 1), 0);
    } else {
      precision = StrToIntDef(arguments, 0);
    }
  }

  TZSQLType result = TypeByName(name);
  if ((result == stInteger || name == "INTEGER") && precision != 0) {
    if (precision <= 2) result = stByte;
    else if (precision <= 4) result = stShort;
    else if (precision <= 9) result = stInteger;
    else result = stLong;
  }
  if (unsignedInteger) result = WidenedForUnsigned(result);
  // An exact number with more digits than a double keeps is carried as its
  // text, so that no digit is lost.
  if ((name == "NUMERIC" || name == "DECIMAL") && precision > kMaxDoubleDigits) {
    result = stString;
    precision += 2;  // sign and decimal point
  }
  if (result == stString && precision == 0) precision = kDefaultStringPrecision;
  return result;
}

void CheckSQLiteError(IZSQLitePlainDriver* plainDriver, int errorCode, char* errorMessage,
                      TZLoggingCategory logCategory, const AnsiString& logMessage) {
  AnsiString message;
  if (errorMessage) {
    AnsiString text = errorMessage;
    plainDriver->FreeMem(errorMessage);
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlankOrControl(text[first])) ++first;
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    message = text.substr(first, last - first);
  }
  if (errorCode == SQLITE_OK_CODE || errorCode == SQLITE_ROW_CODE || errorCode == SQLITE_DONE_CODE) return;
  if (message.empty()) {
    const char* text = plainDriver->ErrorString(errorCode);
    message = text ? text : "";
  }
  DriverManager()->LogError(logCategory, plainDriver->GetProtocol(), logMessage, errorCode, message);
  throw EZSQLException(errorCode, Format(SZSQLError1, {message}));
}

int FinalizeStatement(IZSQLitePlainDriver* plainDriver, Psqlite_vm vm, int stepCode, char** message) {
  char* errMsg = nullptr;
  const int code = plainDriver->Finalize(vm, errMsg);
  if (message) *message = errMsg;
  else if (errMsg) plainDriver->FreeMem(errMsg);
  return code != SQLITE_OK_CODE ? code : stepCode;
}

AnsiString EscapeSQLiteBytes(const AnsiString& value) {
  AnsiString result;
  result.reserve(value.size() + value.size() / 64);
  for (char c : value) {
    if (c == '\0') result += "%0";
    else if (c == '%') result += "%%";
    else result += c;
  }
  return result;
}

AnsiString EncodeSQLiteBlob(const AnsiString& value) { return HexText(value, "X'", "'"); }

AnsiString DecodeSQLiteString(const AnsiString& value) {
  AnsiString result;
  result.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      result += value[i];
      continue;
    }
    // "%0" is a NUL byte, "%x" the byte x; a "%" at the very end a NUL too.
    ++i;
    result += (i >= value.size() || value[i] == '0') ? '\0' : value[i];
  }
  return result;
}

bool TryReadSQLiteNumber(const char* text, std::size_t length, long double& value) {
  const char* end = text + length;
  while (text < end && *text == ' ') ++text;
  if (text < end && *text == '+') ++text;
  // An INTEGER keeps all its 64 bits: as a double 9007199254740993 would
  // round before a getter could refuse it. One past a double's range is no
  // number, as the double's reader decides; the text is read once below that.
  if (std::all_of(text + (text < end && *text == '-'), end, [](char c) { return c >= '0' && c <= '9'; })) {
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end) return false;
    double number = 0;
    return std::fabs(value) < 0x1p1023L || std::from_chars(text, end, number).ec == std::errc();
  }
  double number = 0;
  const auto [ptr, ec] = std::from_chars(text, end, number);
  if (ec != std::errc() || ptr != end) return false;
  value = number;
  return true;
}

namespace {

// The text with "T" between day and time made a blank and the seconds a
// short "hh:nn" lacks added at its end; empty when it holds a zero byte.
std::string SqlMomentForm(const char* text, std::size_t length, std::size_t timeAt) {
  if (std::memchr(text, 0, length)) return {};
  std::string form(text, length);
  if (timeAt > 0 && form.size() > timeAt && form[timeAt - 1] == 'T') form[timeAt - 1] = ' ';
  if (form.size() == timeAt + 5 && form[timeAt + 2] == ':') form += ":00";
  return form;
}

// A time as digits, colons and at most six decimals, a span's sign before
// them: a zone offset ("10:11:12+05:00") or a finer fraction is no time a
// value here keeps, and is never dropped or rounded in silence.
bool IsPlainTime(const std::string& form) {
  if (form.find_first_not_of("0123456789:.", form.starts_with('-') ? 1 : 0) != std::string::npos) return false;
  const std::size_t point = form.find('.');
  return point == std::string::npos || form.size() - point - 1 <= 6;
}

}  // namespace

bool TryReadSQLiteMoment(const char* text, std::size_t length, TDateTime& value) {
  const std::string form = SqlMomentForm(text, length, 11);
  return !form.empty() && TryReadPlainSqlMoment(form.c_str(), form.size(), value) &&
         (form.size() <= 19 || MomentKeepsFraction(form.c_str(), form.size(), value));
}

bool TryReadSQLiteTime(const char* text, std::size_t length, TDateTime& value) {
  // The form the library's time functions write, without a copy.
  if (TryReadPlainSqlTime(text, length, value)) return true;
  const std::string form = SqlMomentForm(text, length, 0);
  if (form.empty()) return false;
  if (IsPlainTime(form)) return TryReadSqlTime(form, value);
  if (!TryReadSQLiteMoment(text, length, value)) return false;
  value = SqlTimeOfDay(value);
  return true;
}
