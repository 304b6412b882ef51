// The database metadata of DB-Library connections. Fixed facts about the
// servers are constant answers; catalogue questions run the servers'
// catalogue procedures (MS SQL Server's sp_tables, sp_columns ... and
// Sybase ASE's sp_jdbc_ ones, whose answers already carry the standard
// names) or short queries on the system tables, and copy the rows into the
// fixed catalogue layouts. Both flavours answer the capability questions
// alike but for their names; the Sybase metadata replaces the builders.
#pragma once

#include <functional>
#include <vector>

#include "sql/core/dbc/abstract_database_metadata.h"
#include "sql/core/dbc/virtual_result_set.h"

// The escape character of catalogue patterns (GetSearchStringEscape).
inline constexpr char kDBLibPatternEscape[] = "/";

// The servers' catalogue procedures compare names with LIKE, which knows no
// escape character: a wildcard escaped with GetSearchStringEscape goes in
// brackets instead ("a/_b" as "a[_]b"), and so does a bracket.
AnsiString DBLibServerPattern(const AnsiString& escapedPattern);
// The name an escaped pattern stands for ("a/_b" is the table a_b), for the
// system tables, which compare names exactly.
AnsiString DBLibUnescapedName(const AnsiString& escapedPattern);

// The constants here also serve TZSybaseDatabaseMetadata, so changing an answer changes it for
// both servers unless that class overrides the method. The public answers never touch the
// connection. The Uncached builders are protected, so outside callers reach them only through the
// base class, and each returns a result set in a fixed column layout whatever names the server
// gave its columns.
class TZMsSqlDatabaseMetadata : public TZAbstractDatabaseMetadata {
public:
  // connection is not counted: the metadata lives inside it.
  TZMsSqlDatabaseMetadata(IZConnection* connection, const AnsiString& url, TStrings* info);

  AnsiString GetDatabaseProductName() override { return "MS SQL"; }
  // A fixed text, not read from the server: every connection of this class answers the same, so
  // the value cannot be used to tell one server release from another.
  AnsiString GetDatabaseProductVersion() override { return "7+"; }
  AnsiString GetDriverName() override { return "Database Connectivity Driver for Microsoft SQL Server"; }
  int GetDriverMajorVersion() override { return 1; }
  int GetDriverMinorVersion() override { return 0; }
  // The server takes double quotes as identifier quotes only while its QUOTED_IDENTIFIER option is
  // on; with the option off, the same text is a string literal.
  AnsiString GetIdentifierQuoteString() override { return "\""; }
  AnsiString GetSQLKeywords() override { return AnsiString(); }
  // This and the next three lists come from constants shared by both flavours, as the Sybase class
  // overrides none of them.
  AnsiString GetNumericFunctions() override;
  AnsiString GetStringFunctions() override;
  AnsiString GetSystemFunctions() override;
  AnsiString GetTimeDateFunctions() override;
  // Callers put this before a wildcard they mean literally, and DBLibServerPattern and
  // DBLibUnescapedName take it out again. The three must agree on the character, so change the
  // constant rather than this answer. The parser compares against its first character only, so it
  // has to stay one character long.
  AnsiString GetSearchStringEscape() override { return kDBLibPatternEscape; }
  // Characters allowed in an unquoted name besides letters, digits and the underscore. In first
  // place they carry a meaning of their own: @ starts a variable and # a temporary table.
  AnsiString GetExtraNameCharacters() override { return "@$#"; }
  // The three terms follow the servers' three-part names, database.owner.object. They match the
  // catalogue answers, where the server's OWNER columns land in the SCHEM columns and its
  // QUALIFIER columns in the CAT ones.
  AnsiString GetSchemaTerm() override { return "owner"; }
  AnsiString GetProcedureTerm() override { return "procedure"; }
  AnsiString GetCatalogTerm() override { return "database"; }
  AnsiString GetCatalogSeparator() override { return "."; }
  // The level a session has before anyone sets another, so it describes the server's default and
  // not the connection's current state.
  TZTransactIsolationLevel GetDefaultTransactionIsolation() override { return tiReadCommitted; }

