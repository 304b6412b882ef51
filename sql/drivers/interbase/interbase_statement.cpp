// Running SQL on an Interbase/Firebird connection: every execution prepares
// its text on a new client statement handle, describes the areas, executes,
// and either hands the handle to a result set or drops it again, also when
// anything fails.

#include "sql/drivers/interbase/interbase_statement.h"

#include <ibase.h>

#include <memory>

#include "platform/rtl/text.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/variant.h"
#include "sql/drivers/interbase/interbase_execution.h"
#include "sql/drivers/interbase/interbase_params_sqlda.h"
#include "sql/drivers/interbase/interbase_result_set.h"
#include "sql/drivers/interbase/interbase_result_sqlda.h"
#include "sql/drivers/interbase/interbase_utils.h"

// --- the connection's statement factories, kept beside the statements they make

Ref<IZStatement> TZInterbase6Connection::NewStatement(TStrings* info) {
  // A statement is made only on an open connection, so asking for one is enough to connect;
  // whatever Open raises reaches the caller before a statement exists.
  if (IsClosed()) Open();
  return MakeRef<TZInterbase6Statement>(Ref<IZInterbase6Connection>(this), info);
}

Ref<IZPreparedStatement> TZInterbase6Connection::NewPreparedStatement(const AnsiString& sql, TStrings* info) {
  // Opening has to come first: the constructor takes the database handle, the transaction handle
  // and the character set from the connection for its parameter area.
  if (IsClosed()) Open();
  return MakeRef<TZInterbase6PreparedStatement>(Ref<IZInterbase6Connection>(this), sql, info);
}

Ref<IZCallableStatement> TZInterbase6Connection::NewCallableStatement(const AnsiString& sql, TStrings* info) {
  // As for a prepared statement, the constructor builds its parameter area from the open
  // connection's handles; sql is passed on as the procedure's bare name.
  if (IsClosed()) Open();
  return MakeRef<TZInterbase6CallableStatement>(Ref<IZInterbase6Connection>(this), sql, info);
}

namespace {

// INSERT, UPDATE and DELETE report no result.
bool ReportsResult(int type) { return type != kStmtInsert && type != kStmtUpdate && type != kStmtDelete; }

// SELECT ... FOR UPDATE (WITH LOCK) has rows as any other SELECT.
bool SelectLike(int type) {
  // EXECUTE PROCEDURE counts here because it may have outputs, which need a result area; whether
  // it really has some is told later by the area's field count.
  return type == kStmtSelect || type == kStmtSelectForUpdate || type == kStmtExecProcedure;
}

// One execution on a connection: its handles, and the statement handle,
// which is dropped with this object unless a result set took it over (only
// when the execution failed: the failure is what the caller hears of).
class TZExecution {
public:
  // The members are initialised in the order they are declared, so plain_ is already set when the
  // handle is made from it.
  explicit TZExecution(IZInterbase6Connection& connection)
      : connection_(connection), plain_(connection.GetPlainDriver()),
        handle_(NewInterbaseStatementHandle(plain_.get())) {}
  // One object answers for one client handle, so it is never copied; the only way out for the
  // handle is the move in ResultSet.
  TZExecution(const TZExecution&) = delete;
  TZExecution& operator=(const TZExecution&) = delete;

  IZInterbasePlainDriver* Plain() const { return plain_.get(); }
  std::uint16_t Dialect() const { return connection_.GetDialect(); }
  // Read at each use: with hard_commit a transaction may start in between.
  isc_tr_handle* Tr() const { return connection_.GetTrHandle(); }

