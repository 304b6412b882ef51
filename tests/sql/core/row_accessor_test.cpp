// Row buffers and the row accessor: the byte layout that the dataset layer
// reads directly, buffer copies with their blob references, the column checks,
// the null flags and the row ordering used for sorting.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/column_info.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/core/row_test_columns.h"

namespace {

TEST(RowLayout, ColumnsFollowEachOtherWithANullByteAndASlot) {
  TZRowAccessor accessor(Columns({{stInteger, 0}, {stString, 10}, {stBoolean, 0}}));
  EXPECT_EQ(accessor.ColumnOffsets(), (std::vector<int>{0, 5, 21}));
  EXPECT_EQ(accessor.ColumnsSize(), 24);
  EXPECT_EQ(accessor.RowSize(), 30);
  EXPECT_FALSE(accessor.HasBlobs());
}

TEST(RowLayout, SlotSizesByType) {
  struct {
    TZSQLType type;
    int precision;
    int slot;
  } cases[] = {
      {stUnknown, 5, 0},       {stBoolean, 0, 2},        {stByte, 0, 1},      {stShort, 0, 2},
      {stInteger, 0, 4},       {stLong, 0, 8},           {stFloat, 0, 4},     {stDouble, 0, 8},
      {stBigDecimal, 0, 10},   {stString, 7, 12},        {stUnicodeString, 7, 16},
      {stBytes, 7, 9},         {stDate, 0, 8},           {stTime, 0, 8},      {stTimestamp, 0, 8},
      {stAsciiStream, 0, 8},   {stUnicodeStream, 0, 8},  {stBinaryStream, 0, 8},
      {stString, -4, 5},  // a negative precision never gives a negative slot
  };
  for (const auto& c : cases) {
    TZColumnInfo info;
    info.ColumnType = c.type;
    info.Precision = c.precision;
    EXPECT_EQ(TZRowAccessor::GetColumnSize(info), c.slot) << GetSQLTypeName(c.type) << " " << c.precision;
  }
  TZRowAccessor streams(Columns({{stInteger, 0}, {stBinaryStream, 0}}));
  EXPECT_TRUE(streams.HasBlobs());
  EXPECT_EQ(streams.RowSize(), 6 + 5 + 9);
}

TEST(RowLayout, SizesBeyondThe32BitRangeOverflow) {
  EXPECT_THROW(TZRowAccessor(Columns({{stString, INT_MAX}})), EIntOverflow);
  EXPECT_THROW(TZRowAccessor(Columns({{stUnicodeString, INT_MAX / 2}})), EIntOverflow);
  EXPECT_THROW(TZRowAccessor(Columns({{stBytes, INT_MAX / 2}, {stBytes, INT_MAX / 2}})), EIntOverflow);
}

// A fresh row is all null at every width (the short ones are written
// without a call), one at a time or many at once (numbered from the index
// given), and nothing past the row is written.
TEST(RowBuffers, FreshRowsOfEveryWidthAreAllNull) {
  for (int size = 1; size <= 40; ++size) {
    TZColumnInfoList columns;
    for (int i = 0; i < size / 2; ++i) columns.Add().ColumnType = stByte;  // two bytes each
    if (size % 2 != 0) columns.Add().ColumnType = stUnknown;               // its null byte only
    TZRowAccessor accessor(columns);
    ASSERT_EQ(accessor.ColumnsSize(), size);
    const int stride = accessor.RowSize() + 8;
    std::vector<std::uint8_t> memory(3 * static_cast<std::size_t>(stride), 0xAB);
    TZRowBuffer* rows[3];
    for (int r = 0; r < 3; ++r) rows[r] = reinterpret_cast<TZRowBuffer*>(memory.data() + r * stride);
    accessor.InitBuffer(rows[0]);
    accessor.InitBuffers(rows + 1, 2, 7);
    for (int r = 0; r < 3; ++r) {
      SCOPED_TRACE("width " + std::to_string(size) + ", row " + std::to_string(r));
      // The header is packed and these rows lie at any byte: read by value.
      EXPECT_EQ(std::int32_t{rows[r]->Index}, r == 0 ? 0 : 6 + r);
      EXPECT_EQ(std::uint8_t{rows[r]->UpdateType}, utUnmodified);
      EXPECT_EQ(std::uint8_t{rows[r]->BookmarkFlag}, 0);
      for (int b = 0; b < size; ++b) ASSERT_EQ(rows[r]->Columns()[b], kNullByte) << b;
      for (int b = accessor.RowSize(); b < stride; ++b) ASSERT_EQ(memory[r * stride + b], 0xAB) << b;
    }
  }
}

TEST(RowBuffers, AllocClearAndHeader) {
  TZRowAccessor accessor(Columns({{stInteger, 0}, {stString, 3}}));
  TZRowBuffer* buffer = accessor.AllocBuffer();
  EXPECT_EQ(buffer->Index, 0);
  for (int i = 0; i < accessor.ColumnsSize(); i++) EXPECT_EQ(buffer->Columns()[i], 1) << i;
  buffer->Index = 7;
  buffer->UpdateType = utModified;
  buffer->BookmarkFlag = 2;
  // The header is plain little-endian bytes for the dataset layer.
  auto* raw = reinterpret_cast<std::uint8_t*>(buffer);
  EXPECT_EQ(raw[0], 7);
  EXPECT_EQ(raw[4], utModified);
  EXPECT_EQ(raw[5], 2);

  TZRowBuffer* copy = accessor.AllocBuffer();
  accessor.CopyBuffer(buffer, copy);
  EXPECT_EQ(std::memcmp(buffer, copy, accessor.RowSize()), 0);

  accessor.ClearBuffer(buffer);
  EXPECT_EQ(buffer->Index, -1);
  EXPECT_EQ(buffer->UpdateType, utUnmodified);
  EXPECT_EQ(buffer->BookmarkFlag, 0);
  accessor.DisposeBuffer(buffer);
  accessor.DisposeBuffer(copy);
  accessor.DisposeBuffer(nullptr);
}

class BlobRows : public ::testing::Test {
protected:
  BlobRows() : accessor(Columns({{stInteger, 0}, {stAsciiStream, 0}})) {
    src = accessor.AllocBuffer();
    dest = accessor.AllocBuffer();
    accessor.SetRowBuffer(src);
    accessor.SetInt(1, 42);
    source = MakeRef<TZAbstractBlob>();
    source->SetString("source");
    blob = source;
    accessor.SetBlob(2, blob);
  }
  ~BlobRows() override {
    accessor.DisposeBuffer(src);
    accessor.DisposeBuffer(dest);
  }
  // References that rows hold: all but the fixture's two.
  int Count() { return source->RefCount() - 2; }

