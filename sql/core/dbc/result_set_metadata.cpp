// Column descriptions served to callers, and the unique labels that lookups
// by name match against (see result_set_metadata.h).

#include "sql/core/dbc/result_set_metadata.h"

#include "platform/rtl/text.h"
#include "sql/core/dbc/abstract_result_set.h"
#include "sql/core/dbc/catalogue_layouts.h"
#include "sql/core/dbc/identifier_convertor.h"
#include "sql/core/parsesql/select_schema.h"
#include "sql/core/parsesql/statement_analyser.h"
#include "sql/core/parsesql/tokenizer.h"

namespace {

// Columns of the catalogue's column listing.
using namespace catalogue_column::columns;

// The listing's row whose column name equals fieldName (exactly, or when
// exact is false, after upper-casing both); 0 when none does.
int FindListingRow(IZResultSet& listing, const AnsiString& fieldName, bool exact) {
  // The wanted name is upper-cased once, before the scan. The first match wins, so of two names
  // that differ only in case a loose search finds the one listed first.
  AnsiString wanted = exact ? fieldName : AnsiUpperCase(fieldName);
  // The listing is shared by the columns of its table, so its cursor stands where the last reader
  // left it. Without the rewind, rows above that point would be missed.
  listing.BeforeFirst();
  while (listing.Next()) {
    AnsiString name = listing.GetString(kName);
    if ((exact ? name : AnsiUpperCase(name)) == wanted) return listing.GetRow();
  }
  return 0;
}

// An argument of a catalogue cache key, as the cache writes it ("\\" and ":"
// escaped).
AnsiString CacheKeyPart(const AnsiString& part) {
  // Unescaped, two argument lists could give one key: catalogue "a:b" with schema "c" and
  // catalogue "a" with schema "b:c" would both read "a:b:c". Escaped, the first becomes "a\:b:c".
  AnsiString result;
  for (char c : part) {
    if (c == '\\' || c == ':') result += '\\';
    result += c;
  }
  return result;
}

// Leaves target as it was when the listing has null there. WasNull speaks of the value read last,
// so the read has to come first.
void ReadBoolean(IZResultSet& listing, int column, bool& target) {
  bool value = listing.GetBoolean(column);
  if (!listing.WasNull()) target = value;
}

}  // namespace

// Loaded is declared ahead of metadata_ and so is initialised first, while the parameter still
// holds its reference; declared after it, the test would see a moved-from one. Without metadata
// the object starts as loaded, and LoadedColumn serves the driver's descriptions as they are.
TZAbstractResultSetMetadata::TZAbstractResultSetMetadata(Ref<IZDatabaseMetadata> metadata, const AnsiString& sql,
                                                         TZAbstractResultSet* parentResultSet)
    : TContainedObject(parentResultSet),
      Loaded(!metadata),
      metadata_(std::move(metadata)),
      sql_(sql),
      resultSet_(parentResultSet) {
  if (metadata_) identifierConvertor_ = MakeRef<TZDefaultIdentifierConvertor>(metadata_);
}

void TZAbstractResultSetMetadata::LoadColumns() {
  // Set before the work, so that a LoadedColumn call made during the load gets the description as
  // it stands and does not start a second load.
  Loaded = true;
  TZColumnInfoList& columns = resultSet_->GetColumnsInfo();
  TZColumnInfoList described;
  // The snapshot serves twice: ListingsAreStale measures the listings against it, and
  // restoreDescribed puts it back before a second reading or after a failure.
  CopyColumnInfoList(columns, described);
  const auto restoreDescribed = [&] {
    for (int i = 0; i < columns.Count(); ++i) columns[i] = described[i];
  };
  try {
    if (!LoadColumnsOnce() || !ListingsAreStale(described)) return;
    // A table made again or altered since the catalogue listed it: the
    // listings are asked afresh, once.
    for (const AnsiString& key : listingKeys_) metadata_->ClearCacheEntry(key);
    // Both stores are emptied once the cache entries are gone; with tableColumns_ kept,
    // GetTableColumns would hand out the old listings again.
    listingKeys_.clear();
    tableColumns_.clear();
    // The first reading has cleared table names and may have replaced types, so the second must
    // start from the driver's descriptions.
    restoreDescribed();
    // The second reading is taken as it comes. Were it tested too, a column whose listed type
    // differs from the driver's for good would have the catalogue asked without end.
    LoadColumnsOnce();
  } catch (...) {
    // A catalogue that could not be asked (its session busy with another
    // result's rows) is asked again at the next need; kept half-read, the
    // columns it cleared would stay unwritable for good.
    restoreDescribed();
    Loaded = false;
    throw;
  }
}

