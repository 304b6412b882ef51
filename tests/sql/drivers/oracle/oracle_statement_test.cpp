// The Oracle statements against the client double: the text the client
// receives after "?" rewriting, updates with their counts and commits,
// prepared parameters written through the SQLite file and read back, the
// handles a prepared query frees, and the cached result set choice.

#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/oracle/oracle_result_set.h"
#include "sql/drivers/oracle/oracle_statement.h"
#include "tests/sql/drivers/named_refusals.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"

namespace {

using namespace oracle_test;
using oci_probe::EventsStartingWith;
using oci_probe::LiveCount;
using oci_probe::Probe;

// Runs plain and prepared statements through the driver and checks both ends: what the client
// double was asked to do and what the database file then holds. The fixture creates table t with
// the ids 1 to 5, commits, and clears the double's record, so calls and events counted in a test
// are its own. Values go in as parameters and come back through a result set or through a look
// from outside. Several tests follow handles and temporary LOBs, whose release depends on when a
// result set is fetched from or closed.
class OracleStatement : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    connection = Connect();
    ExecuteInSession(connection.get(),
                     "CREATE TABLE t (id NUMBER(10,0), name VARCHAR2(4000), big NUMBER(12), amount NUMBER(8,2), "
                     "stamp TIMESTAMP(6), notes CLOB, image BLOB)");
    for (int i = 1; i <= 5; ++i)
      ExecuteInSession(connection.get(), Format("INSERT INTO t (id, name) VALUES (%d, 'n%d')", {i, i}));
    // ExecuteInSession runs bare client statements and doesn't commit, so the rows are made
    // visible to Outside here.
    connection->CommitStatementWork();
    oci_probe::Reset();
  }
  void TearDown() override {
    connection = nullptr;
    OracleTest::TearDown();
  }

  Ref<IZOracleConnection> connection;
};

TEST_F(OracleStatement, MarkersBecomeNumberedPlaceholdersOutsideQuotesAndComments) {
  // A "?" inside quotes stays and uses up no number, so the one after it is still :P1. In the
  // second row the line break and the indent shrink to one space, while the comment keeps its "?"
  // and its line end.
  const struct {
    const char* sql;
    const char* expected;
  } cases[] = {
      {"SELECT id FROM t WHERE name = '?' AND id = ?", "SELECT id FROM t WHERE name = '?' AND id = :P1"},
      {"UPDATE t SET name = ?\n   WHERE id = ? -- ?\n", "UPDATE t SET name = :P1 WHERE id = :P2 -- ?\n"},
      {"SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL"},
  };
  for (const auto& c : cases) {
    auto statement = Query<IZPreparedStatement>(connection->PrepareStatement(c.sql));
    // GetOracleSQL is reached through the driver's own class, so the cast also proves which class
    // PrepareStatement returns.
    auto* oracle = dynamic_cast<TZOraclePreparedStatement*>(statement.get());
    ASSERT_NE(oracle, nullptr);
    EXPECT_EQ(oracle->GetOracleSQL(), c.expected);
  }
  // The client receives the rewritten text.
  auto update = connection->PrepareStatement("UPDATE t SET name = ?\nWHERE id = ?");
  update->SetString(1, "x");
  update->SetInt(2, 1);
  EXPECT_EQ(update->ExecuteUpdatePrepared(), 1);
  // One event, although the loop above prepared three statements: the client gets the text at the
  // execution, and those were never executed.
  EXPECT_EQ(EventsStartingWith("prepare"), std::vector<std::string>{"prepare UPDATE t SET name = :P1 WHERE id = :P2"});
}

TEST_F(OracleStatement, UpdatesCountRowsAndCommitUnderAutoCommit) {
  connection->SetAutoCommit(true);
  // Drops whatever switching the mode recorded, so the commit counted below comes from the update.
  oci_probe::Reset();
  Ref<IZStatement> statement = connection->CreateStatement();
  EXPECT_EQ(statement->ExecuteUpdate("UPDATE t SET name = 'u' WHERE id <= 3"), 3);
  EXPECT_EQ(Probe().calls["OCITransCommit"], 1);
  EXPECT_EQ(Outside("SELECT count(*) FROM t WHERE name = 'u'"), std::vector<std::string>{"3"});

  // Execute answers true for a result set and false for an update count.
  EXPECT_TRUE(statement->Execute("SELECT id FROM t"));
  ASSERT_TRUE(statement->GetResultSet());
  EXPECT_TRUE(statement->GetResultSet()->Next());
  // The earlier result set is still open with rows unread; the same statement must run the next
  // text all the same.
  EXPECT_FALSE(statement->Execute("DELETE FROM t WHERE id > 3"));
  // Ids 4 and 5 are deleted, which leaves three rows.
  EXPECT_EQ(statement->GetUpdateCount(), 2);
  EXPECT_EQ(Outside("SELECT count(*) FROM t"), std::vector<std::string>{"3"});
  statement->Close();
  // The test never closed the result set itself, yet no statement handle may remain.
  EXPECT_EQ(LiveCount(OCI_HTYPE_STMT), 0);
}

