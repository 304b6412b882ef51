// The DB-Library cursor: column descriptions from the library, values read
// from its row buffer or converted by it, and the resolver's identity query.

#include "sql/drivers/dblib/dblib_result_set.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/format.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/dblib/dblib_utils.h"

namespace {

// dbnextrow's answers.
constexpr STATUS kRegularRow = -1;
constexpr STATUS kFailedRow = 0;
// Three hundred ticks a second, 86400 seconds a day.
constexpr double kTicksPerDay = 25920000.0;
// Day 0 of the library is 1900-01-01, two days after TDateTime's day 0.
constexpr double kEpochShift = 2.0;
// Room for a value converted to text.
constexpr int kTextBufferSize = 4001;
// The longest text of a decimal: a sign, "0." and 38 digits; of money, a
// sign, 15 digits, the point and 4 places.
constexpr int kDecimalTextWidth = 41;
constexpr int kMoneyTextWidth = 21;

// The types the library hands out as a binary number, which the row buffer
// holds exactly.
bool IsBinaryNumber(int type) {
  switch (type) {
    case kDBLibBit: case kDBLibInt1: case kDBLibInt2: case kDBLibInt4: case kDBLibInt8: case kDBLibReal:
    case kDBLibFloat:
      return true;
    default:
      return false;
  }
}

// Character types, whose values a getter of another type reads from their
// text as the cached rows do, never through the library's conversion: its
// error names neither the value nor the column.
bool IsTextType(int type) { return type == kDBLibChar || type == kDBLibVarChar || type == kDBLibText; }

AnsiString WithoutTrailingBlanks(const char* text, std::size_t length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return AnsiString(text, length);
}

}  // namespace

TDateTime DBLibDateTimeToDateTime(const BYTE* data) {
  DBINT days, time;
  std::memcpy(&days, data, sizeof days);
  std::memcpy(&time, data + sizeof days, sizeof time);
  // Before TDateTime's day 0 the time of day counts away from zero.
  const TDateTime date = days + kEpochShift;
  return date < 0 ? date - time / kTicksPerDay : date + time / kTicksPerDay;
}

std::optional<AnsiString> DBLibConvertedText(IZDBLibPlainDriver& driver, DBLibProcess* handle, int type,
                                             const BYTE* data, DBINT length) {
  char buffer[kTextBufferSize] = {};
  const DBINT written =
      driver.dbconvert(handle, type, data, length, kDBLibChar, reinterpret_cast<BYTE*>(buffer), kTextBufferSize);
  if (written <= 0) return std::nullopt;
  return WithoutTrailingBlanks(buffer, std::min<DBINT>(written, kTextBufferSize));
}

AnsiString DBLibExactText(IZDBLibPlainDriver& driver, DBLibProcess* handle, int type, const BYTE* data,
                          DBINT length) {
  if (type != kDBLibDecimal && type != kDBLibNumeric) return DBLibMoneyText(data, length);
  std::optional<AnsiString> text = DBLibConvertedText(driver, handle, type, data, length);
  if (!text) throw EZSQLException("The library could not convert a decimal to its text");
  return *text;
}

// --- TZDBLibResultSet

TZDBLibResultSet::TZDBLibResultSet(const Ref<IZStatement>& statement, const AnsiString& sql)
    : TZAbstractResultSet(statement, sql), connection_(Query<IZDBLibConnection>(statement->GetConnection())) {
  plainDriver_ = connection_->GetPlainDriver();
  handle_ = connection_->GetConnectionHandle();
  msSql_ = plainDriver_->GetProtocol() == "mssql";
  Open();
}

void TZDBLibResultSet::Open() {
  if (plainDriver_->dbcmdrow(handle_) != kDBSucceed) throw EZSQLException(SZCanNotRetrieveResultSetData);
  ColumnsInfo.Clear();
  columnCount_ = plainDriver_->dbnumcols(handle_);
  colTypes_.assign(columnCount_ + 1, 0);
  for (int i = 1; i <= columnCount_; ++i) {
    const AnsiString name = plainDriver_->dbcolname(handle_, i);
    const int type = plainDriver_->dbcoltype(handle_, i);
    TZColumnInfo& column = ColumnsInfo.Add();
    column.ColumnLabel = name;
    column.ColumnName = name;
    column.ColumnType = ConvertDBLibToSqlType(static_cast<std::int16_t>(type));
    column.Currency = type == kDBLibMoney || type == kDBLibMoneyN || type == kDBLibMoney4;
    column.Precision = plainDriver_->dbcollen(handle_, i);
    // An exact number is handed out as its text, which a double would round.
    if (IsDBLibExactType(type)) {
      column.ColumnType = stString;
      column.DecimalText = true;
      column.Precision = column.Currency ? kMoneyTextWidth : kDecimalTextWidth;
    }
    column.Scale = 0;
    column.Signed = type != kDBLibInt1;
    colTypes_[i] = type;
  }
  TZAbstractResultSet::Open();
}

