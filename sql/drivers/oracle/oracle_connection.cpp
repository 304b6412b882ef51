// The Oracle connection: login through the client handles, transactions
// whose isolation travels only in the start flags, and sequences. Every step
// is reported to the driver manager's log under the plain driver's protocol;
// the isolation texts are log lines only, never sent to the server.

#include "sql/drivers/oracle/oracle_connection.h"

#include "platform/rtl/format.h"
#include "sql/drivers/oracle/oracle_metadata.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/oracle/oracle_statement.h"
#include "sql/drivers/oracle/oracle_utils.h"

namespace {

// Runs one login and its transactions on a set of client handles. Open allocates the handles,
// Login attaches and authenticates, and StartTransaction puts a transaction handle into the
// service context that later calls work through. Close undoes this in reverse, while the
// environment handle stays for the next Open. Statuses that matter go through CheckStatus, which
// reads the details from error_, so that handle has to live until the last check. Statements end
// their own work with CommitStatementWork in auto-commit; otherwise the user calls Commit or
// Rollback.
constexpr char kCommitText[] = "COMMIT";
constexpr char kRollbackText[] = "ROLLBACK";
constexpr char kEndTransactionText[] = "END TRANSACTION";

struct TTransactionMode {
  const char* logText;
  ub4 flags;
};

// The log text and start flags of a level; tiReadUncommitted has none.
TTransactionMode TransactionMode(TZTransactIsolationLevel level) {
  switch (level) {
    case tiRepeatableRead:
      return {"SET TRANSACTION ISOLATION LEVEL READWRITE", OCI_TRANS_READWRITE};
    case tiSerializable:
      return {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", OCI_TRANS_SERIALIZABLE};
    case tiReadUncommitted:
      throw EZSQLException(SZIsolationIsNotSupported);
    // Any level not named above starts its transaction with the client's default flags.
    default:
      return {"SET TRANSACTION ISOLATION LEVEL DEFAULT", OCI_DEFAULT};
  }
}

// The attribute call takes a non-const pointer even for input. The length is passed separately, so
// no terminator is relied on.
void* TextValue(const AnsiString& text) { return const_cast<char*>(text.data()); }

}  // namespace

TZOracleConnection::TZOracleConnection(Ref<IZDriver> driver, const AnsiString& url,
                                       Ref<IZOraclePlainDriver> plainDriver, const AnsiString& hostName, int port,
                                       const AnsiString& database, const AnsiString& user,
                                       const AnsiString& password, TStrings* properties)
    : TZAbstractConnection(std::move(driver), url, hostName, port, database, user, password, properties),
      plainDriver_(std::move(plainDriver)) {
  SetMetadata(std::make_unique<TZOracleDatabaseMetadata>(this, url, GetProperties()));
}

TZOracleConnection::~TZOracleConnection() {
  try {
    // An exception that left a destructor would end the program, hence the catch-all around this
    // call.
    FreeHandle(environment_, OCI_HTYPE_ENV);
  } catch (...) {
    // A library without the free call leaves nothing more to do.
  }
}

template <class T>
void TZOracleConnection::AllocateHandle(T*& handle, ub4 type) {
  // The environment is the parent of each handle made here, so it must exist before the first
  // call.
  plainDriver_->OCIHandleAlloc(environment_, reinterpret_cast<void**>(&handle), type, 0, nullptr);
}

template <class T>
void TZOracleConnection::FreeHandle(T*& handle, ub4 type) {
  // Skipping null and clearing the pointer afterwards lets the clean-up paths free handles that
  // were never allocated or are already gone.
  if (!handle) return;
  plainDriver_->OCIHandleFree(handle, type);
  handle = nullptr;
}

void TZOracleConnection::CheckStatus(sword status, TZLoggingCategory category, const AnsiString& logText) {
  CheckOracleStatus(plainDriver_.get(), error_, status, category, logText);
}

void TZOracleConnection::Open() {
  if (!IsClosed()) return;
  const AnsiString logText = Format("CONNECT TO \"%s\" AS USER \"%s\"", {Database(), User()});
  // Made once and kept: a connection that is closed and opened again reuses its environment.
  if (!environment_) plainDriver_->OCIEnvInit(&environment_, OCI_DEFAULT, 0, nullptr);
  AllocateHandle(error_, OCI_HTYPE_ERROR);
  AllocateHandle(server_, OCI_HTYPE_SERVER);
  AllocateHandle(context_, OCI_HTYPE_SVCCTX);
  try {
    Login(logText);
  } catch (...) {
    // When the attach itself failed, session_ is still null and this call does nothing. No
    // transaction handle exists yet at this point, so none is freed.
    FreeHandle(session_, OCI_HTYPE_SESSION);
    FreeHandle(context_, OCI_HTYPE_SVCCTX);
    FreeHandle(error_, OCI_HTYPE_ERROR);
    FreeHandle(server_, OCI_HTYPE_SERVER);
    throw;
  }
  DriverManager()->LogMessage(lcConnect, plainDriver_->GetProtocol(), logText);
  try {
    StartTransaction();
  } catch (...) {
    // A session that cannot start its transaction is not left behind.
    AbandonSession();
    throw;
  }
  // Comes last, so the connection counts as open only once login and transaction have both
  // succeeded.
  TZAbstractConnection::Open();
}

void TZOracleConnection::Login(const AnsiString& logText) {
  const AnsiString& database = Database();
  // The database text is the connect identifier and goes with its length. The attach must succeed
  // before the session can begin on this server handle.
  CheckStatus(plainDriver_->OCIServerAttach(server_, error_, reinterpret_cast<const OraText*>(database.data()),
                                            static_cast<sb4>(database.size()), OCI_DEFAULT),
              lcConnect, logText);
  // The service context has to know its server before OCISessionBegin uses it.
  plainDriver_->OCIAttrSet(context_, OCI_HTYPE_SVCCTX, server_, 0, OCI_ATTR_SERVER, error_);
  AllocateHandle(session_, OCI_HTYPE_SESSION);
  plainDriver_->OCIAttrSet(session_, OCI_HTYPE_SESSION, TextValue(User()), static_cast<ub4>(User().size()),
                           OCI_ATTR_USERNAME, error_);
  plainDriver_->OCIAttrSet(session_, OCI_HTYPE_SESSION, TextValue(Password()), static_cast<ub4>(Password().size()),
                           OCI_ATTR_PASSWORD, error_);
  // OCI_CRED_RDBMS makes the client log in with the user name and password set on the session
  // handle just above.
  CheckStatus(plainDriver_->OCISessionBegin(context_, error_, session_, OCI_CRED_RDBMS, OCI_DEFAULT), lcConnect,
              logText);
  // From here on, calls on the context run under this login; transactions and statements depend on
  // it.
  plainDriver_->OCIAttrSet(context_, OCI_HTYPE_SVCCTX, session_, 0, OCI_ATTR_SESSION, error_);
}

void TZOracleConnection::StartTransaction() {
  // Looked up first, so an unsupported level throws before a transaction handle is allocated.
  const TTransactionMode mode = TransactionMode(GetTransactIsolationLevel());
  AllocateHandle(transaction_, OCI_HTYPE_TRANS);
  // The handle must be in the context before OCITransStart, which takes only the context and the
  // flags.
  plainDriver_->OCIAttrSet(context_, OCI_HTYPE_SVCCTX, transaction_, 0, OCI_ATTR_TRANS, error_);
  CheckStatus(plainDriver_->OCITransStart(context_, error_, 0, mode.flags), lcExecute, mode.logText);
  DriverManager()->LogMessage(lcExecute, plainDriver_->GetProtocol(), mode.logText);
}

void TZOracleConnection::AbandonSession() {
  // transaction_ may still be null here, if the level was refused; FreeHandle then skips it.
  plainDriver_->OCISessionEnd(context_, error_, session_, OCI_DEFAULT);
  plainDriver_->OCIServerDetach(server_, error_, OCI_DEFAULT);
  FreeHandle(transaction_, OCI_HTYPE_TRANS);
  FreeSessionHandles();
}

void TZOracleConnection::FreeSessionHandles() {
  // Must follow the last CheckStatus of a disconnect, because error_ is freed here too.
  FreeHandle(session_, OCI_HTYPE_SESSION);
  FreeHandle(context_, OCI_HTYPE_SVCCTX);
  FreeHandle(server_, OCI_HTYPE_SERVER);
  FreeHandle(error_, OCI_HTYPE_ERROR);
}

void TZOracleConnection::Close() {
  if (IsClosed()) {
    TZAbstractConnection::Close();
    return;
  }
  const AnsiString logText = Format("DISCONNECT FROM \"%s\"", {Database()});
  // Uncommitted work is dropped explicitly while the session is still alive. Ending the session
  // and detaching follow in that order, each needing what the next one takes away.
  CheckStatus(plainDriver_->OCITransRollback(context_, error_, OCI_DEFAULT), lcDisconnect, logText);
  FreeHandle(transaction_, OCI_HTYPE_TRANS);
  CheckStatus(plainDriver_->OCISessionEnd(context_, error_, session_, OCI_DEFAULT), lcDisconnect, logText);
  CheckStatus(plainDriver_->OCIServerDetach(server_, error_, OCI_DEFAULT), lcDisconnect, logText);
  FreeSessionHandles();
  DriverManager()->LogMessage(lcDisconnect, plainDriver_->GetProtocol(), logText);
  TZAbstractConnection::Close();
}

void TZOracleConnection::EndTransaction(sword status, const char* logText) {
  // The commit or rollback has already run when this is called, its status being the argument. The
  // success line is logged only if the check does not throw.
  CheckStatus(status, lcExecute, logText);
  DriverManager()->LogMessage(lcExecute, plainDriver_->GetProtocol(), logText);
}

// In auto-commit each statement has ended its own work: a rollback would
// undo nothing, and a caller told it succeeded would think it had.
void TZOracleConnection::Commit() {
  // Tested before IsClosed, so in auto-commit even a closed connection refuses the call; Rollback
  // keeps the same order.
  if (GetAutoCommit()) throw EZSQLException(SZCommitInAutoCommit);
  if (IsClosed()) return;
  EndTransaction(plainDriver_->OCITransCommit(context_, error_, OCI_DEFAULT), kCommitText);
}

void TZOracleConnection::Rollback() {
  if (GetAutoCommit()) throw EZSQLException(SZRollbackInAutoCommit);
  if (IsClosed()) return;
  EndTransaction(plainDriver_->OCITransRollback(context_, error_, OCI_DEFAULT), kRollbackText);
}

void TZOracleConnection::CommitStatementWork() {
  // The counterpart of Commit's refusal: statements call this after their work, and it acts only
  // in auto-commit on an open connection.
  if (!GetAutoCommit() || IsClosed()) return;
  EndTransaction(plainDriver_->OCITransCommit(context_, error_, OCI_DEFAULT), kCommitText);
}

void TZOracleConnection::SetTransactIsolationLevel(TZTransactIsolationLevel level) {
  if (level == GetTransactIsolationLevel()) return;
  TZAbstractConnection::SetTransactIsolationLevel(level);
  // On a closed connection the level is only remembered; StartTransaction reads it at the next
  // Open.
  if (IsClosed()) return;
  // An unsupported level fails before the running transaction ends, so the
  // service context never keeps a freed transaction handle.
  TransactionMode(level);
  CheckStatus(plainDriver_->OCITransRollback(context_, error_, OCI_DEFAULT), lcExecute, kEndTransactionText);
  FreeHandle(transaction_, OCI_HTYPE_TRANS);
  DriverManager()->LogMessage(lcExecute, plainDriver_->GetProtocol(), kEndTransactionText);
  // Puts a fresh handle into the context in place of the one just freed. Nothing may use the
  // context between the two steps.
  StartTransaction();
}

Ref<IZSequence> TZOracleConnection::CreateSequence(const AnsiString& name, int blockSize) {
  return MakeRef<TZOracleSequence>(Ref<IZConnection>(this), name, blockSize);
}

// For a sequence named SEQ1 this gives "SELECT SEQ1.CURRVAL FROM DUAL". Oracle defines CURRVAL
// only after NEXTVAL has been used in the same session.
AnsiString TZOracleSequence::GetCurrentValueSQL() { return Format("SELECT %s.CURRVAL FROM DUAL", {GetName()}); }
AnsiString TZOracleSequence::GetNextValueSQL() { return Format("SELECT %s.NEXTVAL FROM DUAL", {GetName()}); }
std::int64_t TZOracleSequence::GetCurrentValue() { return QueryValue(GetCurrentValueSQL()); }
std::int64_t TZOracleSequence::GetNextValue() { return QueryValue(GetNextValueSQL()); }

Ref<IZStatement> TZOracleConnection::NewStatement(TStrings* info) {
  // A failed Open throws from here, so no statement is made on a closed connection.
  if (IsClosed()) Open();
  return MakeRef<TZOracleStatement>(plainDriver_, Ref<IZConnection>(this), info);
}

Ref<IZPreparedStatement> TZOracleConnection::NewPreparedStatement(const AnsiString& sql, TStrings* info) {
  if (IsClosed()) Open();
  return MakeRef<TZOraclePreparedStatement>(plainDriver_, Ref<IZConnection>(this), sql, info);
}
