// The ADO driver's database metadata: fixed capability answers of a server
// with a Transact-SQL dialect, and catalogue answers read from the ADO
// connection's schema rowsets, copied column by column into the fixed
// catalogue layouts.
#pragma once

#include <map>

#include "sql/core/dbc/abstract_database_metadata.h"
#include "sql/drivers/ado/ado_objects.h"

// Answers what a caller may ask about an ADO data source without running SQL of its own. The
// inline methods are constants, so they read neither the connection nor their arguments and give
// the same reply for whatever source is connected. The catalogue methods return result sets: names
// go in, become restrictions on a schema rowset, and a RowCopier then takes or refuses each row
// for the result. The helpers for this share the ADO connection and the record of whether its
// schemas were read, both held per object.
class TZAdoResultSet;

class TZAdoDatabaseMetadata : public TZAbstractDatabaseMetadata {
public:
  TZAdoDatabaseMetadata(IZConnection* connection, const AnsiString& url, TStrings* info);

  // The same text for any source, so it cannot tell one server from another;
  // Connection15::DbmsName holds the name the data source gives for itself.
  AnsiString GetDatabaseProductName() override { return "ado"; }
  AnsiString GetDatabaseProductVersion() override;
  AnsiString GetDriverName() override { return "Database Connectivity Driver for Microsoft ADO"; }
  // The data source's own quote while connected, else the brackets of
  // Transact-SQL: generated statements must run on the data source.
  AnsiString GetIdentifierQuoteString() override;
  AnsiString GetSQLKeywords() override { return AnsiString(); }
  AnsiString GetNumericFunctions() override;
  AnsiString GetStringFunctions() override;
  AnsiString GetSystemFunctions() override;
  AnsiString GetTimeDateFunctions() override;
  // Put before a wildcard to make it an ordinary character: MY/_TABLE asks for the name MY_TABLE,
  // while MY_TABLE as a pattern also matches MYXTABLE. Restrictions are exact names, so
  // BuildRestrictions has to take the escape out; left in, it would be searched for as part of the
  // name.
  AnsiString GetSearchStringEscape() override { return "/"; }
  // Characters an unquoted name may hold besides letters, digits and the underscore.
  AnsiString GetExtraNameCharacters() override { return "@$#"; }
  AnsiString GetSchemaTerm() override { return "owner"; }
  AnsiString GetProcedureTerm() override { return "procedure"; }
  AnsiString GetCatalogTerm() override { return "database"; }
  // Stands between the catalogue and the rest of a qualified name, as in database.owner.table.
  AnsiString GetCatalogSeparator() override { return "."; }

  // The version of this driver, not that of the server or of ADO.
  int GetDriverMajorVersion() override { return 1; }
  int GetDriverMinorVersion() override { return 0; }
  int GetMaxBinaryLiteralLength() override { return 16000; }
  int GetMaxCharLiteralLength() override { return 8000; }
  int GetMaxColumnNameLength() override { return 128; }
  int GetMaxColumnsInIndex() override { return 16; }
  int GetMaxColumnsInSelect() override { return 4096; }
  int GetMaxColumnsInTable() override { return 1024; }
  int GetMaxCursorNameLength() override { return 128; }
  // A limit in bytes on the whole key, which applies beside the 16 columns of
  // GetMaxColumnsInIndex: 16 columns of 60 bytes make 960 and are too long, though their number is
  // allowed.
  int GetMaxIndexLength() override { return 900; }
  int GetMaxSchemaNameLength() override { return 128; }
  int GetMaxProcedureNameLength() override { return 128; }
  int GetMaxCatalogNameLength() override { return 128; }
  // Large objects are not counted in this figure, as DoesMaxRowSizeIncludeBlobs answers false; a
  // caller adding up column sizes must leave them out.
  int GetMaxRowSize() override { return 8060; }
  int GetMaxTableNameLength() override { return 128; }
  int GetMaxTablesInSelect() override { return 256; }
  int GetMaxUserNameLength() override { return 128; }
  // By the JDBC convention, 0 here and in the four limits that follow means no limit or an unknown
  // one. A caller must test for it before comparing, or even a single column would seem too many.
  int GetMaxColumnsInGroupBy() override { return 0; }
  int GetMaxColumnsInOrderBy() override { return 0; }
  int GetMaxConnections() override { return 0; }
  int GetMaxStatementLength() override { return 0; }
  int GetMaxStatements() override { return 0; }
  // Agrees with Connection15, whose isolation level starts as adXactReadCommitted; a change to one
  // default needs the same change to the other.
  TZTransactIsolationLevel GetDefaultTransactionIsolation() override { return tiReadCommitted; }