  TZRowAccessor accessor;
  TZRowBuffer* src;
  TZRowBuffer* dest;
  Ref<TZAbstractBlob> source;
  Ref<IZBlob> blob;
};

TEST_F(BlobRows, CopySharesTheBlob) {
  EXPECT_EQ(Count(), 1);
  accessor.CopyBuffer(src, dest);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(accessor.GetBlobObject(dest, 2).get(), blob.get());
  accessor.ClearBuffer(src);
  EXPECT_EQ(Count(), 1);
  accessor.SetRowBuffer(dest);
  bool isNull;
  EXPECT_EQ(accessor.GetString(2, isNull), "source");
  // Copying over a row that holds a blob releases it first.
  accessor.CopyBuffer(src, dest);
  EXPECT_EQ(Count(), 0);
}

TEST_F(BlobRows, CloneGetsItsOwnBlob) {
  accessor.CloneBuffer(src, dest);
  EXPECT_EQ(Count(), 1);
  Ref<IZBlob> cloned = accessor.GetBlobObject(dest, 2);
  ASSERT_TRUE(cloned);
  EXPECT_NE(cloned.get(), blob.get());
  accessor.SetRowBuffer(dest);
  accessor.SetString(2, "changed");
  bool isNull;
  EXPECT_EQ(cloned->GetString(), "changed");
  EXPECT_EQ(blob->GetString(), "source");
  EXPECT_EQ(accessor.GetInt(1, isNull), 42);
}

TEST_F(BlobRows, MoveLeavesTheSourceCleared) {
  src->Index = 5;
  accessor.MoveBuffer(src, dest);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(dest->Index, 5);
  EXPECT_EQ(src->Index, -1);
  for (int i = 0; i < accessor.ColumnsSize(); i++) EXPECT_EQ(src->Columns()[i], 1) << i;
  accessor.SetRowBuffer(dest);
  bool isNull;
  EXPECT_EQ(accessor.GetString(2, isNull), "source");
}

TEST_F(BlobRows, CopyingABufferOntoItselfKeepsIt) {
  accessor.CopyBuffer(src, src);
  accessor.CloneBuffer(src, src);
  accessor.MoveBuffer(src, src);
  EXPECT_EQ(Count(), 1);
  bool isNull;
  EXPECT_EQ(accessor.GetString(2, isNull), "source");
  EXPECT_EQ(accessor.GetInt(1, isNull), 42);
}

TEST_F(BlobRows, AbsentBlobBecomesNullInTheCopy) {
  accessor.SetNull(2);
  EXPECT_EQ(Count(), 0);
  accessor.SetNotNull(2);
  EXPECT_EQ(src->Columns()[5], 0);
  EXPECT_TRUE(accessor.IsNull(2));
  accessor.CopyBuffer(src, dest);
  EXPECT_EQ(dest->Columns()[5], 1);
  accessor.CloneBuffer(src, dest);
  EXPECT_EQ(dest->Columns()[5], 1);
}

TEST_F(BlobRows, EmptyOrAbsentBlobReadsAsNull) {
  EXPECT_FALSE(accessor.IsNull(2));
  blob->Clear();
  EXPECT_TRUE(accessor.IsNull(2));
  accessor.SetRowBuffer(dest);
  bool isNull;
  Ref<IZBlob> created = accessor.GetBlob(2, isNull);
  EXPECT_TRUE(isNull);
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->IsEmpty());
  // The read leaves the column null: a second read is null again.
  EXPECT_EQ(dest->Columns()[5], 1);
  EXPECT_TRUE(accessor.IsNull(2));
  EXPECT_NE(accessor.GetBlob(2, isNull).get(), created.get());
  EXPECT_TRUE(isNull);
}

