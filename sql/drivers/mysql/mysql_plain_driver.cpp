// The plain drivers: each operation fetches its entry point from the copied
// table, with the function type taken from the client library's header, and
// calls it. Counts the library gives unsigned become signed 32-bit values.

#include "sql/drivers/mysql/mysql_plain_driver.h"

#include <cstdint>
#include <limits>
#include <mariadb/mysql.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"

// Forwards database calls to client library functions whose addresses are looked up at run time.
// Initialize loads the library and takes its entry table; Init then starts the library and makes
// the handle from which connections, results and statements follow. VX_MYSQL goes through Entry,
// so a function absent from the table raises an exception instead of being called. The embedded
// drivers share one process-wide argument set, which BuildArguments fills before Init passes it
// on. The assertion here pins both ends of the named option run, because SetOptions casts the
// codes straight to the library's enum.
static_assert(MYSQL_OPT_CONNECT_TIMEOUT == static_cast<int>(TZMySQLOption::MYSQL_OPT_CONNECT_TIMEOUT) &&
              MYSQL_SET_CHARSET_NAME == static_cast<int>(TZMySQLOption::MYSQL_SET_CHARSET_NAME));

// The typed entry point of a function the client header declares.
#define VX_MYSQL(name) reinterpret_cast<decltype(&::name)>(Entry(TZMySQLEntry::name))

namespace {

// The most columns a row of the library may have: a MariaDB table holds up
// to 4,096 (the result set checks an index against its own count).
constexpr int kMaxRowColumns = 4096;
constexpr char kRangeCheckError[] = "Range check error";
constexpr char kDefaultDataDirArgument[] = "--datadir=./data/";
constexpr char kServerArgumentPrefix[] = "ServerArgument";

// Functions of old client libraries that today's header no longer declares.
using TConnectFn = MYSQL* (*)(MYSQL*, const char*, const char*, const char*);
using TDatabaseFn = int (*)(MYSQL*, const char*);

// Indexed by the option's ordinal, so the order must follow TZMySQLOption from 0 to 7.
constexpr const char* kOptionNames[kMySQLOptionCount] = {
    "MYSQL_OPT_CONNECT_TIMEOUT", "MYSQL_OPT_COMPRESS",       "MYSQL_OPT_NAMED_PIPE",  "MYSQL_INIT_COMMAND",
    "MYSQL_READ_DEFAULT_FILE",   "MYSQL_READ_DEFAULT_GROUP", "MYSQL_SET_CHARSET_DIR", "MYSQL_SET_CHARSET_NAME",
};

// Fails rather than wraps: 2147483647 passes, 2147483648 raises ERangeError. Used where a cut
// value would mislead, such as versions, error codes and column counts.
int CheckedInt(unsigned long long value) {
  if (value > static_cast<unsigned long long>(std::numeric_limits<int>::max())) throw ERangeError(kRangeCheckError);
  return static_cast<int>(value);
}

// Clamps instead of raising, for widths where "very large" is answer enough: 4294967295 becomes
// 2147483647.
int SaturatedInt(unsigned long long value) {
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<int>::max());
  return static_cast<int>(value > kMax ? kMax : value);
}

// A null from the library becomes an empty string, and the copy no longer depends on the library's
// buffer.
AnsiString CopyText(const char* text) { return text ? AnsiString(text) : AnsiString(); }

// The embedded server's process-wide argument set and server groups.
struct TEmbeddedArguments {
  // Owns the text that argv points into. Changing or growing this vector without rebuilding argv
  // leaves those pointers stale.
  std::vector<AnsiString> args;
  std::vector<char*> argv;
};

// Built on first use and kept for the life of the process; both embedded drivers and
// MySQLEmbeddedServerArguments read this same object.
TEmbeddedArguments& EmbeddedArguments() {
  static TEmbeddedArguments arguments;
  return arguments;
}

