// Reading the rows of an Interbase/Firebird query: column descriptions from
// the result area, isc_dsql_fetch per row, and blobs read whole or on demand.
// Fetching is the hot path: one client call per row, values read in place.

#include "sql/drivers/interbase/interbase_result_set.h"

#include <ibase.h>

#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/column_info.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/interbase/interbase_execution.h"
#include "sql/drivers/interbase/interbase_utils.h"

namespace {

// What isc_dsql_fetch returns when no row is left. Next also sets it itself for a single row
// without a cursor, so both ways end in the same state.
constexpr ISC_STATUS kEndOfCursor = 100;
// The text of a 64-bit integer with decimals: 19 digits, a sign and a point.
constexpr int kInt64DecimalWidth = 21;

}  // namespace

// Holds an identifier and no open blob handle, so a blob that is not read costs no client call.
class TZInterbase6Blob : public TZLazyBlob {
public:
  // The content is read on first use, in the transaction current then; a
  // text blob becomes the program's text by its form, refused as `what`
  // (its column and row) where it has no exact Windows-1250 text.
  TZInterbase6Blob(Ref<IZInterbase6Connection> connection, const ISC_QUAD& blobId, TZIbTextForm form,
                   AnsiString what);

  // A new, unread blob of the same identifier.
  Ref<IZBlob> Clone() override;
  using TZAbstractBlob::Clone;

private:
  AnsiString ReadValue() override;

  // A counted reference, so the connection object outlives the result set for as long as the blob
  // is held.
  Ref<IZInterbase6Connection> ibConnection_;
  // A copy, because the next fetch overwrites the identifier in the result area.
  ISC_QUAD blobId_;
  TZIbTextForm form_;
  AnsiString what_;
};

// Takes over the statement handle and the area, and opens at once. rowFetched means that execution
// already put the only row into the area.
TZInterbase6ResultSet::TZInterbase6ResultSet(const Ref<IZStatement>& statement, const AnsiString& sql,
                                             TZInterbaseStatementHandle stmtHandle, const AnsiString& cursorName,
                                             Ref<IZResultSQLDA> sqlData, bool cachedBlob, bool rowFetched)
    : TZAbstractResultSet(statement, sql), ibConnection_(Query<IZInterbase6Connection>(statement->GetConnection())),
      sqlData_(std::move(sqlData)), stmtHandle_(std::move(stmtHandle)), cursorName_(cursorName), cachedBlob_(cachedBlob),
      rowFetched_(rowFetched) {
  SetType(rtForwardOnly);
  SetConcurrency(rcReadOnly);
  Open();
}

void TZInterbase6ResultSet::Open() {
  // Checks the holder before the handle inside it. Raised from the constructor, this means that no
  // result set comes into being.
  if (!stmtHandle_ || *stmtHandle_.get() == 0) throw EZSQLException(SZCanNotRetrieveResultSetData);
  // Keeps a repeated Open from listing the columns twice.
  ColumnsInfo.Clear();
  for (int i = 0; i < sqlData_->GetFieldCount(); ++i) {
    TZColumnInfo& info = ColumnsInfo.Add();
    info.ColumnType = sqlData_->GetFieldSqlType(i);
    info.ColumnName = sqlData_->GetFieldSqlName(i);
    info.TableName = sqlData_->GetFieldRelationName(i);
    info.ColumnLabel = sqlData_->GetFieldAliasName(i);
    // A 64-bit integer that is presented as a string is a decimal number in text form.
    info.DecimalText = info.ColumnType == stString && sqlData_->GetIbSqlType(i) == SQL_INT64;
    // Such a number takes 8 bytes in storage but up to 21 characters as text, as in
    // -9223372036854775.808, so its storage length would be too short.
    if (info.ColumnType == stString || info.ColumnType == stUnicodeString)
      info.Precision = info.DecimalText ? kInt64DecimalWidth : sqlData_->GetFieldLength(i);
    // Without a table or column name there is nothing to update, as for an expression. RDB$DB_KEY
    // is assigned by the server and cannot be written.
    info.ReadOnly = info.TableName.empty() || info.ColumnName.empty() || info.ColumnName == "RDB$DB_KEY" ||
                    info.ColumnType == stUnknown;
    info.Nullable = sqlData_->IsNullable(i) ? ntNullable : ntNoNulls;
    info.Scale = sqlData_->GetFieldScale(i);
    info.AutoIncrement = false;
  }
  TZAbstractResultSet::Open();
}

