// The native SQLite cursor under every cached SQLite result, and that cache.
// The cursor steps the compiled statement row by row and describes the
// columns by their declared types, a text column at least as wide as its
// longest value so far (the cache cuts texts at the column's width); its
// getters read the text the library delivered. The cache takes the rows
// straight from the library's values, and widens its columns as the cursor
// does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sql/core/dbc/abstract_result_set.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/sqlite/sqlite_statement.h"

// An auto-increment column (an INTEGER PRIMARY KEY) is nullable: the library
// fills it when it is left empty.
class TZSQLiteResultSetMetadata : public TZAbstractResultSetMetadata {
public:
  using TZAbstractResultSetMetadata::TZAbstractResultSetMetadata;

  TZColumnNullableType IsNullable(int column) override;

protected:
  // The catalogue gives a column its declared type; a text column the rows
  // read so far turned into a stream stays one.
  void LoadColumn(int columnIndex, TZColumnInfo& columnInfo, IZSelectSchema* selectSchema) override;
  // The driver describes no column with its table, so a table made again
  // with other columns is told by the schema's count of changes instead.
  bool ListingsAreStale(const TZColumnInfoList& described) override;
};

class TZSQLiteResultSet final : public TZAbstractResultSet {
public:
  // Takes over the compiled statement and its first step's arrays; the
  // statement is finalized once Next finds no further row.
  TZSQLiteResultSet(Ref<IZSQLitePlainDriver> plainDriver, const Ref<IZStatement>& statement, const AnsiString& sql,
                    TZSQLiteFirstStep firstStep);

  void Open() override;
  void Close() override;
  bool Next() override;

  bool IsNull(int columnIndex) override;
  const char* GetPChar(int columnIndex) override;
  AnsiString GetString(int columnIndex) override;
  bool GetBoolean(int columnIndex) override;
  std::int8_t GetByte(int columnIndex) override;
  std::int16_t GetShort(int columnIndex) override;
  int GetInt(int columnIndex) override;
  std::int64_t GetLong(int columnIndex) override;
  float GetFloat(int columnIndex) override;
  double GetDouble(int columnIndex) override;
  long double GetBigDecimal(int columnIndex) override;
  TByteDynArray GetBytes(int columnIndex) override;
  TDateTime GetDate(int columnIndex) override;
  TDateTime GetTime(int columnIndex) override;
  TDateTime GetTimestamp(int columnIndex) override;
  std::unique_ptr<TStream> GetAsciiStream(int columnIndex) override;
  // No stream: the texts are single-byte.
  std::unique_ptr<TStream> GetUnicodeStream(int columnIndex) override;
  // The stored text with its percent escapes undone.
  std::unique_ptr<TStream> GetBinaryStream(int columnIndex) override;
  Ref<IZBlob> GetBlob(int columnIndex) override;

  // Writes the current row into a fresh row buffer of a cache laid out by
  // columns: the library's integers, doubles and texts go in directly where
  // the column's type takes them as they are, every other value through
  // the getters, so each value is the one the getters give. A value the
  // column's type cannot hold is marked refused, its refusal kept in
  // refusals: one bad value leaves the rest of the result readable.
  void StoreRow(TZRowAccessor& dest, const TZColumnInfoList& columns, TZRowRefusals& refusals);
  // Counts the times a column grew wider or became a stream.
  int Widenings() const { return widenings_; }