TEST_F(OracleStatement, PreparedParametersRoundTrip) {
  const AnsiString longText(3000, 'v');
  AnsiString clob(3000, 'c'), blob;
  // The bytes run from 0 to 250 and start again. Zero bytes inside would expose handling as C
  // text, and since the pattern doesn't repeat at 256, a shifted block would show.
  for (int i = 0; i < 3000; ++i) blob += static_cast<char>(i % 251);
  const TDateTime stamp = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 7, 890);
  auto insert = connection->PrepareStatement(
      "INSERT INTO t (id, name, big, amount, stamp, notes, image) VALUES (?, ?, ?, ?, ?, ?, ?)");
  insert->SetInt(1, 10);
  insert->SetString(2, longText);
  insert->SetLong(3, std::int64_t{1} << 40);
  insert->SetDouble(4, 12.5);
  insert->SetTimestamp(5, stamp);
  insert->SetBlob(6, stAsciiStream, TZAbstractBlob::CreateWithData(clob.data(), 3000));
  insert->SetBlob(7, stBinaryStream, TZAbstractBlob::CreateWithData(blob.data(), 3000));
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  // One temporary LOB for each of the two LOB parameters, both freed by the time the update
  // returns.
  EXPECT_EQ(Probe().calls["OCILobCreateTemporary"], 2);
  EXPECT_EQ(Probe().calls["OCILobFreeTemporary"], 2);
  // NULL, then a value on the next execution of the same statement.
  insert->SetInt(1, 11);
  // The NULL takes away the buffer of a parameter that just carried 3000 characters; the execution
  // after it must find a buffer again.
  insert->SetNull(2, stString);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  insert->SetInt(1, 12);
  insert->SetString(2, "back");
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Outside("SELECT coalesce(name, 'NULL') FROM t WHERE id >= 11 ORDER BY id"),
            (std::vector<std::string>{"NULL", "back"}));

  auto select = connection->PrepareStatement("SELECT id, name, big, amount, stamp, notes, image FROM t WHERE id = ?");
  select->SetInt(1, 10);
  Ref<IZResultSet> rs = select->ExecuteQueryPrepared();
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 10);
  EXPECT_EQ(rs->GetString(2), longText);
  EXPECT_EQ(rs->GetLong(3), std::int64_t{1} << 40);
  EXPECT_EQ(rs->GetDouble(4), 12.5);
  EXPECT_EQ(rs->GetString(4), "12.5");
  // A date is a double counting days, so exact equality is too strict. 1e-9 of a day is about 0.09
  // ms, still finer than the milliseconds stored.
  EXPECT_NEAR(rs->GetTimestamp(5), stamp, 1e-9);
  EXPECT_EQ(rs->GetBlob(6)->GetLength(), 3000);  // asked before anything read the LOB
  EXPECT_EQ(rs->GetBlob(6)->GetString(), clob);
  EXPECT_EQ(rs->GetBlob(7)->GetBytes(), StrToBytes(blob));  // the bytes too, before any read
  EXPECT_EQ(rs->GetBlob(7)->GetString(), blob);
  EXPECT_FALSE(rs->Next());
  rs->Close();
}

TEST_F(OracleStatement, LobParametersOfAQueryLiveUntilItsFirstFetch) {
  // Left uncommitted, which is enough since the query runs in the same session.
  ExecuteInSession(connection.get(), "UPDATE t SET notes = 'abc' WHERE id = 2");
  auto select = connection->PrepareStatement("SELECT id FROM t WHERE notes = ?");
  select->SetBlob(1, stAsciiStream, TZAbstractBlob::CreateWithData("abc", 3));
  Ref<IZResultSet> rs = select->ExecuteQueryPrepared();
  // The update test saw its LOBs freed on return. A query must keep them, as the client may still
  // read the parameter while it fetches.
  EXPECT_EQ(Probe().calls["OCILobFreeTemporary"], 0);
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 2);
  // The first Next releases it, without waiting for the result set to close.
  EXPECT_EQ(Probe().calls["OCILobFreeTemporary"], 1);
}

TEST_F(OracleStatement, UpdatePreparedOfAQueryCountsItsRows) {
  auto query = connection->PrepareStatement("SELECT id FROM t WHERE id <= ?");
  query->SetInt(1, 3);
  // Ids 1 to 3 match. The second run with 0 matches none, and must report 0 and not the earlier
  // count.
  EXPECT_EQ(query->ExecuteUpdatePrepared(), 3);
  query->SetInt(1, 0);
  EXPECT_EQ(query->ExecuteUpdatePrepared(), 0);
}