// Writable arrays rather than literals, because the library's start function takes char** for the
// groups.
char kEmbeddedGroup[] = "embedded";
char kServerGroup[] = "server";
// The closing null ends the list; the library gets no count for the groups.
char* kServerGroups[] = {kEmbeddedGroup, kServerGroup, nullptr};

// Tests only the first 14 characters, so "ServerArgument", "ServerArgument1" and
// "ServerArgumentPort" all match, while "ServerArg" fails on length.
bool IsServerArgumentName(const AnsiString& name) {
  constexpr std::size_t kPrefixLength = sizeof(kServerArgumentPrefix) - 1;
  return name.size() >= kPrefixLength && SameText(name.substr(0, kPrefixLength), kServerArgumentPrefix);
}

// "--datadir=<something>", the option name in any case.
bool IsDataDirArgument(const AnsiString& arg) {
  // A value must follow the equals sign: in "--datadir=" the sign is at 9 and the size is 10, so
  // 10 < 10 fails and the default folder is still added.
  auto eq = arg.find('=');
  return eq != AnsiString::npos && eq + 1 < arg.size() && SameText(arg.substr(0, eq), "--datadir");
}

// Replaces the whole shared set on each call. With null options the result is the program path and
// "--datadir=./data/"; with ServerArgument1=--datadir=/db it is the program path and
// "--datadir=/db", with no default added.
void BuildEmbeddedArguments(TStrings* options) {
  // The program path fills the first slot, which the server treats as the program name and not as
  // an option.
  std::vector<AnsiString> args{ParamStr(0)};
  for (int i = 0; options && i < options->Count(); ++i)
    if (IsServerArgumentName(options->Names(i))) args.push_back(options->ValueFromIndex(i));
  bool hasDataDir = false;
  for (const AnsiString& arg : args) hasDataDir = hasDataDir || IsDataDirArgument(arg);
  if (!hasDataDir) args.emplace_back(kDefaultDataDirArgument);

  TEmbeddedArguments& target = EmbeddedArguments();
  // The strings move to their final home before argv takes their addresses; pointers taken from
  // the local vector's strings first could be left dangling.
  target.args = std::move(args);
  target.argv.clear();
  for (AnsiString& arg : target.args) target.argv.push_back(arg.data());
}

}  // namespace

// Valid only for the named options 0 to 7; the two timeout options, 11 and 12, have no slot in the
// array.
const char* MySQLOptionName(TZMySQLOption option) { return kOptionNames[static_cast<int>(option)]; }

std::vector<AnsiString> MySQLEmbeddedServerArguments() { return EmbeddedArguments().args; }

// Kept out of the inline Entry so that the common path there is just a lookup and a test.
void TZMySQLBasePlainDriver::RaiseMissingEntry(TZMySQLEntry entry) {
  throw EZSQLException(Format(SZClientLibraryHasNoFunction, {MySQLEntryName(entry)}));
}

// Must run before any operation that goes through Entry. The load comes first because the table is
// read from the loader afterwards.
void TZMySQLBasePlainDriver::Initialize() {
  loader_.LoadIfNeeded();
  entries_ = loader_.Entries();
}

// Looks in the table directly instead of through Entry, since a library without this function is
// accepted and the start is simply skipped.
void TZMySQLBasePlainDriver::StartLibrary(int argc, char** argv, char** groups) {
  auto index = static_cast<std::size_t>(TZMySQLEntry::mysql_server_init);
  if (index < entries_.size() && entries_[index]) VX_MYSQL(mysql_server_init)(argc, argv, groups);
}

// Passing null to mysql_init makes the library allocate the handle, which Close must later
// release. The result is null if that allocation fails.
MYSQL* TZMySQLBasePlainDriver::Init(MYSQL*& handle) {
  StartLibrary(1, nullptr, nullptr);
  handle = VX_MYSQL(mysql_init)(nullptr);
  return handle;
}

