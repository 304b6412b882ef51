// The database metadata of a SQLite connection: fixed capability answers and
// the catalogue built from the sqlite_master table and the library's PRAGMA
// commands (table_info, index_list, index_info).
#pragma once

#include "sql/core/dbc/abstract_database_metadata.h"

// Answers what a SQLite connection can do and what its database holds, by two separate roads.
// Capability questions are mostly constants returned inline: they consult neither the connection
// nor the loaded library, so they are the same for each protocol. Catalogue questions go to the
// protected UncachedGet overrides, which build result sets and are not callable from outside
// through this class. The one field added here, schemaVersion_, serves
// ForgetAnswersIfSchemaChanged, which has to be asked before a kept catalogue answer is relied on
// if another program may have altered the schema.
class TZSQLiteDatabaseMetadata : public TZAbstractDatabaseMetadata {
public:
  using TZAbstractDatabaseMetadata::TZAbstractDatabaseMetadata;

  AnsiString GetDatabaseProductName() override { return "SQLite"; }
  // Empty rather than a number, so a caller must not parse it; the loaded library's version comes
  // from LibVersion of the plain driver.
  AnsiString GetDatabaseProductVersion() override { return AnsiString(); }
  AnsiString GetDriverName() override { return "Database Connectivity Driver for SQLite"; }
  // The driver's own number, 1.0 together with the minor version; it does not follow the library
  // that was loaded.
  int GetDriverMajorVersion() override { return 1; }
  int GetDriverMinorVersion() override { return 0; }
  AnsiString GetSQLKeywords() override;
  // Comma-separated without blanks, so a split on "," needs no trimming. The list is fixed:
  // functions registered on a connection through CreateFunction do not appear in it.
  AnsiString GetNumericFunctions() override { return "ABS,MAX,MIN,RANDOM,ROUND"; }
  AnsiString GetStringFunctions() override { return "LENGTH,LIKE,LOWER,SOUNDEX,SUBSTRING,UPPER"; }
  AnsiString GetSystemFunctions() override { return "LAST_INSERT_ROWID,SQLITE_VERSION,TYPEOF"; }
  AnsiString GetTimeDateFunctions() override { return AnsiString(); }
  AnsiString GetSearchStringEscape() override { return "//"; }
  AnsiString GetExtraNameCharacters() override { return AnsiString(); }
  AnsiString GetSchemaTerm() override { return AnsiString(); }
  AnsiString GetProcedureTerm() override { return AnsiString(); }
  // With the separator below, a full name has the form catalog.table, as in main.orders. The
  // schema term is empty because the catalog is the only level above a table.
  AnsiString GetCatalogTerm() override { return "database"; }
  AnsiString GetCatalogSeparator() override { return "."; }

  // A fixed figure, not asked of the library, and the only limit in this group that is not 0.
  int GetMaxStatementLength() override { return 65535; }
  TZTransactIsolationLevel GetDefaultTransactionIsolation() override { return tiNone; }
  // From here to GetMaxUserNameLength, 0 follows the convention of JDBC-style metadata: no limit,
  // or none known. A caller must test for 0 before comparing, or even a name of one character
  // would seem too long.
  int GetMaxBinaryLiteralLength() override { return 0; }
  int GetMaxCharLiteralLength() override { return 0; }
  int GetMaxColumnNameLength() override { return 0; }
  int GetMaxColumnsInGroupBy() override { return 0; }
  int GetMaxColumnsInIndex() override { return 0; }
  int GetMaxColumnsInOrderBy() override { return 0; }
  int GetMaxColumnsInSelect() override { return 0; }
  int GetMaxColumnsInTable() override { return 0; }
  int GetMaxConnections() override { return 0; }
  int GetMaxCursorNameLength() override { return 0; }
  int GetMaxIndexLength() override { return 0; }
  int GetMaxSchemaNameLength() override { return 0; }
  int GetMaxProcedureNameLength() override { return 0; }
  int GetMaxCatalogNameLength() override { return 0; }
  int GetMaxRowSize() override { return 0; }
  int GetMaxStatements() override { return 0; }
  int GetMaxTableNameLength() override { return 0; }
  int GetMaxTablesInSelect() override { return 0; }
  int GetMaxUserNameLength() override { return 0; }

  bool SupportsMixedCaseIdentifiers() override { return true; }
  bool StoresMixedCaseIdentifiers() override { return true; }
  bool SupportsMixedCaseQuotedIdentifiers() override { return true; }
  bool StoresMixedCaseQuotedIdentifiers() override { return true; }
  bool SupportsGroupBy() override { return true; }
  bool SupportsGroupByUnrelated() override { return true; }
  bool SupportsGroupByBeyondSelect() override { return true; }
  bool SupportsSchemasInDataManipulation() override { return true; }
  bool SupportsCatalogsInDataManipulation() override { return true; }
  bool SupportsCatalogsInPrivilegeDefinitions() override { return true; }
  bool SupportsSubqueriesInComparisons() override { return true; }
  bool SupportsSubqueriesInExists() override { return true; }
  bool SupportsSubqueriesInIns() override { return true; }
  bool SupportsSubqueriesInQuantifieds() override { return true; }
  bool SupportsCorrelatedSubqueries() override { return true; }
  bool SupportsUnion() override { return true; }
  bool SupportsUnionAll() override { return true; }
  bool DoesMaxRowSizeIncludeBlobs() override { return true; }
  bool SupportsTransactions() override { return true; }
  // The level is ignored, so the answer is true for tiNone as for the others and cannot be used to
  // choose between them.
  bool SupportsTransactionIsolationLevel(TZTransactIsolationLevel) override { return true; }
  bool SupportsDataDefinitionAndDataManipulationTransactions() override { return true; }
  bool SupportsDataManipulationTransactionsOnly() override { return true; }
  bool DataDefinitionCausesTransactionCommit() override { return true; }

