// The row accessor's typed setters: each checks that a value of its type may
// be stored in the column, converts it to the column's stored type and writes
// it. A value that does not fit raises its error before anything is written.
// Fixed-size values are written straight into the slot without allocating.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/dbc/row_accessor_slots.h"
#include "sql/core/sysutils.h"

using namespace detail::row_slots;

// --- Storing into the column's own type ----------------------------------------

// A number the column's slot cannot hold is refused naming the column and
// the number, as a read of one is.
template <class T>
T TZRowAccessor::NarrowInteger(int columnIndex, std::int64_t value) const {
  // The test runs on the 64-bit value, before the cast could wrap it: 200 for an stByte column
  // lies outside -128 to 127 and raises, where a bare cast would give -56.
  if (!std::in_range<T>(value))
    throw EZSQLException(Format(SZNumberBeyondColumn, {columnNames_[columnIndex - 1], IntToStr(value),
                                                       IntegerTypeText(8 * sizeof(T))}));
  return static_cast<T>(value);
}

// The Store methods pass a value along until one of them handles the column's type itself: true
// for an stInteger column goes through StoreInteger as 1, for an stString column through StoreText
// and StoreString as "True". A method may pass a type on only to one that has its own case for it,
// or the calls would never end.
void TZRowAccessor::StoreBoolean(int columnIndex, bool value) {
  switch (TypeOf(columnIndex)) {
    case stBoolean:
      // ReadInteger turns this flag back into 1 by testing for nonzero, so the stored -1 does not
      // reach a caller as a number.
      Store<std::int16_t>(Data(rowBuffer_, columnIndex), value ? kTrueFlag : 0);
      *NullByte(rowBuffer_, columnIndex) = 0;
      return;
    case stByte:
    case stShort:
    case stInteger:
    case stLong: return StoreInteger(columnIndex, value ? 1 : 0);
    case stFloat:
    case stDouble:
    case stBigDecimal: return StoreFloat(columnIndex, value ? 1 : 0);
    default: return StoreText(columnIndex, value ? "True" : "False");
  }
}

void TZRowAccessor::StoreInteger(int columnIndex, std::int64_t value) {
  TZSQLType type = TypeOf(columnIndex);
  if (type == stBoolean) return StoreBoolean(columnIndex, value != 0);
  // The comparison relies on stFloat, stDouble and stBigDecimal standing together in the
  // enumeration. The cast loses nothing, since a long double here has 64 binary digits and holds
  // any 64-bit integer exactly.
  if (type >= stFloat && type <= stBigDecimal) return StoreFloat(columnIndex, static_cast<long double>(value));
  if (type == stString || type == stUnicodeString) return StoreText(columnIndex, IntToStr(value));
  std::uint8_t* data = Data(rowBuffer_, columnIndex);
  switch (type) {
    // Store writes as many bytes as its argument's type has, so NarrowInteger's result type also
    // sets the width: passing the 64-bit value itself would overwrite the seven bytes after a
    // one-byte slot. NarrowInteger raises before Store is entered, which leaves the old value in
    // place.
    case stByte: Store(data, NarrowInteger<std::int8_t>(columnIndex, value)); break;
    case stShort: Store(data, NarrowInteger<std::int16_t>(columnIndex, value)); break;
    case stInteger: Store(data, NarrowInteger<std::int32_t>(columnIndex, value)); break;
    case stLong: Store(data, value); break;
    // Returning here skips the null byte below, so a column whose slot was not written keeps its
    // null state.
    default: return;
  }
  *NullByte(rowBuffer_, columnIndex) = 0;
}