// A value of length 0 is one blob that every row shares: each row reads it
// as '' (not null) through copies and clones, and a change made through any
// row stays in that row.
TEST_F(BlobRows, SharedEmptyValueChangesInItsRowAlone) {
  IZBlob* shared = TZSharedEmptyBlob::Instance();
  accessor.SetBlob(2, Ref<IZBlob>(shared));
  TZRowBuffer* third = accessor.AllocBuffer();
  accessor.CopyBuffer(src, dest);
  accessor.CloneBuffer(src, third);
  const auto reads = [&](TZRowBuffer* row) {
    accessor.SetRowBuffer(row);
    bool isNull;
    const AnsiString text = accessor.GetString(2, isNull);
    return accessor.IsNull(2) ? AnsiString("null") : isNull ? AnsiString("null?") : "'" + text + "'";
  };
  for (TZRowBuffer* row : {src, dest, third}) EXPECT_EQ(reads(row), "''");

  bool isNull;
  accessor.SetRowBuffer(dest);
  Ref<IZBlob> taken = accessor.GetBlob(2, isNull);
  EXPECT_NE(taken.get(), shared);
  taken->SetString("taken");
  accessor.SetRowBuffer(third);
  accessor.SetString(2, "written");
  EXPECT_EQ(reads(src), "''");
  EXPECT_EQ(reads(dest), "'taken'");
  EXPECT_EQ(reads(third), "'written'");
  accessor.SetRowBuffer(src);
  std::unique_ptr<TStream> stream = accessor.GetAsciiStream(2, isNull);
  EXPECT_FALSE(isNull);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(), 0);

  // Rows let go of it without freeing it; it refuses any change itself,
  // and its clone is a blob of its own.
  accessor.ClearBuffer(src);
  accessor.DisposeBuffer(third);
  EXPECT_EQ(shared->GetLength(), 0);
  EXPECT_FALSE(shared->IsEmpty());
  EXPECT_THROW(shared->SetString("x"), EZSQLException);
  EXPECT_THROW(shared->Clear(), EZSQLException);
  Ref<IZBlob> clone = shared->Clone();
  clone->SetString("own");
  EXPECT_EQ(shared->GetString(), "");
}

