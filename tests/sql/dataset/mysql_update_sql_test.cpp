// The update SQL component as the resolver of a query on the throwaway
// MariaDB server: which of its statements reached the server and in what
// order (the general log and the events tell), how parameters are bound from
// the row and from Params, count validation, reading a row back after an
// insert, and switching between it and the driver's resolver.
#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "sql/core/messages.h"
#include "sql/dataset/dataset_error.h"
#include "sql/dataset/update_sql.h"
#include "tests/sql/dataset/mysql_fixture.h"

namespace {

using Texts = std::vector<AnsiString>;

// Checks what an update component sends for an edited, appended or deleted row. Before each test
// the fixture recreates a goods table with two rows and an empty journal table. A test then fills
// the component's statement texts, opens the goods through the query, and changes a row so that
// the post runs them. The outcome is judged by a separate client reading the tables and by the
// statements the server logged. The component is a plain pointer the fixture must free itself, so
// a test that frees it has to put a new one in its place.
class MySQLUpdateSQLTest : public MySQLDatasetTest {
protected:
  void SetUp() override {
    MySQLDatasetTest::SetUp();
    Client(
        "DROP TABLE IF EXISTS ds3_zbozi, ds3_zurnal;"
        "CREATE TABLE ds3_zbozi (id INT AUTO_INCREMENT PRIMARY KEY, nazev VARCHAR(30), cena DOUBLE DEFAULT 0,"
        " vlozeno TIMESTAMP DEFAULT CURRENT_TIMESTAMP) CHARACTER SET utf8mb4;"
        "CREATE TABLE ds3_zurnal (stary VARCHAR(30), novy VARCHAR(30), velke BIGINT) CHARACTER SET utf8mb4;"
        "INSERT INTO ds3_zbozi (id, nazev, cena) VALUES (1,'Atlas',120),(2,'Brambory',15);");
  }
  void TearDown() override {
    // Created without an owner, so it is released here, ahead of the base teardown. Freeing a
    // component still attached closes the query and detaches it, as the resolver switching test
    // checks.
    update->Free();
    MySQLDatasetTest::TearDown();
  }

