// The ASA catalogue: each question is one of the server's sp_jdbc_
// procedures, whose answers carry the standard column names; their type
// codes are the catalogue's JDBC-style codes. Computed columns come from
// the system tables.

#include "sql/drivers/asa/asa_metadata.h"

#include <map>
#include <tuple>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/drivers/asa/asa_utils.h"

namespace {

// For procedure arguments that may be left null. A LIKE comparison needs Pattern instead, since
// LIKE null matches no row.
AnsiString Quoted(const AnsiString& value) { return QuoteOrNull(value, '\''); }
// A pattern the server takes as "everything" when empty.
AnsiString Pattern(const AnsiString& value) { return QuoteOrDefault(value, "'%'", '\''); }

// Columns the procedures do not answer for, set to an empty text.
TZRowFiller EmptyColumns(std::initializer_list<const char*> names, const TZRowFiller& more = {}) {
  // The names are copied because the filler runs after the initializer list's own array is gone.
  // Only the pointers are copied, so callers must pass string literals or other texts that last as
  // long as the filler.
  std::vector<const char*> columns(names);
  return [columns, more](IZResultSet& source, IZVirtualResultSet& result) {
    for (const char* name : columns) result.UpdateStringByName(name, "");
    // A default-made filler is empty and calling it would throw, hence the test. It runs after the
    // blanks are set, so it may overwrite one of them.
    if (more) more(source, result);
  };
}

// Stores the ordinal of our column type in place of the server's JDBC code. Because the value is
// translated, the callers leave DATA_TYPE out of their lists of copied columns and pass this
// function as the filler, or call it from one.
void ConvertDataType(IZResultSet& source, IZVirtualResultSet& result) {
  result.UpdateShortByName("DATA_TYPE", static_cast<std::int16_t>(
                                            ConvertASAJDBCToSqlType(source.GetShortByName("DATA_TYPE"))));
}

// The procedure's parameter kinds as procedure-column types.
std::int16_t ProcedureColumnType(std::int16_t kind) {
  // Kinds 2 and 3 trade places and 5 becomes 4; kind 4, like any unlisted number, reads 0. A
  // result of 3 therefore stands for the server's kind 2, so the two numberings must not be mixed.
  switch (kind) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    case 5: return 4;
    default: return 0;
  }
}

// Shared by the imported, exported and cross-reference questions, whose answers differ in the
// procedure asked and the layout but not in these columns. The two catalogue columns are missing
// on purpose: each caller blanks them through EmptyColumns.
const std::vector<TZCatalogueColumn> kKeyColumns = {
    {"PKTABLE_SCHEM"}, {"PKTABLE_NAME"}, {"PKCOLUMN_NAME"}, {"FKTABLE_SCHEM"}, {"FKTABLE_NAME"},
    {"FKCOLUMN_NAME"}, {"KEY_SEQ"},      {"UPDATE_RULE"},   {"DELETE_RULE"},   {"FK_NAME"},
    {"PK_NAME"},       {"DEFERRABILITY"}};

}  // namespace

TZASADatabaseMetadata::TZASADatabaseMetadata(IZConnection* connection, const AnsiString& url, TStrings* info)
    : TZAbstractDatabaseMetadata(connection, url, info) {}

AnsiString TZASADatabaseMetadata::GetSQLKeywords() {
  return "add,all,alter,and,any,as,asc,backup,begin,between,bigint,binary,bit,bottom,break,by,call,capability,"
         "cascade,case,cast,char,char_convert,character,check,checkpoint,close,comment,commit,connect,constraint,"
         "contains,continue,convert,create,cross,cube,current,cursor,date,dbspace,deallocate,dec,decimal,declare,"
         "default,delete,deleting,desc,distinct,do,double,drop,dynamic,else,elseif,encrypted,end,endif,escape,"
         "exception,exec,execute,existing,exists,externlogin,fetch,first,float,for,foreign,forward,from,full,goto,"
         "grant,group,having,holdlock,identified,if,in,index,inner,inout,insensitive,insert,inserting,install,"
         "instead,int,integer,integrated,into,iq,is,isolation,join,key,left,like,lock,login,long,match,membership,"
         "message,mode,modify,natural,new,no,noholdlock,not,notify,null,numeric,of,off,on,open,option,options,or,"
         "order,others,out,outer,over,passthrough,precision,prepare,primary,print,privileges,proc,procedure,"
         "publication,raiserror,readtext,real,reference,references,release,remote,remove,rename,reorganize,"
         "resource,restore,restrict,returnrevoke,right,rollback,rollup,save,savepoint,schedule,scroll,select,"
         "sensitive,session,set,setuser,share,smallint,some,sqlcode,sqlstate,start,stop,subtrans,subtransaction,"
         "synchronize,syntax_error,table,temporary,then,time,timestamp,tinyint,to,top,tran,trigger,truncate,"
         "tsequal,union,unique,unknown,unsigned,update,updating,user,using,validate,values,varbinary,varchar,"
         "variable,varying,view,wait,waitfor,when,where,while,with,with_lparen,work,writetext";
}

