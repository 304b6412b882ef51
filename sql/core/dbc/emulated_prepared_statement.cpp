// The client-side prepared statement (see emulated_prepared_statement.h).

#include "sql/core/dbc/emulated_prepared_statement.h"

#include <cmath>
#include <cstdlib>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "sql/core/messages.h"
#include "sql/core/parsesql/tokenizer.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/core/variant.h"

namespace {

// A fragment list entry that stands for one parameter.
constexpr char kMarker[] = "?";

}  // namespace

TZEmulatedPreparedStatement::~TZEmulatedPreparedStatement() = default;

const std::vector<AnsiString>& TZEmulatedPreparedStatement::SplitSQL() {
  // The cut is made once and kept, so SQL must not change after the first call.
  if (splitDone_) return cachedSQL_;
  if (SQL.find('?') == AnsiString::npos) {
    // Nothing to cut: the text runs exactly as written.
    cachedSQL_.push_back(SQL);
  } else {
    // Strings, quoted names and comments are single tokens, so a "?" inside
    // them is no marker; the session's tokenizer reads them as the server will.
    TZTokenList tokens = Connection->GetTokenizer()->TokenizeBufferToList(SQL, toUnifyWhitespaces);
    AnsiString pending;
    for (const TZToken& token : tokens) {
      if (token.Value == kMarker) {
        // "a=? AND b=?" becomes "a=", "?", " AND b=", "?". A marker with no text before it adds an
        // empty fragment, which joins to nothing.
        cachedSQL_.push_back(std::move(pending));
        cachedSQL_.push_back(kMarker);
        // A moved-from string has unspecified content, so it is emptied before text is gathered
        // again.
        pending.clear();
      } else {
        pending += token.Value;
      }
    }
    if (!pending.empty()) cachedSQL_.push_back(std::move(pending));
  }
  // Set last: if the tokenizer raises, no fragment has been added yet and the next call starts
  // afresh.
  splitDone_ = true;
  return cachedSQL_;
}

AnsiString TZEmulatedPreparedStatement::ComposeSQL() {
  AnsiString result;
  int paramIndex = 0;
  // No text fragment reads "?" on its own: every such token became a marker.
  for (const AnsiString& fragment : SplitSQL()) {
    // Literals are appended to the result and not scanned again, so a "?" inside a parameter's
    // text is not taken for a marker.
    if (fragment == kMarker)
      result += GetParameterSQL(paramIndex++);
    else
      result += fragment;
  }
  return result;
}

Ref<IZStatement> TZEmulatedPreparedStatement::GetExecStatement() {
  if (!execStatement_) {
    // The settings are copied only here, so changing them on this statement after the first
    // execution does not reach the plain one. The member is assigned last, so a setter that raises
    // leaves no half-configured statement behind.
    Ref<IZStatement> statement = NewExecStatement();
    statement->SetMaxFieldSize(GetMaxFieldSize());
    statement->SetMaxRows(GetMaxRows());
    statement->SetEscapeProcessing(EscapeProcessing);
    statement->SetQueryTimeout(GetQueryTimeout());
    statement->SetCursorName(CursorName);
    statement->SetFetchDirection(GetFetchDirection());
    statement->SetFetchSize(GetFetchSize());
    statement->SetResultSetConcurrency(GetResultSetConcurrency());
    statement->SetResultSetType(GetResultSetType());
    execStatement_ = std::move(statement);
  }
  return execStatement_;
}

void TZEmulatedPreparedStatement::SetLastStatement(const Ref<IZStatement>& statement) {
  // Often the statement passed in is the one already held, because Execute hands over the same
  // plain statement each time. Closing it even then is intended: it ends the previous result
  // before the next run.
  if (lastStatement_) lastStatement_->Close();
  lastStatement_ = statement;
}

Ref<IZResultSet> TZEmulatedPreparedStatement::ExecuteQuery(const AnsiString& sql) {
  // lastStatement_ is not touched on this path, so the result set is the caller's to close.
  return GetExecStatement()->ExecuteQuery(sql);
}

int TZEmulatedPreparedStatement::ExecuteUpdate(const AnsiString& sql) {
  LastUpdateCount = GetExecStatement()->ExecuteUpdate(sql);
  return LastUpdateCount;
}

bool TZEmulatedPreparedStatement::Execute(const AnsiString& sql) {
  Ref<IZStatement> statement = GetExecStatement();
  // This must come before the run: done afterwards, it would close the result just produced.
  SetLastStatement(statement);
  bool result = statement->Execute(sql);
  if (result)
    SetLastResultSet(statement->GetResultSet());
  else
    LastUpdateCount = statement->GetUpdateCount();
  return result;
}

