// Connecting, the transaction options and disconnecting through the
// embedded-SQL client.

#include "sql/drivers/asa/asa_connection.h"

#include <cstring>
#include <vector>

#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/asa/asa_metadata.h"
#include "sql/drivers/asa/asa_utils.h"

namespace {

constexpr char kInitLogMessage[] = "Inititalizing SQLCA";
constexpr char kInitError[] = "Error initializing SQLCA";
constexpr char kCloseError[] = "Error closing SQLCA";
// The placeholder takes the parameter's key, not its value, so a refused password does not show up
// in the message.
constexpr char kQuoteInValue[] = "A connection value may not hold a double quote: %s";

}  // namespace

TZASAConnection::TZASAConnection(Ref<IZDriver> driver, const AnsiString& url, Ref<IZASAPlainDriver> plainDriver,
                                 const AnsiString& hostName, int port, const AnsiString& database,
                                 const AnsiString& user, const AnsiString& password, TStrings* properties)
    : TZAbstractConnection(std::move(driver), url, hostName, port, database, user, password, properties),
      plainDriver_(std::move(plainDriver)) {
  SetMetadata(std::make_unique<TZASADatabaseMetadata>(this, url, GetProperties()));
}

// The text is a fixed one and the code 0: the area itself failed to start or end, so its sqlcode
// is not consulted.
void TZASAConnection::AreaError(const char* error) {
  DriverManager()->LogError(lcConnect, plainDriver_->GetProtocol(), kInitLogMessage, 0, error);
  throw EZSQLException(0, error);
}

// Host "srv", user "dba", no password, database "/data/shop.db" and port 2638 give ENG="srv";
// UID="dba"; DBF="/data/shop.db"; LINKS=tcpip(PORT=2638); with a blank after each semicolon. An
// empty part is left out altogether.
AnsiString TZASAConnection::BuildConnectString() {
  AnsiString result;
  auto part = [&result](const char* key, const AnsiString& value) {
    if (value.empty()) return;
    if (value.find('"') != AnsiString::npos) throw EZSQLException(Format(kQuoteInValue, {key}));
    result += AnsiString(key) + "=\"" + value + "\"; ";
  };
  part("ENG", HostName());
  part("UID", User());
  part("PWD", Password());
  // A name ending in .db, in upper or lower case, is passed as a database file, anything else as
  // the name of a database.
  part(AnsiSameText(ExtractFileExt(Database()), ".db") ? "DBF" : "DBN", Database());
  AnsiString links;
  const AnsiString commLinks = GetProperties()->Values("CommLinks");
  const AnsiString linksValue = GetProperties()->Values("LINKS");
  // LINKS replaces CommLinks when both properties are set, and the port counts only when neither
  // is.
  if (!commLinks.empty()) links = "CommLinks=" + commLinks;
  if (!linksValue.empty()) links = "LINKS=" + linksValue;
  if (links.empty() && Port() != 0) links = "LINKS=tcpip(PORT=" + IntToStr(Port()) + ")";
  if (!links.empty()) result += links + "; ";
  return result;
}

void TZASAConnection::Open() {
  if (!IsClosed()) return;
  handle_.Reset();
  // Built before the area is initialised, so a refused value leaves nothing to undo.
  const AnsiString connectString = BuildConnectString();
  try {
    // Zero means failure. handle_ is still empty then, so the catch block does not finish an area
    // that never started.
    if (plainDriver_->db_init(&sqlca_) == 0) AreaError(kInitError);
    // From here the handle owns the area, and an exception in any later step ends it through the
    // catch block.
    handle_.Reset(plainDriver_.get(), &sqlca_);
    plainDriver_->db_string_connect(handle_.get(), connectString.c_str());
    CheckASAError(plainDriver_.get(), handle_.get(), lcConnect, "");
    DriverManager()->LogMessage(lcConnect, plainDriver_->GetProtocol(),
                                "CONNECT TO \"" + Database() + "\" AS USER \"" + User() + "\"");
    // Runs while IsClosed() is still true. That works because SetOption looks only at handle_; the
    // base class is opened last, once the session is fully set up.
    StartTransaction();
  } catch (...) {
    handle_.Reset();
    throw;
  }
  TZAbstractConnection::Open();
}

