// PostgreSQL metadata: capabilities, the version test and quoting every
// builder uses, and the simpler catalogue lists (procedures and their
// columns, schemas, catalogues, table types, types, version columns and
// sequences).

#include "sql/drivers/postgresql/postgresql_metadata.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/postgresql/postgresql_connection.h"
#include "sql/drivers/postgresql/postgresql_types.h"

namespace {

// Procedure column kinds and the "nullable unknown" answer.
constexpr int kProcedureColumnIn = 1;
// Given to the "returnValue" row of a function whose return type is not composite.
constexpr int kProcedureColumnReturn = 4;
// Given to the rows UncachedGetProcedureColumns makes from the attributes of a composite return
// type; one function never has these together with a "returnValue" row.
constexpr int kProcedureColumnResult = 5;
constexpr int kNullableUnknown = 2;
// The kPseudo answer for ctid, which exists in a table without having been declared there.
constexpr int kPseudoColumn = 2;

namespace procedureColumns {
// Positions in the layout of ProcedureColumnsColumnDefs. They have to follow the order of that
// list, because the Update calls address a column by its number alone.
constexpr int kSchem = 2, kName = 3, kColumnName = 4, kColumnType = 5, kDataType = 6, kTypeName = 7, kNullable = 12;
}
namespace typeInfo {
constexpr int kTypeName = 1, kDataType = 2, kPrecision = 3, kNullable = 7, kCaseSensitive = 8, kSearchable = 9,
              kFixedPrecScale = 11, kAutoIncrement = 12, kRadix = 18;
}
namespace versionColumns {
constexpr int kColumnName = 2, kDataType = 3, kTypeName = 4, kPseudo = 8;
}
namespace sequences {
constexpr int kSchem = 2, kName = 3;
}

}  // namespace

TZPostgreSQLDatabaseMetadata::TZPostgreSQLDatabaseMetadata(IZConnection* connection, const AnsiString& url,
                                                           TStrings* info)
    : TZAbstractDatabaseMetadata(connection, url, info) {}

// The base class only knows a general connection, so the PostgreSQL interface is looked up on each
// call. A connection of another kind throws here, which lets the callers use the reference without
// a test.
IZPostgreSQLConnection& TZPostgreSQLDatabaseMetadata::PgConnection() {
  auto* connection = dynamic_cast<IZPostgreSQLConnection*>(GetConnection().get());
  if (!connection) throw EZSQLException(SZUnsupportedOperation);
  return *connection;
}

// The minor number counts only when the major numbers are equal. For (7, 3) a server 8.1 passes
// because 8 > 7, and a server 7.2 fails because 2 is less than 3.
bool TZPostgreSQLDatabaseMetadata::HasMinimumServerVersion(int major, int minor) {
  IZPostgreSQLConnection& connection = PgConnection();
  const int serverMajor = connection.GetServerMajorVersion();
  return serverMajor > major || (serverMajor == major && connection.GetServerMinorVersion() >= minor);
}

// Works byte by byte and leaves "%" and "_" alone, so a pattern keeps its wildcards. The value
// a\_b is written E'a\\_b'; the server reads that back as a\_b, and LIKE then takes the underscore
// literally. The E prefix is what keeps the backslashes working as escapes when
// standard_conforming_strings is on.
AnsiString TZPostgreSQLDatabaseMetadata::QuoteMetadataString(const AnsiString& value) {
  AnsiString text = HasMinimumServerVersion(8, 1) ? "E'" : "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') text += '\\';
    text += c;
  }
  return text + '\'';
}

AnsiString TZPostgreSQLDatabaseMetadata::GetTypeNameOfOid(Oid oid) { return PgConnection().GetTypeNameByOid(oid); }
// Goes from oid to type name to SQL type, so an oid and its name end up in the same mapping as
// GetSQLTypeOfName.
TZSQLType TZPostgreSQLDatabaseMetadata::GetSQLTypeOfOid(Oid oid) {
  return SQLTypeFromTypeName(&PgConnection(), GetTypeNameOfOid(oid));
}
TZSQLType TZPostgreSQLDatabaseMetadata::GetSQLTypeOfName(const AnsiString& name) {
  return SQLTypeFromTypeName(&PgConnection(), name);
}

