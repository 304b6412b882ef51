// Editing through a query on the throwaway MariaDB server: what each post,
// insert, delete and cancel leaves in the table (the command-line client
// tells), which statements reached the server (the general log tells), and
// how bad input is refused without losing what was typed.
#include <gtest/gtest.h>

#include "sql/core/dbc/generic_resolver.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/dataset/dataset_error.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/row_lines.h"

namespace {

using Texts = std::vector<AnsiString>;

class MySQLQueryEditTest : public MySQLDatasetTest {
protected:
  void SetUp() override {
    MySQLDatasetTest::SetUp();
    Client(
        "DROP TABLE IF EXISTS ds2_zbozi;"
        "CREATE TABLE ds2_zbozi (id INT AUTO_INCREMENT PRIMARY KEY, nazev VARCHAR(30) NOT NULL,"
        " cena DOUBLE NOT NULL DEFAULT 0, poznamka VARCHAR(30)) CHARACTER SET utf8mb4;"
        "INSERT INTO ds2_zbozi VALUES (1,'Atlas',120,NULL),(2,'Brambory',15,'kg'),(3,'Cukr',30,NULL),"
        " (4,'Datle',80,NULL);");
  }
  void OpenGoods() { Open("select id, nazev, cena, poznamka from ds2_zbozi order by id"); }
  TField* Field(const char* name) { return query->FieldNamed(name); }
  static std::string Table() { return Client("select id, nazev, cena from ds2_zbozi order by id"); }
  std::vector<AnsiString> Writes() {
    Texts writes;
    for (const char* verb : {"UPDATE", "INSERT", "DELETE"})
      for (const AnsiString& line : SentStatements(verb)) writes.push_back(line);
    return writes;
  }
};

TEST_F(MySQLQueryEditTest, UpdateModesDecideColumnsAndRowCondition) {
  const struct {
    TZUpdateMode update;
    TZWhereMode where;
    std::vector<std::string> present, absent;
  } cases[] = {
      {umUpdateChanged, wmWhereKeyOnly, {"SET nazev=", "WHERE id=2"}, {"cena=", "poznamka=", "AND"}},
      {umUpdateAll, wmWhereAll, {"id=id,nazev=", "cena=cena", "poznamka=poznamka", "WHERE id=2 AND (nazev="}, {}},
  };
  int round = 0;
  for (const auto& c : cases) {
    query->SetUpdateMode(c.update);
    query->SetWhereMode(c.where);
    OpenGoods();
    query->LocateRecords("id", Variant(2), 0);
    query->Edit();
    Field("nazev")->SetValueAsString(round++ ? "Řepa 'a' \"b\" \\" : "Čaj");
    query->Post();
    query->Close();
    Texts updates = SentStatements("UPDATE");
    ASSERT_EQ(updates.size(), static_cast<std::size_t>(round));
    for (const std::string& part : c.present) EXPECT_NE(updates.back().find(part), std::string::npos) << updates.back();
    for (const std::string& part : c.absent) EXPECT_EQ(updates.back().find(part), std::string::npos) << updates.back();
  }
  // The client's batch output doubles the backslash.
  EXPECT_EQ(Client("select nazev from ds2_zbozi where id = 2"), reinterpret_cast<const char*>(u8"Řepa 'a' \"b\" \\\\\n"));
}

TEST_F(MySQLQueryEditTest, CancelBringsBackTheCachedValuesAndAnUnchangedPostSendsNothing) {
  OpenGoods();
  query->Edit();
  query->Post();
  query->Edit();
  Field("nazev")->SetValueAsString("Jiný");
  query->Cancel();
  EXPECT_EQ(Field("nazev")->ValueAsString(), "Atlas");
  query->Insert();
  Field("nazev")->SetValueAsString("Nic");
  query->Cancel();
  EXPECT_EQ(query->RecordTotal(), 4);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(MySQLQueryEditTest, AppendReadsTheServersIdAndDeleteKeepsACurrentRecord) {
  OpenGoods();
  query->Append();
  Field("nazev")->SetValueAsString("Ementál");
  Field("cena")->SetValueAsFloat(99.5);
  query->Post();
  EXPECT_EQ(Field("id")->ValueAsString() + "\n", Client("select max(id) from ds2_zbozi"));
  EXPECT_EQ(Client("select nazev, cena from ds2_zbozi where id = 5"),
            reinterpret_cast<const char*>(u8"Ementál\t99.5\n"));

  query->Last();
  TBookmark deleted = query->Bookmark();
  query->Delete();  // the last one: the new last is current
  EXPECT_FALSE(query->IsValidBookmark(deleted));
  EXPECT_EQ(Field("nazev")->ValueAsString(), "Datle");
  EXPECT_EQ(query->RecordNumber(), 4);
  while (!query->HasNoRecords()) query->Delete();
  EXPECT_EQ(query->RecordNumber(), 0);
  EXPECT_EQ(Table(), "");
  EXPECT_EQ(SentStatements("DELETE").size(), 5u);
}

TEST_F(MySQLQueryEditTest, PostThatFailsTheFilterLeavesTheView) {
  OpenGoods();
  query->SetFilter("cena < 100");
  query->SetFiltered(true);
  ASSERT_EQ(Column(query, "nazev"), (Texts{"Brambory", "Cukr", "Datle"}));
  query->LocateRecords("nazev", Variant("Cukr"), 0);
  query->Edit();
  Field("cena")->SetValueAsFloat(300);
  query->Post();
  EXPECT_EQ(Field("nazev")->ValueAsString(), "Datle");
  EXPECT_EQ(Column(query, "nazev"), (Texts{"Brambory", "Datle"}));
  EXPECT_EQ(Client("select cena from ds2_zbozi where id = 3"), "300\n");
}

TEST_F(MySQLQueryEditTest, PostOnASortedQueryResortsAndStaysCurrent) {
  OpenGoods();
  query->SetSortedFields("nazev");
  query->LocateRecords("nazev", Variant("Brambory"), 0);
  query->Edit();
  Field("nazev")->SetValueAsString("Zelí");
  query->Post();
  EXPECT_EQ(Field("nazev")->ValueAsString(), "Zelí");
  EXPECT_EQ(query->RecordNumber(), 4);
  query->Append();
  Field("nazev")->SetValueAsString("Banány");
  query->Post();
  EXPECT_EQ(query->RecordNumber(), 2);
  EXPECT_EQ(Column(query, "nazev"), (Texts{"Atlas", "Banány", "Cukr", "Datle", "Zelí"}));
}

TEST_F(MySQLQueryEditTest, CachedUpdatesReachTheServerWhenSwitchedOffAndCloseRefusesToDropThem) {
  const std::string before = Table();
  OpenGoods();
  query->SetCachedUpdates(true);
  query->Edit();
  Field("cena")->SetValueAsFloat(121);
  query->Post();
  query->Append();
  Field("nazev")->SetValueAsString("Fíky");
  query->Post();
  query->First();
  query->Next();
  query->Delete();
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Table(), before);
  query->SetCachedUpdates(false);
  EXPECT_EQ(Writes().size(), 3u);
  const std::string posted = reinterpret_cast<const char*>(u8"1\tAtlas\t121\n3\tCukr\t30\n4\tDatle\t80\n5\tFíky\t0\n");
  EXPECT_EQ(Table(), posted);

  query->SetCachedUpdates(true);
  query->Edit();
  Field("cena")->SetValueAsFloat(1);
  query->Post();
  // Closing (or reopening) would free the change with the cached rows:
  // refused, and nothing changes until the change is applied or cancelled.
  for (auto close : {+[](TZQuery* q) { q->Close(); }, +[](TZQuery* q) { q->SetWhereMode(wmWhereAll); },
                     +[](TZQuery* q) { q->Refresh(); }}) {
    EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { close(query); }), SZPendingUpdatesOnClose);
    EXPECT_TRUE(query->Active());
    EXPECT_TRUE(query->CachedUpdates());
    EXPECT_EQ(query->WhereMode(), wmWhereKeyOnly);
  }
  EXPECT_EQ(Writes().size(), 3u);
  EXPECT_EQ(Table(), posted);
  query->SetCachedUpdates(false);
  query->Close();
  EXPECT_EQ(Writes().size(), 4u);
  const std::string applied = reinterpret_cast<const char*>(u8"1\tAtlas\t121\n3\tCukr\t1\n4\tDatle\t80\n5\tFíky\t0\n");
  EXPECT_EQ(Table(), applied);

  // Cancelling on the cached result set is how they are dropped on purpose.
  OpenGoods();
  query->SetCachedUpdates(true);
  query->Edit();
  Field("cena")->SetValueAsFloat(2);
  query->Post();
  query->CachedResultSet()->CancelUpdates();
  query->Close();
  EXPECT_EQ(Writes().size(), 4u);
  EXPECT_EQ(Table(), applied);
}

