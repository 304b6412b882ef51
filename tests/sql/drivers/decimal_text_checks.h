// Checks shared by the drivers that hand exact numbers out as their decimal
// text (Firebird NUMERIC(18,s), Oracle NUMBER, ASA DECIMAL(30,6)): a query
// sorts such a column by value, reads it as the nearest double and writes a
// double as its shortest decimal with ".", whatever the locale in force.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/rtl/format_settings.h"
#include "sql/dataset/connection.h"
#include "sql/dataset/query.h"

namespace decimal_text {

// Rows 1 to 7 hold these in column v, in this order; text order differs from value order.
inline const std::vector<std::string> kStored = {"10.5", "-3", "2", "100", "0.5", "9.25", "1"};
inline const std::vector<double> kByValue = {-3, 0.5, 1, 2, 9.25, 10.5, 100};

using Query = std::unique_ptr<TZQuery, void (*)(TZQuery*)>;

inline Query Open(TZConnection* connection, const std::string& select) {
  Query query(new TZQuery(nullptr), [](TZQuery* q) { q->Free(); });
  query->SetConnection(connection);
  query->SQL().Add(select.c_str());
  query->Open();
  return query;
}

// The query of the seven rows (select gives columns id and v) sorts by value
// both ways, and each reads as the double its text names.
inline void ExpectSortedAndReadAsNumbers(TZConnection* connection, const std::string& select) {
  Query query = Open(connection, select);
  for (const char* order : {"v", "v Desc"}) {
    SCOPED_TRACE(order);
    query->SetSortedFields(order);
    std::vector<double> read;
    for (query->First(); !query->Eof(); query->Next()) {
      TField* field = query->FieldNamed("v");
      const double number = field->ValueAsFloat();
      EXPECT_EQ(number, std::strtod(field->ValueAsString().c_str(), nullptr)) << field->ValueAsString();
      read.push_back(number);
    }
    std::vector<double> expected = kByValue;
    if (order[1] != '\0') expected.assign(kByValue.rbegin(), kByValue.rend());
    EXPECT_EQ(read, expected);
  }
}

// A whole number read of 10.5 is refused by name, never 0.
inline void ExpectFractionRefusedAsInteger(TZConnection* connection, const std::string& select) {
  Query query = Open(connection, select);
  ASSERT_FALSE(query->Eof());
  TField* field = query->FieldNamed("v");
  EXPECT_ANY_THROW(field->ValueAsInteger()) << field->ValueAsString();
  EXPECT_ANY_THROW(field->ValueAsLargeInt()) << field->ValueAsString();
}

// Sets v of the first row of select to value as a float and posts it.
inline void WriteFloat(TZConnection* connection, const std::string& select, double value) {
  Query query = Open(connection, select);
  ASSERT_FALSE(query->Eof());
  query->Edit();
  query->FieldNamed("v")->SetValueAsFloat(value);
  query->Post();
}

// Floats the user means as decimals, each with what a column of two
// decimals then holds.
struct FloatWrite {
  double value;
  const char* stored;
};
inline const FloatWrite kFloatWrites[] = {
    {0.1, "0.10"}, {-2.75, "-2.75"}, {123456789012.25, "123456789012.25"}, {1e15, "1000000000000000.00"}};

// The number a double's SQLite file keeps, from the sqlite3 tool's
// "typeof(v)|v" line; NaN when the file keeps no number (such as "0,1").
inline double StoredInDouble(const std::string& line) {
  if (line.find('|') == std::string::npos || line.rfind("blob|", 0) == 0) return std::nan("");
  std::string value = line.substr(line.find('|') + 1);
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  return value.empty() || *end || value.find_first_not_of("+-0123456789.eE") != std::string::npos ? std::nan("")
                                                                                                  : number;
}

}  // namespace decimal_text
