// The row accessor's typed getters: each checks that the column's stored type
// may be read as the requested one, answers the empty value for a null column,
// and otherwise converts the stored value. Fixed-size values are read straight
// from the slot without allocating.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/dbc/row_accessor_slots.h"
#include "sql/core/sysutils.h"

using namespace detail::row_slots;


// --- Reading the stored value in a wider form -----------------------------------

std::int64_t TZRowAccessor::ReadInteger(int columnIndex) {
  const std::uint8_t* data = Data(rowBuffer_, columnIndex);
  switch (TypeOf(columnIndex)) {
    case stBoolean: return Load<std::int16_t>(data) != 0 ? 1 : 0;
    case stByte: return Load<std::int8_t>(data);
    case stShort: return Load<std::int16_t>(data);
    case stInteger: return Load<std::int32_t>(data);
    case stLong: return Load<std::int64_t>(data);
    case stFloat:
    case stDouble:
    case stBigDecimal: return WholeFloat(columnIndex, "a whole number");
    default: return TextWholeNumber(columnIndex, ReadString(columnIndex));
  }
}

std::int64_t TZRowAccessor::TextWholeNumber(int columnIndex, const AnsiString& text) const {
  std::int64_t value = 0;
  if (!text.empty() && !TryStrToDecimal(text, value)) RaiseNotHeld(columnIndex, text, "a whole number");
  return value;
}

long double TZRowAccessor::TextNumber(int columnIndex, const AnsiString& text) const {
  return text.empty() ? 0 : ColumnTextNumber(text, columnNames_[columnIndex - 1]);
}

std::int64_t TZRowAccessor::WholeFloat(int columnIndex, const char* what) {
  const long double value = ReadFloat(columnIndex);
  // A fraction cut off would hand out another number than the one stored.
  if (std::trunc(value) != value || !(value >= -9223372036854775808.0L && value < 9223372036854775808.0L))
    RaiseNotHeld(columnIndex, ReadString(columnIndex), what);
  return static_cast<std::int64_t>(value);
}

template <class T>
T TZRowAccessor::ReadNarrowInteger(int columnIndex) {
  // Read whole first: a text beyond 32 bits is refused with its column too.
  const std::int64_t value = ReadInteger(columnIndex);
  if (!std::in_range<T>(value))
    RaiseNotHeld(columnIndex, ReadString(columnIndex), IntegerTypeText(static_cast<int>(8 * sizeof(T))).c_str());
  return static_cast<T>(value);
}

// A float or a double when T holds the value (ColumnFloat), else refused by
// name, never handed out as a neighbour, an infinity or 0. A refusal names
// the value as stored: a text's own digits ("1e400").
template <class T>
T TZRowAccessor::ReadNarrowFloat(int columnIndex) {
  const long double value = ReadFloat(columnIndex);
  const AnsiString& column = columnNames_[columnIndex - 1];
  try {
    if constexpr (std::is_same_v<T, float>) return ColumnFloat(value, column);
    else return ColumnDouble(value, column);
  } catch (const EZSQLException&) {
    RaiseNotHeld(columnIndex, ReadString(columnIndex), std::is_same_v<T, float> ? "a float" : "a double");
  }
}

void TZRowAccessor::RaiseNotHeld(int columnIndex, const AnsiString& text, const char* what) const {
  RaiseColumnValueNotHeld(text.data(), text.size(), columnNames_[columnIndex - 1], what);
}

long double TZRowAccessor::ReadFloat(int columnIndex) {
  const std::uint8_t* data = Data(rowBuffer_, columnIndex);
  switch (TypeOf(columnIndex)) {
    case stFloat: return Load<float>(data);
    case stDouble: return Load<double>(data);
    case stBigDecimal: return LoadExtended(data);
    case stString:
    case stUnicodeString: return TextNumber(columnIndex, ReadString(columnIndex));
    default: return static_cast<long double>(ReadInteger(columnIndex));
  }
}

TDateTime TZRowAccessor::ReadDateTime(int columnIndex, const char* what, bool spanAsMoment) {
  TZSQLType type = TypeOf(columnIndex);
  if (type != stString && type != stUnicodeString) return Load<double>(Data(rowBuffer_, columnIndex));
  // A text that is no date, moment or time is refused: day 0 would pass
  // for a value.
  const AnsiString text = ReadString(columnIndex);
  TDateTime value = 0;
  if (!TryColumnDateTime(text, spanAsMoment, value)) RaiseNotHeld(columnIndex, text, what);
  return value;
}

