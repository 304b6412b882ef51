// The native SQLite result set (the statement stepped row by row, column
// descriptions from the declared types, the typed reading of the texts) and
// the cache that takes its rows straight from the library's values.

#include "sql/drivers/sqlite/sqlite_result_set.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/messages.h"
#include "sql/core/plain_sql_time.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/sqlite/sqlite_metadata.h"
#include "sql/drivers/sqlite/sqlite_utils.h"

namespace {

constexpr char kFetchAction[] = "FETCH";
constexpr char kFinalizeAction[] = "FINALIZE SQLite VM";

// Whether the moment read from text keeps its fraction: the getters refuse
// one the day number rounds ("9999-12-31 23:59:59.999999" is no next day).
bool KeptFraction(const char* text, std::size_t length, TDateTime stamp) {
  return length <= 19 || MomentKeepsFraction(text, length, stamp);
}

// Whether the length bytes at text hold a zero byte, asked of every text of
// every row. A text of up to 16 bytes is looked at without a call: from 4
// bytes on as two words that overlap, neither reaching past its end.
template <class Word>
bool WordsHoldZeroByte(const char* text, std::size_t length) {
  constexpr Word kOnes = ~Word{0} / 0xFF, kHighs = kOnes * 0x80;
  Word head, tail;
  std::memcpy(&head, text, sizeof head);
  std::memcpy(&tail, text + length - sizeof tail, sizeof tail);
  return (((head - kOnes) & ~head) | ((tail - kOnes) & ~tail)) & kHighs;
}

// Whether a double keeps the whole number: one beyond its 53 bits (a
// NUMERIC column holds 64) would be another number.
bool DoubleHoldsWhole(std::int64_t number) {
  const auto value = static_cast<double>(number);
  return value < 0x1p63 && static_cast<std::int64_t>(value) == number;
}

constexpr std::size_t kShortText = 16;

[[gnu::always_inline]] inline bool ShortTextHoldsZeroByte(const char* text, std::size_t length) {
  if (length >= 8) return WordsHoldZeroByte<std::uint64_t>(text, length);
  if (length >= 4) return WordsHoldZeroByte<std::uint32_t>(text, length);
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] == 0) return true;
  return false;
}

[[gnu::always_inline]] inline bool HoldsZeroByte(const char* text, std::size_t length) {
  return length <= kShortText ? ShortTextHoldsZeroByte(text, length) : std::memchr(text, 0, length) != nullptr;
}

// A stream column's value: its bytes in a blob of their own (a short one
// in run's block, given a run), an empty one the blob every row shares.
[[gnu::always_inline]] inline Ref<IZBlob> StreamValue(const void* bytes, int length, TZBlobRun* run = nullptr) {
  if (length == 0) return Ref<IZBlob>(TZSharedEmptyBlob::Instance());
  if (IZBlob* blob = run ? run->Add(bytes, length) : nullptr) return Ref<IZBlob>(blob, Ref<IZBlob>::AdoptTag{});
  return TZPackedBlob::Create(bytes, length);
}

}  // namespace

// --- metadata

TZColumnNullableType TZSQLiteResultSetMetadata::IsNullable(int column) {
  if (IsAutoIncrement(column)) return ntNullable;
  return TZAbstractResultSetMetadata::IsNullable(column);
}

void TZSQLiteResultSetMetadata::LoadColumn(int columnIndex, TZColumnInfo& columnInfo,
                                           IZSelectSchema* selectSchema) {
  const TZSQLType widened = columnInfo.ColumnType;
  TZAbstractResultSetMetadata::LoadColumn(columnIndex, columnInfo, selectSchema);
  if (widened == stAsciiStream && columnInfo.ColumnType == stString) columnInfo.ColumnType = stAsciiStream;
}

bool TZSQLiteResultSetMetadata::ListingsAreStale(const TZColumnInfoList& described) {
  auto* catalogue = dynamic_cast<TZSQLiteDatabaseMetadata*>(Metadata().get());
  return (catalogue && catalogue->ForgetAnswersIfSchemaChanged()) ||
         TZAbstractResultSetMetadata::ListingsAreStale(described);
}

// --- result set

TZSQLiteResultSet::TZSQLiteResultSet(Ref<IZSQLitePlainDriver> plainDriver, const Ref<IZStatement>& statement,
                                     const AnsiString& sql, TZSQLiteFirstStep firstStep)
    : TZAbstractResultSet(statement, sql), plainDriver_(std::move(plainDriver)), step_(std::move(firstStep)) {
  Ref<IZDatabaseMetadata> databaseMetadata;
  if (statement)
    if (Ref<IZConnection> connection = statement->GetConnection()) databaseMetadata = connection->GetMetadata();
  SetMetadata(std::make_unique<TZSQLiteResultSetMetadata>(std::move(databaseMetadata), sql, this));
  SetConcurrency(rcReadOnly);
  try {
    Open();
  } catch (...) {
    // Nothing else would finalize the library's statement.
    if (step_.Vm) FinalizeStatement(plainDriver_.get(), step_.Vm, SQLITE_OK_CODE);
    step_.Vm = nullptr;
    throw;
  }
}

