// Interbase/Firebird metadata: the fixed answers, the server's version text,
// and name patterns turned into conditions on the system tables' columns.

#include "sql/drivers/interbase/interbase_metadata.h"

#include <cstdio>

#include "platform/rtl/format.h"
#include "sql/core/dbc/catalogue_layouts.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/interbase/interbase_connection.h"
#include "sql/drivers/interbase/interbase_execution.h"

namespace {

// Turns a caller's name pattern into SQL text for the system tables and reads facts out of the
// server's version text. A pattern first passes the length check, then becomes nothing, an
// equality or a LIKE; its escapes are removed only on the equality path, because the LIKE still
// needs them. The version text is fetched from the server at first use and kept, and the version
// tests merely search a text they are handed or that kept one.
constexpr char kEscape = '\\';
// System table names are 31 characters; a pattern may escape each of them.
constexpr std::size_t kMaxPatternLength = 62;

AnsiString DoubleQuotes(const AnsiString& text) {
  AnsiString result;
  for (char c : text) {
    result += c;
    if (c == '\'') result += c;
  }
  return result;
}

}  // namespace

TZInterbase6DatabaseMetadata::TZInterbase6DatabaseMetadata(IZInterbase6Connection* connection,
                                                           const AnsiString& url, TStrings* info)
    : TZAbstractDatabaseMetadata(connection, url, info), ibConnection_(connection) {}

AnsiString TZInterbase6DatabaseMetadata::GetSQLKeywords() {
  return "ACTIVE,AFTER,ASCENDING,BASE_NAME,BEFORE,BLOB,CACHE,CHECK_POINT_LENGTH,COMPUTED,CONDITIONAL,CONTAINING,"
         "CSTRING,DATABASE,RDB$DB_KEY,DEBUG,DESCENDING,DO,ENTRY_POINT,EXIT,FILE,FILTER,FUNCTION,GDSCODE,GENERATOR,"
         "GEN_ID,GROUP_COMMIT_WAIT_TIME,IF,INACTIVE,INPUT_TYPE,INDEX,LOGFILE,LOG_BUFFER_SIZE,MANUAL,"
         "MAXIMUM_SEGMENT,MERGE, MESSAGE,MODULE_NAME,NCHAR,NUM_LOG_BUFFERS,OUTPUT_TYPE,OVERFLOW,PAGE,PAGES,"
         "PAGE_SIZE,PARAMETER,PASSWORD,PLAN,POST_EVENT,PROTECTED,RAW_PARTITIONS,RESERV,RESERVING,RETAIN,"
         "RETURNING_VALUES,RETURNS,SEGMENT,SHADOW,SHARED,SINGULAR,SNAPSHOT,SORT,STABILITY,STARTS,STARTING,"
         "STATISTICS,SUB_TYPE,SUSPEND,TRIGGER,VARIABLE,RECORD_VERSION,WAIT,WHILE,WORK";
}

// Escapes count toward the length, so a 31-character name passes even with each character escaped.
// "MY\_TAB" gives "= 'MY_TAB'", while "MY_TAB" has a live wildcard and gives "like 'MY_TAB%'" with
// the escape clause.
AnsiString TZInterbase6DatabaseMetadata::ConstructNameCondition(const AnsiString& pattern,
                                                                const AnsiString& column) {
  if (pattern.size() > kMaxPatternLength) throw EZSQLException(SZPatternIsTooLong);
  if (pattern.empty() || pattern == "%") return AnsiString();
  if (HasNoWildcards(pattern)) return Format("%s = '%s'", {column, DoubleQuotes(StripEscape(pattern))});
  // Without the ESCAPE clause the server would take "\" as a plain character.
  return Format("%s || '' like '%s%%' ESCAPE '\\'", {column, DoubleQuotes(pattern)});
}

// A lone "\" at the end steps past the last character and ends the loop; StripEscape drops it as
// well.
bool TZInterbase6DatabaseMetadata::HasNoWildcards(const AnsiString& pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == kEscape) {
      ++i;  // the next character is escaped, wildcard or not
      continue;
    }
    if (pattern[i] == '_' || pattern[i] == '%') return false;
  }
  return true;
}

AnsiString TZInterbase6DatabaseMetadata::StripEscape(const AnsiString& pattern) {
  AnsiString result;
  bool escaped = false;
  for (char c : pattern) {
    // The second of two "\" in a row is kept, as the first one escapes it.
    if (c == kEscape && !escaped) {
      escaped = true;
      continue;
    }
    result += c;
    escaped = false;
  }
  return result;
}

AnsiString TZInterbase6DatabaseMetadata::GetPrivilege(const AnsiString& code) {
  if (code == "S") return "SELECT";
  if (code == "I") return "INSERT";
  if (code == "U") return "UPDATE";
  if (code == "D") return "DELETE";
  if (code == "R") return "REFERENCE";
  return AnsiString();
}

AnsiString TZInterbase6DatabaseMetadata::GetVersionText() {
  if (versionText_.empty())
    versionText_ =
        GetDatabaseVersionString(ibConnection_->GetPlainDriver().get(), ibConnection_->GetDBHandle());
  return versionText_;
}

bool TZInterbase6DatabaseMetadata::CastsToColumnTypes(const AnsiString& version) {
  // The version text ends in the product's own name and version, e.g.
  // "LI-V6.3.11.33703 Firebird 3.0" (the V number is kept for old clients).
  const std::size_t at = version.find("Firebird ");
  // Without the product name the answer is no, however high the V number is.
  if (at == AnsiString::npos) return false;
  int major = 0, minor = 0;
  // The 9 skips "Firebird " itself: "Firebird 2.5" reads as 2 and 5 and passes, 2.1 fails, and 3.0
  // passes by its major number alone. A text that does not give both numbers fails.
  return std::sscanf(version.c_str() + at + 9, "%d.%d", &major, &minor) == 2 && (major > 2 || (major == 2 && minor >= 5));
}

// "LI-V6.3.11.33703 Firebird 3.0" holds neither mark, so such a server gets the newer queries, and
// so does an empty text.
bool TZInterbase6DatabaseMetadata::IsInterbase5() {
  const AnsiString version = GetVersionText();
  return version.find("Interbase 5") != AnsiString::npos || version.find("V5.") != AnsiString::npos;
}

Ref<IZResultSet> TZInterbase6DatabaseMetadata::UncachedGetTableTypes() {
  // UncachedGetTables gives its rows these same three words, so a change here has to be made there
  // too.
  return ConstructTableTypes({"TABLE", "VIEW", "SYSTEM TABLE"});
}