// --- capabilities

bool TZPostgreSQLDatabaseMetadata::SupportsOrderByUnrelated() { return HasMinimumServerVersion(6, 4); }
bool TZPostgreSQLDatabaseMetadata::SupportsGroupByUnrelated() { return HasMinimumServerVersion(6, 4); }
bool TZPostgreSQLDatabaseMetadata::SupportsGroupByBeyondSelect() { return HasMinimumServerVersion(6, 4); }
bool TZPostgreSQLDatabaseMetadata::SupportsSelectForUpdate() { return HasMinimumServerVersion(6, 5); }
bool TZPostgreSQLDatabaseMetadata::SupportsCorrelatedSubqueries() { return HasMinimumServerVersion(7, 1); }
bool TZPostgreSQLDatabaseMetadata::SupportsUnionAll() { return HasMinimumServerVersion(7, 1); }
// This and the four answers below it hang on 7.3, the version from which the catalogue builders
// also read pg_namespace.
bool TZPostgreSQLDatabaseMetadata::SupportsSchemasInDataManipulation() { return HasMinimumServerVersion(7, 3); }
bool TZPostgreSQLDatabaseMetadata::SupportsSchemasInProcedureCalls() { return HasMinimumServerVersion(7, 3); }
bool TZPostgreSQLDatabaseMetadata::SupportsSchemasInTableDefinitions() { return HasMinimumServerVersion(7, 3); }
bool TZPostgreSQLDatabaseMetadata::SupportsSchemasInIndexDefinitions() { return HasMinimumServerVersion(7, 3); }
bool TZPostgreSQLDatabaseMetadata::SupportsSchemasInPrivilegeDefinitions() { return HasMinimumServerVersion(7, 3); }
// 1073741824 is 2^30 bytes, or 1 GB; 8192 bytes is 8 kB.
int TZPostgreSQLDatabaseMetadata::GetMaxRowSize() { return HasMinimumServerVersion(7, 1) ? 1073741824 : 8192; }
// 16348 is what old servers were always reported with.
int TZPostgreSQLDatabaseMetadata::GetMaxStatementLength() { return HasMinimumServerVersion(7, 0) ? 0 : 16348; }

// Exactly two levels are reported as supported; for any other level the answer is false.
bool TZPostgreSQLDatabaseMetadata::SupportsTransactionIsolationLevel(TZTransactIsolationLevel level) {
  return level == tiReadCommitted || level == tiSerializable;
}

// The value is found by column name, so column has to be the name the server gives the result
// column. An expression without an alias would not be found this way.
int TZPostgreSQLDatabaseMetadata::QueryInteger(const AnsiString& sql, const char* column) {
  TZCatalogueQuery query(*GetConnection(), sql);
  if (!query.Next()) throw Exception(SZUnknownError);
  return query->GetInt(query.Column({column}));
}

// Reads typlen, the fixed byte length of the server's own identifier type, so a server built with
// another name length is answered correctly. Nothing is kept here: each name-length limit in the
// header that calls this method runs the query again.
int TZPostgreSQLDatabaseMetadata::GetNameTypeLength() {
  if (HasMinimumServerVersion(7, 3))
    return QueryInteger(" SELECT t.typlen FROM pg_catalog.pg_type t, pg_catalog.pg_namespace n WHERE "
                        "t.typnamespace=n.oid AND t.typname='name' AND n.nspname='pg_catalog' ",
                        "typlen");
  // Servers before 7.3 have no pg_catalog schema, so the table name stands unqualified.
  return QueryInteger(" SELECT typlen FROM pg_type WHERE typname='name' ", "typlen");
}

