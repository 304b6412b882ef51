// Parameter setters: re-description, numeric scaling, texts, dates and blobs.

#include "sql/drivers/interbase/interbase_params_sqlda.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <ibase.h>
#include <limits>
#include <string>
#include <string_view>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/interbase/interbase_execution.h"

namespace {

// The longest texts the 16-bit sqllen describes.
constexpr int kMaxTextLength = std::numeric_limits<short>::max();
constexpr int kMaxVaryingLength = kMaxTextLength - 2;

template <class T>
void Put(char* data, T value) {
  std::memcpy(data, &value, sizeof value);
}

// The server converts a value into its column's type without a word, rounding
// what the type cannot hold: such a value is refused before it goes.
constexpr char kRoundedValue[] = "The value %s of parameter %d would be rounded by its column (%s)";
constexpr int kMicrosPerTick = 100;
constexpr char kBeyondColumn[] = "The value %s of parameter %d is beyond the range of its column (%s)";
constexpr char kTimeOfDayDropped[] = "The value %s of parameter %d would be cut to its day by its column (DATE)";
constexpr char kDayDropped[] = "The value %s of parameter %d has a day, which its column (TIME) drops";
constexpr char kDayAdded[] =
    "The value %s of parameter %d is a time of day, to which its column (TIMESTAMP) would add the server's date";
constexpr char kTextTooLong[] = "The value %s of parameter %d is longer than the %d bytes a text parameter holds";
constexpr char kNoTextOfType[] = "The value %s of parameter %d cannot be given as a text to its column's type %s";
constexpr char kOutsideCalendar[] = "The value %s of parameter %d is no day of the calendar";
constexpr char kBeyondServerYears[] = "The moment %s (a day number) of parameter %d lies beyond the year 9999";
constexpr int kLastYear = 9999;
// A text in a refusal is cut after this many characters, its length told.
constexpr std::size_t kShownTextLength = 40;

// The fewest decimal digits that read back as the number in its own type.
template <class T>
std::string ShortestText(T value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A long double that is a double takes the double's digits, which is what
// its caller meant.
std::string DecimalText(long double value) {
  const double asDouble = static_cast<double>(value);
  return static_cast<long double>(asDouble) == value ? ShortestText(asDouble) : ShortestText(value);
}

// The digits a decimal text ("-12.50", "1.5e-3") has below the unit once
// its trailing zeros are gone; 0 for a text that is no such number.
int FractionDigits(std::string_view text) {
  const std::size_t exponentAt = text.find_first_of("eE");
  int exponent = 0;
  if (exponentAt != std::string_view::npos) {
    const std::string_view digits = text.substr(exponentAt + 1 + (text.substr(exponentAt + 1, 1) == "+"));
    if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ptr != digits.data() + digits.size())
      return 0;
    text = text.substr(0, exponentAt);
  }
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return std::max(-exponent, 0);
  std::string_view fraction = text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  for (char c : fraction)
    if (c < '0' || c > '9') return 0;
  return std::max(static_cast<int>(fraction.size()) - exponent, 0);
}

// A text as a refusal shows it: quoted, a long one cut with its length.
AnsiString ShownText(const AnsiString& value) {
  if (value.size() <= kShownTextLength) return "'" + value + "'";
  return "'" + value.substr(0, kShownTextLength) + "...' (" + IntToStr(static_cast<std::int64_t>(value.size())) +
         " bytes)";
}

}  // namespace

AnsiString TZParamsSQLDA::ClientText(int index, const AnsiString& text) {
  const TZIbTextForm form = GetTextForm(index);
  const AnsiString what = form.kind == TZIbTextForm::Foreign
                              ? Format("The value %s of parameter %d", {ShownText(text), index + 1})
                              : AnsiString();
  return ClientTextIn(form, text, what);
}

[[noreturn]] void TZParamsSQLDA::RefuseLongText(int index, const AnsiString& value, std::size_t maxLength) {
  throw EZIBConvertError(Format(kTextTooLong, {ShownText(value), index + 1, static_cast<int>(maxLength)}));
}

AnsiString TZParamsSQLDA::DescribedTypeName(int index) {
  const TZIbXSQLVar& var = Var(index);
  switch (var.sqltype & ~1) {
    case SQL_FLOAT: return "FLOAT";
    case SQL_DOUBLE: return "DOUBLE PRECISION";
    case SQL_TYPE_TIME: return "TIME";
    case SQL_TIMESTAMP: return "TIMESTAMP";
    default: return Format("scale %d", {int(-var.sqlscale)});
  }
}

