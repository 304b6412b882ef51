// The ADO metadata over the connection's schema rowsets on both ODBC
// drivers: restrictions, tables by type, columns in order, keys, indexes,
// procedures, the fixed table types and schemas the data source lacks.

#include <gtest/gtest.h>

#include <functional>

#include "sql/drivers/ado/ado_metadata.h"
#include "tests/fixtures/postgresql/styled_role.h"
#include "tests/sql/drivers/ado/ado_test_support.h"

namespace {

using namespace ado_test;
using Texts = std::vector<AnsiString>;

class AdoMetadata : public testing::TestWithParam<Peer> {
public:
  // Rewinds first, so one result set can be read for several of its columns in turn. It leaves the
  // cursor behind the last row, and a caller that wants the rows again must move back itself. It
  // is public because the PostgreSQL-only test at the end is no member of the fixture.
  static Texts Column(const Ref<IZResultSet>& resultSet, const char* name) {
    Texts values;
    resultSet->BeforeFirst();
    while (resultSet->Next()) values.push_back(resultSet->GetStringByName(name));
    return values;
  }

protected:
  // The three members are initialised in the order they are declared, and each needs the one
  // before it, so they must not be reordered.
  PeerDatabase db{GetParam()};
  Ref<IZAdoConnection> connection = db.DriverConnect();
  Ref<IZDatabaseMetadata> metadata = connection->GetMetadata();

  bool IsPostgreSQL() const { return GetParam() == Peer::PostgreSQL; }

  // BuildRestrictions is called on the ADO class itself. The cast is to a reference, so metadata
  // of another class throws std::bad_cast and does not yield a null pointer.
  TZAdoDatabaseMetadata& Ado() { return dynamic_cast<TZAdoDatabaseMetadata&>(*metadata); }

