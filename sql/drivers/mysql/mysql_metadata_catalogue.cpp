// The MySQL catalogue: tables, columns, keys, indexes and privileges read
// with SHOW statements and queries on the privilege tables, copied row by row
// into result sets of the fixed catalogue layouts. Every name and pattern is
// escaped for the session before it enters a statement.

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/catalogue_layouts.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/mysql/mysql_connection.h"
#include "sql/drivers/mysql/mysql_metadata.h"
#include "sql/drivers/mysql/mysql_utils.h"

namespace {

using namespace catalogue_column;

// The "no action / not deferrable" code written for keys read from comments.
constexpr int kUnknownKeyRule = 4;
// The index type of every index the server lists.
constexpr int kIndexTypeOther = 3;

constexpr int kColumnBufferLength = 65535;

// A describing text of the catalogue (a column's type, its extra, a
// table's comment) in the session's code page. A character the code page
// lacks is refused in a value, but here it may only become "?": such a text
// is read, never written back, and a type like ENUM('проба') keeps its
// length and shape.
AnsiString DescribingText(IZResultSet& row, int column) {
  try {
    return row.GetString(column);
  } catch (const EZSQLException&) {
    return WideToAnsi(row.GetUnicodeString(column));
  }
}

// The size a type has when its text gives none.
int DefaultTypeSize(const AnsiString& typeName) {
  static const std::pair<const char*, int> kSizes[] = {
      {"tinyint", 1},         {"smallint", 6},       {"mediumint", 6},          {"int", 11},
      {"integer", 11},        {"bigint", 25},        {"int24", 25},             {"real", 12},
      {"float", 12},          {"decimal", 12},       {"numeric", 12},           {"double", 22},
      {"char", 1},            {"varchar", 255},      {"date", 10},              {"time", 8},
      {"timestamp", 19},      {"datetime", 19},      {"tinyblob", 255},         {"blob", 65535},
      {"mediumblob", 16777215}, {"longblob", 2147483647}, {"tinytext", 255},    {"text", 65535},
      {"mediumtext", 16777215}, {"enum", 255},       {"set", 255},
  };
  for (const auto& [name, size] : kSizes)
    if (typeName == name) return size;
  return 0;
}

// A plain number, as the column list prints a numeric default.
bool IsNumberLiteral(const AnsiString& value) {
  std::size_t i = value[0] == '-' || value[0] == '+';
  bool digits = false, point = false;
  for (; i < value.size(); ++i) {
    if (value[i] >= '0' && value[i] <= '9') digits = true;
    else if (value[i] == '.' && !point) point = true;
    else return false;
  }
  return digits;
}

// Defaults the server shows as expressions: current_timestamp(),
// current_timestamp(n), CURRENT_TIMESTAMP, now(), in any case.
bool IsTimestampExpression(const AnsiString& value) {
  AnsiString lower = LowerCase(Trim(value));
  for (const char* name : {"current_timestamp", "now"}) {
    AnsiString prefix = name;
    if (lower.compare(0, prefix.size(), prefix) != 0) continue;
    AnsiString rest = lower.substr(prefix.size());
    if (rest.empty() || (rest.front() == '(' && rest.back() == ')')) return true;
  }
  return false;
}

bool TypeTakesEmptyDefault(const AnsiString& typeName) {
  return typeName.find("blob") != AnsiString::npos || typeName.find("text") != AnsiString::npos ||
         typeName.find("char") != AnsiString::npos || typeName.find("binary") != AnsiString::npos ||
         typeName == "set";
}

// The server shows the default of a TEXT or BLOB column as the literal it
// keeps, quoted and backslash-escaped ('it\'s'); the value itself is inside.
AnsiString LiteralText(const AnsiString& literal) {
  AnsiString value;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    char c = literal[i];
    if (c == '\\' && i + 2 < literal.size()) {
      switch (c = literal[++i]) {
        case '0': c = '\0'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'b': c = '\b'; break;
        case 'Z': c = '\x1A'; break;
        default: break;
      }
    } else if (c == '\'' && literal[i + 1] == '\'') {
      ++i;
    }
    value += c;
  }
  return value;
}

bool IsLongTextType(const AnsiString& typeName) {
  return typeName.find("blob") != AnsiString::npos || typeName.find("text") != AnsiString::npos;
}

