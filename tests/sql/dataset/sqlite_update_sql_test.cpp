// The update SQL component's own statements on SQLite, judged by the sqlite3
// tool: a column's default stands in only for an inserted field the user
// never gave a value; a NULL the user set, and every value a modify or delete
// statement binds, reaches the server as it is.
#include <gtest/gtest.h>

#include "sql/dataset/query.h"
#include "sql/dataset/update_sql.h"
#include "tests/sql/dataset/sqlite_session.h"

namespace {

class SQLiteUpdateSQLTest : public SQLiteSessionTest {
protected:
  void SetUp() override {
    SQLiteSessionTest::SetUp();
    Tool("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT DEFAULT 'd', w TEXT);"
         "INSERT INTO t VALUES (1, 'x', 'a'), (2, NULL, 'b');");
    query->SetConnection(connection);
    query->SetUpdateObject(update);
  }
  void TearDown() override {
    query->Free();
    update->Free();
    SQLiteSessionTest::TearDown();
  }
  void Open() {
    query->SQL().SetText("SELECT id, v, w FROM t ORDER BY id");
    query->Open();
  }
  void Go(int id) { ASSERT_TRUE(query->LocateRecords("id", Variant(id), 0)); }

  TZQuery* query = new TZQuery(nullptr);
  TZUpdateSQL* update = new TZUpdateSQL(nullptr);
};

TEST_F(SQLiteUpdateSQLTest, ModifyAndDeleteBindNullsAsNull) {
  update->ModifySQL().SetText("UPDATE t SET v = :v, w = :w WHERE id = :OLD_id AND v IS :OLD_v");
  update->DeleteSQL().SetText("DELETE FROM t WHERE id = :OLD_id AND v IS :OLD_v");
  Open();
  Go(1);
  query->Edit();
  query->FieldNamed("v")->Clear();
  query->Post();
  EXPECT_EQ(Tool("SELECT quote(v), w FROM t WHERE id = 1"), "NULL|a");

  // The old NULL finds the row: a default in its place would match nothing.
  Go(2);
  query->Edit();
  query->FieldNamed("w")->SetValueAsString("c");
  query->Post();
  EXPECT_EQ(Tool("SELECT quote(v), w FROM t WHERE id = 2"), "NULL|c");
  query->Delete();
  EXPECT_EQ(Tool("SELECT id FROM t ORDER BY id"), "1");
}

TEST_F(SQLiteUpdateSQLTest, InsertGivesTheDefaultOnlyToAFieldNeverAssigned) {
  update->InsertSQL().SetText("INSERT INTO t (id, v, w) VALUES (:id, :v, :w)");
  Open();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(3);
  query->FieldNamed("w")->SetValueAsString("e");
  query->Post();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(4);
  query->FieldNamed("v")->Clear();
  query->Post();
  EXPECT_EQ(Tool("SELECT id, quote(v), quote(w) FROM t WHERE id > 2 ORDER BY id"), "3|'d'|'e'\n4|NULL|NULL");
  // The default the new row took stays through a later edit of another column.
  update->ModifySQL().SetText("UPDATE t SET v = :v, w = :w WHERE id = :OLD_id");
  Go(3);
  query->Edit();
  query->FieldNamed("w")->SetValueAsString("f");
  query->Post();
  EXPECT_EQ(Tool("SELECT quote(v), w FROM t WHERE id = 3"), "'d'|f");
}

}  // namespace
