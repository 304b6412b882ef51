// The ADO connection: open and close, auto-commit, isolation levels,
// transactions and the catalog on one ADO connection object, each step
// reported to the driver manager's log.

#include "sql/drivers/ado/ado_connection.h"

#include "platform/rtl/format.h"
#include "sql/drivers/ado/ado_metadata.h"
#include "sql/drivers/ado/ado_plain_driver.h"
#include "sql/drivers/ado/ado_statement.h"

namespace {

// Keeps the abstract connection's settings and the one ADO session in step. Statement factories
// open the session on demand; Open connects, passes the level on and begins a transaction when
// auto-commit is off. Commit and Rollback end the running transaction and begin the next, while a
// switch of auto-commit or level commits first, changes the setting, then lets
// StartTransactionIfNeeded decide from the new state. Close goes through that same switch. The
// mapping here sends tiNone, like any level it does not list, to adXactChaos.
int AdoIsolationLevel(TZTransactIsolationLevel level) {
  switch (level) {
    case tiReadUncommitted: return adXactReadUncommitted;
    case tiReadCommitted: return adXactReadCommitted;
    case tiRepeatableRead: return adXactRepeatableRead;
    case tiSerializable: return adXactSerializable;
    default: return adXactChaos;
  }
}

}  // namespace

TZAdoConnection::TZAdoConnection(Ref<IZDriver> driver, const AnsiString& url, Ref<IZPlainDriver> plainDriver,
                                 const AnsiString& hostName, int port, const AnsiString& database,
                                 const AnsiString& user, const AnsiString& password, TStrings* properties)
    : TZAbstractConnection(std::move(driver), url, hostName, port, database, user, password, properties),
      ado_(CoConnection::Create()),
      plainDriver_(std::move(plainDriver)) {
  SetMetadata(std::make_unique<TZAdoDatabaseMetadata>(this, url, GetProperties()));
}

Ref<IZStatement> TZAdoConnection::NewStatement(TStrings* info) {
  if (IsClosed()) Open();
  return MakeRef<TZAdoStatement>(plainDriver_, Ref<IZAdoConnection>(this), AnsiString(), info);
}

Ref<IZPreparedStatement> TZAdoConnection::NewPreparedStatement(const AnsiString& sql, TStrings* info) {
  if (IsClosed()) Open();
  return MakeRef<TZAdoPreparedStatement>(plainDriver_, Ref<IZAdoConnection>(this), sql, info);
}

Ref<IZCallableStatement> TZAdoConnection::NewCallableStatement(const AnsiString& sql, TStrings* info) {
  if (IsClosed()) Open();
  return MakeRef<TZAdoCallableStatement>(plainDriver_, Ref<IZAdoConnection>(this), sql, info);
}

void TZAdoConnection::Open() {
  if (!IsClosed()) return;
  Logged(lcConnect, Format("CONNECT TO \"%s\" AS USER \"%s\"", {Database(), User()}), [this] {
    // ADO takes the mode only while the connection is closed, so it is set ahead of Open.
    ado_->SetMode(IsReadOnly() ? adModeRead : adModeUnknown);
    ado_->Open(Database(), User(), Password(), adConnectUnspecified);
    ado_->SetCursorLocation(adUseClient);
  });
  // The base call must precede StartTransactionIfNeeded, which does nothing while IsClosed()
  // holds. The level must precede BeginTrans, since ADO applies a new level from the next
  // transaction on.
  TZAbstractConnection::Open();
  ado_->SetIsolationLevel(AdoIsolationLevel(GetTransactIsolationLevel()));
  StartTransactionIfNeeded();
}

// With auto-commit off the session always stands in a transaction, under
// the level set or, with tiNone, the data source's own: a caller who starts
// a transaction gets one, or the provider's error at its start.
void TZAdoConnection::StartTransactionIfNeeded() {
  if (!IsClosed() && !GetAutoCommit()) BeginTransaction();
}

void TZAdoConnection::BeginTransaction() {
  Logged(lcExecute, "BEGIN TRANSACTION", [this] { ado_->BeginTrans(); });
}

void TZAdoConnection::CommitForSwitch() {
  // Begins no new transaction, unlike Commit: the caller has a setting to change first.
  ado_->CommitTrans();
  DriverManager()->LogMessage(lcExecute, plainDriver_->GetProtocol(), "COMMIT");
}

void TZAdoConnection::Commit() {
  Logged(lcExecute, "COMMIT", [this] { ado_->CommitTrans(); });
  BeginTransaction();
}

void TZAdoConnection::Rollback() {
  Logged(lcExecute, "ROLLBACK", [this] { ado_->RollbackTrans(); });
  BeginTransaction();
}

void TZAdoConnection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  // The ADO object's own state is asked too, so that Close can still pass through here when the
  // session underneath is already closed. A commit that raises leaves auto-commit off, as the
  // setting changes only afterwards.
  if (!IsClosed() && value && ado_->State() == adStateOpen) CommitForSwitch();
  TZAbstractConnection::SetAutoCommit(value);
  StartTransactionIfNeeded();
}

void TZAdoConnection::SetTransactIsolationLevel(TZTransactIsolationLevel level) {
  if (level == GetTransactIsolationLevel()) return;
  // A running transaction keeps the level it began with, so it is ended before the new one is set;
  // with auto-commit on there is none to end. While closed the level is just stored, and Open
  // applies it.
  if (!IsClosed() && !GetAutoCommit()) CommitForSwitch();
  TZAbstractConnection::SetTransactIsolationLevel(level);
  if (!IsClosed()) ado_->SetIsolationLevel(AdoIsolationLevel(level));
  StartTransactionIfNeeded();
}

void TZAdoConnection::Close() {
  if (IsClosed()) return;
  SetAutoCommit(true);
  Logged(lcExecute, Format("CLOSE CONNECTION TO \"%s\"", {Database()}), [this] {
    if (ado_->State() == adStateOpen) ado_->Close();
  });
  TZAbstractConnection::Close();
}

void TZAdoConnection::SetCatalog(const AnsiString& catalog) {
  if (IsClosed()) return;
  Logged(lcExecute, Format("SET CATALOG %s", {catalog}), [&] { ado_->SetDefaultDatabase(catalog); });
}

AnsiString TZAdoConnection::GetCatalog() { return ado_->DefaultDatabase(); }

void TZAdoConnection::InternalExecuteStatement(const AnsiString& sql) {
  Logged(lcExecute, sql, [&] {
    Variant recordsAffected;
    ado_->Execute(sql, recordsAffected, adExecuteNoRecords);
  });
}