void TZSQLiteResultSet::Open() {
  if (ResultSetConcurrency == rcUpdatable) throw EZSQLException(SZLiveResultSetsAreNotSupported);
  LastRowNo = 0;
  ColumnsInfo.Clear();
  columnCount_ = step_.ColumnCount;
  const char** names = step_.Names.get();
  for (int i = 0; i < columnCount_; ++i) AddColumn(names[i], names[columnCount_ + i]);
  typedRows_ = plainDriver_->HasTypedRows();
  calls_ = typedRows_ ? plainDriver_->RowCalls() : nullptr;
  const auto count = static_cast<std::size_t>(columnCount_);
  values_.assign(count, TZSQLiteValue{0});
  texts_.assign(count, nullptr);
  // Row 0's texts count as made: without typed rows they are the step's.
  row_ = 0;
  textRow_.assign(count, 0);
  copies_.assign(count, std::string());
  days_.assign(count, TZSqlDayMemo());
  textColumns_.clear();
  for (int i = 0; i < columnCount_; ++i)
    if (ColumnsInfo[i].ColumnType == stString || ColumnsInfo[i].ColumnType == stBytes)
      textColumns_.push_back(WatchedColumn{i});
  // The first row is the first step's texts, or the library's values where
  // the driver gives them: only those tell a text's length.
  onRow_ = step_.Values != nullptr;
  rowLock_ = typedRows_ && step_.Vm ? plainDriver_->RowLock(step_.Vm) : nullptr;
  if (onRow_ && typedRows_) {
    plainDriver_->RowValues(step_.Vm, rowLock_, columnCount_, values_.data());
    ++row_;
  } else if (onRow_) {
    std::copy_n(step_.Values.get(), count, texts_.begin());
  }
  WidenColumns();
  if (!onRow_) FreeHandle();
  TZAbstractResultSet::Open();
}

void TZSQLiteResultSet::AddColumn(const char* name, const char* declaredType) {
  TZColumnInfo& column = ColumnsInfo.Add();
  column.ColumnLabel = name ? name : "";
  column.TableName.clear();
  column.ReadOnly = false;
  int precision = 0, decimals = 0;
  // Each column by its own declared type; an expression has none.
  column.ColumnType = ConvertSQLiteTypeToSQLType(declaredType ? declaredType : "", precision, decimals);
  column.Precision = precision;
  // SQLite keeps a text of any length whatever length its column declares.
  column.TextOfAnyLength = column.ColumnType == stString;
  column.Scale = decimals;
  column.ColumnDisplaySize = precision;
  column.AutoIncrement = false;
  column.Signed = true;
  column.Nullable = ntNullable;
}

// The cache keeps texts up to the column's precision, and the library keeps
// whatever length it was given: the longest value decides. A fixed text ends
// at its first NUL byte, so a text holding one makes its column a stream.
// A row whose texts fit their columns as they are changes nothing, and is
// told by the room each column had after the last change.
void TZSQLiteResultSet::WidenColumns() {
  for (WatchedColumn& watched : textColumns_) {
    const int i = watched.Index;
    const TZSQLiteValue& value = values_[i];
    const bool libraryText = typedRows_ && value.Storage == SQLITE_TEXT_STORAGE;
    const char* text = !onRow_ ? nullptr : libraryText ? value.Text : TextOf(i);
    const std::size_t length = !text ? 0 : libraryText ? static_cast<std::size_t>(value.Length) : TextLength(i);
    if (watched.Checked && length <= watched.Room && !(watched.Text && HoldsZeroByte(text, length))) continue;
    TZColumnInfo& column = ColumnsInfo[i];
    if (column.ColumnType != stString && column.ColumnType != stBytes) continue;
    if (length > static_cast<std::size_t>(std::max(column.Precision, 0))) {
      column.Precision = static_cast<int>(length);
      ++widenings_;
    }
    if (column.ColumnType == stString &&
        (column.Precision > kMaxStringColumnLength || HoldsZeroByte(text, length))) {
      column.ColumnType = stAsciiStream;
      ++widenings_;
    }
    // A stream takes any text.
    watched.Checked = true;
    watched.Text = column.ColumnType == stString;
    watched.Room = column.ColumnType == stAsciiStream ? SIZE_MAX : static_cast<std::size_t>(std::max(column.Precision, 0));
  }
}

