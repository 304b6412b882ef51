// Result getters: conversions of fetched columns and blob reads.

#include "sql/drivers/interbase/interbase_result_sqlda.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <ibase.h>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/messages.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/interbase/interbase_execution.h"
#include "sql/drivers/interbase/interbase_utils.h"

namespace {

// The message of GetQuad's refusal to read a null column.
constexpr char kInvalidStateDot[] = "Invalid State.";
// The column types whose buffer GetQuad may copy as one raw ISC_QUAD; for a blob that is the id it
// is opened by.
constexpr int kQuadTypes[] = {SQL_DOUBLE, SQL_BLOB, SQL_ARRAY, SQL_QUAD, SQL_INT64};

// Copied byte by byte because a column buffer is plain chars, with no promise that it is aligned
// for T. The caller has to know that sizeof(T) bytes are there, mostly by asking Data for that
// width.
template <class T>
T Get(const char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// The shortest text that reads back as the same value, with ".".
template <class T>
AnsiString ShortestText(T value) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
  // the result's error code needs no test.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return AnsiString(buffer, result.ptr);
}

// raw × 10^scale written out exactly, trailing zeros dropped: 12345 at -2 is
// "123.45", 150 at -2 is "1.5".
AnsiString DecimalText(std::int64_t raw, int scale) {
  // The scale has to be negative here, as each caller tests first: -scale is cast to an unsigned
  // count of decimals.
  const bool negative = raw < 0;
  // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and negating
  // it as signed would overflow.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
  AnsiString digits = std::to_string(magnitude);
  const std::size_t decimals = static_cast<std::size_t>(-scale);
  // Leaves at least one digit before the point: 5 at -2 becomes "005", which splits into "0" and
  // "05" and gives "0.05".
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  AnsiString whole = digits.substr(0, digits.size() - decimals);
  AnsiString fraction = digits.substr(digits.size() - decimals);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // The sign comes from raw, as the whole part may be "0" and cannot carry it: -5 at -2 is
  // "-0.05".
  AnsiString text = (negative ? "-" : "") + whole;
  return fraction.empty() ? text : text + "." + fraction;
}

// A variant array of the bytes, bounds 0 to size - 1.
Variant ByteArray(const AnsiString& bytes) {
  // No bytes give the bounds 0 to -1, an empty array, and the copy is then skipped.
  Variant array = VarArrayCreate(0, static_cast<int>(bytes.size()) - 1, varByte);
  if (!bytes.empty()) std::memcpy(VarArrayLock(array), bytes.data(), bytes.size());
  VarArrayUnlock(array);
  return array;
}

// A day number and a time of day as one value: before 1899-12-30 the time
// still counts toward zero.
TDateTime Combined(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

}  // namespace

// One column's value between reading and conversion. kind tells which of integer, real and text is
// filled; type is the SQL type without its null flag, and scale is applied to integers only.
struct TZResultSQLDA::TNumber {
  enum Kind { Integer, Float, Text } kind = Integer;
  int type = 0;
  int scale = 0;
  std::int64_t integer = 0;  // exact integers, unscaled
  long double real = 0;      // floats
  AnsiString text;           // texts
};

// The handles are kept as pointers and passed on with each blob read, so they must outlive this
// area.
TZResultSQLDA::TZResultSQLDA(Ref<IZInterbasePlainDriver> plainDriver, isc_db_handle* dbHandle,
                             isc_tr_handle* trHandle)
    : TZSQLDA(std::move(plainDriver)), dbHandle_(dbHandle), trHandle_(trHandle) {}

// The base goes first: it sets sqln to the new number of variables, and the cache is sized from
// that.
void TZResultSQLDA::AllocateSQLDA() {
  TZSQLDA::AllocateSQLDA();
  ClearBlobCache();
}

// Leaves one unread entry per variable. It has to run whenever a new row arrives, or BlobBytes
// would hand out the bytes of the row before.
void TZResultSQLDA::ClearBlobCache() { blobCache_.assign(static_cast<std::size_t>(GetData()->sqln), std::nullopt); }

// Never returns, which the switch in Number relies on: its default case has no value to give back.
void TZResultSQLDA::ConversionError(int index) {
  throw EZIBConvertError(
      Format(SZConvertionErrorForField, {GetFieldAliasName(index), GetNameSqlType(static_cast<std::uint16_t>(
                                                                       GetIbSqlType(index)))}));
}

// An indicator of -1 marks a null. A column described as not nullable has no indicator and so is
// never null.
bool TZResultSQLDA::IsNull(int index) {
  const TZIbXSQLVar& var = Var(index);
  return var.sqlind && *var.sqlind == -1;
}

// Raw bytes pass unchanged; any other form is converted, with the column and row at hand for the
// message of a refusal.
AnsiString TZResultSQLDA::ProgramTextOf(int index, std::string_view bytes) {
  const TZIbTextForm form = GetTextForm(index);
  if (form.kind == TZIbTextForm::Bytes) return AnsiString(bytes);
  return ProgramTextIn(form, bytes, ValueName(index));
}

// Row 0 means that no row number was set, and the text then names the column alone.
AnsiString TZResultSQLDA::ValueName(int index) {
  const AnsiString row = row_ > 0 ? " in row " + IntToStr(row_) : AnsiString();
  return "The value of column " + GetFieldAliasName(index) + row;
}

// Does not look at the null indicator, so a caller asks IsNull first; otherwise it would decode
// whatever the buffer holds.
AnsiString TZResultSQLDA::DecodeString(int code, int index) {
  const TZIbXSQLVar& var = Var(index);
  if (code == SQL_VARYING) {
    const char* data = Data(index, 0);
    // The client's length word, never believed beyond the buffer.
    const int length = std::clamp<int>(Get<std::int16_t>(data), 0, var.sqllen);
    // The text starts after the two bytes of the length word. InitFields added those two to
    // sqllen, so a length up to sqllen stays inside the buffer.
    const std::string_view text(data + 2, static_cast<std::size_t>(length));
    return ProgramTextOf(index, text);
  }
  if (code != SQL_TEXT) return AnsiString();
  // A CHAR has no length word: it fills all of sqllen, padded with blanks that the loop below
  // takes off.
  AnsiString text(Data(index, 0), static_cast<std::size_t>(std::max<int>(var.sqllen, 0)));
  // Bytes (OCTETS) are padded with zeros: a blank at their end is a byte of
  // the value.
  if ((var.sqlsubtype & 0xFF) == kIbCharsetOctets) return text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return ProgramTextOf(index, text);
}

// Reads the buffer by the column's own type and leaves scaling and range checks to the callers,
// which also rule out a null first. The width given to Data refuses a buffer shorter than the
// type.
TZResultSQLDA::TNumber TZResultSQLDA::Number(int index) {
  const TZIbXSQLVar& var = Var(index);
  TNumber number;
  number.kind = TNumber::Integer;
  number.type = var.sqltype & ~1;
  number.scale = var.sqlscale;
  const bool scaled = var.sqlscale < 0;
  switch (number.type) {
    case kSqlBoolean7:
      // ConversionError throws, so only an unscaled value falls through to the 16-bit read.
      if (scaled) ConversionError(index);
      [[fallthrough]];
    case SQL_SHORT:
      number.integer = Get<std::int16_t>(Data(index, 2));
      return number;
    case SQL_BOOLEAN:
      if (scaled) ConversionError(index);
      number.integer = Get<std::uint8_t>(Data(index, 1));
      return number;
    case SQL_LONG:
      // Four bytes by the client's definition, whatever size the platform's long has.
      number.integer = Get<std::int32_t>(Data(index, 4));
      return number;
    case SQL_QUAD:
      // A quad is a number only with decimals.
      if (!scaled) ConversionError(index);
      [[fallthrough]];
    case SQL_INT64:
      number.integer = Get<std::int64_t>(Data(index, 8));
      return number;
    case SQL_DOUBLE:
      number.kind = TNumber::Float;
      // A scale is let through here but not applied: the double already contains its decimals.
      number.real = Get<double>(Data(index, 8));
      return number;
    case SQL_FLOAT: case SQL_D_FLOAT:
      if (scaled) ConversionError(index);
      number.kind = TNumber::Float;
      number.real = Get<float>(Data(index, 4));
      return number;
    case SQL_VARYING: case SQL_TEXT:
      if (scaled) ConversionError(index);
      number.kind = TNumber::Text;
      number.text = DecodeString(number.type, index);
      return number;
    default:
      ConversionError(index);
  }
}

// The whole number a getter of `bits` bits hands out: a fraction or a value
// beyond the getter is refused by name, never cut (999.9 is no 999).
std::int64_t TZResultSQLDA::Whole(int index, int bits, const char* what) {
  // Null reads as 0, as in the other numeric getters, so a caller that must tell the two apart
  // asks IsNull.
  if (IsNull(index)) return 0;
  const TNumber number = Number(index);
  std::int64_t value = 0;
  bool whole = false;
  switch (number.kind) {
    case TNumber::Integer: {
      // 1200 at -2 has the factor 100 and no remainder, and gives 12; 1250 leaves 50 and is
      // refused below. A scale of 0 or above counts as factor 1.
      const std::int64_t factor = number.scale < 0 ? ScaleFactor(number.scale) : 1;
      whole = number.integer % factor == 0;
      value = number.integer / factor;
      break;
    }
    case TNumber::Float:
      // The range is tested before the cast, which is undefined for a value that does not fit. NaN
      // fails the first comparison and an infinity the range; 2^63 itself is already too large.
      whole = std::trunc(number.real) == number.real && number.real >= -0x1p63L && number.real < 0x1p63L;
      if (whole) value = static_cast<std::int64_t>(number.real);
      break;
    case TNumber::Text: {
      long long parsed = 0;
      whole = TryColumnWholeNumber(number.text.data(), number.text.size(), parsed);
      value = parsed;
      break;
    }
  }
  // A signed range reaches one further below zero: a limit of 127 admits -128 to 127. Written as
  // -limit - 1, the bound does not overflow even for 64 bits.
  const std::int64_t limit = GreatestWhole(bits);
  if (!whole || value > limit || value < -limit - 1) {
    // The message takes the column's own text, as value may already have lost its fraction by now.
    const AnsiString text = GetString(index);
    const AnsiString type = what ? AnsiString(what) : IntegerTypeText(bits);
    RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldAliasName(index), type.c_str());
  }
  return value;
}