// Passes on whatever BuildEmbeddedArguments last stored, so the properties must be processed
// before this call. The count is taken from argv itself, and the pointers stay valid because the
// shared object owns the text.
MYSQL* TZMySQLBasePlainDriver::InitEmbedded(MYSQL*& handle) {
  TEmbeddedArguments& arguments = EmbeddedArguments();
  StartLibrary(static_cast<int>(arguments.argv.size()), arguments.argv.data(), kServerGroups);
  handle = VX_MYSQL(mysql_init)(nullptr);
  return handle;
}

void TZMySQLBasePlainDriver::BuildArguments(TStrings*) {}

// The embedded classes inherit from the client ones but replace both startup steps. Their argument
// set is shared, so the last BuildArguments call decides what either driver passes.
MYSQL* TZMySQLD41PlainDriver::Init(MYSQL*& handle) { return InitEmbedded(handle); }
void TZMySQLD41PlainDriver::BuildArguments(TStrings* options) { BuildEmbeddedArguments(options); }
MYSQL* TZMySQLD5PlainDriver::Init(MYSQL*& handle) { return InitEmbedded(handle); }
void TZMySQLD5PlainDriver::BuildArguments(TStrings* options) { BuildEmbeddedArguments(options); }

// --- connection ---------------------------------------------------------------

