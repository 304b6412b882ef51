// TZGenericCachedResolver: writes the changes of a cached result set back to
// its one table as INSERT, UPDATE and DELETE statements with bound parameters,
// and fills the default values of new rows. Drivers derive their resolvers
// from it and change the parts their server needs differently.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "sql/core/dbc/cached_result_set.h"

class IZIdentifierConvertor;

// An UPDATE or DELETE whose row condition would have no column: sent, it would
// change every row of the table, so it is refused instead.
inline constexpr char SZNoRowCondition[] =
    "Cannot identify the row: no key or comparable column for the WHERE clause";
// A post whose row condition names several rows that differ in a column the
// condition does not compare: any of them could be changed, so none is.
inline constexpr char SZRowNotSingle[] =
    "%d rows of %s match the row by %s: the row cannot be told apart from them, and nothing was changed";
// A change through a query that names its table more than once (a
// self-join): the row condition and the values could mix the instances'
// rows, so nothing is changed.
inline constexpr char SZTableRepeated[] =
    "The query names table %s more than once: which of its rows a change reaches cannot be told, and nothing was changed";
// Added to the count error of a post that reached no row: the table and the
// columns it looked the row up by, so that the refusal says what was not found.
inline constexpr char SZRowNotFound[] = " No row of %s has the values of %s that the row was read with.";
// Added to the count error of a post that reached no row when the row was
// looked up by a binary floating-point value: the likely reason, named.
inline constexpr char SZInexactRowCondition[] =
    " The row was looked up by the value of %s, a binary floating-point number the server may not find equal.";
// A new row none of whose columns can be written: an INSERT of nothing would
// report the row posted while the table never gets it.
inline constexpr char SZNoColumnWritable[] =
    "The new row cannot be written to %s: none of its columns can be written, and nothing was changed";
// A changed column that cannot be written (no table's column, or one the
// table computes): left out of the UPDATE, the change would be reported
// posted while the table keeps the old value.
inline constexpr char SZChangedColumnNotWritable[] =
    "Column %s cannot be written to %s: its change was not posted, and nothing was changed";
// A time or moment with a fraction finer than a microsecond, which the
// server would round: refused, naming the column, before anything is sent.
inline constexpr char SZMomentFinerThanMicrosecond[] =
    "Column %s: the moment has a fraction finer than a microsecond and cannot be stored exactly";
// A moment with a fraction of a second for a column of whole seconds, which
// the server would drop without a word.
inline constexpr char SZMomentFinerThanSecond[] =
    "Column %s: the moment %s has a fraction of a second, which the column does not keep";
// A number with more decimal places than its column keeps, which the
// server would round with no more than a note.
inline constexpr char SZNumberFinerThanColumn[] =
    "Column %s: the number %s has more decimal places than the %d the column keeps";
// A moment with more digits of a second than its column keeps, which the
// server would cut without a word.
inline constexpr char SZMomentFinerThanColumn[] =
    "Column %s: the moment %s has a fraction of a second finer than the %d digits the column keeps";

// Binds column `column` of row to parameter `index` by the column's SQL type;
// a null value binds NULL of that type. A blob without a value (empty, which
// a value of length 0 is not) binds NULL when emptyBlobAsNull, else the blob
// as it is.
void BindRowColumn(IZPreparedStatement* statement, int index, TZRowAccessor& row, int column, TZSQLType type,
                   bool emptyBlobAsNull);

// One column of a generated statement.
struct TZResolverParameter {
  int ColumnIndex = 0;
  AnsiString ColumnName;
  TZSQLType ColumnType = stUnknown;
  // Bound from the current version of the row (true) or the saved one (false).
  bool NewValue = false;
  // The column's default expression, for the defaults query.
  AnsiString DefaultValue;
};

using TZResolverParameters = std::vector<TZResolverParameter>;

class TZGenericCachedResolver : public TZAbstractObject, public virtual IZCachedResolver {
public:
  // Reads "defaults", "update" and "where" from the statement's properties,
  // then its connection's.
  TZGenericCachedResolver(const Ref<IZStatement>& statement, const Ref<IZResultSetMetadata>& metadata);