// A closing cache lets go of its rows' blobs through one releaser, the
// blocks' blobs in any order: each block goes with its last blob, not before.
TEST(BlobRowsReleases, EachBlockGoesWithItsLastBlobAndNotBefore) {
  const std::int64_t before = TZBlobRun::LiveBlocks();
  const std::string value(1000, 'x');
  std::vector<IZBlob*> blobs;
  {
    TZBlobRun run;
    for (int i = 0; i < 12; ++i) blobs.push_back(run.Add(value.data(), static_cast<int>(value.size())));
  }
  ASSERT_GE(TZBlobRun::LiveBlocks() - before, 3);
  IZBlob* kept = blobs.front();
  kept->AddRef();
  {
    TZBlobReleases releases;
    // From both ends in turn: the blocks alternate.
    for (std::size_t low = 0, high = blobs.size() - 1; low <= high; ++low, --high) {
      releases.Release(*blobs[high]);
      if (low < high) releases.Release(*blobs[low]);
    }
  }
  EXPECT_EQ(TZBlobRun::LiveBlocks() - before, 1);
  EXPECT_EQ(kept->GetString(), value);
  kept->Release();
  EXPECT_EQ(TZBlobRun::LiveBlocks(), before);
}

// Values of one length after another, from 1 byte to the longest a block
// takes, in a run of their own over its first blocks, alone and after a
// value of 1 byte: every value reads back whole and every block goes with
// its blobs. Among them are a value that fills the rest of a block exactly,
// one that overruns it by less than a word, and values longer than the first
// block's room; a block written past its end is seen by the sanitizer pass.
TEST(BlobRowsReleases, EveryLengthFillsItsBlocksToTheEndAndNoFurther) {
  const std::int64_t before = TZBlobRun::LiveBlocks();
  std::string pattern;
  for (int i = 0; i < 2 * TZBlobRun::kLongest; ++i) pattern += static_cast<char>('A' + i * 7 % 53);
  for (int length = 1; length <= TZBlobRun::kLongest; ++length)
    for (int first : {length, 1}) {
      std::vector<std::pair<IZBlob*, std::string_view>> made;
      {
        TZBlobRun run;
        for (int bytes = 0, i = 0; bytes < 3 * 4096; bytes += length, ++i) {
          const int size = i == 0 ? first : length;
          const std::string_view value(pattern.data() + i % TZBlobRun::kLongest, static_cast<std::size_t>(size));
          IZBlob* blob = run.Add(value.data(), size);
          ASSERT_NE(blob, nullptr) << length;
          made.emplace_back(blob, value);
        }
      }
      for (auto& [blob, value] : made) {
        ASSERT_EQ(blob->GetString(), value) << length << " after " << first;
        blob->Release();
      }
      ASSERT_EQ(TZBlobRun::LiveBlocks(), before) << length << " after " << first;
    }
}

// A fetch's reader takes a text or bytes stream's value straight from the
// row only where its blob holds the bytes at hand (a packed blob as made);
// a null stays null, a refused value raises, and any other column or blob
// is left to the getters ("-").
TEST(BlobRowsReads, StreamValuesAreReadStraightOnlyFromBytesAtHand) {
  TZRowAccessor accessor(Columns({{stInteger, 0}, {stAsciiStream, 0}, {stBinaryStream, 0}, {stUnicodeStream, 0}}));
  TZRowBuffer* row = accessor.AllocBuffer();
  accessor.SetRowBuffer(row);
  const std::string bytes("a\0\xE8\x9A", 4);
  const auto packed = [&] { return Ref<IZBlob>(TZPackedBlob::Create(bytes.data(), 4)); };
  const auto read = [&](int column) -> std::string {
    std::string_view value;
    bool isNull = false;
    try {
      if (!accessor.ReadOwnStream(column, value, isNull)) return "-";
    } catch (const EZSQLException&) {
      return "raises";
    }
    return isNull ? "null" : "'" + std::string(value) + "'";
  };
  struct TCase {
    const char* what;
    int column;
    std::function<void()> set;
    std::string want;
  };
  const TCase cases[] = {
      {"packed text", 2, [&] { accessor.SetBlob(2, packed()); }, "'" + bytes + "'"},
      {"packed bytes", 3, [&] { accessor.SetBlob(3, packed()); }, "'" + bytes + "'"},
      {"packed unicode", 4, [&] { accessor.SetBlob(4, packed()); }, "-"},
      {"integer", 1, [&] { accessor.SetInt(1, 7); }, "-"},
      {"null", 2, [&] { accessor.SetNull(2); }, "null"},
      {"refused", 3, [&] { accessor.MarkRefused(3); }, "raises"},
      {"changed", 2, [&] { Ref<IZBlob> b = packed(); b->SetString("new"); accessor.SetBlob(2, b); }, "-"},
      {"changed to empty", 3, [&] { Ref<IZBlob> b = packed(); b->SetString(""); accessor.SetBlob(3, b); }, "-"},
      {"cleared", 2, [&] { Ref<IZBlob> b = packed(); b->Clear(); accessor.SetBlob(2, b); }, "-"},
      {"plain blob", 3, [&] { accessor.SetBlob(3, TZAbstractBlob::CreateWithData("xy", 2)); }, "-"},
  };
  for (const TCase& c : cases) {
    c.set();
    EXPECT_EQ(read(c.column), c.want) << c.what;
  }
  accessor.DisposeBuffer(row);
}