  // Comes before every other step on the handle. The kind it stores in type then steers the rest:
  // whether Execute passes an output area, how rows are counted and whether QueryResult accepts
  // the statement.
  int Prepare(const AnsiString& sql) {
    type = PrepareStatement(Plain(), connection_.GetDBHandle(), Tr(), Dialect(), sql, *handle_.get(),
                            connection_.GetTextCharset() == TZIbConnectionCharset::Utf8);
    return type;
  }
  Ref<TZResultSQLDA> NewResultArea() const {
    // Each execution gets a new area, as a result set may go on using it after the statement has
    // run again.
    auto area = MakeRef<TZResultSQLDA>(plain_, connection_.GetDBHandle(), connection_.GetTrHandle());
    // An area starts with the character set None, so without this call GetTextForm would judge the
    // columns of a UTF8 connection by the wrong rule.
    area->SetConnectionCharset(connection_.GetTextCharset());
    return area;
  }
  // Works on the prepared handle and must run before Execute, since an EXECUTE PROCEDURE writes
  // its row straight into the area described here.
  void DescribeResult(const AnsiString& sql, IZResultSQLDA* area) {
    PrepareResultSqlData(Plain(), Dialect(), sql, *handle_.get(), area);
  }
  // An EXECUTE PROCEDURE returns its one row here, into the result area;
  // it has no cursor to fetch it from later.
  void Execute(const AnsiString& sql, const TZIbXSQLDA* in, IZResultSQLDA* area = nullptr) {
    // For a SELECT the output stays null even when an area is given, because its rows are fetched
    // later through the cursor. Only an EXECUTE PROCEDURE with an area gets its data pointer here.
    const TZIbXSQLDA* out = area && type == kStmtExecProcedure ? area->GetData() : nullptr;
    plain_->isc_dsql_execute2(status_, Tr(), handle_.get(), Dialect(), in, out);
    Check(sql);
  }
  void SetCursorName(const AnsiString& sql, const AnsiString& name) {
    // An empty name leaves the cursor unnamed, and the client is not called at all.
    if (name.empty()) return;
    plain_->isc_dsql_set_cursor_name(status_, handle_.get(), name.c_str(), 0);
    Check(sql);
  }
  // Asks the client through the statement handle, so it has to run after Execute and before Free
  // or ResultSet.
  int AffectedRows() { return GetAffectedRows(Plain(), *handle_.get(), type); }
  void Free() { FreeStatement(Plain(), *handle_.get()); }
  isc_stmt_handle& Handle() { return *handle_.get(); }
  // The native result set over the handle, which it owns from now on,
  // wrapped for caching as the statement asks.
  Ref<IZResultSet> ResultSet(const Ref<IZStatement>& statement, const AnsiString& sql, const AnsiString& cursorName,
                             const Ref<IZResultSQLDA>& area, bool cachedBlob) {
    // The move leaves this object without a handle, so its destructor no longer drops the
    // statement. Handle, Free, AffectedRows and SetCursorName must not be called afterwards. The
    // last argument tells whether the single row is already in the area.
    auto native = MakeRef<TZInterbase6ResultSet>(statement, sql, std::move(handle_), cursorName, area, cachedBlob,
                                                 type == kStmtExecProcedure);
    return GetCachedResultSet(sql, statement, native);
  }
  // Called once the statement has run and its handle is freed or handed over. QueryResult does not
  // come here: it writes its own log entry and asks for no commit.
  void Finish(const AnsiString& logged) {
    connection_.CommitStatementWork();
    DriverManager()->LogMessage(lcExecute, plain_->GetProtocol(), logged);
  }

  // The statement kind from Prepare; 0 until then, which UpdateCount treats as a kind that counts
  // no rows.
  int type = 0;

private:
  void Check(const AnsiString& sql) { CheckInterbase6Error(Plain(), status_, lcExecute, sql); }

