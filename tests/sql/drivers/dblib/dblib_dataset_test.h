// A test of the dataset layer over the TDS responder, once for each of the
// driver's protocols: a connection to the test's own database, freed after
// the test.
#pragma once

#include <gtest/gtest.h>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/dblib/dblib_test_support.h"

namespace dblib_test {

class DBLibDatasetTest : public ResponderTest, public testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    ResponderTest::SetUp();
    RegisterDBLibDriver();
    connection->SetProtocol(GetParam());
    connection->SetHostName("127.0.0.1");
    connection->SetPort(Server().port);
    connection->SetDatabase(database_.c_str());
    connection->SetUser(Server().user.c_str());
    connection->SetPassword(Server().password.c_str());
  }
  void TearDown() override {
    connection->Free();
    ResponderTest::TearDown();
  }

  TZConnection* connection = new TZConnection(nullptr);
};

}  // namespace dblib_test
