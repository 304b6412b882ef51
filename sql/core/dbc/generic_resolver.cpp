// Statement generation and parameter binding of the generic resolver (see
// generic_resolver.h).

#include "sql/core/dbc/generic_resolver.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/catalogue_layouts.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/emulated_prepared_statement.h"
#include "sql/core/dbc/identifier_convertor.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

namespace {

constexpr int kPrimaryKeyColumnName = 4;
namespace columns = catalogue_column::columns;

AnsiString Join(const std::vector<AnsiString>& parts, const char* separator) {
  AnsiString result;
  for (std::size_t i = 0; i < parts.size(); ++i) result += (i ? separator : "") + parts[i];
  return result;
}

// The listed default of a result's column, found as the metadata finds its
// column: by the very name, else by a name that differs only in case (a
// server that lists names in capitals while the result gives them as the
// query wrote them). Null when the listing has none.
const AnsiString* ListedDefault(const std::map<AnsiString, AnsiString>& defaults, const AnsiString& name) {
  if (const auto found = defaults.find(name); found != defaults.end()) return &found->second;
  const AnsiString wanted = AnsiUpperCase(name);
  for (const auto& [listed, value] : defaults)
    if (AnsiUpperCase(listed) == wanted) return &value;
  return nullptr;
}

}  // namespace

TZGenericCachedResolver::TZGenericCachedResolver(const Ref<IZStatement>& statement,
                                                 const Ref<IZResultSetMetadata>& metadata)
    : Connection(statement->GetConnection()), Metadata(metadata), DatabaseMetadata(Connection->GetMetadata()) {
  if (DatabaseMetadata) IdentifierConvertor = MakeRef<TZDefaultIdentifierConvertor>(DatabaseMetadata);
  CalcDefaults = StrToBoolEx(GetStatementProperty(statement.get(), "defaults", "true"));
  UpdateAll = UpperCase(GetStatementProperty(statement.get(), "update", "changed")) == "ALL";
  WhereAll = UpperCase(GetStatementProperty(statement.get(), "where", "keyonly")) == "ALL";
}

AnsiString TZGenericCachedResolver::QuoteName(const AnsiString& name) {
  return IdentifierConvertor ? IdentifierConvertor->Quote(name) : name;
}

bool TZGenericCachedResolver::CheckKeyColumn(int columnIndex) {
  TZSQLType type = Metadata->GetColumnType(columnIndex);
  return HasTable(columnIndex) && !Metadata->GetColumnName(columnIndex).empty() &&
         Metadata->IsSearchable(columnIndex) && type != stUnknown && !IsStreamSQLType(type);
}

int TZGenericCachedResolver::FirstAutoIncrementIntegerColumn(IZResultSetMetadata& metadata) {
  for (int i = 1; i <= metadata.GetColumnCount(); ++i) {
    if (!metadata.IsAutoIncrement(i)) continue;
    TZSQLType type = metadata.GetColumnType(i);
    if (type == stByte || type == stShort || type == stInteger || type == stLong) return i;
  }
  return 0;
}

bool TZGenericCachedResolver::InsertLeftColumnEmpty(TZRowUpdateType updateType, int columnIndex,
                                                    TZRowAccessor* newRowAccessor) {
  if (updateType != utInserted || columnIndex <= 0) return false;
  bool isNull = false;
  newRowAccessor->GetLong(columnIndex, isNull);
  return isNull;
}

void TZGenericCachedResolver::FillGeneratedValue(TZRowAccessor* newRowAccessor, int column, const AnsiString& query) {
  // Only a value the caller left empty is the server's to give.
  if (!InsertLeftColumnEmpty(utInserted, column, newRowAccessor)) return;
  Ref<IZStatement> statement = Connection->CreateStatement();
  try {
    Ref<IZResultSet> resultSet = statement->ExecuteQuery(query);
    if (resultSet && resultSet->Next()) newRowAccessor->SetLong(column, resultSet->GetLong(1));
    if (resultSet) resultSet->Close();
  } catch (...) {
    statement->Close();
    throw;
  }
  statement->Close();
}