void TZParamsSQLDA::RefuseRounding(int index, const AnsiString& value) {
  throw EZIBConvertError(Format(kRoundedValue, {value, index + 1, DescribedTypeName(index)}));
}

void TZParamsSQLDA::RefuseTimeOfDayInDate(int index, TDateTime value) {
  if ((Var(index).sqltype & ~1) == SQL_TYPE_DATE && !NullState(index) && value != std::trunc(value))
    throw EZIBConvertError(Format(kTimeOfDayDropped, {SqlTimestampText(value), index + 1}));
}

void TZParamsSQLDA::RefuseDayInTime(int index, TDateTime value) {
  if ((Var(index).sqltype & ~1) == SQL_TYPE_TIME && !NullState(index) && std::trunc(value) != 0)
    throw EZIBConvertError(Format(kDayDropped, {SqlTimestampText(value), index + 1}));
}

void TZParamsSQLDA::CheckNumberFits(int index, long double value, bool single) {
  if (NullState(index) || !std::isfinite(value)) return;
  const TZIbXSQLVar& var = Var(index);
  switch (var.sqltype & ~1) {
    case SQL_FLOAT: {
      // A float keeps the value when it is the value or stands for the same
      // decimal: 0.1 does, 2^24 + 1 does not.
      const float narrow = static_cast<float>(value);
      if (static_cast<long double>(narrow) != value && static_cast<long double>(FloatAsDecimal(narrow)) != value)
        RefuseRounding(index, DecimalText(value));
      break;
    }
    case SQL_DOUBLE: {
      // The same for a double: 2^53 + 1 is no double, a long double 0.1 is.
      const double wide = static_cast<double>(value);
      if (static_cast<long double>(wide) != value && ShortestText(wide) != ShortestText(value))
        RefuseRounding(index, DecimalText(value));
      break;
    }
    case SQL_SHORT: case SQL_LONG: case SQL_INT64: {
      // Judged by the decimal the caller meant (a float's own digits), not
      // by the binary fraction's expansion: 19.99 fits a scale of 2.
      const std::string text = single ? ShortestText(static_cast<float>(value)) : DecimalText(value);
      if (FractionDigits(text) > -var.sqlscale) RefuseRounding(index, text);
      // The server turns a float beyond 64 bits into the least integer
      // without a word (2^63 stored as -2^63).
      const long double scaled = var.sqlscale < 0 ? value * static_cast<long double>(ScaleFactor(var.sqlscale)) : value;
      if (!(scaled >= -0x1p63L && scaled < 0x1p63L))
        throw EZIBConvertError(Format(kBeyondColumn, {text, index + 1, DescribedTypeName(index)}));
      break;
    }
    default:
      break;
  }
}

TZParamsSQLDA::TZParamsSQLDA(Ref<IZInterbasePlainDriver> plainDriver, isc_db_handle* dbHandle,
                             isc_tr_handle* trHandle)
    : TZSQLDA(std::move(plainDriver)), dbHandle_(dbHandle), trHandle_(trHandle) {}

void TZParamsSQLDA::Stored(int index) {
  if (short* indicator = Var(index).sqlind) *indicator = 0;
}

