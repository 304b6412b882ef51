// Legal tables and results that must open and post: a generated column
// (every-column posts leave it to the server), an unsigned DECIMAL(10,0)
// whose MAX() needs 64 bits, wide tables and rows, empty columns, a SERIAL
// key, ENUM flags, a failed send of cached changes.
#include <gtest/gtest.h>

#include "platform/rtl/format.h"
#include "tests/sql/dataset/mysql_fixture.h"

namespace {

class MySQLDeadEndsTest : public MySQLDatasetTest {};

TEST_F(MySQLDeadEndsTest, GeneratedColumnsAreLeftToTheServer) {
  for (TZUpdateMode mode : {umUpdateChanged, umUpdateAll}) {
    SCOPED_TRACE(mode == umUpdateAll ? "every column" : "changed columns");
    Client("DROP TABLE IF EXISTS ds_generated; CREATE TABLE ds_generated (id INT PRIMARY KEY, a INT,"
           " v INT AS (a * 2) VIRTUAL, s INT AS (a + 1) STORED); INSERT INTO ds_generated (id, a) VALUES (1, 1);");
    query->SetUpdateMode(mode);
    Open("select id, a, v, s from ds_generated order by id");
    query->Edit();
    query->FieldNamed("a")->SetValueAsInteger(5);
    query->Post();
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(2);
    query->FieldNamed("a")->SetValueAsInteger(7);
    query->Post();
    query->Close();
    EXPECT_EQ(Client("select id, a, v, s from ds_generated order by id"), "1\t5\t10\t6\n2\t7\t14\t8\n");
  }
}

TEST_F(MySQLDeadEndsTest, MaxOfAnUnsignedTenDigitDecimalKeepsEveryDigit) {
  Client("DROP TABLE IF EXISTS ds_wide_max; CREATE TABLE ds_wide_max (v DECIMAL(10,0) UNSIGNED);"
         " INSERT INTO ds_wide_max VALUES (9999999999), (4294967296);");
  Open("select max(v) as m, min(v) as n from ds_wide_max");
  EXPECT_EQ(query->FieldNamed("m")->ValueAsString(), "9999999999");
  EXPECT_EQ(query->FieldNamed("n")->ValueAsString(), "4294967296");
  Ref<IZResultSet> rows =
      connection->DbcConnection()->CreateStatement()->ExecuteQuery("select max(v) from ds_wide_max");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetLong(1), 9999999999LL);
}

// Each table opens, takes an edit of its last column and a new row, and the
// client sees both: more columns than 256, rows wider than 32 and 64 KiB,
// texts and bytes wider than 32 KB, columns of no width.
TEST_F(MySQLDeadEndsTest, WideTablesAndEmptyColumnsOpenAndPost) {
  const auto columns = [](int count, const std::string& type) {
    std::string list;
    for (int i = 1; i <= count; ++i) list += ", c" + std::to_string(i) + " " + type;
    return list;
  };
  const struct {
    const char* what;
    std::string columns;  // after the key
    const char* last;     // the column edited
    const char* value;    // set on row 1
    const char* stored;   // HEX() of the column in rows 1 and 2, as the client prints them
  } cases[] = {
      {"1,000 columns", columns(1000, "INT DEFAULT 1"), "c1000", "7", "1\t7\n2\t1\n"},
      {"a row of 60 KB", columns(30, "VARCHAR(2000) DEFAULT 'q'"), "c30", "x", "1\t78\n2\t71\n"},
      {"a text of 65,516 bytes", ", v VARCHAR(65516)", "v", "x", "1\t78\n2\tNULL\n"},
      {"a text of 8,192 UTF-8 characters", ", v VARCHAR(8192) CHARACTER SET utf8mb4", "v", "x", "1\t78\n2\tNULL\n"},
      {"bytes of 40,000", ", v VARBINARY(40000)", "v", "x", "1\t78\n2\tNULL\n"},
      {"no width", ", b BINARY(0) NOT NULL DEFAULT '', v CHAR(0)", "v", "", "1\t\n2\tNULL\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Client("DROP TABLE IF EXISTS ds_wide; CREATE TABLE ds_wide (id INT PRIMARY KEY" + c.columns +
           ") CHARACTER SET latin1; INSERT INTO ds_wide (id) VALUES (1);");
    query->Close();
    Open("select * from ds_wide order by id");
    query->Edit();
    query->FieldNamed(c.last)->SetValueAsString(c.value);
    query->Post();
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(2);
    query->Post();
    EXPECT_EQ(Client(std::string("select id, hex(") + c.last + ") from ds_wide order by id"), c.stored);
    // Read without a dataset, the last column comes from the library's row
    // by its index.
    Ref<IZResultSet> rows =
        connection->DbcConnection()->CreateStatement()->ExecuteQuery("select * from ds_wide where id = 1");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(rows->GetMetadata()->GetColumnCount()), c.value);
    rows->Close();
  }
}

