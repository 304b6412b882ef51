// The PostgreSQL connection: connection string, session set-up, transaction
// blocks, two-phase commit, type names, server version and sequences. Every
// statement of its own is reported to the driver manager's log under the
// plain driver's protocol.

#include "sql/drivers/postgresql/postgresql_connection.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/core/dbc/postgresql_setting_changes.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/postgresql/postgresql_metadata.h"
#include "sql/drivers/postgresql/postgresql_tokenizer.h"

namespace {

constexpr int kDefaultPostgreSQLPort = 5432;
// The server refuses a prepared transaction's id of 200 bytes or more (its
// buffer holds 200 with the terminating zero), so longer ids are cut to 199.
constexpr std::size_t kMaxTransactionIdLength = 199;
constexpr char kNoticeProtocol[] = "Postgres NOTICE";
// The fixed settings the server reports to the client whenever they change,
// the encoding first.
constexpr const char* kReportedForms[] = {"client_encoding", "DateStyle", "IntervalStyle", "TimeZone"};

// A value of the connection string in single quotes, with libpq's escapes.
AnsiString ConnectValue(const AnsiString& value) {
  AnsiString text = "'";
  for (char c : value) {
    if (c == '\\' || c == '\'') text += '\\';
    text += c;
  }
  return text + '\'';
}

// libpq calls this on the calling thread for every notice of the server.
void PostgreSQLNoticeProcessor(void*, const char* message) {
  try {
    DriverManager()->LogMessage(lcOther, kNoticeProtocol, message ? message : "");
  } catch (...) {
    // Nothing may unwind through the client library.
  }
}

// The leading decimal digits of text; 0 when there are none.
int LeadingNumber(const AnsiString& text) {
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFF) throw ERangeError("Range check error");
  }
  return static_cast<int>(value);
}

// The error path of CheckConnectionError, also taken by a failed connect that
// libpq gave no text for. A connection's handle is never finished here: it
// stays for Close or a reset.
[[noreturn]] void RaiseConnectionError(IZConnection* connection, IZPostgreSQLPlainDriver* plainDriver,
                                       TZLoggingCategory category, const AnsiString& logMessage, PGresult* result,
                                       AnsiString errorText) {
  if (errorText.empty()) errorText = SZUnknownError;
  // Errors libpq raises itself (a lost connection) have no SQLSTATE: null.
  const char* sqlState = result ? plainDriver->PQresultErrorField(result, kPgDiagSqlState) : nullptr;
  const AnsiString status = sqlState ? Trim(sqlState) : AnsiString();
  auto* session = dynamic_cast<IZPostgreSQLConnection*>(connection);
  if (session && session->GetAutoCommit()) {
    try {
      session->EndBlock(false);
    } catch (...) {
      // The server's first error is the one to report.
    }
  }
  DriverManager()->LogError(category, plainDriver->GetProtocol(), logMessage, 0, errorText);
  if (result) plainDriver->PQclear(result);
  throw EZSQLException(status, Format(SZSQLError1, {errorText}));
}

AnsiString ErrorText(IZPostgreSQLPlainDriver* plainDriver, PGconn* handle) {
  return handle ? Trim(plainDriver->PQerrorMessage(handle)) : AnsiString();
}

}  // namespace

void DecodeServerVersion(const AnsiString& versionText, int& major, int& minor, int& sub) {
  TStringList words, parts;
  PutSplitString(&words, versionText, " ");
  if (words.Count() > 1) PutSplitString(&parts, words[1], ".");
  major = parts.Count() > 0 ? StrToIntDef(parts[0], 0) : 0;
  minor = parts.Count() > 1 ? LeadingNumber(parts[1]) : 0;
  sub = parts.Count() > 2 ? LeadingNumber(parts[2]) : 0;
}

void CheckConnectionError(IZConnection* connection, IZPostgreSQLPlainDriver* plainDriver, PGconn* handle,
                          TZLoggingCategory category, const AnsiString& logMessage, PGresult* result) {
  AnsiString errorText = ErrorText(plainDriver, handle);
  if (errorText.empty()) return;
  RaiseConnectionError(connection, plainDriver, category, logMessage, result, errorText);
}

// --- connection ------------------------------------------------------------------

