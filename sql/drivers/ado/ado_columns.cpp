// Column descriptions and value reading of the ADO object layer (see
// ado_columns.h).

#include "sql/drivers/ado/ado_columns.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/rtl/utf8.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/ado/ado_messages.h"

namespace ado_odbc {

namespace {

constexpr std::size_t kFirstChunkBytes = 256;
constexpr SQLSMALLINT kMaxNameBytes = 512;
constexpr int kGuidTextLength = 36;  // without the braces
// The longest text of a PostgreSQL interval, as its own driver sizes one
// ("-178956970 years -8 mons -2147483648 days -2562047788:00:54.775807").
constexpr int kLongestIntervalText = 67;
constexpr double kNanosecondsPerSecond = 1e9;
constexpr double kSecondsPerDay = 86400;
constexpr std::string_view kPsqlOdbcInfinity = "9999-12-31 23:59:59";
// psqlODBC's text of a time stamp's minus infinity: a year the server holds
// no moment of, so it stands for that alone.
constexpr std::string_view kPsqlOdbcMinusInfinity = "9999-01-01 00:00:00 BC";

void RequireUtf8(std::string_view text, const AnsiString& what) {
  char32_t point = 0;
  for (std::size_t i = 0; i < text.size();)
    if (!DecodeUtf8(text, i, point))
      throw EAdoError(kAdoStateNotUtf8,
                      Format(kAdoNotUtf8, {what, IntToHex(static_cast<unsigned char>(text[i]), 2)}));
}

struct TypeShape {
  AdoValueKind kind;
  TVarType varType;
  int fixedSize;  // bytes of the OLE DB value; 0 for text and binary
};

TypeShape ShapeOf(int adoType) {
  switch (adoType) {
    case adTinyInt: return {AdoValueKind::Integer, varShortInt, 1};
    case adUnsignedTinyInt: return {AdoValueKind::Integer, varByte, 1};
    case adSmallInt: return {AdoValueKind::Integer, varSmallint, 2};
    case adUnsignedSmallInt: return {AdoValueKind::Integer, varWord, 2};
    case adInteger: return {AdoValueKind::Integer, varInteger, 4};
    case adUnsignedInt: return {AdoValueKind::Integer, varLongWord, 4};
    case adBigInt:
    case adUnsignedBigInt: return {AdoValueKind::Integer, varInt64, 8};
    case adBoolean: return {AdoValueKind::Boolean, varBoolean, 2};
    case adSingle: return {AdoValueKind::Float, varSingle, 4};
    case adDouble: return {AdoValueKind::Float, varDouble, 8};
    // The platform's variant has no decimal kind: exact numbers come as the
    // data source's text, which keeps every digit a double would lose.
    case adNumeric:
    case adDecimal: return {AdoValueKind::Text, varString, 19};
    case adDBDate: return {AdoValueKind::Date, varDate, 6};
    case adDBTime: return {AdoValueKind::Time, varDate, 6};
    case adDBTimeStamp: return {AdoValueKind::Timestamp, varDate, 16};
    case adGUID: return {AdoValueKind::Guid, varString, 16};
    case adWChar:
    case adVarWChar:
    case adLongVarWChar: return {AdoValueKind::WideText, varOleStr, 0};
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return {AdoValueKind::Binary, varArray | varByte, 0};
    default: return {AdoValueKind::Text, varString, 0};
  }
}

SQLLEN NumericAttribute(SQLHSTMT statement, SQLUSMALLINT number, SQLUSMALLINT attribute) {
  SQLLEN value = 0;
  // Drivers that do not know an attribute leave the default.
  SQLColAttribute(statement, number, attribute, nullptr, 0, nullptr, &value);
  return value;
}

Variant TextAttribute(SQLHSTMT statement, SQLUSMALLINT number, SQLUSMALLINT attribute) {
  char text[kMaxNameBytes] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLColAttribute(statement, number, attribute, text, sizeof text, &length, nullptr)) ||
      text[0] == '\0')
    return Null();
  return Variant(FromOdbc(text));
}