void TZDBLibResultSet::Close() {
  handle_ = nullptr;
  colTypes_.clear();
  columnCount_ = 0;
  TZAbstractResultSet::Close();
}

bool TZDBLibResultSet::Next() {
  if (Closed) return false;
  if (msSql_ && plainDriver_->dbdead(handle_)) return false;
  const STATUS status = plainDriver_->dbnextrow(handle_);
  if (status == kRegularRow) return true;
  if (status == kFailedRow) connection_->CheckDBLibError(lcOther, "NEXT");
  return false;
}

bool TZDBLibResultSet::MoveAbsolute(int) { RaiseUnsupportedException(); }

int TZDBLibResultSet::ColumnType(int columnIndex) {
  CheckClosed();
  if (columnIndex < 1 || columnIndex > columnCount_)
    throw EZSQLException(Format(SZColumnIsNotAccessable, {columnIndex}));
  return colTypes_[columnIndex];
}

BYTE* TZDBLibResultSet::ColumnData(int columnIndex, DBINT& length) {
  ColumnType(columnIndex);
  BYTE* data = plainDriver_->dbdata(handle_, columnIndex);
  length = plainDriver_->dbdatlen(handle_, columnIndex);
  LastWasNull = data == nullptr;
  return data;
}

bool TZDBLibResultSet::ReadAs(int columnIndex, int nativeType, void* result, int size, const char* logText) {
  DBINT length = 0;
  const BYTE* data = ColumnData(columnIndex, length);
  std::memset(result, 0, size);
  if (data) {
    if (colTypes_[columnIndex] == nativeType)
      std::memcpy(result, data, size);
    else
      plainDriver_->dbconvert(handle_, colTypes_[columnIndex], data, length, nativeType, static_cast<BYTE*>(result),
                              size);
  }
  connection_->CheckDBLibError(lcOther, logText);
  return data != nullptr;
}

bool TZDBLibResultSet::IsNull(int columnIndex) {
  DBINT length = 0;
  return ColumnData(columnIndex, length) == nullptr;
}

AnsiString TZDBLibResultSet::GetString(int columnIndex) {
  DBINT length = 0;
  const BYTE* data = ColumnData(columnIndex, length);
  AnsiString result;
  if (data) {
    const int type = colTypes_[columnIndex];
    if (type == kDBLibText || type == kDBLibChar || type == kDBLibVarChar) {
      // The library reports a varchar as a character column: only a column
      // of fixed length pads its values, a varying one keeps its own blanks.
      const char* text = reinterpret_cast<const char*>(data);
      result = plainDriver_->dbvarylen(handle_, columnIndex) ? AnsiString(text, length)
                                                             : WithoutTrailingBlanks(text, length);
    } else if (type == kDBLibImage) {
      result.assign(reinterpret_cast<const char*>(data), length);
    } else if (IsDBLibExactType(type)) {
      result = DBLibExactText(*plainDriver_, handle_, type, data, length);
    } else if (type == kDBLibDateTime || type == kDBLibDateTime4) {
      // The library's text has no fraction of a second.
      result = SqlTimestampText(GetTimestamp(columnIndex));
    } else {
      result = DBLibConvertedText(*plainDriver_, handle_, type, data, length).value_or(AnsiString());
    }
  }
  connection_->CheckDBLibError(lcOther, "GETSTRING");
  return result;
}

