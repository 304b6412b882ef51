// Raw reads and writes of row-buffer slots and the numeric narrowing rules,
// shared by the row accessor's sources only. Slots are unaligned, so every
// value goes through memcpy; the 80-bit extended value is the x87 format,
// which is what long double holds on the machines we build for.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

namespace detail::row_slots {

inline constexpr int kExtendedSize = 10;
inline constexpr int kBlobSlotSize = static_cast<int>(sizeof(IZBlob*));
// A true flag is stored with all bits set.
inline constexpr std::int16_t kTrueFlag = -1;

static_assert(std::numeric_limits<long double>::digits == 64, "stBigDecimal slots hold x87 extended values");

template <class T>
T Load(const std::uint8_t* slot) {
  T value;
  std::memcpy(&value, slot, sizeof(T));
  return value;
}

template <class T>
void Store(std::uint8_t* slot, T value) {
  std::memcpy(slot, &value, sizeof(T));
}

inline long double LoadExtended(const std::uint8_t* slot) {
  long double value = 0;
  std::memcpy(&value, slot, kExtendedSize);
  return value;
}

inline void StoreExtended(std::uint8_t* slot, long double value) { std::memcpy(slot, &value, kExtendedSize); }

inline IZBlob* LoadBlob(const std::uint8_t* slot) { return Load<IZBlob*>(slot); }
inline void StoreBlob(std::uint8_t* slot, IZBlob* blob) { Store(slot, blob); }

// Wide text of a slot up to its zero unit, never past the slot.
inline WideString LoadWideText(const std::uint8_t* slot, int slotSize) {
  WideString text;
  for (int i = 0; i + 1 < slotSize; i += 2) {
    char16_t unit = Load<char16_t>(slot + i);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

[[noreturn]] inline void RaiseRangeError() { throw ERangeError(SRangeError); }

// Truncates toward zero; a value beyond the 64-bit range (or NaN) is an
// invalid floating-point operation.
inline std::int64_t TruncToInt64(long double value) {
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(value >= -kLimit && value < kLimit)) throw EInvalidOp(SInvalidOp);
  return static_cast<std::int64_t>(value);
}

// Rounds to the target's precision; a finite value that rounds beyond it
// overflows. The largest float's shortest text, 3.4028235e38, lies a hair
// above it and still rounds to it.
template <class T>
T NarrowFloat(long double value) {
  const T narrowed = static_cast<T>(value);
  if (std::isfinite(value) && std::isinf(narrowed)) throw EOverflow(SOverflow);
  return narrowed;
}

inline double Frac(double value) { return value - std::trunc(value); }

inline bool IsTrueWord(const AnsiString& text) {
  AnsiString upper = UpperCase(text);
  return upper == "Y" || upper == "T" || upper == "YES" || upper == "TRUE";
}

// A flag's text: a word for true or false, or a whole number (0 is false).
// Any other text, the empty one too, is refused by name: stored as false it
// would write a member the user never chose.
inline bool ParseFlag(const AnsiString& text) {
  if (IsTrueWord(text)) return true;
  const AnsiString upper = UpperCase(text);
  if (upper == "N" || upper == "F" || upper == "NO" || upper == "FALSE") return false;
  std::int64_t number = 0;
  if (!TryStrToDecimal(text, number)) throw EZSQLException(Format(SZTextIsNot, {text, AnsiString("a flag")}));
  return number != 0;
}

// Decimal text as a 32- or 64-bit integer, an empty text as 0. Servers hand
// exact numbers out as text: one that is no whole number ("12.5") or that
// the width cannot hold is refused by name, never read as 0.
inline std::int64_t ParseInteger(const AnsiString& text, bool wide) {
  if (text.empty()) return 0;
  std::int64_t value = 0;
  if (!TryStrToDecimal(text, value)) throw EZSQLException(Format(SZTextIsNot, {text, AnsiString("a whole number")}));
  if (!wide && (value < INT32_MIN || value > INT32_MAX)) RaiseIntegerOutOfRange(value, 32);
  return value;
}

// A number's text ("." as decimal separator), an empty text as 0; any
// other text is refused by name.
inline long double ParseNumber(const AnsiString& text) {
  if (text.empty()) return 0;
  long double value = 0;
  if (!TrySqlStrToFloat(text, value)) throw EZSQLException(Format(SZTextIsNot, {text, AnsiString("a number")}));
  return value;
}

}  // namespace detail::row_slots
