// The MySQL catalogue against the throwaway server: tables with their exact
// name fallback, column sizes and defaults, keys and indexes, names that need
// escaping, and what a result set's metadata learns from the catalogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "tests/sql/drivers/mysql/mysql_test_support.h"

namespace {

using namespace mysql_test;

// Fixture for tests that only read: the tables are built once for the whole suite, and each test
// then opens its own connection and asks its metadata. Expected values in the tests follow from
// the column order, defaults, keys and grants in the script below, so a change there changes
// several tests.
class MySQLCatalogue : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The drop comes first, as tables left by an earlier run would make the CREATE statements
    // fail. The names are chosen as near misses: "_" in a LIKE pattern matches one character of
    // any kind, so cat_a_b read as a pattern also matches cat_aXb. cat_child declares no FOREIGN
    // KEY; its references stand only in the COMMENT text.
    MariaDbServer::Get().Client(
        "DROP TABLE IF EXISTS cat_cols, cat_keys, `cat_o'neil`, cat_a_b, cat_aXb, cat_child;"
        "CREATE TABLE cat_cols (id int(11) unsigned NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "price decimal(10,2), flag enum('Y','N') DEFAULT 'Y', name varchar(20) NOT NULL DEFAULT '', "
        "notes mediumtext, stamp timestamp NOT NULL DEFAULT current_timestamp(), "
        "stamp3 datetime(3) DEFAULT CURRENT_TIMESTAMP(3), `day` date DEFAULT '2007-03-05', "
        "quoted varchar(20) DEFAULT 'it''s', plain int);"
        "CREATE TABLE cat_keys (a int NOT NULL, b int NOT NULL, c int, PRIMARY KEY (b, a), "
        "UNIQUE KEY pri_c (c), KEY i_a (a));"
        "CREATE TABLE `cat_o'neil` (x int);"
        "CREATE TABLE cat_a_b (x int); CREATE TABLE cat_aXb (y int);"
        "CREATE TABLE cat_child (p int, q int) ENGINE=InnoDB "
        "COMMENT='InnoDB free: 0 kB; (`p`) REFER `kalmir/cat_keys`(`b`); (`q`) REFER `kalmir/cat_cols`(`id`)';"
        "GRANT SELECT (x), UPDATE (x) ON kalmir.cat_a_b TO 'vx'@'127.0.0.1';"
        "GRANT INSERT, DELETE ON kalmir.cat_aXb TO 'vx'@'127.0.0.1';",
        "kalmir");
  }
  void SetUp() override { metadata = Connect()->GetMetadata(); }

  // Column values of every row of a catalogue answer, by column name.
  static std::vector<AnsiString> Values(const Ref<IZResultSet>& rows, const AnsiString& column) {
    // One entry per row, in row order, so a whole column can be compared with a literal list. A
    // null becomes "<null>", which keeps it apart from an empty string.
    std::vector<AnsiString> values;
    const int index = rows->FindColumn(column);
    // Rewinding lets the tests read several columns from one result set, since the previous call
    // left the cursor after the last row.
    rows->BeforeFirst();
    while (rows->Next()) values.push_back(rows->IsNull(index) ? AnsiString("<null>") : rows->GetString(index));
    return values;
  }

  Ref<IZDatabaseMetadata> metadata;
};

TEST_F(MySQLCatalogue, TablesByPatternAndByExactName) {
  // An empty pattern lists the whole database, where other suites may have left tables, so the
  // test looks for one name and does not compare the list.
  std::vector<AnsiString> all = Values(metadata->GetTables("", "", "", {}), "TABLE_NAME");
  EXPECT_NE(std::find(all.begin(), all.end(), "cat_cols"), all.end());
  EXPECT_EQ(Values(metadata->GetTables("", "", "cat_co%", {}), "TABLE_NAME"), (std::vector<AnsiString>{"cat_cols"}));
  // The catalogue argument is empty here, yet the answer names the database the connection works
  // in.
  EXPECT_EQ(Values(metadata->GetTables("", "", "cat_cols", {}), "TABLE_CAT"), (std::vector<AnsiString>{"kalmir"}));
  // A quote in the name is escaped, not sent as the end of the text.
  EXPECT_EQ(Values(metadata->GetTables("", "", "cat_o'neil", {}), "TABLE_NAME"),
            (std::vector<AnsiString>{"cat_o'neil"}));
  // A name that matches nothing gives an empty result set, not an exception.
  EXPECT_TRUE(Values(metadata->GetTables("", "", "cat_nothing", {}), "TABLE_NAME").empty());
  // If the first quote ended the literal, the condition after OR would hold for every table and
  // the list would not be empty.
  EXPECT_TRUE(Values(metadata->GetTables("", "", "x' OR '1'='1", {}), "TABLE_NAME").empty());
  EXPECT_EQ(Values(metadata->GetTables("kalmir", "", "cat_cols", {}), "TABLE_TYPE"),
            (std::vector<AnsiString>{"TABLE"}));
}

