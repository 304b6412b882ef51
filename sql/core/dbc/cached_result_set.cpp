// The row cache behind scrollable and updatable results (see
// cached_result_set.h): positioning, reading and editing through one row
// accessor, the pending-change lists and posting through the resolver.

#include "sql/core/dbc/cached_result_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/rtl/format.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

// Rows live in pooled buffers, and one row accessor reads and writes whichever buffer it is
// pointed at, so moving means repointing it. Column edits go to a working copy of the current row,
// and UpdateRow, InsertRow and DeleteRow turn them into an entry in two parallel lists: a saved
// copy of the row as it was, and the live row. PostUpdates sends the entries through the resolver
// in order, at once or, with CachedUpdates on, when asked; cancelling copies the saved rows back.
// TZCachedResultSet fills the same cache from another result set, fetching rows as far as a move
// needs them.
void CopyResultSetColumn(IZResultSet& src, int srcIndex, TZRowAccessor& dest, int destIndex, TZSQLType type) {
  switch (type) {
    case stBoolean: dest.SetBoolean(destIndex, src.GetBoolean(srcIndex)); break;
    case stByte: dest.SetByte(destIndex, src.GetByte(srcIndex)); break;
    case stShort: dest.SetShort(destIndex, src.GetShort(srcIndex)); break;
    case stInteger: dest.SetInt(destIndex, src.GetInt(srcIndex)); break;
    case stLong: dest.SetLong(destIndex, src.GetLong(srcIndex)); break;
    case stFloat: dest.SetFloat(destIndex, src.GetFloat(srcIndex)); break;
    case stDouble: dest.SetDouble(destIndex, src.GetDouble(srcIndex)); break;
    case stBigDecimal: dest.SetBigDecimal(destIndex, src.GetBigDecimal(srcIndex)); break;
    // Whole strings, not C strings: a text holding NUL bytes arrives complete.
    case stString: dest.SetString(destIndex, src.GetString(srcIndex)); break;
    case stUnicodeString: dest.SetUnicodeString(destIndex, src.GetUnicodeString(srcIndex)); break;
    case stBytes: dest.SetBytes(destIndex, src.GetBytes(srcIndex)); break;
    case stDate: dest.SetDate(destIndex, src.GetDate(srcIndex)); break;
    case stTime: dest.SetTime(destIndex, src.GetTime(srcIndex)); break;
    case stTimestamp: dest.SetTimestamp(destIndex, src.GetTimestamp(srcIndex)); break;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream: dest.SetBlob(destIndex, src.GetBlob(srcIndex)); break;
    default: break;
  }
  if (src.WasNull()) dest.SetNull(destIndex);
}

// Parses a column's raw text straight into the slot of the given type. False means that nothing
// was stored for this type, so the caller has to store the value another way. Column names are
// counted from zero while destIndex counts from one, hence the destIndex - 1 where a refused value
// is reported by its column's name.
bool StoreColumnText(const char* text, std::size_t length, TZRowAccessor& dest, int destIndex, TZSQLType type) {
  TDateTime moment = 0;
  switch (type) {
    case stByte: dest.SetByte(destIndex, ColumnIntegerInRange<std::int8_t>(text, length, dest.ColumnNames()[destIndex - 1])); return true;
    case stShort: dest.SetShort(destIndex, ColumnIntegerInRange<std::int16_t>(text, length, dest.ColumnNames()[destIndex - 1])); return true;
    case stInteger: dest.StoreOwnType(destIndex, ColumnIntegerInRange<int>(text, length, dest.ColumnNames()[destIndex - 1])); return true;
    case stLong: dest.StoreOwnType(destIndex, ColumnIntegerOrZero<std::int64_t>(text, length)); return true;
    case stDouble:
      dest.StoreOwnType(destIndex, static_cast<double>(ColumnFloatOrZero(text, length)));
      return true;
    case stString: dest.SetPChar(destIndex, text, length); return true;
    case stDate:
      if (!TryColumnDate(text, length, moment))
        RaiseColumnValueNotHeld(text, length, dest.ColumnNames()[destIndex - 1], "a date");
      dest.SetDate(destIndex, moment);
      return true;
    case stTime: dest.SetTime(destIndex, ColumnTime(text)); return true;
    case stTimestamp:
      if (!TryColumnTimestamp(text, length, moment))
        RaiseColumnValueNotHeld(text, length, dest.ColumnNames()[destIndex - 1], "a moment");
      dest.StoreOwnType(destIndex, moment);
      return true;
    default: return false;
  }
}

// --- construction and life --------------------------------------------------

TZAbstractCachedResultSet::TZAbstractCachedResultSet(const TZColumnInfoList& columnsInfo, const AnsiString& sql)
    : TZAbstractResultSet(nullptr, sql) {
  // The list is copied, so the caller's column list may change or go away afterwards.
  CopyColumnInfoList(columnsInfo, ColumnsInfo);
}

