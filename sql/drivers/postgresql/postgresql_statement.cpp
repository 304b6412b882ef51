// Running SQL text on a PostgreSQL session and rendering parameter values as
// PostgreSQL literals for the emulated prepared statement. Literals follow
// the session rules the connection sets: backslash escapes in quoted texts.

#include "sql/drivers/postgresql/postgresql_statement.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/datetime.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/core/variant.h"
#include "sql/drivers/postgresql/postgresql_blob.h"
#include "sql/drivers/postgresql/postgresql_dates.h"
#include "sql/drivers/postgresql/postgresql_resolver.h"
#include "sql/drivers/postgresql/postgresql_result_set.h"

// --- the connection's statement factories, kept beside the statements they make

Ref<IZStatement> TZPostgreSQLConnection::NewStatement(TStrings* info) {
  if (IsClosed()) Open();
  return MakeRef<TZPostgreSQLStatement>(plainDriver_, Ref<IZPostgreSQLConnection>(this), info);
}

Ref<IZPreparedStatement> TZPostgreSQLConnection::NewPreparedStatement(const AnsiString& sql, TStrings* info) {
  if (IsClosed()) Open();
  return MakeRef<TZPostgreSQLPreparedStatement>(plainDriver_, Ref<IZPostgreSQLConnection>(this), sql, info);
}

// --- TZPostgreSQLStatement

TZPostgreSQLStatement::TZPostgreSQLStatement(Ref<IZPostgreSQLPlainDriver> plainDriver,
                                             Ref<IZPostgreSQLConnection> connection, TStrings* properties)
    : TZAbstractStatement(connection, properties), plainDriver_(std::move(plainDriver)),
      pgConnection_(std::move(connection)) {
  ResultSetType = rtScrollInsensitive;
  const AnsiString own = GetProperties()->Values("oidasblob");
  oidAsBlob_ = own.empty() ? pgConnection_->IsOidAsBlob() : StrToBoolEx(own);
}

PGconn* TZPostgreSQLStatement::Handle() {
  PGconn* handle = pgConnection_->GetConnectionHandle();
  // A statement may outlive its session: libpq must not see a stale handle.
  if (!handle || pgConnection_->IsClosed()) throw EZSQLException(SZConnectionIsNotOpened);
  return handle;
}

TZPostgreSQLResultHandle TZPostgreSQLStatement::Run(const AnsiString& sql) {
  PGconn* handle = Handle();
  PGresult* result = plainDriver_->PQexec(handle, sql.c_str());
  pgConnection_->NoteSettingChanges(sql);
  try {
    CheckConnectionError(pgConnection_.get(), plainDriver_.get(), handle, lcExecute, sql, result);
  } catch (...) {
    try {
      pgConnection_->KeepSessionForms();
    } catch (...) {
      // The caller's error is the one to report; the forms stay marked.
    }
    throw;
  }
  TZPostgreSQLResultHandle held(plainDriver_.get(), result);
  DriverManager()->LogMessage(lcExecute, plainDriver_->GetProtocol(), sql);
  pgConnection_->KeepSessionForms();
  return held;
}

void TZPostgreSQLStatement::CommitInAutoCommit() {
  if (pgConnection_->GetAutoCommit()) pgConnection_->EndBlock(true);
}

int TZPostgreSQLStatement::UpdateCount(const TZPostgreSQLResultHandle& result) {
  const char* text = plainDriver_->PQcmdTuples(result.get());
  int count = 0;
  if (text) {
    const char* end = text + std::char_traits<char>::length(text);
    if (std::from_chars(text, end, count).ptr != end) count = 0;
  }
  return count;
}

Ref<IZResultSet> TZPostgreSQLStatement::ExecuteQuery(const AnsiString& sql) {
  TZPostgreSQLResultHandle result = Run(sql);
  return result ? CreateResultSet(sql, std::move(result)) : nullptr;
}

int TZPostgreSQLStatement::ExecuteUpdate(const AnsiString& sql) {
  int count = -1;
  if (const TZPostgreSQLResultHandle result = Run(sql)) count = UpdateCount(result);
  LastUpdateCount = count;
  CommitInAutoCommit();
  return count;
}

bool TZPostgreSQLStatement::Execute(const AnsiString& sql) {
  SetLastResultSet(nullptr);
  LastUpdateCount = -1;
  TZPostgreSQLResultHandle result = Run(sql);
  if (result && plainDriver_->PQresultStatus(result.get()) == TZPgExecStatus::PGRES_TUPLES_OK) {
    SetLastResultSet(CreateResultSet(sql, std::move(result)));
    return true;
  }
  if (result) LastUpdateCount = UpdateCount(result);
  CommitInAutoCommit();
  return false;
}

Ref<IZResultSet> TZPostgreSQLStatement::CreateResultSet(const AnsiString& sql, TZPostgreSQLResultHandle result) {
  Ref<IZStatement> self(this);
  auto nativeResultSet = MakeRef<TZPostgreSQLResultSet>(plainDriver_, self, sql, std::move(result));
  if (ResultSetConcurrency != rcUpdatable) return nativeResultSet;

  nativeResultSet->FitStringPrecisions();
  Ref<IZCachedResolver> resolver = MakeRef<TZPostgreSQLCachedResolver>(self, nativeResultSet->GetMetadata());
  auto cachedResultSet = MakeRef<TZPostgreSQLCachedResultSet>(nativeResultSet, sql, resolver);
  cachedResultSet->SetConcurrency(rcUpdatable);
  return cachedResultSet;
}

