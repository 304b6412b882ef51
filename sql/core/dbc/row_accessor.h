// TZRowAccessor: knows the column layout of the row buffers for one list of
// columns. It allocates, clears, copies, moves, clones and compares buffers,
// keeps the blob references that stream columns hold, and reads and writes
// the columns of its current RowBuffer with typed getters and setters that
// convert between the stored type and the requested one.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/objects.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/interfaces.h"
#include "sql/core/dbc/row_buffer.h"
#include "sql/core/dbc/row_refusals.h"

class TStream;
class TZColumnInfoList;
struct TZColumnInfo;

class TZRowAccessor : public TObject {
public:
  // Lays out the columns of the list, in order. A size that leaves the signed
  // 32-bit range raises EIntOverflow.
  explicit TZRowAccessor(const TZColumnInfoList& columnsInfo);

  // Slot bytes of a column: 0 for stUnknown, the value's width for numbers and
  // dates, Precision + 5 for text (at least a pointer's width + 5 for a text
  // of any length), 2 * Precision + 2 for wide text, Precision +
  // 2 for bytes, one pointer for streams. A negative precision counts as 0.
  static int GetColumnSize(const TZColumnInfo& columnInfo);

  int RowSize() const { return rowSize_; }
  int ColumnsSize() const { return columnsSize_; }
  int ColumnCount() const { return static_cast<int>(columnTypes_.size()); }
  // Whether rows hold references (blobs, held texts) that ClearBuffer lets go of.
  bool HasBlobs() const { return hasBlobs_ || MayHoldTexts(); }
  // Per column, 0-based like the arrays they are.
  const std::vector<AnsiString>& ColumnNames() const { return columnNames_; }
  const std::vector<bool>& ColumnCases() const { return columnCases_; }
  const TZSQLTypeArray& ColumnTypes() const { return columnTypes_; }
  const std::vector<int>& ColumnLengths() const { return columnLengths_; }
  const std::vector<int>& ColumnOffsets() const { return columnOffsets_; }
  // Text columns that hold a text longer than their slot apart from it.
  const std::vector<bool>& ColumnsOfAnyLength() const { return columnAnyLength_; }

  // The buffer the column operations work on; never owned by the accessor.
  TZRowBuffer* RowBuffer() const { return rowBuffer_; }
  void SetRowBuffer(TZRowBuffer* buffer) { rowBuffer_ = buffer; }