// ColumnsInfo stays empty here: a descendant built this way has to fill it before the inherited
// Open lays out the rows, as TZCachedResultSet::Open does.
TZAbstractCachedResultSet::TZAbstractCachedResultSet(const Ref<IZStatement>& statement, const AnsiString& sql)
    : TZAbstractResultSet(statement, sql) {}

TZAbstractCachedResultSet::~TZAbstractCachedResultSet() = default;

// Opening waits until the object is fully constructed, because a virtual call made from the base
// constructor would not reach a descendant's Open.
void TZAbstractCachedResultSet::AfterConstruction() {
  TZAbstractResultSet::AfterConstruction();
  Open();
}

void TZAbstractCachedResultSet::Open() {
  if (!Closed) throw EZSQLException(SZResultsetIsAlreadyOpened);
  RowAccessor = std::make_unique<TZRowAccessor>(ColumnsInfo);
  OldRowAccessor = std::make_unique<TZRowAccessor>(ColumnsInfo);
  NewRowAccessor = std::make_unique<TZRowAccessor>(ColumnsInfo);
  ShareRefusals();
  // The pool hands out buffers of one fixed size taken from the accessor's layout, so the accessor
  // has to exist first, and the two working rows below can only be taken once the pool is there.
  RowPool = std::make_unique<TZRowPool>(RowAccessor->RowSize());
  UpdatedRow = NewRow();
  InsertedRow = NewRow();
  SelectedRow = nullptr;
  NextRowIndex = 0;
  // A generic resolver needs a statement to reach the connection through.
  if (!Resolver && GetConcurrency() == rcUpdatable && GetStatement())
    Resolver = MakeRef<TZGenericCachedResolver>(GetStatement(), GetMetadata());
  TZAbstractResultSet::Open();
}

void TZAbstractCachedResultSet::FreeRow(TZRowBuffer* row) {
  if (!row) return;
  // The buffer is cleared before it goes back, so that whatever its columns hold is let go while
  // the accessor can still find it.
  RowAccessor->ClearBuffer(row);
  RowPool->Give(row);
}

// A column of the same type keeps its slot's bytes (a text or bytes slot
// only grows, and blob references move with the row, as the old rows are
// dropped without a release); a text become a stream gets a blob of it.
void TZAbstractCachedResultSet::ChangeColumns(const TZColumnInfoList& columns) {
  // The new accessor and pool are built beside the old ones, since every row is read in the old
  // layout while it is written in the new one. Columns are matched by position, so column i of the
  // new list takes its value from column i of the old.
  auto accessor = std::make_unique<TZRowAccessor>(columns);
  auto pool = std::make_unique<TZRowPool>(accessor->RowSize());
  const TZRowAccessor& old = *RowAccessor;
  auto relaid = [&](TZRowBuffer* row) -> TZRowBuffer* {
    if (!row) return nullptr;
    TZRowBuffer* copy = pool->Take();
    accessor->InitBuffer(copy);
    copy->Index = row->Index;
    copy->UpdateType = row->UpdateType;
    copy->BookmarkFlag = row->BookmarkFlag;
    accessor->SetRowBuffer(copy);
    RowAccessor->SetRowBuffer(row);
    for (int i = 0; i < accessor->ColumnCount(); ++i) {
      // A refused column carries over only its mark; its value is neither copied nor converted.
      if (RowAccessor->IsRefused(i + 1)) {
        accessor->MarkRefused(i + 1);
        continue;
      }
      const std::uint8_t* from = row->Columns() + old.ColumnOffsets()[i];
      std::uint8_t* to = copy->Columns() + accessor->ColumnOffsets()[i];
      if (accessor->ColumnTypes()[i] == old.ColumnTypes()[i]) {
        // The shorter of the two lengths bounds the copy, plus the one byte that leads the slot:
        // lengths of 20 and 50 move 21 bytes, so neither slot is overrun.
        std::memcpy(to, from, 1 + std::min(old.ColumnLengths()[i], accessor->ColumnLengths()[i]));
        continue;
      }
      bool isNull = false;
      AnsiString text = RowAccessor->GetString(i + 1, isNull);
      if (!isNull) accessor->SetString(i + 1, text);
      // The old row goes without a release: its held text goes now.
      if (old.ColumnsOfAnyLength()[i]) RowAccessor->SetNull(i + 1);
    }
    return copy;
  };
  // Noted before any row is relaid, because relaid points RowAccessor at each row in turn and the
  // row it stood on would be lost.
  TZRowBuffer* current = RowAccessor->RowBuffer();
  TZRowBuffer* newCurrent = nullptr;
  TZRowBuffer* newSelected = nullptr;
  // Swaps a row pointer for its relaid copy and notes the new address of the accessor's row and of
  // SelectedRow. The two can differ, for instance while the accessor stands on the insert row.
  auto replace = [&](TZRowBuffer*& row) {
    TZRowBuffer* copy = relaid(row);
    if (row && row == current) newCurrent = copy;
    if (row && row == SelectedRow) newSelected = copy;
    row = copy;
  };
  for (std::size_t i = 0; i < RowsList.size(); ++i) replace(RowsList[i]);
  replace(UpdatedRow);
  replace(InsertedRow);
  // The argument must not be ColumnsInfo itself: clearing it here would empty the source of the
  // copy on the next line.
  ColumnsInfo.Clear();
  CopyColumnInfoList(columns, ColumnsInfo);
  accessor->SetRowBuffer(newCurrent);
  RowAccessor = std::move(accessor);
  OldRowAccessor = std::make_unique<TZRowAccessor>(ColumnsInfo);
  NewRowAccessor = std::make_unique<TZRowAccessor>(ColumnsInfo);
  ShareRefusals();
  // The old pool goes only now, after the last row has been read out of it.
  RowPool = std::move(pool);
  SelectedRow = newSelected;
}