// The function lists are comma-separated texts without blanks, joined from adjacent literals. Each
// literal but the last must end in a comma, or the names on both sides of the break run together
// into one.
AnsiString TZASADatabaseMetadata::GetNumericFunctions() {
  return "ABS,ACOS,ASIN,ATAN,ATN2,CEILING,COS,COT,DEGREES,EXP,FLOOR,LOG,LOG10,MOD,PI,POWER,RADIANS,RAND,REMAINDER,"
         "ROUND,SIGN,SIN,SQRT,TAN,TRUNCATE,TRUNCNUM";
}

AnsiString TZASADatabaseMetadata::GetStringFunctions() {
  return "ASCII,BYTE_LENGTH,BYTE_SUBSTR,CHAR,CHARINDEX,CHAR_LENGTH,COMPARE,CSCONVERT,DIFFERENCE,INSERTSTR,LCASE,LEFT,"
         "LENGTH,LOCATE,LOWER,LTRIM,PATINDEX,REPEAT,REPLACE,REPLICATE,RIGHT,RTRIM,SIMILAR,SORTKEY,SOUNDEX,SPACE,STR,"
         "STRING,STRTOUUID,STUFF,SUBSTRING,TRIM,UCASE,UPPER,UUIDTOSTR";
}

AnsiString TZASADatabaseMetadata::GetSystemFunctions() {
  return "CONNECTION_PROPERTY,DATALENGTH,DB_ID,DB_NAME,DB_PROPERTY,EVENT_CONDITION,EVENT_CONDITION_NAME,"
         "EVENT_PARAMETER,NEXT_CONNECTION,NEXT_DATABASE,PROPERTY,PROPERTY_DESCRIPTION,PROPERTY_NAME,PROPERTY_NUMBER,"
         "Col_length,Col_name,Datalength,Index_col,Object_id,Object_name,Suser_id,Suser_name,Tsequal,User_id,"
         "User_name,ARGN,COALESCE,ESTIMATE,ESTIMATE_SOURCE,EXPERIENCE_ESTIMATE,EXPLANATION,GET_IDENTITY,"
         "GRAPHICAL_PLAN,GRAPHICAL_ULPLAN,GREATER,IDENTITY,IFNULL,INDEX_ESTIMATE,ISNULL,LESSER,LONG_ULPLAN,NEWID,"
         "NULLIF,NUMBER,PLAN,REWRITE,SHORT_ULPLAN,SQLDIALECT,TRACEBACK,TRANSACTSQL,VAREXISTS,WATCOMSQL,TEXTPTR";
}

AnsiString TZASADatabaseMetadata::GetTimeDateFunctions() {
  return "DATE,DATEADD,DATEDIFF,DATEFORMAT,DATENAME,DATEPART,DATETIME,DAY,DAYNAME,DAYS,DOW,GETDATE,HOUR,HOURS,"
         "MINUTE,MINUTES,MONTH,MONTHNAME,MONTHS,NOW,QUARTER,SECOND,SECONDS,TODAY,WEEKS,YEARS,YMD";
}

