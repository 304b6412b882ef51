// The native MySQL result set: field descriptors to column descriptions and
// types, cursor moves over stored and streamed results, and the typed reading
// of the column texts the library delivers.

#include "sql/drivers/mysql/mysql_result_set.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mariadb/mysql.h>

#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/catalogue_query.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/identifier_convertor.h"
#include "sql/core/parsesql/statement_analyser.h"
#include "sql/drivers/mysql/mysql_connection.h"
#include "sql/drivers/mysql/mysql_result_text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/mysql/mysql_utils.h"

namespace {

// Field flags of the client protocol.
constexpr int kNotNullFlag = 1;
constexpr int kUnsignedFlag = 32;
constexpr int kBinaryFlag = 128;
constexpr int kAutoIncrementFlag = 512;
constexpr int kTimestampFlag = 1024;

// Most digits of a DECIMAL(n,0) that a 32-bit integer always holds: an
// unsigned DECIMAL(10,0) (no sign in its display length) does not fit.
constexpr int kMaxIntegerDecimalDigits = 9;
// Most digits a double and a 64-bit integer always keep; an exact number
// with more is carried as its text, so that no digit is lost.
constexpr int kMaxDoubleDigits = 15;
constexpr int kMaxLongDigits = 18;
// The character set of binary strings: their bytes are no text.
constexpr int kBinaryCharset = 63;
// The most bytes of a UTF-8 (utf8mb4) character.
constexpr int kUtf8BytesPerCharacter = 4;

// Character sets with a character for every value a column of them holds:
// the server sends their texts in UTF-8 as they are.
bool HoldsOnlyCharacters(const AnsiString& charset) {
  for (const char* name : {"utf8mb4", "utf8mb3", "utf8", "ucs2", "utf16", "utf16le", "utf32", "binary"})
    if (charset == name) return true;
  return false;
}

AnsiString QuotedName(const AnsiString& name) {
  AnsiString result = "`";
  for (char c : name) result += c == '`' ? AnsiString("``") : AnsiString(1, c);
  return result + "`";
}

TZSQLType DecimalType(IZMySQLPlainDriver* plainDriver, MYSQL_FIELD* field, int flags) {
  const int length = plainDriver->GetFieldLength(field);
  const int decimals = plainDriver->GetFieldDecimals(field);
  const int digits = length - (decimals != 0 ? 1 : 0) - ((flags & kUnsignedFlag) ? 0 : 1);
  if (decimals != 0) return digits > kMaxDoubleDigits ? stString : stDouble;
  if (digits > kMaxLongDigits) return stString;
  return digits > kMaxIntegerDecimalDigits ? stLong : stInteger;
}

// The greatest FLOAT and DOUBLE, as the shortest texts of those doubles: a
// number beyond is stored as that end, or 0 below an unsigned column's 0,
// by a session that is not strict.
constexpr char kGreatestFloat[] = "3.4028234663852886E38";
constexpr char kGreatestDouble[] = "1.7976931348623157E308";

// The range of a number field as its declaration gives it, as decimal
// texts; both left empty for a field of another type and a DECIMAL without
// a fixed scale.
TZKeptRange DeclaredRange(IZMySQLPlainDriver* plainDriver, MYSQL_FIELD* field, int flags) {
  const bool isSigned = (flags & kUnsignedFlag) == 0;
  const int type = plainDriver->GetFieldType(field);
  int bits = 0;
  switch (type) {
    case MYSQL_TYPE_TINY: bits = 8; break;
    case MYSQL_TYPE_SHORT: bits = 16; break;
    case MYSQL_TYPE_INT24: bits = 24; break;
    case MYSQL_TYPE_LONG: bits = 32; break;
    case MYSQL_TYPE_LONGLONG: bits = 64; break;
    // A number beyond is stored as 0, or as the nearest end by a session
    // that is not strict; 1 to 99 become years of this century or the last.
    case MYSQL_TYPE_YEAR: return {"1901", "2155", true};
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: break;
    default: return {};
  }
  if (bits > 0) {
    const std::uint64_t half = std::uint64_t{1} << (bits - 1);
    return {isSigned ? "-" + std::to_string(half) : std::string("0"),
            std::to_string(isSigned ? half - 1 : half - 1 + half)};
  }
  const int decimals = plainDriver->GetFieldDecimals(field);
  const bool isDecimal = type == MYSQL_TYPE_DECIMAL || type == MYSQL_TYPE_NEWDECIMAL;
  if (decimals >= kNotFixedDecimals) {
    if (isDecimal) return {};
    const AnsiString greatest = type == MYSQL_TYPE_FLOAT ? kGreatestFloat : kGreatestDouble;
    return {isSigned ? "-" + greatest : AnsiString("0"), greatest};
  }
  // A FLOAT(M,D)'s or DOUBLE(M,D)'s length is M; a DECIMAL's counts its
  // point and sign too.
  const int digits = plainDriver->GetFieldLength(field) -
                     (isDecimal ? (decimals != 0 ? 1 : 0) + (isSigned ? 1 : 0) : 0);
  if (digits <= 0 || decimals > digits) return {};
  const AnsiString greatest =
      (digits > decimals ? AnsiString(static_cast<std::size_t>(digits - decimals), '9') : AnsiString("0")) +
      (decimals > 0 ? "." + AnsiString(static_cast<std::size_t>(decimals), '9') : AnsiString());
  return {isSigned ? "-" + greatest : AnsiString("0"), greatest};
}

TZSQLType SignedOrUnsigned(int flags, TZSQLType signedType, TZSQLType unsignedType) {
  return (flags & kUnsignedFlag) ? unsignedType : signedType;
}

TZSQLType FieldTypeByCode(IZMySQLPlainDriver* plainDriver, MYSQL_FIELD* field, int flags) {
  switch (plainDriver->GetFieldType(field)) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return DecimalType(plainDriver, field, flags);
    case MYSQL_TYPE_TINY:
      return SignedOrUnsigned(flags, stByte, stShort);
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
      return SignedOrUnsigned(flags, stShort, stInteger);
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
      return SignedOrUnsigned(flags, stInteger, stLong);
    case MYSQL_TYPE_LONGLONG:
      // Above 2^53 no double holds an unsigned value: its digits are kept.
      return SignedOrUnsigned(flags, stLong, stString);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return stDouble;
    case MYSQL_TYPE_NULL:
      return stString;
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME:
      return stTimestamp;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return stDate;
    case MYSQL_TYPE_TIME:
      return stTime;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
      return stString;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
      return plainDriver->GetFieldCharsetNr(field) == kBinaryCharset ? stBytes : stString;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY:
      return stBinaryStream;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      return (flags & kBinaryFlag) ? stBinaryStream : stAsciiStream;
    default:
      throw Exception(SZUnknownMySQLDataType);
  }
}

}  // namespace

