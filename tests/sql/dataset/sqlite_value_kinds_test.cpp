// Every column type the SQLite driver tells apart through every path
// (value_kinds/path_runner.h), judged by the sqlite3 tool. The driver keeps
// text as the bytes it is given, so the tool's UTF-8 comes back as it went.
#include <cstdio>

#include <gtest/gtest.h>

#include "sql/dataset/update_sql.h"
#include "tests/sql/dataset/sqlite_session.h"
#include "tests/sql/value_kinds/edit_writer.h"
#include "tests/sql/value_kinds/sqlite_file_peer.h"
#include "tests/sql/value_kinds/sqlite_long_texts.h"

namespace {

using namespace value_kinds;

using SQLiteValueKindsTest = SQLiteSessionTest;

TEST_F(SQLiteValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  SQLiteFilePeer peer(connection, DatabasePath());
  PathRunner runner(peer);
  int number = 0;
  for (const Column& column : SQLiteColumns()) runner.Run("vk" + std::to_string(number++), column);
  // Whole seconds, as the library's own datetime() writes them: the driver
  // reads these a word at a time.
  runner.Run("vk" + std::to_string(number++), Stamps("DATETIME", {1000, 1, 1}, {9999, 12, 31}, 0));
  runner.RefuseStalePost("vk_stale", SQLiteColumns().front());
}

// Every value written over another by parameter, cached-result updater and
// field edit, and appended as a new row; a text longer than its column
// declares among them.
TEST_F(SQLiteValueKindsTest, EveryValueWrittenIsStoredExactly) {
  SQLiteFilePeer peer(connection, DatabasePath());
  WriteSweep sweep(peer);
  int number = 0, judged = 0;
  for (const Column& column : SQLiteColumns()) judged += sweep.Run("w" + std::to_string(number++), column);
  EXPECT_GT(judged, 0);
  std::printf("written: %d values judged\n", judged);
}

TEST_F(SQLiteValueKindsTest, TextsLongerThanDeclaredAreWrittenWhole) {
  SQLiteFilePeer peer(connection, DatabasePath());
  ExpectLongTextsWrittenWhole(peer);
}

// An insert statement of the user's own names a column the new record left
// empty, its default one the record's field cannot hold (a fraction in a
// whole-number column): the row stores the default, not NULL.
TEST_F(SQLiteValueKindsTest, AnInsertOfItsOwnStoresTheDefaultOfAnEmptyColumn) {
  SQLiteFilePeer peer(connection, DatabasePath());
  peer.Client("DROP TABLE IF EXISTS ld; CREATE TABLE ld (id INTEGER PRIMARY KEY, n INTEGER DEFAULT 2.5, other INTEGER);");
  TZUpdateSQL* update = new TZUpdateSQL(nullptr);
  update->InsertSQL().SetText("INSERT INTO ld (id, n, other) VALUES (:id, :n, :other)");
  TZQuery* query = new TZQuery(nullptr);
  query->SetConnection(connection);
  query->SetUpdateObject(update);
  query->SQL().Add("SELECT id, n, other FROM ld");
  query->Open();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  query->FieldNamed("other")->SetValueAsInteger(7);
  query->Post();
  query->Free();
  update->Free();
  EXPECT_EQ(peer.Client("SELECT typeof(n), n, other FROM ld;"), "real|2.5|7\n");
}

}  // namespace
