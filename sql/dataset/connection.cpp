// TZConnection: connecting through the driver manager, dataset registration,
// explicit transactions and the shared SQL-wait cursor.
#include "sql/dataset/connection.h"

#include <algorithm>

#include "platform/db/db_hooks.h"
#include "platform/rtl/format.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/core/messages.h"
#include "sql/dataset/dataset_error.h"
#include "sql/dataset/ro_dataset.h"
#include "sql/dataset/sequence.h"

namespace {

// Shared by every connection component of the process: how deep the SQL-wait
// cursor is nested and which cursor it replaced.
int hourGlassCount = 0;
// Meaningful only while hourGlassCount is above 0; crOther marks a cursor that is neither replaced
// nor restored.
TScreenCursorKind savedCursor = crDefault;

bool HasSemicolon(const AnsiString& value) { return value.find(';') != AnsiString::npos; }

}  // namespace

TZConnection::TZConnection(TComponent* owner) : TComponent(owner) {}

// The qualified call runs this class's cleanup without virtual dispatch, since derived parts are
// already gone by the time a destructor body runs.
TZConnection::~TZConnection() { TZConnection::BeforeDestruction(); }

// With csDestroying already set the cleanup is skipped and only the inherited step runs. Otherwise
// the session is closed first, then datasets and sequences are detached so that none keeps a
// pointer to this object. The sequence loop relies on SetConnection(nullptr) leading to
// UnregisterSequence: nothing else here shortens that list.
void TZConnection::BeforeDestruction() {
  if (!InState(csDestroying)) {
    try {
      Disconnect();
    } catch (...) {
      // A destructor cannot report; the connection is dropped all the same.
    }
    while (!dataSets_.empty()) {
      TZAbstractRODataset* dataSet = dataSets_.back();
      // Removed before the call, so the loop advances even if SetConnection raises.
      dataSets_.pop_back();
      try {
        dataSet->SetConnection(nullptr);
      } catch (...) {
      }
    }
    // A sequence of another owner hears nothing of this removal; it must not
    // keep pointing here.
    while (!sequences_.empty()) sequences_.back()->SetConnection(nullptr);
  }
  TComponent::BeforeDestruction();
}

void TZConnection::SetProperties(const TStrings* value) {
  if (value) properties_.SetText(value->Text());
  else properties_.Clear();
}

bool TZConnection::Connected() { return connection_ && !connection_->IsClosed(); }

void TZConnection::SetConnected(bool value) {
  // While the component is being loaded its other properties may not be set yet, so a true is only
  // remembered for Loaded, and a false does nothing.
  if (InState(csLoading) || InState(csReading)) {
    if (value) streamedConnected_ = true;
    return;
  }
  if (value == Connected()) return;
  if (value) Connect();
  else Disconnect();
}

void TZConnection::Loaded() {
  TComponent::Loaded();
  if (!streamedConnected_) return;
  streamedConnected_ = false;
  // At run time a connection marked as design-only stays closed; in the designer the remembered
  // request is always carried out.
  if (InState(csDesigning) || !designConnection_) Connect();
}

void TZConnection::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // Drops the pointer to a dataset being removed, so that CloseAllDataSets does not reach it
  // later.
  if (auto* dataSet = dynamic_cast<TZAbstractRODataset*>(component)) UnregisterDataSet(dataSet);
}

AnsiString TZConnection::ConstructURL(const AnsiString& userName, const AnsiString& password) const {
  return UrlFor(database_, userName, password);
}

AnsiString TZConnection::UrlFor(const AnsiString& database, const AnsiString& userName,
                                const AnsiString& password) const {
  if (port_ != 0)
    return Format("zdbc:%s://%s:%d/%s?UID=%s;PWD=%s", {protocol_, hostName_, port_, database, userName, password});
  return Format("zdbc:%s://%s/%s?UID=%s;PWD=%s", {protocol_, hostName_, database, userName, password});
}