  // Flattens each row into one text, with a bar after each value, so that two result sets can be
  // compared whole, column by column.
  static Texts Rows(const Ref<IZResultSet>& resultSet) {
    Texts rows;
    resultSet->BeforeFirst();
    const int count = resultSet->GetMetadata()->GetColumnCount();
    while (resultSet->Next()) {
      AnsiString row;
      for (int i = 1; i <= count; ++i) row += resultSet->GetString(i) + (resultSet->WasNull() ? "~|" : "|");
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_P(AdoMetadata, RestrictionsAreExactNamesTheDataSourceHonours) {
  // The array has one slot per restriction, counted from 0, so four texts give a high bound of 3.
  // An empty text leaves its slot unassigned, which restricts nothing, and the escaped "a/_b"
  // arrives as the plain name "a_b".
  const Variant tables = Ado().BuildRestrictions(adSchemaTables, {"", "", "a/_b", "TABLE,VIEW"});
  ASSERT_TRUE(VarIsArray(tables));
  EXPECT_EQ(VarArrayHighBound(tables, 1), 3);
  EXPECT_TRUE(VarIsEmpty(VarArrayGet(tables, 0)));
  EXPECT_EQ(VarArrayGet(tables, 2).AsString(), "a_b");
  EXPECT_EQ(VarArrayGet(tables, 3).AsString(), "TABLE,VIEW");
  // Index names are not honoured: the text goes unassigned.
  const Variant indexes = Ado().BuildRestrictions(adSchemaIndexes, {"", "", "idx", "", "t"});
  EXPECT_TRUE(VarIsEmpty(VarArrayGet(indexes, 2)));
  // The dropped index name leaves its slot in place, so the table name stays at position 4, where
  // the schema expects it.
  EXPECT_EQ(VarArrayGet(indexes, 4).AsString(), "t");
  // Without any restriction there is no array at all but Null; an unknown schema such as 99 gives
  // Null too, even when a text is passed.
  EXPECT_TRUE(VarIsNull(Ado().BuildRestrictions(adSchemaCatalogs, {})));
  EXPECT_TRUE(VarIsNull(Ado().BuildRestrictions(99, {"x"})));
}

TEST_P(AdoMetadata, TablesOfTheAskedTypesAndColumnsInTheirOrder) {
  const std::string table = db.Table("t_x");
  const std::string view = db.View("v_x");
  connection->InternalExecuteStatement("CREATE TABLE " + table + " (zeta integer NOT NULL, alpha varchar(7), mid numeric(9, 2))");
  connection->InternalExecuteStatement("CREATE VIEW " + view + " AS SELECT zeta FROM " + table);
  // A "_" of the name is no wildcard: the similar table is not listed.
  connection->InternalExecuteStatement("CREATE TABLE " + db.Table("tXx") + " (n integer)");

  Ref<IZResultSet> tables = metadata->GetTables("", "", table, {"TABLE", "VIEW"});
  EXPECT_EQ(Column(tables, "TABLE_NAME"), Texts{table});
  EXPECT_EQ(Column(tables, "TABLE_TYPE"), Texts{"TABLE"});
  EXPECT_EQ(Column(metadata->GetTables("", "", view, {"TABLE", "VIEW"}), "TABLE_TYPE"), Texts{"VIEW"});
  // The same view is found when VIEW is among the types, so the empty answer here comes from the
  // type filter and not from the name.
  EXPECT_TRUE(Column(metadata->GetTables("", "", view, {"TABLE"}), "TABLE_NAME").empty());

  Ref<IZResultSet> columns = metadata->GetColumns("", "", table, "");
  // The columns are named so that their order of creation differs from the alphabetical one; a
  // listing sorted by name would begin with alpha.
  EXPECT_EQ(Column(columns, "COLUMN_NAME"), (Texts{"zeta", "alpha", "mid"}));
  EXPECT_EQ(Column(columns, "ORDINAL_POSITION"), (Texts{"1", "2", "3"}));
  EXPECT_EQ(Column(columns, "IS_NULLABLE"), (Texts{"NO", "YES", "YES"}));
  EXPECT_EQ(Column(columns, "WRITABLE"), (Texts{"True", "True", "True"}));
  // For mid, a numeric(9, 2), this column is expected to carry 9, the declared precision. It is
  // checked on PostgreSQL only.
  if (IsPostgreSQL()) {
    EXPECT_EQ(Column(columns, "NUM_PREC_RADIX")[2], "9");
  }
}

TEST_P(AdoMetadata, KeysAndIndexes) {
  const std::string parent = db.Table("parent");
  const std::string child = db.Table("child");
  connection->InternalExecuteStatement("CREATE TABLE " + parent + " (id integer PRIMARY KEY, code varchar(5))");
  connection->InternalExecuteStatement("CREATE UNIQUE INDEX " + parent + "_code ON " + parent + " (code)");
  connection->InternalExecuteStatement("CREATE TABLE " + child + " (id integer, parent_id integer REFERENCES " +
                                       parent + " (id))");

  EXPECT_EQ(Column(metadata->GetPrimaryKeys("", "", parent), "COLUMN_NAME"), Texts{"id"});
  Ref<IZResultSet> indexes = metadata->GetIndexInfo("", "", parent, false, false);
  // Only entries for the column code are collected, so an index that the data source keeps for the
  // primary key does not disturb the comparison.
  Texts codeIndex;
  indexes->BeforeFirst();
  while (indexes->Next())
    if (indexes->GetStringByName("COLUMN_NAME") == "code")
      codeIndex.push_back(indexes->GetStringByName("NON_UNIQUE") + " " + indexes->GetStringByName("INDEX_NAME"));
  // "False" under NON_UNIQUE marks a unique index, matching the CREATE UNIQUE INDEX above.
  EXPECT_EQ(codeIndex, Texts{"False " + parent + "_code"});

  Ref<IZResultSet> imported = metadata->GetImportedKeys("", "", child);
  EXPECT_EQ(Column(imported, "PKCOLUMN_NAME"), Texts{"id"});
  EXPECT_EQ(Column(imported, "FKCOLUMN_NAME"), Texts{"parent_id"});
  EXPECT_EQ(Column(imported, "PKTABLE_NAME"), Texts{parent});
  // A cross reference given only the foreign table asks the same question as the imported keys of
  // that table, so all columns of both answers must agree.
  EXPECT_EQ(Rows(imported), Rows(metadata->GetCrossReference("", "", "", "", "", child)));
  // The same key seen from the other side: asked about the parent, the answer names the child.
  EXPECT_EQ(Column(metadata->GetExportedKeys("", "", parent), "FKTABLE_NAME"), Texts{child});
}

TEST_P(AdoMetadata, ProceduresCountTheirKindFromZero) {
  if (!IsPostgreSQL()) GTEST_SKIP() << "SQLite has no stored procedures";
  db.Oracle("CREATE OR REPLACE FUNCTION ado_twice(x integer) RETURNS integer AS 'SELECT $1 * 2' LANGUAGE SQL");
  // An array of three unassigned restrictions filters nothing, so this raw rowset lists every
  // procedure and the loop below has to pick out ado_twice by name.
  Ref<Recordset15> rowset = connection->GetAdoConnection()->OpenSchema(
      adSchemaProcedures, Variant(VarArrayCreate(0, 2, varVariant)));
  Ref<IZResultSet> procedures = metadata->GetProcedures("", "", "ado_twice");
  ASSERT_EQ(Column(procedures, "PROCEDURE_NAME"), Texts{"ado_twice"});
  // Column has read to the end, so the cursor must return to the first row before GetIntByName.
  procedures->First();
  int adoType = -1;
  for (; !rowset->Eof(); rowset->MoveNext())
    if (rowset->Fields()->Item("PROCEDURE_NAME")->Value().AsString() == "ado_twice")
      adoType = static_cast<int>(rowset->Fields()->Item("PROCEDURE_TYPE")->Value().AsInteger());
  // The raw rowset counts the kinds from 1 and the metadata from 0, hence the difference of one.
  // The raw value is read from the driver, so the test fixes the shift and not a particular kind.
  EXPECT_EQ(procedures->GetIntByName("PROCEDURE_TYPE"), adoType - 1);

  Ref<IZResultSet> parameters = metadata->GetProcedureColumns("", "", "ado_twice", "");
  // A function with one parameter gives two rows: first the returned value, which has no name and
  // type 4, then x with type 1.
  EXPECT_EQ(Column(parameters, "COLUMN_NAME"), (Texts{"", "x"}));
  EXPECT_EQ(Column(parameters, "COLUMN_TYPE"), (Texts{"4", "1"}));
}

TEST_P(AdoMetadata, FixedTableTypesAndEmptyAnswersForWhatTheSourceLacks) {
  EXPECT_EQ(Column(metadata->GetTableTypes(), "TABLE_TYPE"),
            (Texts{"ALIAS", "TABLE", "SYNONYM", "SYSTEM TABLE", "VIEW", "GLOBAL TEMPORARY", "LOCAL TEMPORARY",
                   "SYSTEM VIEW"}));
  EXPECT_TRUE(Column(metadata->GetUDTs("", "", "", {}), "TYPE_NAME").empty());
  // Foreign keys without any table cannot be listed by the data source.
  EXPECT_TRUE(Column(metadata->GetCrossReference("", "", "", "", "", ""), "FKTABLE_NAME").empty());
  // BuildRestrictions answers the unknown schema 99 with Null, but opening it on the ADO
  // connection raises.
  EXPECT_EQ(ErrorOf([&] { connection->GetAdoConnection()->OpenSchema(99); }),
            "[HYC00] Object or provider is not capable of performing requested operation.");
  // The two data sources offer different types, so the test asks only that the list is not empty.
  EXPECT_FALSE(Column(metadata->GetTypeInfo(), "TYPE_NAME").empty());
  EXPECT_EQ(metadata->GetIdentifierQuoteString(), "\"");
}

INSTANTIATE_TEST_SUITE_P(Peers, AdoMetadata, testing::Values(Peer::SQLite, Peer::PostgreSQL), PeerName);

// Names a literal must carry whole: a backslash, which the old string rule
// (a role's or PGOPTIONS' standard_conforming_strings = off) reads as an
// escape ("d\_x" as "d_x", another table's name), a quote beside one, and
// Czech. Each table is listed alone, with its own column and default, and a
// caller's own literal keeps its backslashes, whatever the session's rule.
TEST(AdoPostgreSQLMetadata, AwkwardNamesFindTheirOwnTablesWhateverTheStringRule) {
  PeerDatabase db{Peer::PostgreSQL};
  const std::string base = db.Table("m");
  // Holds a backslash, a single quote and a double quote at once. The double quote stands last,
  // which the CREATE TABLE text below depends on.
  const std::string column = "\xc4\x8d\\'\"";  // č\'" (UTF-8)
  struct Table {
    std::string name;  // UTF-8
    const char* byDefault;
  };
  // The first two names differ only by the backslash. Were it read as an escape, a search for the
  // first table would find the second, and the default 2 in place of 1 would show it.
  const Table tables[] = {{base + "d\\_x", "1"}, {base + "d_x", "2"}, {base + "q'x\\", "3"},
                          {base + "\xc5\xbelu\xc5\xa5\\", "4"}};
  std::string drops, creates;
  for (const Table& table : tables) {
    drops += "DROP TABLE IF EXISTS \"" + table.name + "\";";
    // The column name ends in a double quote, and two more follow it: the first doubles that
    // quote, as SQL requires inside a quoted name, and the second closes the name.
    creates += "CREATE TABLE \"" + table.name + "\" (\"" + column + "\"\" int DEFAULT " + table.byDefault + ");";
  }
  // Clears tables left by a run that stopped before its own drop at the end; otherwise the CREATE
  // statements would fail.
  db.Oracle(drops);
  // The tool's errors arrive in its output, so the text is searched for them, and the test stops
  // here if a table is missing.
  ASSERT_EQ(db.Oracle(creates).find("ERROR"), std::string::npos);
  StyledRole role("ISO, YMD");
  role.Set("standard_conforming_strings = off");
  const std::vector<SessionWay> ways = SessionWays(db, role, "-c standard_conforming_strings=off");
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Ref<IZAdoConnection> connection = way.connect();
    Ref<IZDatabaseMetadata> metadata = connection->GetMetadata();
    for (const Table& table : tables) {
      SCOPED_TRACE(table.name);
      // The peer's tool was given the names in UTF-8, while the metadata takes and returns them in
      // the code page, so both sides are compared after conversion.
      const AnsiString name = Utf8ToAnsi(table.name);
      EXPECT_EQ(AdoMetadata::Column(metadata->GetTables("", "", name, {"TABLE"}), "TABLE_NAME"), Texts{name});
      Ref<IZResultSet> columns = metadata->GetColumns("", "", name, "");
      EXPECT_EQ(AdoMetadata::Column(columns, "COLUMN_NAME"), Texts{Utf8ToAnsi(column)});
      EXPECT_EQ(AdoMetadata::Column(columns, "COLUMN_DEF"), Texts{table.byDefault});
    }
    Ref<IZResultSet> literal = connection->CreateStatement()->ExecuteQuery("SELECT 'C:\\dir\\ it''s'");
    ASSERT_TRUE(literal->Next());
    EXPECT_EQ(literal->GetString(1), "C:\\dir\\ it's");
    connection->Close();
  }
  db.Oracle(drops);
}

}  // namespace
