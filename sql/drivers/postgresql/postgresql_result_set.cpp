// The native PostgreSQL result set: column descriptions from the result's
// field types, cursor moves over the rows in client memory, and the typed
// reading of each value's text. Typed getters read the text where libpq keeps
// it, so fetching makes no copy unless a string is asked for.

#include "sql/drivers/postgresql/postgresql_result_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/postgresql/postgresql_blob.h"
#include "sql/drivers/postgresql/postgresql_dates.h"
#include "sql/drivers/postgresql/postgresql_encodings.h"
#include "sql/drivers/postgresql/postgresql_types.h"

namespace {

constexpr Oid kBpcharOid = 1042;
constexpr Oid kFloat4Oid = 700;

bool IsBinaryFloat(Oid type) { return type == kFloat4Oid || type == 701; }

// The number of text as a double; false for a text that is no number.
bool TryReadDouble(const char* text, int length, long double& number, const AnsiString& column) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(text, text + length, value);
  if (ec == std::errc() && ptr == text + length) {
    number = value;
    return true;
  }
  // A numeric beyond a double's range is no zero and no infinity.
  if (ec == std::errc::result_out_of_range && ptr == text + length)
    RaiseColumnValueNotHeld(text, static_cast<std::size_t>(length), column, "a double");
  return TrySqlStrToFloat(AnsiString(text, static_cast<std::size_t>(length)), number);
}

// Every digit the long double holds; NaN and the infinities by name.
bool TryReadExtended(const char* text, int length, long double& number) {
  auto [end, error] = std::from_chars(text, text + length, number);
  return (error == std::errc() && end == text + length) ||
         TrySqlStrToFloat(AnsiString(text, static_cast<std::size_t>(length)), number);
}

// A money amount of the session's C monetary locale ("-$1,234.56") as
// plain decimal text.
AnsiString MoneyNumberText(const char* text, int length) {
  AnsiString number;
  for (const char* c = text; c < text + length; ++c)
    if (*c != '$' && *c != ',') number += *c;
  return number;
}

// NaN and the infinities as the server spells them.
AnsiString NonFiniteText(long double value) {
  return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
}

// NaN or an infinity in any spelling the server reads for a numeric; false
// for any other text.
bool TryNonFiniteText(const AnsiString& text, long double& value) {
  const AnsiString word = LowerCase(text);
  if (word == "nan") value = std::numeric_limits<long double>::quiet_NaN();
  else if (word == "infinity" || word == "inf" || word == "+infinity" || word == "+inf") value = HUGE_VALL;
  else if (word == "-infinity" || word == "-inf") value = -HUGE_VALL;
  else return false;
  return true;
}

// Whether a number read from a money amount's text gives its cents back:
// the largest amounts have more digits than a double keeps.
bool HoldsCents(long double number, bool extended, const char* text, int length) {
  char cents[64];
  if (extended) std::snprintf(cents, sizeof cents, "%.2Lf", number);
  else std::snprintf(cents, sizeof cents, "%.2f", static_cast<double>(number));
  return std::string_view(cents) == std::string_view(text, static_cast<std::size_t>(length));
}

}  // namespace

TZPostgreSQLResultSet::TZPostgreSQLResultSet(Ref<IZPostgreSQLPlainDriver> plainDriver,
                                             const Ref<IZStatement>& statement, const AnsiString& sql,
                                             TZPostgreSQLResultHandle result)
    : TZAbstractResultSet(statement, sql), plainDriver_(std::move(plainDriver)), queryHandle_(std::move(result)) {
  SetConcurrency(rcReadOnly);
  Open();
}

Ref<IZPostgreSQLConnection> TZPostgreSQLResultSet::PgConnection() {
  return Statement ? Query<IZPostgreSQLConnection>(Statement->GetConnection()) : nullptr;
}

