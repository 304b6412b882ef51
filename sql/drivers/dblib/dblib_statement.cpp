// Running batches and procedure calls on a DB-Library process and handing
// their results out one by one (see dblib_statement.h).

#include "sql/drivers/dblib/dblib_statement.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/core/dbc/emulated_prepared_statement.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sql_types.h"
#include "sql/core/variant.h"
#include "sql/drivers/dblib/dblib_result_set.h"
#include "sql/drivers/dblib/dblib_utils.h"

namespace {

constexpr char kFetchResultsLog[] = "FETCHRESULTS";
constexpr char kRowCountQuery[] = "select @@rowcount";
// Sybase reads "x = NULL" as a comparison; the emulated text never needs
// this clause there.
constexpr char kNullIsNullClause[] = " AND NULL IS NULL";
// A text parameter goes out as varchar(8000) at most. The library keeps a
// buffer of an output parameter's maximum length, so a "no limit" of 2 GB
// would cost an allocation of 2 GB on each call.
constexpr DBINT kTextParameterLength = 8000;

// An input-only parameter takes no maximum length (the library refuses one).
DBINT TextMaxLength(BYTE status, DBINT dataLength) {
  return status ? std::max(kTextParameterLength, dataLength) : -1;
}

AnsiString WithoutClause(AnsiString sql, const AnsiString& clause) {
  for (std::size_t at = sql.find(clause); at != AnsiString::npos; at = sql.find(clause, at)) sql.erase(at, clause.size());
  return sql;
}

void LogExecute(IZDBLibConnection& connection, const AnsiString& text) {
  DriverManager()->LogMessage(lcExecute, connection.GetPlainDriver()->GetProtocol(), text);
}

template <class T>
AnsiString Bytes(const T& value) {
  return AnsiString(reinterpret_cast<const char*>(&value), sizeof value);
}

TZVariant IntegerVariant(std::int64_t value) {
  TZVariant result;
  DefaultVarManager()->SetAsInteger(result, value);
  return result;
}

// Whether SendParameters gives a value of type a form of its own.
bool SentInCall(TZSQLType type) {
  switch (type) {
    case stBoolean: case stByte: case stShort: case stInteger: case stLong: case stFloat: case stDouble:
    case stBigDecimal: case stString: case stDate: case stTime: case stTimestamp:
      return true;
    default:
      return false;
  }
}

// value as a parameter of the server's integer type T (a tinyint is
// unsigned); one beyond it is refused by the parameter's number before the
// call goes out, never cut to T's bytes.
template <class T>
T IntegerParameter(int index, std::int64_t value, const char* typeName) {
  if (!std::in_range<T>(value)) {
    const AnsiString refusal = Format(SZNumberOutOfRange, {IntToStr(value), typeName});
    throw EZSQLException(Format("Parameter %d: %s", {index + 1, refusal}));
  }
  return static_cast<T>(value);
}

TZVariant FloatVariant(long double value) {
  TZVariant result;
  DefaultVarManager()->SetAsFloat(result, value);
  return result;
}

}  // namespace

// --- TZDBLibResultQueue

int TZDBLibResultQueue::Fetch(IZStatement* owner, IZDBLibConnection& connection, const AnsiString& sql) {
  Ref<IZDBLibPlainDriver> plainDriver = connection.GetPlainDriver();
  DBLibProcess* handle = connection.GetConnectionHandle();
  Ref<IZStatement> statement(owner);
  int rowsAffected = -2;
  // Each result is read to its end before the next dbresults: the cached
  // result set takes every row, and a count has none. No dbcanquery here:
  // FreeTDS's reads on to the next DONE, which would swallow the count of
  // the statement after.
  while (plainDriver->dbresults(handle) == kDBSucceed) {
    if (plainDriver->dbcmdrow(handle) == kDBSucceed) {
      auto nativeResultSet = MakeRef<TZDBLibResultSet>(statement, sql);
      auto resolver = MakeRef<TZDBLibCachedResolver>(statement, nativeResultSet->GetMetadata());
      auto cachedResultSet = MakeRef<TZCachedResultSet>(nativeResultSet, sql, resolver);
      cachedResultSet->SetType(rtScrollInsensitive);
      cachedResultSet->Last();
      cachedResultSet->BeforeFirst();
      cachedResultSet->SetConcurrency(owner->GetResultSetConcurrency());
      results_.push_back({cachedResultSet, 0});
    } else {
      rowsAffected = plainDriver->dbcount(handle);
      if (rowsAffected > -1) results_.push_back({nullptr, rowsAffected});
    }
  }
  connection.CheckDBLibError(lcOther, kFetchResultsLog);
  return rowsAffected;
}

