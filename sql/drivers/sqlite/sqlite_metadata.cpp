// The SQLite catalogue: tables from sqlite_master, columns, keys and indexes
// from the PRAGMA commands, copied row by row into result sets of the fixed
// catalogue layouts; plus the keyword list and the type table.

#include "sql/drivers/sqlite/sqlite_metadata.h"

#include <algorithm>

#include "platform/rtl/text.h"
#include "sql/core/dbc/catalogue_layouts.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/catalogue_type_info.h"
#include "sql/drivers/sqlite/sqlite_statement.h"
#include "sql/drivers/sqlite/sqlite_utils.h"

namespace {

// Answers catalogue questions by running SQL on the metadata's own connection and rebuilding the
// rows in memory under fixed column numbers. Names enter the SQL in two forms: Prefix quotes the
// catalogue as an identifier, while Literal quotes table names, index names and patterns as text.
// Rows built by hand go through MoveToInsertRow, the column updates and InsertRow, and the set is
// rewound before it is returned. ForgetAnswersIfSchemaChanged compares a remembered schema version
// with the database's and drops the cached answers when they differ.
constexpr char kSQLKeywords[] =
    "ALL,AND,AS,BETWEEN,BY,CASE,CHECK,COLLATE,COMMIT,CONSTRAINT,CREATE,DEFAULT,DEFERRABLE,DELETE,DISTINCT,DROP,"
    "ELSE,EXCEPT,FOREIGN,FROM,GLOB,GROUP,HAVING,IN,INDEX,INSERT,INTERSECT,INTO,IS,ISNULL,JOIN,LIKE,LIMIT,NOT,"
    "NOTNULL,NULL,ON,OR,ORDER,PRIMARY,REFERENCES,ROLLBACK,SELECT,SET,TABLE,THEN,TRANSACTION,UNION,UNIQUE,UPDATE,"
    "USING,VALUES,WHEN,WHERE,ABORT,AFTER,ASC,ATTACH,BEFORE,BEGIN,DEFERRED,CASCADE,CLUSTER,CONFLICT,COPY,CROSS,"
    "DATABASE,DELIMITERS,DESC,DETACH,EACH,END,EXPLAIN,FAIL,FOR,FULL,IGNORE,IMMEDIATE,INITIALLY,INNER,INSTEAD,KEY,"
    "LEFT,MATCH,NATURAL,OF,OFFSET,OUTER,PRAGMA,RAISE,REPLACE,RESTRICT,RIGHT,ROW,STATEMENT,TEMP,TEMPORARY,TRIGGER,"
    "VACUUM,VIEW";

using namespace catalogue_column;

// Columns of "PRAGMA table_info", "index_list" and "index_info".
namespace pragma {
// Result set columns count from 1, but the column number stored in the first of them counts from
// 0.
constexpr int kColumnNumber = 1, kColumnName = 2, kColumnType = 3, kNotNull = 4, kDefault = 5, kPrimaryKey = 6;
constexpr int kIndexName = 2, kIndexUnique = 3;
constexpr int kIndexPosition = 1, kIndexColumnName = 3;
}

constexpr int kNone = kNoTypePrecision;
// Each row gives a type name, the SQL type it maps to and its precision; kNone marks a type listed
// without one.
const std::vector<TZTypeInfoRow> kTypeInfo = {
    {"BOOLEAN", stBoolean, kNone},  {"TINYINT", stByte, 2},        {"SMALLINT", stShort, 4},
    {"MEDIUMINT", stInteger, 9},    {"INTEGER", stLong, 16},       {"BIGINT", stLong, 16},
    {"REAL", stFloat, kNone},       {"FLOAT", stFloat, kNone},     {"NUMERIC", stDouble, kNone},
    {"DECIMAL", stDouble, kNone},   {"NUMBER", stDouble, kNone},   {"DOUBLE", stDouble, kNone},
    {"CHAR", stString, kNone},      {"VARCHAR", stString, kNone},  {"BINARY", stBytes, kNone},
    {"VARBINARY", stBytes, kNone},  {"DATE", stDate, kNone},       {"TIME", stTime, kNone},
    {"DATETIME", stTimestamp, kNone}, {"TIMESTAMP", stTimestamp, kNone}, {"BLOB", stBinaryStream, kNone},
    {"TEXT", stAsciiStream, kNone},
};

// A text literal of value.
AnsiString Literal(const AnsiString& value) { return TZSQLitePreparedStatement::QuoteString(value); }

// The names the library gives the indexes it makes for UNIQUE and PRIMARY
// KEY constraints: "(<table> autoindex <n>)" in 2.8, "sqlite_autoindex_..."
// in version 3.
bool IsAutomaticIndex(const AnsiString& name) {
  // The version 3 name is tested as a prefix, since rfind from position 0 can match only at the
  // start; the 2.8 marker sits after the table's name, so it is searched for anywhere.
  return name.find(" autoindex ") != AnsiString::npos || name.rfind("sqlite_autoindex_", 0) == 0;
}

// Sequence is the key number the library reported, used only for sorting; the position given to
// callers is counted afresh.
struct TKeyColumn {
  int Sequence;
  AnsiString Name;
};

}  // namespace

