// The ADO driver's metadata: capability texts, and the catalogue builders
// over the ADO connection's schema rowsets (see ado_metadata.h).

#include "sql/drivers/ado/ado_metadata.h"

#include "platform/rtl/text.h"
#include "sql/core/dbc/mssql_functions.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/drivers/ado/ado_connection.h"
#include "sql/drivers/ado/ado_result_set.h"
#include "sql/drivers/ado/ado_utils.h"

namespace {

// Turns the data source's schema rowsets into the fixed column layouts that callers of the
// catalogue expect. A getter hands Build a layout, a schema number, its arguments in restriction
// order and a function that copies one row; Build opens the rowset through AdoOpenSchema, which
// checks the supported list and has BuildRestrictions turn the arguments into an array. That list
// is filled by InitializeSchemas on a metadata object's first need and shared by the whole file.
// Column defaults take a second path, a query of the source's own catalogue in StoredDefaults.
// Table types and UDTs are answered without a rowset.
struct SupportedSchema {
  TGUID guid;
  std::uint32_t restrictions;
  int number;
};

// What the last metadata object to ask learnt of its connection's schema
// rowsets; every ADO metadata object reads it.
std::vector<SupportedSchema> supportedSchemas;

// The first match wins, and null means the data source lists no such schema. The pointer reaches
// into supportedSchemas, so it holds only until InitializeSchemas clears the list again.
const SupportedSchema* FindSchema(int number) {
  for (const SupportedSchema& schema : supportedSchemas)
    if (schema.number == number) return &schema;
  return nullptr;
}

enum class As { Text, Short, Int, Bool };

// Copies a column of the schema row into a column of the insert row; a
// null value, or a column the schema row lacks, leaves it null.
void Copy(TZAdoResultSet& from, const char* fromName, IZResultSet& to, const char* toName, As as) {
  // A position of 0 or less stands for a column the rowset lacks. The null test must come before
  // the read, since the typed getters hand on a plain value and the target would no longer be
  // null.
  const int column = from.FindColumn(fromName);
  if (column <= 0 || from.IsNull(column)) return;
  switch (as) {
    case As::Text: to.UpdateStringByName(toName, from.GetString(column)); break;
    case As::Short: to.UpdateShortByName(toName, from.GetShort(column)); break;
    case As::Int: to.UpdateIntByName(toName, from.GetInt(column)); break;
    case As::Bool: to.UpdateBooleanByName(toName, from.GetBoolean(column)); break;
  }
}

void Copy(TZAdoResultSet& from, const char* name, IZResultSet& to, As as) { Copy(from, name, to, name, as); }

// A DataTypeEnum column of the schema row as the column type's ordinal.
void CopyType(TZAdoResultSet& from, const char* fromName, IZResultSet& to, const char* toName) {
  const int column = from.FindColumn(fromName);
  if (column <= 0 || from.IsNull(column)) return;
  // The source's type code is not the number callers expect, so it is mapped first; a plain Copy
  // as Short would store the raw code.
  to.UpdateShortByName(toName, static_cast<std::int16_t>(ConvertAdoToSqlType(from.GetShort(column))));
}

// The search escapes taken out of a pattern: a restriction is an exact name.
AnsiString ExactName(const AnsiString& pattern) {
  // A '/' is dropped and the character after it kept, whatever it is: "my/_table" gives "my_table"
  // and "a//b" gives "a/b". A '/' at the very end has nothing to escape and stays. Unescaped '%'
  // and '_' stay too, as part of the name.
  AnsiString name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '/' && i + 1 < pattern.size()) ++i;
    name += pattern[i];
  }
  return name;
}

}  // namespace

TZAdoDatabaseMetadata::TZAdoDatabaseMetadata(IZConnection* connection, const AnsiString& url, TStrings* info)
    : TZAbstractDatabaseMetadata(connection, url, info) {}

AnsiString TZAdoDatabaseMetadata::GetDatabaseProductVersion() {
  return Query<IZAdoConnection>(GetConnection())->GetAdoConnection()->Version();
}

AnsiString TZAdoDatabaseMetadata::GetIdentifierQuoteString() {
  const AnsiString quote = Query<IZAdoConnection>(GetConnection())->GetAdoConnection()->IdentifierQuote();
  // With no quote from the data source the answer is a pair of brackets, the opening and the
  // closing character, so that a name order is written [order].
  return quote.empty() ? AnsiString("[]") : quote;
}

