// The status check: every client status but success is an error with a
// text, whether the status has a name, the server gave a message, or
// neither.

#include <gtest/gtest.h>

#include "sql/core/sql_exception.h"
#include "sql/drivers/oracle/oracle_utils.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"

namespace {

using namespace oracle_test;
using OracleStatus = OracleTest;

// Makes the client double return chosen statuses and checks the error that comes out, both as an
// exception and as a log entry. Injected statuses go through Commit, which has no result of its
// own to confuse the check; a real failure goes through CheckOracleStatus directly. The code and
// text come from the server where it gave them, otherwise from the status.
TEST_F(OracleStatus, EveryStatusButSuccessRaisesWithItsText) {
  Ref<IZOracleConnection> connection = Connect();
  // Puts the transaction under the test's control, as Commit is called by hand.
  connection->SetAutoCommit(false);
  connection->Commit();  // status 0 passes

  const struct {
    sword status;
    int serverCode;
    const char* serverText;
    // The server's code wins over the status: -1 with 942 gives 942, while -1 without one stays
    // -1.
    int expectedCode;
    const char* expectedMessage;
  } cases[] = {
      {1, 0, "", 1, "SQL Error: OCI_SUCCESS_WITH_INFO"},
      {99, 0, "", 99, "SQL Error: OCI_NEED_DATA"},
      {100, 0, "", 100, "SQL Error: OCI_NO_DATA"},
      {-24200, 0, "", -24200, "SQL Error: OCI_CONTINUE"},
      {-3123, 0, "", -3123, "SQL Error: OCI_STILL_EXECUTING"},
      {-2, 0, "", -2, "SQL Error: OCI_INVALID_HANDLE"},
      {-1, 942, "ORA-00942: table or view does not exist", 942,
       "SQL Error: ORA-00942: table or view does not exist"},
      {-1, 0, "", -1, "SQL Error: OCI status -1"},
      {7, 0, "", 7, "SQL Error: OCI status 7"},
  };
  for (const auto& c : cases) {
    // A new recorder per case, so exactly one event is expected each time.
    ScopedLog log;
    oci_probe::Inject("OCITransCommit", {c.status, c.serverCode, c.serverText});
    try {
      connection->Commit();
      ADD_FAILURE() << "status " << c.status << " passed";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.ErrorCode(), c.expectedCode) << c.status;
      EXPECT_EQ(e.Message(), c.expectedMessage) << c.status;
    }
    ASSERT_EQ(log->Events.size(), 1u) << c.status;
    EXPECT_EQ(log->Events[0].Category, lcExecute);
    EXPECT_EQ(log->Events[0].Message, "COMMIT");
    EXPECT_EQ(log->Events[0].ErrorCode, c.expectedCode);
    // The log keeps the text without the prefix that the exception adds.
    EXPECT_EQ("SQL Error: " + log->Events[0].ErrorText, c.expectedMessage);
  }
}

TEST_F(OracleStatus, TheServerMessageIsReadFromTheGivenErrorHandle) {
  Ref<IZOracleConnection> connection = Connect();
  IZOraclePlainDriver* plain = connection->GetPlainDriver().get();
  EXPECT_NO_THROW(CheckOracleStatus(plain, connection->GetErrorHandle(), 0, lcOther, "step"));
  ClientStatement statement(connection.get());
  // A missing table goes unnoticed until the execution.
  ASSERT_EQ(statement.Prepare("SELECT * FROM missing_table"), OCI_SUCCESS);
  sword status = statement.Execute(connection.get());
  ASSERT_EQ(status, OCI_ERROR);
  try {
    // The message waits in this statement's error handle, not in the connection's.
    CheckOracleStatus(plain, statement.error, status, lcExecute, "SELECT");
    ADD_FAILURE() << "error passed";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "SQL Error: SQLite: no such table: missing_table");
    // Anything but -1 shows that the server's code replaced the bare status.
    EXPECT_NE(e.ErrorCode(), -1);
  }
}

}  // namespace