// The pool's memory goes at once; only blob references and held texts need a
// visit per row.
void TZAbstractCachedResultSet::DisposeRows() {
  if (RowAccessor->HasBlobs()) {
    // The pool's rows go with it: letting go of their references is enough.
    TZBlobReleases releases;
    RowAccessor->ReleaseReferences([this](std::size_t i) { return RowsList[i]; }, RowsList.size(), releases);
    RowAccessor->ReleaseReferences([this](std::size_t i) { return InitialRowsList[i]; }, InitialRowsList.size(),
                                   releases);
    RowAccessor->ClearBuffer(UpdatedRow, releases);
    RowAccessor->ClearBuffer(InsertedRow, releases);
  }
  // CurrentRowsList and SelectedRow need no visit of their own, as they only point at rows held
  // elsewhere; they are emptied so that nothing points into the freed pool.
  RowPool.reset();
  RowsList.clear();
  InitialRowsList.clear();
  CurrentRowsList.clear();
  UpdatedRow = InsertedRow = SelectedRow = nullptr;
}

void TZAbstractCachedResultSet::Close() {
  TZAbstractResultSet::Close();
  // A set that was never opened or is already closed has no accessor, so a repeated Close ends
  // here. Past this point DisposeRows still needs the accessor to find blob references, which is
  // why the rows go first.
  if (!RowAccessor) return;
  DisposeRows();
  RowAccessor.reset();
  OldRowAccessor.reset();
  NewRowAccessor.reset();
  Refusals.Clear();
}

// The three accessors point at one shared Refusals object, so a refusal noted through one is seen
// through the others. This has to run again whenever the accessors are rebuilt, as in Open and
// ChangeColumns.
void TZAbstractCachedResultSet::ShareRefusals() {
  for (TZRowAccessor* accessor : {RowAccessor.get(), OldRowAccessor.get(), NewRowAccessor.get()})
    accessor->SetRefusals(&Refusals);
}

// --- checks -------------------------------------------------------------------

void TZAbstractCachedResultSet::RaiseNotAvailable() {
  // The closed check comes first, so that a closed set is reported as closed and not as one
  // lacking a row.
  CheckClosed();
  throw EZSQLException(SZRowDataIsNotAvailable);
}

void TZAbstractCachedResultSet::CheckUpdatable() {
  CheckAvailable();
  if (ResultSetConcurrency != rcUpdatable) RaiseReadOnlyException();
}

// Rows count from one, the list from zero, and the error names the list index: with 5 rows, asking
// for row 6 reports index 5 and asking for row 0 reports -1.
TZRowBuffer* TZAbstractCachedResultSet::RowAt(int row) const {
  if (row < 1 || row > static_cast<int>(RowsList.size()))
    throw EListError(Format(SZListIndexOutOfBounds, {row - 1}));
  return RowsList[row - 1];
}

// --- reading ------------------------------------------------------------------

bool TZAbstractCachedResultSet::IsNull(int columnIndex) {
  CheckAvailable();
  return RowAccessor->IsNull(columnIndex);
}

#define VX_CACHED_GETTER(Type, Name)                          \
  Type TZAbstractCachedResultSet::Name(int columnIndex) {     \
    CheckAvailable();                                         \
    return RowAccessor->Name(columnIndex, LastWasNull);       \
  }
VX_CACHED_GETTER(const char*, GetPChar)
VX_CACHED_GETTER(WideString, GetUnicodeString)
VX_CACHED_GETTER(bool, GetBoolean)
VX_CACHED_GETTER(std::int8_t, GetByte)
VX_CACHED_GETTER(std::int16_t, GetShort)
VX_CACHED_GETTER(float, GetFloat)
VX_CACHED_GETTER(long double, GetBigDecimal)
VX_CACHED_GETTER(Ref<IZBlob>, GetBlob)
#undef VX_CACHED_GETTER

// A column read as its own type takes its slot as it is; others convert. A
// set has an accessor only while open (Close lets go of it) and the
// own-type read finds no row where there is none, so that read needs no
// check of the set's state first; anything else takes the checked way.
#define VX_CACHED_OWN_TYPE_GETTER(Type, Name, SQLType)                                      \
  Type TZAbstractCachedResultSet::Name(int columnIndex) {                                  \
    Type value;                                                                            \
    const TZRowAccessor* accessor = RowAccessor.get();                                     \
    if (accessor && accessor->ReadOwnType(columnIndex, SQLType, value, LastWasNull)) return value; \
    CheckAvailable();                                                                      \
    return RowAccessor->Name(columnIndex, LastWasNull);                                    \
  }
