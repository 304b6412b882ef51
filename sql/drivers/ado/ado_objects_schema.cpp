// The connection's schema rowsets: each of the twelve that OpenSchema answers
// is one ODBC catalogue call whose rows are copied into a recordset held in
// memory, with the columns named, typed and converted as OLE DB has them.
// Restrictions are exact names, so the wildcards of ODBC's pattern arguments
// are escaped, or the names go as identifiers.

#include <functional>
#include <optional>

#include "platform/rtl/text.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/ado/ado_columns.h"
#include "sql/drivers/ado/ado_messages.h"

using ado_odbc::Check;

namespace {

using Restriction = std::optional<std::string>;
using Restrictions = std::vector<Restriction>;

// The current row of an ODBC catalogue result, by 1-based column.
class CatalogueRow {
public:
  // Keeps the recordset's Fields, not a copy of a row, so one object shows each row in turn as the
  // recordset moves.
  explicit CatalogueRow(Recordset15& rows) : fields_(rows.Fields()) {}
  // Takes column numbers as ODBC counts them, from 1, while Item counts from 0. A number beyond
  // the result's columns raises.
  Variant operator()(int column) const { return fields_->Item(column - 1)->Value(); }
  // Null reads as 0, so callers cannot tell the two apart and must choose tests where that does no
  // harm.
  std::int64_t Integer(int column) const {
    const Variant value = (*this)(column);
    return VarIsNull(value) ? 0 : value.AsInteger();
  }
  // Null when the result has no column of the name.
  Variant ByName(const AnsiString& name) const {
    // Searches by hand because Fields::Item raises for an unknown name, and a driver's own extra
    // columns may well be absent.
    for (int i = 0; i < fields_->Count(); ++i)
      if (AnsiSameText(fields_->Item(i)->Name(), name)) return fields_->Item(i)->Value();
    return Null();
  }

private:
  Ref<Fields> fields_;
};

// One column of the finished rowset: its name, its declared type, and how its value is worked out
// from a catalogue row.
struct SchemaColumn {
  const char* name;
  int type;
  std::function<Variant(const CatalogueRow&)> value;
};

// Runs the catalogue call on statement given the (escaped) restrictions.
using CatalogueCall = std::function<SQLRETURN(SQLHSTMT, const Restrictions&)>;

// Describes one schema. Bit i of either mask stands for element i of the caller's restriction
// array, and the call reads its arguments at those same positions.
struct SchemaDef {
  int number;
  // The part of the schema's GUID that differs from one schema to the next; GetSchemas supplies
  // the rest.
  std::uint8_t guidLowByte;
  // Restrictions outside this mask are ignored without an error. 0x13, for example, has bits 0, 1
  // and 4 and so accepts elements 0, 1 and 4.
  std::uint32_t restrictionMask;
  // Restrictions given to ODBC as patterns, whose wildcards are escaped.
  std::uint32_t patternMask;
  CatalogueCall call;
  std::vector<SchemaColumn> columns;
  // Rows the schema leaves out (statistics rows of SQLStatistics).
  std::function<bool(const CatalogueRow&)> keep;
};

// An argument of a catalogue call: null for an unrestricted one.
SQLCHAR* Arg(const Restrictions& r, std::size_t i) {
  // The pointer leads into the string held by r, so the restrictions must outlive the catalogue
  // call. The cast is there because ODBC declares its input text as non-const.
  return i < r.size() && r[i] ? reinterpret_cast<SQLCHAR*>(const_cast<char*>(r[i]->c_str())) : nullptr;
}
// Goes with Arg for the same i: null-terminated when there is a text, 0 beside the null pointer.
SQLSMALLINT Len(const Restrictions& r, std::size_t i) { return i < r.size() && r[i] ? SQL_NTS : 0; }

SchemaColumn Copy(const char* name, int type, int column) {
  // The column number is captured by value, as the function lives on in the static table after
  // Copy returns. The type only declares the column; the value passes unconverted.
  return {name, type, [column](const CatalogueRow& row) { return row(column); }};
}
SchemaColumn Text(const char* name, int column) { return Copy(name, adVarChar, column); }

// ODBC's "YES"/"NO" (or 1/0) as a Boolean.
Variant YesNo(const Variant& value) {
  // Null stays null, so IsAutoIncrementColumn can tell a driver that says nothing from one that
  // says no.
  if (VarIsNull(value)) return Null();
  // Only YES, in any letter case, counts as true among texts.
  if (VarType(value) == varString) return Variant(SameText(value.AsString(), "YES"));
  return Variant(value.AsInteger() != 0);
}

// An ODBC SQL type code as a DataTypeEnum code.
Variant AdoType(const Variant& value) {
  if (VarIsNull(value)) return Null();
  // Made a smallint to agree with the adSmallInt columns that carry it.
  return Variant::OfInteger(varSmallint, ado_odbc::DataTypeOfOdbc(static_cast<SQLSMALLINT>(value.AsInteger()), false));
}

// Whether a column of SQLColumns gets its value from the data source: the
// driver says so in an AUTO_INCREMENT column of its own, or its default draws
// from a sequence.
bool IsAutoIncrementColumn(const CatalogueRow& row) {
  const Variant autoIncrement = YesNo(row.ByName("AUTO_INCREMENT"));
  // A null or a no does not settle the matter; the default below can still show a generated
  // column.
  if (!VarIsNull(autoIncrement) && autoIncrement.AsBoolean()) return true;
  // Column 13 of SQLColumns is the default.
  const Variant defaultValue = row(13);
  // The first eight characters are just the length of "nextval(", so a default such as
  // nextval('items_id_seq') matches and a shorter text simply differs.
  return !VarIsNull(defaultValue) && SameText(defaultValue.AsString().substr(0, 8), "nextval(");
}

Variant ColumnFlags(const CatalogueRow& row) {
  // A generated column is not marked writable, since the data source fills it.
  unsigned flags = IsAutoIncrementColumn(row) ? 0u : unsigned(DBCOLUMNFLAGS_WRITE);
  // Column 5 of SQLColumns is the SQL data type; a null there is looked up as type 0.
  if (ado_odbc::IsLongType(ado_odbc::DataTypeOfOdbc(static_cast<SQLSMALLINT>(row.Integer(5)), false)))
    flags |= DBCOLUMNFLAGS_ISLONG;
  return Variant(static_cast<int>(flags));
}

// Built at the first call and never changed, so OpenSchema may hold a pointer to an entry. The
// numbers given to Text, Copy and row(...) are positions in the result of that entry's own ODBC
// call, so the same heading can have different numbers in two entries.
const std::vector<SchemaDef>& Schemas() {
  static const std::vector<SchemaDef> schemas = {
      {adSchemaCatalogs, 0x11, 0, 0,
       [](SQLHSTMT s, const Restrictions&) {
         // SQL_ALL_CATALOGS makes SQLTables list catalogues instead of tables. ODBC then fills
         // only the first column, so the description is null.
         return SQLTables(s, reinterpret_cast<SQLCHAR*>(const_cast<char*>(SQL_ALL_CATALOGS)), SQL_NTS,
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>("")), SQL_NTS,
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>("")), SQL_NTS, nullptr, 0);
       },
       {Text("CATALOG_NAME", 1), Text("DESCRIPTION", 5)}, nullptr},
      {adSchemaColumns, 0x14, 0xF, 0xE,
       [](SQLHSTMT s, const Restrictions& r) {
         // Mask 0xE marks schema, table and column name as patterns; the catalogue, bit 0, is an
         // ordinary argument and must not be escaped.
         return SQLColumns(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 2), Len(r, 2), Arg(r, 3), Len(r, 3));
       },
       {Text("TABLE_CATALOG", 1), Text("TABLE_SCHEMA", 2), Text("TABLE_NAME", 3), Text("COLUMN_NAME", 4),
        Copy("ORDINAL_POSITION", adInteger, 17),
        // A generated key has no default of its own, as an identity has none.
        {"COLUMN_DEFAULT", adVarChar,
         [](const CatalogueRow& row) { return IsAutoIncrementColumn(row) ? Null() : row(13); }},
        {"IS_NULLABLE", adBoolean, [](const CatalogueRow& row) { return Variant(row.Integer(11) != SQL_NO_NULLS); }},
        {"DATA_TYPE", adSmallInt, [](const CatalogueRow& row) { return AdoType(row(5)); }},
        Copy("CHARACTER_MAXIMUM_LENGTH", adInteger, 7), Copy("CHARACTER_OCTET_LENGTH", adInteger, 16),
        Copy("NUMERIC_PRECISION", adSmallInt, 7), Copy("NUMERIC_SCALE", adSmallInt, 9),
        Copy("DATETIME_PRECISION", adInteger, 15), Text("DESCRIPTION", 12),
        {"COLUMN_FLAGS", adUnsignedInt, ColumnFlags}},
       nullptr},
      {adSchemaIndexes, 0x1E, 0x13, 0,
       [](SQLHSTMT s, const Restrictions& r) {
         // The table name is element 4, because elements 2 and 3 of this schema's restrictions are
         // the index name and type, which SQLStatistics cannot filter by. ODBC demands a table
         // name here. SQL_QUICK asks for cardinality and pages only where the driver has them at
         // hand.
         return SQLStatistics(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 4), Len(r, 4), SQL_INDEX_ALL,
                              SQL_QUICK);
       },
       {Text("TABLE_CATALOG", 1), Text("TABLE_SCHEMA", 2), Text("TABLE_NAME", 3), Text("INDEX_CATALOG", 5),
        Text("INDEX_NAME", 6),
        {"UNIQUE", adBoolean, [](const CatalogueRow& row) { return Variant(row.Integer(4) == SQL_FALSE); }},
        Copy("TYPE", adSmallInt, 7), Copy("ORDINAL_POSITION", adInteger, 8), Text("COLUMN_NAME", 9),
        Copy("CARDINALITY", adInteger, 11), Copy("PAGES", adInteger, 12), Text("FILTER_CONDITION", 13)},
       [](const CatalogueRow& row) { return row.Integer(7) != SQL_TABLE_STAT; }},
      {adSchemaColumnPrivileges, 0x21, 0xF, 0x8,
       [](SQLHSTMT s, const Restrictions& r) {
         // Only the column name is a pattern in this call, hence 0x8; the table is an ordinary
         // argument that ODBC requires.
         return SQLColumnPrivileges(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 2), Len(r, 2), Arg(r, 3),
                                    Len(r, 3));
       },
       {Text("GRANTOR", 5), Text("GRANTEE", 6), Text("TABLE_CATALOG", 1), Text("TABLE_SCHEMA", 2),
        Text("TABLE_NAME", 3), Text("COLUMN_NAME", 4), Text("PRIVILEGE_TYPE", 7),
        {"IS_GRANTABLE", adBoolean, [](const CatalogueRow& row) { return YesNo(row(8)); }}},
       nullptr},
      {adSchemaTablePrivileges, 0x22, 0x7, 0x6,
       [](SQLHSTMT s, const Restrictions& r) {
         // Unlike the call for column privileges, this one takes schema and table as patterns,
         // hence 0x6.
         return SQLTablePrivileges(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 2), Len(r, 2));
       },
       {Text("GRANTOR", 4), Text("GRANTEE", 5), Text("TABLE_CATALOG", 1), Text("TABLE_SCHEMA", 2),
        Text("TABLE_NAME", 3), Text("PRIVILEGE_TYPE", 6),
        {"IS_GRANTABLE", adBoolean, [](const CatalogueRow& row) { return YesNo(row(7)); }}},
       nullptr},
      {adSchemaProcedures, 0x24, 0x7, 0x6,
       [](SQLHSTMT s, const Restrictions& r) {
         // Schema and procedure name are patterns, the catalogue is not. A kind of 1, ODBC's
         // procedure, leaves as 2.
         return SQLProcedures(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 2), Len(r, 2));
       },
       {Text("PROCEDURE_CATALOG", 1), Text("PROCEDURE_SCHEMA", 2), Text("PROCEDURE_NAME", 3),
        // OLE DB counts the kinds from 1: unknown, procedure, function.
        {"PROCEDURE_TYPE", adSmallInt,
         [](const CatalogueRow& row) { return Variant::OfInteger(varSmallint, row.Integer(8) + 1); }},
        Text("DESCRIPTION", 7)},
       nullptr},
      {adSchemaSchemata, 0x25, 0, 0,
       [](SQLHSTMT s, const Restrictions&) {
         // The counterpart of the catalogue list: ODBC fills only the schema column, so the
         // catalogue name is null.
         return SQLTables(s, reinterpret_cast<SQLCHAR*>(const_cast<char*>("")), SQL_NTS,
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>(SQL_ALL_SCHEMAS)), SQL_NTS,
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>("")), SQL_NTS, nullptr, 0);
       },
       {Text("CATALOG_NAME", 1), Text("SCHEMA_NAME", 2)}, nullptr},
      {adSchemaTables, 0x29, 0xF, 0x6,
       [](SQLHSTMT s, const Restrictions& r) {
         // Element 3 is the table type, a list of values such as TABLE or VIEW and not a pattern,
         // so 0x6 leaves it out.
         return SQLTables(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 2), Len(r, 2), Arg(r, 3), Len(r, 3));
       },
       {Text("TABLE_CATALOG", 1), Text("TABLE_SCHEMA", 2), Text("TABLE_NAME", 3), Text("TABLE_TYPE", 4),
        Text("DESCRIPTION", 5)},
       nullptr},
      {adSchemaProviderTypes, 0x2C, 0, 0, [](SQLHSTMT s, const Restrictions&) { return SQLGetTypeInfo(s, SQL_ALL_TYPES); },
       {Text("TYPE_NAME", 1), {"DATA_TYPE", adSmallInt, [](const CatalogueRow& row) { return AdoType(row(2)); }},
        Copy("COLUMN_SIZE", adInteger, 3), Text("LITERAL_PREFIX", 4), Text("LITERAL_SUFFIX", 5),
        Text("CREATE_PARAMS", 6),
        {"IS_NULLABLE", adBoolean, [](const CatalogueRow& row) { return Variant(row.Integer(7) == SQL_NULLABLE); }},
        {"CASE_SENSITIVE", adBoolean, [](const CatalogueRow& row) { return YesNo(row(8)); }},
        // OLE DB counts the search kinds from 1.
        {"SEARCHABLE", adSmallInt,
         [](const CatalogueRow& row) { return Variant::OfInteger(varSmallint, row.Integer(9) + 1); }},
        {"UNSIGNED_ATTRIBUTE", adBoolean, [](const CatalogueRow& row) { return YesNo(row(10)); }},
        {"FIXED_PREC_SCALE", adBoolean, [](const CatalogueRow& row) { return YesNo(row(11)); }},
        {"AUTO_UNIQUE_VALUE", adBoolean, [](const CatalogueRow& row) { return YesNo(row(12)); }},
        Text("LOCAL_TYPE_NAME", 13), Copy("MINIMUM_SCALE", adSmallInt, 14), Copy("MAXIMUM_SCALE", adSmallInt, 15)},
       nullptr},
      {adSchemaProcedureParameters, 0xB8, 0xF, 0xE,
       [](SQLHSTMT s, const Restrictions& r) {
         // As with SQLColumns, all but the catalogue are patterns.
         return SQLProcedureColumns(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 2), Len(r, 2), Arg(r, 3),
                                    Len(r, 3));
       },
       {Text("PROCEDURE_CATALOG", 1), Text("PROCEDURE_SCHEMA", 2), Text("PROCEDURE_NAME", 3),
        Text("PARAMETER_NAME", 4), Copy("ORDINAL_POSITION", adInteger, 18),
        // OLE DB: 1 input, 2 input and output, 3 output, 4 return value.
        {"PARAMETER_TYPE", adSmallInt,
         [](const CatalogueRow& row) {
           // The codes are mapped one by one because the two numberings part after 2: ODBC's
           // output is 4 and its return value 5, which become 3 and 4.
           switch (row.Integer(5)) {
             case SQL_PARAM_INPUT: return Variant::OfInteger(varSmallint, 1);
             case SQL_PARAM_INPUT_OUTPUT: return Variant::OfInteger(varSmallint, 2);
             case SQL_PARAM_OUTPUT: return Variant::OfInteger(varSmallint, 3);
             case SQL_RETURN_VALUE: return Variant::OfInteger(varSmallint, 4);
             // Columns of a procedure's result set land here, as does a null kind.
             default: return Variant::OfInteger(varSmallint, 0);
           }
         }},
        Text("IS_NULLABLE", 19), {"DATA_TYPE", adSmallInt, [](const CatalogueRow& row) { return AdoType(row(6)); }},
        Text("TYPE_NAME", 7), Copy("CHARACTER_OCTET_LENGTH", adInteger, 17), Copy("NUMERIC_PRECISION", adSmallInt, 8),
        Copy("NUMERIC_SCALE", adSmallInt, 10), Text("DESCRIPTION", 13)},
       nullptr},
      {adSchemaForeignKeys, 0xC4, 0x3F, 0,
       [](SQLHSTMT s, const Restrictions& r) {
         // Elements 0 to 2 name the primary key's table and 3 to 5 the foreign key's. With only
         // the first, ODBC lists the keys that refer to that table; with only the second, the keys
         // that table holds; with both, those between the two.
         return SQLForeignKeys(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 2), Len(r, 2), Arg(r, 3),
                               Len(r, 3), Arg(r, 4), Len(r, 4), Arg(r, 5), Len(r, 5));
       },
       {Text("PK_TABLE_CATALOG", 1), Text("PK_TABLE_SCHEMA", 2), Text("PK_TABLE_NAME", 3), Text("PK_COLUMN_NAME", 4),
        Text("FK_TABLE_CATALOG", 5), Text("FK_TABLE_SCHEMA", 6), Text("FK_TABLE_NAME", 7), Text("FK_COLUMN_NAME", 8),
        Copy("ORDINAL", adInteger, 9), Copy("UPDATE_RULE", adSmallInt, 10), Copy("DELETE_RULE", adSmallInt, 11),
        Text("FK_NAME", 12), Text("PK_NAME", 13), Copy("DEFERRABILITY", adSmallInt, 14)},
       nullptr},
      {adSchemaPrimaryKeys, 0xC5, 0x7, 0,
       [](SQLHSTMT s, const Restrictions& r) {
         // All three are ordinary arguments, so nothing is escaped, and ODBC requires the table
         // name.
         return SQLPrimaryKeys(s, Arg(r, 0), Len(r, 0), Arg(r, 1), Len(r, 1), Arg(r, 2), Len(r, 2));
       },
       {Text("TABLE_CATALOG", 1), Text("TABLE_SCHEMA", 2), Text("TABLE_NAME", 3), Text("COLUMN_NAME", 4),
        Copy("ORDINAL", adInteger, 5), Text("PK_NAME", 6)},
       nullptr},
  };
  return schemas;
}