Ref<IZDriver> TZConnection::GetDriver() {
  if (connection_) return connection_->GetDriver();
  // Finding a driver needs no login, so the URL carries an empty user and password.
  return DriverManager()->GetDriver(ConstructURL("", ""));
}

Ref<IZTokenizer> TZConnection::GetTokenizer() {
  if (connection_) return connection_->GetTokenizer();
  Ref<IZDriver> driver = GetDriver();
  return driver ? driver->GetTokenizer() : nullptr;
}

// Values already set win; gaps are filled from the property lines, UID before username and PWD
// before password. An OnLogin handler replaces the dialog hook and its outcome always counts as
// accepted, so only the hook can cancel by returning false. With neither present, an exception is
// raised.
bool TZConnection::AskLogin(AnsiString& userName, AnsiString& password) {
  if (userName.empty()) userName = properties_.Values("UID");
  if (userName.empty()) userName = properties_.Values("username");
  if (password.empty()) password = properties_.Values("PWD");
  if (password.empty()) password = properties_.Values("password");
  if (OnLogin) {
    OnLogin(this, userName, password);
    return true;
  }
  const TLoginDialogHook& hook = LoginDialogHook();
  if (!hook) throw Exception(SZLoginPromptFailure);
  return hook(database_, userName, password);
}

// The URL grammar ends a parameter at ";" and the database at "?", so a user
// name or password holding a ";", or a database name holding a "?", would be
// cut short inside the URL (and the rest read as parameters). Such a value
// travels as a property line instead, after the component's own lines.
Ref<IZConnection> TZConnection::OpenConnection(const AnsiString& userName, const AnsiString& password) {
  const bool userAside = HasSemicolon(userName);
  const bool passwordAside = HasSemicolon(password);
  const bool databaseAside = database_.find('?') != AnsiString::npos;
  const AnsiString url = UrlFor(databaseAside ? AnsiString() : database_, userAside ? AnsiString() : userName,
                                passwordAside ? AnsiString() : password);
  if (!userAside && !passwordAside && !databaseAside)
    return DriverManager()->GetConnectionWithProperties(url, &properties_);
  TStringList lines;
  // Works on a copy, so the diverted values never end up in the component's own property list. For
  // a password "a;b" the URL ends in an empty PWD= and the line password=a;b is added.
  lines.AddStrings(&properties_);
  if (userAside) lines.Add("username=" + userName);
  if (passwordAside) lines.Add("password=" + password);
  if (databaseAside) lines.Add("database=" + database_);
  return DriverManager()->GetConnectionWithProperties(url, &lines);
}

// Does nothing when a connection is already held. Login answers live in local copies and are not
// written back to the user and password fields. A cancelled login returns quietly: BeforeConnect
// has fired by then, AfterConnect does not.
void TZConnection::Connect() {
  if (connection_) return;
  Fire(BeforeConnect);
  // Read after BeforeConnect, so a handler can still change the login.
  AnsiString userName = user_;
  AnsiString password = password_;
  if (loginPrompt_ && !AskLogin(userName, password)) return;
  ShowSQLHourGlass();
  try {
    connection_ = OpenConnection(userName, password);
    try {
      // The stored settings are handed over before Open; the setters for auto-commit and isolation
      // level only record a value while nothing is held, and this is where it takes effect.
      connection_->SetAutoCommit(autoCommit_);
      connection_->SetReadOnly(readOnly_);
      connection_->SetCatalog(catalog_);
      connection_->SetTransactIsolationLevel(isolationLevel_);
      connection_->Open();
    } catch (...) {
      // A half-configured connection must not stay held, or the next Connect would return at its
      // first check.
      connection_ = nullptr;
      throw;
    }
  } catch (...) {
    HideSQLHourGlass();
    throw;
  }
  HideSQLHourGlass();
  if (!connection_->IsClosed()) Fire(AfterConnect);
}