VX_CACHED_OWN_TYPE_GETTER(std::int64_t, GetLong, stLong)
VX_CACHED_OWN_TYPE_GETTER(double, GetDouble, stDouble)
VX_CACHED_OWN_TYPE_GETTER(TDateTime, GetTimestamp, stTimestamp)
#undef VX_CACHED_OWN_TYPE_GETTER

// A date column's slot holds a whole day already; it is cut as the checked
// way cuts it all the same.
// A 64-bit column's whole number that an int holds is read as the checked
// way reads it; one it does not hold is refused there.
int TZAbstractCachedResultSet::GetInt(int columnIndex) {
  int value;
  std::int64_t whole;
  const TZRowAccessor* accessor = RowAccessor.get();
  if (accessor && accessor->ReadOwnType(columnIndex, stInteger, value, LastWasNull)) return value;
  if (accessor && accessor->ReadOwnType(columnIndex, stLong, whole, LastWasNull) && std::in_range<int>(whole))
    return static_cast<int>(whole);
  CheckAvailable();
  return RowAccessor->GetInt(columnIndex, LastWasNull);
}

// A time column's slot is read as the checked way reads it: a span below 35
// days as it is, a moment as its time of day.
TDateTime TZAbstractCachedResultSet::GetTime(int columnIndex) {
  TDateTime value;
  const TZRowAccessor* accessor = RowAccessor.get();
  if (accessor && accessor->ReadOwnType(columnIndex, stTime, value, LastWasNull))
    return std::fabs(value) < 1 ? value : SqlTimeValue(value);
  CheckAvailable();
  return RowAccessor->GetTime(columnIndex, LastWasNull);
}

TDateTime TZAbstractCachedResultSet::GetDate(int columnIndex) {
  TDateTime value;
  const TZRowAccessor* accessor = RowAccessor.get();
  if (accessor && accessor->ReadOwnType(columnIndex, stDate, value, LastWasNull)) return std::trunc(value);
  CheckAvailable();
  return RowAccessor->GetDate(columnIndex, LastWasNull);
}

AnsiString TZAbstractCachedResultSet::GetString(int columnIndex) {
  std::string_view value;
  const TZRowAccessor* accessor = RowAccessor.get();
  if (accessor && (accessor->ReadOwnText(columnIndex, value, LastWasNull) ||
                   accessor->ReadOwnStream(columnIndex, value, LastWasNull)))
    return AnsiString(value);
  CheckAvailable();
  return RowAccessor->GetString(columnIndex, LastWasNull);
}

// A stream column's blob that holds its bytes at hand is read so; any other
// column or blob takes the checked way.
TByteDynArray TZAbstractCachedResultSet::GetBytes(int columnIndex) {
  std::string_view value;
  const TZRowAccessor* accessor = RowAccessor.get();
  if (accessor && accessor->ReadOwnStream(columnIndex, value, LastWasNull)) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
    return TByteDynArray(bytes, bytes + value.size());
  }
  CheckAvailable();
  return RowAccessor->GetBytes(columnIndex, LastWasNull);
}

// --- updating columns ---------------------------------------------------------

void TZAbstractCachedResultSet::PrepareRowForUpdates() {
  // Two cases need no copy: the accessor stands on another row than the selected one, such as the
  // insert row, which is then edited directly; or the working copy is already in use, and cloning
  // again would wipe the edits made so far.
  if (RowAccessor->RowBuffer() != SelectedRow || SelectedRow == UpdatedRow) return;
  SelectedRow = UpdatedRow;
  RowAccessor->SetRowBuffer(UpdatedRow);
  // The clone is taken from the row in RowsList, which stays untouched until UpdateRow, so leaving
  // the row or cancelling simply abandons the copy.
  RowAccessor->CloneFrom(RowAt(RowNo));
}

void TZAbstractCachedResultSet::UpdateNull(int columnIndex) {
  // The check precedes the preparation, so a read-only set raises before its selected row is
  // switched to the working copy.
  CheckUpdatable();
  PrepareRowForUpdates();
  RowAccessor->SetNull(columnIndex);
}

// Each updater writes only to the buffer the accessor stands on, the working copy or the insert
// row. Nothing becomes pending until UpdateRow or InsertRow is called.
#define VX_CACHED_UPDATER(Type, Name, Setter)                          \
  void TZAbstractCachedResultSet::Name(int columnIndex, Type value) {  \
    CheckUpdatable();                                                  \
    PrepareRowForUpdates();                                            \
    RowAccessor->Setter(columnIndex, value);                           \
  }