  bool StoresUpperCaseIdentifiers() override { return true; }
  bool StoresLowerCaseIdentifiers() override { return true; }
  bool StoresMixedCaseIdentifiers() override { return true; }
  // True for quoted names, while SupportsMixedCaseIdentifiers is false for unquoted ones: names
  // that differ only in letter case can be told apart only when quoted.
  bool SupportsMixedCaseQuotedIdentifiers() override { return true; }
  bool StoresUpperCaseQuotedIdentifiers() override { return true; }
  bool StoresLowerCaseQuotedIdentifiers() override { return true; }
  bool StoresMixedCaseQuotedIdentifiers() override { return true; }
  bool SupportsExpressionsInOrderBy() override { return true; }
  bool SupportsOrderByUnrelated() override { return true; }
  bool SupportsGroupBy() override { return true; }
  bool SupportsGroupByUnrelated() override { return true; }
  bool SupportsGroupByBeyondSelect() override { return true; }
  // This group and the catalogue group below say yes for the same five kinds of statement, so a
  // name qualified by both database and owner is offered in each of them.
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
  // A Recordset15 holds its rows on the client, so rows already read do not depend on the
  // transaction they were read in. The answers for open statements are separate, and false.
  bool SupportsOpenCursorsAcrossCommit() override { return true; }
  bool SupportsOpenCursorsAcrossRollback() override { return true; }
  bool SupportsTransactions() override { return true; }
  // The level is not looked at, so a true answer does not show that the connected source accepts
  // it.
  bool SupportsTransactionIsolationLevel(TZTransactIsolationLevel) override { return true; }
  // Tied to three answers further down: SupportsDataManipulationTransactionsOnly,
  // DataDefinitionCausesTransactionCommit and DataDefinitionIgnoredInTransactions must stay false
  // while this is true, or the four contradict each other.
  bool SupportsDataDefinitionAndDataManipulationTransactions() override { return true; }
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
  // Protected like the catalogue methods after it, so outside code cannot call it through this
  // class. Arguments named as patterns may hold wildcards, whereas a schema restriction takes an
  // exact name only.
  Ref<IZResultSet> UncachedGetProcedures(const AnsiString& catalog, const AnsiString& schemaPattern,
                                         const AnsiString& procedureNamePattern) override;
  Ref<IZResultSet> UncachedGetProcedureColumns(const AnsiString& catalog, const AnsiString& schemaPattern,
                                               const AnsiString& procedureNamePattern,
                                               const AnsiString& columnNamePattern) override;
  Ref<IZResultSet> UncachedGetTables(const AnsiString& catalog, const AnsiString& schemaPattern,
                                     const AnsiString& tableNamePattern, const TZStringDynArray& types) override;
  Ref<IZResultSet> UncachedGetSchemas() override;
  Ref<IZResultSet> UncachedGetCatalogs() override;
  Ref<IZResultSet> UncachedGetTableTypes() override;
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
  // The table given is the one that holds the foreign keys; the rows tell which primary keys it
  // refers to.
  Ref<IZResultSet> UncachedGetImportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                           const AnsiString& table) override;
  // The opposite direction: the table given holds the primary key, and the rows tell which foreign
  // keys refer to it.
  Ref<IZResultSet> UncachedGetExportedKeys(const AnsiString& catalog, const AnsiString& schema,
                                           const AnsiString& table) override;
  // Two triples of catalogue, schema and table, the referenced side first. All six have the same
  // type, so the compiler does not notice swapped sides.
  Ref<IZResultSet> UncachedGetCrossReference(const AnsiString& primaryCatalog, const AnsiString& primarySchema,
                                             const AnsiString& primaryTable, const AnsiString& foreignCatalog,
                                             const AnsiString& foreignSchema,
                                             const AnsiString& foreignTable) override;
  Ref<IZResultSet> UncachedGetTypeInfo() override;
  // Two neighbouring flags that are easily swapped: unique asks for unique indexes only,
  // approximate allows statistics that may be out of date.
  Ref<IZResultSet> UncachedGetIndexInfo(const AnsiString& catalog, const AnsiString& schema, const AnsiString& table,
                                        bool unique, bool approximate) override;
  Ref<IZResultSet> UncachedGetUDTs(const AnsiString& catalog, const AnsiString& schemaPattern,
                                   const AnsiString& typeNamePattern, const TZIntegerDynArray& types) override;

public:
  // The restrictions passed for schema with args (none: Null): each is an
  // exact name, the search escapes taken out, unassigned when empty or when
  // the connection does not honour it. For tests, as for the builders.
  Variant BuildRestrictions(int schema, const std::vector<AnsiString>& args);

private:
  using RowCopier = std::function<bool(TZAdoResultSet& from, IZResultSet& to)>;
  // Each column's default of a table as the data source's own catalogue
  // keeps it (the expression that gives the value), for the sources whose
  // ODBC driver hands it over altered; a column without one is absent, and
  // so is every column of any other source.
  std::map<AnsiString, AnsiString> StoredDefaults(const AnsiString& schema, const AnsiString& table);

  // Connection15::GetSchemas gives the honoured restrictions of each schema as a mask, bit i for
  // restriction i. With mask 5 (binary 101) and three names, the first and third can be passed on
  // and the second must stay unassigned.
  void InitializeSchemas();
  // The schema rowset, or null when the connection does not answer it or
  // opening it fails.
  Ref<Recordset15> AdoOpenSchema(int schema, const std::vector<AnsiString>& args);
  // A result of layout with one row per schema row that copy accepts.
  Ref<IZResultSet> Build(const TZMetadataColumnDefs& layout, int schema, const std::vector<AnsiString>& args,
                         const RowCopier& copy, const AnsiString& sort = AnsiString());

  // Kept per object, so each new metadata object starts with the schemas unread.
  bool schemasRead_ = false;
  // A counted reference: while it is held, the Connection15 is not destroyed, and so the rollback
  // and disconnect of its destructor wait as well.
  Ref<Connection15> adoConnection_;
};