// Reads a text or binary value in chunks; false for SQL NULL. The bytes are
// buffer[0 .. length).
bool ReadBytes(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT cType, std::string& buffer,
               std::size_t& length) {
  if (buffer.size() < kFirstChunkBytes) buffer.resize(kFirstChunkBytes);
  const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
  length = 0;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLLEN room = static_cast<SQLLEN>(buffer.size() - length);
    const SQLRETURN ret = SQLGetData(statement, number, cType, buffer.data() + length, room, &indicator);
    if (ret == SQL_NO_DATA) return true;
    Check(ret, SQL_HANDLE_STMT, statement);
    if (indicator == SQL_NULL_DATA) return false;
    const bool truncated =
        ret == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room - SQLLEN(terminator));
    if (!truncated) {
      length += static_cast<std::size_t>(indicator);
      return true;
    }
    length += static_cast<std::size_t>(room) - terminator;
    std::size_t wanted = buffer.size() * 2;
    if (indicator != SQL_NO_TOTAL)
      wanted = std::max(wanted, length + static_cast<std::size_t>(indicator) + terminator);
    buffer.resize(wanted);
  }
}

template <class T>
bool ReadFixed(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT cType, T& value) {
  SQLLEN indicator = 0;
  Check(SQLGetData(statement, number, cType, &value, sizeof value, &indicator), SQL_HANDLE_STMT, statement);
  return indicator != SQL_NULL_DATA;
}

[[noreturn]] void RaiseBadDate() { throw EAdoError(kAdoStateDateOverflow, kAdoDateOverflow); }

TDateTime DateOf(int year, int month, int day) {
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) RaiseBadDate();
  return date;
}

TDateTime TimeOf(int hour, int minute, int second, int millisecond) {
  TDateTime time = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, time)) RaiseBadDate();
  return time;
}

// Before 1899-12-30 the time of day counts toward zero.
TDateTime Combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// A money amount's text in psqlODBC's form ("-$1,234.56") as the double it
// is; one whose cents the double does not give back, or a text of another
// form, is refused by name rather than read as a neighbouring amount.
double MoneyOf(std::string_view text, const AnsiString& what) {
  std::string plain;
  for (const char c : text)
    if (c != '$' && c != ',') plain += c;
  double number = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
  char cents[64];
  std::snprintf(cents, sizeof cents, "%.2f", number);
  if (error != std::errc() || end != plain.data() + plain.size() || plain != cents)
    throw EAdoError(kAdoStateNumberNotHeld, Format(kAdoMoneyNotHeld, {AnsiString(text), what}));
  return number;
}

[[noreturn]] void RaiseMomentNotHeld(std::string_view text, const AnsiString& what) {
  throw EAdoError(kAdoStateDateOverflow, Format(kAdoMomentNotHeld, {AnsiString(text), what}));
}

void Widen(Recordset15::Column& column, std::size_t length) {
  column.definedSize = std::max(column.definedSize, static_cast<int>(std::min<std::size_t>(length, INT32_MAX)));
}

}  // namespace

int DataTypeOfOdbc(SQLSMALLINT sqlType, bool isUnsigned) {
  switch (sqlType) {
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return adNumeric;
    case SQL_TINYINT: return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_SMALLINT: return isUnsigned ? adUnsignedSmallInt : adSmallInt;
    case SQL_INTEGER: return isUnsigned ? adUnsignedInt : adInteger;
    case SQL_BIGINT: return isUnsigned ? adUnsignedBigInt : adBigInt;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_BIT: return adBoolean;
    case SQL_TYPE_DATE:
    case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_GUID: return adGUID;
    default: return adVarChar;
  }
}

