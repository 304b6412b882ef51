// Posting cached changes to a MySQL table and reading back the id the server
// gave an inserted row.

#include "sql/drivers/mysql/mysql_resolver.h"

#include <cstdio>
#include <map>
#include <string>

#include "platform/rtl/text.h"
#include "sql/core/dbc/catalogue_layouts.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/drivers/mysql/mysql_connection.h"
#include "sql/drivers/mysql/mysql_result_set.h"
#include "sql/drivers/mysql/mysql_utils.h"

namespace columns = catalogue_column::columns;

TZMySQLCachedResolver::TZMySQLCachedResolver(Ref<IZMySQLPlainDriver> plainDriver, const Ref<IZStatement>& statement,
                                             const Ref<IZResultSetMetadata>& metadata)
    : TZGenericCachedResolver(statement, metadata), plainDriver_(std::move(plainDriver)),
      autoColumnIndex_(AutoIncrementColumn(*metadata)) {}

int TZMySQLCachedResolver::AutoIncrementColumn(IZResultSetMetadata& metadata) {
  for (int i = 1; i <= metadata.GetColumnCount(); ++i) {
    if (!metadata.IsAutoIncrement(i)) continue;
    // An unsigned BIGINT (SERIAL) keeps its digits as a text column.
    const TZSQLType type = metadata.GetColumnType(i);
    if (type == stByte || type == stShort || type == stInteger || type == stLong || type == stString) return i;
  }
  return 0;
}

void TZMySQLCachedResolver::PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType,
                                        TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor) {
  TZGenericCachedResolver::PostUpdates(sender, updateType, oldRowAccessor, newRowAccessor);
  if (updateType == utInserted)
    UpdateAutoIncrementFields(sender, updateType, oldRowAccessor, newRowAccessor, this);
}

void TZMySQLCachedResolver::UpdateAutoIncrementFields(IZCachedResultSet* sender, TZRowUpdateType updateType,
                                                      TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor,
                                                      IZCachedResolver* resolver) {
  TZGenericCachedResolver::UpdateAutoIncrementFields(sender, updateType, oldRowAccessor, newRowAccessor, resolver);
  if (autoColumnIndex_ <= 0) return;
  // Only a value the caller left empty is the server's to give.
  bool isNull = false;
  const AnsiString given = newRowAccessor->GetString(autoColumnIndex_, isNull);
  if (!isNull && !given.empty() && given != "0") return;
  Ref<IZMySQLConnection> connection = Query<IZMySQLConnection>(Connection);
  if (!connection || !connection->GetConnectionHandle()) return;
  // The library's id is unsigned: an id beyond 2^63 keeps its digits.
  const auto id = static_cast<std::uint64_t>(plainDriver_->GetLastInsertID(connection->GetConnectionHandle()));
  newRowAccessor->SetString(autoColumnIndex_, std::to_string(id));
}

TZGenericCachedResolver::TZRowGuard TZMySQLCachedResolver::SingleRowGuard() {
  if (InTransaction())
    return {"SAVEPOINT vx_posted_row", "RELEASE SAVEPOINT vx_posted_row", "ROLLBACK TO SAVEPOINT vx_posted_row"};
  return {"START TRANSACTION", "COMMIT", "ROLLBACK"};
}

bool TZMySQLCachedResolver::InTransaction() {
  if (!Connection->GetAutoCommit()) return true;
  Ref<IZStatement> statement = Connection->CreateStatement();
  Ref<IZResultSet> result = statement->ExecuteQuery("SELECT @@in_transaction");
  const bool open = result->Next() && result->GetInt(1) != 0;
  result->Close();
  statement->Close();
  return open;
}

int TZMySQLCachedResolver::RowsReached(TZRowUpdateType updateType, int reported) {
  if (updateType != utModified) return reported;
  Ref<IZMySQLConnection> connection = Query<IZMySQLConnection>(Connection);
  const char* info = connection ? plainDriver_->GetInfo(connection->GetConnectionHandle()) : nullptr;
  int matched = 0;
  if (info && std::sscanf(info, "Rows matched: %d", &matched) == 1) return matched;
  return reported;
}

const TZMySQLCachedResolver::TZColumnFacts& TZMySQLCachedResolver::Facts(int column) {
  if (facts_.empty()) {
    facts_.resize(static_cast<std::size_t>(Metadata->GetColumnCount()));
    std::vector<bool> listed(facts_.size(), false);
    for (int i = 1; i <= Metadata->GetColumnCount(); ++i)
      if (!listed[i - 1]) ListFactsOfTable(i, listed);
  }
  return facts_[column - 1];
}

bool TZMySQLCachedResolver::IsServerUpdated(int column) { return Facts(column).serverUpdated; }

int TZMySQLCachedResolver::KeptDecimalPlaces(int column) {
  const TZSQLType type = Metadata->GetColumnType(column);
  const int scale = Metadata->GetScale(column);
  const bool number = type == stDouble || type == stBigDecimal || (type == stString && Metadata->IsDecimalText(column));
  return number && scale >= 0 && scale < kNotFixedDecimals ? scale : -1;
}