  // --- Buffers. Every buffer from AllocBuffer must go back through DisposeBuffer.
  // RowSize bytes, initialised; EOutOfMemory when memory runs out.
  TZRowBuffer* AllocBuffer();
  // Fresh memory: Index 0, header zero, every column null. Releases nothing.
  void InitBuffer(TZRowBuffer* buffer) {
    if (buffer) InitArea(buffer, static_cast<std::size_t>(columnsSize_));
  }
  // The same for count buffers at once, numbered from firstIndex on.
  void InitBuffers(TZRowBuffer* const* buffers, std::size_t count, std::int32_t firstIndex = 0) {
    InitEach([buffers](std::size_t i) { return buffers[i]; }, count, firstIndex);
  }
  // The same for count buffers side by side from run, stride bytes apart,
  // each listed into buffers as it is marked.
  void InitRun(std::byte* run, std::size_t stride, TZRowBuffer** buffers, std::size_t count, std::int32_t firstIndex) {
    InitEach(
        [run, stride, buffers](std::size_t i) {
          auto* buffer = reinterpret_cast<TZRowBuffer*>(run + i * stride);
          buffers[i] = buffer;
          return buffer;
        },
        count, firstIndex);
  }
  // Index -1, header zero, blob references released, every column null.
  void ClearBuffer(TZRowBuffer* buffer);
  // The same for one of many buffers cleared together: the blobs' references
  // go through releases, which lets go of a block's at once.
  void ClearBuffer(TZRowBuffer* buffer, TZBlobReleases& releases);
  // Only the references of count buffers about to be freed, rows(0) to
  // rows(count - 1): each released column is marked null, the rest left as
  // it is. One pass, inline, as a closing cache lets go of all its rows.
  template <class Rows>
  void ReleaseReferences(Rows rows, std::size_t count, TZBlobReleases& releases) {
    if (!HasBlobs()) return;
    if (MayHoldTexts()) {
      for (std::size_t i = 0; i < count; ++i)
        if (TZRowBuffer* buffer = rows(i)) ReleaseBlobs(buffer, releases);
      return;
    }
    // Apart from the vector: each slot's write would make it read anew.
    const int* const firstOffset = blobOffsets_.data();
    const int* const endOffset = firstOffset + blobOffsets_.size();
    for (std::size_t i = 0; i < count; ++i)
      if (TZRowBuffer* buffer = rows(i))
        for (const int* offset = firstOffset; offset != endOffset; ++offset)
          ReleaseSlotBlob(buffer->Columns() + *offset, releases);
  }
  void DisposeBuffer(TZRowBuffer* buffer);
  // The destination gets the source's header and columns and shares its blobs.
  // Copying, moving or cloning a buffer onto itself leaves it as it is; an
  // absent buffer raises "Row buffer is not assigned".
  void CopyBuffer(const TZRowBuffer* src, TZRowBuffer* dest);
  // As CopyBuffer, then the source is cleared.
  void MoveBuffer(TZRowBuffer* src, TZRowBuffer* dest);
  // As CopyBuffer, but each blob is cloned, so the two rows never share one.
  void CloneBuffer(const TZRowBuffer* src, TZRowBuffer* dest);

  // The same on RowBuffer.
  void Alloc() { rowBuffer_ = AllocBuffer(); }
  void Dispose();
  void MoveFrom(TZRowBuffer* buffer) { MoveBuffer(buffer, rowBuffer_); }
  void CloneFrom(const TZRowBuffer* buffer) { CloneBuffer(buffer, rowBuffer_); }
  void Clear() { ClearBuffer(rowBuffer_); }

  // --- Blob references of a stream column of any buffer of this layout; any
  // other column raises "Cannot access blob record in column %d with type %s".
  // None when the column is null; otherwise the stored blob (maybe none),
  // one that a change made through it leaves in this row alone.
  Ref<IZBlob> GetBlobObject(const TZRowBuffer* buffer, int columnIndex) const;
  // Releases the column's old reference; no blob makes the column null.
  void SetBlobObject(TZRowBuffer* buffer, int columnIndex, const Ref<IZBlob>& value);

  // --- Checks on RowBuffer. EZSQLException "Row buffer is not assigned",
  // "Column with index %d is not accessable", "Convertion is not possible for
  // column %d from %s to %s".
  // Inline, as every getter and setter runs them; the failures are out of line.
  void CheckColumnIndex(int columnIndex) const {
    if (!rowBuffer_ || columnIndex < 1 || columnIndex > ColumnCount()) RaiseColumnIndexError(columnIndex);
  }
  void CheckColumnConversion(int columnIndex, TZSQLType resultType) const {
    CheckColumnIndex(columnIndex);
    TZSQLType type = TypeOf(columnIndex);
    // A column read as its own type, or as text (which every type converts
    // to), needs no look-up.
    if ((type != resultType || type == stUnknown) && resultType != stString) CheckConvertible(columnIndex, resultType);
  }

