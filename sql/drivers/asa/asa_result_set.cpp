// Moving an ASA cursor, reading its values and changing its rows in place.
// A fetch moves one row into the statement's result area; nothing is
// buffered here, that is the cached result set's work.

#include "sql/drivers/asa/asa_result_set.h"

#include <cstdlib>
#include <limits>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/row_refusals.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/variant_bridge.h"
#include "sql/drivers/asa/asa_utils.h"

namespace {

// Stands for "not learned yet": Last() then asks for row -1 instead, and DeleteRow leaves it
// alone, because counting down from it would make it look like a real row number.
constexpr int kUnknownLastRow = std::numeric_limits<int>::max();
constexpr short kFetchAbsolute = 1;
constexpr short kFetchRelative = 2;
// The %s is filled by Fetch with the name of the first cut column in descriptor order.
constexpr char kValueCut[] = "The value of column %s is longer than the column's described length";

}  // namespace

// The connection is taken from the statement, and both the driver and the SQLCA handle are reached
// through it on each call, so neither is stored here.
TZASAResultSet::TZASAResultSet(const Ref<IZStatement>& statement, const AnsiString& sql, short stmtNum,
                               const AnsiString& cursorName, Ref<IZASASQLDA> sqlData, bool cachedBlob)
    : TZAbstractResultSet(statement, sql),
      cachedBlob_(cachedBlob),
      cursorName_(cursorName),
      stmtNum_(stmtNum),
      sqlData_(std::move(sqlData)),
      connection_(Query<IZASAConnection>(statement->GetConnection())) {
  SetType(rtScrollSensitive);
  SetConcurrency(rcUpdatable);
  // Runs last because it reads stmtNum_ and sqlData_. A virtual call made in a constructor stops
  // at this class, so an override in a derived class would not run here.
  Open();
}

// Rebuilds the column list from the described area, variable i becoming column i + 1. The area
// must already be described, since names, types, lengths and scales come from it.
void TZASAResultSet::Open() {
  // Refused before the column list is cleared, so a failed call leaves the old list standing.
  if (stmtNum_ == 0) throw EZSQLException(SZCanNotRetrieveResultSetData);
  ColumnsInfo.Clear();
  for (int i = 0; i < sqlData_->GetFieldCount(); ++i) {
    TZColumnInfo& info = ColumnsInfo.Add();
    info.ColumnName = sqlData_->GetFieldName(i);
    info.ColumnLabel = info.ColumnName;
    info.ColumnType = sqlData_->GetFieldSqlType(i);
    // Marks a column whose declared type is numeric but whose buffer carries digits as text.
    info.DecimalText = sqlData_->IsDecimalText(i);
    if (info.ColumnType == stString || info.ColumnType == stUnicodeString || info.ColumnType == stBytes)
      info.Precision = sqlData_->GetFieldLength(i);
    info.ReadOnly = false;
    info.Nullable = ntNullable;
    info.Scale = sqlData_->GetFieldScale(i);
    info.AutoIncrement = false;
    info.CaseSensitive = false;
  }
  // Opening does not tell how many rows there are. The number is worked out only when a fetch runs
  // past the end.
  LastRowNo = kUnknownLastRow;
  TZAbstractResultSet::Open();
}

// Every cursor call reports through the one SQLCA of the connection, so this has to follow a call
// directly, before the next one overwrites the outcome.
void TZASAResultSet::Check(const AnsiString& message) {
  CheckASAError(connection_->GetPlainDriver().get(), connection_->GetDBHandle(), lcOther, message);
}

// Takes a 0-based column. The order of the tests matters: update_ is looked at before IsAssigned,
// because once a change is written or cancelled the area is emptied and IsAssigned would throw on
// it.
IZASASQLDA& TZASAResultSet::Area(int column) {
  // Without a new-value area (nothing updated yet) the fetched row answers.
  if (updateSqlData_ && (insert_ || (update_ && updateSqlData_->IsAssigned(column)))) return *updateSqlData_;
  return *sqlData_;
}