Recordset15::Column DescribeColumn(SQLHSTMT statement, SQLUSMALLINT number, bool postgresql) {
  char name[kMaxNameBytes] = {};
  SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  Check(SQLDescribeCol(statement, number, reinterpret_cast<SQLCHAR*>(name), sizeof name, &nameLength, &sqlType,
                       &size, &digits, &nullable),
        SQL_HANDLE_STMT, statement);
  Recordset15::Column column;
  column.name = FromOdbc(name);
  const bool isUnsigned = NumericAttribute(statement, number, SQL_DESC_UNSIGNED) == SQL_TRUE &&
                          (sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER ||
                           sqlType == SQL_BIGINT);
  column.type = DataTypeOfOdbc(sqlType, isUnsigned);
  const TypeShape shape = ShapeOf(column.type);
  column.kind = shape.kind;
  column.varType = shape.varType;
  column.definedSize = shape.fixedSize ? shape.fixedSize : static_cast<int>(std::min<SQLULEN>(size, INT32_MAX));
  if (column.type == adNumeric) column.precision = static_cast<int>(std::min<SQLULEN>(size, INT32_MAX));
  if (postgresql && (column.kind == AdoValueKind::Float || sqlType == SQL_VARCHAR)) {
    const Variant typeName = TextAttribute(statement, number, SQL_DESC_TYPE_NAME);
    const AnsiString name = VarIsNull(typeName) ? AnsiString() : typeName.AsString();
    if (column.kind == AdoValueKind::Float && name == "money") column.kind = AdoValueKind::Money;
    // psqlODBC names no plain interval and describes one as 32 characters
    // (one with fields as fewer): its text may be longer, and a new row's
    // field must take any interval the column holds.
    if (sqlType == SQL_VARCHAR && (name.empty() || name.rfind("interval", 0) == 0))
      column.definedSize = std::max(column.definedSize, kLongestIntervalText);
  }
  column.properties = FieldProperties(TextAttribute(statement, number, SQL_DESC_BASE_COLUMN_NAME),
                                      TextAttribute(statement, number, SQL_DESC_BASE_TABLE_NAME),
                                      NumericAttribute(statement, number, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE);
  switch (NumericAttribute(statement, number, SQL_DESC_UPDATABLE)) {
    case SQL_ATTR_WRITE: column.flags |= DBCOLUMNFLAGS_WRITE; break;
    case SQL_ATTR_READWRITE_UNKNOWN: column.flags |= DBCOLUMNFLAGS_WRITEUNKNOWN; break;
    default: break;
  }
  if (IsLongType(column.type)) column.flags |= DBCOLUMNFLAGS_ISLONG;
  return column;
}

Ref<Properties> FieldProperties(Variant baseColumnName, Variant baseTableName, bool autoIncrement) {
  auto properties = MakeRef<Properties>();
  properties->Add(MakeRef<Property>("BASECOLUMNNAME", std::move(baseColumnName)));
  properties->Add(MakeRef<Property>("BASETABLENAME", std::move(baseTableName)));
  properties->Add(MakeRef<Property>("ISAUTOINCREMENT", Variant(autoIncrement)));
  return properties;
}

bool IsLongType(int adoType) {
  return adoType == adLongVarChar || adoType == adLongVarWChar || adoType == adLongVarBinary;
}

Variant TextValue(std::string_view utf8, const AnsiString& what) {
  RequireUtf8(utf8, what);
  // Text the system's code page cannot hold stays wide, whole; only a
  // reader that asks for it in the code page meets the refusal.
  AnsiString text = FromOdbc(utf8);
  if (text.size() != utf8.size() && AnsiToUtf8(text) != utf8) return Variant(Utf8ToWide(utf8));
  return Variant(std::move(text));
}

AnsiString GuidText(AnsiString text) { return text.size() == kGuidTextLength ? "{" + text + "}" : text; }

TDateTime MomentOf(const SQL_TIMESTAMP_STRUCT& value, const AnsiString& what) {
  // The whole fraction, which may hold microseconds, in one division so
  // that the time of day stays as near as a double comes.
  TimeOf(value.hour, value.minute, value.second, 0);  // refuses an impossible time
  const double seconds = value.hour * 3600.0 + value.minute * 60 + value.second + value.fraction / kNanosecondsPerSecond;
  const TDateTime moment = Combine(DateOf(value.year, value.month, value.day), seconds / kSecondsPerDay);
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09u", value.year, value.month,
                                   value.day, value.hour, value.minute, value.second,
                                   static_cast<unsigned>(value.fraction));
  // Nanoseconds beyond the microsecond are kept by no day number either.
  if (value.fraction % 1000 != 0 || !MomentKeepsFraction(text, static_cast<std::size_t>(length) - 3, moment))
    RaiseMomentNotHeld({text, static_cast<std::size_t>(length)}, what);
  return moment;
}