int TZMySQLBasePlainDriver::GetClientVersion() { return CheckedInt(VX_MYSQL(mysql_get_client_version)()); }
// The library packs the version as major * 10000 + minor * 100 + patch, so 5.7.30 arrives as
// 50730.
int TZMySQLBasePlainDriver::GetServerVersion(MYSQL* handle) {
  return CheckedInt(VX_MYSQL(mysql_get_server_version)(handle));
}
// Nothing is freed here, so an open handle has to go through Close first or it is lost.
void TZMySQLBasePlainDriver::ClearHandle(MYSQL*& handle) { handle = nullptr; }
// The library reports an error as the largest unsigned 64-bit value, which this cast turns into
// -1.
std::int64_t TZMySQLBasePlainDriver::GetAffectedRows(MYSQL* handle) {
  return static_cast<std::int64_t>(VX_MYSQL(mysql_affected_rows)(handle));
}
const char* TZMySQLBasePlainDriver::GetInfo(MYSQL* handle) { return VX_MYSQL(mysql_info)(handle); }
// Frees the handle, but the caller's variable keeps the old address until ClearHandle resets it.
void TZMySQLBasePlainDriver::Close(MYSQL* handle) { VX_MYSQL(mysql_close)(handle); }
MYSQL* TZMySQLBasePlainDriver::Connect(MYSQL* handle, const char* host, const char* user, const char* password) {
  // The signature comes from TConnectFn, so the compiler cannot check it against the client header
  // as it does for VX_MYSQL calls.
  return reinterpret_cast<TConnectFn>(Entry(TZMySQLEntry::mysql_connect))(handle, host, user, password);
}
int TZMySQLBasePlainDriver::CreateDatabase(MYSQL* handle, const char* database) {
  return reinterpret_cast<TDatabaseFn>(Entry(TZMySQLEntry::mysql_create_db))(handle, database);
}
void TZMySQLBasePlainDriver::Debug(const char* debug) { VX_MYSQL(mysql_debug)(debug); }
int TZMySQLBasePlainDriver::DropDatabase(MYSQL* handle, const char* database) {
  return reinterpret_cast<TDatabaseFn>(Entry(TZMySQLEntry::mysql_drop_db))(handle, database);
}
int TZMySQLBasePlainDriver::DumpDebugInfo(MYSQL* handle) { return VX_MYSQL(mysql_dump_debug_info)(handle); }
int TZMySQLBasePlainDriver::GetLastErrorCode(MYSQL* handle) { return CheckedInt(VX_MYSQL(mysql_errno)(handle)); }
const char* TZMySQLBasePlainDriver::GetLastError(MYSQL* handle) { return VX_MYSQL(mysql_error)(handle); }
const char* TZMySQLBasePlainDriver::GetCharacterSetName(MYSQL* handle) {
  return VX_MYSQL(mysql_character_set_name)(handle);
}
// The buffer needs 2 * length + 1 bytes, as each byte may gain a backslash and a NUL follows. The
// three bytes a'b become four, and 4 is returned. Without a handle, the connection's character set
// is not considered.
unsigned long TZMySQLBasePlainDriver::EscapeString(char* to, const char* from, unsigned long length) {
  return VX_MYSQL(mysql_escape_string)(to, from, length);
}
const char* TZMySQLBasePlainDriver::GetClientInfo() { return VX_MYSQL(mysql_get_client_info)(); }
const char* TZMySQLBasePlainDriver::GetHostInfo(MYSQL* handle) { return VX_MYSQL(mysql_get_host_info)(handle); }
int TZMySQLBasePlainDriver::GetProtoInfo(MYSQL* handle) { return CheckedInt(VX_MYSQL(mysql_get_proto_info)(handle)); }
const char* TZMySQLBasePlainDriver::GetServerInfo(MYSQL* handle) { return VX_MYSQL(mysql_get_server_info)(handle); }
std::int64_t TZMySQLBasePlainDriver::GetLastInsertID(MYSQL* handle) {
  return static_cast<std::int64_t>(VX_MYSQL(mysql_insert_id)(handle));
}
int TZMySQLBasePlainDriver::Kill(MYSQL* handle, unsigned long pid) { return VX_MYSQL(mysql_kill)(handle, pid); }
// The caller owns the returned result and must pass it to FreeResult; null means failure. The same
// holds for the other List calls.
MYSQL_RES* TZMySQLBasePlainDriver::ListDatabases(MYSQL* handle, const char* wild) {
  return VX_MYSQL(mysql_list_dbs)(handle, wild);
}
MYSQL_RES* TZMySQLBasePlainDriver::ListFields(MYSQL* handle, const char* table, const char* wild) {
  return VX_MYSQL(mysql_list_fields)(handle, table, wild);
}
MYSQL_RES* TZMySQLBasePlainDriver::ListProcesses(MYSQL* handle) { return VX_MYSQL(mysql_list_processes)(handle); }
MYSQL_RES* TZMySQLBasePlainDriver::ListTables(MYSQL* handle, const char* wild) {
  return VX_MYSQL(mysql_list_tables)(handle, wild);
}
// Options that shape the connection must be set between Init and RealConnect. What arg points to
// depends on the option: an unsigned int for the connect timeout, text for the character set name.
int TZMySQLBasePlainDriver::SetOptions(MYSQL* handle, TZMySQLOption option, const void* arg) {
  return VX_MYSQL(mysql_options)(handle, static_cast<mysql_option>(option), arg);
}
int TZMySQLBasePlainDriver::Ping(MYSQL* handle) { return VX_MYSQL(mysql_ping)(handle); }
int TZMySQLBasePlainDriver::ExecQuery(MYSQL* handle, const char* query) { return VX_MYSQL(mysql_query)(handle, query); }
MYSQL* TZMySQLBasePlainDriver::RealConnect(MYSQL* handle, const char* host, const char* user, const char* password,
                                           const char* db, unsigned int port, const char* unixSocket,
                                           unsigned int clientFlag) {
  return VX_MYSQL(mysql_real_connect)(handle, host, user, password, db, port, unixSocket, clientFlag);
}
// Needs the same 2 * length + 1 buffer as EscapeString, but follows the character set of the
// connection.
unsigned long TZMySQLBasePlainDriver::RealEscapeString(MYSQL* handle, char* to, const char* from,
                                                       unsigned long length) {
  return VX_MYSQL(mysql_real_escape_string)(handle, to, from, length);
}
// Takes an explicit length, so the statement may contain NUL bytes, which would end the text early
// in ExecQuery.
int TZMySQLBasePlainDriver::ExecRealQuery(MYSQL* handle, const char* query, unsigned long length) {
  return VX_MYSQL(mysql_real_query)(handle, query, length);
}
int TZMySQLBasePlainDriver::Refresh(MYSQL* handle, unsigned int options) {
  return VX_MYSQL(mysql_refresh)(handle, options);
}
int TZMySQLBasePlainDriver::SelectDatabase(MYSQL* handle, const char* database) {
  return VX_MYSQL(mysql_select_db)(handle, database);
}
int TZMySQLBasePlainDriver::SslSet(MYSQL* handle, const char* key, const char* cert, const char* ca,
                                   const char* caPath, const char* cipher) {
  // The mask keeps the answer within 0 to 255, so a -1 would come out as 255.
  return VX_MYSQL(mysql_ssl_set)(handle, key, cert, ca, caPath, cipher) & 0xFF;
}
const char* TZMySQLBasePlainDriver::GetStatInfo(MYSQL* handle) { return VX_MYSQL(mysql_stat)(handle); }
// Null can mean either a statement without a result set or a failure; ResultSetExists tells them
// apart, being true when columns were expected.
MYSQL_RES* TZMySQLBasePlainDriver::StoreResult(MYSQL* handle) { return VX_MYSQL(mysql_store_result)(handle); }
unsigned long TZMySQLBasePlainDriver::GetThreadId(MYSQL* handle) { return VX_MYSQL(mysql_thread_id)(handle); }
// Rows stay on the server until fetched, so they must be read to the end or the result freed
// before the handle runs another query.
MYSQL_RES* TZMySQLBasePlainDriver::UseResult(MYSQL* handle) { return VX_MYSQL(mysql_use_result)(handle); }
int TZMySQLBasePlainDriver::Shutdown(MYSQL* handle, std::uint8_t level) {
  return VX_MYSQL(mysql_shutdown)(handle, static_cast<mysql_enum_shutdown_level>(level));
}
bool TZMySQLBasePlainDriver::SetAutocommit(MYSQL* handle, bool mode) {
  // The library answers 0 for success, hence the comparison; Commit and Rollback turn the answer
  // round in the same way.
  return VX_MYSQL(mysql_autocommit)(handle, mode ? 1 : 0) == 0;
}
bool TZMySQLBasePlainDriver::Commit(MYSQL* handle) { return VX_MYSQL(mysql_commit)(handle) == 0; }
bool TZMySQLBasePlainDriver::MoreResults(MYSQL* handle) { return VX_MYSQL(mysql_more_results)(handle) != 0; }
// Has three outcomes, so it is not reduced to a bool: 0 for another result, -1 for none left,
// above 0 for an error.
int TZMySQLBasePlainDriver::NextResult(MYSQL* handle) { return VX_MYSQL(mysql_next_result)(handle); }
bool TZMySQLBasePlainDriver::Rollback(MYSQL* handle) { return VX_MYSQL(mysql_rollback)(handle) == 0; }
AnsiString TZMySQLBasePlainDriver::GetSQLState(MYSQL* handle) { return CopyText(VX_MYSQL(mysql_sqlstate)(handle)); }
// Reads the table without Entry, so absence gives false instead of an exception. Meaningful only
// after Initialize.
bool TZMySQLBasePlainDriver::SupportsNextResult() {
  auto index = static_cast<std::size_t>(TZMySQLEntry::mysql_next_result);
  return index < entries_.size() && entries_[index];
}
bool TZMySQLBasePlainDriver::ResultSetExists(MYSQL* handle) { return VX_MYSQL(mysql_field_count)(handle) != 0; }

