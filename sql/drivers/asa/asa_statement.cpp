// Running SQL on an ASA connection. Texts are prepared into a statement
// number of the client and executed with the parameter area bound, or
// opened as a named cursor whose rows the ASA result set reads; the number
// lives until the text changes or the statement closes.

#include "sql/drivers/asa/asa_statement.h"

#include <cstdint>
#include <utility>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/core/variant.h"
#include "sql/drivers/asa/asa_result_set.h"
#include "sql/drivers/asa/asa_utils.h"

// --- the connection's statement factories, kept beside the statements they make

Ref<IZStatement> TZASAConnection::NewStatement(TStrings* info) {
  // The statement's constructor takes the connection's client handle for its parameter and column
  // areas, so a closed connection has to be opened before the object is made.
  if (IsClosed()) Open();
  return MakeRef<TZASAStatement>(Ref<IZASAConnection>(this), info);
}

Ref<IZPreparedStatement> TZASAConnection::NewPreparedStatement(const AnsiString& sql, TStrings* info) {
  // Opening must come first here for a second reason: the constructor prepares sql at once, so a
  // text the server refuses raises its error from this factory and not from the first execution.
  if (IsClosed()) Open();
  return MakeRef<TZASAPreparedStatement>(Ref<IZASAConnection>(this), sql, info);
}

Ref<IZCallableStatement> TZASAConnection::NewCallableStatement(const AnsiString& sql, TStrings* info) {
  // Only the areas need the open connection at this point. The call text depends on the input
  // parameters, so it is formed and prepared at execution, and a wrong procedure name shows up
  // there.
  if (IsClosed()) Open();
  return MakeRef<TZASACallableStatement>(Ref<IZASAConnection>(this), sql, info);
}