bool TZSQLiteResultSet::RowFitsColumns() const {
  if (!typedRows_) return false;
  for (const WatchedColumn& watched : textColumns_) {
    const TZSQLiteValue& value = values_[watched.Index];
    if (!watched.Checked) return false;
    if (value.Storage == SQLITE_NULL_STORAGE) continue;
    const auto length = static_cast<std::size_t>(value.Length);
    if (value.Storage != SQLITE_TEXT_STORAGE || length > watched.Room) return false;
    // A longer text is left to WidenColumns, so that this check makes no call.
    if (watched.Text && (length > kShortText || ShortTextHoldsZeroByte(value.Text, length))) return false;
  }
  return true;
}

const char* TZSQLiteResultSet::TextOf(int i) {
  if (textRow_[i] == row_) return texts_[i];
  const TZSQLiteValue& value = values_[i];
  const char* text = nullptr;
  if (value.Storage == SQLITE_TEXT_STORAGE) text = value.Text;
  else if (value.Storage != SQLITE_NULL_STORAGE)
    text = plainDriver_->ColumnText(step_.Vm, i, step_.Names[columnCount_ + i], copies_[i]);
  texts_[i] = text;
  textRow_[i] = row_;
  return text;
}

std::size_t TZSQLiteResultSet::TextLength(int i) {
  const TZSQLiteValue& value = values_[i];
  if (value.Storage == SQLITE_TEXT_STORAGE) return static_cast<std::size_t>(value.Length);
  if (texts_[i] == copies_[i].c_str()) return copies_[i].size();
  // A BLOB in a column that is not binary (written by another program) is
  // handed out as its bytes, zero bytes and all.
  if (value.Storage == SQLITE_BLOB_STORAGE && typedRows_) return static_cast<std::size_t>(value.Length);
  return std::strlen(texts_[i]);
}

bool TZSQLiteResultSet::StepStatement() {
  int code;
  if (typedRows_) {
    step_.Values.reset();
    code = plainDriver_->StepRow(step_.Vm, rowLock_, columnCount_, values_.data());
    if (code == SQLITE_ROW_CODE) ++row_;
  } else {
    const char** values = nullptr;
    const char** names = nullptr;
    step_.Values.reset();
    code = plainDriver_->Step(step_.Vm, step_.ColumnCount, values, names);
    step_.Values.reset(values);
    if (names) step_.Names.reset(names);
    if (values) std::copy_n(values, columnCount_, texts_.begin());
  }
  return AfterStep(code);
}

bool TZSQLiteResultSet::AfterStep(int code) {
  if (code != SQLITE_ROW_CODE && code != SQLITE_DONE_CODE) {
    char* errMsg = nullptr;
    code = FinalizeStatement(plainDriver_.get(), step_.Vm, code, &errMsg);
    step_.Vm = nullptr;
    onRow_ = false;
    CheckSQLiteError(plainDriver_.get(), code, errMsg, lcOther, kFetchAction);
  }
  onRow_ = code == SQLITE_ROW_CODE;
  if (onRow_ && !RowFitsColumns()) WidenColumns();
  return onRow_;
}

