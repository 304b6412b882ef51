// PostgreSQL catalogue builders for tables, columns, privileges, keys and
// indexes. Each reads the system catalogue with one query (a form without
// schemas for servers before 7.3) and copies the rows into the fixed layout
// or builds the rows itself. Every name and pattern goes in as a quoted
// catalogue value.

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/core/parsesql/identifier_convertor.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/postgresql/postgresql_connection.h"
#include "sql/drivers/postgresql/postgresql_metadata.h"
#include "sql/drivers/postgresql/postgresql_types.h"

namespace {

// Key rules and deferrability as catalogue answers give them.
enum : int { kRuleCascade = 0, kRuleRestrict = 1, kRuleSetNull = 2, kRuleNoAction = 3, kRuleSetDefault = 4 };
// ConstraintKeys writes these numbers into its SQL text and TriggerKeys stores them directly, so
// both ways of reading keys give the same codes.
enum : int { kInitiallyDeferred = 5, kInitiallyImmediate = 6, kNotDeferrable = 7 };

constexpr int kAllowedTypeModOffset = 4;  // a type modifier carries 4 more than the length
// The modifier of a numeric is precision * 65536 + scale + 4: numeric(10,2) has 10 * 65536 + 2 + 4
// = 655366.
constexpr int kNumericScaleBase = 65536;

// The name patterns of the queries for 7.3 on escape "_" with "!", so that
// they mean the same whatever the session's standard_conforming_strings;
// older servers read backslashes in every literal.
const char kTablesSql73[] =
    " SELECT NULL AS TABLE_CAT, n.nspname AS TABLE_SCHEM, c.relname AS TABLE_NAME,   CASE (n.nspname LIKE"
    " 'pg!_%' ESCAPE '!')   OR (n.nspname='information_schema') WHEN true THEN CASE n.nspname    WHEN 'pg_catalog"
    "' THEN CASE c.relkind      WHEN 'r' THEN 'SYSTEM TABLE'     WHEN 'v' THEN 'SYSTEM VIEW'      WHEN 'i"
    "' THEN 'SYSTEM INDEX'      ELSE NULL    END    WHEN 'information_schema' THEN CASE c.relkind      WH"
    "EN 'r' THEN 'SYSTEM TABLE'     WHEN 'v' THEN 'SYSTEM VIEW'      WHEN 'i' THEN 'SYSTEM INDEX'      EL"
    "SE NULL    END    WHEN 'pg_toast' THEN CASE c.relkind      WHEN 'r' THEN 'SYSTEM TOAST TABLE'      W"
    "HEN 'i' THEN 'SYSTEM TOAST INDEX'      ELSE NULL    END    ELSE CASE c.relkind \tWHEN 'r' THEN 'TEMP"
    "ORARY TABLE' \tWHEN 'i' THEN 'TEMPORARY INDEX' \tELSE NULL    END  END  WHEN false THEN CASE c.relki"
    "nd    WHEN 'r' THEN 'TABLE'    WHEN 'i' THEN 'INDEX'    WHEN 'S' THEN 'SEQUENCE'    WHEN 'v' THEN 'V"
    "IEW'    ELSE NULL  END  ELSE NULL  END  AS TABLE_TYPE, d.description AS REMARKS  FROM pg_catalog.pg_"
    "namespace n, pg_catalog.pg_class c  LEFT JOIN pg_catalog.pg_description d ON (c.oid = d.objoid AND d"
    ".objsubid = 0)  LEFT JOIN pg_catalog.pg_class dc ON (d.classoid=dc.oid AND dc.relname='pg_class') LE"
    "FT JOIN pg_catalog.pg_namespace dn ON (dn.oid=dc.relnamespace AND dn.nspname='pg_catalog')  WHERE c."
    "relnamespace = n.oid ";
// Without schemas the kind of a relation is told from its name: pg_toast_ and pg_temp_ are tested
// inside the pg_ case, as such names also begin with pg_. Four backslashes here are two in the SQL
// text and one after the server has read the literal, which makes the underscore literal for LIKE.
// "WHERE true" lets every later condition start with AND. The pieces break inside words, so no
// blank may be added at their ends.
const char kTablesSql72[] =
    "SELECT NULL AS TABLE_CAT, NULL AS TABLE_SCHEM, c.relname AS TABLE_NAME, "
    " CASE c.relname LIKE 'pg\\\\_%' WHEN true THEN CASE c.relname LIKE 'pg\\\\_toast\\\\_%' WHEN true TH"
    "EN CASE c.relkind   WHEN 'r' THEN 'SYSTEM TOAST TABLE'   WHEN 'i' THEN 'SYSTEM TOAST INDEX'   ELSE N"
    "ULL END WHEN false THEN CASE c.relname LIKE 'pg\\\\_temp\\\\_%'   WHEN true THEN CASE c.relkind     "
    "WHEN 'r' THEN 'TEMPORARY TABLE'     WHEN 'i' THEN 'TEMPORARY INDEX'     ELSE NULL   END   WHEN false"
    " THEN CASE c.relkind     WHEN 'r' THEN 'SYSTEM TABLE'     WHEN 'v' THEN 'SYSTEM VIEW'     WHEN 'i' T"
    "HEN 'SYSTEM INDEX'     ELSE NULL   END   ELSE NULL END ELSE NULL END WHEN false THEN CASE c.relkind "
    "  WHEN 'r' THEN 'TABLE'   WHEN 'i' THEN 'INDEX'   WHEN 'S' THEN 'SEQUENCE'   WHEN 'v' THEN 'VIEW'   "
    "ELSE NULL END ELSE NULL  END "
    " AS TABLE_TYPE, NULL AS REMARKS FROM pg_class c WHERE true ";

// The conditions by which UncachedGetTables picks rows. The type shown in the answer comes from
// the CASE in the query text instead, so a new or changed kind has to be entered in both places.
const struct {
  // Compared exactly, including case.
  const char* Type;
  // For servers from 7.3 on, where the schema in n tells system, toast and temporary relations
  // from ordinary ones.
  const char* WithSchemas;
  // For older servers; refers only to c, because the query for them has no pg_namespace.
  const char* WithoutSchemas;
} kTableTypeConditions[] = {
    {"TABLE", " c.relkind = 'r' AND n.nspname NOT LIKE 'pg!_%' ESCAPE '!' ",
     " c.relkind = 'r' AND c.relname NOT LIKE 'pg\\\\_%' "},
    {"VIEW", " c.relkind = 'v' AND n.nspname <> 'pg_catalog' ",
     " c.relkind = 'v' AND c.relname NOT LIKE 'pg\\\\_%' "},
    {"INDEX", " c.relkind = 'i' AND n.nspname NOT LIKE 'pg!_%' ESCAPE '!' ",
     " c.relkind = 'i' AND c.relname NOT LIKE 'pg\\\\_%' "},
    {"SEQUENCE", " c.relkind = 'S' ",
     " c.relkind = 'S' "},
    {"SYSTEM TABLE", " c.relkind = 'r' AND n.nspname = 'pg_catalog' ",
     " c.relkind = 'r' AND c.relname LIKE 'pg\\\\_%' AND c.relname NOT LIKE 'pg\\\\_toast\\\\_%' AND c.relname NOT LIKE 'pg\\\\_temp\\\\_%' "},
    {"SYSTEM TOAST TABLE", " c.relkind = 'r' AND n.nspname = 'pg_toast' ",
     " c.relkind = 'r' AND c.relname LIKE 'pg\\\\_toast\\\\_%' "},
    {"SYSTEM TOAST INDEX", " c.relkind = 'i' AND n.nspname = 'pg_toast' ",
     " c.relkind = 'i' AND c.relname LIKE 'pg\\\\_toast\\\\_%' "},
    {"SYSTEM VIEW", " c.relkind = 'v' AND n.nspname = 'pg_catalog' ",
     "c.relkind = 'v' AND c.relname LIKE 'pg\\\\_%'"},
    {"SYSTEM INDEX", " c.relkind = 'i' AND n.nspname = 'pg_catalog' ",
     " c.relkind = 'i' AND c.relname LIKE 'pg\\\\_%' AND c.relname NOT LIKE 'pg\\\\_toast\\\\_%' AND c.relname NOT LIKE 'pg\\\\_temp\\\\_%' "},
    {"TEMPORARY TABLE", " c.relkind = 'r' AND n.nspname LIKE 'pg!_temp!_%' ESCAPE '!' ",
     " c.relkind = 'r' AND c.relname LIKE 'pg\\\\_temp\\\\_%' "},
    {"TEMPORARY INDEX", "c.relkind = 'i' AND n.nspname LIKE 'pg!_temp!_%' ESCAPE '!' ",
     " c.relkind = 'i' AND c.relname LIKE 'pg\\\\_temp\\\\_%' "},
};

// The condition of one table type; null for a type of no known kind.
const char* TableTypeCondition(const AnsiString& type, bool useSchemas) {
  // Returns a pointer to a string literal, so the caller has nothing to free and may keep it.
  for (const auto& entry : kTableTypeConditions)
    if (type == entry.Type) return useSchemas ? entry.WithSchemas : entry.WithoutSchemas;
  return nullptr;
}

// Used when the caller names no type. System and toast relations and temporary indexes appear only
// when asked for.
const char* const kDefaultTableTypes[] = {"TABLE", "VIEW", "INDEX", "SEQUENCE", "TEMPORARY TABLE"};

// "cascade" of RI_FKey_cascade_upd.
int TriggerRule(const AnsiString& functionName) {
  // Cuts the 8 characters of "RI_FKey_" from the front and the 4 of "_upd" or "_del" from the end:
  // RI_FKey_cascade_upd has 19 characters, and substr(8, 7) is "cascade". The length test keeps
  // size() - 12 from wrapping around for short names.
  const AnsiString action = functionName.size() > 12 ? functionName.substr(8, functionName.size() - 12) : "";
  if (action == "cascade") return kRuleCascade;
  if (action == "setnull") return kRuleSetNull;
  if (action == "setdefault") return kRuleSetDefault;
  if (action == "restrict") return kRuleRestrict;
  // Reached for "noaction" and also for any name that is too short or not recognised.
  return kRuleNoAction;
}

// Privilege rows of one ACL item "grantee=letters/grantor": PUBLIC for an
// empty grantee, one row per letter up to the grantor, grant-option marks
// skipped. add(grantee, privilege, grantable) makes a row.
template <typename Add>
void AddPrivilegeRows(const AnsiString& item, const AnsiString& owner, Add add) {
  // With the item "bob=r*w/alice" the grantee is "bob" and the letters run from the one after "="
  // to the slash: r gives SELECT, the star is passed over, w gives UPDATE, so two rows are made.
  const std::size_t equals = item.find('=');
  // An item without "=", or with nothing after it, makes no row.
  if (equals == AnsiString::npos || equals + 1 >= item.size()) return;
  const AnsiString grantee = equals == 0 ? AnsiString("PUBLIC") : item.substr(0, equals);
  // Decided once for the whole item by comparing the grantee with the owner, so all rows of an
  // item carry the same answer.
  const char* grantable = grantee == owner ? "YES" : "NO";
  for (std::size_t i = equals + 1; i < item.size() && item[i] != '/'; ++i)
    if (item[i] != '*') add(grantee, AclPrivilegeName(item[i]), grantable);
}

}  // namespace