// A bit or an integer column is read from its own bytes; a float, decimal,
// money or text value only when it is a whole number, never cut by the
// library's conversion (2.5 as 2).
std::int64_t TZDBLibResultSet::WholeNumber(int columnIndex, int bits, const char* what) {
  DBINT length = 0;
  const BYTE* data = ColumnData(columnIndex, length);
  if (!data) return 0;
  long long value = 0;
  bool whole = true;
  switch (colTypes_[columnIndex]) {
    case kDBLibBit: case kDBLibInt1: value = *data; break;
    case kDBLibInt2: value = DBLibRead<std::int16_t>(data); break;
    case kDBLibInt4: value = DBLibRead<DBINT>(data); break;
    case kDBLibInt8: value = DBLibRead<std::int64_t>(data); break;
    case kDBLibReal: case kDBLibFloat: {
      const double number = GetDouble(columnIndex);
      whole = std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63;
      if (whole) value = static_cast<long long>(number);
      break;
    }
    default: {
      const AnsiString text = GetString(columnIndex);
      whole = TryColumnWholeNumber(text.data(), text.size(), value);
    }
  }
  const long long limit = GreatestWhole(bits);
  if (!whole || value > limit || value < -limit - 1) RaiseNotHeld(columnIndex, what);
  return value;
}

void TZDBLibResultSet::RaiseNotHeld(int columnIndex, const char* what) {
  const int type = colTypes_[columnIndex];
  const AnsiString text =
      type == kDBLibReal || type == kDBLibFloat ? FloatToSqlStr(GetDouble(columnIndex)) : GetString(columnIndex);
  RaiseColumnValueNotHeld(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex), what);
}

// A number of a bit, integer or float column is a flag when it is whole, true
// when not 0, as in the cached rows; of a decimal, money or text only 0 or 1
// is one ("2.5" is none, and 2 would come back as 1).
bool TZDBLibResultSet::GetBoolean(int columnIndex) {
  if (IsBinaryNumber(ColumnType(columnIndex))) return WholeNumber(columnIndex, 64, "a Boolean") != 0;
  const AnsiString text = GetString(columnIndex);
  bool value = false;
  if (!LastWasNull && !TryColumnBoolean(text.data(), text.size(), value)) RaiseNotHeld(columnIndex, "a Boolean");
  return value;
}

std::int8_t TZDBLibResultSet::GetByte(int columnIndex) {
  return static_cast<std::int8_t>(WholeNumber(columnIndex, 8, "an 8-bit integer"));
}

std::int16_t TZDBLibResultSet::GetShort(int columnIndex) {
  return static_cast<std::int16_t>(WholeNumber(columnIndex, 16, "a 16-bit integer"));
}

int TZDBLibResultSet::GetInt(int columnIndex) {
  return static_cast<int>(WholeNumber(columnIndex, 32, "a 32-bit integer"));
}

std::int64_t TZDBLibResultSet::GetLong(int columnIndex) { return WholeNumber(columnIndex, 64, "a 64-bit integer"); }

// Read as a double first, so that a value a float does not hold (beyond its
// range, too small for it, 16777217) is refused by name; a bigint from its
// own bytes, which a double may not hold.
float TZDBLibResultSet::GetFloat(int columnIndex) {
  if (ColumnType(columnIndex) == kDBLibInt8)
    return ColumnFloat(WholeNumber(columnIndex, 64, "a 64-bit integer"), Metadata->GetColumnLabel(columnIndex));
  return ColumnFloat(GetDouble(columnIndex), Metadata->GetColumnLabel(columnIndex));
}

// A decimal or money value is the double that shows its exact text, or
// refused by name (one of 38 digits), never rounded by the library. A text
// is read as the cached rows read it: the empty one as 0, one that is no
// number ("12abc", "1e400") refused by name.
double TZDBLibResultSet::GetDouble(int columnIndex) {
  const int type = ColumnType(columnIndex);
  if (IsDBLibExactType(type)) {
    const AnsiString text = GetString(columnIndex);
    return LastWasNull ? 0 : ColumnExactDouble(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));
  }
  if (IsTextType(type)) return ColumnDouble(TextNumber(columnIndex), Metadata->GetColumnLabel(columnIndex));
  // A bigint from its own bytes: the library's double would round one past 2^53.
  if (type == kDBLibInt8)
    return ColumnDouble(WholeNumber(columnIndex, 64, "a 64-bit integer"), Metadata->GetColumnLabel(columnIndex));
  double value;
  ReadAs(columnIndex, kDBLibFloat, &value, sizeof value, "GETDOUBLE");
  return value;
}