// A table another session made again with other columns after a query
// listed it opens with its columns as they are now, not as the listing kept
// from before has them.
TEST_F(MySQLDeadEndsTest, ATableMadeAgainOpensWithItsColumnsAsTheyAreNow) {
  Client("DROP TABLE IF EXISTS ds_again; CREATE TABLE ds_again (id INT PRIMARY KEY, v INT);"
         " INSERT INTO ds_again VALUES (1, 7);");
  Open("select * from ds_again");
  EXPECT_EQ(query->FieldNamed("v")->ValueAsString(), "7");
  query->Close();
  Client("DROP TABLE ds_again; CREATE TABLE ds_again (id INT PRIMARY KEY, v VARCHAR(5), w VARCHAR(5));"
         " INSERT INTO ds_again VALUES (1, 'x', 'y');");
  Open("select * from ds_again");
  EXPECT_EQ(query->FieldNamed("v")->ValueAsString(), "x");
  EXPECT_EQ(query->FieldNamed("w")->ValueAsString(), "y");
}

// A row wider than a record holds (its size travels in 16 bits) is refused
// by name: its table and its widest columns.
TEST_F(MySQLDeadEndsTest, ARowWiderThanARecordIsRefusedByItsTableAndColumns) {
  Client("DROP TABLE IF EXISTS ds_too_wide; CREATE TABLE ds_too_wide (a VARCHAR(8000), b VARCHAR(8192))"
         " CHARACTER SET latin1;");
  const auto copies = [](int count) {
    std::string list = "select a";
    for (int i = 1; i <= count; ++i) list += ", b b" + std::to_string(i);
    return list + " from ds_too_wide";
  };
  EXPECT_EQ(ErrorOf<Exception>([&] { Open(copies(8)); }),
            "A row of ds_too_wide takes 73596 bytes, more than the 65535 a record holds; its widest columns:"
            " b1 (8197), b2 (8197), b3 (8197)");
  EXPECT_FALSE(query->Active());
  Open(copies(7));
  EXPECT_TRUE(query->Active());
}

// A SERIAL key (BIGINT UNSIGNED AUTO_INCREMENT) the server gives a new row
// is read back, so the row can be edited at once.
TEST_F(MySQLDeadEndsTest, SerialKeyOfANewRowIsReadBack) {
  Client("DROP TABLE IF EXISTS ds_serial; CREATE TABLE ds_serial (id SERIAL, v INT);"
         " INSERT INTO ds_serial (id, v) VALUES (18446744073709551610, 1);");
  Open("select id, v from ds_serial order by id");
  query->Append();
  query->FieldNamed("v")->SetValueAsInteger(2);
  query->Post();
  EXPECT_EQ(query->FieldNamed("id")->ValueAsString(), "18446744073709551611");
  query->Edit();
  query->FieldNamed("v")->SetValueAsInteger(3);
  query->Post();
  EXPECT_EQ(Client("select id, v from ds_serial order by id"), "18446744073709551610\t1\n18446744073709551611\t3\n");
}