int TZDBLibResultQueue::AppendServerRowCount(IZStatement* owner, IZDBLibConnection& connection) {
  // Sent and read here: running it to its end first would discard the row.
  Ref<IZDBLibPlainDriver> plainDriver = connection.GetPlainDriver();
  DBLibProcess* handle = connection.GetConnectionHandle();
  if (plainDriver->dbcmd(handle, kRowCountQuery) != kDBSucceed) connection.CheckDBLibError(lcExecute, kRowCountQuery);
  if (plainDriver->dbsqlexec(handle) != kDBSucceed) connection.CheckDBLibError(lcExecute, kRowCountQuery);
  int rowsAffected = -1;
  try {
    plainDriver->dbresults(handle);
    auto resultSet = MakeRef<TZDBLibResultSet>(Ref<IZStatement>(owner), kRowCountQuery);
    if (resultSet->Next()) rowsAffected = resultSet->GetInt(1);
    resultSet->Close();
  } catch (...) {
    plainDriver->dbcancel(handle);
    throw;
  }
  plainDriver->dbcancel(handle);
  results_.push_back({nullptr, rowsAffected});
  connection.CheckDBLibError(lcOther, kFetchResultsLog);
  LogExecute(connection, kRowCountQuery);
  return rowsAffected;
}

bool TZDBLibResultQueue::TakeNext(Ref<IZResultSet>& resultSet, int& updateCount) {
  resultSet = nullptr;
  updateCount = -1;
  if (results_.empty()) return false;
  TResult front = std::move(results_.front());
  results_.pop_front();
  resultSet = std::move(front.ResultSet);
  updateCount = front.UpdateCount;
  return resultSet != nullptr;
}

void TZDBLibResultQueue::Clear() {
  // Taken out first: closing a result set may let go of its statement.
  std::deque<TResult> results;
  results.swap(results_);
  for (TResult& result : results)
    if (result.ResultSet) result.ResultSet->Close();
}

// --- TZDBLibStatement

TZDBLibStatement::TZDBLibStatement(Ref<IZDBLibConnection> connection, TStrings* properties)
    : TZAbstractStatement(connection, properties), dbLibConnection_(std::move(connection)) {
  ResultSetType = rtScrollInsensitive;
}

void TZDBLibStatement::InternalExecute(const AnsiString& sql) {
  const bool sybase = dbLibConnection_->GetPlainDriver()->GetProtocol() == "sybase";
  dbLibConnection_->SendBatch(sybase ? WithoutClause(sql, kNullIsNullClause) : sql);
  LogExecute(*dbLibConnection_, sql);
}

void TZDBLibStatement::FetchResults() {
  results_.Clear();
  if (results_.Fetch(this, *dbLibConnection_, sql_) == -1)
    results_.AppendServerRowCount(this, *dbLibConnection_);
}

Ref<IZResultSet> TZDBLibStatement::ExecuteQuery(const AnsiString& sql) {
  sql_ = sql;
  InternalExecute(sql);
  FetchResults();
  Ref<IZResultSet> answer, resultSet;
  int updateCount = -1;
  for (;;) {
    if (results_.TakeNext(resultSet, updateCount)) {
      if (answer) answer->Close();
      answer = resultSet;
    } else if (updateCount == -1) {
      break;
    }
  }
  return answer;
}