// The one way from a procedure call to a result set: sql is run, the listed columns are copied
// into a set of the given layout, and fill supplies what has to be translated, computed or
// blanked. The last argument of CopyCatalogue is fixed here so that all procedures are treated
// alike.
Ref<IZVirtualResultSet> TZASADatabaseMetadata::CopyProcedure(const AnsiString& sql, const TZMetadataColumnDefs& layout,
                                                             const std::vector<TZCatalogueColumn>& columns,
                                                             const TZRowFiller& fill) {
  return CopyCatalogue(sql, layout, columns, fill, true);
}

// The arguments go by position: catalogue, schema, name. With no catalogue, schema "dba" and name
// "get%" the server receives exec sp_jdbc_stored_procedures null, 'dba', 'get%'.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetProcedures(const AnsiString& catalog,
                                                              const AnsiString& schemaPattern,
                                                              const AnsiString& procedureNamePattern) {
  return CopyProcedure(Format("exec sp_jdbc_stored_procedures %s, %s, %s",
                              {Quoted(catalog), Quoted(schemaPattern), Quoted(procedureNamePattern)}),
                       ProceduresColumnDefs,
                       {{"PROCEDURE_SCHEM"}, {"PROCEDURE_NAME"}, {"REMARKS"}, {"PROCEDURE_TYPE"}},
                       EmptyColumns({"PROCEDURE_CAT"}));
}

Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetProcedureColumns(const AnsiString& catalog,
                                                                    const AnsiString& schemaPattern,
                                                                    const AnsiString& procedureNamePattern,
                                                                    const AnsiString& columnNamePattern) {
  return CopyProcedure(
      Format("exec sp_jdbc_getprocedurecolumns %s, %s, %s, %s",
             {Quoted(catalog), Quoted(schemaPattern), Quoted(procedureNamePattern), Quoted(columnNamePattern)}),
      ProcedureColumnsColumnDefs,
      {{"PROCEDURE_SCHEM"}, {"PROCEDURE_NAME"}, {"COLUMN_NAME"}, {"TYPE_NAME"}, {"PRECISION"}, {"LENGTH"},
       {"SCALE"}, {"RADIX"}, {"NULLABLE"}, {"REMARKS"}},
      EmptyColumns({"PROCEDURE_CAT"}, [](IZResultSet& source, IZVirtualResultSet& result) {
        // COLUMN_TYPE and DATA_TYPE are absent from the list above because they are translated
        // here; copying them would hand the caller the server's own numbers.
        result.UpdateShortByName("COLUMN_TYPE", ProcedureColumnType(source.GetShortByName("COLUMN_TYPE")));
        ConvertDataType(source, result);
      }));
}

// This procedure takes the table first, then schema and catalogue, the reverse of most others
// here. All are plain texts, so a swapped pair would raise no error and merely find the wrong
// tables or none.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                          const AnsiString& tableNamePattern,
                                                          const TZStringDynArray& types) {
  return CopyProcedure(Format("exec sp_jdbc_tables %s, %s, %s, %s", {Quoted(tableNamePattern), Quoted(schemaPattern),
                                                                      Quoted(catalog), CatalogueTypeList(types)}),
                       TablesColumnDefs, {{"TABLE_SCHEM"}, {"TABLE_NAME"}, {"TABLE_TYPE"}, {"REMARKS"}},
                       EmptyColumns({"TABLE_CAT"}));
}

Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetSchemas() {
  return CopyProcedure("exec sp_jdbc_getschemas", SchemasColumnDefs, {{"TABLE_SCHEM"}});
}

// Answered from a fixed list without a procedure call. These are the texts a caller can offer as
// types to UncachedGetTables.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetTableTypes() {
  return ConstructTableTypes({"TABLE", "BASE", "SYSTEM", "VIEW", "GLOBAL TEMPORARY"});
}