// Walks the text once and cuts it at commas outside quotes. In {a=r/b,c=w/b} the first item runs
// from 1 to the comma at 6; the second starts at 7 and ends before the brace at 12.
void SplitAclItems(TStrings* list, const AnsiString& acl) {
  // An empty text has no braces to skip; returning here also keeps the size() - 1 at the end from
  // wrapping around.
  if (acl.size() < 2) return;
  auto add = [list, &acl](std::size_t start, std::size_t end) {
    AnsiString item = acl.substr(start, end - start);
    // Removes the quotes only when they enclose the whole item; quotes around the grantee alone
    // stay. The size test stops a lone quote from being taken as both the opening and the closing
    // one.
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
    list->Add(item);
  };
  bool quoted = false;
  // Starts behind the opening brace. For "{}" no item is added, since the last position, 1, is not
  // greater than start.
  std::size_t start = 1;
  for (std::size_t i = 1; i < acl.size(); ++i) {
    // A quote preceded by a backslash belongs to the name and does not switch the state. While
    // quoted is set, a comma is part of the item.
    if (acl[i] == '"' && acl[i - 1] != '\\') {
      quoted = !quoted;
    } else if (acl[i] == ',' && !quoted) {
      add(start, i);
      start = i + 1;
    }
  }
  // The last item ends before the closing brace.
  if (acl.size() - 1 > start) add(start, acl.size() - 1);
}