namespace {

// Variables a new area has room for, not a limit. A describe reports the number it found in sqld
// and the room in sqln; with 35 columns the first describe finds room for 20, so the area is
// allocated again for 35 and described a second time.
constexpr int kAreaSize = 20;
constexpr int kFetchSize = 20;
constexpr int kCursorNameLength = 12;
constexpr short kOptionsUpdatable = 0x1020;
constexpr short kOptionsReadOnly = 0x22;
constexpr short kOptionInsensitive = 0x400;
// A call hands its long outputs out whole or cut, never in pieces.
constexpr char kOutputCut[] = "The value of output parameter %s is longer than a call can hand out (65519 bytes)";

// Judges the last client call by the sqlcode it left in the connection's SQLCA. It has to follow
// that call directly, because the next one on the same handle reports its own outcome there.
void Check(IZASAConnection& connection, const AnsiString& sql) {
  CheckASAError(connection.GetPlainDriver().get(), connection.GetDBHandle(), lcExecute, sql);
}

// Records work that succeeded, so callers reach it after Check. Failures are logged by
// CheckASAError with their code and message.
void Log(IZASAConnection& connection, const AnsiString& sql) {
  DriverManager()->LogMessage(lcExecute, connection.GetPlainDriver()->GetProtocol(), sql);
}

Ref<IZASASQLDA> NewArea(IZASAConnection& connection, const AnsiString& cursorName) {
  return MakeRef<TZASASQLDA>(connection.GetPlainDriver(), connection.GetDBHandle(), cursorName, kAreaSize);
}

// Every statement starts with the same fetch size, kind of result and a
// cursor name of its own.
void InitStatement(TZAbstractStatement& statement) {
  // These are starting values: Open reads fetch size, concurrency and result type again each time
  // it opens a cursor, so a later change by the caller takes effect at the next execution. The
  // cursor name must be set before NewArea is called, since the area is built with it.
  statement.SetFetchSize(kFetchSize);
  statement.SetResultSetConcurrency(rcUpdatable);
  statement.SetResultSetType(rtScrollSensitive);
  statement.SetCursorName(RandomString(kCursorNameLength));
}

// value as the client's integer type T; one beyond it is refused by the
// parameter's number, never cut to T's bytes (a TINYINT is unsigned).
template <class T>
T IntegerParameter(int i, std::int64_t value, const char* typeName) {
  // The test comes before the cast because the cast alone would wrap: 300 as a tinyint would
  // become 44. With T as uint8_t, 255 passes while 256 and -1 are refused, and i = 0 is reported
  // as parameter 1.
  if (!std::in_range<T>(value))
    throw EZSQLException(Format("Parameter %d: %s", {i + 1, Format(SZNumberOutOfRange, {IntToStr(value), typeName})}));
  return static_cast<T>(value);
}

// Writes one value that is not null into variable i, counted from 0. The declared type picks the
// update method, and the soft manager converts the variant to it, so the variant's own type need
// not match. The three narrower integer types pass through IntegerParameter; stLong already has
// the full 64 bits.
void BindParameter(IZASASQLDA* area, int i, TZSQLType type, const TZVariant& value) {
  const IZVariantManager& soft = *SoftVarManager();
  switch (type) {
    case stBoolean: area->UpdateBoolean(i, soft.GetAsBoolean(value)); break;
    case stByte: area->UpdateByte(i, IntegerParameter<std::uint8_t>(i, soft.GetAsInteger(value), "a tinyint")); break;
    case stShort: area->UpdateShort(i, IntegerParameter<std::int16_t>(i, soft.GetAsInteger(value), "a smallint")); break;
    case stInteger: area->UpdateInt(i, IntegerParameter<std::int32_t>(i, soft.GetAsInteger(value), "an int")); break;
    case stLong: area->UpdateLong(i, soft.GetAsInteger(value)); break;
    case stFloat: area->UpdateFloat(i, static_cast<float>(soft.GetAsFloat(value))); break;
    case stDouble: area->UpdateDouble(i, static_cast<double>(soft.GetAsFloat(value))); break;
    case stBigDecimal: area->UpdateBigDecimal(i, soft.GetAsFloat(value)); break;
    case stString: area->UpdateString(i, soft.GetAsString(value)); break;
    case stUnicodeString: area->UpdateString(i, WideToAnsi(soft.GetAsUnicodeString(value))); break;
    case stBytes: area->UpdateBytes(i, StrToBytes(soft.GetAsString(value))); break;
    case stDate: area->UpdateDate(i, soft.GetAsDateTime(value)); break;
    case stTime: area->UpdateTime(i, soft.GetAsDateTime(value)); break;
    case stTimestamp: area->UpdateTimestamp(i, soft.GetAsDateTime(value)); break;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream: {
      Ref<IZBlob> blob = Ref<IZBlob>(dynamic_cast<IZBlob*>(DefaultVarManager()->GetAsInterface(value).get()));
      if (blob && !blob->IsEmpty()) area->WriteBlob(i, blob->GetStream().get());
      break;
    }
    // Raised in the middle of the loop in PrepareParameters, so variables before this one have
    // already been filled. The statement is not executed, as binding comes before the client call.
    default: throw EZASAConvertError(SZUnsupportedParameterType);
  }
}

}  // namespace

// The area's count must match exactly, while the arrays may be longer: with two markers, three
// values are accepted and the third is ignored, but two values for three markers are refused.
// Checking everything up front keeps the loop from indexing past an array.
void PrepareParameters(const TZVariantDynArray& values, const TZSQLTypeArray& types, int count,
                       IZASASQLDA* paramSqlData) {
  // The arrays must hold a value and a type for each marker.
  if (paramSqlData->GetFieldCount() != count || static_cast<int>(values.size()) < count ||
      static_cast<int>(types.size()) < count)
    throw EZSQLException(SZInvalidInputParameterCount);
  // Null is tested before the type is looked at, so a null value binds even when its type is one
  // BindParameter would refuse.
  for (int i = 0; i < count; ++i) {
    if (DefaultVarManager()->IsNull(values[i]))
      paramSqlData->UpdateNull(i, true);
    else
      BindParameter(paramSqlData, i, types[i], values[i]);
  }
}

// The settings InitStatement gives, updatable and scroll-sensitive, yield 0x1020. A
// scroll-insensitive result adds its bit to either base: 0x1420 when updatable, 0x422 when
// read-only.
short CursorOptions(IZStatement& statement) {
  short options = statement.GetResultSetConcurrency() == rcUpdatable ? kOptionsUpdatable : kOptionsReadOnly;
  if (statement.GetResultSetType() == rtScrollInsensitive) options |= kOptionInsensitive;
  return options;
}