// Shared entry of the typed getters. It takes the 1-based column, records nullness before the
// value is read, and picks the area; the getter then reads index - 1, so GetInt(3) reads variable
// 2. For a null the area returns a zero or empty value, and LastWasNull tells the two apart.
IZASASQLDA& TZASAResultSet::Checked(int columnIndex, TZSQLType type) {
  CheckClosed();
  CheckColumnConversion(columnIndex, type);
  LastWasNull = IsNull(columnIndex);
  return Area(columnIndex - 1);
}

// Leaves LastWasNull untouched; the getters and GetBlob set it from this result.
bool TZASAResultSet::IsNull(int columnIndex) {
  CheckClosed();
  return Area(columnIndex - 1).IsNull(columnIndex - 1);
}

AnsiString TZASAResultSet::GetString(int columnIndex) {
  return Checked(columnIndex, stString).GetString(columnIndex - 1);
}
bool TZASAResultSet::GetBoolean(int columnIndex) {
  return Checked(columnIndex, stBoolean).GetBoolean(columnIndex - 1);
}
std::int8_t TZASAResultSet::GetByte(int columnIndex) { return Checked(columnIndex, stByte).GetByte(columnIndex - 1); }
std::int16_t TZASAResultSet::GetShort(int columnIndex) {
  return Checked(columnIndex, stShort).GetShort(columnIndex - 1);
}
int TZASAResultSet::GetInt(int columnIndex) { return Checked(columnIndex, stInteger).GetInt(columnIndex - 1); }
std::int64_t TZASAResultSet::GetLong(int columnIndex) { return Checked(columnIndex, stLong).GetLong(columnIndex - 1); }
float TZASAResultSet::GetFloat(int columnIndex) { return Checked(columnIndex, stFloat).GetFloat(columnIndex - 1); }
double TZASAResultSet::GetDouble(int columnIndex) {
  return Checked(columnIndex, stDouble).GetDouble(columnIndex - 1);
}
long double TZASAResultSet::GetBigDecimal(int columnIndex) {
  return Checked(columnIndex, stBigDecimal).GetBigDecimal(columnIndex - 1);
}
TByteDynArray TZASAResultSet::GetBytes(int columnIndex) {
  return Checked(columnIndex, stBytes).GetBytes(columnIndex - 1);
}
TDateTime TZASAResultSet::GetDate(int columnIndex) { return Checked(columnIndex, stDate).GetDate(columnIndex - 1); }
TDateTime TZASAResultSet::GetTime(int columnIndex) { return Checked(columnIndex, stTime).GetTime(columnIndex - 1); }
TDateTime TZASAResultSet::GetTimestamp(int columnIndex) {
  return Checked(columnIndex, stTimestamp).GetTimestamp(columnIndex - 1);
}

// Copies column i of this row to column i of the cache row, so both sides must have the same
// column order.
void TZASAResultSet::StoreRow(TZRowAccessor& dest, const TZColumnInfoList& columns, TZRowRefusals& refusals) {
  for (int i = 1; i <= columns.Count(); ++i) {
    const TZSQLType type = columns[i - 1].ColumnType;
    // The try block sits inside the loop so that one refused column does not stop the ones after
    // it from being copied.
    try {
      CopyResultSetColumn(*this, i, dest, i, type);
    } catch (const EZSQLException& refusal) {
      // A long value is read through the cursor: its failure is the fetch's.
      if (IsStreamSQLType(type)) throw;
      dest.MarkRefused(i);
      // The refusal is filed under the cache row's index and the column, with the message to give
      // when it is read again.
      refusals.Add(dest.RowBuffer()->Index, i, refusal.Message());
    }
  }
}