  // Only a reference: an execution lives inside one method of a statement, whose ibConnection_
  // keeps the connection alive meanwhile.
  IZInterbase6Connection& connection_;
  Ref<IZInterbasePlainDriver> plain_;
  // Shared by the client calls made here, so each one is followed by Check before the next can
  // overwrite its outcome.
  ISC_STATUS_VECTOR status_ = {};
  TZInterbaseStatementHandle handle_;  // after the driver that drops it
};

bool CachedBlobProperty(IZStatement* statement) {
  // The property key must be matched letter by letter as it is spelled here; "true" is the value
  // used when the statement has no such property.
  return StrToBoolEx(GetStatementProperty(statement, "cashedblob", "true"));
}

// The rows of an executed select-like statement, or "Cannot retrieve
// Resultset data" when it has no columns.
Ref<IZResultSet> QueryResult(TZExecution& execution, const Ref<IZStatement>& statement, const AnsiString& sql,
                             const AnsiString& cursorName, const Ref<IZResultSQLDA>& area, bool cachedBlob) {
  // The test follows the execution, so an INSERT given to a query method has already run when the
  // exception is raised. The handle is still with the execution then and is dropped with it.
  if (!SelectLike(execution.type) || area->GetFieldCount() == 0)
    throw EZSQLException(SZCanNotRetrieveResultSetData);
  // The name is set while the handle is still here: the next line moves it into the result set.
  execution.SetCursorName(sql, cursorName);
  Ref<IZResultSet> result = execution.ResultSet(statement, sql, cursorName, area, cachedBlob);
  DriverManager()->LogMessage(lcExecute, execution.Plain()->GetProtocol(), sql);
  return result;
}

// The kind of change a statement kind makes: -1 for none that counts rows.
int UpdateCount(TZExecution& execution) {
  const int type = execution.type;
  // Keeps "no count" apart from "no rows": a COMMIT gives -1, while an UPDATE that matched nothing
  // gives the client's count of 0.
  if (type == 0 || type == kStmtCommit || type == kStmtRollback) return -1;
  return execution.AffectedRows();
}

}  // namespace

// --- TZInterbase6Statement

TZInterbase6Statement::TZInterbase6Statement(Ref<IZInterbase6Connection> connection, TStrings* properties)
    : TZAbstractStatement(connection, properties), ibConnection_(std::move(connection)) {
  ResultSetType = rtScrollInsensitive;
  // Read once, so a change to the property after construction has no effect on this statement.
  cachedBlob_ = CachedBlobProperty(this);
}

// Prepares, describes, executes and then hands the handle to the returned result set. The area is
// shared with that result set, which reads the fetched rows from it.
Ref<IZResultSet> TZInterbase6Statement::ExecuteQuery(const AnsiString& sql) {
  TZExecution execution(*ibConnection_);
  Ref<TZResultSQLDA> area = execution.NewResultArea();
  execution.Prepare(sql);
  execution.DescribeResult(sql, area.get());
  // The statement has no parameters: no input area goes with it.
  execution.Execute(sql, nullptr, area.get());
  return QueryResult(execution, Ref<IZStatement>(this), sql, CursorName, area, cachedBlob_);
}

int TZInterbase6Statement::ExecuteUpdate(const AnsiString& sql) {
  TZExecution execution(*ibConnection_);
  execution.Prepare(sql);
  // No result area is passed, so the outputs of an EXECUTE PROCEDURE run this way are not
  // received.
  execution.Execute(sql, nullptr);
  // The count is taken before Free, since it is asked of the statement handle.
  const int result = UpdateCount(execution);
  LastUpdateCount = result;
  execution.Free();
  execution.Finish(sql);
  return result;
}

bool TZInterbase6Statement::Execute(const AnsiString& sql) {
  TZExecution execution(*ibConnection_);
  const int type = execution.Prepare(sql);
  Ref<TZResultSQLDA> area;
  // For other kinds area stays null, and Execute below then passes no output to the client.
  if (SelectLike(type)) {
    area = execution.NewResultArea();
    execution.DescribeResult(sql, area.get());
  }
  execution.Execute(sql, nullptr, area.get());
  LastUpdateCount = execution.AffectedRows();
  // An EXECUTE PROCEDURE without outputs has an area with 0 fields, so it takes the other branch
  // and its handle is freed here.
  if (area && area->GetFieldCount() > 0) {
    execution.SetCursorName(sql, CursorName);
    SetLastResultSet(execution.ResultSet(Ref<IZStatement>(this), sql, CursorName, area, cachedBlob_));
  } else {
    // Clears the result set of an earlier execution, so that its rows are not taken for those of
    // this one.
    SetLastResultSet(nullptr);
    execution.Free();
  }
  execution.Finish(sql);
  // Judged by the statement kind alone: a CREATE TABLE gives true although the last result set is
  // null.
  return ReportsResult(type);
}

