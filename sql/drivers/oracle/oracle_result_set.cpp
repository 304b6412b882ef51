// The Oracle cursor: description and defines at open, the query run by the
// first Next, buffer conversions, and the LOB value read and written in
// pieces through the connection's service context.

#include "sql/drivers/oracle/oracle_result_set.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/oracle/oracle_statement.h"
#include "sql/drivers/oracle/oracle_utils.h"

namespace {

// Runs one prepared query as a forward cursor and turns the client's raw column buffers into typed
// values. Open describes the columns and hands the client one fixed buffer per column; each
// successful Next refills those buffers in place, so a getter sees only the current row. The typed
// getters go through GetColumnVar, which checks the row and sets LastWasNull, and then through a
// shared text, integer, double or moment conversion that refuses a value it cannot hold. LOB
// columns leave as TZOracleBlob objects, which borrow the column's locator and load on first
// access; the same class carries LOB parameters to the server.
constexpr char kFetchRowLog[] = "FETCH ROW";
// Serves at once as the buffer size, the amount asked for and the offset step in ReadBlob, so the
// three stay equal.
constexpr ub4 kLobPieceSize = 1024;
constexpr ub4 kNanosecondsPerMicrosecond = 1000;
// A TIMESTAMP(7) to (9) holds fractions finer than a moment here, which is
// kept to the microsecond.
constexpr char kFinerThanMicrosecond[] =
    "Column %s: the moment's fraction of a second .%.9d is finer than a microsecond and cannot be read exactly";

// The variable's buffer holds a descriptor's address in its first bytes, not the value itself.
// Copying the bytes out avoids reading a char buffer through a pointer of another type. Data must
// not be null here; callers test for NULL first.
void* StoredPointer(const TZSQLVar& variable) {
  void* pointer = nullptr;
  std::memcpy(&pointer, variable.Data, sizeof pointer);
  return pointer;
}

// The caller picks T to match the type code and length the buffer was prepared with: four or eight
// bytes for SQLT_INT, a double for SQLT_FLT, the 32-bit length prefix for long data. Nothing here
// checks the size.
template <class T>
T ReadBuffer(const TZSQLVar& variable) {
  T value;
  std::memcpy(&value, variable.Data, sizeof value);
  return value;
}

}  // namespace

// --- TZOracleResultSet

TZOracleResultSet::TZOracleResultSet(Ref<IZOraclePlainDriver> plainDriver, const Ref<IZStatement>& statement,
                                     const AnsiString& sql, std::shared_ptr<TZOracleStatementHandles> handles)
    : TZAbstractResultSet(statement, sql),
      sql_(sql),
      handles_(std::move(handles)),
      plainDriver_(std::move(plainDriver)) {
  // The raw pointers are only shortcuts into the shared handles. With no handles they stay null,
  // and Open then refuses to go on.
  if (handles_) {
    handle_ = handles_->Handle;
    errorHandle_ = handles_->ErrorHandle;
  }
  // Must come before Open, which throws for an updatable cursor.
  SetConcurrency(rcReadOnly);
  Open();
}

