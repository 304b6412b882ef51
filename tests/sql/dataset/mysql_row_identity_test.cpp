// An edit or a delete reaches the very row the user sees, or is refused by
// name with the table as it was. Each table holds two rows told apart only
// by one column that a careless row condition leaves out or compares loosely
// (a TEXT, BLOB, JSON or BIT value, letter case under a _ci collation,
// trailing blanks under a padding one, an ON UPDATE time stamp, an invisible
// column, a key the query does not select), and row 2 is changed after each way of reaching
// it, in every update, where and cached mode. The command-line client reads
// every column of every row back, and the table is judged as a multiset.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/rtl/format.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/core/dbc/generic_resolver.h"
#include "tests/fixtures/mariadb/client_session.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/row_lines.h"

namespace {

enum class Outcome { kRowTwo, kRefused };
enum class Reach { kNext, kPrior, kLocate };

struct RowCase {
  const char* name;
  // The table's columns (each case its own table, ri<case>, so that no
  // listing of another case's table is in the way) and three rows; row 2
  // in `order` is the one changed. `columns` are read back exactly, by
  // expressions where the plain text would round.
  const char* table;
  std::vector<std::string> columns;
  const char* select;
  const char* order;
  // A field and value Locate finds row 2 by; none: not reached by Locate.
  const char* locateField;
  const char* locateValue;
  Outcome outcome;
  // The columns a refusal names; by the key, where the where mode takes it.
  const char* compared;
  const char* comparedByKey = nullptr;
};

const RowCase kCases[] = {
    {"a TEXT tells the rows apart", "s VARCHAR(5), m TEXT, n INT", {"s", "m", "n"}, "s, m, n", "s, m",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a BLOB tells the rows apart", "s VARCHAR(5), b BLOB, n INT", {"s", "b", "n"}, "s, b, n", "s, b",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a JSON value tells the rows apart", "s VARCHAR(5), j JSON, n INT", {"s", "j", "n"}, "s, j, n", "s, j",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a BIT value tells the rows apart", "s VARCHAR(5), b BIT(10), n INT", {"s", "b", "n"}, "s, b, n", "s, b",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"letter case under a _ci collation", "s VARCHAR(5) COLLATE utf8mb4_general_ci, n INT", {"s", "n"}, "s, n",
     "CAST(s AS BINARY)", "s", "a", Outcome::kRowTwo, ""},
    {"a trailing blank under a padding collation", "s VARCHAR(5) COLLATE utf8mb4_bin, n INT", {"s", "n"}, "s, n",
     "HEX(s)", "s", "a ", Outcome::kRowTwo, ""},
    {"only an ON UPDATE time stamp", "s VARCHAR(5), n INT, t TIMESTAMP NOT NULL DEFAULT '2001-01-01' ON UPDATE"
     " CURRENT_TIMESTAMP", {"s", "n", "t"}, "s, n, t", "s, t", nullptr, nullptr, Outcome::kRefused, "s, n"},
    {"only the key, which the query does not select", "id INT PRIMARY KEY, s VARCHAR(5), n INT",
     {"id", "s", "n"}, "s, n", "id", nullptr, nullptr, Outcome::kRefused, "s, n"},
    {"a column beside the key the query does not select", "id INT PRIMARY KEY, s VARCHAR(5), n INT",
     {"id", "s", "n"}, "s, n", "id", "s", "w", Outcome::kRowTwo, ""},
    {"the key beside letter case", "id INT PRIMARY KEY, s VARCHAR(5) COLLATE utf8mb4_general_ci, n INT",
     {"id", "s", "n"}, "id, s, n", "id", "s", "a", Outcome::kRowTwo, ""},
    {"only an invisible column", "s VARCHAR(5), n INT, h INT INVISIBLE", {"s", "n", "h"}, "s, n", "h", nullptr,
     nullptr, Outcome::kRefused, "s, n"},
    {"a FLOAT the client reads rounded", "f FLOAT, s VARCHAR(5), n INT", {"f+0e0", "s", "n"}, "f, s, n", "f",
     nullptr, nullptr, Outcome::kRefused, "f, s, n"},
    {"a FLOAT key the client reads rounded", "f FLOAT PRIMARY KEY, n INT", {"f+0e0", "n"}, "f, n", "f", nullptr,
     nullptr, Outcome::kRefused, "f, n", "f"},
    {"nothing: the rows are equal in every column", "s VARCHAR(5), m TEXT, n INT", {"s", "m", "n"}, "s, m, n",
     "s, m", nullptr, nullptr, Outcome::kRowTwo, ""},
};

// The three rows of each case, in kCases' order, as INSERT takes them.
const char* const kRows[] = {
    "VALUES ('eva','one',1),('eva','two',1),('zed','x',1)",
    "VALUES ('eva',X'0100',1),('eva',X'0200',1),('zed',X'00',1)",
    "VALUES ('eva','{\"a\":1}',1),('eva','{\"a\":2}',1),('zed','[]',1)",
    "VALUES ('eva',b'1000000001',1),('eva',b'1000000010',1),('zed',b'0',1)",
    "VALUES ('A',1),('a',1),('b',1)",
    "VALUES ('a',1),('a ',1),('b',1)",
    "VALUES ('x',1,'2001-01-01'),('x',1,'2002-02-02'),('z',1,'2003-03-03')",
    "VALUES (1,'x',1),(2,'x',1),(3,'y',1)",
    "VALUES (1,'x',1),(2,'w',1),(3,'x',1)",
    "VALUES (1,'A',1),(2,'a',1),(3,'b',1)",
    "(s, n, h) VALUES ('x',1,1),('x',1,2),('y',1,3)",
    "VALUES (1.5,'eva',1),(1.5000001,'eva',1),(3,'zed',1)",
    "VALUES (1,1),(1234567,1),(1234570,1)",
    "VALUES ('eva','one',1),('eva','one',1),('zed','x',1)",
};

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class MySQLRowIdentityTest : public MySQLDatasetTest {
protected:
  void TearDown() override {
    std::string tables;
    for (std::size_t i = 0; i < std::size(kCases); ++i) tables += (i ? ",ri" : "ri") + std::to_string(i);
    client.Run("DROP TABLE IF EXISTS " + tables + ";");
    MySQLDatasetTest::TearDown();
  }

  // Every column of every row of the table as the hex of its bytes, one
  // line per row in `order`.
  std::vector<std::string> Rows(const RowCase& c) {
    std::string columns;
    for (const std::string& column : c.columns)
      columns += (columns.empty() ? "" : ",") + std::string("HEX(CAST(") + column + " AS BINARY))";
    return Lines(client.Run("SELECT " + columns + " FROM " + table + " ORDER BY " + c.order + ";"));
  }

  // Row 2 of the case changed, its n set to 99 (an edit) or gone; the
  // message of a refusal ("" when none).
  std::string Change(const RowCase& c, bool edit, Reach reach, bool cached) {
    Open(std::string("SELECT ") + c.select + " FROM " + table + " ORDER BY " + c.order);
    query->SetCachedUpdates(cached);
    switch (reach) {
      case Reach::kNext: query->First(); query->Next(); break;
      case Reach::kPrior: query->Last(); query->Prior(); break;
      case Reach::kLocate: EXPECT_TRUE(query->LocateRecords(c.locateField, Variant(c.locateValue), 0)); break;
    }
    std::string error = ChangeCurrentRow(query, edit);
    if (cached) {
      EXPECT_EQ(error, "");
      error = ErrorOf<Exception>([&] { query->SetCachedUpdates(false); });
      if (!error.empty()) query->CancelUpdates();
    }
    query->Close();
    query->SetCachedUpdates(false);
    return error;
  }

  MariaDbClientSession client{MariaDbServer::Get(), "kalmir"};
  std::string table;
};

TEST_F(MySQLRowIdentityTest, AnEditOrDeleteReachesRowTwoOrIsRefusedByName) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const RowCase& c = kCases[i];
    SCOPED_TRACE(c.name);
    table = "ri" + std::to_string(i);
    const std::size_t n = std::find(c.columns.begin(), c.columns.end(), "n") - c.columns.begin();
    for (TZUpdateMode update : {umUpdateChanged, umUpdateAll})
      for (TZWhereMode where : {wmWhereKeyOnly, wmWhereAll}) {
        query->SetUpdateMode(update);
        query->SetWhereMode(where);
        for (bool cached : {false, true})
          for (Reach reach : {Reach::kNext, Reach::kPrior, Reach::kLocate})
            for (bool edit : {true, false}) {
              if (reach == Reach::kLocate && !c.locateField) continue;
              SCOPED_TRACE(Format("update %d, where %d, cached %d, reach %d, %s",
                                  {int(update), int(where), int(cached), int(reach), edit ? "edit" : "delete"}));
              client.Run("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (" + c.table +
                         ") CHARACTER SET utf8mb4; INSERT INTO " + table + " " + kRows[i] + ";");
              const std::vector<std::string> before = Rows(c);
              ASSERT_EQ(before.size(), 3u);
              std::vector<std::string> expected = before;
              if (c.outcome == Outcome::kRowTwo) {
                if (edit) {
                  std::vector<std::string> fields;
                  std::istringstream line(expected[1]);
                  for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
                  fields[n] = Hex("99");
                  std::string changed;
                  for (const std::string& field : fields) changed += (changed.empty() ? "" : "\t") + field;
                  expected[1] = changed;
                } else {
                  expected.erase(expected.begin() + 1);
                }
              }
              const std::string error = Change(c, edit, reach, cached);
              if (c.outcome == Outcome::kRefused)
                EXPECT_EQ(error, Format(SZRowNotSingle, {2, "kalmir." + table,
                                                         where == wmWhereKeyOnly && c.comparedByKey ? c.comparedByKey
                                                                                                   : c.compared}));
              else
                EXPECT_EQ(error, "");
              EXPECT_EQ(Sorted(Rows(c)), Sorted(expected));
            }
      }
  }
}

