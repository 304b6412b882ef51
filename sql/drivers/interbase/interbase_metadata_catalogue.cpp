// The catalogue builders of the Interbase/Firebird metadata: each runs one
// query on the system tables (RDB$RELATIONS, RDB$RELATION_FIELDS,
// RDB$PROCEDURES ...) and copies its rows into the fixed layout of its
// question. Firebird has neither catalogs nor schemas: those columns stay
// null. Names in the system tables are blank-padded; the result area trims
// them.

#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/catalogue_layouts.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/drivers/interbase/interbase_metadata.h"
#include "sql/drivers/interbase/interbase_utils.h"

namespace {

namespace columns {
// Builds the catalogue answers by a common path: name patterns become conditions, small helpers
// glue them into a query, a TZCatalogueQuery walks the rows, and these are copied into a virtual
// result set that is returned. The column constants are 1-based places in the result layouts, not
// in the queries. Many source columns are read by their place in the select list, so a select list
// and the reads below it have to change together. Foreign keys in both directions share Keys, and
// a grant on a whole table is spread over its columns by a second query.
constexpr int kProcName = 3, kProcRemarks = 7, kProcType = 8;
constexpr int kPcName = 4, kPcType = 5, kPcDataType = 6, kPcTypeName = 7, kPcPrecision = 8, kPcScale = 10,
              kPcRadix = 11, kPcNullable = 12, kPcRemarks = 13;
// kTable is shared: tables, columns, both kinds of privileges and indexes carry the table name in
// third place. The two places before it, catalog and schema, are not written.
constexpr int kTable = 3, kTableType = 4, kTableRemarks = 5;
constexpr int kColName = 4, kDataType = 5, kTypeName = 6, kSize = 7, kDecimalDigits = 9, kRadix = 10,
              kNullable = 11, kRemarks = 12, kDefault = 13, kCharOctetLength = 16, kPosition = 17, kIsNullable = 18,
              kCaseSensitive = 20;
constexpr int kPrivColumn = 4, kPrivGrantor = 5, kPrivGrantee = 6, kPrivPrivilege = 7, kPrivGrantable = 8;
// A table grant has no column name, so these sit one place lower than their kPriv counterparts.
constexpr int kTabPrivGrantor = 4, kTabPrivGrantee = 5, kTabPrivPrivilege = 6, kTabPrivGrantable = 7;
constexpr int kVerName = 2, kVerTypeName = 4, kVerPseudo = 8;
// One set for both directions of foreign keys; Keys writes imported and exported rows to the same
// places.
constexpr int kPkTable = 3, kPkColumn = 4, kFkTable = 7, kFkColumn = 8, kKeySeq = 9, kUpdateRule = 10,
              kDeleteRule = 11, kFkName = 12, kPkName = 13;
constexpr int kTiName = 1, kTiDataType = 2, kTiPrecision = 3, kTiNullable = 7, kTiCaseSensitive = 8,
              kTiSearchable = 9, kTiFixedPrecScale = 11, kTiAutoIncrement = 12, kTiRadix = 18;
constexpr int kIxNonUnique = 4, kIxName = 6, kIxType = 7, kIxPosition = 8, kIxColumn = 9, kIxPages = 12;
constexpr int kSeqName = 3;
}  // namespace columns

// Field type codes of RDB$FIELDS.
constexpr int kShort = 7, kLong = 8, kDate = 12, kTime = 13, kInt64 = 16, kTimestamp = 35, kText = 14,
              kVarying = 37;

// Conditions joined by " AND ", empty ones left out.
AnsiString JoinConditions(const AnsiString& first, const AnsiString& second) {
  // With both empty the result is empty too, and Where then adds no clause at all.
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + " AND " + second;
}

// For a condition that stands alone; an empty one stays empty, as a bare WHERE would be a syntax
// error.
AnsiString Where(const AnsiString& condition) { return condition.empty() ? condition : " WHERE " + condition; }

// For a condition placed before a fixed one. The " AND " it leaves at the end needs something to
// follow, so it must not end a query.
AnsiString AndAfter(const AnsiString& condition) { return condition.empty() ? condition : condition + " AND "; }

// A 0-based number of the system tables as the 1-based one callers expect.
int PlusOne(int value) {
  // Checked before the addition, because going past the largest int is undefined in C++; position
  // 0 becomes 1.
  if (value == std::numeric_limits<int>::max()) throw EIntOverflow(SIntOverflow);
  return value + 1;
}

// Writes a rule as a number; an unknown or empty rule writes nothing and leaves the column as the
// insert row had it.
void UpdateRule(IZVirtualResultSet& result, int column, const AnsiString& rule) {
  // The place in this list is the number callers get: CASCADE 0, RESTRICT 1, SET NULL 2, NO ACTION
  // 3, SET DEFAULT 4. Reordering the list changes the answers.
  static const char* const kRules[] = {"CASCADE", "RESTRICT", "SET NULL", "NO ACTION", "SET DEFAULT"};
  for (int i = 0; i < 5; ++i)
    if (rule == kRules[i]) result.UpdateInt(column, i);
}

}  // namespace