  // Limits are constants for both flavours and are not checked against the server. Where a limit
  // is 0, it means no limit or none known, so a caller must not take it as "nothing allowed".
  int GetMaxBinaryLiteralLength() override { return 16000; }
  int GetMaxCharLiteralLength() override { return 8000; }
  int GetMaxColumnNameLength() override { return 128; }
  int GetMaxColumnsInGroupBy() override { return 0; }
  // The column count goes with GetMaxIndexLength: an index key has to keep within both 16 columns
  // and 900 bytes, so a key of two 500-byte columns passes the first limit but not the second.
  int GetMaxColumnsInIndex() override { return 16; }
  int GetMaxColumnsInOrderBy() override { return 0; }
  int GetMaxColumnsInSelect() override { return 4096; }
  int GetMaxColumnsInTable() override { return 1024; }
  int GetMaxConnections() override { return 0; }
  int GetMaxCursorNameLength() override { return 128; }
  int GetMaxIndexLength() override { return 900; }
  int GetMaxSchemaNameLength() override { return 128; }
  int GetMaxProcedureNameLength() override { return 128; }
  int GetMaxCatalogNameLength() override { return 128; }
  // Counted in bytes and without text and image data, which is why DoesMaxRowSizeIncludeBlobs
  // answers false. The two answers have to change together.
  int GetMaxRowSize() override { return 8060; }
  int GetMaxStatementLength() override { return 0; }
  int GetMaxStatements() override { return 0; }
  int GetMaxTableNameLength() override { return 128; }
  int GetMaxTablesInSelect() override { return 256; }
  int GetMaxUserNameLength() override { return 128; }