AnsiString TZGenericCachedResolver::FormCalculateStatement(const TZResolverParameters& columns) {
  if (columns.empty()) return AnsiString();
  std::vector<AnsiString> values;
  for (const TZResolverParameter& column : columns)
    values.push_back(column.DefaultValue.empty() ? AnsiString("NULL") : column.DefaultValue);
  return "SELECT " + Join(values, ",");
}

AnsiString TZGenericCachedResolver::ComposeFullTableName(const AnsiString& catalog, const AnsiString& schema,
                                                         const AnsiString& table) {
  if (table.empty()) return AnsiString();
  AnsiString result = QuoteName(table);
  if (!schema.empty()) result = QuoteName(schema) + "." + result;
  if (!catalog.empty()) result = QuoteName(catalog) + "." + result;
  return result;
}

AnsiString TZGenericCachedResolver::DefineTableName() {
  AnsiString result;
  for (int i = 1; i <= Metadata->GetColumnCount(); ++i) {
    AnsiString name =
        ComposeFullTableName(Metadata->GetCatalogName(i), Metadata->GetSchemaName(i), Metadata->GetTableName(i));
    if (name.empty()) continue;
    if (Metadata->IsTableRepeated(i)) throw EZSQLException(Format(SZTableRepeated, {name}));
    if (result.empty())
      result = name;
    else if (name != result)
      throw EZSQLException(SZCanNotUpdateComplexQuery);
  }
  if (result.empty()) throw EZSQLException(SZCanNotUpdateThisQueryType);
  return result;
}

void TZGenericCachedResolver::CopyResolveParameters(const TZResolverParameters& from, TZResolverParameters& to) {
  for (const TZResolverParameter& param : from)
    if (!param.ColumnName.empty())
      to.push_back({param.ColumnIndex, param.ColumnName, param.ColumnType, param.NewValue, AnsiString()});
}

bool TZGenericCachedResolver::IsWritableColumn(int column) {
  return HasTable(column) && !Metadata->GetColumnName(column).empty() && Metadata->IsWritable(column);
}

void TZGenericCachedResolver::CheckChangesWritable(const AnsiString& table, TZRowAccessor* oldRowAccessor,
                                                   TZRowAccessor* newRowAccessor) {
  for (int i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (IsWritableColumn(i) || newRowAccessor->IsRefused(i)) continue;
    // A refused value stays refused until it is set: only then is it changed.
    const bool changed = oldRowAccessor->IsRefused(i) ||
                         oldRowAccessor->CompareBuffers(oldRowAccessor->RowBuffer(), newRowAccessor->RowBuffer(),
                                                        {i}, {true}) != 0;
    if (changed) throw EZSQLException(Format(SZChangedColumnNotWritable, {Metadata->GetColumnLabel(i), table}));
  }
}

void TZGenericCachedResolver::FillWritableColumns(TZResolverParameters& list) {
  for (int i = 1; i <= Metadata->GetColumnCount(); ++i)
    if (IsWritableColumn(i)) list.push_back({i, Metadata->GetColumnName(i), Metadata->GetColumnType(i), true, {}});
}

void TZGenericCachedResolver::DefineInsertColumns(TZResolverParameters& columns) {
  if (InsertColumns.empty()) FillWritableColumns(InsertColumns);
  CopyResolveParameters(InsertColumns, columns);
}

void TZGenericCachedResolver::DefineUpdateColumns(TZResolverParameters& columns, TZRowAccessor* oldRowAccessor,
                                                  TZRowAccessor* newRowAccessor) {
  if (UpdateAll) {
    if (UpdateColumns.empty()) FillWritableColumns(UpdateColumns);
    CopyResolveParameters(UpdateColumns, columns);
    return;
  }
  for (int i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (!IsWritableColumn(i)) continue;
    if (oldRowAccessor->CompareBuffers(oldRowAccessor->RowBuffer(), newRowAccessor->RowBuffer(), {i}, {true}) == 0)
      continue;
    columns.push_back({i, Metadata->GetColumnName(i), Metadata->GetColumnType(i), true, {}});
  }
}