TZSQLType ConvertMySQLFieldToSQLType(IZMySQLPlainDriver* plainDriver, MYSQL_FIELD* field, int flags,
                                     int bytesPerCharacter) {
  TZSQLType type = FieldTypeByCode(plainDriver, field, flags);
  if (plainDriver->GetFieldLength(field) / bytesPerCharacter <= kMaxStringColumnLength) return type;
  if (type == stString) return stAsciiStream;
  return type == stBytes ? stBinaryStream : type;
}

// --- metadata

TZMySQLResultSetMetadata::TZMySQLResultSetMetadata(Ref<IZDatabaseMetadata> metadata, const AnsiString& sql,
                                                   TZAbstractResultSet* parentResultSet, bool streamed)
    : TZAbstractResultSetMetadata(std::move(metadata), sql, parentResultSet), streaming_(streamed) {
  // The session of a streamed result is busy until its last row is read, so
  // the catalogue cannot be asked meanwhile: the driver's descriptions stand.
  if (streamed) Loaded = true;
}

void TZMySQLResultSetMetadata::StreamEnded() {
  if (!streaming_) return;
  streaming_ = false;
  Loaded = !Metadata();
}

TZSQLType TZMySQLResultSetMetadata::GetColumnType(int column) {
  if (!Loaded && Metadata()) LoadColumns();
  return TZAbstractResultSetMetadata::GetColumnType(column);
}

void TZMySQLResultSetMetadata::LoadColumn(int columnIndex, TZColumnInfo& columnInfo, IZSelectSchema* selectSchema) {
  const TZColumnInfo described = columnInfo;
  TZAbstractResultSetMetadata::LoadColumn(columnIndex, columnInfo, selectSchema);
  if (described.TableName.empty()) columnInfo = described;
}

bool TZMySQLResultSetMetadata::DeclaredRange(int column, TZKeptRange& range) const {
  if (column < 1 || column > static_cast<int>(declared_.size()) || declared_[column - 1].range.greatest.empty())
    return false;
  range = declared_[column - 1].range;
  return true;
}

int TZMySQLResultSetMetadata::DeclaredBits(int column) const {
  return column < 1 || column > static_cast<int>(declared_.size()) ? 0 : declared_[column - 1].bits;
}

void TZMySQLResultSetMetadata::SetDeclared(int column, TZKeptRange range, int bits) {
  if (static_cast<int>(declared_.size()) < column) declared_.resize(static_cast<std::size_t>(column));
  declared_[column - 1] = {std::move(range), bits};
}

// --- result set

