// How the ADO object layer describes an ODBC result column as a field (its
// DataTypeEnum code, defined size and properties) and reads one value of it
// into a Variant.
#pragma once

#include <string>
#include <string_view>

#include "sql/drivers/ado/ado_objects.h"
#include "sql/drivers/ado/ado_odbc.h"

// How a column's values are fetched and held.
// Money is PostgreSQL's, which psqlODBC describes as a double: it is read as
// its text, so that an amount whose cents a double cannot keep is refused.
enum class AdoValueKind { Integer, Boolean, Float, Money, Date, Time, Timestamp, Text, WideText, Binary, Guid };

struct Recordset15::Column {
  AnsiString name;
  int type = adVarChar;
  // Never below the longest value held, in characters for text and bytes
  // for binary values.
  int definedSize = 0;
  // Of an exact number: its digits, as the driver describes the column.
  int precision = 0;
  AdoValueKind kind = AdoValueKind::Text;
  TVarType varType = varString;  // of integer and float values
  unsigned flags = 0;              // DBCOLUMNFLAGS_*
  Ref<::Properties> properties;
  // Dates and moments read as text (PostgreSQL): its ODBC driver's
  // structures give a date's infinity as today and a BC moment as AD, where
  // its text shows them as no date or with their era.
  bool momentsAsText = false;
  // Numbers, flags, dates and moments read from their text (SQLite): a
  // column holds a value of any storage class, and its ODBC driver reads a
  // text that is no value of the column's type as NULL or by its leading
  // digits ('12abc' as 12, 2.5 as 2).
  bool valuesAsText = false;
};

namespace ado_odbc {

// The DataTypeEnum code of an ODBC SQL type; text for types ADO lacks.
int DataTypeOfOdbc(SQLSMALLINT sqlType, bool isUnsigned);

// A PostgreSQL source's money column reads as AdoValueKind::Money, and an
// interval's defined size takes its longest text.
Recordset15::Column DescribeColumn(SQLHSTMT statement, SQLUSMALLINT number, bool postgresql);
// The properties of a field: BASECOLUMNNAME, BASETABLENAME and ISAUTOINCREMENT.
Ref<Properties> FieldProperties(Variant baseColumnName, Variant baseTableName, bool autoIncrement);
// Whether values of the type are long (DBCOLUMNFLAGS_ISLONG).
bool IsLongType(int adoType);

// A UTF-8 text from the data source: in the code page when it holds every
// character, wide otherwise. A text that is no UTF-8 is refused, naming
// what holds it ("column v in row 3", "parameter p"): any character put
// in for its bytes would be a value never stored.
Variant TextValue(std::string_view utf8, const AnsiString& what);
// A GUID's text in braces, as the platform writes one; any other text (a
// data source's own form) as it is.
AnsiString GuidText(AnsiString text);
// A moment ODBC gives as a structure, to its microsecond; the
// documented error for an impossible one, and a refusal naming what holds
// it ("column v in row 3", "parameter p") for one the day number cannot
// keep ("9999-12-31 23:59:59.999999" would be the next day).
TDateTime MomentOf(const SQL_TIMESTAMP_STRUCT& value, const AnsiString& what);

// The value of column number in the current row, row (from 1; Null for SQL
// NULL); text and binary values widen the column's defined size when longer.
// buffer is scratch space kept between calls.
Variant ReadValue(SQLHSTMT statement, SQLUSMALLINT number, int row, Recordset15::Column& column,
                  std::string& buffer);

}  // namespace ado_odbc
