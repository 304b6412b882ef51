// A NULL in a TEXT, BLOB or BIT column stays NULL however often the cursor
// comes back to its row, and a post of that row (untouched or with another
// column changed, in either update mode) leaves it NULL.
#include <gtest/gtest.h>

#include "tests/sql/dataset/mysql_fixture.h"

namespace {

class MySQLNullStreamsTest : public MySQLDatasetTest {};

TEST_F(MySQLNullStreamsTest, NullStaysNullAfterRevisitsAndPosts) {
  const std::string nulls = "1\tNULL\tNULL\tNULL\n2\tNULL\tNULL\tNULL\n";
  for (TZUpdateMode mode : {umUpdateChanged, umUpdateAll}) {
    SCOPED_TRACE(mode == umUpdateAll ? "every column" : "changed columns");
    Client("DROP TABLE IF EXISTS ds_nulls; CREATE TABLE ds_nulls (id INT PRIMARY KEY, t TEXT, b BLOB, f BIT(5),"
           " n INT) CHARACTER SET utf8mb4; INSERT INTO ds_nulls (id) VALUES (1), (2);");
    query->SetUpdateMode(mode);
    Open("select id, t, b, f, n from ds_nulls order by id");
    for (int round = 0; round < 2; ++round) {
      for (query->First(); !query->Eof(); query->Next())
        for (const char* name : {"t", "b", "f"}) EXPECT_TRUE(query->FieldNamed(name)->IsNull()) << name;
      query->Last();
      query->Prior();
    }
    query->First();
    query->Edit();
    query->Post();
    query->Next();
    query->Edit();
    query->FieldNamed("n")->SetValueAsInteger(7);
    query->Post();
    query->First();
    EXPECT_TRUE(query->FieldNamed("t")->IsNull());
    query->Close();
    EXPECT_EQ(Client("select id, IF(t IS NULL, 'NULL', HEX(t)), IF(b IS NULL, 'NULL', HEX(b)),"
                     " IF(f IS NULL, 'NULL', HEX(f)) from ds_nulls order by id"),
              nulls);
    EXPECT_EQ(Client("select n from ds_nulls where id = 2"), "7\n");
  }
}

}  // namespace