TEST_F(MySQLQueryEditTest, ARowDeletedInTheCacheIsShownOnlyWhenDeletedRowsAre) {
  OpenGoods();
  query->SetCachedUpdates(true);
  query->Next();
  query->Delete();
  auto names = [&] {
    std::string list;
    for (query->First(); !query->Eof(); query->Next()) list += Field("nazev")->ValueAsString() + ";";
    return list;
  };
  // Listing the rows again (filtering on) asks each row's status anew.
  query->SetFiltered(true);
  EXPECT_EQ(names(), "Atlas;Cukr;Datle;");
  query->SetShowRecordTypes(StatusBit(usDeleted));
  EXPECT_EQ(names(), "Brambory;");
  query->SetShowRecordTypes(StatusBit(usUnmodified) | StatusBit(usDeleted));
  EXPECT_EQ(names(), "Atlas;Brambory;Cukr;Datle;");
  query->CachedResultSet()->CancelUpdates();
}

TEST_F(MySQLQueryEditTest, FreeingAQueryWithPendingUpdatesSendsNothing) {
  // Freeing leaves no one to refuse to: the pending change goes, unsent.
  const std::string before = Table();
  auto* own = new TZQuery(nullptr);
  own->SetConnection(connection);
  Open(own, "select id, nazev, cena, poznamka from ds2_zbozi order by id");
  own->SetCachedUpdates(true);
  own->Edit();
  own->FieldNamed("cena")->SetValueAsFloat(3);
  own->Post();
  own->Free();
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Table(), before);
}

