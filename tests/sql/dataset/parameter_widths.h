// Text and whole-number parameters given values their declared type does not
// carry as they stand: a wide text with letters beyond the program's code
// page for each text type, a 64-bit number for a 32- or 16-bit one. Each is
// stored exactly or refused by name with nothing stored, whichever driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/code_page_text.h"
#include "tests/sql/dataset/owned_query.h"

// psql's output without the lines of the SETs a script starts with.
inline std::string WithoutSetLines(std::string out) {
  while (out.rfind("SET", 0) == 0) {
    const std::size_t end = out.find('\n');
    out.erase(0, end == std::string::npos ? out.size() : end + 1);
  }
  return out;
}

// tool runs SQL in the store's own client and returns its output in UTF-8;
// the tables are named prefix and a number.
inline void ExpectParametersStoredExactlyOrRefused(TZConnection* connection, const std::string& prefix,
                                                   const std::function<std::string(const std::string&)>& tool) {
  const struct {
    TFieldType type;
    const char* column;
    Variant value;
    bool held;  // whether the program's code page or the type holds the value
  } cases[] = {
      {ftString, "varchar(40)", Variant(WideString(u"\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148")), true},
      {ftString, "varchar(40)", Variant(WideString(u"\u65e5\u672c")), false},
      {ftFixedChar, "char(4)", Variant(WideString(u"ab\u65e5d")), false},
      {ftMemo, "text", Variant(WideString(u"\u65e5 memo")), false},
      {ftMemo, "text", Variant(WideString(u"\u0158\u00edjen")), true},
      {ftInteger, "integer", Variant(std::int64_t{4294967297}), false},
      {ftInteger, "integer", Variant(std::int64_t{-2147483648LL}), true},
      {ftSmallint, "smallint", Variant(std::int64_t{65537}), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string table = prefix + std::to_string(n++);
    SCOPED_TRACE(table + " " + c.column);
    const bool number = c.type == ftInteger || c.type == ftSmallint;
    tool("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (v " + c.column + ");");
    OwnedQuery query = NewUpdateAllQuery(connection);
    query->SQL().Add("INSERT INTO " + table + " (v) VALUES (:v)");
    TParam* param = query->Params().RequireParam("v");
    param->SetDataType(c.type);
    param->SetValueAsVariant(c.value);
    AnsiString error;
    try {
      query->ExecuteSQL();
    } catch (const Exception& e) {
      error = e.Message();
    }
    const std::string rows = tool("SELECT CAST(v AS TEXT) FROM " + table + ";");
    if (error.empty()) {
      // A number out of its type's range is never stored; a text is stored whole.
      EXPECT_TRUE(c.held || !number);
      EXPECT_EQ(rows, number ? std::string(IntToStr(c.value.AsInteger())) : WideToUtf8(c.value.AsWideString()));
    } else {
      EXPECT_FALSE(c.held) << error;
      EXPECT_EQ(rows, "");
      EXPECT_EQ(error, number ? AnsiString(SRangeError) : Format(SZCharacterOutsideCodePage, {IntToHex(0x65E5, 4)}));
    }
    tool("DROP TABLE " + table + ";");
  }
}