namespace {

using TZPlannedColumn = TZSQLiteResultSet::TZPlannedColumn;
using TZPlannedKind = TZSQLiteResultSet::TZPlannedKind;

// A value that the plan does not take as it is (another storage class, a
// whole number out of the column's range, a text that would widen its
// column or holds a zero byte, a time stamp of another form) ends the
// planned store: the general way then reads the row anew, and stores or
// refuses it by name as it always did.
[[gnu::always_inline]] inline bool StorePlanned(const TZSQLiteRowCalls& calls, Psqlite_vm vm,
                                                const TZPlannedColumn* column, TZSqlDayMemo* days,
                                                TZBlobRun* run, std::uint8_t* area) {
  // By the column's kind first, up to the plan's end mark: each kind then
  // asks only for the storage classes it takes. The fresh row is null
  // already, so a null value is passed over.
  for (;; ++column) {
    void* value;
    int storage;
    const auto read = [&]() __attribute__((always_inline)) {
      value = calls.value(vm, column->Index);
      storage = calls.type(value);
      return storage != SQLITE_NULL_STORAGE;
    };
    // The slot is found only at the store, past the last call into the
    // library: a value kept over those calls would take a register.
    switch (column->Kind) {
      case TZPlannedKind::End: return true;
      case TZPlannedKind::Integer: {
        if (!read()) continue;
        if (storage != SQLITE_INTEGER_STORAGE) return false;
        const std::int64_t number = calls.integer(value);
        if (number < INT_MIN || number > INT_MAX) return false;
        TZRowAccessor::StoreOwnType(area + column->Offset, static_cast<int>(number));
        continue;
      }
      case TZPlannedKind::Long:
        if (!read()) continue;
        if (storage != SQLITE_INTEGER_STORAGE) return false;
        TZRowAccessor::StoreOwnType(area + column->Offset, calls.integer(value));
        continue;
      case TZPlannedKind::Double:
        if (!read()) continue;
        if (storage == SQLITE_FLOAT_STORAGE) TZRowAccessor::StoreOwnType(area + column->Offset, calls.real(value));
        else if (storage == SQLITE_INTEGER_STORAGE && DoubleHoldsWhole(calls.integer(value)))
          TZRowAccessor::StoreOwnType(area + column->Offset, static_cast<double>(calls.integer(value)));
        else return false;
        continue;
      case TZPlannedKind::Text: {
        if (!read()) continue;
        if (storage != SQLITE_TEXT_STORAGE) return false;
        const char* text = calls.text(value);
        const auto length = static_cast<std::size_t>(calls.bytes(value));
        if (!text || length > column->Room || HoldsZeroByte(text, length)) return false;
        TZRowAccessor::StoreFittingText(area + column->Offset, text, length);
        continue;
      }
      case TZPlannedKind::Stamp: {
        if (!read()) continue;
        if (storage != SQLITE_TEXT_STORAGE) return false;
        const char* text = calls.text(value);
        const auto length = static_cast<std::size_t>(calls.bytes(value));
        TDateTime stamp;
        if (!text || !TryReadPlainSqlMoment(text, length, stamp, &days[column->Index]) ||
            !KeptFraction(text, length, stamp))
          return false;
        TZRowAccessor::StoreOwnType(area + column->Offset, stamp);
        continue;
      }
      // A date or a time by the getters' own readers, stored as the setters
      // store them; a zero date, a date with a time of day, or a text neither
      // reads, goes the general way.
      case TZPlannedKind::Date:
      case TZPlannedKind::Time: {
        if (!read()) continue;
        if (storage != SQLITE_TEXT_STORAGE) return false;
        const char* text = calls.text(value);
        const auto length = static_cast<std::size_t>(calls.bytes(value));
        TDateTime moment;
        if (!text) return false;
        if (column->Kind == TZPlannedKind::Date) {
          // A plain "yyyy-mm-dd" is its own form for the general reader,
          // which would copy it first; its reader checks every byte, so a
          // zero byte among them is refused there.
          const bool plain = length == 10;
          if (!(plain ? TryReadPlainSqlMoment(text, length, moment, &days[column->Index])
                      : TryReadSQLiteMoment(text, length, moment)) ||
              moment != std::trunc(moment))
            return false;
        } else if (!TryReadPlainSqlTime(text, length, moment)) {
          // A plain "hh:nn:ss" is below 100 hours, a span the column keeps
          // as it is.
          if (!TryReadSQLiteTime(text, length, moment)) return false;
          moment = SqlTimeValue(moment);
        }
        TZRowAccessor::StoreOwnType(area + column->Offset, moment);
        continue;
      }
      // A text column's stream holds a text, a binary column's the bytes of
      // a BLOB, as they are. Memory running out sends the row the general
      // way, which raises it: here, with the lock held, nothing may.
      case TZPlannedKind::TextStream:
      case TZPlannedKind::BytesStream: {
        if (!read()) continue;
        const bool text = column->Kind == TZPlannedKind::TextStream;
        if (storage != (text ? SQLITE_TEXT_STORAGE : SQLITE_BLOB_STORAGE)) return false;
        const void* bytes = text ? static_cast<const void*>(calls.text(value)) : calls.blob(value);
        const int length = calls.bytes(value);
        if (!bytes && length != 0) return false;
        IZBlob* blob;
        try {
          blob = StreamValue(bytes, length, run).Detach();
        } catch (...) {
          return false;
        }
        TZRowAccessor::StoreFreshBlob(area + column->Offset, blob);
        continue;
      }
    }
    __builtin_unreachable();
  }
}

// Steps vm on for each of the fresh rows from row to end and stores it by
// plan; answers the row it stopped at (end when every row was stored), the
// last step's code in code. Out of line and apart from the cursor, so that
// its loop has the registers for its own values.
[[gnu::noinline]] TZRowBuffer* const* StepRows(const TZSQLiteRowCalls& calls, Psqlite_vm vm,
                                               const TZPlannedColumn* plan, TZSqlDayMemo* days, TZBlobRun* run,
                                               TZRowBuffer* const* row, TZRowBuffer* const* end, int& code) {
  for (; row != end; ++row) {
    const int step = calls.step(vm);
    if (step != SQLITE_ROW_CODE) {
      code = step;
      break;
    }
    if (!StorePlanned(calls, vm, plan, days, run, (*row)->Columns())) break;
  }
  return row;
}

}  // namespace