TZPostgreSQLConnection::TZPostgreSQLConnection(Ref<IZDriver> driver, const AnsiString& url,
                                               Ref<IZPostgreSQLPlainDriver> plainDriver, const AnsiString& hostName,
                                               int port, const AnsiString& database, const AnsiString& user,
                                               const AnsiString& password, TStrings* properties)
    : TZAbstractConnection(std::move(driver), url, hostName, port == 0 ? kDefaultPostgreSQLPort : port, database,
                           user, password, properties),
      plainDriver_(std::move(plainDriver)) {
  TStrings* info = GetProperties();
  const AnsiString beginRequired = info->Values("beginreq");
  beginRequired_ = beginRequired.empty() || StrToBoolEx(beginRequired);
  oidAsBlob_ = StrToBoolEx(info->Values("oidasblob"));
  clientCodePage_ = ServerEncodingName(Trim(info->Values("codepage")));
  charsetCode_ = FindCharsetCode(clientCodePage_);
  SetMetadata(std::make_unique<TZPostgreSQLDatabaseMetadata>(this, url, GetProperties()));
}

TZPostgreSQLConnection::~TZPostgreSQLConnection() = default;

AnsiString TZPostgreSQLConnection::BuildConnectString() {
  TStrings* info = GetProperties();
  AnsiString text = (IsIpAddr(HostName()) ? "hostaddr=" : "host=") + ConnectValue(HostName());
  text += " port=" + ConnectValue(IntToStr(Port()));
  text += " dbname=" + ConnectValue(Database());
  text += " user=" + ConnectValue(User());
  text += " password=" + ConnectValue(Password());
  const AnsiString sslMode = info->Values("sslmode"), requireSsl = info->Values("requiressl");
  if (!sslMode.empty())
    text += " sslmode=" + ConnectValue(sslMode);
  else if (!requireSsl.empty())
    text += " requiressl=" + ConnectValue(requireSsl);
  const int timeout = StrToIntDef(info->Values("timeout"), -1);
  if (timeout >= 0) text += " connect_timeout=" + ConnectValue(IntToStr(timeout));
  return text;
}

void TZPostgreSQLConnection::Open() {
  if (!IsClosed()) return;
  const AnsiString logText = Format("CONNECT TO \"%s\" AS USER \"%s\"", {Database(), User()});
  handle_.Reset(plainDriver_.get(), plainDriver_->PQconnectdb(BuildConnectString().c_str()));
  try {
    if (!handle_ || plainDriver_->PQstatus(handle_.get()) == TZPgConnStatus::CONNECTION_BAD)
      RaiseConnectionError(nullptr, plainDriver_.get(), lcConnect, logText, nullptr,
                           ErrorText(plainDriver_.get(), handle_.get()));
    DriverManager()->LogMessage(lcConnect, Protocol(), logText);
    plainDriver_->PQsetNoticeProcessor(handle_.get(), PostgreSQLNoticeProcessor, nullptr);
    SetUpSession();
  } catch (...) {
    // The handle of a failed attempt is finished at once.
    handle_.Reset();
    throw;
  }
  TZAbstractConnection::Open();
}

// Values are read from the server's text, whose forms a server's, a
// database's or a role's settings may change (a German date, 15-digit
// doubles, a money amount with the locale's separators, bytea in hex): the
// session fixes each of them. A caller's own '...' literal keeps every
// backslash as the standard reads it, whatever those settings say; the
// driver's literals with an escape are escape strings (E'...'), which read
// the same under either rule.
void TZPostgreSQLConnection::SetUpSession() {
  SetUpClientEncoding();
  if (serverMajor_ == 0 && serverMinor_ == 0) LoadServerVersion();
  FixValueForms(true);
  reportedForms_ = ReportedForms();
  formsMarked_ = formsAtEnd_ = false;
  BeginTransactionBlock();
}

// Text is read as UTF-8 or in the system's code page (Windows-1250). Without
// a "codepage" the session's own encoding (the server's, a role's or
// PGCLIENTENCODING) is taken when it is UTF8, WIN1250 or SQL_ASCII (bytes the
// server does not convert); any other is changed to UTF8 rather than refused:
// the server converts every encoding to it without loss, so the connection
// still opens and a character the database cannot hold is refused by the
// server by name.
void TZPostgreSQLConnection::SetUpClientEncoding() {
  sessionEncoding_ = clientCodePage_;
  if (!clientCodePage_.empty()) {
    ExecuteControl("SET CLIENT_ENCODING TO " + Literal(clientCodePage_));
  } else if (const char* reported = plainDriver_->PQparameterStatus(handle_.get(), "client_encoding")) {
    sessionEncoding_ = reported;
    const TZPgCharsetCode code = FindCharsetCode(sessionEncoding_);
    if (code != csUTF8 && code != csWIN1250 && code != csSQL_ASCII) {
      sessionEncoding_ = "UTF8";
      ExecuteControl("SET CLIENT_ENCODING TO 'UTF8'");
    }
  }
  charsetCode_ = FindCharsetCode(sessionEncoding_);
}