// The current row's blob of a stream column, none for a null column nor for
// the shared empty value (no bytes either way). The row keeps its reference
// while the caller reads it: no reference of its own.
IZBlob* TZRowAccessor::StreamBlob(int columnIndex) const {
  const std::uint8_t* null = NullByte(rowBuffer_, columnIndex);
  if (*null == kRefusedByte) RaiseRefused(rowBuffer_, columnIndex);
  IZBlob* blob = *null == 0 ? LoadBlob(null + 1) : nullptr;
  return blob && blob != TZSharedEmptyBlob::Instance() && !blob->IsEmpty() ? blob : nullptr;
}

AnsiString TZRowAccessor::BlobText(int columnIndex) {
  IZBlob* blob = StreamBlob(columnIndex);
  return blob ? blob->GetString() : AnsiString();
}

WideString TZRowAccessor::BlobUnicodeText(int columnIndex) {
  IZBlob* blob = StreamBlob(columnIndex);
  return blob ? blob->GetUnicodeString() : WideString();
}

WideString TZRowAccessor::ReadUnicodeString(int columnIndex) {
  switch (TypeOf(columnIndex)) {
    case stUnicodeString: return LoadWideText(Data(rowBuffer_, columnIndex), columnLengths_[columnIndex - 1]);
    case stUnicodeStream: return BlobUnicodeText(columnIndex);
    default: return AnsiToWide(ReadString(columnIndex));
  }
}

AnsiString TZRowAccessor::ReadString(int columnIndex) {
  TZSQLType type = TypeOf(columnIndex);
  if (IsStreamSQLType(type))
    return type == stUnicodeStream ? WideToAnsi(BlobUnicodeText(columnIndex)) : BlobText(columnIndex);
  if (type == stUnknown) return AnsiString();
  const std::uint8_t* data = Data(rowBuffer_, columnIndex);
  int length = columnLengths_[columnIndex - 1];
  switch (type) {
    case stBoolean: return Load<std::int16_t>(data) != 0 ? "True" : "False";
    case stByte:
    case stShort:
    case stInteger:
    case stLong: return IntToStr(ReadInteger(columnIndex));
    // A float as the shortest text that gives it back, as its server shows it.
    case stFloat: return FloatToSqlStr(FloatAsDecimal(Load<float>(data)));
    case stDouble: return FloatToSqlStr(ReadFloat(columnIndex));
    case stBigDecimal: return ExtendedToSqlStr(ReadFloat(columnIndex));
    case stString: return AnsiString(ColumnText(data, columnIndex));
    case stUnicodeString: return WideToAnsi(LoadWideText(data, length));
    case stBytes: {
      int count = StoredByteCount(rowBuffer_, columnIndex);
      return AnsiString(reinterpret_cast<const char*>(data) + 2, count);
    }
    default: return ColumnMomentText(Load<double>(data), type);
  }
}

// --- Getters ------------------------------------------------------------------------

bool TZRowAccessor::BeginGet(int columnIndex, TZSQLType resultType, bool& isNull) const {
  CheckColumnConversion(columnIndex, resultType);
  isNull = IsNullByte(columnIndex);
  return isNull;
}

const char* TZRowAccessor::GetPChar(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stString, isNull)) return nullptr;
  if (TypeOf(columnIndex) == stString) {
    const std::string_view text = ColumnText(Data(rowBuffer_, columnIndex), columnIndex);
    // A zero-terminated text would end at a zero byte the value holds: such
    // a value is refused by name, never handed out cut.
    if (std::memchr(text.data(), 0, text.size())) RaiseHoldsZero(columnIndex);
    // Raw bytes written into the slot may lack the zero byte after the text:
    // never hand out a pointer that would run past it.
    if (text.data()[text.size()] == 0) return text.data();
  }
  temporaryString_ = ReadString(columnIndex);
  return temporaryString_.c_str();
}

AnsiString TZRowAccessor::GetString(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stString, isNull)) return AnsiString();
  return ReadString(columnIndex);
}