bool IsQuotedDefaultType(TZSQLType type) {
  switch (type) {
    case stString:
    case stUnicodeString:
    case stBytes:
    case stAsciiStream:
    case stBinaryStream:
    case stDate:
    case stTime:
    case stTimestamp:
      return true;
    default:
      return false;
  }
}

// "int(11) unsigned" -> name "int", arguments "11"; the name lower-cased.
void SplitTypeText(const AnsiString& typeText, AnsiString& typeName, AnsiString& typeArguments) {
  typeArguments.clear();
  if (typeText.find('(') == AnsiString::npos) {
    typeName = LowerCase(typeText);
    return;
  }
  std::unique_ptr<TStringList> pieces = SplitString(typeText, "()");
  typeName = pieces->Count() > 0 ? LowerCase((*pieces)[0]) : AnsiString();
  if (pieces->Count() > 1) typeArguments = (*pieces)[1];
}

// The widest value of an enumeration, quotes included.
int LongestEnumValue(const AnsiString& typeArguments) {
  int longest = 0;
  std::unique_ptr<TStringList> values = SplitString(typeArguments, ",");
  for (int i = 0; i < values->Count(); ++i) longest = std::max(longest, static_cast<int>((*values)[i].size()));
  return longest;
}

// The first value of an enumeration's arguments, without its quotes.
AnsiString FirstEnumValue(const AnsiString& typeArguments) {
  AnsiString rest = typeArguments.empty() ? AnsiString() : typeArguments.substr(1);
  return rest.substr(0, rest.find('\''));
}

// One key of an old-style table comment: "(`col`) REFER `db/table`(`refcol`)",
// names without their back-quotes.
struct TCommentKey {
  AnsiString Column, RefDatabase, RefTable, RefColumn;
};

std::vector<TCommentKey> ParseCommentKeys(const AnsiString& comment) {
  std::vector<TCommentKey> keys;
  std::unique_ptr<TStringList> parts = SplitString(comment, ";");
  for (int i = 0; i < parts->Count(); ++i) {
    std::unique_ptr<TStringList> pieces = SplitString((*parts)[i], "() /");
    if (pieces->Count() < 5 || UpperCase((*pieces)[1]) != "REFER") continue;
    auto name = [&](int i) { return StringReplace((*pieces)[i], "`", "", rfReplaceAll); };
    keys.push_back({name(0), name(2), name(3), name(4)});
  }
  return keys;
}

// Keeps server errors of the calling thread silent while it lives.
struct TSilentMySQLErrors {
  TSilentMySQLErrors() { EnterSilentMySQLErrors(); }
  ~TSilentMySQLErrors() { LeaveSilentMySQLErrors(); }
};

void RequireTable(const AnsiString& table) {
  if (table.empty()) throw Exception(SZTableIsNotSpecified);
}

// The names and texts of the builders' statements.
class TCatalogueNames {
public:
  explicit TCatalogueNames(TZMySQLDatabaseMetadata& metadata)
      : metadata_(metadata), connection_(metadata.GetConnection()) {}

