// Common statement behaviour: settings, batches, the last result set, typed
// parameter values and output parameters (see abstract_statement.h).

#include "sql/core/dbc/abstract_statement.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

// --- TZAbstractStatement

TZAbstractStatement::TZAbstractStatement(Ref<IZConnection> connection, TStrings* properties)
    : Connection(std::move(connection)), Properties(std::make_unique<TStringList>()) {
  // The entries go into a list the statement owns; with null properties that list stays empty, so
  // Properties itself is never null after construction.
  if (properties) Properties->AddStrings(properties);
}

TZAbstractStatement::~TZAbstractStatement() = default;

// Close runs here and not in the destructor because a driver's override can only be reached while
// the derived part still exists; from this class's destructor the call would end at this class.
void TZAbstractStatement::BeforeDestruction() {
  try {
    Close();
  } catch (...) {
    // Nobody is left to hear of a failed close; the object goes anyway.
  }
  TZAbstractObject::BeforeDestruction();
}

// The statement holds its last result set and that result set holds the statement, so plain
// counting would never reach zero. When the references left are exactly those of result sets, no
// outside owner remains and the statement lets go of its result. Example: one caller and one open
// result set make 2; the caller's release leaves 1, equal to resultSetHolds_, and the ring is cut.
int TZAbstractStatement::Release() {
  const int left = TZAbstractObject::Release();
  // The test for zero has to come first: at zero the object may already be gone, and
  // resultSetHolds_ must not be read any more.
  if (left <= 0 || left != resultSetHolds_) return left;
  // Kept whole while its results let go of it; the last release goes past
  // this check, so it cannot come back here.
  AddRef();
  // If the caller still holds the result set, only the statement's reference to it goes. The
  // result set then keeps the statement alive until its own hold is reset.
  ReleaseResults();
  return TZAbstractObject::Release();
}

// The member is already empty when the local reference ends the result set, so calls that come
// back into this statement meanwhile find no result to release twice.
void TZAbstractStatement::ReleaseResults() { Ref<IZResultSet> last = std::move(LastResultSet); }

void TZAbstractStatement::RaiseUnsupportedException() { throw EZSQLException(SZUnsupportedOperation); }

void TZAbstractStatement::SetLastResultSet(const Ref<IZResultSet>& resultSet) {
  // Moved out first: closing the old result set lets go of this statement.
  Ref<IZResultSet> previous = std::move(LastResultSet);
  LastResultSet = resultSet;
  // Setting the same result set again must not close it, since it has just become the current one.
  // The local reference keeps the old one alive through its own Close.
  if (previous && previous != resultSet) previous->Close();
}

Ref<IZResultSet> TZAbstractStatement::ExecuteQuery(const AnsiString&) { RaiseUnsupportedException(); }
int TZAbstractStatement::ExecuteUpdate(const AnsiString&) { RaiseUnsupportedException(); }
void TZAbstractStatement::Cancel() { RaiseUnsupportedException(); }

// Closing the statement also closes its last result set. A second call finds none and changes
// nothing.
void TZAbstractStatement::Close() {
  SetLastResultSet(nullptr);
  Closed = true;
}

// The base runs no SQL: it only closes the previous result, puts the update count back to -1 and
// reports that there is no result set.
bool TZAbstractStatement::Execute(const AnsiString&) {
  SetLastResultSet(nullptr);
  LastUpdateCount = -1;
  return false;
}

TZIntegerDynArray TZAbstractStatement::ExecuteBatch() {
  TZIntegerDynArray counts;
  counts.reserve(BatchQueries.size());
  // Each query goes through the virtual ExecuteUpdate, so a driver needs no batch code of its own,
  // while the base's version refuses the first one. The counts stand in the order the queries were
  // added.
  for (const AnsiString& sql : BatchQueries) counts.push_back(ExecuteUpdate(sql));
  // Reached only when every query succeeded; an exception leaves the loop earlier, with the batch
  // still filled and no counts returned.
  ClearBatch();
  return counts;
}

// The statement keeps ownership, so the pointer is good only as long as the statement lives.
TStrings* TZAbstractStatement::GetProperties() { return Properties.get(); }