// Case matters: r is SELECT but R is RULE, x is REFERENCES but X is EXECUTE, and t is TRIGGER but
// T is CREATE TEMP.
AnsiString AclPrivilegeName(char letter) {
  switch (letter) {
    case 'a': return "INSERT";
    case 'r': return "SELECT";
    case 'w': return "UPDATE";
    case 'd': return "DELETE";
    case 'R': return "RULE";
    case 'x': return "REFERENCES";
    case 't': return "TRIGGER";
    case 'X': return "EXECUTE";
    case 'U': return "USAGE";
    case 'C': return "CREATE";
    case 'T': return "CREATE TEMP";
    // A letter not listed still yields a row in the privilege lists, under this name.
    default: return "UNKNOWN";
  }
}

// Puts the statement together in a fixed order: the query text for the server's version, the
// schema and name patterns, one bracket with the wanted types joined by OR, and the sort order.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetTables(const AnsiString&, const AnsiString& schemaPattern,
                                                                 const AnsiString& tableNamePattern,
                                                                 const TZStringDynArray& types) {
  const bool useSchemas = HasMinimumServerVersion(7, 3);
  AnsiString sql = useSchemas ? kTablesSql73 : kTablesSql72;
  // Only the newer query has the alias n, so on older servers the schema pattern is dropped.
  if (useSchemas) sql += " AND n.nspname LIKE " + QuoteMetadataString(PatternOrAll(schemaPattern));
  // "(false" opens the bracket so that each type can simply add " OR (...)". If no type is
  // recognised, the bracket stays "(false)" and the result is empty rather than unfiltered.
  sql += " AND c.relname LIKE " + QuoteMetadataString(PatternOrAll(tableNamePattern)) + " AND (false";
  TZStringDynArray wanted = types;
  if (wanted.empty()) wanted.assign(std::begin(kDefaultTableTypes), std::end(kDefaultTableTypes));
  // Types without a condition are skipped. The inner brackets keep the ANDs of one condition apart
  // from the ORs between them.
  for (const AnsiString& type : wanted)
    if (const char* condition = TableTypeCondition(type, useSchemas)) sql += " OR (" + AnsiString(condition) + ")";
  // The first character closes the bracket opened by "(false", so both variants need it.
  sql += useSchemas ? ") ORDER BY TABLE_TYPE,TABLE_SCHEM,TABLE_NAME" : ") ORDER BY TABLE_TYPE,TABLE_NAME ";
  return CopyQuery(sql, TablesColumnDefs);
}

