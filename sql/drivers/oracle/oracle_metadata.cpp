// The Oracle catalogue builders: one query on the data dictionary views
// each, copied by position into the fixed layout, or read row by row where
// a value needs converting (columns, indexes).

#include "sql/drivers/oracle/oracle_metadata.h"

#include "platform/rtl/text.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/core/parsesql/identifier_convertor.h"
#include "sql/drivers/oracle/oracle_utils.h"

namespace {

// A pattern as a literal of the text, quotes doubled; empty matches all.
AnsiString PatternLiteral(const AnsiString& pattern) { return QuotedStr(PatternOrAll(pattern)); }

// "column LIKE pattern". A pattern whose wildcards are escaped with escape,
// to be taken as the characters they are ("VK//_K" for "VK_K"), is written
// with the one-character escape the server's LIKE takes.
AnsiString LikeTerm(const AnsiString& column, const AnsiString& pattern, const AnsiString& escape) {
  // Without the escape the pattern goes out as it stands, with no ESCAPE clause, so a backslash in
  // it needs no doubling. An empty pattern also leaves here and matches all.
  if (pattern.find(escape) == AnsiString::npos) return column + " LIKE " + PatternLiteral(pattern);
  AnsiString plain;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // An escape at the very end has nothing to protect and is copied as ordinary text: with "//"
    // as the escape, "AB//" stays "AB//". The size test also keeps pattern[i] in range after the
    // skip.
    const bool escaped = pattern.compare(i, escape.size(), escape) == 0 && i + escape.size() < pattern.size();
    if (escaped) i += escape.size();
    if (escaped && pattern.compare(i, escape.size(), escape) == 0) {
      // The escape itself, doubled.
      plain += escape;
      // The loop's own increment takes the last character of the pair. With "//" as the escape,
      // "A////B" becomes "A//B".
      i += escape.size() - 1;
      continue;
    }
    // With "//" as the escape, "VK//_K" becomes "VK\_K", where "_" is a plain character. A "%" or
    // "_" that was not escaped stays a wildcard. A backslash is doubled because the ESCAPE clause
    // gives it a meaning. An escape before any other character is simply dropped.
    if ((escaped && (pattern[i] == '%' || pattern[i] == '_')) || pattern[i] == '\\') plain += '\\';
    plain += pattern[i];
  }
  return column + " LIKE " + QuotedStr(plain) + " ESCAPE '\\'";
}

// One kind of table-like object: its type name, its query, and the two columns its conditions are
// put on, which differ from view to view.
struct TableTypeQuery {
  const char* type;
  const char* select;  // completed by the schema and name conditions
  const char* ownerColumn;
  const char* nameColumn;
};

// Both UncachedGetTables and UncachedGetTableTypes walk this array, so a new row extends both.
// Each select must keep the same five columns in the same order, since the selects are joined by
// UNION and the result is copied by position. The type names must be upper case for IsWanted to
// match them.
constexpr TableTypeQuery kTableTypeQueries[] = {
    {"TABLE",
     "SELECT NULL AS TABLE_CAT, OWNER AS TABLE_SCHEM, TABLE_NAME, 'TABLE' AS TABLE_TYPE, NULL AS REMARKS FROM "
     "SYS.ALL_TABLES",
     "OWNER", "TABLE_NAME"},
    {"SYNONYM",
     "SELECT NULL AS TABLE_CAT, OWNER AS TABLE_SCHEM, SYNONYM_NAME AS TABLE_NAME, 'SYNONYM' AS TABLE_TYPE, NULL AS "
     "REMARKS FROM SYS.ALL_SYNONYMS",
     "OWNER", "SYNONYM_NAME"},
    {"VIEW",
     "SELECT NULL AS TABLE_CAT, OWNER AS TABLE_SCHEM, VIEW_NAME AS TABLE_NAME, 'VIEW' AS TABLE_TYPE, NULL AS REMARKS "
     "FROM SYS.ALL_VIEWS",
     "OWNER", "VIEW_NAME"},
    {"SEQUENCE",
     "SELECT NULL AS TABLE_CAT, SEQUENCE_OWNER AS TABLE_SCHEM, SEQUENCE_NAME AS TABLE_NAME, 'SEQUENCE' AS TABLE_TYPE, "
     "NULL AS REMARKS FROM SYS.ALL_SEQUENCES",
     "SEQUENCE_OWNER", "SEQUENCE_NAME"},
};

