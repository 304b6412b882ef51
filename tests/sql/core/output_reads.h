// A test helper: an output parameter read by one getter, as a line of a
// table of cases.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <initializer_list>
#include <string>

#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/sql_exception.h"

namespace output_reads {

enum class OutputGetter { kLong, kInt, kShort, kFloat, kDouble, kBigDecimal, kDate, kTime, kTimestamp, kBoolean };

template <class T>
std::string NumberText(T value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// What getter reads from output index: the number in its shortest text,
// the moment in SQL form, "true"/"false"; or "!" and the value its refusal
// quotes, which must also name the output.
inline std::string ReadOutput(IZCallableStatement& call, int index, OutputGetter getter, const std::string& name) {
  try {
    switch (getter) {
      case OutputGetter::kLong: return std::to_string(call.GetLong(index));
      case OutputGetter::kInt: return std::to_string(call.GetInt(index));
      case OutputGetter::kShort: return std::to_string(call.GetShort(index));
      case OutputGetter::kFloat: return NumberText(call.GetFloat(index));
      case OutputGetter::kDouble: return NumberText(call.GetDouble(index));
      case OutputGetter::kBigDecimal: return NumberText(call.GetBigDecimal(index));
      case OutputGetter::kDate: return ColumnMomentText(call.GetDate(index), stTimestamp);
      case OutputGetter::kTime: return ColumnMomentText(call.GetTime(index), stTime);
      case OutputGetter::kTimestamp: return ColumnMomentText(call.GetTimestamp(index), stTimestamp);
      case OutputGetter::kBoolean: return call.GetBoolean(index) ? "true" : "false";
    }
  } catch (const EZSQLException& e) {
    const std::string message = e.Message();
    EXPECT_NE(message.find(" " + name + " "), std::string::npos) << "the output is not named: " << message;
    const std::size_t open = message.find('\''), close = message.rfind('\'');
    if (open == std::string::npos || close == open) return "unnamed: " + message;
    return "!" + message.substr(open + 1, close - open - 1);
  }
  return "";
}

// A line of a table of cases: output index, named so by the server, read by
// getter, gives expected as ReadOutput writes it.
struct OutputCase {
  int index;
  const char* name;
  OutputGetter getter;
  std::string expected;
};

inline void ExpectOutputs(IZCallableStatement& call, std::initializer_list<OutputCase> cases) {
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " by getter " + std::to_string(static_cast<int>(c.getter)));
    EXPECT_EQ(ReadOutput(call, c.index, c.getter, c.name), c.expected);
  }
}

}  // namespace output_reads