bool TZMySQLCachedResolver::KeptRange(int column, TZKeptRange& range) {
  const auto* described = dynamic_cast<const TZMySQLResultSetMetadata*>(Metadata.get());
  return described && described->DeclaredRange(column, range);
}

int TZMySQLCachedResolver::KeptBits(int column) {
  const auto* described = dynamic_cast<const TZMySQLResultSetMetadata*>(Metadata.get());
  return described ? described->DeclaredBits(column) : 0;
}

int TZMySQLCachedResolver::KeptFractionDigits(int column) {
  const int scale = Metadata->GetScale(column);
  return scale >= 0 && scale < 6 ? scale : 6;
}

bool TZMySQLCachedResolver::ComparesExactly(int column) { return !Facts(column).roundedText; }

bool TZMySQLCachedResolver::IsView(int column) {
  Ref<IZPreparedStatement> statement = Connection->PrepareStatement(
      "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=COALESCE(NULLIF(?,''),DATABASE())"
      " AND TABLE_NAME=? AND TABLE_TYPE LIKE '%VIEW'");
  statement->SetString(1, Metadata->GetCatalogName(column));
  statement->SetString(2, Metadata->GetTableName(column));
  Ref<IZResultSet> result = statement->ExecuteQueryPrepared();
  const bool view = result->Next() && result->GetLong(1) != 0;
  result->Close();
  statement->Close();
  return view;
}

bool TZMySQLCachedResolver::CheckKeyColumn(int column) {
  const TZSQLType type = Metadata->GetColumnType(column);
  // A generated column follows the row's other columns, so it adds nothing
  // to the row's identity; a new row holds NULL for it, not the server's value.
  return !Metadata->GetTableName(column).empty() && !Metadata->GetColumnName(column).empty() &&
         Metadata->IsSearchable(column) && type != stUnknown && !IsServerUpdated(column) && !Facts(column).generated;
}

namespace {

bool IsText(TZSQLType type) {
  return type == stString || type == stUnicodeString || type == stAsciiStream || type == stUnicodeStream;
}

}  // namespace

AnsiString TZMySQLCachedResolver::EqualsParameter(int column, const AnsiString& quotedName, TZSQLType type) {
  // The row holds the number as the server wrote it, rounded: the condition
  // compares that text, read as the row read it, so that it names every row
  // shown alike (and the count refuses them), never another one exactly.
  if (Facts(column).roundedText) return "CAST(CAST(" + quotedName + " AS CHAR) AS DOUBLE)=?";
  if (IsText(type))
    return "(" + quotedName + "=? AND CAST(CONVERT(" + quotedName +
           " USING utf8mb4) AS BINARY)=CAST(CONVERT(? USING utf8mb4) AS BINARY))";
  if (type == stBinaryStream) return "CAST(" + quotedName + " AS BINARY)=?";
  return TZGenericCachedResolver::EqualsParameter(column, quotedName, type);
}

int TZMySQLCachedResolver::EqualsParameterMarks(TZSQLType type) { return IsText(type) ? 2 : 1; }

// The facts of every column of the result from the table of `first`, read
// from one listing of that table: a listing per column would copy the whole
// listing once for each column, quadratic in a wide table's columns.
void TZMySQLCachedResolver::ListFactsOfTable(int first, std::vector<bool>& listed) {
  const AnsiString catalog = Metadata->GetCatalogName(first), schema = Metadata->GetSchemaName(first),
                   table = Metadata->GetTableName(first);
  // The result's columns of that table by name; a name the result shows
  // twice gets its facts for each.
  std::map<AnsiString, std::vector<int>> byName;
  for (int i = first; i <= Metadata->GetColumnCount(); ++i) {
    if (listed[i - 1] || Metadata->GetTableName(i) != table || Metadata->GetCatalogName(i) != catalog ||
        Metadata->GetSchemaName(i) != schema)
      continue;
    listed[i - 1] = true;
    if (!Metadata->GetColumnName(i).empty()) byName[Metadata->GetColumnName(i)].push_back(i);
  }
  if (!DatabaseMetadata || table.empty() || byName.empty()) return;
  Ref<IZResultSet> listing =
      DatabaseMetadata->GetColumns(catalog, schema, DatabaseMetadata->AddEscapeCharToWildcards(table), "");
  for (listing->BeforeFirst(); listing->Next() && !byName.empty();) {
    if (listing->GetString(columns::kTable) != table) continue;
    const auto named = byName.find(listing->GetString(columns::kName));
    if (named == byName.end()) continue;
    const AnsiString type = LowerCase(listing->GetString(columns::kTypeName));
    const bool serverUpdated = LowerCase(listing->GetString(columns::kRemarks)).find("on update") != AnsiString::npos;
    for (const int column : named->second) {
      // A FLOAT is written with six digits, a DOUBLE with a fixed number of
      // decimals to those: several values are written alike.
      const bool rounded = type.rfind("float", 0) == 0 ||
                           ((type.rfind("double", 0) == 0 || type.rfind("real", 0) == 0) &&
                            Metadata->GetScale(column) < kNotFixedDecimals);
      facts_[column - 1] = {serverUpdated, rounded, listing->GetBoolean(columns::kReadOnly)};
    }
    byName.erase(named);  // the first listed row of a name counts
  }
}
