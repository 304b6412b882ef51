// Text parameters on their way to a session: a wide text keeps every
// character the session can carry, and one it cannot carry is refused by
// name instead of becoming "?".
#pragma once

#include <cstdint>
#include <optional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/strings.h"

struct TZVariant;

inline constexpr char SZCharacterOutsideCodePage[] =
    "The text holds the character U+%s, which the connection's code page cannot carry";

inline constexpr char SZColumnTextOutsideCodePage[] =
    "Value for column %s holds the character U+%s, which the connection's code page cannot carry";

// The first character of text the system's code page has no byte for (a
// surrogate pair as its code point), or none.
std::optional<std::uint32_t> CharacterOutsideCodePage(std::u16string_view text);

// The first character of text the system's code page has no byte for (a
// surrogate pair's code point as one), or none.
std::optional<std::uint32_t> CharacterOutsideCodePage(std::u16string_view text);

// text in the system's code page; raises at the first character it has no
// byte for, naming the column (as "2 (name)") when one is given.
AnsiString ExactAnsiText(std::u16string_view text, const AnsiString& column = AnsiString());

// A value's text in the system's code page: a wide text through
// ExactAnsiText, any other value as the variant manager gives it.
AnsiString CodePageTextOf(const TZVariant& value);

// A value's text in UTF-8: a wide text converted directly, any other from
// the system's code page.
std::string Utf8TextOf(const TZVariant& value);
