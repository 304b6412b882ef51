// MS SQL Server's metadata: the constant answers and the catalogue builders
// over the server's sp_ procedures and its syscolumns table, with the copy
// and the syscolumns pass the Sybase builders share.

#include <map>

#include "platform/rtl/format.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/mssql_functions.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/dblib/dblib_metadata.h"
#include "sql/drivers/dblib/dblib_utils.h"

namespace {

// syscolumns.status: an identity column.
constexpr int kIdentityStatus = 0x80;
// syscolumns.usertype of a timestamp (row version) column, which nobody
// writes. Its type code is varbinary's, so the type alone cannot tell them.
constexpr int kTimestampUserType = 80;

// The server's parameter kinds (1 input, 2 in/out, 3 result column, 4
// output, 5 return value) as procedure-column types.
int ProcedureColumnType(int serverType) {
  // The two numberings agree only on 1. The server's 4 becomes 3 and its 5 becomes 4, so passing a
  // number through unchanged would turn an output parameter into a return value.
  switch (serverType) {
    case 1: return 1;
    // In/out and pure output parameters share one answer, so a reader of the listing cannot tell
    // them apart by COLUMN_TYPE.
    case 2: case 4: return 3;
    case 5: return 4;
    // Result columns (3) end here too, with any kind the server may add.
    default: return 0;
  }
}

// NULLABLE from IS_NULLABLE: 0 "NO", 1 "YES", 2 unknown.
int NullableFromText(const AnsiString& text) { return text == "NO" ? 0 : text == "YES" ? 1 : 2; }

}  // namespace

TZMsSqlDatabaseMetadata::TZMsSqlDatabaseMetadata(IZConnection* connection, const AnsiString& url, TStrings* info)
    : TZAbstractDatabaseMetadata(connection, url, info) {}

// The four function lists are plain constants from mssql_functions.h, so calling them needs no
// open connection.
AnsiString TZMsSqlDatabaseMetadata::GetNumericFunctions() { return kMsSqlNumericFunctions; }

AnsiString TZMsSqlDatabaseMetadata::GetStringFunctions() { return kMsSqlStringFunctions; }

AnsiString TZMsSqlDatabaseMetadata::GetSystemFunctions() { return kMsSqlSystemFunctions; }

AnsiString TZMsSqlDatabaseMetadata::GetTimeDateFunctions() { return kMsSqlTimeDateFunctions; }

namespace {

// escapedPattern with each escaped character given to mark and each other
// one to plain.
template <class Mark, class Plain>
AnsiString MapEscapes(const AnsiString& escapedPattern, Mark mark, Plain plain) {
  // Grows piece by piece because one input character may become several: mark and plain return
  // strings, not characters.
  AnsiString result;
  for (std::size_t i = 0; i < escapedPattern.size(); ++i) {
    // The pre-increment steps over the escape and hands on the character behind it, so "//" yields
    // a single marked "/". An escape at the very end has nothing to escape and goes to plain as an
    // ordinary character; without the length test the read would run past the text.
    if (escapedPattern[i] == kDBLibPatternEscape[0] && i + 1 < escapedPattern.size())
      result += mark(escapedPattern[++i]);
    else
      result += plain(escapedPattern[i]);
  }
  return result;
}

}  // namespace

// Unescaped % and _ pass through and keep working as wildcards: "a_b/%" becomes "a_b[%]", which
// matches "axb%" but not "axbc".
AnsiString DBLibServerPattern(const AnsiString& escapedPattern) {
  // LIKE reads a bracketed character as a set of one, which matches just that character.
  auto bracketed = [](char c) { return "[" + AnsiString(1, c) + "]"; };
  // An opening bracket is wrapped whether it came escaped or not, since LIKE would otherwise start
  // a character set there: "a[b" becomes "a[[]b". Other escaped characters, such as the escape
  // itself, need no brackets and lose only their escape.
  return MapEscapes(
      escapedPattern, [&](char c) { return c == '%' || c == '_' || c == '[' ? bracketed(c) : AnsiString(1, c); },
      [&](char c) { return c == '[' ? bracketed(c) : AnsiString(1, c); });
}