void TZPostgreSQLConnection::FixValueForms(bool stringRule) {
  const int version = serverMajor_ * 100 + serverMinor_;
  ExecuteControl("SET DateStyle = 'ISO, YMD'");
  // A moment with a time zone reads without its offset: in a zone with
  // summer time the repeated hour would give two moments one text, and a
  // write back would store both as one.
  ExecuteControl("SET TimeZone = 'UTC'");
  // Every digit a double or real needs to come back the same.
  ExecuteControl(version >= 900 ? "SET extra_float_digits = 3" : "SET extra_float_digits = 2");
  // "$1,234.56": the money reader knows this form only.
  ExecuteControl("SET lc_monetary = 'C'");
  if (version >= 804) ExecuteControl("SET IntervalStyle = 'postgres'");
  if (stringRule && version >= 802) ExecuteControl("SET standard_conforming_strings = on");
  if (version >= 900) ExecuteControl("SET bytea_output = 'escape'");
}

AnsiString TZPostgreSQLConnection::Reported(const char* name) {
  const char* value = plainDriver_->PQparameterStatus(handle_.get(), name);
  return value ? value : "";
}

std::vector<AnsiString> TZPostgreSQLConnection::ReportedForms() {
  std::vector<AnsiString> values;
  for (const char* name : kReportedForms) values.push_back(Reported(name));
  return values;
}

bool TZPostgreSQLConnection::ReportedFormsChanged() {
  for (std::size_t i = 0; i < std::size(kReportedForms); ++i)
    if (Reported(kReportedForms[i]) != reportedForms_[i]) return true;
  return false;
}

// The caller's own SET, RESET or DISCARD (a role's settings come back with
// RESET ALL, DISCARD ALL or SET SESSION AUTHORIZATION DEFAULT), in any
// statement of a compound text, or set_config anywhere in it, would have
// values read in other forms with no error: 0.30000000000000004 read as
// 0.29999999999999999 under extra_float_digits = 0. A function that changes
// a setting inside itself is caught only where the server reports the
// setting; extra_float_digits and bytea_output it does not. The text is only
// scanned, so an ordinary statement costs no round trip.
// The string rule stays as the caller left it: it changes no value read, the
// tokenizer follows it, and the driver's own literals read alike under both.
void TZPostgreSQLConnection::NoteSettingChanges(const AnsiString& sql) {
  if (IsClosed() || !handle_) return;
  formsMarked_ = formsMarked_ || ChangesSessionSettings(sql) || ReportedFormsChanged();
}

void TZPostgreSQLConnection::KeepSessionForms() {
  if (IsClosed() || !handle_) return;
  const TZPgTransactionStatus status = plainDriver_->PQtransactionStatus(handle_.get());
  const bool inBlock = status == TZPgTransactionStatus::PQTRANS_INTRANS;
  // Forms set in a block that has ended may have been rolled back with it.
  if (formsAtEnd_ && status == TZPgTransactionStatus::PQTRANS_IDLE) formsMarked_ = true;
  if (!formsMarked_ || (status != TZPgTransactionStatus::PQTRANS_IDLE && !inBlock)) return;
  if (!sessionEncoding_.empty() && Reported("client_encoding") != reportedForms_.front())
    ExecuteControl("SET CLIENT_ENCODING TO " + Literal(sessionEncoding_));
  FixValueForms(false);
  reportedForms_ = ReportedForms();
  formsMarked_ = false;
  formsAtEnd_ = inBlock;
}

void TZPostgreSQLConnection::ExecuteControl(const AnsiString& sql) {
  PGresult* result = plainDriver_->PQexec(handle_.get(), sql.c_str());
  CheckConnectionError(nullptr, plainDriver_.get(), handle_.get(), lcExecute, sql, result);
  const TZPostgreSQLResultHandle held(plainDriver_.get(), result);
  DriverManager()->LogMessage(lcExecute, Protocol(), sql);
}

template <typename Read>
void TZPostgreSQLConnection::Query(const AnsiString& sql, Read read) {
  PGresult* result = plainDriver_->PQexec(handle_.get(), sql.c_str());
  CheckConnectionError(this, plainDriver_.get(), handle_.get(), lcExecute, sql, result);
  const TZPostgreSQLResultHandle held(plainDriver_.get(), result);
  DriverManager()->LogMessage(lcExecute, Protocol(), sql);
  read(held.get());
}