  bool StoresUpperCaseIdentifiers() override { return true; }
  bool StoresLowerCaseIdentifiers() override { return true; }
  bool StoresMixedCaseIdentifiers() override { return true; }
  bool SupportsMixedCaseQuotedIdentifiers() override { return true; }
  bool StoresUpperCaseQuotedIdentifiers() override { return true; }
  bool StoresLowerCaseQuotedIdentifiers() override { return true; }
  bool StoresMixedCaseQuotedIdentifiers() override { return true; }
  bool SupportsExpressionsInOrderBy() override { return true; }
  bool SupportsOrderByUnrelated() override { return true; }
  bool SupportsGroupBy() override { return true; }
  bool SupportsGroupByUnrelated() override { return true; }
  bool SupportsGroupByBeyondSelect() override { return true; }
  bool SupportsSchemasInDataManipulation() override { return true; }
  bool SupportsSchemasInProcedureCalls() override { return true; }
  bool SupportsSchemasInTableDefinitions() override { return true; }
  bool SupportsSchemasInIndexDefinitions() override { return true; }
  bool SupportsSchemasInPrivilegeDefinitions() override { return true; }
  bool SupportsCatalogsInDataManipulation() override { return true; }
  bool SupportsCatalogsInProcedureCalls() override { return true; }
  bool SupportsCatalogsInTableDefinitions() override { return true; }
  bool SupportsCatalogsInIndexDefinitions() override { return true; }
  bool SupportsCatalogsInPrivilegeDefinitions() override { return true; }
  bool SupportsPositionedDelete() override { return true; }
  bool SupportsPositionedUpdate() override { return true; }
  bool SupportsSelectForUpdate() override { return true; }
  bool SupportsStoredProcedures() override { return true; }
  bool SupportsSubqueriesInComparisons() override { return true; }
  bool SupportsSubqueriesInExists() override { return true; }
  bool SupportsSubqueriesInIns() override { return true; }
  bool SupportsSubqueriesInQuantifieds() override { return true; }
  bool SupportsCorrelatedSubqueries() override { return true; }
  bool SupportsUnion() override { return true; }
  bool SupportsUnionAll() override { return true; }
  bool SupportsOpenCursorsAcrossCommit() override { return true; }
  bool SupportsOpenCursorsAcrossRollback() override { return true; }
  bool SupportsTransactions() override { return true; }
  // The level is not looked at: each one gets the same answer, so this call cannot be used to find
  // out which levels a given server has.
  bool SupportsTransactionIsolationLevel(TZTransactIsolationLevel) override { return true; }
  // Belongs with the three answers on data definition further down: DDL may run inside a
  // transaction next to DML, neither commits it nor is ignored in it, and so transactions are not
  // for DML only. Changing one of the four without the others would make them contradict each
  // other.
  bool SupportsDataDefinitionAndDataManipulationTransactions() override { return true; }
  // Neither this nor the concurrency question looks at its arguments, so every type and every
  // combination is reported as supported.
  bool SupportsResultSetType(TZResultSetType) override { return true; }
  bool SupportsResultSetConcurrency(TZResultSetType, TZResultSetConcurrency) override { return true; }
  bool UsesLocalFilePerTable() override { return false; }
  bool SupportsMixedCaseIdentifiers() override { return false; }
  bool SupportsIntegrityEnhancementFacility() override { return false; }
  bool SupportsOpenStatementsAcrossCommit() override { return false; }
  bool SupportsOpenStatementsAcrossRollback() override { return false; }
  bool DoesMaxRowSizeIncludeBlobs() override { return false; }
  bool SupportsDataManipulationTransactionsOnly() override { return false; }
  bool DataDefinitionCausesTransactionCommit() override { return false; }
  bool DataDefinitionIgnoredInTransactions() override { return false; }

protected:
  // The builders take catalog, schema and name in that order, while the servers' procedures want
  // the name first, then the owner, then the database. Each builder turns the order round when it
  // writes its statement.
  Ref<IZResultSet> UncachedGetProcedures(const AnsiString& catalog, const AnsiString& schemaPattern,
                                         const AnsiString& procedureNamePattern) override;
  Ref<IZResultSet> UncachedGetProcedureColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                               const AnsiString& procedureNamePattern,
                                               const AnsiString& columnNamePattern) override;
  // types narrows the listing to table kinds, spelt as UncachedGetTableTypes lists them, for
  // example "TABLE" or "VIEW".
  Ref<IZResultSet> UncachedGetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                     const AnsiString& tableNamePattern, const TZStringDynArray& types) override;
  Ref<IZResultSet> UncachedGetSchemas() override;
  Ref<IZResultSet> UncachedGetCatalogs() override;
  // The one builder the Sybase class does not replace: both flavours answer with the same fixed
  // list and run no statement.
  Ref<IZResultSet> UncachedGetTableTypes() override;
  // Works in two steps: the listing procedure gives the rows, then ApplySysColumns adds what only
  // the system table knows. The second step needs one exact table name, so a name pattern with
  // live wildcards gets the listing alone.
  Ref<IZResultSet> UncachedGetColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                      const AnsiString& tableNamePattern, const AnsiString& columnNamePattern) override;
  Ref<IZResultSet> UncachedGetColumnPrivileges(const AnsiString& catalog, const AnsiString& schema,
                                               const AnsiString& table, const AnsiString& columnNamePattern) override;
  Ref<IZResultSet> UncachedGetTablePrivileges(const AnsiString& catalog, const AnsiString& schemaPattern,
                                              const AnsiString& tableNamePattern) override;
  // Lists the columns the server itself changes whenever a row is updated, which a caller can
  // compare to see whether a row has changed since it was read.
  Ref<IZResultSet> UncachedGetVersionColumns(const AnsiString& catalog, const AnsiString& schema,
                                             const AnsiString& table) override;
  Ref<IZResultSet> UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                          const AnsiString& table) override;
  // Imported keys are those the given table holds on other tables; exported keys are those other
  // tables hold on it. Both are special cases of the cross reference, with one side left unnamed.
  Ref<IZResultSet> UncachedGetImportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                           const AnsiString& table) override;
  Ref<IZResultSet> UncachedGetExportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                           const AnsiString& table) override;
  // Imported and exported keys of this class go through this virtual method, so a subclass that
  // overrides it alone changes all three answers.
  Ref<IZResultSet> UncachedGetCrossReference(const AnsiString& primaryCatalog, const AnsiString& primarySchema,
                                             const AnsiString& primaryTable, const AnsiString& foreignCatalog,
                                             const AnsiString& foreignSchema, const AnsiString& foreignTable) override;
  Ref<IZResultSet> UncachedGetTypeInfo() override;
  // unique limits the answer to unique indexes. approximate accepts row and page counts that may
  // be out of date, in exchange for a cheaper call.
  Ref<IZResultSet> UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema, const AnsiString& table,
                                        bool unique, bool approximate) override;
  Ref<IZResultSet> UncachedGetUDTs(const AnsiString& catalog, const AnsiString& schemaPattern,
                                   const AnsiString& typeNamePattern, const TZIntegerDynArray& types) override;

  // Completes a column listing of table from the system table syscolumns
  // (query sql): identities, computed and read-only columns. Rows are
  // paired by table and column name; a listing row without a partner
  // keeps what it had.
  void ApplySysColumns(IZVirtualResultSet& result, const AnsiString& table, const AnsiString& sql,
                       bool computedColumns);
};