// Used when the columns are known only once the cursor is open: by Open for the first result and
// by GetMoreResults for each later one. The area restarts at its default size, whatever the
// previous result needed.
void DescribeCursor(IZASAConnection& connection, IZASASQLDA& sqlData, const AnsiString& cursor,
                    const AnsiString& sql) {
  IZASAPlainDriver& plain = *connection.GetPlainDriver();
  sqlData.AllocateSQLDA(kAreaSize);
  plain.dbpp_describe_cursor(connection.GetDBHandle(), cursor.c_str(), sqlData.GetData(), kDescribeKindColumns);
  Check(connection, sql);
  // Tested before the size comparison because a result without columns would pass that one and
  // leave an empty area for the result set to read.
  if (sqlData.GetData()->sqld == 0) throw EZSQLException(SZCanNotRetrieveResultSetData);
  if (sqlData.GetData()->sqld > sqlData.GetData()->sqln) {
    sqlData.AllocateSQLDA(sqlData.GetData()->sqld);
    plain.dbpp_describe_cursor(connection.GetDBHandle(), cursor.c_str(), sqlData.GetData(), kDescribeKindColumns);
    Check(connection, sql);
  }
  // Fields are set up last, since a second describe works on a newly allocated area and anything
  // prepared on the first would be lost.
  sqlData.InitFields();
}

// --- TZASAStatementState

TZASAStatementState::TZASAStatementState(Ref<IZASAConnection> connection, IZStatement* statement)
    : connection(std::move(connection)),
      cachedBlob(StrToBoolEx(GetStatementProperty(statement, "cashedblob", "true"))) {}

// The cursor goes first because it was opened on the statement number dropped next. Zero means no
// number is held, so a second call drops nothing. The close is left unchecked so that a failure
// there cannot keep the number from being dropped.
void TZASAStatementState::Close(const AnsiString& cursorName, bool closed) {
  IZASAPlainDriver& plain = *connection->GetPlainDriver();
  if (!closed) plain.dbpp_close(connection->GetDBHandle(), cursorName.c_str());
  if (stmtNum != 0) {
    plain.dbpp_dropstmt(connection->GetDBHandle(), nullptr, nullptr, &stmtNum);
    stmtNum = 0;
  }
}

void TZASAStatementState::Cancel(const AnsiString& sql) {
  connection->GetPlainDriver()->db_cancel_request(connection->GetDBHandle());
  Check(*connection, sql);
}

void TZASAStatementState::Prepare(const AnsiString& sql, IZASASQLDA& params, IZASASQLDA& columns) {
  IZASAPlainDriver& plain = *connection->GetPlainDriver();
  SQLCA* handle = connection->GetDBHandle();
  // A first call finds both areas as the constructor made them. A later one may find them grown or
  // filled for the previous text, so they go back to the default size, and a number still held is
  // dropped before the client writes a new one into stmtNum.
  if (prepared) {
    params.AllocateSQLDA(kAreaSize);
    columns.AllocateSQLDA(kAreaSize);
    if (stmtNum != 0) plain.dbpp_dropstmt(handle, nullptr, nullptr, &stmtNum);
    stmtNum = 0;
  }
  try {
    // One client call yields the statement number and the description of the parameters. The
    // columns need a describe of their own below, because they go into a different area.
    plain.dbpp_prepare_describe(handle, nullptr, &stmtNum, sql.c_str(), params.GetData(), kDescribeParams, 0);
    Check(*connection, sql);
    // Zero here means the columns cannot be described from the statement alone. The flag makes
    // this method skip them, makes Open describe the cursor instead, and lets GetMoreResults go on
    // to further results. It must be read before the next client call on the handle.
    moreResults = handle->sqlerrd[2] == 0;
    if (params.GetData()->sqld > params.GetData()->sqln) {
      params.AllocateSQLDA(params.GetData()->sqld);
      plain.dbpp_describe(handle, nullptr, &stmtNum, params.GetData(), kDescribeKindParams);
      Check(*connection, sql);
    }
    if (!moreResults) {
      plain.dbpp_describe(handle, nullptr, &stmtNum, columns.GetData(), kDescribeKindColumns);
      Check(*connection, sql);
      if (columns.GetData()->sqld > columns.GetData()->sqln) {
        columns.AllocateSQLDA(columns.GetData()->sqld);
        plain.dbpp_describe(handle, nullptr, &stmtNum, columns.GetData(), kDescribeKindColumns);
        Check(*connection, sql);
      }
      columns.InitFields();
    }
    // Set only when every describe has succeeded. The callable statement relies on it to decide
    // whether it must build and prepare its call text first.
    prepared = true;
    Log(*connection, "Prepare: " + sql);
  } catch (...) {
    // Forgotten once dropped: a later Close must not drop a number the
    // client may since have given to another statement.
    if (stmtNum != 0) plain.dbpp_dropstmt(handle, nullptr, nullptr, &stmtNum);
    stmtNum = 0;
    throw;
  }
}