// Reads one row per column and turns the type modifier and the storage length into size, scale and
// radix according to the type name. The loop reads fields by position, so both forms of the query
// must keep the same ten columns in the same order.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetColumns(const AnsiString&, const AnsiString& schemaPattern,
                                                                  const AnsiString& tableNamePattern,
                                                                  const AnsiString& columnNamePattern) {
  AnsiString sql;
  if (HasMinimumServerVersion(7, 3)) {
    // attnum > 0 leaves out system columns such as ctid, and attisdropped those that were dropped
    // but still have a catalogue row. The left joins keep columns that have no default or
    // description.
    sql = "SELECT n.nspname,c.relname,a.attname,a.atttypid,a.attnotnull,a.atttypmod,a.attlen,a.attnum,pg_get_ex"
    "pr(def.adbin, def.adrelid) as adsrc,dsc.description  FROM pg_catalog.pg_namespace n  JOIN pg_catalog"
    ".pg_class c ON (c.relnamespace = n.oid)  JOIN pg_catalog.pg_attribute a ON (a.attrelid=c.oid)  LEFT "
    "JOIN pg_catalog.pg_attrdef def ON (a.attrelid=def.adrelid AND a.attnum = def.adnum) LEFT JOIN pg_cat"
    "alog.pg_description dsc ON (c.oid=dsc.objoid AND a.attnum = dsc.objsubid)  LEFT JOIN pg_catalog.pg_c"
    "lass dc ON (dc.oid=dsc.classoid AND dc.relname='pg_class') LEFT JOIN pg_catalog.pg_namespace dn ON ("
    "dc.relnamespace=dn.oid AND dn.nspname='pg_catalog')  WHERE a.attnum > 0 AND NOT a.attisdropped";
    if (!schemaPattern.empty()) sql += " AND n.nspname LIKE " + QuoteMetadataString(schemaPattern);
  } else {
    // The cast gives the null schema a definite type, as the shared ORDER BY sorts on nspname.
    sql = "SELECT NULL::text AS nspname,c.relname,a.attname,a.atttypid,a.attnotnull,a.atttypmod,a.attlen,a.attn"
    "um,NULL AS adsrc,NULL AS description FROM pg_class c, pg_attribute a  WHERE a.attrelid=c.oid AND a.a"
    "ttnum > 0 ";
  }
  sql += " AND c.relname LIKE " + QuoteMetadataString(PatternOrAll(tableNamePattern)) + " AND a.attname LIKE " +
         QuoteMetadataString(PatternOrAll(columnNamePattern)) + " ORDER BY nspname,relname,attnum";

  Ref<IZIdentifierConvertor> convertor = GetIdentifierConvertor();
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ColumnsColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    using namespace catalogue_column::columns;
    // Parsed as 64-bit because an oid can exceed the range of a signed int.
    const Oid typeOid = static_cast<Oid>(StrToInt64Def(query->GetString(4), 0));
    const int typeMod = query->GetInt(6);
    const AnsiString typeName = GetTypeNameOfOid(typeOid);
    const AnsiString columnName = query->GetString(3);
    result->MoveToInsertRow();
    result->UpdateString(kSchem, query->GetString(1));
    // WasNull speaks of the value read last, so the test has to stand directly after the read of
    // column 1.
    if (query->WasNull()) result->UpdateNull(kSchem);
    result->UpdateString(kTable, query->GetString(2));
    result->UpdateString(kName, columnName);
    result->UpdateInt(kDataType, GetSQLTypeOfOid(typeOid));
    result->UpdateString(kTypeName, typeName);
    int size;
    if (typeName == "bpchar" || typeName == "varchar") {
      // varchar(30) has the modifier 34, and 34 - 4 = 30. Modifier -1 means no length was declared
      // and gives size 0.
      size = typeMod == -1 ? 0 : typeMod - kAllowedTypeModOffset;
      // As the results carry it: a varchar without a length is text.
      if (typeName == "varchar" && typeMod == -1) result->UpdateInt(kDataType, stAsciiStream);
    } else if (typeName == "numeric" || typeName == "decimal") {
      // Without a precision (modifier -1) neither size nor scale is fixed.
      size = typeMod < kAllowedTypeModOffset ? 0 : (typeMod - kAllowedTypeModOffset) / kNumericScaleBase;
      // For numeric(10,2) the modifier 655366 less 4 is 655362: divided by 65536 it gives the size
      // 10, and the remainder is the scale 2.
      if (typeMod >= kAllowedTypeModOffset)
        result->UpdateInt(kDecimalDigits, (typeMod - kAllowedTypeModOffset) % kNumericScaleBase);
      result->UpdateInt(kRadix, 10);
      // As the results carry it: text when a double would lose digits.
      if (NumericTextDigits(typeMod)) result->UpdateInt(kDataType, stString);
    } else if (typeName == "bit" || typeName == "varbit") {
      // The modifier of bit types is the length in bits itself, with no 4 added: bit(8) has the
      // modifier 8.
      size = typeMod;
      result->UpdateInt(kRadix, 2);
    } else {
      // For the remaining types the size is attlen, the storage length in bytes: 4 for int4, and
      // -1 for types of variable length such as text.
      size = query->GetInt(7);
      result->UpdateInt(kRadix, 2);
    }
    result->UpdateInt(kSize, size);
    const bool notNull = query->GetBoolean(5);
    result->UpdateInt(kNullable, notNull ? 0 : 1);
    result->UpdateString(kIsNullable, notNull ? "NO" : "YES");
    // The value is read first, as WasNull reports on the latest read. Without a comment the column
    // is left unset, which keeps "no remark" apart from an empty one.
    const AnsiString remarks = query->GetString(10);
    if (!query->WasNull()) result->UpdateString(kRemarks, remarks);
    // Follows the same order of read and test as the remarks; an unset default means the column
    // has none.
    const AnsiString defaultValue = query->GetString(9);
    if (!query->WasNull()) result->UpdateString(kDefault, defaultValue);
    result->UpdateInt(kCharOctetLength, size);
    result->UpdateInt(kPosition, query->GetInt(8));
    // Records whether the name has to be quoted in SQL; it says nothing about how the column's
    // values compare.
    result->UpdateBoolean(kCaseSensitive, convertor->NeedsQuoting(columnName));
    UpdateColumnAccess(*result, true);
    // No literal a WHERE could give compares with these: money has no
    // operator for a number, json none for equality at all.
    if (typeName == "money" || typeName == "json") result->UpdateBoolean(kSearchable, false);
    result->InsertRow();
  }
  return result;
}