// This list and the three after it are SQL Server's, as fixed texts; the data source is not asked.
AnsiString TZAdoDatabaseMetadata::GetNumericFunctions() { return kMsSqlNumericFunctions; }

AnsiString TZAdoDatabaseMetadata::GetStringFunctions() { return kMsSqlStringFunctions; }

AnsiString TZAdoDatabaseMetadata::GetSystemFunctions() { return kMsSqlSystemFunctions; }

AnsiString TZAdoDatabaseMetadata::GetTimeDateFunctions() { return kMsSqlTimeDateFunctions; }

// --- schema rowsets

void TZAdoDatabaseMetadata::InitializeSchemas() {
  if (!adoConnection_) adoConnection_ = Query<IZAdoConnection>(GetConnection())->GetAdoConnection();
  // Cleared first because the list is shared: entries left from another connection would be found
  // ahead of the new ones.
  supportedSchemas.clear();
  // A schema arrives as a GUID with a bit mask of the restrictions it takes; the number added is
  // the adSchema code that the getters search by.
  for (const AdoSchemaSupport& schema : adoConnection_->GetSchemas())
    supportedSchemas.push_back({schema.schema, schema.restrictions, ConvertOleDBToAdoSchema(schema.schema)});
  // Set last, so a failure in GetSchemas leaves the flag off and the next call tries again.
  schemasRead_ = true;
}

Variant TZAdoDatabaseMetadata::BuildRestrictions(int schema, const std::vector<AnsiString>& args) {
  if (!schemasRead_) InitializeSchemas();
  const SupportedSchema* supported = FindSchema(schema);
  // Null restricts nothing; getters without arguments, such as UncachedGetSchemas, get it.
  if (args.empty() || !supported) return Null();
  // Positions carry the meaning, so the array keeps a place for each argument and the unset ones
  // stay Empty. With the mask 7 and the arguments "", "public" and "orders", the bounds are 0 to
  // 2, place 0 stays Empty and places 1 and 2 are filled.
  Variant restrictions = VarArrayCreate(0, static_cast<int>(args.size()) - 1, varVariant);
  // Bit i of the mask says whether the source takes restriction i. With the mask 5 (binary 101) an
  // argument at place 1 is dropped without an error, and the answer may hold more rows than were
  // asked for.
  for (std::size_t i = 0; i < args.size(); ++i)
    if ((supported->restrictions & (1u << i)) && !args[i].empty())
      VarArrayPut(restrictions, Variant(ExactName(args[i])), static_cast<int>(i));
  return restrictions;
}

Ref<Recordset15> TZAdoDatabaseMetadata::AdoOpenSchema(int schema, const std::vector<AnsiString>& args) {
  if (!schemasRead_) InitializeSchemas();
  // An unlisted schema is not even tried. Together with the catch below this makes null the one
  // sign of no rowset, which Build turns into an empty result. A failure to read the list itself
  // is raised outside the try and reaches the caller.
  if (!FindSchema(schema)) return nullptr;
  try {
    return adoConnection_->OpenSchema(schema, BuildRestrictions(schema, args));
  } catch (const Exception&) {
    // A schema the data source cannot give is an empty answer.
    return nullptr;
  }
}

Ref<IZResultSet> TZAdoDatabaseMetadata::Build(const TZMetadataColumnDefs& layout, int schema,
                                              const std::vector<AnsiString>& args, const RowCopier& copy,
                                              const AnsiString& sort) {
  // Made before the rowset is opened, so that a schema the source cannot give still yields a
  // result with the right columns and no rows.
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(layout);
  Ref<Recordset15> recordset = AdoOpenSchema(schema, args);
  if (!recordset) return result;
  // Must come before the loop, as rows are copied in the order the recordset gives them.
  if (!sort.empty()) recordset->SetSort(sort);
  // Serves only as the owner the ADO result set asks for. Both are closed on either way out of the
  // loop, the result set before its statement.
  Ref<IZStatement> statement = GetConnection()->CreateStatement();
  auto rows = MakeRef<TZAdoResultSet>(statement, recordset, AnsiString());
  try {
    while (rows->Next()) {
      result->MoveToInsertRow();
      // A copier that answers false has its row left out; UncachedGetVersionColumns filters that
      // way.
      if (copy(*rows, *result)) result->InsertRow();
    }
  } catch (...) {
    rows->Close();
    statement->Close();
    throw;
  }
  rows->Close();
  statement->Close();
  // The inserts have moved the cursor; from before the first row, the caller's first Next gives
  // row one.
  result->BeforeFirst();
  return result;
}