void TZParamsSQLDA::StoreNumber(int index, long double value, TNumberKind kind, const char* errorText) {
  if (NullState(index)) return;
  const TZIbXSQLVar& var = Var(index);
  const int type = var.sqltype & ~1;
  const bool scaled = var.sqlscale < 0;
  const bool isFloat = kind != TNumberKind::Integer;
  // The integer the exact numerics store: value times 10^-scale.
  auto integer = [&]() -> std::int64_t {
    if (!scaled) return isFloat ? TruncToInt64(value) : static_cast<std::int64_t>(value);
    const std::int64_t factor = ScaleFactor(var.sqlscale);
    // A binary fraction such as 19.99 lies a hair below its decimal: the
    // nearest unit of the scale is the value meant, never the one cut below.
    if (isFloat) return TruncToInt64(std::round(value * factor));
    std::int64_t result;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(value), factor, &result)) throw EIntOverflow(SIntOverflow);
    return result;
  };
  switch (type) {
    case SQL_SHORT:
      Put(Data(index, 2), static_cast<std::int16_t>(integer()));
      break;
    case SQL_LONG:
      Put(Data(index, 4), static_cast<std::int32_t>(integer()));
      break;
    case SQL_INT64:
      Put(Data(index, 8), integer());
      break;
    case SQL_QUAD:
      if (!scaled) throw EZIBConvertError(errorText);
      Put(Data(index, 8), integer());
      break;
    case SQL_DOUBLE:
      Put(Data(index, 8), static_cast<double>(value));
      break;
    case SQL_FLOAT: case SQL_D_FLOAT:
      if (scaled && kind != TNumberKind::FloatSetter) throw EZIBConvertError(errorText);
      Put(Data(index, 4), static_cast<float>(value));
      break;
    case kSqlBoolean7:
      if (scaled) throw EZIBConvertError(errorText);
      Put(Data(index, 2), static_cast<std::int16_t>(integer()));
      break;
    case SQL_BOOLEAN:
      Put(Data(index, 1), static_cast<std::uint8_t>(value != 0));
      break;
    case SQL_VARYING: case SQL_TEXT:
      if (scaled) throw EZIBConvertError(errorText);
      EncodeString(type, index, IntToStr(integer()));
      break;
    default:
      throw EZIBConvertError(errorText);
  }
  Stored(index);
}

void TZParamsSQLDA::UpdateNull(int index, bool value) {
  if (short* indicator = Var(index).sqlind) *indicator = value ? -1 : 0;
}

void TZParamsSQLDA::UpdateBoolean(int index, bool value) {
  StoreNumber(index, value ? 1 : 0, TNumberKind::Integer, SZUnsupportedParameterType);
}

void TZParamsSQLDA::UpdateByte(int index, std::int8_t value) {
  SetFieldType(index, sizeof(std::int16_t), 0, SQL_SHORT + 1);
  StoreNumber(index, value, TNumberKind::Integer, SZUnsupportedParameterType);
}

void TZParamsSQLDA::UpdateShort(int index, std::int16_t value) {
  SetFieldType(index, sizeof(std::int16_t), 0, SQL_SHORT + 1);
  StoreNumber(index, value, TNumberKind::Integer, SZUnsupportedDataType);
}

void TZParamsSQLDA::UpdateInt(int index, std::int32_t value) {
  CheckNumberFits(index, value);
  SetFieldType(index, sizeof(std::int32_t), 0, SQL_LONG + 1);
  StoreNumber(index, value, TNumberKind::Integer, SZUnsupportedDataType);
}

void TZParamsSQLDA::UpdateLong(int index, std::int64_t value) {
  CheckNumberFits(index, static_cast<long double>(value));
  SetFieldType(index, sizeof(std::int64_t), 0, SQL_INT64 + 1);
  StoreNumber(index, static_cast<long double>(value), TNumberKind::Integer, SZUnsupportedDataType);
}

void TZParamsSQLDA::UpdateFloat(int index, float value) {
  CheckNumberFits(index, static_cast<long double>(value), true);
  // A positive scale keeps the described one.
  SetFieldType(index, sizeof(float), 1, SQL_FLOAT + 1);
  StoreNumber(index, value, TNumberKind::FloatSetter, SZUnsupportedDataType);
}

void TZParamsSQLDA::UpdateDouble(int index, double value) {
  CheckNumberFits(index, static_cast<long double>(value));
  SetFieldType(index, sizeof(double), 0, SQL_DOUBLE + 1);
  StoreNumber(index, value, TNumberKind::Float, SZUnsupportedDataType);
}

// An exact numeric column keeps its own scale, and a whole one takes the
// value as a 64-bit integer (a double has 53 bits), rounded to the nearest
// unit as a scaled one is; anything else takes it as a double, so no
// decimals are cut on the way.
void TZParamsSQLDA::UpdateBigDecimal(int index, long double value) {
  CheckNumberFits(index, value);
  const int type = Var(index).sqltype & ~1;
  const bool scaled = Var(index).sqlscale < 0;
  if (scaled || type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) {
    SetFieldType(index, sizeof(std::int64_t), 1, SQL_INT64 + 1);
    if (!scaled) value = std::round(value);
  } else {
    SetFieldType(index, sizeof(double), 0, SQL_DOUBLE + 1);
  }
  StoreNumber(index, value, TNumberKind::Float, SZUnsupportedDataType);
}