  void OpenGoods() {
    query->SetUpdateObject(update);
    Open("select id, nazev, cena, vlozeno from ds3_zbozi order by id");
  }
  // A failed ASSERT leaves only this helper, not the calling test. An error raised by Post passes
  // through to the caller, which lets tests wrap the call in ErrorOf.
  void Rename(int id, const AnsiString& name) {
    ASSERT_TRUE(query->LocateRecords("id", Variant(id), 0));
    query->Edit();
    query->FieldNamed("nazev")->SetValueAsString(name);
    query->Post();
  }
  TZUpdateSQL* update = new TZUpdateSQL(nullptr);
};

// Renaming row 2 binds old_nazev to "Brambory" and NAZEV to "Čaj": the OLD_ prefix takes the value
// before the edit, NEW_ or no prefix the value after it, in either letter case.
TEST_F(MySQLUpdateSQLTest, ModifyRunsItsStatementsInOrderAndBindsRowAndOwnParameters) {
  update->ModifySQL().SetText(
           "update ds3_zbozi set nazev = :NEW_NAZEV where id = :OLD_ID;"
           "update ds3_zbozi set cena = 999 where id = :OLD_ID;"
           "insert into ds3_zurnal (stary, novy, velke) values (:old_nazev, :NAZEV, :velke)");
  // No column of the query is called velke, so its value must come from Params. 5000000000 is
  // above 4294967295, so a binding cut to 32 bits would show.
  ASSERT_NE(update->Params().ParamNamed("velke"), nullptr);
  update->Params().ParamNamed("velke")->SetValueAsLargeInt(5000000000LL);
  Texts events;
  update->BeforeModifySQL = [&](TObject*) { events.push_back("before"); };
  update->AfterModifySQL = [&](TObject*) { events.push_back("after"); };
  update->BeforeModifySQLStatement = [&](TObject*, int index, bool& execute) {
    events.push_back("before " + std::to_string(index));
    // Vetoes the second of the three statements: it gets no "after" event, the price stays 15, and
    // the third still runs.
    execute = index != 1;
  };
  update->AfterModifySQLStatement = [&](TObject*, int index) { events.push_back("after " + std::to_string(index)); };
  OpenGoods();
  Rename(2, "Čaj");

  EXPECT_EQ(events, (Texts{"before", "before 0", "after 0", "before 1", "before 2", "after 2", "after"}));
  EXPECT_EQ(Client("select id, nazev, cena from ds3_zbozi order by id"),
            reinterpret_cast<const char*>(u8"1\tAtlas\t120\n2\tČaj\t15\n"));
  EXPECT_EQ(Client("select stary, novy, velke from ds3_zurnal"),
            reinterpret_cast<const char*>(u8"Brambory\tČaj\t5000000000\n"));
  Texts journal = SentStatements("ds3_zurnal");
  ASSERT_EQ(journal.size(), 1u);
  // The leading blank and closing bracket show that the number was sent without quotes.
  EXPECT_NE(journal[0].find(", 5000000000)"), std::string::npos) << journal[0];
  // 999 occurs only in the vetoed statement, so its absence from the log shows it was not sent.
  EXPECT_TRUE(SentStatements("999").empty());
}

TEST_F(MySQLUpdateSQLTest, ValidateUpdateCountRefusesAnUpdateOfNoRow) {
  const struct {
    const char* property;
    AnsiString error;
  } cases[] = {
      {"ValidateUpdateCount=true", "0 record(s) updated. Only one record should have been updated."},
      {"ValidateUpdateCount=false", ""},
      {nullptr, ""},
  };
  // No row has id -1, so the statement succeeds on the server with a count of 0.
  update->ModifySQL().SetText("update ds3_zbozi set nazev = :nazev where id = -1");
  for (const auto& c : cases) {
    query->Properties()->Clear();
    if (c.property) query->Properties()->Add(c.property);
    OpenGoods();
    EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { Rename(1, "Nic"); }), c.error) << (c.property ? c.property : "none");
    // A refused post leaves the query in dsEdit; the edit is dropped so that the next case starts
    // afresh.
    if (query->State() == dsEdit) query->Cancel();
    query->Close();
  }
}

TEST_F(MySQLUpdateSQLTest, InsertReadsTheServersIdAndDefaultBackThroughTheRefresh) {
  update->InsertSQL().SetText("insert into ds3_zbozi (nazev) values (:nazev)");
  // last_insert_id() belongs to the connection, so this works only on the session that ran the
  // insert.
  update->RefreshSQL().SetText("select id, vlozeno from ds3_zbozi where id = last_insert_id()");
  OpenGoods();
  query->Append();
  query->FieldNamed("nazev")->SetValueAsString("Žito");
  query->Post();

  // The client ends its output with a line feed, hence the one added to the field's text.
  EXPECT_EQ(query->FieldNamed("id")->ValueAsString() + "\n", Client("select max(id) from ds3_zbozi"));
  ASSERT_FALSE(query->FieldNamed("vlozeno")->IsNull());
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", query->FieldNamed("vlozeno")->ValueAsDateTime()) + "\n",
            Client("select vlozeno from ds3_zbozi where nazev like '%ito'"));
  EXPECT_EQ(update->RefreshSQL().Text(), "select id, vlozeno from ds3_zbozi where id = last_insert_id()\r\n");
}

TEST_F(MySQLUpdateSQLTest, RefreshWithoutARowFailsThePost) {
  update->ModifySQL().SetText("update ds3_zbozi set nazev = :nazev where id = :old_id");
  update->RefreshSQL().SetText("select nazev from ds3_zbozi where id = -1");
  OpenGoods();
  // The update itself finds row 1; only the refresh, which looks for id -1, comes back empty.
  EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { Rename(1, "Bez"); }), SZUpdateSQLNoResult);
  EXPECT_EQ(query->State(), dsEdit);  // the edit stays for the user to fix
}