void TZOracleResultSet::Open() {
  // Both refusals come before the first client call, so a cursor that cannot work leaves the
  // statement untouched.
  if (GetConcurrency() == rcUpdatable) throw EZSQLException(SZLiveResultSetsAreNotSupported);
  if (!handle_ || !errorHandle_) throw EZSQLException(SZCanNotRetrieveResultSetData);
  connection_ = Query<IZOracleConnection>(Statement->GetConnection());
  IZOraclePlainDriver* driver = plainDriver_.get();
  // Describe-only makes the select list known without running the query; the run itself waits for
  // the first Next.
  sword status = driver->OCIStmtExecute(connection_->GetContextHandle(), handle_, errorHandle_, 1, 0, nullptr,
                                        nullptr, OCI_DESCRIBE_ONLY);
  CheckOracleStatus(driver, errorHandle_, status, lcExecute, sql_);

  ub4 count = 0;
  driver->OCIAttrGet(handle_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, errorHandle_);
  // The block gets its final size here and must not be resized afterwards, because the defines
  // below give the client the addresses of its members.
  AllocateVarBlock(outVars_, static_cast<int>(count));
  // AllocateVarBlock sets only AllocNum. The loops here and in FreeVarBlock go by ActualNum, so
  // without this line no column would be defined or released.
  outVars_->ActualNum = static_cast<int>(count);
  ColumnsInfo.Clear();
  for (int i = 1; i <= outVars_->ActualNum; ++i) {
    TZSQLVar& variable = outVars_->Variable(i);
    driver->OCIParamGet(handle_, OCI_HTYPE_STMT, errorHandle_, &variable.Handle, static_cast<ub4>(i));
    driver->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &variable.DataSize, nullptr, OCI_ATTR_DATA_SIZE,
                       errorHandle_);
    driver->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &variable.DataType, nullptr, OCI_ATTR_DATA_TYPE,
                       errorHandle_);
    // Only numbers are asked for precision and scale; for other types the fields keep what they
    // held.
    if (variable.DataType == 2) {
      // The client writes each attribute in its own width, two bytes for the precision and one for
      // the scale, so locals of exactly those types receive them before they are copied to the
      // fields.
      sb2 precision = 0;
      sb1 scale = 0;
      driver->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, errorHandle_);
      driver->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, errorHandle_);
      variable.Precision = precision;
      variable.Scale = scale;
    }
    // Comes after the size, type, precision and scale are in place and before PrepareVar, which
    // needs the column type chosen here.
    DescribeOracleColumnType(variable);
    // Allocates the buffer and, for date and LOB types, the descriptor inside it. It may also
    // replace TypeCode and Length, so the define below has to read them from the variable
    // afterwards.
    PrepareVar(driver, connection_.get(), variable, variable.ColType, variable.TypeCode, variable.DataSize);
    // Registers the addresses of the buffer and the indicator once; later executes and fetches
    // write to them without a new define. Both must therefore stay where they are until the cursor
    // closes.
    status = driver->OCIDefineByPos(handle_, &variable.Define, errorHandle_, static_cast<ub4>(i), variable.Data,
                                    variable.Length, variable.TypeCode, &variable.Indicator, nullptr, nullptr,
                                    OCI_DEFAULT);
    CheckOracleStatus(driver, errorHandle_, status, lcExecute, sql_);

    const char* name = nullptr;
    ub4 nameLength = 0;
    driver->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, errorHandle_);
    TZColumnInfo& column = ColumnsInfo.Add();
    // The client returns a pointer with a separate length, so the name is cut by that length and
    // not by a terminating NUL.
    column.ColumnLabel = name ? BufferToStr(name, static_cast<int>(nameLength)) : AnsiString();
    column.Signed = true;
    column.Nullable = ntNullable;
    column.ColumnType = variable.ColType;
    // Marks a NUMBER that is fetched as its digits. GetFloat and GetDouble look at this flag to
    // choose the exact conversion from text over the one through a double.
    column.DecimalText = variable.ColType == stString && variable.DataType == SQLT_NUM;
    column.Scale = variable.Scale;
    // For text columns the precision carries the described data size, for the others the numeric
    // precision.
    column.Precision = variable.ColType == stString || variable.ColType == stUnicodeString ? variable.DataSize
                                                                                           : variable.Precision;
  }
  TZAbstractResultSet::Open();
}

// Element 0 stands for column 1. After Close there is no variable block and the result is empty.
std::vector<bool> TZOracleResultSet::WholeSecondColumns() const {
  std::vector<bool> result;
  for (int i = 1; outVars_ && i <= outVars_->ActualNum; ++i) result.push_back(outVars_->Variable(i).DataType == 12);
  return result;
}