// Wildcards that were not escaped stay in the text as they are: "cust%" comes back as "cust%",
// which as an exact name matches no table called customer.
AnsiString DBLibUnescapedName(const AnsiString& escapedPattern) {
  auto same = [](char c) { return AnsiString(1, c); };
  return MapEscapes(escapedPattern, same, same);
}

// Pairing is done in memory: the rows of table are indexed by column name, then each row of the
// query looks up its partner and edits it in place. The query must deliver name, status, type and
// usertype, and iscomputed too when computedColumns is true. The cursor of result is moved about
// and ends before the first row.
void TZMsSqlDatabaseMetadata::ApplySysColumns(IZVirtualResultSet& result, const AnsiString& table,
                                              const AnsiString& sql, bool computedColumns) {
  // A listing may hold several tables: each syscolumns row finds its own.
  std::map<AnsiString, int> rows;
  // Looked up once here, as the loop below reads both columns for each row.
  const int tableColumn = result.FindColumn("TABLE_NAME"), nameColumn = result.FindColumn("COLUMN_NAME");
  // emplace keeps the first entry for a name, so if the listing holds two tables of the same name
  // under different owners, only the first one's row for that column is updated.
  for (result.BeforeFirst(); result.Next();)
    if (result.GetString(tableColumn) == table) rows.emplace(result.GetString(nameColumn), result.GetRow());

  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    const auto row = rows.find(query->GetStringByName("name"));
    // The end test has to come first, as row->second may be read only for a found entry. A system
    // row without a partner is skipped, for instance when the listing was narrowed to some
    // columns.
    if (row == rows.end() || !result.MoveAbsolute(row->second)) continue;
    const int status = query->GetIntByName("status");
    const int type = query->GetIntByName("type");
    // The flag is tested first, so a query without an iscomputed column is never asked for it.
    const bool computed = computedColumns && query->GetIntByName("iscomputed") != 0;
    // status is a set of bits, so only the one bit is tested: 0x88 still counts as an identity,
    // which a comparison with 0x80 would miss.
    const bool identity = (status & kIdentityStatus) != 0;
    // Three kinds of column get their values from the server and cannot be assigned: identities,
    // timestamps and computed columns.
    const bool writable = !identity && query->GetIntByName("usertype") != kTimestampUserType && !computed;
    result.UpdateBooleanByName("AUTO_INCREMENT", identity);
    result.UpdateNullByName("CASE_SENSITIVE");
    // With computed columns in play, the listing step has already set SEARCHABLE from the type,
    // and this can only narrow it. Otherwise it is set here from the syscolumns type: text and
    // image columns cannot be compared in a WHERE clause.
    if (computedColumns)
      result.UpdateBooleanByName("SEARCHABLE", result.GetBooleanByName("SEARCHABLE") && !computed);
    else
      result.UpdateBooleanByName("SEARCHABLE", type != kDBLibImage && type != kDBLibText);
    // The three flags derive from one value, so READONLY is always the opposite of the other two.
    result.UpdateBooleanByName("WRITABLE", writable);
    result.UpdateBooleanByName("DEFINITELYWRITABLE", writable);
    result.UpdateBooleanByName("READONLY", !writable);
    if (identity) {
      result.UpdateIntByName("NULLABLE", 1);
      result.UpdateStringByName("IS_NULLABLE", "YES");
    }
    // Completes this row's edits before the next pass moves the cursor to another row.
    result.UpdateRow();
  }
  // The scan and the jumps left the cursor on some row; a caller's first Next() must start at the
  // first one.
  result.BeforeFirst();
}