  // --- Null flags and raw data on RowBuffer.
  // A stream column also counts as null when its blob is absent or empty.
  bool IsNull(int columnIndex) const;
  void SetNull(int columnIndex);
  // Whether the column was written since the buffer was made or cleared
  // (set null included).
  bool IsAssigned(int columnIndex) const;
  // A null stream column becomes a non-null column without a blob.
  void SetNotNull(int columnIndex);
  // The column holds a value the result refused: every read of it raises
  // that refusal again (kept in the refusals given, by the buffer's Index);
  // a setter gives it a value.
  void MarkRefused(int columnIndex);
  bool IsRefused(int columnIndex) const;
  void SetRefusals(const TZRowRefusals* refusals) { refusals_ = refusals; }
  // The column's first data byte; inline, as a dataset reads each field so.
  std::uint8_t* GetColumnData(int columnIndex, bool& isNull) const {
    CheckColumnConversion(columnIndex, stString);
    isNull = IsNullByte(columnIndex);
    return Data(rowBuffer_, columnIndex);
  }
  int GetColumnDataSize(int columnIndex) const {
    CheckColumnConversion(columnIndex, stString);
    return columnLengths_[columnIndex - 1];
  }

  // Orders two buffers by the listed columns (1-based, most significant first);
  // columnDirs holds true for ascending (a missing entry counts as ascending).
  // Negative, zero or positive. A null orders before any value.
  int CompareBuffers(const TZRowBuffer* buffer1, const TZRowBuffer* buffer2,
                     const TZIntegerDynArray& columnIndices, const TZBooleanDynArray& columnDirs) const;

  // --- Typed getters on RowBuffer. isNull tells whether the column is null;
  // a null column gives the empty value of the type.
  // Points into the buffer for a text column, else at a copy that stays valid
  // until the next GetPChar of this accessor. Null gives nullptr. A text
  // column's value holding a zero byte is refused by name: the zero-terminated
  // text would end there.
  const char* GetPChar(int columnIndex, bool& isNull);
  AnsiString GetString(int columnIndex, bool& isNull);
  WideString GetUnicodeString(int columnIndex, bool& isNull);
  bool GetBoolean(int columnIndex, bool& isNull);
  std::int8_t GetByte(int columnIndex, bool& isNull);
  std::int16_t GetShort(int columnIndex, bool& isNull);
  int GetInt(int columnIndex, bool& isNull);
  std::int64_t GetLong(int columnIndex, bool& isNull);
  float GetFloat(int columnIndex, bool& isNull);
  double GetDouble(int columnIndex, bool& isNull);
  long double GetBigDecimal(int columnIndex, bool& isNull);
  TByteDynArray GetBytes(int columnIndex, bool& isNull);
  TDateTime GetDate(int columnIndex, bool& isNull);
  TDateTime GetTime(int columnIndex, bool& isNull);
  TDateTime GetTimestamp(int columnIndex, bool& isNull);
  // A new stream with a copy of the blob, owned by the caller; none (and
  // isNull true) when the column holds no value.
  std::unique_ptr<TStream> GetAsciiStream(int columnIndex, bool& isNull);
  std::unique_ptr<TStream> GetBinaryStream(int columnIndex, bool& isNull);
  // A null stream column gives a new empty blob that the column does not keep.
  Ref<IZBlob> GetBlob(int columnIndex, bool& isNull);
  TZVariant GetValue(int columnIndex);

  // A column of the given fixed-size type read as that type (int for
  // stInteger, std::int64_t for stLong, double for stDouble, stTimestamp and
  // stDate): its slot as it is, 0 when null. False, reading nothing,
  // for a column of another type: the getters convert those. Inline, as a
  // reading loop runs it for every value.
  template <class T>
  bool ReadOwnType(int columnIndex, TZSQLType type, T& value, bool& isNull) const {
    const TZReadSlot* read = ReadSlot(columnIndex, type);
    if (!read) return false;
    const std::uint8_t* slot = rowBuffer_->Columns() + read->Offset;
    if (*slot == kRefusedByte) RaiseRefused(rowBuffer_, columnIndex);
    isNull = *slot != 0;
    value = T{};
    if (!isNull) std::memcpy(&value, slot + 1, sizeof value);
    return true;
  }