VX_CACHED_UPDATER(bool, UpdateBoolean, SetBoolean)
VX_CACHED_UPDATER(std::int8_t, UpdateByte, SetByte)
VX_CACHED_UPDATER(std::int16_t, UpdateShort, SetShort)
VX_CACHED_UPDATER(int, UpdateInt, SetInt)
VX_CACHED_UPDATER(std::int64_t, UpdateLong, SetLong)
VX_CACHED_UPDATER(float, UpdateFloat, SetFloat)
VX_CACHED_UPDATER(double, UpdateDouble, SetDouble)
VX_CACHED_UPDATER(long double, UpdateBigDecimal, SetBigDecimal)
VX_CACHED_UPDATER(const char*, UpdatePChar, SetPChar)
VX_CACHED_UPDATER(const AnsiString&, UpdateString, SetString)
VX_CACHED_UPDATER(const WideString&, UpdateUnicodeString, SetUnicodeString)
VX_CACHED_UPDATER(const TByteDynArray&, UpdateBytes, SetBytes)
VX_CACHED_UPDATER(TDateTime, UpdateDate, SetDate)
VX_CACHED_UPDATER(TDateTime, UpdateTime, SetTime)
VX_CACHED_UPDATER(TDateTime, UpdateTimestamp, SetTimestamp)
VX_CACHED_UPDATER(TStream*, UpdateAsciiStream, SetAsciiStream)
VX_CACHED_UPDATER(TStream*, UpdateUnicodeStream, SetUnicodeStream)
VX_CACHED_UPDATER(TStream*, UpdateBinaryStream, SetBinaryStream)
#undef VX_CACHED_UPDATER

// --- position -----------------------------------------------------------------

bool TZAbstractCachedResultSet::MoveAbsolute(int row) {
  CheckClosed();
  if (ResultSetType == rtForwardOnly && row < RowNo) RaiseForwardOnlyException();
  // Row 0 stands before the first row and LastRowNo + 1 after the last. With 5 rows, 0 to 6 are
  // accepted; anything else returns false and leaves the position as it was.
  if (row < 0 || row > LastRowNo + 1) return false;
  RowNo = row;
  // Selecting the row from RowsList also drops a working copy still in use, and with it the edits
  // not yet passed to UpdateRow.
  SelectedRow = HasCurrentRow() ? RowsList[row - 1] : nullptr;
  RowAccessor->SetRowBuffer(SelectedRow);
  return SelectedRow != nullptr;
}

bool TZAbstractCachedResultSet::Next() {
  const int row = RowNo + 1;
  // MaxRows 0 (no limit) compares as the largest unsigned number.
  if (Closed || row > LastRowNo || static_cast<unsigned>(MaxRows) - 1u < static_cast<unsigned>(row) - 1u)
    return MoveAbsolute(row);
  RowNo = row;
  SelectedRow = RowsList[row - 1];
  RowAccessor->SetRowBuffer(SelectedRow);
  return true;
}

// These three ask the row in RowsList, not the working copy, so column edits don't show as an
// update until UpdateRow has taken them over.
bool TZAbstractCachedResultSet::RowUpdated() { return HasCurrentRow() && RowsList[RowNo - 1]->UpdateType == utModified; }
bool TZAbstractCachedResultSet::RowInserted() { return HasCurrentRow() && RowsList[RowNo - 1]->UpdateType == utInserted; }
bool TZAbstractCachedResultSet::RowDeleted() { return HasCurrentRow() && RowsList[RowNo - 1]->UpdateType == utDeleted; }

void TZAbstractCachedResultSet::MoveToInsertRow() {
  CheckClosed();
  // Only the accessor moves. RowNo and SelectedRow keep the current row, which is how
  // MoveToCurrentRow finds its way back and how PrepareRowForUpdates can tell that the insert row
  // is being edited.
  RowAccessor->SetRowBuffer(InsertedRow);
}

void TZAbstractCachedResultSet::MoveToCurrentRow() {
  CheckClosed();
  RowAccessor->SetRowBuffer(HasCurrentRow() ? SelectedRow : nullptr);
}

// Moving to the same row selects its buffer in RowsList again, which leaves the edited working
// copy behind.
void TZAbstractCachedResultSet::CancelRowUpdates() { MoveAbsolute(RowNo); }

int TZAbstractCachedResultSet::CompareRows(int row1, int row2, const TZIntegerDynArray& columnIndices,
                                           const TZBooleanDynArray& columnDirs) {
  if (ResultSetType == rtForwardOnly) RaiseForwardOnlyException();
  return RowAccessor->CompareBuffers(RowAt(row1), RowAt(row2), columnIndices, columnDirs);
}

// --- pending changes ------------------------------------------------------------

TZRowBuffer* TZAbstractCachedResultSet::AddPendingRow(TZRowBuffer* row) {
  // A row has at most one entry. If it is updated twice before posting, the saved copy still holds
  // the values from before the first update, and the null returned for the second tells the caller
  // that it owns no copy to restore.
  if (LocateRow(InitialRowsList, row->Index) >= 0) return nullptr;
  TZRowBuffer* copy = NewRow();
  RowAccessor->CopyBuffer(row, copy);
  InitialRowsList.push_back(copy);
  // The two lists run in parallel: entry i of one is the saved copy of entry i of the other, so
  // they must grow and shrink together. Only the saved copy belongs to the entry; the live row is
  // not freed with it.
  CurrentRowsList.push_back(row);
  return copy;
}

