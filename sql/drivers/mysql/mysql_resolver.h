// The MySQL resolver of cached result sets: the generic INSERT, UPDATE and
// DELETE statements, whose row condition compares every column by its exact
// value and is counted before a change (see CountsRowsBeforeChange), plus the
// server's auto-increment value copied into an inserted row whose auto-increment column was left empty, and an ON UPDATE
// timestamp left to the server when a post keeps it as it was.
#pragma once

#include <vector>

#include "sql/core/dbc/generic_resolver.h"
#include "sql/drivers/mysql/mysql_plain_driver.h"

class TZMySQLCachedResolver : public TZGenericCachedResolver {
public:
  // The auto-increment column is the first integer column the metadata marks
  // auto-increment (an unsigned BIGINT is a text column of digits). The session's handle is taken from the statement's
  // connection when needed, so a reconnect never leaves a stale one here.
  TZMySQLCachedResolver(Ref<IZMySQLPlainDriver> plainDriver, const Ref<IZStatement>& statement,
                        const Ref<IZResultSetMetadata>& metadata);

  void PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType, TZRowAccessor* oldRowAccessor,
                   TZRowAccessor* newRowAccessor) override;
  void UpdateAutoIncrementFields(IZCachedResultSet* sender, TZRowUpdateType updateType,
                                 TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor,
                                 IZCachedResolver* resolver) override;

  // 1-based; 0 when the result has no such column.
  int AutoColumnIndex() const { return autoColumnIndex_; }

protected:
  // Rows the count found equal in every column: one of them is changed.
  AnsiString SingleRowClause() override { return " LIMIT 1"; }
  bool CountsRowsBeforeChange() override { return true; }
  // A change the count found one row for runs under a savepoint inside a
  // transaction the session has open (the user's work before it stays), or
  // in a transaction of its own, undone when it reached several rows.
  TZRowGuard SingleRowGuard() override;
  // An UPDATE's matched rows, which the library reports as its affected
  // rows only with CLIENT_FOUND_ROWS.
  int RowsReached(TZRowUpdateType updateType, int reported) override;
  // A text compares under its collation, which finds 'A' equal to 'a' and
  // 'a ' to 'a'; its characters are compared too (its own column's index
  // serves the first comparison). BIT and spatial values compare by their
  // bytes.
  // A FLOAT (or a DOUBLE with fixed decimals), read as the rounded text the
  // server writes, compares by that text.
  AnsiString EqualsParameter(int column, const AnsiString& quotedName, TZSQLType type) override;
  int EqualsParameterMarks(TZSQLType type) override;
  // A DECIMAL's scale (one kept as its digits too), or a DOUBLE's fixed
  // decimals (DOUBLE(10,2)), to which the server rounds a longer fraction
  // with no more than a note.
  int KeptDecimalPlaces(int column) override;
  // The range the result's field declares (see
  // TZMySQLResultSetMetadata::DeclaredRange): a session that is not strict
  // stores the nearest end of it in place of a number beyond.
  bool KeptRange(int column, TZKeptRange& range) override;
  // A BIT(n)'s n: a session that is not strict stores n ones in place of
  // a wider value.
  int KeptBits(int column) override;
  // The column's declared digits of a second (DATETIME(3) keeps 3), which
  // the server cuts a longer fraction to without a word.
  int KeptFractionDigits(int column) override;
  // A column the catalogue lists with "on update current_timestamp()".
  bool IsServerUpdated(int column) override;
  // Not so a number read rounded: its condition names every row shown alike.
  bool ComparesExactly(int column) override;
  // As the server's information schema lists the table.
  bool IsView(int column) override;
  // Such a column changes on every post without the row knowing it: it
  // cannot find the row again. A text or bytes of any length tells rows
  // apart as any other value.
  bool CheckKeyColumn(int column) override;

private:
  // Whether the session has a transaction open: auto-commit is off, or the
  // user began one by a statement.
  bool InTransaction();
  static int AutoIncrementColumn(IZResultSetMetadata& metadata);
  struct TZColumnFacts {
    bool serverUpdated = false;
    bool roundedText = false;
    bool generated = false;
  };
  const TZColumnFacts& Facts(int column);
  void ListFactsOfTable(int first, std::vector<bool>& listed);

  Ref<IZMySQLPlainDriver> plainDriver_;
  int autoColumnIndex_ = 0;
  // Per column (0-based), read from the catalogue on first need.
  std::vector<TZColumnFacts> facts_;
};
