// Legal tables and results that must open and post: a generated column
// (every-column posts leave it to the server), an unsigned DECIMAL(10,0)
// whose MAX() needs 64 bits.
#include <gtest/gtest.h>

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

}  // namespace