  // The database to look in: the catalog, else the schema, else the URL's.
  AnsiString Database(const AnsiString& catalog, const AnsiString& schema) const {
    if (!catalog.empty()) return catalog;
    if (!schema.empty()) return schema;
    return metadata_.Database();
  }
  // A name as an identifier of the statement.
  AnsiString Name(const AnsiString& name) const { return metadata_.GetIdentifierConvertor()->Quote(name); }
  // database.table, both as identifiers.
  AnsiString Table(const AnsiString& database, const AnsiString& table) const {
    return Name(database) + "." + Name(table);
  }
  // A text inside single quotes; wildcards of a LIKE pattern keep working.
  AnsiString Text(const AnsiString& value) const { return connection_->EscapeString(value); }
  // One exact name after LIKE: its wildcards are escaped too.
  AnsiString ExactName(const AnsiString& value) const {
    return Text(metadata_.AddEscapeCharToWildcards(value));
  }
  IZConnection& Connection() const { return *connection_; }
  // A session in the ANSI code page, whose SHOW lists read "?" for a
  // character the page lacks.
  bool CodePageSession() const {
    Ref<IZMySQLConnection> session = Query<IZMySQLConnection>(connection_);
    return session && !session->IsUtf8Session();
  }

private:
  TZMySQLDatabaseMetadata& metadata_;
  Ref<IZConnection> connection_;
};

}  // namespace

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetTables(const AnsiString& catalog,
                                                             const AnsiString& schemaPattern,
                                                             const AnsiString& tableNamePattern,
                                                             const TZStringDynArray&) {
  TCatalogueNames names(*this);
  const AnsiString database = names.Database(catalog, schemaPattern);
  const AnsiString pattern = PatternOrAll(tableNamePattern);
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TablesColumnDefs);
  int found = 0;
  auto addTable = [&](const AnsiString& table) {
    ++found;
    result->MoveToInsertRow();
    result->UpdateString(tables::kCat, database);
    result->UpdateString(tables::kName, table);
    result->UpdateString(tables::kType, "TABLE");
    result->InsertRow();
  };

  {
    TZCatalogueQuery query(names.Connection(), Format("SHOW TABLES FROM %s LIKE '%s'",
                                                     {names.Name(database), names.Text(pattern)}));
    while (query.Next()) addTable(query->GetString(1));
  }

  // A pattern LIKE does not match may still name a table exactly (a name
  // holding a wildcard character that the caller did not escape).
  if (found == 0 && pattern != "%") {
    try {
      TSilentMySQLErrors silent;
      TZCatalogueQuery query(names.Connection(), "SHOW COLUMNS FROM " + names.Table(database, pattern));
      if (query.Next()) addTable(pattern);
    } catch (const EZSQLException&) {
    } catch (const EZMySQLSilentException&) {
    }
  }
  result->BeforeFirst();
  return result;
}

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetCatalogs() {
  TCatalogueNames names(*this);
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(CatalogsColumnDefs);
  TZCatalogueQuery query(names.Connection(), "SHOW DATABASES");
  while (query.Next()) {
    result->MoveToInsertRow();
    result->UpdateString(1, query->GetString(1));
    result->InsertRow();
  }
  result->BeforeFirst();
  return result;
}

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetTableTypes() {
  return ConstructTableTypes({"TABLE"});
}

namespace {

// The columns of a table whose default is an expression (uuid(),
// curdate() + interval 1 day): SHOW COLUMNS prints such a default just as it
// prints a text, but the server's own column list quotes a text and leaves an
// expression bare. Empty where the server has no such list.
std::set<AnsiString> ExpressionDefaults(const TCatalogueNames& names, const AnsiString& database,
                                        const AnsiString& table) {
  std::set<AnsiString> result;
  try {
    TSilentMySQLErrors silent;
    TZCatalogueQuery query(names.Connection(),
                           Format("SELECT COLUMN_NAME, COLUMN_DEFAULT FROM information_schema.COLUMNS"
                                  " WHERE TABLE_SCHEMA = '%s' AND TABLE_NAME = '%s'",
                                  {names.Text(database), names.Text(table)}));
    while (query.Next()) {
      const AnsiString value = DescribingText(*query, 2);
      if (!query->WasNull() && !value.empty() && value[0] != '\'' && value != "NULL" && !IsNumberLiteral(value))
        result.insert(LowerCase(query->GetString(1)));
    }
  } catch (const EZSQLException&) {
  } catch (const EZMySQLSilentException&) {
  }
  return result;
}

bool IsBinaryType(const AnsiString& typeName) {
  return typeName.find("binary") != AnsiString::npos || typeName.find("blob") != AnsiString::npos;
}

// The literal defaults of a table's binary columns as the table keeps them,
// by column name in UTF-8. The column list gives such a default through the
// session's character set, where a byte that is no character of it reads
// "?"; the table's definition read in the binary character set gives the
// bytes themselves. Read once per table, and only for a default that may
// have lost a byte.
class TBinaryDefaults {
public:
  TBinaryDefaults(const TCatalogueNames& names, const AnsiString& database, const AnsiString& table)
      : names_(names), database_(database), table_(table) {}

