// Refused values of a result's rows (see row_refusals.h).

#include "sql/core/dbc/row_refusals.h"

#include "platform/rtl/format.h"
#include "sql/core/sql_exception.h"

void TZRowRefusals::Raise(int row, int column, const AnsiString& columnName) const {
  auto found = messages_.find({row, column});
  if (found != messages_.end()) throw EZSQLException(found->second);
  throw EZSQLException(Format(SZRefusedColumnValue, {columnName}));
}