void TZRowAccessor::StoreFloat(int columnIndex, long double value) {
  TZSQLType type = TypeOf(columnIndex);
  if (type == stBoolean) {
    // A flag takes a whole number (nonzero is true), as its getter reads
    // one: 0.5 stored as true would read back as another value.
    if (!std::isfinite(value) || value != std::trunc(value))
      RaiseNotHeld(columnIndex, FloatToSqlStr(value), "a Boolean");
    return StoreBoolean(columnIndex, value != 0);
  }
  // This range test relies on stByte, stShort, stInteger and stLong standing together in the
  // enumeration.
  if (type >= stByte && type <= stLong) {
    // A whole-number column never drops a fraction: 7.99 is no 7.
    if (std::isfinite(value) && value != std::trunc(value))
      RaiseNotHeld(columnIndex, FloatToSqlStr(value), "a whole number");
    // Infinities and NaN pass the fraction test above and raise in TruncToInt64, as does a finite
    // value beyond 64 bits such as 1e19. The column's own width is checked afterwards: 300.0 for
    // an stByte column gets through here and is refused by NarrowInteger.
    return StoreInteger(columnIndex, TruncToInt64(value));
  }
  if (type == stString || type == stUnicodeString) return StoreText(columnIndex, FloatToSqlStr(value));
  std::uint8_t* data = Data(rowBuffer_, columnIndex);
  switch (type) {
    // A finite value too large for a float, such as 1e39, raises in NarrowFloat before the slot is
    // touched. An infinity or NaN passes and is stored as it is.
    case stFloat: Store(data, NarrowFloat<float>(value)); break;
    case stDouble: Store(data, NarrowFloat<double>(value)); break;
    case stBigDecimal: StoreExtended(data, value); break;
    default: return;
  }
  *NullByte(rowBuffer_, columnIndex) = 0;
}

// At most Precision bytes, zero bytes included; a longer text is refused,
// not cut, except in a column of any length, which holds it apart.
void TZRowAccessor::StoreString(int columnIndex, const char* text, std::size_t length) {
  if (!columnAnyLength_[columnIndex - 1]) {
    CheckFits(columnIndex, length, TextRoom(columnIndex));
    StoreFittingText(NullByte(rowBuffer_, columnIndex), text, length);
    return;
  }
  // The long text is allocated and copied before DropHeldText runs, because either step can throw:
  // the column then still has its old value.
  auto held = length > TextRoom(columnIndex) ? std::make_unique<TZHeldText>() : nullptr;
  if (held) held->Text.assign(text, length);
  DropHeldText(rowBuffer_, columnIndex);
  std::uint8_t* null = NullByte(rowBuffer_, columnIndex);
  if (!held) return StoreFittingText(null, text, length);
  // From here the slot owns the text through a raw pointer. Nothing between the release and the
  // two copies can throw, so the text cannot be lost halfway.
  TZHeldText* pointer = held.release();
  // The slot holds the null byte, then the count, then the data. The special count kHeldTextCount
  // marks that a pointer follows in place of the text's own bytes. Both go in by memcpy, as the
  // slot may be unaligned.
  std::memcpy(null + 1, &kHeldTextCount, sizeof kHeldTextCount);
  std::memcpy(null + 1 + kTextCountSize, &pointer, sizeof pointer);
  *null = 0;
}

void TZRowAccessor::StoreUnicodeString(int columnIndex, const WideString& value) {
  std::uint8_t* data = Data(rowBuffer_, columnIndex);
  // The column length is in bytes and includes the closing zero unit: 42 bytes make 21 units,
  // which leaves room for 20. The limit counts UTF-16 units, so a character outside the basic
  // plane uses two.
  std::size_t precision = columnLengths_[columnIndex - 1] / 2 - 1;
  std::size_t length = value.size();
  CheckFits(columnIndex, length, precision);
  if (value.find(u'\0') != WideString::npos) RaiseHoldsZero(columnIndex);
  std::memcpy(data, value.data(), length * 2);
  // LoadWideText reads up to the first zero unit, and the slot may still hold an older, longer
  // text: without this zero, "xy" stored over "abcd" would read back as "xycd".
  Store<char16_t>(data + length * 2, 0);
  *NullByte(rowBuffer_, columnIndex) = 0;
}

void TZRowAccessor::StoreBytes(int columnIndex, const TByteDynArray& value) {
  // The first two bytes of the slot hold the count, so a column length of 10 leaves room for 8
  // bytes.
  std::size_t precision = columnLengths_[columnIndex - 1] - 2;
  std::size_t count = value.size();
  CheckFits(columnIndex, count, precision);
  // The count is stored as a signed 16-bit number: 32768 would turn negative and spoil the next
  // read. Both checks come before the first write.
  if (count > INT16_MAX) RaiseRangeError();
  std::uint8_t* data = Data(rowBuffer_, columnIndex);
  Store(data, static_cast<std::int16_t>(count));
  if (count > 0) std::memcpy(data + 2, value.data(), count);  // an empty array has no data
  *NullByte(rowBuffer_, columnIndex) = 0;
}