  // The bytes of field's default; null where the definition gives no
  // literal for it (an expression, a view).
  const AnsiString* Find(const AnsiString& field) {
    if (!read_) Read();
    const auto found = defaults_.find(names_.CodePageSession() ? AnsiToUtf8(field) : std::string(field));
    return found == defaults_.end() ? nullptr : &found->second;
  }

private:
  void Read() {
    read_ = true;
    IZConnection& connection = names_.Connection();
    AnsiString results = "NULL";
    {
      TZCatalogueQuery query(connection, "SELECT @@character_set_results");
      if (query.Next() && !query->IsNull(1)) results = query->GetString(1);
    }
    Ref<IZStatement> statement = connection.CreateStatement();
    statement->ExecuteUpdate("SET character_set_results = binary");
    AnsiString definition;
    try {
      TZCatalogueQuery query(connection, "SHOW CREATE TABLE " + names_.Table(database_, table_));
      if (query.Next()) definition = query->GetString(2);
    } catch (...) {
      statement->ExecuteUpdate("SET character_set_results = " + results);
      throw;
    }
    statement->ExecuteUpdate("SET character_set_results = " + results);
    std::unique_ptr<TStringList> lines = SplitString(definition, "\n");
    for (int i = 0; i < lines->Count(); ++i) ReadLine((*lines)[i]);
  }

  // "  `name` type ... DEFAULT 'literal'...": the name's back-quotes are
  // doubled inside it, the literal escaped as the server writes it.
  void ReadLine(const AnsiString& line) {
    if (line.compare(0, 3, "  `") != 0) return;
    AnsiString name;
    std::size_t i = 3;
    for (; i < line.size(); ++i) {
      if (line[i] == '`' && (i + 1 >= line.size() || line[i + 1] != '`')) break;
      if (line[i] == '`') ++i;
      name += line[i];
    }
    const std::size_t start = line.find(" DEFAULT '", i);
    if (start == AnsiString::npos) return;
    std::size_t end = start + 10;
    for (; end < line.size(); ++end) {
      if (line[end] == '\\' || (line[end] == '\'' && end + 1 < line.size() && line[end + 1] == '\''))
        ++end;
      else if (line[end] == '\'')
        break;
    }
    if (end >= line.size()) return;
    defaults_[name] = LiteralText(line.substr(start + 9, end - start - 8));
  }