// The variables are released while the statement handles are still held, and the two shortcuts are
// cleared because they would dangle once the last owner lets the handles go. The connection stays
// referenced, since blobs and descriptors are freed through it.
void TZOracleResultSet::Close() {
  parameterBlobs_.clear();
  FreeVarBlock(plainDriver_.get(), outVars_);
  handles_.reset();
  handle_ = nullptr;
  errorHandle_ = nullptr;
  TZAbstractResultSet::Close();
}

bool TZOracleResultSet::Next() {
  // A MaxRows of 0 means no limit. RowNo beyond LastRowNo means the end was already met, so the
  // client is not asked again.
  if (Closed || RowNo > LastRowNo || (MaxRows > 0 && RowNo >= MaxRows)) return false;
  // Executing with one iteration also brings the first row into the defined buffers, so the first
  // Next needs no fetch; a fetch is used from the second row on.
  sword status = RowNo == 0 ? plainDriver_->OCIStmtExecute(connection_->GetContextHandle(), handle_, errorHandle_, 1,
                                                           0, nullptr, nullptr, OCI_DEFAULT)
                            : plainDriver_->OCIStmtFetch(handle_, errorHandle_, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
  // The query has read its parameters once it ran.
  parameterBlobs_.clear();
  if (status != OCI_SUCCESS && status != OCI_NO_DATA)
    CheckOracleStatus(plainDriver_.get(), errorHandle_, status, lcOther, kFetchRowLog);
  if (status == OCI_SUCCESS) {
    ++RowNo;
    if (LastRowNo < RowNo) LastRowNo = RowNo;
    return true;
  }
  // Steps past the last row so that CheckRow refuses reads and the next call returns early. After
  // three rows RowNo goes from 3 to 4 while LastRowNo stays 3; for an empty result it goes from 0
  // to 1.
  if (RowNo <= LastRowNo) RowNo = LastRowNo + 1;
  return false;
}

// Accepts only a fetched row: RowNo is 0 before the first Next and LastRowNo + 1 after the end,
// and both are refused.
void TZOracleResultSet::CheckRow() {
  CheckClosed();
  if (RowNo <= 0 || RowNo > LastRowNo) throw EZSQLException(SZRowDataIsNotAvailable);
}

// Looks at the indicator alone and leaves LastWasNull as the last getter set it.
bool TZOracleResultSet::IsNull(int columnIndex) {
  CheckRow();
  if (columnIndex < 1 || columnIndex > outVars_->ActualNum)
    throw EZSQLException(Format(SZColumnIsNotAccessable, {columnIndex}));
  return outVars_->Variable(columnIndex).Indicator < 0;
}

// A column without a buffer counts as NULL too, so a non-null result has Data to read. The
// returned variable is overwritten by the next fetch.
TZSQLVar* TZOracleResultSet::GetColumnVar(int columnIndex) {
  CheckRow();
  TZSQLVar& variable = outVars_->Variable(columnIndex);
  LastWasNull = variable.Indicator < 0 || !variable.Data;
  return LastWasNull ? nullptr : &variable;
}

AnsiString TZOracleResultSet::GetColumnAsString(int columnIndex) {
  TZSQLVar* variable = GetColumnVar(columnIndex);
  if (!variable) return AnsiString();
  switch (variable->TypeCode) {
    case SQLT_INT:
      return IntToStr(GetColumnAsInteger(columnIndex));
    case SQLT_FLT:
      return FloatToSqlStr(ReadBuffer<double>(*variable));
    case SQLT_STR:
      // The search for the NUL stops at the buffer's length, so a text that fills the buffer
      // without one is not read past its end.
      return AnsiString(variable->Data, strnlen(variable->Data, static_cast<std::size_t>(variable->Length)));
    case SQLT_TIMESTAMP:
      // With its fraction of a second, as the cached rows show it.
      return ColumnMomentText(GetColumnAsDateTime(columnIndex), variable->ColType);
    case SQLT_LVC:
    case SQLT_LVB: {
      // Long data starts with a 4-byte length, followed by the bytes. With a buffer of 131076
      // bytes the largest length accepted is 131072; a greater one would read beyond the buffer.
      auto length = ReadBuffer<std::uint32_t>(*variable);
      if (length > static_cast<std::uint32_t>(variable->Length - 4)) throw ERangeError(SRangeError);
      return BufferToStr(variable->Data + 4, static_cast<int>(length));
    }
    case SQLT_CLOB:
    case SQLT_BLOB:
      // Loads the whole LOB into memory through the blob object.
      return GetBlob(columnIndex)->GetString();
    default:
      return AnsiString();
  }
}

// Returns 0 for NULL, so a caller tells it from a stored 0 by LastWasNull. Only the floating-point
// case goes on to the range check at the end; the others return from the switch.
std::int64_t TZOracleResultSet::GetColumnAsInteger(int columnIndex) {
  TZSQLVar* variable = GetColumnVar(columnIndex);
  if (!variable) return 0;
  long double value;
  switch (variable->TypeCode) {
    case SQLT_INT:
      // PrepareVar gives stLong eight bytes and the smaller integer types four, so the length
      // decides which width is read.
      return variable->Length == 8 ? ReadBuffer<std::int64_t>(*variable) : ReadBuffer<std::int32_t>(*variable);
    case SQLT_FLT:
      // A NUMBER(5,2) holding 12.5 is no 12: its fraction is refused, never cut.
      value = ReadBuffer<double>(*variable);
      // NaN is refused here as well, because it never equals its own truncation.
      if (std::trunc(value) != value) {
        const AnsiString text = FloatToSqlStr(value);
        RaiseColumnValueNotHeld(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex), "a whole number");
      }
      break;
    default: {
      // A text, such as a NUMBER of more digits than a double keeps, is read
      // exactly: one that is no whole number or that 64 bits cannot hold is
      // refused by name, never cut.
      const AnsiString text = GetColumnAsString(columnIndex);
      std::int64_t whole = 0;
      if (!TryStrToDecimal(text, whole))
        throw EZSQLException(Format(SZTextIsNot, {text, AnsiString("a 64-bit whole number")}));
      return whole;
    }
  }
  // Infinity equals its own truncation and passes the test above, so it is stopped here.
  // Converting a value outside the 64-bit range to an integer would be undefined behaviour.
  if (!(value >= -9.2233720368547758e18L && value < 9.2233720368547758e18L)) {
    const AnsiString text = FloatToSqlStr(value);
    RaiseColumnValueNotHeld(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex),
                            IntegerTypeText(64).c_str());
  }
  return static_cast<std::int64_t>(value);
}

