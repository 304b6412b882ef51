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

// True when text holds a byte above 0x7F: only such a text needs converting.
bool HoldsNonAscii(std::string_view text);

// utf8 in the ANSI code page into result; false, with the first character
// the page has no byte for in missing, when there is one. Malformed UTF-8
// (the server sends none) reads byte for byte.
bool Utf8ToExactAnsi(std::string_view utf8, AnsiString& result, std::uint32_t& missing);

// A text for a message (an error, a name already refused elsewhere): UTF-8
// converted with "?" for what the page lacks; a text that is no UTF-8 stays
// as it is (the handshake's errors come in the code page).
AnsiString Utf8MessageToAnsi(std::string_view text);