// --- TZStatementHold

TZStatementHold::TZStatementHold(const Ref<IZStatement>& statement)
    : statement_(statement), counted_(dynamic_cast<TZAbstractStatement*>(statement.get())) {
  // This count runs beside the reference count and lets Release tell result sets from other
  // owners. A null statement, or one not built on TZAbstractStatement, leaves counted_ null, and
  // the hold is then a plain reference.
  if (counted_) ++counted_->resultSetHolds_;
}

// The order matters. The count must drop before the reference does, because Release compares the
// two, and the local reference keeps the statement alive while its counter is touched; it is let
// go at the end of the function. Both members are emptied on the way, so a second Reset does
// nothing.
void TZStatementHold::Reset() {
  Ref<IZStatement> statement = std::move(statement_);
  if (counted_) --std::exchange(counted_, nullptr)->resultSetHolds_;
}

// --- TZAbstractPreparedStatement

TZAbstractPreparedStatement::TZAbstractPreparedStatement(Ref<IZConnection> connection, const AnsiString& sql,
                                                         TStrings* properties)
    : TZAbstractStatement(std::move(connection), properties), SQL(sql) {}

TZAbstractPreparedStatement::~TZAbstractPreparedStatement() = default;

// Keeps the parallel arrays and the count in step. Slots below the new count keep their contents;
// added ones start as stUnknown, the mark of a parameter nobody has set, which TrimInParameters
// looks for.
void TZAbstractPreparedStatement::SetInParamCount(int newCount) {
  InParamValues.resize(newCount);
  InParamTypes.resize(newCount, stUnknown);
  InParamDefaultValues.resize(newCount);
  InParamCount = newCount;
}

void TZAbstractPreparedStatement::EnsureInParam(int parameterIndex) {
  if (parameterIndex < 1) throw ERangeError(SRangeError);
  // Grows but never shrinks, so parameters can be bound in any order: binding 3 first makes three
  // slots, and binding 1 later leaves the third untouched.
  if (parameterIndex > InParamCount) SetInParamCount(parameterIndex);
}

// Every typed setter ends here, which keeps type and value of a slot matched. Parameter numbers
// start at 1, the arrays at 0.
void TZAbstractPreparedStatement::SetInParam(int parameterIndex, TZSQLType sqlType, const TZVariant& value) {
  EnsureInParam(parameterIndex);
  InParamTypes[parameterIndex - 1] = sqlType;
  InParamValues[parameterIndex - 1] = DefaultVarManager()->Clone(value);
}

// May add slots as a setter does, but touches neither type nor value: a slot created here still
// counts as unset.
void TZAbstractPreparedStatement::SetDefaultValue(int parameterIndex, const AnsiString& value) {
  EnsureInParam(parameterIndex);
  InParamDefaultValues[parameterIndex - 1] = value;
}

Ref<IZResultSet> TZAbstractPreparedStatement::ExecuteQueryPrepared() { RaiseUnsupportedException(); }
int TZAbstractPreparedStatement::ExecuteUpdatePrepared() { RaiseUnsupportedException(); }
bool TZAbstractPreparedStatement::ExecutePrepared() { RaiseUnsupportedException(); }
Ref<IZResultSetMetadata> TZAbstractPreparedStatement::GetMetadata() { RaiseUnsupportedException(); }

namespace {

// A value built with the strict manager, as every typed setter stores it.
template <class T, class Setter>
TZVariant Make(Setter set, T data) {
  // T is spelled out by callers where deduction would not do: SetByte widens to 64 bits, and the
  // text setters pass a reference instead of a copy.
  TZVariant value;
  ((*DefaultVarManager()).*set)(value, data);
  return value;
}

}  // namespace