long double TZOracleResultSet::GetColumnAsDouble(int columnIndex) {
  TZSQLVar* variable = GetColumnVar(columnIndex);
  if (!variable) return 0;
  switch (variable->TypeCode) {
    case SQLT_INT:
      // Goes through the integer reader so that the choice between four and eight bytes is made in
      // one place.
      return static_cast<long double>(GetColumnAsInteger(columnIndex));
    case SQLT_FLT:
      return ReadBuffer<double>(*variable);
    default: {
      // A text that is no number is refused by name, never read as 0.
      const AnsiString text = GetColumnAsString(columnIndex);
      long double value = 0;
      if (!TrySqlStrToFloat(text, value))
        RaiseColumnValueNotHeld(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex), "a number");
      return value;
    }
  }
}

TDateTime TZOracleResultSet::GetColumnAsDateTime(int columnIndex) {
  TZSQLVar* variable = GetColumnVar(columnIndex);
  if (!variable) return 0;
  if (variable->TypeCode != SQLT_TIMESTAMP) {
    // A text that is no moment or time is refused by name, never day 0.
    const AnsiString text = GetColumnAsString(columnIndex);
    TDateTime value = 0;
    // A full moment is tried first and a bare time of day second; the value is refused only when
    // both fail.
    if (!TryColumnTimestamp(text.data(), text.size(), value) && !TryReadSqlTime(text, value))
      RaiseColumnValueNotHeld(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex), "a moment");
    return value;
  }
  auto* value = static_cast<OCIDateTime*>(StoredPointer(*variable));
  OCIEnv* environment = connection_->GetEnvironmentHandle();
  TDateTime result = 0;
  sb2 year = 0;
  ub1 month = 0, day = 0;
  // The column type decides which parts are read: a date only the day, a time only the clock, a
  // timestamp both. The part not read stays 0.
  if (variable->ColType == stDate || variable->ColType == stTimestamp) {
    if (plainDriver_->OCIDateTimeGetDate(environment, errorHandle_, value, &year, &month, &day) == OCI_SUCCESS)
      result = EncodeDate(year, month, day);
  }
  if (variable->ColType == stTime || variable->ColType == stTimestamp) {
    ub1 hour = 0, minute = 0, second = 0;
    ub4 fraction = 0;
    if (plainDriver_->OCIDateTimeGetTime(environment, errorHandle_, value, &hour, &minute, &second, &fraction) ==
        OCI_SUCCESS) {
      // The fraction is in nanoseconds, kept to the microsecond.
      if (fraction % kNanosecondsPerMicrosecond != 0)
        throw EZSQLException(
            Format(kFinerThanMicrosecond, {ColumnsInfo[columnIndex - 1].ColumnLabel, static_cast<int>(fraction)}));
      const double micros = fraction / kNanosecondsPerMicrosecond;
      // The time becomes a fraction of a day: 18:00:00 is 64800 seconds, and 64800 / 86400 gives
      // 0.75.
      const TDateTime time = ((hour * 60 + minute) * 60 + second + micros / 1e6) / 86400;
      // In a negative day number the whole part is the day and the fraction's size is the time, so
      // the time is subtracted. Day -1 at 18:00 is -1.75; adding would give -0.25, which is
      // another day.
      result = result < 0 ? result - time : result + time;
      // Far from day 0 a day number is coarser than a microsecond: a moment
      // it cannot give back (9999-12-31 23:59:59.999999 would be year 10000)
      // is refused by name.
      if (variable->ColType == stTimestamp && fraction != 0) {
        const AnsiString text = Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.6d",
                                       {int(year), int(month), int(day), int(hour), int(minute), int(second),
                                        int(micros)});
        if (!MomentKeepsFraction(text.data(), text.size(), result))
          RaiseColumnValueNotHeld(text.data(), text.size(), ColumnsInfo[columnIndex - 1].ColumnLabel, "a moment");
      }
    }
  }
  return result;
}