// Expects a prepared number in stmtNum and, for a statement with parameters, an area already
// filled by PrepareParameters. The caller passes its own Closed flag by reference, so that its
// Close knows whether there is a cursor to end.
Ref<IZResultSet> TZASAStatementState::Open(const Ref<IZStatement>& statement, const AnsiString& cursorName,
                                           bool& closed, const AnsiString& sql, IZASASQLDA* params,
                                           const Ref<IZASASQLDA>& columns, const AnsiString& describeSql) {
  IZASAPlainDriver& plain = *connection->GetPlainDriver();
  SQLCA* handle = connection->GetDBHandle();
  // The client refuses to open a cursor that is open already.
  if (!closed) plain.dbpp_close(handle, cursorName.c_str());
  plain.dbpp_open(handle, cursorName.c_str(), nullptr, &stmtNum, params ? params->GetData() : nullptr,
                  CheckedNarrow<short>(statement->GetFetchSize()), 0, CursorOptions(*statement));
  Check(*connection, sql);
  // Cleared before the steps that can still fail. The handler below closes the statement, and that
  // Close ends the cursor only if the flag says it is open.
  closed = false;
  try {
    // The columns must be in the area before the result set is made from it. For a statement with
    // a single result they were described and set up at preparation, so nothing is done here.
    if (moreResults) DescribeCursor(*connection, *columns, cursorName, describeSql);
    auto native = MakeRef<TZASAResultSet>(statement, sql, stmtNum, cursorName, columns, cachedBlob);
    Ref<IZResultSet> result = CachedUnlessForwardReadOnly<TZASACachedResolver>(sql, statement, native);
    Log(*connection, sql);
    return result;
  } catch (...) {
    // Ends the cursor and drops the statement number together, so a failed describe or result set
    // leaves neither behind on the connection.
    statement->Close();
    throw;
  }
}

// Runs without a cursor. The parameters must be bound beforehand, and an output area needs its
// buffers in place, because the client writes the row into them during this call.
int TZASAStatementState::ExecuteInto(IZASASQLDA& params, IZASASQLDA* output, const AnsiString& sql,
                                     bool passTooManyRows) {
  SQLCA* handle = connection->GetDBHandle();
  connection->GetPlainDriver()->dbpp_execute_into(handle, nullptr, nullptr, &stmtNum, params.GetData(),
                                                  output ? output->GetData() : nullptr);
  // Check throws for any negative code, so the one tolerated code has to be tested ahead of it.
  // With -185 and passTooManyRows set, the check is skipped and the count is still returned;
  // without the flag the same code raises an error.
  if (handle->sqlcode != kSqlTooManyRows || !passTooManyRows) Check(*connection, sql);
  return handle->sqlerrd[2];
}

// Moves the open cursor on and describes the new result into the same area that the earlier result
// set was given, so the description of the previous columns is replaced.
bool TZASAStatementState::GetMoreResults(const AnsiString& cursorName, IZASASQLDA& columns) {
  if (!moreResults) return false;
  connection->GetPlainDriver()->dbpp_resume(connection->GetDBHandle(), cursorName.c_str());
  Check(*connection, "");
  // The end of the results is not an error to Check, which lets codes of zero and above pass, so
  // it has to be recognised by its own code here. Describing the cursor after it would have no
  // result to work on.
  if (connection->GetDBHandle()->sqlcode == kSqlNoMoreResults) return false;
  DescribeCursor(*connection, columns, cursorName, "");
  return true;
}

// --- TZASAStatement

TZASAStatement::TZASAStatement(Ref<IZASAConnection> connection, TStrings* properties)
    : TZAbstractStatement(connection, properties), state_(connection, this) {
  // The state member is built after the base class, whose properties it reads for the blob
  // setting. The cursor name is chosen here, before the area that is created with it.
  InitStatement(*this);
  sqlData_ = NewArea(*connection, CursorName);
}