using namespace columns;

// The kind is 2 for a procedure with output parameters and 1 for one without: a count of null or 0
// gives 1, a count of 3 gives 2.
Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetProcedures(const AnsiString&, const AnsiString&,
                                                                     const AnsiString& procedureNamePattern) {
  const AnsiString sql =
      "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_OUTPUTS, RDB$DESCRIPTION FROM RDB$PROCEDURES" +
      Where(ConstructNameCondition(procedureNamePattern, "RDB$PROCEDURE_NAME"));
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ProceduresColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    // A row is built in three moves: go to the insert row, set the columns, insert it. Columns not
    // set here, such as catalog and schema, stay null.
    result->MoveToInsertRow();
    result->UpdateString(kProcName, query->GetString(1));
    result->UpdateString(kProcRemarks, query->GetString(3));
    // Servers from Firebird 3 count no outputs as 0 where older ones leave null.
    result->UpdateInt(kProcType, query->IsNull(2) || query->GetInt(2) == 0 ? 1 : 2);
    result->InsertRow();
  }
  return result;
}

Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetProcedureColumns(const AnsiString&, const AnsiString&,
                                                                           const AnsiString& procedureNamePattern,
                                                                           const AnsiString& columnNamePattern) {
  const AnsiString condition =
      Where(JoinConditions(ConstructNameCondition(procedureNamePattern, "P.RDB$PROCEDURE_NAME"),
                           ConstructNameCondition(columnNamePattern, "PP.RDB$PARAMETER_NAME")));
  // The older form selects the scale a second time under the name RDB$FIELD_PRECISION, so the
  // lookup by that name below works for either form.
  AnsiString sql =
      IsInterbase5()
          ? " SELECT P.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_NAME, PP.RDB$PARAMETER_TYPE, F.RDB$FIELD_TYPE, "
            "F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, F.RDB$NULL_FLAG, PP.RDB$DESCRIPTION, "
            "F.RDB$FIELD_SCALE as RDB$FIELD_PRECISION, F.RDB$NULL_FLAG FROM RDB$PROCEDURES P JOIN "
            "RDB$PROCEDURE_PARAMETERS PP ON P.RDB$PROCEDURE_NAME=PP.RDB$PROCEDURE_NAME JOIN RDB$FIELDS F ON "
            "PP.RDB$FIELD_SOURCE=F.RDB$FIELD_NAME "
          : " SELECT P.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_NAME, PP.RDB$PARAMETER_TYPE, F.RDB$FIELD_TYPE, "
            "F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, F.RDB$NULL_FLAG, PP.RDB$DESCRIPTION, "
            "F.RDB$FIELD_PRECISION, F.RDB$NULL_FLAG  FROM RDB$PROCEDURES P JOIN RDB$PROCEDURE_PARAMETERS PP ON "
            "P.RDB$PROCEDURE_NAME = PP.RDB$PROCEDURE_NAME  JOIN RDB$FIELDS F ON PP.RDB$FIELD_SOURCE = "
            "F.RDB$FIELD_NAME ";
  // Sorting the parameter type downwards puts output parameters, stored as 1, ahead of inputs,
  // stored as 0; within each kind they follow their number.
  sql += condition + " ORDER BY  P.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_TYPE desc, PP.RDB$PARAMETER_NUMBER";

  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ProcedureColumnsColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  // Looked up once, before the loop. RDB$NULL_FLAG is selected twice from the same field, so
  // either match gives the same value.
  const int procedureName = query.Column({"RDB$PROCEDURE_NAME"}), parameterName = query.Column({"RDB$PARAMETER_NAME"}),
            parameterType = query.Column({"RDB$PARAMETER_TYPE"}), fieldType = query.Column({"RDB$FIELD_TYPE"}),
            subType = query.Column({"RDB$FIELD_SUB_TYPE"}), precision = query.Column({"RDB$FIELD_PRECISION"}),
            scale = query.Column({"RDB$FIELD_SCALE"}), nullFlag = query.Column({"RDB$NULL_FLAG"}),
            description = query.Column({"RDB$DESCRIPTION"});
  while (query.Next()) {
    result->MoveToInsertRow();
    result->UpdateString(kProcName, query->GetString(procedureName));
    result->UpdateString(kPcName, query->GetString(parameterName));
    const int direction = query->GetInt(parameterType);
    // Input, stored as 0, becomes 1 and output, stored as 1, becomes 4; anything else is reported
    // as 0.
    result->UpdateInt(kPcType, direction == 0 ? 1 : direction == 1 ? 4 : 0);
    const int type = query->GetInt(fieldType);
    result->UpdateInt(kPcDataType, ConvertInterbase6ToSqlType(type, query->GetInt(subType)));
    result->UpdateString(kPcTypeName, IntToStr(type));
    if (!query->IsNull(precision)) result->UpdateInt(kPcPrecision, query->GetInt(precision));
    result->UpdateInt(kPcScale, query->GetInt(scale));
    result->UpdateInt(kPcRadix, 10);
    // The flag says not null, the layout says nullable, so the value is turned round: 1 becomes 0,
    // and 0 becomes 1.
    result->UpdateInt(kPcNullable, query->GetInt(nullFlag) != 0 ? 0 : 1);
    UpdateOptionalString(*result, kPcRemarks, query->GetString(description));
    result->InsertRow();
  }
  return result;
}

Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetTables(const AnsiString&, const AnsiString&,
                                                                 const AnsiString& tableNamePattern,
                                                                 const TZStringDynArray& types) {
  const AnsiString sql =
      "SELECT DISTINCT a.RDB$RELATION_NAME, a.RDB$SYSTEM_FLAG,  a.RDB$VIEW_SOURCE, a.RDB$DESCRIPTION FROM "
      "RDB$RELATIONS a" +
      Where(ConstructNameCondition(tableNamePattern, "a.RDB$RELATION_NAME"));
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TablesColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    // The system flag is tested first, so a system view is a "SYSTEM TABLE" too; among the rest, a
    // source text is what marks a view.
    const AnsiString type = query->GetInt(2) != 0 ? "SYSTEM TABLE" : query->IsNull(3) ? "TABLE" : "VIEW";
    int copies = types.empty() ? 1 : 0;
    // One row for each entry of types that matches: {"TABLE", "VIEW"} gives a table one row,
    // {"TABLE", "TABLE"} two, and {"VIEW"} none.
    for (const AnsiString& wanted : types) copies += wanted == type;
    for (int i = 0; i < copies; ++i) {
      result->MoveToInsertRow();
      result->UpdateString(kTable, query->GetString(1));
      result->UpdateString(kTableType, type);
      UpdateOptionalString(*result, kTableRemarks, query->GetString(4).substr(0, 255));
      result->InsertRow();
    }
  }
  return result;
}