bool IsWanted(const char* type, const TZStringDynArray& types) {
  // An empty list asks for every type.
  if (types.empty()) return true;
  for (const AnsiString& wanted : types)
    if (UpperCase(wanted) == type) return true;
  return false;
}

constexpr int kDecimalRadix = 10;

}  // namespace

AnsiString TZOracleDatabaseMetadata::GetSQLKeywords() {
  return "ACCESS,ADD,ALTER,AUDIT,CLUSTER,COLUMN,COMMENT,COMPRESS,CONNECT,DATE,DROP,EXCLUSIVE,FILE,IDENTIFIED,"
         "IMMEDIATE,INCREMENT,INDEX,INITIAL,INTERSECT,LEVEL,LOCK,LONG,MAXEXTENTS,MINUS,MODE,NOAUDIT,NOCOMPRESS,"
         "NOWAIT,NUMBER,OFFLINE,ONLINE,PCTFREE,PRIOR";
}

AnsiString TZOracleDatabaseMetadata::GetNumericFunctions() {
  return "ABS,ACOS,ASIN,ATAN,ATAN2,CEILING,COS,EXP,FLOOR,LOG,LOG10,MOD,PI,POWER,ROUND,SIGN,SIN,SQRT,TAN,TRUNCATE";
}

AnsiString TZOracleDatabaseMetadata::GetStringFunctions() {
  return "ASCII,CHAR,CONCAT,LCASE,LENGTH,LTRIM,REPLACE,RTRIM,SOUNDEX,SUBSTRING,UCASE";
}

AnsiString TZOracleDatabaseMetadata::GetTimeDateFunctions() {
  return "CURDATE,CURTIME,DAYOFMONTH,HOUR,MINUTE,MONTH,NOW,SECOND,YEAR";
}

Ref<IZResultSet> TZOracleDatabaseMetadata::UncachedGetTables(const AnsiString&, const AnsiString& schemaPattern,
                                                             const AnsiString& tableNamePattern,
                                                             const TZStringDynArray& types) {
  AnsiString sql;
  for (const TableTypeQuery& query : kTableTypeQueries) {
    // For the types TABLE and VIEW two selects are written with one UNION between them; names not
    // in the array add nothing.
    if (!IsWanted(query.type, types)) continue;
    if (!sql.empty()) sql += " UNION ";
    // Each select carries its own conditions, as a WHERE clause covers only its own part of a
    // UNION.
    sql += AnsiString(query.select) + " WHERE " + query.ownerColumn + " LIKE " + PatternLiteral(schemaPattern) +
           " AND " + query.nameColumn + " LIKE " + PatternLiteral(tableNamePattern);
  }
  // None of the four types: nothing to ask the server.
  if (sql.empty()) return ConstructVirtualResultSet(TablesColumnDefs);
  return CopyQuery(sql, TablesColumnDefs);
}

Ref<IZResultSet> TZOracleDatabaseMetadata::UncachedGetSchemas() {
  return CopyQuery("SELECT USERNAME AS TABLE_SCHEM FROM SYS.ALL_USERS", SchemasColumnDefs);
}

Ref<IZResultSet> TZOracleDatabaseMetadata::UncachedGetTableTypes() {
  std::vector<const char*> types;
  // Taken from the query table, so the types announced are the ones UncachedGetTables can answer.
  for (const TableTypeQuery& query : kTableTypeQueries) types.push_back(query.type);
  return ConstructTableTypes(types);
}