void TZGenericCachedResolver::DefineWhereKeyColumns(TZResolverParameters& columns) {
  if (!WhereColumns.empty()) {
    CopyResolveParameters(WhereColumns, columns);
    return;
  }
  DefineTableName();
  AnsiString catalog, schema, table;
  for (int i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (!HasTable(i)) continue;
    catalog = Metadata->GetCatalogName(i);
    schema = Metadata->GetSchemaName(i);
    table = Metadata->GetTableName(i);
    break;
  }
  if (!WhereAll && DatabaseMetadata) {
    Ref<IZResultSet> keys = DatabaseMetadata->GetPrimaryKeys(catalog, schema, table);
    while (keys->Next()) {
      AnsiString keyName = keys->GetString(kPrimaryKeyColumnName);
      int found = 0;
      for (int i = 1; i <= Metadata->GetColumnCount() && !found; ++i)
        if (Metadata->GetColumnName(i) == keyName && Metadata->GetTableName(i) == table) found = i;
      if (!found) {
        // A key the query does not select cannot identify the row.
        WhereColumns.clear();
        break;
      }
      WhereColumns.push_back({found, keyName, stUnknown, false, {}});
    }
    keys->Close();
  }
  if (WhereColumns.empty())
    DefineWhereAllColumns(columns);
  else
    CopyResolveParameters(WhereColumns, columns);
}

void TZGenericCachedResolver::DefineWhereAllColumns(TZResolverParameters& columns) {
  if (WhereColumns.empty())
    for (int i = 1; i <= Metadata->GetColumnCount(); ++i)
      if (CheckKeyColumn(i)) WhereColumns.push_back({i, Metadata->GetColumnName(i), Metadata->GetColumnType(i), false, {}});
  CopyResolveParameters(WhereColumns, columns);
}

void TZGenericCachedResolver::DefineCalcColumns(TZResolverParameters& columns, TZRowAccessor* rowAccessor) {
  for (int i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (rowAccessor->IsAssigned(i) || !HasTable(i)) continue;
    // The defaults as the table has them now: it may have been altered or
    // made again since the query's columns were described.
    const AnsiString* value = ListedDefault(CurrentDefaults(i), Metadata->GetColumnName(i));
    if (value && !value->empty())
      columns.push_back({i, Metadata->GetColumnName(i), Metadata->GetColumnType(i), true, *value});
  }
}

Ref<IZResultSet> TZGenericCachedResolver::FreshColumnListing(int column) {
  if (!DatabaseMetadata) return nullptr;
  // A listing kept from before the table was altered would describe the
  // table as it was.
  DatabaseMetadata->ClearCache();
  return DatabaseMetadata->GetColumns(Metadata->GetCatalogName(column), Metadata->GetSchemaName(column),
                                      DatabaseMetadata->AddEscapeCharToWildcards(Metadata->GetTableName(column)), "");
}

void TZGenericCachedResolver::BeginPosts(IZCachedResultSet*) { passDefaults_.reset(); }

const std::map<AnsiString, AnsiString>& TZGenericCachedResolver::CurrentDefaults(int column) {
  if (passDefaults_) return *passDefaults_;
  std::map<AnsiString, AnsiString> defaults;
  Ref<IZResultSet> listing = FreshColumnListing(column);
  if (!listing) return passDefaults_.emplace();
  const AnsiString table = Metadata->GetTableName(column);
  for (listing->BeforeFirst(); listing->Next();) {
    if (listing->GetString(columns::kTable) != table) continue;
    const AnsiString name = listing->GetString(columns::kName);
    const AnsiString value = listing->GetString(columns::kDefault);
    if (!listing->WasNull()) defaults[name] = value;
  }
  listing->Close();
  // Kept only once whole: a listing that failed is asked again.
  return passDefaults_.emplace(std::move(defaults));
}