void TZPostgreSQLResultSet::Open() {
  if (ResultSetConcurrency == rcUpdatable) throw EZSQLException(SZLiveResultSetsAreNotSupported);
  if (!queryHandle_) throw EZSQLException(SZCanNotRetrieveResultSetData);
  Ref<IZPostgreSQLConnection> connection = PgConnection();
  if (!connection) throw EZSQLException(SZCanNotRetrieveResultSetData);
  LastRowNo = plainDriver_->PQntuples(queryHandle_.get());
  ColumnsInfo.Clear();
  DescribeColumns(connection.get(), plainDriver_.get(), queryHandle_.get(), ColumnsInfo);
  typeOids_.resize(static_cast<std::size_t>(ColumnsInfo.Count()));
  for (int i = 0; i < ColumnsInfo.Count(); ++i)
    typeOids_[static_cast<std::size_t>(i)] = plainDriver_->PQftype(queryHandle_.get(), i);
  TZAbstractResultSet::Open();
}

void TZPostgreSQLResultSet::Close() {
  queryHandle_.Reset();
  TZAbstractResultSet::Close();
}

void TZPostgreSQLResultSet::FitStringPrecisions() {
  for (int i = 0; i < ColumnsInfo.Count(); ++i) {
    TZColumnInfo& column = ColumnsInfo[i];
    if (column.ColumnType != stString && column.ColumnType != stUnicodeString) continue;
    for (int row = 0; row < LastRowNo; ++row)
      column.Precision = std::max(column.Precision, plainDriver_->PQgetlength(queryHandle_.get(), row, i));
  }
}

void TZPostgreSQLResultSet::StoreRow(TZRowAccessor& dest, const TZColumnInfoList& columns, TZRowRefusals& refusals) {
  for (int i = 1; i <= columns.Count(); ++i) {
    try {
      CopyResultSetColumn(*this, i, dest, i, columns[i - 1].ColumnType);
    } catch (const EZSQLException& refusal) {
      dest.MarkRefused(i);
      refusals.Add(dest.RowBuffer()->Index, i, refusal.Message());
    }
  }
}

bool TZPostgreSQLResultSet::MoveAbsolute(int row) {
  CheckClosed();
  if (MaxRows > 0 && row > MaxRows) return false;
  if (row < 0) row = std::max(LastRowNo + row + 1, 0);
  // A forward-only reader may go on, never back.
  if (ResultSetType == rtForwardOnly && row < RowNo) RaiseForwardOnlyException();
  if (row > LastRowNo + 1) return false;
  RowNo = row;
  return row >= 1 && row <= LastRowNo;
}

// --- values

const char* TZPostgreSQLResultSet::ColumnText(int columnIndex, int& length) {
  if (RowNo < 1 || RowNo > LastRowNo) throw EZSQLException(SZRowDataIsNotAvailable);
  const int row = RowNo - 1, column = columnIndex - 1;
  LastWasNull = plainDriver_->PQgetisnull(queryHandle_.get(), row, column) != 0;
  if (LastWasNull) {
    length = 0;
    return nullptr;
  }
  const char* text = plainDriver_->PQgetvalue(queryHandle_.get(), row, column);
  length = plainDriver_->PQgetlength(queryHandle_.get(), row, column);
  // A character(n) value is padded with blanks only: a tab or a line break
  // before them is the value's own.
  if (typeOids_[static_cast<std::size_t>(column)] == kBpcharOid)
    while (length > 0 && text[length - 1] == ' ') --length;
  return text;
}

const char* TZPostgreSQLResultSet::CheckedText(int columnIndex, TZSQLType resultType, int& length) {
  CheckColumnConversion(columnIndex, resultType);
  return ColumnText(columnIndex, length);
}

bool TZPostgreSQLResultSet::IsNull(int columnIndex) {
  CheckClosed();
  if (columnIndex < 1 || columnIndex > ColumnsInfo.Count())
    throw EZSQLException(Format(SZColumnIsNotAccessable, {columnIndex}));
  int length = 0;
  return ColumnText(columnIndex, length) == nullptr;
}

