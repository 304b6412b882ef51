// The database metadata base (see abstract_database_metadata.h): the cache of
// catalogue answers, the empty answers of the base, the best row identifier,
// and the copying of results into virtual result sets.

#include "sql/core/dbc/abstract_database_metadata.h"

#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/identifier_convertor.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"

namespace {

// Best-row-identifier rows describe a column of the row itself, for the
// session (scope 2), and never a pseudo column (1 = not pseudo).
constexpr int kBestRowSession = 2;
constexpr int kBestRowNotPseudo = 1;

// Puts a backslash before each backslash and colon, so that a colon inside a name cannot be taken
// for the separator CacheKey writes.
AnsiString EscapeKeyPart(const AnsiString& part) {
  AnsiString result;
  for (char c : part) {
    if (c == '\\' || c == ':') result += '\\';
    result += c;
  }
  return result;
}

// Joins the query name and its escaped arguments with colons. Without the escaping, {"a:b", "c"}
// and {"a", "b:c"} would share one key; with it they end in "a\:b:c" and "a:b\:c". Empty parts
// still add their colon, so the position of an argument is never lost.
AnsiString CacheKey(const char* query, std::initializer_list<AnsiString> parts) {
  AnsiString key = query;
  for (const AnsiString& part : parts) {
    key += ':';
    key += EscapeKeyPart(part);
  }
  return key;
}

AnsiString BoolKey(bool value) { return value ? "-1" : "0"; }

// Scans left to right and does not look again at text it has inserted, so a replacement may
// contain the searched text. An empty from would match at each position without moving pos on and
// loop forever; AddEscapeCharToWildcards returns early on an empty escape for that reason.
AnsiString ReplaceAll(const AnsiString& text, const AnsiString& from, const AnsiString& to) {
  AnsiString result;
  for (std::size_t pos = 0; pos < text.size();) {
    if (text.compare(pos, from.size(), from) == 0) {
      result += to;
      pos += from.size();
    } else {
      result += text[pos++];
    }
  }
  return result;
}

// Marks the columns that UncachedGetBestRowIdentifier leaves out when it has neither a primary key
// nor a unique index to go by.
bool IsBinaryOrLargeObject(TZSQLType type) {
  return type == stBytes || type == stAsciiStream || type == stUnicodeStream || type == stBinaryStream;
}

// Copies one value of the current row between equal column numbers, picking the getter and updater
// by the type the caller passes, which CopyToVirtualResultSet takes from the source.
void CopyColumn(IZResultSet& src, IZResultSet& dest, int column, TZSQLType type) {
  switch (type) {
    case stBoolean: dest.UpdateBoolean(column, src.GetBoolean(column)); break;
    case stByte: dest.UpdateByte(column, src.GetByte(column)); break;
    case stShort: dest.UpdateShort(column, src.GetShort(column)); break;
    case stInteger: dest.UpdateInt(column, src.GetInt(column)); break;
    case stLong: dest.UpdateLong(column, src.GetLong(column)); break;
    case stFloat: dest.UpdateFloat(column, src.GetFloat(column)); break;
    case stDouble: dest.UpdateDouble(column, src.GetDouble(column)); break;
    case stBigDecimal: dest.UpdateBigDecimal(column, src.GetBigDecimal(column)); break;
    case stUnicodeString: dest.UpdateUnicodeString(column, src.GetUnicodeString(column)); break;
    case stBytes: dest.UpdateBytes(column, src.GetBytes(column)); break;
    case stDate: dest.UpdateDate(column, src.GetDate(column)); break;
    case stTime: dest.UpdateTime(column, src.GetTime(column)); break;
    case stTimestamp: dest.UpdateTimestamp(column, src.GetTimestamp(column)); break;
    // The stream types share the string path: their content is copied as one string value, not as
    // a stream.
    case stString:
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream: dest.UpdateString(column, src.GetString(column)); break;
    default: return;  // an unknown type stays NULL
  }
  // WasNull speaks of the getter call just made, so it must be asked after the read. Without this
  // step a NULL integer would be stored as the plain value the getter returned.
  if (src.WasNull()) dest.UpdateNull(column);
}

// The type a layout gives its column name.
TZSQLType LayoutType(const TZMetadataColumnDefs& layout, const char* name) {
  // The comparison is exact, including case, and the first definition with the name decides.
  for (const TZMetadataColumnDef& def : layout)
    if (def.Name == name) return def.SQLType;
  throw EZSQLException(Format(SZColumnWasNotFound, {AnsiString(name)}));
}

// One catalogue value by the layout's type; NULL stays NULL.
void CopyCatalogueValue(IZResultSet& source, int from, IZVirtualResultSet& result, int to, TZSQLType type) {
  switch (type) {
    case stString:
    case stAsciiStream: {
      // Read first, then ask WasNull, as it reports on the last value fetched. The same order
      // holds in the other cases.
      const AnsiString value = source.GetString(from);
      if (!source.WasNull()) result.UpdateString(to, value);
      break;
    }
    case stShort: {
      const std::int16_t value = source.GetShort(from);
      if (!source.WasNull()) result.UpdateShort(to, value);
      break;
    }
    case stBoolean: {
      // Just the number 1 counts as true; 0, 2 and -1 all become false.
      const bool value = source.GetInt(from) == 1;
      if (!source.WasNull()) result.UpdateBoolean(to, value);
      break;
    }
    // Any layout type without a case of its own passes through int, so a layout that gains, say, a
    // floating-point or 64-bit column needs a new case here to keep its full value.
    default: {
      const int value = source.GetInt(from);
      if (!source.WasNull()) result.UpdateInt(to, value);
      break;
    }
  }
}

}  // namespace

