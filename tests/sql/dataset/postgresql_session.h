// The component connection of the dataset tests on the fixture's PostgreSQL
// server, set up as the program sets one up.
#pragma once

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/postgresql/postgresql_test_support.h"

// Points connection at the fixture's server, on a session of codepage, as
// the fixture's user or as role (password "vxpass", as a StyledRole's).
inline void UsePostgreSQLServer(TZConnection* connection, const char* codepage, const std::string& role = "") {
  RegisterPostgreSQLDriver();
  const PostgreSQLServer& server = PostgreSQLServer::Get();
  connection->SetProtocol("postgresql");
  connection->SetHostName("127.0.0.1");
  connection->SetPort(server.port);
  connection->SetDatabase(server.database.c_str());
  connection->SetUser(role.empty() ? server.user.c_str() : role.c_str());
  connection->SetPassword(role.empty() ? server.password.c_str() : "vxpass");
  connection->Properties()->Add(AnsiString("codepage=") + codepage);
}