// Datasets are closed while the session still exists, then the session itself. Whether or not
// Close raises, drop releases the reference, the sequence objects and the cursor; AfterDisconnect
// fires only on success.
void TZConnection::Disconnect() {
  if (!connection_) return;
  Fire(BeforeDisconnect);
  ShowSQLHourGlass();
  // The sequence objects belong to the connection being dropped.
  auto drop = [&] {
    connection_ = nullptr;
    for (TZSequence* sequence : sequences_) sequence->ReleaseSequence();
    HideSQLHourGlass();
  };
  try {
    CloseAllDataSets();
    connection_->Close();
  } catch (...) {
    drop();
    throw;
  }
  drop();
  Fire(AfterDisconnect);
}

// A ping result of 0 means the server answered; without a connection the answer is false.
bool TZConnection::PingServer() { return connection_ && connection_->PingServer() == 0; }

bool TZConnection::CheckAlive() {
  bool wasConnected = Connected();
  bool alive = PingServer();
  // A dead session is disconnected at once, which also closes its datasets; a connection that was
  // not open is left alone.
  if (!alive && wasConnected) SetConnected(false);
  return alive;
}

void TZConnection::RegisterDataSet(TZAbstractRODataset* dataSet) {
  // Registering twice keeps one entry, so a single unregister is enough.
  if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) dataSets_.push_back(dataSet);
}

void TZConnection::UnregisterDataSet(TZAbstractRODataset* dataSet) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

void TZConnection::RegisterSequence(TZSequence* sequence) {
  if (std::find(sequences_.begin(), sequences_.end(), sequence) == sequences_.end()) sequences_.push_back(sequence);
}

void TZConnection::UnregisterSequence(TZSequence* sequence) {
  sequences_.erase(std::remove(sequences_.begin(), sequences_.end(), sequence), sequences_.end());
}

void TZConnection::CloseAllDataSets() {
  // A dataset may unregister while it closes, so walk a copy.
  std::vector<TZAbstractRODataset*> dataSets = dataSets_;
  // The copy holds bare pointers, so closing one dataset must not free another that is still to
  // come.
  for (TZAbstractRODataset* dataSet : dataSets) {
    try {
      dataSet->Close();
    } catch (...) {
      // One dataset that fails to close must not keep the others open.
    }
  }
}

// Only the outermost call changes the cursor: nested calls take the count 0 to 1 to 2, and the
// matching hides restore it when the count is back at 0. Each Show needs its Hide, also on an
// exception, because the count is shared by the whole process.
void TZConnection::ShowSQLHourGlass() {
  if (!sqlHourGlass_) return;
  if (hourGlassCount == 0) {
    if (TScreenCursorService* screen = ScreenCursorService()) {
      savedCursor = screen->Cursor();
      if (savedCursor != crOther) screen->SetCursor(crSQLWait);
    }
  }
  ++hourGlassCount;
}

void TZConnection::HideSQLHourGlass() {
  if (!sqlHourGlass_) return;
  if (hourGlassCount > 0) --hourGlassCount;
  if (hourGlassCount != 0 || savedCursor == crOther) return;
  if (TScreenCursorService* screen = ScreenCursorService()) screen->SetCursor(savedCursor);
}

// Setting the current value again is accepted even inside an explicit transaction; a real change
// is refused there. The value is stored without a connection too, and Connect applies it.
void TZConnection::SetAutoCommit(bool value) {
  if (value == autoCommit_) return;
  if (txnLevel_ > 0) throw Exception(SZInvalidOpInExplicitTransaction);
  autoCommit_ = value;
  WithSQLHourGlass(this, [&] {
    if (connection_) connection_->SetAutoCommit(value);
  });
}

void TZConnection::SetTransactIsolationLevel(TZTransactIsolationLevel value) {
  if (value == isolationLevel_) return;
  isolationLevel_ = value;
  WithSQLHourGlass(this, [&] {
    if (connection_) connection_->SetTransactIsolationLevel(value);
  });
}