TZMySQLResultSet::TZMySQLResultSet(Ref<IZMySQLPlainDriver> plainDriver, const Ref<IZStatement>& statement,
                                   const AnsiString& sql, MYSQL* handle, bool useResult)
    : TZAbstractResultSet(statement, sql), handle_(handle), plainDriver_(std::move(plainDriver)),
      useResult_(useResult) {
  Ref<IZDatabaseMetadata> databaseMetadata;
  if (statement)
    if (Ref<IZConnection> connection = statement->GetConnection()) {
      databaseMetadata = connection->GetMetadata();
      if (Ref<IZMySQLConnection> session = Query<IZMySQLConnection>(connection)) {
        utf8_ = session->IsUtf8Session();
        utf8Results_ = !utf8_;
      }
      // Only a bracket opens a row source of the statement's own.
      if (sql.find('(') != AnsiString::npos) {
        TZDefaultIdentifierConvertor names(databaseMetadata);
        const TZTokenList tokens = connection->GetTokenizer()->TokenizeBufferToList(
            sql, toSkipComments | toSkipEOF | toUnifyWhitespaces);
        for (const AnsiString& name : StatementQueryNames(tokens)) queryNames_.push_back(names.Unquote(name));
      }
    }
  // What a SHOW statement lists are names and descriptions, not values:
  // a character the code page lacks reads there as "?", as the server
  // itself would give it, so that a program can still name what it lists
  // (a table no statement of the session can name fails by that "?").
  const AnsiString start = UpperCase(TrimLeft(sql).substr(0, 5));
  describing_ = utf8Results_ && start.rfind("SHOW", 0) == 0 &&
                (start.size() == 4 || !std::isalpha(static_cast<unsigned char>(start[4])));
  auto metadata = std::make_unique<TZMySQLResultSetMetadata>(std::move(databaseMetadata), sql, this, useResult);
  described_ = metadata.get();
  SetMetadata(std::move(metadata));
  SetConcurrency(rcReadOnly);
  Open();
}

void TZMySQLResultSet::Open() {
  if (ResultSetConcurrency == rcUpdatable) throw EZSQLException(SZLiveResultSetsAreNotSupported);
  if (useResult_) {
    queryHandle_.Reset(plainDriver_.get(), plainDriver_->UseResult(handle_));
    LastRowNo = 0;
  } else {
    queryHandle_.Reset(plainDriver_.get(), plainDriver_->StoreResult(handle_));
    LastRowNo = queryHandle_ ? static_cast<int>(plainDriver_->GetRowCount(queryHandle_.get())) : 0;
  }
  if (!queryHandle_) {
    // A stored result fails whole when the server fails while sending it.
    CheckMySQLError(plainDriver_.get(), handle_, lcOther, "FETCH");
    throw EZSQLException(SZCanNotRetrieveResultSetData);
  }

  try {
    ColumnsInfo.Clear();
    convertText_.clear();
    converted_.clear();
    origins_.clear();
    storePlan_.clear();
    planTypes_ = nullptr;
    const int fieldCount = plainDriver_->GetFieldCount(queryHandle_.get());
    for (int i = 0; i < fieldCount; ++i) {
      plainDriver_->SeekField(queryHandle_.get(), static_cast<MYSQL_FIELD_OFFSET>(i));
      MYSQL_FIELD* field = plainDriver_->FetchField(queryHandle_.get());
      if (!field) break;
      AddColumn(field);
    }
  } catch (...) {
    queryHandle_.Reset();
    throw;
  }
  TZAbstractResultSet::Open();
}

AnsiString TZMySQLResultSet::ResultName(const char* name) {
  if (!name) return AnsiString();
  if (!utf8Results_ || !HoldsNonAscii(name)) return name;
  AnsiString result;
  TUtf8Refusal refusal;
  if (!Utf8ToExactAnsi(name, result, refusal)) throw EZSQLException(RefusedNameText(refusal, ColumnsInfo.Count() + 1));
  return result;
}