// valueType is the setter's type: a date keeps only whole days, a time only
// the fraction, wherever it goes.
void TZRowAccessor::StoreDateTime(int columnIndex, TDateTime value, TZSQLType valueType) {
  TZSQLType type = TypeOf(columnIndex);
  if (type == stString || type == stUnicodeString) {
    // A text column receives the form of the setter's type, not of its own, so a date is written
    // as a date and a time as a time.
    return StoreText(columnIndex, ColumnMomentText(value, valueType));
  }
  // Either side can force the cut: 45000.75 becomes 45000 when SetDate writes it to an stTimestamp
  // column, and also when SetTimestamp writes it to an stDate column.
  if (type == stDate || valueType == stDate)
    value = std::trunc(value);
  else if (type == stTime || valueType == stTime)
    value = SqlTimeValue(value);
  Store(Data(rowBuffer_, columnIndex), value);
  *NullByte(rowBuffer_, columnIndex) = 0;
}

void TZRowAccessor::StoreText(int columnIndex, const AnsiString& value) {
  TZSQLType type = TypeOf(columnIndex);
  switch (type) {
    // An empty text raises here, since ParseFlag accepts no empty flag, while the numeric cases
    // below store it as 0.
    case stBoolean: return StoreBoolean(columnIndex, ParseFlag(value));
    case stByte:
    case stShort:
    case stInteger:
    // Only stLong is parsed at 64 bits. For the narrower types ParseInteger checks 32 bits and
    // NarrowInteger the rest: "300" for an stByte column parses and is then refused.
    case stLong: return StoreInteger(columnIndex, ParseInteger(value, type == stLong));
    case stFloat:
    case stDouble:
    case stBigDecimal: return StoreFloat(columnIndex, ParseNumber(value));
    case stString: return StoreString(columnIndex, value.data(), value.size());
    case stUnicodeString: return StoreUnicodeString(columnIndex, AnsiToWide(value));
    case stBytes: return StoreBytes(columnIndex, StrToBytes(value));
    case stDate:
    case stTime:
    // Passing stTimestamp cuts nothing by itself, so the column's own type alone decides whether
    // the day or the time is dropped.
    case stTimestamp: return StoreDateTime(columnIndex, AnsiSqlDateToDateTime(value), stTimestamp);
    case stAsciiStream:
    case stUnicodeStream:
    // BlobForWriting returns the blob the row already has, or puts a new one into the row first,
    // so the text needs no separate store afterwards.
    case stBinaryStream: return BlobForWriting(columnIndex)->SetString(value);
    default: return;
  }
}

void TZRowAccessor::StoreStream(int columnIndex, TZSQLType streamType, TStream* value) {
  // The check must come before BlobForWriting, which may already put a new blob into the row: a
  // refused call would otherwise leave a null column changed. The stream type serves only this
  // check, and the three stream setters write alike.
  CheckColumnConversion(columnIndex, streamType);
  BlobForWriting(columnIndex)->SetStream(value);
}

// --- Setters -------------------------------------------------------------------------

void TZRowAccessor::SetBoolean(int columnIndex, bool value) {
  // StoreBoolean and the other value-storing methods do not ask whether the conversion is allowed,
  // so each setter has to check before it calls them.
  CheckColumnConversion(columnIndex, stBoolean);
  StoreBoolean(columnIndex, value);
}

void TZRowAccessor::SetByte(int columnIndex, std::int8_t value) {
  CheckColumnConversion(columnIndex, stByte);
  StoreInteger(columnIndex, value);
}

void TZRowAccessor::SetShort(int columnIndex, std::int16_t value) {
  CheckColumnConversion(columnIndex, stShort);
  StoreInteger(columnIndex, value);
}

void TZRowAccessor::SetInt(int columnIndex, int value) {
  CheckColumnConversion(columnIndex, stInteger);
  // The setter's type does not limit the column: an int may go to an stByte column as long as the
  // value fits, which NarrowInteger decides.
  StoreInteger(columnIndex, value);
}

void TZRowAccessor::SetLong(int columnIndex, std::int64_t value) {
  CheckColumnConversion(columnIndex, stLong);
  StoreInteger(columnIndex, value);
}

