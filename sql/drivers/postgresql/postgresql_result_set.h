// The native PostgreSQL result set: the complete libpq result of a query,
// kept in client memory and read with PQgetvalue; every value is converted
// from its text on each read. Scrolling sends nothing to the server.
#pragma once

#include <vector>

#include "sql/core/dbc/abstract_result_set.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/drivers/postgresql/postgresql_connection.h"

class TZRowAccessor;
class TZRowRefusals;

class TZPostgreSQLResultSet : public TZAbstractResultSet {
public:
  // Takes over result (cleared on Close, or at once when opening fails)
  // and opens.
  TZPostgreSQLResultSet(Ref<IZPostgreSQLPlainDriver> plainDriver, const Ref<IZStatement>& statement,
                        const AnsiString& sql, TZPostgreSQLResultHandle result);

  void Open() override;
  void Close() override;
  // A negative row counts back from the end. A forward-only result moves
  // forward only.
  bool MoveAbsolute(int row) override;

  bool IsNull(int columnIndex) override;
  const char* GetPChar(int columnIndex) override;
  // Exactly the value's bytes; a character(n) value without the blanks it
  // is padded with.
  AnsiString GetString(int columnIndex) override;
  // The text widened from the session's UTF-8, or else from the system's
  // code page.
  WideString GetUnicodeString(int columnIndex) override;
  bool GetBoolean(int columnIndex) override;
  std::int8_t GetByte(int columnIndex) override;
  std::int16_t GetShort(int columnIndex) override;
  int GetInt(int columnIndex) override;
  std::int64_t GetLong(int columnIndex) override;
  float GetFloat(int columnIndex) override;
  double GetDouble(int columnIndex) override;
  long double GetBigDecimal(int columnIndex) override;
  // The bytes of a bytea text.
  TByteDynArray GetBytes(int columnIndex) override;
  TDateTime GetDate(int columnIndex) override;
  TDateTime GetTime(int columnIndex) override;
  TDateTime GetTimestamp(int columnIndex) override;
  // With "oidasblob" an OID column gives a large-object blob read on demand.
  Ref<IZBlob> GetBlob(int columnIndex) override;

  // Raises a string column's precision to its longest value, so a cache of
  // the rows keeps every value whole.
  void FitStringPrecisions();
  // Copies the current row into a cache's fresh row. A value its column
  // cannot hold (the largest money amounts as a double) is refused in its
  // row only, again each time it is read: the other values and rows read.
  void StoreRow(TZRowAccessor& dest, const TZColumnInfoList& columns, TZRowRefusals& refusals);
  // Whether the column's server type is numeric.
  bool IsNumeric(int columnIndex) const;
  // A numeric column's decimal places, which its every value's text shows;
  // -1 for another column or a numeric without a precision.
  int NumericScale(int columnIndex) const;

private:
  // The value of the current row (null for NULL), setting LastWasNull.
  const char* ColumnText(int columnIndex, int& length);
  const char* CheckedText(int columnIndex, TZSQLType resultType, int& length);
  // The text of a number; a money amount without its symbol and separators.
  const char* NumberText(int columnIndex, TZSQLType resultType, int& length);
  // A number's value, or a text that is no number refused by name.
  long double Number(int columnIndex, TZSQLType resultType);
  // A whole number for a getter of `bits` bits, else refused by name.
  long long WholeNumber(int columnIndex, const char* text, int length, int bits);
  // A date or moment, or a text no value holds refused by name as `what`.
  TDateTime Moment(int columnIndex, TZSQLType resultType, const char* what);
  Ref<IZPostgreSQLConnection> PgConnection();

  Ref<IZPostgreSQLPlainDriver> plainDriver_;
  TZPostgreSQLResultHandle queryHandle_;  // after the driver that clears it
  // Per column: the server's type (a character(n) value's blanks are cut,
  // a money amount read without its symbol).
  std::vector<Oid> typeOids_;
};

// The cache of an updatable result. A UTF-8 session's text is widened from
// UTF-8, and a wide text is kept in it whole, never through the code page.
// NaN and the infinities of a float or a numeric read as the native result
// reads them: the server's words as text, a double's value, and refused by
// GetBigDecimal, whether the cache keeps the number as a double or as the
// numeric's text.
class TZPostgreSQLCachedResultSet final : public TZNativeCachedResultSet<TZPostgreSQLResultSet> {
public:
  TZPostgreSQLCachedResultSet(const Ref<TZPostgreSQLResultSet>& resultSet, const AnsiString& sql,
                              const Ref<IZCachedResolver>& resolver);

  const char* GetPChar(int columnIndex) override;
  AnsiString GetString(int columnIndex) override;
  WideString GetUnicodeString(int columnIndex) override;
  long double GetBigDecimal(int columnIndex) override;
  void UpdateUnicodeString(int columnIndex, const WideString& value) override;

private:
  // How the cache keeps a column's numbers: as a double (a float, a numeric
  // of few digits), as the numeric's text, or not at all.
  enum TNumberKind : char { kOther, kBinaryNumber, kNumericText };

  TNumberKind KindOf(int columnIndex) const;
  // The text of a number kept as a double: a numeric's with its decimal
  // places ("12.00"), as the server gives it; NaN and the infinities by
  // their words.
  AnsiString BinaryNumberText(int columnIndex);
  // Whether the current row's value is NaN or an infinity, and which.
  bool NonFinite(int columnIndex, long double& value);
  bool Utf8Session();

  std::vector<TNumberKind> kinds_;
  std::vector<int> scales_;  // per column: a numeric's decimal places, else -1
};
