// Text, bytes, whole-number and currency parameters given values their
// declared type does not carry as they stand: a wide text with letters beyond
// the program's code page for each text and bytes type, a 64-bit number, a
// fraction or a text beyond 64 bits for a 64-, 32- or 16-bit one, a 64-bit
// number or a number's text beyond what a double keeps for a double, an
// amount finer than a ten-thousandth, beyond a currency's range or with more
// digits than a double keeps, a word beyond 0..65535, a flag given as a text
// or a number. Each is stored exactly or refused by name with
// nothing stored, whichever driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "platform/db/db_consts.h"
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
  const AnsiString outside = Format(SZCharacterOutsideCodePage, {IntToHex(0x65E5, 4)});
  const auto notHeld = [](const char* value, const char* what) {
    return Format(SParamValueNotHeld, {value, "v", what});
  };
  const auto noByte = [](const char* point) { return Format(SParamTextNotBytes, {"v", point}); };
  const struct {
    TFieldType type;
    const char* column;
    Variant value;
    std::string stored;  // a number as the store gives it back; empty where refused
    AnsiString refusal;  // the refusal, where the code page or the type cannot hold the value
  } cases[] = {
      {ftString, "varchar(40)", Variant(WideString(u"\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148")), "", ""},
      {ftString, "varchar(40)", Variant(WideString(u"\u65e5\u672c")), "", outside},
      {ftFixedChar, "char(4)", Variant(WideString(u"ab\u65e5d")), "", outside},
      {ftMemo, "text", Variant(WideString(u"\u65e5 memo")), "", outside},
      {ftMemo, "text", Variant(WideString(u"\u0158\u00edjen")), "", ""},
      // Bytes have no wide form: their text's code page bytes, or none.
      {ftBytes, "bytea", Variant(WideString(u"ab\u65e5")), "", noByte("65E5")},
      {ftBlob, "bytea", Variant(WideString(u"\U0001F600")), "", noByte("1F600")},
      {ftInteger, "integer", Variant(std::int64_t{4294967297}), "", notHeld("4294967297", "a 32-bit integer")},
      {ftInteger, "integer", Variant(std::int64_t{-2147483648LL}), "-2147483648", ""},
      {ftInteger, "integer", Variant(std::int64_t{-2147483649LL}), "", notHeld("-2147483649", "a 32-bit integer")},
      {ftInteger, "integer", Variant(2.5), "", notHeld("2.5", "a 32-bit integer")},
      {ftInteger, "integer", Variant(-7.0), "-7", ""},
      {ftSmallint, "smallint", Variant(std::int64_t{65537}), "", notHeld("65537", "a 16-bit integer")},
      {ftSmallint, "smallint", Variant(-0.5), "", notHeld("-0.5", "a 16-bit integer")},
      {ftLargeint, "bigint", Variant(2.5), "", notHeld("2.5", "a 64-bit integer")},
      // A word holds 0 to 65535; a flag is given as one.
      {ftWord, "integer", Variant(65535), "65535", ""},
      {ftWord, "integer", Variant(-1), "", notHeld("-1", "a 16-bit unsigned integer")},
      {ftWord, "integer", Variant(70000), "", notHeld("70000", "a 16-bit unsigned integer")},
      {ftBoolean, "boolean", Variant(AnsiString("maybe")), "", notHeld("maybe", "a boolean")},
      {ftBoolean, "boolean", Variant(2), "", notHeld("2", "a boolean")},
      {ftFloat, "double precision", Variant(std::int64_t{9007199254740993}), "",
       notHeld("9007199254740993", "a double")},
      {ftFloat, "double precision", Variant(std::int64_t{9223372036854775807}), "",
       notHeld("9223372036854775807", "a double")},
      {ftLargeint, "bigint", Variant(0x1p63), "", notHeld("9.223372036854776E18", "a 64-bit integer")},
      {ftLargeint, "bigint", Variant(-0x1p63), "-9223372036854775808", ""},
      // A number's text: every digit the type keeps, or refused by name.
      {ftLargeint, "bigint", Variant(AnsiString("-9223372036854775808")), "-9223372036854775808", ""},
      {ftLargeint, "bigint", Variant(AnsiString("9223372036854775808")), "",
       notHeld("9223372036854775808", "a 64-bit integer")},
      {ftInteger, "integer", Variant(AnsiString("-9223372036854775809")), "",
       notHeld("-9223372036854775809", "a 32-bit integer")},
      {ftFloat, "double precision", Variant(AnsiString("-2,5")), "-2.5", ""},
      {ftFloat, "double precision", Variant(AnsiString("0,1")), "0.1", ""},
      {ftFloat, "double precision", Variant(AnsiString("9007199254740993")), "",
       notHeld("9007199254740993", "a double")},
      {ftFloat, "double precision", Variant(AnsiString("0,10000000000000001")), "",
       notHeld("0,10000000000000001", "a double")},
      {ftFloat, "double precision", Variant(AnsiString("12345678901234567890123456789012345678")), "",
       notHeld("12345678901234567890123456789012345678", "a double")},
      // A currency holds whole ten-thousandths, up to about 9.2E14.
      {ftCurrency, "numeric(20,4)", Variant(12.3456), "12.3456", ""},
      {ftCurrency, "numeric(20,4)", Variant(0.00005), "", notHeld("0.00005", "a currency amount")},
      {ftCurrency, "numeric(20,4)", Variant(922337203685477.5807), "",
       notHeld("922337203685477.62", "a currency amount")},
      // Given as text (with the system's decimal separator) or a whole
      // number, with every digit a currency holds; kept as text, since
      // SQLite's numeric column holds no more than a double.
      {ftCurrency, "varchar(30)", Variant(AnsiString("922337203685477,5807")), "922337203685477.5807", ""},
      {ftCurrency, "varchar(30)", Variant(AnsiString("-900719925474,09930")), "-900719925474.0993", ""},
      {ftCurrency, "numeric(20,4)", Variant(AnsiString("0,00005")), "", notHeld("0,00005", "a currency amount")},
      {ftCurrency, "numeric(20,4)", Variant(std::int64_t{9007199254740993}), "",
       notHeld("9007199254740993", "a currency amount")},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string table = prefix + std::to_string(n++);
    SCOPED_TRACE(table + " " + c.column);
    tool("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (v " + c.column + ");");
    OwnedQuery query = NewUpdateAllQuery(connection);
    query->SQL().Add("INSERT INTO " + table + " (v) VALUES (:v)");
    TParam* param = query->Params().RequireParam("v");
    AnsiString error;
    try {
      if (c.type == ftCurrency && VarType(c.value) == varDouble) {
        param->SetValueAsCurrency(c.value.AsFloat());
      } else {
        param->SetDataType(c.type);
        param->SetValueAsVariant(c.value);
      }
      query->ExecuteSQL();
    } catch (const Exception& e) {
      error = e.Message();
    }
    // A text is stored whole where the driver carries it wide; any value
    // else is stored exactly as held or refused with nothing stored.
    const std::string rows = tool("SELECT CAST(v AS TEXT) FROM " + table + ";");
    if (error.empty() && VarType(c.value) == varOleStr) {
      EXPECT_EQ(rows, WideToUtf8(c.value.AsWideString()));
    } else {
      EXPECT_EQ(error, c.refusal);
      EXPECT_EQ(rows, c.stored);
    }
    tool("DROP TABLE " + table + ";");
  }
}