TEST_F(OracleStatement, APreparedQueryFreesEachHandleOnce) {
  // Taken as a baseline, so the checks measure this query's handle alone.
  const int statementsBefore = LiveCount(OCI_HTYPE_STMT);
  auto query = connection->PrepareStatement("SELECT id FROM t WHERE id > ?");
  // Both runs read ids 4 and 5. Closing the first result set must leave the statement fit for the
  // second run.
  for (int run = 0; run < 2; ++run) {
    query->SetInt(1, 3);
    Ref<IZResultSet> rs = query->ExecuteQueryPrepared();
    int rows = 0;
    while (rs->Next()) ++rows;
    EXPECT_EQ(rows, 2);
    rs->Close();
  }
  query->Close();
  EXPECT_EQ(LiveCount(OCI_HTYPE_STMT), statementsBefore);
  // The number is the handle type, 4 for a statement and 2 for an error handle. One of each after
  // two runs shows that the runs shared their handles.
  EXPECT_EQ(EventsStartingWith("free 4").size(), 1u);
  EXPECT_EQ(EventsStartingWith("free 2").size(), 1u);
  // Closed, it prepares again on the next execution.
  query->SetInt(1, 4);
  // Only id 5 is above 4. This run gets a new statement handle, as the first one is gone.
  EXPECT_EQ(query->ExecuteUpdatePrepared(), 1);
  // A result set still open when its statement closes keeps the handles
  // and bound values it runs on, and frees them itself.
  query->SetInt(1, 4);
  Ref<IZResultSet> rs = query->ExecuteQueryPrepared();
  query->Close();
  // The closed statement has left its handle to the open result set, hence one above the baseline.
  EXPECT_EQ(LiveCount(OCI_HTYPE_STMT), statementsBefore + 1);
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 5);
  rs->Close();
  EXPECT_EQ(LiveCount(OCI_HTYPE_STMT), statementsBefore);
  // One free for the first close and one here: the update and the query after it used the same
  // second handle.
  EXPECT_EQ(EventsStartingWith("free 4").size(), 2u);
}

TEST_F(OracleStatement, AFailedLoadLeavesNothingBehindAtClose) {
  auto insert = connection->PrepareStatement("INSERT INTO t (id, notes, name) VALUES (?, ?, ?)");
  insert->SetInt(1, 20);
  insert->SetBlob(2, stAsciiStream, TZAbstractBlob::CreateWithData("text", 4));
  // The order matters: parameter 2 has its temporary LOB by the time this one is refused, so the
  // load fails with something to clean up.
  insert->SetBlob(3, stUnicodeStream, TZAbstractBlob::CreateWithData("w", 1));
  EXPECT_THROW(insert->ExecuteUpdatePrepared(), EZSQLException);
  // Close must release the LOB, since no execution took place after which it would have been
  // freed.
  insert->Close();
  EXPECT_EQ(Probe().calls["OCILobFreeTemporary"], 1);
  EXPECT_EQ(LiveCount(OCI_DTYPE_LOB), 0);
}

TEST_F(OracleStatement, ParametersWithoutABufferTravelAsTheirNearestType) {
  auto update = connection->PrepareStatement("UPDATE t SET amount = ?, big = ?, name = ? WHERE id = 1");
  update->SetBigDecimal(1, 2.25L);
  // Arrives as the number 1.
  update->SetBoolean(2, true);
  update->SetUnicodeString(3, u"wide");
  EXPECT_EQ(update->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Outside("SELECT amount || '/' || big || '/' || name FROM t WHERE id = 1"),
            std::vector<std::string>{"2.25/1/wide"});
  // A decimal of more digits than a double holds leaves as its whole text
  // (a text column shows what arrived; the double's NUMBER keeps a double).
  auto decimal = connection->PrepareStatement("UPDATE t SET name = ? WHERE id = 1");
  // The L suffix is needed: these 18 digits don't fit a double, so a plain literal would be
  // rounded before the driver ever saw it.
  decimal->SetBigDecimal(1, 1234567890123456.78L);
  EXPECT_EQ(decimal->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Outside("SELECT name FROM t WHERE id = 1"), std::vector<std::string>{"1234567890123456.78"});

  // Bytes leave whole, a zero byte included, as a binary LOB.
  auto bytes = connection->PrepareStatement("UPDATE t SET name = ? WHERE id = 1");
  bytes->SetBytes(1, TByteDynArray{1, 0, 255});
  EXPECT_EQ(bytes->ExecuteUpdatePrepared(), 1);
  // Read as hex because Outside takes the column as C text, which would end at the zero byte.
  EXPECT_EQ(Outside("SELECT hex(name) FROM t WHERE id = 1"), std::vector<std::string>{"0100FF"});

  // A wide text stream has no buffer at all: refused by name, never sent.
  auto wide = connection->PrepareStatement("UPDATE t SET name = ? WHERE id = 1");
  wide->SetBlob(1, stUnicodeStream, TZAbstractBlob::CreateWithData("w", 1));
  const int executes = Probe().calls["OCIStmtExecute"];
  try {
    wide->ExecuteUpdatePrepared();
    ADD_FAILURE() << "a wide stream sent";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Unsupported parameter type");
  }
  // The refusal comes before the execution, so the count hasn't moved.
  EXPECT_EQ(Probe().calls["OCIStmtExecute"], executes);
}