// Prepares the text to learn whether it has columns, and opens a cursor only if it has, or if its
// columns can be known only from the open cursor. An earlier query of this statement is closed
// first, so its result set ends here.
bool TZASAStatement::TryQuery(const AnsiString& sql, Ref<IZResultSet>& result) {
  Close();
  IZASAConnection& connection = *state_.connection;
  IZASAPlainDriver& plain = *connection.GetPlainDriver();
  SQLCA* handle = connection.GetDBHandle();
  try {
    plain.dbpp_prepare_describe(handle, nullptr, &state_.stmtNum, sql.c_str(), sqlData_->GetData(), kDescribeResult,
                                0);
    Check(connection, sql);
    state_.moreResults = handle->sqlerrd[2] == 0;
    if (!state_.moreResults) {
      // A text such as an UPDATE is described with no columns. Its number is dropped and false is
      // returned, after which Execute sends the text through ExecuteUpdate; preparing it did not
      // run it.
      if (sqlData_->GetData()->sqld == 0) {
        Close();
        return false;
      }
      if (sqlData_->GetData()->sqld > sqlData_->GetData()->sqln) {
        sqlData_->AllocateSQLDA(sqlData_->GetData()->sqld);
        plain.dbpp_describe(handle, nullptr, &state_.stmtNum, sqlData_->GetData(), kDescribeKindColumns);
        Check(connection, sql);
      }
      sqlData_->InitFields();
    }
    // A query has no update count, so -1 replaces whatever an earlier update left.
    LastUpdateCount = -1;
    result = state_.Open(Ref<IZStatement>(this), CursorName, Closed, sql, nullptr, sqlData_, sql);
    return true;
  } catch (...) {
    Close();
    throw;
  }
}

Ref<IZResultSet> TZASAStatement::ExecuteQuery(const AnsiString& sql) {
  Ref<IZResultSet> result;
  if (!TryQuery(sql, result)) throw EZSQLException(SZCanNotRetrieveResultSetData);
  return result;
}

int TZASAStatement::ExecuteUpdate(const AnsiString& sql) {
  Close();
  IZASAConnection& connection = *state_.connection;
  // Reset before the call, so a failed execution leaves -1 and not the count of the update before
  // it.
  LastUpdateCount = -1;
  connection.GetPlainDriver()->dbpp_execute_imm(connection.GetDBHandle(), sql.c_str());
  Check(connection, sql);
  LastUpdateCount = connection.GetDBHandle()->sqlerrd[2];
  Log(connection, sql);
  return LastUpdateCount;
}

bool TZASAStatement::Execute(const AnsiString& sql) {
  Ref<IZResultSet> result;
  if (TryQuery(sql, result)) {
    SetLastResultSet(result);
    return true;
  }
  ExecuteUpdate(sql);
  return false;
}

bool TZASAStatement::GetMoreResults() { return state_.GetMoreResults(CursorName, *sqlData_); }

void TZASAStatement::Close() {
  state_.Close(CursorName, Closed);
  TZAbstractStatement::Close();
}

void TZASAStatement::Cancel() { state_.Cancel(""); }

// --- TZASAPreparedStatement

TZASAPreparedStatement::TZASAPreparedStatement(Ref<IZASAConnection> connection, const AnsiString& sql,
                                               TStrings* properties)
    : TZAbstractPreparedStatement(connection, sql, properties), state_(connection, this) {
  // Sets the cursor name for both areas. Prepare comes last because it describes the parameters
  // into one and the columns into the other.
  InitStatement(*this);
  paramSqlData_ = NewArea(*connection, CursorName);
  sqlData_ = NewArea(*connection, CursorName);
  state_.Prepare(SQL, *paramSqlData_, *sqlData_);
}

// The same text keeps its statement number, so repeated executions only bind new values. A new
// text first closes the old cursor and number, and SQL is replaced before Prepare so that errors
// and log entries name the new text.
void TZASAPreparedStatement::PrepareText(const AnsiString& sql) {
  if (sql == SQL) return;
  Close();
  SQL = sql;
  state_.Prepare(SQL, *paramSqlData_, *sqlData_);
}

Ref<IZResultSet> TZASAPreparedStatement::ExecuteQuery(const AnsiString& sql) {
  PrepareText(sql);
  return ExecuteQueryPrepared();
}

int TZASAPreparedStatement::ExecuteUpdate(const AnsiString& sql) {
  PrepareText(sql);
  return ExecuteUpdatePrepared();
}

