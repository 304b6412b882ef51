// A test of the dataset layer over the Oracle client double: a connection
// to the double's database, freed after the test.
#pragma once

#include <gtest/gtest.h>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"

namespace oracle_test {

class OracleDatasetTest : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    connection->SetProtocol("oracle");
    connection->SetHostName("dbhost");
    connection->SetPort(1521);
    connection->SetDatabase(DatabasePath());
    connection->SetUser("scott");
    connection->SetPassword("tiger");
  }
  void TearDown() override {
    connection->Free();
    OracleTest::TearDown();
  }

  TZConnection* connection = new TZConnection(nullptr);
};

}  // namespace oracle_test