void TZParamsSQLDA::UpdatePChar(int index, const char* value) { UpdateString(index, value ? value : ""); }

void TZParamsSQLDA::UpdateString(int index, const AnsiString& value) {
  if (NullState(index)) return;
  const TZIbXSQLVar& var = Var(index);
  const int type = var.sqltype & ~1;
  // A DATE, or an INTEGER with decimals, takes the text as it is: the server
  // reads dates and decimals itself, where a plain integer would be wrong.
  const bool exact = type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
  const bool serverReads = type == SQL_TYPE_DATE || (exact && (var.sqlscale < 0 || type == SQL_INT64));
  if (serverReads) {
    if (value.size() > kMaxTextLength) RefuseLongText(index, value, kMaxTextLength);
    // A number rounds to the scale; a decimal text is what the caller typed.
    if (exact && FractionDigits(Trim(value)) > -var.sqlscale) RefuseRounding(index, value);
    SetFieldType(index, 1, 0, SQL_TEXT + 1);
    // A text's sub type is its character set: none, not the numeric marker.
    Var(index).sqlsubtype = 0;
    EncodeString(SQL_TEXT, index, value);
    return Stored(index);
  }
  switch (type) {
    case SQL_LONG:
      Put(Data(index, 4), static_cast<std::int32_t>(StrToInt(value)));
      break;
    case SQL_VARYING: case SQL_TEXT:
      EncodeString(type, index, value);
      break;
    case SQL_BLOB: {
      TStringStream stream(value);
      WriteBlob(index, &stream);
      break;
    }
    default:
      throw EZIBConvertError(Format(kNoTextOfType, {ShownText(value), index + 1,
                                                     GetNameSqlType(static_cast<std::uint16_t>(type))}));
  }
  Stored(index);
}

void TZParamsSQLDA::UpdateBytes(int index, const TByteDynArray& value) {
  if (NullState(index)) return;
  const int type = Var(index).sqltype & ~1;
  switch (type) {
    case SQL_VARYING: case SQL_TEXT:
      EncodeString(type, index, BytesToStr(value));
      break;
    case SQL_BLOB: {
      TStringStream stream(BytesToStr(value));
      WriteBlob(index, &stream);
      break;
    }
    default:
      throw EZIBConvertError(SZUnsupportedParameterType);
  }
  Stored(index);
}

// A date drops a time of day without a word, into any column.
void TZParamsSQLDA::UpdateDate(int index, TDateTime value) {
  if (value != std::trunc(value))
    throw EZIBConvertError(Format(SZDateParameterHasTime, {SqlTimestampText(value), index + 1}));
  RefuseDayInTime(index, value);
  SetFieldType(index, sizeof(ISC_DATE), 0, SQL_TYPE_DATE + 1);
  UpdateDateTime(index, value);
}

void TZParamsSQLDA::UpdateTime(int index, TDateTime value) {
  RefuseTimeOfDayInDate(index, value);
  // The server gives a time its own date on the way into a moment.
  if ((Var(index).sqltype & ~1) == SQL_TIMESTAMP && !NullState(index))
    throw EZIBConvertError(Format(kDayAdded, {SqlTimeText(value), index + 1}));
  SetFieldType(index, sizeof(ISC_TIME), 0, SQL_TYPE_TIME + 1);
  UpdateDateTime(index, value);
}

void TZParamsSQLDA::UpdateTimestamp(int index, TDateTime value) {
  RefuseTimeOfDayInDate(index, value);
  RefuseDayInTime(index, value);
  SetFieldType(index, sizeof(ISC_TIMESTAMP), 0, SQL_TIMESTAMP + 1);
  UpdateDateTime(index, value);
}