void TZAbstractPreparedStatement::SetNull(int parameterIndex, TZSQLType sqlType) {
  // The type is stored along with the NULL, so a parameter set to NULL with a known type differs
  // from one never set and survives TrimInParameters.
  SetInParam(parameterIndex, sqlType, NullVariant());
}
void TZAbstractPreparedStatement::SetBoolean(int parameterIndex, bool value) {
  SetInParam(parameterIndex, stBoolean, Make(&IZVariantManager::SetAsBoolean, value));
}
// Byte, short, int and long are all stored as the same 64-bit integer kind; only the entry in
// InParamTypes still tells them apart.
void TZAbstractPreparedStatement::SetByte(int parameterIndex, std::int8_t value) {
  SetInParam(parameterIndex, stByte, Make<std::int64_t>(&IZVariantManager::SetAsInteger, value));
}
void TZAbstractPreparedStatement::SetShort(int parameterIndex, std::int16_t value) {
  SetInParam(parameterIndex, stShort, Make<std::int64_t>(&IZVariantManager::SetAsInteger, value));
}
void TZAbstractPreparedStatement::SetInt(int parameterIndex, int value) {
  SetInParam(parameterIndex, stInteger, Make<std::int64_t>(&IZVariantManager::SetAsInteger, value));
}
void TZAbstractPreparedStatement::SetLong(int parameterIndex, std::int64_t value) {
  SetInParam(parameterIndex, stLong, Make(&IZVariantManager::SetAsInteger, value));
}
void TZAbstractPreparedStatement::SetFloat(int parameterIndex, float value) {
  SetInParam(parameterIndex, stFloat, Make<long double>(&IZVariantManager::SetAsFloat, value));
}
void TZAbstractPreparedStatement::SetDouble(int parameterIndex, double value) {
  SetInParam(parameterIndex, stDouble, Make<long double>(&IZVariantManager::SetAsFloat, value));
}
void TZAbstractPreparedStatement::SetBigDecimal(int parameterIndex, long double value) {
  SetInParam(parameterIndex, stBigDecimal, Make(&IZVariantManager::SetAsFloat, value));
}
// A null pointer becomes an empty string, not NULL; a caller who means NULL has to use SetNull.
void TZAbstractPreparedStatement::SetPChar(int parameterIndex, const char* value) {
  SetString(parameterIndex, value ? AnsiString(value) : AnsiString());
}
void TZAbstractPreparedStatement::SetString(int parameterIndex, const AnsiString& value) {
  SetInParam(parameterIndex, stString, Make<const AnsiString&>(&IZVariantManager::SetAsString, value));
}
void TZAbstractPreparedStatement::SetUnicodeString(int parameterIndex, const WideString& value) {
  SetInParam(parameterIndex, stUnicodeString,
             Make<const WideString&>(&IZVariantManager::SetAsUnicodeString, value));
}
// The bytes travel as a string value, and only stBytes tells them from text.
void TZAbstractPreparedStatement::SetBytes(int parameterIndex, const TByteDynArray& value) {
  SetInParam(parameterIndex, stBytes, Make<const AnsiString&>(&IZVariantManager::SetAsString, BytesToStr(value)));
}
// Nothing is cut off here: a time of day within the value stays in it, and stDate alone marks it
// as a date.
void TZAbstractPreparedStatement::SetDate(int parameterIndex, TDateTime value) {
  SetInParam(parameterIndex, stDate, Make(&IZVariantManager::SetAsDateTime, value));
}
void TZAbstractPreparedStatement::SetTime(int parameterIndex, TDateTime value) {
  SetInParam(parameterIndex, stTime, Make(&IZVariantManager::SetAsDateTime, value));
}
void TZAbstractPreparedStatement::SetTimestamp(int parameterIndex, TDateTime value) {
  SetInParam(parameterIndex, stTimestamp, Make(&IZVariantManager::SetAsDateTime, value));
}

// The stream setters wrap the stream as a blob and share SetBlob's type check and storage.
void TZAbstractPreparedStatement::SetAsciiStream(int parameterIndex, TStream* value) {
  SetBlob(parameterIndex, stAsciiStream, MakeRef<TZAbstractBlob>(value));
}
void TZAbstractPreparedStatement::SetUnicodeStream(int parameterIndex, TStream* value) {
  SetBlob(parameterIndex, stUnicodeStream, MakeRef<TZAbstractBlob>(value));
}
void TZAbstractPreparedStatement::SetBinaryStream(int parameterIndex, TStream* value) {
  SetBlob(parameterIndex, stBinaryStream, MakeRef<TZAbstractBlob>(value));
}