int TZDBLibStatement::ExecuteUpdate(const AnsiString& sql) {
  sql_ = sql;
  InternalExecute(sql);
  FetchResults();
  Ref<IZResultSet> resultSet;
  int updateCount = -1;
  if (results_.TakeNext(resultSet, updateCount)) resultSet->Close();
  return updateCount;
}

bool TZDBLibStatement::Execute(const AnsiString& sql) {
  sql_ = sql;
  InternalExecute(sql);
  FetchResults();
  return GetMoreResults();
}

bool TZDBLibStatement::GetMoreResults() {
  Ref<IZResultSet> resultSet;
  const bool hasRows = results_.TakeNext(resultSet, LastUpdateCount);
  SetLastResultSet(resultSet);
  return hasRows;
}

void TZDBLibStatement::Close() {
  results_.Clear();
  TZAbstractStatement::Close();
}

void TZDBLibStatement::ReleaseResults() {
  results_.Clear();
  TZAbstractStatement::ReleaseResults();
}

// --- TZDBLibPreparedStatementEmulated

TZDBLibPreparedStatementEmulated::TZDBLibPreparedStatementEmulated(Ref<IZDBLibConnection> connection,
                                                                   const AnsiString& sql, TStrings* properties)
    : TZEmulatedPreparedStatement(connection, sql, properties), dbLibConnection_(std::move(connection)) {
  ResultSetType = rtScrollInsensitive;
}

Ref<IZStatement> TZDBLibPreparedStatementEmulated::NewExecStatement() {
  return MakeRef<TZDBLibStatement>(dbLibConnection_, GetProperties());
}

AnsiString TZDBLibPreparedStatementEmulated::GetParameterSQL(int paramIndex) {
  if (paramIndex >= InParamCount) return "NULL";
  // A date's literal has no time of day: one given is refused, never dropped.
  CheckDateParameter(InParamTypes[paramIndex], InParamValues[paramIndex], paramIndex);
  return PrepareSQLParameter(InParamValues[paramIndex], InParamTypes[paramIndex]);
}

// --- TZDBLibCallableStatement

TZDBLibCallableStatement::TZDBLibCallableStatement(Ref<IZDBLibConnection> connection, const AnsiString& sql,
                                                   TStrings* properties)
    : TZAbstractCallableStatement(connection, sql, properties), dbLibConnection_(std::move(connection)) {
  ResultSetType = rtScrollInsensitive;
}

void TZDBLibCallableStatement::RegisterOutParameter(int parameterIndex, int sqlType) {
  TZAbstractCallableStatement::RegisterOutParameter(parameterIndex, sqlType);
  if (InParamCount < parameterIndex) TZAbstractCallableStatement::SetInParamCount(parameterIndex);
}

void TZDBLibCallableStatement::SetInParamCount(int newCount) {
  TZAbstractCallableStatement::SetInParamCount(newCount);
  if (OutParamCount < newCount) SetOutParamCount(newCount);
}