void TZMySQLResultSet::AddColumn(MYSQL_FIELD* field) {
  const int flags = plainDriver_->GetFieldFlags(field);
  // A text of a session that gets UTF-8 in the program's code page: the
  // server declares room for 4 bytes a character, the code page needs one.
  const bool text = plainDriver_->GetFieldCharsetNr(field) != kBinaryCharset;
  const int bytesPerCharacter = utf8Results_ && text ? kUtf8BytesPerCharacter : 1;
  convertText_.push_back(utf8Results_ && text);
  converted_.emplace_back();
  TZValueOrigin& origin = origins_.emplace_back();
  origin.Float = plainDriver_->GetFieldType(field) == MYSQL_TYPE_FLOAT &&
                 plainDriver_->GetFieldDecimals(field) >= kNotFixedDecimals;
  const IZMySQLPlainDriver::TZFieldOrigin source = plainDriver_->GetFieldOrigin(field);
  if (origin.Float || (text && (utf8_ || utf8Results_) && !describing_)) {
    // A column of the statement's own row source is named by the source,
    // whose values no statement can read again, even where a table shares
    // its name.
    const AnsiString table = ResultName(source.Table);
    const bool ownSource = std::any_of(queryNames_.begin(), queryNames_.end(),
                                       [&](const AnsiString& name) { return SameText(name, table); });
    if (!table.empty() && *source.Column && !ownSource) {
      // A streamed result keeps the session busy: it cannot be asked then.
      origin.State = useResult_ ? TZValueOrigin::TState::Streamed : TZValueOrigin::TState::Unknown;
      origin.Database = ResultName(source.Database);
      origin.Table = table;
      origin.Column = ResultName(source.Column);
    } else {
      origin.State = TZValueOrigin::TState::Untraced;
    }
  }
  TZColumnInfo& column = ColumnsInfo.Add();
  const char* table = plainDriver_->GetFieldTable(field);
  column.ColumnLabel = ResultName(plainDriver_->GetFieldName(field));
  column.TableName = ResultName(table);
  // Computed columns come with an empty table name from newer libraries.
  column.ReadOnly = table == nullptr || *table == '\0';
  column.ColumnType = ConvertMySQLFieldToSQLType(plainDriver_.get(), field, flags, bytesPerCharacter);
  // An exact number with more digits than a double or a 64-bit integer
  // keeps comes as its digits: it sorts, matches and reads by its value.
  const int fieldType = plainDriver_->GetFieldType(field);
  column.DecimalText = column.ColumnType == stString && (fieldType == MYSQL_TYPE_NEWDECIMAL ||
                                                         fieldType == MYSQL_TYPE_DECIMAL ||
                                                         fieldType == MYSQL_TYPE_LONGLONG);
  column.ColumnDisplaySize = plainDriver_->GetFieldLength(field) / bytesPerCharacter;
  // A DECIMAL(M,M)'s length counts its sign, point and M places, not the 0
  // its texts show before the point: "-0.99" is 5 characters.
  const int decimals = plainDriver_->GetFieldDecimals(field);
  const bool isDecimal = fieldType == MYSQL_TYPE_NEWDECIMAL || fieldType == MYSQL_TYPE_DECIMAL;
  if (isDecimal && decimals > 0 && column.ColumnDisplaySize - 1 - ((flags & kUnsignedFlag) ? 0 : 1) == decimals)
    ++column.ColumnDisplaySize;
  // The longest value's bytes in UTF-8 are no measure of its characters.
  const int longest = bytesPerCharacter > 1 ? 0 : plainDriver_->GetFieldMaxLength(field);
  column.Precision = std::max(longest, column.ColumnDisplaySize);
  column.Scale = decimals;
  column.AutoIncrement = (flags & (kAutoIncrementFlag | kTimestampFlag)) != 0;
  column.Signed = (flags & kUnsignedFlag) == 0;
  column.Nullable = (flags & kNotNullFlag) ? ntNoNulls : ntNullable;
  // A BIT's length is its bits.
  const int bits = fieldType == MYSQL_TYPE_BIT ? plainDriver_->GetFieldLength(field) : 0;
  described_->SetDeclared(ColumnsInfo.Count(), DeclaredRange(plainDriver_.get(), field, flags), bits);
}

void TZMySQLResultSet::Close() {
  queryHandle_.Reset();
  rowHandle_ = nullptr;
  TZAbstractResultSet::Close();
}

bool TZMySQLResultSet::Next() {
  if (!queryHandle_) return false;
  if (MaxRows > 0 && RowNo >= MaxRows) return false;
  rowHandle_ = plainDriver_->FetchRow(queryHandle_.get());
  if (!rowHandle_) {
    // A streamed result ends the same way when the server fails midway:
    // only the session's error tells a short result from a whole one.
    if (useResult_ && !streamEnded_) {
      CheckMySQLError(plainDriver_.get(), handle_, lcOther, "FETCH");
      EndStream();
    }
    if (LastRowNo >= RowNo) RowNo = LastRowNo + 1;
    return false;
  }
  ++RowNo;
  if (LastRowNo < RowNo) LastRowNo = RowNo;
  return true;
}

void TZMySQLResultSet::EndStream() {
  streamEnded_ = true;
  described_->StreamEnded();
}

void TZMySQLResultSet::ReadOut() {
  if (!useResult_ || streamEnded_ || !queryHandle_) return;
  rowHandle_ = nullptr;
  while (plainDriver_->FetchRow(queryHandle_.get())) {
  }
  CheckMySQLError(plainDriver_.get(), handle_, lcOther, "FETCH");
  EndStream();
}