void BindRowColumn(IZPreparedStatement* statement, int index, TZRowAccessor& row, int column, TZSQLType type,
                   bool emptyBlobAsNull) {
  bool isNull = false;
  switch (type) {
    case stBoolean: statement->SetBoolean(index, row.GetBoolean(column, isNull)); break;
    case stByte: statement->SetByte(index, row.GetByte(column, isNull)); break;
    case stShort: statement->SetShort(index, row.GetShort(column, isNull)); break;
    case stInteger: statement->SetInt(index, row.GetInt(column, isNull)); break;
    case stLong: statement->SetLong(index, row.GetLong(column, isNull)); break;
    case stFloat: statement->SetFloat(index, row.GetFloat(column, isNull)); break;
    case stDouble: statement->SetDouble(index, row.GetDouble(column, isNull)); break;
    case stBigDecimal: statement->SetBigDecimal(index, row.GetBigDecimal(column, isNull)); break;
    case stString: statement->SetString(index, row.GetString(column, isNull)); break;
    case stUnicodeString: statement->SetUnicodeString(index, row.GetUnicodeString(column, isNull)); break;
    case stBytes: statement->SetBytes(index, row.GetBytes(column, isNull)); break;
    case stDate: statement->SetDate(index, row.GetDate(column, isNull)); break;
    case stTime: statement->SetTime(index, row.GetTime(column, isNull)); break;
    case stTimestamp: statement->SetTimestamp(index, row.GetTimestamp(column, isNull)); break;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream: {
      Ref<IZBlob> blob = row.GetBlob(column, isNull);
      if (emptyBlobAsNull && (!blob || blob->IsEmpty()))
        isNull = true;
      else
        statement->SetBlob(index, type, blob);
      break;
    }
    default: return;  // stUnknown: nothing to read or bind
  }
  if (isNull) statement->SetNull(index, type);
}

void TZGenericCachedResolver::FillStatement(IZPreparedStatement* statement, const TZResolverParameters& columns,
                                            TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor) {
  // Only an INSERT may let the server's default stand in for a NULL.
  bool withDefaults = CalcDefaults && newRowAccessor->RowBuffer()->UpdateType == utInserted;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TZResolverParameter& param = columns[i];
    TZRowAccessor& row = param.NewValue ? *newRowAccessor : *oldRowAccessor;
    int index = static_cast<int>(i) + 1;
    int column = param.ColumnIndex;
    // A NULL the user set is sent as NULL.
    if (withDefaults && !row.IsAssigned(column)) statement->SetDefaultValue(index, Metadata->GetDefaultValue(column));
    if (param.NewValue) {
      CheckMomentFits(row, column);
      CheckNumberFits(row, column);
      CheckBitsFit(row, column);
    }
    // A blob without a value is bound as the blob it is.
    BindRowColumn(statement, index, row, column, Metadata->GetColumnType(column), false);
  }
}

void TZGenericCachedResolver::CheckMomentFits(TZRowAccessor& row, int column) {
  const TZSQLType type = Metadata->GetColumnType(column);
  if (type != stTime && type != stTimestamp) return;
  bool isNull = false;
  const TDateTime value = row.GetTimestamp(column, isNull);
  if (isNull) return;
  if (!IsWholeMicrosecond(value))
    throw EZSQLException(Format(SZMomentFinerThanMicrosecond, {Metadata->GetColumnName(column)}));
  const int kept = KeptFractionDigits(column);
  if (kept >= 6) return;
  // The text the statement sends, its fraction written without trailing zeros.
  const AnsiString text = type == stTime ? SqlTimeText(value) : SqlTimestampText(value);
  const std::size_t point = text.find('.');
  if (point == AnsiString::npos || static_cast<int>(text.size() - point - 1) <= kept) return;
  if (kept == 0) throw EZSQLException(Format(SZMomentFinerThanSecond, {Metadata->GetColumnName(column), text}));
  throw EZSQLException(Format(SZMomentFinerThanColumn, {Metadata->GetColumnName(column), text, kept}));
}

namespace {

// The decimal places of a number's text ("1.50" has 1, "2.5E-7" has 8).
int DecimalPlaces(const AnsiString& text) {
  const std::size_t e = text.find_first_of("Ee");
  const AnsiString digits = text.substr(0, e);
  const std::size_t point = digits.find('.');
  const std::size_t last = digits.find_last_not_of('0');
  int places = point == AnsiString::npos || last == point ? 0 : static_cast<int>(last - point);
  if (e != AnsiString::npos) places -= std::atoi(text.c_str() + e + 1);
  return std::max(places, 0);
}

}  // namespace