void TZDBLibCallableStatement::SendParameters(DBLibProcess* handle, std::deque<AnsiString>& buffers) {
  Ref<IZDBLibPlainDriver> plainDriver = dbLibConnection_->GetPlainDriver();
  const IZVariantManager& manager = *SoftVarManager();
  // Index 0 is the return status, which is never sent.
  for (int i = 1; i < InParamCount; ++i) {
    const TZSQLType outType = i < OutParamCount ? OutParamTypes[i] : stUnknown;
    const BYTE status = outType != stUnknown ? 1 : 0;
    const TZSQLType inType = InParamTypes[i];
    const TZVariant& value = InParamValues[i];
    if (DefaultVarManager()->IsNull(value) && inType != stUnknown) {
      SentParameter(i, plainDriver->dbrpcparam(handle, nullptr, status, ConvertSqlTypeToDBLibType(inType), -1, 0,
                                               nullptr));
      continue;
    }
    int type = kDBLibChar;
    DBINT maxLength = -1, dataLength = -1;
    AnsiString data;
    switch (inType != stUnknown ? inType : outType) {
      case stBoolean: type = kDBLibInt1; data = Bytes<BYTE>(manager.GetAsBoolean(value) ? 1 : 0); break;
      case stByte:
        type = kDBLibInt1;
        data = Bytes(IntegerParameter<BYTE>(i, manager.GetAsInteger(value), "a tinyint"));
        break;
      case stShort:
        type = kDBLibInt2;
        data = Bytes(IntegerParameter<std::int16_t>(i, manager.GetAsInteger(value), "a smallint"));
        break;
      case stInteger:
        type = kDBLibInt4;
        data = Bytes(IntegerParameter<DBINT>(i, manager.GetAsInteger(value), "an int"));
        break;
      case stLong: {
        // Four bytes would cut a value beyond 32 bits.
        const std::int64_t number = manager.GetAsInteger(value);
        const bool fits = number == static_cast<DBINT>(number);
        type = fits ? kDBLibInt4 : kDBLibInt8;
        data = fits ? Bytes(static_cast<DBINT>(number)) : Bytes(number);
        break;
      }
      case stFloat: type = kDBLibReal; data = Bytes(static_cast<float>(manager.GetAsFloat(value))); break;
      case stDouble: type = kDBLibFloat; data = Bytes(static_cast<double>(manager.GetAsFloat(value))); break;
      // A decimal goes as its digits, which the server reads exactly; a
      // float would keep 17 of them.
      case stBigDecimal:
        data = DecimalLiteral(manager.GetAsFloat(value));
        dataLength = static_cast<DBINT>(data.size());
        maxLength = TextMaxLength(status, dataLength);
        break;
      case stString: {
        data = manager.GetAsString(value);
        dataLength = static_cast<DBINT>(data.size());
        maxLength = TextMaxLength(status, dataLength);
        // As a char the library would cut it to a varchar's 8,000 bytes.
        if (dataLength > kTextParameterLength) type = kDBLibText;
        break;
      }
      case stDate: case stTime: case stTimestamp: {
        const TDateTime stamp = manager.GetAsDateTime(value);
        const TZSQLType kind = inType != stUnknown ? inType : outType;
        CheckDateParameter(kind, value, i);
        data = kind == stDate ? DBLibDateText(stamp)
               : kind == stTime ? DBLibTimeText(stamp)
                                : DBLibDateText(stamp) + " " + DBLibTimeText(stamp);
        dataLength = static_cast<DBINT>(data.size());
        maxLength = TextMaxLength(status, dataLength);
        break;
      }
      default:
        SentParameter(i, plainDriver->dbrpcparam(handle, nullptr, 0, kDBLibChar, 0, 0, nullptr));
        continue;
    }
    // The library reads the value only when the call is sent.
    buffers.push_back(std::move(data));
    SentParameter(i, plainDriver->dbrpcparam(handle, nullptr, status, type, maxLength, dataLength,
                                             reinterpret_cast<BYTE*>(buffers.back().data())));
  }
}

void TZDBLibCallableStatement::SentParameter(int index, RETCODE result) {
  if (result == kDBSucceed) return;
  // Named by the parameter, with the library's reason when it gave one.
  AnsiString reason = "refused";
  try {
    dbLibConnection_->CheckDBLibError(lcOther, Format("EXECUTEPREPARED:dbRPCParam %d", {index + 1}));
  } catch (const Exception& e) {
    reason = e.Message();
  }
  throw EZSQLException(Format("Parameter %d could not be added to the call of %s: %s", {index + 1, Trim(SQL), reason}));
}