void TZParamsSQLDA::UpdateDateTime(int index, TDateTime value) {
  int year, month, day;
  // The day is the whole part: a time of day within half a millisecond of
  // midnight keeps its day, as TimeTicks keeps its last tick.
  DecodeDate(std::trunc(value), year, month, day);
  // A day number outside the calendar decodes to zeros: no date to store.
  if (year == 0) throw EZIBConvertError(Format(kOutsideCalendar, {FloatToStrGeneral(value, 17), index + 1}));
  // The server's dates end with the year 9999; it would refuse a later one
  // only in its own words.
  if (year > kLastYear) throw EZIBConvertError(Format(kBeyondServerYears, {FloatToStrGeneral(value, 17), index + 1}));
  // The server's times count 1/10,000 s; the part below the second is added
  // to what the client's encoders (whole seconds) give.
  const long long ticks = TimeTicks(value);
  std::tm tm = {};
  tm.tm_sec = static_cast<int>(ticks / kTicksPerSecond % 60);
  tm.tm_min = static_cast<int>(ticks / kTicksPerSecond / 60 % 60);
  tm.tm_hour = static_cast<int>(ticks / kTicksPerSecond / 3600);
  tm.tm_mday = day;
  tm.tm_mon = month - 1;
  tm.tm_year = year - 1900;
  if (NullState(index)) return;
  const int type = Var(index).sqltype & ~1;
  // The server's times count whole ticks: a finer fraction would be rounded.
  if ((type == SQL_TIMESTAMP || type == SQL_TYPE_TIME) &&
      (!IsWholeMicrosecond(value) || SqlMomentParts(value).microsecond % kMicrosPerTick != 0))
    RefuseRounding(index, type == SQL_TIMESTAMP ? SqlTimestampText(value) : SqlTimeText(value));
  switch (type) {
    case SQL_TIMESTAMP: {
      auto* stamp = reinterpret_cast<ISC_TIMESTAMP*>(Data(index, sizeof(ISC_TIMESTAMP)));
      PlainDriver()->isc_encode_date(&tm, reinterpret_cast<ISC_QUAD*>(stamp));
      stamp->timestamp_time += static_cast<ISC_TIME>(ticks % kTicksPerSecond);
      break;
    }
    case SQL_TYPE_TIME: {
      auto* time = reinterpret_cast<ISC_TIME*>(Data(index, sizeof(ISC_TIME)));
      PlainDriver()->isc_encode_sql_time(&tm, time);
      *time += static_cast<ISC_TIME>(ticks % kTicksPerSecond);
      break;
    }
    case SQL_TYPE_DATE:
      PlainDriver()->isc_encode_sql_date(&tm, reinterpret_cast<ISC_DATE*>(Data(index, sizeof(ISC_DATE))));
      break;
    default:
      throw EZIBConvertError(SZInvalidState);
  }
  Stored(index);
}

void TZParamsSQLDA::UpdateQuad(int index, const ISC_QUAD& value) {
  SetFieldType(index, sizeof(ISC_QUAD), 0, SQL_QUAD + 1);
  if (NullState(index)) throw EZIBConvertError(SZUnsupportedDataType);
  // After the re-description always a quad.
  std::memcpy(Data(index, sizeof value), &value, sizeof value);
  Stored(index);
}

void TZParamsSQLDA::EncodeString(int code, int index, const AnsiString& given) {
  if (code != SQL_TEXT && code != SQL_VARYING) return;
  const AnsiString value = ClientText(index, given);
  const std::size_t maxLength = code == SQL_TEXT ? kMaxTextLength : kMaxVaryingLength;
  if (value.size() > maxLength) RefuseLongText(index, given, maxLength);
  const int length = static_cast<int>(value.size());
  const int prefix = code == SQL_VARYING ? 2 : 0;
  // A varying text is described as its length and the length word, and the
  // client may read that many bytes after the word; one byte more keeps an
  // empty text from an empty buffer.
  SetFieldType(index, length + 2 * prefix + 1, 1, static_cast<short>(Var(index).sqltype));
  char* data = Var(index).sqldata;
  if (prefix) Put(data, static_cast<std::int16_t>(length));
  std::memcpy(data + prefix, value.data(), value.size());
  Var(index).sqllen = static_cast<short>(length + prefix);
}

void TZParamsSQLDA::WriteBlob(int index, TStream* stream) {
  if (NullState(index)) return;
  stream->Seek(0, soBeginning);
  const std::int64_t size = stream->Size();
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) throw ERangeError(SRangeError);
  AnsiString data(static_cast<std::size_t>(size), '\0');
  stream->ReadBuffer(data.data(), size);
  if (GetTextForm(index).kind != TZIbTextForm::Bytes) data = ClientText(index, data);
  const ISC_QUAD id = WriteBlobBuffer(PlainDriver().get(), dbHandle_, trHandle_, data);
  stream->Seek(0, soBeginning);
  UpdateQuad(index, id);
}
