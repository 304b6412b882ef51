// The SQLite resolver of cached result sets: the generic INSERT, UPDATE and
// DELETE statements, plus the row id the library gave an inserted row whose
// INTEGER PRIMARY KEY was left empty.
#pragma once

#include "sql/core/dbc/generic_resolver.h"

class TZSQLiteCachedResolver : public TZGenericCachedResolver {
public:
  // The auto-increment column is the first integer column the metadata
  // marks auto-increment.
  TZSQLiteCachedResolver(const Ref<IZStatement>& statement, const Ref<IZResultSetMetadata>& metadata);

  void PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType, TZRowAccessor* oldRowAccessor,
                   TZRowAccessor* newRowAccessor) override;

protected:
  // UPDATE and DELETE have no row limit here: a post runs under a savepoint,
  // which opens a transaction of its own when none is open and nests inside
  // one that is.
  TZRowGuard SingleRowGuard() override;
  // Dates and times are texts of any form here ("12:00:00.5" and
  // "12:00:00.500" are one moment): they are compared as moments. A flag
  // is compared as the flag its stored value reads as (1, 'Y', 'true').
  AnsiString EqualsParameter(int column, const AnsiString& quotedName, TZSQLType type) override;

public:
  // 1-based; 0 when the result has no such column.
  int AutoColumnIndex() const { return autoColumnIndex_; }

private:
  int autoColumnIndex_ = 0;
};
