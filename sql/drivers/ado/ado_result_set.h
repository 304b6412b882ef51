// The ADO driver's result set over an open ADO recordset, which holds every
// row on the client: columns described from the fields and their OLE DB
// flags, moves on the recordset's own cursor, values read as variants. Also
// the resolver of updatable ADO results, which fills a generated identity
// after an insert.
#pragma once

#include <vector>

#include "sql/core/dbc/abstract_result_set.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/drivers/ado/ado_objects.h"

class TZRowAccessor;
class TZRowRefusals;

class TZAdoResultSet : public TZAbstractResultSet {
public:
  // Opens at once; a missing or closed recordset raises "Cannot retrieve
  // Resultset data".
  TZAdoResultSet(const Ref<IZStatement>& statement, Ref<Recordset15> recordset, const AnsiString& sql);

  void Open() override;
  void Close() override;
  // The first Next after Open stays on the record the recordset stands on.
  bool Next() override;
  // Rows count from 1; a negative row counts back from the last (-1 the
  // last); 0 is before the first row.
  bool MoveAbsolute(int row) override;
  // -1 off the records.
  int GetRow() override;

  // A bad index raises the recordset's error in every getter.
  bool IsNull(int columnIndex) override;
  const char* GetPChar(int columnIndex) override;
  // Trailing blanks of a fixed-width text (its padding) are removed; any
  // other text reads whole, bytes as they are.
  AnsiString GetString(int columnIndex) override;
  WideString GetUnicodeString(int columnIndex) override;
  // A value the getter cannot hold is refused by name, never read as false or
  // 0: a text is a flag only as a flag's word, 0 or 1, and an exact number of
  // more digits than a double keeps is a double only where one shows it.
  bool GetBoolean(int columnIndex) override;
  std::int8_t GetByte(int columnIndex) override;
  std::int16_t GetShort(int columnIndex) override;
  int GetInt(int columnIndex) override;
  std::int64_t GetLong(int columnIndex) override;
  float GetFloat(int columnIndex) override;
  double GetDouble(int columnIndex) override;
  long double GetBigDecimal(int columnIndex) override;
  // A type the getter cannot read (a time as a date, a number as a moment)
  // is refused as the cached rows refuse it; a date is the moment's day.
  TDateTime GetDate(int columnIndex) override;
  TDateTime GetTime(int columnIndex) override;
  TDateTime GetTimestamp(int columnIndex) override;
  TByteDynArray GetBytes(int columnIndex) override;
  // A text or byte-array value as a blob; an empty blob for NULL.
  Ref<IZBlob> GetBlob(int columnIndex) override;

  // Copies the current row into a cache's fresh row. A value refused by
  // name is refused in its row only, again each time it is read: the other
  // values and rows read.
  void StoreRow(TZRowAccessor& dest, const TZColumnInfoList& columns, TZRowRefusals& refusals);

private:
  // The value of the current record, setting LastWasNull; null for Empty.
  Variant Value(int columnIndex);
  // The moment of the column's value; when time, a time text's span or a
  // moment's time of day.
  TDateTime MomentOf(int columnIndex, bool time);
  // The value as a number, through a long double (0 for NULL); a text that is
  // no number is refused by name.
  long double Number(int columnIndex);
  // Whether the value is the text of an exact number of more digits than a
  // double keeps; then text holds it.
  bool DecimalText(int columnIndex, AnsiString& text);
  // The value converted by read; one it cannot convert is refused by name
  // as not `what`, never read as 0.
  template <class T, class Read>
  T Converted(int columnIndex, const char* what, Read read);
  // text without its trailing blanks when the column is fixed-width.
  template <class Text>
  Text Unpadded(int columnIndex, Text text) const;

  Ref<Recordset15> recordset_;
  Ref<Fields> fields_;
  std::vector<bool> padded_;  // per column: fixed-width text, blank-padded
  bool firstFetch_ = false;
};

class TZAdoCachedResolver : public TZGenericCachedResolver {
public:
  TZAdoCachedResolver(Ref<Connection15> adoConnection, const Ref<IZResultSetMetadata>& metadata,
                      const Ref<IZStatement>& statement);

  // After an insert that left the identity column empty, reads the value the
  // data source gave it with "SELECT @@IDENTITY".
  void PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType, TZRowAccessor* oldRowAccessor,
                   TZRowAccessor* newRowAccessor) override;

protected:
  // A posted UPDATE or DELETE runs in a transaction of its own, or under a
  // savepoint of the transaction the connection has open, and is undone
  // unless it reached exactly one row.
  TZRowGuard SingleRowGuard() override;
  bool OpenRowGuard() override;
  void CloseRowGuard(bool keep) override;
  // SQLite keeps a moment as the text it was given: a row is found by that
  // text and the parameter's compared without a fraction's trailing zeros.
  AnsiString EqualsParameter(int column, const AnsiString& quotedName, TZSQLType type) override;
  // SQLite's ODBC driver hands a computed double over with 15 digits and
  // an integer with 32 bits: a number default is asked for as its text.
  AnsiString FormCalculateStatement(const TZResolverParameters& columns) override;
  // A parameter carries a value, never a default's literal: a default the
  // row cannot hold would be posted as NULL.
  bool RefusesDefaultNotHeld() override { return true; }

private:
  // The column of metadata that alone makes its table's primary key and
  // holds integers; 0 when there is none.
  int SoleIntegerKeyColumn(IZResultSetMetadata& metadata);

  Ref<Connection15> adoConnection_;
  // The guard is a transaction of the data source's own (not a savepoint).
  bool ownTransaction_ = false;
  Ref<_Command> identityCommand_;
  int autoColumnIndex_;
};
