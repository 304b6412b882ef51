// Posting cached changes to a SQLite table, each UPDATE and DELETE reaching
// one row or none, and reading back the row id the library gave an inserted
// row.

#include "sql/drivers/sqlite/sqlite_resolver.h"

TZSQLiteCachedResolver::TZSQLiteCachedResolver(const Ref<IZStatement>& statement,
                                               const Ref<IZResultSetMetadata>& metadata)
    : TZGenericCachedResolver(statement, metadata),
      autoColumnIndex_(FirstAutoIncrementIntegerColumn(*metadata)) {}

TZGenericCachedResolver::TZRowGuard TZSQLiteCachedResolver::SingleRowGuard() {
  // Rolled back to, a savepoint stays open: it is released either way.
  return {"SAVEPOINT vx_posted_row", "RELEASE SAVEPOINT vx_posted_row",
          "ROLLBACK TO SAVEPOINT vx_posted_row; RELEASE SAVEPOINT vx_posted_row"};
}

namespace {

// The flag a stored value reads as, in the form a flag parameter is written
// ('Y' or 'N'); NULL for a value that reads as no flag. Another program
// writes a flag as 1 or 0 or as a word: the row is found by its value as
// stored, which "=" with the parameter's text would never match.
AnsiString FlagOf(const AnsiString& quotedName) {
  return "(CASE WHEN " + quotedName + "=1 OR upper(" + quotedName + ") IN ('Y','YES','T','TRUE') THEN 'Y'" +
         " WHEN " + quotedName + "=0 OR upper(" + quotedName + ") IN ('N','NO','F','FALSE') THEN 'N' END)";
}

}  // namespace

AnsiString TZSQLiteCachedResolver::EqualsParameter(int column, const AnsiString& quotedName, TZSQLType type) {
  // A column read as text may hold a number or bytes that read as the same
  // text, which "=" tells from the text bound: compared as the text read,
  // all of them match, and the post is refused instead of reaching the one
  // whose storage class the parameter has.
  if (type == stString) return "CAST(" + quotedName + " AS TEXT)=?";
  if (type == stBoolean) return FlagOf(quotedName) + "=?";
  if (type != stDate && type != stTime && type != stTimestamp)
    return TZGenericCachedResolver::EqualsParameter(column, quotedName, type);
  return "julianday(" + quotedName + ")=julianday(?)";
}

void TZSQLiteCachedResolver::PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType,
                                         TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor) {
  TZGenericCachedResolver::PostUpdates(sender, updateType, oldRowAccessor, newRowAccessor);
  if (updateType == utInserted && autoColumnIndex_ > 0)
    FillGeneratedValue(newRowAccessor, autoColumnIndex_, "SELECT LAST_INSERT_ROWID()");
}