// ENUM('Y','N') and ENUM('N','Y') are flags, written back and compared as
// their own members (a number would pick a member by its place); the
// invalid member '' is no flag and is refused by name. Members of other
// letters (ENUM('y','n')) are texts and come back as themselves. Keyless,
// so the flags are in each row's condition too.
TEST_F(MySQLDeadEndsTest, EnumFlagsComeBackAsThemselves) {
  Client("DROP TABLE IF EXISTS ds_flags; CREATE TABLE ds_flags (id INT, f ENUM('Y','N'),"
         " t ENUM('y','n') COLLATE latin1_bin, o INT, g ENUM('N','Y')) CHARACTER SET latin1;"
         " INSERT INTO ds_flags VALUES (1, 'Y', 'y', 0, 'Y'), (2, 'N', 'n', 0, 'N'), (3, NULL, NULL, 0, NULL);");
  Open("select id, f, t, o, g from ds_flags order by id");
  EXPECT_EQ(query->FieldNamed("f")->DataType(), ftBoolean);
  EXPECT_EQ(query->FieldNamed("g")->DataType(), ftBoolean);
  EXPECT_EQ(query->FieldNamed("t")->DataType(), ftString);
  EXPECT_EQ(Column(query, "t"), (std::vector<AnsiString>{"y", "n", ""}));
  for (query->First(); !query->Eof(); query->Next()) {
    query->Edit();
    query->FieldNamed("o")->SetValueAsInteger(1);
    query->Post();
  }
  query->First();
  EXPECT_TRUE(query->FieldNamed("f")->ValueAsBoolean());
  EXPECT_TRUE(query->FieldNamed("g")->ValueAsBoolean());
  query->Edit();
  query->FieldNamed("f")->SetValueAsBoolean(false);
  query->FieldNamed("g")->SetValueAsBoolean(false);
  query->Post();
  query->Next();
  query->Edit();
  query->FieldNamed("g")->SetValueAsBoolean(true);
  query->Post();
  query->Close();
  EXPECT_EQ(Client("select id, f, t, o, g from ds_flags order by id"),
            "1\tN\ty\t1\tN\n2\tN\tn\t1\tY\n3\tNULL\tNULL\t1\tNULL\n");
  Client("SET SESSION sql_mode = ''; INSERT INTO ds_flags VALUES (4, '', 'y', 0, 'N');");
  EXPECT_EQ(Client("select id, f from ds_flags where id = 4"), "4\t\n");
  Open("select id, f from ds_flags order by id");
  query->Last();
  EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), 4);
  EXPECT_EQ(ErrorOf<Exception>([&] { query->FieldNamed("f")->ValueAsBoolean(); }),
            "The value '' of column f is not a flag that a field can hold");
}

// A Boolean parameter on a session that is not strict: a flag column of
// either member order stores it as meant, a TINYINT(1) or BIT(1) column
// (which would store the letter as 0, or as 1) refuses it by name and keeps
// no row; a dataset's flag field still posts on that session.
TEST_F(MySQLDeadEndsTest, ABooleanParameterOnASessionNotStrictIsExactOrRefused) {
  Client("DROP TABLE IF EXISTS ds_lax_flags; CREATE TABLE ds_lax_flags (id INT PRIMARY KEY, t TINYINT(1),"
         " b BIT(1), e ENUM('N','Y'), f ENUM('Y','N'));");
  query->SQL().Add("SET SESSION sql_mode = ''");
  query->ExecuteSQL();
  int id = 0;
  for (const bool value : {true, false})
    for (const char* column : {"t", "b", "e", "f"}) {
      SCOPED_TRACE(Format("%s, %d", {column, int(value)}));
      query->SQL().Clear();
      query->SQL().Add(Format("INSERT INTO ds_lax_flags (id, %s) VALUES (:i, :v)", {column}));
      query->Params().ParamNamed("i")->SetValueAsInteger(++id);
      query->Params().ParamNamed("v")->SetValueAsBoolean(value);
      const std::string error = ErrorOf<Exception>([&] { query->ExecuteSQL(); });
      const bool flag = column[0] == 'e' || column[0] == 'f';
      // The server names the column either way.
      const bool named = error.find(Format("column '%s'", {column})) != std::string::npos ||
                         error.find(Format("ds_lax_flags`.`%s`", {column})) != std::string::npos;
      EXPECT_EQ(named, !flag) << error;
      if (flag) {
        EXPECT_EQ(error, "");
      }
    }
  EXPECT_EQ(Client("select id, t, HEX(b), e, f from ds_lax_flags order by id"),
            "3\tNULL\tNULL\tY\tNULL\n4\tNULL\tNULL\tNULL\tY\n7\tNULL\tNULL\tN\tNULL\n8\tNULL\tNULL\tNULL\tN\n");
  Open("select id, e, f from ds_lax_flags order by id");
  query->Edit();
  query->FieldNamed("e")->SetValueAsBoolean(false);
  query->FieldNamed("f")->SetValueAsBoolean(true);
  query->Post();
  query->Close();
  EXPECT_EQ(Client("select e, f from ds_lax_flags where id = 3"), "N\tY\n");
}