TZVariant TZDBLibCallableStatement::ReturnValue(DBLibProcess* handle, int retNum) {
  Ref<IZDBLibPlainDriver> plainDriver = dbLibConnection_->GetPlainDriver();
  BYTE* data = plainDriver->dbretdata(handle, retNum);
  if (!data) return TZVariant();
  const int type = plainDriver->dbrettype(handle, retNum);
  const int length = plainDriver->dbretlen(handle, retNum);
  BYTE buffer[8] = {};
  switch (type) {
    // FreeTDS reports a varchar or nvarchar output value as varchar.
    case kDBLibBinary: case kDBLibVarBinary: case kDBLibImage:
    case kDBLibChar: case kDBLibVarChar: case kDBLibText: {
      TZVariant result;
      DefaultVarManager()->SetAsString(result, AnsiString(reinterpret_cast<const char*>(data), length));
      return result;
    }
    case kDBLibBit: {
      TZVariant result;
      DefaultVarManager()->SetAsBoolean(result, *data != 0);
      return result;
    }
    case kDBLibInt1: return IntegerVariant(*data);
    case kDBLibInt2: return IntegerVariant(DBLibRead<std::int16_t>(data));
    case kDBLibInt4: return IntegerVariant(DBLibRead<DBINT>(data));
    case kDBLibInt8: return IntegerVariant(DBLibRead<std::int64_t>(data));
    case kDBLibReal: return FloatVariant(DBLibRead<float>(data));
    case kDBLibFloat: return FloatVariant(DBLibRead<double>(data));
    // An exact number comes as its text, which a double would round.
    case kDBLibMoney: case kDBLibMoneyN: case kDBLibMoney4: case kDBLibDecimal: case kDBLibNumeric: {
      TZVariant result;
      DefaultVarManager()->SetAsString(result, DBLibExactText(*plainDriver, handle, type, data, length));
      return result;
    }
    case kDBLibDateTime4:
      plainDriver->dbconvert(handle, kDBLibDateTime4, data, 4, kDBLibDateTime, buffer, sizeof buffer);
      data = buffer;
      [[fallthrough]];
    case kDBLibDateTime: {
      TZVariant result;
      DefaultVarManager()->SetAsDateTime(result, DBLibDateTimeToDateTime(data));
      return result;
    }
    // Any other type (a uniqueidentifier, say) as the library's text of it:
    // read as NULL its value would be lost without a word.
    default: {
      std::optional<AnsiString> text = DBLibConvertedText(*plainDriver, handle, type, data, length);
      if (!text) RaiseUnreadOutput(handle, retNum, type);
      TZVariant result;
      DefaultVarManager()->SetAsString(result, *text);
      return result;
    }
  }
}

void TZDBLibCallableStatement::RaiseUnreadOutput(DBLibProcess* handle, int retNum, int type) {
  // The library's reason when it gave one, which would otherwise be left to
  // surface on a later call.
  AnsiString reason = "the library has no text for it";
  try {
    dbLibConnection_->CheckDBLibError(lcOther, "EXECUTEPREPARED:dbConvert");
  } catch (const Exception& e) {
    reason = e.Message();
  }
  const AnsiString name = dbLibConnection_->GetPlainDriver()->dbretname(handle, retNum);
  throw EZSQLException(Format("Output %s of type %d could not be read: %s", {name, type, reason}));
}

void TZDBLibCallableStatement::ReadReturnValues(DBLibProcess* handle) {
  Ref<IZDBLibPlainDriver> plainDriver = dbLibConnection_->GetPlainDriver();
  if (OutParamCount < 1) SetOutParamCount(1);
  OutParamValues[0] =
      plainDriver->dbhasretstat(handle) ? IntegerVariant(plainDriver->dbretstatus(handle)) : TZVariant();
  // The server sends the output parameters back in the order they were
  // sent, each with its name; a decimal's or money's text is its digits.
  int retNum = 1;
  for (int i = 1; i < OutParamCount; ++i) {
    if (OutParamTypes[i] == stUnknown) continue;
    OutParamValues[i] = ReturnValue(handle, retNum);
    OutParamNames[i] = plainDriver->dbretname(handle, retNum);
    OutParamDigits[i] = IsDBLibExactType(plainDriver->dbrettype(handle, retNum));
    ++retNum;
  }
}