// --- TZInterbase6PreparedStatement

TZInterbase6PreparedStatement::TZInterbase6PreparedStatement(Ref<IZInterbase6Connection> connection,
                                                             const AnsiString& sql, TStrings* properties)
    : TZAbstractPreparedStatement(connection, sql, properties), ibConnection_(std::move(connection)) {
  ResultSetType = rtScrollInsensitive;
  cachedBlob_ = CachedBlobProperty(this);
  // One parameter area serves all executions of this statement, and PrepareParameters fills it
  // anew for each of them.
  auto params = MakeRef<TZParamsSQLDA>(ibConnection_->GetPlainDriver(), ibConnection_->GetDBHandle(),
                                       ibConnection_->GetTrHandle());
  params->SetConnectionCharset(ibConnection_->GetTextCharset());
  paramSqlData_ = params;
}

Ref<IZResultSet> TZInterbase6PreparedStatement::ExecuteQuery(const AnsiString& sql) {
  // The new text replaces the stored one for good: a later call of a Prepared method without text
  // runs it too.
  SQL = sql;
  return ExecuteQueryPrepared();
}

int TZInterbase6PreparedStatement::ExecuteUpdate(const AnsiString& sql) {
  SQL = sql;
  return ExecuteUpdatePrepared();
}

bool TZInterbase6PreparedStatement::Execute(const AnsiString& sql) {
  SQL = sql;
  return ExecutePrepared();
}

bool TZInterbase6PreparedStatement::ExecutePrepared() {
  TZExecution execution(*ibConnection_);
  const int type = execution.Prepare(SQL);
  Ref<TZResultSQLDA> area;
  if (SelectLike(type)) {
    area = execution.NewResultArea();
    execution.DescribeResult(SQL, area.get());
  }
  // Stands between Prepare and Execute: it needs the prepared handle, and Execute hands the filled
  // area to the client.
  PrepareParameters(execution.Plain(), SQL, InParamValues, InParamTypes, InParamCount, execution.Dialect(),
                    execution.Handle(), paramSqlData_.get());
  execution.Execute(SQL, paramSqlData_->GetData(), area.get());
  LastUpdateCount = execution.AffectedRows();
  if (area && area->GetFieldCount() > 0) {
    SetLastResultSet(execution.ResultSet(Ref<IZStatement>(this), SQL, RandomString(12), area, cachedBlob_));
  } else {
    SetLastResultSet(nullptr);
    execution.Free();
  }
  execution.Finish(SQL);
  return ReportsResult(type);
}

Ref<IZResultSet> TZInterbase6PreparedStatement::ExecuteQueryPrepared() {
  TZExecution execution(*ibConnection_);
  Ref<TZResultSQLDA> area = execution.NewResultArea();
  execution.Prepare(SQL);
  execution.DescribeResult(SQL, area.get());
  PrepareParameters(execution.Plain(), SQL, InParamValues, InParamTypes, InParamCount, execution.Dialect(),
                    execution.Handle(), paramSqlData_.get());
  execution.Execute(SQL, paramSqlData_->GetData(), area.get());
  // From here on the path is that of the unprepared ExecuteQuery, with the same exception when
  // there are no columns.
  return QueryResult(execution, Ref<IZStatement>(this), SQL, CursorName, area, cachedBlob_);
}