  const TCatalogueNames& names_;
  AnsiString database_, table_;
  bool read_ = false;
  std::map<std::string, AnsiString> defaults_;
};

// Whether a binary column's default, as the column list gives it, may have
// lost a byte the session's character set has no character for.
bool MayHaveLostBytes(IZResultSet& row, int defaultColumn) {
  const AnsiString value = row.GetString(defaultColumn);
  if (row.WasNull()) return false;
  for (const char c : value)
    if (c == '?' || static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The COLUMN_DEF of one SHOW COLUMNS row; false when the column has none.
bool ColumnDefault(const TCatalogueNames& names, IZResultSet& row, int defaultColumn, const AnsiString& typeName,
                   const AnsiString& typeArguments, TZSQLType type, bool expression, AnsiString& result) {
  AnsiString value = row.GetString(defaultColumn);
  if (row.WasNull()) return false;
  // A default holding a character the session's code page lacks is kept in
  // UTF-8 and sent as such, never as "?".
  bool utf8 = false;
  if (names.CodePageSession()) {
    const WideString wide = row.GetUnicodeString(defaultColumn);
    if (AnsiToWide(value) != wide) {
      value = WideToUtf8(wide);
      utf8 = true;
    }
  }
  if (IsLongTextType(typeName) && value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    value = LiteralText(value);
  if (value.empty()) {
    if (typeName == "enum")
      value = FirstEnumValue(typeArguments);
    else if (!TypeTakesEmptyDefault(typeName))
      return false;
  }
  // A flag's expression goes bare like any other: the server works out the
  // member it gives.
  if (typeName == "enum" && type == stBoolean && !expression)
    result = (value == "y" || value == "Y") ? "1" : "0";
  else if (IsQuotedDefaultType(type) && !expression && !IsTimestampExpression(value))
    // No zero byte may stand in a statement's text: such a default goes as
    // hexadecimal, as does one in UTF-8 on a session in another code page.
    result = utf8                                    ? HexText(value, "_utf8mb4 X'", "'")
             : value.find('\0') != AnsiString::npos ? HexText(value, "X'", "'")
                                                    : "'" + names.Text(value) + "'";
  else
    result = utf8 ? Utf8ToAnsi(value) : value;
  return true;
}

void FillColumnSize(IZVirtualResultSet& result, const AnsiString& typeName, const AnsiString& typeText,
                    const AnsiString& typeArguments) {
  int size = 0, digits = 0;
  if (typeName == "enum") {
    size = LongestEnumValue(typeArguments);
  } else if (typeText.find(',') != AnsiString::npos) {
    const auto comma = typeArguments.find(',');
    size = StrToIntDef(Trim(typeArguments.substr(0, comma)), 0);
    if (comma != AnsiString::npos) digits = StrToIntDef(Trim(typeArguments.substr(comma + 1)), 0);
  } else {
    size = typeArguments.empty() ? DefaultTypeSize(typeName) : StrToIntDef(Trim(typeArguments), 0);
  }
  result.UpdateInt(columns::kSize, size);
  result.UpdateInt(columns::kDecimalDigits, digits);
}

}  // namespace

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetColumns(const AnsiString& catalog,
                                                              const AnsiString& schemaPattern,
                                                              const AnsiString& tableNamePattern,
                                                              const AnsiString& columnNamePattern) {
  TCatalogueNames names(*this);
  const AnsiString database = names.Database(catalog, schemaPattern);
  const AnsiString pattern = PatternOrAll(columnNamePattern);
  Ref<IZIdentifierConvertor> convertor = GetIdentifierConvertor();
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ColumnsColumnDefs);

  Ref<IZResultSet> tableList = GetTables(catalog, schemaPattern, tableNamePattern, {});
  while (tableList->Next()) {
    const AnsiString table = tableList->GetString(tables::kName);
    TZCatalogueQuery query(names.Connection(), Format("SHOW COLUMNS FROM %s LIKE '%s'",
                                                     {names.Table(database, table), names.Text(pattern)}));
    const std::set<AnsiString> expressions = ExpressionDefaults(names, database, table);
    TBinaryDefaults binaryDefaults(names, database, table);
    const int fieldColumn = query.Column({"Field"}), typeColumn = query.Column({"Type"}),
              nullColumn = query.Column({"Null"}), extraColumn = query.Column({"Extra"}),
              defaultColumn = query.Column({"Default"});
    for (int position = 1; query.Next(); ++position) {
      const AnsiString field = query->GetString(fieldColumn);
      const AnsiString typeText = DescribingText(*query, typeColumn);
      const AnsiString extra = DescribingText(*query, extraColumn);
      AnsiString typeName, typeArguments;
      SplitTypeText(typeText, typeName, typeArguments);
      const TZSQLType type = ConvertMySQLTypeNameToSQLType(typeName, typeText);
      const bool nullable = query->GetString(nullColumn) == "YES";

      result->MoveToInsertRow();
      result->UpdateString(columns::kCat, database);
      result->UpdateString(columns::kSchem, "");
      result->UpdateString(columns::kTable, table);
      result->UpdateString(columns::kName, field);
      result->UpdateShort(columns::kDataType, type);
      result->UpdateString(columns::kTypeName, typeName);
      FillColumnSize(*result, typeName, typeText, typeArguments);
      result->UpdateInt(columns::kBufferLength, kColumnBufferLength);
      result->UpdateInt(columns::kNullable, nullable ? ntNullable : ntNoNulls);
      result->UpdateString(columns::kIsNullable, nullable ? "YES" : "NO");
      result->UpdateString(columns::kRemarks, extra);
      AnsiString defaultValue;
      const AnsiString* bytes = IsBinaryType(typeName) && MayHaveLostBytes(*query, defaultColumn)
                                    ? binaryDefaults.Find(field)
                                    : nullptr;
      if (bytes)
        result->UpdateString(columns::kDefault, HexText(*bytes, "X'", "'"));
      else if (ColumnDefault(names, *query, defaultColumn, typeName, typeArguments, type,
                             expressions.count(LowerCase(field)) > 0, defaultValue))
        result->UpdateString(columns::kDefault, defaultValue);
      result->UpdateInt(columns::kPosition, position);
      result->UpdateBoolean(columns::kAutoIncrement, LowerCase(Trim(extra)) == "auto_increment");
      result->UpdateBoolean(columns::kCaseSensitive, convertor->NeedsQuoting(field));
      // The server computes a generated column; a statement may not set it.
      UpdateColumnAccess(*result, UpperCase(extra).find("GENERATED") == AnsiString::npos &&
                                      UpperCase(extra).find("PERSISTENT") == AnsiString::npos);
      result->InsertRow();
    }
  }
  result->BeforeFirst();
  return result;
}

namespace {

// "user@host"; an empty user or host stands for any.
AnsiString Grantee(const AnsiString& user, const AnsiString& host) {
  return (user.empty() ? AnsiString("%") : user) + "@" + (host.empty() ? AnsiString("%") : host);
}

// One row per privilege of a comma-separated list; fill writes the rest.
template <typename Fill>
void AddPrivilegeRows(IZVirtualResultSet& result, const AnsiString& privilegeList, int privilegeColumn,
                      const Fill& fill) {
  std::unique_ptr<TStringList> privileges = SplitString(privilegeList, ",");
  for (int i = 0; i < privileges->Count(); ++i) {
    result.MoveToInsertRow();
    fill();
    result.UpdateString(privilegeColumn, Trim((*privileges)[i]));
    result.InsertRow();
  }
}

}  // namespace

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString& catalog,
                                                                       const AnsiString& schema,
                                                                       const AnsiString& table,
                                                                       const AnsiString& columnNamePattern) {
  using column_privileges::kGrantor, column_privileges::kGrantee, column_privileges::kPrivilege;
  TCatalogueNames names(*this);
  const AnsiString database = names.Database(catalog, schema);
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ColumnPrivilegesColumnDefs);
  TZCatalogueQuery query(
      names.Connection(),
      Format("SELECT c.host, c.db, t.grantor, c.user, c.table_name, c.column_name, c.column_priv "
             "FROM mysql.columns_priv c, mysql.tables_priv t WHERE c.host=t.host AND c.db=t.db "
             "AND c.table_name=t.table_name AND c.db='%s' AND c.table_name='%s' AND c.column_name LIKE '%s'",
             {names.Text(database), names.Text(table), names.Text(PatternOrAll(columnNamePattern))}));
  while (query.Next()) {
    const AnsiString column = query->GetString(6), grantor = query->GetString(3);
    const AnsiString grantee = Grantee(query->GetString(4), query->GetString(1));
    AddPrivilegeRows(*result, query->GetString(7), kPrivilege, [&] {
      result->UpdateString(column_privileges::kCat, database);
      result->UpdateString(column_privileges::kTable, table);
      result->UpdateString(column_privileges::kColumn, column);
      result->UpdateString(kGrantor, grantor);
      result->UpdateString(kGrantee, grantee);
    });
  }
  result->BeforeFirst();
  return result;
}

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetTablePrivileges(const AnsiString& catalog,
                                                                      const AnsiString& schemaPattern,
                                                                      const AnsiString& tableNamePattern) {
  using table_privileges::kGrantor, table_privileges::kGrantee, table_privileges::kPrivilege;
  TCatalogueNames names(*this);
  const AnsiString database = names.Database(catalog, schemaPattern);
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TablePrivilegesColumnDefs);
  TZCatalogueQuery query(names.Connection(),
                        Format("SELECT host,db,table_name,grantor,user,table_priv from mysql.tables_priv "
                               "WHERE db='%s' AND table_name LIKE '%s'",
                               {names.Text(database), names.Text(PatternOrAll(tableNamePattern))}));
  while (query.Next()) {
    const AnsiString db = query->GetString(2), table = query->GetString(3), grantor = query->GetString(4);
    const AnsiString grantee = Grantee(query->GetString(5), query->GetString(1));
    AddPrivilegeRows(*result, query->GetString(6), kPrivilege, [&] {
      result->UpdateString(column_privileges::kCat, db);
      result->UpdateString(column_privileges::kTable, table);
      result->UpdateString(kGrantor, grantor);
      result->UpdateString(kGrantee, grantee);
    });
  }
  result->BeforeFirst();
  return result;
}

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                  const AnsiString& table) {
  RequireTable(table);
  TCatalogueNames names(*this);
  const AnsiString database = names.Database(catalog, schema);
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(PrimaryKeysColumnDefs);
  TZCatalogueQuery query(names.Connection(), "SHOW KEYS FROM " + names.Table(database, table));
  const int keyColumn = query.Column({"Key_name"}), nameColumn = query.Column({"Column_name"}),
            seqColumn = query.Column({"Seq_in_index"});
  while (query.Next()) {
    // The server names the primary key PRIMARY, a name no other index may
    // take; an index merely named "prio" or "pri_x" (unique over NULLable
    // columns, or not unique at all) would let a row condition name rows.
    if (UpperCase(query->GetString(keyColumn)) != "PRIMARY") continue;
    result->MoveToInsertRow();
    result->UpdateString(primary_keys::kCat, database);
    result->UpdateString(primary_keys::kSchem, "");
    result->UpdateString(primary_keys::kTable, table);
    result->UpdateString(primary_keys::kColumn, query->GetString(nameColumn));
    result->UpdateShort(primary_keys::kKeySeq, query->GetShort(seqColumn));
    result->InsertRow();
  }
  result->BeforeFirst();
  return result;
}