// Registers the connection as the controller through TContainedObject and also keeps it for
// GetConnection. A null info is accepted; GetUserName then answers with an empty string.
TZAbstractDatabaseMetadata::TZAbstractDatabaseMetadata(IZConnection* connection, const AnsiString& url,
                                                       TStrings* info)
    : TContainedObject(connection), connection_(connection), url_(url), info_(info) {}

TZAbstractDatabaseMetadata::~TZAbstractDatabaseMetadata() { ClearCache(); }

// "UID" takes precedence, and "username" is consulted just when "UID" is absent or empty.
AnsiString TZAbstractDatabaseMetadata::GetUserName() {
  if (!info_) return AnsiString();
  AnsiString user = info_->Values("UID");
  return user.empty() ? info_->Values("username") : user;
}

// Joins the two numbers with a dot and no padding: major 7 and minor 2 give "7.2".
AnsiString TZAbstractDatabaseMetadata::GetDriverVersion() {
  return Format("%d.%d", {GetDriverMajorVersion(), GetDriverMinorVersion()});
}

Ref<IZConnection> TZAbstractDatabaseMetadata::GetConnection() { return connection_; }

// Builds a new convertor on each call and hands it a reference to this metadata object.
Ref<IZIdentifierConvertor> TZAbstractDatabaseMetadata::GetIdentifierConvertor() {
  return MakeRef<TZDefaultIdentifierConvertor>(Ref<IZDatabaseMetadata>(this));
}

// --- wildcards --------------------------------------------------------------------

void TZAbstractDatabaseMetadata::FillWildcards() { Wildcards = {'_', '%'}; }

// Filled on first use rather than in the constructor, so that a driver's
// FillWildcards is the one that runs.
const std::vector<char>& TZAbstractDatabaseMetadata::GetWildcards() {
  if (!wildcardsFilled_) {
    FillWildcards();
    wildcardsFilled_ = true;
  }
  return Wildcards;
}

// Turns the wildcard list into a table indexed by byte value, giving a constant-time test per
// character.
std::bitset<256> TZAbstractDatabaseMetadata::GetWildcardsSet() {
  std::bitset<256> result;
  // The cast matters where char is signed: a byte above 127 would otherwise turn into a huge index
  // and make set throw.
  for (char c : GetWildcards()) result.set(static_cast<unsigned char>(c));
  return result;
}

// Makes a literal name usable as a search pattern. With escape "\" and the default wildcards,
// "a_b\c" first becomes "a_b\\c" and then "a\_b\\c". A driver with no escape string gets the
// pattern back unchanged.
AnsiString TZAbstractDatabaseMetadata::AddEscapeCharToWildcards(const AnsiString& pattern) {
  AnsiString escape = GetSearchStringEscape();
  if (escape.empty()) return pattern;
  // The escape itself is doubled before the wildcards are treated; done afterwards, it would also
  // double the escapes just put before them.
  AnsiString result = ReplaceAll(pattern, escape, escape + escape);
  for (char wildcard : GetWildcards()) {
    AnsiString w(1, wildcard);
    result = ReplaceAll(result, w, escape + w);
  }
  return result;
}