std::vector<TZSQLiteResultSet::TZPlannedColumn> TZSQLiteResultSet::PlanRows(const TZRowAccessor& layout) const {
  std::vector<TZPlannedColumn> plan;
  if (!calls_ || layout.ColumnCount() != columnCount_) return plan;
  const TZSQLTypeArray& types = layout.ColumnTypes();
  const std::vector<int>& offsets = layout.ColumnOffsets();
  const std::vector<int>& lengths = layout.ColumnLengths();
  plan.reserve(static_cast<std::size_t>(columnCount_) + 1);
  for (int i = 0; i < columnCount_; ++i) {
    TZPlannedColumn column{TZPlannedKind::Integer, i, offsets[i], 0};
    switch (types[i]) {
      case stInteger: break;
      case stLong: column.Kind = TZPlannedKind::Long; break;
      case stDouble: column.Kind = TZPlannedKind::Double; break;
      case stTimestamp: column.Kind = TZPlannedKind::Stamp; break;
      case stDate: column.Kind = TZPlannedKind::Date; break;
      case stTime: column.Kind = TZPlannedKind::Time; break;
      case stAsciiStream: column.Kind = TZPlannedKind::TextStream; break;
      case stBinaryStream: column.Kind = TZPlannedKind::BytesStream; break;
      case stString: {
        // Only a text column that the cursor has checked and keeps as text.
        auto watched = std::find_if(textColumns_.begin(), textColumns_.end(),
                                    [i](const WatchedColumn& w) { return w.Index == i; });
        if (watched == textColumns_.end() || !watched->Checked || !watched->Text) return {};
        column.Kind = TZPlannedKind::Text;
        column.Room = std::min(watched->Room, static_cast<std::size_t>(lengths[i] - TZRowAccessor::kTextSlotExtra));
        break;
      }
      default: return {};
    }
    plan.push_back(column);
  }
  plan.push_back({TZPlannedKind::End, 0, 0, 0});
  return plan;
}

void TZSQLiteResultSet::FreeHandle() {
  char* errMsg = nullptr;
  int code = step_.Vm ? plainDriver_->Finalize(step_.Vm, errMsg) : SQLITE_OK_CODE;
  step_.Vm = nullptr;
  step_.Values.reset();
  step_.Names.reset();
  onRow_ = false;
  CheckSQLiteError(plainDriver_.get(), code, errMsg, lcOther, kFinalizeAction);
}

void TZSQLiteResultSet::Close() {
  TZAbstractResultSet::Close();
  FreeHandle();
  values_.clear();
  texts_.clear();
  textRow_.clear();
  copies_.clear();
  days_.clear();
  shortValues_.Retire();
}

// Forward only; the statement is finalized as soon as no row follows (or
// the row limit is reached), so that it holds no lock on the database.
bool TZSQLiteResultSet::Next() {
  if (Closed) return false;
  bool found = false;
  if (MaxRows > 0 && RowNo >= MaxRows) found = false;
  else if (LastRowNo == 0 && RowNo == 0) found = onRow_;
  else found = step_.Vm && StepStatement();
  return Moved(found);
}

bool TZSQLiteResultSet::Moved(bool found) {
  if (found) {
    ++RowNo;
    LastRowNo = std::max(LastRowNo, RowNo);
    return true;
  }
  if (RowNo <= LastRowNo) RowNo = LastRowNo + 1;
  if (step_.Vm) FreeHandle();
  return false;
}

bool TZSQLiteResultSet::BeginPlanned() {
  if (Closed || !calls_ || !step_.Vm || MaxRows > 0 || (LastRowNo == 0 && RowNo == 0)) return false;
  step_.Values.reset();
  return true;
}

int TZSQLiteResultSet::StepPlanned(const TZPlannedColumn* plan, TZRowBuffer* const* rows, int count) {
  const TZSQLiteRowCalls& calls = *calls_;
  int code = SQLITE_ROW_CODE;
  // The lock (where the library has one) is held over the run of steps: the
  // values must not change under the reading, and a step takes it again.
  if (rowLock_) calls.enter(rowLock_);
  TZRowBuffer* const* const row = StepRows(calls, step_.Vm, plan, days_.data(), &shortValues_, rows, rows + count, code);
  if (rowLock_) calls.leave(rowLock_);
  plannedCode_ = code;
  const auto stored = static_cast<int>(row - rows);
  row_ += static_cast<std::uint64_t>(stored) + (stored < count);
  if (stored != 0) {
    onRow_ = true;
    RowNo += stored;
    LastRowNo = std::max(LastRowNo, RowNo);
  }
  return stored;
}

TZSQLiteResultSet::TZPlannedStop TZSQLiteResultSet::FinishPlanned() {
  if (plannedCode_ == SQLITE_ROW_CODE) plainDriver_->RowValues(step_.Vm, rowLock_, columnCount_, values_.data());
  return Moved(AfterStep(plannedCode_)) ? TZPlannedStop::Read : TZPlannedStop::End;
}

// The library keeps any 64-bit integer whatever the declared type: one
// beyond the narrower getter is refused with its column, never cut.
template <typename T>
T TZSQLiteResultSet::HeldInteger(int columnIndex, long long value) {
  if (!std::in_range<T>(value)) {
    const AnsiString text = IntToStr(static_cast<std::int64_t>(value));
    RaiseColumnValueNotHeld(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex),
                            IntegerTypeText(static_cast<int>(8 * sizeof(T))).c_str());
  }
  return static_cast<T>(value);
}