// Only the names and the catalogue builders differ from the parent; limits, capability answers,
// function lists and the pattern escape are inherited. ApplySysColumns is inherited as well and is
// told by its computedColumns argument whether the query delivers an iscomputed column.
class TZSybaseDatabaseMetadata : public TZMsSqlDatabaseMetadata {
public:
  using TZMsSqlDatabaseMetadata::TZMsSqlDatabaseMetadata;

  AnsiString GetDatabaseProductName() override { return "Sybase"; }
  AnsiString GetDatabaseProductVersion() override { return "12+"; }
  AnsiString GetDriverName() override { return "Database Connectivity Driver for Sybase ASE Server"; }

protected:
  // Signatures must match the parent's exactly, which override enforces. A builder added to the
  // parent and not replaced here would send MS SQL Server's procedures to an ASE server.
  Ref<IZResultSet> UncachedGetProcedures(const AnsiString& catalog, const AnsiString& schemaPattern,
                                         const AnsiString& procedureNamePattern) override;
  Ref<IZResultSet> UncachedGetProcedureColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                               const AnsiString& procedureNamePattern,
                                               const AnsiString& columnNamePattern) override;
  Ref<IZResultSet> UncachedGetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                     const AnsiString& tableNamePattern, const TZStringDynArray& types) override;
  Ref<IZResultSet> UncachedGetSchemas() override;
  Ref<IZResultSet> UncachedGetCatalogs() override;
  Ref<IZResultSet> UncachedGetColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                      const AnsiString& tableNamePattern, const AnsiString& columnNamePattern) override;
  Ref<IZResultSet> UncachedGetColumnPrivileges(const AnsiString& catalog, const AnsiString& schema,
                                               const AnsiString& table, const AnsiString& columnNamePattern) override;
  Ref<IZResultSet> UncachedGetTablePrivileges(const AnsiString& catalog, const AnsiString& schemaPattern,
                                              const AnsiString& tableNamePattern) override;
  Ref<IZResultSet> UncachedGetVersionColumns(const AnsiString& catalog, const AnsiString& schema,
                                             const AnsiString& table) override;
  Ref<IZResultSet> UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                          const AnsiString& table) override;
  // Replaced together with the cross reference, so none of the parent's key builders runs on a
  // Sybase connection.
  Ref<IZResultSet> UncachedGetImportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                           const AnsiString& table) override;
  Ref<IZResultSet> UncachedGetExportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                           const AnsiString& table) override;
  Ref<IZResultSet> UncachedGetCrossReference(const AnsiString& primaryCatalog, const AnsiString& primarySchema,
                                             const AnsiString& primaryTable, const AnsiString& foreignCatalog,
                                             const AnsiString& foreignSchema, const AnsiString& foreignTable) override;
  Ref<IZResultSet> UncachedGetTypeInfo() override;
  Ref<IZResultSet> UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema, const AnsiString& table,
                                        bool unique, bool approximate) override;
  // The parent answers this with an empty set without asking the server, so this override is what
  // gives Sybase connections an answer of their own.
  Ref<IZResultSet> UncachedGetUDTs(const AnsiString& catalog, const AnsiString& schemaPattern,
                                   const AnsiString& typeNamePattern, const TZIntegerDynArray& types) override;

private:
  // Every column of layout copied from the server's column of its name.
  Ref<IZVirtualResultSet> CopySameNames(const AnsiString& sql, const TZMetadataColumnDefs& layout,
                                        const TZRowFiller& fill = {});
};