  // SQLite keeps the tables of a database together in one file.
  bool UsesLocalFilePerTable() override { return false; }
  // These four complete the StoresMixedCase answers above: names are kept as written, so code that
  // looks up a catalogue name should not fold it to one case first.
  bool StoresUpperCaseIdentifiers() override { return false; }
  bool StoresLowerCaseIdentifiers() override { return false; }
  bool StoresUpperCaseQuotedIdentifiers() override { return false; }
  bool StoresLowerCaseQuotedIdentifiers() override { return false; }
  bool SupportsExpressionsInOrderBy() override { return false; }
  bool SupportsOrderByUnrelated() override { return false; }
  bool SupportsIntegrityEnhancementFacility() override { return false; }
  bool SupportsSchemasInProcedureCalls() override { return false; }
  bool SupportsSchemasInTableDefinitions() override { return false; }
  bool SupportsSchemasInIndexDefinitions() override { return false; }
  bool SupportsSchemasInPrivilegeDefinitions() override { return false; }
  bool SupportsCatalogsInProcedureCalls() override { return false; }
  bool SupportsCatalogsInTableDefinitions() override { return false; }
  bool SupportsCatalogsInIndexDefinitions() override { return false; }
  // SQLite has no WHERE CURRENT OF, so a fetched row has to be changed by a statement that finds
  // it again, for instance by its key.
  bool SupportsPositionedDelete() override { return false; }
  bool SupportsPositionedUpdate() override { return false; }
  bool SupportsSelectForUpdate() override { return false; }
  // This agrees with the empty procedure term and with the false answers for schemas and catalogs
  // in procedure calls; change them together.
  bool SupportsStoredProcedures() override { return false; }
  // With these four false, a caller has to treat open cursors and statements as lost after a
  // commit or rollback, and open them again.
  bool SupportsOpenCursorsAcrossCommit() override { return false; }
  bool SupportsOpenCursorsAcrossRollback() override { return false; }
  bool SupportsOpenStatementsAcrossCommit() override { return false; }
  bool SupportsOpenStatementsAcrossRollback() override { return false; }
  bool DataDefinitionIgnoredInTransactions() override { return false; }

  // The library's step call moves on one row at a time and cannot go back, which matches a
  // forward-only result set.
  bool SupportsResultSetType(TZResultSetType type) override { return type == rtForwardOnly; }
  // Both conditions must hold: rtForwardOnly with rcReadOnly gives true, while rtForwardOnly with
  // another concurrency, or rcReadOnly with another type, gives false.
  bool SupportsResultSetConcurrency(TZResultSetType type, TZResultSetConcurrency concurrency) override {
    return type == rtForwardOnly && concurrency == rcReadOnly;
  }

  // Whether the database's schema changed since this was last asked (the
  // first time: whether anything may have been kept from before). Another
  // program may make a table again under an open connection: the answers
  // kept are then forgotten, to be asked afresh. A library whose PRAGMA
  // gives no count answers false.
  bool ForgetAnswersIfSchemaChanged();

protected:
  // Catalog names and table names reach the statements quoted: the catalog
  // as a name, the table as a text with its quotes doubled.
  Ref<IZResultSet> UncachedGetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                     const AnsiString& tableNamePattern, const TZStringDynArray& types) override;
  // Takes no catalog, so the answer cannot vary between attached databases.
  Ref<IZResultSet> UncachedGetTableTypes() override;
  // The table argument is a pattern that may match several tables, whereas table_info describes
  // one table per call; the pattern has to be resolved to table names first.
  Ref<IZResultSet> UncachedGetColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                      const AnsiString& tableNamePattern, const AnsiString& columnNamePattern) override;
  // Takes one table name, not a pattern. In SQLite an INTEGER PRIMARY KEY has no index of its own,
  // so index_list alone would miss such a key; table_info marks the key columns.
  Ref<IZResultSet> UncachedGetPrimaryKeys(const AnsiString& catalog, const AnsiString& schema,
                                          const AnsiString& table) override;
  // SQLite accepts nearly any type name in a column declaration, so a column may carry a declared
  // type that a list of types does not contain.
  Ref<IZResultSet> UncachedGetTypeInfo() override;
  // Leaves out the indexes the library makes for UNIQUE and PRIMARY KEY
  // constraints; unique keeps only unique indexes.
  Ref<IZResultSet> UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema, const AnsiString& table,
                                        bool unique, bool approximate) override;

private:
  // The quoted catalog and ".", or nothing for no catalog.
  static AnsiString Prefix(const AnsiString& catalog);

  // The schema's count of changes when last asked; -1 before.
  long long schemaVersion_ = -1;
};
