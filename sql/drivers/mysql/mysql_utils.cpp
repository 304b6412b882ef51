// Error reporting with its per-thread silent mode, and version arithmetic.

#include "sql/drivers/mysql/mysql_utils.h"

#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/mysql/mysql_result_text.h"

namespace {
// Turns the client library's last error into an exception and converts its packed version numbers.
// CheckMySQLError returns quietly unless the plain driver gives both a nonzero code and a text.
// This per-thread counter then selects the exception type; it nests, so each Enter needs one Leave
// on the same thread.
thread_local int silentMySQLErrors = 0;
}

void CheckMySQLError(IZMySQLPlainDriver* plainDriver, MYSQL* handle, TZLoggingCategory category,
                     const AnsiString& logMessage) {
  const char* text = plainDriver->GetLastError(handle);
  AnsiString errorText = Trim(text ? text : "");
  // A session in the ANSI code page gets its results, errors among them, in UTF-8.
  if (!IsUtf8CharacterSet(plainDriver->GetCharacterSetName(handle))) errorText = Utf8MessageToAnsi(errorText);
  int errorCode = plainDriver->GetLastErrorCode(handle);
  if (errorCode == 0 || errorText.empty()) return;
  AnsiString message = Format(SZSQLError1, {errorText});
  // Thrown ahead of LogError, so a silent failure writes no log line here.
  if (silentMySQLErrors > 0) throw EZMySQLSilentException(message);
  DriverManager()->LogError(category, plainDriver->GetProtocol(), logMessage, errorCode, errorText);
  throw EZSQLException(errorCode, message);
}

bool IsUtf8CharacterSet(const char* name) {
  // A prefix test that ignores case: "utf8mb4" and "UTF8" pass, "latin1" does not.
  return name == nullptr || *name == '\0' || LowerCase(name).rfind("utf8", 0) == 0;
}

void EnterSilentMySQLErrors() { ++silentMySQLErrors; }
void LeaveSilentMySQLErrors() { --silentMySQLErrors; }

void DecodeMySQLVersion(int version, int& major, int& minor, int& sub) {
  major = version / 10000;
  // For 50744 major is 5, minor 744 / 100 = 7 and sub 50744 - 50000 - 700 = 44;
  // MySQLVersionToSQLVersion makes that 5007044.
  minor = (version % 10000) / 100;
  sub = version - major * 10000 - minor * 100;
}

int MySQLVersionToSQLVersion(int version) {
  int major, minor, sub;
  DecodeMySQLVersion(version, major, minor, sub);
  return EncodeSqlVersioning(major, minor, sub);
}
