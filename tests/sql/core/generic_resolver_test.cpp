// The generic resolver: the statements it writes for changed rows of
// t(id int primary key, name varchar(20), note varchar(20) default 'x'),
// read from the fake server's prepare and execute logs.

#include <gtest/gtest.h>

#include "platform/rtl/format.h"
#include "sql/core/dbc/abstract_statement.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/messages.h"
#include "tests/sql/core/catalogue_fixture.h"
#include "tests/sql/core/row_test_columns.h"
#include "tests/sql/core/sql_error.h"

namespace {

class GenericResolver : public CatalogueTest {
protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    Server().Results["SELECT 'x'"] = {{{"c", stString}}, {{Str("x")}}};
    Server().Results["SELECT name, note FROM t"] = {{{"name", stString}, {"note", stString}}, {{Str("a"), Str("x")}}};
  }

  // Sets the column of the row to a value (NULL for nullptr) and posts it.
  static void Change(IZCachedResultSet& rows, int row, int column, const char* value) {
    rows.MoveAbsolute(row);
    if (value)
      rows.UpdateString(column, value);
    else
      rows.UpdateNull(column);
    rows.UpdateRow();
  }

  // The SQL texts prepared and executed since the last call.
  std::vector<AnsiString> Sent() {
    std::vector<AnsiString> sent;
    for (; prepared_ < Server().PreparedSQL.size(); ++prepared_) sent.push_back("P " + Server().PreparedSQL[prepared_]);
    for (; executed_ < Server().ExecutedSQL.size(); ++executed_) sent.push_back("E " + Server().ExecutedSQL[executed_]);
    return sent;
  }

private:
  std::size_t prepared_ = 0;
  std::size_t executed_ = 0;
};

using Texts = std::vector<AnsiString>;

TEST_F(GenericResolver, UpdateSetsOnlyTheChangedColumnAndFindsTheRowByItsKey) {
  struct {
    std::initializer_list<const char*> properties;
    const char* sql;
    int row;
    int column;
    const char* value;
    Texts sent;
  } cases[] = {
      {{}, "SELECT * FROM t", 2, 2, "new",
       {"P UPDATE t SET name=? WHERE id=?", "E UPDATE t SET name='new' WHERE id=2"}},
      // A column set to NULL is written as NULL, not as its default.
      {{}, "SELECT * FROM t", 1, 3, nullptr,
       {"P UPDATE t SET note=? WHERE id=?", "E UPDATE t SET note=NULL WHERE id=1"}},
      {{"where=ALL"}, "SELECT * FROM t", 2, 2, "new",
       {"P UPDATE t SET name=? WHERE id=? AND name=? AND note IS NULL ",
        "E UPDATE t SET name='new' WHERE id=2 AND name='b' AND note IS NULL "}},
      // Every column is in the SET list; an unchanged one keeps the server's own value.
      {{"update=all"}, "SELECT * FROM t", 3, 2, "new",
       {"P UPDATE t SET id=id,name=?,note=note WHERE id=?", "E UPDATE t SET id=id,name='new',note=note WHERE id=3"}},
      // Without the key among the columns, every comparable column identifies the row.
      {{}, "SELECT name, note FROM t", 1, 1, "new",
       {"P UPDATE t SET name=? WHERE name=? AND note=?", "E UPDATE t SET name='new' WHERE name='a' AND note='x'"}},
      // Nothing changed, nothing sent.
      {{}, "SELECT * FROM t", 1, 2, "a", {}},
  };
  for (const auto& c : cases) {
    Ref<IZCachedResultSet> rows = Open(c.sql, c.properties);
    Change(*rows, c.row, c.column, c.value);
    EXPECT_EQ(Sent(), c.sent) << c.sql << " row " << c.row;
  }
}