// Rows are matched by Index and not by address, because the live row, its saved copy and the
// working copy are separate buffers of the same row.
int TZAbstractCachedResultSet::LocateRow(const std::vector<TZRowBuffer*>& list, int rowIndex) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->Index == rowIndex) return static_cast<int>(i);
  return -1;
}

void TZAbstractCachedResultSet::DropEntry(std::size_t i) {
  TZRowBuffer* saved = InitialRowsList[i];
  TZRowBuffer* current = CurrentRowsList[i];
  // A row shown as it was (MoveToInitialRow) goes back to showing its current
  // version before the saved copy is freed.
  if (SelectedRow == saved) SelectedRow = current;
  if (RowAccessor->RowBuffer() == saved) RowAccessor->SetRowBuffer(current);
  FreeRow(saved);
  InitialRowsList.erase(InitialRowsList.begin() + static_cast<std::ptrdiff_t>(i));
  CurrentRowsList.erase(CurrentRowsList.begin() + static_cast<std::ptrdiff_t>(i));
}

void TZAbstractCachedResultSet::RevertEntry(std::size_t i) {
  TZRowBuffer* saved = InitialRowsList[i];
  TZRowBuffer* current = CurrentRowsList[i];
  // An inserted row has no earlier state to return to. Its saved copy is marked deleted, and the
  // copy below carries that mark to the live row, which stays in RowsList.
  if (current->UpdateType == utInserted) saved->UpdateType = utDeleted;
  if (saved != current) RowAccessor->CopyBuffer(saved, current);
  // When the working copy of this very row is selected it is reverted as well, or reading would go
  // on showing the cancelled values.
  if (SelectedRow == UpdatedRow && UpdatedRow->Index == saved->Index) RowAccessor->CopyBuffer(saved, UpdatedRow);
  DropEntry(i);
}

// Undoes a failed change by putting the saved copy into RowsList in place of the live row. It does
// nothing when the pending entry for that row is gone or holds a different copy.
void TZAbstractCachedResultSet::RestoreRow(int row, TZRowBuffer* savedCopy) {
  int entry = LocateRow(InitialRowsList, savedCopy->Index);
  if (entry < 0 || InitialRowsList[entry] != savedCopy) return;
  TZRowBuffer* failed = RowsList[row - 1];
  // The entry is erased by hand because DropEntry would free the saved copy, which is about to
  // become the live row.
  InitialRowsList.erase(InitialRowsList.begin() + entry);
  CurrentRowsList.erase(CurrentRowsList.begin() + entry);
  RowsList[row - 1] = savedCopy;
  SelectedRow = savedCopy;
  RowAccessor->SetRowBuffer(savedCopy);
  // Freed last, when the list, SelectedRow and the accessor have all left the failed row.
  FreeRow(failed);
}

void TZAbstractCachedResultSet::SetResolver(const Ref<IZCachedResolver>& resolver) {
  Resolver = resolver;
  // The first resolver set is remembered as the native one; later calls replace only Resolver.
  if (!NativeResolver) NativeResolver = resolver;
}

void TZAbstractCachedResultSet::SetCachedUpdates(bool value) {
  if (value == CachedUpdates) return;
  // Leaving cached mode sends the pending changes first: when one fails, the
  // mode stays and the changes not sent stay pending, to be sent or cancelled.
  if (!value) PostUpdates();
  CachedUpdates = value;
}

void TZAbstractCachedResultSet::CalculateRowDefaults(TZRowAccessor* rowAccessor) {
  if (!Resolver) throw EZSQLException(SZResolverIsNotSpecified);
  Resolver->CalculateDefaults(this, rowAccessor);
}

void TZAbstractCachedResultSet::PostRowUpdates(TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor) {
  if (!Resolver) throw EZSQLException(SZResolverIsNotSpecified);
  // The live row's own mark decides whether the resolver is asked for an insert, an update or a
  // delete.
  auto updateType = static_cast<TZRowUpdateType>(newRowAccessor->RowBuffer()->UpdateType);
  Resolver->PostUpdates(this, updateType, oldRowAccessor, newRowAccessor);
}

void TZAbstractCachedResultSet::PostUpdates() {
  CheckClosed();
  // The resolver is told once for the whole batch, and not at all when nothing is pending.
  if (!InitialRowsList.empty() && Resolver) Resolver->BeginPosts(this);
  // An entry leaves the lists only after its post succeeded. With three pending and the second
  // failing, the exception passes through with the first gone and the other two still pending.
  while (!InitialRowsList.empty()) {
    TZRowBuffer* current = CurrentRowsList.front();
    OldRowAccessor->SetRowBuffer(InitialRowsList.front());
    NewRowAccessor->SetRowBuffer(current);
    // Defaults are filled into the live row before it is sent, so the cache shows them too.
    if (current->UpdateType == utInserted) CalculateRowDefaults(NewRowAccessor.get());
    PostRowUpdates(OldRowAccessor.get(), NewRowAccessor.get());
    // A deleted row keeps its mark and its place in RowsList, so RowDeleted still answers true
    // after the post.
    if (current->UpdateType != utDeleted) {
      current->UpdateType = utUnmodified;
      // The selected buffer can be the working or saved copy of the posted row, so it is found by
      // Index and its mark is reset separately.
      if (SelectedRow && SelectedRow->Index == current->Index) SelectedRow->UpdateType = utUnmodified;
    }
    // DropEntry frees the saved copy, so the accessor lets go of it first.
    OldRowAccessor->SetRowBuffer(nullptr);
    DropEntry(0);
  }
}