// Runs a script through the command-line client, as another session, right
// after this process's session has counted the rows of a row condition: the
// moment between the count and the change.
class AfterTheCount : public TZAbstractObject, public virtual IZLoggingListener {
public:
  AfterTheCount(MariaDbClientSession& other, std::string script) : other_(other), script_(std::move(script)) {}
  void HandleLoggingEvent(const TZLoggingEvent& event) override {
    if (ran || event.Category != lcExecute || event.Message.rfind("SELECT COUNT(*) FROM", 0) != 0) return;
    ran = true;
    other_.Run(script_);
  }
  bool ran = false;

private:
  MariaDbClientSession& other_;
  std::string script_;
};

enum class Transaction { kNone, kStarted, kByStatement };

class MySQLRowIdentityRaceTest : public MySQLDatasetTest {
protected:
  void SetUp() override {
    MySQLDatasetTest::SetUp();
    client.Run("DROP TABLE IF EXISTS rr, rr_work; CREATE TABLE rr (s VARCHAR(5), n INT) ENGINE=InnoDB;"
               " INSERT INTO rr VALUES ('x',1),('y',1),('z',1); CREATE TABLE rr_work (w INT) ENGINE=InnoDB;");
    connection->Connect();
  }
  void TearDown() override {
    client.Run("DROP TABLE IF EXISTS rr, rr_work;");
    MySQLDatasetTest::TearDown();
  }