std::optional<AnsiString> TZPostgreSQLConnection::QueryFirstValue(const AnsiString& sql) {
  if (IsClosed()) Open();
  std::optional<AnsiString> value;
  Query(sql, [&](PGresult* result) {
    if (plainDriver_->PQntuples(result) > 0 && plainDriver_->PQnfields(result) > 0)
      value = plainDriver_->PQgetvalue(result, 0, 0);
  });
  return value;
}

Ref<IZTokenizer> TZPostgreSQLConnection::GetTokenizer() {
  // A closed connection cuts text as the session it opens will read it, by
  // the standard (the driver's tokenizer); a server too old to report the
  // setting reads backslash escapes.
  const char* setting =
      handle_ ? plainDriver_->PQparameterStatus(handle_.get(), "standard_conforming_strings") : "on";
  if (setting && AnsiString(setting) == "on") return TZAbstractConnection::GetTokenizer();
  if (!escapeStringsTokenizer_) escapeStringsTokenizer_ = MakeRef<TZPostgreSQLTokenizer>(false);
  return escapeStringsTokenizer_;
}

AnsiString TZPostgreSQLConnection::Literal(const AnsiString& value) const {
  return QuoteTextLiteral(charsetCode_, value);
}

void TZPostgreSQLConnection::BeginTransactionBlock() {
  const TZTransactIsolationLevel level = GetTransactIsolationLevel();
  if (!InTransactionBlock()) return;
  if (beginRequired_) ExecuteControl("BEGIN");
  if (level == tiNone) return;
  if (level == tiReadCommitted)
    ExecuteControl("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
  else if (level == tiSerializable)
    ExecuteControl("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE");
  else
    throw EZSQLException(SZIsolationIsNotSupported);
}

void TZPostgreSQLConnection::Close() {
  if (!IsClosed()) {
    handle_.Reset();
    DriverManager()->LogMessage(lcDisconnect, Protocol(), Format("DISCONNECT FROM \"%s\"", {Database()}));
  }
  TZAbstractConnection::Close();
}

void TZPostgreSQLConnection::Commit() {
  if (GetAutoCommit()) throw EZSQLException(SZCommitInAutoCommit);
  EndBlock(true);
}

void TZPostgreSQLConnection::Rollback() {
  if (GetAutoCommit()) throw EZSQLException(SZRollbackInAutoCommit);
  EndBlock(false);
}

void TZPostgreSQLConnection::EndBlock(bool commit) {
  if (!InTransactionBlock() || IsClosed()) return;
  ExecuteControl(commit ? "COMMIT" : "ROLLBACK");
  KeepSessionForms();
  BeginTransactionBlock();
}

void TZPostgreSQLConnection::PrepareTransaction(const AnsiString& transactionId) {
  if (!InTransactionBlock() || IsClosed()) return;
  ExecuteControl("PREPARE TRANSACTION " + Literal(transactionId.substr(0, kMaxTransactionIdLength)));
  BeginTransactionBlock();
}

void TZPostgreSQLConnection::CommitPrepared(const AnsiString& transactionId) {
  if (InTransactionBlock() || IsClosed()) return;
  ExecuteControl("COMMIT PREPARED " + Literal(transactionId.substr(0, kMaxTransactionIdLength)));
  BeginTransactionBlock();
}

void TZPostgreSQLConnection::RollbackPrepared(const AnsiString& transactionId) {
  if (InTransactionBlock() || IsClosed()) return;
  ExecuteControl("ROLLBACK PREPARED " + Literal(transactionId.substr(0, kMaxTransactionIdLength)));
  BeginTransactionBlock();
}

void TZPostgreSQLConnection::SetTransactIsolationLevel(TZTransactIsolationLevel level) {
  if (level != tiNone && level != tiReadCommitted && level != tiSerializable)
    throw EZSQLException(SZIsolationIsNotSupported);
  if (InTransactionBlock() && !IsClosed()) ExecuteControl("END");
  TZAbstractConnection::SetTransactIsolationLevel(level);
  if (!IsClosed()) BeginTransactionBlock();
}

void TZPostgreSQLConnection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  const bool wasInBlock = InTransactionBlock();
  TZAbstractConnection::SetAutoCommit(value);
  if (IsClosed() || wasInBlock == InTransactionBlock()) return;
  if (wasInBlock)
    ExecuteControl("END");
  else
    BeginTransactionBlock();
}