void TZSQLiteResultSet::StoreRow(TZRowAccessor& dest, const TZColumnInfoList&, TZRowRefusals& refusals) {
  const TZSQLType* types = dest.ColumnTypes().data();
  const TZRowAccessor::TZRowSlots slots = dest.Slots();
  const TZSQLiteValue* values = values_.data();
  TZSqlDayMemo* days = days_.data();
  for (int i = 0, count = columnCount_; i < count; ++i) {
    const TZSQLiteValue& value = values[i];
    const int column = i + 1;
    const TZSQLType type = types[i];
    try {
      switch (value.Storage) {
        // The fresh row is null already.
        case SQLITE_NULL_STORAGE: continue;
        case SQLITE_INTEGER_STORAGE: {
          // A narrower column refuses by name what it cannot hold.
          const std::int64_t number = value.Integer;
          switch (type) {
            case stByte: dest.SetByte(column, HeldInteger<std::int8_t>(column, number)); continue;
            case stShort: dest.SetShort(column, HeldInteger<std::int16_t>(column, number)); continue;
            case stInteger: TZRowAccessor::StoreOwnType(slots.Slot(i), HeldInteger<int>(column, number)); continue;
            case stLong: TZRowAccessor::StoreOwnType(slots.Slot(i), number); continue;
            case stDouble:
              if (!DoubleHoldsWhole(number))
                throw EZSQLException(Format(SZSQLiteValueIsNot, {IntToStr(number), Metadata->GetColumnLabel(column),
                                                                 AnsiString("a double")}));
              TZRowAccessor::StoreOwnType(slots.Slot(i), static_cast<double>(number));
              continue;
            default: break;
          }
          break;
        }
        case SQLITE_FLOAT_STORAGE:
          if (type == stDouble) {
            TZRowAccessor::StoreOwnType(slots.Slot(i), value.Real);
            continue;
          }
          break;
        case SQLITE_TEXT_STORAGE: {
          const char* text = value.Text;
          const auto length = static_cast<std::size_t>(value.Length);
          // WidenColumns made a text column holding a zero byte in this row a
          // stream, so a text column here holds none.
          if (type == stString && length + TZRowAccessor::kTextSlotExtra <= static_cast<std::size_t>(slots.Lengths[i])) {
            TZRowAccessor::StoreFittingText(slots.Slot(i), text, length);
            continue;
          }
          // Time stamps are read here, not through the general text store:
          // one per row is the common case.
          if (TDateTime stamp; type == stTimestamp && TryReadPlainSqlMoment(text, length, stamp, &days[i]) &&
                               KeptFraction(text, length, stamp)) {
            TZRowAccessor::StoreOwnType(slots.Slot(i), stamp);
            continue;
          }
          // Any other text in a typed column is read by the getters, which
          // refuse by name what it does not hold.
          if (type == stString && StoreColumnText(text, length, dest, column, type)) continue;
          // A text column's stream holds the text as it is.
          if (type == stAsciiStream) {
            dest.SetBlob(column, StreamValue(text, value.Length));
            continue;
          }
          break;
        }
        // A binary column's stream holds the bytes as they are (the getters'
        // escaped text decodes to them).
        case SQLITE_BLOB_STORAGE:
          if (type == stBinaryStream) {
            dest.SetBlob(column, StreamValue(value.Text, value.Length));
            continue;
          }
          break;
        default: break;
      }
      CopyResultSetColumn(*this, column, dest, column, type);
    } catch (const EZSQLException& refusal) {
      // The row stays in the result: only this value is refused, again
      // each time it is read, and the row's other columns read as usual.
      dest.MarkRefused(column);
      refusals.Add(dest.RowBuffer()->Index, column, refusal.Message());
    }
  }
}

// --- values

const char* TZSQLiteResultSet::ColumnText(int columnIndex) {
  if (!onRow_ || RowNo < 1 || RowNo > LastRowNo) throw EZSQLException(SZRowDataIsNotAvailable);
  if (columnIndex < 1 || columnIndex > columnCount_)
    throw EZSQLException(Format(SZColumnIsNotAccessable, {columnIndex}));
  const char* text = TextOf(columnIndex - 1);
  LastWasNull = text == nullptr;
  return text;
}

const char* TZSQLiteResultSet::CheckedText(int columnIndex, TZSQLType resultType) {
  CheckColumnConversion(columnIndex, resultType);
  return ColumnText(columnIndex);
}

bool TZSQLiteResultSet::IsNull(int columnIndex) {
  CheckClosed();
  return ColumnText(columnIndex) == nullptr;
}

const char* TZSQLiteResultSet::GetPChar(int columnIndex) {
  CheckClosed();
  return ColumnText(columnIndex);
}