const char* TZPostgreSQLResultSet::GetPChar(int columnIndex) {
  TemporaryString = GetString(columnIndex);
  return LastWasNull ? nullptr : TemporaryString.c_str();
}

AnsiString TZPostgreSQLResultSet::GetString(int columnIndex) {
  int length = 0;
  // A money amount as the number it is, as every other number reads.
  const char* text = NumberText(columnIndex, stString, length);
  if (!text) return AnsiString();
  const Oid type = typeOids_[static_cast<std::size_t>(columnIndex - 1)];
  // A flag's text is the cached rows' and an output's, not the server's t or f.
  if (type == kBoolOid && length == 1 && (*text == 't' || *text == 'f')) return BoolToStrEx(*text == 't');
  AnsiString value(text, static_cast<std::size_t>(length));
  // A bytea value's text is the server's escaped form of its bytes.
  return type == kByteaOid ? UnescapeByteaText(value) : value;
}

WideString TZPostgreSQLResultSet::GetUnicodeString(int columnIndex) {
  CheckColumnConversion(columnIndex, stUnicodeString);
  Ref<IZPostgreSQLConnection> connection = PgConnection();
  const AnsiString text = GetString(columnIndex);
  return connection && connection->GetCharactersetCode() == csUTF8 ? Utf8ToWide(text) : AnsiToWide(text);
}

bool TZPostgreSQLResultSet::GetBoolean(int columnIndex) {
  int length = 0;
  const char* text = CheckedText(columnIndex, stBoolean, length);
  if (!text) return false;
  bool value = false;
  if (!TryColumnFlag(text, static_cast<std::size_t>(length), value))
    RaiseColumnValueNotHeld(text, static_cast<std::size_t>(length), Metadata->GetColumnLabel(columnIndex), "a Boolean");
  return value;
}

long long TZPostgreSQLResultSet::WholeNumber(int columnIndex, const char* text, int length, int bits) {
  const Oid type = typeOids_[static_cast<std::size_t>(columnIndex - 1)];
  // A flag is 1 or 0, as the cached rows hold it.
  if (type == kBoolOid && length == 1 && (*text == 't' || *text == 'f')) return *text == 't';
  const AnsiString column = Metadata->GetColumnLabel(columnIndex);
  long long value = 0;
  if (!(IsBinaryFloat(type) || type == kMoneyOid) || TryColumnWholeNumber(text, static_cast<std::size_t>(length), value))
    return ColumnWholeNumber(text, static_cast<std::size_t>(length), column, bits);
  // A float's text may take an exponent ("1e+15") and a money amount its
  // symbol: the number read decides, as the cached rows read it.
  const long double number = Number(columnIndex, bits > 32 ? stLong : stInteger);
  const long double limit = std::ldexp(1.0L, bits - 1);
  if (std::trunc(number) != number || !(number >= -limit && number < limit))
    RaiseColumnValueNotHeld(text, static_cast<std::size_t>(length), column, IntegerTypeText(bits).c_str());
  return static_cast<long long>(number);
}

std::int8_t TZPostgreSQLResultSet::GetByte(int columnIndex) {
  int length = 0;
  const char* text = CheckedText(columnIndex, stByte, length);
  return text ? static_cast<std::int8_t>(WholeNumber(columnIndex, text, length, 8)) : 0;
}

std::int16_t TZPostgreSQLResultSet::GetShort(int columnIndex) {
  int length = 0;
  const char* text = CheckedText(columnIndex, stShort, length);
  return text ? static_cast<std::int16_t>(WholeNumber(columnIndex, text, length, 16)) : 0;
}

int TZPostgreSQLResultSet::GetInt(int columnIndex) {
  int length = 0;
  const char* text = CheckedText(columnIndex, stInteger, length);
  return text ? static_cast<int>(WholeNumber(columnIndex, text, length, 32)) : 0;
}