void TZGenericCachedResolver::CheckNumberFits(TZRowAccessor& row, int column) {
  const TZSQLType type = Metadata->GetColumnType(column);
  const bool integer = type == stByte || type == stShort || type == stInteger || type == stLong;
  if (!integer && type != stDouble && type != stBigDecimal && !(type == stString && Metadata->IsDecimalText(column)))
    return;
  const int kept = KeptDecimalPlaces(column);
  TZKeptRange range;
  const bool ranged = KeptRange(column, range);
  if (kept < 0 && !ranged) return;
  bool isNull = false;
  const AnsiString text = integer            ? IntToStr(row.GetLong(column, isNull))
                          : type == stDouble ? FloatToSqlStr(row.GetDouble(column, isNull))
                          : type == stString ? row.GetString(column, isNull)
                                             : DecimalLiteral(row.GetBigDecimal(column, isNull));
  if (isNull) return;
  const AnsiString name = Metadata->GetColumnName(column);
  int order = 0;
  if (!TryCompareDecimalTexts(text, "0", order)) RaiseColumnValueNotHeld(text.data(), text.size(), name, "a number");
  if (kept >= 0 && DecimalPlaces(text) > kept)
    throw EZSQLException(Format(SZNumberFinerThanColumn, {name, text, kept}));
  if (!ranged || (range.zero && order == 0)) return;
  int below = 0, above = 0;
  TryCompareDecimalTexts(text, range.least, below);
  TryCompareDecimalTexts(text, range.greatest, above);
  if (below < 0 || above > 0)
    throw EZSQLException(Format(SZNumberBeyondColumn, {name, text, range.least + " to " + range.greatest +
                                                                       (range.zero ? " or 0" : "")}));
}

void TZGenericCachedResolver::CheckBitsFit(TZRowAccessor& row, int column) {
  const int kept = KeptBits(column);
  if (kept <= 0) return;
  bool isNull = false;
  const Ref<IZBlob> blob = row.GetBlob(column, isNull);
  if (isNull || !blob) return;
  const AnsiString bits = blob->GetString();
  // The server reads the bytes as one big-endian number.
  const std::size_t first = std::min(bits.find_first_not_of('\0'), bits.size());
  int width = static_cast<int>(bits.size() - first) * 8;
  if (width > 0)
    for (unsigned char top = static_cast<unsigned char>(bits[first]); (top & 0x80) == 0; top <<= 1) --width;
  if (width > kept)
    throw EZSQLException(Format(SZBitsBeyondColumn, {Metadata->GetColumnName(column), HexText(bits, "", ""), kept}));
}

AnsiString TZGenericCachedResolver::FormWhereClause(TZResolverParameters& columns, TZRowAccessor* oldRowAccessor) {
  if (WhereColumns.empty()) throw EZSQLException(SZNoRowCondition);
  std::size_t first = columns.size() - WhereColumns.size();
  TZResolverParameters kept(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(first));
  AnsiString condition;
  for (std::size_t i = 0; i < WhereColumns.size(); ++i) {
    const TZResolverParameter& param = columns[first + i];
    if (i > 0) condition += " AND ";
    const AnsiString name = QuoteName(param.ColumnName);
    if (oldRowAccessor->IsNull(param.ColumnIndex)) {
      condition += name + " IS NULL ";
    } else {
      condition += EqualsParameter(param.ColumnIndex, name, param.ColumnType);
      for (int mark = EqualsParameterMarks(param.ColumnType); mark > 0; --mark) kept.push_back(param);
    }
  }
  formedConditionColumns_.assign(kept.begin() + static_cast<std::ptrdiff_t>(first), kept.end());
  columns = std::move(kept);
  formedCondition_ = " WHERE " + condition;
  return formedCondition_;
}