void TZAbstractPreparedStatement::SetBlob(int parameterIndex, TZSQLType sqlType, const Ref<IZBlob>& value) {
  // Checked before anything is stored, so a refused call neither adds a slot nor changes one.
  if (!IsStreamSQLType(sqlType)) throw EZSQLException(SZWrongTypeForBlobParameter);
  SetInParam(parameterIndex, sqlType, Make<const Ref<IZInterface>&>(&IZVariantManager::SetAsInterface, value));
}

// The variant does not tell how wide the original number was, so the widest type of its kind is
// taken: 5 set through SetByte is stByte, through here stLong. NULL falls to the default and is
// kept as stString, so the slot counts as set.
void TZAbstractPreparedStatement::SetValue(int parameterIndex, const TZVariant& value) {
  TZSQLType sqlType;
  switch (value.VType) {
    case vtBoolean: sqlType = stBoolean; break;
    case vtInteger: sqlType = stLong; break;
    case vtFloat: sqlType = stBigDecimal; break;
    case vtUnicodeString: sqlType = stUnicodeString; break;
    case vtDateTime: sqlType = stTimestamp; break;
    default: sqlType = stString; break;
  }
  SetInParam(parameterIndex, sqlType, value);
}

// Removes the slots themselves, types and default values included; the next setter grows them
// again.
void TZAbstractPreparedStatement::ClearParameters() { SetInParamCount(0); }

// --- TZAbstractCallableStatement

TZAbstractCallableStatement::TZAbstractCallableStatement(Ref<IZConnection> connection, const AnsiString& sql,
                                                         TStrings* properties)
    : TZAbstractPreparedStatement(std::move(connection), sql, properties) {}

// The output counterpart of SetInParamCount. Added slots have no type, no name and no digits flag,
// so their text is treated as ordinary text.
void TZAbstractCallableStatement::SetOutParamCount(int newCount) {
  OutParamValues.resize(newCount);
  OutParamTypes.resize(newCount, stUnknown);
  OutParamNames.resize(newCount);
  OutParamDigits.resize(newCount, false);
  OutParamCount = newCount;
}

// Every getter reads through here, which is what keeps LastWasNull current. Getters may fetch the
// same output several times; the answer stays the same. A number out of range reads as NULL
// instead of raising.
TZVariant TZAbstractCallableStatement::GetOutParam(int parameterIndex) {
  if (parameterIndex < 1 || parameterIndex > static_cast<int>(OutParamValues.size())) {
    LastWasNull = true;
    return TZVariant();
  }
  TZVariant value = DefaultVarManager()->Clone(OutParamValues[parameterIndex - 1]);
  LastWasNull = DefaultVarManager()->IsNull(value);
  return value;
}

void TZAbstractCallableStatement::RegisterOutParameter(int parameterIndex, int sqlType) {
  if (parameterIndex < 1) throw ERangeError(SRangeError);
  // The count becomes exactly this number, so outputs have to be registered in ascending order: 1,
  // 2, 3 ends with three slots.
  SetOutParamCount(parameterIndex);
  OutParamTypes[parameterIndex - 1] = static_cast<TZSQLType>(sqlType);
}

bool TZAbstractCallableStatement::IsNull(int parameterIndex) {
  // Called only for its effect on LastWasNull; the value is dropped.
  GetOutParam(parameterIndex);
  return LastWasNull;
}

const char* TZAbstractCallableStatement::GetPChar(int parameterIndex) {
  // The returned pointer needs storage that outlives the call. It points into this member and
  // holds only until the next GetPChar on this statement.
  TemporaryString = GetString(parameterIndex);
  return TemporaryString.c_str();
}