std::int64_t TZPostgreSQLResultSet::GetLong(int columnIndex) {
  int length = 0;
  const char* text = CheckedText(columnIndex, stLong, length);
  return text ? WholeNumber(columnIndex, text, length, 64) : 0;
}

const char* TZPostgreSQLResultSet::NumberText(int columnIndex, TZSQLType resultType, int& length) {
  const char* text = CheckedText(columnIndex, resultType, length);
  if (!text || typeOids_[static_cast<std::size_t>(columnIndex - 1)] != kMoneyOid) return text;
  TemporaryString = MoneyNumberText(text, length);
  length = static_cast<int>(TemporaryString.size());
  return TemporaryString.c_str();
}

long double TZPostgreSQLResultSet::Number(int columnIndex, TZSQLType resultType) {
  int length = 0;
  const char* text = NumberText(columnIndex, resultType, length);
  if (!text) return 0;
  const auto size = static_cast<std::size_t>(length);
  const AnsiString column = Metadata->GetColumnLabel(columnIndex);
  const Oid type = typeOids_[static_cast<std::size_t>(columnIndex - 1)];
  long double number = 0;
  if (!(resultType == stBigDecimal ? TryReadExtended(text, length, number) : TryReadDouble(text, length, number, column)))
    RaiseColumnValueNotHeld(text, size, column, "a number");
  // Infinity and NaN are values of a float or numeric only: in a text
  // ("inf") they are no number, as the cached rows read a text.
  if (!std::isfinite(number) && !IsBinaryFloat(type) && type != kNumericOid)
    RaiseColumnValueNotHeld(text, size, column, "a number");
  // A double holds them; a decimal has none.
  if (resultType == stBigDecimal && !std::isfinite(number))
    RaiseColumnValueNotHeld(text, size, column, "an extended number");
  // A real's text is the shortest that gives its float back: its value is
  // that float, as the cached rows hold it.
  if (type == kFloat4Oid) number = static_cast<float>(number);
  if (type == kMoneyOid && !HoldsCents(number, resultType == stBigDecimal, text, length))
    RaiseColumnValueNotHeld(text, size, column, "a number");
  // A decimal's text is exact, so one of more digits than the extended
  // number keeps is refused, as the cached rows refuse it; a float's text is
  // only the shortest that gives its binary value back.
  if (resultType == stBigDecimal && std::isfinite(number) && type != kMoneyOid && !IsBinaryFloat(type))
    return ColumnExactExtended(text, size, column);
  // The same for a numeric handed out as its text, or a whole number, read
  // as a double or a single: one of 17 digits would come back as a
  // neighbouring number.
  const bool exactText = ColumnsInfo[columnIndex - 1].DecimalText || type == kInt8Oid;
  if (exactText && std::isfinite(number)) {
    if (resultType == stDouble) return ColumnExactDouble(text, size, column);
    if (resultType == stFloat) return ColumnExactFloat(text, size, column);
  }
  return number;
}

float TZPostgreSQLResultSet::GetFloat(int columnIndex) {
  return ColumnFloat(Number(columnIndex, stFloat), Metadata->GetColumnLabel(columnIndex));
}

double TZPostgreSQLResultSet::GetDouble(int columnIndex) {
  return ColumnDouble(Number(columnIndex, stDouble), Metadata->GetColumnLabel(columnIndex));
}

long double TZPostgreSQLResultSet::GetBigDecimal(int columnIndex) { return Number(columnIndex, stBigDecimal); }

TByteDynArray TZPostgreSQLResultSet::GetBytes(int columnIndex) {
  int length = 0;
  const char* text = CheckedText(columnIndex, stBytes, length);
  if (!text) return TByteDynArray();
  return StrToBytes(UnescapeByteaText(AnsiString(text, static_cast<std::size_t>(length))));
}

TDateTime TZPostgreSQLResultSet::GetDate(int columnIndex) {
  return std::trunc(Moment(columnIndex, stDate, "a date"));
}