// --- TZPostgreSQLPreparedStatement

namespace {

// 'yyyy-mm-dd', 'hh:nn:ss.ffffff' or both, with the type's cast; the
// separators are fixed whatever the format settings, a date before year 1
// in the era form the server reads. A time alone is a span, so one beyond a
// day meets the server's own error instead of being wrapped. The server
// takes years past 9999, which no date value reads back: refused.
AnsiString DateTimeLiteral(TDateTime value, TZSQLType type, const char* cast) {
  if (type != stTime && value >= kDayAfterYear9999)
    throw EZSQLException(Format(SZDayAfterYear9999, {EraDateText(std::trunc(value))}));
  return "'" + ColumnMomentText(value, type) + "'::" + cast;
}

// NaN, the infinities and a negative zero have no numeric literal (-0 is the
// integer 0): the server reads them from their quoted texts.
bool QuotedFloatLiteral(TZSQLType type, const TZVariant& value, AnsiString& literal) {
  if (type != stFloat && type != stDouble && type != stBigDecimal) return false;
  const long double number = SoftVarManager()->GetAsFloat(value);
  if (std::isnan(number)) literal = "'NaN'";
  else if (std::isinf(number)) literal = number > 0 ? "'Infinity'" : "'-Infinity'";
  else if (number == 0 && std::signbit(number)) literal = "'-0'";
  else return false;
  return true;
}

}  // namespace

TZPostgreSQLPreparedStatement::TZPostgreSQLPreparedStatement(Ref<IZPostgreSQLPlainDriver> plainDriver,
                                                             Ref<IZPostgreSQLConnection> connection,
                                                             const AnsiString& sql, TStrings* properties)
    : TZEmulatedPreparedStatement(connection, sql, properties), plainDriver_(std::move(plainDriver)),
      pgConnection_(std::move(connection)) {
  ResultSetType = rtScrollInsensitive;
  charsetCode_ = pgConnection_->GetCharactersetCode();
}

Ref<IZStatement> TZPostgreSQLPreparedStatement::NewExecStatement() {
  return MakeRef<TZPostgreSQLStatement>(plainDriver_, pgConnection_, GetProperties());
}

AnsiString TZPostgreSQLPreparedStatement::StreamLiteral(const TZVariant& value, TZSQLType type) {
  const IZVariantManager& manager = *SoftVarManager();
  Ref<IZBlob> blob = value.VType == vtInterface ? Query<IZBlob>(value.VInterface) : nullptr;
  if (value.VType == vtInterface && (!blob || blob->IsEmpty())) return "NULL";
  const AnsiString bytes = blob ? blob->GetString() : manager.GetAsString(value);
  if (type != stBinaryStream) return QuoteBinaryLiteral(bytes);
  if (!pgConnection_->IsOidAsBlob()) return plainDriver_->EscapeBytea(bytes, pgConnection_->GetConnectionHandle());
  // One new large object per execution, referred to by its OID.
  auto largeObject = MakeRef<TZPostgreSQLBlob>(plainDriver_, bytes, pgConnection_, 0);
  largeObject->WriteBlob();
  return IntToStr(static_cast<std::int64_t>(largeObject->GetBlobOid()));
}

AnsiString TZPostgreSQLPreparedStatement::GetParameterSQL(int paramIndex) {
  if (paramIndex >= InParamCount) throw EZSQLException(SZInvalidInputParameterCount);
  const TZVariant& value = InParamValues[paramIndex];
  if (DefaultVarManager()->IsNull(value)) return "NULL";

  if (AnsiString special; QuotedFloatLiteral(InParamTypes[paramIndex], value, special)) return special;
  if (AnsiString number; NumberLiteral(InParamTypes[paramIndex], value, number)) return number;
  const IZVariantManager& manager = *SoftVarManager();
  switch (InParamTypes[paramIndex]) {
    case stBoolean:
      return manager.GetAsBoolean(value) ? "TRUE" : "FALSE";
    case stBytes:
      // Bytes may hold NUL, which no text literal carries.
      return plainDriver_->EscapeBytea(manager.GetAsString(value), pgConnection_->GetConnectionHandle());
    case stDate:
      CheckDateParameter(stDate, value, paramIndex);
      return DateTimeLiteral(manager.GetAsDateTime(value), stDate, "date");
    case stTime:
      return DateTimeLiteral(manager.GetAsDateTime(value), stTime, "time");
    case stTimestamp:
      return DateTimeLiteral(manager.GetAsDateTime(value), stTimestamp, "timestamp");
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream:
      return StreamLiteral(value, InParamTypes[paramIndex]);
    default:
      // Texts and values of undeclared type go as they are, in the session's
      // encoding; a wide text goes whole where the session speaks UTF-8 and
      // is refused where a character has no byte in the system's code page.
      return QuoteTextLiteral(charsetCode_, charsetCode_ == csUTF8 && value.VType == vtUnicodeString
                                                ? Utf8TextOf(value)
                                                : CodePageTextOf(value));
  }
}