AnsiString TZGenericCachedResolver::FormInsertStatement(TZResolverParameters& columns, TZRowAccessor* newRowAccessor) {
  AnsiString table = DefineTableName();
  DefineInsertColumns(columns);
  if (columns.empty()) throw EZSQLException(Format(SZNoColumnWritable, {table}));
  // With defaults, a column never assigned (whose default the row could not
  // take) is left to the server, which gives it the default the table has
  // now; a row without any assigned names them all. Without, it is NULL.
  TZResolverParameters assigned;
  for (const TZResolverParameter& param : columns)
    if (!CalcDefaults || newRowAccessor->IsAssigned(param.ColumnIndex)) assigned.push_back(param);
  if (!assigned.empty()) columns = std::move(assigned);
  std::vector<AnsiString> names, marks;
  for (const TZResolverParameter& param : columns) {
    names.push_back(QuoteName(param.ColumnName));
    marks.push_back("?");
  }
  return Format("INSERT INTO %s (%s) VALUES (%s)", {table, Join(names, ","), Join(marks, ",")});
}

AnsiString TZGenericCachedResolver::FormUpdateStatement(TZResolverParameters& columns, TZRowAccessor* oldRowAccessor,
                                                        TZRowAccessor* newRowAccessor) {
  AnsiString table = DefineTableName();
  CheckChangesWritable(table, oldRowAccessor, newRowAccessor);
  DefineUpdateColumns(columns, oldRowAccessor, newRowAccessor);
  if (columns.empty()) return AnsiString();
  std::vector<AnsiString> pairs;
  TZResolverParameters bound;
  for (const TZResolverParameter& param : columns) {
    const AnsiString name = QuoteName(param.ColumnName);
    // A column the edit left alone keeps the server's own value: the row
    // buffer may hold less than the server has (a float's digits, a zero
    // date, a fraction, a character outside the code page). One the server
    // updates itself is not named at all: "t=t" would stop it.
    if (UpdateAll && oldRowAccessor->CompareBuffers(oldRowAccessor->RowBuffer(), newRowAccessor->RowBuffer(),
                                                    {param.ColumnIndex}, {true}) == 0) {
      if (!IsServerUpdated(param.ColumnIndex)) pairs.push_back(name + "=" + name);
      continue;
    }
    pairs.push_back(name + "=?");
    bound.push_back(param);
  }
  columns = std::move(bound);
  if (pairs.empty()) return AnsiString();
  formedTable_ = table;
  AnsiString sql = Format("UPDATE %s SET %s", {table, Join(pairs, ",")});
  DefineWhereKeyColumns(columns);
  return sql + FormWhereClause(columns, oldRowAccessor);
}

AnsiString TZGenericCachedResolver::FormDeleteStatement(TZResolverParameters& columns, TZRowAccessor* oldRowAccessor) {
  formedTable_ = DefineTableName();
  AnsiString sql = Format("DELETE FROM %s", {formedTable_});
  DefineWhereKeyColumns(columns);
  return sql + FormWhereClause(columns, oldRowAccessor);
}

void TZGenericCachedResolver::PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType,
                                          TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor) {
  // An insert deleted before it was posted never reached the server.
  if (updateType == utDeleted && oldRowAccessor->RowBuffer()->UpdateType == utInserted) return;
  TZResolverParameters columns;
  AnsiString sql;
  switch (updateType) {
    case utInserted: sql = FormInsertStatement(columns, newRowAccessor); break;
    case utModified: sql = FormUpdateStatement(columns, oldRowAccessor, newRowAccessor); break;
    case utDeleted: sql = FormDeleteStatement(columns, oldRowAccessor); break;
    default: return;
  }
  if (sql.empty()) return;
  // A posted row is one row: a condition that matched none (a value that
  // does not read back as written) or several (equal rows without a key)
  // is an error, not a success. A driver that cannot count answers -1;
  // "ValidateUpdateCount" set to true holds it to the count all the same.
  Ref<IZStatement> owner = sender->GetStatement();
  const AnsiString setting = owner ? owner->GetProperties()->Values("ValidateUpdateCount") : AnsiString();
  const bool validate = setting.empty() || StrToBoolEx(setting);
  // The key's condition is counted too: an index the catalogue took for
  // the key, or a value compared less exactly than it is held, could name
  // several rows.
  const bool counted = updateType != utInserted && CountsRowsBeforeChange();
  // Rows equal in every column: any one of them is the row, so the change
  // is held to one. Otherwise the change runs unlimited under the guard, so
  // that a second row another session made match since the count shows in
  // the rows it reached, and is undone.
  const bool equalRows = counted && CheckConditionNamesOneRow(validate, oldRowAccessor, newRowAccessor) > 1;
  if (equalRows) sql += SingleRowClause();
  Ref<IZPreparedStatement> statement = Connection->PrepareStatement(sql);
  FillStatement(statement.get(), columns, oldRowAccessor, newRowAccessor);
  const bool guarded = updateType != utInserted && (CountsRowsBeforeChange() ? counted && !equalRows : validate) &&
                       OpenRowGuard();
  int count;
  try {
    count = RowsReached(updateType, statement->ExecuteUpdatePrepared());
  } catch (...) {
    try {
      if (guarded) CloseRowGuard(false);
    } catch (...) {
      // The statement's own error is the one to report.
    }
    throw;
  }
  // Several rows reached under the guard were undone: the refusal names
  // the table and the columns that could not tell the row apart.
  const bool several = (counted || guarded) && !equalRows && count > 1;
  const bool wrongCount = several || (validate && count != 1 && (count >= 0 || !setting.empty()));
  if (guarded) CloseRowGuard(!wrongCount);
  if (several) throw EZSQLException(Format(SZRowNotSingle, {count, formedTable_, WhereColumnNames()}));
  if (wrongCount && count == 0 && updateType != utInserted) throw EZSQLException(NoRowReached(columns));
  if (wrongCount) throw EZSQLException(Format(SZUpdateRecordCount, {count}) + InexactLookup(count, columns));
}