Ref<IZBlob> TZASAResultSet::GetBlob(int columnIndex) {
  CheckClosed();
  CheckBlobColumn(columnIndex);
  LastWasNull = IsNull(columnIndex);
  if (LastWasNull) return nullptr;
  // The blob keeps the row number as it is now, so moving the cursor later does not change which
  // row it reads.
  auto blob = MakeRef<TZASABlob>(Ref<TZASAResultSet>(this), RowNo, columnIndex - 1);
  // Loading now finds the cursor still on this row, so ReadBlobOfRow needs no extra fetches.
  if (cachedBlob_) blob->Load();
  return blob;
}

// Calls the driver directly instead of Fetch, so RowNo and the three change flags stay as they are
// while the cursor is away.
TByteDynArray TZASAResultSet::ReadBlobOfRow(int row, int column) {
  CheckClosed();
  if (row == RowNo) return Area(column).ReadBlobToMem(column);
  // Another row's value: read it there, then stand where the cursor stood,
  // so that the caller's current row is not changed under it.
  IZASAPlainDriver& plain = *connection_->GetPlainDriver();
  SQLCA* handle = connection_->GetDBHandle();
  plain.dbpp_fetch(handle, cursorName_.c_str(), kFetchAbsolute, row, sqlData_->GetData(), kFetchTrailing, 0);
  Check("");
  if (handle->sqlcode == kSqlNotFound) throw EZSQLException(SZRowDataIsNotAvailable);
  // Taken out before the fetch back, which overwrites the shared result area with the caller's
  // row.
  TByteDynArray value = sqlData_->ReadBlobToMem(column);
  // Restores both the cursor position and the values in sqlData_, which the getters go on reading.
  plain.dbpp_fetch(handle, cursorName_.c_str(), kFetchAbsolute, RowNo, sqlData_->GetData(), kFetchTrailing, 0);
  Check("");
  return value;
}

// Returns false when there is no such row and leaves the reported count in fetchStat_, from which
// the callers work out the last row number. RowNo is theirs to set.
bool TZASAResultSet::Fetch(short kind, int offset) {
  SQLCA* handle = connection_->GetDBHandle();
  connection_->GetPlainDriver()->dbpp_fetch(handle, cursorName_.c_str(), kind, offset, sqlData_->GetData(),
                                            kFetchTrailing, 0);
  Check("");
  if (handle->sqlcode == kSqlNotFound) {
    fetchStat_ = handle->sqlerrd[2];
    return false;
  }
  fetchStat_ = 0;
  // Reached only when a row was found: pending changes belong to the row left behind, while a move
  // that finds nothing keeps the flags.
  delete_ = insert_ = update_ = false;
  // No read gives part of a value.
  for (int i = 0; i < sqlData_->GetFieldCount(); ++i)
    if (sqlData_->IsCut(i)) throw EZSQLException(Format(kValueCut, {sqlData_->GetFieldName(i)}));
  return true;
}

// A MaxRows of 0 means no limit. RowNo changes only after a successful fetch.
bool TZASAResultSet::MoveAbsolute(int row) {
  // Row MaxRows is the last one reached.
  if (MaxRows > 0 && row > MaxRows) return false;
  if (!Fetch(kFetchAbsolute, row)) {
    // If row 10 is asked for and the count is 3, the last row is 7. The lower bound covers an
    // empty result: row -1 with a count of 1 would give -2 and becomes 0.
    if (fetchStat_ > 0) LastRowNo = std::max(row - fetchStat_, 0);
    return false;
  }
  RowNo = row;
  return true;
}

// With RowNo at -1, a step of -1 gives -2, but a step of +1 would give 0 and therefore leaves
// RowNo at -1.
bool TZASAResultSet::MoveRelative(int rows) {
  // With MaxRows 100 and the cursor on row 100, a step of 1 gives 101 and is refused without a
  // fetch.
  if (MaxRows > 0 && std::abs(RowNo) + rows > MaxRows) return false;
  if (!Fetch(kFetchRelative, rows)) {
    // From row 8, a step of 5 that overshoots by 3 puts the last row at 10. A position counted
    // from the end tells nothing about the total, hence the test for a positive RowNo.
    if (fetchStat_ > 0 && RowNo > 0) LastRowNo = std::max(RowNo + rows - fetchStat_, 0);
    return false;
  }
  // A negative row counts from the end and stays so until it would reach
  // the front.
  if (RowNo >= 0 || RowNo + rows < 0) RowNo += rows;
  return true;
}