namespace {

// The default clause of a column as a caller would write it again: without
// "DEFAULT", and 'NOW' of a date or time type as the matching CURRENT_...
AnsiString ColumnDefault(AnsiString text, int fieldType) {
  // The test runs on a trimmed, upper-cased copy, so leading blanks and lower case do not hide the
  // word.
  if (UpperCase(Trim(text)).rfind("DEFAULT", 0) == 0) {
    // The position is taken in the untrimmed text, since that is the one erased from. "  default
    // 0" has the word at 2, loses 8 characters, the blank after it included, and is trimmed to
    // "0".
    const std::size_t at = UpperCase(text).find("DEFAULT ");
    if (at != AnsiString::npos) text.erase(at, 8);
    text = Trim(text);
  }
  // Only the comparison uses upper case; a text that is not replaced goes back in its own case.
  // 'now' on a timestamp gives CURRENT_TIMESTAMP, on a varchar it stays 'now'.
  const AnsiString upper = UpperCase(text);
  if (upper == "'NOW'" || upper == "\"NOW\"") {
    if (fieldType == kDate) return "CURRENT_DATE";
    if (fieldType == kTime) return "CURRENT_TIME";
    if (fieldType == kTimestamp) return "CURRENT_TIMESTAMP";
  }
  return text;
}

// The catalogue's own words, such as LONG or VARYING, give way to SQL names where listed. For a
// 64-bit field the sub type decides: 1 is NUMERIC, 2 DECIMAL, 0 the catalogue's name, and anything
// else empty.
AnsiString ColumnTypeName(int fieldType, int subType, const AnsiString& catalogueName) {
  switch (fieldType) {
    case kShort: return "SMALLINT";
    case kLong: return "INTEGER";
    case kVarying: return "VARCHAR";
    case kInt64:
      return subType == 0 ? catalogueName : subType == 1 ? "NUMERIC" : subType == 2 ? "DECIMAL" : AnsiString();
    default: return catalogueName;
  }
}

}  // namespace

Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetColumns(const AnsiString&, const AnsiString&,
                                                                  const AnsiString& tableNamePattern,
                                                                  const AnsiString& columnNamePattern) {
  const AnsiString condition = Where(JoinConditions(ConstructNameCondition(tableNamePattern, "a.RDB$RELATION_NAME"),
                                                    ConstructNameCondition(columnNamePattern, "a.RDB$FIELD_NAME")));
  // In both forms the left join keeps a column whose type code has no name in RDB$TYPES. The test
  // on c.RDB$FIELD_NAME has to sit in the join condition: in a WHERE it would drop those columns
  // again. The older form does without a.RDB$DEFAULT_VALUE and gives the scale as
  // RDB$FIELD_PRECISION.
  AnsiString sql =
      IsInterbase5()
          ? "SELECT a.RDB$RELATION_NAME, a.RDB$FIELD_NAME, a.RDB$FIELD_POSITION, a.RDB$NULL_FLAG, b. "
            "RDB$FIELD_LENGTH, b.RDB$FIELD_SCALE, c.RDB$TYPE_NAME, b.RDB$FIELD_TYPE, b.RDB$FIELD_SUB_TYPE, "
            "b.RDB$DESCRIPTION, b.RDB$CHARACTER_LENGTH, b.RDB$FIELD_SCALE as RDB$FIELD_PRECISION, "
            "a.RDB$DEFAULT_SOURCE, b.RDB$DEFAULT_SOURCE as RDB$DEFAULT_SOURCE_DOMAIN, b.RDB$COMPUTED_SOURCE as "
            "RDB$COMPUTED_SOURCE FROM RDB$RELATION_FIELDS a JOIN RDB$FIELDS b ON (b.RDB$FIELD_NAME = "
            "a.RDB$FIELD_SOURCE) LEFT JOIN RDB$TYPES c ON b.RDB$FIELD_TYPE = c.RDB$TYPE and c.RDB$FIELD_NAME = "
            "'RDB$FIELD_TYPE'"
          : " SELECT a.RDB$RELATION_NAME, a.RDB$FIELD_NAME, a.RDB$FIELD_POSITION, a.RDB$NULL_FLAG, "
            "a.RDB$DEFAULT_VALUE, b. RDB$FIELD_LENGTH, b.RDB$FIELD_SCALE, c.RDB$TYPE_NAME, b.RDB$FIELD_TYPE, "
            "b.RDB$FIELD_SUB_TYPE, b.RDB$DESCRIPTION, b.RDB$CHARACTER_LENGTH, b.RDB$FIELD_PRECISION, "
            "a.RDB$DEFAULT_SOURCE, b.RDB$DEFAULT_SOURCE as RDB$DEFAULT_SOURCE_DOMAIN,b.RDB$COMPUTED_SOURCE as "
            "RDB$COMPUTED_SOURCE FROM RDB$RELATION_FIELDS a JOIN RDB$FIELDS b ON (b.RDB$FIELD_NAME = "
            "a.RDB$FIELD_SOURCE) LEFT JOIN RDB$TYPES c ON (b.RDB$FIELD_TYPE = c.RDB$TYPE and c.RDB$FIELD_NAME = "
            "'RDB$FIELD_TYPE')";
  sql += condition + " ORDER BY a.RDB$RELATION_NAME, a.RDB$FIELD_POSITION";

  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ColumnsColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  // The two forms do not place their columns alike: RDB$FIELD_LENGTH is fifth in one and sixth in
  // the other, so it is found by name.
  const int fieldTypeColumn = query.Column({"RDB$FIELD_TYPE"}), subTypeColumn = query.Column({"RDB$FIELD_SUB_TYPE"}),
            scaleColumn = query.Column({"RDB$FIELD_SCALE"}), nameColumn = query.Column({"RDB$FIELD_NAME"}),
            defaultColumn = query.Column({"RDB$DEFAULT_SOURCE"}),
            domainDefaultColumn = query.Column({"RDB$DEFAULT_SOURCE_DOMAIN"}),
            relationColumn = query.Column({"RDB$RELATION_NAME"}), typeNameColumn = query.Column({"RDB$TYPE_NAME"}),
            precisionColumn = query.Column({"RDB$FIELD_PRECISION"}), lengthColumn = query.Column({"RDB$FIELD_LENGTH"}),
            nullFlagColumn = query.Column({"RDB$NULL_FLAG"}), descriptionColumn = query.Column({"RDB$DESCRIPTION"}),
            positionColumn = query.Column({"RDB$FIELD_POSITION"}),
            computedColumn = query.Column({"RDB$COMPUTED_SOURCE"});
  while (query.Next()) {
    const int fieldType = query->GetInt(fieldTypeColumn);
    int subType = query->GetInt(subTypeColumn);
    const int scale = query->GetInt(scaleColumn);
    const AnsiString fieldName = query->GetString(nameColumn);
    // An exact numeric with decimals and a default clause reads as NUMERIC.
    if (!query->IsNull(14) && fieldType == kInt64 && scale < 0) subType = 1;
    AnsiString defaultText = query->GetString(defaultColumn);
    // The column's own default wins; the domain's is used only if the column has none.
    if (defaultText.empty()) defaultText = query->GetString(domainDefaultColumn);

    result->MoveToInsertRow();
    result->UpdateString(kTable, query->GetString(relationColumn));
    result->UpdateString(kColName, fieldName);
    // A 64-bit exact numeric is a 64-bit integer when whole; with decimals
    // its digits are more than a double holds, and it is read as text.
    result->UpdateInt(kDataType, fieldType == kInt64 && (subType == 1 || subType == 2)
                                     ? (scale < 0 ? stString : stLong)
                                     : ConvertInterbase6ToSqlType(fieldType, subType));
    UpdateOptionalString(*result, kTypeName, ColumnTypeName(fieldType, subType, query->GetString(typeNameColumn)));
    // Small and plain integers get 0, a 64-bit field its precision, and everything else its stored
    // byte length; a NUMERIC(15,2) kept in 64 bits gives 15.
    result->UpdateInt(kSize, fieldType == kShort || fieldType == kLong ? 0
                             : fieldType == kInt64                      ? query->GetInt(precisionColumn)
                                                                        : query->GetInt(lengthColumn));
    // Decimals are stored as a negative scale: -2 gives 2, and 0 gives 0.
    result->UpdateInt(kDecimalDigits, scale < 0 ? -scale : 0);
    result->UpdateInt(kRadix, 10);
    const bool notNull = query->GetInt(nullFlagColumn) != 0;
    result->UpdateInt(kNullable, notNull ? 0 : 1);
    UpdateOptionalString(*result, kRemarks, query->GetString(descriptionColumn).substr(0, 255));
    UpdateOptionalString(*result, kDefault, ColumnDefault(defaultText, fieldType));
    // Texts hold as many bytes as the catalogue gives them.
    if (fieldType == kText || fieldType == kVarying) result->UpdateInt(kCharOctetLength, query->GetInt(lengthColumn));
    result->UpdateInt(kPosition, PlusOne(query->GetInt(positionColumn)));
    result->UpdateString(kIsNullable, query->IsNull(nullFlagColumn) ? "YES" : "NO");
    // A name with a lower-case letter needs quotes in SQL: "MyCol" differs from "MYCOL" and gives
    // true, while MYCOL itself gives false.
    result->UpdateBoolean(kCaseSensitive, fieldName != UpperCase(fieldName));
    // A computed column is read-only.
    UpdateColumnAccess(*result, query->IsNull(computedColumn));
    result->InsertRow();
  }
  return result;
}

Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString&, const AnsiString&,
                                                                           const AnsiString& table,
                                                                           const AnsiString& columnNamePattern) {
  // table is a name, not a pattern. Escaping its wildcards makes the condition an equality, so
  // MY_TAB does not also match MYXTAB.
  const AnsiString tableCondition = ConstructNameCondition(AddEscapeCharToWildcards(table), "a.RDB$RELATION_NAME");
  // RDB$TYPES numbers the values of many catalogue fields, so its rows are pinned to
  // RDB$OBJECT_TYPE; without that, an equal number belonging to another field could match.
  const AnsiString sql =
      "SELECT a.RDB$USER, a.RDB$GRANTOR, a.RDB$PRIVILEGE, a.RDB$GRANT_OPTION, a.RDB$RELATION_NAME, "
      "a.RDB$FIELD_NAME  FROM RDB$USER_PRIVILEGES a, RDB$TYPES b  WHERE a.RDB$OBJECT_TYPE = b.RDB$TYPE AND " +
      AndAfter(tableCondition) + AndAfter(ConstructNameCondition(columnNamePattern, "a.RDB$FIELD_NAME")) +
      " b.RDB$TYPE_NAME IN ('RELATION', 'VIEW', 'COMPUTED_FIELD', 'FIELD' ) AND "
      "b.RDB$FIELD_NAME='RDB$OBJECT_TYPE' ORDER BY a.RDB$FIELD_NAME, a.RDB$PRIVILEGE  ";
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ColumnPrivilegesColumnDefs);
  auto add = [&](const AnsiString& tableName, const AnsiString& column, const AnsiString& grantor,
                 const AnsiString& grantee, const AnsiString& privilege) {
    result->MoveToInsertRow();
    result->UpdateString(kTable, tableName);
    result->UpdateString(kPrivColumn, column);
    result->UpdateString(kPrivGrantor, grantor);
    result->UpdateString(kPrivGrantee, grantee);
    result->UpdateString(kPrivPrivilege, privilege);
    result->UpdateString(kPrivGrantable, grantor == grantee ? "YES" : "NO");
    result->InsertRow();
  };
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    const AnsiString grantee = query->GetString(1), grantor = query->GetString(2), tableName = query->GetString(5);
    const AnsiString privilege = GetPrivilege(query->GetString(3)), field = query->GetString(6);
    if (!field.empty()) {
      add(tableName, field, grantor, grantee, privilege);
      continue;
    }
    // A grant on the whole table covers each of its columns.
    const AnsiString fieldsSql =
        "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE " +
        AndAfter(ConstructNameCondition(AddEscapeCharToWildcards(tableName), "RDB$RELATION_NAME")) +
        AndAfter(ConstructNameCondition(columnNamePattern, "RDB$FIELD_NAME")) + "1 = 1 ORDER BY RDB$FIELD_NAME";
    // The "1 = 1" closes the " AND " that AndAfter leaves and stands alone when both conditions
    // are empty. This query runs while the outer one is still being walked, once for each
    // whole-table grant.
    TZCatalogueQuery fields(*GetConnection(), fieldsSql);
    while (fields.Next()) add(tableName, fields->GetString(1), grantor, grantee, privilege);
  }
  return result;
}