  // The same for a text column (stString): its whole text, zero bytes
  // included. The text stays valid while the row does.
  bool ReadOwnText(int columnIndex, std::string_view& value, bool& isNull) const {
    const TZReadSlot* read = ReadSlot(columnIndex, stString);
    if (!read) return false;
    const std::uint8_t* slot = rowBuffer_->Columns() + read->Offset;
    if (*slot == kRefusedByte) RaiseRefused(rowBuffer_, columnIndex);
    isNull = *slot != 0;
    if (isNull) value = std::string_view();
    else if (const TZHeldText* held = read->AnyLength ? HeldText(slot + 1) : nullptr) value = held->Text;
    else value = SlotText(slot + 1, read->TextRoom);
    return true;
  }

  // The same for a stream column of text or bytes (stAsciiStream,
  // stBinaryStream) whose blob holds its bytes at hand (TZPackedBlob::
  // PeekBytes) or is absent: the bytes, valid while the row keeps the blob.
  // False for any other column or blob: the getters read those.
  bool ReadOwnStream(int columnIndex, std::string_view& value, bool& isNull) const {
    const auto i = static_cast<unsigned>(columnIndex);
    if (!rowBuffer_ || i >= readSlotCount_) return false;
    const TZReadSlot& read = readSlots_[i];
    if (read.Type != stAsciiStream && read.Type != stBinaryStream) return false;
    const std::uint8_t* slot = rowBuffer_->Columns() + read.Offset;
    if (*slot == kRefusedByte) RaiseRefused(rowBuffer_, columnIndex);
    isNull = *slot != 0;
    value = std::string_view();
    if (isNull) return true;
    IZBlob* blob;
    std::memcpy(&blob, slot + 1, sizeof blob);
    return !blob || TZPackedBlob::PeekBytes(*blob, value);
  }

  // A text slot holds the text's byte count, the text and a zero byte after
  // it: the count keeps a text whole whatever bytes it holds, the zero byte
  // lets a reader of zero-terminated text find its end.
  static constexpr int kTextCountSize = 4;
  static constexpr int kTextSlotExtra = kTextCountSize + 1;
  // The text of a text slot's data (after its null byte), at most room bytes:
  // a slot made non-null by raw bytes has no count to trust.
  static std::string_view SlotText(const std::uint8_t* data, std::size_t room) {
    std::uint32_t count;
    std::memcpy(&count, data, sizeof count);
    return {reinterpret_cast<const char*>(data + kTextCountSize), std::min<std::size_t>(count, room)};
  }
  // A text longer than its column's slot, in a column of any length, is
  // held apart: the slot's count says kHeldTextCount and a pointer to the
  // text follows it. Copies of a row share the text, which is never changed
  // in place; the last row to let go of it frees it.
  struct TZHeldText {
    TZHeldText() { liveHeldTexts_.fetch_add(1, std::memory_order_relaxed); }
    ~TZHeldText() { liveHeldTexts_.fetch_sub(1, std::memory_order_relaxed); }
    TZHeldText(const TZHeldText&) = delete;
    TZHeldText& operator=(const TZHeldText&) = delete;
    std::atomic<int> References{1};
    std::string Text;
  };
  static constexpr std::uint32_t kHeldTextCount = UINT32_MAX;
  // The held text of a text slot's data, or none.
  static TZHeldText* HeldText(const std::uint8_t* data) {
    std::uint32_t count;
    std::memcpy(&count, data, sizeof count);
    if (count != kHeldTextCount) return nullptr;
    TZHeldText* held;
    std::memcpy(&held, data + kTextCountSize, sizeof held);
    return held;
  }
  // Copies the slot (null byte first) of a text column of any length from a
  // row of the same layout into the current buffer; a held text is shared.
  void CopyTextSlot(const std::uint8_t* source, int columnIndex);

  // A value of the column's own fixed-size type (int for stInteger,
  // std::int64_t for stLong, double for stDouble and stTimestamp) stored into
  // RowBuffer as it is, for a row filler that picked the value's type by the
  // column's: the setters' checks and conversions would have nothing to do.
  template <class T>
  void StoreOwnType(int columnIndex, T value) {
    StoreOwnType(NullByte(rowBuffer_, columnIndex), value);
  }