bool TZASAPreparedStatement::Execute(const AnsiString& sql) {
  PrepareText(sql);
  return ExecutePrepared();
}

Ref<IZResultSet> TZASAPreparedStatement::ExecuteQueryPrepared() {
  PrepareParameters(InParamValues, InParamTypes, InParamCount, paramSqlData_.get());
  LastUpdateCount = -1;
  return state_.Open(Ref<IZStatement>(this), CursorName, Closed, SQL, paramSqlData_.get(), sqlData_, "");
}

int TZASAPreparedStatement::ExecuteUpdatePrepared() {
  PrepareParameters(InParamValues, InParamTypes, InParamCount, paramSqlData_.get());
  // A SELECT run for its count yields several rows into no output area.
  LastUpdateCount = state_.ExecuteInto(*paramSqlData_, nullptr, SQL, sqlData_->GetFieldCount() > 0);
  Log(*state_.connection, SQL);
  return LastUpdateCount;
}

bool TZASAPreparedStatement::ExecutePrepared() {
  // Decided from what Prepare learned, without asking the server again. The moreResults flag is
  // tested first because the column area was not described in that case, and its count says
  // nothing about the statement.
  if (!state_.moreResults && sqlData_->GetData()->sqld == 0) {
    ExecuteUpdatePrepared();
    return false;
  }
  SetLastResultSet(ExecuteQueryPrepared());
  return true;
}

bool TZASAPreparedStatement::GetMoreResults() { return state_.GetMoreResults(CursorName, *sqlData_); }

void TZASAPreparedStatement::Close() {
  state_.Close(CursorName, Closed);
  TZAbstractStatement::Close();
}

void TZASAPreparedStatement::Cancel() { state_.Cancel(SQL); }

// --- TZASACallableStatement

TZASACallableStatement::TZASACallableStatement(Ref<IZASAConnection> connection, const AnsiString& procedure,
                                               TStrings* properties)
    : TZAbstractCallableStatement(connection, procedure, properties), state_(connection, this) {
  InitStatement(*this);
  paramSqlData_ = NewArea(*connection, CursorName);
  sqlData_ = NewArea(*connection, CursorName);
}

// Inputs are trimmed first because the marker list is built from what remains. With two inputs
// left for a procedure p, the text is "call p(?,?)"; another number of inputs gives another text
// and a new preparation.
void TZASACallableStatement::PrepareCall() {
  TrimInParameters();
  const AnsiString text = "call " + SQL + InParameterMarkers();
  if (state_.prepared && text == callText_) return;
  Close();
  state_.Prepare(text, *paramSqlData_, *sqlData_);
  callText_ = text;
}

Ref<IZResultSet> TZASACallableStatement::ExecuteQuery(const AnsiString&) {
  PrepareCall();
  return ExecuteQueryPrepared();
}

int TZASACallableStatement::ExecuteUpdate(const AnsiString&) {
  PrepareCall();
  return ExecuteUpdatePrepared();
}

bool TZASACallableStatement::Execute(const AnsiString&) {
  PrepareCall();
  return ExecutePrepared();
}

Ref<IZResultSet> TZASACallableStatement::ExecuteQueryPrepared() {
  // ExecuteQuery prepares the call and comes back here with prepared set, or throws, so the detour
  // is taken at most once. The other two Prepared methods work the same way.
  if (!state_.prepared) return ExecuteQuery(SQL);
  PrepareParameters(InParamValues, InParamTypes, InParamCount, paramSqlData_.get());
  LastUpdateCount = -1;
  return state_.Open(Ref<IZStatement>(this), CursorName, Closed, callText_, paramSqlData_.get(), sqlData_,
                     callText_);
}

int TZASACallableStatement::ExecuteUpdatePrepared() {
  if (!state_.prepared) return ExecuteUpdate(SQL);
  PrepareParameters(InParamValues, InParamTypes, InParamCount, paramSqlData_.get());
  // Has to precede the execution, since the client fills the output buffers during the call.
  // FetchOutParams later refuses a long value that still did not fit.
  sqlData_->MakeRoomForLongValues();
  LastUpdateCount = state_.ExecuteInto(*paramSqlData_, sqlData_.get(), callText_, true);
  FetchOutParams();
  Log(*state_.connection, callText_);
  return LastUpdateCount;
}