bool TZAbstractResultSetMetadata::LoadColumnsOnce() {
  Ref<IZConnection> connection = metadata_->GetConnection();
  Ref<IZDriver> driver = connection->GetDriver();
  Ref<IZTokenizer> tokenizer = connection->GetTokenizer();
  Ref<IZSelectSchema> schema = driver->GetStatementAnalyser()->DefineSelectSchemaFromQuery(tokenizer.get(), sql_);
  // Not a SELECT the analyser understands: the driver's descriptions stand.
  if (!schema) return false;
  // The order matters: linking binds each "*" to its table, ReplaceStarColumns expands only bound
  // stars, and the field count means something only after that.
  schema->LinkReferences(identifierConvertor_.get());
  ReplaceStarColumns(schema.get());
  TZColumnInfoList& columns = resultSet_->GetColumnsInfo();
  // Equal counts let field i describe column i. A bound star over a three-column table plus one
  // expression expands to four fields, which matches four result columns; with any other count
  // columns are matched by label alone.
  bool byPosition = schema->GetFieldCount() == columns.Count();
  for (int i = 0; i < columns.Count(); ++i) LoadColumn(byPosition ? i + 1 : -1, columns[i], schema.get());
  // Comes last because it compares the table names that LoadColumn has just filled in.
  MarkRepeatedTables(*schema);
  return true;
}

// Compares each pair of tables once. For a table "staff" joined with "Staff", the columns read
// from either are marked, since the mark goes by table name and not by alias.
void TZAbstractResultSetMetadata::MarkRepeatedTables(IZSelectSchema& schema) {
  // Names compared as loosely as the server might: two spellings of one
  // table are taken for one table.
  auto same = [](const TZTableRef& a, const TZTableRef& b) {
    // A missing catalogue matches any other, and schemas are not compared, so doubtful pairs count
    // as the same table.
    return SameText(a.Table, b.Table) && (a.Catalog.empty() || b.Catalog.empty() || SameText(a.Catalog, b.Catalog));
  };
  TZColumnInfoList& columns = resultSet_->GetColumnsInfo();
  for (int i = 0; i < schema.GetTableCount(); ++i)
    for (int j = i + 1; j < schema.GetTableCount(); ++j) {
      if (!same(*schema.GetTable(i), *schema.GetTable(j))) continue;
      for (int c = 0; c < columns.Count(); ++c)
        if (SameText(columns[c].TableName, schema.GetTable(i)->Table)) columns[c].TableRepeated = true;
    }
}

// Works on the state after a reading: a column that no listing matched still has the empty name
// ClearColumn gave it. Expressions, which the driver describes without a table, do not count.
bool TZAbstractResultSetMetadata::ListingsAreStale(const TZColumnInfoList& described) {
  const TZColumnInfoList& columns = resultSet_->GetColumnsInfo();
  for (int i = 0; i < columns.Count(); ++i) {
    // A column of a table that its listing lacks, or lists with another
    // type than the one the driver describes.
    if (described[i].TableName.empty()) continue;
    if (columns[i].ColumnName.empty() || columns[i].ColumnType != described[i].ColumnType) return true;
  }
  return false;
}

void TZAbstractResultSetMetadata::LoadColumn(int columnIndex, TZColumnInfo& columnInfo,
                                             IZSelectSchema* selectSchema) {
  TZFieldRef* fieldRef = selectSchema->LinkFieldByIndexAndShortName(columnIndex, columnInfo.ColumnLabel);
  // Called even for a null fieldRef, because it also clears the description; the search below
  // relies on the empty ColumnName.
  bool found = ReadColumnByRef(fieldRef, columnInfo);
  // Qualified by a source that is no table (a derived table, a common table
  // expression): another table's column of that name is not this one.
  if (fieldRef && fieldRef->IsField && !fieldRef->Table.empty() && !fieldRef->TableRef) return;
  // The field's own name is searched where there is one: for "price AS p" the listings know
  // "price", not the label "p".
  const AnsiString& name = fieldRef ? fieldRef->Field : columnInfo.ColumnLabel;
  // Tables are tried in the schema's order, and the first that lists the name supplies the facts.
  for (int i = 0; i < selectSchema->GetTableCount() && columnInfo.ColumnName.empty() && !found; ++i)
    found = ReadColumnByName(name, selectSchema->GetTable(i), columnInfo);
}