// --- results, fields and rows -------------------------------------------------

void TZMySQLBasePlainDriver::SeekData(MYSQL_RES* res, std::uint32_t offset) {
  VX_MYSQL(mysql_data_seek)(res, offset);
}
MYSQL_FIELD* TZMySQLBasePlainDriver::FetchField(MYSQL_RES* res) { return VX_MYSQL(mysql_fetch_field)(res); }
// The lengths belong to the row fetched last and are needed for values that contain NUL bytes.
unsigned long* TZMySQLBasePlainDriver::FetchLengths(MYSQL_RES* res) { return VX_MYSQL(mysql_fetch_lengths)(res); }
MYSQL_ROW TZMySQLBasePlainDriver::FetchRow(MYSQL_RES* res) { return VX_MYSQL(mysql_fetch_row)(res); }
MYSQL_FIELD_OFFSET TZMySQLBasePlainDriver::SeekField(MYSQL_RES* res, MYSQL_FIELD_OFFSET offset) {
  return VX_MYSQL(mysql_field_seek)(res, offset);
}
void TZMySQLBasePlainDriver::FreeResult(MYSQL_RES* res) { VX_MYSQL(mysql_free_result)(res); }
// The null test lives here only; GetRowCount hands its argument straight to the library.
std::int64_t TZMySQLBasePlainDriver::GetNumRows(MYSQL_RES* res) { return res ? GetRowCount(res) : 0; }
MYSQL_ROW_OFFSET TZMySQLBasePlainDriver::SeekRow(MYSQL_RES* res, MYSQL_ROW_OFFSET row) {
  return VX_MYSQL(mysql_row_seek)(res, row);
}
std::int64_t TZMySQLBasePlainDriver::GetRowCount(MYSQL_RES* res) {
  return static_cast<std::int64_t>(VX_MYSQL(mysql_num_rows)(res));
}
int TZMySQLBasePlainDriver::GetFieldCount(MYSQL_RES* res) { return CheckedInt(VX_MYSQL(mysql_num_fields)(res)); }
int TZMySQLBasePlainDriver::GetFieldType(MYSQL_FIELD* field) { return static_cast<int>(field->type) & 0xFF; }
int TZMySQLBasePlainDriver::GetFieldFlags(MYSQL_FIELD* field) { return CheckedInt(field->flags); }
const char* TZMySQLBasePlainDriver::GetFieldName(MYSQL_FIELD* field) { return field->name; }
const char* TZMySQLBasePlainDriver::GetFieldTable(MYSQL_FIELD* field) { return field->table; }
IZMySQLPlainDriver::TZFieldOrigin TZMySQLBasePlainDriver::GetFieldOrigin(MYSQL_FIELD* field) {
  // Null names become empty strings, so callers can compare without a null test. The other
  // pointers still belong to the field and end with its result.
  return {field->db ? field->db : "", field->org_table ? field->org_table : "", field->org_name ? field->org_name : ""};
}
int TZMySQLBasePlainDriver::GetFieldLength(MYSQL_FIELD* field) { return SaturatedInt(field->length); }
int TZMySQLBasePlainDriver::GetFieldMaxLength(MYSQL_FIELD* field) { return SaturatedInt(field->max_length); }
int TZMySQLBasePlainDriver::GetFieldDecimals(MYSQL_FIELD* field) { return CheckedInt(field->decimals); }
int TZMySQLBasePlainDriver::GetFieldCharsetNr(MYSQL_FIELD* field) { return CheckedInt(field->charsetnr); }
const char* TZMySQLBasePlainDriver::GetFieldData(MYSQL_ROW row, int index) {
  // A bare row carries no column count, so this is only a coarse limit: 0 to 4095 pass. The caller
  // must still keep the index below GetFieldCount.
  if (index < 0 || index >= kMaxRowColumns) throw ERangeError(kRangeCheckError);
  return row[index];
}

