// Rows of a TZQuery on SQLite as a user moves through them, judged by the
// sqlite3 tool. The driver caches a whole result at once, ahead of the rows
// the query has listed: an insert, a scroll back, a filter set again or a
// locate must still show every row once and change the row shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sql/dataset/insert_cases.h"
#include "tests/sql/dataset/owned_query.h"
#include "tests/sql/dataset/sqlite_session.h"
#include "tests/sql/dataset/twin_keys.h"

namespace {

constexpr int kRows = 100;

class SQLiteQueryRowsTest : public SQLiteSessionTest {
protected:
  // Table t of ids 1..kRows, texts "r<id>", and a query on it in id order.
  OwnedQuery OpenRows() {
    std::string fill = "CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(10)); INSERT INTO t VALUES ";
    for (int id = 1; id <= kRows; ++id)
      fill += (id > 1 ? ", (" : "(") + std::to_string(id) + ", 'r" + std::to_string(id) + "')";
    Tool(fill + ";");
    OwnedQuery query = NewUpdateAllQuery(connection);
    query->SQL().Add("SELECT id, v FROM t ORDER BY id");
    query->Open();
    return query;
  }
  // The ids the query shows, first to last.
  static std::vector<int> Shown(TZQuery* query) {
    std::vector<int> ids;
    for (query->First(); !query->Eof(); query->Next()) ids.push_back(query->FieldNamed("id")->ValueAsInteger());
    return ids;
  }
  static std::vector<int> Ids(int from, int to) {
    std::vector<int> ids;
    for (int id = from; id <= to; ++id) ids.push_back(id);
    return ids;
  }
  static int Current(TZQuery* query) { return query->FieldNamed("id")->ValueAsInteger(); }
  // Edits the current record's text; the id of the row sqlite3 then finds it in.
  std::string EditCurrent(TZQuery* query) {
    query->Edit();
    query->FieldNamed("v")->SetValueAsString("edited");
    query->Post();
    return Tool("SELECT group_concat(id) FROM t WHERE v = 'edited';");
  }
};

// A new row posted before the rest is fetched stands where it was inserted;
// no row after it is passed over or shown twice, and the next row is the one
// an edit reaches.
TEST_F(SQLiteQueryRowsTest, AnInsertBeforeTheRestIsFetchedShowsEveryRowOnce) {
  const struct {
    int moves;
    const char* filter;  // the ids it hides are left out below
  } cases[] = {{0, ""}, {3, ""}, {60, "id <> 70"}};
  for (const auto& [moves, filter] : cases) {
    SCOPED_TRACE(moves);
    Tool("DROP TABLE IF EXISTS t;");
    OwnedQuery query = OpenRows();
    query->SetFilter(filter);
    query->SetFiltered(*filter != 0);
    for (int i = 0; i < moves; ++i) query->Next();
    query->Insert();
    query->FieldNamed("id")->SetValueAsInteger(1000);
    query->FieldNamed("v")->SetValueAsString("new");
    query->Post();
    query->Next();
    ASSERT_EQ(Current(query.get()), moves + 1);
    EXPECT_EQ(EditCurrent(query.get()), std::to_string(moves + 1));
    std::vector<int> expected = Ids(1, moves);
    expected.push_back(1000);
    for (int id : Ids(moves + 1, kRows))
      if (*filter == 0 || id != 70) expected.push_back(id);
    EXPECT_EQ(Shown(query.get()), expected);
    EXPECT_EQ(Tool("SELECT count(*) FROM t;"), std::to_string(kRows + 1));
  }
}

// Inserts and appends among rows still to fetch, with a filter, a cancel, a
// delete or an edit after them, in an empty query and a wholly listed one.
TEST_F(SQLiteQueryRowsTest, InsertsAmongRowsStillToFetchShowEveryRowOnce) {
  insert_cases::Check([&](const std::string& sql) { Tool(sql); },
                      [&](const std::string& where) {
                        return Tool("SELECT group_concat(id) FROM (SELECT id FROM insert_rows WHERE " + where +
                                    " ORDER BY id);");
                      },
                      [&] { return NewUpdateAllQuery(connection); });
}

// Rows read back (a scroll up, a grid showing earlier records) move the
// cached result's cursor: the next fetch goes on from the last row fetched.
TEST_F(SQLiteQueryRowsTest, ScrollingBackAndOnShowsEveryRowOnce) {
  OwnedQuery query = OpenRows();
  const struct {
    int forward, back;
  } moves[] = {{1, 1}, {5, 3}, {40, 39}};
  for (const auto& [forward, back] : moves) {
    SCOPED_TRACE(std::to_string(forward) + " on, " + std::to_string(back) + " back");
    query->Close();
    query->Open();
    for (int i = 0; i < forward; ++i) query->Next();
    for (int i = 0; i < back; ++i) query->Prior();
    ASSERT_EQ(Current(query.get()), 1 + forward - back);
    query->Last();
    EXPECT_EQ(Current(query.get()), kRows);
    EXPECT_EQ(query->RecordTotal(), kRows);
    EXPECT_EQ(Shown(query.get()), Ids(1, kRows));
  }
}

// A filter set on and off while rows are still to fetch keeps the record the
// cursor was on, shows every row it passes, and an edit reaches that row.
TEST_F(SQLiteQueryRowsTest, AFilterSetAgainKeepsItsRecordAndEveryRow) {
  OwnedQuery query = OpenRows();
  for (int i = 0; i < 4; ++i) query->Next();
  ASSERT_EQ(Current(query.get()), 5);
  query->SetFilter("id > 2");
  query->SetFiltered(true);
  EXPECT_EQ(Current(query.get()), 5);
  EXPECT_EQ(EditCurrent(query.get()), "5");
  EXPECT_EQ(Shown(query.get()), Ids(3, kRows));
  query->SetFilter("id < 50");
  query->Last();
  EXPECT_EQ(Current(query.get()), 49);
  query->SetFiltered(false);
  EXPECT_EQ(Current(query.get()), 49);
  EXPECT_EQ(Shown(query.get()), Ids(1, kRows));
}

// A post that moves its row in a sorted query leaves the cursor on that row,
// not on the one the sort put where it was: the next edit reaches it.
TEST_F(SQLiteQueryRowsTest, APostInASortedQueryStaysOnThePostedRow) {
  OwnedQuery query = OpenRows();
  query->SetSortedFields("v Desc");
  query->First();
  query->Next();
  query->Next();
  ASSERT_EQ(Current(query.get()), 97);  // r99, r98, r97
  query->Edit();
  query->FieldNamed("v")->SetValueAsString("a");
  query->Post();
  EXPECT_EQ(Current(query.get()), 97);
  EXPECT_EQ(EditCurrent(query.get()), "97");
}

// Texts that differ only by trailing blanks or letter case are other keys:
// a locate finds each one's own row, as the edit after it shows.
TEST_F(SQLiteQueryRowsTest, ALocateFindsOnlyItsOwnTwin) {
  Tool(std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(10)); INSERT INTO t VALUES ") + twin_keys::kRows +
       ";");
  OwnedQuery query = NewUpdateAllQuery(connection);
  query->SQL().Add("SELECT id, v FROM t ORDER BY id");
  query->Open();
  twin_keys::ExpectEachTwinFoundAlone(query.get());
  EXPECT_EQ(EditCurrent(query.get()), "4");
}

}  // namespace
