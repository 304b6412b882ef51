// DB-Library metadata through FreeTDS against the responder: the catalogue
// procedures answer from the server's catalogue and each listing carries
// its content; the constant answers; and the identity the resolver fills
// after an insert.

#include "tests/sql/drivers/dblib/dblib_test_support.h"

namespace dblib_test {
namespace {

// Creates tables, views and procedures on a fresh connection, asks the driver's metadata about
// them, and compares the listings as plain text. OpenWith prepares the schema and Rows flattens a
// listing, so an expected value shows the order of the rows as well as their content. Two tests go
// on to write through an updatable result set and read the outcome from the server's store, past
// the driver.
class MetadataTest : public ResponderTest {
protected:
  // The statements run in the order given, so an insert may follow the create of its table.
  Ref<IZDBLibConnection> OpenWith(std::initializer_list<const char*> statements) {
    Ref<IZDBLibConnection> connection = Open();
    for (const char* sql : statements) connection->InternalExecuteStatement(sql);
    return connection;
  }

  // A listing's rows, one text per row of the named columns' values ("-"
  // for null), separated by blanks.
  static std::vector<std::string> Rows(const Ref<IZResultSet>& result, std::initializer_list<const char*> columns) {
    // Reads the listing to its end, so a result can be passed here only once.
    std::vector<std::string> rows;
    while (result->Next()) {
      std::string row;
      for (const char* column : columns) {
        // WasNull tells about the value read last, so this read has to come before the question in
        // the next line.
        const AnsiString value = result->GetStringByName(column);
        row += (row.empty() ? "" : " ") + (result->WasNull() ? AnsiString("-") : value);
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(MetadataTest, ColumnsComeFromTheCatalogueCompletedFromSyscolumns) {
  // The two names differ only where the pattern's underscore stands for any one character, so w0x
  // is listed beside w_x.
  Ref<IZDBLibConnection> connection =
      OpenWith({"create table w0x (c1 int, c2 int)",
                "create table w_x (id integer primary key, v varchar(30) not null, price decimal(10,2), "
                "born datetime, note text, twice int as (id * 2))"});
  // "w_x" is a pattern that lists both tables.
  Ref<IZResultSet> columns = connection->GetMetadata()->GetColumns("", "", "w_x", "");
  // The size is the length for varchar (30), the precision for decimal (10) and the bytes for int
  // (4). The computed column twice is not writable, and the text column note is not searchable.
  const std::vector<std::string> expected = {
      // syscolumns completes the table of that name only; an identity is
      // listed as nullable.
      "w0x c1 1 int 4 YES - - True",        "w0x c2 2 int 4 YES - - True",
      "w_x id 1 integer identity 4 YES True False True", "w_x v 2 varchar 30 NO False True True",
      "w_x price 3 decimal 10 YES False True True", "w_x born 4 datetime 8 YES False True True",
      "w_x note 5 text 2147483647 YES False True False", "w_x twice 6 int 4 YES False False False"};
  EXPECT_EQ(Rows(columns, {"TABLE_NAME", "COLUMN_NAME", "ORDINAL_POSITION", "TYPE_NAME", "COLUMN_SIZE",
                           "IS_NULLABLE", "AUTO_INCREMENT", "WRITABLE", "SEARCHABLE"}),
            expected);
  // One listing takes two batches. The procedure reads the name as a pattern, while the second
  // query compares it with "=", which is why the rows of w0x show "-" for the flags it fills.
  EXPECT_EQ(RequestsFrom("BATCH exec sp_columns"),
            (std::vector<std::string>{
                "BATCH exec sp_columns 'w_x', null, null, null",
                "BATCH select c.colid, c.name, c.type, c.usertype, c.prec, c.scale, c.colstat, c.status, "
                "c.iscomputed from syscolumns c inner join sysobjects o on (o.id = c.id) where o.name = 'w_x' order by colid"}));
}

// varbinary and a row version share a type code; only the row version is
// the server's to write, and an edit or insert of varbinary must arrive.
TEST_F(MetadataTest, VarbinaryIsWrittenARowVersionIsNot) {
  Ref<IZDBLibConnection> connection =
      OpenWith({"create table w (id int primary key, v varbinary(16), rv timestamp)", "insert into w (id, v) values (1, 0x01)"});
  EXPECT_EQ(Rows(connection->GetMetadata()->GetColumns("", "", "w", ""), {"COLUMN_NAME", "WRITABLE"}),
            (std::vector<std::string>{"id True", "v True", "rv False"}));
  Ref<IZStatement> statement = connection->CreateStatement();
  // Has to be set before ExecuteQuery, since the update and insert calls below need an updatable
  // result set.
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("select id, v, rv from w");
  ASSERT_TRUE(rows->Next());
  // Column rv is selected but never given a value; the update and the insert must both go through
  // without one.
  rows->UpdateBytes(2, {0x00, 0xFF, 0x27});
  rows->UpdateRow();
  rows->MoveToInsertRow();
  rows->UpdateInt(1, 2);
  rows->UpdateBytes(2, {0x5C, 0x00});
  rows->InsertRow();
  rows->Close();
  // Hex text makes the bytes comparable. A value cut at its first zero byte would lose all of
  // 00FF27, and the end of 5C00.
  EXPECT_EQ(Sqlite("select id, hex(v) from w order by id"), "1|00FF27\n2|5C00");
}

TEST_F(MetadataTest, TablesAndPrimaryKeysComeFromTheCatalogue) {
  // The key of w1 names b before a, against the order of the columns, so the listing below can
  // tell key order from column order.
  Ref<IZDBLibConnection> connection =
      OpenWith({"create table w1 (a int, b int, primary key (b, a))", "create table w2 (id integer primary key)",
                "create view wv as select a from w1", "create table x (id int)"});
  Ref<IZDatabaseMetadata> metadata = connection->GetMetadata();
  // The view wv matches "w%" too and is kept out by the type alone; x is kept out by its name.
  EXPECT_EQ(Rows(metadata->GetTables("", "", "w%", {"TABLE"}), {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE"}),
            (std::vector<std::string>{database_ + " dbo w1 TABLE", database_ + " dbo w2 TABLE"}));
  // An empty pattern and an empty list of types narrow nothing, so the view appears as well.
  EXPECT_EQ(Rows(metadata->GetTables("", "", "", {}), {"TABLE_NAME", "TABLE_TYPE"}),
            (std::vector<std::string>{"w1 TABLE", "w2 TABLE", "wv VIEW", "x TABLE"}));
  EXPECT_EQ(Rows(metadata->GetPrimaryKeys("", "", "w1"), {"TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"}),
            (std::vector<std::string>{"w1 b 1 PK_w1", "w1 a 2 PK_w1"}));
  // A table without a key gives a listing without rows, not an error.
  EXPECT_EQ(Rows(metadata->GetPrimaryKeys("", "", "x"), {"COLUMN_NAME"}), std::vector<std::string>{});
}

TEST_F(MetadataTest, ProceduresAndTheirColumnsComeFromTheCatalogue) {
  Ref<IZDBLibConnection> connection =
      OpenWith({"create procedure pa @a int, @b varchar(10) output as set @b = @a; return 0"});
  Ref<IZDatabaseMetadata> metadata = connection->GetMetadata();
  // The listed name carries ";1" after the procedure's own name, while GetProcedureColumns below
  // is asked for plain "pa".
  EXPECT_EQ(Rows(metadata->GetProcedures("", "", "p%"), {"PROCEDURE_NAME"}), std::vector<std::string>{"pa;1"});
  // The return value comes first, though the procedure does not declare it as a parameter. The
  // column type is 4 for it, 1 for the input @a and 3 for the output @b.
  EXPECT_EQ(Rows(metadata->GetProcedureColumns("", "", "pa", ""), {"COLUMN_NAME", "COLUMN_TYPE", "TYPE_NAME"}),
            (std::vector<std::string>{"RETURN_VALUE 4 int", "@a 1 int", "@b 3 varchar"}));
}

TEST_F(MetadataTest, ConstantAnswersNameTheFlavour) {
  struct Case {
    const char* protocol;
    const char* product;
    const char* version;
    const char* driver;
  };
  for (const Case& c : {Case{"mssql", "MS SQL", "7+", "Database Connectivity Driver for Microsoft SQL Server"},
                        Case{"sybase", "Sybase", "12+", "Database Connectivity Driver for Sybase ASE Server"}}) {
    // The connection is never opened, so these answers must come without a login or a request to
    // the server.
    Ref<IZDatabaseMetadata> metadata = Connect(Url(c.protocol))->GetMetadata();
    EXPECT_EQ(metadata->GetDatabaseProductName(), c.product);
    EXPECT_EQ(metadata->GetDatabaseProductVersion(), c.version);
    EXPECT_EQ(metadata->GetDriverName(), c.driver);
    EXPECT_EQ(metadata->GetSQLKeywords(), "");
    EXPECT_EQ(metadata->GetSearchStringEscape(), "/");
    EXPECT_EQ(metadata->GetSchemaTerm(), "owner");
    EXPECT_EQ(metadata->GetMaxRowSize(), 8060);
    EXPECT_TRUE(metadata->SupportsStoredProcedures());
    EXPECT_FALSE(metadata->DataDefinitionCausesTransactionCommit());
    Ref<IZResultSet> types = metadata->GetTableTypes();
    std::vector<AnsiString> names;
    while (types->Next()) names.push_back(types->GetString(1));
    EXPECT_EQ(names, (std::vector<AnsiString>{"SYSTEM TABLE", "TABLE", "VIEW"}));
  }
}

TEST_F(MetadataTest, InsertedRowGetsTheIdentityTheServerGave) {
  // The explicit 40 moves the identity on, so the next row gets 41; a row count or a fresh
  // sequence would give 2 or 1 and be noticed.
  Ref<IZDBLibConnection> connection =
      OpenWith({"create table w (id integer primary key, name varchar(20))", "insert into w values (40, 'a')"});
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("select id, name from w");
  rows->MoveToInsertRow();
  // Only the name is set; the id is left for the server to give.
  rows->UpdateString(2, "b");
  rows->InsertRow();
  // Read from the same result set without a new query: InsertRow has already put the server's
  // number into the row.
  EXPECT_EQ(rows->GetLong(1), 41);
  EXPECT_EQ(Sqlite("select group_concat(id || name) from w"), "40a,41b");
  // The number is fetched by a batch of its own after the insert, on the same connection; a
  // statement run in between could change what it answers.
  EXPECT_EQ(Requests().back(), "BATCH SELECT @@IDENTITY");
}

}  // namespace
}  // namespace dblib_test