AnsiString TZSQLiteResultSet::GetString(int columnIndex) {
  const char* text = GetPChar(columnIndex);
  return text ? AnsiString(text, TextLength(columnIndex - 1)) : AnsiString();
}

// A flag is 0 or 1 (or a word for them): another number would be written
// back as 1, so it is refused rather than read as true.
bool TZSQLiteResultSet::GetBoolean(int columnIndex) {
  const char* text = CheckedText(columnIndex, stBoolean);
  if (!text) return false;
  const std::size_t length = TextLength(columnIndex - 1);
  bool value = false;
  if (!TryColumnBoolean(text, length, value)) RefuseValue(columnIndex, text, "a Boolean");
  return value;
}

// A file written by another program may hold a value of any storage class
// in any column: what a getter cannot read as its type is refused by name,
// never read as 0 or midnight.
void TZSQLiteResultSet::RefuseValue(int columnIndex, const char* text, const char* what) {
  const AnsiString value(text, TextLength(columnIndex - 1));
  throw EZSQLException(
      Format(SZSQLiteValueIsNot, {value, Metadata->GetColumnLabel(columnIndex), AnsiString(what)}));
}

template <typename T>
T TZSQLiteResultSet::WholeNumber(int columnIndex, TZSQLType type) {
  const char* text = CheckedText(columnIndex, type);
  if (!text) return 0;
  long long value = 0;
  if (!ParseColumnInteger(text, TextLength(columnIndex - 1), value)) RefuseValue(columnIndex, text, "a whole number");
  return HeldInteger<T>(columnIndex, value);
}

long double TZSQLiteResultSet::Number(int columnIndex, TZSQLType type) {
  const char* text = CheckedText(columnIndex, type);
  if (!text) return 0;
  long double value = 0;
  if (!TryReadSQLiteNumber(text, TextLength(columnIndex - 1), value)) RefuseValue(columnIndex, text, "a number");
  return value;
}

std::int8_t TZSQLiteResultSet::GetByte(int columnIndex) { return WholeNumber<std::int8_t>(columnIndex, stByte); }

std::int16_t TZSQLiteResultSet::GetShort(int columnIndex) { return WholeNumber<std::int16_t>(columnIndex, stShort); }

int TZSQLiteResultSet::GetInt(int columnIndex) { return WholeNumber<int>(columnIndex, stInteger); }

std::int64_t TZSQLiteResultSet::GetLong(int columnIndex) { return WholeNumber<std::int64_t>(columnIndex, stLong); }

float TZSQLiteResultSet::GetFloat(int columnIndex) {
  return ColumnFloat(Number(columnIndex, stFloat), Metadata->GetColumnLabel(columnIndex));
}

double TZSQLiteResultSet::GetDouble(int columnIndex) {
  return ColumnDouble(Number(columnIndex, stDouble), Metadata->GetColumnLabel(columnIndex));
}

long double TZSQLiteResultSet::GetBigDecimal(int columnIndex) { return Number(columnIndex, stBigDecimal); }

TByteDynArray TZSQLiteResultSet::GetBytes(int columnIndex) {
  CheckColumnConversion(columnIndex, stBytes);
  AnsiString value = GetString(columnIndex);
  if (Metadata->GetColumnType(columnIndex) == stBytes) value = DecodeSQLiteString(value);
  return StrToBytes(value);
}

// A date with a zero year, month or day is no moment a day number holds: it
// is refused by name, never read as null (an edit of its row would write the
// null back); GetString gives its text as stored. A DATE column holds days:
// a time of day stored beside one is refused too, as its date alone would
// drop it.
TDateTime TZSQLiteResultSet::Moment(int columnIndex, TZSQLType type) {
  const char* text = CheckedText(columnIndex, type);
  if (!text) return 0;
  const std::size_t length = TextLength(columnIndex - 1);
  TDateTime value = 0;
  if (!(type == stTime ? TryReadSQLiteTime(text, length, value) : TryReadSQLiteMoment(text, length, value)))
    RefuseValue(columnIndex, text, type == stTime ? "a time" : type == stDate ? "a date" : "a moment");
  if (TDateTime day = 0; Metadata->GetColumnType(columnIndex) == stDate &&
                         (!TryReadSQLiteMoment(text, length, day) || day != std::trunc(day)))
    RefuseValue(columnIndex, text, "a date");
  return type == stDate ? std::trunc(value) : value;
}

TDateTime TZSQLiteResultSet::GetDate(int columnIndex) { return Moment(columnIndex, stDate); }

TDateTime TZSQLiteResultSet::GetTime(int columnIndex) { return Moment(columnIndex, stTime); }

TDateTime TZSQLiteResultSet::GetTimestamp(int columnIndex) { return Moment(columnIndex, stTimestamp); }

std::unique_ptr<TStream> TZSQLiteResultSet::GetAsciiStream(int columnIndex) {
  CheckColumnConversion(columnIndex, stAsciiStream);
  return std::make_unique<TStringStream>(GetString(columnIndex));
}