void TZEmulatedPreparedStatement::Close() {
  TZAbstractPreparedStatement::Close();
  if (lastStatement_) {
    // The member is given up before the call, so a Close that raises is not repeated by the next
    // one. execStatement_ still refers to the plain statement.
    Ref<IZStatement> statement = std::move(lastStatement_);
    statement->Close();
  }
}

Ref<IZResultSet> TZEmulatedPreparedStatement::ExecuteQueryPrepared() { return ExecuteQuery(ComposeSQL()); }
int TZEmulatedPreparedStatement::ExecuteUpdatePrepared() { return ExecuteUpdate(ComposeSQL()); }
bool TZEmulatedPreparedStatement::ExecutePrepared() { return Execute(ComposeSQL()); }

bool TZEmulatedPreparedStatement::NumberLiteral(TZSQLType type, const TZVariant& value, AnsiString& literal) {
  const IZVariantManager& manager = *SoftVarManager();
  switch (type) {
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
      literal = IntToStr(manager.GetAsInteger(value));
      return true;
    case stFloat:
    case stDouble:
      literal = FiniteNumberLiteral(manager.GetAsFloat(value));
      return true;
    case stBigDecimal:
      literal = DecimalLiteral(manager.GetAsFloat(value));
      return true;
    default:
      return false;
  }
}

AnsiString FiniteNumberLiteral(long double value) {
  // Written out, NaN and the infinities read as names of columns.
  if (!std::isfinite(value))
    throw EZSQLException(Format(SZNumberWithoutLiteral, {std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity"}));
  return FloatToSqlStr(value);
}

AnsiString DecimalLiteral(long double value) {
  // A whole number past 2^53 by its digits: a double's shortest text
  // names another number.
  AnsiString text = std::isfinite(value) ? ExtendedToSqlStr(value) : FiniteNumberLiteral(value);
  const std::size_t e = text.find('E');
  // Text without an exponent is already in plain digits.
  if (e == AnsiString::npos) return text;
  const int exponent = std::atoi(text.c_str() + e + 1);
  // Beyond these no DECIMAL holds the value: the exponent form will do.
  if (exponent < -kDecimalLiteralDigits || exponent >= kDecimalLiteralDigits) return text;
  const bool negative = text[0] == '-';
  AnsiString digits;
  for (std::size_t i = negative; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  // digits is d.ddd times 10^exponent: the point goes exponent + 1 places in.
  const int point = exponent + 1;
  AnsiString plain;
  // "1.25E-3" has digits "125" and point -2, which gives "0.00125". "1.2E19" has digits "12" and
  // point 20, so 18 zeros follow. "1.2345E2" has point 3 and becomes "123.45".
  if (point <= 0)
    plain = "0." + AnsiString(static_cast<std::size_t>(-point), '0') + digits;
  else if (point >= static_cast<int>(digits.size()))
    plain = digits + AnsiString(static_cast<std::size_t>(point) - digits.size(), '0');
  else
    plain = digits.substr(0, point) + "." + digits.substr(point);
  return negative ? "-" + plain : plain;
}

void CheckDateParameter(TZSQLType type, const TZVariant& value, int paramIndex) {
  // ScalarParameterLiteral does not make this check itself, so it has to run before the date
  // literal is written.
  if (type != stDate) return;
  const TDateTime day = SoftVarManager()->GetAsDateTime(value);
  // A TDateTime counts days, with the time of day as the fraction: 45000.0 passes, 45000.5 is noon
  // and is refused.
  if (day != std::trunc(day))
    throw EZSQLException(Format(SZDateParameterHasTime, {SqlTimestampText(day), paramIndex + 1}));
}

bool ScalarParameterLiteral(TZSQLType type, const TZVariant& value, AnsiString& literal) {
  // Numbers go first and come back unquoted; for other types NumberLiteral leaves literal as it
  // was. No case below looks for a null, so the caller settles that beforehand.
  if (TZEmulatedPreparedStatement::NumberLiteral(type, value, literal)) return true;
  const IZVariantManager& manager = *SoftVarManager();
  switch (type) {
    case stBoolean:
      literal = manager.GetAsBoolean(value) ? "'Y'" : "'N'";
      return true;
    case stDate:
      literal = "'" + SqlDateText(manager.GetAsDateTime(value)) + "'";
      return true;
    case stTime:
      literal = "'" + SqlTimeText(manager.GetAsDateTime(value)) + "'";
      return true;
    case stTimestamp:
      literal = "'" + SqlTimestampText(manager.GetAsDateTime(value)) + "'";
      return true;
    default:
      // Text, bytes and streams end here, leaving their quoting to the caller's dialect.
      return false;
  }
}
