// The one UTF-8 decoder of the system. The code page conversions of text.h
// read a malformed sequence as U+FFFD; a caller that must not guess (a
// value read from a server) uses the decoder itself and refuses such text.
#pragma once

#include <cstddef>
#include <string_view>

// The sequence at s[i] into cp, advancing i past it; false, changing
// neither, for a malformed one (bad lead, truncated, overlong, surrogate,
// beyond U+10FFFF).
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp);
