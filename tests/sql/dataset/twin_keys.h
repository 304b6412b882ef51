// Texts that differ only by trailing blanks or letter case, as keys of a
// locate: each is another key, whatever a collation would say.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/db/variant_values.h"
#include "sql/dataset/query.h"

namespace twin_keys {

// The rows of the table the checks read, as (id, v) values in SQL.
inline constexpr char kRows[] = "(1, 'ab'), (2, 'ab '), (3, 'AB'), (4, 'ab  '), (5, ' ab')";

// Locates each twin in a query showing the rows (id, v) in id order, and
// leaves the cursor on row 4 ('ab  ').
inline void ExpectEachTwinFoundAlone(TZQuery* query) {
  const struct {
    const char* key;
    unsigned options;
    int id;  // 0: none
  } cases[] = {{"ab", 0, 1},  {"ab ", 0, 2},     {"AB", 0, 3},  {" ab", 0, 5}, {"AB ", loCaseInsensitive, 2},
               {"ab   ", 0, 0}, {"ab ", loPartialKey, 2}, {"ab  ", 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.key + "]");
    query->First();
    ASSERT_EQ(query->LocateRecords("v", Variant(c.key), c.options), c.id != 0);
    if (c.id != 0) {
      EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), c.id);
    }
  }
}

}  // namespace twin_keys
