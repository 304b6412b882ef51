// The component connection of the dataset tests on the fixture's PostgreSQL
// server, set up as the program sets one up.
#pragma once

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/postgresql/postgresql_test_support.h"

// Points connection at the fixture's server, on a session of codepage.
inline void UsePostgreSQLServer(TZConnection* connection, const char* codepage) {
  RegisterPostgreSQLDriver();
  const PostgreSQLServer& server = PostgreSQLServer::Get();
  connection->SetProtocol("postgresql");
  connection->SetHostName("127.0.0.1");
  connection->SetPort(server.port);
  connection->SetDatabase(server.database.c_str());
  connection->SetUser(server.user.c_str());
  connection->SetPassword(server.password.c_str());
  connection->Properties()->Add(AnsiString("codepage=") + codepage);
}