AnsiString TZSQLiteDatabaseMetadata::GetSQLKeywords() { return kSQLKeywords; }

AnsiString TZSQLiteDatabaseMetadata::Prefix(const AnsiString& catalog) {
  if (catalog.empty()) return AnsiString();
  AnsiString quoted = "\"";
  for (char c : catalog) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\".";
}

Ref<IZResultSet> TZSQLiteDatabaseMetadata::UncachedGetTables(const AnsiString& catalog, const AnsiString&,
                                                              const AnsiString& tableNamePattern,
                                                              const TZStringDynArray& types) {
  // An empty list of types asks for everything. The requested names are upper-cased before
  // comparison, so the argument here must be in capitals.
  auto wanted = [&types](const char* type) {
    return types.empty() ||
           std::any_of(types.begin(), types.end(), [type](const AnsiString& t) { return UpperCase(t) == type; });
  };
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TablesColumnDefs);
  AnsiString condition;
  if (wanted("TABLE")) condition = "TYPE='table'";
  // The parentheses matter because AND binds tighter than OR: without them the name pattern added
  // below would restrict the views only, and every table would be listed.
  if (wanted("VIEW")) condition = condition.empty() ? "TYPE='view'" : "(" + condition + " OR TYPE='view')";
  // Neither tables nor views asked for: nothing to list.
  if (condition.empty()) return result;

  AnsiString sql = "SELECT " + Literal(catalog) +
                   " AS TABLE_CAT, NULL AS TABLE_SCHEM, TBL_NAME AS TABLE_NAME, UPPER(TYPE) AS TABLE_TYPE,"
                   " NULL AS REMARKS FROM " +
                   Prefix(catalog) + "SQLITE_MASTER WHERE " + condition +
                   " AND TBL_NAME LIKE " + Literal(tableNamePattern.empty() ? AnsiString("%") : tableNamePattern);
  TZCatalogueQuery query(*GetConnection(), sql);
  return CopyToVirtualResultSet(query.ResultSet(), result);
}

// These are the two type names UncachedGetTables recognises, so the lists must change together.
Ref<IZResultSet> TZSQLiteDatabaseMetadata::UncachedGetTableTypes() {
  return ConstructTableTypes({"TABLE", "VIEW"});
}

