// Sybase ASE's catalogue builders: the server's sp_jdbc_ procedures, whose
// answers carry the standard column names, and its syscolumns table. The
// procedures take the catalog first, except sp_jdbc_tables and
// sp_jdbc_columns, which take the table name first.

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/drivers/dblib/dblib_metadata.h"
#include "sql/drivers/dblib/dblib_utils.h"

namespace {

// The server's parameter kinds as procedure-column types; Sybase also
// reports unknown kinds (0) for inputs.
int SybaseProcedureColumnType(int serverType) {
  // Kinds 2 and 4 both become 3, kind 5 becomes 4, and an unlisted kind such as 3 becomes 0. The
  // mapping must run once only: 5 gives 4, and a second pass would turn that 4 into 3. Callers
  // therefore pass the value read from the server, not one already stored in a result.
  switch (serverType) {
    case 0: case 1: return 1;
    case 2: case 4: return 3;
    case 5: return 4;
    default: return 0;
  }
}

// For arguments that may be left out: an empty value is handed to QuoteOrNull, while QuotedName
// keeps it a string literal.
AnsiString Quoted(const AnsiString& value) { return QuoteOrNull(value, '\''); }
// A name the server compares exactly: two single quotes when empty.
AnsiString QuotedName(const AnsiString& value) { return QuoteOrDefault(value, "''", '\''); }

// Row filler for answers whose DATA_TYPE is an ODBC code. It reads the code from the server's row
// and writes the driver's own type into the result: 12 becomes stString, 93 becomes stTimestamp,
// and an unlisted code becomes stUnknown.
void ConvertDataType(IZResultSet& source, IZVirtualResultSet& result) {
  result.UpdateShortByName("DATA_TYPE", ConvertODBCToSqlType(source.GetShortByName("DATA_TYPE")));
}

}  // namespace