// The privileges come from relacl, the access list of the table, so every matching column repeats
// the same set: three columns and an item with two letters give six rows.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString&,
                                                                           const AnsiString& schema,
                                                                           const AnsiString& table,
                                                                           const AnsiString& columnNamePattern) {
  AnsiString sql;
  if (HasMinimumServerVersion(7, 3)) {
    sql = "SELECT n.nspname,c.relname,u.usename,c.relacl,a.attname  FROM pg_catalog.pg_namespace n, pg_catalog."
    "pg_class c, pg_catalog.pg_user u, pg_catalog.pg_attribute a  WHERE c.relnamespace = n.oid AND u.uses"
    "ysid = c.relowner  AND c.oid = a.attrelid AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdroppe"
    "d";
    if (!schema.empty()) sql += " AND n.nspname = " + QuoteMetadataString(schema);
  } else {
    // The text ends in 'r' split over two pieces; the quote that stands alone closes that literal.
    sql = "SELECT NULL::text AS nspname,c.relname,u.usename,c.relacl,a.attname FROM pg_class c, pg_user u,pg_at"
    "tribute a  WHERE u.usesysid = c.relowner AND c.oid = a.attrelid  AND a.attnum > 0 AND c.relkind = 'r"
    "'";
  }
  // Schema and table are compared whole, and only the column name is a pattern.
  sql += " AND c.relname = " + QuoteMetadataString(table) + " AND a.attname LIKE " +
         QuoteMetadataString(PatternOrAll(columnNamePattern)) + " ORDER BY attname";

  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ColumnPrivilegesColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    const AnsiString owner = query->GetStringByName("usename");
    const AnsiString column = query->GetStringByName("attname");
    TStringList items;
    SplitAclItems(&items, query->GetStringByName("relacl"));
    for (int i = 0; i < items.Count(); ++i)
      AddPrivilegeRows(items[i], owner, [&](const AnsiString& grantee, const AnsiString& privilege, const char* grantable) {
        result->MoveToInsertRow();
        // Schema and table are written from the arguments, which the query has matched exactly.
        // Without a schema argument column 2 stays unset, even on servers that have schemas.
        if (!schema.empty()) result->UpdateString(2, schema);
        result->UpdateString(3, table);
        result->UpdateString(4, column);
        result->UpdateString(5, owner);
        result->UpdateString(6, grantee);
        result->UpdateString(7, privilege);
        result->UpdateString(8, grantable);
        result->InsertRow();
      });
  }
  return result;
}

// Gives one row per table, access item and privilege letter. The order of tables comes from the
// query and the order of grantees within a table from the sort below.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetTablePrivileges(const AnsiString&,
                                                                          const AnsiString& schemaPattern,
                                                                          const AnsiString& tableNamePattern) {
  AnsiString sql;
  if (HasMinimumServerVersion(7, 3)) {
    sql = "SELECT n.nspname,c.relname,u.usename,c.relacl  FROM pg_catalog.pg_namespace n, pg_catalog.pg_class c"
    ", pg_catalog.pg_user u WHERE c.relnamespace = n.oid  AND u.usesysid = c.relowner AND c.relkind = 'r'"
    " ";
    if (!schemaPattern.empty()) sql += " AND n.nspname LIKE " + QuoteMetadataString(schemaPattern);
  } else {
    sql = "SELECT NULL::text AS nspname,c.relname,u.usename,c.relacl  FROM pg_class c, pg_user u WHERE u.usesys"
    "id = c.relowner  AND c.relkind = 'r' ";
  }
  sql += " AND c.relname LIKE " + QuoteMetadataString(PatternOrAll(tableNamePattern)) + " ORDER BY nspname, relname";

  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TablePrivilegesColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    const AnsiString schema = query->GetStringByName("nspname");
    // Has to be asked before the next field is read, as WasNull covers only the latest one; the
    // answer is kept for the rows made further down.
    const bool noSchema = query->WasNull();
    const AnsiString table = query->GetStringByName("relname");
    const AnsiString owner = query->GetStringByName("usename");
    TStringList list;
    SplitAclItems(&list, query->GetStringByName("relacl"));
    std::vector<AnsiString> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    // Orders the items without regard to case; being stable, it leaves items that differ only in
    // case as the server listed them. An item for PUBLIC starts with "=" and so comes before names
    // that begin with a letter.
    std::stable_sort(items.begin(), items.end(),
                     [](const AnsiString& a, const AnsiString& b) { return LowerCase(a) < LowerCase(b); });
    for (const AnsiString& item : items)
      AddPrivilegeRows(item, owner, [&](const AnsiString& grantee, const AnsiString& privilege, const char* grantable) {
        result->MoveToInsertRow();
        // Here the schema comes from the row, since the argument is only a pattern. On servers
        // without schemas it is null and the column stays unset.
        if (!noSchema) result->UpdateString(2, schema);
        result->UpdateString(3, table);
        result->UpdateString(4, owner);
        result->UpdateString(5, grantee);
        result->UpdateString(6, privilege);
        result->UpdateString(7, grantable);
        result->InsertRow();
      });
  }
  return result;
}