// Divides the length of oidvector by the length of its element type, which the join on typelem
// finds. A vector of 128 bytes with elements of 4 bytes gives 128 / 4 = 32 columns.
int TZPostgreSQLDatabaseMetadata::GetMaxColumnsInIndex() {
  // Both forms end so that the shared condition on typelem can follow directly: the newer one in
  // "AND ", the older one in "WHERE ".
  const AnsiString from = HasMinimumServerVersion(7, 3)
                              ? " pg_catalog.pg_namespace n, pg_catalog.pg_type t1, pg_catalog.pg_type t2 WHERE "
                                "t1.typnamespace=n.oid AND n.nspname='pg_catalog' AND "
                              : " pg_type t1, pg_type t2 WHERE ";
  TZCatalogueQuery query(*GetConnection(), " SELECT t1.typlen/t2.typlen FROM " + from +
                                               " t1.typelem=t2.oid AND t1.typname='oidvector' ");
  if (!query.Next()) throw Exception(SZUnknownError);
  // Read by position because the quotient has no alias.
  return query->GetInt(1);
}

// One comma-separated list without blanks. The compiler joins the pieces, so every piece but the
// last has to end in a comma; without it two words at a line break would run together.
AnsiString TZPostgreSQLDatabaseMetadata::GetSQLKeywords() {
  return "abort,absolute,access,action,add,admin,after,aggregate,all,also,alter,always,analyse,analyze,and,any,"
         "array,asc,assertion,assignment,asymmetric,at,authorization,backward,before,begin,between,bigint,binary,"
         "bit,boolean,both,cache,called,cascade,cascaded,case,cast,catalog,chain,character,characteristics,check,"
         "checkpoint,class,close,cluster,coalesce,collate,column,comment,commit,committed,concurrently,"
         "configuration,connect,connection,constraint,constraints,content,continue,conversion,convert,copy,cost,"
         "createdb,createrole,createuser,cross,csv,current,current_catalog,current_date,current_role,"
         "current_schema,current_time,current_timestamp,current_user,cursor,cycle,data,database,day,deallocate,"
         "dec,decimal,declare,default,defaults,deferrable,deferred,definer,delimiter,delimiters,desc,dictionary,"
         "disable,discard,distinct,do,document,domain,double,each,else,enable,encoding,encrypted,end,end-exec,"
         "enum,escape,except,excluding,exclusive,exec,execute,exists,explain,external,extract,false,family,fetch,"
         "first,float,following,for,force,foreign,forward,freeze,full,function,global,grant,granted,greatest,"
         "handler,header,hold,hour,identity,if,ilike,immediate,immutable,implicit,in,including,increment,indexes,"
         "inherit,inherits,initially,inner,inout,input,insensitive,instead,int,intersect,interval,invoker,isnull,"
         "isolation,join,lancompiler,language,large,last,lc_collate,lc_ctype,leading,least,left,level,like,limit,"
         "listen,load,local,localtime,localtimestamp,location,lock,login,mapping,match,maxvalue,minute,minvalue,"
         "mode,month,move,name,names,national,natural,nchar,new,next,no,nocreatedb,nocreaterole,nocreateuser,"
         "noinherit,nologin,none,nosuperuser,not,nothing,notify,notnull,nowait,nullif,nulls,numeric,object,of,off,"
         "offset,oids,old,only,operator,option,options,or,out,outer,over,overlaps,overlay,owned,owner,parser,"
         "partial,partition,password,placing,plans,position,preceding,precision,prepare,prepared,preserve,prior,"
         "privileges,procedural,procedure,quote,range,read,real,reassign,recheck,recursive,references,reindex,"
         "relative,release,rename,repeatable,replace,replica,reset,restart,restrict,return,returning,returns,"
         "revoke,right,role,rollback,row,rows,rule,savepoint,schema,scroll,search,second,security,sequence,"
         "serializable,server,session,session_user,setof,share,show,similar,simple,smallint,some,stable,"
         "standalone,start,statement,statistics,stdin,stdout,storage,strict,strip,substring,superuser,symmetric,"
         "sysid,system,tablespace,temp,template,temporary,text,then,time,timestamp,to,trailing,transaction,treat,"
         "trigger,trim,true,truncate,trusted,type,unbounded,uncommitted,unencrypted,union,unique,unknown,unlisten,"
         "until,user,using,vacuum,valid,validator,value,variadic,varying,verbose,version,view,volatile,when,"
         "whitespace,window,with,without,work,wrapper,write,xml,xmlattributes,xmlconcat,xmlelement,xmlforest,"
         "xmlparse,xmlpi,xmlroot,xmlserialize,year,yes,zone";
}

