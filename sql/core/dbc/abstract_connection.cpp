// Common connection behaviour (see abstract_connection.h).

#include "sql/core/dbc/abstract_connection.h"

#include "platform/rtl/lists.h"
#include "sql/core/messages.h"
#include "sql/core/parsesql/tokenizer.h"
#include "sql/core/sql_exception.h"

// Keeps the settings and open/closed flag of a connection and refuses the work that needs a
// server. The six statement operations all funnel into the three New... factories, with null info
// where the caller gave none, so a driver that overrides one factory serves both of its public
// forms. Open and Close here just flip closed_, which BeforeDestruction later reads to decide
// whether the virtual Close must still run. Metadata arrives separately through SetMetadata; until
// then GetMetadata returns null.
TZAbstractConnection::TZAbstractConnection(Ref<IZDriver> driver, const AnsiString& /*url*/,
                                           const AnsiString& hostName, int port, const AnsiString& database,
                                           const AnsiString& user, const AnsiString& password,
                                           TStrings* properties)
    : driver_(std::move(driver)),
      hostName_(hostName),
      port_(port),
      database_(database),
      properties_(std::make_unique<TStringList>()) {
  // Must come before the two lookups below, which read this copy. With null properties the list
  // stays empty, and the lookups find no entry.
  if (properties) properties_->AddStrings(properties);
  // An explicit argument wins over the property: user "ann" is kept even when the list holds
  // username=bob, while an empty user becomes "bob".
  user_ = user.empty() ? properties_->Values("username") : user;
  password_ = password.empty() ? properties_->Values("password") : password;
}

// Members go in reverse order of declaration, so the metadata object is destroyed while
// properties_ and driver_ still exist.
TZAbstractConnection::~TZAbstractConnection() = default;

// The disconnect happens here because Close is virtual: called from this class's destructor it
// would reach just the base version, the driver's part being destroyed by then.
void TZAbstractConnection::BeforeDestruction() {
  if (!closed_) {
    try {
      Close();
    } catch (...) {
      // Nobody is left to hear of a failed disconnect; the object goes anyway.
    }
  }
  // Reached after a failed Close too, since the handler above swallows the exception.
  TZAbstractObject::BeforeDestruction();
}

// Being [[noreturn]], it lets the refusing methods below declare a result type yet have no return
// statement.
void TZAbstractConnection::RaiseUnsupportedException() { throw EZSQLException(SZUnsupportedOperation); }

// Takes ownership in metadataObject_ and keeps metadata_ as a second, non-owning view of the same
// object. The cast has to precede the move, which empties the parameter. An object without the
// interface leaves metadata_ null.
void TZAbstractConnection::SetMetadata(std::unique_ptr<TContainedObject> metadata) {
  metadata_ = dynamic_cast<IZDatabaseMetadata*>(metadata.get());
  metadataObject_ = std::move(metadata);
}

Ref<IZStatement> TZAbstractConnection::CreateStatement() { return NewStatement(nullptr); }
Ref<IZPreparedStatement> TZAbstractConnection::PrepareStatement(const AnsiString& sql) {
  return NewPreparedStatement(sql, nullptr);
}
Ref<IZCallableStatement> TZAbstractConnection::PrepareCall(const AnsiString& sql) {
  return NewCallableStatement(sql, nullptr);
}
Ref<IZStatement> TZAbstractConnection::CreateStatementWithProperties(TStrings* info) { return NewStatement(info); }
Ref<IZPreparedStatement> TZAbstractConnection::PrepareStatementWithProperties(const AnsiString& sql,
                                                                              TStrings* info) {
  return NewPreparedStatement(sql, info);
}
Ref<IZCallableStatement> TZAbstractConnection::PrepareCallWithProperties(const AnsiString& sql, TStrings* info) {
  return NewCallableStatement(sql, info);
}

Ref<IZStatement> TZAbstractConnection::NewStatement(TStrings*) { RaiseUnsupportedException(); }
Ref<IZPreparedStatement> TZAbstractConnection::NewPreparedStatement(const AnsiString&, TStrings*) {
  RaiseUnsupportedException();
}
Ref<IZCallableStatement> TZAbstractConnection::NewCallableStatement(const AnsiString&, TStrings*) {
  RaiseUnsupportedException();
}

Ref<IZInterface> TZAbstractConnection::CreateNamedObject(const AnsiString&) { RaiseUnsupportedException(); }
Ref<IZSequence> TZAbstractConnection::CreateSequence(const AnsiString&, int) { RaiseUnsupportedException(); }
void TZAbstractConnection::Commit() { RaiseUnsupportedException(); }
void TZAbstractConnection::Rollback() { RaiseUnsupportedException(); }
void TZAbstractConnection::PrepareTransaction(const AnsiString&) { RaiseUnsupportedException(); }
void TZAbstractConnection::CommitPrepared(const AnsiString&) { RaiseUnsupportedException(); }
void TZAbstractConnection::RollbackPrepared(const AnsiString&) { RaiseUnsupportedException(); }
int TZAbstractConnection::PingServer() { RaiseUnsupportedException(); }

AnsiString TZAbstractConnection::NativeSQL(const AnsiString& sql) { return sql; }
AnsiString TZAbstractConnection::EscapeString(const AnsiString& value) { return EncodeCString(value); }

// Records the setting without touching a server; a driver that must act on the change overrides
// this.
void TZAbstractConnection::SetAutoCommit(bool value) { autoCommit_ = value; }
bool TZAbstractConnection::GetAutoCommit() { return autoCommit_; }

void TZAbstractConnection::Open() { closed_ = false; }
void TZAbstractConnection::Close() { closed_ = true; }
bool TZAbstractConnection::IsClosed() { return closed_; }

Ref<IZDriver> TZAbstractConnection::GetDriver() { return driver_; }
// Dereferences driver_ without a check, so the connection must have been built with a driver.
Ref<IZTokenizer> TZAbstractConnection::GetTokenizer() { return driver_->GetTokenizer(); }
Ref<IZDatabaseMetadata> TZAbstractConnection::GetMetadata() { return metadata_; }
// The list stays owned by the connection. Edits through the pointer change later lookups in it,
// but not user_ and password_, which were read once in the constructor.
TStrings* TZAbstractConnection::GetProperties() { return properties_.get(); }
int TZAbstractConnection::GetClientVersion() { return 0; }
int TZAbstractConnection::GetServerVersion() { return 0; }

void TZAbstractConnection::SetReadOnly(bool value) { readOnly_ = value; }
bool TZAbstractConnection::IsReadOnly() { return readOnly_; }
void TZAbstractConnection::SetCatalog(const AnsiString&) {}
AnsiString TZAbstractConnection::GetCatalog() { return AnsiString(); }
void TZAbstractConnection::SetTransactIsolationLevel(TZTransactIsolationLevel level) {
  transactIsolationLevel_ = level;
}
TZTransactIsolationLevel TZAbstractConnection::GetTransactIsolationLevel() { return transactIsolationLevel_; }
EZSQLWarning* TZAbstractConnection::GetWarnings() { return nullptr; }
void TZAbstractConnection::ClearWarnings() {}