// Where the statement cannot run strict (its own SET STATEMENT list replaces
// the library's, IGNORE makes the refusal a warning) a Boolean parameter is
// refused before anything is sent. The server's default mode is strict only
// for transactional tables: a later row of a multi-row INSERT into MyISAM or
// Aria would store the letter as 0 (true) or as b'1' (false) there.
TEST_F(MySQLDeadEndsTest, ABooleanParameterIsStoredAsMeantOrRefusedWithNothingStored) {
  struct Case {
    const char* mode;  // nullptr: the server's default
    const char* engine;
    const char* sql;   // %s: the column
    bool refusedBeforeSent;
  };
  const Case cases[] = {
      {"''", "InnoDB", "SET STATEMENT max_statement_time=100 FOR INSERT INTO ds_bool (id, %s) VALUES (:i, :v)", true},
      {nullptr, "InnoDB", "SET STATEMENT sql_mode='' FOR INSERT INTO ds_bool (id, %s) VALUES (:i, :v)", true},
      {nullptr, "InnoDB", "INSERT IGNORE INTO ds_bool (id, %s) VALUES (:i, :v)", true},
      {nullptr, "InnoDB", "UPDATE IGNORE ds_bool SET %s = :v WHERE id IN (1000, :i)", true},
      {"''", "MyISAM", "INSERT /*!50100 IGNORE */ INTO ds_bool (id, %s) VALUES (:i, :v)", true},
      {nullptr, "MyISAM", "INSERT INTO ds_bool (id, %s) VALUES (30, NULL), (:i, :v)", false},
      {nullptr, "Aria", "INSERT INTO ds_bool (id, %s) VALUES (30, NULL), (:i, :v)", false},
      {"'STRICT_TRANS_TABLES'", "MyISAM",
       "INSERT INTO ds_bool (id, %s) SELECT :i, :v FROM ds_bool IGNORE INDEX (k) WHERE id = 1000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Client(Format("DROP TABLE IF EXISTS ds_bool; CREATE TABLE ds_bool (id INT, t TINYINT(1), b BIT(1),"
                  " f ENUM('N','Y'), KEY k (id)) ENGINE=%s; INSERT INTO ds_bool (id) VALUES (1000);",
                  {c.engine}));
    query->SQL().Clear();
    query->SQL().Add(Format("SET SESSION sql_mode = %s", {c.mode ? c.mode : "DEFAULT"}));
    query->ExecuteSQL();
    int id = 0;
    for (const bool value : {true, false})
      for (const char* column : {"t", "b", "f"}) {
        SCOPED_TRACE(Format("%s, %d", {column, int(value)}));
        query->SQL().Clear();
        query->SQL().Add(Format(c.sql, {column}));
        query->Params().ParamNamed("i")->SetValueAsInteger(++id);
        query->Params().ParamNamed("v")->SetValueAsBoolean(value);
        const std::string error = ErrorOf<Exception>([&] { query->ExecuteSQL(); });
        const bool flag = column[0] == 'f';
        const std::string stored =
            Client(Format("SELECT id, %s FROM ds_bool WHERE id IN (1000, %d) AND %s IS NOT NULL",
                          {column[0] == 'b' ? "b + 0" : column, id, column}));
        if (c.refusedBeforeSent) {
          EXPECT_NE(error.find(": a Boolean cannot be checked under IGNORE"), std::string::npos) << error;
          EXPECT_EQ(stored, "");
        } else if (flag) {
          EXPECT_EQ(error, "");
          EXPECT_EQ(stored, Format("%d\t%s\n", {id, value ? "Y" : "N"}));
        } else {
          // The server names the column either way.
          EXPECT_TRUE(error.find(Format("ds_bool`.`%s`", {column})) != std::string::npos ||
                      error.find(Format("column '%s'", {column})) != std::string::npos)
              << error;
          EXPECT_EQ(stored, "");
        }
      }
  }
}

// Cached changes whose send fails stay pending, named by the server's error;
// cancelling them gives the rows back as they were, and the query can be
// refreshed and closed again.
TEST_F(MySQLDeadEndsTest, FailedSendOfCachedChangesCanBeCancelled) {
  Client("DROP TABLE IF EXISTS ds_cached; CREATE TABLE ds_cached (id INT PRIMARY KEY, v INT);"
         " INSERT INTO ds_cached VALUES (1, 1), (2, 2);");
  Open("select id, v from ds_cached order by id");
  query->SetCachedUpdates(true);
  query->Edit();
  query->FieldNamed("v")->SetValueAsInteger(10);
  query->Post();
  query->Next();
  query->Edit();
  query->FieldNamed("id")->SetValueAsInteger(1);
  query->Post();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(3);
  query->Post();
  EXPECT_NE(ErrorOf<Exception>([&] { query->SetCachedUpdates(false); }).find("Duplicate entry '1'"),
            AnsiString::npos);
  EXPECT_EQ(ErrorOf<Exception>([&] { query->Close(); }),
            "Dataset has cached updates not applied: apply or cancel them before closing");
  query->CancelUpdates();
  EXPECT_EQ(Column(query, "id"), (std::vector<AnsiString>{"1", "2"}));
  EXPECT_EQ(Column(query, "v"), (std::vector<AnsiString>{"10", "2"}));
  query->Refresh();
  query->Close();
  EXPECT_EQ(Client("select id, v from ds_cached order by id"), "1\t10\n2\t2\n");
}

}  // namespace
