// A new row posted without a value for a column with a default gets the
// value the server's default gives, whether the default is a text, a number
// or an expression; a text that looks like an expression stays a text.
#include <gtest/gtest.h>

#include "tests/sql/dataset/mysql_fixture.h"

namespace {

class MySQLDefaultsTest : public MySQLDatasetTest {};

TEST_F(MySQLDefaultsTest, AppendedRowGetsWhatEachDefaultGives) {
  Client("DROP TABLE IF EXISTS ds_defaults; CREATE TABLE ds_defaults (id INT PRIMARY KEY,"
         " u VARCHAR(36) DEFAULT uuid(), c VARCHAR(10) DEFAULT concat('a','b'),"
         " d DATE DEFAULT (curdate() + interval 1 day), t VARCHAR(10) DEFAULT 'uuid()',"
         " q VARCHAR(10) DEFAULT 'it''s', n INT DEFAULT 5, x DECIMAL(5,2) DEFAULT -1.5) CHARACTER SET utf8mb4;");
  Open("select id, u, c, d, t, q, n, x from ds_defaults");
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  query->Post();
  query->Close();
  EXPECT_EQ(Client("select u REGEXP '^[0-9a-f]{8}-[0-9a-f]{4}-', c, d = curdate() + interval 1 day, t, q, n, x"
                   " from ds_defaults"),
            "1\tab\t1\tuuid()\tit's\t5\t-1.50\n");
}

}  // namespace