WideString TZRowAccessor::GetUnicodeString(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stUnicodeString, isNull)) return WideString();
  return ReadUnicodeString(columnIndex);
}

bool TZRowAccessor::GetBoolean(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stBoolean, isNull)) return false;
  switch (TypeOf(columnIndex)) {
    case stString:
    case stUnicodeString: {
      // Only a flag's word, 0 or 1 is a flag: "1.5" is none, and 200 would
      // be written back as 1.
      const AnsiString text = ReadString(columnIndex);
      bool value = false;
      if (!TryColumnBoolean(text.data(), text.size(), value)) RaiseNotHeld(columnIndex, text, "a Boolean");
      return value;
    }
    case stFloat:
    case stDouble:
    case stBigDecimal: return WholeFloat(columnIndex, "a Boolean") != 0;
    default: return ReadInteger(columnIndex) != 0;
  }
}

std::int8_t TZRowAccessor::GetByte(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stByte, isNull)) return 0;
  return ReadNarrowInteger<std::int8_t>(columnIndex);
}

std::int16_t TZRowAccessor::GetShort(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stShort, isNull)) return 0;
  return ReadNarrowInteger<std::int16_t>(columnIndex);
}

int TZRowAccessor::GetInt(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stInteger, isNull)) return 0;
  if (TypeOf(columnIndex) == stInteger) return Load<std::int32_t>(Data(rowBuffer_, columnIndex));
  return ReadNarrowInteger<std::int32_t>(columnIndex);
}

std::int64_t TZRowAccessor::GetLong(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stLong, isNull)) return 0;
  return ReadInteger(columnIndex);
}

float TZRowAccessor::GetFloat(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stFloat, isNull)) return 0;
  // A decimal is the single that shows it, or none: a single keeps about
  // seven digits, and 123456789.123 would come back as another number.
  const TZSQLType type = TypeOf(columnIndex);
  if (type == stBigDecimal || (type == stString && columnDecimals_[columnIndex - 1])) {
    const AnsiString text = ReadString(columnIndex);
    if (text.empty()) return 0;
    return ColumnExactFloat(text.data(), text.size(), columnNames_[columnIndex - 1]);
  }
  return ReadNarrowFloat<float>(columnIndex);
}

double TZRowAccessor::GetDouble(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stDouble, isNull)) return 0;
  // A double read as itself needs no trip through long double.
  if (TypeOf(columnIndex) == stDouble) return Load<double>(Data(rowBuffer_, columnIndex));
  // An exact number kept as its text is the double that shows it, or none:
  // a DECIMAL(40,0) would come back as another number.
  if (TypeOf(columnIndex) == stString && columnDecimals_[columnIndex - 1]) {
    const AnsiString text = ReadString(columnIndex);
    if (text.empty()) return 0;
    return ColumnExactDouble(text.data(), text.size(), columnNames_[columnIndex - 1]);
  }
  return ReadNarrowFloat<double>(columnIndex);
}

long double TZRowAccessor::GetBigDecimal(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stBigDecimal, isNull)) return 0;
  // A number kept as its text (a decimal of 30 digits, with decimal places
  // or none) comes back whole or not at all; a text of no number is refused
  // as such.
  if (TypeOf(columnIndex) == stString) {
    const AnsiString text = ReadString(columnIndex);
    if (text.empty()) return 0;
    if (!columnDecimals_[columnIndex - 1]) TextNumber(columnIndex, text);
    return ColumnExactExtended(text.data(), text.size(), columnNames_[columnIndex - 1]);
  }
  return ReadFloat(columnIndex);
}

TByteDynArray TZRowAccessor::GetBytes(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stBytes, isNull)) return TByteDynArray();
  const TZSQLType type = TypeOf(columnIndex);
  // A blob gives its bytes in one copy; its text and then bytes would be two.
  if (type == stAsciiStream || type == stBinaryStream) {
    IZBlob* blob = StreamBlob(columnIndex);
    return blob ? blob->GetBytes() : TByteDynArray();
  }
  if (type != stBytes) return StrToBytes(ReadString(columnIndex));
  int count = StoredByteCount(rowBuffer_, columnIndex);
  const std::uint8_t* bytes = Data(rowBuffer_, columnIndex) + 2;
  return TByteDynArray(bytes, bytes + count);
}