// --- catalogue builders

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetProcedures(const AnsiString& catalog,
                                                                const AnsiString& schemaPattern,
                                                                const AnsiString& procedureNamePattern) {
  // The placeholders carry no quotes because QuoteOrNull supplies them; quotes in the template
  // would be doubled. Name, owner and database are matched by position, so their order here is
  // part of the call.
  const AnsiString sql = Format("exec sp_stored_procedures %s, %s, %s",
                                {QuoteOrNull(procedureNamePattern, '\''), QuoteOrNull(schemaPattern, '\''),
                                 QuoteOrNull(catalog, '\'')});
  // Each pair names the layout's column first and the server's second; a single name serves for
  // both. PROCEDURE_TYPE is the same 0 in each row and takes nothing from the server's row.
  return CopyCatalogue(sql, ProceduresColumnDefs,
                       {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER"}, {"PROCEDURE_SCHEM", "PROCEDURE_OWNER"},
                        {"PROCEDURE_NAME"}, {"REMARKS"}},
                       [](IZResultSet&, IZVirtualResultSet& result) { result.UpdateShortByName("PROCEDURE_TYPE", 0); });
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetProcedureColumns(const AnsiString& catalog,
                                                                      const AnsiString& schemaPattern,
                                                                      const AnsiString& procedureNamePattern,
                                                                      const AnsiString& columnNamePattern) {
  const AnsiString sql = Format("exec sp_sproc_columns %s, %s, %s, %s",
                                {QuoteOrNull(procedureNamePattern, '\''), QuoteOrNull(schemaPattern, '\''),
                                 QuoteOrNull(catalog, '\''), QuoteOrNull(columnNamePattern, '\'')});
  // COLUMN_TYPE, DATA_TYPE and NULLABLE are missing from the pairs because the server's values
  // need translating first, which the function after the list does row by row.
  return CopyCatalogue(
      sql, ProcedureColumnsColumnDefs,
      {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER"}, {"PROCEDURE_SCHEM", "PROCEDURE_OWNER"}, {"PROCEDURE_NAME"},
       {"COLUMN_NAME"}, {"TYPE_NAME"}, {"PRECISION"}, {"LENGTH"}, {"SCALE"}, {"RADIX"}, {"REMARKS"}},
      [](IZResultSet& source, IZVirtualResultSet& result) {
        result.UpdateShortByName("COLUMN_TYPE", ProcedureColumnType(source.GetIntByName("COLUMN_TYPE")));
        // The server answers with ODBC type codes, while the layout holds the program's own SQL
        // types; a plain copy would mix the two numberings.
        result.UpdateShortByName("DATA_TYPE", ConvertODBCToSqlType(source.GetShortByName("DATA_TYPE")));
        result.UpdateShortByName("NULLABLE", NullableFromText(source.GetStringByName("IS_NULLABLE")));
      });
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                            const AnsiString& tableNamePattern,
                                                            const TZStringDynArray& types) {
  // The table name alone is a pattern in the escaped form and is rewritten for LIKE: a caller's
  // "a/_b" goes out as "a[_]b". The type list comes from CatalogueTypeList as a finished argument,
  // so it gets no quoting here.
  const AnsiString sql =
      Format("exec sp_tables %s, %s, %s, %s", {QuoteOrNull(DBLibServerPattern(tableNamePattern), '\''), QuoteOrNull(schemaPattern, '\''),
                                               QuoteOrNull(catalog, '\''), CatalogueTypeList(types)});
  return CopyCatalogue(sql, TablesColumnDefs,
                       {{"TABLE_CAT", "TABLE_QUALIFIER"}, {"TABLE_SCHEM", "TABLE_OWNER"}, {"TABLE_NAME"},
                        {"TABLE_TYPE"}, {"REMARKS"}});
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetSchemas() {
  // islogin = 1 keeps the users that have a login and drops the roles, which share the sysusers
  // table. The alias gives the column the name the other catalogue answers use for an owner.
  return CopyCatalogue("select name as TABLE_OWNER from sysusers where islogin = 1", SchemasColumnDefs,
                       {{"TABLE_SCHEM", "TABLE_OWNER"}});
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetCatalogs() {
  return CopyCatalogue("exec sp_databases", CatalogsColumnDefs, {{"TABLE_CAT", "DATABASE_NAME"}});
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetTableTypes() {
  // These are the spellings sp_tables puts into TABLE_TYPE, so an entry from this list can be
  // handed back as a filter to UncachedGetTables.
  return ConstructTableTypes({"SYSTEM TABLE", "TABLE", "VIEW"});
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetColumns(const AnsiString& catalog,
                                                             const AnsiString& schemaPattern,
                                                             const AnsiString& tableNamePattern,
                                                             const AnsiString& columnNamePattern) {
  const AnsiString sql = Format("exec sp_columns %s, %s, %s, %s",
                                {QuoteOrNull(DBLibServerPattern(tableNamePattern), '\''),
                                 QuoteOrNull(schemaPattern, '\''), QuoteOrNull(catalog, '\''),
                                 QuoteOrNull(columnNamePattern, '\'')});
  // COLUMN_SIZE and BUFFER_LENGTH both take the server's LENGTH, so the two are always equal in
  // this listing.
  Ref<IZVirtualResultSet> result = CopyCatalogue(
      sql, ColumnsColumnDefs,
      {{"TABLE_CAT", "TABLE_QUALIFIER"}, {"TABLE_SCHEM", "TABLE_OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"},
       {"TYPE_NAME"}, {"COLUMN_SIZE", "LENGTH"}, {"BUFFER_LENGTH", "LENGTH"}, {"DECIMAL_DIGITS", "SCALE"},
       {"NUM_PREC_RADIX", "RADIX"}, {"REMARKS"}, {"COLUMN_DEF"}, {"SQL_DATA_TYPE"}, {"SQL_DATETIME_SUB"},
       {"CHAR_OCTET_LENGTH"}, {"ORDINAL_POSITION"}, {"IS_NULLABLE"}},
      [](IZResultSet& source, IZVirtualResultSet& result) {
        // The number is worked out from the same text that is copied to IS_NULLABLE, so the two
        // agree when the row leaves this step.
        result.UpdateIntByName("NULLABLE", NullableFromText(source.GetStringByName("IS_NULLABLE")));
        // SS_DATA_TYPE is the server's own type code, the numbering kDBLibImage and kDBLibText
        // belong to; the ODBC code in DATA_TYPE would not compare with them.
        const int type = source.GetIntByName("SS_DATA_TYPE");
        result.UpdateBooleanByName("SEARCHABLE", type != kDBLibImage && type != kDBLibText);
      });
  // One pattern serves two comparisons. For "a/_b" the procedure above was sent "a[_]b", while
  // TABLE_NAME and sysobjects.name have to equal "a_b".
  const AnsiString table = DBLibUnescapedName(tableNamePattern);
  // Has to follow the listing, whose rows and SEARCHABLE values it refines. The last argument is
  // true because the query selects iscomputed. The name is joined on as a quoted literal, so a
  // quote within it does not end the string.
  ApplySysColumns(*result, table,
                  "select c.colid, c.name, c.type, c.usertype, c.prec, c.scale, c.colstat, c.status, c.iscomputed "
                  "from syscolumns c inner join sysobjects o on (o.id = c.id) where o.name = " +
                      QuoteOrNull(table, '\'') + " order by colid",
                  true);
  return result;
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString& catalog,
                                                                      const AnsiString& schema,
                                                                      const AnsiString& table,
                                                                      const AnsiString& columnNamePattern) {
  const AnsiString sql =
      Format("exec sp_column_privileges %s, %s, %s, %s", {QuoteOrNull(table, '\''), QuoteOrNull(schema, '\''),
                                                          QuoteOrNull(catalog, '\''),
                                                          QuoteOrNull(columnNamePattern, '\'')});
  // Gives one row for each column, grantee and privilege, so a column shows up several times when
  // several rights are granted on it.
  return CopyCatalogue(sql, ColumnPrivilegesColumnDefs,
                       {{"TABLE_CAT", "TABLE_QUALIFIER"}, {"TABLE_SCHEM", "TABLE_OWNER"}, {"TABLE_NAME"},
                        {"COLUMN_NAME"}, {"GRANTOR"}, {"GRANTEE"}, {"PRIVILEGE"}, {"IS_GRANTABLE"}});
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetTablePrivileges(const AnsiString& catalog,
                                                                     const AnsiString& schemaPattern,
                                                                     const AnsiString& tableNamePattern) {
  const AnsiString sql = Format("exec sp_table_privileges %s, %s, %s",
                                {QuoteOrNull(tableNamePattern, '\''), QuoteOrNull(schemaPattern, '\''),
                                 QuoteOrNull(catalog, '\'')});
  return CopyCatalogue(sql, TablePrivilegesColumnDefs,
                       {{"TABLE_CAT", "TABLE_QUALIFIER"}, {"TABLE_SCHEM", "TABLE_OWNER"}, {"TABLE_NAME"},
                        {"GRANTOR"}, {"GRANTEE"}, {"PRIVILEGE"}, {"IS_GRANTABLE"}});
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetVersionColumns(const AnsiString& catalog,
                                                                    const AnsiString& schema,
                                                                    const AnsiString& table) {
  // The fixed 'V' asks for the columns the server updates by itself with each change of a row; 'R'
  // would ask for those that identify a row.
  const AnsiString sql = Format("exec sp_special_columns %s, %s, %s, 'V'",
                                {QuoteOrNull(table, '\''), QuoteOrNull(schema, '\''), QuoteOrNull(catalog, '\'')});
  return CopyCatalogue(sql, VersionColumnsColumnDefs,
                       {{"SCOPE"}, {"COLUMN_NAME"}, {"TYPE_NAME"}, {"COLUMN_SIZE", "LENGTH"},
                        {"BUFFER_LENGTH", "LENGTH"}, {"DECIMAL_DIGITS", "SCALE"}, {"PSEUDO_COLUMN"}},
                       [](IZResultSet& source, IZVirtualResultSet& result) {
                         result.UpdateShortByName("DATA_TYPE",
                                                  ConvertODBCToSqlType(source.GetShortByName("DATA_TYPE")));
                       });
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                 const AnsiString& table) {
  const AnsiString sql = Format("exec sp_pkeys %s, %s, %s",
                                {QuoteOrNull(table, '\''), QuoteOrNull(schema, '\''), QuoteOrNull(catalog, '\'')});
  // KEY_SEQ is the column's place within the key, counted from 1, and is what orders the columns
  // of a composite key.
  return CopyCatalogue(sql, PrimaryKeysColumnDefs,
                       {{"TABLE_CAT", "TABLE_QUALIFIER"}, {"TABLE_SCHEM", "TABLE_OWNER"}, {"TABLE_NAME"},
                        {"COLUMN_NAME"}, {"KEY_SEQ"}, {"PK_NAME"}});
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetImportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                  const AnsiString& table) {
  // The given table takes the foreign side, and no primary table is named, so the keys may point
  // to any table.
  return UncachedGetCrossReference("", "", "", catalog, schema, table);
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetExportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                  const AnsiString& table) {
  // The mirror image of the imported keys: the given table is the one referred to.
  return UncachedGetCrossReference(catalog, schema, table, "", "", "");
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetCrossReference(
    const AnsiString& primaryCatalog, const AnsiString& primarySchema, const AnsiString& primaryTable,
    const AnsiString& foreignCatalog, const AnsiString& foreignSchema, const AnsiString& foreignTable) {
  // The server wants name, owner and database for the primary side, then the same three for the
  // foreign side. Swapping the halves would turn imported keys into exported ones.
  const AnsiString sql = Format(
      "exec sp_fkeys %s, %s, %s, %s, %s, %s",
      {QuoteOrNull(primaryTable, '\''), QuoteOrNull(primarySchema, '\''), QuoteOrNull(primaryCatalog, '\''),
       QuoteOrNull(foreignTable, '\''), QuoteOrNull(foreignSchema, '\''), QuoteOrNull(foreignCatalog, '\'')});
  // A key over several columns comes as several rows with the same FK_NAME, told apart by KEY_SEQ.
  // DEFERRABILITY is a constant, not read from the server's row.
  return CopyCatalogue(sql, CrossReferenceColumnDefs,
                       {{"PKTABLE_CAT", "PKTABLE_QUALIFIER"}, {"PKTABLE_SCHEM", "PKTABLE_OWNER"}, {"PKTABLE_NAME"},
                        {"PKCOLUMN_NAME"}, {"FKTABLE_CAT", "FKTABLE_QUALIFIER"}, {"FKTABLE_SCHEM", "FKTABLE_OWNER"},
                        {"FKTABLE_NAME"}, {"FKCOLUMN_NAME"}, {"KEY_SEQ"}, {"UPDATE_RULE"}, {"DELETE_RULE"},
                        {"FK_NAME"}, {"PK_NAME"}},
                       [](IZResultSet&, IZVirtualResultSet& result) { result.UpdateShortByName("DEFERRABILITY", 0); });
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetTypeInfo() {
  // Called without an argument, the procedure lists all types. Its MONEY column tells whether a
  // type has a fixed precision and scale, hence the pairing with FIXED_PREC_SCALE.
  return CopyCatalogue("exec sp_datatype_info", TypeInfoColumnDefs,
                       {{"TYPE_NAME"}, {"PRECISION"}, {"LITERAL_PREFIX"}, {"LITERAL_SUFFIX"}, {"CREATE_PARAMS"},
                        {"NULLABLE"}, {"CASE_SENSITIVE"}, {"SEARCHABLE"}, {"UNSIGNED_ATTRIBUTE"},
                        {"FIXED_PREC_SCALE", "MONEY"}, {"AUTO_INCREMENT"}, {"LOCAL_TYPE_NAME"}, {"MINIMUM_SCALE"},
                        {"MAXIMUM_SCALE"}, {"SQL_DATA_TYPE"}, {"SQL_DATETIME_SUB"}, {"NUM_PREC_RADIX"}},
                       [](IZResultSet& source, IZVirtualResultSet& result) {
                         result.UpdateShortByName("DATA_TYPE",
                                                  ConvertODBCToSqlType(source.GetShortByName("DATA_TYPE")));
                       });
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema,
                                                               const AnsiString& table, bool unique,
                                                               bool approximate) {
  // The doubled percent sign is Format's way to write a single one, so the server receives '%' and
  // lists every index name. 'Y' restricts the answer to unique indexes; 'Q' takes the counts at
  // hand, while 'E' has them brought up to date.
  const AnsiString sql = Format(
      "exec sp_statistics %s, %s, %s, '%%', %s, %s",
      {QuoteOrNull(table, '\''), QuoteOrNull(schema, '\''), QuoteOrNull(catalog, '\''),
       AnsiString(unique ? "'Y'" : "'N'"), AnsiString(approximate ? "'Q'" : "'E'")});
  // The server's answer also has a row for the table itself, with TYPE 0 and no index name. It is
  // copied like the others, so a caller that wants only indexes has to skip it.
  return CopyCatalogue(sql, IndexInfoColumnDefs,
                       {{"TABLE_CAT", "TABLE_QUALIFIER"}, {"TABLE_SCHEM", "TABLE_OWNER"}, {"TABLE_NAME"},
                        {"NON_UNIQUE"}, {"INDEX_QUALIFIER"}, {"INDEX_NAME"}, {"TYPE"},
                        {"ORDINAL_POSITION", "SEQ_IN_INDEX"}, {"COLUMN_NAME"}, {"ASC_OR_DESC", "COLLATION"},
                        {"CARDINALITY"}, {"PAGES"}, {"FILTER_CONDITION"}});
}

Ref<IZResultSet> TZMsSqlDatabaseMetadata::UncachedGetUDTs(const AnsiString&, const AnsiString&, const AnsiString&,
                                                          const TZIntegerDynArray&) {
  // An empty set still has the full column layout, so callers can look up columns and loop over
  // the rows without a special case.
  return ConstructVirtualResultSet(UDTsColumnDefs);
}