TEST_F(MySQLCatalogue, ColumnsCarrySizesDefaultsAndFlags) {
  // An empty column pattern means all columns. The rows come in table order, so position n in each
  // list below belongs to the same column.
  Ref<IZResultSet> columns = metadata->GetColumns("", "", "cat_cols", "");
  EXPECT_EQ(Values(columns, "COLUMN_NAME"), (std::vector<AnsiString>{"id", "price", "flag", "name", "notes", "stamp",
                                                                      "stamp3", "day", "quoted", "plain"}));
  EXPECT_EQ(Values(columns, "TYPE_NAME"), (std::vector<AnsiString>{"int", "decimal", "enum", "varchar", "mediumtext",
                                                                    "timestamp", "datetime", "date", "varchar", "int"}));
  // The type depends on more than the name: "int(11) unsigned" needs stLong because its upper half
  // does not fit a signed 32-bit integer, while the plain int stays stInteger. The enum of 'Y' and
  // 'N' is read as a Boolean.
  EXPECT_EQ(Values(columns, "DATA_TYPE"),
            (std::vector<AnsiString>{IntToStr(stLong), IntToStr(stDouble), IntToStr(stBoolean), IntToStr(stString),
                                     IntToStr(stAsciiStream), IntToStr(stTimestamp), IntToStr(stTimestamp),
                                     IntToStr(stDate), IntToStr(stString), IntToStr(stInteger)}));
  // The meaning of the size varies with the type: the display width for int, the precision for
  // decimal, the declared length for varchar, 2^24 - 1 = 16777215 for mediumtext, and the length
  // of the written form for a date (10) and a timestamp (19). For datetime(3) it is the number in
  // the brackets.
  EXPECT_EQ(Values(columns, "COLUMN_SIZE"),
            (std::vector<AnsiString>{"11", "10", "3", "20", "16777215", "19", "3", "10", "20", "11"}));
  // Only price has a scale, the 2 of decimal(10,2). The 3 of datetime(3) has already been reported
  // as the size and is not repeated here.
  EXPECT_EQ(Values(columns, "DECIMAL_DIGITS"),
            (std::vector<AnsiString>{"0", "2", "0", "0", "0", "0", "0", "0", "0", "0"}));
  // Defaults come back as SQL text: strings and dates are quoted, function calls are not, and 'Y'
  // turns into 1 because flag is a Boolean. An empty default is '' and so differs from a missing
  // one, which is null. The quote in it's is escaped with a backslash, although the table was
  // created with a doubled quote.
  EXPECT_EQ(Values(columns, "COLUMN_DEF"),
            (std::vector<AnsiString>{"<null>", "<null>", "1", "''", "<null>", "current_timestamp()",
                                     "current_timestamp(3)", "'2007-03-05'", "'it\\'s'", "<null>"}));
  EXPECT_EQ(Values(columns, "IS_NULLABLE"),
            (std::vector<AnsiString>{"NO", "YES", "YES", "NO", "YES", "NO", "YES", "YES", "YES", "YES"}));
  EXPECT_EQ(Values(columns, "AUTO_INCREMENT")[0], "True");
  EXPECT_EQ(Values(columns, "AUTO_INCREMENT")[1], "False");
  // Positions count from 1, so the last of ten columns has 10.
  EXPECT_EQ(Values(columns, "ORDINAL_POSITION").back(), "10");

  EXPECT_EQ(Values(metadata->GetColumns("", "", "cat_cols", "pr%"), "COLUMN_NAME"),
            (std::vector<AnsiString>{"price"}));
}