TEST_F(MySQLQueryEditTest, RequiredFieldsAreCheckedBeforePosting) {
  OpenGoods();
  query->Append();  // id is auto-increment and cena has a default: both may stay empty
  EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { query->Post(); }), "Field nazev is required, but not supplied.");
  EXPECT_EQ(query->State(), dsInsert);
  Field("nazev")->SetValueAsString("Gouda");
  query->Post();
  EXPECT_EQ(Client("select cena from ds2_zbozi where nazev = 'Gouda'"), "0\n");

  query->Edit();
  Field("cena")->Clear();  // in edit the default does not count
  EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { query->Post(); }), "Field cena is required, but not supplied.");
  query->Cancel();
}

TEST_F(MySQLQueryEditTest, DuplicateKeyKeepsTheInsertForCorrection) {
  OpenGoods();
  query->Append();
  Field("id")->SetValueAsInteger(2);
  Field("nazev")->SetValueAsString("Hrách");
  try {
    query->Post();
    ADD_FAILURE() << "a duplicate key was posted";
  } catch (const EZDatabaseError& e) {
    EXPECT_EQ(e.ErrorCode(), 1062);
    EXPECT_NE(e.Message().find("Duplicate entry '2' for key 'PRIMARY'"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(query->State(), dsInsert);
  EXPECT_EQ(Field("nazev")->ValueAsString(), "Hrách");
  Field("id")->SetValueAsInteger(10);
  query->Post();
  EXPECT_EQ(Client("select id from ds2_zbozi where nazev like 'Hr%'"), "10\n");
  EXPECT_EQ(query->RecordTotal(), 5);
}

// A post reaches exactly its row: rows a FLOAT read rounded cannot tell
// apart are refused by name, and a FLOAT finds its row as the client reads it.
TEST_F(MySQLQueryEditTest, PostReachesExactlyOneRowOrFails) {
  Client("DROP TABLE IF EXISTS ds2_twins; CREATE TABLE ds2_twins (a INT, f FLOAT);"
         "INSERT INTO ds2_twins VALUES (1, 0.5), (1, 0.5), (2, 0.1);");
  Open("select a, f from ds2_twins order by a");
  // Twins alike in a FLOAT, which the client reads rounded, may differ in
  // digits it does not show: neither is changed.
  const AnsiString twins = Format(SZRowNotSingle, {2, "kalmir.ds2_twins", "a, f"});
  query->Edit();
  Field("a")->SetValueAsInteger(3);
  EXPECT_EQ(ErrorOf<Exception>([&] { query->Post(); }), twins);
  query->Cancel();
  EXPECT_EQ(ErrorOf<Exception>([&] { query->Delete(); }), twins);
  EXPECT_EQ(Client("select a from ds2_twins order by a"), "1\n1\n2\n");

  // A FLOAT is looked up as the client reads it, and finds its row.
  query->LocateRecords("a", Variant(2), 0);
  query->Edit();
  Field("a")->SetValueAsInteger(4);
  query->Post();
  EXPECT_EQ(Client("select a from ds2_twins order by a"), "1\n1\n4\n");
  query->Delete();
  EXPECT_EQ(Client("select a from ds2_twins order by a"), "1\n1\n");
}

// A DOUBLE edited by its last digit (0.3 to 0.1 + 0.2, and back) holds
// another value: the post sends it in either update mode, cached or not.
TEST_F(MySQLQueryEditTest, AnEditOfADoublesLastDigitIsStored) {
  for (TZUpdateMode mode : {umUpdateChanged, umUpdateAll})
    for (bool cached : {false, true}) {
      SCOPED_TRACE(Format("update all %d, cached %d", {int(mode == umUpdateAll), int(cached)}));
      Client("DROP TABLE IF EXISTS ds_last_digit; CREATE TABLE ds_last_digit (id INT PRIMARY KEY, d DOUBLE);"
             " INSERT INTO ds_last_digit VALUES (1, 0.3);");
      query->SetUpdateMode(mode);
      const struct {
        double value;
        const char* stored;  // whether it equals 0.1 + 0.2, and 0.3
      } edits[] = {{0.1 + 0.2, "1\t0\n"}, {0.3, "0\t1\n"}};
      for (const auto& edit : edits) {
        Open("select id, d from ds_last_digit");
        query->SetCachedUpdates(cached);
        query->Edit();
        Field("d")->SetValueAsFloat(edit.value);
        query->Post();
        EXPECT_EQ(ApplyAndClose(query, cached, ""), "");
        EXPECT_EQ(Client("select d = 0.1e0 + 0.2e0, d = 0.3e0 from ds_last_digit"), edit.stored);
      }
    }
  Client("DROP TABLE ds_last_digit;");
}

}  // namespace

// A column the server keeps current on every change of its row (ON UPDATE
// CURRENT_TIMESTAMP) changes as under any other client when another column
// is edited, in each update mode, and a second post still finds the row;
// set by the user, it stores what was set; an untouched post changes nothing.
TEST_F(MySQLQueryEditTest, AnOnUpdateColumnIsLeftToTheServerUnlessSet) {
  const TDateTime set = EncodeDate(2010, 5, 6) + EncodeTime(7, 8, 9, 123);
  for (TZUpdateMode mode : {umUpdateChanged, umUpdateAll}) {
    SCOPED_TRACE(mode == umUpdateAll ? "every column" : "changed columns");
    query->SetWhereMode(wmWhereAll);
    Client("DROP TABLE IF EXISTS ds_on_update; CREATE TABLE ds_on_update (id INT PRIMARY KEY, n VARCHAR(10),"
           " t TIMESTAMP(6) NOT NULL DEFAULT '2001-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP(6),"
           " d DATETIME NULL ON UPDATE now()); INSERT INTO ds_on_update VALUES"
           " (1, 'a', '2001-01-01', '2001-01-01'), (2, 'b', '2001-01-01', NULL), (3, 'c', '2001-01-01', NULL);");
    query->SetUpdateMode(mode);
    Open("select id, n, t, d from ds_on_update order by id");
    for (const char* text : {"first", "edited"}) {
      query->Edit();
      Field("n")->SetValueAsString(text);
      query->Post();
    }
    query->Next();
    query->Edit();
    Field("n")->SetValueAsString("set");
    Field("t")->SetValueAsDateTime(set);
    query->Post();
    query->Next();
    query->Edit();
    query->Post();
    query->Close();
    EXPECT_EQ(Client("select id, n, t > now() - interval 1 hour, d > now() - interval 1 hour from ds_on_update"
                     " order by id"),
              "1\tedited\t1\t1\n2\tset\t0\t1\n3\tc\t0\tNULL\n");
    EXPECT_EQ(Client("select t from ds_on_update where id > 1 order by id"),
              "2010-05-06 07:08:09.123000\n2001-01-01 00:00:00.000000\n");
  }
}