  void BeginPosts(IZCachedResultSet* sender) override;
  void CalculateDefaults(IZCachedResultSet* sender, TZRowAccessor* rowAccessor) override;
  void PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType, TZRowAccessor* oldRowAccessor,
                   TZRowAccessor* newRowAccessor) override;
  void UpdateAutoIncrementFields(IZCachedResultSet* sender, TZRowUpdateType updateType,
                                 TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor,
                                 IZCachedResolver* resolver) override;

protected:
  // Whether a column may identify the row in a condition.
  virtual bool CheckKeyColumn(int columnIndex);
  // Whether the server sets the column itself when an UPDATE changes another
  // column of the row unless the UPDATE names it (a timestamp kept current on
  // every change). A post that keeps it as it was leaves it out of the SET
  // list, so that the server's value stands; none here.
  virtual bool IsServerUpdated(int) { return false; }
  // Whether a moment column keeps whole seconds only (a date with its time
  // of day); none here.
  virtual bool KeepsWholeSeconds(int /*column*/) { return false; }
  // How many decimal places a number column keeps; -1: as many as it is
  // given (none here).
  virtual int KeptDecimalPlaces(int /*column*/) { return -1; }
  // The numbers a number column keeps; false where it keeps whatever its
  // type holds (none here).
  virtual bool KeptRange(int /*column*/, TZKeptRange& /*range*/) { return false; }
  // How many bits a column of bits keeps; 0 for any other column (none here).
  virtual int KeptBits(int /*column*/) { return 0; }
  // How many digits of a second a time or moment column keeps (0 to 6).
  virtual int KeptFractionDigits(int column) { return KeepsWholeSeconds(column) ? 0 : 6; }
  // The first integer column the metadata marks auto-increment (1-based);
  // 0 when there is none. The column whose value the server may give.
  static int FirstAutoIncrementIntegerColumn(IZResultSetMetadata& metadata);
  // Whether a posted insert left that column (0: none) empty, so that the
  // value the server generated is to be read back into the new row.
  static bool InsertLeftColumnEmpty(TZRowUpdateType updateType, int columnIndex, TZRowAccessor* newRowAccessor);
  // When column of an inserted row was left null: runs query on a new
  // statement and writes the first column of its first row, read as a
  // 64-bit integer, into that column (the value the server gave the row).
  void FillGeneratedValue(TZRowAccessor* newRowAccessor, int column, const AnsiString& query);
  // "SELECT " and the default expressions; empty for no columns.
  virtual AnsiString FormCalculateStatement(const TZResolverParameters& columns);
  // Whether a default the new row cannot hold (a text longer than its
  // field) refuses the row by name. Otherwise the column is left as it was,
  // for a statement that sends the default's own literal in place of NULL.
  virtual bool RefusesDefaultNotHeld() { return false; }
  // The condition that a column of the row condition equals its parameter:
  // "name=?"; a dialect that keeps a type in several forms compares values.
  virtual AnsiString EqualsParameter(int /*column*/, const AnsiString& quotedName, TZSQLType) {
    return quotedName + "=?";
  }
  // Whether that comparison names only rows holding the very value the row
  // holds. Rows a condition that compares a column less exactly (a number
  // the client reads rounded) finds alike are not taken as equal rows.
  virtual bool ComparesExactly(int /*column*/) { return true; }
  // Whether the column's table is a view; none here.
  virtual bool IsView(int /*column*/) { return false; }
  // How many parameters EqualsParameter's text takes, each the column's value.
  virtual int EqualsParameterMarks(TZSQLType) { return 1; }
  // Whether an UPDATE or DELETE is preceded by a count of the rows its
  // condition names (the key's as well), and refused unless that is one
  // row, or several rows equal in every column of the table (which are one
  // row to whoever reads the table). A dialect whose row limit keeps a
  // change to one row needs it: the limit alone picks any one of several
  // different rows.
  virtual bool CountsRowsBeforeChange() { return false; }
  // What the dialect appends to an UPDATE or DELETE so that it reaches one
  // row at most (" LIMIT 1"); empty where it has no such clause. Used where
  // the count found rows equal in every column, of which any one will do.
  virtual AnsiString SingleRowClause() { return AnsiString(); }
  // The statements that open a guard before a posted UPDATE or DELETE, keep
  // its work (empty: nothing to run), and undo it when it did not reach
  // exactly one row or failed. None (open empty): no guard. Where rows are
  // counted before a change, the guard is opened around a change the count
  // found one row for, and undoes it when it reached more.
  struct TZRowGuard {
    AnsiString open, keep, undo;
  };
  virtual TZRowGuard SingleRowGuard() { return {}; }
  // Whether, in auto-commit, the guard is the commit itself: auto-commit is
  // held off for the post, which is then committed or rolled back. For a
  // driver that commits each statement as it ends, where a savepoint would
  // be gone before the rows reached are counted; none here.
  virtual bool GuardsByHeldCommit() { return false; }
  // Opens the guard; false when there is none. A driver whose transactions
  // are not statements overrides these two.
  virtual bool OpenRowGuard();
  virtual void CloseRowGuard(bool keep);
  // How many rows the UPDATE or DELETE just run reached, given the count the
  // statement reported (a client may count only the rows it changed).
  virtual int RowsReached(TZRowUpdateType, int reported) { return reported; }

  // The quoted full name of the query's one table; "Cannot update a complex
  // query ..." for two tables, "Cannot update this query type" for none.
  AnsiString DefineTableName();
  AnsiString ComposeFullTableName(const AnsiString& catalog, const AnsiString& schema, const AnsiString& table);
  AnsiString QuoteName(const AnsiString& name);
  static void CopyResolveParameters(const TZResolverParameters& from, TZResolverParameters& to);

  void DefineInsertColumns(TZResolverParameters& columns);
  void DefineUpdateColumns(TZResolverParameters& columns, TZRowAccessor* oldRowAccessor,
                           TZRowAccessor* newRowAccessor);
  void DefineWhereKeyColumns(TZResolverParameters& columns);
  void DefineWhereAllColumns(TZResolverParameters& columns);
  void DefineCalcColumns(TZResolverParameters& columns, TZRowAccessor* rowAccessor);
  // Binds the parameters; default expressions go only with an inserted row,
  // so that an UPDATE to NULL writes NULL.
  void FillStatement(IZPreparedStatement* statement, const TZResolverParameters& columns,
                     TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor);
  // Refuses, by SZMomentFinerThanMicrosecond, SZMomentFinerThanSecond or
  // SZMomentFinerThanColumn, a time or moment of the row that the server
  // would round or cut.
  void CheckMomentFits(TZRowAccessor& row, int column);
  // Refuses, by SZNumberFinerThanColumn, a number of the row with more
  // decimal places than its column keeps, by SZNumberBeyondColumn one
  // beyond the column's range, and a decimal text that is no number.
  void CheckNumberFits(TZRowAccessor& row, int column);
  // Refuses, by SZBitsBeyondColumn, bits of the row wider than their
  // column keeps (leading zero bytes aside).
  void CheckBitsFit(TZRowAccessor& row, int column);
  // SZInexactRowCondition with the floating-point columns of the row
  // condition when a post reached no row; empty otherwise.
  AnsiString InexactLookup(int count, const TZResolverParameters& columns);
  // " WHERE " and the row condition; drops the parameters of columns that are
  // NULL in the saved row. Refuses a row condition without any column, which
  // would reach every row of the table.
  AnsiString FormWhereClause(TZResolverParameters& columns, TZRowAccessor* oldRowAccessor);
  AnsiString FormInsertStatement(TZResolverParameters& columns, TZRowAccessor* newRowAccessor);
  AnsiString FormUpdateStatement(TZResolverParameters& columns, TZRowAccessor* oldRowAccessor,
                                 TZRowAccessor* newRowAccessor);
  AnsiString FormDeleteStatement(TZResolverParameters& columns, TZRowAccessor* oldRowAccessor);

  Ref<IZConnection> Connection;
  Ref<IZResultSetMetadata> Metadata;
  Ref<IZDatabaseMetadata> DatabaseMetadata;
  Ref<IZIdentifierConvertor> IdentifierConvertor;
  TZResolverParameters InsertColumns;
  TZResolverParameters UpdateColumns;
  TZResolverParameters WhereColumns;
  bool CalcDefaults = true;
  bool WhereAll = false;
  bool UpdateAll = false;