// Reads at full 64-bit width and then checks the target's range, so nothing wraps: GetByte refuses
// 200, as a signed byte ends at 127. NULL arrives as 0 and passes.
template <class T>
T TZOracleResultSet::Narrow(int columnIndex) {
  const std::int64_t value = GetColumnAsInteger(columnIndex);
  if (!std::in_range<T>(value)) {
    const AnsiString text = IntToStr(value);
    RaiseColumnValueNotHeld(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex),
                            IntegerTypeText(static_cast<int>(8 * sizeof(T))).c_str());
  }
  return static_cast<T>(value);
}

AnsiString TZOracleResultSet::GetString(int columnIndex) {
  CheckColumnConversion(columnIndex, stString);
  return GetColumnAsString(columnIndex);
}

bool TZOracleResultSet::GetBoolean(int columnIndex) {
  CheckColumnConversion(columnIndex, stBoolean);
  const TZSQLVar* variable = GetColumnVar(columnIndex);
  // NULL reads as false, with LastWasNull already set by GetColumnVar.
  if (!variable) return false;
  // A number is a flag when it is whole (0.5 is none); a text when it is a
  // flag's word, 0 or 1, as in the cached rows: 2 would be written back as 1.
  if (variable->TypeCode == SQLT_INT || variable->TypeCode == SQLT_FLT) return GetColumnAsInteger(columnIndex) != 0;
  const AnsiString text = GetColumnAsString(columnIndex);
  bool value = false;
  if (!TryColumnBoolean(text.data(), text.size(), value))
    RaiseColumnValueNotHeld(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex), "a Boolean");
  return value;
}