TDateTime TZPostgreSQLResultSet::GetTime(int columnIndex) {
  int length = 0;
  const char* text = CheckedText(columnIndex, stTime, length);
  if (!text) return 0;
  TDateTime value = 0;
  if (TryParseServerTime(text, length, value)) return value;
  // The time of day to the microsecond: the bare difference from the day
  // keeps the rounding of the day number, tens of microseconds in 9999.
  if (TryParseServerMoment(text, length, value)) return SqlTimeOfDay(value);
  // A span of hours ("25:00:00" of an interval), as the cached rows read a
  // time's text.
  if (TryReadSqlTime(AnsiString(text, static_cast<std::size_t>(length)), value)) return SqlTimeValue(value);
  RaiseColumnValueNotHeld(text, static_cast<std::size_t>(length), Metadata->GetColumnLabel(columnIndex), "a time");
}

TDateTime TZPostgreSQLResultSet::GetTimestamp(int columnIndex) { return Moment(columnIndex, stTimestamp, "a moment"); }

TDateTime TZPostgreSQLResultSet::Moment(int columnIndex, TZSQLType resultType, const char* what) {
  int length = 0;
  const char* text = CheckedText(columnIndex, resultType, length);
  TDateTime value = 0;
  if (!text || TryParseServerMoment(text, length, value)) return value;
  // A time (or a span of hours) is the moment that long after day 0's
  // start, as the cached rows read it; a negative span one before it.
  if (TryParseServerTime(text, length, value)) return value;
  if (TryReadSqlTime(AnsiString(text, static_cast<std::size_t>(length)), value)) return SqlSpanMoment(value);
  RaiseColumnValueNotHeld(text, static_cast<std::size_t>(length), Metadata->GetColumnLabel(columnIndex), what);
}

Ref<IZBlob> TZPostgreSQLResultSet::GetBlob(int columnIndex) {
  CheckBlobColumn(columnIndex);
  int length = 0;
  const char* text = ColumnText(columnIndex, length);
  const TZSQLType type = Metadata->GetColumnType(columnIndex);
  Ref<IZPostgreSQLConnection> connection = PgConnection();
  if (type == stBinaryStream && connection && connection->IsOidAsBlob()) {
    // The object is read when its content is first asked for.
    const Oid oid = text ? static_cast<Oid>(WholeNumber(columnIndex, text, length, 64)) : 0;
    return MakeRef<TZPostgreSQLBlob>(plainDriver_, AnsiString(), connection, oid);
  }
  if (!text) return MakeRef<TZAbstractBlob>();
  AnsiString value(text, static_cast<std::size_t>(length));
  if (type == stBinaryStream) value = plainDriver_->UnescapeBytea(value);
  return TZAbstractBlob::CreateWithData(value.data(), static_cast<int>(value.size()));
}

bool TZPostgreSQLResultSet::IsNumeric(int columnIndex) const {
  return typeOids_[static_cast<std::size_t>(columnIndex - 1)] == kNumericOid;
}

int TZPostgreSQLResultSet::NumericScale(int columnIndex) const {
  return IsNumeric(columnIndex) ? ::NumericScale(plainDriver_->PQfmod(queryHandle_.get(), columnIndex - 1)) : -1;
}

// --- cache

TZPostgreSQLCachedResultSet::TZPostgreSQLCachedResultSet(const Ref<TZPostgreSQLResultSet>& resultSet,
                                                         const AnsiString& sql, const Ref<IZCachedResolver>& resolver)
    : TZNativeCachedResultSet(resultSet, sql, resolver) {
  Ref<IZResultSetMetadata> metadata = resultSet->GetMetadata();
  for (int i = 1; i <= metadata->GetColumnCount(); ++i) {
    const TZSQLType type = metadata->GetColumnType(i);
    if (type == stFloat || type == stDouble) kinds_.push_back(kBinaryNumber);
    else kinds_.push_back(type == stString && resultSet->IsNumeric(i) ? kNumericText : kOther);
    scales_.push_back(kinds_.back() == kBinaryNumber ? resultSet->NumericScale(i) : -1);
  }
}