// RDB$FIELD_NAME IS NULL leaves out grants on single columns; UncachedGetColumnPrivileges is the
// one that tells those.
Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetTablePrivileges(const AnsiString&, const AnsiString&,
                                                                          const AnsiString& tableNamePattern) {
  const AnsiString condition = ConstructNameCondition(tableNamePattern, "a.RDB$RELATION_NAME");
  const AnsiString sql =
      "SELECT a.RDB$USER, a.RDB$GRANTOR, a.RDB$PRIVILEGE, a.RDB$GRANT_OPTION, a.RDB$RELATION_NAME FROM "
      "RDB$USER_PRIVILEGES a, RDB$TYPES b WHERE a.RDB$OBJECT_TYPE = b.RDB$TYPE AND  b.RDB$TYPE_NAME IN "
      "('RELATION', 'VIEW', 'COMPUTED_FIELD', 'FIELD' ) AND a.RDB$FIELD_NAME IS NULL " +
      (condition.empty() ? condition : " AND " + condition) + " ORDER BY a.RDB$RELATION_NAME, a.RDB$PRIVILEGE";
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TablePrivilegesColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    const AnsiString grantee = query->GetString(1), grantor = query->GetString(2);
    result->MoveToInsertRow();
    result->UpdateString(kTable, query->GetString(5));
    result->UpdateString(kTabPrivGrantor, grantor);
    result->UpdateString(kTabPrivGrantee, grantee);
    result->UpdateString(kTabPrivPrivilege, GetPrivilege(query->GetString(3)));
    result->UpdateString(kTabPrivGrantable, grantor == grantee ? "YES" : "NO");
    result->InsertRow();
  }
  return result;
}

Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetVersionColumns(const AnsiString&, const AnsiString&,
                                                                         const AnsiString&) {
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(VersionColumnsColumnDefs);
  result->MoveToInsertRow();
  result->UpdateString(kVerName, "ctid");
  result->UpdateString(kVerTypeName, "tid");
  // A pseudo column: not a column of the table.
  result->UpdateInt(kVerPseudo, 2);
  result->InsertRow();
  return result;
}

Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString&, const AnsiString&,
                                                                      const AnsiString& table) {
  const AnsiString condition = ConstructNameCondition(AddEscapeCharToWildcards(table), "a.RDB$RELATION_NAME");
  // The select list already has the shape of the result layout, down to the two null columns, so
  // the rows are copied over whole. KEY_SEQ is made 1-based in the query itself. Rows are sorted
  // by column name, so the order within a key is told by KEY_SEQ only.
  const AnsiString sql =
      " SELECT null as TABLE_CAT, null as TABLE_SCHEM, a.RDB$RELATION_NAME as TABLE_NAME, b.RDB$FIELD_NAME as "
      "COLUMN_NAME, b.RDB$FIELD_POSITION+1 as KEY_SEQ, a.RDB$INDEX_NAME as PK_NAME FROM RDB$RELATION_CONSTRAINTS a "
      "JOIN RDB$INDEX_SEGMENTS b ON (a.RDB$INDEX_NAME = b.RDB$INDEX_NAME) WHERE  RDB$CONSTRAINT_TYPE = 'PRIMARY "
      "KEY'" +
      (condition.empty() ? condition : " AND " + condition) + " ORDER BY a.RDB$RELATION_NAME, b.RDB$FIELD_NAME";
  TZCatalogueQuery query(*GetConnection(), sql);
  return CopyToVirtualResultSet(query.ResultSet(), ConstructVirtualResultSet(PrimaryKeysColumnDefs));
}