// The narrower getters below cast only after Whole has refused a value outside their bits.
std::int64_t TZResultSQLDA::GetLong(int index) { return Whole(index, 64); }
std::uint8_t TZResultSQLDA::GetByte(int index) { return static_cast<std::uint8_t>(Whole(index, 8)); }
std::int16_t TZResultSQLDA::GetShort(int index) { return static_cast<std::int16_t>(Whole(index, 16)); }
std::int32_t TZResultSQLDA::GetInt(int index) { return static_cast<std::int32_t>(Whole(index, 32)); }

bool TZResultSQLDA::HeldAsText(int index) { return GetFieldSqlType(index) == stString; }

// A flag as the cached rows read it: a number whole (0 is false, 2.5 is
// none); a text, and so a decimal of 18 digits, only a flag's word, 0 or 1.
bool TZResultSQLDA::GetBoolean(int index) {
  if (IsNull(index)) return false;
  // Read with the full 64 bits so that a large number counts as true instead of failing a narrower
  // range. The name makes a refusal speak of a Boolean, not of an integer.
  if (!HeldAsText(index)) return Whole(index, 64, "a Boolean") != 0;
  const AnsiString text = GetString(index);
  bool value = false;
  if (!TryColumnBoolean(text.data(), text.size(), value))
    RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldAliasName(index), "a Boolean");
  return value;
}