// --- simple lists

Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetProcedures(const AnsiString&,
                                                                     const AnsiString& schemaPattern,
                                                                     const AnsiString& procedureNamePattern) {
  // The catalogue argument is ignored here and in the other lists of procedures and sequences,
  // since a session sees the functions and sequences of its own database only.
  const AnsiString name = QuoteMetadataString(PatternOrAll(procedureNamePattern));
  AnsiString sql;
  if (HasMinimumServerVersion(7, 3)) {
    // The description is reached through left joins, so a function without a comment still gives a
    // row, with REMARKS null.
    sql = "SELECT NULL AS PROCEDURE_CAT, n.nspname AS PROCEDURE_SCHEM, p.proname AS PROCEDURE_NAME, NULL AS "
          "RESERVED1, NULL AS RESERVED2, NULL AS RESERVED3, d.description AS REMARKS, 2 AS PROCEDURE_TYPE  FROM "
          "pg_catalog.pg_namespace n, pg_catalog.pg_proc p   LEFT JOIN pg_catalog.pg_description d ON "
          "(p.oid=d.objoid)  LEFT JOIN pg_catalog.pg_class c ON (d.classoid=c.oid AND c.relname='pg_proc') LEFT "
          "JOIN pg_catalog.pg_namespace pn ON (c.relnamespace=pn.oid AND pn.nspname='pg_catalog')  WHERE "
          "p.pronamespace=n.oid";
    // Without a schema pattern the condition is left out, and functions of every schema are
    // listed.
    if (!schemaPattern.empty()) sql += " AND n.nspname LIKE " + QuoteMetadataString(schemaPattern);
    sql += " AND p.proname LIKE " + name + " ORDER BY PROCEDURE_SCHEM, PROCEDURE_NAME";
  } else {
    // Gives the same columns under the same aliases as the newer form, with nulls for what old
    // servers lack, so that both fit the one layout handed to CopyQuery.
    sql = "SELECT NULL AS PROCEDURE_CAT, NULL AS PROCEDURE_SCHEM, p.proname AS PROCEDURE_NAME, NULL AS RESERVED1, "
          "NULL AS RESERVED2, NULL AS RESERVED3, NULL AS REMARKS, 2 AS PROCEDURE_TYPE FROM pg_proc p WHERE "
          "p.proname LIKE " + name + " ORDER BY PROCEDURE_NAME";
  }
  return CopyQuery(sql, ProceduresColumnDefs);
}