bool TZASAResultSet::Next() { return MoveRelative(1); }
bool TZASAResultSet::Previous() { return MoveRelative(-1); }
bool TZASAResultSet::Last() { return MoveAbsolute(LastRowNo == kUnknownLastRow ? -1 : LastRowNo); }
// A relative fetch of 0 reads the same row again and keeps RowNo; when it finds the row, the
// change flags are cleared as on any fetch.
void TZASAResultSet::RefreshRow() { MoveRelative(0); }

// --- row changes

void TZASAResultSet::PrepareUpdateSQLData() {
  // Inserting and updating exclude each other: after MoveToInsertRow the setters fill the new row,
  // otherwise they begin an update.
  update_ = !insert_;
  if (!updateSqlData_)
    updateSqlData_ = MakeRef<TZASASQLDA>(connection_->GetPlainDriver(), connection_->GetDBHandle(), cursorName_,
                                         sqlData_->GetFieldCount());
  else if (updateSqlData_->GetFieldCount() == 0)
    updateSqlData_->AllocateSQLDA(sqlData_->GetFieldCount());
  // Nothing describes this area: its variables are the result's columns,
  // which the setters may only reach once counted, and a refusal names.
  SQLDA* area = updateSqlData_->GetData();
  // The area checks each index against sqld, so every allocated variable has to be counted before
  // a setter can reach it.
  area->sqld = area->sqln;
  for (int i = 0; i < area->sqld && i < sqlData_->GetFieldCount(); ++i)
    area->sqlvar[i].sqlname = sqlData_->GetData()->sqlvar[i].sqlname;
}

// Each setter goes through here, so the first one called creates the area and the later ones add
// to it.
IZASASQLDA& TZASAResultSet::ForUpdate() {
  PrepareUpdateSQLData();
  return *updateSqlData_;
}

void TZASAResultSet::UpdateNull(int columnIndex) { ForUpdate().UpdateNull(columnIndex - 1, true); }
void TZASAResultSet::UpdateBoolean(int columnIndex, bool value) { ForUpdate().UpdateBoolean(columnIndex - 1, value); }
void TZASAResultSet::UpdateByte(int columnIndex, std::int8_t value) { ForUpdate().UpdateByte(columnIndex - 1, value); }
void TZASAResultSet::UpdateShort(int columnIndex, std::int16_t value) {
  ForUpdate().UpdateShort(columnIndex - 1, value);
}
void TZASAResultSet::UpdateInt(int columnIndex, int value) { ForUpdate().UpdateInt(columnIndex - 1, value); }
void TZASAResultSet::UpdateLong(int columnIndex, std::int64_t value) { ForUpdate().UpdateLong(columnIndex - 1, value); }
void TZASAResultSet::UpdateFloat(int columnIndex, float value) { ForUpdate().UpdateFloat(columnIndex - 1, value); }
void TZASAResultSet::UpdateDouble(int columnIndex, double value) { ForUpdate().UpdateDouble(columnIndex - 1, value); }
void TZASAResultSet::UpdateBigDecimal(int columnIndex, long double value) {
  ForUpdate().UpdateBigDecimal(columnIndex - 1, value);
}
void TZASAResultSet::UpdatePChar(int columnIndex, const char* value) {
  ForUpdate().UpdatePChar(columnIndex - 1, value);
}
void TZASAResultSet::UpdateString(int columnIndex, const AnsiString& value) {
  ForUpdate().UpdateString(columnIndex - 1, value);
}
void TZASAResultSet::UpdateUnicodeString(int columnIndex, const WideString& value) {
  // Wide text is converted first, because the area stores byte strings only.
  ForUpdate().UpdateString(columnIndex - 1, WideToAnsi(value));
}
void TZASAResultSet::UpdateBytes(int columnIndex, const TByteDynArray& value) {
  ForUpdate().UpdateBytes(columnIndex - 1, value);
}
void TZASAResultSet::UpdateDate(int columnIndex, TDateTime value) { ForUpdate().UpdateDate(columnIndex - 1, value); }
void TZASAResultSet::UpdateTime(int columnIndex, TDateTime value) { ForUpdate().UpdateTime(columnIndex - 1, value); }
void TZASAResultSet::UpdateTimestamp(int columnIndex, TDateTime value) {
  ForUpdate().UpdateTimestamp(columnIndex - 1, value);
}
void TZASAResultSet::UpdateAsciiStream(int columnIndex, TStream* value) {
  // All three stream setters end in WriteBlob, which sends the bytes as a long binary whatever
  // kind of text they hold.
  ForUpdate().WriteBlob(columnIndex - 1, value);
}
void TZASAResultSet::UpdateUnicodeStream(int columnIndex, TStream* value) {
  ForUpdate().WriteBlob(columnIndex - 1, value);
}
void TZASAResultSet::UpdateBinaryStream(int columnIndex, TStream* value) {
  ForUpdate().WriteBlob(columnIndex - 1, value);
}
void TZASAResultSet::UpdateValue(int columnIndex, const TZVariant& value) {
  ForUpdate().UpdateValue(columnIndex - 1, EncodeVariant(value));
}