// --- the cache ----------------------------------------------------------------------

void TZAbstractDatabaseMetadata::ClearCache() { cachedResultSets_.clear(); }

// The key must match the stored text exactly, including the escapes and separators written by
// CacheKey. An unknown key is ignored.
void TZAbstractDatabaseMetadata::ClearCacheEntry(const AnsiString& key) { cachedResultSets_.erase(key); }

// Answers from the cache or runs build and stores a copy. Cache and caller never share a result
// set, because each one has its own cursor and callers may close theirs, as
// UncachedGetBestRowIdentifier does. An entry stays until ClearCache or ClearCacheEntry removes
// it, so a later change to the database schema is not noticed before that.
Ref<IZResultSet> TZAbstractDatabaseMetadata::Cached(const AnsiString& key,
                                                    const std::function<Ref<IZResultSet>()>& build) {
  auto found = cachedResultSets_.find(key);
  if (found != cachedResultSets_.end()) return CloneCachedResultSet(found->second);
  // The build may itself come back into Cached, as the best row identifier does for keys, indexes
  // and columns. The map can therefore change here, and found must not be used past this point. If
  // build throws, nothing is stored.
  Ref<IZResultSet> result = build();
  // The copy goes into the map and the caller receives the built set itself; cloning leaves it
  // rewound to before its first row.
  cachedResultSets_[key] = CloneCachedResultSet(result);
  return result;
}