// The text of element i of a restriction array; nothing for a missing,
// empty or null element.
Restriction RestrictionAt(const Variant& restrictions, int i) {
  // Compares with the distance between the bounds, so arrays that start at 0 or at 1 both work:
  // bounds 1 to 3 hold elements 0 to 2, and i = 3 is missing.
  if (!VarIsArray(restrictions) || i > VarArrayHighBound(restrictions, 1) - VarArrayLowBound(restrictions, 1))
    return std::nullopt;
  const Variant element = VarArrayGet(restrictions, VarArrayLowBound(restrictions, 1) + i);
  if (VarIsNull(element) || VarIsEmpty(element)) return std::nullopt;
  std::string text = ado_odbc::ToOdbc(element.AsString());
  // ODBC takes an empty catalogue or schema as "those that have none", which is narrower than no
  // restriction.
  if (text.empty()) return std::nullopt;
  return text;
}

// With a backslash as escape, "a_b" becomes "a\_b" and "a\b" becomes "a\\b", so each matches only
// itself. Without an escape from the driver the name goes unchanged.
std::string EscapePattern(const std::string& name, const std::string& escape) {
  if (escape.empty()) return name;
  std::string result;
  for (char c : name) {
    // The escape's own first character is escaped too, or it would swallow the character after it.
    if (c == '_' || c == '%' || escape.find(c) == 0) result += escape;
    result += c;
  }
  return result;
}

}  // namespace