AnsiString TZGenericCachedResolver::WhereColumnNames() {
  std::vector<AnsiString> names;
  for (const TZResolverParameter& param : WhereColumns) names.push_back(param.ColumnName);
  return Join(names, ", ");
}

AnsiString TZGenericCachedResolver::NoRowReached(const TZResolverParameters& columns) {
  return Format(SZUpdateRecordCount, {0}) + Format(SZRowNotFound, {formedTable_, WhereColumnNames()}) +
         InexactLookup(0, columns);
}

AnsiString TZGenericCachedResolver::InexactLookup(int count, const TZResolverParameters& columns) {
  if (count != 0) return AnsiString();
  std::vector<AnsiString> names;
  for (const TZResolverParameter& param : columns) {
    const TZSQLType type = Metadata->GetColumnType(param.ColumnIndex);
    if (!param.NewValue && (type == stFloat || type == stDouble)) names.push_back(param.ColumnName);
  }
  return names.empty() ? AnsiString() : Format(SZInexactRowCondition, {Join(names, ", ")});
}

long long TZGenericCachedResolver::CheckConditionNamesOneRow(bool validate, TZRowAccessor* oldRowAccessor,
                                                             TZRowAccessor* newRowAccessor) {
  Ref<IZPreparedStatement> counting =
      Connection->PrepareStatement("SELECT COUNT(*) FROM " + formedTable_ + formedCondition_);
  long long rows = 0;
  try {
    FillStatement(counting.get(), formedConditionColumns_, oldRowAccessor, newRowAccessor);
    Ref<IZResultSet> result = counting->ExecuteQueryPrepared();
    if (result->Next()) rows = result->GetLong(1);
    result->Close();
  } catch (...) {
    counting->Close();
    throw;
  }
  counting->Close();
  if (rows == 1 || (rows == 0 && !validate)) return rows;
  if (rows == 0) throw EZSQLException(NoRowReached(formedConditionColumns_));
  // Rows equal in every column are one row to whoever reads the table:
  // changing any one of them changes the table alike.
  if (ConditionCoversTable()) return rows;
  throw EZSQLException(Format(SZRowNotSingle, {static_cast<int>(rows), formedTable_, WhereColumnNames()}));
}

bool TZGenericCachedResolver::ConditionCoversTable() {
  if (WhereColumns.empty() || !DatabaseMetadata) return false;
  const int column = WhereColumns.front().ColumnIndex;
  // Rows of a view equal in its columns may differ in the columns of its
  // table that it leaves out.
  if (IsView(column)) return false;
  const AnsiString table = Metadata->GetTableName(column);
  // Listed afresh: a column added since would pass a table whose rows
  // differ in that column.
  Ref<IZResultSet> listing = FreshColumnListing(column);
  // A column no statement may set is computed from the row's others: rows
  // equal in those are equal in it.
  int tableColumns = 0;
  for (listing->BeforeFirst(); listing->Next();)
    tableColumns += listing->GetString(columns::kTable) == table && !listing->GetBoolean(columns::kReadOnly);
  listing->Close();
  std::set<AnsiString> compared;
  for (const TZResolverParameter& param : WhereColumns) compared.insert(param.ColumnName);
  return ConditionExact() && tableColumns > 0 && static_cast<int>(compared.size()) >= tableColumns;
}

