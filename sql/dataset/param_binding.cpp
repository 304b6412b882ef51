// BindParamValue: the one table from parameter data types to statement setters.
#include "sql/dataset/param_binding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <regex>

#include "platform/db/db_consts.h"
#include "platform/db/db_error.h"
#include "platform/db/params.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/sysutils.h"
#include "sql/dataset/dataset_utils.h"

namespace {

// A decimal kept as text goes as that text, so the server converts every
// digit itself (no float between holds more than about 18); the locale's
// decimal separator becomes a point. Text that is no number is refused. A
// 64-bit whole number goes as itself: a double keeps only 53 bits of it.
void BindDecimal(IZPreparedStatement* statement, int index, const TParam& param) {
  const TVarType type = VarType(param.ValueAsVariant());
  if (type == varInt64) {
    statement->SetLong(index, param.ValueAsLargeInt());
    return;
  }
  if (type != varString && type != varOleStr) {
    statement->SetBigDecimal(index, param.ValueAsFloat());
    return;
  }
  AnsiString text = param.ValueAsString();
  std::replace(text.begin(), text.end(), FormatSettings().DecimalSeparator, '.');
  static const std::regex kDecimal(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
  if (!std::regex_match(text, kDecimal)) param.ValueAsFloat();  // raises the conversion error
  statement->SetString(index, text);
}

// A text parameter given wide text with letters the ANSI code page lacks:
// that wide text, which the driver sends whole or refuses by name, where the
// ANSI form would store "?" in their place.
std::optional<WideString> WideOnlyText(const TParam& param) {
  const Variant& value = param.ValueAsVariant();
  if (VarType(value) != varOleStr) return std::nullopt;
  WideString wide = value.AsWideString();
  if (AnsiToWide(WideToAnsi(wide)) == wide) return std::nullopt;
  return wide;
}

// Bytes given as text are the text's bytes in the ANSI code page. A wide
// text with a letter that code page lacks has no such bytes: it is refused
// by the parameter's name, where the ANSI form would send "?" in its place.
AnsiString ByteText(const TParam& param) {
  const Variant& value = param.ValueAsVariant();
  if (VarType(value) == varOleStr)
    if (const std::optional<std::uint32_t> point = CharacterOutsideCodePage(value.AsWideString()))
      DatabaseErrorFmt(SParamTextNotBytes, {param.Name(), IntToHex(*point, 4)});
  return param.ValueAsString();
}

// A number the parameter's type cannot hold, a whole one beyond it or one
// with a fraction, is refused by the parameter's name and the value, never
// cut to its low bits or rounded.
std::int64_t WholeNumberWithin(const TParam& param, std::int64_t low, std::int64_t high, const char* what) {
  const Variant& given = param.ValueAsVariant();
  const TVarType type = VarType(given);
  // A whole number's text beyond 64 bits has no integer value to compare.
  if (type == varString || type == varOleStr) {
    const AnsiString text = Trim(param.ValueAsString());
    static const std::regex kWhole(R"([+-]?[0-9]+)");
    std::int64_t value = 0;
    if (std::regex_match(text, kWhole) && !TryStrToInt64(text, value))
      DatabaseErrorFmt(SParamValueNotHeld, {text, param.Name(), what});
  }
  if (type == varSingle || type == varDouble || type == varCurrency) {
    const double number = given.AsFloat();
    // high as a double may round up (2^63): a number that reaches it is beyond.
    if (std::trunc(number) != number || number < low || number >= static_cast<double>(high) + 1)
      DatabaseErrorFmt(SParamValueNotHeld, {FloatToSqlStr(number), param.Name(), what});
  }
  const std::int64_t value = param.ValueAsLargeInt();
  if (value < low || value > high) DatabaseErrorFmt(SParamValueNotHeld, {IntToStr(value), param.Name(), what});
  return value;
}

// A 64-bit whole number beyond a double's 53 bits, or a number's text with
// more digits than the double's shortest text (9007199254740993, a 38-digit
// decimal), is refused by name, never stored as a neighbouring double.
double ExactDouble(const TParam& param) {
  const Variant& given = param.ValueAsVariant();
  const double number = param.ValueAsFloat();
  const TVarType type = VarType(given);
  if (type == varInt64) {
    const std::int64_t whole = given.AsInteger();
    if (number >= 0x1p63 || static_cast<std::int64_t>(number) != whole)
      DatabaseErrorFmt(SParamValueNotHeld, {IntToStr(whole), param.Name(), "a double"});
  }
  if (type == varString || type == varOleStr) {
    const AnsiString given = Trim(param.ValueAsString());
    AnsiString text = given;
    std::replace(text.begin(), text.end(), FormatSettings().DecimalSeparator, '.');
    char shortest[32];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, number);
    int order = 1;
    if (!TryCompareDecimalTexts(text, std::string_view(shortest, written.ptr - shortest), order) || order != 0)
      DatabaseErrorFmt(SParamValueNotHeld, {given, param.Name(), "a double"});
  }
  return number;
}

// A moment past 9999-12-31, the last day a date holds, is refused by name:
// written, it would be a row no field could read back.
TDateTime MomentWithinDates(const TParam& param) {
  const TDateTime value = param.ValueAsDateTime();
  if (value >= kDayAfterYear9999)
    DatabaseErrorFmt(SParamValueNotHeld, {ColumnMomentText(value, stTimestamp), param.Name(), "a moment"});
  return value;
}

// A flag is given as one: any other value (a text, a number) is refused by
// the parameter's name and the value.
bool Flag(const TParam& param) {
  if (VarType(param.ValueAsVariant()) != varBoolean)
    DatabaseErrorFmt(SParamValueNotHeld, {param.ValueAsString(), param.Name(), "a boolean"});
  return param.ValueAsBoolean();
}

// A currency holds whole ten-thousandths, -922337203685477.5808 to
// 922337203685477.5807.
constexpr std::int64_t kCurrencyUnitsPerWhole = 10000;
constexpr std::int64_t kMaxWholeCurrency = INT64_MAX / kCurrencyUnitsPerWhole;

// A plain decimal text ("-12.5", "900719925474.0993") given for a currency:
// its digits with a point, none beyond the fourth decimal that are not 0;
// one a currency cannot hold is refused. None for any other text.
std::optional<AnsiString> CurrencyText(const TParam& param) {
  const AnsiString given = param.ValueAsString();
  AnsiString text = given;
  std::replace(text.begin(), text.end(), FormatSettings().DecimalSeparator, '.');
  static const std::regex kPlain(R"(([+-]?)0*([0-9]*)(?:\.([0-9]*?)0*)?)");
  std::smatch parts;
  if (!std::regex_match(text, parts, kPlain) || text.find_first_of("0123456789") == AnsiString::npos)
    return std::nullopt;
  const std::string sign = parts[1] == "-" ? "-" : "", whole = parts[2], fraction = parts[3];
  const std::uint64_t limit = sign.empty() ? INT64_MAX : 0x8000000000000000u;
  if (fraction.size() > 4 || whole.size() > 15 ||
      std::stoull("0" + whole) * kCurrencyUnitsPerWhole + std::stoull((fraction + "000").substr(0, 4)) > limit)
    DatabaseErrorFmt(SParamValueNotHeld, {given, param.Name(), "a currency amount"});
  return sign + (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
}

// A currency amount goes exactly: a plain text or a 64-bit whole number as
// itself, since a double between keeps only about 16 digits (past 2^53
// ten-thousandths it names a neighbour); any other number as the double it
// is, once a currency holds that double. What no currency holds is refused
// by the parameter's name.
void BindCurrency(IZPreparedStatement* statement, int index, const TParam& param) {
  const TVarType type = VarType(param.ValueAsVariant());
  if (type == varInt64) {
    const std::int64_t whole = WholeNumberWithin(param, -kMaxWholeCurrency, kMaxWholeCurrency, "a currency amount");
    statement->SetBigDecimal(index, whole);
    return;
  }
  if (type == varString || type == varOleStr)
    if (const std::optional<AnsiString> text = CurrencyText(param)) {
      statement->SetString(index, *text);
      return;
    }
  TParam amount(param.Name(), ftCurrency, ptInput);
  amount.SetValueAsCurrency(param.ValueAsFloat());
  statement->SetBigDecimal(index, amount.ValueAsCurrency());
}

}  // namespace

void BindParamValue(IZPreparedStatement* statement, int index, const TParam& param) {
  if (param.IsNull()) {
    statement->SetNull(index, FieldTypeToSQLType(param.DataType()));
    return;
  }
  switch (param.DataType()) {
    case ftString: case ftFixedChar: case ftGuid:
      if (const std::optional<WideString> wide = WideOnlyText(param))
        statement->SetUnicodeString(index, *wide);
      else
        statement->SetString(index, param.ValueAsString());
      break;
    // A wide text keeps the letters the ANSI code page lacks: the driver
    // sends it whole or refuses it.
    case ftWideString: statement->SetUnicodeString(index, param.ValueAsVariant().AsWideString()); break;
    case ftBCD: case ftFMTBcd: BindDecimal(statement, index, param); break;
    // Bytes are no text: the driver sends them so that no character set applies.
    case ftBytes: case ftVarBytes:
      statement->SetBytes(index, StrToBytes(ByteText(param)));
      break;
    case ftSmallint:
      statement->SetShort(index, static_cast<std::int16_t>(WholeNumberWithin(param, INT16_MIN, INT16_MAX, "a 16-bit integer")));
      break;
    case ftWord:
      statement->SetInt(index, static_cast<int>(WholeNumberWithin(param, 0, UINT16_MAX, "a 16-bit unsigned integer")));
      break;
    case ftInteger: case ftAutoInc:
      statement->SetInt(index, static_cast<int>(WholeNumberWithin(param, INT32_MIN, INT32_MAX, "a 32-bit integer")));
      break;
    case ftLargeint:
      statement->SetLong(index, WholeNumberWithin(param, INT64_MIN, INT64_MAX, "a 64-bit integer"));
      break;
    case ftBoolean: statement->SetBoolean(index, Flag(param)); break;
    case ftFloat: statement->SetDouble(index, ExactDouble(param)); break;
    case ftCurrency: BindCurrency(statement, index, param); break;
    case ftDate: statement->SetDate(index, MomentWithinDates(param)); break;
    case ftTime: statement->SetTime(index, param.ValueAsDateTime()); break;
    case ftDateTime: case ftTimeStamp: statement->SetTimestamp(index, MomentWithinDates(param)); break;
    case ftMemo: case ftFmtMemo: {
      if (const std::optional<WideString> wide = WideOnlyText(param)) {
        statement->SetUnicodeString(index, *wide);
        break;
      }
      TStringStream stream(param.ValueAsMemo());
      statement->SetAsciiStream(index, &stream);
      break;
    }
    case ftBlob: case ftGraphic: {
      TStringStream stream(ByteText(param));
      statement->SetBinaryStream(index, &stream);
      break;
    }
    // A kind no statement setter takes would otherwise go as NULL, and the
    // statement would report success for a value it never stored.
    default: DatabaseErrorFmt(SParamTypeNotSent, {param.Name(), FieldTypeName(param.DataType())});
  }
}