// A text of every length up to its column's width, zero bytes anywhere in
// it, reads back whole, from a slot that held a longer text before (its
// bytes stay behind), as the typed setter and a row filler store it alike.
TEST(RowTexts, EveryLengthUpToTheWidthReadsBackWhole) {
  const std::string alphabets[] = {"abcdefghijklmnopqrstuvwxyz",
                                   std::string("\0b\0\0efgh\0jklmnopq\0s\0uvwxy\0", 26)};
  for (const std::string& letters : alphabets) {
    for (int width = 1; width <= 24; ++width) {
      TZRowAccessor accessor(Columns({{stString, width}}));
      TZRowBuffer* buffer = accessor.AllocBuffer();
      accessor.SetRowBuffer(buffer);
      for (int length = width; length >= 0; --length)
        for (bool filler : {false, true}) {
          const std::string text = letters.substr(0, static_cast<std::size_t>(length));
          if (filler) TZRowAccessor::StoreFittingText(accessor.Slots().Slot(0), text.data(), text.size());
          else accessor.SetString(1, text);
          std::string_view read;
          bool isNull = true;
          ASSERT_TRUE(accessor.ReadOwnText(1, read, isNull));
          EXPECT_FALSE(isNull);
          EXPECT_EQ(read, text) << "width " << width << ", filler " << filler;
          EXPECT_EQ(accessor.GetString(1, isNull), text);
        }
      accessor.DisposeBuffer(buffer);
    }
  }
}

// A change after a zero byte is a change: an edit there must be posted.
TEST(RowTexts, TextsDifferingAfterAZeroByteDiffer) {
  TZRowAccessor accessor(Columns({{stString, 5}}));
  TZRowBuffer* first = accessor.AllocBuffer();
  TZRowBuffer* second = accessor.AllocBuffer();
  accessor.SetRowBuffer(first);
  accessor.SetString(1, AnsiString("a\0b", 3));
  accessor.SetRowBuffer(second);
  accessor.SetString(1, AnsiString("a\0c", 3));
  EXPECT_LT(accessor.CompareBuffers(first, second, {1}, {true}), 0);
  accessor.SetString(1, AnsiString("a\0b", 3));
  EXPECT_EQ(accessor.CompareBuffers(first, second, {1}, {true}), 0);
  accessor.DisposeBuffer(first);
  accessor.DisposeBuffer(second);
}

