// The Oracle statements: handles per execution for plain text, one prepared
// handle pair with bound variables for "?" statements, the choice between
// the native and the cached result set, and the resolver's DUAL queries.

#include "sql/drivers/oracle/oracle_statement.h"

#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/parsesql/tokenizer.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/oracle/oracle_result_set.h"
#include "sql/drivers/oracle/oracle_utils.h"

namespace {

// Runs SQL through the OCI client in two ways. Plain text gets a fresh pair of statement and error
// handles per call, while a prepared statement keeps one pair with its bound variables and reloads
// the values before each run. Both paths prepare the text first, because the statement type read
// from the prepared handle decides what follows: a query's handles go to a result set, and other
// statements are executed here and their row count read. Handles are shared by reference count, so
// an open cursor outlives the call that made it. Logging and the auto-commit step come after the
// work, so an exception skips both.
IZOracleConnection& OracleConnection(IZStatement& statement) {
  return *Query<IZOracleConnection>(statement.GetConnection());
}

void PrepareOracleSQL(IZOraclePlainDriver* plainDriver, const AnsiString& sql, OCIStmt* handle,
                      OCIError* errorHandle) {
  // The length is passed explicitly, so the client does not rely on a terminating zero.
  sword status = plainDriver->OCIStmtPrepare(handle, errorHandle, reinterpret_cast<const OraText*>(sql.data()),
                                             static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
  CheckOracleStatus(plainDriver, errorHandle, status, lcExecute, sql);
}

void ExecuteOracleSQL(IZOraclePlainDriver* plainDriver, IZOracleConnection& connection, const AnsiString& sql,
                      OCIStmt* handle, OCIError* errorHandle) {
  // One iteration from row offset 0 runs the statement once, which suits statements that are not
  // queries. OCI_DEFAULT does not commit, so callers follow up with CommitWhenAuto.
  sword status = plainDriver->OCIStmtExecute(connection.GetContextHandle(), handle, errorHandle, 1, 0, nullptr,
                                             nullptr, OCI_DEFAULT);
  CheckOracleStatus(plainDriver, errorHandle, status, lcExecute, sql);
}

int ReadRowCount(IZOraclePlainDriver* plainDriver, OCIStmt* handle, OCIError* errorHandle) {
  // The client writes through an untyped pointer, so the variable must have the attribute's exact
  // width: ub4 for the row count here, ub2 for the statement type in IsQueryStatement.
  ub4 count = 0;
  plainDriver->OCIAttrGet(handle, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, errorHandle);
  return static_cast<int>(count);
}

// The type is known as soon as the text is prepared, so callers can choose a path before anything
// is executed. The handle must have been prepared.
bool IsQueryStatement(IZOraclePlainDriver* plainDriver, OCIStmt* handle, OCIError* errorHandle) {
  ub2 type = 0;
  plainDriver->OCIAttrGet(handle, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, errorHandle);
  return type == OCI_STMT_SELECT;
}

// The native cursor, wrapped in a cached result set when the statement asks
// to scroll or update.
Ref<IZResultSet> OpenOracleResultSet(const Ref<IZOraclePlainDriver>& plainDriver, const Ref<IZStatement>& statement,
                                     const AnsiString& sql, std::shared_ptr<TZOracleStatementHandles> handles,
                                     std::vector<Ref<IZBlob>> parameterBlobs = {}) {
  auto native = MakeRef<TZOracleResultSet>(plainDriver, statement, sql, std::move(handles));
  // The result set takes over the references to the LOB parameters, because the prepared statement
  // drops its own in ResetParamVars right after opening the query. Plain text passes an empty
  // list.
  native->KeepParameterBlobs(std::move(parameterBlobs));
  // Both conditions must hold for the bare cursor: a read-only but scrollable request goes on to
  // the cached set, as does an updatable forward-only one.
  if (statement->GetResultSetConcurrency() != rcUpdatable && statement->GetResultSetType() == rtForwardOnly)
    return native;
  // The resolver needs the column metadata and the DATE flags of the native set, so it is built
  // from that set before the cache wraps it.
  auto resolver = MakeRef<TZOracleCachedResolver>(statement, native->GetMetadata(), native->WholeSecondColumns());
  auto cached = MakeRef<TZCachedResultSet>(native, sql, resolver);
  cached->SetConcurrency(rcUpdatable);
  return cached;
}

void LogExecute(IZOraclePlainDriver* plainDriver, const AnsiString& sql) {
  DriverManager()->LogMessage(lcExecute, plainDriver->GetProtocol(), sql);
}

void CommitWhenAuto(IZStatement& statement) { OracleConnection(statement).CommitStatementWork(); }

// The type a parameter's buffer is made for. Types that would get no
// buffer travel as their nearest buffered type, so a value is never sent
// as NULL; binary and wide streams still have none. A decimal travels as its
// text, which the server reads to the last digit: a double would round it.
TZSQLType BufferedParameterType(TZSQLType type) {
  // Prepare picks the client type code from the result, not from the declared type. A stBytes
  // parameter becomes stBinaryStream here and is therefore bound as SQLT_BLOB; a stBigDecimal
  // becomes stString and is requested as SQLT_STR.
  switch (type) {
    case stBigDecimal:
      return stString;
    case stBoolean:
      return stInteger;
    case stUnicodeString:
      return stString;
    case stBytes:
      // Bytes travel whole as a binary LOB, which the server takes for a
      // RAW as well.
      return stBinaryStream;
    default:
      return type;
  }
}

}  // namespace

TZOracleStatementHandles::TZOracleStatementHandles(Ref<IZOraclePlainDriver> plainDriver,
                                                   IZOracleConnection& connection)
    : PlainDriver(std::move(plainDriver)) {
  // Both members start as null, which is how the destructor tells whether there is a handle to
  // free.
  PlainDriver->OCIHandleAlloc(connection.GetEnvironmentHandle(), reinterpret_cast<void**>(&ErrorHandle),
                              OCI_HTYPE_ERROR, 0, nullptr);
  PlainDriver->OCIHandleAlloc(connection.GetEnvironmentHandle(), reinterpret_cast<void**>(&Handle), OCI_HTYPE_STMT,
                              0, nullptr);
}

TZOracleStatementHandles::~TZOracleStatementHandles() {
  // An exception leaving a destructor would end the program, so it is stopped here. The variables
  // are released in the body because their descriptors need the driver, which is a member and
  // still alive at this point. Vars is null for plain text, which FreeVarBlock accepts.
  try {
    if (ErrorHandle) PlainDriver->OCIHandleFree(ErrorHandle, OCI_HTYPE_ERROR);
    if (Handle) PlainDriver->OCIHandleFree(Handle, OCI_HTYPE_STMT);
    FreeVarBlock(PlainDriver.get(), Vars);
  } catch (...) {
    // A library without the free calls has nothing left to free.
  }
}

AnsiString RewriteOracleParameters(IZConnection* connection, const AnsiString& sql) {
  // Text without a marker is returned untouched, keeping its white space, and skips the tokenizer.
  if (sql.find('?') == AnsiString::npos) return sql;
  Ref<IZTokenizer> tokenizer = connection->GetDriver()->GetTokenizer();
  AnsiString result;
  // The number grows only when a marker is met, so "a = ? AND b = ?" becomes "a = :P1 AND b =
  // :P2". Each marker gets its own name, in the order in which Prepare binds positions 1, 2 and so
  // on.
  int number = 0;
  for (const TZToken& token : tokenizer->TokenizeBuffer(sql, toUnifyWhitespaces))
    result += token.Value == "?" ? ":P" + IntToStr(++number) : token.Value;
  return result;
}

// --- TZOracleStatement

TZOracleStatement::TZOracleStatement(Ref<IZOraclePlainDriver> plainDriver, Ref<IZConnection> connection,
                                     TStrings* properties)
    : TZAbstractStatement(std::move(connection), properties), plainDriver_(std::move(plainDriver)) {
  // Forward-only is the starting type, so a query yields the native cursor unless the caller asks
  // for scrolling or updating.
  SetResultSetType(rtForwardOnly);
}

Ref<IZResultSet> TZOracleStatement::ExecuteQuery(const AnsiString& sql) {
  // Shared ownership lets the handles pass to the result set, which goes on using them after this
  // method returns. The query is only prepared here, not executed.
  auto handles = std::make_shared<TZOracleStatementHandles>(plainDriver_, OracleConnection(*this));
  PrepareOracleSQL(plainDriver_.get(), sql, handles->Handle, handles->ErrorHandle);
  Ref<IZResultSet> result = OpenOracleResultSet(plainDriver_, Ref<IZStatement>(this), sql, std::move(handles));
  LogExecute(plainDriver_.get(), sql);
  return result;
}

int TZOracleStatement::ExecuteUpdate(const AnsiString& sql) {
  IZOracleConnection& connection = OracleConnection(*this);
  int result;
  {
    // The handles live in this inner scope, so they are freed before the commit; the row count has
    // to be read while they exist.
    TZOracleStatementHandles handles(plainDriver_, connection);
    PrepareOracleSQL(plainDriver_.get(), sql, handles.Handle, handles.ErrorHandle);
    ExecuteOracleSQL(plainDriver_.get(), connection, sql, handles.Handle, handles.ErrorHandle);
    result = ReadRowCount(plainDriver_.get(), handles.Handle, handles.ErrorHandle);
  }
  LogExecute(plainDriver_.get(), sql);
  CommitWhenAuto(*this);
  return result;
}

bool TZOracleStatement::Execute(const AnsiString& sql) {
  IZOracleConnection& connection = OracleConnection(*this);
  bool result = false;
  {
    // A query's result set keeps the handles; otherwise they go here.
    auto handles = std::make_shared<TZOracleStatementHandles>(plainDriver_, connection);
    PrepareOracleSQL(plainDriver_.get(), sql, handles->Handle, handles->ErrorHandle);
    if (IsQueryStatement(plainDriver_.get(), handles->Handle, handles->ErrorHandle)) {
      SetLastResultSet(OpenOracleResultSet(plainDriver_, Ref<IZStatement>(this), sql, std::move(handles)));
      result = LastResultSet != nullptr;
    } else {
      ExecuteOracleSQL(plainDriver_.get(), connection, sql, handles->Handle, handles->ErrorHandle);
      LastUpdateCount = ReadRowCount(plainDriver_.get(), handles->Handle, handles->ErrorHandle);
    }
  }
  LogExecute(plainDriver_.get(), sql);
  // A query's result set is still open at this point, so only the other statements reach the
  // commit.
  if (!result) CommitWhenAuto(*this);
  return result;
}

// --- TZOraclePreparedStatement

TZOraclePreparedStatement::TZOraclePreparedStatement(Ref<IZOraclePlainDriver> plainDriver,
                                                     Ref<IZConnection> connection, const AnsiString& sql,
                                                     TStrings* properties)
    : TZAbstractPreparedStatement(std::move(connection), sql, properties), plainDriver_(std::move(plainDriver)) {
  SetResultSetType(rtForwardOnly);
  // The rewritten text goes to the client, while SQL keeps the caller's wording for the result
  // sets.
  oracleSQL_ = RewriteOracleParameters(Connection.get(), sql);
}

void TZOraclePreparedStatement::Prepare() {
  if (prepared_) return;
  IZOraclePlainDriver* driver = plainDriver_.get();
  // Handles left by an earlier attempt that failed midway are used again, since prepared_ becomes
  // true only at the very end.
  if (!handles_) handles_ = std::make_shared<TZOracleStatementHandles>(plainDriver_, OracleConnection(*this));
  PrepareOracleSQL(driver, oracleSQL_, handles_->Handle, handles_->ErrorHandle);
  std::unique_ptr<TZSQLVars>& vars = handles_->Vars;
  FreeVarBlock(driver, vars);
  AllocateVarBlock(vars, InParamCount);
  // AllocateVarBlock leaves this at 0, and LoadParamVars stores values only up to it, so without
  // this line no parameter would be loaded.
  vars->ActualNum = InParamCount;
  for (int i = 1; i <= InParamCount; ++i) {
    TZSQLVar& variable = vars->Variable(i);
    // Types are indexed from 0 and variables from 1, so variable 1 takes InParamTypes[0].
    TZSQLType type = BufferedParameterType(InParamTypes[i - 1]);
    ub2 typeCode = type == stBinaryStream ? SQLT_BLOB : type == stAsciiStream ? SQLT_CLOB : SQLT_STR;
    // 1024 is only the starting size: LoadParamVars gives a longer text a larger buffer and binds
    // it again.
    PrepareVar(driver, Connection.get(), variable, type, typeCode, 1024);
    BindParamVar(driver, handles_->Handle, handles_->ErrorHandle, i, variable, SQL);
  }
  LogExecute(driver, SQL);
  prepared_ = true;
}

void TZOraclePreparedStatement::LoadParameters() {
  // Must come first: handles_ and its variables are null until Prepare has run, and again after
  // Close.
  Prepare();
  LoadParamVars(plainDriver_.get(), Connection.get(), handles_->Handle, handles_->ErrorHandle, InParamValues,
                *handles_->Vars);
}

bool TZOraclePreparedStatement::IsQuery() {
  return IsQueryStatement(plainDriver_.get(), handles_->Handle, handles_->ErrorHandle);
}

Ref<IZResultSet> TZOraclePreparedStatement::OpenQuery() {
  std::vector<Ref<IZBlob>> blobs;
  for (TZSQLVar& variable : handles_->Vars->Variables)
    if (variable.Blob) blobs.push_back(variable.Blob);
  // handles_ is copied, not moved, so the statement and the result set hold the same pair and the
  // statement can run again.
  return OpenOracleResultSet(plainDriver_, Ref<IZStatement>(this), SQL, handles_, std::move(blobs));
}

int TZOraclePreparedStatement::RunUpdate() {
  ExecuteOracleSQL(plainDriver_.get(), OracleConnection(*this), oracleSQL_, handles_->Handle, handles_->ErrorHandle);
  return ReadRowCount(plainDriver_.get(), handles_->Handle, handles_->ErrorHandle);
}

Ref<IZResultSet> TZOraclePreparedStatement::ExecuteQueryPrepared() {
  LoadParameters();
  Ref<IZResultSet> result = OpenQuery();
  LogExecute(plainDriver_.get(), SQL);
  // Comes after OpenQuery, which has to collect the LOB references before the reset drops them.
  ResetParamVars(*handles_->Vars);
  return result;
}

int TZOraclePreparedStatement::ExecuteUpdatePrepared() {
  LoadParameters();
  if (IsQuery()) {
    // A query reports no changed rows, so its rows are counted by walking the cursor: three
    // fetched rows give an update count of 3. The cursor is closed before the parameters are reset
    // and the commit, which is why this method can commit for queries too.
    Ref<IZResultSet> resultSet = OpenQuery();
    int rows = 0;
    while (resultSet->Next()) ++rows;
    resultSet->Close();
    LastUpdateCount = rows;
  } else {
    LastUpdateCount = RunUpdate();
  }
  LogExecute(plainDriver_.get(), oracleSQL_);
  ResetParamVars(*handles_->Vars);
  CommitWhenAuto(*this);
  return LastUpdateCount;
}

bool TZOraclePreparedStatement::ExecutePrepared() {
  LoadParameters();
  bool result = false;
  if (IsQuery()) {
    SetLastResultSet(OpenQuery());
    result = LastResultSet != nullptr;
  } else {
    LastUpdateCount = RunUpdate();
  }
  LogExecute(plainDriver_.get(), oracleSQL_);
  ResetParamVars(*handles_->Vars);
  // Unlike ExecuteUpdatePrepared, a query is left open for the caller here, so it is not
  // committed.
  if (!result) CommitWhenAuto(*this);
  return result;
}

void TZOraclePreparedStatement::Close() {
  TZAbstractPreparedStatement::Close();
  if (lastExecStatement_) lastExecStatement_->Close();
  lastExecStatement_ = nullptr;
  // Drops only this statement's share; an open result set keeps the handles alive. Clearing
  // prepared_ makes the next execution allocate and bind anew.
  handles_.reset();
  prepared_ = false;
}

Ref<IZStatement> TZOraclePreparedStatement::GetExecStatement() {
  // Made on first use and then reused; the settings below are copied at that moment.
  if (execStatement_) return execStatement_;
  execStatement_ = MakeRef<TZOracleStatement>(plainDriver_, Connection, GetProperties());
  execStatement_->SetMaxFieldSize(GetMaxFieldSize());
  execStatement_->SetMaxRows(GetMaxRows());
  execStatement_->SetEscapeProcessing(EscapeProcessing);
  execStatement_->SetQueryTimeout(GetQueryTimeout());
  execStatement_->SetCursorName(CursorName);
  execStatement_->SetFetchDirection(GetFetchDirection());
  execStatement_->SetFetchSize(GetFetchSize());
  execStatement_->SetResultSetConcurrency(GetResultSetConcurrency());
  execStatement_->SetResultSetType(GetResultSetType());
  return execStatement_;
}

Ref<IZResultSet> TZOraclePreparedStatement::ExecuteQuery(const AnsiString& sql) {
  return GetExecStatement()->ExecuteQuery(sql);
}

int TZOraclePreparedStatement::ExecuteUpdate(const AnsiString& sql) {
  LastUpdateCount = GetExecStatement()->ExecuteUpdate(sql);
  return LastUpdateCount;
}

bool TZOraclePreparedStatement::Execute(const AnsiString& sql) {
  if (lastExecStatement_) lastExecStatement_->Close();
  lastExecStatement_ = GetExecStatement();
  bool result = lastExecStatement_->Execute(sql);
  // The outcome is mirrored into this object, so callers read the result set or count from the
  // prepared statement itself.
  if (result)
    SetLastResultSet(lastExecStatement_->GetResultSet());
  else
    LastUpdateCount = lastExecStatement_->GetUpdateCount();
  return result;
}

// --- TZOracleCachedResolver

AnsiString TZOracleCachedResolver::FormCalculateStatement(const TZResolverParameters& columns) {
  AnsiString result = TZGenericCachedResolver::FormCalculateStatement(columns);
  // An empty text means there is nothing to calculate and must stay empty, or the suffix would
  // stand alone as a broken statement.
  if (result.empty()) return result;
  // The generic statement has no FROM of its own: any FROM in it belongs to
  // a default value's subquery, and the values are read from DUAL.
  return result + " FROM DUAL";
}