void TZInterbase6ResultSet::Close() {
  // False on a second Close, which then only reaches the base class.
  if (stmtHandle_ && *stmtHandle_.get() != 0) {
    // The handle is 0 afterwards even when the client refused: a second
    // Close must not drop it again. The area goes after the statement, which
    // the client may still tell about it.
    try {
      FreeStatement(ibConnection_->GetPlainDriver().get(), *stmtHandle_.get());
    } catch (...) {
      // Repeats the normal clean-up, so that a refused release still leaves the set closed before
      // the error goes on.
      sqlData_ = nullptr;
      TZAbstractResultSet::Close();
      throw;
    }
    sqlData_ = nullptr;
  }
  TZAbstractResultSet::Close();
}

bool TZInterbase6ResultSet::MoveAbsolute(int) { RaiseForwardOnlyException(); }

bool TZInterbase6ResultSet::Next() {
  CheckClosed();
  // MaxRows 0 means no limit; with 3, the fourth call returns false without a fetch. A nonzero
  // fetchStat_ is kept, so an exhausted cursor is not fetched from again.
  if ((MaxRows > 0 && LastRowNo >= MaxRows) || fetchStat_ != 0) return false;
  // The first call finds LastRowNo 0 and delivers the row; the second finds 1 and reports the end.
  if (rowFetched_) {
    // The one row is in the area already; there is no cursor behind it.
    fetchStat_ = LastRowNo == 0 ? 0 : kEndOfCursor;
  } else {
    ISC_STATUS_VECTOR status = {};
    IZInterbasePlainDriver* plain = ibConnection_->GetPlainDriver().get();
    fetchStat_ = plain->isc_dsql_fetch(status, stmtHandle_.get(), ibConnection_->GetDialect(), sqlData_->GetData());
    // fetchStat_ is already set here, so after an error further calls return false.
    if (fetchStat_ != 0 && fetchStat_ != kEndOfCursor) CheckInterbase6Error(plain, status, lcOther);
    // Blobs cached for the previous row do not belong to the new one.
    sqlData_->ClearBlobCache();
  }
  if (fetchStat_ != 0) return false;
  // Counted only after a successful fetch, so RowNo stays on the last row at the end.
  ++RowNo;
  LastRowNo = RowNo;
  sqlData_->SetRowNumber(RowNo);
  return true;
}

// Columns count from 1 here and from 0 in the area. LastWasNull is left alone.
bool TZInterbase6ResultSet::IsNull(int columnIndex) {
  CheckClosed();
  return sqlData_->IsNull(columnIndex - 1);
}

// The typed getters call this before they read. The conversion check comes first, so a refused
// request leaves LastWasNull unchanged.
void TZInterbase6ResultSet::Checked(int columnIndex, TZSQLType type) {
  CheckColumnConversion(columnIndex, type);
  LastWasNull = sqlData_->IsNull(columnIndex - 1);
}

AnsiString TZInterbase6ResultSet::GetString(int columnIndex) {
  Checked(columnIndex, stString);
  return sqlData_->GetString(columnIndex - 1);
}

bool TZInterbase6ResultSet::GetBoolean(int columnIndex) {
  Checked(columnIndex, stBoolean);
  return sqlData_->GetBoolean(columnIndex - 1);
}

// The cast keeps the eight bits and reads them as signed: 200 becomes -56.
std::int8_t TZInterbase6ResultSet::GetByte(int columnIndex) {
  Checked(columnIndex, stByte);
  return static_cast<std::int8_t>(sqlData_->GetByte(columnIndex - 1));
}