bool TZDBLibCallableStatement::ExecutePrepared() {
  results_.Clear();
  retrievedResultSet_ = nullptr;
  Ref<IZDBLibPlainDriver> plainDriver = dbLibConnection_->GetPlainDriver();
  DBLibProcess* handle = dbLibConnection_->GetConnectionHandle();
  // A value of a type without a form in the call is refused before anything
  // is sent: as NULL it would be lost without a word. So is the empty text:
  // the library sends a value of length 0 as NULL, and one byte would be a
  // zero character.
  for (int i = 1; i < InParamCount; ++i) {
    const TZSQLType type = InParamTypes[i] != stUnknown ? InParamTypes[i] : i < OutParamCount ? OutParamTypes[i] : stUnknown;
    if (DefaultVarManager()->IsNull(InParamValues[i])) continue;
    if (!SentInCall(type))
      throw EZSQLException(
          Format("Parameter %d: a value of type %s cannot be sent to a procedure", {i + 1, GetSQLTypeName(type)}));
    if (type == stString && SoftVarManager()->GetAsString(InParamValues[i]).empty())
      throw EZSQLException(Format("Parameter %d: the empty text cannot be sent to a procedure, which would "
                                  "take it as NULL", {i + 1}));
  }
  if (plainDriver->dbrpcinit(handle, Trim(SQL).c_str(), 0) != kDBSucceed) {
    dbLibConnection_->CheckDBLibError(lcOther, "EXECUTEPREPARED:dbRPCInit");
    throw EZSQLException(Format("The call of %s could not be begun", {Trim(SQL)}));
  }
  std::deque<AnsiString> buffers;
  try {
    SendParameters(handle, buffers);
  } catch (...) {
    // The call built so far would otherwise go out ahead of the next one.
    plainDriver->dbrpcinit(handle, "", kDBRpcReset);
    throw;
  }
  if (plainDriver->dbrpcexec(handle) != kDBSucceed) {
    dbLibConnection_->CheckDBLibError(lcOther, "EXECUTEPREPARED:dbRPCExec");
    throw EZSQLException(Format("The call of %s could not be sent", {Trim(SQL)}));
  }
  lastRowsAffected_ = results_.Fetch(this, *dbLibConnection_, SQL);
  const bool hasRows = GetMoreResults();
  ReadReturnValues(handle);
  if (lastRowsAffected_ == -1) lastRowsAffected_ = results_.AppendServerRowCount(this, *dbLibConnection_);
  LogExecute(*dbLibConnection_, Format("EXEC %s", {SQL}));
  return hasRows;
}

bool TZDBLibCallableStatement::GetMoreResults() {
  const bool hasRows = results_.TakeNext(retrievedResultSet_, retrievedUpdateCount_);
  SetLastResultSet(retrievedResultSet_);
  LastUpdateCount = retrievedUpdateCount_;
  return hasRows;
}

Ref<IZResultSet> TZDBLibCallableStatement::ExecuteQueryPrepared() {
  if (!ExecutePrepared())
    while (!GetMoreResults() && retrievedUpdateCount_ != -1) {
    }
  // Handed to the caller: no longer the statement's to close.
  LastResultSet = nullptr;
  return std::exchange(retrievedResultSet_, nullptr);
}

int TZDBLibCallableStatement::ExecuteUpdatePrepared() {
  if (ExecutePrepared()) GetMoreResults();
  retrievedResultSet_ = nullptr;
  return retrievedUpdateCount_;
}

void TZDBLibCallableStatement::Close() {
  results_.Clear();
  retrievedResultSet_ = nullptr;
  TZAbstractCallableStatement::Close();
}

void TZDBLibCallableStatement::ReleaseResults() {
  results_.Clear();
  retrievedResultSet_ = nullptr;
  TZAbstractCallableStatement::ReleaseResults();
}