// Both callers must select the same nine columns in the same order: primary table and column,
// foreign table and column, 0-based position, update rule, delete rule, foreign key name, primary
// key name.
Ref<IZResultSet> TZInterbase6DatabaseMetadata::Keys(const AnsiString& sql, const TZMetadataColumnDefs& layout) {
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(layout);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    result->MoveToInsertRow();
    result->UpdateString(kPkTable, query->GetString(1));
    result->UpdateString(kPkColumn, query->GetString(2));
    result->UpdateString(kFkTable, query->GetString(3));
    result->UpdateString(kFkColumn, query->GetString(4));
    result->UpdateInt(kKeySeq, PlusOne(query->GetInt(5)));
    // The rule texts are compared whole, so they have to arrive here without their padding blanks.
    UpdateRule(*result, kUpdateRule, query->GetString(6));
    UpdateRule(*result, kDeleteRule, query->GetString(7));
    result->UpdateString(kFkName, query->GetString(8));
    result->UpdateString(kPkName, query->GetString(9));
    result->InsertRow();
  }
  return result;
}

// The filter is on RELC_FOR, the foreign key's side. Matching the two field positions pairs the
// columns: a key of two columns gives 2 rows, where without the match it would give 4. Only
// references to a primary key are listed, as RELC_PRIM is held to that type.
Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetImportedKeys(const AnsiString&, const AnsiString&,
                                                                       const AnsiString& table) {
  return Keys(
      "SELECT RELC_PRIM.RDB$RELATION_NAME,  IS_PRIM.RDB$FIELD_NAME,  RELC_FOR.RDB$RELATION_NAME,  "
      "IS_FOR.RDB$FIELD_NAME,  IS_FOR.RDB$FIELD_POSITION,  REFC_PRIM.RDB$UPDATE_RULE,  REFC_PRIM.RDB$DELETE_RULE,  "
      "RELC_FOR.RDB$CONSTRAINT_NAME,  RELC_PRIM.RDB$CONSTRAINT_NAME  FROM RDB$RELATION_CONSTRAINTS RELC_FOR, "
      "RDB$REF_CONSTRAINTS REFC_FOR,  RDB$RELATION_CONSTRAINTS RELC_PRIM, RDB$REF_CONSTRAINTS REFC_PRIM,  "
      "RDB$INDEX_SEGMENTS IS_PRIM,  RDB$INDEX_SEGMENTS IS_FOR  WHERE RELC_FOR.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' "
      "AND " +
          AndAfter(ConstructNameCondition(AddEscapeCharToWildcards(table), "RELC_FOR.RDB$RELATION_NAME")) +
          " RELC_FOR.RDB$CONSTRAINT_NAME=REFC_FOR.RDB$CONSTRAINT_NAME and REFC_FOR.RDB$CONST_NAME_UQ = "
          "RELC_PRIM.RDB$CONSTRAINT_NAME and  RELC_PRIM.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and  "
          "RELC_PRIM.RDB$INDEX_NAME = IS_PRIM.RDB$INDEX_NAME and  IS_FOR.RDB$INDEX_NAME = RELC_FOR.RDB$INDEX_NAME   "
          "and  IS_PRIM.RDB$FIELD_POSITION = IS_FOR.RDB$FIELD_POSITION  and  REFC_PRIM.RDB$CONSTRAINT_NAME = "
          "RELC_FOR.RDB$CONSTRAINT_NAME  ORDER BY RELC_PRIM.RDB$RELATION_NAME, IS_FOR.RDB$FIELD_POSITION ",
      ImportedKeysColumnDefs);
}