namespace {

// A date or moment of the data source's text, a zone offset after its time
// dropped (the system's values keep the time the session's zone shows); a
// text that is no such value (a zero date for infinity, a BC moment, a year
// past 9999) or a fraction the day number cannot keep is refused by name.
TDateTime ServerMoment(std::string_view text, bool date, const AnsiString& what) {
  // psqlODBC gives a time stamp's infinity as this text, with no zone even
  // for a time stamp with one: no reader can tell it from the real moment.
  if (!date && text == kPsqlOdbcInfinity)
    throw EAdoError(kAdoStateDateOverflow, Format(kAdoMomentMayBeInfinity, {AnsiString(text), what}));
  if (!date && text == kPsqlOdbcMinusInfinity) RaiseMomentNotHeld("-infinity", what);
  // It writes a date it cannot read as one of month 00: infinity as
  // "0000-00-00", a day past 9999 by its first four digits ("10000-01-01" as
  // "1000-00-00"). The refusal names what the server held. A date in another
  // style, which a function may have set unseen ("03/02/2024"), comes as its
  // first number ("0003-00-00"): refused as the text it came as.
  if (date && text.size() == 10 && text.substr(4) == "-00-00") {
    if (text.starts_with("0000"))
      throw EAdoError(kAdoStateDateOverflow, Format(kAdoDateInfinity, {what, AnsiString(text)}));
    if (text[0] != '0')
      throw EAdoError(kAdoStateDateOverflow, Format(kAdoDatePastYear9999, {what, AnsiString(text)}));
  }
  std::string_view plain = text;
  if (const std::size_t zone = plain.find_first_of("+-", 19); plain.size() > 19 && zone != std::string_view::npos)
    plain = plain.substr(0, zone);
  const std::string body(plain);
  TDateTime value = 0;
  if (!(date ? TryColumnDate(body.c_str(), body.size(), value) : TryColumnTimestamp(body.c_str(), body.size(), value)))
    RaiseMomentNotHeld(text, what);
  return value;
}

[[noreturn]] void RaiseNotOfType(std::string_view text, const AnsiString& what, const char* type) {
  throw EAdoError(kAdoStateNumberNotHeld, Format(kAdoValueNotOfType, {AnsiString(text), what, AnsiString(type)}));
}

bool DoubleKeepsWhole(long long number) {
  const auto value = static_cast<double>(number);
  return value < 0x1p63 && static_cast<long long>(value) == number;
}

// A whole number as the column's variant: SQLite describes its INTEGER,
// which holds 64 bits, as a 32-bit integer, so a value wider than its
// column's description keeps every bit.
Variant WholeValue(const Recordset15::Column& column, long long value) {
  Variant narrow = Variant::OfInteger(column.varType, value);
  return narrow.AsInteger() == value ? narrow : Variant::OfInteger(varInt64, value);
}

// A number, flag, date or moment of the column's type read from the text
// the data source holds; a text that is none is refused by name.
Variant ValueOfText(std::string_view text, const Recordset15::Column& column, const AnsiString& what) {
  switch (column.kind) {
    case AdoValueKind::Integer: {
      long long value = 0;
      if (!TryColumnWholeNumber(text.data(), text.size(), value)) RaiseNotOfType(text, what, "a whole number");
      return WholeValue(column, value);
    }
    case AdoValueKind::Boolean: {
      bool flag = false;
      if (!TryColumnBoolean(text.data(), text.size(), flag)) RaiseNotOfType(text, what, "a Boolean");
      return Variant(flag);
    }
    case AdoValueKind::Float: {
      // A NUMERIC column holds whole numbers of 64 bits, which SQLite's ODBC
      // driver gives as their digits and describes as doubles: one that a
      // double does not keep is read whole.
      long long whole = 0;
      if (TryColumnWholeNumber(text.data(), text.size(), whole) && !DoubleKeepsWhole(whole))
        return Variant::OfInteger(varInt64, whole);
      // That driver gives a stored double in 15 digits, so the greatest
      // reads beyond a double's range: refused, never read as infinity.
      double value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (end != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range))
        RaiseNotOfType(text, what, "a number");
      if (error != std::errc())
        throw EAdoError(kAdoStateNumberNotHeld, Format(kAdoBeyondDouble, {AnsiString(text), what}));
      return Variant::OfFloat(column.varType, value);
    }
    default: {
      const std::string body(text);
      TDateTime value = 0;
      if (!(column.kind == AdoValueKind::Date ? TryColumnDate(body.c_str(), body.size(), value)
                                                : TryColumnTimestamp(body.c_str(), body.size(), value)))
        RaiseMomentNotHeld(text, what);
      return Variant::OfFloat(varDate, value);
    }
  }
}

bool ReadsAsText(const Recordset15::Column& column) {
  switch (column.kind) {
    case AdoValueKind::Integer: case AdoValueKind::Boolean: case AdoValueKind::Float: case AdoValueKind::Date:
    case AdoValueKind::Timestamp:
      return column.valuesAsText;
    default: return false;
  }
}

