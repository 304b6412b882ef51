// Reading typed values from the column texts that text-protocol client
// libraries deliver (MySQL, SQLite): whole numbers, floats and the two date
// shapes. Result-set getters run these once per value, so they parse in
// place, without building strings.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/rtl/datetime.h"

struct TZSqlDayMemo;
enum TZSQLType : std::uint8_t;

// Cached rows hold a text column at its full width in every row, so a text
// column wider than this is read as a stream instead.
inline constexpr int kMaxStringColumnLength = 8192;

// The length characters of text, or those before a zero byte among them,
// as a whole number (leading blanks and a "+" allowed); false when they are
// not one.
// Out of line, so that the plain digits below stay small enough to inline.
template <typename T>
[[gnu::noinline]] bool ParseColumnIntegerText(const char* text, std::size_t length, T& value) {
  const char* end = text + length;
  while (text < end && *text == ' ') ++text;
  if (text < end && *text == '+') ++text;
  auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && (ptr == end || *ptr == '\0');
}

// Whether the 1 to 8 characters at text are all digits, and the number
// they make. The characters are read as one word, without a byte past the
// text, the first in the low byte, and padded in front with '0's.
[[gnu::always_inline]] inline bool ReadEightDigits(const char* text, std::size_t length, std::uint32_t& value) {
  constexpr std::uint64_t kZeros = 0x3030303030303030, kHigh = 0xF0F0F0F0F0F0F0F0;
  std::uint64_t word;
  if (length >= 4) {
    // Two words of four, the second ending with the text: bytes both hold
    // are equal, so or-ing them keeps each.
    std::uint32_t head, tail;
    std::memcpy(&head, text, sizeof head);
    std::memcpy(&tail, text + length - sizeof tail, sizeof tail);
    if constexpr (std::endian::native == std::endian::big) {
      head = __builtin_bswap32(head);
      tail = __builtin_bswap32(tail);
    }
    word = head | std::uint64_t{tail} << (8 * (length - sizeof tail));
  } else {
    const auto byte = [text](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i); };
    word = byte(0) | byte(length / 2) | byte(length - 1);
  }
  if (length < 8) word = word << (8 * (8 - length)) | kZeros >> (8 * length);
  // '0'..'9' alone keep the high half 3 with 6 added.
  if ((word & kHigh) != kZeros || ((word + 0x0606060606060606) & kHigh) != kZeros) return false;
  // Pairs of digits, then fours, then the eight.
  word = (word & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1) >> 8;
  word = (word & 0x00FF00FF00FF00FF) * (100 * 65536 + 1) >> 16;
  word = (word & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1) >> 32;
  value = static_cast<std::uint32_t>(word);
  return true;
}

// Whether the 1 to 9 characters at text are all digits, and the number they
// make (fewer than 10 cannot leave 32 bits).
[[gnu::always_inline]] inline bool ReadPlainDigits(const char* text, std::size_t length, std::uint32_t& value) {
  if (length <= 8) return ReadEightDigits(text, length, value);
  const unsigned first = static_cast<unsigned char>(text[0]) - unsigned{'0'};
  if (first > 9 || !ReadEightDigits(text + 1, 8, value)) return false;
  value += first * 100000000;
  return true;
}

template <typename T>
[[gnu::always_inline]] inline bool ParseColumnInteger(const char* text, std::size_t length, T& value) {
  // A few plain digits, what a server sends for most whole numbers, need
  // no general parser.
  if (std::uint32_t digits = 0; length - 1 < 9 && ReadPlainDigits(text, length, digits) && std::in_range<T>(digits)) {
    value = static_cast<T>(digits);
    return true;
  }
  return ParseColumnIntegerText(text, length, value);
}

// The whole number of text; 0 for null or a text that is not one. With the
// length known (a cache stores what the library measured), no scan for it.
template <typename T>
[[gnu::always_inline]] inline T ColumnIntegerOrZero(const char* text, std::size_t length) {
  T value = 0;
  return ParseColumnInteger(text, length, value) ? value : 0;
}
template <typename T>
T ColumnIntegerOrZero(const char* text) {
  return text ? ColumnIntegerOrZero<T>(text, std::strlen(text)) : 0;
}

// "an 8-bit integer", "a 32-bit integer".
AnsiString IntegerTypeText(int bits);
// The greatest whole number a signed type of `bits` bits holds (127 for 8);
// its least is one less than its negative.
inline long long GreatestWhole(int bits) {
  return bits >= 64 ? std::numeric_limits<long long>::max() : (1LL << (bits - 1)) - 1;
}
// Refuses by name (SZNumberOutOfRange) a whole number that a column type of
// `bits` bits cannot hold.
[[noreturn]] void RaiseIntegerOutOfRange(long long value, int bits);

// A whole number as the narrower T of its column. A library that keeps any
// 64-bit integer whatever the declared type may send one beyond T: that is
// refused by name, never cut or read as 0.
template <typename T>
T IntegerInRange(long long value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    RaiseIntegerOutOfRange(value, 8 * sizeof(T));
  return static_cast<T>(value);
}