Ref<IZResultSet> TZSQLiteDatabaseMetadata::UncachedGetColumns(const AnsiString& catalog, const AnsiString&,
                                                               const AnsiString& escapedPattern, const AnsiString&) {
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ColumnsColumnDefs);
  // The PRAGMA takes one table's name, not a pattern: a wildcard escaped to
  // be taken as itself is that character of the name ("a_b" stays "a_b").
  const AnsiString escape = GetSearchStringEscape();
  AnsiString tableNamePattern;
  for (std::size_t i = 0; i < escapedPattern.size(); ++i) {
    // With a backslash as the escape, a\_b is read as a_b: the escape is skipped and the character
    // after it copied without being examined. An escape at the very end has nothing to protect and
    // is kept as an ordinary character.
    if (escapedPattern.compare(i, escape.size(), escape) == 0 && i + escape.size() < escapedPattern.size())
      i += escape.size();
    tableNamePattern += escapedPattern[i];
  }
  TZCatalogueQuery query(*GetConnection(),
                        "PRAGMA " + Prefix(catalog) + " table_info(" + Literal(tableNamePattern) + ")");
  // Only the one key column of a table is the row id; an INTEGER column in
  // a key of several columns is an ordinary column.
  int keyColumns = 0;
  while (query.Next())
    if (query->GetInt(pragma::kPrimaryKey) != 0) ++keyColumns;
  // The counting pass left the cursor after the last row; without the rewind the second pass would
  // produce no columns.
  query->BeforeFirst();

  while (query.Next()) {
    const AnsiString declaredType = query->GetString(pragma::kColumnType);
    int precision = 0, decimals = 0;
    const TZSQLType type = ConvertSQLiteTypeToSQLType(declaredType, precision, decimals);
    AnsiString typeName = UpperCase(declaredType);
    // Drops the length from the declared type, so VARCHAR(20) becomes VARCHAR. Without a
    // parenthesis find returns npos and the whole name is kept.
    typeName = typeName.substr(0, typeName.find('('));
    const bool notNull = query->GetInt(pragma::kNotNull) != 0;
    const AnsiString defaultValue = query->GetString(pragma::kDefault);

    result->MoveToInsertRow();
    UpdateOptionalString(*result, columns::kCat, catalog);
    result->UpdateString(columns::kTable, tableNamePattern);
    result->UpdateString(columns::kName, query->GetString(pragma::kColumnName));
    result->UpdateShort(columns::kDataType, static_cast<std::int16_t>(type));
    result->UpdateString(columns::kTypeName, typeName);
    result->UpdateInt(columns::kSize, precision);
    result->UpdateInt(columns::kDecimalDigits, decimals);
    result->UpdateInt(columns::kRadix, 0);
    result->UpdateInt(columns::kNullable, notNull ? ntNoNulls : ntNullable);
    // A blank default is left unset, so a column without a default does not appear to have an
    // empty one.
    if (!Trim(defaultValue).empty()) result->UpdateString(columns::kDefault, defaultValue);
    // The library numbers columns from 0 and the catalogue from 1.
    result->UpdateInt(columns::kPosition, query->GetInt(pragma::kColumnNumber) + 1);
    result->UpdateString(columns::kIsNullable, notNull ? "NO" : "YES");
    // The name must be exactly INTEGER, in any letter case: a lone key column declared INT or
    // BIGINT is not an alias of the row id, so the library does not number it.
    result->UpdateBoolean(columns::kAutoIncrement,
                          query->GetInt(pragma::kPrimaryKey) == 1 && keyColumns == 1 && typeName == "INTEGER");
    result->UpdateBoolean(columns::kCaseSensitive, false);
    UpdateColumnAccess(*result, true);
    result->InsertRow();
  }
  result->BeforeFirst();
  return result;
}