// Reads one row per function and spreads it over several result rows: first "returnValue" unless
// the return type is composite, then one row per argument, then the columns of a composite return
// type. The column name pattern does not narrow the rows.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetProcedureColumns(const AnsiString&,
                                                                           const AnsiString& schemaPattern,
                                                                           const AnsiString& procedureNamePattern,
                                                                           const AnsiString&) {
  const AnsiString name = QuoteMetadataString(PatternOrAll(procedureNamePattern));
  AnsiString sql;
  if (HasMinimumServerVersion(7, 3)) {
    sql = "SELECT n.nspname,p.proname,p.prorettype,p.proargtypes,t.typtype,t.typrelid FROM pg_catalog.pg_proc p, "
          "pg_catalog.pg_namespace n, pg_catalog.pg_type t WHERE p.pronamespace=n.oid AND p.prorettype=t.oid";
    if (!schemaPattern.empty()) sql += " AND n.nspname LIKE " + QuoteMetadataString(schemaPattern);
    sql += " AND p.proname LIKE " + name + " ORDER BY n.nspname, p.proname";
  } else {
    // The null nspname keeps the column present, because the loop below reads the fields by name
    // for both forms.
    sql = "SELECT NULL AS nspname,p.proname,p.prorettype,p.proargtypes,t.typtype,t.typrelid FROM pg_proc p, "
          "pg_type t WHERE p.prorettype=t.oid AND p.proname LIKE " + name + " ORDER BY p.proname";
  }

  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(ProcedureColumnsColumnDefs);
  // Makes one complete row: the insert row is opened, filled and stored in this order on every
  // call. Columns of the layout not named here are left unset.
  auto addRow = [&](const AnsiString& schema, const AnsiString& procedure, const AnsiString& column, int kind,
                    Oid type) {
    using namespace procedureColumns;
    result->MoveToInsertRow();
    result->UpdateString(kSchem, schema);
    result->UpdateString(kName, procedure);
    result->UpdateString(kColumnName, column);
    result->UpdateInt(kColumnType, kind);
    result->UpdateInt(kDataType, GetSQLTypeOfOid(type));
    result->UpdateString(kTypeName, GetTypeNameOfOid(type));
    result->UpdateInt(kNullable, kNullableUnknown);
    result->InsertRow();
  };
  // An oid is an unsigned 32-bit number, so it is parsed as 64-bit: 3000000000 would not fit a
  // signed int. Text that is no number gives 0, which is no valid oid.
  auto oidOf = [](const AnsiString& text) { return static_cast<Oid>(StrToInt64Def(text, 0)); };

  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    const AnsiString schema = query->GetStringByName("nspname");
    const AnsiString procedure = query->GetStringByName("proname");
    const Oid returnType = oidOf(query->GetStringByName("prorettype"));
    // typtype "c" marks a composite type, whose typrelid points to the relation that holds its
    // columns.
    const bool composite = query->GetStringByName("typtype") == "c";
    if (!composite) addRow(schema, procedure, "returnValue", kProcedureColumnReturn, returnType);

    TStringList arguments;
    // proargtypes arrives as oids separated by blanks. "23 25" gives the arguments $0 with oid 23
    // and $1 with oid 25, so the numbering starts at 0.
    PutSplitString(&arguments, query->GetStringByName("proargtypes"), "\n\r\t ");
    for (int i = 0; i < arguments.Count(); ++i)
      addRow(schema, procedure, "$" + IntToStr(i), kProcedureColumnIn, oidOf(arguments[i]));

    if (!composite) continue;
    // typrelid goes through oidOf and back to text, so only digits can reach the statement and no
    // quoting is needed.
    const AnsiString columnsSql =
        Format("SELECT a.attname,a.atttypid FROM pg_catalog.pg_attribute a WHERE a.attrelid=%s ORDER BY a.attnum",
               {IntToStr(static_cast<std::int64_t>(oidOf(query->GetStringByName("typrelid"))))});
    // Runs once for each function with a composite return type, while the outer query is still
    // being read.
    TZCatalogueQuery columns(*GetConnection(), columnsSql);
    while (columns.Next())
      addRow(schema, procedure, columns->GetStringByName("attname"), kProcedureColumnResult,
             oidOf(columns->GetStringByName("atttypid")));
  }
  return result;
}

// Leaves out pg_toast and the temporary schemas such as pg_temp_3; pg_catalog and
// information_schema stay in. "!" makes the underscores literal, since a bare "_" in LIKE matches
// any character.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetSchemas() {
  if (HasMinimumServerVersion(7, 3))
    return CopyQuery("SELECT nspname AS TABLE_SCHEM FROM pg_catalog.pg_namespace WHERE nspname <> 'pg_toast' AND "
                     "nspname NOT LIKE 'pg!_temp!_%' ESCAPE '!' ORDER BY TABLE_SCHEM",
                     SchemasColumnDefs);
  // Without schemas the list is a single row with an empty name. The cast gives the literal a
  // definite type.
  return CopyQuery("SELECT ''::text AS TABLE_SCHEM ORDER BY TABLE_SCHEM", SchemasColumnDefs);
}

