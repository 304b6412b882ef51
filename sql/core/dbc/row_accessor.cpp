// The row accessor's layout and buffer handling: computing the slots once,
// allocating, clearing, copying and cloning buffers with their blob
// references, the column checks, the null flags and the row comparison that
// sorting and change detection use.
#include "sql/core/dbc/row_accessor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/column_info.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/row_accessor_slots.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"

using namespace detail::row_slots;

namespace {

// Column sizes grow with the precisions in the descriptions. A sum that wrapped round would give a
// buffer smaller than the offsets written into it, so overflow throws instead.
int CheckedAdd(int a, int b) {
  int sum;
  if (__builtin_add_overflow(a, b, &sum)) throw EIntOverflow(SIntOverflow);
  return sum;
}

int CheckedTwice(int a) { return CheckedAdd(a, a); }

// Positive, zero or negative by the sign of a comparison of two values.
template <class T>
int Sign(T a, T b) {
  // Two comparisons rather than a subtraction, which could overflow for values far apart. With a
  // NaN neither test holds and the result is 0.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The shared prefix decides first, byte by byte as unsigned values; if it is equal the shorter
// value sorts first, so "ab" comes before "abc".
int CompareBytes(const std::uint8_t* a, int lengthA, const std::uint8_t* b, int lengthB) {
  int common = std::min(lengthA, lengthB);
  int result = common > 0 ? std::memcmp(a, b, common) : 0;
  return result != 0 ? result : Sign(lengthA, lengthB);
}

}  // namespace

// Lays the columns out one after another, each as a null byte followed by its data. An stInteger
// and then an stLong get offsets 0 and 5 and take 14 bytes together. Rows are copied as whole
// blocks, so these offsets must stay fixed for the accessor's life.
TZRowAccessor::TZRowAccessor(const TZColumnInfoList& columnsInfo) {
  int count = columnsInfo.Count();
  columnNames_.resize(count);
  columnCases_.resize(count);
  columnTypes_.resize(count);
  columnDecimals_.resize(count);
  columnLengths_.resize(count);
  columnOffsets_.resize(count);
  columnAnyLength_.resize(count);
  // Entry 0 stands for no column: a read by index 0 finds no type there.
  readSlots_.push_back({0, 0, stUnknown, false});
  for (int i = 0; i < count; i++) {
    const TZColumnInfo& info = columnsInfo[i];
    // For messages: a result's own label where no table column is known yet.
    columnNames_[i] = info.ColumnName.empty() ? info.ColumnLabel : info.ColumnName;
    columnCases_[i] = info.CaseSensitive;
    columnTypes_[i] = info.ColumnType;
    columnDecimals_[i] = info.DecimalText;
    int length = GetColumnSize(info);
    columnLengths_[i] = length;
    // Taken before the size grows, so it is the position of this column's null byte; the data
    // starts one byte further on.
    columnOffsets_[i] = columnsSize_;
    columnsSize_ = CheckedAdd(columnsSize_, CheckedAdd(length, 1));
    if (IsStreamSQLType(info.ColumnType)) blobOffsets_.push_back(columnOffsets_[i]);
    columnAnyLength_[i] = info.ColumnType == stString && info.TextOfAnyLength;
    hasHeldTexts_ = hasHeldTexts_ || columnAnyLength_[i];
    // For a text column the second value is the room for characters, since GetColumnSize added
    // kTextSlotExtra to the precision. Entries line up with the callers' 1-based column numbers
    // because entry 0 is taken.
    readSlots_.push_back({columnOffsets_[i], length - kTextSlotExtra, info.ColumnType, columnAnyLength_[i]});
  }
  readSlotCount_ = static_cast<unsigned>(readSlots_.size());
  hasBlobs_ = !blobOffsets_.empty();
  // Needs the final columnsSize_ to close its last run.
  PlanMarkRuns();
  rowSize_ = CheckedAdd(columnsSize_, kRowHeaderSize);
}

// A wide text slot keeps its null byte, its count and what a held text's
// pointer takes marked; the rest of it is skipped.
void TZRowAccessor::PlanMarkRuns() {
  // Each run is a start and a length within the column block, and the gaps between runs are the
  // skipped tails. If the first wide text sits at offset 5, the first run covers bytes 0 to 5 +
  // kKeptHead, and the next starts at 6 plus that column's length.
  constexpr std::size_t kKeptHead = 1 + kTextCountSize + sizeof(TZHeldText*);
  std::size_t from = 0;
  for (int i = 0; i < ColumnCount(); i++) {
    if (columnTypes_[i] != stString || columnLengths_[i] <= kWideTextSlot) continue;
    const auto head = static_cast<std::size_t>(columnOffsets_[i]) + kKeptHead;
    markRuns_.push_back({from, head - from});
    from = static_cast<std::size_t>(columnOffsets_[i]) + 1 + static_cast<std::size_t>(columnLengths_[i]);
  }
  // Without a wide text there is no gap, and the list stays empty rather than holding one run over
  // the whole block.
  if (markRuns_.empty()) return;
  const auto size = static_cast<std::size_t>(columnsSize_);
  // When the last column is itself wide, from equals size and no closing run is needed.
  if (from < size) markRuns_.push_back({from, size - from});
}

// Gives the data bytes of a slot without its null byte. A negative precision counts as 0, and an
// unlisted type gets no data at all, only the null byte the constructor adds.
int TZRowAccessor::GetColumnSize(const TZColumnInfo& columnInfo) {
  int precision = std::max(columnInfo.Precision, 0);
  switch (columnInfo.ColumnType) {
    case stBoolean: return 2;
    case stByte: return 1;
    case stShort: return 2;
    case stInteger: return 4;
    case stLong: return 8;
    case stFloat: return 4;
    case stDouble: return 8;
    case stBigDecimal: return kExtendedSize;
    case stString:
      // A text of any length needs room for the pointer to a text held apart.
      if (columnInfo.TextOfAnyLength) precision = std::max(precision, static_cast<int>(sizeof(TZHeldText*)));
      return CheckedAdd(precision, kTextSlotExtra);
    // Two bytes for each character and one character more: a precision of 10 takes 22 bytes.
    case stUnicodeString: return CheckedTwice(CheckedAdd(precision, 1));
    // The two extra bytes hold the value's count, which StoredByteCount reads from the start of
    // the slot.
    case stBytes: return CheckedAdd(precision, 2);
    case stDate:
    case stTime:
    case stTimestamp: return 8;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream: return kBlobSlotSize;
    default: return 0;
  }
}

// --- Buffers ---------------------------------------------------------------------

TZRowBuffer* TZRowAccessor::AllocBuffer() {
  auto* buffer = static_cast<TZRowBuffer*>(std::malloc(rowSize_));
  if (!buffer) throw EOutOfMemory(SOutOfMemory);
  // Raw memory could look like non-null columns with stray pointers, which a later clear or copy
  // would try to release. The caller owns the buffer and gives it back through DisposeBuffer.
  InitBuffer(buffer);
  return buffer;
}

// Has to run while the null bytes and pointers are intact, before the slots are overwritten;
// afterwards the references could no longer be found.
void TZRowAccessor::ReleaseBlobs(TZRowBuffer* buffer, TZBlobReleases& releases) {
  if (MayHoldTexts())
    for (int i = 0; i < ColumnCount(); i++)
      if (columnAnyLength_[i]) DropHeldText(buffer, i + 1);
  for (const int offset : blobOffsets_) ReleaseSlotBlob(buffer->Columns() + offset, releases);
}

// The other overload lets a caller collect the releases of several buffers in one object.
void TZRowAccessor::ClearBuffer(TZRowBuffer* buffer) {
  TZBlobReleases releases;
  ClearBuffer(buffer, releases);
}

void TZRowAccessor::ClearBuffer(TZRowBuffer* buffer, TZBlobReleases& releases) {
  if (!buffer) return;
  buffer->Index = -1;
  buffer->UpdateType = utUnmodified;
  buffer->BookmarkFlag = 0;
  if (HasBlobs()) ReleaseBlobs(buffer, releases);
  // Marks each column as null and unassigned, which IsAssigned tells apart from the null that
  // SetNull writes.
  std::memset(buffer->Columns(), kNullByte, columnsSize_);
}

void TZRowAccessor::DisposeBuffer(TZRowBuffer* buffer) {
  if (!buffer) return;
  // Clearing comes before the free because the slots own references that std::free knows nothing
  // about.
  ClearBuffer(buffer);
  std::free(buffer);
}

void TZRowAccessor::Dispose() {
  DisposeBuffer(rowBuffer_);
  // With the pointer reset, a second Dispose does nothing.
  rowBuffer_ = nullptr;
}

void TZRowAccessor::CheckBuffers(const TZRowBuffer* buffer1, const TZRowBuffer* buffer2) {
  if (!buffer1 || !buffer2) throw EZSQLException(SZRowBufferIsNotAssigned);
}

// The byte copy that copy and clone share. The destination's own blob
// references go first, so the whole block can then be overwritten at once.
void TZRowAccessor::CopyColumns(const TZRowBuffer* src, TZRowBuffer* dest) {
  if (HasBlobs()) {
    TZBlobReleases releases;
    ReleaseBlobs(dest, releases);
  }
  // Copies the row header along with the columns. Blob pointers now stand in both rows with one
  // reference between them, so CopyBuffer and CloneBuffer must settle them next. Both rule out src
  // == dest beforehand, as the release above would destroy the source's own values.
  std::memcpy(dest, src, rowSize_);
  if (MayHoldTexts()) ShareHeldTexts(dest);
}

void TZRowAccessor::DropHeldText(TZRowBuffer* buffer, int columnIndex) {
  std::uint8_t* null = NullByte(buffer, columnIndex);
  // The slot of a null column holds no valid pointer, so its bytes must not be read as one.
  if (*null != 0) return;
  TZHeldText* held = HeldText(null + 1);
  if (!held) return;
  // A zero count turns the slot into an empty text before the reference is given up, so the row
  // does not go on pointing to a text that may be deleted.
  const std::uint32_t empty = 0;
  std::memcpy(null + 1, &empty, sizeof empty);
  // fetch_sub returns the count before the subtraction: 1 means this row was the last holder.
  if (held->References.fetch_sub(1) == 1) delete held;
}

// The source points to a null byte and must come from a slot of the same length. It must not be
// this row's own slot, whose text the first step lets go.
void TZRowAccessor::CopyTextSlot(const std::uint8_t* source, int columnIndex) {
  DropHeldText(rowBuffer_, columnIndex);
  std::uint8_t* slot = NullByte(rowBuffer_, columnIndex);
  std::memcpy(slot, source, 1 + static_cast<std::size_t>(columnLengths_[columnIndex - 1]));
  if (*slot != 0) return;
  if (TZHeldText* held = HeldText(slot + 1)) held->References.fetch_add(1);
}

// Follows a byte copy, after which two rows point to the same held text, and adds the reference
// the new row needs. Called twice for one copy, it would keep the text from ever being deleted.
void TZRowAccessor::ShareHeldTexts(TZRowBuffer* buffer) {
  for (int i = 0; i < ColumnCount(); i++) {
    if (!columnAnyLength_[i] || *NullByte(buffer, i + 1) != 0) continue;
    if (TZHeldText* held = HeldText(Data(buffer, i + 1))) held->References.fetch_add(1);
  }
}

// The two rows share their blobs afterwards: a change made to a blob through one row shows in the
// other. CloneBuffer is the way to separate values.
void TZRowAccessor::CopyBuffer(const TZRowBuffer* src, TZRowBuffer* dest) {
  CheckBuffers(src, dest);
  if (src == dest) return;
  CopyColumns(src, dest);
  if (!hasBlobs_) return;
  for (int i = 0; i < ColumnCount(); i++) {
    if (!IsStreamSQLType(columnTypes_[i])) continue;
    std::uint8_t* column = dest->Columns() + columnOffsets_[i];
    if (*column != 0) continue;
    // A non-null column without a blob, as SetNotNull leaves it, becomes a plain null in the copy.
    if (IZBlob* blob = LoadBlob(column + 1))
      blob->AddRef();
    else
      *column = kNullByte;
  }
}

// The copy adds a reference to each shared value and the clear drops the source's, so the counts
// end where they began. The source stays allocated, as an empty row.
void TZRowAccessor::MoveBuffer(TZRowBuffer* src, TZRowBuffer* dest) {
  CheckBuffers(src, dest);
  if (src == dest) return;
  CopyBuffer(src, dest);
  ClearBuffer(src);
}

// Gives the destination blobs of its own, while held texts stay shared and counted through
// CopyColumns.
void TZRowAccessor::CloneBuffer(const TZRowBuffer* src, TZRowBuffer* dest) {
  CheckBuffers(src, dest);
  if (src == dest) return;
  CopyColumns(src, dest);
  if (!hasBlobs_) return;
  // Declared outside the try so that the handler can go on from the column that failed. If the
  // second of three blobs fails to clone, the first keeps its clone and the other two become null.
  int i = 0;
  try {
    for (; i < ColumnCount(); i++) {
      if (!IsStreamSQLType(columnTypes_[i])) continue;
      std::uint8_t* column = dest->Columns() + columnOffsets_[i];
      if (*column != 0) continue;
      IZBlob* blob = LoadBlob(column + 1);
      if (!blob) {
        *column = kNullByte;
        continue;
      }
      // The shared empty value stays shared: no row may change it.
      if (blob != TZSharedEmptyBlob::Instance()) StoreBlob(column + 1, blob->Clone().Detach());
    }
  } catch (...) {
    // The columns not reached still hold the source's pointers without a
    // reference of their own: they must not be released later.
    for (; i < ColumnCount(); i++)
      if (IsStreamSQLType(columnTypes_[i])) dest->Columns()[columnOffsets_[i]] = kNullByte;
    throw;
  }
}

// --- Blob references ---------------------------------------------------------

void TZRowAccessor::CheckStreamColumn(int columnIndex) const {
  CheckIndexRange(columnIndex);
  TZSQLType type = TypeOf(columnIndex);
  if (!IsStreamSQLType(type))
    throw EZSQLException(Format(SZCanNotAccessBlobRecord, {columnIndex, GetSQLTypeName(type)}));
}

// The pointer returned carries no reference of its own and is good only as long as the row keeps
// the blob. Null means the column is null or holds no blob.
IZBlob* TZRowAccessor::StoredBlob(const TZRowBuffer* buffer, int columnIndex) const {
  CheckStreamColumn(columnIndex);
  // A value its result refused raises that refusal, never reads as null.
  const std::uint8_t mark = *NullByte(buffer, columnIndex);
  if (mark == kRefusedByte) RaiseRefused(buffer, columnIndex);
  return mark == 0 ? LoadBlob(Data(buffer, columnIndex)) : nullptr;
}

Ref<IZBlob> TZRowAccessor::GetBlobObject(const TZRowBuffer* buffer, int columnIndex) const {
  IZBlob* blob = StoredBlob(buffer, columnIndex);
  // Whoever takes the blob may change it: the shared empty value is first
  // swapped for a blob of the row's own, so the change stays in this row.
  if (blob == TZSharedEmptyBlob::Instance()) {
    // The detached reference belongs to the slot; the caller gets one of its own through the Ref
    // returned below.
    blob = blob->Clone().Detach();
    StoreBlob(Data(buffer, columnIndex), blob);
  }
  return Ref<IZBlob>(blob);
}

void TZRowAccessor::SetBlobObject(TZRowBuffer* buffer, int columnIndex, const Ref<IZBlob>& value) {
  CheckStreamColumn(columnIndex);
  std::uint8_t* null = NullByte(buffer, columnIndex);
  std::uint8_t* slot = Data(buffer, columnIndex);
  // The slot's bytes count as a pointer only when the null byte is 0.
  IZBlob* old = *null == 0 ? LoadBlob(slot) : nullptr;
  // The new reference is taken before the old one is released: setting the blob the column already
  // holds could otherwise destroy it in between. The release comes last, when the row is
  // consistent again.
  if (value) value->AddRef();
  StoreBlob(slot, value.get());
  *null = value ? 0 : kAssignedNullByte;
  if (old) old->Release();
}

// --- Checks --------------------------------------------------------------------

void TZRowAccessor::CheckIndexRange(int columnIndex) const {
  if (columnIndex < 1 || columnIndex > ColumnCount())
    throw EZSQLException(Format(SZColumnIsNotAccessable, {columnIndex}));
}

// For use once a check has failed: it tells a missing row buffer from a bad index, and it does not
// return.
void TZRowAccessor::RaiseColumnIndexError(int columnIndex) const {
  if (!rowBuffer_) throw EZSQLException(SZRowBufferIsNotAssigned);
  throw EZSQLException(Format(SZColumnIsNotAccessable, {columnIndex}));
}

void TZRowAccessor::CheckConvertible(int columnIndex, TZSQLType resultType) const {
  TZSQLType type = TypeOf(columnIndex);
  if (!CanConvertSQLType(type, resultType))
    throw EZSQLException(
        Format(SZConvertionIsNotPossible, {columnIndex, GetSQLTypeName(type), GetSQLTypeName(resultType)}));
}

// Keeps a stored count within the slot: with 18 bytes, 2 of them for the count, a stored 20 reads
// as 16 and a negative count as 0.
int TZRowAccessor::StoredByteCount(const TZRowBuffer* buffer, int columnIndex) const {
  const std::uint8_t* data = Data(buffer, columnIndex);
  return std::clamp<int>(Load<std::int16_t>(data), 0, columnLengths_[columnIndex - 1] - 2);
}

// A length equal to the precision still fits.
void TZRowAccessor::CheckFits(int columnIndex, std::size_t length, std::size_t precision) const {
  if (length > precision)
    throw EZSQLException(Format(SZValueTooLongForColumn, {static_cast<std::int64_t>(length), columnIndex,
                                                          columnNames_[columnIndex - 1],
                                                          static_cast<std::int64_t>(precision)}));
}

void TZRowAccessor::RaiseHoldsZero(int columnIndex) const {
  throw EZSQLException(Format(SZValueHoldsZeroForColumn, {columnIndex, columnNames_[columnIndex - 1]}));
}


// --- Null flags and raw data ---------------------------------------------------

bool TZRowAccessor::IsNull(int columnIndex) const {
  CheckColumnConversion(columnIndex, stString);
  if (IsNullByte(columnIndex)) return true;
  // For stream columns a missing or empty blob is null too, even if the null byte says otherwise.
  if (!IsStreamSQLType(TypeOf(columnIndex))) return false;
  IZBlob* blob = LoadBlob(Data(rowBuffer_, columnIndex));
  return !blob || blob->IsEmpty();
}

void TZRowAccessor::SetNull(int columnIndex) {
  CheckColumnConversion(columnIndex, stString);
  if (IsStreamSQLType(TypeOf(columnIndex))) {
    SetBlobObject(rowBuffer_, columnIndex, nullptr);
    return;
  }
  // Has to come before the flag is set: DropHeldText ignores null columns, and the reference would
  // be lost.
  if (columnAnyLength_[columnIndex - 1]) DropHeldText(rowBuffer_, columnIndex);
  *NullByte(rowBuffer_, columnIndex) = kAssignedNullByte;
}

bool TZRowAccessor::IsAssigned(int columnIndex) const {
  CheckColumnConversion(columnIndex, stString);
  // Assigned covers a value, a null set on purpose and a refused value; what ClearBuffer leaves is
  // unassigned.
  return *NullByte(rowBuffer_, columnIndex) != kNullByte;
}

void TZRowAccessor::SetNotNull(int columnIndex) {
  CheckColumnConversion(columnIndex, stString);
  std::uint8_t* null = NullByte(rowBuffer_, columnIndex);
  // While a column is null its slot may hold leftover bytes, and clearing the flag would turn them
  // into a blob pointer. A column that is already non-null keeps its value.
  if (*null != 0 && IsStreamSQLType(TypeOf(columnIndex))) StoreBlob(Data(rowBuffer_, columnIndex), nullptr);
  // A text column made non-null holds the empty text until one is written.
  if (*null != 0 && TypeOf(columnIndex) == stString) StoreFittingText(null, "", 0);
  *null = 0;
}

void TZRowAccessor::MarkRefused(int columnIndex) {
  SetNull(columnIndex);  // lets go of a held text or blob first
  *NullByte(rowBuffer_, columnIndex) = kRefusedByte;
}

bool TZRowAccessor::IsRefused(int columnIndex) const {
  CheckColumnIndex(columnIndex);
  return *NullByte(rowBuffer_, columnIndex) == kRefusedByte;
}

// Does not return: if the refusals' own Raise comes back, or no refusals are set, the general
// error is thrown. The row's Index tells Raise which row is meant.
void TZRowAccessor::RaiseRefused(const TZRowBuffer* buffer, int columnIndex) const {
  const AnsiString& name = columnNames_[columnIndex - 1];
  if (refusals_) refusals_->Raise(buffer->Index, columnIndex, name);
  throw EZSQLException(Format(SZRefusedColumnValue, {name}));
}

// --- Comparison ------------------------------------------------------------------

int TZRowAccessor::CompareBuffers(const TZRowBuffer* buffer1, const TZRowBuffer* buffer2,
                                  const TZIntegerDynArray& columnIndices,
                                  const TZBooleanDynArray& columnDirs) const {
  // Columns are compared in the order given and the first difference decides. A null sorts before
  // a value, so nulls come first in ascending order and last in descending order.
  CheckBuffers(buffer1, buffer2);
  for (std::size_t k = 0; k < columnIndices.size(); k++) {
    int column = columnIndices[k];
    CheckIndexRange(column);
    // Tested before the null flags, because the refused mark is not 0 either and would pass for a
    // null.
    if (*NullByte(buffer1, column) == kRefusedByte) RaiseRefused(buffer1, column);
    if (*NullByte(buffer2, column) == kRefusedByte) RaiseRefused(buffer2, column);
    bool null1 = *NullByte(buffer1, column) != 0;
    bool null2 = *NullByte(buffer2, column) != 0;
    if (null1 && null2) continue;
    int result;
    // Stream columns go on to CompareColumn even when one side is null, since there a null equals
    // an empty blob.
    if (null1 != null2 && !IsStreamSQLType(TypeOf(column)))
      result = null1 ? -1 : 1;
    else
      result = CompareColumn(buffer1, buffer2, column);
    if (result == 0) continue;
    // Columns beyond the end of columnDirs sort ascending.
    bool ascending = k >= columnDirs.size() || columnDirs[k];
    return ascending ? result : -result;
  }
  return 0;
}

// An exact number's decimal text sorts by its value: -3, 0.5, 2, 10.5.
int TZRowAccessor::CompareTexts(int column, std::string_view a, std::string_view b) const {
  // As plain text "10.5" would sort before "2". When the values cannot be compared as decimals,
  // the text order decides.
  int result = 0;
  if (columnDecimals_[column - 1] && TryCompareDecimalTexts(a, b, result)) return result;
  return AnsiCompareStr(a, b);
}

// Both values present, except for stream columns where a null counts as empty.
int TZRowAccessor::CompareColumn(const TZRowBuffer* buffer1, const TZRowBuffer* buffer2, int column) const {
  TZSQLType type = TypeOf(column);
  int length = columnLengths_[column - 1];
  const std::uint8_t* a = nullptr;
  const std::uint8_t* b = nullptr;
  // Streams are read through StoredBlob below, which checks the null byte itself; the raw slot of
  // a null column is not to be read.
  if (!IsStreamSQLType(type)) {
    a = Data(buffer1, column);
    b = Data(buffer2, column);
  }
  switch (type) {
    // Any value but 0 is true, so 1 and -1 compare as equal.
    case stBoolean: return Sign(Load<std::int16_t>(a) != 0, Load<std::int16_t>(b) != 0);
    case stByte: return Sign(Load<std::int8_t>(a), Load<std::int8_t>(b));
    case stShort: return Sign(Load<std::int16_t>(a), Load<std::int16_t>(b));
    case stInteger: return Sign(Load<std::int32_t>(a), Load<std::int32_t>(b));
    case stLong: return Sign(Load<std::int64_t>(a), Load<std::int64_t>(b));
    case stFloat: return Sign<long double>(Load<float>(a), Load<float>(b));
    case stDouble:
    case stDate:
    case stTime:
    case stTimestamp: return Sign<long double>(Load<double>(a), Load<double>(b));
    case stBigDecimal: return Sign(LoadExtended(a), LoadExtended(b));
    case stString: return CompareTexts(column, ColumnText(a, column), ColumnText(b, column));
    case stUnicodeString: return WideCompareStr(LoadWideText(a, length), LoadWideText(b, length));
    case stBytes: {
      int count1 = StoredByteCount(buffer1, column);
      int count2 = StoredByteCount(buffer2, column);
      // Skips the two count bytes at the start of each slot.
      return CompareBytes(a + 2, count1, b + 2, count2);
    }
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream: {
      IZBlob* blob1 = StoredBlob(buffer1, column);
      IZBlob* blob2 = StoredBlob(buffer2, column);
      bool empty1 = !blob1 || blob1->IsEmpty();
      bool empty2 = !blob2 || blob2->IsEmpty();
      // Two empty values are equal and a single empty one sorts first, so the text reads below see
      // only blobs with content.
      if (empty1 || empty2) return empty1 == empty2 ? 0 : (empty1 ? -1 : 1);
      if (type == stUnicodeStream) return WideCompareStr(blob1->GetUnicodeString(), blob2->GetUnicodeString());
      AnsiString text1 = blob1->GetString();
      AnsiString text2 = blob2->GetString();
      if (type == stAsciiStream) return AnsiCompareStr(text1, text2);
      // Binary content is compared byte by byte, without the text collation used for the other two
      // stream types.
      return CompareBytes(reinterpret_cast<const std::uint8_t*>(text1.data()), static_cast<int>(text1.size()),
                          reinterpret_cast<const std::uint8_t*>(text2.data()), static_cast<int>(text2.size()));
    }
    // Columns of a type without data count as equal, and the next sort column decides.
    default: return 0;
  }
}