Ref<IZResultSet> TZSQLiteDatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString&,
                                                                   const AnsiString& table) {
  TZCatalogueQuery query(*GetConnection(), "PRAGMA " + Prefix(catalog) + " table_info(" + Literal(table) + ")");
  // The version 3 library numbers the key's columns in key order; the 2.8
  // library marks each with 1, and their column order stands.
  std::vector<TKeyColumn> keyColumns;
  while (query.Next()) {
    const int sequence = query->GetInt(pragma::kPrimaryKey);
    if (sequence != 0) keyColumns.push_back({sequence, query->GetString(pragma::kColumnName)});
  }
  // For columns a, b and PRIMARY KEY (b, a), version 3 reports 2 for a and 1 for b, which sorts to
  // b, a. The 2.8 library reports 1 for both, and only a stable sort is sure to keep them as a, b.
  std::stable_sort(keyColumns.begin(), keyColumns.end(),
                   [](const TKeyColumn& a, const TKeyColumn& b) { return a.Sequence < b.Sequence; });

  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(PrimaryKeysColumnDefs);
  std::int16_t keySeq = 0;
  for (const TKeyColumn& column : keyColumns) {
    result->MoveToInsertRow();
    UpdateOptionalString(*result, primary_keys::kCat, catalog);
    result->UpdateString(primary_keys::kTable, table);
    result->UpdateString(primary_keys::kColumn, column.Name);
    // Counted here rather than copied from Sequence, which would give every column of a 2.8 key
    // the number 1.
    result->UpdateShort(primary_keys::kKeySeq, ++keySeq);
    result->InsertRow();
  }
  result->BeforeFirst();
  return result;
}

bool TZSQLiteDatabaseMetadata::ForgetAnswersIfSchemaChanged() {
  TZCatalogueQuery query(*GetConnection(), "PRAGMA schema_version");
  if (!query.Next()) return false;
  const long long version = query->GetLong(1);
  if (version == schemaVersion_) return false;
  // Remembered so that the next call with an unchanged schema leaves the newly filled cache alone.
  schemaVersion_ = version;
  ClearCache();
  return true;
}

Ref<IZResultSet> TZSQLiteDatabaseMetadata::UncachedGetTypeInfo() { return BuildTypeInfoResultSet(kTypeInfo); }

// Runs one index_list for the table and then one index_info per index kept, adding a row for each
// indexed column. An index over (a, b) therefore gives two rows with the same name and positions 1
// and 2.
Ref<IZResultSet> TZSQLiteDatabaseMetadata::UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString&,
                                                                 const AnsiString& table, bool unique, bool) {
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(IndexInfoColumnDefs);
  IZConnection& connection = *GetConnection();
  TZCatalogueQuery indexList(connection, "PRAGMA " + Prefix(catalog) + " index_list(" + Literal(table) + ")");
  while (indexList.Next()) {
    const AnsiString indexName = indexList->GetString(pragma::kIndexName);
    const bool isUnique = indexList->GetInt(pragma::kIndexUnique) != 0;
    // Indexes that only back a constraint are left out even when unique ones are asked for; a
    // primary key is reported by UncachedGetPrimaryKeys instead.
    if (IsAutomaticIndex(indexName) || (unique && !isUnique)) continue;
    TZCatalogueQuery indexInfo(connection,
                              "PRAGMA " + Prefix(catalog) + " index_info(" + Literal(indexName) + ")");
    while (indexInfo.Next()) {
      result->MoveToInsertRow();
      UpdateOptionalString(*result, index_info::kCat, catalog);
      result->UpdateString(index_info::kTable, table);
      // The catalogue column has the opposite sense to the library's unique flag.
      result->UpdateBoolean(index_info::kNonUnique, !isUnique);
      result->UpdateString(index_info::kName, indexName);
      result->UpdateShort(index_info::kPosition,
                          static_cast<std::int16_t>(indexInfo->GetInt(pragma::kIndexPosition) + 1));
      result->UpdateString(index_info::kColumn, indexInfo->GetString(pragma::kIndexColumnName));
      result->UpdateString(index_info::kAscOrDesc, "A");
      result->UpdateInt(index_info::kCardinality, 0);
      result->UpdateInt(index_info::kPages, 0);
      result->InsertRow();
    }
  }
  result->BeforeFirst();
  return result;
}