long double TZResultSQLDA::Real(int index) {
  if (IsNull(index)) return 0;
  const TNumber number = Number(index);
  switch (number.kind) {
    case TNumber::Integer:
      // One division by a power of ten rounds once: 12345 at -2 is 12345 / 100.
      return number.scale < 0 ? static_cast<long double>(number.integer) / ScaleFactor(number.scale)
                              : static_cast<long double>(number.integer);
    case TNumber::Float: return number.real;
    case TNumber::Text: {
      // A text that is no number is refused by name, never read as a part of it.
      long double value = 0;
      if (!TrySqlStrToFloat(number.text, value))
        RaiseColumnValueNotHeld(number.text.data(), number.text.size(), GetFieldAliasName(index), "a number");
      return value;
    }
  }
  return 0;
}

float TZResultSQLDA::GetFloat(int index) {
  if (IsNull(index)) return 0;
  const TNumber number = Number(index);
  // A decimal is the single that shows it or none, as in the cached rows.
  if (number.kind == TNumber::Integer && number.scale < 0) {
    // Goes by the exact decimal digits instead of Real, whose division may already have rounded.
    const AnsiString text = DecimalText(number.integer, number.scale);
    return ColumnExactFloat(text.data(), text.size(), GetFieldAliasName(index));
  }
  // Floats, texts and integers without decimals are left here; Real reads the column again and
  // applies its own refusal of texts.
  return ColumnFloat(Real(index), GetFieldAliasName(index));
}
double TZResultSQLDA::GetDouble(int index) {
  if (IsNull(index)) return 0;
  const TNumber number = Number(index);
  // A decimal is the double that shows it or none, as in the cached rows:
  // 12345678901234.5678 is no 12345678901234.568.
  if (number.kind == TNumber::Integer && number.scale < 0) {
    const AnsiString text = DecimalText(number.integer, number.scale);
    return ColumnExactDouble(text.data(), text.size(), GetFieldAliasName(index));
  }
  return ColumnDouble(Real(index), GetFieldAliasName(index));
}
// Takes Real's value as it is, without the test of digits that GetFloat and GetDouble make for
// decimals.
long double TZResultSQLDA::GetBigDecimal(int index) { return Real(index); }