TDateTime TZRowAccessor::GetDate(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stDate, isNull)) return 0;
  return std::trunc(ReadDateTime(columnIndex, "a date"));
}

TDateTime TZRowAccessor::GetTime(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stTime, isNull)) return 0;
  const TDateTime value = ReadDateTime(columnIndex, "a time", false);
  // Only a time alone may be a span: the time of a moment is its time of
  // day, on day 2 as on any other.
  const TZSQLType type = TypeOf(columnIndex);
  const bool moment = type == stTimestamp ||
                      ((type == stString || type == stUnicodeString) && LooksLikeSqlDate(ReadString(columnIndex).c_str()));
  return moment ? SqlTimeOfDay(value) : SqlTimeValue(value);
}

TDateTime TZRowAccessor::GetTimestamp(int columnIndex, bool& isNull) {
  if (BeginGet(columnIndex, stTimestamp, isNull)) return 0;
  if (TypeOf(columnIndex) == stTimestamp) return Load<double>(Data(rowBuffer_, columnIndex));
  return ReadDateTime(columnIndex, "a moment");
}

std::unique_ptr<TStream> TZRowAccessor::ReadStream(int columnIndex, TZSQLType streamType, bool& isNull) {
  CheckColumnConversion(columnIndex, streamType);
  IZBlob* blob = StoredBlob(rowBuffer_, columnIndex);
  isNull = !blob;
  if (isNull) return nullptr;
  // An empty value is an empty stream, not a null one.
  std::unique_ptr<TStream> stream = blob->IsEmpty() ? nullptr : blob->GetStream();
  return stream ? std::move(stream) : std::make_unique<TMemoryStream>();
}

std::unique_ptr<TStream> TZRowAccessor::GetAsciiStream(int columnIndex, bool& isNull) {
  return ReadStream(columnIndex, stAsciiStream, isNull);
}

std::unique_ptr<TStream> TZRowAccessor::GetBinaryStream(int columnIndex, bool& isNull) {
  return ReadStream(columnIndex, stBinaryStream, isNull);
}

Ref<IZBlob> TZRowAccessor::BlobForWriting(int columnIndex) {
  // A refused value is replaced whole by what is written.
  Ref<IZBlob> blob = IsRefused(columnIndex) ? nullptr : GetBlobObject(rowBuffer_, columnIndex);
  if (blob) return blob;
  blob = MakeRef<TZAbstractBlob>();
  SetBlobObject(rowBuffer_, columnIndex, blob);
  return blob;
}

Ref<IZBlob> TZRowAccessor::GetBlob(int columnIndex, bool& isNull) {
  CheckColumnIndex(columnIndex);
  Ref<IZBlob> blob = GetBlobObject(rowBuffer_, columnIndex);
  isNull = !blob;
  // A read leaves a null column null: an empty blob stored here would read
  // as '' on the next visit to the row, and a post would then write it.
  return blob ? blob : MakeRef<TZAbstractBlob>();
}

TZVariant TZRowAccessor::GetValue(int columnIndex) {
  CheckColumnIndex(columnIndex);
  TZVariant result;
  TZSQLType type = TypeOf(columnIndex);
  if (type == stUnknown || IsNullByte(columnIndex)) return result;
  switch (type) {
    case stBoolean:
      result.VType = vtBoolean;
      result.VBoolean = ReadInteger(columnIndex) != 0;
      break;
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
      result.VType = vtInteger;
      result.VInteger = ReadInteger(columnIndex);
      break;
    case stFloat:
    case stDouble:
    case stBigDecimal:
      result.VType = vtFloat;
      result.VFloat = ReadFloat(columnIndex);
      break;
    case stUnicodeString:
    case stUnicodeStream:
      result.VType = vtUnicodeString;
      result.VUnicodeString = ReadUnicodeString(columnIndex);
      break;
    case stDate:
    case stTime:
    case stTimestamp:
      result.VType = vtDateTime;
      result.VDateTime = ReadDateTime(columnIndex, "a moment");
      break;
    default:
      result.VType = vtString;
      result.VString = ReadString(columnIndex);
      break;
  }
  return result;
}