TEST_F(GenericResolver, InsertAsksForTheDefaultsFirstAndDeleteUsesTheKey) {
  Ref<IZCachedResultSet> rows = Open("SELECT * FROM t");
  Insert(*rows, 4, "d");
  EXPECT_EQ(Sent(), (Texts{"P INSERT INTO t (id,name,note) VALUES (?,?,?)", "E SELECT 'x'",
                           "E INSERT INTO t (id,name,note) VALUES (4,'d','x')"}));
  EXPECT_EQ(rows->GetString(3), "x");

  rows->MoveAbsolute(3);
  rows->DeleteRow();
  EXPECT_EQ(Sent(), (Texts{"P DELETE FROM t WHERE id=?", "E DELETE FROM t WHERE id=3"}));
}

TEST_F(GenericResolver, WithoutDefaultsTheInsertLeavesNullToTheServer) {
  Ref<IZCachedResultSet> rows = Open("SELECT * FROM t", {"defaults=false"});
  Insert(*rows, 4, "d");
  EXPECT_EQ(Sent(), (Texts{"P INSERT INTO t (id,name,note) VALUES (?,?,?)",
                           "E INSERT INTO t (id,name,note) VALUES (4,'d',NULL)"}));
}

TEST_F(GenericResolver, NamesThatNeedQuotingAreQuotedEverywhere) {
  Server().AddTable("q", {{{"id", stInteger}, {"order", stInteger}, {"My Col", stString}}, {{Int(1), Int(7), Str("v")}}});
  Server().PrimaryKeys["q"] = {"order"};
  Ref<IZCachedResultSet> rows = Open("SELECT * FROM q", {"update=ALL"});
  Change(*rows, 1, 3, "w");
  rows->DeleteRow();
  EXPECT_EQ(Sent(), (Texts{"P UPDATE q SET id=id,\"order\"=\"order\",\"My Col\"=? WHERE \"order\"=?",
                           "P DELETE FROM q WHERE \"order\"=?",
                           "E UPDATE q SET id=id,\"order\"=\"order\",\"My Col\"='w' WHERE \"order\"=7",
                           "E DELETE FROM q WHERE \"order\"=7"}));
}

TEST_F(GenericResolver, QueriesThatCannotBeWrittenBackAreRefused) {
  Server().AddTable("u", {{{"uid", stInteger}}, {}});
  Server().Results["SELECT t.id, u.uid FROM t, u"] = {{{"id", stInteger}, {"uid", stInteger}}, {{Int(1), Int(5)}}};
  Server().Results["SELECT 1+1 AS two"] = {{{"two", stInteger}}, {{Int(2)}}};
  struct {
    const char* sql;
    const char* error;
  } cases[] = {{"SELECT t.id, u.uid FROM t, u", SZCanNotUpdateComplexQuery},
               {"SELECT 1+1 AS two", SZCanNotUpdateThisQueryType}};
  for (const auto& c : cases) {
    Ref<IZCachedResultSet> rows = Open(c.sql);
    EXPECT_EQ(SQLError([&] { Change(*rows, 1, 1, "9"); }), c.error) << c.sql;
    EXPECT_EQ(SQLError([&] { rows->DeleteRow(); }), c.error) << c.sql;
    EXPECT_EQ(SQLError([&] { rows->MoveToInsertRow(), rows->UpdateInt(1, 9), rows->InsertRow(); }), c.error)
        << c.sql;
    EXPECT_FALSE(rows->IsPendingUpdates());
  }
  EXPECT_EQ(Sent(), Texts{});
}

// A posted row is one row: another count is an error unless switched off;
// a driver that cannot count (-1) is held to it only when asked to.
TEST_F(GenericResolver, UpdateCountOtherThanOneIsAnErrorUnlessSwitchedOff) {
  struct {
    int count;
    const char* setting;
    bool fails;
  } cases[] = {{2, nullptr, true},  {0, nullptr, true},  {2, "ValidateUpdateCount=false", false},
               {-1, nullptr, false}, {-1, "ValidateUpdateCount=true", true}};
  for (const auto& c : cases) {
    Server().UpdateCounts["UPDATE t SET name='new' WHERE id=2"] = c.count;
    Ref<IZCachedResultSet> rows = c.setting ? Open("SELECT * FROM t", {c.setting}) : Open("SELECT * FROM t");
    if (c.fails) {
      const AnsiString notFound = c.count == 0 ? Format(SZRowNotFound, {"t", "id"}) : AnsiString();
      EXPECT_EQ(SQLError([&] { Change(*rows, 2, 2, "new"); }), Format(SZUpdateRecordCount, {c.count}) + notFound)
          << c.count;
      EXPECT_EQ(rows->GetString(2), "b");
    } else {
      Change(*rows, 2, 2, "new");
      EXPECT_EQ(rows->GetString(2), "new") << c.count;
    }
    EXPECT_FALSE(rows->IsPendingUpdates());
  }
}

