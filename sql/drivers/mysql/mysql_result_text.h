// Result texts of a session whose program works in the ANSI code page
// (Windows-1250): the server sends them in UTF-8, never converting to the
// code page itself (it would put "?" for a character the page lacks), and
// the driver converts each, refusing by name what the page cannot hold.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/strings.h"

inline constexpr char SZColumnCharacterOutsideCodePage[] =
    "The value of column %s in row %s holds the character U+%s, which the connection's code page cannot carry";
inline constexpr char SZNameCharacterOutsideCodePage[] =
    "The name of result column %s holds the character U+%s, which the connection's code page cannot carry";
inline constexpr char SZColumnMalformedUtf8[] =
    "The value of column %s in row %s holds the byte 0x%s, which is no UTF-8";
inline constexpr char SZNameMalformedUtf8[] = "The name of result column %s holds the byte 0x%s, which is no UTF-8";

// Why a text could not be read exactly: its first character the code page
// has no byte for, or (Malformed) the first byte of a sequence that is no
// UTF-8. A server that sends such a byte in a text sends something else
// than it says: guessing a character for it would read a value not stored.
struct TUtf8Refusal {
  bool Malformed = false;
  std::uint32_t Point = 0;
};

// True when text holds a byte above 0x7F: only such a text needs converting.
bool HoldsNonAscii(std::string_view text);

// utf8 in the ANSI code page into result; false, saying why in refusal,
// when a character has no byte there or the text is no UTF-8.
bool Utf8ToExactAnsi(std::string_view utf8, AnsiString& result, TUtf8Refusal& refusal);
// utf8 as UTF-16 into result; false, saying why, for a text that is no UTF-8.
bool Utf8ToExactWide(std::string_view utf8, WideString& result, TUtf8Refusal& refusal);

// The refusal of a value of column (its label) in row, and of the name of
// a result column (1-based).
AnsiString RefusedValueText(const TUtf8Refusal& refusal, const AnsiString& column, int row);
AnsiString RefusedNameText(const TUtf8Refusal& refusal, int column);

// A text for a message (an error, a name already refused elsewhere): UTF-8
// converted with "?" for what the page lacks; a text that is no UTF-8 stays
// as it is (the handshake's errors come in the code page).
AnsiString Utf8MessageToAnsi(std::string_view text);