// A column text's whole number for a getter of `bits` bits: digits, or a
// decimal whose fraction is all zeros ("12.00"). A fraction ("12.50"), a text
// that is no number ("12abc") or a number beyond the getter is refused by
// name (SZColumnValueNotHeld with the column's name), never cut or read as 0.
long long ColumnWholeNumber(const char* text, std::size_t length, const AnsiString& column, int bits);
// The same without the refusal: false for a text that is no whole number.
bool TryColumnWholeNumber(const char* text, std::size_t length, long long& value);
// A flag's text: the words (Y/N, YES/NO, T/F, TRUE/FALSE in any case) or a
// whole number, true when not 0; false for any other text ("1.5").
bool TryColumnFlag(const char* text, std::size_t length, bool& value);
// A text column's Boolean: a flag's word, 0 or 1; false for any other text
// ("1.5", "-1", "2"), which a flag column would store as another value.
bool TryColumnBoolean(const char* text, std::size_t length, bool& value);
// Whether value gives back the moment of text ("yyyy-mm-dd hh:nn:ss.f...")
// to the microsecond: far from day 0 the double may be a few microseconds
// off, or round into the next day ("9999-12-31 23:59:59.999999"); a text
// finer than a microsecond ("10:11:12.1234567") never does.
bool MomentKeepsFraction(const char* text, std::size_t length, TDateTime value);

// A decimal's text as the long double that gives it back digit for digit;
// one with more digits than a long double keeps (a 38-digit decimal), or a
// text that is no number, is refused by name, never read as a neighbour.
long double ColumnExactExtended(const char* text, std::size_t length, const AnsiString& column);
// The same for a double: the decimal's text is the shortest one that reads
// back as the double (1.500 as 1.5, 0.1 as 0.1); a decimal of more digits
// than that (a DECIMAL(40,0)) is refused by name.
double ColumnExactDouble(const char* text, std::size_t length, const AnsiString& column);
// The same for a single, which keeps about seven digits: 123456789.123 and
// 16777217 are refused by name.
float ColumnExactFloat(const char* text, std::size_t length, const AnsiString& column);

// A text column's number in any SQL text form ("12.5", "1e3", "$12"), also
// one past a double's range ("1e400"), which the extended value holds; a
// text that is no number is refused by name ("a number").
long double ColumnTextNumber(const AnsiString& text, const AnsiString& column);

// The number of text ("." as decimal separator); 0 for null or no number.
long double ColumnFloatOrZero(const char* text, std::size_t length);
long double ColumnFloatOrZero(const char* text);

// "????-??-??*": a text that starts with an SQL date.
bool LooksLikeSqlDate(const char* text);
// "*??:??:??*": a text that holds an SQL time.
bool LooksLikeSqlTime(const char* text);
// The SQL form when sqlForm, else the locale's timestamp form; 0 when it
// does not read.
TDateTime ColumnDateTime(const char* text, bool sqlForm);

// The values of date and time columns, exact to the microsecond. False for a
// text that no date value holds as it is: a zero date or one with a zero part
// ("0000-00-00", "2024-02-00"), year 0, a day the calendar lacks
// ("2024-02-30"), or a moment whose fraction the double cannot keep so far
// from day 0 (a step of it is 40 microseconds in 9999). 1899-12-30 is day 0
// and a date like any other. The compact form of old servers
// ("yyyymmddhhnnss") is read too.
// With a memo, a moment of the day the column's last moment read with it
// had takes that day as it is.
bool TryColumnTimestamp(const char* text, std::size_t length, TDateTime& value, TZSqlDayMemo* memo = nullptr);
bool TryColumnDate(const char* text, std::size_t length, TDateTime& value);
// A text column's moment or date as TryColumnTimestamp reads it, or its time
// ("10:11:12", "25:00:00"): a span, or with spanAsMoment the moment it names.
// False for a text that is none of them.
bool TryColumnDateTime(const AnsiString& text, bool spanAsMoment, TDateTime& value);
// A time keeps its span (hours beyond 24, a sign) and fraction; a moment read
// as a time gives its time of day, taken from the text, not from the day
// number, whose last bits far from day 0 are coarser than a microsecond.
TDateTime ColumnTime(const char* text);
// A date, time or moment column's value as text: "yyyy-mm-dd", the time
// "hh:nn:ss" and the moment "yyyy-mm-dd hh:nn:ss", each with its fraction of
// a second to the microsecond when it has one ("10:11:12.5"), never cut. A
// time keeps a span's hours and sign ("24:00:00", "-01:00:00"); a day before
// year 1 is in the era form ("0044-03-15 10:00:00 BC").
AnsiString ColumnMomentText(TDateTime value, TZSQLType type);
// value as a float or a double for the column's GetFloat or GetDouble when
// the type holds it: the same number, or the one whose shortest text is the
// value's (a double's 0.1 read as a float is 0.1f). Any other value is refused
// by its text and the column's name, never handed out as a neighbour
// (9007199254740993 as a double, 123456789.125 as a float), an infinity or 0.
float ColumnFloat(long double value, const AnsiString& column);
double ColumnDouble(long double value, const AnsiString& column);
// Refuses by name a value that the readers above do not take: the text,
// its column and what the column's type wanted ("a date", "a moment").
[[noreturn]] void RaiseColumnValueNotHeld(const char* text, std::size_t length, const AnsiString& column,
                                          const char* what);

// A column text's whole number as T; one beyond T is refused by its text and
// the column's name (SZColumnValueNotHeld); 0 for a text that is no number.
template <typename T>
[[gnu::always_inline]] inline T ColumnIntegerInRange(const char* text, std::size_t length, const AnsiString& column) {
  const long long value = ColumnIntegerOrZero<long long>(text, length);
  if (!std::in_range<T>(value)) RaiseColumnValueNotHeld(text, length, column, IntegerTypeText(8 * sizeof(T)).c_str());
  return static_cast<T>(value);
}