// Works in two passes. The procedure's answer is copied first with every column marked writable;
// then the system tables are asked for the computed columns, and the rows of those are corrected
// in the copy. The procedure takes the table before schema and catalogue, as sp_jdbc_tables does.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                           const AnsiString& tableNamePattern,
                                                           const AnsiString& columnNamePattern) {
  Ref<IZVirtualResultSet> result = CopyProcedure(
      Format("exec sp_jdbc_columns %s, %s, %s, %s",
             {Quoted(tableNamePattern), Quoted(schemaPattern), Quoted(catalog), Quoted(columnNamePattern)}),
      ColumnsColumnDefs,
      {{"TABLE_SCHEM"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"TYPE_NAME"}, {"COLUMN_SIZE"}, {"BUFFER_LENGTH"},
       {"DECIMAL_DIGITS"}, {"NUM_PREC_RADIX"}, {"REMARKS"}, {"COLUMN_DEF"}, {"SQL_DATA_TYPE"},
       {"SQL_DATETIME_SUB"}, {"CHAR_OCTET_LENGTH"}, {"ORDINAL_POSITION"}, {"IS_NULLABLE"}, {"NULLABLE"}},
      EmptyColumns({"TABLE_CAT"}, [](IZResultSet& source, IZVirtualResultSet& result) {
        // An auto-increment column is known only by its default text. Case and surrounding blanks
        // do not matter, so " AUTOINCREMENT " counts as well.
        result.UpdateBooleanByName("AUTO_INCREMENT",
                                   AnsiSameText(Trim(source.GetStringByName("COLUMN_DEF")), "autoincrement"));
        // The server compares a value of every type it stores, so a row of
        // a table without a key can be found by its values.
        result.UpdateBooleanByName("SEARCHABLE", true);
        // Provisional for computed columns: the second pass turns these three flags round for
        // them.
        result.UpdateBooleanByName("WRITABLE", true);
        result.UpdateBooleanByName("DEFINITELYWRITABLE", true);
        result.UpdateBooleanByName("READONLY", false);
      }));

  // Each computed column finds its own row by owner, table and position:
  // patterns may match several tables, listed in any order.
  std::map<std::tuple<AnsiString, AnsiString, int>, int> rows;
  // Notes the row number of each column under its owner, table and position, for MoveAbsolute
  // below. If row 5 holds column 3 of dba.orders, the key (dba, orders, 3) leads to 5. Should a
  // key occur twice, emplace keeps the first row.
  for (result->BeforeFirst(); result->Next();)
    rows.emplace(std::make_tuple(result->GetStringByName("TABLE_SCHEM"), result->GetStringByName("TABLE_NAME"),
                                 result->GetIntByName("ORDINAL_POSITION")),
                 result->GetRow());
  // The loop reads this select list by number: 1 position, 2 nulls flag, 3 owner, 4 table, so a
  // change to its order must be made there too. The doubled backslash reaches the server as a
  // single one, the escape character of the patterns. An empty pattern becomes '%' and restricts
  // nothing. The catalogue plays no part in this query.
  TZCatalogueQuery computed(
      *GetConnection(),
      Format("select c.column_id,c.nulls,USER_NAME(t.creator),t.table_name from SYS.SYSCOLUMN as c join "
             "SYS.SYSTABLE as t on c.table_id=t.table_id where t.table_name like %s escape '\\' and "
             "USER_NAME(t.creator) like %s escape '\\' and c.column_name like %s escape '\\' and "
             "c.column_type='C' order by USER_NAME(t.creator) asc,t.table_name asc,c.column_id asc",
             {Pattern(tableNamePattern), Pattern(schemaPattern), Pattern(columnNamePattern)}));
  while (computed.Next()) {
    // The fields are put in the order of the map's key: owner, table, position. The match rests on
    // column_id being the same number as the procedure's ORDINAL_POSITION, and on both sources
    // spelling owner and table identically, since the map compares case.
    const auto row = rows.find(std::make_tuple(computed->GetString(3), computed->GetString(4), computed->GetInt(1)));
    // A computed column the procedure did not list has no row to correct and is passed over.
    if (row == rows.end() || !result->MoveAbsolute(row->second)) continue;
    result->UpdateBooleanByName("WRITABLE", false);
    result->UpdateBooleanByName("DEFINITELYWRITABLE", false);
    result->UpdateBooleanByName("READONLY", true);
    // Only "N" overrides the procedure's answer. The number and the text say the same thing to
    // different callers, so they are changed together; with any other flag both stay as copied.
    if (computed->GetString(2) == "N") {
      result->UpdateShortByName("NULLABLE", 0);
      result->UpdateStringByName("IS_NULLABLE", "NO");
    }
    // Posts the changes to the current row, and has to come before the next MoveAbsolute leaves
    // it.
    result->UpdateRow();
  }
  // Both loops have moved the cursor. Without this the caller's first Next would go on from the
  // last corrected row, or from the end, and miss rows.
  result->BeforeFirst();
  return result;
}