// RevertEntry removes the entry it reverts, so taking entry 0 each time empties the lists.
void TZAbstractCachedResultSet::CancelUpdates() {
  CheckClosed();
  while (!InitialRowsList.empty()) RevertEntry(0);
}

void TZAbstractCachedResultSet::RevertRecord() {
  CheckClosed();
  if (!HasCurrentRow() || !SelectedRow) return;
  int entry = LocateRow(InitialRowsList, SelectedRow->Index);
  if (entry >= 0) RevertEntry(entry);
}

void TZAbstractCachedResultSet::MoveToInitialRow() {
  CheckClosed();
  if (!HasCurrentRow() || !SelectedRow) {
    RowAccessor->SetRowBuffer(nullptr);
    return;
  }
  int entry = LocateRow(InitialRowsList, SelectedRow->Index);
  // A row without a pending change already shows its initial values, so the position is left
  // alone.
  if (entry < 0) return;
  // The saved copy itself is selected, not a duplicate. An update begun from here still starts
  // from the live row, because PrepareRowForUpdates clones from RowsList.
  SelectedRow = InitialRowsList[entry];
  RowAccessor->SetRowBuffer(SelectedRow);
}

// --- row changes ------------------------------------------------------------------

void TZAbstractCachedResultSet::InsertRow() {
  CheckClosed();
  // Kept so that a failed post can put the accessor back where the caller had it.
  TZRowBuffer* remembered = RowAccessor->RowBuffer();
  TZRowBuffer* row = NewRow();
  RowAccessor->MoveBuffer(InsertedRow, row);
  row->UpdateType = utInserted;
  // The index is set before AddPendingRow, which looks the row up by it and copies it into the
  // saved row.
  row->Index = GetNextRowIndex();
  AddPendingRow(row);
  if (!CachedUpdates) {
    try {
      PostUpdates();
    } catch (const std::exception& e) {
      // The entry goes before the row it points to: DropEntry may set the accessor on that row,
      // and the last step then moves the accessor off it again.
      int entry = LocateRow(InitialRowsList, row->Index);
      if (entry >= 0) DropEntry(entry);
      FreeRow(row);
      RowAccessor->SetRowBuffer(remembered);
      RaiseSQLException(e);
    }
  }
  // The row joins RowsList only after an immediate post has succeeded, so a failed insert leaves
  // the row count and position unchanged.
  AppendRow(row);
  MoveAbsolute(LastRowNo);
}

void TZAbstractCachedResultSet::UpdateRow() {
  CheckUpdatable();
  if (!HasCurrentRow()) throw EZSQLException(SZCanNotUpdateEmptyRow);
  TZRowBuffer* row = RowsList[RowNo - 1];
  if (row->UpdateType == utDeleted) throw EZSQLException(SZCanNotUpdateDeletedRow);
  // Without a working copy in use there are no edits, so there is nothing to make pending or post.
  if (SelectedRow != UpdatedRow) return;
  // The saved copy has to be taken before the edits are copied over the live row, or it would hold
  // the new values.
  TZRowBuffer* savedCopy = AddPendingRow(row);
  SelectedRow = row;
  RowAccessor->CopyBuffer(UpdatedRow, SelectedRow);
  RowAccessor->SetRowBuffer(SelectedRow);
  // A row still marked as inserted keeps that mark, so an insert edited before posting is sent as
  // one insert with its final values.
  if (SelectedRow->UpdateType == utUnmodified) SelectedRow->UpdateType = utModified;
  PostAtOnce(savedCopy);
}

void TZAbstractCachedResultSet::DeleteRow() {
  CheckUpdatable();
  if (!HasCurrentRow() || !SelectedRow) throw EZSQLException(SZCanNotDeleteEmptyRow);
  // The database has not been sent this row yet, so no delete is posted: its pending insert is
  // withdrawn, and the row stays in the list marked deleted.
  if (SelectedRow->UpdateType == utInserted) {
    RevertRecord();
    return;
  }
  TZRowBuffer* row = RowsList[RowNo - 1];
  TZRowBuffer* savedCopy = AddPendingRow(row);
  SelectedRow->UpdateType = utDeleted;
  // The delete mark was put on the working copy, so it is copied to the live row, the one
  // PostUpdates looks at.
  if (SelectedRow == UpdatedRow) RowAccessor->CopyBuffer(UpdatedRow, row);
  PostAtOnce(savedCopy);
}