bool TZMySQLResultSet::MoveAbsolute(int row) {
  CheckClosed();
  if (MaxRows > 0 && row > MaxRows) return false;
  if (useResult_) RaiseForwardOnlyException();
  if (row < 0) row = std::max(LastRowNo + row + 1, 0);
  if (row <= LastRowNo + 1) {
    RowNo = row;
    rowHandle_ = nullptr;
    if (row >= 1 && row <= LastRowNo) {
      plainDriver_->SeekData(queryHandle_.get(), static_cast<std::uint32_t>(row - 1));
      rowHandle_ = plainDriver_->FetchRow(queryHandle_.get());
    }
  }
  return rowHandle_ != nullptr;
}

void TZMySQLResultSet::PlanStore(const TZRowAccessor& dest, const TZColumnInfoList& columns) {
  const int count = columns.Count();
  if (count > ColumnsInfo.Count()) throw ERangeError(SRangeError);
  const TZSQLType* rowTypes = dest.ColumnTypes().data();
  storePlan_.assign(count, {});
  for (int i = 0; i < count; ++i) {
    TZStoreStep& step = storePlan_[i];
    step.Type = columns[i].ColumnType;
    step.Convert = convertText_[i];
    if (step.Type != rowTypes[i]) continue;
    switch (step.Type) {
      case stInteger: step.Kind = TZStoreKind::Integer; break;
      case stLong: step.Kind = TZStoreKind::Long; break;
      case stDouble: step.Kind = TZStoreKind::Double; break;
      case stString: step.Kind = TZStoreKind::Text; break;
      case stTimestamp: step.Kind = TZStoreKind::Moment; break;
      default: break;
    }
  }
  planTypes_ = rowTypes;
}

inline void TZMySQLResultSet::StoreValue(int i, const char* text, std::size_t length, TZRowAccessor& dest,
                                         const TZRowAccessor::TZRowSlots& slots) {
  TZStoreStep& step = storePlan_[i];
  if (MaySendAlike(i, {text, length})) CheckSentAlike(i + 1, {text, length});
  if (step.Convert && HoldsNonAscii({text, length})) text = SessionText(i + 1, text, length);
  std::uint8_t* slot = slots.Slot(i);
  switch (step.Kind) {
    case TZStoreKind::Integer: return TZRowAccessor::StoreOwnType(slot, ColumnIntegerInRange<int>(text, length, dest.ColumnNames()[i]));
    case TZStoreKind::Long: return TZRowAccessor::StoreOwnType(slot, ColumnIntegerOrZero<std::int64_t>(text, length));
    case TZStoreKind::Double:
      return TZRowAccessor::StoreOwnType(slot, static_cast<double>(ColumnFloatOrZero(text, length)));
    case TZStoreKind::Text:
      if (length > static_cast<std::size_t>(slots.Lengths[i] - TZRowAccessor::kTextSlotExtra)) break;
      return TZRowAccessor::StoreFittingText(slot, text, length);
    case TZStoreKind::Moment:
      if (TDateTime moment = 0; TryColumnTimestamp(text, length, moment, &step.Day))
        return TZRowAccessor::StoreOwnType(slot, moment);
      break;
    case TZStoreKind::General: break;
  }
  // Any other value is read by the getters, which refuse by name what the
  // column cannot hold.
  if (!StoreColumnText(text, length, dest, i + 1, step.Type)) CopyResultSetColumn(*this, i + 1, dest, i + 1, step.Type);
}

void TZMySQLResultSet::StoreRow(TZRowAccessor& dest, const TZColumnInfoList& columns, TZRowRefusals& refusals) {
  if (!rowHandle_) throw EZSQLException(SZRowDataIsNotAvailable);
  const TZSQLType* rowTypes = dest.ColumnTypes().data();
  if (rowTypes != planTypes_ || storePlan_.size() != static_cast<std::size_t>(columns.Count()))
    PlanStore(dest, columns);
  const unsigned long* lengths = plainDriver_->FetchLengths(queryHandle_.get());
  const TZRowAccessor::TZRowSlots slots = dest.Slots();
  const int count = static_cast<int>(storePlan_.size());
  for (int i = 0; i < count; ++i) {
    const char* text = rowHandle_[i];
    // The fresh row is null already.
    if (!text) continue;
    try {
      StoreValue(i, text, lengths ? lengths[i] : std::strlen(text), dest, slots);
    } catch (const EZSQLException& refusal) {
      // The row stays in the result: only this value is refused, again
      // each time it is read.
      dest.MarkRefused(i + 1);
      refusals.Add(dest.RowBuffer()->Index, i + 1, refusal.Message());
    }
  }
}

// --- values

