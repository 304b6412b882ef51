// Changes posted through a query whose rows the server streams: each reaches
// the table exactly, as the client finds it, or is refused by name with the
// table unchanged; never taken as posted with nothing written. The rows the
// query had not listed yet show after the post once each, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/format.h"
#include "sql/core/dbc/generic_resolver.h"
#include "tests/sql/dataset/insert_cases.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/owned_query.h"

namespace {

using insert_cases::Ids;

constexpr int kStreamedRows = 40;
constexpr char kStreamedTable[] = "ds_streamed_posts";

class MySQLStreamedPostsTest : public MySQLDatasetTest {
protected:
  // Table kStreamedTable of ids 1..kStreamedRows (AUTO_INCREMENT) and texts "r<id>", and a
  // streamed query on it in id order.
  void OpenStreamed() {
    std::string fill = Format("DROP TABLE IF EXISTS %s; CREATE TABLE %s (id INT AUTO_INCREMENT PRIMARY KEY,"
                              " v VARCHAR(10)); INSERT INTO %s VALUES ",
                              {kStreamedTable, kStreamedTable, kStreamedTable});
    for (int id = 1; id <= kStreamedRows; ++id)
      fill += (id > 1 ? ", (" : "(") + std::to_string(id) + ", 'r" + std::to_string(id) + "')";
    Client(fill);
    query->Close();
    query->Properties()->Clear();
    query->Properties()->Add("useresult=true");
    Open(Format("SELECT id, v FROM %s ORDER BY id", {kStreamedTable}));
  }
  // The table as the client finds it: "id:v" joined by commas, in id order.
  static std::string TableRows() {
    return Client(Format("SELECT GROUP_CONCAT(id, ':', v ORDER BY id) FROM %s", {kStreamedTable}));
  }
  static std::string Joined(const std::map<int, std::string>& rows) {
    std::string text;
    for (const auto& [id, v] : rows) text += (text.empty() ? "" : ",") + std::to_string(id) + ":" + v;
    return text + "\n";
  }
};

enum class Change { kInsert, kInsertServerId, kEdit, kDelete };

// Each change, mid-stream (after a few moves) and once every row is read
// (Last), posted at once or kept and applied.
TEST_F(MySQLStreamedPostsTest, AChangeReachesTheTableAndEveryRowShowsOnce) {
  const struct {
    const char* name;
    Change change;
  } changes[] = {{"insert", Change::kInsert},
                 {"insert taking the server's id", Change::kInsertServerId},
                 {"edit", Change::kEdit},
                 {"delete", Change::kDelete}};
  for (const auto& c : changes)
    for (const bool last : {false, true})
      for (const bool cached : {false, true}) {
        SCOPED_TRACE(Format("%s, %s, %s", {c.name, last ? "after Last" : "mid-stream",
                                           cached ? "cached updates" : "posted at once"}));
        OpenStreamed();
        query->SetCachedUpdates(cached);
        if (last) query->Last();
        else insert_cases::Moves(query, 3);
        const int at = insert_cases::Current(query);
        std::map<int, std::string> rows;
        for (int id = 1; id <= kStreamedRows; ++id) rows[id] = "r" + std::to_string(id);
        const std::string before = Joined(rows);
        Ids shown = insert_cases::Range(1, kStreamedRows);
        const auto position = std::find(shown.begin(), shown.end(), at);
        switch (c.change) {
          case Change::kInsert:
          case Change::kInsertServerId: {
            const int id = c.change == Change::kInsert ? 100 : kStreamedRows + 1;
            query->Insert();
            if (c.change == Change::kInsert) query->FieldNamed("id")->SetValueAsInteger(id);
            query->FieldNamed("v")->SetValueAsString("new");
            query->Post();
            rows[id] = "new";
            shown.insert(position, id);
            break;
          }
          case Change::kEdit:
            query->Edit();
            query->FieldNamed("v")->SetValueAsString("edited");
            query->Post();
            rows[at] = "edited";
            break;
          case Change::kDelete:
            query->Delete();
            rows.erase(at);
            shown.erase(position);
            break;
        }
        if (cached) {
          EXPECT_EQ(TableRows(), before);
          query->SetCachedUpdates(false);
        }
        EXPECT_EQ(TableRows(), Joined(rows));
        // The record shown gets the id at once; applied, the id shows among the rows.
        if (c.change == Change::kInsertServerId && !cached) {
          EXPECT_EQ(insert_cases::Current(query), kStreamedRows + 1);
        }
        EXPECT_EQ(insert_cases::Shown(query), shown);
      }
}

// Inserts among rows the stream has still to send, as the client finds them.
TEST_F(MySQLStreamedPostsTest, InsertsAmongRowsStillStreamedShowEveryRowOnce) {
  insert_cases::Check([](const std::string& sql) { Client(sql); },
                      [](const std::string& where) {
                        std::string ids = Client("SELECT GROUP_CONCAT(id ORDER BY id) FROM insert_rows WHERE " + where);
                        return ids.substr(0, ids.find_last_not_of('\n') + 1);
                      },
                      [&] {
                        OwnedQuery streamed = NewUpdateAllQuery(connection);
                        streamed->Properties()->Add("useresult=true");
                        return streamed;
                      });
  Client("DROP TABLE insert_rows");
}

// A column the table computes reads as any other while the rows come; its
// change is refused by name once the catalogue can be asked, the table and
// the record as they were, and the next change of a column it keeps posts.
TEST_F(MySQLStreamedPostsTest, AChangeOfAColumnTheTableComputesIsRefusedByName) {
  Client(Format("DROP TABLE IF EXISTS %s; CREATE TABLE %s (id INT PRIMARY KEY, a INT, g INT AS (a + 1));"
                " INSERT INTO %s (id, a) VALUES (1, 10), (2, 20), (3, 30)",
                {kStreamedTable, kStreamedTable, kStreamedTable}));
  const auto rows = [] { return Client(Format("SELECT GROUP_CONCAT(id, ':', a, ':', g ORDER BY id) FROM %s", {kStreamedTable})); };
  const std::string before = rows();
  query->Properties()->Add("useresult=true");
  Open(Format("SELECT id, a, g FROM %s ORDER BY id", {kStreamedTable}));
  query->Edit();
  query->FieldNamed("g")->SetValueAsInteger(99);
  EXPECT_EQ(ErrorOf<Exception>([&] { query->Post(); }),
            Format(SZChangedColumnNotWritable, {"g", Format("kalmir.%s", {kStreamedTable})}));
  query->Cancel();
  EXPECT_EQ(query->FieldNamed("g")->ValueAsInteger(), 11);
  EXPECT_EQ(rows(), before);
  query->Edit();
  query->FieldNamed("a")->SetValueAsInteger(15);
  query->Post();
  EXPECT_EQ(rows(), "1:15:16,2:20:21,3:30:31\n");
}

}  // namespace