  // A column's reading decided once for a cache's layout: the value's kind
  // by the column's type there, the storage class it is expected in, where
  // it goes in the row, and for a text the most bytes it may have without
  // widening its column. A value of another storage class, or one that does
  // not fit as it is, sends its row the general way.
  enum class TZPlannedKind : std::uint8_t { Integer, Long, Double, Text, Stamp, Date, Time, TextStream, BytesStream, End };
  struct TZPlannedColumn {
    TZPlannedKind Kind;
    int Index;
    int Offset;
    std::size_t Room;
  };
  // The plan of every column for layout, closed by an End entry (empty when
  // some column has none: the general way then reads every row).
  std::vector<TZPlannedColumn> PlanRows(const TZRowAccessor& layout) const;
  // The planned reading, for the cache only: rows stored so leave this
  // cursor's own getters without them. BeginPlanned tells whether the
  // cursor may step by plan now (not before the first row, nor under a row
  // limit). StepPlanned then steps on for up to count rows, storing each at
  // once into the column area of rows[k] (fresh rows of the plan's layout),
  // and answers how many it stored; it raises nothing. Fewer than count:
  // the last step gave no row that follows plan, and FinishPlanned reads
  // that row as Next reads it for StoreRow (Read), or finds the end (End),
  // or raises the step's error.
  enum class TZPlannedStop { None, Read, End };
  bool BeginPlanned();
  int StepPlanned(const TZPlannedColumn* plan, TZRowBuffer* const* rows, int count);
  TZPlannedStop FinishPlanned();

private:
  void AddColumn(const char* name, const char* declaredType);
  // Steps the statement to its next row; finalizes it at the end.
  bool StepStatement();
  // What StepStatement does once the step gave code and the row was read:
  // the error raised, the columns widened for the row.
  bool AfterStep(int code);
  // Next's bookkeeping once the cursor found a row or none.
  bool Moved(bool found);
  // The code of StepPlanned's last step.
  int plannedCode_ = 0;
  // The whole-result rule, one row at a time: a text or bytes column as
  // wide as its longest value, a text too wide for fixed rows a stream.
  void WidenColumns();
  // The common row, which WidenColumns passes over: typed, and every
  // watched column checked before and null, or a text that fits as it is.
  bool RowFitsColumns() const;
  void FreeHandle();
  // The text Step would give for column i of the current row (null for NULL).
  const char* TextOf(int i);
  // The byte count of that text, once made and not null: the library's own
  // for a text value, NUL bytes included.
  std::size_t TextLength(int i);
  // The text of a column of the current row (null for NULL), setting
  // LastWasNull; "Row data is not available" without a current row.
  const char* ColumnText(int columnIndex);
  const char* CheckedText(int columnIndex, TZSQLType resultType);
  // The typed getters' readings of a column's text: each refuses by name
  // (RefuseValue) a text that is no value of its type.
  [[noreturn]] void RefuseValue(int columnIndex, const char* text, const char* what);
  template <typename T>
  T HeldInteger(int columnIndex, long long value);
  template <typename T>
  T WholeNumber(int columnIndex, TZSQLType type);
  long double Number(int columnIndex, TZSQLType type);
  TDateTime Moment(int columnIndex, TZSQLType type);

  Ref<IZSQLitePlainDriver> plainDriver_;
  TZSQLiteFirstStep step_;
  int columnCount_ = 0;
  // Whether the driver gives typed rows (after the first one), and the
  // lock they are read under.
  bool typedRows_ = false;
  const TZSQLiteRowCalls* calls_ = nullptr;
  void* rowLock_ = nullptr;
  bool onRow_ = false;
  int widenings_ = 0;
  // The current row: the library's values (storage 0 where only the text is
  // known) and, once asked for, each value's text with its own copy, made
  // for the row whose number textRow_ holds.
  std::vector<TZSQLiteValue> values_;
  std::vector<const char*> texts_;
  std::vector<std::uint64_t> textRow_;
  std::uint64_t row_ = 0;
  std::vector<std::string> copies_;
  // Each column's last day of a time stamp stored, for StoreRow.
  std::vector<TZSqlDayMemo> days_;
  // The blocks the planned store keeps short stream values in.
  TZBlobRun shortValues_;
  // The columns WidenColumns looks at: those that were text or bytes at
  // open, with what each took after its last check (Room: its precision,
  // Text: a text that a zero byte makes a stream).
  struct WatchedColumn {
    int Index = 0;
    bool Checked = false;
    bool Text = false;
    std::size_t Room = 0;
  };
  std::vector<WatchedColumn> textColumns_;
};

// The cache of a SQLite query: rows from the cursor's StoreRow, its columns
// widened whenever the cursor's grew.
class TZSQLiteCachedResultSet final : public TZNativeCachedResultSet<TZSQLiteResultSet> {
public:
  using TZNativeCachedResultSet::TZNativeCachedResultSet;

  bool Fetch() override;
  // A query reads every row at once: by plan where the rows follow it, else
  // by its own Fetch, called directly.
  void FetchAll() override;

private:
  // Lays the rows out for the cursor's wider columns.
  void WidenColumns();
  // Fetch, the cursor moved on by next().
  template <class MoveOn>
  bool FetchNativeRow(MoveOn next);
  // Fetches rows by the cursor's plan for this layout while they follow
  // it; the cursor's answer where they stop.
  TZSQLiteResultSet::TZPlannedStop FetchPlanned();

  int widenings_ = 0;
  // The plan of the current run of rows. Rows the plan sent the general way,
  // against those it stored: a column whose values mostly miss it ends its
  // use.
  std::vector<TZSQLiteResultSet::TZPlannedColumn> plan_;
  bool planOff_ = false;
  std::int64_t planStored_ = 0;
  std::int64_t planMissed_ = 0;
};