std::int8_t TZOracleResultSet::GetByte(int columnIndex) {
  CheckColumnConversion(columnIndex, stByte);
  return Narrow<std::int8_t>(columnIndex);
}

std::int16_t TZOracleResultSet::GetShort(int columnIndex) {
  CheckColumnConversion(columnIndex, stShort);
  return Narrow<std::int16_t>(columnIndex);
}

int TZOracleResultSet::GetInt(int columnIndex) {
  CheckColumnConversion(columnIndex, stInteger);
  return Narrow<std::int32_t>(columnIndex);
}

std::int64_t TZOracleResultSet::GetLong(int columnIndex) {
  CheckColumnConversion(columnIndex, stLong);
  return GetColumnAsInteger(columnIndex);
}

// A NUMBER read as its digits is the single that shows them or none, as in
// the cached rows: 1.0000000000000000001 is no 1.
float TZOracleResultSet::GetFloat(int columnIndex) {
  CheckColumnConversion(columnIndex, stFloat);
  if (ColumnsInfo[columnIndex - 1].DecimalText) {
    const AnsiString digits = GetColumnAsString(columnIndex);
    // LastWasNull has to be tested after the text is read, since that read sets it. A NULL gives
    // an empty text, which must not reach the exact conversion as if it were digits.
    return LastWasNull ? 0 : ColumnExactFloat(digits.data(), digits.size(), Metadata->GetColumnLabel(columnIndex));
  }
  return ColumnFloat(GetColumnAsDouble(columnIndex), Metadata->GetColumnLabel(columnIndex));
}

double TZOracleResultSet::GetDouble(int columnIndex) {
  CheckColumnConversion(columnIndex, stDouble);
  // A NUMBER read as its digits is the double that shows it or none, as in
  // the cached rows: 38 digits are no double.
  if (ColumnsInfo[columnIndex - 1].DecimalText) {
    const AnsiString text = GetColumnAsString(columnIndex);
    if (LastWasNull) return 0;
    return ColumnExactDouble(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));
  }
  return ColumnDouble(GetColumnAsDouble(columnIndex), Metadata->GetColumnLabel(columnIndex));
}

long double TZOracleResultSet::GetBigDecimal(int columnIndex) {
  CheckColumnConversion(columnIndex, stBigDecimal);
  const TZSQLVar* variable = GetColumnVar(columnIndex);
  // NULL takes this path too and comes back as 0. Integers and doubles are already numbers in the
  // buffer, so they need no detour through text.
  if (!variable || variable->TypeCode == SQLT_INT || variable->TypeCode == SQLT_FLT)
    return GetColumnAsDouble(columnIndex);
  // A number's digits come back whole or are refused, as in the cached rows.
  const AnsiString text = GetColumnAsString(columnIndex);
  return ColumnExactExtended(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));
}

TByteDynArray TZOracleResultSet::GetBytes(int columnIndex) {
  CheckColumnConversion(columnIndex, stBytes);
  // The bytes are those of the column's text form: a double holding 12.5 gives its characters, not
  // its eight bytes in memory.
  return StrToBytes(GetColumnAsString(columnIndex));
}

TDateTime TZOracleResultSet::GetDate(int columnIndex) {
  CheckColumnConversion(columnIndex, stDate);
  // Cutting toward zero keeps the right day before day 0 as well: -1.75 becomes -1, where rounding
  // down would give -2.
  return std::trunc(GetColumnAsDateTime(columnIndex));
}