Ref<IZResultSet> TZOracleDatabaseMetadata::UncachedGetColumns(const AnsiString&, const AnsiString& schemaPattern,
                                                              const AnsiString& tableNamePattern,
                                                              const AnsiString& columnNamePattern) {
  // The loop reads this list by position, counted from 1, so the NULLs hold places: DATA_TYPE is
  // 6, DATA_SCALE 10, COLUMN_ID 17. Adding or removing a column shifts the numbers below. The
  // patterns go through LikeTerm so that an escaped "_" or "%" in a name matches only itself.
  const AnsiString sql =
      "SELECT NULL, OWNER, TABLE_NAME, COLUMN_NAME, NULL, DATA_TYPE, DATA_LENGTH, NULL, DATA_PRECISION, DATA_SCALE, "
      "NULLABLE, NULL, DATA_DEFAULT, NULL, NULL, NULL, COLUMN_ID, NULLABLE FROM SYS.ALL_TAB_COLUMNS WHERE " +
      LikeTerm("OWNER", schemaPattern, GetSearchStringEscape()) + " AND " +
      LikeTerm("TABLE_NAME", tableNamePattern, GetSearchStringEscape()) + " AND " +
      LikeTerm("COLUMN_NAME", columnNamePattern, GetSearchStringEscape());
  Ref<IZIdentifierConvertor> convertor = GetIdentifierConvertor();
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ColumnsColumnDefs);
  // Rows are read one at a time here instead of through CopyQuery, because type, nullability and
  // case sensitivity have to be worked out from the server's values.
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    using namespace catalogue_column::columns;
    const AnsiString typeName = query->GetString(6);
    const AnsiString columnName = query->GetString(4);
    // The dictionary answers "Y" or "N". This one flag feeds both kNullable and kIsNullable, so
    // the two cannot disagree.
    const bool notNull = UpperCase(query->GetString(11)) == "N";
    result->MoveToInsertRow();
    result->UpdateString(kSchem, query->GetString(2));
    result->UpdateString(kTable, query->GetString(3));
    result->UpdateString(kName, columnName);
    // A NUMBER without precision has neither precision nor scale.
    const int scale = query->IsNull(10) ? kOracleAnyScale : query->GetInt(10);
    // The name alone does not settle the type: precision and scale go in too, and kOracleAnyScale
    // keeps a missing scale apart from a real scale of 0.
    result->UpdateInt(kDataType, OracleTypeNameToSQLType(typeName, query->GetInt(9), scale));
    result->UpdateString(kTypeName, typeName);
    // DATA_LENGTH, which Oracle counts in bytes.
    result->UpdateInt(kSize, query->GetInt(7));
    // The scale is the decimal digits; numbers count in base 10.
    result->UpdateInt(kDecimalDigits, query->GetInt(10));
    result->UpdateInt(kRadix, kDecimalRadix);
    result->UpdateInt(kNullable, notNull ? 0 : 1);
    UpdateOptionalString(*result, kDefault, query->GetString(13));
    result->UpdateInt(kPosition, query->GetInt(17));
    result->UpdateString(kIsNullable, notNull ? "NO" : "YES");
    // A name counts as case sensitive when it would have to be quoted in a statement.
    result->UpdateBoolean(kCaseSensitive, convertor->NeedsQuoting(columnName));
    UpdateColumnAccess(*result, true);
    result->InsertRow();
  }
  // The rows have been copied into the virtual result set, so the query can be closed before the
  // result is returned.
  query->Close();
  return result;
}

Ref<IZResultSet> TZOracleDatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString&, const AnsiString& schema,
                                                                       const AnsiString& table,
                                                                       const AnsiString& columnNamePattern) {
  AnsiString sql =
      "SELECT NULL AS TABLE_CAT, TABLE_SCHEMA AS TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, GRANTOR, GRANTEE, PRIVILEGE, "
      "GRANTABLE AS IS_GRANTABLE FROM SYS.ALL_COL_PRIVS WHERE";
  // Each optional condition brings its own trailing AND, and the COLUMN_NAME condition is always
  // written last, so the text is complete with either, both or neither. Schema "HR" and no table
  // give "WHERE TABLE_SCHEMA='HR' AND COLUMN_NAME LIKE ...". Schema and table are compared
  // exactly; only the column is a pattern.
  if (!schema.empty()) sql += " TABLE_SCHEMA=" + QuotedStr(schema) + " AND";
  if (!table.empty()) sql += " TABLE_NAME=" + QuotedStr(table) + " AND";
  sql += " COLUMN_NAME LIKE " + PatternLiteral(columnNamePattern);
  return CopyQuery(sql, ColumnPrivilegesColumnDefs);
}

Ref<IZResultSet> TZOracleDatabaseMetadata::UncachedGetTablePrivileges(const AnsiString&,
                                                                      const AnsiString& schemaPattern,
                                                                      const AnsiString& tableNamePattern) {
  // The select list follows TablePrivilegesColumnDefs by position, with NULL in the catalogue's
  // place. Both names are patterns here, and an empty one matches all.
  return CopyQuery(
      "SELECT NULL AS TABLE_CAT, TABLE_SCHEMA AS TABLE_SCHEM, TABLE_NAME, GRANTOR, GRANTEE, PRIVILEGE, GRANTABLE AS "
      "IS_GRANTABLE FROM SYS.ALL_TAB_PRIVS WHERE TABLE_SCHEMA LIKE " +
          PatternLiteral(schemaPattern) + " AND TABLE_NAME LIKE " + PatternLiteral(tableNamePattern),
      TablePrivilegesColumnDefs);
}