int TZInterbase6PreparedStatement::ExecuteUpdatePrepared() {
  TZExecution execution(*ibConnection_);
  execution.Prepare(SQL);
  PrepareParameters(execution.Plain(), SQL, InParamValues, InParamTypes, InParamCount, execution.Dialect(),
                    execution.Handle(), paramSqlData_.get());
  execution.Execute(SQL, paramSqlData_->GetData());
  const int result = UpdateCount(execution);
  LastUpdateCount = result;
  // Freed before Finish asks the connection to commit, so no statement handle of this execution is
  // open by then.
  execution.Free();
  execution.Finish(SQL);
  return result;
}

// --- TZInterbase6CallableStatement

TZInterbase6CallableStatement::TZInterbase6CallableStatement(Ref<IZInterbase6Connection> connection,
                                                             const AnsiString& sql, TStrings* properties)
    : TZAbstractCallableStatement(connection, sql, properties), ibConnection_(std::move(connection)) {
  ResultSetType = rtScrollInsensitive;
  cachedBlob_ = CachedBlobProperty(this);
  auto params = MakeRef<TZParamsSQLDA>(ibConnection_->GetPlainDriver(), ibConnection_->GetDBHandle(),
                                       ibConnection_->GetTrHandle());
  params->SetConnectionCharset(ibConnection_->GetTextCharset());
  paramSqlData_ = params;
}

Ref<IZResultSet> TZInterbase6CallableStatement::ExecuteQuery(const AnsiString& sql) {
  // SQL holds the procedure's name, not a statement; GetProcedureSql builds the text to run from
  // it.
  SQL = sql;
  return ExecuteQueryPrepared();
}

int TZInterbase6CallableStatement::ExecuteUpdate(const AnsiString& sql) {
  SQL = sql;
  return ExecuteUpdatePrepared();
}

bool TZInterbase6CallableStatement::Execute(const AnsiString& sql) {
  SQL = sql;
  return ExecutePrepared();
}

AnsiString TZInterbase6CallableStatement::GetProcedureSql(bool selectProc) const {
  // The parentheses are needed because + binds tighter than the conditional. The markers follow
  // the current inputs, so callers trim these first.
  return (selectProc ? "SELECT * FROM " : "EXECUTE PROCEDURE ") + SQL + InParameterMarkers();
}

void TZInterbase6CallableStatement::FetchOutParams(IZResultSQLDA* resultSqlData) {
  const int count = resultSqlData->GetFieldCount();
  // Sizes the output arrays to the columns before the loop writes to them by index.
  SetOutParamCount(count);
  const IZVariantManager& manager = *DefaultVarManager();
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    OutParamNames[at] = resultSqlData->GetFieldAliasName(i);
    OutParamTypes[at] = resultSqlData->GetFieldSqlType(i);
    // A NUMERIC or DECIMAL as its digits, which a double may not hold.
    const int type = resultSqlData->GetIbSqlType(i);
    // A NUMERIC(9,2) column held as SQL_LONG is marked here, while a plain INTEGER with scale 0
    // and a DOUBLE PRECISION go through the switch below.
    OutParamDigits[at] =
        (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && resultSqlData->GetFieldScale(i) > 0;
    // A value of its own per column: a type without a conversion stays null
    // rather than repeating the column before it.
    TZVariant value;
    // Null is tested before any getter is called, because a getter answers a null column with its
    // empty value, and a null number would turn into 0.
    if (!resultSqlData->IsNull(i) && OutParamDigits[at]) {
      manager.SetAsString(value, resultSqlData->GetString(i));
    } else if (!resultSqlData->IsNull(i)) {
      switch (resultSqlData->GetFieldSqlType(i)) {
        case stBoolean: manager.SetAsBoolean(value, resultSqlData->GetBoolean(i)); break;
        case stByte: manager.SetAsInteger(value, resultSqlData->GetByte(i)); break;
        case stShort: manager.SetAsInteger(value, resultSqlData->GetShort(i)); break;
        case stInteger: manager.SetAsInteger(value, resultSqlData->GetInt(i)); break;
        case stLong: manager.SetAsInteger(value, resultSqlData->GetLong(i)); break;
        case stFloat:
        case stDouble:
        case stBigDecimal: manager.SetAsFloat(value, resultSqlData->GetBigDecimal(i)); break;
        // Texts, bytes and blobs as their bytes.
        case stString:
        case stBytes:
        case stAsciiStream:
        case stBinaryStream: manager.SetAsString(value, resultSqlData->GetString(i)); break;
        case stUnicodeString:
        case stUnicodeStream: manager.SetAsUnicodeString(value, AnsiToWide(resultSqlData->GetString(i))); break;
        case stDate: manager.SetAsDateTime(value, resultSqlData->GetDate(i)); break;
        case stTime: manager.SetAsDateTime(value, resultSqlData->GetTime(i)); break;
        case stTimestamp: manager.SetAsDateTime(value, resultSqlData->GetTimestamp(i)); break;
        default: break;
      }
    }
    OutParamValues[at] = value;
  }
}