// --- builders

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetProcedures(const AnsiString& catalog,
                                                              const AnsiString& schemaPattern,
                                                              const AnsiString& procedureNamePattern) {
  // The fourth restriction is the procedure type, left blank to get procedures and functions
  // alike.
  return Build(ProceduresColumnDefs, adSchemaProcedures, {catalog, schemaPattern, procedureNamePattern, ""},
               [](TZAdoResultSet& from, IZResultSet& to) {
                 Copy(from, "PROCEDURE_CATALOG", to, "PROCEDURE_CAT", As::Text);
                 Copy(from, "PROCEDURE_SCHEMA", to, "PROCEDURE_SCHEM", As::Text);
                 Copy(from, "PROCEDURE_NAME", to, As::Text);
                 Copy(from, "DESCRIPTION", to, "REMARKS", As::Text);
                 // OLE DB counts from 1 (unknown, procedure, function) and the target from 0, so 2
                 // becomes 1 and 3 becomes 2.
                 to.UpdateShortByName("PROCEDURE_TYPE",
                                      static_cast<std::int16_t>(from.GetShortByName("PROCEDURE_TYPE") - 1));
                 return true;
               });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetProcedureColumns(const AnsiString& catalog,
                                                                    const AnsiString& schemaPattern,
                                                                    const AnsiString& procedureNamePattern,
                                                                    const AnsiString&) {
  return Build(ProcedureColumnsColumnDefs, adSchemaProcedureParameters, {catalog, schemaPattern, procedureNamePattern},
               [](TZAdoResultSet& from, IZResultSet& to) {
                 Copy(from, "PROCEDURE_CATALOG", to, "PROCEDURE_CAT", As::Text);
                 Copy(from, "PROCEDURE_SCHEMA", to, "PROCEDURE_SCHEM", As::Text);
                 Copy(from, "PROCEDURE_NAME", to, As::Text);
                 Copy(from, "PARAMETER_NAME", to, "COLUMN_NAME", As::Text);
                 std::int16_t columnType = 0;
                 // The two numberings differ in the middle: 2 and 3 change places, 1 and 4 stay,
                 // and any other value gives 0.
                 switch (from.GetShortByName("PARAMETER_TYPE")) {
                   case 1: columnType = 1; break;
                   case 2: columnType = 3; break;
                   case 3: columnType = 2; break;
                   case 4: columnType = 4; break;
                   default: break;
                 }
                 to.UpdateShortByName("COLUMN_TYPE", columnType);
                 CopyType(from, "DATA_TYPE", to, "DATA_TYPE");
                 Copy(from, "TYPE_NAME", to, As::Text);
                 Copy(from, "NUMERIC_PRECISION", to, "PRECISION", As::Int);
                 Copy(from, "CHARACTER_OCTET_LENGTH", to, "LENGTH", As::Int);
                 Copy(from, "NUMERIC_SCALE", to, "SCALE", As::Short);
                 const AnsiString nullable = from.GetStringByName("IS_NULLABLE");
                 to.UpdateShortByName("NULLABLE", nullable == "NO" ? 0 : nullable == "YES" ? 1 : 2);
                 Copy(from, "DESCRIPTION", to, "REMARKS", As::Text);
                 return true;
               });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                          const AnsiString& tableNamePattern,
                                                          const TZStringDynArray& types) {
  AnsiString typeList;
  // Joined into one restriction: TABLE and VIEW give first "TABLE", then "TABLE,VIEW". No types
  // leave the text empty, and BuildRestrictions then sets no type restriction, so tables of every
  // type come back.
  for (const AnsiString& type : types) typeList += (typeList.empty() ? "" : ",") + type;
  return Build(TablesColumnDefs, adSchemaTables, {catalog, schemaPattern, tableNamePattern, typeList},
               [](TZAdoResultSet& from, IZResultSet& to) {
                 Copy(from, "TABLE_CATALOG", to, "TABLE_CAT", As::Text);
                 Copy(from, "TABLE_SCHEMA", to, "TABLE_SCHEM", As::Text);
                 Copy(from, "TABLE_NAME", to, As::Text);
                 Copy(from, "TABLE_TYPE", to, As::Text);
                 Copy(from, "DESCRIPTION", to, "REMARKS", As::Text);
                 return true;
               });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetSchemas() {
  return Build(SchemasColumnDefs, adSchemaSchemata, {}, [](TZAdoResultSet& from, IZResultSet& to) {
    Copy(from, "SCHEMA_NAME", to, "TABLE_SCHEM", As::Text);
    return true;
  });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetCatalogs() {
  return Build(CatalogsColumnDefs, adSchemaCatalogs, {}, [](TZAdoResultSet& from, IZResultSet& to) {
    Copy(from, "CATALOG_NAME", to, "TABLE_CAT", As::Text);
    return true;
  });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetTableTypes() {
  // A fixed list, the same for any data source; the connection is not asked which of them it has.
  return ConstructTableTypes(
      {"ALIAS", "TABLE", "SYNONYM", "SYSTEM TABLE", "VIEW", "GLOBAL TEMPORARY", "LOCAL TEMPORARY", "SYSTEM VIEW"});
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                           const AnsiString& tableNamePattern,
                                                           const AnsiString& columnNamePattern) {
  return Build(
      ColumnsColumnDefs, adSchemaColumns, {catalog, schemaPattern, tableNamePattern, columnNamePattern},
      [this, sqlite = adoConnection_ && SameText(adoConnection_->DbmsName(), "SQLite"),
       defaults = std::map<std::pair<AnsiString, AnsiString>, std::map<AnsiString, AnsiString>>()](
          TZAdoResultSet& from, IZResultSet& to) mutable {
        Copy(from, "TABLE_CATALOG", to, "TABLE_CAT", As::Text);
        Copy(from, "TABLE_SCHEMA", to, "TABLE_SCHEM", As::Text);
        Copy(from, "TABLE_NAME", to, As::Text);
        Copy(from, "COLUMN_NAME", to, As::Text);
        Copy(from, "CHARACTER_MAXIMUM_LENGTH", to, "COLUMN_SIZE", As::Int);
        Copy(from, "CHARACTER_MAXIMUM_LENGTH", to, "BUFFER_LENGTH", As::Int);
        Copy(from, "NUMERIC_SCALE", to, "DECIMAL_DIGITS", As::Int);
        Copy(from, "NUMERIC_PRECISION", to, "NUM_PREC_RADIX", As::Int);
        const bool nullable = from.GetBooleanByName("IS_NULLABLE");
        to.UpdateShortByName("NULLABLE", nullable ? 1 : 0);
        Copy(from, "DESCRIPTION", to, "REMARKS", As::Text);
        // Some ODBC drivers alter the default they hand over (SQLite's takes
        // its outer quotes off; psqlODBC gives a long one as a mere word):
        // the source's own catalogue keeps it as the expression it is.
        // SQLite's driver gives an empty text as no default at all, so there
        // the table's list alone says which columns have one.
        const int given = from.FindColumn("COLUMN_DEFAULT");
        const bool named = given > 0 && !from.IsNull(given);
        const std::pair<AnsiString, AnsiString> table{from.GetStringByName("TABLE_SCHEMA"),
                                                      from.GetStringByName("TABLE_NAME")};
        // One query per table, not per column: the copier is mutable and keeps the map from row to
        // row, so the 12 columns of a table cost one StoredDefaults call. An empty answer is kept
        // too, so a table without defaults is not asked again.
        if (!defaults.count(table)) defaults[table] = StoredDefaults(table.first, table.second);
        const auto& stored = defaults[table];
        const auto found = stored.find(from.GetStringByName("COLUMN_NAME"));
        // The stored expression is preferred to the driver's text. With the sqlite flag off it
        // counts only where the driver reports a default too, and a reported one missing from the
        // list keeps the driver's text. Otherwise COLUMN_DEF is not touched.
        if (found != stored.end() && (named || sqlite))
          to.UpdateStringByName("COLUMN_DEF", found->second);
        else if (named && !sqlite)
          to.UpdateStringByName("COLUMN_DEF", from.GetString(given));
        Copy(from, "DATETIME_PRECISION", to, "SQL_DATETIME_SUB", As::Short);
        Copy(from, "CHARACTER_OCTET_LENGTH", to, "CHAR_OCTET_LENGTH", As::Int);
        Copy(from, "ORDINAL_POSITION", to, As::Int);
        // The catalogue's usual YES and NO, not the Boolean's own text.
        to.UpdateStringByName("IS_NULLABLE", nullable ? "YES" : "NO");
        const int flags = from.GetIntByName("COLUMN_FLAGS");
        // Two flags give three cases here. WRITE sets both WRITABLE and DEFINITELYWRITABLE,
        // WRITEUNKNOWN alone sets only WRITABLE, and neither of them sets only READONLY.
        to.UpdateBooleanByName("WRITABLE", (flags & (DBCOLUMNFLAGS_WRITE | DBCOLUMNFLAGS_WRITEUNKNOWN)) != 0);
        to.UpdateBooleanByName("DEFINITELYWRITABLE", (flags & DBCOLUMNFLAGS_WRITE) != 0);
        to.UpdateBooleanByName("READONLY", (flags & (DBCOLUMNFLAGS_WRITE | DBCOLUMNFLAGS_WRITEUNKNOWN)) == 0);
        to.UpdateBooleanByName("SEARCHABLE", (flags & DBCOLUMNFLAGS_ISLONG) == 0);
        return true;
      },
      "ORDINAL_POSITION");
}

// Maps a column's name to its default expression. A column without a default has no entry, and a
// source other than SQLite and PostgreSQL gives an empty map, which sends the caller back to the
// driver's text.
std::map<AnsiString, AnsiString> TZAdoDatabaseMetadata::StoredDefaults(const AnsiString& schema,
                                                                        const AnsiString& table) {
  std::map<AnsiString, AnsiString> defaults;
  const AnsiString dbms = adoConnection_ ? adoConnection_->DbmsName() : AnsiString();
  AnsiString sql;
  if (SameText(dbms, "SQLite")) {
    sql = "PRAGMA table_info(" + QuotedStr(table) + ")";
  } else if (SameText(dbms, "PostgreSQL")) {
    sql = "SELECT a.attname AS name, pg_catalog.pg_get_expr(d.adbin, d.adrelid) AS dflt_value"
          " FROM pg_catalog.pg_attrdef d"
          " JOIN pg_catalog.pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum"
          " JOIN pg_catalog.pg_class c ON c.oid = d.adrelid"
          " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
          " WHERE n.nspname = " + QuotedStr(schema) + " AND c.relname = " + QuotedStr(table);
  } else {
    return defaults;
  }
  Ref<IZStatement> statement = GetConnection()->CreateStatement();
  Ref<IZResultSet> columns = statement->ExecuteQuery(sql);
  while (columns->Next()) {
    // WasNull speaks of the last column read, so dflt_value must be read and tested before name
    // is. SQLite lists a column without a default with a null here, and it is left out.
    const AnsiString value = columns->GetStringByName("dflt_value");
    if (!columns->WasNull()) defaults[columns->GetStringByName("name")] = value;
  }
  columns->Close();
  statement->Close();
  return defaults;
}

namespace {

// Shared by the column and the table privileges, which differ in COLUMN_NAME alone. It answers
// true whatever the row, so Build keeps them all. IS_GRANTABLE comes as a Boolean and leaves as
// YES or NO.
bool CopyPrivilege(TZAdoResultSet& from, IZResultSet& to, bool withColumn) {
  Copy(from, "TABLE_CATALOG", to, "TABLE_CAT", As::Text);
  Copy(from, "TABLE_SCHEMA", to, "TABLE_SCHEM", As::Text);
  Copy(from, "TABLE_NAME", to, As::Text);
  if (withColumn) Copy(from, "COLUMN_NAME", to, As::Text);
  Copy(from, "GRANTOR", to, As::Text);
  Copy(from, "GRANTEE", to, As::Text);
  Copy(from, "PRIVILEGE_TYPE", to, "PRIVILEGE", As::Text);
  to.UpdateStringByName("IS_GRANTABLE", from.GetBooleanByName("IS_GRANTABLE") ? "YES" : "NO");
  return true;
}

}  // namespace

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString& catalog,
                                                                    const AnsiString& schema,
                                                                    const AnsiString& table,
                                                                    const AnsiString& columnNamePattern) {
  return Build(ColumnPrivilegesColumnDefs, adSchemaColumnPrivileges, {catalog, schema, table, columnNamePattern},
               [](TZAdoResultSet& from, IZResultSet& to) { return CopyPrivilege(from, to, true); });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetTablePrivileges(const AnsiString& catalog,
                                                                   const AnsiString& schemaPattern,
                                                                   const AnsiString& tableNamePattern) {
  return Build(TablePrivilegesColumnDefs, adSchemaTablePrivileges, {catalog, schemaPattern, tableNamePattern},
               [](TZAdoResultSet& from, IZResultSet& to) { return CopyPrivilege(from, to, false); });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetVersionColumns(const AnsiString& catalog,
                                                                  const AnsiString& schema,
                                                                  const AnsiString& table) {
  // Version columns have no rowset of their own here: the table's ordinary columns are read and
  // sifted by flag.
  return Build(VersionColumnsColumnDefs, adSchemaColumns, {catalog, schema, table},
               [](TZAdoResultSet& from, IZResultSet& to) {
                 // Tested before anything is written to the insert row.
                 if ((from.GetIntByName("COLUMN_FLAGS") & DBCOLUMNFLAGS_ISROWVER) == 0) return false;
                 to.UpdateShortByName("SCOPE", 0);
                 Copy(from, "COLUMN_NAME", to, As::Text);
                 CopyType(from, "DATA_TYPE", to, "DATA_TYPE");
                 Copy(from, "TYPE_NAME", to, As::Text);
                 Copy(from, "CHARACTER_OCTET_LENGTH", to, "COLUMN_SIZE", As::Int);
                 Copy(from, "CHARACTER_OCTET_LENGTH", to, "BUFFER_LENGTH", As::Int);
                 Copy(from, "NUMERIC_SCALE", to, "DECIMAL_DIGITS", As::Int);
                 to.UpdateShortByName("PSEUDO_COLUMN", 0);
                 return true;
               });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                                               const AnsiString& table) {
  return Build(PrimaryKeysColumnDefs, adSchemaPrimaryKeys, {catalog, schema, table},
               [](TZAdoResultSet& from, IZResultSet& to) {
                 Copy(from, "TABLE_CATALOG", to, "TABLE_CAT", As::Text);
                 Copy(from, "TABLE_SCHEMA", to, "TABLE_SCHEM", As::Text);
                 Copy(from, "TABLE_NAME", to, As::Text);
                 Copy(from, "COLUMN_NAME", to, As::Text);
                 Copy(from, "ORDINAL", to, "KEY_SEQ", As::Short);
                 Copy(from, "PK_NAME", to, As::Text);
                 return true;
               });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetImportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                const AnsiString& table) {
  // The table given is the one that holds the foreign keys, so it goes in the last three places;
  // the blank primary side sets no restriction, and keys to any table are found.
  return UncachedGetCrossReference("", "", "", catalog, schema, table);
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetExportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                const AnsiString& table) {
  // The mirror case: the table given is the one referred to, and the blank foreign side lets in
  // references from any table.
  return UncachedGetCrossReference(catalog, schema, table, "", "", "");
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetCrossReference(const AnsiString& primaryCatalog,
                                                                  const AnsiString& primarySchema,
                                                                  const AnsiString& primaryTable,
                                                                  const AnsiString& foreignCatalog,
                                                                  const AnsiString& foreignSchema,
                                                                  const AnsiString& foreignTable) {
  // Primary side first, then foreign: the order of the rowset's restrictions, so swapping the
  // halves would turn imported keys into exported ones. A key of two columns gives two rows, told
  // apart by KEY_SEQ.
  return Build(CrossReferenceColumnDefs, adSchemaForeignKeys,
               {primaryCatalog, primarySchema, primaryTable, foreignCatalog, foreignSchema, foreignTable},
               [](TZAdoResultSet& from, IZResultSet& to) {
                 Copy(from, "PK_TABLE_CATALOG", to, "PKTABLE_CAT", As::Text);
                 Copy(from, "PK_TABLE_SCHEMA", to, "PKTABLE_SCHEM", As::Text);
                 Copy(from, "PK_TABLE_NAME", to, "PKTABLE_NAME", As::Text);
                 Copy(from, "PK_COLUMN_NAME", to, "PKCOLUMN_NAME", As::Text);
                 Copy(from, "FK_TABLE_CATALOG", to, "FKTABLE_CAT", As::Text);
                 Copy(from, "FK_TABLE_SCHEMA", to, "FKTABLE_SCHEM", As::Text);
                 Copy(from, "FK_TABLE_NAME", to, "FKTABLE_NAME", As::Text);
                 Copy(from, "FK_COLUMN_NAME", to, "FKCOLUMN_NAME", As::Text);
                 Copy(from, "ORDINAL", to, "KEY_SEQ", As::Short);
                 Copy(from, "FK_NAME", to, As::Text);
                 Copy(from, "PK_NAME", to, As::Text);
                 Copy(from, "DEFERRABILITY", to, As::Int);
                 return true;
               });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetTypeInfo() {
  return Build(TypeInfoColumnDefs, adSchemaProviderTypes, {}, [](TZAdoResultSet& from, IZResultSet& to) {
    Copy(from, "TYPE_NAME", to, As::Text);
    CopyType(from, "DATA_TYPE", to, "DATA_TYPE");
    to.UpdateIntByName("PRECISION", 0);
    Copy(from, "LITERAL_PREFIX", to, As::Text);
    Copy(from, "LITERAL_SUFFIX", to, As::Text);
    Copy(from, "CREATE_PARAMS", to, As::Text);
    // A Boolean in the rowset but a number in the target: 1 for nullable, 0 for not.
    to.UpdateShortByName("NULLABLE", from.GetBooleanByName("IS_NULLABLE") ? 1 : 0);
    Copy(from, "CASE_SENSITIVE", to, As::Bool);
    Copy(from, "SEARCHABLE", to, As::Short);
    Copy(from, "UNSIGNED_ATTRIBUTE", to, As::Bool);
    Copy(from, "FIXED_PREC_SCALE", to, As::Bool);
    to.UpdateBooleanByName("AUTO_INCREMENT", false);
    Copy(from, "LOCAL_TYPE_NAME", to, As::Text);
    Copy(from, "MINIMUM_SCALE", to, As::Short);
    Copy(from, "MAXIMUM_SCALE", to, As::Short);
    return true;
  });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema,
                                                             const AnsiString& table, bool, bool) {
  // The rowset's restrictions are catalogue, schema, index name, index type and table, so the
  // table belongs in the fifth place and the two blanks let in indexes of any name and type. It
  // takes effect only when bit 4 of the mask (16) is set.
  return Build(IndexInfoColumnDefs, adSchemaIndexes, {catalog, schema, "", "", table},
               [](TZAdoResultSet& from, IZResultSet& to) {
                 Copy(from, "TABLE_CATALOG", to, "TABLE_CAT", As::Text);
                 Copy(from, "TABLE_SCHEMA", to, "TABLE_SCHEM", As::Text);
                 Copy(from, "TABLE_NAME", to, As::Text);
                 // The source says whether the index is unique, the target whether it is not,
                 // hence the negation.
                 to.UpdateBooleanByName("NON_UNIQUE", !from.GetBooleanByName("UNIQUE"));
                 Copy(from, "INDEX_CATALOG", to, "INDEX_QUALIFIER", As::Text);
                 Copy(from, "INDEX_NAME", to, As::Text);
                 Copy(from, "TYPE", to, As::Short);
                 Copy(from, "ORDINAL_POSITION", to, As::Short);
                 Copy(from, "COLUMN_NAME", to, As::Text);
                 Copy(from, "CARDINALITY", to, As::Int);
                 Copy(from, "PAGES", to, As::Int);
                 Copy(from, "FILTER_CONDITION", to, As::Text);
                 return true;
               });
}

Ref<IZResultSet> TZAdoDatabaseMetadata::UncachedGetUDTs(const AnsiString&, const AnsiString&, const AnsiString&,
                                                        const TZIntegerDynArray&) {
  // The data source is not asked: whatever the arguments, the answer has the layout's columns and
  // no rows.
  return ConstructVirtualResultSet(UDTsColumnDefs);
}