std::unique_ptr<TStream> TZSQLiteResultSet::GetUnicodeStream(int columnIndex) {
  CheckColumnConversion(columnIndex, stUnicodeStream);
  return nullptr;
}

std::unique_ptr<TStream> TZSQLiteResultSet::GetBinaryStream(int columnIndex) {
  CheckColumnConversion(columnIndex, stBinaryStream);
  return std::make_unique<TStringStream>(DecodeSQLiteString(GetString(columnIndex)));
}

Ref<IZBlob> TZSQLiteResultSet::GetBlob(int columnIndex) {
  CheckBlobColumn(columnIndex);
  if (IsNull(columnIndex)) return MakeRef<TZAbstractBlob>();
  AnsiString value = GetString(columnIndex);
  if (Metadata->GetColumnType(columnIndex) == stBinaryStream) value = DecodeSQLiteString(value);
  return TZAbstractBlob::CreateWithData(value.data(), static_cast<int>(value.size()));
}

// --- cache

bool TZSQLiteCachedResultSet::Fetch() { return FetchNativeRow([this] { return native_->Next(); }); }

template <class MoveOn>
bool TZSQLiteCachedResultSet::FetchNativeRow(MoveOn next) {
  return FetchRow(next,
                  [this] {
                    if (native_->Widenings() != widenings_) WidenColumns();
                  },
                  [this] { StoreNativeRow(); });
}

TZSQLiteResultSet::TZPlannedStop TZSQLiteCachedResultSet::FetchPlanned() {
  using TZPlannedStop = TZSQLiteResultSet::TZPlannedStop;
  if (planOff_ || MaxRows > 0 || !native_) return TZPlannedStop::None;
  // Made anew for each run of rows: the layout and the texts' room may have
  // changed since. A layout without a plan keeps none: its columns only
  // ever become streams.
  plan_ = native_->PlanRows(*RowAccessor);
  if (plan_.empty()) {
    planOff_ = true;
    return TZPlannedStop::None;
  }
  if (!native_->BeginPlanned()) return TZPlannedStop::None;
  // Fresh rows are taken and listed a batch at a time; those a batch did
  // not fill (or the list could not take) go back to the pool. The batches
  // grow, so that a small result takes few rows it does not need.
  constexpr std::size_t kBatch = 256;
  TZRowBuffer* rows[kBatch];
  std::size_t batch = 8;
  const auto giveBack = [this, &rows, &batch](std::size_t from) {
    for (std::size_t k = from; k < batch; ++k) FreeRow(rows[k]);
  };
  for (;; batch = std::min(2 * batch, kBatch)) {
    NewRows(rows, batch);
    const auto stored = static_cast<std::size_t>(native_->StepPlanned(plan_.data(), rows, static_cast<int>(batch)));
    TakeRowIndexes(stored);
    const std::size_t before = RowsList.size();
    try {
      AppendRows(rows, stored);
    } catch (...) {
      giveBack(RowsList.size() - before);
      throw;
    }
    giveBack(stored);
    planStored_ += static_cast<std::int64_t>(stored);
    if (stored < batch) break;
  }
  const TZPlannedStop stop = native_->FinishPlanned();
  if (stop == TZPlannedStop::Read && ++planMissed_ > 32 && planMissed_ > planStored_ / 8) planOff_ = true;
  return stop;
}

void TZSQLiteCachedResultSet::FetchAll() {
  using TZPlannedStop = TZSQLiteResultSet::TZPlannedStop;
  for (;;) {
    switch (FetchPlanned()) {
      case TZPlannedStop::End: return;
      // The row that stopped the plan is current in the cursor already.
      case TZPlannedStop::Read: FetchNativeRow([] { return true; }); break;
      case TZPlannedStop::None:
        if (!TZSQLiteCachedResultSet::Fetch()) return;
        break;
    }
  }
}

// A column the cursor widened is laid out at least twice as wide (up to the
// widest fixed text), so that ever longer values do not relay the rows each
// time.
void TZSQLiteCachedResultSet::WidenColumns() {
  widenings_ = native_->Widenings();
  const TZColumnInfoList& wanted = native_->GetColumnsInfo();
  TZColumnInfoList columns;
  for (int i = 0; i < ColumnsInfo.Count(); ++i) {
    const TZColumnInfo& have = ColumnsInfo[i];
    const TZColumnInfo& want = wanted[i];
    if (have.ColumnType != stString && have.ColumnType != stBytes) continue;
    if (want.ColumnType == have.ColumnType && want.Precision <= have.Precision) continue;
    if (columns.Count() == 0) CopyColumnInfoList(ColumnsInfo, columns);
    columns[i].ColumnType = want.ColumnType;
    columns[i].Precision = std::max(want.Precision, std::min(2 * have.Precision, kMaxStringColumnLength));
  }
  if (columns.Count() != 0) ChangeColumns(columns);
}