private:
  // The guard OpenRowGuard opened, closed by CloseRowGuard.
  TZRowGuard openGuard_;
  bool heldCommit_ = false;
  // The table, row condition and its parameters of the statement last
  // formed, for the count before it is run.
  AnsiString formedTable_, formedCondition_;
  TZResolverParameters formedConditionColumns_;
  // Refuses, before the change, a row condition that does not name exactly
  // one row (see CountsRowsBeforeChange); none found is refused only when
  // counts are checked. The rows counted: several only when they are equal.
  long long CheckConditionNamesOneRow(bool validate, TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor);
  // The names of the row condition's columns, joined by ", ".
  AnsiString WhereColumnNames();
  // The refusal of an UPDATE or DELETE that reached no row: the count, the
  // table and the row condition's columns, and InexactLookup's reason.
  AnsiString NoRowReached(const TZResolverParameters& columns);
  // Whether the row condition compares every column of the table.
  bool ConditionCoversTable();
  // Whether every column of the row condition compares exactly.
  bool ConditionExact();
  // The catalogue's listing of the columns of the table of result column
  // `column`, read afresh; null without database metadata.
  Ref<IZResultSet> FreshColumnListing(int column);
  // The default expression of each column of that table that has one, by
  // name, as the table has them now: listed once in a pass of posts, so a
  // bulk insert does not list the catalogue once per row.
  const std::map<AnsiString, AnsiString>& CurrentDefaults(int column);
  std::optional<std::map<AnsiString, AnsiString>> passDefaults_;
  bool HasTable(int column) { return !Metadata->GetTableName(column).empty(); }
  // Has a table, a name and may be written.
  bool IsWritableColumn(int column);
  // Refuses, by SZChangedColumnNotWritable, a change of a column that
  // cannot be written; table is the statement's.
  void CheckChangesWritable(const AnsiString& table, TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor);
  // One parameter per writable column, from the new row.
  void FillWritableColumns(TZResolverParameters& list);
};