// Lists each schema as a GUID with its restriction mask, straight from the table, so no open
// connection is needed. The low byte 0x14 gives 0xC8B52214 as the first part.
std::vector<AdoSchemaSupport> Connection15::GetSchemas() const {
  std::vector<AdoSchemaSupport> result;
  for (const SchemaDef& def : Schemas())
    result.push_back({{0xC8B52200u | def.guidLowByte, 0x5CF3, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}},
                      def.restrictionMask});
  return result;
}

// Looks up the schema, prepares the restrictions, runs the catalogue call into one recordset and
// copies its rows, converted, into a second one that is returned.
Ref<Recordset15> Connection15::OpenSchema(int schema, const Variant& restrictions) {
  const SchemaDef* def = nullptr;
  for (const SchemaDef& candidate : Schemas())
    if (candidate.number == schema) def = &candidate;
  if (!def) throw EAdoError(kAdoStateNotSupported, kAdoSchemaNotSupported);
  // Raises when the connection is closed, so dbc_ can be used below.
  std::shared_ptr<ado_odbc::Handle> statement = NewStatement();

  // psqlODBC reads a backslash of a pattern wrongly whatever the string rule
  // (an escaped one matches two, and "a\_b" finds "a_b"): there names go as
  // identifiers, which it compares as they are.
  const bool asIdentifiers = def->patternMask != 0 && SameText(dbmsName_, "PostgreSQL");
  // Must be set before the catalogue call. A failure is raised, because the unescaped names would
  // otherwise be read as patterns. The setting ends with this statement.
  if (asIdentifiers)
    Check(SQLSetStmtAttr(statement->get(), SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0),
          SQL_HANDLE_STMT, statement->get());
  char escape[8] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc_->get(), SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &length)))
    escape[0] = '\0';
  Restrictions args;
  // Six covers the longest list, that of the foreign keys. Absent restrictions keep their place as
  // empty entries, so the positions the calls use never shift.
  for (int i = 0; i < 6; ++i) {
    Restriction value = def->restrictionMask & (1u << i) ? RestrictionAt(restrictions, i) : std::nullopt;
    // Plain arguments are left alone, as an escape character in them would count as part of the
    // name.
    if (value && (def->patternMask & (1u << i)) && !asIdentifiers) value = EscapePattern(*value, escape);
    args.push_back(std::move(value));
  }
  // args stays alive across the call, which reads its strings through the pointers from Arg.
  Check(def->call(statement->get(), args), SQL_HANDLE_STMT, statement->get());
  auto source = MakeRef<Recordset15>();
  Variant affected;
  source->OpenResult(Ref<Connection15>(this), std::move(statement), affected);

  std::vector<AdoColumnSpec> columns;
  for (const SchemaColumn& column : def->columns) columns.push_back({column.name, column.type, 0, 0, Null(), false});
  std::vector<std::vector<Variant>> rows;
  // A call that gave no result set leaves source closed, and Eof would raise on it; the caller
  // then gets an open rowset with columns but no rows.
  if (source->State() == adStateOpen) {
    const CatalogueRow row(*source);
    for (; !source->Eof(); source->MoveNext()) {
      // The filter sees the catalogue row as ODBC gave it, before any conversion.
      if (def->keep && !def->keep(row)) continue;
      std::vector<Variant> values;
      // One value for each defined column in the same order, which is the layout OpenInMemory
      // expects.
      for (const SchemaColumn& column : def->columns) values.push_back(column.value(row));
      rows.push_back(std::move(values));
    }
  }
  auto result = MakeRef<Recordset15>();
  result->SetActiveConnection(Ref<Connection15>(this));
  // From here the rows depend on no statement; source and its copy of the catalogue result go when
  // this method returns.
  result->OpenInMemory(columns, std::move(rows));
  return result;
}