const char* TZMySQLResultSet::SessionText(int columnIndex, const char* text, std::size_t& length) {
  if (!convertText_[columnIndex - 1] || !HoldsNonAscii({text, length})) return text;
  AnsiString& result = converted_[columnIndex - 1];
  TUtf8Refusal refusal;
  if (!Utf8ToExactAnsi({text, length}, result, refusal)) {
    if (describing_ && !refusal.Malformed) {
      result = Utf8ToAnsi({text, length});
      length = result.size();
      return result.c_str();
    }
    RaiseNotUtf8(columnIndex, refusal);
  }
  length = result.size();
  return result.c_str();
}

void TZMySQLResultSet::CheckSentAlike(int columnIndex, std::string_view text) {
  TZValueOrigin& origin = origins_[columnIndex - 1];
  using TState = TZValueOrigin::TState;
  if (origin.State == TState::Unknown) ListSentAlike(origin);
  if (origin.State == TState::None) return;
  if (origin.State == TState::Lossy && origin.SentAlike.find(text) == origin.SentAlike.end()) return;
  const AnsiString shown = utf8Results_ ? Utf8MessageToAnsi(text) : AnsiString(text);
  const AnsiString label = Metadata->GetColumnLabel(columnIndex), row = IntToStr(RowNo);
  switch (origin.State) {
    case TState::Streamed:
      throw EZSQLException(Format(origin.Float ? SZStreamedFloat : SZStreamedQuestionMark,
                                  {shown, label, row, origin.Column, origin.Name()}));
    case TState::Untraced:
      throw EZSQLException(Format(origin.Float ? SZUntracedFloat : SZUntracedQuestionMark, {shown, label, row}));
    default:
      if (origin.Float)
        throw EZSQLException(Format(SZFloatSentRounded, {shown, label, row, origin.Column, origin.Name()}));
      throw EZSQLException(
          Format(SZColumnSentAlike, {shown, label, row, origin.Column, origin.Name(), origin.Charset}));
  }
}

AnsiString TZMySQLResultSet::TZValueOrigin::Name() const {
  return Database.empty() ? Table : Database + "." + Table;
}

AnsiString TZMySQLResultSet::TZValueOrigin::From() const {
  return (Database.empty() ? AnsiString() : QuotedName(Database) + ".") + QuotedName(Table);
}

void TZMySQLResultSet::ListSentAlike(TZValueOrigin& origin) {
  origin.State = TZValueOrigin::TState::None;
  Ref<IZStatement> statement = GetStatement();
  Ref<IZConnection> connection = statement ? statement->GetConnection() : nullptr;
  if (!connection) return;
  const AnsiString column = QuotedName(origin.Column), table = origin.From();
  AnsiString charset;
  try {
    TZCatalogueQuery named(*connection, "SELECT CHARSET(" + column + ") FROM " + table + " LIMIT 1");
    if (named.Next()) charset = named->GetString(1);
  } catch (const EZSQLException&) {
    // A derived table or a common table expression: the server names it
    // as the table, and no statement can read it again. Nor can the session
    // be asked while it owes another result (a called procedure's status).
    origin.State = TZValueOrigin::TState::Untraced;
    return;
  }
  AnsiString sentAlike;
  if (origin.Float) {
    // The six digits the server sends read back as another FLOAT.
    sentAlike = "SELECT DISTINCT CAST(" + column + " AS CHAR) FROM " + table + " WHERE " + column + "<>CAST(CAST(" +
                column + " AS CHAR) AS FLOAT)";
  } else {
    if (charset.empty() || HoldsOnlyCharacters(LowerCase(charset))) return;
    // Bytes that come back otherwise from UTF-8 have no character: what they
    // are sent as stands for other bytes too.
    sentAlike = "SELECT DISTINCT CAST(CONVERT(" + column + " USING utf8mb4) AS BINARY) FROM " + table +
                " WHERE CAST(" + column + " AS BINARY)<>CAST(CONVERT(CONVERT(" + column + " USING utf8mb4) USING " +
                charset + ") AS BINARY)";
  }
  TZCatalogueQuery lossy(*connection, sentAlike);
  while (lossy.Next()) origin.SentAlike.insert(lossy->GetString(1));
  if (origin.SentAlike.empty()) return;
  origin.State = TZValueOrigin::TState::Lossy;
  origin.Charset = charset;
}

void TZMySQLResultSet::RaiseNotUtf8(int columnIndex, const TUtf8Refusal& refusal) {
  throw EZSQLException(RefusedValueText(refusal, Metadata->GetColumnLabel(columnIndex), RowNo));
}