// The primary key alone: a unique index named like it (pri_c) is no part.
TEST_F(MySQLCatalogue, KeysAndIndexes) {
  // The key is declared as (b, a) while the table lists a before b; the rows must follow the key.
  // KEY_SEQ counts from 1 in that order.
  Ref<IZResultSet> keys = metadata->GetPrimaryKeys("", "", "cat_keys");
  EXPECT_EQ(Values(keys, "COLUMN_NAME"), (std::vector<AnsiString>{"b", "a"}));
  EXPECT_EQ(Values(keys, "KEY_SEQ"), (std::vector<AnsiString>{"1", "2"}));

  // There is one row for each column of an index, so three indexes give four rows, with PRIMARY
  // named twice. The first false asks for non-unique indexes too, which is why i_a is listed.
  Ref<IZResultSet> indexes = metadata->GetIndexInfo("", "", "cat_keys", false, false);
  EXPECT_EQ(Values(indexes, "INDEX_NAME"), (std::vector<AnsiString>{"PRIMARY", "PRIMARY", "pri_c", "i_a"}));
  EXPECT_EQ(Values(indexes, "NON_UNIQUE"), (std::vector<AnsiString>{"False", "False", "False", "True"}));
  EXPECT_EQ(Values(indexes, "COLUMN_NAME"), (std::vector<AnsiString>{"b", "a", "c", "a"}));

  // The key queries need a table name and refuse an empty one. The cross reference is called with
  // its second table given and its first left empty, which must be refused as well.
  for (auto query : std::initializer_list<std::function<void()>>{
           [&] { metadata->GetPrimaryKeys("", "", ""); }, [&] { metadata->GetIndexInfo("", "", "", false, false); },
           [&] { metadata->GetImportedKeys("", "", ""); }, [&] { metadata->GetExportedKeys("", "", ""); },
           [&] { metadata->GetCrossReference("", "", "", "", "", "cat_keys"); }}) {
    try {
      query();
      ADD_FAILURE() << "a key query ran without a table";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Table is not specified");
    }
  }
}

TEST_F(MySQLCatalogue, PrivilegesOnePerRow) {
  // Both privileges were granted on the same column in one statement, yet each gets a row of its
  // own. The grantee is user@host without the quotes that GRANT uses.
  Ref<IZResultSet> columns = metadata->GetColumnPrivileges("", "", "cat_a_b", "");
  EXPECT_EQ(Values(columns, "PRIVILEGE"), (std::vector<AnsiString>{"Select", "Update"}));
  EXPECT_EQ(Values(columns, "COLUMN_NAME"), (std::vector<AnsiString>{"x", "x"}));
  EXPECT_EQ(Values(columns, "GRANTEE"), (std::vector<AnsiString>{"vx@127.0.0.1", "vx@127.0.0.1"}));

  Ref<IZResultSet> tables = metadata->GetTablePrivileges("", "", "cat_aXb");
  EXPECT_EQ(Values(tables, "PRIVILEGE"), (std::vector<AnsiString>{"Insert", "Delete"}));
  EXPECT_EQ(Values(tables, "TABLE_NAME"), (std::vector<AnsiString>{"cat_aXb", "cat_aXb"}));
}