// Takes the columns from the attributes of the index that backs the key, not from those of the
// table. attnum is therefore the place within the key: for PRIMARY KEY (b, a) on a table (a, b), b
// has KEY_SEQ 1 and a has 2.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString&, const AnsiString& schema,
                                                                      const AnsiString& table) {
  const bool useSchemas = HasMinimumServerVersion(7, 3);
  AnsiString sql = useSchemas ? "SELECT NULL AS TABLE_CAT, n.nspname AS TABLE_SCHEM,"
                              : "SELECT NULL AS TABLE_CAT, NULL AS TABLE_SCHEM,";
  sql += " ct.relname AS TABLE_NAME, a.attname AS COLUMN_NAME, a.attnum AS KEY_SEQ, ci.relname AS PK_NAME";
  sql += useSchemas ? " FROM pg_catalog.pg_namespace n, pg_catalog.pg_class ct, pg_catalog.pg_class ci, pg_catalog.pg_attri"
    "bute a, pg_catalog.pg_index i"
                    : " FROM pg_class ct, pg_class ci, pg_attribute a, pg_index i";
  sql += " WHERE ct.oid=i.indrelid AND ci.oid=i.indexrelid AND a.attrelid=ci.oid AND i.indisprimary";
  // An empty table name lists the primary keys of all tables that the schema condition admits.
  if (!table.empty()) sql += " AND ct.relname = " + QuoteMetadataString(table);
  if (useSchemas) {
    // Ties the namespace to the table. It is needed even without a schema argument, as otherwise
    // each key would be repeated for every schema.
    sql += " AND ct.relnamespace = n.oid";
    if (!schema.empty()) sql += " AND n.nspname = " + QuoteMetadataString(schema);
  }
  // Unquoted names are folded to lower case by the server, so these match the upper-case aliases
  // above.
  sql += " ORDER BY table_name, pk_name, key_seq";
  return CopyQuery(sql, PrimaryKeysColumnDefs);
}

// The table is the referencing side here; the empty primary side puts no condition on the tables
// it refers to.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetImportedKeys(const AnsiString&, const AnsiString& schema,
                                                                       const AnsiString& table) {
  return UncachedGetCrossReference("", "", "", "", schema, table);
}

// The mirror of UncachedGetImportedKeys: the table is the referenced side, and any table may refer
// to it.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetExportedKeys(const AnsiString&, const AnsiString& schema,
                                                                       const AnsiString& table) {
  return UncachedGetCrossReference("", schema, table, "", "", "");
}

Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetCrossReference(
    const AnsiString&, const AnsiString& primarySchema, const AnsiString& primaryTable, const AnsiString&,
    const AnsiString& foreignSchema, const AnsiString& foreignTable) {
  // The triggers of old servers no longer say which constraint they serve.
  if (HasMinimumServerVersion(9, 0)) return ConstraintKeys(primarySchema, primaryTable, foreignSchema, foreignTable);
  // Fills the same layout as ConstraintKeys, so callers need not know which catalogue was read.
  return TriggerKeys(primarySchema, primaryTable, foreignSchema, foreignTable);
}

// One row per key column, numbered through the key's column arrays (a key
// has at most 32 columns).
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::ConstraintKeys(const AnsiString& primarySchema,
                                                              const AnsiString& primaryTable,
                                                              const AnsiString& foreignSchema,
                                                              const AnsiString& foreignTable) {
  // Builds the CASE that turns the one-letter action into a rule number; any other letter, such as
  // 'a', means no action. The column name is put in as it stands, so pass only fixed names.
  auto rule = [](const char* column) {
    return Format("CASE con.%s WHEN 'c' THEN %d WHEN 'r' THEN %d WHEN 'n' THEN %d WHEN 'd' THEN %d ELSE %d END",
                  {column, kRuleCascade, kRuleRestrict, kRuleSetNull, kRuleSetDefault, kRuleNoAction});
  };
  // conkey and confkey are arrays of equal length, and k.n indexes both, which pairs the columns.
  // For a key (x, y) that refers to (a, b), n = 1 gives x with a and n = 2 gives y with b.
  // array_upper stops the series at the key's own length. The index is joined with LEFT so that a
  // key without one is still listed, with PK_NAME null.
  AnsiString sql =
      "SELECT NULL AS PKTABLE_CAT, pn.nspname AS PKTABLE_SCHEM, pc.relname AS PKTABLE_NAME, pa.attname AS "
      "PKCOLUMN_NAME, NULL AS FKTABLE_CAT, fn.nspname AS FKTABLE_SCHEM, fc.relname AS FKTABLE_NAME, fa.attname AS "
      "FKCOLUMN_NAME, k.n AS KEY_SEQ, " + rule("confupdtype") + " AS UPDATE_RULE, " + rule("confdeltype") +
      " AS DELETE_RULE, con.conname AS FK_NAME, ic.relname AS PK_NAME, " +
      Format("CASE WHEN con.condeferrable THEN CASE WHEN con.condeferred THEN %d ELSE %d END ELSE %d END",
             {kInitiallyDeferred, kInitiallyImmediate, kNotDeferrable}) +
      " AS DEFERRABILITY FROM pg_catalog.pg_constraint con"
      " JOIN pg_catalog.pg_class fc ON (fc.oid=con.conrelid)"
      " JOIN pg_catalog.pg_namespace fn ON (fn.oid=fc.relnamespace)"
      " JOIN pg_catalog.pg_class pc ON (pc.oid=con.confrelid)"
      " JOIN pg_catalog.pg_namespace pn ON (pn.oid=pc.relnamespace)"
      " JOIN pg_catalog.generate_series(1, 32) k(n) ON (k.n <= pg_catalog.array_upper(con.conkey, 1))"
      " JOIN pg_catalog.pg_attribute fa ON (fa.attrelid=con.conrelid AND fa.attnum=con.conkey[k.n])"
      " JOIN pg_catalog.pg_attribute pa ON (pa.attrelid=con.confrelid AND pa.attnum=con.confkey[k.n])"
      " LEFT JOIN pg_catalog.pg_class ic ON (ic.oid=con.conindid)"
      " WHERE con.contype = 'f'";
  // Each side is narrowed only by the names given, so with four empty names every foreign key of
  // the database is returned.
  if (!primarySchema.empty()) sql += " AND pn.nspname = " + QuoteMetadataString(primarySchema);
  if (!foreignSchema.empty()) sql += " AND fn.nspname = " + QuoteMetadataString(foreignSchema);
  if (!primaryTable.empty()) sql += " AND pc.relname = " + QuoteMetadataString(primaryTable);
  if (!foreignTable.empty()) sql += " AND fc.relname = " + QuoteMetadataString(foreignTable);
  // With a referenced table given, the rows are sorted by the tables that refer to it; otherwise
  // by the tables referred to.
  sql += primaryTable.empty() ? " ORDER BY PKTABLE_SCHEM, PKTABLE_NAME, KEY_SEQ"
                              : " ORDER BY FKTABLE_SCHEM, FKTABLE_NAME, KEY_SEQ";
  return CopyQuery(sql, CrossReferenceColumnDefs);
}