bool TZASACallableStatement::ExecutePrepared() {
  if (!state_.prepared) return Execute(SQL);
  const SQLDA* columns = sqlData_->GetData();
  // Treats the call as a query if its results are known only from the cursor, or if it has columns
  // and the first one's indicator is absent or not negative. An indicator of -1 leads to the
  // update path, which reads the columns as output parameters. The order of the tests keeps
  // sqlvar[0] and a null sqlind from being read.
  if (state_.moreResults || (columns->sqld > 0 && !(columns->sqlvar[0].sqlind && *columns->sqlvar[0].sqlind < 0))) {
    SetLastResultSet(ExecuteQueryPrepared());
    return true;
  }
  ExecuteUpdatePrepared();
  return false;
}

void TZASACallableStatement::FetchOutParams() {
  const int count = sqlData_->GetFieldCount();
  // The count is set before the loop because the output arrays are written by index up to it. With
  // no columns the loop does nothing and the call has no outputs.
  SetOutParamCount(count);
  const IZVariantManager& manager = *DefaultVarManager();
  for (int i = 0; i < count; ++i) {
    OutParamNames[static_cast<std::size_t>(i)] = sqlData_->GetFieldName(i);
    OutParamTypes[static_cast<std::size_t>(i)] = sqlData_->GetFieldSqlType(i);
    // A value of its own per variable: a type without a conversion stays
    // null.
    TZVariant value;
    if (!sqlData_->IsNull(i)) {
      switch (sqlData_->GetFieldSqlType(i)) {
        case stBoolean: manager.SetAsBoolean(value, sqlData_->GetBoolean(i)); break;
        case stByte: manager.SetAsInteger(value, sqlData_->GetByte(i)); break;
        case stShort: manager.SetAsInteger(value, sqlData_->GetShort(i)); break;
        case stInteger: manager.SetAsInteger(value, sqlData_->GetInt(i)); break;
        case stLong: manager.SetAsInteger(value, sqlData_->GetLong(i)); break;
        case stFloat: manager.SetAsFloat(value, sqlData_->GetFloat(i)); break;
        case stDouble: manager.SetAsFloat(value, sqlData_->GetDouble(i)); break;
        case stBigDecimal: manager.SetAsFloat(value, sqlData_->GetBigDecimal(i)); break;
        case stString: manager.SetAsString(value, sqlData_->GetString(i)); break;
        case stUnicodeString: manager.SetAsUnicodeString(value, AnsiToWide(sqlData_->GetString(i))); break;
        case stBytes: manager.SetAsString(value, BytesToStr(sqlData_->GetBytes(i))); break;
        case stDate: manager.SetAsDateTime(value, sqlData_->GetDate(i)); break;
        case stTime: manager.SetAsDateTime(value, sqlData_->GetTime(i)); break;
        case stTimestamp: manager.SetAsDateTime(value, sqlData_->GetTimestamp(i)); break;
        // As a text of its bytes, which every getter of a call reads (a
        // blob object is one none reads).
        case stAsciiStream:
        case stUnicodeStream:
        case stBinaryStream: {
          // Tested before the value is read, so that a cut value is reported by its parameter's
          // name and not handed out as if complete. The procedure has already run by then; only
          // the reading of its outputs stops.
          if (!sqlData_->HoldsWholeLongValue(i))
            throw EZSQLException(Format(kOutputCut, {sqlData_->GetFieldName(i)}));
          manager.SetAsString(value, BytesToStr(sqlData_->ReadBlobToMem(i)));
          break;
        }
        default: break;
      }
    }
    // Texts, bytes and long values are all stored as strings, so the variant type alone cannot
    // tell a number's digits. The area knows the column's type, and a null output is not marked
    // because its variant holds no string.
    OutParamDigits[static_cast<std::size_t>(i)] = value.VType == vtString && sqlData_->IsDecimalText(i);
    OutParamValues[static_cast<std::size_t>(i)] = value;
  }
}

bool TZASACallableStatement::GetMoreResults() { return state_.GetMoreResults(CursorName, *sqlData_); }

void TZASACallableStatement::Close() {
  // The state works with Closed as it stands before the base class's Close runs, so the cursor and
  // number are dealt with first.
  state_.Close(CursorName, Closed);
  TZAbstractStatement::Close();
}

void TZASACallableStatement::Cancel() { state_.Cancel(SQL); }
