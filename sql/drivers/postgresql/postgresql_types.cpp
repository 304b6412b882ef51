// The two type mappings and the column description of results.

#include "sql/drivers/postgresql/postgresql_types.h"

#include <algorithm>

#include "platform/rtl/text.h"

namespace {


// An oid is unsigned: its 32 bits need a 64-bit field.
TZSQLType OidType(IZPostgreSQLConnection* connection) {
  return connection->IsOidAsBlob() ? stBinaryStream : stLong;
}

TZSQLType ByteaType(IZPostgreSQLConnection* connection) {
  return connection->IsOidAsBlob() ? stBytes : stBinaryStream;
}

}  // namespace

TZSQLType SQLTypeFromTypeName(IZPostgreSQLConnection* connection, const AnsiString& typeName) {
  static const struct {
    const char* name;
    TZSQLType type;
  } kNames[] = {
      {"interval", stString},  {"char", stString},         {"varchar", stString},       {"bit", stString},
      {"varbit", stString},    {"name", stString},         {"cidr", stString},          {"inet", stString},
      {"macaddr", stString},   {"regproc", stString},      {"bpchar", stString},        {"text", stAsciiStream},
      {"int2vector", stAsciiStream}, {"oidvector", stAsciiStream}, {"_aclitem", stAsciiStream},
      {"int2", stShort},       {"int4", stInteger},        {"int8", stLong},            {"float4", stFloat},
      {"float8", stDouble},    {"decimal", stDouble},      {"numeric", stDouble},       {"money", stDouble},
      {"bool", stBoolean},     {"date", stDate},           {"time", stTime},            {"datetime", stTimestamp},
      {"timestamp", stTimestamp}, {"timestamptz", stTimestamp}, {"abstime", stTimestamp},
      {"uuid", stString},      {"json", stAsciiStream},    {"jsonb", stAsciiStream},
  };
  const AnsiString name = LowerCase(typeName);
  if (name == "oid") return OidType(connection);
  if (name == "bytea") return ByteaType(connection);
  for (const auto& entry : kNames)
    if (name == entry.name) return entry.type;
  return !name.empty() && name[0] == '_' ? stAsciiStream : stUnknown;
}

TZSQLType SQLTypeFromTypeOid(IZPostgreSQLConnection* connection, Oid typeOid) {
  switch (typeOid) {
    case kBoolOid: return stBoolean;
    case kByteaOid: return ByteaType(connection);
    case 18: case kNameOid: case kRegprocOid: case 1042: case 1043: case kIntervalOid: case 1560: case 1562:
      return stString;
    case 20: return stLong;
    case 21: return stShort;
    case 23: return stInteger;
    case 22: case 30: case 25: case 651: return stAsciiStream;
    case kOidOid: return OidType(connection);
    case 700: return stFloat;
    case 701: case 1700: return stDouble;
    case 702: case 1114: case 1184: return stTimestamp;
    case kMoneyOid: return stDouble;
    case kUuidOid: return stString;
    case kJsonOid: case kJsonbOid: return stAsciiStream;
    case 1082: return stDate;
    case 1083: return stTime;
    default:
      return typeOid >= 1000 && typeOid <= 1028 ? stAsciiStream : stUnknown;
  }
}

void DefineColumnType(IZPostgreSQLConnection* connection, TZColumnInfo& columnInfo, Oid typeOid) {
  if (typeOid == kByteaOid && connection->IsOidAsBlob()) columnInfo.Precision = 256;
  if (typeOid == kNameOid) columnInfo.Precision = 32;
  // The longest interval text: "-178956969 years -11 mons -2147483648 days
  // -2562047788:00:54.775808".
  if (typeOid == kIntervalOid) columnInfo.Precision = 67;
  if (typeOid == kRegprocOid) columnInfo.Precision = 10;
  if (typeOid == kUuidOid) columnInfo.Precision = 36;
  if (typeOid == kMoneyOid) columnInfo.Currency = true;
  columnInfo.ColumnType = SQLTypeFromTypeOid(connection, typeOid);
  if (columnInfo.ColumnType == stUnknown) {
    columnInfo.ColumnType = stString;
    columnInfo.Precision = 255;
    columnInfo.ReadOnly = true;
  }
}

namespace {

// The most bytes a character of the session's encoding takes.
int MaxBytesPerCharacter(TZPgCharsetCode code) {
  switch (code) {
    case csEUC_JP: case csEUC_CN: case csEUC_KR: case csEUC_TW: case csJOHAB: case csUTF8: case csMULE_INTERNAL:
    case csSJIS: case csBIG5: case csGBK: case csUHC: case csGB18030: case csUNICODE: return 4;
    default: return 1;
  }
}

}  // namespace

int NumericTextDigits(int typeModifier) {
  constexpr int kMaxDoubleDigits = 15;
  // Without a precision (every SUM of integers) a numeric has as many
  // digits as its value needs: its text is the only exact form.
  if (typeModifier < 4) return kUnconstrainedNumericDigits;
  const int digits = (typeModifier - 4) >> 16;
  return digits > kMaxDoubleDigits ? digits : 0;
}

int NumericScale(int typeModifier) {
  if (typeModifier < 4) return -1;
  // The scale's low 11 bits, signed: a server of version 15 or later takes
  // scales from -1000 to 1000 ("numeric(5,-2)" keeps hundreds).
  const int bits = (typeModifier - 4) & 0x7FF;
  return bits >= 0x400 ? bits - 0x800 : bits;
}

void DescribeColumns(IZPostgreSQLConnection* connection, IZPostgreSQLPlainDriver* plainDriver,
                     const PGresult* result, TZColumnInfoList& columns) {
  const int count = plainDriver->PQnfields(result);
  for (int i = 0; i < count; ++i) {
    TZColumnInfo& column = columns.Add();
    column.ColumnLabel = plainDriver->PQfname(result, i);
    column.Nullable = ntNullable;
    column.ReadOnly = false;
    const Oid type = plainDriver->PQftype(result, i);
    DefineColumnType(connection, column, type);
    // A numeric of more digits than a double keeps is handed out as its
    // text, which sorts, compares and converts as the number it is.
    if (int digits = type == kNumericOid ? NumericTextDigits(plainDriver->PQfmod(result, i)) : 0) {
      column.ColumnType = stString;
      column.Precision = digits + 2;  // sign and decimal point
      column.DecimalText = true;
    }
    // A varchar without a length is text of any length, like a text column:
    // no field size may refuse a longer value than the rows show.
    if (type == kVarcharOid && plainDriver->PQfmod(result, i) < 0) column.ColumnType = stAsciiStream;
    // A varchar(n) carries n + 4 as its type modifier: n characters, which a
    // multibyte session's field holds as up to four bytes each.
    if (column.Precision == 0) {
      const int characters = plainDriver->PQfmod(result, i) - 4;
      const bool text = column.ColumnType == stString || column.ColumnType == stUnicodeString;
      column.Precision = std::max({text && characters > 0 ? characters * MaxBytesPerCharacter(connection->GetCharactersetCode())
                                                         : characters,
                                   plainDriver->PQfsize(result, i), 0});
    }
    if (column.ColumnType == stString || column.ColumnType == stUnicodeString) {
      if (column.Precision == 0 || column.ColumnLabel == "expr") column.Precision = 255;
    }
  }
}