long double TZDBLibResultSet::TextNumber(int columnIndex) {
  const AnsiString text = GetString(columnIndex);
  long double number = 0;
  if (!LastWasNull && !text.empty() && !TrySqlStrToFloat(text, number)) RaiseNotHeld(columnIndex, "a number");
  return number;
}

// A decimal, money or text value from its exact text, not through a double.
long double TZDBLibResultSet::GetBigDecimal(int columnIndex) {
  const int type = ColumnType(columnIndex);
  if (!IsDBLibExactType(type) && !IsTextType(type)) return GetDouble(columnIndex);
  // A text that is no number is refused as such first, as in the cached rows.
  if (IsTextType(type)) TextNumber(columnIndex);
  const AnsiString text = GetString(columnIndex);
  if (LastWasNull || text.empty()) return 0;
  return ColumnExactExtended(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));
}

// A text holds a moment, a date or a time in the forms the cached rows read;
// any other text is refused by name, never converted by the library.
TDateTime TZDBLibResultSet::Moment(int columnIndex, const char* what) {
  if (IsTextType(ColumnType(columnIndex))) {
    const AnsiString text = GetString(columnIndex);
    TDateTime value = 0;
    if (!LastWasNull && !TryColumnTimestamp(text.data(), text.size(), value) && !TryReadSqlTime(text, value))
      RaiseNotHeld(columnIndex, what);
    return value;
  }
  BYTE value[2 * sizeof(DBINT)];
  if (!ReadAs(columnIndex, kDBLibDateTime, value, sizeof value, "GETTIMESTAMP")) return 0;
  return DBLibDateTimeToDateTime(value);
}

TDateTime TZDBLibResultSet::GetTimestamp(int columnIndex) { return Moment(columnIndex, "a moment"); }

TDateTime TZDBLibResultSet::GetDate(int columnIndex) { return std::trunc(Moment(columnIndex, "a date")); }

// The time of day of a moment; a text holding a time alone keeps its span.
TDateTime TZDBLibResultSet::GetTime(int columnIndex) {
  const TDateTime value = Moment(columnIndex, "a time");
  const bool timeAlone = IsTextType(colTypes_[columnIndex]) && !LooksLikeSqlDate(GetString(columnIndex).c_str());
  return timeAlone ? SqlTimeValue(value) : SqlTimeOfDay(value);
}

TByteDynArray TZDBLibResultSet::GetBytes(int columnIndex) {
  DBINT length = 0;
  const BYTE* data = ColumnData(columnIndex, length);
  connection_->CheckDBLibError(lcOther, "GETBYTES");
  return data ? TByteDynArray(data, data + length) : TByteDynArray();
}

Ref<IZBlob> TZDBLibResultSet::GetBlob(int columnIndex) {
  CheckBlobColumn(columnIndex);
  DBINT length = 0;
  const BYTE* data = ColumnData(columnIndex, length);
  if (!data) return MakeRef<TZAbstractBlob>();
  return TZAbstractBlob::CreateWithData(data, length);
}

// --- TZDBLibCachedResolver

TZDBLibCachedResolver::TZDBLibCachedResolver(const Ref<IZStatement>& statement,
                                             const Ref<IZResultSetMetadata>& metadata)
    : TZGenericCachedResolver(statement, metadata) {}

TZGenericCachedResolver::TZRowGuard TZDBLibCachedResolver::SingleRowGuard() {
  // Rolling back to a save point leaves the transaction and its count open.
  if (!Connection->GetAutoCommit())
    return {"save transaction vx_posted_row", "", "rollback transaction vx_posted_row"};
  return {"begin transaction", "commit transaction", "rollback transaction"};
}

void TZDBLibCachedResolver::PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType,
                                        TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor) {
  TZGenericCachedResolver::PostUpdates(sender, updateType, oldRowAccessor, newRowAccessor);
  if (autoColumnIndex_ < 0) {
    autoColumnIndex_ = 0;
    for (int i = 1; i <= Metadata->GetColumnCount() && autoColumnIndex_ == 0; ++i)
      if (Metadata->IsAutoIncrement(i)) autoColumnIndex_ = i;
  }
  if (updateType == utInserted && autoColumnIndex_ > 0)
    FillGeneratedValue(newRowAccessor, autoColumnIndex_, "SELECT @@IDENTITY");
}