// Keys written the old way into InnoDB table comments.
TEST_F(MySQLCatalogue, ForeignKeysFromTableComments) {
  // From "(`p`) REFER `kalmir/cat_keys`(`b`)" come the foreign column p, the primary table
  // cat_keys and its column b. KEY_SEQ numbers the references in the comment from 0, unlike the
  // primary key's count from 1.
  Ref<IZResultSet> imported = metadata->GetImportedKeys("", "", "cat_child");
  EXPECT_EQ(Values(imported, "PKTABLE_NAME"), (std::vector<AnsiString>{"cat_keys", "cat_cols"}));
  EXPECT_EQ(Values(imported, "PKCOLUMN_NAME"), (std::vector<AnsiString>{"b", "id"}));
  EXPECT_EQ(Values(imported, "FKCOLUMN_NAME"), (std::vector<AnsiString>{"p", "q"}));
  EXPECT_EQ(Values(imported, "KEY_SEQ"), (std::vector<AnsiString>{"0", "1"}));

  Ref<IZResultSet> exported = metadata->GetExportedKeys("", "", "cat_keys");
  EXPECT_EQ(Values(exported, "FKTABLE_NAME"), (std::vector<AnsiString>{"cat_child", "cat_child"}));
  // Naming both tables narrows the answer to p, since q refers to cat_cols.
  Ref<IZResultSet> cross = metadata->GetCrossReference("", "", "cat_keys", "", "", "cat_child");
  EXPECT_EQ(Values(cross, "FKCOLUMN_NAME"), (std::vector<AnsiString>{"p"}));
  EXPECT_EQ(Values(cross, "PKCOLUMN_NAME"), (std::vector<AnsiString>{"b"}));
}

// An exact table name after LIKE has its wildcards escaped: "cat_a_b" must
// not also find "cat_aXb".
TEST_F(MySQLCatalogue, ExactNamesEscapeWildcards) {
  Ref<IZMySQLConnection> connection = Connect();
  // The thread id picks this connection's statements out of the server's log, which other sessions
  // write to as well.
  const unsigned long threadId = connection->GetPlainDriver()->GetThreadId(connection->GetConnectionHandle());
  // The table has no keys in its comment, so the answer is empty; the call is made for the
  // statement it sends.
  EXPECT_TRUE(Values(connection->GetMetadata()->GetImportedKeys("", "", "cat_a_b"), "FKTABLE_NAME").empty());
  std::vector<AnsiString> log = GeneralLog(threadId);
  // On the wire each underscore has two backslashes before it. The server's string parser makes
  // one of them, and LIKE then reads "\_" as a plain underscore.
  EXPECT_NE(std::find(log.begin(), log.end(), "Query SHOW TABLE STATUS FROM kalmir LIKE 'cat\\\\_a\\\\_b'"),
            log.end());
  // A pattern with escaped wildcards names one table and its columns alone.
  EXPECT_EQ(Values(metadata->GetColumns("", "", metadata->AddEscapeCharToWildcards("cat_a_b"), ""), "COLUMN_NAME"),
            (std::vector<AnsiString>{"x"}));
}

TEST_F(MySQLCatalogue, SelectMetadataComesFromTheCatalogue) {
  Ref<IZResultSet> rows = Connect()->CreateStatement()->ExecuteQuery("select * from cat_cols");
  Ref<IZResultSetMetadata> columns = rows->GetMetadata();
  ASSERT_EQ(columns->GetColumnCount(), 10);
  EXPECT_EQ(columns->GetTableName(1), "cat_cols");
  EXPECT_EQ(columns->GetColumnName(4), "name");
  EXPECT_TRUE(columns->IsWritable(4));
  EXPECT_FALSE(columns->IsReadOnly(4));
  EXPECT_TRUE(columns->IsAutoIncrement(1));
  // A result's own field data says that a column is an enum but not which members it has, so
  // stBoolean has to come from the column's definition in the catalogue.
  EXPECT_EQ(columns->GetColumnType(3), stBoolean);
  EXPECT_EQ(columns->GetDefaultValue(4), "''");

  // An expression belongs to no table column, so it can't be written.
  Ref<IZResultSet> computed = Connect()->CreateStatement()->ExecuteQuery("select 1 + 1 as two");
  EXPECT_TRUE(computed->GetMetadata()->IsReadOnly(1));
  EXPECT_FALSE(computed->GetMetadata()->IsWritable(1));
}

TEST_F(MySQLCatalogue, CatalogsAndTableTypes) {
  // The server has databases of its own, so only the presence of kalmir is checked.
  std::vector<AnsiString> catalogs = Values(metadata->GetCatalogs(), "TABLE_CAT");
  EXPECT_NE(std::find(catalogs.begin(), catalogs.end(), "kalmir"), catalogs.end());
  EXPECT_EQ(Values(metadata->GetTableTypes(), "TABLE_TYPE"), (std::vector<AnsiString>{"TABLE"}));
}

}  // namespace