void TZConnection::CheckConnected() {
  if (!connection_) throw EZDatabaseError(SZConnectionIsNotOpened);
}

// An explicit transaction passes although it has auto-commit switched off, which is what allows
// StartTransaction to nest.
void TZConnection::CheckAutoCommitMode() {
  if (!autoCommit_ && txnLevel_ == 0) throw EZDatabaseError(SZInvalidOpInNonAutoCommitMode);
}

void TZConnection::CheckNonAutoCommitMode() {
  if (autoCommit_) throw EZDatabaseError(SZInvalidOpInAutoCommitMode);
}

void TZConnection::StartTransaction() {
  CheckAutoCommitMode();
  // Has to precede the increment, because SetAutoCommit refuses a change once the level is above
  // 0.
  if (txnLevel_ == 0) SetAutoCommit(false);
  Fire(OnStartTransaction);
  ++txnLevel_;
}

// Only the outermost ending reaches the server. After two StartTransaction calls the level is 2:
// the first Commit or Rollback lowers it to 1 and returns without a call or event, the second runs
// the step.
void TZConnection::EndTransaction(void (IZConnection::*step)(), const TNotifyEvent& event) {
  CheckConnected();
  CheckNonAutoCommitMode();
  // Remembered now because finish resets the level. With auto-commit turned off by property the
  // level is 0, and the mode then stays off after the step.
  bool explicitTxn = txnLevel_ > 0;
  if (txnLevel_ >= 2) {
    --txnLevel_;
    return;
  }
  ShowSQLHourGlass();
  auto finish = [&] {
    // Zero must come first, or SetAutoCommit(true) would raise. This runs on failure as well, so a
    // failed step also ends the explicit transaction here.
    txnLevel_ = 0;
    if (explicitTxn) SetAutoCommit(true);
    HideSQLHourGlass();
  };
  try {
    ((*connection_).*step)();
  } catch (...) {
    finish();
    throw;
  }
  finish();
  Fire(event);
}

void TZConnection::Commit() { EndTransaction(&IZConnection::Commit, OnCommit); }

void TZConnection::Rollback() { EndTransaction(&IZConnection::Rollback, OnRollback); }

void TZConnection::PrepareTransaction(const AnsiString& transactionId) {
  CheckConnected();
  CheckNonAutoCommitMode();
  // Exactly one level is required: 0 means no explicit transaction was started, and at 2 or more
  // an inner one is still open.
  if (txnLevel_ != 1) throw EZDatabaseError(SZInvalidOpPrepareTransaction);
  ShowSQLHourGlass();
  auto finish = [&] {
    // Same order as in EndTransaction: the level is cleared before auto-commit can be switched
    // back on.
    txnLevel_ = 0;
    SetAutoCommit(true);
    HideSQLHourGlass();
  };
  try {
    connection_->PrepareTransaction(transactionId);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// Two-phase endings run outside any transaction of this session, so the
// isolation level is lifted for the call and put back afterwards. Without a
// connection they refuse like their sibling operations instead of failing on
// an empty reference.
void TZConnection::EndPrepared(void (IZConnection::*step)(const AnsiString&), const AnsiString& transactionId) {
  CheckAutoCommitMode();
  CheckConnected();
  // If the level is already tiNone, both the lift and the restore return early without touching
  // the connection.
  TZTransactIsolationLevel saved = isolationLevel_;
  SetTransactIsolationLevel(tiNone);
  try {
    ((*connection_).*step)(transactionId);
  } catch (...) {
    SetTransactIsolationLevel(saved);
    throw;
  }
  SetTransactIsolationLevel(saved);
}

void TZConnection::CommitPrepared(const AnsiString& transactionId) {
  EndPrepared(&IZConnection::CommitPrepared, transactionId);
}

void TZConnection::RollbackPrepared(const AnsiString& transactionId) {
  EndPrepared(&IZConnection::RollbackPrepared, transactionId);
}