// A wide output text the code page cannot carry is refused by its
// character, never read with "?". A flag reads as a result column's and the
// wide getter's text of it; a moment, a date or a time as a result column's
// text, with its fraction of a second.
AnsiString TZAbstractCallableStatement::GetString(int parameterIndex) {
  const TZVariant value = GetOutParam(parameterIndex);
  if (value.VType == vtBoolean) return BoolToStrEx(value.VBoolean);
  if (value.VType == vtDateTime) {
    const auto at = static_cast<std::size_t>(parameterIndex - 1);
    // The registered type decides whether the text shows a date, a time or both; an output without
    // one of those two types is written as a full timestamp.
    const TZSQLType type = at < OutParamTypes.size() ? OutParamTypes[at] : stUnknown;
    return ColumnMomentText(value.VDateTime, type == stDate || type == stTime ? type : stTimestamp);
  }
  return CodePageTextOf(value);
}
WideString TZAbstractCallableStatement::GetUnicodeString(int parameterIndex) {
  // Does not pass through GetString, so the code page refusal there does not apply to wide text
  // read this way.
  return SoftVarManager()->GetAsUnicodeString(GetOutParam(parameterIndex));
}
// A flag as a result column reads one: a text or a number's digits only a
// flag word, 0 or 1 (2 would be written back as 1, "abc" is neither), a
// fraction none (0.5 is neither).
bool TZAbstractCallableStatement::GetBoolean(int parameterIndex) {
  const TZVariant value = GetOutParam(parameterIndex);
  bool flag = false;
  if (value.VType == vtString || value.VType == vtUnicodeString || IsDigitsOutput(parameterIndex, value)) {
    const AnsiString text = GetString(parameterIndex);
    if (!TryColumnBoolean(text.data(), text.size(), flag)) RaiseOutputNotHeld(parameterIndex, "a Boolean");
    return flag;
  }
  // NaN is unequal to itself and is therefore refused here as well; a whole 1.0 passes on to the
  // soft manager.
  if (value.VType == vtFloat && std::trunc(value.VFloat) != value.VFloat)
    RaiseOutputNotHeld(parameterIndex, "a Boolean");
  return SoftVarManager()->GetAsBoolean(value);
}
// The casts in the narrow getters lose nothing, because WholeOutput has already refused what the
// given number of bits cannot hold.
std::int8_t TZAbstractCallableStatement::GetByte(int parameterIndex) {
  return static_cast<std::int8_t>(WholeOutput(parameterIndex, 8));
}
std::int16_t TZAbstractCallableStatement::GetShort(int parameterIndex) {
  return static_cast<std::int16_t>(WholeOutput(parameterIndex, 16));
}
int TZAbstractCallableStatement::GetInt(int parameterIndex) { return static_cast<int>(WholeOutput(parameterIndex, 32)); }
std::int64_t TZAbstractCallableStatement::GetLong(int parameterIndex) { return WholeOutput(parameterIndex, 64); }

float TZAbstractCallableStatement::GetFloat(int parameterIndex) {
  const TZVariant value = GetOutParam(parameterIndex);
  if (IsDigitsOutput(parameterIndex, value)) {
    const AnsiString text = GetString(parameterIndex);
    // Digits are converted straight from their text; going through NumberOutput would round to
    // long double first and to float a second time.
    return ColumnExactFloat(text.data(), text.size(), OutParamName(parameterIndex));
  }
  const long double number = NumberOutput(parameterIndex, value);
  // The result columns' rule decides; a refusal names the output as it came.
  try {
    return ColumnFloat(number, OutParamName(parameterIndex));
  } catch (const EZSQLException&) {
    // Replaces the first exception, whose number had already been converted, with one quoting the
    // output's own text.
    RaiseOutputNotHeld(parameterIndex, "a float");
  }
}

// The same two ways as GetFloat: digits straight from the text, everything else as a long double
// narrowed by the column rule.
double TZAbstractCallableStatement::GetDouble(int parameterIndex) {
  const TZVariant value = GetOutParam(parameterIndex);
  if (IsDigitsOutput(parameterIndex, value)) {
    const AnsiString text = GetString(parameterIndex);
    return ColumnExactDouble(text.data(), text.size(), OutParamName(parameterIndex));
  }
  const long double number = NumberOutput(parameterIndex, value);
  try {
    return ColumnDouble(number, OutParamName(parameterIndex));
  } catch (const EZSQLException&) {
    RaiseOutputNotHeld(parameterIndex, "a double");
  }
}