std::string_view TZMySQLResultSet::LibraryText(int columnIndex) {
  if (!rowHandle_) throw EZSQLException(SZRowDataIsNotAvailable);
  if (columnIndex < 1 || columnIndex > ColumnsInfo.Count()) throw ERangeError(SRangeError);
  const char* text = plainDriver_->GetFieldData(rowHandle_, columnIndex - 1);
  LastWasNull = text == nullptr;
  if (!text) return {};
  // Binary values may hold NUL bytes: the library's length is the truth.
  const unsigned long* lengths = plainDriver_->FetchLengths(queryHandle_.get());
  const std::string_view result(text, lengths ? lengths[columnIndex - 1] : std::strlen(text));
  if (MaySendAlike(columnIndex - 1, result)) CheckSentAlike(columnIndex, result);
  return result;
}

const char* TZMySQLResultSet::ColumnText(int columnIndex, std::size_t* length) {
  const std::string_view text = LibraryText(columnIndex);
  if (LastWasNull) return nullptr;
  std::size_t size = text.size();
  const char* result = SessionText(columnIndex, text.data(), size);
  if (length) *length = size;
  return result;
}

const char* TZMySQLResultSet::CheckedText(int columnIndex, TZSQLType resultType) {
  CheckColumnConversion(columnIndex, resultType);
  return ColumnText(columnIndex);
}

bool TZMySQLResultSet::IsNull(int columnIndex) {
  CheckClosed();
  return ColumnText(columnIndex) == nullptr;
}

const char* TZMySQLResultSet::GetPChar(int columnIndex) {
  CheckClosed();
  return ColumnText(columnIndex);
}

AnsiString TZMySQLResultSet::GetString(int columnIndex) {
  CheckClosed();
  std::size_t length = 0;
  const char* text = ColumnText(columnIndex, &length);
  return text ? AnsiString(text, length) : AnsiString();
}

WideString TZMySQLResultSet::GetUnicodeString(int columnIndex) {
  CheckColumnConversion(columnIndex, stUnicodeString);
  // A text the server sends in UTF-8 is widened whole, never through the code page.
  if (utf8_ || convertText_[columnIndex - 1]) {
    CheckClosed();
    WideString result;
    TUtf8Refusal refusal;
    if (!Utf8ToExactWide(LibraryText(columnIndex), result, refusal)) RaiseNotUtf8(columnIndex, refusal);
    return result;
  }
  return AnsiToWide(GetString(columnIndex));
}

bool TZMySQLResultSet::GetBoolean(int columnIndex) {
  const char* text = CheckedText(columnIndex, stBoolean);
  if (!text) return false;
  // As the cached rows judge them: a text is a flag's word, 0 or 1, and a
  // number with a fraction is no Boolean ("1.5" would read as false).
  bool value = false;
  long long number = 0;
  switch (Metadata->GetColumnType(columnIndex)) {
    case stBoolean: CheckFlag(columnIndex, text); break;
    case stString:
    case stUnicodeString:
      if (!TryColumnBoolean(text, std::strlen(text), value)) RaiseNotHeld(columnIndex, text, "a Boolean");
      return value;
    case stFloat:
    case stDouble:
    case stBigDecimal:
      if (!TryColumnWholeNumber(text, std::strlen(text), number)) RaiseNotHeld(columnIndex, text, "a Boolean");
      return number != 0;
    default: break;
  }
  return StrToBoolEx(text);
}

void TZMySQLResultSet::CheckFlag(int columnIndex, const char* text) {
  // A flag column is an ENUM('Y','N'): its invalid member '' is neither.
  if (std::strcmp(text, "Y") != 0 && std::strcmp(text, "N") != 0) RaiseNotHeld(columnIndex, text, "a flag");
}

template <typename T>
T TZMySQLResultSet::WholeNumber(int columnIndex, TZSQLType type, const char* what) {
  const char* text = CheckedText(columnIndex, type);
  if (!text) return 0;
  // Digits, or a decimal whose fraction is zeros ("70000.00"); a fraction,
  // an exponent, a letter or a number beyond T would read as 0 or wrap.
  long long value = 0;
  if (!TryColumnWholeNumber(text, std::strlen(text), value) || value < std::numeric_limits<T>::min() ||
      value > std::numeric_limits<T>::max())
    RaiseNotHeld(columnIndex, text, what);
  return static_cast<T>(value);
}

std::int8_t TZMySQLResultSet::GetByte(int columnIndex) {
  return WholeNumber<std::int8_t>(columnIndex, stByte, "an 8-bit whole number");
}

std::int16_t TZMySQLResultSet::GetShort(int columnIndex) {
  return WholeNumber<std::int16_t>(columnIndex, stShort, "a 16-bit whole number");
}

int TZMySQLResultSet::GetInt(int columnIndex) {
  return WholeNumber<std::int32_t>(columnIndex, stInteger, "a 32-bit whole number");
}

std::int64_t TZMySQLResultSet::GetLong(int columnIndex) {
  return WholeNumber<std::int64_t>(columnIndex, stLong, "a 64-bit whole number");
}