std::int16_t TZInterbase6ResultSet::GetShort(int columnIndex) {
  Checked(columnIndex, stShort);
  return sqlData_->GetShort(columnIndex - 1);
}

int TZInterbase6ResultSet::GetInt(int columnIndex) {
  Checked(columnIndex, stInteger);
  return sqlData_->GetInt(columnIndex - 1);
}

std::int64_t TZInterbase6ResultSet::GetLong(int columnIndex) {
  Checked(columnIndex, stLong);
  return sqlData_->GetLong(columnIndex - 1);
}

float TZInterbase6ResultSet::GetFloat(int columnIndex) {
  Checked(columnIndex, stFloat);
  return sqlData_->GetFloat(columnIndex - 1);
}

double TZInterbase6ResultSet::GetDouble(int columnIndex) {
  Checked(columnIndex, stDouble);
  return sqlData_->GetDouble(columnIndex - 1);
}

long double TZInterbase6ResultSet::GetBigDecimal(int columnIndex) {
  Checked(columnIndex, stBigDecimal);
  return sqlData_->GetBigDecimal(columnIndex - 1);
}

TByteDynArray TZInterbase6ResultSet::GetBytes(int columnIndex) {
  Checked(columnIndex, stBytes);
  return sqlData_->GetBytes(columnIndex - 1);
}

TDateTime TZInterbase6ResultSet::GetDate(int columnIndex) {
  Checked(columnIndex, stDate);
  return sqlData_->GetDate(columnIndex - 1);
}

TDateTime TZInterbase6ResultSet::GetTime(int columnIndex) {
  Checked(columnIndex, stTime);
  return sqlData_->GetTime(columnIndex - 1);
}

TDateTime TZInterbase6ResultSet::GetTimestamp(int columnIndex) {
  Checked(columnIndex, stTimestamp);
  return sqlData_->GetTimestamp(columnIndex - 1);
}

// A null column gives a null reference, which callers must tell apart from an empty blob.
Ref<IZBlob> TZInterbase6ResultSet::GetBlob(int columnIndex) {
  CheckClosed();
  CheckBlobColumn(columnIndex);
  LastWasNull = IsNull(columnIndex);
  if (LastWasNull) return nullptr;
  const ISC_QUAD blobId = sqlData_->GetQuad(columnIndex - 1);
  const TZIbTextForm form = sqlData_->GetTextForm(columnIndex - 1);
  // Built now because the blob may be read after the set has moved to another row. Binary content
  // needs no conversion and so no message.
  const AnsiString what =
      form.kind != TZIbTextForm::Bytes
          ? "The value of column " + GetMetadata()->GetColumnLabel(columnIndex) + " in row " + IntToStr(RowNo)
          : AnsiString();
  auto blob = MakeRef<TZInterbase6Blob>(ibConnection_, blobId, form, what);
  // With cachedBlob_ the content is read at once into a blob of its own, which no longer depends
  // on the connection or its transaction.
  if (!cachedBlob_) return blob;
  const AnsiString data = blob->GetString();
  return TZAbstractBlob::CreateWithData(data.data(), static_cast<int>(data.size()));
}

// --- TZInterbase6Blob

TZInterbase6Blob::TZInterbase6Blob(Ref<IZInterbase6Connection> connection, const ISC_QUAD& blobId,
                                   TZIbTextForm form, AnsiString what)
    : ibConnection_(std::move(connection)), blobId_(blobId), form_(form), what_(std::move(what)) {}

// Asks the connection for its handles at the time of reading, so they are the current ones and not
// those of the fetch.
AnsiString TZInterbase6Blob::ReadValue() {
  const AnsiString data = ReadBlobBuffer(ibConnection_->GetPlainDriver().get(), ibConnection_->GetDBHandle(),
                                         ibConnection_->GetTrHandle(), blobId_);
  return ProgramTextIn(form_, data, what_);
}

// Passes on the identifier and not any content already read, so the clone does its own reading.
Ref<IZBlob> TZInterbase6Blob::Clone() { return MakeRef<TZInterbase6Blob>(ibConnection_, blobId_, form_, what_); }
