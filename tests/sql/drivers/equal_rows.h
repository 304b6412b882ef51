// A keyless table holding two equal rows: an edit or a delete of one of them
// through an updatable result set would reach both, so each must be refused
// by the table and the columns that cannot tell the rows apart (the table
// as the driver names it) and leave both rows as they were, in auto-commit
// and inside a
// transaction; an edit of a row that is alone must still go through. Each
// driver's test runs it against its real peer and reads the table back with
// the peer's own client.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/dbc/generic_resolver.h"

namespace equal_rows {

// peer runs a query with the peer's own client and answers its rows, one
// line each, values parted by "|". table has the columns (a int, b varchar)
// and is empty.
inline void ExpectEqualRowsLeftAlone(IZConnection* connection, const AnsiString& table,
                                     const std::function<std::string(const std::string&)>& peer) {
  // The refusal, the table's name left out.
  const std::string refusal = Format(SZRowNotSingle, {2, "", "a, b"});
  auto errorOf = [](auto action) -> std::string {
    try {
      action();
    } catch (const Exception& e) {
      std::string message = e.Message();
      const std::size_t table = message.find(" match the row by ");
      if (message.rfind("2 rows of ", 0) == 0 && table != std::string::npos) message.erase(10, table - 10);
      return message;
    }
    return "<nothing raised>";
  };
  for (const bool inTransaction : {false, true}) {
    const char* mode = inTransaction ? "transaction" : "autocommit";
    SCOPED_TRACE(mode);
    Ref<IZStatement> plain = connection->CreateStatement();
    plain->ExecuteUpdate("DELETE FROM " + table);
    plain->ExecuteUpdate("INSERT INTO " + table + " (a, b) VALUES (1, 'x')");
    plain->ExecuteUpdate("INSERT INTO " + table + " (a, b) VALUES (1, 'x')");
    plain->ExecuteUpdate("INSERT INTO " + table + " (a, b) VALUES (2, 'y')");
    if (inTransaction) {
      connection->SetTransactIsolationLevel(tiReadCommitted);
      connection->SetAutoCommit(false);
    }
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT a, b FROM " + table + " ORDER BY a");
    ASSERT_TRUE(rows->Next());
    rows->UpdateInt(1, 3);
    EXPECT_EQ(errorOf([&] { rows->UpdateRow(); }), refusal);
    rows->CancelRowUpdates();
    EXPECT_EQ(errorOf([&] { rows->DeleteRow(); }), refusal);
    // The guard kept a post that reached its one row, and the transaction
    // is still usable after the refusals.
    ASSERT_TRUE(rows->Last());
    rows->UpdateString(2, mode);
    rows->UpdateRow();
    rows->Close();
    if (inTransaction) {
      connection->Commit();
      connection->SetAutoCommit(true);
      connection->SetTransactIsolationLevel(tiNone);
    }
    EXPECT_EQ(peer("SELECT a, b FROM " + table + " ORDER BY a, b"), std::string("1|x\n1|x\n2|") + mode);
  }
}

}  // namespace equal_rows
