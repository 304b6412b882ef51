// What every driver's cached rows must do with a fraction given to a flag
// column: refuse it by name and store nothing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sql/core/dbc/interfaces.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/dataset/error_of.h"

// Column `column` (named `name`) of the current row takes a double, a float
// and a decimal with a fraction, each refused by name; after each the row is
// posted and `stored` (the peer tool's reading) still gives `before`.
inline void ExpectFlagRefusesFractions(IZResultSet& rows, int column, const std::string& name,
                                       const std::function<std::string()>& stored, const std::string& before) {
  const struct {
    const char* kind;
    std::function<void()> update;
    const char* value;
  } kFractions[] = {
      {"double", [&] { rows.UpdateDouble(column, 0.5); }, "0.5"},
      {"float", [&] { rows.UpdateFloat(column, -0.25f); }, "-0.25"},
      {"decimal", [&] { rows.UpdateBigDecimal(column, 1.000001L); }, "1.000001"},
  };
  for (const auto& fraction : kFractions) {
    SCOPED_TRACE(fraction.kind);
    EXPECT_EQ(ErrorOf<EZSQLException>(fraction.update),
              std::string("The value '") + fraction.value + "' of column " + name + " is not a Boolean that a field can hold");
    rows.UpdateRow();
    EXPECT_EQ(stored(), before);
  }
}