void TZRowAccessor::SetFloat(int columnIndex, float value) {
  CheckColumnConversion(columnIndex, stFloat);
  // Widening 0.1f directly would put about 0.10000000149 into a double column, so the value goes
  // through FloatAsDecimal, as ReadString does when it shows a float.
  StoreFloat(columnIndex, TypeOf(columnIndex) == stDouble ? FloatAsDecimal(value) : value);
}

void TZRowAccessor::SetDouble(int columnIndex, double value) {
  CheckColumnConversion(columnIndex, stDouble);
  // A double stored as itself always fits: no trip through long double.
  if (TypeOf(columnIndex) == stDouble) {
    Store(Data(rowBuffer_, columnIndex), value);
    *NullByte(rowBuffer_, columnIndex) = 0;
    return;
  }
  StoreFloat(columnIndex, value);
}

void TZRowAccessor::SetBigDecimal(int columnIndex, long double value) {
  CheckColumnConversion(columnIndex, stBigDecimal);
  StoreFloat(columnIndex, value);
}

void TZRowAccessor::SetPChar(int columnIndex, const char* value) {
  // Measured by strlen, the text ends at its first zero byte. A caller whose text holds zero bytes
  // must use the overload with a length.
  if (value) return SetPChar(columnIndex, value, std::strlen(value));
  CheckColumnConversion(columnIndex, stString);
  // A null pointer makes only an stString column NULL. Elsewhere it counts as an empty text, so a
  // number column gets 0 and a Boolean column raises.
  if (TypeOf(columnIndex) != stString) return StoreText(columnIndex, "");
  SetNull(columnIndex);
}

void TZRowAccessor::SetPChar(int columnIndex, const char* value, std::size_t length) {
  CheckColumnConversion(columnIndex, stString);
  if (TypeOf(columnIndex) != stString) return StoreText(columnIndex, AnsiString(value, length));
  // An stString column takes the caller's bytes directly, without building an AnsiString first.
  StoreString(columnIndex, value, length);
}

void TZRowAccessor::SetString(int columnIndex, const AnsiString& value) {
  CheckColumnConversion(columnIndex, stString);
  StoreText(columnIndex, value);
}

void TZRowAccessor::SetUnicodeString(int columnIndex, const WideString& value) {
  CheckColumnConversion(columnIndex, stString);
  if (TypeOf(columnIndex) == stUnicodeString) return StoreUnicodeString(columnIndex, value);
  // A character Windows-1250 lacks is refused by name, never stored as "?".
  StoreText(columnIndex, ExactAnsiText(value, IntToStr(columnIndex) + " (" + columnNames_[columnIndex - 1] + ")"));
}

void TZRowAccessor::SetBytes(int columnIndex, const TByteDynArray& value) {
  CheckColumnConversion(columnIndex, stBytes);
  // No bytes is a value of its own, not NULL.
  if (TypeOf(columnIndex) == stBytes) return StoreBytes(columnIndex, value);
  // For other column types the bytes are treated as text and parsed by StoreText, so an integer
  // column expects them to be digits.
  StoreText(columnIndex, BytesToStr(value));
}

void TZRowAccessor::SetDate(int columnIndex, TDateTime value) {
  CheckColumnConversion(columnIndex, stDate);
  StoreDateTime(columnIndex, value, stDate);
}

void TZRowAccessor::SetTime(int columnIndex, TDateTime value) {
  CheckColumnConversion(columnIndex, stTime);
  StoreDateTime(columnIndex, value, stTime);
}

void TZRowAccessor::SetTimestamp(int columnIndex, TDateTime value) {
  CheckColumnConversion(columnIndex, stTimestamp);
  StoreDateTime(columnIndex, value, stTimestamp);
}

void TZRowAccessor::SetAsciiStream(int columnIndex, TStream* value) { StoreStream(columnIndex, stAsciiStream, value); }

void TZRowAccessor::SetUnicodeStream(int columnIndex, TStream* value) {
  StoreStream(columnIndex, stUnicodeStream, value);
}

void TZRowAccessor::SetBinaryStream(int columnIndex, TStream* value) {
  StoreStream(columnIndex, stBinaryStream, value);
}

void TZRowAccessor::SetBlob(int columnIndex, const Ref<IZBlob>& value) {
  CheckColumnIndex(columnIndex);
  // This replaces the blob the row refers to, while the stream setters write into the one already
  // there.
  SetBlobObject(rowBuffer_, columnIndex, value);
}