TEST_F(MySQLUpdateSQLTest, DeletingAnInsertBeforeItIsPostedSendsNothing) {
  update->InsertSQL().SetText("insert into ds3_zbozi (nazev) values (:nazev)");
  update->DeleteSQL().SetText("delete from ds3_zbozi where id = :old_id");
  int deleteEvents = 0;
  update->BeforeDeleteSQL = [&](TObject*) { ++deleteEvents; };
  query->SetCachedUpdates(true);
  OpenGoods();
  query->Append();
  query->FieldNamed("nazev")->SetValueAsString("Pryč");
  query->Post();
  query->Delete();
  // Turning cached updates off applies what is pending; here the insert and its delete have
  // cancelled out.
  query->SetCachedUpdates(false);

  EXPECT_EQ(deleteEvents, 0);
  EXPECT_TRUE(SentStatements("insert into ds3_zbozi").empty());
  EXPECT_TRUE(SentStatements("delete from").empty());
  EXPECT_EQ(Client("select count(*) from ds3_zbozi"), "2\n");
}

TEST_F(MySQLUpdateSQLTest, UpdateObjectSwitchesTheResolverOfAnOpenQueryAndItsRemovalClosesIt) {
  update->ModifySQL().SetText("update ds3_zbozi set nazev = concat('U:', :nazev) where id = :old_id");
  Open("select id, nazev, cena, vlozeno from ds3_zbozi order by id");
  // Attached after Open, so the next post must pick up the new resolver without a reopen.
  query->SetUpdateObject(update);
  Rename(1, "A");
  query->SetUpdateObject(nullptr);
  Rename(2, "B");

  EXPECT_EQ(Client("select nazev from ds3_zbozi order by id"), "U:A\nB\n");
  EXPECT_EQ(SentStatements("concat('U:'").size(), 1u);
  // The component's text has blanks around the equals sign, so this matches only the driver's own
  // statement for row 2.
  EXPECT_EQ(SentStatements("SET nazev=").size(), 1u);

  query->SetUpdateObject(update);
  update->Free();
  // Gives TearDown a live object to free.
  update = new TZUpdateSQL(nullptr);
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(query->UpdateObject(), nullptr);
}

TEST_F(MySQLUpdateSQLTest, CzechColumnAndParameterNamesBindLikeAnyOther) {
  Client(reinterpret_cast<const char*>(u8"ALTER TABLE ds3_zbozi ADD COLUMN `počet` INT DEFAULT 0;"));
  // For row 1, 40 from the edited field plus 3 from Params gives 43; row 2 keeps its default 0.
  update->ModifySQL().SetText("update ds3_zbozi set `počet` = :NEW_počet + :přídavek where id = :old_ID");
  update->Params().ParamNamed("přídavek")->SetValueAsInteger(3);
  query->SetUpdateObject(update);
  Open("select id, nazev, `počet` from ds3_zbozi order by id");
  query->Edit();
  query->FieldNamed("počet")->SetValueAsInteger(40);
  query->Post();
  EXPECT_EQ(Client(reinterpret_cast<const char*>(u8"select `počet` from ds3_zbozi order by id")), "43\n0\n");
}

TEST_F(MySQLUpdateSQLTest, TheDefaultStandsInOnlyForAnInsertedFieldNeverAssigned) {
  update->ModifySQL().SetText("update ds3_zbozi set cena = :cena where id = :old_id");
  update->InsertSQL().SetText("insert into ds3_zbozi (id, nazev, cena) values (:id, :nazev, :cena)");
  OpenGoods();
  ASSERT_TRUE(query->LocateRecords("id", Variant(1), 0));
  query->Edit();
  // An edited field set to NULL must be stored as NULL, not as the column's default 0.
  query->FieldNamed("cena")->Clear();
  query->Post();
  for (int id : {3, 4}) {
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(id);
    query->FieldNamed("nazev")->SetValueAsString("N");
    // Row 3 never touches cena and gets 0; row 4 clears it explicitly and gets NULL.
    if (id == 4) query->FieldNamed("cena")->Clear();
    query->Post();
  }
  EXPECT_EQ(Client("select id, coalesce(cena, 'NULL') from ds3_zbozi order by id"), "1\tNULL\n2\t15\n3\t0\n4\tNULL\n");
}

}  // namespace