// Only the column name is a pattern here; schema and table name one table. Catalogue, schema and
// table come in the usual order, unlike in sp_jdbc_columns.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetColumnPrivileges(const AnsiString& catalog,
                                                                    const AnsiString& schema,
                                                                    const AnsiString& table,
                                                                    const AnsiString& columnNamePattern) {
  return CopyProcedure(Format("exec sp_jdbc_getcolumnprivileges %s, %s, %s, %s",
                              {Quoted(catalog), Quoted(schema), Quoted(table), Quoted(columnNamePattern)}),
                       ColumnPrivilegesColumnDefs,
                       {{"TABLE_SCHEM"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"GRANTOR"}, {"GRANTEE"}, {"PRIVILEGE"},
                        {"IS_GRANTABLE"}},
                       EmptyColumns({"TABLE_CAT"}));
}

// Both schema and table are patterns, so the answer may cover several tables, which TABLE_SCHEM
// and TABLE_NAME tell apart.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetTablePrivileges(const AnsiString& catalog,
                                                                   const AnsiString& schemaPattern,
                                                                   const AnsiString& tableNamePattern) {
  return CopyProcedure(Format("exec sp_jdbc_gettableprivileges %s, %s, %s",
                              {Quoted(catalog), Quoted(schemaPattern), Quoted(tableNamePattern)}),
                       TablePrivilegesColumnDefs,
                       {{"TABLE_SCHEM"}, {"TABLE_NAME"}, {"GRANTOR"}, {"GRANTEE"}, {"PRIVILEGE"}, {"IS_GRANTABLE"}},
                       EmptyColumns({"TABLE_CAT"}));
}

// The layout's rows carry no catalogue, schema or table, so there is nothing to blank and
// ConvertDataType serves as the filler by itself.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetVersionColumns(const AnsiString& catalog, const AnsiString& schema,
                                                                  const AnsiString& table) {
  return CopyProcedure(
      Format("exec sp_jdbc_getversioncolumns %s, %s, %s", {Quoted(catalog), Quoted(schema), Quoted(table)}),
      VersionColumnsColumnDefs,
      {{"SCOPE"}, {"COLUMN_NAME"}, {"TYPE_NAME"}, {"COLUMN_SIZE"}, {"BUFFER_LENGTH"}, {"DECIMAL_DIGITS"},
       {"PSEUDO_COLUMN"}},
      ConvertDataType);
}

// A key of several columns gives one row for each, all with the same PK_NAME; KEY_SEQ holds the
// column's place in the key, and a caller rebuilding the key should go by that.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                                               const AnsiString& table) {
  return CopyProcedure(
      Format("exec sp_jdbc_primarykey %s, %s, %s", {Quoted(catalog), Quoted(schema), Quoted(table)}),
      PrimaryKeysColumnDefs, {{"TABLE_SCHEM"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"KEY_SEQ"}, {"PK_NAME"}},
      EmptyColumns({"TABLE_CAT"}));
}

// The table given is the one that holds the foreign keys; each row names the primary key column it
// refers to.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetImportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                const AnsiString& table) {
  return CopyProcedure(Format("exec sp_jdbc_importkey %s, %s, %s", {Quoted(catalog), Quoted(schema), Quoted(table)}),
                       ImportedKeysColumnDefs, kKeyColumns, EmptyColumns({"PKTABLE_CAT", "FKTABLE_CAT"}));
}

// The opposite direction of UncachedGetImportedKeys: the table given holds the primary key, and
// the rows name the foreign key columns that refer to it.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetExportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                                                const AnsiString& table) {
  return CopyProcedure(Format("exec sp_jdbc_exportkey %s, %s, %s", {Quoted(catalog), Quoted(schema), Quoted(table)}),
                       ExportedKeysColumnDefs, kKeyColumns, EmptyColumns({"PKTABLE_CAT", "FKTABLE_CAT"}));
}