// A column of any length keeps a text longer than its slot apart from the
// row; copies (of the row or of the slot) share it, and each row writes,
// clears and frees its own.
TEST(RowTexts, TextsOfAnyLengthBeyondTheSlotStayWhole) {
  TZColumnInfoList columns = Columns({{stString, 2}, {stString, 2}});
  columns[0].TextOfAnyLength = true;
  TZRowAccessor accessor(columns);
  EXPECT_EQ(accessor.ColumnLengths(), (std::vector<int>{8 + 5, 2 + 5}));  // room for the pointer
  const std::string texts[] = {"", "ab", std::string("8 bytes\0", 8), std::string("nine\0byte", 9),
                               std::string(70000, 'z') + std::string(1, '\0') + "tail"};
  TZRowBuffer* first = accessor.AllocBuffer();
  TZRowBuffer* second = accessor.AllocBuffer();
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    bool isNull = true;
    accessor.SetRowBuffer(first);
    accessor.SetString(1, text);
    accessor.CopyBuffer(first, second);
    accessor.SetString(1, text + "x");  // the copy keeps what it was given
    accessor.SetRowBuffer(second);
    std::string_view read;
    ASSERT_TRUE(accessor.ReadOwnText(1, read, isNull));
    EXPECT_EQ(read, text);
    EXPECT_EQ(accessor.GetString(1, isNull), text);
    EXPECT_LT(accessor.CompareBuffers(second, first, {1}, {true}), 0);
    accessor.CloneBuffer(first, second);
    EXPECT_EQ(accessor.CompareBuffers(second, first, {1}, {true}), 0);
    accessor.SetString(1, text + "x");  // the same text held on its own
    EXPECT_EQ(accessor.CompareBuffers(second, first, {1}, {true}), 0);
    accessor.SetNull(1);
    EXPECT_TRUE(accessor.IsNull(1));
    accessor.SetNotNull(1);
    EXPECT_EQ(accessor.GetString(1, isNull), "");
    accessor.MoveBuffer(first, second);
    EXPECT_EQ(accessor.GetString(1, isNull), text + "x");
    // A slot copied from another row shares the text it holds.
    accessor.SetRowBuffer(first);
    accessor.SetString(1, text);
    accessor.CopyTextSlot(second->Columns() + accessor.ColumnOffsets()[0], 1);
    accessor.SetRowBuffer(second);
    accessor.SetString(1, "y");
    accessor.SetRowBuffer(first);
    EXPECT_EQ(accessor.GetString(1, isNull), text + "x");
  }
  // Without the mark the slot's length is a limit.
  accessor.SetRowBuffer(first);
  EXPECT_THROW(accessor.SetString(2, "abc"), EZSQLException);
  accessor.DisposeBuffer(first);
  accessor.DisposeBuffer(second);
}

TEST(RowChecks, ColumnIndexAndBufferAreChecked) {
  TZRowAccessor accessor(Columns({{stInteger, 0}, {stAsciiStream, 0}}));
  bool isNull;
  try {
    accessor.GetInt(1, isNull);
    FAIL();
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Row buffer is not assigned");
  }
  TZRowBuffer* buffer = accessor.AllocBuffer();
  accessor.SetRowBuffer(buffer);
  auto message = [&](auto op) -> AnsiString {
    try {
      op();
    } catch (const EZSQLException& e) {
      return e.Message();
    }
    return "no error";
  };
  EXPECT_EQ(message([&] { accessor.IsNull(0); }), "Column with index 0 is not accessable");
  EXPECT_EQ(message([&] { accessor.SetInt(3, 1); }), "Column with index 3 is not accessable");
  EXPECT_EQ(message([&] { accessor.GetValue(3); }), "Column with index 3 is not accessable");
  EXPECT_EQ(message([&] { accessor.GetBlobObject(buffer, -1); }), "Column with index -1 is not accessable");
  EXPECT_EQ(message([&] { accessor.CompareBuffers(buffer, buffer, {1, 9}, {true, true}); }),
            "Column with index 9 is not accessable");
  EXPECT_EQ(message([&] { accessor.GetBlob(1, isNull); }), "Cannot access blob record in column 1 with type Integer");
  EXPECT_EQ(message([&] { accessor.SetBlobObject(buffer, 1, nullptr); }),
            "Cannot access blob record in column 1 with type Integer");
  accessor.Dispose();
  EXPECT_EQ(accessor.RowBuffer(), nullptr);
  EXPECT_EQ(message([&] { accessor.CloneFrom(buffer); }), "Row buffer is not assigned");
  EXPECT_EQ(message([&] { accessor.CompareBuffers(nullptr, nullptr, {1}, {}); }), "Row buffer is not assigned");
}

