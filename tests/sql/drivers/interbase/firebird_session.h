// A component connection to the fixture's Firebird server on a session of
// a character set (the program's WIN1250, UTF8, or none named: NONE), and
// isql-fb on the same database as the outside view of what it wrote.
#pragma once

#include <string>

#include "sql/dataset/connection.h"
#include "tests/fixtures/firebird/server.h"
#include "tests/sql/drivers/interbase/interbase_test_support.h"
#include "tests/support/client_session.h"

namespace interbase_test {

// Each statement sees the tables the client has just made.
inline TZConnection* OpenSession(const std::string& codepage) {
  const FirebirdServer& server = FirebirdServer::Get();
  auto* connection = new TZConnection(nullptr);
  connection->SetProtocol("firebird-2.1");
  connection->SetHostName("127.0.0.1");
  connection->SetPort(server.port);
  connection->SetDatabase(server.database.c_str());
  connection->SetUser(server.user.c_str());
  connection->SetPassword(server.password.c_str());
  if (!codepage.empty()) connection->Properties()->Add(("codepage=" + codepage).c_str());
  connection->SetTransactIsolationLevel(tiReadCommitted);
  return connection;
}

// What isql-fb runs first: a UTF8 connection to the fixture's server.
inline std::string ServerIsqlOpening() {
  return "SET NAMES UTF8;\nCONNECT " + ServedFile(FirebirdServer::Get().database) + ";\nSET HEADING OFF;\n";
}

// isql-fb connected to the fixture's server, the script run and committed.
inline std::string ServerIsql(const std::string& script) { return IsqlScript(ServerIsqlOpening() + script + "COMMIT;\n"); }

// One isql-fb kept connected to the fixture's server for many scripts, each
// run and committed as ServerIsql runs it. A script begins a transaction of
// its own, which sees what the program committed before it.
class ServerIsqlSession {
public:
  std::string Run(const std::string& script) { return isql_.Run("COMMIT;\n" + script + "COMMIT;\n"); }

private:
  ClientSession isql_{{"isql-fb", "-q"}, ServerIsqlOpening(),
                      [](const std::string& text) { return "SELECT '" + text + "' FROM RDB$DATABASE;"; }};
};

}  // namespace interbase_test