// Written from the server's own day and ticks, exact where a day number far
// from day 0 keeps only some 40 microseconds.
AnsiString TZResultSQLDA::MomentText(int index, int type) {
  std::tm tm = {};
  ISC_TIME ticks = 0;
  if (type == SQL_TIMESTAMP) {
    const auto* stamp = reinterpret_cast<const ISC_TIMESTAMP*>(Data(index, sizeof(ISC_TIMESTAMP)));
    // The client's call is declared for an ISC_QUAD, which has the same two 32-bit halves as a
    // timestamp, hence the cast.
    PlainDriver()->isc_decode_date(reinterpret_cast<const ISC_QUAD*>(stamp), &tm);
    ticks = stamp->timestamp_time;
  } else if (type == SQL_TYPE_DATE) {
    PlainDriver()->isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(Data(index, sizeof(ISC_DATE))), &tm);
  } else {
    ticks = *reinterpret_cast<const ISC_TIME*>(Data(index, sizeof(ISC_TIME)));
  }
  char text[128];  // room for any int the formats could be given
  // Ticks are ten-thousandths of a second: 452965000 give 45296 seconds, written 12:34:56, and a
  // rest of 5000, written ".5".
  const long long seconds = ticks / kTicksPerSecond;
  // tm counts years from 1900 and months from 0. A bare time writes no date and leaves day at 0,
  // so its text starts at the buffer's beginning without a blank.
  const int day = type == SQL_TYPE_TIME ? 0
                  : std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  if (type == SQL_TYPE_DATE) return AnsiString(text, static_cast<std::size_t>(day));
  int length = day + std::snprintf(text + day, sizeof text - day, "%s%02lld:%02lld:%02lld", day ? " " : "",
                                   seconds / 3600, seconds / 60 % 60, seconds % 60);
  // The fraction's digits without trailing zeros: ".5", not ".5000".
  if (const long long fraction = ticks % kTicksPerSecond) {
    // Padding to four digits keeps the place of each digit: 50 ticks are ".0050", then ".005". The
    // loop below stops before the point because a fraction that is not zero has a digit other than
    // 0.
    length += std::snprintf(text + length, sizeof text - length, ".%04lld", fraction);
    while (text[length - 1] == '0') --length;
  }
  return AnsiString(text, static_cast<std::size_t>(length));
}

AnsiString TZResultSQLDA::GetString(int index) {
  if (IsNull(index)) return AnsiString();
  const int type = GetIbSqlType(index);
  // Moments and blobs are handled before Number, which would refuse them with a conversion error.
  if (type == SQL_TIMESTAMP || type == SQL_TYPE_DATE || type == SQL_TYPE_TIME) return MomentText(index, type);
  if (type == SQL_BLOB) {
    // A blob's sqlscale is no count of decimals but the character set that GetTextForm reads; a
    // negative one is refused.
    if (Var(index).sqlscale < 0) ConversionError(index);
    return BlobBytes(index);
  }
  const TNumber number = Number(index);
  switch (number.kind) {
    case TNumber::Integer:
      // Only the low byte decides, and only 1 in it is "YES".
      if (type == SQL_BOOLEAN || type == kSqlBoolean7) return (number.integer & 0xFF) == 1 ? "YES" : "NO";
      return number.scale < 0 ? DecimalText(number.integer, number.scale) : IntToStr(number.integer);
    case TNumber::Float:
      // A single was widened when it was read and is narrowed again here, so that 0.1 is written
      // "0.1" and not with the digits of its double.
      return type == SQL_DOUBLE ? ShortestText(static_cast<double>(number.real))
                                : ShortestText(static_cast<float>(number.real));
    case TNumber::Text: return number.text;
  }
  return AnsiString();
}