  // The same for a filler that stores a whole row through the slots of
  // RowBuffer (0-based, each its null byte and the value after it), read
  // once: each write would make a look-up through the accessor read the
  // layout again.
  struct TZRowSlots {
    std::uint8_t* Area;
    const int* Offsets;
    const int* Lengths;
    std::uint8_t* Slot(int i) const { return Area + Offsets[i]; }
  };
  TZRowSlots Slots() const { return {rowBuffer_->Columns(), columnOffsets_.data(), columnLengths_.data()}; }
  template <class T>
  static void StoreOwnType(std::uint8_t* slot, T value) {
    std::memcpy(slot + 1, &value, sizeof value);
    *slot = 0;
  }
  // A text into the slot of a text column (stString) with room for it (at
  // most the column's precision, slotLength - kTextSlotExtra), from a filler
  // that has made sure it fits: the setters refuse anything else by name.
  // Texts of up to 16 bytes, the most, are copied as two words that
  // overlap, without a call.
  static void StoreFittingText(std::uint8_t* slot, const char* text, std::size_t length) {
    const auto count = static_cast<std::uint32_t>(length);
    std::memcpy(slot + 1, &count, sizeof count);
    std::uint8_t* to = slot + 1 + kTextCountSize;
    if (length >= 8 && length <= 16) CopyAsTwoWords<std::uint64_t>(to, text, length);
    else if (length >= 4 && length < 8) CopyAsTwoWords<std::uint32_t>(to, text, length);
    else std::memcpy(to, text, length);
    to[length] = 0;
    *slot = 0;
  }

  // A blob into the slot of a stream column of a fresh row, for a filler
  // that has made sure the column is one: the slot takes over the caller's
  // reference.
  static void StoreFreshBlob(std::uint8_t* slot, IZBlob* blob) {
    std::memcpy(slot + 1, &blob, sizeof blob);
    *slot = 0;
  }