// Uses the names of the layout as the source names too, so it suits only procedures that answer
// with exactly those column names. An answer that needs other columns, or fewer, calls
// CopyCatalogue with its own list, as UncachedGetColumns does.
Ref<IZVirtualResultSet> TZSybaseDatabaseMetadata::CopySameNames(const AnsiString& sql,
                                                                const TZMetadataColumnDefs& layout,
                                                                const TZRowFiller& fill) {
  std::vector<TZCatalogueColumn> columns;
  // The pointer from c_str() refers to the string inside the layout, hence the loop by reference:
  // a copy of def would be destroyed at the end of each pass and leave the pointer dangling.
  for (const TZMetadataColumnDef& def : layout) columns.push_back({def.Name.c_str()});
  return CopyCatalogue(sql, layout, columns, fill);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetProcedures(const AnsiString& catalog,
                                                                 const AnsiString& schemaPattern,
                                                                 const AnsiString& procedureNamePattern) {
  return CopySameNames(Format("exec sp_jdbc_stored_procedures %s, %s, %s",
                              {Quoted(catalog), Quoted(schemaPattern), Quoted(procedureNamePattern)}),
                       ProceduresColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetProcedureColumns(const AnsiString& catalog,
                                                                       const AnsiString& schemaPattern,
                                                                       const AnsiString& procedureNamePattern,
                                                                       const AnsiString& columnNamePattern) {
  // Works in two passes: the procedure's answer supplies the rows, then syscolumns supplies a more
  // exact COLUMN_TYPE for the rows after the first.
  Ref<IZVirtualResultSet> result = CopySameNames(
      Format("exec sp_jdbc_getprocedurecolumns %s, %s, %s, %s",
             {Quoted(catalog), Quoted(schemaPattern), Quoted(procedureNamePattern), Quoted(columnNamePattern)}),
      ProcedureColumnsColumnDefs, [](IZResultSet& source, IZVirtualResultSet& result) {
        // This value stays on the first row, and on later rows for which syscolumns has no
        // partner; the loop below overwrites the others.
        result.UpdateShortByName("COLUMN_TYPE", SybaseProcedureColumnType(source.GetIntByName("COLUMN_TYPE")));
        ConvertDataType(source, result);
      });

  // "name;2" is procedure name's second group; the number goes into the
  // text as a number only.
  AnsiString name = procedureNamePattern;
  int number = 1;
  // The last semicolon splits the name: "calc;2" gives name "calc" and number 2. With "calc;" or
  // "calc;x" the number falls back to 1, and the suffix is still cut off.
  if (const std::size_t semicolon = name.rfind(';'); semicolon != AnsiString::npos) {
    number = StrToIntDef(name.substr(semicolon + 1), 1);
    // Has to follow the reading of the number, because it removes the semicolon and all text
    // behind it.
    name.erase(semicolon);
  }
  // The order by colid matters: the loop below pairs rows by position alone, without comparing
  // names.
  const AnsiString sql = Format(
      "select c.* from syscolumns c inner join sysobjects o on (o.id = c.id) where o.name = %s and c.number = %d "
      "order by colid",
      {QuotedName(name), number});
  // The k-th parameter row describes the (k + 1)-th answer row: the first
  // one is the return value.
  TZCatalogueQuery query(*GetConnection(), sql);
  // Stands on the return value's row, so that the first Next in the loop moves to the row of the
  // first parameter.
  result->First();
  // The parameter query is asked first, so the result moves only when there is a row to apply.
  // With three answer rows and two parameter rows, the parameters go to rows 2 and 3, and the
  // third test ends the loop. If the answer runs out first, the remaining parameter rows are
  // ignored.
  while (query.Next() && result->Next()) {
    // A position of 0 means that syscolumns has no status2 column here; the kind is then taken as
    // 0, which maps to 1, an input.
    const int status2 = query->FindColumn("status2");
    result->UpdateShortByName("COLUMN_TYPE", SybaseProcedureColumnType(status2 ? query->GetInt(status2) : 0));
    // Posts the change to the current row before the next pass moves the cursor.
    result->UpdateRow();
  }
  // The loop leaves the cursor somewhere among the rows; the caller's first Next must reach the
  // return value's row.
  result->BeforeFirst();
  return result;
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetTables(const AnsiString& catalog,
                                                             const AnsiString& schemaPattern,
                                                             const AnsiString& tableNamePattern,
                                                             const TZStringDynArray& types) {
  // Only the table name goes through DBLibServerPattern. The type list is inserted as
  // CatalogueTypeList returns it, without further quoting.
  return CopySameNames(Format("exec sp_jdbc_tables %s, %s, %s, %s", {Quoted(DBLibServerPattern(tableNamePattern)),
                                                                      Quoted(schemaPattern),
                                                                      Quoted(catalog), CatalogueTypeList(types)}),
                       TablesColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetSchemas() {
  return CopySameNames("exec sp_jdbc_getschemas", SchemasColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetCatalogs() {
  return CopySameNames("exec sp_jdbc_getcatalogs", CatalogsColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetColumns(const AnsiString& catalog,
                                                              const AnsiString& schemaPattern,
                                                              const AnsiString& tableNamePattern,
                                                              const AnsiString& columnNamePattern) {
  // The columns are listed instead of using CopySameNames because TABLE_CAT, TABLE_SCHEM and
  // DATA_TYPE must not be copied from the answer. The filler sets the first two, and
  // ApplySysColumns then works on the copied rows with data from syscolumns.
  Ref<IZVirtualResultSet> result = CopyCatalogue(
      Format("exec sp_jdbc_columns %s, %s, %s, %s",
             {Quoted(DBLibServerPattern(tableNamePattern)), Quoted(schemaPattern), Quoted(catalog),
              Quoted(columnNamePattern)}),
      ColumnsColumnDefs,
      {{"TABLE_NAME"}, {"COLUMN_NAME"}, {"TYPE_NAME"}, {"COLUMN_SIZE"}, {"BUFFER_LENGTH"}, {"DECIMAL_DIGITS"},
       {"NUM_PREC_RADIX"}, {"NULLABLE"}, {"REMARKS"}, {"COLUMN_DEF"}, {"SQL_DATA_TYPE"}, {"SQL_DATETIME_SUB"},
       {"CHAR_OCTET_LENGTH"}, {"ORDINAL_POSITION"}, {"IS_NULLABLE"}},
      [](IZResultSet&, IZVirtualResultSet& result) {
        // Both are written as empty strings, whatever catalog and schema the caller asked for.
        result.UpdateStringByName("TABLE_CAT", "");
        result.UpdateStringByName("TABLE_SCHEM", "");
      });
  // The procedure accepts a pattern, but the query below compares with "=", so it needs the plain
  // name without escapes.
  const AnsiString table = DBLibUnescapedName(tableNamePattern);
  // Runs after the copy because it changes rows already in the result. For a table named orders
  // the condition reads o.name = 'orders', and the rows come in colid order.
  ApplySysColumns(*result, table,
                  "select c.colid, c.name, c.type, c.usertype, c.prec, c.scale, c.status from syscolumns c inner join "
                  "sysobjects o on (o.id = c.id) where o.name = " +
                      QuotedName(table) + " order by colid",
                  false);
  return result;
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString& catalog,
                                                                       const AnsiString& schema,
                                                                       const AnsiString& table,
                                                                       const AnsiString& columnNamePattern) {
  // An empty column pattern becomes '%', which matches every column. The default is inserted as it
  // stands, so it carries its own quotes.
  return CopySameNames(Format("exec sp_jdbc_getcolumnprivileges %s, %s, %s, %s",
                              {Quoted(catalog), Quoted(schema), Quoted(table),
                               QuoteOrDefault(columnNamePattern, "'%'", '\'')}),
                       ColumnPrivilegesColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetTablePrivileges(const AnsiString& catalog,
                                                                      const AnsiString& schemaPattern,
                                                                      const AnsiString& tableNamePattern) {
  return CopySameNames(Format("exec sp_jdbc_gettableprivileges %s, %s, %s",
                              {Quoted(catalog), Quoted(schemaPattern), Quoted(tableNamePattern)}),
                       TablePrivilegesColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetVersionColumns(const AnsiString& catalog,
                                                                     const AnsiString& schema,
                                                                     const AnsiString& table) {
  // Without ConvertDataType the caller would see the raw ODBC code, for example 4 where stInteger
  // is expected.
  return CopySameNames(
      Format("exec sp_jdbc_getversioncolumns %s, %s, %s", {Quoted(catalog), Quoted(schema), Quoted(table)}),
      VersionColumnsColumnDefs, ConvertDataType);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                  const AnsiString& table) {
  return CopySameNames(
      Format("exec sp_jdbc_primarykey %s, %s, %s", {Quoted(catalog), Quoted(schema), Quoted(table)}),
      PrimaryKeysColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetImportedKeys(const AnsiString& catalog,
                                                                   const AnsiString& schema,
                                                                   const AnsiString& table) {
  // The table named here is the one that holds the foreign keys; UncachedGetExportedKeys asks from
  // the side of the referenced table.
  return CopySameNames(Format("exec sp_jdbc_importkey %s, %s, %s", {Quoted(catalog), Quoted(schema), Quoted(table)}),
                       ImportedKeysColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetExportedKeys(const AnsiString& catalog,
                                                                   const AnsiString& schema,
                                                                   const AnsiString& table) {
  return CopySameNames(Format("exec sp_jdbc_exportkey %s, %s, %s", {Quoted(catalog), Quoted(schema), Quoted(table)}),
                       ExportedKeysColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetCrossReference(
    const AnsiString& primaryCatalog, const AnsiString& primarySchema, const AnsiString& primaryTable,
    const AnsiString& foreignCatalog, const AnsiString& foreignSchema, const AnsiString& foreignTable) {
  // The primary side's three names come before the foreign side's. All six are strings, so a
  // swapped pair would compile and silently ask for the opposite relation.
  return CopySameNames(Format("exec sp_jdbc_getcrossreferences %s, %s, %s, %s, %s, %s",
                              {Quoted(primaryCatalog), Quoted(primarySchema), Quoted(primaryTable),
                               Quoted(foreignCatalog), Quoted(foreignSchema), Quoted(foreignTable)}),
                       CrossReferenceColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetTypeInfo() {
  return CopySameNames("exec sp_jdbc_datatype_info", TypeInfoColumnDefs, ConvertDataType);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema,
                                                                const AnsiString& table, bool unique,
                                                                bool approximate) {
  // The flags travel as quoted digits: unique without approximate ends the call with '1', '0'.
  return CopySameNames(Format("exec sp_jdbc_getindexinfo %s, %s, %s, %s, %s",
                              {Quoted(catalog), Quoted(schema), Quoted(table), AnsiString(unique ? "'1'" : "'0'"),
                               AnsiString(approximate ? "'1'" : "'0'")}),
                       IndexInfoColumnDefs);
}

Ref<IZResultSet> TZSybaseDatabaseMetadata::UncachedGetUDTs(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                           const AnsiString& typeNamePattern,
                                                           const TZIntegerDynArray& types) {
  AnsiString list;
  // Types 2001 and 2002 give '2001','2002'; the comma is added only once the list has content.
  for (int type : types) list += (list.empty() ? "'" : ",'") + IntToStr(type) + "'";
  // The whole type list is one argument, so it is wrapped in double quotes, which leaves its inner
  // single quotes as they are. No types means an empty list, which goes to QuoteOrNull like any
  // other empty value.
  return CopySameNames(Format("exec sp_jdbc_getudts %s, %s, %s, %s",
                              {Quoted(catalog), QuoteOrDefault(schemaPattern, "'%'", '\''),
                               QuoteOrDefault(typeNamePattern, "'%'", '\''), QuoteOrNull(list, '"')}),
                       UDTsColumnDefs, ConvertDataType);
}
