// PostgreSQL types, by name and by OID, mapped onto the column types of the
// SQL library, and the description of a result's columns built from them.
#pragma once

#include "sql/core/dbc/column_info.h"
#include "sql/drivers/postgresql/postgresql_connection.h"

// Built-in type OIDs of the server's catalogue that the driver treats apart.
enum : Oid {
  kBoolOid = 16,
  kByteaOid = 17,
  kNameOid = 19,
  kInt8Oid = 20,
  kRegprocOid = 24,
  kOidOid = 26,
  kIntervalOid = 1186,
  kMoneyOid = 790,
  kNumericOid = 1700,
  kVarcharOid = 1043,
  kJsonOid = 114,
  kJsonbOid = 3802,
  kUuidOid = 2950,
};

// The name in any case; "oid" and "bytea" depend on the connection's
// "oidasblob". Array names ("_...") are text streams; others stUnknown.
TZSQLType SQLTypeFromTypeName(IZPostgreSQLConnection* connection, const AnsiString& typeName);
// The built-in types; money is stFloat here (stDouble by name), and user
// types, domains and others are stUnknown.
TZSQLType SQLTypeFromTypeOid(IZPostgreSQLConnection* connection, Oid typeOid);

// Sets the column's type and, where the type fixes one, its precision and
// currency flag; a type without a mapping becomes a read-only string of 255.
void DefineColumnType(IZPostgreSQLConnection* connection, TZColumnInfo& columnInfo, Oid typeOid);

// The digits given to a numeric without a precision; a cached result
// widens the column to its longest value.
inline constexpr int kUnconstrainedNumericDigits = 64;

// Digits of a numeric whose type modifier is typeModifier ((p << 16 | s) + 4),
// when one with more than a double keeps, or of one without a precision:
// such a numeric is carried as its text, so that no digit is lost. 0
// otherwise.
int NumericTextDigits(int typeModifier);
// Decimal places of a numeric whose type modifier is typeModifier (below 0
// for one that rounds to tens or more); -1 for one without a precision.
int NumericScale(int typeModifier);

// Appends a description of each column of result: label, type, precision
// from the type modifier or size where the type fixes none, nullable.
void DescribeColumns(IZPostgreSQLConnection* connection, IZPostgreSQLPlainDriver* plainDriver,
                     const PGresult* result, TZColumnInfoList& columns);