// --- prepared statements ------------------------------------------------------

std::int64_t TZMySQLBasePlainDriver::StmtAffectedRows(MYSQL_STMT* stmt) {
  return static_cast<std::int64_t>(VX_MYSQL(mysql_stmt_affected_rows)(stmt));
}
// Passes the library's error flag on as it is, so true means failure, the reverse of Commit.
// StmtBindResult does the same.
bool TZMySQLBasePlainDriver::StmtBindParam(MYSQL_STMT* stmt, MYSQL_BIND* bind) {
  return VX_MYSQL(mysql_stmt_bind_param)(stmt, bind) != 0;
}
bool TZMySQLBasePlainDriver::StmtBindResult(MYSQL_STMT* stmt, MYSQL_BIND* bind) {
  return VX_MYSQL(mysql_stmt_bind_result)(stmt, bind) != 0;
}
// Made for assigning back to the caller's variable: a successful close clears it, a failed one
// leaves it unchanged.
MYSQL_STMT* TZMySQLBasePlainDriver::StmtClose(MYSQL_STMT* stmt) {
  return VX_MYSQL(mysql_stmt_close)(stmt) == 0 ? nullptr : stmt;
}
void TZMySQLBasePlainDriver::StmtDataSeek(MYSQL_STMT* stmt, std::uint32_t offset) {
  VX_MYSQL(mysql_stmt_data_seek)(stmt, offset);
}
int TZMySQLBasePlainDriver::StmtErrno(MYSQL_STMT* stmt) { return CheckedInt(VX_MYSQL(mysql_stmt_errno)(stmt)); }
AnsiString TZMySQLBasePlainDriver::StmtError(MYSQL_STMT* stmt) { return CopyText(VX_MYSQL(mysql_stmt_error)(stmt)); }
int TZMySQLBasePlainDriver::StmtExecute(MYSQL_STMT* stmt) { return VX_MYSQL(mysql_stmt_execute)(stmt); }
// Besides 0 for a row and 1 for an error, the library returns MYSQL_NO_DATA at the end and
// MYSQL_DATA_TRUNCATED when a value did not fit its buffer.
int TZMySQLBasePlainDriver::StmtFetch(MYSQL_STMT* stmt) { return VX_MYSQL(mysql_stmt_fetch)(stmt); }
int TZMySQLBasePlainDriver::StmtFieldCount(MYSQL_STMT* stmt) {
  return CheckedInt(VX_MYSQL(mysql_stmt_field_count)(stmt));
}
MYSQL_STMT* TZMySQLBasePlainDriver::StmtInit(MYSQL* handle) { return VX_MYSQL(mysql_stmt_init)(handle); }
std::int64_t TZMySQLBasePlainDriver::StmtInsertId(MYSQL_STMT* stmt) {
  return static_cast<std::int64_t>(VX_MYSQL(mysql_stmt_insert_id)(stmt));
}
std::int64_t TZMySQLBasePlainDriver::StmtNumRows(MYSQL_STMT* stmt) {
  return stmt ? static_cast<std::int64_t>(VX_MYSQL(mysql_stmt_num_rows)(stmt)) : 0;
}
// Counts the markers of the prepared text, so "VALUES (?, ?)" gives 2; StmtPrepare has to come
// first.
int TZMySQLBasePlainDriver::StmtParamCount(MYSQL_STMT* stmt) {
  return CheckedInt(VX_MYSQL(mysql_stmt_param_count)(stmt));
}
int TZMySQLBasePlainDriver::StmtPrepare(MYSQL_STMT* stmt, const char* query, unsigned long length) {
  return VX_MYSQL(mysql_stmt_prepare)(stmt, query, length);
}
// Describes the columns only and holds no rows. It is null for a statement without a result set;
// otherwise the caller releases it with FreeResult.
MYSQL_RES* TZMySQLBasePlainDriver::StmtResultMetadata(MYSQL_STMT* stmt) {
  return VX_MYSQL(mysql_stmt_result_metadata)(stmt);
}
MYSQL_ROW_OFFSET TZMySQLBasePlainDriver::StmtRowSeek(MYSQL_STMT* stmt, MYSQL_ROW_OFFSET row) {
  return VX_MYSQL(mysql_stmt_row_seek)(stmt, row);
}
// Returns the library's own pointer, whereas GetSQLState returns a copy.
const char* TZMySQLBasePlainDriver::StmtSQLState(MYSQL_STMT* stmt) { return VX_MYSQL(mysql_stmt_sqlstate)(stmt); }
// Buffers the rows on the client after StmtExecute; StmtNumRows, StmtDataSeek and StmtRowSeek
// depend on that buffer.
int TZMySQLBasePlainDriver::StmtStoreResult(MYSQL_STMT* stmt) { return VX_MYSQL(mysql_stmt_store_result)(stmt); }