// The filter is on RC_PRIM, so one primary key brings the rows of the tables that refer to it,
// sorted by those tables. REFC_PRIM, in spite of its name, is joined by the foreign key's
// constraint name, since that row holds the update and delete rules.
Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetExportedKeys(const AnsiString&, const AnsiString&,
                                                                       const AnsiString& table) {
  return Keys(
      " SELECT RC_PRIM.RDB$RELATION_NAME,  IS_PRIM.RDB$FIELD_NAME,  RC_FOR.RDB$RELATION_NAME,  "
      "IS_FOR.RDB$FIELD_NAME,  IS_FOR.RDB$FIELD_POSITION,  REFC_PRIM.RDB$UPDATE_RULE,  REFC_PRIM.RDB$DELETE_RULE,  "
      "RC_FOR.RDB$CONSTRAINT_NAME,  RC_PRIM.RDB$CONSTRAINT_NAME  FROM RDB$RELATION_CONSTRAINTS RC_FOR, "
      "RDB$REF_CONSTRAINTS REFC_FOR,  RDB$RELATION_CONSTRAINTS RC_PRIM, RDB$REF_CONSTRAINTS REFC_PRIM,  "
      "RDB$INDEX_SEGMENTS IS_PRIM, RDB$INDEX_SEGMENTS IS_FOR  WHERE RC_PRIM.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and " +
          AndAfter(ConstructNameCondition(AddEscapeCharToWildcards(table), "RC_PRIM.RDB$RELATION_NAME")) +
          " REFC_FOR.RDB$CONST_NAME_UQ = RC_PRIM.RDB$CONSTRAINT_NAME and RC_FOR.RDB$CONSTRAINT_NAME = "
          "REFC_FOR.RDB$CONSTRAINT_NAME and  RC_FOR.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' and  RC_PRIM.RDB$INDEX_NAME = "
          "IS_PRIM.RDB$INDEX_NAME and  IS_FOR.RDB$INDEX_NAME = RC_FOR.RDB$INDEX_NAME   and  "
          "IS_PRIM.RDB$FIELD_POSITION = IS_FOR.RDB$FIELD_POSITION  and  REFC_PRIM.RDB$CONSTRAINT_NAME = "
          "RC_FOR.RDB$CONSTRAINT_NAME  ORDER BY RC_FOR.RDB$RELATION_NAME, IS_FOR.RDB$FIELD_POSITION ",
      ExportedKeysColumnDefs);
}

