// Inserts, appends and the moves after them through a query on a table of
// ids 1..100 while rows are still to fetch, judged by the rows the query
// shows (none lost, none twice, in order), the record it stands on, and the
// ids the server's own client finds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sql/dataset/query.h"

namespace insert_cases {

using Ids = std::vector<int>;

inline Ids Range(int from, int to) {
  Ids ids;
  for (int id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}
inline Ids Cat(std::initializer_list<Ids> parts) {
  Ids ids;
  for (const Ids& part : parts) ids.insert(ids.end(), part.begin(), part.end());
  return ids;
}
inline void Moves(TZQuery* query, int count) {
  for (int i = 0; i < count; ++i) query->Next();
}
// A new record of id and text "new", inserted (or appended) and posted.
inline void Add(TZQuery* query, int id, bool append = false) {
  append ? query->Append() : query->Insert();
  query->FieldNamed("id")->SetValueAsInteger(id);
  query->FieldNamed("v")->SetValueAsString("new");
  query->Post();
}
inline int Current(TZQuery* query) { return query->FieldNamed("id")->ValueAsInteger(); }
inline Ids Shown(TZQuery* query) {
  Ids ids;
  for (query->First(); !query->Eof(); query->Next()) ids.push_back(Current(query));
  return ids;
}
inline std::string Joined(Ids ids) {
  std::sort(ids.begin(), ids.end());
  std::string text;
  for (int id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
  return text;
}

struct Case {
  const char* name;
  const char* where;   // of the query's statement
  const char* filter;  // set on before the moves
  std::function<void(TZQuery*)> act;
  int current;   // the record stood on after act
  Ids shown;     // then, first to last
  Ids hidden;    // stored but not shown (by the filter or the where)
  int edited;    // the row whose text act set to "edited", or 0
};

inline std::vector<Case> Cases() {
  const Ids all = Range(1, 100);
  return {
      {"insert at the first row", "", "", [](TZQuery* q) { Add(q, 1000); }, 1000, Cat({{1000}, all}), {}, 0},
      {"append before the rest is fetched", "", "",
       [](TZQuery* q) {
         Moves(q, 3);
         Add(q, 1000, true);
       },
       1000, Cat({all, {1000}}), {}, 0},
      {"append, then a move back", "", "",
       [](TZQuery* q) {
         Moves(q, 3);
         Add(q, 1000, true);
         q->Prior();
       },
       100, Cat({all, {1000}}), {}, 0},
      {"insert at the last row listed", "", "",
       [](TZQuery* q) {
         Moves(q, 5);
         Add(q, 1000);
       },
       1000, Cat({Range(1, 5), {1000}, Range(6, 100)}), {}, 0},
      {"insert after scrolling back", "", "",
       [](TZQuery* q) {
         Moves(q, 40);
         for (int i = 0; i < 39; ++i) q->Prior();
         Add(q, 1000);
       },
       1000, Cat({{1, 1000}, Range(2, 100)}), {}, 0},
      {"insert then cancel", "", "",
       [](TZQuery* q) {
         Moves(q, 3);
         q->Insert();
         q->FieldNamed("id")->SetValueAsInteger(1000);
         q->Cancel();
       },
       4, all, {}, 0},
      {"two inserts in a row", "", "",
       [](TZQuery* q) {
         Moves(q, 3);
         Add(q, 1000);
         Add(q, 1001);
         q->Next();
         q->Next();
       },
       4, Cat({Range(1, 3), {1001, 1000}, Range(4, 100)}), {}, 0},
      {"an insert and an append", "", "",
       [](TZQuery* q) {
         Moves(q, 3);
         Add(q, 1000);
         Add(q, 1001, true);
       },
       1001, Cat({Range(1, 3), {1000}, Range(4, 100), {1001}}), {}, 0},
      {"insert, filter hides a row not yet listed", "", "id <> 70",
       [](TZQuery* q) {
         Moves(q, 3);
         Add(q, 1000);
       },
       1000, Cat({Range(1, 3), {1000}, Range(4, 69), Range(71, 100)}), {70}, 0},
      {"insert of a row the filter hides", "", "id < 500",
       [](TZQuery* q) {
         Moves(q, 3);
         Add(q, 1000);
         q->Next();
       },
       0, all, {1000}, 0},
      {"insert then delete the row after it", "", "",
       [](TZQuery* q) {
         Moves(q, 3);
         Add(q, 1000);
         q->Next();
         q->Delete();
       },
       5, Cat({Range(1, 3), {1000}, Range(5, 100)}), {}, 0},
      {"insert then edit the row after it", "", "",
       [](TZQuery* q) {
         Moves(q, 3);
         Add(q, 1000);
         q->Next();
         q->Edit();
         q->FieldNamed("v")->SetValueAsString("edited");
         q->Post();
       },
       4, Cat({Range(1, 3), {1000}, Range(4, 100)}), {}, 4},
      {"insert into an empty query", "WHERE id > 100", "", [](TZQuery* q) { Add(q, 1000); }, 1000, {1000}, all, 0},
      {"insert when every row is listed", "", "",
       [](TZQuery* q) {
         q->Last();
         Add(q, 1000);
       },
       1000, Cat({Range(1, 99), {1000, 100}}), {}, 0},
  };
}

// Runs every case on a fresh table insert_rows (id INTEGER PRIMARY KEY,
// v VARCHAR(10)) of ids 1..100 and texts "r<id>". run(sql) runs statements in
// the server's client; ids(where) is the ids the client finds, joined by commas
// in id order; open() a query on the connection that posts every column.
inline void Check(const std::function<void(const std::string&)>& run,
                  const std::function<std::string(const std::string&)>& ids,
                  const std::function<std::unique_ptr<TZQuery, void (*)(TZQuery*)>()>& open) {
  std::string fill = "DROP TABLE IF EXISTS insert_rows; CREATE TABLE insert_rows (id INTEGER PRIMARY KEY, v VARCHAR(10));"
                     " INSERT INTO insert_rows VALUES ";
  for (int id = 1; id <= 100; ++id)
    fill += (id > 1 ? ", (" : "(") + std::to_string(id) + ", 'r" + std::to_string(id) + "')";
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    run(fill + ";");
    auto query = open();
    query->SQL().Add(std::string("SELECT id, v FROM insert_rows ") + c.where + " ORDER BY id");
    query->Open();
    query->SetFilter(c.filter);
    query->SetFiltered(*c.filter != 0);
    c.act(query.get());
    if (c.current) {
      EXPECT_EQ(Current(query.get()), c.current);
    }
    EXPECT_EQ(Shown(query.get()), c.shown);
    EXPECT_EQ(ids("1 = 1"), Joined(Cat({c.shown, c.hidden})));
    if (c.edited) {
      EXPECT_EQ(ids("v = 'edited'"), std::to_string(c.edited));
    }
  }
}

}  // namespace insert_cases