// New fields go in ahead of the star, which moves right with each one and is deleted at the end.
// For fields "*", "x" and a table of a and b, i runs from 0 to 2, the star is removed at 2, and i
// then stands on "x".
void TZAbstractResultSetMetadata::ReplaceStarColumns(IZSelectSchema* selectSchema) {
  for (int i = 0; i < selectSchema->GetFieldCount();) {
    TZFieldRef* star = selectSchema->GetField(i);
    TZTableRef* table = star->TableRef;
    if (star->Field != "*" || !table) {
      ++i;
      continue;
    }
    Ref<IZResultSet> listing = GetTableColumns(table);
    listing->BeforeFirst();
    while (listing->Next())
      selectSchema->InsertField(i++, std::make_unique<TZFieldRef>(true, table->Catalog, table->Schema, table->Table,
                                                                  listing->GetString(kName), AnsiString(),
                                                                  table));
    selectSchema->DeleteField(star);
  }
}

// Both the star expansion and the column reads come here, so a table is listed once however many
// columns it supplies. LoadColumns empties the store when the listings prove stale.
Ref<IZResultSet> TZAbstractResultSetMetadata::GetTableColumns(TZTableRef* tableRef) {
  AnsiString key = tableRef->FullName();
  auto found = tableColumns_.find(key);
  if (found != tableColumns_.end()) return found->second;
  // The table name is a pattern to the catalogue: escape its wildcards so
  // "a_b" never lists the columns of "aXb".
  const AnsiString pattern = metadata_->AddEscapeCharToWildcards(tableRef->Table);
  Ref<IZResultSet> listing = metadata_->GetColumns(tableRef->Catalog, tableRef->Schema, pattern, "");
  tableColumns_[key] = listing;
  // Has to match the cache's own key character for character, or ClearCacheEntry would miss the
  // entry. It uses the escaped pattern because that is what GetColumns was given.
  listingKeys_.push_back("get-columns:" + CacheKeyPart(tableRef->Catalog) + ":" + CacheKeyPart(tableRef->Schema) +
                         ":" + CacheKeyPart(pattern) + ":");
  return listing;
}

// Type, nullability and default stay as the driver gave them. An expression, for which no listing
// row is found, therefore ends up read-only.
void TZAbstractResultSetMetadata::ClearColumn(TZColumnInfo& columnInfo) {
  columnInfo.ReadOnly = true;
  columnInfo.Writable = false;
  columnInfo.DefinitelyWritable = false;
  columnInfo.CatalogName.clear();
  columnInfo.SchemaName.clear();
  columnInfo.TableName.clear();
  columnInfo.ColumnName.clear();
}

bool TZAbstractResultSetMetadata::ReadColumnByRef(TZFieldRef* fieldRef, TZColumnInfo& columnInfo) {
  ClearColumn(columnInfo);
  if (!fieldRef || !fieldRef->IsField || !fieldRef->TableRef) return false;
  return ReadColumnByName(fieldRef->Field, fieldRef->TableRef, columnInfo);
}

bool TZAbstractResultSetMetadata::ReadColumnByName(const AnsiString& fieldName, TZTableRef* tableRef,
                                                   TZColumnInfo& columnInfo) {
  Ref<IZResultSet> listing = GetTableColumns(tableRef);
  if (!listing) return false;
  // The exact search goes first so that columns "Id" and "ID" of one table are kept apart; the
  // loose one only helps when no exact name exists.
  int row = FindListingRow(*listing, fieldName, true);
  if (!row) row = FindListingRow(*listing, fieldName, false);
  if (!row) return false;
  listing->MoveAbsolute(row);
  columnInfo.CatalogName = listing->GetString(kCat);
  columnInfo.SchemaName = listing->GetString(kSchem);
  columnInfo.TableName = listing->GetString(kTable);
  // Keeps the spelling of the query: a field "ID" found through a listed "id" is reported as "ID".
  columnInfo.ColumnName = fieldName;
  int dataType = listing->GetInt(kDataType);
  // Each WasNull has to follow its own read directly; another read in between would change what it
  // reports.
  if (!listing->WasNull()) columnInfo.ColumnType = static_cast<TZSQLType>(dataType);
  int nullable = listing->GetInt(kNullable);
  if (!listing->WasNull()) columnInfo.Nullable = static_cast<TZColumnNullableType>(nullable);
  ReadBoolean(*listing, kAutoIncrement, columnInfo.AutoIncrement);
  ReadBoolean(*listing, kCaseSensitive, columnInfo.CaseSensitive);
  ReadBoolean(*listing, kSearchable, columnInfo.Searchable);
  ReadBoolean(*listing, kWritable, columnInfo.Writable);
  ReadBoolean(*listing, kDefinitelyWritable, columnInfo.DefinitelyWritable);
  ReadBoolean(*listing, kReadOnly, columnInfo.ReadOnly);
  AnsiString defaultValue = listing->GetString(kDefault);
  if (!listing->WasNull()) columnInfo.DefaultValue = defaultValue;
  return true;
}