// The databases are the catalogues. No condition is set, so template databases are listed too.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetCatalogs() {
  if (HasMinimumServerVersion(7, 3))
    return CopyQuery("SELECT datname AS TABLE_CAT FROM pg_catalog.pg_database ORDER BY TABLE_CAT", CatalogsColumnDefs);
  return CopyQuery("SELECT datname AS TABLE_CAT FROM pg_database ORDER BY TABLE_CAT", CatalogsColumnDefs);
}

// These names are also the keys of kTableTypeConditions, where UncachedGetTables compares them
// letter for letter. A name added here without an entry there would select nothing.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetTableTypes() {
  return ConstructTableTypes({"TABLE", "VIEW", "INDEX", "SEQUENCE", "SYSTEM TABLE", "SYSTEM TOAST TABLE",
                              "SYSTEM TOAST INDEX", "SYSTEM VIEW", "SYSTEM INDEX", "TEMPORARY TABLE",
                              "TEMPORARY INDEX"});
}

// Gives one row per entry of pg_type in the order the server sends them. A type name used in two
// schemas therefore appears twice.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetTypeInfo() {
  const char* sql =
      HasMinimumServerVersion(7, 3) ? " SELECT typname FROM pg_catalog.pg_type " : " SELECT typname FROM pg_type ";
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(TypeInfoColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    using namespace typeInfo;
    const AnsiString name = query->GetString(1);
    result->MoveToInsertRow();
    result->UpdateString(kTypeName, name);
    result->UpdateInt(kDataType, GetSQLTypeOfName(name));
    // From here to the radix the values are the same for every type; only the name and the SQL
    // type depend on the row.
    result->UpdateInt(kPrecision, 9);
    result->UpdateInt(kNullable, 0);
    result->UpdateBoolean(kCaseSensitive, false);
    result->UpdateInt(kSearchable, 0);
    result->UpdateBoolean(kFixedPrecScale, false);
    result->UpdateBoolean(kAutoIncrement, false);
    result->UpdateInt(kRadix, 10);
    result->InsertRow();
  }
  return result;
}

// Every table has the row address ctid, which changes with each update.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetVersionColumns(const AnsiString&, const AnsiString&,
                                                                         const AnsiString&) {
  using namespace versionColumns;
  // The answer is the same single row for any table, so the arguments are not used and no
  // catalogue query is written here.
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(VersionColumnsColumnDefs);
  result->MoveToInsertRow();
  result->UpdateString(kColumnName, "ctid");
  result->UpdateInt(kDataType, GetSQLTypeOfName("tid"));
  result->UpdateString(kTypeName, "tid");
  result->UpdateInt(kPseudo, kPseudoColumn);
  result->InsertRow();
  return result;
}

// Names are compared whole, so they go in as quoted values like any other.
Ref<IZResultSet> TZPostgreSQLDatabaseMetadata::UncachedGetSequences(const AnsiString&,
                                                                    const AnsiString& schemaPattern,
                                                                    const AnsiString& sequenceNamePattern) {
  // The columns stand without a table prefix, which works because nspname and relname each occur
  // in only one of the two tables. relkind 'S' picks the sequences.
  AnsiString sql = " SELECT nspname, relname FROM pg_catalog.pg_namespace n, pg_catalog.pg_class ct WHERE relkind "
                   "= 'S' AND n.oid = ct.relnamespace";
  // An empty name or schema adds no condition, so with both empty all sequences of the database
  // are returned.
  if (!sequenceNamePattern.empty()) sql += " AND relname = " + QuoteMetadataString(sequenceNamePattern);
  if (!schemaPattern.empty()) sql += " AND nspname = " + QuoteMetadataString(schemaPattern);
  // The rows are built by hand because the query's two columns do not line up with the layout: its
  // column 1, the schema, goes to position 2, and its column 2 to position 3.
  Ref<IZVirtualResultSet> result = ConstructVirtualResultSet(SequencesColumnDefs);
  TZCatalogueQuery query(*GetConnection(), sql);
  while (query.Next()) {
    result->MoveToInsertRow();
    result->UpdateString(sequences::kSchem, query->GetString(1));
    result->UpdateString(sequences::kName, query->GetString(2));
    result->InsertRow();
  }
  return result;
}