// The pattern shared by the getters: a key made of the query name and the arguments, and a lambda
// calling the virtual Uncached... builder, which is what a driver overrides. The lambda captures
// by reference, which holds because Cached runs it before returning; keeping it for later would
// leave the references dangling. Arguments enter the key as given, so patterns that differ in case
// have separate entries.
Ref<IZResultSet> TZAbstractDatabaseMetadata::GetProcedures(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                           const AnsiString& procedureNamePattern) {
  return Cached(CacheKey("get-procedures", {catalog, schemaPattern, procedureNamePattern}),
                [&] { return UncachedGetProcedures(catalog, schemaPattern, procedureNamePattern); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetProcedureColumns(const AnsiString& catalog,
                                                                 const AnsiString& schemaPattern,
                                                                 const AnsiString& procedureNamePattern,
                                                                 const AnsiString& columnNamePattern) {
  return Cached(
      CacheKey("get-procedure-columns", {catalog, schemaPattern, procedureNamePattern, columnNamePattern}),
      [&] { return UncachedGetProcedureColumns(catalog, schemaPattern, procedureNamePattern, columnNamePattern); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                       const AnsiString& tableNamePattern,
                                                       const TZStringDynArray& types) {
  // The type list has variable length and so is appended to the fixed arguments. Types TABLE and
  // VIEW for table pattern "%", with empty catalog and schema, give "get-tables:::%::TABLE:VIEW".
  // The order counts: VIEW before TABLE makes a second entry.
  AnsiString typesKey;
  for (const AnsiString& type : types) {
    typesKey += ':';
    typesKey += EscapeKeyPart(type);
  }
  return Cached(CacheKey("get-tables", {catalog, schemaPattern, tableNamePattern}) + ":" + typesKey,
                [&] { return UncachedGetTables(catalog, schemaPattern, tableNamePattern, types); });
}

// Without arguments the bare query name is the whole key, so one entry serves all callers.
Ref<IZResultSet> TZAbstractDatabaseMetadata::GetSchemas() {
  return Cached("get-schemas", [&] { return UncachedGetSchemas(); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetCatalogs() {
  return Cached("get-catalogs", [&] { return UncachedGetCatalogs(); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetTableTypes() {
  return Cached("get-table-types", [&] { return UncachedGetTableTypes(); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                        const AnsiString& tableNamePattern,
                                                        const AnsiString& columnNamePattern) {
  return Cached(CacheKey("get-columns", {catalog, schemaPattern, tableNamePattern, columnNamePattern}),
                [&] { return UncachedGetColumns(catalog, schemaPattern, tableNamePattern, columnNamePattern); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetColumnPrivileges(const AnsiString& catalog, const AnsiString& schema,
                                                                 const AnsiString& table,
                                                                 const AnsiString& columnNamePattern) {
  return Cached(CacheKey("get-column-privileges", {catalog, schema, table, columnNamePattern}),
                [&] { return UncachedGetColumnPrivileges(catalog, schema, table, columnNamePattern); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetTablePrivileges(const AnsiString& catalog,
                                                                const AnsiString& schemaPattern,
                                                                const AnsiString& tableNamePattern) {
  return Cached(CacheKey("get-table-privileges", {catalog, schemaPattern, tableNamePattern}),
                [&] { return UncachedGetTablePrivileges(catalog, schemaPattern, tableNamePattern); });
}

// Scope and nullable belong to the key because a driver's builder may depend on them: scope 2 with
// nullable true ends in ":2:-1". The base builder ignores both, so there such calls get separate
// entries with equal content.
Ref<IZResultSet> TZAbstractDatabaseMetadata::GetBestRowIdentifier(const AnsiString& catalog, const AnsiString& schema,
                                                                  const AnsiString& table, int scope, bool nullable) {
  return Cached(CacheKey("get-best-row-identifier", {catalog, schema, table, std::to_string(scope), BoolKey(nullable)}),
                [&] { return UncachedGetBestRowIdentifier(catalog, schema, table, scope, nullable); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetVersionColumns(const AnsiString& catalog, const AnsiString& schema,
                                                               const AnsiString& table) {
  return Cached(CacheKey("get-version-columns", {catalog, schema, table}),
                [&] { return UncachedGetVersionColumns(catalog, schema, table); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                                            const AnsiString& table) {
  return Cached(CacheKey("get-primary-keys", {catalog, schema, table}),
                [&] { return UncachedGetPrimaryKeys(catalog, schema, table); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetImportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                                             const AnsiString& table) {
  return Cached(CacheKey("get-imported-keys", {catalog, schema, table}),
                [&] { return UncachedGetImportedKeys(catalog, schema, table); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetExportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                                             const AnsiString& table) {
  return Cached(CacheKey("get-exported-keys", {catalog, schema, table}),
                [&] { return UncachedGetExportedKeys(catalog, schema, table); });
}

// The primary side comes first in the key and the foreign side second; asking for the same two
// tables the other way round is a different question with its own entry.
Ref<IZResultSet> TZAbstractDatabaseMetadata::GetCrossReference(const AnsiString& primaryCatalog,
                                                               const AnsiString& primarySchema,
                                                               const AnsiString& primaryTable,
                                                               const AnsiString& foreignCatalog,
                                                               const AnsiString& foreignSchema,
                                                               const AnsiString& foreignTable) {
  return Cached(CacheKey("get-cross-reference",
                         {primaryCatalog, primarySchema, primaryTable, foreignCatalog, foreignSchema, foreignTable}),
                [&] {
                  return UncachedGetCrossReference(primaryCatalog, primarySchema, primaryTable, foreignCatalog,
                                                   foreignSchema, foreignTable);
                });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetTypeInfo() {
  return Cached("get-type-info", [&] { return UncachedGetTypeInfo(); });
}

// Both flags are part of the key, since a list of unique indexes must not answer a call for all of
// them. Unique true and approximate false end the key in ":-1:0".
Ref<IZResultSet> TZAbstractDatabaseMetadata::GetIndexInfo(const AnsiString& catalog, const AnsiString& schema,
                                                          const AnsiString& table, bool unique, bool approximate) {
  return Cached(CacheKey("get-index-info", {catalog, schema, table, BoolKey(unique), BoolKey(approximate)}),
                [&] { return UncachedGetIndexInfo(catalog, schema, table, unique, approximate); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetSequences(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                          const AnsiString& sequenceNamePattern) {
  return Cached(CacheKey("get-sequences", {catalog, schemaPattern, sequenceNamePattern}),
                [&] { return UncachedGetSequences(catalog, schemaPattern, sequenceNamePattern); });
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::GetUDTs(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                     const AnsiString& typeNamePattern,
                                                     const TZIntegerDynArray& types) {
  // Numbers contain neither colon nor backslash, so they need no escaping. Types 1 and 2 add
  // ":1:2", and an empty list adds nothing.
  AnsiString typesKey;
  for (int type : types) {
    typesKey += ':';
    typesKey += std::to_string(type);
  }
  return Cached(CacheKey("get-udts", {catalog, schemaPattern, typeNamePattern}) + typesKey,
                [&] { return UncachedGetUDTs(catalog, schemaPattern, typeNamePattern, types); });
}

// --- the base's builders: empty answers of each layout ---------------------------

Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetTables(const AnsiString&, const AnsiString&,
                                                               const AnsiString&, const TZStringDynArray&) {
  // The arguments play no part: the answer has the layout's columns and no rows. Callers can thus
  // read it like a driver's answer, and Cached stores it in the same way.
  return ConstructVirtualResultSet(TablesColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetSchemas() {
  return ConstructVirtualResultSet(SchemasColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetCatalogs() {
  return ConstructVirtualResultSet(CatalogsColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetTableTypes() {
  return ConstructVirtualResultSet(TableTypesColumnDefs);
}
// While a driver leaves this as it is, the best row identifier is empty too, because its rows are
// drawn from the column list.
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetColumns(const AnsiString&, const AnsiString&,
                                                                const AnsiString&, const AnsiString&) {
  return ConstructVirtualResultSet(ColumnsColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetTablePrivileges(const AnsiString&, const AnsiString&,
                                                                        const AnsiString&) {
  return ConstructVirtualResultSet(TablePrivilegesColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString&, const AnsiString&,
                                                                         const AnsiString&, const AnsiString&) {
  return ConstructVirtualResultSet(ColumnPrivilegesColumnDefs);
}
// An override must supply COLUMN_NAME, which the best row identifier reads by name. An answer
// without rows makes that method turn to the indexes.
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString&, const AnsiString&,
                                                                    const AnsiString&) {
  return ConstructVirtualResultSet(PrimaryKeysColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetImportedKeys(const AnsiString&, const AnsiString&,
                                                                     const AnsiString&) {
  return ConstructVirtualResultSet(ImportedKeysColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetExportedKeys(const AnsiString&, const AnsiString&,
                                                                     const AnsiString&) {
  return ConstructVirtualResultSet(ExportedKeysColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetCrossReference(const AnsiString&, const AnsiString&,
                                                                       const AnsiString&, const AnsiString&,
                                                                       const AnsiString&, const AnsiString&) {
  return ConstructVirtualResultSet(CrossReferenceColumnDefs);
}
// An override has to honour the unique flag itself: the best row identifier asks for unique
// indexes and takes the rows it gets without checking them again.
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetIndexInfo(const AnsiString&, const AnsiString&,
                                                                  const AnsiString&, bool, bool) {
  return ConstructVirtualResultSet(IndexInfoColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetSequences(const AnsiString&, const AnsiString&,
                                                                  const AnsiString&) {
  return ConstructVirtualResultSet(SequencesColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetProcedures(const AnsiString&, const AnsiString&,
                                                                   const AnsiString&) {
  return ConstructVirtualResultSet(ProceduresColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetProcedureColumns(const AnsiString&, const AnsiString&,
                                                                         const AnsiString&, const AnsiString&) {
  return ConstructVirtualResultSet(ProcedureColumnsColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetVersionColumns(const AnsiString&, const AnsiString&,
                                                                       const AnsiString&) {
  return ConstructVirtualResultSet(VersionColumnsColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetTypeInfo() {
  return ConstructVirtualResultSet(TypeInfoColumnDefs);
}
Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetUDTs(const AnsiString&, const AnsiString&,
                                                             const AnsiString&, const TZIntegerDynArray&) {
  return ConstructVirtualResultSet(UDTsColumnDefs);
}

Ref<IZResultSet> TZAbstractDatabaseMetadata::UncachedGetBestRowIdentifier(const AnsiString& catalog,
                                                                          const AnsiString& schema,
                                                                          const AnsiString& table, int, bool) {
  // Works in three stages: the primary key's columns, failing that the columns of one unique
  // index, failing that all columns except binary and large ones. The rows are then built from the
  // column list, so they follow its order and not the order within the key.
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(BestRowIdentifierColumnDefs);
  std::vector<AnsiString> keyColumns;
  // Goes through the public getter, not the Uncached builder, so an answer already in the cache is
  // reused and a new one is kept for others.
  Ref<IZResultSet> keys = GetPrimaryKeys(catalog, schema, table);
  while (keys->Next()) keyColumns.push_back(keys->GetStringByName("COLUMN_NAME"));
  keys->Close();
  if (keyColumns.empty()) {
    Ref<IZResultSet> indexes = GetIndexInfo(catalog, schema, table, true, false);
    // The first index name met is chosen and just its columns are collected. Rows (ux_a, id),
    // (ux_a, code), (ux_b, mail) give id and code; adding mail would mix two separate keys.
    AnsiString chosen;
    while (indexes->Next()) {
      AnsiString indexName = indexes->GetStringByName("INDEX_NAME");
      if (chosen.empty()) chosen = indexName;
      if (indexName == chosen) keyColumns.push_back(indexes->GetStringByName("COLUMN_NAME"));
    }
    indexes->Close();
  }
  Ref<IZResultSet> columns = GetColumns(catalog, schema, table, "");
  while (columns->Next()) {
    AnsiString name = columns->GetStringByName("COLUMN_NAME");
    // With key columns known, others are skipped, names being compared without regard to case.
    // With none, the whole row has to identify itself, minus the types IsBinaryOrLargeObject
    // names.
    if (!keyColumns.empty()) {
      bool isKey = false;
      for (const AnsiString& key : keyColumns) isKey = isKey || SameText(key, name);
      if (!isKey) continue;
    } else if (IsBinaryOrLargeObject(static_cast<TZSQLType>(columns->GetIntByName("DATA_TYPE")))) {
      continue;
    }
    // The numbers passed below are positions in BestRowIdentifierColumnDefs, counted from 1, so a
    // change of order in that layout must be followed here.
    result->MoveToInsertRow();
    result->UpdateInt(1, kBestRowSession);
    result->UpdateString(2, name);
    result->UpdateInt(3, columns->GetIntByName("DATA_TYPE"));
    result->UpdateString(4, columns->GetStringByName("TYPE_NAME"));
    result->UpdateInt(5, columns->GetIntByName("COLUMN_SIZE"));
    result->UpdateInt(6, columns->GetIntByName("BUFFER_LENGTH"));
    result->UpdateInt(7, columns->GetIntByName("DECIMAL_DIGITS"));
    result->UpdateInt(8, kBestRowNotPseudo);
    result->InsertRow();
  }
  columns->Close();
  // Inserting leaves the cursor among the rows; going back lets the caller's first Next reach the
  // first one.
  result->BeforeFirst();
  return result;
}

// --- virtual result sets -------------------------------------------------------------

Ref<IZVirtualResultSet> TZAbstractDatabaseMetadata::ConstructVirtualResultSet(const TZMetadataColumnDefs& columnsDefs) {
  // Columns are added in layout order, which fixes the 1-based numbers that builders use when they
  // write by position.
  TZColumnInfoList columns;
  for (const TZMetadataColumnDef& def : columnsDefs) {
    TZColumnInfo& column = columns.Add();
    column.ColumnLabel = def.Name;
    column.ColumnType = def.SQLType;
    // The layout has one length, used both as precision and as display width. CloneCachedResultSet
    // relies on the two being equal.
    column.Precision = def.Length;
    column.ColumnDisplaySize = def.Length;
  }
  Ref<IZVirtualResultSet> result = MakeRef<TZVirtualResultSet>(columns, AnsiString());
  result->SetType(rtScrollInsensitive);
  // Left updatable so that the builders can insert rows; CopyToVirtualResultSet switches its
  // target to read-only once it is filled.
  result->SetConcurrency(rcUpdatable);
  return result;
}

// For queries whose select list already matches the layout. Values are copied by position and by
// the query's own column types, with no look at names, so the select list must keep the layout's
// order and have no more columns than it.
Ref<IZResultSet> TZAbstractDatabaseMetadata::CopyQuery(const AnsiString& sql, const TZMetadataColumnDefs& layout) {
  TZCatalogueQuery query(*GetConnection(), sql);
  return CopyToVirtualResultSet(query.ResultSet(), ConstructVirtualResultSet(layout));
}

Ref<IZVirtualResultSet> TZAbstractDatabaseMetadata::CopyCatalogue(const AnsiString& sql,
                                                                  const TZMetadataColumnDefs& layout,
                                                                  const std::vector<TZCatalogueColumn>& columns,
                                                                  const TZRowFiller& fill, bool required) {
  // For queries whose columns differ from the layout in order or name. Each entry of columns pairs
  // a query column with a layout column, found by name, and the layout's type decides how the
  // value is read.
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(layout);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    result->MoveToInsertRow();
    for (const TZCatalogueColumn& column : columns) {
      // A null Source means that the query uses the same name as the layout.
      const char* source = column.Source ? column.Source : column.Dest;
      // When columns are not required, a position of 0 means the query lacks this one, and the
      // layout column is left untouched. The type lookup below throws for a Dest unknown to the
      // layout, but it runs per row, so an empty query result does not reveal such a name.
      const int from = required ? query.Column({source}) : query->FindColumn(source);
      if (from)
        CopyCatalogueValue(*query, from, *result, result->FindColumn(column.Dest), LayoutType(layout, column.Dest));
    }
    // The filler runs after the plain copies and before the insert, so it can compute further
    // columns or replace copied ones. An empty function is skipped.
    if (fill) fill(*query, *result);
    result->InsertRow();
  }
  result->BeforeFirst();
  return result;
}

// Fills the four access flags of the row being written, so the caller must already be on the
// insert row. Read-only is the opposite of writable: false gives writable and definitely writable
// false and read-only true, while searchable is true either way.
void TZAbstractDatabaseMetadata::UpdateColumnAccess(IZResultSet& row, bool writable) {
  using namespace catalogue_column::columns;
  row.UpdateBoolean(kSearchable, true);
  row.UpdateBoolean(kWritable, writable);
  row.UpdateBoolean(kDefinitelyWritable, writable);
  row.UpdateBoolean(kReadOnly, !writable);
}

// Makes one row per entry, in the order given and without removing duplicates. A driver can return
// the result straight from its UncachedGetTableTypes.
Ref<IZVirtualResultSet> TZAbstractDatabaseMetadata::ConstructTableTypes(const std::vector<const char*>& types) {
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TableTypesColumnDefs);
  for (const char* type : types) {
    result->MoveToInsertRow();
    result->UpdateString(1, type);
    result->InsertRow();
  }
  result->BeforeFirst();
  return result;
}

// Copies from the source's current position onward, so rows already passed are missed unless the
// caller rewinds first, as CloneCachedResultSet does. The target needs at least as many columns as
// the source, in the same order. The object returned is the target passed in.
Ref<IZVirtualResultSet> TZAbstractDatabaseMetadata::CopyToVirtualResultSet(const Ref<IZResultSet>& srcResultSet,
                                                                          const Ref<IZVirtualResultSet>& destResultSet) {
  destResultSet->SetType(rtScrollInsensitive);
  // Inserting needs an updatable set, and the caller may pass a newly made one whose mode has not
  // been set.
  destResultSet->SetConcurrency(rcUpdatable);
  Ref<IZResultSetMetadata> metadata = srcResultSet->GetMetadata();
  int count = metadata->GetColumnCount();
  while (srcResultSet->Next()) {
    destResultSet->MoveToInsertRow();
    // Column numbers start at 1, and the source's type for each decides how CopyColumn moves the
    // value.
    for (int i = 1; i <= count; ++i) CopyColumn(*srcResultSet, *destResultSet, i, metadata->GetColumnType(i));
    destResultSet->InsertRow();
  }
  destResultSet->BeforeFirst();
  // Done last, since the inserts above need write access. Copies handed out from the cache are
  // therefore read-only.
  destResultSet->SetConcurrency(rcReadOnly);
  return destResultSet;
}

// Rebuilds the column list from the result's own metadata, so it serves any layout without being
// told which one, and then copies the rows into a new set.
Ref<IZResultSet> TZAbstractDatabaseMetadata::CloneCachedResultSet(const Ref<IZResultSet>& resultSet) {
  Ref<IZResultSetMetadata> metadata = resultSet->GetMetadata();
  TZColumnInfoList columns;
  for (int i = 1; i <= metadata->GetColumnCount(); ++i) {
    TZColumnInfo& column = columns.Add();
    column.ColumnLabel = metadata->GetColumnLabel(i);
    column.ColumnType = metadata->GetColumnType(i);
    column.Precision = metadata->GetPrecision(i);
    // Display width is taken from the precision, matching how ConstructVirtualResultSet sets both
    // from one length.
    column.ColumnDisplaySize = column.Precision;
  }
  // The source may have been read before, and the copy starts at its cursor; without the rewind,
  // rows could be missing. Results passed here must therefore be able to scroll back.
  resultSet->BeforeFirst();
  Ref<IZVirtualResultSet> copy =
      CopyToVirtualResultSet(resultSet, MakeRef<TZVirtualResultSet>(columns, AnsiString()));
  // Copying ran the source to its end. On a cache miss that same set goes to the caller, who would
  // otherwise find no rows.
  resultSet->BeforeFirst();
  return copy;
}