// Callers count columns from 1 and the list from 0.
TZColumnInfo& TZAbstractResultSetMetadata::Column(int column) const {
  return resultSet_->GetColumnsInfo().Get(column - 1);
}

// Loading may ask the catalogue and so may throw; Loaded is then false again and the next call
// retries.
TZColumnInfo& TZAbstractResultSetMetadata::LoadedColumn(int column) {
  if (!Loaded) LoadColumns();
  return Column(column);
}

int TZAbstractResultSetMetadata::GetColumnCount() { return resultSet_->GetColumnsInfo().Count(); }

// Getters that go through LoadedColumn may trigger the catalogue load; those that use Column
// answer without it.
bool TZAbstractResultSetMetadata::IsAutoIncrement(int column) { return LoadedColumn(column).AutoIncrement; }
bool TZAbstractResultSetMetadata::IsCaseSensitive(int column) { return LoadedColumn(column).CaseSensitive; }
bool TZAbstractResultSetMetadata::IsSearchable(int column) { return LoadedColumn(column).Searchable; }
bool TZAbstractResultSetMetadata::IsCurrency(int column) { return Column(column).Currency; }
bool TZAbstractResultSetMetadata::IsDecimalText(int column) { return Column(column).DecimalText; }
bool TZAbstractResultSetMetadata::IsTextOfAnyLength(int column) { return Column(column).TextOfAnyLength; }
bool TZAbstractResultSetMetadata::IsTableRepeated(int column) { return LoadedColumn(column).TableRepeated; }
TZColumnNullableType TZAbstractResultSetMetadata::IsNullable(int column) { return LoadedColumn(column).Nullable; }
bool TZAbstractResultSetMetadata::IsSigned(int column) { return Column(column).Signed; }
int TZAbstractResultSetMetadata::GetColumnDisplaySize(int column) { return Column(column).ColumnDisplaySize; }

// Labels "id", "id", "", "" become "id", "id_1", "Column", "Column_1": the count covers earlier
// columns with the same raw label, empty ones included.
AnsiString TZAbstractResultSetMetadata::GetColumnLabel(int column) {
  const TZColumnInfoList& columns = resultSet_->GetColumnsInfo();
  // Built for all columns at once, anew when the result set's columns changed
  // in number (a result set that reopened).
  if (static_cast<int>(columnsLabels_.size()) != columns.Count()) {
    columnsLabels_.clear();
    for (int i = 0; i < columns.Count(); ++i) {
      const AnsiString& label = columns[i].ColumnLabel;
      int count = 0;
      for (int j = 0; j < i; ++j)
        if (columns[j].ColumnLabel == label) ++count;
      AnsiString unique = label.empty() ? AnsiString("Column") : label;
      if (count > 0) unique += "_" + std::to_string(count);
      columnsLabels_.push_back(std::move(unique));
    }
  }
  Column(column);  // the list's index check
  return columnsLabels_[column - 1];
}

AnsiString TZAbstractResultSetMetadata::GetColumnName(int column) { return LoadedColumn(column).ColumnName; }
AnsiString TZAbstractResultSetMetadata::GetSchemaName(int column) { return LoadedColumn(column).SchemaName; }
int TZAbstractResultSetMetadata::GetPrecision(int column) { return Column(column).Precision; }
int TZAbstractResultSetMetadata::GetScale(int column) { return Column(column).Scale; }
AnsiString TZAbstractResultSetMetadata::GetTableName(int column) { return LoadedColumn(column).TableName; }
AnsiString TZAbstractResultSetMetadata::GetCatalogName(int column) { return LoadedColumn(column).CatalogName; }
// Does not trigger the load: it gives the driver's type until another getter has loaded the
// columns, and the listed type from then on.
TZSQLType TZAbstractResultSetMetadata::GetColumnType(int column) { return Column(column).ColumnType; }
AnsiString TZAbstractResultSetMetadata::GetColumnTypeName(int column) { return Column(column).GetColumnTypeName(); }
bool TZAbstractResultSetMetadata::IsReadOnly(int column) { return LoadedColumn(column).ReadOnly; }
bool TZAbstractResultSetMetadata::IsWritable(int column) { return LoadedColumn(column).Writable; }
bool TZAbstractResultSetMetadata::IsDefinitelyWritable(int column) { return LoadedColumn(column).DefinitelyWritable; }
AnsiString TZAbstractResultSetMetadata::GetDefaultValue(int column) { return LoadedColumn(column).DefaultValue; }
// An empty default counts as none, so it cannot be told from a null one.
bool TZAbstractResultSetMetadata::HasDefaultValue(int column) { return !LoadedColumn(column).DefaultValue.empty(); }