// A post that reached no row names its table and the columns the row was
// looked up by, and the floating-point ones among them as the likely
// reason; one found by its key gives no such reason.
TEST_F(GenericResolver, RowNotFoundByAFloatNamesTheColumn) {
  TZVariant tenth;
  DefaultVarManager()->SetAsFloat(tenth, 0.1);
  Server().AddTable("f", {{{"name", stString}, {"x", stDouble}}, {{Str("a"), tenth}}});
  // The fake finds the row; then it is told to find none by that statement.
  Ref<IZCachedResultSet> rows = Open("SELECT * FROM f");
  Change(*rows, 1, 1, "b");
  Server().UpdateCounts[Server().ExecutedSQL.back()] = 0;
  rows = Open("SELECT * FROM f");
  EXPECT_EQ(SQLError([&] { Change(*rows, 1, 1, "b"); }), Format(SZUpdateRecordCount, {0}) +
                                                           Format(SZRowNotFound, {"f", "name, x"}) +
                                                           Format(SZInexactRowCondition, {"x"}));
  Server().UpdateCounts["UPDATE t SET name='new' WHERE id=2"] = 0;
  rows = Open("SELECT * FROM t");
  EXPECT_EQ(SQLError([&] { Change(*rows, 2, 2, "new"); }),
            Format(SZUpdateRecordCount, {0}) + Format(SZRowNotFound, {"t", "id"}));
}

TEST_F(GenericResolver, RowWithoutAnyIdentifyingColumnIsNeverWrittenBlindly) {
  Server().AddTable("m", {{{"memo", stAsciiStream}}, {{Str("text")}}});
  Ref<IZCachedResultSet> rows = Open("SELECT * FROM m");
  Sent();
  rows->First();
  EXPECT_EQ(SQLError([&] { rows->DeleteRow(); }), SZNoRowCondition);
  EXPECT_EQ(SQLError([&] { Change(*rows, 1, 1, "other"); }), SZNoRowCondition);
  EXPECT_EQ(rows->GetString(1), "text");
  EXPECT_EQ(Sent(), Texts{});
  EXPECT_FALSE(rows->RowDeleted());
  EXPECT_FALSE(rows->IsPendingUpdates());
}

// A time or moment the server would round to the microsecond is refused,
// naming the column, and nothing is executed; a whole microsecond is sent.
TEST_F(GenericResolver, MomentFinerThanAMicrosecondIsRefusedByName) {
  Server().AddTable("s", {{{"id", stInteger}, {"at", stTimestamp}, {"span", stTime}}, {{Int(1), TZVariant(), TZVariant()}}});
  Server().PrimaryKeys["s"] = {"id"};
  // A double tells fractions of a microsecond apart only near day 0 (a
  // moment of 2024 is 0.6 us from the next double): there it is checked.
  const TDateTime day = EncodeDate(1900, 1, 1), micro = 1 / 86400e6;
  const struct {
    int column;
    TDateTime value;
    bool refused;
  } cases[] = {{2, day + 0.5 + 123456 * micro, false}, {2, day + 0.5 + 123456.5 * micro, true},
               {3, 0.25 + micro, false},              {3, 0.25 + 0.4 * micro, true},
               {2, -2 - 0.25 - 0.25 * micro, true},    {2, EncodeDate(2024, 2, 29) + 0.5 + 7 * micro, false}};
  for (const auto& c : cases) {
    Ref<IZCachedResultSet> rows = Open("SELECT * FROM s");
    Sent();
    rows->First();
    rows->UpdateTimestamp(c.column, c.value);
    if (!c.refused) {
      rows->UpdateRow();
      EXPECT_EQ(Sent().size(), 2u) << c.value;
      continue;
    }
    EXPECT_EQ(SQLError([&] { rows->UpdateRow(); }),
              Format(SZMomentFinerThanMicrosecond, {c.column == 2 ? "at" : "span"}))
        << c.value;
    EXPECT_EQ(Sent().size(), 1u) << "only prepared";
  }
}