TDateTime TZOracleResultSet::GetTime(int columnIndex) {
  CheckColumnConversion(columnIndex, stTime);
  // Before day 0 the time of day counts toward zero as well.
  TDateTime value = GetColumnAsDateTime(columnIndex);
  return SqlTimeOfDay(value);
}

TDateTime TZOracleResultSet::GetTimestamp(int columnIndex) {
  CheckColumnConversion(columnIndex, stTimestamp);
  return GetColumnAsDateTime(columnIndex);
}

Ref<IZBlob> TZOracleResultSet::GetBlob(int columnIndex) {
  CheckBlobColumn(columnIndex);
  // Checks the row and sets LastWasNull, but answers null for a NULL value. The variable is
  // therefore fetched again below, as its type code is needed even then.
  TZSQLVar* present = GetColumnVar(columnIndex);
  TZSQLVar& variable = outVars_->Variable(columnIndex);
  if (variable.TypeCode == SQLT_CLOB || variable.TypeCode == SQLT_BLOB) {
    auto* locator = present ? static_cast<OCILobLocator*>(StoredPointer(variable)) : nullptr;
    // The blob borrows the locator from the column's variable. The next fetch refills that locator
    // and Close frees it, so the blob's value has to be read before either happens.
    return MakeRef<TZOracleBlob>(plainDriver_, connection_, locator, variable.ColType == stBinaryStream);
  }
  if (!present) return MakeRef<TZAbstractBlob>();
  TStringStream stream(GetColumnAsString(columnIndex));
  // Other columns are given as a blob built from their text, with no locator behind it.
  return MakeRef<TZAbstractBlob>(&stream);
}

// --- TZOracleBlob

TZOracleBlob::TZOracleBlob(Ref<IZOraclePlainDriver> plainDriver, Ref<IZOracleConnection> connection,
                           OCILobLocator* locator, bool binary)
    : plainDriver_(std::move(plainDriver)), connection_(std::move(connection)), locator_(locator), binary_(binary) {}

// Only a LOB made by CreateBlob is freed here; a column's LOB is left alone. It needs the locator
// to exist still, which is why FreeVarBlock drops the blob before it frees the descriptor. The
// status is not checked, since an exception leaving a destructor would end the program.
TZOracleBlob::~TZOracleBlob() {
  if (temporary_)
    plainDriver_->OCILobFreeTemporary(connection_->GetContextHandle(), connection_->GetErrorHandle(), locator_);
}

// Reads the error from the connection's handle, the one the LOB calls pass, not from the
// statement's handle that the cursor uses.
void TZOracleBlob::Check(sword status, const char* logText) {
  CheckOracleStatus(plainDriver_.get(), connection_->GetErrorHandle(), status, lcOther, logText);
}

void TZOracleBlob::ReadBlob() {
  // Nothing is fetched when the value was set locally, when there is no locator, when the value is
  // already loaded (a size of 0 counts as loaded) or when the LOB is one this object created to be
  // written.
  if (Updated || !locator_ || BlobSize >= 0 || temporary_) return;
  OCISvcCtx* context = connection_->GetContextHandle();
  OCIError* error = connection_->GetErrorHandle();
  Check(plainDriver_->OCILobOpen(context, error, locator_, OCI_LOB_READONLY), "Open Large Object");
  TMemoryStream stream;
  char buffer[kLobPieceSize];
  // LOB offsets count from 1. A BLOB of 2500 bytes is read at 1, 1025 and 2049 with amounts 1024,
  // 1024 and 452, and the short piece ends the loop. One of 2048 bytes needs a third read at 2049,
  // which finds the end.
  ub4 offset = 1, amount;
  try {
    // A read at the end answers OCI_NO_DATA: the end of an empty LOB or of
    // one whose length is a multiple of the piece.
    do {
      // The client overwrites the amount with what it really read, so it must be set again before
      // each piece.
      amount = kLobPieceSize;
      const sword status = plainDriver_->OCILobRead(context, error, locator_, &amount, offset, buffer,
                                                    kLobPieceSize, nullptr, nullptr, 0, SQLCS_IMPLICIT);
      if (status == OCI_NO_DATA) break;
      Check(status, "Read Large Object");
      if (amount > 0) stream.Write(buffer, static_cast<int>(amount));
      offset += kLobPieceSize;
    } while (amount >= kLobPieceSize);
  } catch (...) {
    // An open LOB left behind would fail every later row of the cursor.
    plainDriver_->OCILobClose(context, error, locator_);
    throw;
  }
  Check(plainDriver_->OCILobClose(context, error, locator_), "Close Large Object");
  // Writing left the position at the end, so it is put back to the start before the stream is
  // handed over.
  stream.SetPosition(0);
  SetStream(&stream);
}