// A statement's result: the native result set itself when the statement asked
// for a read-only, forward-only one; otherwise its rows cached with a
// Resolver made over the statement, in the statement's concurrency. A native
// result set that stores its rows itself, keeping a row whose value it
// refused (Native::StoreRow with the refusals), fills the cache so.
template <class Resolver, class Native>
Ref<IZResultSet> CachedUnlessForwardReadOnly(const AnsiString& sql, const Ref<IZStatement>& statement,
                                             const Ref<Native>& nativeResultSet) {
  if (statement->GetResultSetConcurrency() == rcReadOnly && statement->GetResultSetType() == rtForwardOnly)
    return nativeResultSet;
  Ref<IZCachedResolver> resolver = MakeRef<Resolver>(statement, nativeResultSet->GetMetadata());
  Ref<TZCachedResultSet> cached;
  if constexpr (requires(Native& native, TZRowAccessor& row, const TZColumnInfoList& columns,
                         TZRowRefusals& refusals) { native.StoreRow(row, columns, refusals); })
    cached = MakeRef<TZNativeCachedResultSet<Native>>(nativeResultSet, sql, resolver);
  else
    cached = MakeRef<TZCachedResultSet>(nativeResultSet, sql, resolver);
  cached->SetConcurrency(statement->GetResultSetConcurrency());
  return cached;
}