// The primary side fills the first three places and the foreign side the last three. Exchanging
// them asks for references in the other direction, which would usually come back empty and not as
// an error.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetCrossReference(
    const AnsiString& primaryCatalog, const AnsiString& primarySchema, const AnsiString& primaryTable,
    const AnsiString& foreignCatalog, const AnsiString& foreignSchema, const AnsiString& foreignTable) {
  return CopyProcedure(Format("exec sp_jdbc_getcrossreferences %s, %s, %s, %s, %s, %s",
                              {Quoted(primaryCatalog), Quoted(primarySchema), Quoted(primaryTable),
                               Quoted(foreignCatalog), Quoted(foreignSchema), Quoted(foreignTable)}),
                       CrossReferenceColumnDefs, kKeyColumns, EmptyColumns({"PKTABLE_CAT", "FKTABLE_CAT"}));
}

// One row for each type the server offers. DATA_TYPE becomes our column type while TYPE_NAME keeps
// the server's name, so the name is what tells apart server types that read as the same column
// type.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetTypeInfo() {
  return CopyProcedure("exec sp_jdbc_datatype_info", TypeInfoColumnDefs,
                       {{"TYPE_NAME"}, {"PRECISION"}, {"LITERAL_PREFIX"}, {"LITERAL_SUFFIX"}, {"CREATE_PARAMS"},
                        {"NULLABLE"}, {"CASE_SENSITIVE"}, {"SEARCHABLE"}, {"UNSIGNED_ATTRIBUTE"},
                        {"FIXED_PREC_SCALE"}, {"AUTO_INCREMENT"}, {"LOCAL_TYPE_NAME"}, {"MINIMUM_SCALE"},
                        {"MAXIMUM_SCALE"}, {"SQL_DATA_TYPE"}, {"SQL_DATETIME_SUB"}, {"NUM_PREC_RADIX"}},
                       ConvertDataType);
}

// The two flags are sent as texts that already hold their quotes, so they must not pass through
// Quoted as well, which would quote them again. Asking for unique indexes with exact figures ends
// the call in '1', '0'.
Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema,
                                                             const AnsiString& table, bool unique, bool approximate) {
  return CopyProcedure(Format("exec sp_jdbc_getindexinfo %s, %s, %s, %s, %s",
                              {Quoted(catalog), Quoted(schema), Quoted(table), AnsiString(unique ? "'1'" : "'0'"),
                               AnsiString(approximate ? "'1'" : "'0'")}),
                       IndexInfoColumnDefs,
                       {{"TABLE_SCHEM"}, {"TABLE_NAME"}, {"NON_UNIQUE"}, {"INDEX_QUALIFIER"}, {"INDEX_NAME"},
                        {"TYPE"}, {"ORDINAL_POSITION"}, {"COLUMN_NAME"}, {"ASC_OR_DESC"}, {"CARDINALITY"},
                        {"PAGES"}, {"FILTER_CONDITION"}},
                       EmptyColumns({"TABLE_CAT"}));
}

Ref<IZResultSet> TZASADatabaseMetadata::UncachedGetUDTs(const AnsiString& catalog, const AnsiString& schemaPattern,
                                                        const AnsiString& typeNamePattern,
                                                        const TZIntegerDynArray& types) {
  // CatalogueTypeList takes texts, as it does for the table types, so the type numbers are written
  // out first.
  TZStringDynArray typeTexts;
  for (int type : types) typeTexts.push_back(IntToStr(type));
  // Schema and type name fall back to '%' here where the other procedures are given Quoted values.
  // TYPE_CAT is copied from the answer and not blanked. The entry with two names joins a column
  // that the procedure and the layout call differently; the others have one name on both sides.
  return CopyProcedure(Format("exec sp_jdbc_getudts %s, %s, %s, %s",
                              {Quoted(catalog), Pattern(schemaPattern), Pattern(typeNamePattern),
                               CatalogueTypeList(typeTexts)}),
                       UDTsColumnDefs,
                       {{"TYPE_CAT"}, {"TYPE_SCHEM"}, {"TYPE_NAME"}, {"CLASS_NAME", "JAVA_CLASS"}, {"REMARKS"}}, ConvertDataType);
}
