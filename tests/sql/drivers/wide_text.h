// Wide text parameters on a session in the system's code page: Czech text
// arrives whole, and text with a character the code page lacks is refused
// by name, not written with "?". Each driver's test then reads the table
// with its peer's own client.
#pragma once

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/interfaces.h"

namespace wide_text {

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

}  // namespace wide_text