// A foreign key leaves triggers on the referenced table c1: t1 is the one for updates and t2 the
// one for deletes, and their function names tell the two rules. The column names are not in the
// query's columns but in the arguments of t1, which the loop takes apart.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::TriggerKeys(const AnsiString& primarySchema,
                                                           const AnsiString& primaryTable,
                                                           const AnsiString& foreignSchema,
                                                           const AnsiString& foreignTable) {
  const bool useSchemas = HasMinimumServerVersion(7, 3);
  AnsiString sql = useSchemas ? "SELECT DISTINCT n1.nspname as pnspname,n2.nspname as fnspname,"
                              : "SELECT DISTINCT NULL::text as pnspname, NULL::text as fnspname,";
  // With the two schema names before them, the fields have the positions 1 to 13 by which the loop
  // reads them. A field inserted here shifts all later numbers.
  sql += " c1.relname as prelname, c2.relname as frelname, t1.tgconstrname, a.attnum as keyseq, ic.relname as "
         "fkeyname, t1.tgdeferrable, t1.tginitdeferred, t1.tgnargs,t1.tgargs, p1.proname as updaterule, "
         "p2.proname as deleterule";
  sql += useSchemas ? " FROM pg_catalog.pg_namespace n1 JOIN pg_catalog.pg_class c1 ON (c1.relnamespace = n1.oid) JOIN pg_c"
    "atalog.pg_index i ON (c1.oid=i.indrelid) JOIN pg_catalog.pg_class ic ON (i.indexrelid=ic.oid) JOIN p"
    "g_catalog.pg_attribute a ON (ic.oid=a.attrelid), pg_catalog.pg_namespace n2 JOIN pg_catalog.pg_class"
    " c2 ON (c2.relnamespace=n2.oid), pg_catalog.pg_trigger t1 JOIN pg_catalog.pg_proc p1 ON (t1.tgfoid=p"
    "1.oid), pg_catalog.pg_trigger t2 JOIN pg_catalog.pg_proc p2 ON (t2.tgfoid=p2.oid)"
                    : " FROM pg_class c1 JOIN pg_index i ON (c1.oid=i.indrelid) JOIN pg_class ic ON "
                      "(i.indexrelid=ic.oid) JOIN pg_attribute a ON (ic.oid=a.attrelid), pg_class c2, pg_trigger t1 "
                      "JOIN pg_proc p1 ON (t1.tgfoid=p1.oid), pg_trigger t2 JOIN pg_proc p2 ON (t2.tgfoid=p2.oid)";
  // In the SQL text the pattern reaches QuoteMetadataString as RI\_FKey\_%\_upd. The doubled
  // backslashes are undone when the server reads the literal, so LIKE sees \_ and matches a real
  // underscore. indisprimary limits i to the primary key, whose attributes supply keyseq.
  sql += " WHERE (t1.tgrelid=c1.oid AND t1.tgisconstraint AND t1.tgconstrrelid=c2.oid AND p1.proname LIKE " +
         QuoteMetadataString("RI\\_FKey\\_%\\_upd") +
         ") AND (t2.tgrelid=c1.oid AND t2.tgisconstraint AND t2.tgconstrrelid=c2.oid  AND p2.proname LIKE " +
         QuoteMetadataString("RI\\_FKey\\_%\\_del") + ") AND i.indisprimary";
  // n1 and n2 exist only in the form with schemas, so a schema name is ignored on older servers.
  if (useSchemas && !primarySchema.empty()) sql += " AND n1.nspname = " + QuoteMetadataString(primarySchema);
  if (useSchemas && !foreignSchema.empty()) sql += " AND n2.nspname = " + QuoteMetadataString(foreignSchema);
  if (!primaryTable.empty()) sql += " AND c1.relname=" + QuoteMetadataString(primaryTable);
  if (!foreignTable.empty()) sql += " AND c2.relname=" + QuoteMetadataString(foreignTable);
  sql += " ORDER BY ";
  // Sorts by the other side when the referenced table is given, as ConstraintKeys does. The
  // aliases work in both forms, and keyseq keeps the columns of a key in order.
  if (!primaryTable.empty())
    sql += useSchemas ? "fnspname, frelname" : "frelname";
  else
    sql += useSchemas ? "pnspname, prelname" : "prelname";
  sql += ", keyseq";

  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(CrossReferenceColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    using namespace catalogue_column::keys;
    result->MoveToInsertRow();
    // Copies a text field but leaves the target unset when the source is null, as both schema
    // names are before 7.3.
    const auto copy = [&](int column, int from) {
      const AnsiString value = query->GetString(from);
      if (!query->WasNull()) result->UpdateString(column, value);
    };
    copy(kPkSchem, 1);
    copy(kFkSchem, 2);
    copy(kPkTable, 3);
    copy(kFkTable, 4);
    const AnsiString updateRule = query->GetString(12), deleteRule = query->GetString(13);
    // TriggerRule answers "no action" for an empty name, so the test keeps a missing name from
    // being reported as a rule.
    if (!updateRule.empty()) result->UpdateInt(kUpdateRule, TriggerRule(updateRule));
    if (!deleteRule.empty()) result->UpdateInt(kDeleteRule, TriggerRule(deleteRule));
    // The trigger's arguments: name, tables, match type, then the column
    // pairs, each ended by "\000" in the text.
    const AnsiString arguments = query->GetString(11);
    TStringList pieces;
    PutSplitStringEx(&pieces, arguments, "\\000");
    const int keySeq = query->GetInt(6);
    // Pieces 0 to 3 are the name, the two tables and the match type, so the pair for key column 1
    // is at 4 and 5, and the pair for column 2 at 6 and 7.
    const int k = (keySeq - 1) * 2 + 4;
    // If the arguments hold fewer pairs than the key number asks for, the two column names stay
    // unset and the row is still added.
    if (k >= 0 && k + 1 < pieces.Count()) {
      result->UpdateString(kFkColumn, pieces[k]);
      result->UpdateString(kPkColumn, pieces[k + 1]);
    }
    result->UpdateInt(kKeySeq, keySeq);
    const AnsiString name = pieces.Count() > 0 ? pieces[0] : AnsiString();
    // Keys created without a name all carry "<unnamed>"; the full argument text, with its tables
    // and columns, is used to tell them apart.
    result->UpdateString(kFkName, name == "<unnamed>" ? arguments : name);
    // Field 7 is called fkeyname in the query but holds ic.relname, the name of the primary key's
    // index.
    copy(kPkName, 7);
    int deferrability = kNotDeferrable;
    // The initially-deferred flag matters only for a deferrable key, so it is read only then.
    if (query->GetBoolean(8)) deferrability = query->GetBoolean(9) ? kInitiallyDeferred : kInitiallyImmediate;
    result->UpdateInt(kDeferrability, deferrability);
    result->InsertRow();
  }
  return result;
}

