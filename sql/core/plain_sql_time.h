// The one-pass readers' digit checks, eight characters at a time, and the
// reader of a plain "hh:nn:ss": a row cache reads one time a row, so its
// common form is read inline and only a fraction costs a call.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/rtl/datetime.h"

namespace plain_sql_text {

// Eight characters as one word, the first in the low byte.
inline std::uint64_t WordAt(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Reads a word of eight characters whose bytes marked in digits are digits
// and whose other bytes equal those of separators. Byte k of pairs is then
// the number the digits at k and k + 1 make (a separator counting as 0).
inline bool ReadDigitWord(std::uint64_t word, std::uint64_t digits, std::uint64_t separators, std::uint64_t& pairs) {
  constexpr std::uint64_t kZeros = 0x3030303030303030, kHigh = 0xF0F0F0F0F0F0F0F0;
  if ((word & ~digits) != separators) return false;
  const std::uint64_t text = (word & digits) | (kZeros & ~digits);
  // '0'..'9' alone keep the high half 3 with 6 added; no byte carries once
  // every high half is 3.
  if ((text & kHigh) != kZeros || ((text + 0x0606060606060606) & kHigh) != kZeros) return false;
  const std::uint64_t values = text - kZeros;
  pairs = values * 10 + (values >> 8);
  return true;
}

inline int PairAt(std::uint64_t pairs, int byte) { return static_cast<int>((pairs >> (8 * byte)) & 0xFF); }

// The fraction digits from text[9] to text[length - 1] added to seconds
// digit by digit, as the span reader adds them; false at a byte that is no
// digit.
bool AddPlainTimeFraction(const char* text, std::size_t length, double& seconds);

}  // namespace plain_sql_text

// The value TryReadSqlTime gives a plain "hh:nn:ss" with at most six
// decimals, read in one pass; false for any other text (which that reader
// may still take).
inline bool TryReadPlainSqlTime(const char* text, std::size_t length, TDateTime& value) {
  using namespace plain_sql_text;
  std::uint64_t pairs;
  if (length < 8 || (length > 8 && (text[8] != '.' || length > 15)) ||
      !ReadDigitWord(WordAt(text), 0xFFFF00FFFF00FFFF, 0x00003A00003A0000, pairs))
    return false;
  const int hours = PairAt(pairs, 0), minutes = PairAt(pairs, 3), wholeSeconds = PairAt(pairs, 6);
  if (minutes > 59 || wholeSeconds > 59) return false;
  const int wholeMinutes = (hours * 60 + minutes) * 60;
  // Whole numbers far below 2^53: their sum is exact as one or as two doubles.
  if (length == 8) {
    value = static_cast<double>(wholeMinutes + wholeSeconds) / 86400;
    return true;
  }
  double seconds = wholeSeconds;
  if (!AddPlainTimeFraction(text, length, seconds)) return false;
  // The whole minutes are exact either way; the span reader's sum as it is.
  value = (static_cast<double>(wholeMinutes) + seconds) / 86400;
  return true;
}
