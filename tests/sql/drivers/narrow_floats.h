// GetFloat and GetDouble hand out the number when their type holds it (a
// double's 0.1 read as a float is 0.1f, whose shortest text is the value's)
// and refuse any other by its value and column, never giving a neighbour:
// 2^53 + 1 is no double, 2^24 + 1 and 123456789.125 no float. Each driver's
// test runs its own table of values on the forward-only and cached results.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/messages.h"

namespace narrow_floats {

struct Case {
  std::string Sql;       // a query of one row of one column
  bool Single;           // GetFloat, else GetDouble
  std::string Expected;  // the shortest text of the number read, or "!" and the value refused
};

template <typename T>
std::string Shortest(T value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A column's cases: the name a refusal gives, and its queries.
struct ColumnCases {
  std::string Column;
  std::vector<Case> Cases;
};

// The cases of a table every driver makes: columns b (bigint), i (int) and a
// double named by real, row 1 holding 9007199254740993, 16777217 and
// 123456789.125, row 2 16777216, 16777216 and 0.1; query(column, row) gives
// the query of one value.
inline std::vector<ColumnCases> TableCases(const std::function<std::string(const char*, int)>& query,
                                           const char* real) {
  return {
      {"b", {{query("b", 1), false, "!9007199254740993"}, {query("b", 1), true, "!9007199254740993"},
             {query("b", 2), true, "16777216"}}},
      {"i", {{query("i", 1), false, "16777217"}, {query("i", 1), true, "!16777217"}, {query("i", 2), true, "16777216"}}},
      {real, {{query(real, 1), false, "123456789.125"}, {query(real, 1), true, "!123456789.125"},
              {query(real, 2), true, "0.1"}}},
  };
}

// Opens a query's result before its first row.
using Open = std::function<Ref<IZResultSet>(const std::string& sql)>;

// Reads every case on a forward-only and a cached result; column is the
// name a refusal must give. A driver whose statements always cache gives
// its native result's opener.
inline void ExpectNarrowFloats(IZConnection* connection, const std::vector<Case>& cases, const std::string& column,
                               const Open& native = nullptr) {
  for (TZResultSetType type : {rtForwardOnly, rtScrollInsensitive})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Sql + (c.Single ? " GetFloat" : " GetDouble") + (type == rtForwardOnly ? " (native)" : " (cached)"));
      Ref<IZResultSet> rows;
      if (type == rtForwardOnly && native) {
        rows = native(c.Sql);
      } else {
        Ref<IZStatement> statement = connection->CreateStatement();
        statement->SetResultSetType(type);
        if (type != rtForwardOnly) statement->SetResultSetConcurrency(rcUpdatable);
        rows = statement->ExecuteQuery(c.Sql.c_str());
      }
      ASSERT_TRUE(rows->Next());
      try {
        EXPECT_EQ(c.Single ? Shortest(rows->GetFloat(1)) : Shortest(rows->GetDouble(1)), c.Expected);
      } catch (const Exception& e) {
        EXPECT_EQ(c.Expected.rfind('!', 0), 0u) << e.Message();
        EXPECT_EQ(e.Message(), Format(SZColumnValueNotHeld, {c.Expected.substr(1), column,
                                                             std::string(c.Single ? "a float" : "a double")}));
      }
      rows->Close();
    }
}

}  // namespace narrow_floats