// A wide text with a character the program's code page lacks is refused by
// name with nothing stored, never sent with "?" in its place; Czech text
// arrives whole.
TEST_F(OracleStatement, AWideTextTheCodePageCannotCarryIsRefusedByName) {
  ExecuteInSession(connection.get(), "CREATE TABLE wide (note VARCHAR2(40))");
  connection->CommitStatementWork();
  named_refusals::ExpectCzechWrittenCyrillicRefused(connection.get(), "wide", "note");
  connection->CommitStatementWork();
  // Hex compares the stored bytes whatever the encoding of the console or source, and the single
  // row shows that the refused text left none.
  EXPECT_EQ(Outside("SELECT hex(note) FROM wide"), std::vector<std::string>{named_refusals::kCzechHex});
}

// A date given a time of day, and a moment outside the server's years 1 to
// 9999, are refused by name with nothing stored, never sent as another day.
TEST_F(OracleStatement, AMomentTheServerCannotHoldAsGivenIsRefusedByName) {
  ExecuteInSession(connection.get(), "CREATE TABLE days (d TIMESTAMP(6))");
  connection->CommitStatementWork();
  named_refusals::ExpectDateWithTimeRefused(connection.get(), "days", "d");
  // Used for the refused and the accepted moments alike, so a refusal must leave the statement
  // usable.
  auto insert = connection->PrepareStatement("INSERT INTO days (d) VALUES (?)");
  // The day before the first of January of year 1, and the day after the last of December 9999.
  for (const TDateTime outside : {EncodeDate(1, 1, 1) - 1, EncodeDate(9999, 12, 31) + 1}) {
    insert->SetTimestamp(1, outside);
    try {
      insert->ExecuteUpdatePrepared();
      ADD_FAILURE() << "stored day " << outside;
    } catch (const EZSQLException& e) {
      // The message has to name the parameter by its position, counted from 1.
      EXPECT_NE(e.Message().find("of parameter 1 lies outside the years 1 to 9999"), AnsiString::npos) << e.Message();
    }
  }
  // The first and last moments of those years are stored as given.
  for (const TDateTime edge : {EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999)}) {
    insert->SetTimestamp(1, edge);
    insert->ExecuteUpdatePrepared();
  }
  connection->CommitStatementWork();
  // Two rows are the edges stored above; 2024-02-29 comes from the named_refusals call. A refused
  // moment that was stored after all would appear as an additional row.
  EXPECT_EQ(Outside("SELECT d FROM days ORDER BY d"),
            (std::vector<std::string>{"0001-01-01 00:00:00.000000000", "2024-02-29 00:00:00.000000000",
                                      "9999-12-31 23:59:59.999000000"}));
}

TEST_F(OracleStatement, ScrollingOrUpdatingGetsACachedResultSet) {
  Ref<IZStatement> statement = connection->CreateStatement();
  // With the default settings the rows come straight from the driver's own result set. The
  // temporary reference lives to the end of the statement, long enough for the cast.
  EXPECT_NE(dynamic_cast<TZOracleResultSet*>(statement->ExecuteQuery("SELECT id FROM t").get()), nullptr);
  statement->SetResultSetType(rtScrollInsensitive);
  EXPECT_NE(dynamic_cast<TZCachedResultSet*>(statement->ExecuteQuery("SELECT id FROM t").get()), nullptr);
  // Back to forward only, so that the updatable setting alone must bring the cached result set.
  statement->SetResultSetType(rtForwardOnly);
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> cached = statement->ExecuteQuery("SELECT id FROM t");
  EXPECT_NE(dynamic_cast<TZCachedResultSet*>(cached.get()), nullptr);
  EXPECT_EQ(cached->GetConcurrency(), rcUpdatable);
}

TEST_F(OracleStatement, CallsAreUnsupported) {
  // Refused while preparing, so no call object is ever handed out.
  EXPECT_THROW(connection->PrepareCall("BEGIN p; END;"), EZSQLException);
}

}  // namespace