// Does nothing unless the cursor is on the insert row and a setter has been called, so an
// untouched new row is never sent.
void TZASAResultSet::InsertRow() {
  if (!updateSqlData_ || !insert_) return;
  connection_->GetPlainDriver()->dbpp_put_into(connection_->GetDBHandle(), cursorName_.c_str(),
                                               updateSqlData_->GetData(), sqlData_->GetData());
  Check("Insert row");
  // Cleared only after Check, so an error raised there keeps both the insert state and the
  // collected values.
  insert_ = false;
  updateSqlData_->FreeSQLDA();
}

// Does nothing without a pending update. As with an insert, the flag and the area are given up
// only once Check has passed.
void TZASAResultSet::UpdateRow() {
  if (!updateSqlData_ || !update_) return;
  connection_->GetPlainDriver()->dbpp_update(connection_->GetDBHandle(), cursorName_.c_str(),
                                             updateSqlData_->GetData());
  Check("Update row:" + IntToStr(RowNo));
  update_ = false;
  updateSqlData_->FreeSQLDA();
}

void TZASAResultSet::DeleteRow() {
  SQLCA* handle = connection_->GetDBHandle();
  connection_->GetPlainDriver()->dbpp_delete(handle, cursorName_.c_str());
  Check("Delete row:" + IntToStr(RowNo));
  delete_ = true;
  // The SQLCA count is subtracted, so a last row of 10 becomes 9 after one deletion.
  if (LastRowNo != kUnknownLastRow) LastRowNo -= handle->sqlerrd[2];
}

// Drops the pending update only; leaving the insert row is the work of MoveToCurrentRow.
void TZASAResultSet::CancelRowUpdates() {
  update_ = false;
  if (updateSqlData_) updateSqlData_->FreeSQLDA();
}

void TZASAResultSet::MoveToCurrentRow() {
  insert_ = false;
  if (updateSqlData_) updateSqlData_->FreeSQLDA();
}

// --- TZASABlob

TZASABlob::TZASABlob(Ref<TZASAResultSet> resultSet, int row, int column)
    : resultSet_(std::move(resultSet)), row_(row), column_(column) {}

AnsiString TZASABlob::ReadValue() {
  const AnsiString value = BytesToStr(resultSet_->ReadBlobOfRow(row_, column_));
  // Given up only after a successful read: if the read throws, the blob still has its result set
  // to read from.
  resultSet_ = nullptr;
  return value;
}