// Posts right after a change unless updates are cached. savedCopy is null when the row already had
// a pending entry, and after a failure that entry simply stays.
void TZAbstractCachedResultSet::PostAtOnce(TZRowBuffer* savedCopy) {
  if (CachedUpdates) return;
  try {
    PostUpdates();
  } catch (const std::exception& e) {
    // A row that was pending before keeps its state; only a copy this
    // operation took may restore it.
    if (savedCopy) RestoreRow(RowNo, savedCopy);
    RaiseSQLException(e);
  }
}

// --- the native result set's cache ------------------------------------------------

TZCachedResultSet::TZCachedResultSet(const Ref<IZResultSet>& resultSet, const AnsiString& sql,
                                     const Ref<IZCachedResolver>& resolver)
    : TZAbstractCachedResultSet(resultSet->GetStatement(), sql), ResultSet(resultSet) {
  // A resolver given here is in place before Open, which makes a generic one only when there is
  // none.
  Resolver = resolver;
  NativeResolver = resolver;
}

void TZCachedResultSet::Open() {
  // The column list is rebuilt from the source's metadata before the inherited Open, because the
  // accessors and the row size are laid out from it.
  ColumnsInfo.Clear();
  NativeMetadata = ResultSet->GetMetadata();
  const Ref<IZResultSetMetadata>& metadata = NativeMetadata;
  for (int i = 1; i <= metadata->GetColumnCount(); ++i) {
    TZColumnInfo& column = ColumnsInfo.Add();
    column.Currency = metadata->IsCurrency(i);
    column.Signed = metadata->IsSigned(i);
    column.ColumnDisplaySize = metadata->GetColumnDisplaySize(i);
    column.ColumnLabel = metadata->GetColumnLabel(i);
    column.Precision = metadata->GetPrecision(i);
    column.Scale = metadata->GetScale(i);
    column.ColumnType = metadata->GetColumnType(i);
    column.DecimalText = metadata->IsDecimalText(i);
    column.TextOfAnyLength = metadata->IsTextOfAnyLength(i);
  }
  TZAbstractCachedResultSet::Open();
}

void TZCachedResultSet::Close() {
  TZAbstractCachedResultSet::Close();
  ColumnsInfo.Clear();
  // The source is let go together with the cache, so a closed set has nothing left to be filled
  // from.
  ResultSet = nullptr;
  NativeMetadata = nullptr;
}

Ref<IZResultSetMetadata> TZCachedResultSet::GetMetadata() {
  // The metadata kept by Open answers first; before that the source is asked, and after Close,
  // when both are gone, the inherited metadata.
  if (NativeMetadata) return NativeMetadata;
  return ResultSet ? ResultSet->GetMetadata() : TZAbstractCachedResultSet::GetMetadata();
}

bool TZCachedResultSet::IsAfterLast() {
  // LastRowNo counts only the rows fetched so far, so here and in the three methods below the end
  // is known only once the source is read out. On a large result that brings every remaining row
  // into memory.
  FetchAll();
  return TZAbstractCachedResultSet::IsAfterLast();
}

bool TZCachedResultSet::IsLast() {
  FetchAll();
  return TZAbstractCachedResultSet::IsLast();
}

void TZCachedResultSet::AfterLast() {
  FetchAll();
  TZAbstractCachedResultSet::AfterLast();
}

bool TZCachedResultSet::Last() {
  FetchAll();
  return TZAbstractCachedResultSet::Last();
}

bool TZCachedResultSet::MoveAbsolute(int row) {
  if (MaxRows > 0 && row > MaxRows) return false;
  if (row < 0) {
    FetchAll();
    // Negative rows count back from the end. With 10 rows, -1 gives 10 and -3 gives 8, while -20
    // is held at 0, before the first row.
    row = std::max(LastRowNo + row + 1, 0);
  } else {
    // Fetches no further than the row asked for. With 2 rows cached, row 5 takes three fetches; if
    // the source ends at 3 rows, the inherited move then refuses row 5, whereas row 4 would stand
    // after the last.
    while (LastRowNo < row && Fetch()) {
    }
  }
  return TZAbstractCachedResultSet::MoveAbsolute(row);
}

bool TZCachedResultSet::Next() {
  // A row already fetched is the common case: it is asked about first.
  if (RowNo != LastRowNo || Closed || MaxRows > 0) return TZAbstractCachedResultSet::Next();
  // With no row limit a fetch appends its row, which the step stands on.
  if (!Fetch()) return TZAbstractCachedResultSet::MoveAbsolute(RowNo + 1);
  return TZAbstractCachedResultSet::Next();
}

bool TZCachedResultSet::Fetch() {
  // FetchRow is given the step that advances the source and the step that copies its columns. The
  // copy writes through RowAccessor, so that has to stand on the new row by then.
  return FetchRow([this] { return ResultSet->Next(); }, [] {},
                  [this] {
                    for (int i = 1; i <= ColumnsInfo.Count(); ++i)
                      CopyResultSetColumn(*ResultSet, i, *RowAccessor, i, ColumnsInfo[i - 1].ColumnType);
                  });
}

void TZCachedResultSet::FetchAll() {
  while (Fetch()) {
  }
}