  // --- Typed setters on RowBuffer; a value that does not fit the column
  // raises the range error (a text or bytes longer than the column: "Value
  // of %d characters is too long ...") and stores nothing.
  void SetBoolean(int columnIndex, bool value);
  void SetByte(int columnIndex, std::int8_t value);
  void SetShort(int columnIndex, std::int16_t value);
  void SetInt(int columnIndex, int value);
  void SetLong(int columnIndex, std::int64_t value);
  void SetFloat(int columnIndex, float value);
  void SetDouble(int columnIndex, double value);
  void SetBigDecimal(int columnIndex, long double value);
  // nullptr makes a text column null (and is empty text for other types).
  void SetPChar(int columnIndex, const char* value);
  // Text of a known length, zero bytes included.
  void SetPChar(int columnIndex, const char* value, std::size_t length);
  void SetString(int columnIndex, const AnsiString& value);
  void SetUnicodeString(int columnIndex, const WideString& value);
  // An empty array makes the column null.
  void SetBytes(int columnIndex, const TByteDynArray& value);
  void SetDate(int columnIndex, TDateTime value);
  void SetTime(int columnIndex, TDateTime value);
  void SetTimestamp(int columnIndex, TDateTime value);
  // The stream's whole content is copied; the caller keeps the stream.
  void SetAsciiStream(int columnIndex, TStream* value);
  void SetUnicodeStream(int columnIndex, TStream* value);
  void SetBinaryStream(int columnIndex, TStream* value);
  // No blob makes the column null.
  void SetBlob(int columnIndex, const Ref<IZBlob>& value);

private:
  static void InitArea(TZRowBuffer* buffer, std::size_t columnsSize) {
    buffer->Index = 0;
    buffer->UpdateType = utUnmodified;
    buffer->BookmarkFlag = 0;
    MarkAllNull(buffer->Columns(), columnsSize);
  }
  // Every byte of a column area set to kNullByte; an area of up to 16 bytes
  // (a row of a column or two) by two stores that may overlap, without a
  // call, as a cache initialises one area per row.
  static void MarkAllNull(std::uint8_t* area, std::size_t size) {
    if (size < 4 || size > 16) return (void)std::memset(area, kNullByte, size);
    if (size < 8) return MarkByTwoWords<std::uint32_t>(area, size);
    MarkByTwoWords<std::uint64_t>(area, size);
  }
  // An area of sizeof(Word) to twice that many bytes.
  template <class Word>
  static void MarkByTwoWords(std::uint8_t* area, std::size_t size) {
    constexpr auto kMarks = static_cast<Word>(~std::uint64_t{0} / 0xFF * kNullByte);
    std::memcpy(area, &kMarks, sizeof kMarks);
    std::memcpy(area + size - sizeof kMarks, &kMarks, sizeof kMarks);
  }
  // Fresh buffers rows(0) to rows(count - 1): the area's width picks the way
  // of marking once for the whole run.
  template <class Rows>
  void InitEach(Rows rows, std::size_t count, std::int32_t firstIndex) const {
    const auto size = static_cast<std::size_t>(columnsSize_);
    if (!markRuns_.empty()) return InitMarkedRuns(rows, count, firstIndex);
    if (size >= 4 && size < 8) return InitAreas<std::uint32_t>(rows, count, firstIndex, size);
    if (size >= 8 && size <= 16) return InitAreas<std::uint64_t>(rows, count, firstIndex, size);
    for (std::size_t i = 0; i < count; ++i) {
      TZRowBuffer* buffer = rows(i);
      InitArea(buffer, size);
      buffer->Index = firstIndex + static_cast<std::int32_t>(i);
    }
  }
  // Rows with a wide text column: each run of markRuns_ marked, the tails
  // of the wide text slots left as they are (a null column's value is never
  // read, and marking them would write most of each row twice).
  template <class Rows>
  void InitMarkedRuns(Rows rows, std::size_t count, std::int32_t firstIndex) const {
    for (std::size_t i = 0; i < count; ++i) {
      TZRowBuffer* buffer = rows(i);
      buffer->Index = firstIndex + static_cast<std::int32_t>(i);
      buffer->UpdateType = utUnmodified;
      buffer->BookmarkFlag = 0;
      for (const TZMarkRun& run : markRuns_) std::memset(buffer->Columns() + run.Offset, kNullByte, run.Length);
    }
  }
  template <class Word, class Rows>
  static void InitAreas(Rows rows, std::size_t count, std::int32_t firstIndex, std::size_t size) {
    for (std::size_t i = 0; i < count; ++i) {
      TZRowBuffer* buffer = rows(i);
      buffer->Index = firstIndex + static_cast<std::int32_t>(i);
      buffer->UpdateType = utUnmodified;
      buffer->BookmarkFlag = 0;
      MarkByTwoWords<Word>(buffer->Columns(), size);
    }
  }