  // Opens the user's transaction as the case says, with work of its own in
  // it (a row of rr_work).
  void Begin(Transaction transaction) {
    if (transaction == Transaction::kNone) return;
    if (transaction == Transaction::kStarted) connection->StartTransaction();
    else Execute("START TRANSACTION");
    Execute("INSERT INTO rr_work VALUES (1)");
  }
  void End(Transaction transaction, bool commit) {
    if (transaction == Transaction::kStarted) commit ? connection->Commit() : connection->Rollback();
    if (transaction == Transaction::kByStatement) Execute(commit ? "COMMIT" : "ROLLBACK");
  }
  void Execute(const AnsiString& sql) { connection->DbcConnection()->CreateStatement()->ExecuteUpdate(sql); }

  // Row ('x',1) changed (n set to 99, or deleted) with `meanwhile` run by
  // another session between the count and the change; the refusal's
  // message, "" when none.
  std::string ChangeRowX(bool edit, const std::string& meanwhile, bool& ran) {
    Open("SELECT s, n FROM rr ORDER BY s");
    query->First();
    Ref<AfterTheCount> other = MakeRef<AfterTheCount>(client, meanwhile);
    DriverManager()->AddLoggingListener(other);
    const std::string error = ChangeCurrentRow(query, edit);
    DriverManager()->RemoveLoggingListener(other);
    query->Close();
    ran = other->ran;
    return error;
  }