// The type names come from the server, while precision, radix and the flags are constants, equal
// for each type.
Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetTypeInfo() {
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TypeInfoColumnDefs);
  TZCatalogueQuery query(*GetConnection(),
                         " SELECT RDB$TYPE, RDB$TYPE_NAME FROM RDB$TYPES  WHERE RDB$FIELD_NAME = 'RDB$FIELD_TYPE' ");
  while (query.Next()) {
    result->MoveToInsertRow();
    result->UpdateString(kTiName, query->GetString(2));
    // The query gives no sub types, so 0 is passed, and types that differ only by sub type, such
    // as NUMERIC and DECIMAL, are not told apart.
    result->UpdateInt(kTiDataType, ConvertInterbase6ToSqlType(query->GetInt(1), 0));
    result->UpdateInt(kTiPrecision, 9);
    result->UpdateInt(kTiNullable, 0);
    result->UpdateBoolean(kTiCaseSensitive, false);
    result->UpdateInt(kTiSearchable, 0);
    result->UpdateBoolean(kTiFixedPrecScale, false);
    result->UpdateBoolean(kTiAutoIncrement, false);
    result->UpdateInt(kTiRadix, 10);
    result->InsertRow();
  }
  return result;
}

// The join to RDB$PAGES repeats an index column for each page of the relation; the grouping folds
// these into one row, and the count keeps the number of pages.
Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetIndexInfo(const AnsiString&, const AnsiString&,
                                                                    const AnsiString& table, bool unique, bool) {
  // The relation's own index and data pages only: both page types belong
  // to the relation.
  AnsiString sql =
      " SELECT I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_NAME, ISGMT.RDB$FIELD_POSITION,\t"
      "ISGMT.RDB$FIELD_NAME, I.RDB$INDEX_TYPE, I.RDB$SEGMENT_COUNT, COUNT (DISTINCT P.RDB$PAGE_NUMBER)  FROM "
      "RDB$INDICES I JOIN RDB$INDEX_SEGMENTS ISGMT ON I.RDB$INDEX_NAME = ISGMT.RDB$INDEX_NAME JOIN RDB$RELATIONS R ON "
      "(R.RDB$RELATION_NAME = I.RDB$RELATION_NAME) JOIN RDB$PAGES P ON (P.RDB$RELATION_ID = R.RDB$RELATION_ID AND "
      "(P.RDB$PAGE_TYPE = 7 OR P.RDB$PAGE_TYPE = 6)) WHERE ";
  if (unique) sql += " I.RDB$UNIQUE_FLAG = 1 AND ";
  AnsiString quoted;
  // The name is compared by plain equality, where wildcards mean nothing, so only quotes need
  // doubling: O'X becomes O''X. An empty name is compared as empty and does not drop the filter.
  for (char c : table) quoted += c == '\'' ? AnsiString("''") : AnsiString(1, c);
  // ORDER BY 2,3,4 counts places in the select list: unique flag, index name, position in the
  // index. Moving a selected column changes the sorting and the reads below.
  sql += " I.RDB$RELATION_NAME = '" + quoted +
         "' GROUP BY  I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG,  ISGMT.RDB$FIELD_POSITION, "
         "ISGMT.RDB$FIELD_NAME, I.RDB$INDEX_TYPE,  I.RDB$SEGMENT_COUNT ORDER BY 2,3,4";
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(IndexInfoColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    result->MoveToInsertRow();
    result->UpdateString(kTable, query->GetString(1));
    // The catalogue marks unique indexes and the layout marks the others, so the flag is negated.
    result->UpdateBoolean(kIxNonUnique, !query->GetBoolean(2));
    result->UpdateString(kIxName, query->GetString(3));
    result->UpdateInt(kIxType, 0);
    result->UpdateInt(kIxPosition, PlusOne(query->GetInt(4)));
    result->UpdateString(kIxColumn, query->GetString(5));
    // Counted over the relation's pages, so all indexes of one table show the same number.
    result->UpdateInt(kIxPages, query->GetInt(8));
    result->InsertRow();
  }
  return result;
}

Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetSequences(const AnsiString&, const AnsiString&,
                                                                    const AnsiString& sequenceNamePattern) {
  const AnsiString condition = ConstructNameCondition(sequenceNamePattern, "RDB$GENERATOR_NAME");
  // User generators carry a system flag of 0 or null. The parentheses matter: AND binds tighter
  // than OR, so without them a name condition would apply only to the flag of 0, and rows with a
  // null flag would pass whatever their name.
  const AnsiString sql =
      " SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE (RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0)" +
      (condition.empty() ? condition : " AND " + condition);
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(SequencesColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    result->MoveToInsertRow();
    result->UpdateString(kSeqName, query->GetString(1));
    result->InsertRow();
  }
  return result;
}