bool TZGenericCachedResolver::ConditionExact() {
  for (const TZResolverParameter& param : WhereColumns)
    if (!ComparesExactly(param.ColumnIndex)) return false;
  return true;
}

bool TZGenericCachedResolver::OpenRowGuard() {
  heldCommit_ = GuardsByHeldCommit() && Connection->GetAutoCommit();
  if (heldCommit_) {
    Connection->SetAutoCommit(false);
    return true;
  }
  openGuard_ = SingleRowGuard();
  if (openGuard_.open.empty()) return false;
  Connection->CreateStatement()->ExecuteUpdate(openGuard_.open);
  return true;
}

void TZGenericCachedResolver::CloseRowGuard(bool keep) {
  if (heldCommit_) {
    heldCommit_ = false;
    try {
      keep ? Connection->Commit() : Connection->Rollback();
    } catch (...) {
      Connection->SetAutoCommit(true);
      throw;
    }
    Connection->SetAutoCommit(true);
    return;
  }
  const AnsiString& sql = keep ? openGuard_.keep : openGuard_.undo;
  if (!sql.empty()) Connection->CreateStatement()->ExecuteUpdate(sql);
}

namespace {

Ref<IZBlob> DefaultBytes(IZResultSet& result, int column) {
  if (IsStreamSQLType(result.GetMetadata()->GetColumnType(column))) return result.GetBlob(column);
  const TByteDynArray bytes = result.GetBytes(column);
  return TZAbstractBlob::CreateWithData(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

void TZGenericCachedResolver::CalculateDefaults(IZCachedResultSet*, TZRowAccessor* rowAccessor) {
  if (!CalcDefaults) return;
  TZResolverParameters columns;
  DefineCalcColumns(columns, rowAccessor);
  AnsiString sql = FormCalculateStatement(columns);
  if (sql.empty()) return;
  Ref<IZStatement> statement = Connection->CreateStatement();
  try {
    Ref<IZResultSet> result = statement->ExecuteQuery(sql);
    if (result->Next()) {
      int count = std::min(result->GetMetadata()->GetColumnCount(), static_cast<int>(columns.size()));
      for (int c = 1; c <= count; ++c) {
        const TZResolverParameter& param = columns[c - 1];
        try {
          if (param.ColumnType == stAsciiStream) {
            rowAccessor->SetString(param.ColumnIndex, result->GetString(c));
            if (result->WasNull()) rowAccessor->SetNull(param.ColumnIndex);
          } else if (param.ColumnType == stBinaryStream) {
            // Left unfilled, the row would post NULL in place of the bytes.
            // A server that gives an expression no type (SQLite's X'...')
            // hands the default out as text or bytes.
            const Ref<IZBlob> blob = DefaultBytes(*result, c);
            if (result->WasNull()) rowAccessor->SetNull(param.ColumnIndex);
            else rowAccessor->SetBlob(param.ColumnIndex, blob);
          } else if (param.ColumnType != stUnicodeStream) {
            CopyResultSetColumn(*result, c, *rowAccessor, param.ColumnIndex, param.ColumnType);
          }
        } catch (const std::exception& e) {
          // A default the row cannot hold leaves the column as it was.
          if (RefusesDefaultNotHeld())
            throw EZSQLException(Format(SZDefaultNotHeld, {param.ColumnName, AnsiString(e.what())}));
        }
      }
    }
    result->Close();
  } catch (...) {
    statement->Close();
    throw;
  }
  statement->Close();
}

void TZGenericCachedResolver::UpdateAutoIncrementFields(IZCachedResultSet*, TZRowUpdateType, TZRowAccessor*,
                                                        TZRowAccessor*, IZCachedResolver*) {}