namespace {

struct TKeyRow {
  AnsiString PkCat, PkSchem, PkTable, PkColumn, FkCat, FkSchem, FkTable, FkColumn;
  int KeySeq = 0;
};

void AddKeyRow(IZVirtualResultSet& result, const TKeyRow& row) {
  result.MoveToInsertRow();
  UpdateOptionalString(result, keys::kPkCat, row.PkCat);
  UpdateOptionalString(result, keys::kPkSchem, row.PkSchem);
  UpdateOptionalString(result, keys::kPkTable, row.PkTable);
  UpdateOptionalString(result, keys::kPkColumn, row.PkColumn);
  UpdateOptionalString(result, keys::kFkCat, row.FkCat);
  UpdateOptionalString(result, keys::kFkSchem, row.FkSchem);
  UpdateOptionalString(result, keys::kFkTable, row.FkTable);
  UpdateOptionalString(result, keys::kFkColumn, row.FkColumn);
  result.UpdateShort(keys::kKeySeq, static_cast<std::int16_t>(row.KeySeq));
  result.UpdateShort(keys::kUpdateRule, kUnknownKeyRule);
  result.UpdateShort(keys::kDeleteRule, kUnknownKeyRule);
  result.UpdateShort(keys::kDeferrability, kUnknownKeyRule);
  result.InsertRow();
}

// The keys written in the comments of the InnoDB tables that a SHOW TABLE
// STATUS statement lists; makeRow turns each (with its table's name and its
// running number in that table) into a row, or into none.
template <typename MakeRow>
Ref<IZResultSet> CommentKeys(const TCatalogueNames& names, const AnsiString& sql, const TZMetadataColumnDefs& layout,
                             const MakeRow& makeRow) {
  Ref<IZVirtualResultSet> result = TZAbstractDatabaseMetadata::ConstructVirtualResultSet(layout);
  TZCatalogueQuery query(names.Connection(), sql);
  const int nameColumn = query.Column({"Name"});
  // Older servers call the storage engine column "Type".
  const int typeColumn = query.Column({"Type", "Engine"});
  const int commentColumn = query.Column({"Comment"});
  while (query.Next()) {
    if (LowerCase(query->GetString(typeColumn)) != "innodb") continue;
    const AnsiString name = query->GetString(nameColumn);
    int keySeq = 0;
    for (const TCommentKey& key : ParseCommentKeys(DescribingText(*query, commentColumn)))
      if (std::optional<TKeyRow> row = makeRow(name, key, keySeq++)) AddKeyRow(*result, *row);
  }
  result->BeforeFirst();
  return result;
}

}  // namespace

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetImportedKeys(const AnsiString& catalog,
                                                                   const AnsiString& schema,
                                                                   const AnsiString& table) {
  RequireTable(table);
  TCatalogueNames names(*this);
  const AnsiString database = names.Database(catalog, schema);
  return CommentKeys(names, Format("SHOW TABLE STATUS FROM %s LIKE '%s'", {names.Name(database), names.ExactName(table)}),
                     ImportedKeysColumnDefs, [&](const AnsiString&, const TCommentKey& key, int keySeq) {
                       return std::optional<TKeyRow>({key.RefDatabase, "", key.RefTable, key.RefColumn, database, "",
                                                      table, key.Column, keySeq});
                     });
}

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetExportedKeys(const AnsiString& catalog,
                                                                   const AnsiString& schema,
                                                                   const AnsiString& table) {
  RequireTable(table);
  TCatalogueNames names(*this);
  const AnsiString database = names.Database(catalog, schema);
  return CommentKeys(names, "SHOW TABLE STATUS FROM " + names.Name(database), ExportedKeysColumnDefs,
                     [&](const AnsiString& name, const TCommentKey& key, int keySeq) {
                       return std::optional<TKeyRow>(
                           {key.RefDatabase, "", table, key.RefColumn, database, "", name, key.Column, keySeq});
                     });
}

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetCrossReference(
    const AnsiString&, const AnsiString& primarySchema, const AnsiString& primaryTable,
    const AnsiString& foreignCatalog, const AnsiString& foreignSchema, const AnsiString& foreignTable) {
  RequireTable(primaryTable);
  TCatalogueNames names(*this);
  const AnsiString database = foreignCatalog.empty() ? Database() : foreignCatalog;
  return CommentKeys(names, "SHOW TABLE STATUS FROM " + names.Name(database), CrossReferenceColumnDefs,
                     [&](const AnsiString& name, const TCommentKey& key, int keySeq) -> std::optional<TKeyRow> {
                       // Only keys of the foreign table that point at the primary table.
                       if (name != foreignTable || key.RefTable != primaryTable) return std::nullopt;
                       return TKeyRow{key.RefDatabase, primarySchema, primaryTable, key.RefColumn, database,
                                      foreignSchema, name, key.Column, keySeq};
                     });
}

Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema,
                                                                const AnsiString& table, bool, bool) {
  RequireTable(table);
  TCatalogueNames names(*this);
  const AnsiString database = names.Database(catalog, schema);
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(IndexInfoColumnDefs);
  TZCatalogueQuery query(names.Connection(), "SHOW INDEX FROM " + names.Table(database, table));
  const int tableColumn = query.Column({"Table"}), nonUniqueColumn = query.Column({"Non_unique"}),
            keyColumn = query.Column({"Key_name"}), seqColumn = query.Column({"Seq_in_index"}),
            nameColumn = query.Column({"Column_name"}), collationColumn = query.Column({"Collation"}),
            cardinalityColumn = query.Column({"Cardinality"});
  while (query.Next()) {
    result->MoveToInsertRow();
    result->UpdateString(index_info::kCat, database);
    result->UpdateString(index_info::kTable, query->GetString(tableColumn));
    result->UpdateBoolean(index_info::kNonUnique, query->GetInt(nonUniqueColumn) != 0);
    result->UpdateString(index_info::kName, query->GetString(keyColumn));
    result->UpdateShort(index_info::kType, kIndexTypeOther);
    result->UpdateShort(index_info::kPosition, query->GetShort(seqColumn));
    result->UpdateString(index_info::kColumn, query->GetString(nameColumn));
    UpdateOptionalString(*result, index_info::kAscOrDesc, query->GetString(collationColumn));
    // An estimate: one beyond the layout's 32 bits is given as its largest.
    const std::int64_t cardinality = query->GetLong(cardinalityColumn);
    if (!query->WasNull())
      result->UpdateInt(index_info::kCardinality,
                        static_cast<int>(std::min<std::int64_t>(cardinality, std::numeric_limits<int>::max())));
    result->UpdateInt(index_info::kPages, 0);
    result->InsertRow();
  }
  result->BeforeFirst();
  return result;
}

// MySQL tables have no version column the server maintains; the one row
// names the row identifier the catalogue has always answered with.
Ref<IZResultSet> TZMySQLDatabaseMetadata::UncachedGetVersionColumns(const AnsiString&, const AnsiString&,
                                                                     const AnsiString&) {
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(VersionColumnsColumnDefs);
  result->MoveToInsertRow();
  result->UpdateString(row_columns::kColumnName, "ctid");
  result->UpdateString(row_columns::kTypeName, "tid");
  result->InsertRow();
  result->BeforeFirst();
  return result;
}
