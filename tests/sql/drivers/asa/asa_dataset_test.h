// A test of the dataset layer over the ASA client double: a connection to a
// new database of the double's, freed after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sql/dataset/connection.h"
#include "tests/sql/drivers/asa/asa_test_support.h"

namespace asa_test {

class ASADatasetTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterASADriver();
    database_ = MakeDatabase("");
    connection->SetProtocol("ASA9");
    connection->SetHostName("srv");
    connection->SetDatabase(database_.c_str());
    connection->SetUser("dba");
  }
  void TearDown() override { connection->Free(); }

  std::string database_;
  TZConnection* connection = new TZConnection(nullptr);
};

}  // namespace asa_test