long double TZAbstractCallableStatement::GetBigDecimal(int parameterIndex) {
  const TZVariant value = GetOutParam(parameterIndex);
  if (IsDigitsOutput(parameterIndex, value)) {
    const AnsiString text = GetString(parameterIndex);
    return ColumnExactExtended(text.data(), text.size(), OutParamName(parameterIndex));
  }
  // Needs no narrowing step, since long double is what NumberOutput already returns.
  return NumberOutput(parameterIndex, value);
}
TByteDynArray TZAbstractCallableStatement::GetBytes(int parameterIndex) {
  // The bytes are those of GetString's text, so a flag or a moment yields its written form, and
  // wide text must fit the code page.
  return StrToBytes(GetString(parameterIndex));
}
// The day of a moment, as a result column's date.
TDateTime TZAbstractCallableStatement::GetDate(int parameterIndex) {
  // A TDateTime counts days in its whole part and the time of day in its fraction: 45000.75
  // becomes 45000.
  return std::trunc(MomentOutput(parameterIndex, "a date", true));
}
// The time of day of a moment; a time alone keeps its span.
TDateTime TZAbstractCallableStatement::GetTime(int parameterIndex) {
  const TDateTime value = MomentOutput(parameterIndex, "a time", false);
  const TZVariant output = GetOutParam(parameterIndex);
  // Only a text output can be a time alone. A vtDateTime output is taken as a moment, and just its
  // time of day is handed out.
  const bool timeAlone = (output.VType == vtString || output.VType == vtUnicodeString) &&
                         !LooksLikeSqlDate(GetString(parameterIndex).c_str());
  return timeAlone ? SqlTimeValue(value) : SqlTimeOfDay(value);
}
TDateTime TZAbstractCallableStatement::GetTimestamp(int parameterIndex) {
  return MomentOutput(parameterIndex, "a moment", true);
}

AnsiString TZAbstractCallableStatement::OutParamName(int parameterIndex) const {
  // A parameter number of 0 wraps to a huge index here and fails the size test, so it falls back
  // to the number as text, as an unnamed output does.
  const auto at = static_cast<std::size_t>(parameterIndex - 1);
  return at < OutParamNames.size() && !OutParamNames[at].empty() ? OutParamNames[at] : IntToStr(parameterIndex);
}

bool TZAbstractCallableStatement::IsDigitsOutput(int parameterIndex, const TZVariant& value) const {
  const auto at = static_cast<std::size_t>(parameterIndex - 1);
  // The flag counts only while the value is text; an output that arrived as a real number takes
  // the ordinary numeric way even when flagged.
  return (value.VType == vtString || value.VType == vtUnicodeString) && at < OutParamDigits.size() &&
         OutParamDigits[at];
}

// Shared by the whole-number getters: the value is either returned unchanged within the signed
// range of the given bits or refused, never cut or wrapped. NULL gives 0, and LastWasNull tells it
// from a real 0.
std::int64_t TZAbstractCallableStatement::WholeOutput(int parameterIndex, int bits) {
  const TZVariant value = GetOutParam(parameterIndex);
  const long long limit = GreatestWhole(bits);
  switch (value.VType) {
    case vtNull: return 0;
    case vtBoolean: return value.VBoolean ? 1 : 0;
    case vtInteger:
      // The lower bound reaches one further than the upper, as signed integers do: a limit of 127
      // allows -128 to 127.
      if (value.VInteger <= limit && value.VInteger >= -limit - 1) return value.VInteger;
      break;
    // A fraction cut off would hand out another number than the one sent.
    case vtFloat:
      // 2.0 passes as 2 and 2.5 is refused. NaN fails the first comparison and infinity the range,
      // so neither reaches the cast.
      if (std::trunc(value.VFloat) == value.VFloat && value.VFloat <= static_cast<long double>(limit) &&
          value.VFloat >= -static_cast<long double>(limit) - 1)
        return static_cast<std::int64_t>(value.VFloat);
      break;
    case vtString:
    case vtUnicodeString: {
      const AnsiString text = GetString(parameterIndex);
      return ColumnWholeNumber(text.data(), text.size(), OutParamName(parameterIndex), bits);
    }
    default: break;
  }
  // Reached by the cases that break: a number out of range, a fraction, or a kind that is no
  // number, such as a moment.
  RaiseOutputNotHeld(parameterIndex, IntegerTypeText(bits).c_str());
}