// EXECUTE PROCEDURE returns its one row with the execution: the procedure's
// outputs are read into the output parameters at once, never left to a
// cursor, which such a statement does not have.
int TZInterbase6CallableStatement::ExecuteProcedure() {
  // Must precede both the SQL text and the binding, so that the number of "?" markers agrees with
  // InParamCount.
  TrimInParameters();
  const AnsiString sql = GetProcedureSql(false);
  TZExecution execution(*ibConnection_);
  Ref<TZResultSQLDA> area = execution.NewResultArea();
  const int type = execution.Prepare(sql);
  execution.DescribeResult(SQL, area.get());
  PrepareParameters(execution.Plain(), sql, InParamValues, InParamTypes, InParamCount, execution.Dialect(),
                    execution.Handle(), paramSqlData_.get());
  execution.Execute(sql, paramSqlData_->GetData(), area.get());
  LastUpdateCount = execution.AffectedRows();
  // The values are copied out of the area before the commit in Finish, as the area reads blobs
  // through the transaction handle it was given.
  FetchOutParams(area.get());
  execution.Free();
  execution.Finish(SQL);
  return type;
}

bool TZInterbase6CallableStatement::ExecutePrepared() {
  // The outputs go to the output parameters, so no result set belongs to this call; an earlier one
  // is cleared even if the execution then fails.
  SetLastResultSet(nullptr);
  return ReportsResult(ExecuteProcedure());
}

Ref<IZResultSet> TZInterbase6CallableStatement::ExecuteQueryPrepared() {
  TrimInParameters();
  const AnsiString sql = GetProcedureSql(true);
  TZExecution execution(*ibConnection_);
  Ref<TZResultSQLDA> area = execution.NewResultArea();
  execution.Prepare(sql);
  execution.DescribeResult(SQL, area.get());
  PrepareParameters(execution.Plain(), sql, InParamValues, InParamTypes, InParamCount, execution.Dialect(),
                    execution.Handle(), paramSqlData_.get());
  // No result area is needed here: a SELECT delivers its rows through the cursor, which the result
  // set below fetches from.
  execution.Execute(sql, paramSqlData_->GetData());
  // Without columns the handle goes with the execution.
  if (!SelectLike(execution.type) || area->GetFieldCount() == 0) return nullptr;
  execution.SetCursorName(sql, CursorName);
  Ref<IZResultSet> result = execution.ResultSet(Ref<IZStatement>(this), sql, CursorName, area, cachedBlob_);
  DriverManager()->LogMessage(lcExecute, execution.Plain()->GetProtocol(), SQL);
  return result;
}

int TZInterbase6CallableStatement::ExecuteUpdatePrepared() {
  ExecuteProcedure();
  // ExecuteProcedure returns the statement kind, which is ignored here; the count was left in
  // LastUpdateCount.
  return LastUpdateCount;
}