const char* TZResultSQLDA::GetPChar(int index) {
  // The member keeps the text alive: the pointer holds until the next GetPChar on this area,
  // whichever column that asks for. Null gives an empty text, not a null pointer.
  pchar_ = GetString(index);
  return pchar_.c_str();
}

TByteDynArray TZResultSQLDA::GetBytes(int index) {
  if (IsNull(index)) return {};
  return StrToBytes(GetString(index));
}

// A DATE comes out at midnight and a TIME as a fraction of day 0. Null gives 0, which is also a
// valid moment, so only IsNull tells them apart.
TDateTime TZResultSQLDA::GetTimestamp(int index) {
  if (IsNull(index)) return 0;
  std::tm tm = {};
  switch (GetIbSqlType(index)) {
    case SQL_TIMESTAMP: {
      const auto* stamp = reinterpret_cast<const ISC_TIMESTAMP*>(Data(index, sizeof(ISC_TIMESTAMP)));
      PlainDriver()->isc_decode_date(reinterpret_cast<const ISC_QUAD*>(stamp), &tm);
      // Combined subtracts the time on days before day 0: day -1 at 06:00 is -1.25, not -0.75.
      return Combined(EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), TimeOfDay(stamp->timestamp_time));
    }
    case SQL_TYPE_DATE:
      PlainDriver()->isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(Data(index, sizeof(ISC_DATE))), &tm);
      return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    case SQL_TYPE_TIME:
      return TimeOfDay(*reinterpret_cast<const ISC_TIME*>(Data(index, sizeof(ISC_TIME))));
    default: return OtherMoment(index, "a moment", true);
  }
}

// These types are decoded from the client's own structures in GetTimestamp; for other types the
// date and time getters turn to OtherMoment.
bool TZResultSQLDA::IsMomentType(int index) {
  const int type = GetIbSqlType(index);
  return type == SQL_TIMESTAMP || type == SQL_TYPE_DATE || type == SQL_TYPE_TIME;
}

// A moment of a column of another type, as the cached rows read it: a
// number is a day number with its time of day; a text, and so a decimal of
// 18 digits (123456789.125 is no day), a moment or a time, and any other
// text is refused by name as what the getter wanted.
TDateTime TZResultSQLDA::OtherMoment(int index, const char* what, bool spanAsMoment) {
  if (IsNull(index)) return 0;
  // 2.5 is day 2 at 12:00.
  if (!HeldAsText(index)) return static_cast<TDateTime>(Real(index));
  const AnsiString text = GetString(index);
  TDateTime value = 0;
  // The full moment is tried first; only a text that is none is read as a time.
  if (TryColumnTimestamp(text.data(), text.size(), value)) return value;
  if (!TryReadSqlTime(text, value)) RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldAliasName(index), what);
  // GetTimestamp and GetDate want a span turned into a moment; GetTime passes false and gets the
  // span as it was read.
  return spanAsMoment ? SqlSpanMoment(value) : value;
}

TDateTime TZResultSQLDA::GetDate(int index) {
  // Cutting toward zero fits the way moments before day 0 are stored: -1.25 gives day -1, where
  // rounding down would give -2. A TIME column gives 0.
  return std::trunc(IsMomentType(index) ? GetTimestamp(index) : OtherMoment(index, "a date", true));
}

// The time of day of a moment; a time, or a span below 35 days, whole.
TDateTime TZResultSQLDA::GetTime(int index) {
  if (IsMomentType(index)) return SqlTimeOfDay(GetTimestamp(index));
  const TDateTime value = OtherMoment(index, "a time", false);
  // The number from OtherMoment no longer tells whether the text had a date, so the text itself is
  // looked at again. IsNull is asked before it, as a null has no text to judge.
  const bool moment = HeldAsText(index) && !IsNull(index) && LooksLikeSqlDate(GetString(index).c_str());
  return moment ? SqlTimeOfDay(value) : SqlTimeValue(value);
}