float TZMySQLResultSet::GetFloat(int columnIndex) {
  return ColumnFloat(ColumnFloatOrZero(CheckedText(columnIndex, stFloat)), Metadata->GetColumnLabel(columnIndex));
}

double TZMySQLResultSet::GetDouble(int columnIndex) {
  const char* text = CheckedText(columnIndex, stDouble);
  // As the cached rows read it: an exact number of more digits than a
  // double keeps is refused, never rounded.
  if (text && *text && Metadata->IsDecimalText(columnIndex))
    return ColumnExactDouble(text, std::strlen(text), Metadata->GetColumnLabel(columnIndex));
  return static_cast<double>(ColumnFloatOrZero(text));
}

long double TZMySQLResultSet::GetBigDecimal(int columnIndex) {
  const char* text = CheckedText(columnIndex, stBigDecimal);
  // A DECIMAL(40,0) has more digits than a long double keeps: refused, never
  // rounded. An empty text reads as 0, as in the cached rows.
  if (!text || !*text) return 0;
  return ColumnExactExtended(text, std::strlen(text), Metadata->GetColumnLabel(columnIndex));
}

TByteDynArray TZMySQLResultSet::GetBytes(int columnIndex) {
  CheckColumnConversion(columnIndex, stBytes);
  return StrToBytes(GetString(columnIndex));
}

TDateTime TZMySQLResultSet::GetDate(int columnIndex) {
  const char* text = CheckedText(columnIndex, stDate);
  TDateTime value = 0;
  if (text && !TryColumnDate(text, std::strlen(text), value)) RaiseNotHeld(columnIndex, text, "a date");
  return value;
}

TDateTime TZMySQLResultSet::GetTime(int columnIndex) {
  const char* text = CheckedText(columnIndex, stTime);
  if (!text) return 0;
  return ColumnTime(text);
}

TDateTime TZMySQLResultSet::GetTimestamp(int columnIndex) {
  const char* text = CheckedText(columnIndex, stTimestamp);
  TDateTime value = 0;
  if (text && !TryColumnTimestamp(text, std::strlen(text), value)) RaiseNotHeld(columnIndex, text, "a moment");
  return value;
}

void TZMySQLResultSet::RaiseNotHeld(int columnIndex, const char* text, const char* what) {
  RaiseColumnValueNotHeld(text, std::strlen(text), Metadata->GetColumnLabel(columnIndex), what);
}

std::unique_ptr<TStream> TZMySQLResultSet::GetAsciiStream(int columnIndex) {
  CheckColumnConversion(columnIndex, stAsciiStream);
  return std::make_unique<TStringStream>(GetString(columnIndex));
}

std::unique_ptr<TStream> TZMySQLResultSet::GetUnicodeStream(int columnIndex) {
  CheckColumnConversion(columnIndex, stUnicodeStream);
  return nullptr;
}

std::unique_ptr<TStream> TZMySQLResultSet::GetBinaryStream(int columnIndex) {
  CheckColumnConversion(columnIndex, stBinaryStream);
  return std::make_unique<TStringStream>(GetString(columnIndex));
}

Ref<IZBlob> TZMySQLResultSet::GetBlob(int columnIndex) {
  CheckBlobColumn(columnIndex);
  if (IsNull(columnIndex)) return MakeRef<TZAbstractBlob>();
  AnsiString value = GetString(columnIndex);
  return TZAbstractBlob::CreateWithData(value.data(), static_cast<int>(value.size()));
}

// --- TZMySQLCachedResultSet

bool TZMySQLCachedResultSet::Utf8Text(int columnIndex) {
  const TZSQLType type = GetMetadata()->GetColumnType(columnIndex);
  return utf8_ && (type == stString || type == stAsciiStream);
}

WideString TZMySQLCachedResultSet::GetUnicodeString(int columnIndex) {
  if (!Utf8Text(columnIndex)) return TZNativeCachedResultSet::GetUnicodeString(columnIndex);
  WideString result;
  TUtf8Refusal refusal;
  if (!Utf8ToExactWide(GetString(columnIndex), result, refusal))
    throw EZSQLException(RefusedValueText(refusal, GetMetadata()->GetColumnLabel(columnIndex), GetRow()));
  return result;
}

void TZMySQLCachedResultSet::PostUpdates() {
  if (IsPendingUpdates() && native_ && native_->Streamed()) {
    FetchAll();
    native_->ReadOut();
  }
  TZNativeCachedResultSet::PostUpdates();
}

void TZMySQLCachedResultSet::UpdateUnicodeString(int columnIndex, const WideString& value) {
  if (!Utf8Text(columnIndex)) return TZNativeCachedResultSet::UpdateUnicodeString(columnIndex, value);
  UpdateString(columnIndex, WideToUtf8(value));
}