// Gives one row per index column, built by the server and copied as it is. The last argument,
// approximate, is not used: the row and page counts are always the figures stored in pg_class.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetIndexInfo(const AnsiString&, const AnsiString& schema,
                                                                    const AnsiString& table, bool unique, bool) {
  const bool useSchemas = HasMinimumServerVersion(7, 3);
  AnsiString sql = useSchemas ? "SELECT NULL AS TABLE_CAT, n.nspname AS TABLE_SCHEM,"
                              : "SELECT NULL AS TABLE_CAT, NULL AS TABLE_SCHEM,";
  // TYPE is 1 for a clustered index whatever its method, 2 for a hash index and 3 for the rest. As
  // with the primary keys, the columns are those of the index itself, so attnum is the position
  // within the index. reltuples and relpages are estimates the server refreshes from time to time,
  // not counts.
  sql += " ct.relname AS TABLE_NAME, NOT i.indisunique AS NON_UNIQUE, NULL AS INDEX_QUALIFIER, ci.relname AS "
         "INDEX_NAME, CASE i.indisclustered WHEN true THEN 1 ELSE CASE am.amname WHEN 'hash' THEN 2 ELSE 3 END END "
         "AS TYPE, a.attnum AS ORDINAL_POSITION, a.attname AS COLUMN_NAME, NULL AS ASC_OR_DESC, ci.reltuples AS "
         "CARDINALITY, ci.relpages AS PAGES, NULL AS FILTER_CONDITION";
  sql += useSchemas ? " FROM pg_catalog.pg_namespace n, pg_catalog.pg_class ct, pg_catalog.pg_class ci, pg_catalog.pg_index"
    " i, pg_catalog.pg_attribute a, pg_catalog.pg_am am"
                    : " FROM pg_class ct, pg_class ci, pg_index i, pg_attribute a, pg_am am";
  // pg_am is joined only for the method name that the TYPE expression tests.
  sql += " WHERE ct.oid=i.indrelid AND ci.oid=i.indexrelid AND a.attrelid=ci.oid AND ci.relam=am.oid";
  if (useSchemas) {
    // Without this join condition every index would be repeated for each schema.
    sql += " AND n.oid = ct.relnamespace";
    if (!schema.empty()) sql += " AND n.nspname = " + QuoteMetadataString(schema);
  }
  // The table name is always part of the condition, so an empty one finds nothing instead of
  // listing all indexes.
  sql += " AND ct.relname = " + QuoteMetadataString(table);
  // Without the flag both unique and other indexes are returned.
  if (unique) sql += " AND i.indisunique";
  // False sorts before true, so the unique indexes, whose NON_UNIQUE is false, come first. The
  // last two keys keep the columns of one index together and in index order.
  sql += " ORDER BY NON_UNIQUE, TYPE, INDEX_NAME, ORDINAL_POSITION";
  return CopyQuery(sql, IndexInfoColumnDefs);
}