// Null becomes an empty variant. Moments, blobs and booleans are settled in the first switch; what
// remains is read by Number, which raises for a type it does not know.
Variant TZResultSQLDA::GetValue(int index) {
  if (IsNull(index)) return Variant();
  const TZIbXSQLVar& var = Var(index);
  const int type = var.sqltype & ~1;
  const bool scaled = var.sqlscale < 0;
  switch (type) {
    case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIME: {
      if (scaled) ConversionError(index);
      const TDateTime value = type == SQL_TIMESTAMP ? GetTimestamp(index)
                              : type == SQL_TYPE_DATE ? GetDate(index)
                                                       : GetTime(index);
      return Variant::OfFloat(varDate, value);
    }
    case SQL_BLOB: {
      if (scaled) ConversionError(index);
      // The variant gets its own copy, so changing it leaves the cached bytes alone.
      return ByteArray(BlobBytes(index));
    }
    case kSqlBoolean7:
      if (scaled) ConversionError(index);
      throw EZIBConvertError(SZUnsupportedDataType);
    case SQL_BOOLEAN:
      // A scale needs no test here: GetBoolean reaches Number, which refuses it.
      return Variant(GetBoolean(index));
    default:
      break;
  }
  const TNumber number = Number(index);
  switch (number.kind) {
    case TNumber::Integer:
      // A decimal leaves as a double, 12345 at -2 as 123.45; a caller that needs each digit of a
      // long one takes GetString.
      if (scaled) return Variant(static_cast<double>(GetBigDecimal(index)));
      if (type == SQL_SHORT) return Variant::OfInteger(varSmallint, number.integer);
      if (type == SQL_LONG) return Variant(static_cast<int>(number.integer));
      return Variant(number.integer);
    case TNumber::Float: return Variant(static_cast<double>(number.real));
    case TNumber::Text: return Variant(number.text);
  }
  return Variant();
}

// Hands out the eight bytes as they lie in the buffer, with no scale or conversion applied. Null
// raises here instead of giving a default, as there is no id to stand for it.
ISC_QUAD TZResultSQLDA::GetQuad(int index) {
  if (IsNull(index)) throw EZIBConvertError(kInvalidStateDot);
  const int type = GetIbSqlType(index);
  for (int quadType : kQuadTypes)
    if (type == quadType) return Get<ISC_QUAD>(Data(index, sizeof(ISC_QUAD)));
  throw EZIBConvertError(AnsiString(SZUnsupportedDataType) + " " + IntToStr(type));
}

void TZResultSQLDA::ReadBlobFromString(int index, AnsiString& value) {
  // Reads from the server on each call, past the cache; BlobBytes is the cached way. A null column
  // raises in GetQuad.
  value = ReadBlobBuffer(PlainDriver().get(), dbHandle_, trHandle_, GetQuad(index));
  // Converted only once the content is complete, so a character of several bytes cannot be cut
  // between two pieces.
  if (GetTextForm(index).kind != TZIbTextForm::Bytes) value = ProgramTextOf(index, value);
}

void TZResultSQLDA::ReadBlobFromStream(int index, TStream* stream) {
  AnsiString bytes;
  ReadBlobFromString(index, bytes);
  // Written from the stream's start wherever its position was, and rewound afterwards so that the
  // caller can read at once.
  stream->Seek(0, soBeginning);
  stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream->Seek(0, soBeginning);
}

void TZResultSQLDA::ReadBlobFromVariant(int index, Variant& value) {
  AnsiString bytes;
  ReadBlobFromString(index, bytes);
  value = ByteArray(bytes);
}

// The reference points into the cache and holds only until that is cleared or resized, so callers
// copy the bytes before the next describe or fetch.
const AnsiString& TZResultSQLDA::BlobBytes(int index) {
  // Has to come before the casts below, which would turn a negative index into a huge size.
  CheckRange(index);
  if (blobCache_.size() <= static_cast<std::size_t>(index)) blobCache_.resize(static_cast<std::size_t>(index) + 1);
  std::optional<AnsiString>& entry = blobCache_[static_cast<std::size_t>(index)];
  // An entry without a value is a blob not yet read; an empty blob has an empty text and is not
  // read twice.
  if (!entry) {
    // Read into a local first: if the read raises, the entry stays unread and the next call tries
    // again.
    AnsiString bytes;
    ReadBlobFromString(index, bytes);
    entry = std::move(bytes);
  }
  return *entry;
}
