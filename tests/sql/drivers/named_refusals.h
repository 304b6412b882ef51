// Parameters a session cannot carry are refused by name, never written
// changed: wide text with a character the system's code page lacks (while
// Czech text arrives whole), and NaN and the infinities where the dialect
// has no literal for them, and a date given with a time of day. Each driver's
// test then reads the table with its peer's own client.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/messages.h"

namespace named_refusals {

inline const WideString kCzech = u"Žluťoučký kůň";
// "Žluťoučký kůň" in Windows-1250, as upper-case hexadecimal digits.
inline constexpr char kCzechHex[] = "8E6C759D6F75E86BFD206BF9F2";
inline const WideString kCyrillic = u"данные Ω";

// Inserts kCzech, then kCyrillic, into the text column of table.
inline void ExpectCzechWrittenCyrillicRefused(IZConnection* connection, const AnsiString& table,
                                              const AnsiString& column) {
  Ref<IZPreparedStatement> insert =
      connection->PrepareStatement("INSERT INTO " + table + " (" + column + ") VALUES (?)");
  insert->SetUnicodeString(1, kCzech);
  insert->ExecuteUpdatePrepared();
  insert->SetUnicodeString(1, kCyrillic);
  try {
    insert->ExecuteUpdatePrepared();
    ADD_FAILURE() << "text outside the code page was written";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), Format(SZCharacterOutsideCodePage, {"0434"}));
  }
}

// Inserts NaN, then the infinities, into the float column of table.
inline void ExpectNonFiniteNumbersRefused(IZConnection* connection, const AnsiString& table, const AnsiString& column) {
  Ref<IZPreparedStatement> insert =
      connection->PrepareStatement("INSERT INTO " + table + " (" + column + ") VALUES (?)");
  for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    insert->SetDouble(1, value);
    try {
      insert->ExecuteUpdatePrepared();
      ADD_FAILURE() << value << " was written";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("is no number this database can store"), std::string::npos) << e.Message();
    }
  }
}

// Inserts a date with a time of day, refused naming the whole value, then
// the same day alone.
inline void ExpectDateWithTimeRefused(IZConnection* connection, const AnsiString& table, const AnsiString& column) {
  Ref<IZPreparedStatement> insert =
      connection->PrepareStatement("INSERT INTO " + table + " (" + column + ") VALUES (?)");
  insert->SetDate(1, EncodeDate(2024, 2, 29) + 0.5);
  try {
    insert->ExecuteUpdatePrepared();
    ADD_FAILURE() << "the time of day was dropped";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), Format(SZDateParameterHasTime, {"2024-02-29 12:00:00", 1}));
  }
  insert->SetDate(1, EncodeDate(2024, 2, 29));
  insert->ExecuteUpdatePrepared();
}

}  // namespace named_refusals