  TZSQLType TypeOf(int columnIndex) const { return columnTypes_[columnIndex - 1]; }
  // What a reading loop needs of a column, in one place: the own-type reads
  // look up one entry per value instead of a vector each.
  // Of 16 bytes, so that a column's entry is found by a shift.
  struct alignas(16) TZReadSlot {
    int Offset;
    int TextRoom;
    TZSQLType Type;
    bool AnyLength;
  };
  // The entry of a column of the given type on a present row buffer, else none.
  const TZReadSlot* ReadSlot(int columnIndex, TZSQLType type) const {
    const auto i = static_cast<unsigned>(columnIndex);
    if (!rowBuffer_ || i >= readSlotCount_) return nullptr;
    const TZReadSlot* read = readSlots_.data() + i;
    return read->Type == type ? read : nullptr;
  }
  // Whether a row of this layout may hold a text apart: while no row of
  // the process holds one, rows need no visit to let go of one.
  bool MayHoldTexts() const { return hasHeldTexts_ && liveHeldTexts_.load(std::memory_order_relaxed) != 0; }
  // The text of a text column's slot data, wherever it is held.
  std::string_view ColumnText(const std::uint8_t* data, int columnIndex) const {
    if (columnAnyLength_[columnIndex - 1])
      if (const TZHeldText* held = HeldText(data)) return held->Text;
    return SlotText(data, TextRoom(columnIndex));
  }
  // Lets go of the held text of a present text column's slot, if any,
  // before the slot is written or made null.
  void DropHeldText(TZRowBuffer* buffer, int columnIndex);
  // Each held text of the buffer gains a holder: the buffer is a new copy.
  void ShareHeldTexts(TZRowBuffer* buffer);
  // The most bytes a text column's slot holds.
  std::size_t TextRoom(int columnIndex) const {
    return static_cast<std::size_t>(columnLengths_[columnIndex - 1] - kTextSlotExtra);
  }
  void PlanMarkRuns();
  void CheckIndexRange(int columnIndex) const;
  [[noreturn]] void RaiseColumnIndexError(int columnIndex) const;
  void CheckConvertible(int columnIndex, TZSQLType resultType) const;
  void CheckStreamColumn(int columnIndex) const;
  // Two-buffer operations refuse an absent buffer.
  static void CheckBuffers(const TZRowBuffer* buffer1, const TZRowBuffer* buffer2);
  // Null byte and first data byte of a column in a buffer. A row is as wide
  // as its columns: a table of 4,096 columns or of rows beyond 64 KiB is laid
  // out whole.
  std::uint8_t* NullByte(const TZRowBuffer* buffer, int columnIndex) const {
    return ColumnByte(buffer, columnOffsets_[columnIndex - 1]);
  }
  std::uint8_t* Data(const TZRowBuffer* buffer, int columnIndex) const {
    return ColumnByte(buffer, columnOffsets_[columnIndex - 1] + 1);
  }
  static std::uint8_t* ColumnByte(const TZRowBuffer* buffer, int offset) {
    return const_cast<std::uint8_t*>(buffer->Columns()) + offset;
  }
  // length bytes, from sizeof(Word) to twice that, as a word at each end.
  template <class Word>
  static void CopyAsTwoWords(std::uint8_t* to, const char* from, std::size_t length) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
  }
  // The byte count of a stBytes value, within the slot.
  int StoredByteCount(const TZRowBuffer* buffer, int columnIndex) const;
  // A value longer than the column's slot is refused by name, never cut.
  void CheckFits(int columnIndex, std::size_t length, std::size_t precision) const;
  [[noreturn]] void RaiseHoldsZero(int columnIndex) const;
  bool IsNullByte(int columnIndex) const {
    const std::uint8_t mark = *NullByte(rowBuffer_, columnIndex);
    if (mark == kRefusedByte) RaiseRefused(rowBuffer_, columnIndex);
    return mark != 0;
  }
  [[noreturn]] void RaiseRefused(const TZRowBuffer* buffer, int columnIndex) const;
  void ReleaseBlobs(TZRowBuffer* buffer, TZBlobReleases& releases);
  // The blob of a stream column's slot, if any; the slot is marked null
  // first, so that it is never released twice, even if a Release throws.
  static void ReleaseSlotBlob(std::uint8_t* slot, TZBlobReleases& releases) {
    if (*slot != 0) return;
    *slot = kNullByte;
    IZBlob* blob;
    std::memcpy(&blob, slot + 1, sizeof blob);
    if (blob) releases.Release(*blob);
  }
  void CopyColumns(const TZRowBuffer* src, TZRowBuffer* dest);
  int CompareColumn(const TZRowBuffer* buffer1, const TZRowBuffer* buffer2, int columnIndex) const;
  int CompareTexts(int columnIndex, std::string_view a, std::string_view b) const;

  // The getters' check; true when the column is null.
  bool BeginGet(int columnIndex, TZSQLType resultType, bool& isNull) const;
  // Reading the stored value as a wider type, for the conversions.
  std::int64_t ReadInteger(int columnIndex);
  long double ReadFloat(int columnIndex);
  // A float with no fraction within 64 bits; others refused by name as not `what`.
  std::int64_t WholeFloat(int columnIndex, const char* what);
  // The stored number as a narrower getter's T; one beyond T refused by name.
  template <class T>
  T ReadNarrowInteger(int columnIndex);
  // A whole number as the slot's T, one beyond it refused by name.
  template <class T>
  T NarrowInteger(int columnIndex, std::int64_t value) const;
  template <class T>
  T ReadNarrowFloat(int columnIndex);
  // A text read as a whole number or a number (the empty one as 0); any
  // other text refused with its column.
  std::int64_t TextWholeNumber(int columnIndex, const AnsiString& text) const;
  long double TextNumber(int columnIndex, const AnsiString& text) const;
  // A text read as a date, moment or time; others refused by name as not
  // `what`. A span of hours ("-00:00:01") is kept as it is for a time, and
  // read as the moment it stands for (SqlSpanMoment) for a date or moment.
  TDateTime ReadDateTime(int columnIndex, const char* what, bool spanAsMoment = true);
  [[noreturn]] void RaiseNotHeld(int columnIndex, const AnsiString& text, const char* what) const;
  AnsiString ReadString(int columnIndex);
  WideString ReadUnicodeString(int columnIndex);
  IZBlob* StreamBlob(int columnIndex) const;
  // The stored blob to read, as GetBlobObject finds it; the row keeps the
  // reference, and the blob may be the shared empty one.
  IZBlob* StoredBlob(const TZRowBuffer* buffer, int columnIndex) const;
  AnsiString BlobText(int columnIndex);
  WideString BlobUnicodeText(int columnIndex);
  Ref<IZBlob> BlobForWriting(int columnIndex);
  std::unique_ptr<TStream> ReadStream(int columnIndex, TZSQLType streamType, bool& isNull);

  // Writing a value into the column's stored type, after the check.
  void StoreBoolean(int columnIndex, bool value);
  void StoreInteger(int columnIndex, std::int64_t value);
  void StoreFloat(int columnIndex, long double value);
  void StoreString(int columnIndex, const char* text, std::size_t length);
  void StoreUnicodeString(int columnIndex, const WideString& value);
  void StoreBytes(int columnIndex, const TByteDynArray& value);
  void StoreDateTime(int columnIndex, TDateTime value, TZSQLType valueType);
  void StoreText(int columnIndex, const AnsiString& value);
  void StoreStream(int columnIndex, TZSQLType streamType, TStream* value);

  int rowSize_ = kRowHeaderSize;
  int columnsSize_ = 0;
  std::vector<AnsiString> columnNames_;
  std::vector<bool> columnCases_;
  std::vector<bool> columnDecimals_;
  TZSQLTypeArray columnTypes_;
  std::vector<int> columnLengths_;
  std::vector<int> columnOffsets_;
  TZRowBuffer* rowBuffer_ = nullptr;
  const TZRowRefusals* refusals_ = nullptr;
  std::vector<bool> columnAnyLength_;
  // By column index from 1 (see the constructor).
  std::vector<TZReadSlot> readSlots_;
  unsigned readSlotCount_ = 0;
  bool hasBlobs_ = false;
  // The offsets of the stream columns, which a row's release visits.
  std::vector<int> blobOffsets_;
  // A fresh row of a fetch is marked null by these runs of its column area
  // when some text slot is wider than kWideTextSlot; none otherwise (the
  // whole area is marked).
  struct TZMarkRun {
    std::size_t Offset;
    std::size_t Length;
  };
  static constexpr int kWideTextSlot = 64;
  std::vector<TZMarkRun> markRuns_;
  bool hasHeldTexts_ = false;
  static inline std::atomic<std::int64_t> liveHeldTexts_{0};
  AnsiString temporaryString_;
};