  std::vector<std::string> Table(const char* name) { return Sorted(Lines(client.Run(std::string("SELECT * FROM ") + name + ";"))); }

  MariaDbClientSession client{MariaDbServer::Get(), "kalmir"};
};

// Another session makes a second row match the condition after it was
// counted: the change is undone and refused by name, and the user's own
// transaction keeps its work.
TEST_F(MySQLRowIdentityRaceTest, ASecondRowMatchingAfterTheCountIsRefusedAndNothingChanges) {
  for (Transaction transaction : {Transaction::kNone, Transaction::kStarted, Transaction::kByStatement})
    for (bool edit : {true, false}) {
      SCOPED_TRACE(Format("transaction %d, %s", {int(transaction), edit ? "edit" : "delete"}));
      client.Run("DELETE FROM rr; INSERT INTO rr VALUES ('x',1),('y',1),('z',1); DELETE FROM rr_work;");
      Begin(transaction);
      bool ran = false;
      EXPECT_EQ(ChangeRowX(edit, "UPDATE rr SET s='x' WHERE s='y';", ran), Format(SZRowNotSingle, {2, "kalmir.rr", "s, n"}));
      EXPECT_TRUE(ran);
      End(transaction, true);
      EXPECT_EQ(Table("rr"), Sorted({"x\t1", "x\t1", "z\t1"}));
      EXPECT_EQ(Table("rr_work"), transaction == Transaction::kNone ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{"1"});
    }
}

// A change that reached its one row stays inside the user's transaction:
// rolled back with it, kept with its commit.
TEST_F(MySQLRowIdentityRaceTest, AChangeInsideTheUsersTransactionEndsWithIt) {
  for (Transaction transaction : {Transaction::kStarted, Transaction::kByStatement})
    for (bool commit : {false, true})
      for (bool edit : {true, false}) {
        SCOPED_TRACE(Format("transaction %d, commit %d, %s", {int(transaction), int(commit), edit ? "edit" : "delete"}));
        client.Run("DELETE FROM rr; INSERT INTO rr VALUES ('x',1),('y',1),('z',1); DELETE FROM rr_work;");
        Begin(transaction);
        bool ran = false;
        EXPECT_EQ(ChangeRowX(edit, "SELECT 1;", ran), "");
        End(transaction, commit);
        std::vector<std::string> expected = {"x\t1", "y\t1", "z\t1"};
        if (commit) {
          if (edit) expected[0] = "x\t99";
          else expected.erase(expected.begin());
        }
        EXPECT_EQ(Table("rr"), Sorted(expected));
        EXPECT_EQ(Table("rr_work"), commit ? std::vector<std::string>{"1"} : std::vector<std::string>{});
      }
}

}  // namespace