// A dialect whose changes are counted first (a row limit would pick any of
// several rows). Its key's condition is counted as well: a key that names
// two rows (an index taken for the key, a value compared loosely) has its
// edit and delete refused by name before either is sent.
class CountingResolver : public TZGenericCachedResolver {
public:
  using TZGenericCachedResolver::TZGenericCachedResolver;

protected:
  bool CountsRowsBeforeChange() override { return true; }
};

TEST_F(GenericResolver, AKeyThatNamesSeveralRowsIsRefusedBeforeTheChange) {
  const AnsiString sql = "SELECT * FROM t";
  for (const int rows : {2, 1}) {
    SCOPED_TRACE(rows);
    Server().Results["SELECT COUNT(*) FROM t WHERE id=2"] = {{{"c", stLong}}, {{Int(rows)}}};
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> native = MakeFakeDriverResultSet(statement, sql, RowsOf(sql));
    auto cached = MakeRef<TZCachedResultSet>(native, sql, MakeRef<CountingResolver>(statement, native->GetMetadata()));
    Sent();
    const AnsiString refusal = rows == 1 ? AnsiString() : Format(SZRowNotSingle, {rows, "t", "id"});
    EXPECT_EQ(SQLError([&] { Change(*cached, 2, 2, "new"); }), refusal);
    cached->MoveAbsolute(2);
    EXPECT_EQ(SQLError([&] { cached->DeleteRow(); }), refusal);
    Texts executed;
    for (const AnsiString& text : Sent())
      if (text.rfind("E ", 0) == 0) executed.push_back(text);
    Texts expected{"E SELECT COUNT(*) FROM t WHERE id=2", "E SELECT COUNT(*) FROM t WHERE id=2"};
    if (rows == 1)
      expected = {"E SELECT COUNT(*) FROM t WHERE id=2", "E UPDATE t SET name='new' WHERE id=2",
                  "E SELECT COUNT(*) FROM t WHERE id=2", "E DELETE FROM t WHERE id=2"};
    EXPECT_EQ(executed, expected);
  }
}

// A statement that only keeps what was bound, to read it back.
class BoundParameters : public TZAbstractPreparedStatement {
public:
  BoundParameters() : TZAbstractPreparedStatement(nullptr, "", nullptr) {}
  bool IsNull(int index) const { return DefaultVarManager()->IsNull(InParamValues[index - 1]); }
};

// The resolver binds a blob without a value as the blob it is; the update
// statements of a dataset bind NULL for it. A value of length 0 is a value.
TEST(BindRowColumn, AnEmptyBlobBindsNullOnlyWhenAsked) {
  TZRowAccessor row(Columns({{stBinaryStream, 0}, {stBinaryStream, 0}}));
  row.Alloc();
  row.SetBlob(1, MakeRef<TZAbstractBlob>());
  row.SetBlob(2, TZAbstractBlob::CreateWithData("", 0));
  for (bool emptyBlobAsNull : {false, true}) {
    auto statement = MakeRef<BoundParameters>();
    BindRowColumn(statement.get(), 1, row, 1, stBinaryStream, emptyBlobAsNull);
    BindRowColumn(statement.get(), 2, row, 2, stBinaryStream, emptyBlobAsNull);
    EXPECT_EQ(statement->IsNull(1), emptyBlobAsNull);
    EXPECT_FALSE(statement->IsNull(2));
  }
  row.Dispose();
}

}  // namespace