// A date or moment column's value: the server's text or ODBC's structure.
Variant ReadMoment(SQLHSTMT statement, SQLUSMALLINT number, const Recordset15::Column& column, std::string& buffer,
                   const AnsiString& what) {
  const bool date = column.kind == AdoValueKind::Date;
  if (column.momentsAsText) {
    std::size_t length = 0;
    if (!ReadBytes(statement, number, SQL_C_CHAR, buffer, length)) return Null();
    return Variant::OfFloat(varDate, ServerMoment({buffer.data(), length}, date, what));
  }
  if (date) {
    SQL_DATE_STRUCT value{};
    if (!ReadFixed(statement, number, SQL_C_TYPE_DATE, value)) return Null();
    return Variant::OfFloat(varDate, DateOf(value.year, value.month, value.day));
  }
  SQL_TIMESTAMP_STRUCT value{};
  if (!ReadFixed(statement, number, SQL_C_TYPE_TIMESTAMP, value)) return Null();
  return Variant::OfFloat(varDate, MomentOf(value, what));
}

}  // namespace

Variant ReadValue(SQLHSTMT statement, SQLUSMALLINT number, int row, Recordset15::Column& column,
                  std::string& buffer) {
  const auto what = [&] { return "column " + column.name + " in row " + IntToStr(row); };
  if (ReadsAsText(column)) {
    std::size_t length = 0;
    if (!ReadBytes(statement, number, SQL_C_CHAR, buffer, length)) return Null();
    return ValueOfText({buffer.data(), length}, column, what());
  }
  switch (column.kind) {
    case AdoValueKind::Integer: {
      SQLBIGINT value = 0;
      return ReadFixed(statement, number, SQL_C_SBIGINT, value) ? WholeValue(column, value) : Null();
    }
    case AdoValueKind::Boolean: {
      SQLCHAR value = 0;
      return ReadFixed(statement, number, SQL_C_BIT, value) ? Variant(value != 0) : Null();
    }
    case AdoValueKind::Float: {
      double value = 0;
      return ReadFixed(statement, number, SQL_C_DOUBLE, value) ? Variant::OfFloat(column.varType, value) : Null();
    }
    case AdoValueKind::Money: {
      std::size_t length = 0;
      if (!ReadBytes(statement, number, SQL_C_CHAR, buffer, length)) return Null();
      return Variant::OfFloat(column.varType, MoneyOf(std::string_view(buffer.data(), length), what()));
    }
    case AdoValueKind::Date:
    case AdoValueKind::Timestamp: return ReadMoment(statement, number, column, buffer, what());
    case AdoValueKind::Time: {
      // ODBC's time structure has no fraction of a second: the text keeps it.
      std::size_t length = 0;
      if (!ReadBytes(statement, number, SQL_C_CHAR, buffer, length)) return Null();
      TDateTime time = 0;
      if (!TryReadSqlTime(std::string_view(buffer.data(), length), time))
        throw EAdoError(kAdoStateDateOverflow,
                        Format(kAdoValueNotOfType, {AnsiString(buffer.data(), length), what(), AnsiString("a time")}));
      return Variant::OfFloat(varDate, time);
    }
    case AdoValueKind::Binary: {
      std::size_t length = 0;
      if (!ReadBytes(statement, number, SQL_C_BINARY, buffer, length)) return Null();
      Widen(column, length);
      Variant bytes = VarArrayCreate(0, static_cast<int>(length) - 1, varByte);
      if (length) std::memcpy(VarArrayLock(bytes), buffer.data(), length);
      VarArrayUnlock(bytes);
      return bytes;
    }
    case AdoValueKind::WideText: {
      std::size_t length = 0;
      if (!ReadBytes(statement, number, SQL_C_CHAR, buffer, length)) return Null();
      const std::string_view utf8(buffer.data(), length);
      RequireUtf8(utf8, what());
      WideString text = Utf8ToWide(utf8);
      Widen(column, text.size());
      return Variant(std::move(text));
    }
    case AdoValueKind::Guid:
    case AdoValueKind::Text: {
      std::size_t length = 0;
      if (!ReadBytes(statement, number, SQL_C_CHAR, buffer, length)) return Null();
      Variant value = TextValue(std::string_view(buffer.data(), length), what());
      if (VarType(value) == varOleStr) {
        Widen(column, value.AsWideString().size());
        return value;
      }
      if (column.kind == AdoValueKind::Guid) return Variant(GuidText(value.AsString()));
      Widen(column, value.AsString().size());
      return value;
    }
  }
  return Null();
}

}  // namespace ado_odbc