// The base class answers from the loaded value, so the load has to come first; the four accessors
// below follow the same pattern. Once BlobSize is 0 or more, ReadBlob returns at once.
bool TZOracleBlob::IsEmpty() {
  ReadBlob();
  return TZAbstractBlob::IsEmpty();
}

// Without this an unread LOB answered -1, as if it held nothing.
int TZOracleBlob::GetLength() {
  ReadBlob();
  return TZAbstractBlob::GetLength();
}

AnsiString TZOracleBlob::GetString() {
  ReadBlob();
  return TZAbstractBlob::GetString();
}

TByteDynArray TZOracleBlob::GetBytes() {
  ReadBlob();
  return TZAbstractBlob::GetBytes();
}

std::unique_ptr<TStream> TZOracleBlob::GetStream() {
  ReadBlob();
  return TZAbstractBlob::GetStream();
}

Ref<IZBlob> TZOracleBlob::Clone() {
  // The copy shares the locator but starts with temporary_ false, so a temporary LOB is freed
  // once, by the object that created it. A value not yet loaded is read by the copy when it is
  // first asked for.
  auto copy = MakeRef<TZOracleBlob>(plainDriver_, connection_, locator_, binary_);
  copy->BlobData = BlobData;
  copy->BlobSize = BlobSize;
  return copy;
}

void TZOracleBlob::CreateBlob() {
  // The session duration keeps the LOB until it is freed or the session ends, so the destructor's
  // release is what stops temporary LOBs from piling up on a long connection.
  Check(plainDriver_->OCILobCreateTemporary(connection_->GetContextHandle(), connection_->GetErrorHandle(), locator_,
                                            0, 0, binary_ ? OCI_TEMP_BLOB : OCI_TEMP_CLOB, 0, OCI_DURATION_SESSION),
        "Create Large Object");
  // Set only after the check has passed, so the destructor does not try to free a LOB that was
  // never created.
  temporary_ = true;
}

// Expects the value to be set and CreateBlob to have run, the order StoreLob keeps.
void TZOracleBlob::WriteBlob() {
  OCISvcCtx* context = connection_->GetContextHandle();
  OCIError* error = connection_->GetErrorHandle();
  Check(plainDriver_->OCILobOpen(context, error, locator_, OCI_LOB_READWRITE), "Open Large Object");
  sword status;
  if (BlobSize > 0) {
    auto amount = static_cast<ub4>(BlobSize);
    // The whole value goes out in one piece from offset 1, with the same number given as the
    // amount to write and as the buffer's size.
    status = plainDriver_->OCILobWrite(context, error, locator_, &amount, 1, BlobData.data(), amount, OCI_ONE_PIECE,
                                       nullptr, nullptr, 0, SQLCS_IMPLICIT);
  } else {
    status = plainDriver_->OCILobTrim(context, error, locator_, 0);
  }
  Check(status, "Write Large Object");
  Check(plainDriver_->OCILobClose(context, error, locator_), "Close Large Object");
}