TEST(RowChecks, RowsWiderThan32KiBHoldEveryColumn) {
  // The Integer's null byte is at 32767 and the Bytes column's data crosses
  // 32768, as in a legal table of wide texts.
  TZRowAccessor accessor(Columns({{stString, 32761}, {stInteger, 0}, {stBytes, 10}, {stString, 40000}}));
  EXPECT_EQ(accessor.ColumnOffsets()[1], 32767);
  TZRowBuffer* buffer = accessor.AllocBuffer();
  accessor.SetRowBuffer(buffer);
  bool isNull;
  EXPECT_TRUE(accessor.IsNull(2));
  accessor.SetInt(2, 7);
  accessor.SetBytes(3, {1, 0, 3});
  accessor.SetString(4, AnsiString(40000, 'x'));
  TZRowBuffer* copy = accessor.AllocBuffer();
  accessor.CopyBuffer(buffer, copy);
  accessor.SetRowBuffer(copy);
  EXPECT_EQ(accessor.GetInt(2, isNull), 7);
  EXPECT_EQ(accessor.GetBytes(3, isNull), (TByteDynArray{1, 0, 3}));
  EXPECT_EQ(accessor.GetString(4, isNull), AnsiString(40000, 'x'));
  accessor.DisposeBuffer(buffer);
  accessor.DisposeBuffer(copy);
}

class RowOrder : public ::testing::Test {
protected:
  RowOrder()
      : accessor(Columns({{stInteger, 0}, {stLong, 0}, {stString, 10}, {stBytes, 4}, {stBinaryStream, 0},
                          {stDouble, 0}, {stBoolean, 0}})) {
    row1 = accessor.AllocBuffer();
    row2 = accessor.AllocBuffer();
  }
  ~RowOrder() override {
    accessor.DisposeBuffer(row1);
    accessor.DisposeBuffer(row2);
  }
  int Compare(TZIntegerDynArray columns, TZBooleanDynArray dirs = {}) {
    return accessor.CompareBuffers(row1, row2, columns, dirs);
  }

  TZRowAccessor accessor;
  TZRowBuffer* row1;
  TZRowBuffer* row2;
};

TEST_F(RowOrder, FarApartIntegersNeverOverflow) {
  accessor.SetRowBuffer(row1);
  accessor.SetInt(1, 2147483647);
  accessor.SetLong(2, INT64_MAX);
  accessor.SetRowBuffer(row2);
  accessor.SetInt(1, -1);
  accessor.SetLong(2, INT64_MIN);
  EXPECT_GT(Compare({1}), 0);
  EXPECT_GT(Compare({2}), 0);
  EXPECT_LT(Compare({2}, {false}), 0);
}

TEST_F(RowOrder, NullsOrderFirstAscendingAndLastDescending) {
  accessor.SetRowBuffer(row2);
  accessor.SetInt(1, -2147483647 - 1);
  EXPECT_LT(Compare({1}, {true}), 0);
  EXPECT_GT(Compare({1}, {false}), 0);
  // Two nulls are equal and the next column decides.
  accessor.SetRowBuffer(row1);
  accessor.SetDouble(6, 2.5);
  accessor.SetRowBuffer(row2);
  accessor.SetDouble(6, -2.5);
  EXPECT_GT(Compare({2, 6}), 0);
  EXPECT_LT(Compare({2, 6}, {true, false}), 0);
  EXPECT_EQ(Compare({2, 3}), 0);
}

TEST_F(RowOrder, ValuesOfEachKind) {
  struct {
    const char* text1;
    const char* text2;
    int column;
    int sign;
  } cases[] = {
      {"abc", "abd", 3, -1},    {"b", "a", 3, 1},         {"same", "same", 3, 0},
      {"ab", "abc", 4, -1},     {"\xff", "\x01", 4, 1},   {"x", "x", 4, 0},
      {"", "", 5, 0},           {"\x01", "", 5, 1},       {"a", "b", 5, -1},
      {"False", "True", 7, -1}, {"True", "True", 7, 0},
  };
  for (const auto& c : cases) {
    accessor.SetRowBuffer(row1);
    accessor.SetString(c.column, c.text1);
    accessor.SetRowBuffer(row2);
    accessor.SetString(c.column, c.text2);
    int result = Compare({c.column});
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.text1 << " vs " << c.text2 << " in column " << c.column;
  }
}

TEST_F(RowOrder, NullBlobAndEmptyBlobAreEqual) {
  accessor.SetRowBuffer(row2);
  accessor.SetBlob(5, MakeRef<TZAbstractBlob>());
  EXPECT_EQ(Compare({5}), 0);
  accessor.SetString(5, "x");
  EXPECT_LT(Compare({5}), 0);
}

}  // namespace