Ref<IZResultSet> TZOracleDatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString&, const AnsiString& schema,
                                                                  const AnsiString& table) {
  AnsiString sql =
      "SELECT NULL AS TABLE_CAT, A.OWNER AS TABLE_SCHEM, A.TABLE_NAME, B.COLUMN_NAME, B.COLUMN_POSITION AS KEY_SEQ, "
      "A.INDEX_NAME AS PK_NAME FROM ALL_INDEXES A, ALL_IND_COLUMNS B WHERE A.OWNER=B.INDEX_OWNER AND "
      "A.INDEX_NAME=B.INDEX_NAME AND A.TABLE_OWNER=B.TABLE_OWNER AND A.TABLE_NAME=B.TABLE_NAME AND "
      "A.UNIQUENESS='UNIQUE' AND A.GENERATED='Y' AND A.INDEX_NAME LIKE 'SYS_%'";
  // The joins above already fill the WHERE clause, so each optional condition starts with AND. An
  // empty schema or table leaves its condition out.
  if (!schema.empty()) sql += " AND A.OWNER=" + QuotedStr(schema);
  if (!table.empty()) sql += " AND A.TABLE_NAME=" + QuotedStr(table);
  // A key over two columns gives two rows, with KEY_SEQ 1 and 2; this order keeps the columns of
  // one key together and in sequence.
  sql += " ORDER BY A.INDEX_NAME, B.COLUMN_POSITION";
  return CopyQuery(sql, PrimaryKeysColumnDefs);
}

Ref<IZResultSet> TZOracleDatabaseMetadata::UncachedGetIndexInfo(const AnsiString&, const AnsiString& schema,
                                                                const AnsiString& table, bool unique, bool) {
  // One row for each column of each index, read by position below. The NULLs and constants hold
  // places: INDEX_NAME is 6, the constant 3 is 7, and the two zeros at 11 and 12 go to
  // kCardinality and kPages. The join takes index owner and name together, since index names are
  // unique only within a schema.
  AnsiString sql =
      "SELECT NULL, A.OWNER, A.TABLE_NAME, A.UNIQUENESS, NULL, A.INDEX_NAME, 3, B.COLUMN_POSITION, B.COLUMN_NAME, "
      "B.DESCEND, 0, 0, NULL FROM ALL_INDEXES A, ALL_IND_COLUMNS B WHERE A.OWNER=B.INDEX_OWNER AND "
      "A.INDEX_NAME=B.INDEX_NAME AND A.TABLE_OWNER=B.TABLE_OWNER AND A.TABLE_NAME=B.TABLE_NAME";
  if (!schema.empty()) sql += " AND A.TABLE_OWNER=" + QuotedStr(schema);
  if (!table.empty()) sql += " AND A.TABLE_NAME=" + QuotedStr(table);
  // Without the flag both kinds of index are returned, told apart by kNonUnique.
  if (unique) sql += " AND A.UNIQUENESS='UNIQUE'";
  // "UNIQUE" sorts after "NONUNIQUE", so the descending order puts unique indexes first. Within an
  // index the columns keep their positions.
  sql += " ORDER BY A.UNIQUENESS DESC, A.INDEX_NAME, B.COLUMN_POSITION";
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(IndexInfoColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    using namespace catalogue_column::index_info;
    result->MoveToInsertRow();
    result->UpdateString(kSchem, query->GetString(2));
    result->UpdateString(kTable, query->GetString(3));
    // The sense is turned round: "UNIQUE" gives false, and any other value, "NONUNIQUE" among
    // them, gives true.
    result->UpdateBoolean(kNonUnique, UpperCase(query->GetString(4)) != "UNIQUE");
    result->UpdateString(kName, query->GetString(6));
    result->UpdateInt(kType, query->GetInt(7));
    result->UpdateInt(kPosition, query->GetInt(8));
    result->UpdateString(kColumn, query->GetString(9));
    // The server's word is cut to one letter; whatever is not exactly "ASC" is reported as "D".
    result->UpdateString(kAscOrDesc, query->GetString(10) == "ASC" ? "A" : "D");
    result->UpdateInt(kCardinality, query->GetInt(11));
    result->UpdateInt(kPages, query->GetInt(12));
    result->InsertRow();
  }
  // As in UncachedGetColumns, the result holds its own copy of the rows and does not need the
  // query any more.
  query->Close();
  return result;
}