int TZPostgreSQLConnection::PingServer() {
  if (IsClosed() || !handle_) return -1;
  auto answers = [this] {
    const TZPostgreSQLResultHandle result(plainDriver_.get(), plainDriver_->PQexec(handle_.get(), ""));
    return result && plainDriver_->PQstatus(handle_.get()) == TZPgConnStatus::CONNECTION_OK;
  };
  if (answers()) return 0;
  try {
    plainDriver_->PQreset(handle_.get());
    if (!answers()) return -1;
    // A reset session starts at the server's defaults again.
    SetUpSession();
    return 0;
  } catch (...) {
    return 1;
  }
}

AnsiString TZPostgreSQLConnection::GetTypeNameByOid(Oid oid) {
  if (IsClosed()) Open();
  if (!typeNames_) LoadTypeNames();
  for (const auto& [typeOid, name] : *typeNames_)
    if (typeOid == oid) return name;
  return AnsiString();
}

void TZPostgreSQLConnection::LoadTypeNames() {
  const bool domains = GetServerMajorVersion() > 7 || (serverMajor_ == 7 && serverMinor_ >= 3);
  const AnsiString sql = domains ? "SELECT oid, typname, typbasetype FROM pg_type WHERE oid<10000 OR "
                                   "typbasetype<>0 ORDER BY oid"
                                 : "SELECT oid, typname FROM pg_type WHERE oid<10000";
  auto names = std::make_unique<std::vector<std::pair<Oid, AnsiString>>>();
  Query(sql, [&](PGresult* result) {
    const int rows = plainDriver_->PQntuples(result);
    for (int row = 0; row < rows; ++row) {
      const auto oid = static_cast<Oid>(StrToInt64Def(plainDriver_->PQgetvalue(result, row, 0), 0));
      AnsiString name = plainDriver_->PQgetvalue(result, row, 1);
      if (domains) {
        const auto base = static_cast<Oid>(StrToInt64Def(plainDriver_->PQgetvalue(result, row, 2), 0));
        if (base != 0) {
          name.clear();
          for (const auto& [knownOid, knownName] : *names)
            if (knownOid == base) {
              name = knownName;
              break;
            }
        }
      }
      names->emplace_back(oid, name);
    }
  });
  typeNames_ = std::move(names);
}

void TZPostgreSQLConnection::LoadServerVersion() {
  std::optional<AnsiString> text;
  Query("SELECT version()", [&](PGresult* result) {
    if (plainDriver_->PQntuples(result) > 0) text = plainDriver_->PQgetvalue(result, 0, 0);
  });
  DecodeServerVersion(text.value_or(""), serverMajor_, serverMinor_, serverSub_);
}

int TZPostgreSQLConnection::GetServerMajorVersion() {
  if (serverMajor_ == 0 && serverMinor_ == 0) {
    if (IsClosed())
      Open();
    else
      LoadServerVersion();
  }
  return serverMajor_;
}

int TZPostgreSQLConnection::GetServerMinorVersion() {
  GetServerMajorVersion();
  return serverMinor_;
}

int TZPostgreSQLConnection::GetServerSubVersion() {
  GetServerMajorVersion();
  return serverSub_;
}

int TZPostgreSQLConnection::GetServerVersion() {
  const int major = GetServerMajorVersion();
  return EncodeSqlVersioning(major, serverMinor_, serverSub_);
}

Ref<IZSequence> TZPostgreSQLConnection::CreateSequence(const AnsiString& name, int blockSize) {
  return MakeRef<TZPostgreSQLSequence>(Ref<IZConnection>(this), name, blockSize);
}

// --- sequences ---------------------------------------------------------------------

AnsiString TZPostgreSQLSequence::ValueSQL(const char* function) {
  auto* connection = dynamic_cast<IZPostgreSQLConnection*>(GetConnection().get());
  const TZPgCharsetCode code = connection ? connection->GetCharactersetCode() : csOTHER;
  return Format("%s(%s)", {function, QuoteTextLiteral(code, GetName())});
}

std::int64_t TZPostgreSQLSequence::QueryValue(const char* function) {
  auto* connection = dynamic_cast<TZPostgreSQLConnection*>(GetConnection().get());
  if (!connection) return 0;
  std::optional<AnsiString> value = connection->QueryFirstValue("SELECT " + ValueSQL(function));
  return value ? StrToInt64Def(*value, 0) : 0;
}

std::int64_t TZPostgreSQLSequence::GetCurrentValue() { return QueryValue("CURRVAL"); }
std::int64_t TZPostgreSQLSequence::GetNextValue() { return QueryValue("NEXTVAL"); }
AnsiString TZPostgreSQLSequence::GetCurrentValueSQL() { return ' ' + ValueSQL("CURRVAL") + ' '; }
AnsiString TZPostgreSQLSequence::GetNextValueSQL() { return ' ' + ValueSQL("NEXTVAL") + ' '; }