// The value must be the output of this same parameterIndex, because text is fetched again by its
// number and errors are named after it.
long double TZAbstractCallableStatement::NumberOutput(int parameterIndex, const TZVariant& value) {
  switch (value.VType) {
    case vtNull: return 0;
    case vtBoolean: return value.VBoolean ? 1 : 0;
    case vtInteger: return static_cast<long double>(value.VInteger);
    case vtFloat: return value.VFloat;
    case vtString:
    case vtUnicodeString: return ColumnTextNumber(GetString(parameterIndex), OutParamName(parameterIndex));
    default: RaiseOutputNotHeld(parameterIndex, "a number");
  }
}

// A number is no moment: read as a day number it would pass for one.
TDateTime TZAbstractCallableStatement::MomentOutput(int parameterIndex, const char* what, bool spanAsMoment) {
  const TZVariant value = GetOutParam(parameterIndex);
  TDateTime moment = 0;
  switch (value.VType) {
    // NULL reads as 0, which is also a valid moment; only LastWasNull separates the two.
    case vtNull: return 0;
    case vtDateTime: return value.VDateTime;
    case vtString:
    case vtUnicodeString:
      // spanAsMoment is true for dates and timestamps and false for GetTime, which sorts out a
      // time without a date itself.
      if (TryColumnDateTime(GetString(parameterIndex), spanAsMoment, moment)) return moment;
      break;
    default: break;
  }
  RaiseOutputNotHeld(parameterIndex, what);
}

void TZAbstractCallableStatement::RaiseOutputNotHeld(int parameterIndex, const char* what) {
  // GetString never raises through this method, so the two cannot call each other in a circle.
  // Wide text it refuses raises its own error instead.
  const AnsiString text = GetString(parameterIndex);
  RaiseColumnValueNotHeld(text.data(), text.size(), OutParamName(parameterIndex), what);
}

// Hands out the value in the kind it arrived in, without the checks of the typed getters.
TZVariant TZAbstractCallableStatement::GetValue(int parameterIndex) { return GetOutParam(parameterIndex); }

void TZAbstractCallableStatement::ClearParameters() {
  TZAbstractPreparedStatement::ClearParameters();
  // Output registrations go too, so outputs must be registered again after clearing.
  SetOutParamCount(0);
}

// Closes the gaps left by slots nobody set: with only 2 and 4 bound, they become 1 and 2. Call it
// once binding is done, since the old numbers then no longer fit. A NULL set with a type is kept.
void TZAbstractCallableStatement::TrimInParameters() {
  TZVariantDynArray values;
  TZSQLTypeArray types;
  for (int i = 0; i < InParamCount; ++i) {
    if (InParamTypes[static_cast<std::size_t>(i)] == stUnknown) continue;
    values.push_back(InParamValues[static_cast<std::size_t>(i)]);
    types.push_back(InParamTypes[static_cast<std::size_t>(i)]);
  }
  // Nothing was dropped, so the arrays stay as they are.
  if (static_cast<int>(values.size()) == InParamCount) return;
  InParamValues = std::move(values);
  InParamTypes = std::move(types);
  SetInParamCount(static_cast<int>(InParamValues.size()));
}

AnsiString TZAbstractCallableStatement::InParameterMarkers() const {
  AnsiString markers;
  for (int i = 0; i < static_cast<int>(InParamValues.size()); ++i) markers += i == 0 ? "?" : ",?";
  // Three parameters give "(?,?,?)", none gives an empty text without parentheses. Unset slots
  // count as well unless TrimInParameters ran before.
  return markers.empty() ? markers : "(" + markers + ")";
}