TZPostgreSQLCachedResultSet::TNumberKind TZPostgreSQLCachedResultSet::KindOf(int columnIndex) const {
  return columnIndex >= 1 && columnIndex <= static_cast<int>(kinds_.size()) ? kinds_[columnIndex - 1] : kOther;
}

bool TZPostgreSQLCachedResultSet::NonFinite(int columnIndex, long double& value) {
  switch (KindOf(columnIndex)) {
    case kBinaryNumber:
      value = TZNativeCachedResultSet::GetDouble(columnIndex);
      return !LastWasNull && !std::isfinite(value);
    case kNumericText:
      return TryNonFiniteText(TZNativeCachedResultSet::GetString(columnIndex), value);
    default:
      return false;
  }
}

AnsiString TZPostgreSQLCachedResultSet::BinaryNumberText(int columnIndex) {
  long double value = 0;
  if (NonFinite(columnIndex, value)) return NonFiniteText(value);
  const int scale = scales_[static_cast<std::size_t>(columnIndex - 1)];
  if (scale < 0) return TZNativeCachedResultSet::GetString(columnIndex);
  // A numeric of up to 15 digits comes back digit for digit from its double;
  // a value set with more places than the column keeps shows them all.
  const double number = TZNativeCachedResultSet::GetDouble(columnIndex);
  if (LastWasNull) return AnsiString();
  // Up to 15 digits before the point and 1,000 places after it.
  char text[1024 + 32];
  const int length = std::snprintf(text, sizeof text, "%.*f", scale, number);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text || std::strtod(text, nullptr) != number)
    return TZNativeCachedResultSet::GetString(columnIndex);
  return text;
}

const char* TZPostgreSQLCachedResultSet::GetPChar(int columnIndex) {
  if (KindOf(columnIndex) != kBinaryNumber) return TZNativeCachedResultSet::GetPChar(columnIndex);
  TemporaryString = BinaryNumberText(columnIndex);
  return LastWasNull ? nullptr : TemporaryString.c_str();
}

AnsiString TZPostgreSQLCachedResultSet::GetString(int columnIndex) {
  if (KindOf(columnIndex) == kBinaryNumber) return BinaryNumberText(columnIndex);
  return TZNativeCachedResultSet::GetString(columnIndex);
}

long double TZPostgreSQLCachedResultSet::GetBigDecimal(int columnIndex) {
  long double value = 0;
  if (!NonFinite(columnIndex, value)) return TZNativeCachedResultSet::GetBigDecimal(columnIndex);
  const AnsiString text = NonFiniteText(value);
  RaiseColumnValueNotHeld(text.data(), text.size(), GetMetadata()->GetColumnLabel(columnIndex), "an extended number");
}

bool TZPostgreSQLCachedResultSet::Utf8Session() {
  Ref<IZStatement> statement = GetStatement();
  auto connection = statement ? Query<IZPostgreSQLConnection>(statement->GetConnection()) : nullptr;
  return connection && connection->GetCharactersetCode() == csUTF8;
}

WideString TZPostgreSQLCachedResultSet::GetUnicodeString(int columnIndex) {
  if (Utf8Session()) return Utf8ToWide(GetString(columnIndex));
  // A float's text, its NaN and infinities too, as GetString spells it.
  if (KindOf(columnIndex) == kBinaryNumber) return AnsiToWide(GetString(columnIndex));
  return TZNativeCachedResultSet::GetUnicodeString(columnIndex);
}

void TZPostgreSQLCachedResultSet::UpdateUnicodeString(int columnIndex, const WideString& value) {
  if (!Utf8Session()) return TZNativeCachedResultSet::UpdateUnicodeString(columnIndex, value);
  UpdateString(columnIndex, WideToUtf8(value));
}