// Begins nothing by itself: with CHAINED on, the server opens a transaction at the next statement,
// and with it off each statement stands alone.
void TZASAConnection::StartTransaction() {
  SetOption(1, nullptr, "CHAINED", GetAutoCommit() ? "OFF" : "ON");
  // The enum's ordinal less one is the server's level, so ordinal 2 is sent as "1". tiNone has no
  // level of its own and is sent as 0.
  const int level = GetTransactIsolationLevel() == tiNone ? 0 : static_cast<int>(GetTransactIsolationLevel()) - 1;
  SetOption(1, nullptr, "ISOLATION_LEVEL", IntToStr(level));
}

void TZASAConnection::SetOption(int temporary, const char* user, const AnsiString& option, const AnsiString& value) {
  if (!handle_) return;
  // The option's value travels as one NUL-terminated string variable.
  std::vector<std::uint8_t> block(SqldaSize(1));
  // One variable takes 16 + 56 = 72 bytes. The vector zeroes them, so sqlind stays null and the
  // value carries no null indicator.
  auto* area = reinterpret_cast<SQLDA*>(block.data());
  std::memcpy(area->sqldaid, "SQLDA   ", sizeof area->sqldaid);
  area->sqldabc = static_cast<std::int32_t>(block.size());
  area->sqln = 1;
  area->sqld = 1;
  area->sqlvar[0].sqltype = DT_STRING;
  // The length counts the terminating NUL: "OFF" is sent as 4. The field has 16 bits, which bounds
  // the length of a value.
  area->sqlvar[0].sqllen = static_cast<std::uint16_t>(value.size() + 1);
  // The area borrows the caller's text, which has to stay alive until dbpp_setoption returns.
  area->sqlvar[0].sqldata = const_cast<char*>(value.c_str());
  plainDriver_->dbpp_setoption(handle_.get(), temporary, user, option.c_str(), area);
  CheckASAError(plainDriver_.get(), handle_.get(), lcOther, "");
  DriverManager()->LogMessage(lcOther, plainDriver_->GetProtocol(),
                              Format("SET OPTION %s.%s = %s", {AnsiString(user ? user : ""), option, value}));
}

void TZASAConnection::EndTransaction(bool commit) {
  // In auto-commit each statement has ended its own work: a rollback would
  // undo nothing, and a caller told it succeeded would think it had.
  if (GetAutoCommit()) throw EZSQLException(commit ? SZCommitInAutoCommit : SZRollbackInAutoCommit);
  // Comes after the auto-commit test, so a closed connection in auto-commit still raises.
  if (IsClosed() || !handle_) return;
  if (commit)
    plainDriver_->dbpp_commit(handle_.get(), 0);
  else
    plainDriver_->dbpp_rollback(handle_.get(), 0);
  CheckASAError(plainDriver_.get(), handle_.get(), lcTransaction, "");
  DriverManager()->LogMessage(lcTransaction, plainDriver_->GetProtocol(),
                              commit ? "TRANSACTION COMMIT" : "TRANSACTION ROLLBACK");
}

void TZASAConnection::Commit() { EndTransaction(true); }
void TZASAConnection::Rollback() { EndTransaction(false); }

// The base class stores the mode first, because StartTransaction reads it back through
// GetAutoCommit().
void TZASAConnection::SetAutoCommit(bool value) {
  TZAbstractConnection::SetAutoCommit(value);
  if (!IsClosed()) StartTransaction();
}

// Same order as in SetAutoCommit: store, then send. Both options go out again, not just the level.
void TZASAConnection::SetTransactIsolationLevel(TZTransactIsolationLevel level) {
  TZAbstractConnection::SetTransactIsolationLevel(level);
  if (!IsClosed()) StartTransaction();
}

void TZASAConnection::Close() {
  if (IsClosed()) return;
  // The test is needed because Rollback raises in auto-commit, which would stop the disconnect.
  if (!GetAutoCommit()) Rollback();
  plainDriver_->db_string_disconnect(handle_.get(), nullptr);
  CheckASAError(plainDriver_.get(), handle_.get(), lcDisconnect, "");
  // Take gives up ownership before the call, so neither a later Reset nor the destructor finishes
  // the area a second time.
  if (plainDriver_->db_fini(handle_.Take()) == 0) AreaError(kCloseError);
  DriverManager()->LogMessage(lcDisconnect, plainDriver_->GetProtocol(), "DISCONNECT FROM \"" + Database() + "\"");
  TZAbstractConnection::Close();
}
