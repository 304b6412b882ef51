// The descriptor area: buffers, declared types, the typed setters and
// getters and the piecewise reading of long values.

#include "sql/drivers/asa/asa_sqlda.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/asa/asa_utils.h"

namespace {

// This text and the next two are raised as assertions, for a wrong use of the area; running out of
// memory goes through CreateException instead.
constexpr char kNotInitialized[] = "SQLDA not initialized.";
constexpr char kOutOfRange[] = "Out of Range.";
constexpr char kNoMemory[] = "No memory for variable in SQLDA.";
constexpr char kNotEnoughMemory[] = "Not enough memory for SQLDA";

// The client hands out long values in pieces of at most this many bytes.
constexpr int kBlobPiece = 32700;
// Texts and binaries this long or longer travel as long values.
constexpr std::size_t kLongFrom = 256;
// Added to the length of a long value to get its buffer size. It leaves 65535 - 16 = 65519 bytes
// for the value itself.
constexpr int kLongHeader = 16;
// The most a long variable holds: its length with the header is kept in 16 bits.
constexpr int kLongRoom = 0xFFFF - kLongHeader;
// Most digits a 64-bit integer and a double always keep; a decimal with more
// is fetched as its text, so that no digit is lost.
constexpr int kMaxLongDigits = 18;
// Up to this many digits a decimal with a fraction is fetched as a double.
constexpr int kMaxDoubleDigits = 15;
// Added to the length of a short text or binary. The first two bytes of the buffer hold the byte
// count and the value starts right after them.
constexpr int kVarPrefix = 4;
constexpr int kUnsignedBigintDigits = 20;  // 18446744073709551615

// The lowest bit of a type says that the variable may be null, so it is cleared before types are
// compared: 449 and 448 are the same base type.
std::int16_t BaseType(std::int16_t sqlType) { return static_cast<std::int16_t>(sqlType & ~1); }
bool IsLongType(std::int16_t sqlType) {
  return BaseType(sqlType) == DT_LONGVARCHAR || BaseType(sqlType) == DT_LONGBINARY;
}

[[noreturn]] void RangeError() { throw ERangeError(SRangeError); }

// Copies the bytes instead of casting the pointer, so the untyped buffer needs no particular
// alignment. The buffer must exist and hold at least sizeof(T) bytes; the getters make sure of the
// first with CheckRange.
template <class T>
T Read(const SQLVAR& var) {
  T value;
  std::memcpy(&value, var.sqldata, sizeof value);
  return value;
}

// Also marks the variable as not null. The buffer must already have been sized by SetFieldType,
// since nothing is checked here.
template <class T>
void Write(SQLVAR& var, T value) {
  std::memcpy(var.sqldata, &value, sizeof value);
  if (var.sqlind) *var.sqlind = 0;
}

// The text of a decimal of precision digits: a sign, a leading zero and a
// point besides.
int DecimalTextWidth(int precision) { return precision + 3; }

// A view into the variable's own buffer, valid only until SetFieldType reallocates it or the area
// is freed.
LONGVARCHAR* LongHeader(const SQLVAR& var) { return static_cast<LONGVARCHAR*>(var.sqldata); }

// The text of a DT_VARCHAR, never longer than its buffer holds.
AnsiString VarText(const SQLVAR& var) {
  // The count in the buffer is not taken beyond the room behind it: with sqllen 259 at most 257
  // bytes are read. GetBytes uses this too, as short binaries have the same layout.
  const std::uint16_t length = std::min<std::uint16_t>(Read<std::uint16_t>(var), var.sqllen - 2);
  return AnsiString(static_cast<const char*>(var.sqldata) + 2, length);
}

}  // namespace

TZASASQLDA::TZASASQLDA(Ref<IZASAPlainDriver> plainDriver, SQLCA* handle, AnsiString cursorName, int count)
    : plainDriver_(std::move(plainDriver)), handle_(handle), cursorName_(std::move(cursorName)) {
  AllocateSQLDA(count);
}

// Value buffers are allocated here and not by the client, so they have to be released along with
// the descriptor.
TZASASQLDA::~TZASASQLDA() { FreeSQLDA(); }

// Logs the message before throwing and does not return, which is why functions with a result may
// end with this call.
void TZASASQLDA::CreateException(const AnsiString& msg) {
  DriverManager()->LogError(lcOther, plainDriver_->GetProtocol(), "", -1, msg);
  throw EZSQLException(-1, Format(SZSQLError1, {msg}));
}

// Result columns have names and statement parameters may not: index 0 without a name reads
// "Parameter 1".
AnsiString TZASASQLDA::VariableName(int index) {
  const AnsiString name = GetFieldName(index);
  return name.empty() ? Format("Parameter %d", {index + 1}) : "Column " + name;
}

void TZASASQLDA::RaiseBeyond(int index, std::int64_t value, const char* typeName) {
  throw EZSQLException(VariableName(index) + ": " + Format(SZNumberOutOfRange, {IntToStr(value), AnsiString(typeName)}));
}

void TZASASQLDA::RaiseTooLong(int index, std::int64_t size) {
  throw EZSQLException(Format("%s: A value of %s bytes is longer than the %d bytes a variable carries",
                              {VariableName(index), IntToStr(size), kLongRoom}));
}

// Names the type the buffer has now, which can differ from the type the server declared.
void TZASASQLDA::ConversionError(int index) {
  CreateException(Format(SZConvertionErrorForField,
                         {GetFieldName(index), ConvertASATypeToString(area_->sqlvar[index].sqltype)}));
}

// The limit is sqld, the variables in use, and not sqln, the variables allocated. An area that is
// allocated but not yet counted therefore refuses every index.
SQLVAR& TZASASQLDA::CheckIndex(int index) {
  if (!area_) throw EAssertionFailed(kNotInitialized);
  if (index < 0 || index >= area_->sqld) throw EAssertionFailed(kOutOfRange);
  return area_->sqlvar[index];
}

// Used by the getters, which need a buffer to read. Functions that only ask about a variable, and
// the setters that create its buffer, are content with CheckIndex.
SQLVAR& TZASASQLDA::CheckRange(int index) {
  SQLVAR& var = CheckIndex(index);
  if (!var.sqldata) throw EAssertionFailed(kNoMemory);
  return var;
}

// Frees the old area first, so pointers and references into it are dead after this call.
void TZASASQLDA::AllocateSQLDA(int count) {
  FreeSQLDA();
  area_ = plainDriver_->alloc_sqlda(static_cast<unsigned>(count));
  if (!area_) CreateException(kNotEnoughMemory);
  // Sized by sqln so that there is an entry for each variable SetFieldType can reach; the zeros
  // stay until a description or a setter replaces them.
  declaredTypes_.assign(area_->sqln, DeclaredType{0, 0});
}

// May be called repeatedly: a freed area is null and is skipped. Afterwards GetFieldCount gives 0,
// by which the result set knows that it must allocate again.
void TZASASQLDA::FreeSQLDA() {
  if (area_) {
    // Runs over all allocated variables and not just the counted ones, so that no buffer is left
    // behind when sqld is smaller.
    for (int i = 0; i < area_->sqln; ++i) {
      // The buffers come from realloc in SetFieldType, so they go back through free. Clearing the
      // pointers keeps them out of the client's reach when it releases the descriptor.
      std::free(area_->sqlvar[i].sqldata);
      area_->sqlvar[i].sqldata = nullptr;
    }
    plainDriver_->free_sqlda(area_);
    area_ = nullptr;
  }
  declaredTypes_.clear();
}

// Gives a variable its type and a buffer to match, and empties long, text and binary ones. Setters
// call this before storing the value; the length counts the value's bytes without header or
// prefix.
void TZASASQLDA::SetFieldType(int index, std::int16_t sqlType, int length, bool updateDeclared) {
  SQLVAR& var = CheckIndex(index);
  const bool isLong = IsLongType(sqlType);
  const std::int16_t base = BaseType(sqlType);
  // A text of 255 bytes takes 259 and a long value of 65519 takes 65535, the most that sqllen can
  // record in its 16 bits.
  const int size = isLong ? length + kLongHeader : (base == DT_VARCHAR || base == DT_BINARY) ? length + kVarPrefix
                                                                                              : length;
  // Checked before anything changes, so a refused value leaves the variable as it was.
  if (length < 0 || size > 0xFFFF) RangeError();
  // At least one byte is asked for, because realloc with size 0 may return null, which would look
  // like a failure. The result goes to a local first, so on failure the variable keeps its old
  // buffer.
  void* buffer = std::realloc(var.sqldata, static_cast<std::size_t>(std::max(size, 1)));
  if (!buffer) CreateException(kNotEnoughMemory);
  var.sqldata = buffer;
  if (isLong) {
    LONGVARCHAR* header = LongHeader(var);
    // array_len is the room for the value, while the two zeros say that nothing is stored yet.
    header->array_len = static_cast<std::uint32_t>(length);
    header->stored_len = 0;
    header->untrunc_len = 0;
    header->array[0] = 0;
  } else if (base == DT_VARCHAR || base == DT_BINARY) {
    // A reallocated buffer still holds old bytes; without a zero count VarText would take them for
    // a value.
    Write<std::uint16_t>(var, 0);
  }
  var.sqltype = sqlType;
  var.sqllen = static_cast<std::uint16_t>(size);
  // Setters pass true, so the declared type follows the new value. InitFields and
  // MakeRoomForLongValues pass false, to keep what the server described after the buffer has taken
  // another type.
  if (updateDeclared) declaredTypes_[index] = {var.sqltype, var.sqllen};
}

// Turns the server's description into the types the values are fetched as, and allocates their
// buffers. It must run once for each description: a second run would record the replaced types as
// the declared ones.
void TZASASQLDA::InitFields() {
  for (int i = 0; i < GetFieldCount(); ++i) {
    const SQLVAR& var = area_->sqlvar[i];
    declaredTypes_[i] = {var.sqltype, var.sqllen};
    // Kept aside because the types chosen below lack this bit; it is put back in the SetFieldType
    // call.
    const std::int16_t nullable = var.sqltype & 1;
    std::int16_t type = var.sqltype;
    int length = var.sqllen;
    switch (BaseType(var.sqltype)) {
      // All three are fetched as one record, and the declared type later tells which parts of it
      // count.
      case DT_DATE: case DT_TIME: case DT_TIMESTAMP:
        type = DT_TIMESTAMP_STRUCT;
        length = sizeof(DT_TIMESTAMP_STRUCT_REC);
        break;
      case DT_VARCHAR: case DT_FIXCHAR: case DT_LONGVARCHAR: case DT_STRING:
        // A text of 255 bytes stays in the row, one of 256 becomes a long value. Length 0 gives a
        // long value its header only; the bytes are read later from the cursor, unless
        // MakeRoomForLongValues provides room first.
        type = length >= static_cast<int>(kLongFrom) ? DT_LONGVARCHAR : DT_VARCHAR;
        if (type == DT_LONGVARCHAR) length = 0;
        break;
      // The length packs precision into the low byte and scale into the high byte: 522 is 2 * 256
      // + 10, ten digits with two after the point, and becomes a double.
      case DT_DECIMAL: {
        // The client converts a decimal to whatever type it is asked for.
        const int precision = length & 0xFF, scale = length >> 8;
        // Eighteen digits without a fraction fit a BIGINT, while nineteen go on to the text
        // branch.
        if (scale == 0 && precision <= kMaxLongDigits) {
          type = DT_BIGINT;
          length = sizeof(std::int64_t);
        } else if (precision <= kMaxDoubleDigits) {
          type = DT_DOUBLE;
          length = sizeof(double);
        } else {
          // A decimal of 18 digits with 2 after the point lands here, in a text 21 characters
          // wide.
          type = DT_VARCHAR;
          length = DecimalTextWidth(precision);
        }
        break;
      }
      case DT_UNSBIGINT:
        // Beyond 2^63 - 1 neither a long nor a double holds it: fetched as
        // its digits, which every path keeps.
        type = DT_VARCHAR;
        length = kUnsignedBigintDigits;
        break;
      case DT_BINARY: case DT_LONGBINARY:
        type = length >= static_cast<int>(kLongFrom) ? DT_LONGBINARY : DT_BINARY;
        if (type == DT_LONGBINARY) length = 0;
        break;
      default:
        break;
    }
    // Sets type, length and buffer together. The declared entry saved above is left alone, for the
    // functions that report type, length and scale.
    SetFieldType(i, static_cast<std::int16_t>(BaseType(type) | nullable), length, false);
  }
}

int TZASASQLDA::GetFieldCount() { return area_ ? area_->sqld : 0; }
bool TZASASQLDA::IsNullable(int index) { return CheckIndex(index).sqltype & 1; }
// A variable gets its buffer from its first setter, so in a new-value area this tells which
// columns were changed.
bool TZASASQLDA::IsAssigned(int index) { return CheckIndex(index).sqldata != nullptr; }
// A variable without an indicator counts as not null.
bool TZASASQLDA::IsNull(int index) {
  const SQLVAR& var = CheckIndex(index);
  return var.sqlind && *var.sqlind < 0;
}

// A long value is handed out in pieces: its indicator reports the pieces to
// come, not a cut.
bool TZASASQLDA::IsCut(int index) {
  const SQLVAR& var = CheckIndex(index);
  return var.sqlind && *var.sqlind > 0 && !IsLongType(var.sqltype);
}

// Gives each long variable the largest buffer, so that a value can arrive with the row itself. It
// belongs between InitFields and the fetch, since resizing empties the variable. Those already at
// full size are skipped.
void TZASASQLDA::MakeRoomForLongValues() {
  for (int i = 0; i < GetFieldCount(); ++i) {
    const SQLVAR& var = area_->sqlvar[i];
    if (IsLongType(var.sqltype) && var.sqldata && LongHeader(var)->array_len != kLongRoom)
      SetFieldType(i, var.sqltype, kLongRoom, false);
  }
}

// With 300 bytes stored of 300 the value is whole; with 65519 stored of 100000 the rest must be
// read from the cursor. A room of 0 never counts as whole, because such a variable has only its
// header.
bool TZASASQLDA::HoldsWholeLongValue(int index) {
  SQLVAR& var = CheckRange(index);
  if (!IsLongType(var.sqltype)) ConversionError(index);
  const LONGVARCHAR* header = LongHeader(var);
  return header->array_len != 0 && header->stored_len == header->untrunc_len;
}

AnsiString TZASASQLDA::GetFieldName(int index) {
  const SQLNAME& name = CheckIndex(index).sqlname;
  // The recorded length is one more than the name, so 5 gives four characters. Clamping turns a
  // length of 0 into an empty name and keeps the read inside the array.
  const int length = std::clamp<int>(name.length - 1, 0, sizeof name.data);
  return AnsiString(name.data, length);
}

// Ignores case and returns the first match, so of two columns with the same name only the earlier
// can be found. An unknown name raises an error; there is no -1 result.
int TZASASQLDA::GetFieldIndex(const AnsiString& name) {
  for (int i = 0; i < GetFieldCount(); ++i)
    if (AnsiSameText(GetFieldName(i), name)) return i;
  CreateException(Format(SZFieldNotFound1, {name}));
}

// The record type alone does not say whether a column is a date, a time or both, so for it the
// declared type answers.
TZSQLType TZASASQLDA::GetFieldSqlType(int index) {
  const SQLVAR& var = CheckIndex(index);
  if (BaseType(var.sqltype) == DT_TIMESTAMP_STRUCT) return ConvertASATypeToSQLType(declaredTypes_[index].sqlType);
  return ConvertASATypeToSQLType(var.sqltype);
}

// Needs both the declared and the current type. After a string setter the declared type is a text
// as well, and the variable no longer counts as a decimal.
bool TZASASQLDA::IsDecimalText(int index) {
  const SQLVAR& var = CheckIndex(index);
  const std::int16_t declared = BaseType(declaredTypes_[index].sqlType);
  return (declared == DT_DECIMAL || declared == DT_UNSBIGINT) && BaseType(var.sqltype) == DT_VARCHAR;
}

// A described decimal keeps its precision and scale in the declared length,
// though its buffer has become a number or a text; as a text it is as wide
// as its digits, sign and point.
int TZASASQLDA::GetFieldLength(int index) {
  const SQLVAR& var = CheckIndex(index);
  const DeclaredType& declared = declaredTypes_[index];
  if (BaseType(declared.sqlType) == DT_DECIMAL) {
    const int precision = declared.sqlLen & 0xFF;
    // A decimal of 20 digits fetched as text gives 23. One of 10 digits held in a double gives 10
    // / 2 + 1 = 6.
    return BaseType(var.sqltype) == DT_VARCHAR ? DecimalTextWidth(precision) : precision / 2 + 1;
  }
  return var.sqllen;
}

int TZASASQLDA::GetFieldScale(int index) {
  // Called for its check alone, since the declared types are indexed without one.
  CheckIndex(index);
  const DeclaredType& declared = declaredTypes_[index];
  // The scale is the high byte of the declared length: 522 >> 8 is 2.
  return BaseType(declared.sqlType) == DT_DECIMAL ? declared.sqlLen >> 8 : 0;
}

bool TZASASQLDA::IsBlob(int index) {
  const TZSQLType type = GetFieldSqlType(index);
  return type == stAsciiStream || type == stUnicodeStream || type == stBinaryStream;
}

// --- setters ---

void TZASASQLDA::UpdateNull(int index, bool isNull) {
  SQLVAR& var = CheckIndex(index);
  // A null needs a buffer too, because IsAssigned would otherwise take the column for unchanged.
  // Any small type serves; a variable that already has a buffer keeps its type.
  if (!var.sqldata) SetFieldType(index, DT_TINYINT + 1, 1, true);
  if (var.sqlind) *var.sqlind = isNull ? -1 : 0;
}

void TZASASQLDA::UpdateBoolean(int index, bool value) {
  // Adding 1 sets the nullable bit, here and in the setters below, so the same variable can later
  // be set to null.
  SetFieldType(index, DT_BIT + 1, 1, true);
  Write<std::uint8_t>(area_->sqlvar[index], value ? 1 : 0);
}

// A TINYINT is unsigned: -1 would arrive as 255.
void TZASASQLDA::UpdateByte(int index, int value) {
  // Tested before SetFieldType, so a refused value leaves the variable's earlier content in place.
  if (!std::in_range<std::uint8_t>(value)) RaiseBeyond(index, value, "a tinyint");
  SetFieldType(index, DT_TINYINT + 1, 1, true);
  Write(area_->sqlvar[index], static_cast<std::uint8_t>(value));
}

void TZASASQLDA::UpdateShort(int index, std::int16_t value) {
  // In the numeric setters the length passed must equal the size of the C++ value, because Write
  // copies exactly that many bytes into the buffer.
  SetFieldType(index, DT_SMALLINT + 1, 2, true);
  Write(area_->sqlvar[index], value);
}

void TZASASQLDA::UpdateInt(int index, std::int32_t value) {
  SetFieldType(index, DT_INT + 1, 4, true);
  Write(area_->sqlvar[index], value);
}

void TZASASQLDA::UpdateLong(int index, std::int64_t value) {
  SetFieldType(index, DT_BIGINT + 1, 8, true);
  Write(area_->sqlvar[index], value);
}

void TZASASQLDA::UpdateFloat(int index, float value) {
  SetFieldType(index, DT_FLOAT + 1, 4, true);
  Write(area_->sqlvar[index], value);
}

void TZASASQLDA::UpdateDouble(int index, double value) {
  SetFieldType(index, DT_DOUBLE + 1, 8, true);
  Write(area_->sqlvar[index], value);
}

// A decimal travels as its text, which the server reads to the last digit:
// a double would round it.
void TZASASQLDA::UpdateBigDecimal(int index, long double value) { UpdateString(index, ExtendedToSqlStr(value)); }

// Shared by texts and binaries, which differ only in the two types passed. Sizes up to 255 go into
// a counted buffer, 256 to 65519 into a long variable, and anything larger is refused.
void TZASASQLDA::StoreBytes(int index, const void* data, std::size_t size, std::int16_t shortType,
                            std::int16_t longType) {
  if (size < kLongFrom) {
    // The buffer is always made for 255 bytes, whatever the size of the value; the count written
    // next tells how many of them are used.
    SetFieldType(index, static_cast<std::int16_t>(shortType + 1), kLongFrom - 1, true);
    SQLVAR& var = area_->sqlvar[index];
    Write(var, static_cast<std::uint16_t>(size));
    // Skipped for an empty value, since an empty array may give a null pointer, which memcpy does
    // not accept even for 0 bytes.
    if (size) std::memcpy(static_cast<char*>(var.sqldata) + 2, data, size);
    return;
  }
  // Refused here, where the column can be named, and before the variable changes. SetFieldType
  // would only raise a general range error.
  if (size > static_cast<std::size_t>(kLongRoom)) RaiseTooLong(index, static_cast<std::int64_t>(size));
  SetFieldType(index, static_cast<std::int16_t>(longType + 1), static_cast<int>(size), true);
  SQLVAR& var = area_->sqlvar[index];
  LONGVARCHAR* header = LongHeader(var);
  std::memcpy(header->array, data, size);
  // Equal lengths mark the value as whole, so ReadBlob answers from this buffer and does not go to
  // the cursor.
  header->stored_len = header->untrunc_len = static_cast<std::uint32_t>(size);
  if (var.sqlind) *var.sqlind = 0;
}

void TZASASQLDA::UpdatePChar(int index, const char* value) {
  // A null pointer is stored as an empty text and not as a null; UpdateNull is the way to store
  // that.
  UpdateString(index, value ? AnsiString(value) : AnsiString());
}

void TZASASQLDA::UpdateString(int index, const AnsiString& value) {
  StoreBytes(index, value.data(), value.size(), DT_VARCHAR, DT_LONGVARCHAR);
}

void TZASASQLDA::UpdateBytes(int index, const TByteDynArray& value) {
  StoreBytes(index, value.data(), value.size(), DT_BINARY, DT_LONGBINARY);
}

// Splits the value into day and microseconds. For 0.75 that is 64800000000 microseconds, or 64800
// seconds, which gives 18:00:00.
void TZASASQLDA::UpdateDateTime(int index, TDateTime value) {
  SetFieldType(index, DT_TIMESTAMP_STRUCT + 1, sizeof(DT_TIMESTAMP_STRUCT_REC), true);
  // The day is the whole part and the time counts in microseconds, as the
  // server keeps it; the last microsecond of a day stays in its day.
  constexpr long long kMicrosPerDay = 86400LL * 1000000;
  // The fraction of a TDateTime counts forward from midnight even when the day is negative: -1.25
  // is day -1 at 06:00. Hence truncation toward zero for the day and the absolute value for the
  // time.
  const TDateTime whole = std::trunc(value);
  const long long micros = std::min(std::llround(std::fabs(value - whole) * kMicrosPerDay), kMicrosPerDay - 1);
  int year, month, day;
  DecodeDate(whole, year, month, day);
  const long long seconds = micros / 1000000;
  Write(area_->sqlvar[index],
        MakeTimestampRec(year, month, day, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                         static_cast<int>(seconds % 60), static_cast<std::uint32_t>(micros % 1000000)));
  // SetFieldType has just recorded the record type as declared. Without this line GetFieldSqlType
  // and MomentText could not tell what the value is.
  declaredTypes_[index].sqlType = DT_TIMESTAMP;
}

void TZASASQLDA::UpdateTimestamp(int index, TDateTime value) { UpdateDateTime(index, value); }
// Stores the full record and then changes only the declared type, so a time part stays in the
// record but MomentText leaves it out.
void TZASASQLDA::UpdateDate(int index, TDateTime value) {
  UpdateDateTime(index, value);
  declaredTypes_[index].sqlType = DT_DATE;
}
// A time of day travels as the client's time text: a timestamp record
// carries a day, which a TIME column does not keep, so a row found by its
// time would never match.
void TZASASQLDA::UpdateTime(int index, TDateTime value) {
  // The day is dropped and only the fraction is kept, with the same cap at the last microsecond:
  // 0.75 and 5.75 both become "18:00:00.000000".
  constexpr long long kMicrosPerDay = 86400LL * 1000000;
  const TDateTime whole = std::trunc(value);
  const long long micros = std::min(std::llround(std::fabs(value - whole) * kMicrosPerDay), kMicrosPerDay - 1);
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%06lld", micros / 3600000000LL,
                                   micros / 60000000 % 60, micros / 1000000 % 60, micros % 1000000);
  // The length includes the closing zero, 15 + 1 = 16 bytes. DT_TIME gets no prefix, so the text
  // begins at the first byte of the buffer.
  SetFieldType(index, DT_TIME + 1, length + 1, true);
  SQLVAR& var = area_->sqlvar[index];
  std::memcpy(var.sqldata, text, static_cast<std::size_t>(length) + 1);
  if (var.sqlind) *var.sqlind = 0;
}

// The variant's own type picks the setter. A type without a case must be a one-dimensional array
// of byte values, or it is refused.
void TZASASQLDA::UpdateValue(int index, const Variant& value) {
  switch (value.Type()) {
    case varEmpty: case varNull: return UpdateNull(index, true);
    case varSmallint: return UpdateShort(index, static_cast<std::int16_t>(value.AsInteger()));
    case varInteger: return UpdateInt(index, static_cast<std::int32_t>(value.AsInteger()));
    case varSingle: return UpdateFloat(index, static_cast<float>(value.AsFloat()));
    case varDouble: return UpdateDouble(index, value.AsFloat());
    // Goes out as decimal text, unlike a varDouble, which is sent as a double.
    case varCurrency: return UpdateBigDecimal(index, value.AsFloat());
    case varDate: return UpdateDateTime(index, value.AsDateTime());
    case varOleStr: case varString: return UpdateString(index, value.AsString());
    case varBoolean: return UpdateBoolean(index, value.AsBoolean());
    case varByte: return UpdateByte(index, static_cast<int>(value.AsInteger()));
    default: break;
  }
  if (!VarIsArray(value) || VarArrayDimCount(value) != 1) CreateException(SZUnsupportedParameterType);
  TByteDynArray bytes;
  // The bounds come from the array and need not start at 0. An empty array skips the loop and is
  // stored as an empty binary.
  for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i) {
    const std::int64_t element = VarArrayGet(value, i).AsInteger();
    // An element of 256 or -1 is refused rather than cut to its low eight bits.
    if (!std::in_range<std::uint8_t>(element)) RaiseBeyond(index, element, "a byte");
    bytes.push_back(static_cast<std::uint8_t>(element));
  }
  UpdateBytes(index, bytes);
}

// Takes the whole stream from its beginning, whatever its position was, and leaves it at the
// beginning again. Streams always become a long binary, even those under 256 bytes.
void TZASASQLDA::WriteBlob(int index, TStream* stream) {
  stream->Seek(0, soBeginning);
  const std::int64_t size = stream->Size();
  // Tested on the 64-bit size, before it is narrowed to int for SetFieldType.
  if (size > kLongRoom) RaiseTooLong(index, size);
  SetFieldType(index, DT_LONGBINARY + 1, static_cast<int>(size), true);
  SQLVAR& var = area_->sqlvar[index];
  LONGVARCHAR* header = LongHeader(var);
  stream->ReadBuffer(header->array, size);
  stream->Seek(0, soBeginning);
  header->stored_len = header->untrunc_len = static_cast<std::uint32_t>(size);
  if (var.sqlind) *var.sqlind = 0;
}

// --- getters ---

std::int64_t TZASASQLDA::ReadInteger(int index, SQLVAR& var) {
  switch (BaseType(var.sqltype)) {
    // Read as unsigned, so a stored 255 gives 255 and not -1.
    case DT_TINYINT: case DT_BIT: return Read<std::uint8_t>(var);
    case DT_SMALLINT: return Read<std::int16_t>(var);
    case DT_UNSSMALLINT: return Read<std::uint16_t>(var);
    case DT_INT: return Read<std::int32_t>(var);
    case DT_UNSINT: return Read<std::uint32_t>(var);
    case DT_BIGINT: return Read<std::int64_t>(var);
    case DT_FLOAT: case DT_DOUBLE: {
      // A fraction cut off would hand out another number than the stored one.
      const long double value = ReadFloat(index, var);
      // 2.5 is refused here, and so is a NaN, which is unequal to itself. An infinity passes this
      // test and fails the range test below.
      if (std::trunc(value) != value) {
        const AnsiString text = FloatToSqlStr(value);
        RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldName(index), "a whole number");
      }
      // The upper end is excluded because 2^63 is one more than the greatest 64-bit integer, and
      // converting it would be undefined.
      if (!(value >= -0x1p63L && value < 0x1p63L)) RaiseNotInteger(index, FloatToSqlStr(value), 64);
      return static_cast<std::int64_t>(value);
    }
    case DT_VARCHAR: {
      // A decimal's or an UNSIGNED BIGINT's digits: a fraction, or a number
      // beyond 64 bits, is refused by name.
      const AnsiString text = VarText(var);
      long long whole = 0;
      if (!TryColumnWholeNumber(text.data(), text.size(), whole))
        RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldName(index), "a 64-bit integer");
      return whole;
    }
    default: ConversionError(index);
  }
}

// Narrows the value for the smaller getters. With 8 bits the limit is 127, so -128 passes while a
// TINYINT holding 200 is refused.
std::int64_t TZASASQLDA::ReadInteger(int index, SQLVAR& var, int bits) {
  const std::int64_t value = ReadInteger(index, var);
  const std::int64_t limit = GreatestWhole(bits);
  if (value > limit || value < -limit - 1) RaiseNotInteger(index, IntToStr(value), bits);
  return value;
}

void TZASASQLDA::RaiseNotInteger(int index, const AnsiString& text, int bits) {
  RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldName(index), IntegerTypeText(bits).c_str());
}

// Integers are handed on to ReadInteger, which in turn sends floats and doubles here. Each type is
// settled in one of the two, so the calls do not circle.
long double TZASASQLDA::ReadFloat(int index, SQLVAR& var) {
  switch (BaseType(var.sqltype)) {
    case DT_FLOAT: return Read<float>(var);
    case DT_DOUBLE: return Read<double>(var);
    case DT_VARCHAR: {
      // Every digit the extended value holds (an UNSIGNED BIGINT's 20); a
      // text that is no number is refused by name.
      long double value = 0;
      const AnsiString text = VarText(var);
      if (!TrySqlStrToFloat(text, value))
        RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldName(index), "a number");
      return value;
    }
    default: return static_cast<long double>(ReadInteger(index, var));
  }
}

bool TZASASQLDA::GetBoolean(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return false;
  // For a number, any whole value other than 0 is true; a fraction such as 0.5 is refused by
  // ReadInteger.
  if (BaseType(var.sqltype) != DT_VARCHAR) return ReadInteger(index, var) != 0;
  // A text, a decimal's digits too, is a flag when it is 0 or 1 ("1.00"), as
  // in the cached rows: 2 would be written back as 1, and 0.5 is none.
  const AnsiString text = VarText(var);
  long long number = 0;
  if (!TryColumnWholeNumber(text.data(), text.size(), number) || (number != 0 && number != 1))
    RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldName(index), "a Boolean");
  return number != 0;
}

std::int8_t TZASASQLDA::GetByte(int index) {
  SQLVAR& var = CheckRange(index);
  // A null reads as 0 here and in the getters below; only IsNull tells it from a stored zero.
  if (IsNull(index)) return 0;
  return static_cast<std::int8_t>(ReadInteger(index, var, 8));
}

std::int16_t TZASASQLDA::GetShort(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return 0;
  return static_cast<std::int16_t>(ReadInteger(index, var, 16));
}

std::int32_t TZASASQLDA::GetInt(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return 0;
  return static_cast<std::int32_t>(ReadInteger(index, var, 32));
}

std::int64_t TZASASQLDA::GetLong(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return 0;
  return ReadInteger(index, var);
}

long double TZASASQLDA::GetBigDecimal(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return 0;
  // A decimal fetched as its digits comes back whole or not at all.
  if (IsDecimalText(index)) {
    const AnsiString text = VarText(var);
    // The text is handed over unrounded, together with the column's name for the error.
    return ColumnExactExtended(text.data(), text.size(), GetFieldName(index));
  }
  return ReadFloat(index, var);
}
// A decimal fetched as its digits is the double that shows them, or refused
// by name: one of 18 digits would come back as a neighbouring double.
double TZASASQLDA::GetDouble(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return 0;
  // Other values go through ReadFloat; only digits kept as text need the exact conversion.
  if (!IsDecimalText(index)) return ColumnDouble(ReadFloat(index, var), GetFieldName(index));
  const AnsiString text = VarText(var);
  return ColumnExactDouble(text.data(), text.size(), GetFieldName(index));
}
// The same for a single: 2^64 - 1 would come back as a neighbouring one.
float TZASASQLDA::GetFloat(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return 0;
  if (!IsDecimalText(index)) return ColumnFloat(ReadFloat(index, var), GetFieldName(index));
  const AnsiString text = VarText(var);
  return ColumnExactFloat(text.data(), text.size(), GetFieldName(index));
}

// A date, time or moment as SQL text, from the server's parts: the day, the
// time of day, or both, and the microseconds when there are any.
AnsiString TZASASQLDA::MomentText(int index, const DT_TIMESTAMP_STRUCT_REC& stamp) const {
  char date[16], time[24];
  // The record counts months from 0, so January is 0 and is printed as 01.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", stamp.year, stamp.month + 1, stamp.day);
  int length = std::snprintf(time, sizeof time, "%02d:%02d:%02d", stamp.hour, stamp.minute, stamp.second);
  if (stamp.microsecond != 0) {
    // Written with six digits and then stripped of zeros at the end: 250000 gives ".250000" and
    // ends as ".25".
    length += std::snprintf(time + length, sizeof time - length, ".%06u", stamp.microsecond % 1000000);
    while (time[length - 1] == '0') time[--length] = '\0';
  }
  // The same record gives different texts, because only the declared type knows which parts the
  // column has.
  switch (BaseType(declaredTypes_[index].sqlType)) {
    case DT_DATE: return date;
    case DT_TIME: return time;
    default: return AnsiString(date) + " " + time;
  }
}

// Converts by the type of the buffer. Decimals kept as text come back with their digits unchanged,
// and binary columns are refused, since they have no case here.
AnsiString TZASASQLDA::GetString(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return "";
  switch (BaseType(var.sqltype)) {
    case DT_BIT: return Read<std::uint8_t>(var) == 1 ? "True" : "False";
    case DT_TINYINT: case DT_SMALLINT: case DT_UNSSMALLINT: case DT_INT: case DT_UNSINT: case DT_BIGINT:
      return IntToStr(ReadInteger(index, var));
    case DT_FLOAT: case DT_DOUBLE: return FloatToSqlStr(ReadFloat(index, var));
    case DT_VARCHAR: return VarText(var);
    // May read from the server, so the cursor must still stand on this row when the value is not
    // whole in the buffer.
    case DT_LONGVARCHAR: return ReadBlobToString(index);
    case DT_TIMESTAMP_STRUCT: return MomentText(index, Read<DT_TIMESTAMP_STRUCT_REC>(var));
    case DT_TIME: {
      const char* text = static_cast<const char*>(var.sqldata);
      // Bounded by the buffer's length, so a text without a closing zero does not lead the read
      // past its end.
      return AnsiString(text, strnlen(text, var.sqllen));
    }
    default: ConversionError(index);
  }
}

// Returns a copy that the caller owns. Null gives a null pointer and an empty text gives a single
// zero byte, so the two remain distinct.
std::unique_ptr<char[]> TZASASQLDA::GetPChar(int index) {
  CheckRange(index);
  if (IsNull(index)) return nullptr;
  const AnsiString text = GetString(index);
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

TByteDynArray TZASASQLDA::GetBytes(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return {};
  // Only short binaries are read here; long ones are read by the ReadBlob functions.
  if (BaseType(var.sqltype) != DT_BINARY) ConversionError(index);
  return StrToBytes(VarText(var));
}

TDateTime TZASASQLDA::GetTimestamp(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return 0;
  if (BaseType(var.sqltype) != DT_TIMESTAMP_STRUCT) ConversionError(index);
  const auto stamp = Read<DT_TIMESTAMP_STRUCT_REC>(var);
  const TDateTime date = EncodeDate(stamp.year, stamp.month + 1, stamp.day);
  const TDateTime time =
      ((stamp.hour * 60 + stamp.minute) * 60 + stamp.second + stamp.microsecond / 1e6) / 86400;
  // Before day 0 the time is subtracted, the counterpart of the split in UpdateDateTime: day -1 at
  // 06:00 becomes -1.25, not -0.75.
  const TDateTime value = date >= 0 ? date + time : date - time;
  // Far from day 0 the day number is coarser than a microsecond: a moment it
  // cannot keep is refused by name, never read as a neighbour or the next day
  // ("9999-12-31 23:59:59.999999" as 10000-01-01).
  char whole[40];
  // Always written with date, time and six decimals, because it is compared with the value. The
  // text for the error message is built separately and follows the declared type.
  const int length = std::snprintf(whole, sizeof whole, "%04d-%02d-%02d %02d:%02d:%02d.%06u", stamp.year,
                                   stamp.month + 1, stamp.day, stamp.hour, stamp.minute, stamp.second,
                                   stamp.microsecond % 1000000);
  if (!MomentKeepsFraction(whole, static_cast<std::size_t>(length), value)) {
    const AnsiString text = MomentText(index, stamp);
    RaiseColumnValueNotHeld(text.data(), text.size(), GetFieldName(index), "a moment");
  }
  return value;
}

// Chooses the variant type closest to the buffer's type, and a null gives an unassigned variant.
// Decimals kept as text are returned as strings, so none of their digits are lost.
Variant TZASASQLDA::GetValue(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return Unassigned();
  switch (BaseType(var.sqltype)) {
    case DT_TIMESTAMP_STRUCT: return Variant::OfFloat(varDate, GetTimestamp(index));
    case DT_VARCHAR: return Variant(VarText(var));
    case DT_LONGVARCHAR: case DT_LONGBINARY: return ReadBlobToVariant(index);
    case DT_DOUBLE: case DT_FLOAT: return Variant(static_cast<double>(ReadFloat(index, var)));
    case DT_INT: return Variant::OfInteger(varInteger, ReadInteger(index, var));
    case DT_SMALLINT: return Variant::OfInteger(varSmallint, ReadInteger(index, var));
    case DT_TINYINT: return Variant::OfInteger(varByte, ReadInteger(index, var));
    case DT_BIGINT: return Variant::OfInteger(varInt64, ReadInteger(index, var));
    case DT_UNSSMALLINT: return Variant::OfInteger(varWord, ReadInteger(index, var));
    case DT_UNSINT: return Variant::OfInteger(varLongWord, ReadInteger(index, var));
    case DT_BIT: return Variant(ReadInteger(index, var) != 0);
    default: ConversionError(index);
  }
}

// Truncates toward zero, so -1.25 gives day -1, in keeping with how GetTimestamp builds negative
// values.
TDateTime TZASASQLDA::GetDate(int index) { return std::trunc(GetTimestamp(index)); }
TDateTime TZASASQLDA::GetTime(int index) {
  const TDateTime value = GetTimestamp(index);
  return SqlTimeOfDay(value);
}

// --- long values ---

std::uint32_t TZASASQLDA::LongLength(int index, SQLVAR& var, bool textOnly) {
  const std::int16_t base = BaseType(var.sqltype);
  if (base != DT_LONGVARCHAR && (textOnly || base != DT_LONGBINARY)) ConversionError(index);
  return LongHeader(var)->untrunc_len;
}

AnsiString TZASASQLDA::ReadBlobToString(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return "";
  // Sized beforehand, because ReadBlob writes straight into the memory and expects exactly the
  // full length.
  AnsiString text(LongLength(index, var, true), '\0');
  ReadBlob(index, text.data(), static_cast<int>(text.size()));
  return text;
}

TByteDynArray TZASASQLDA::ReadBlobToMem(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return {};
  TByteDynArray bytes(LongLength(index, var, false));
  ReadBlob(index, bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

void TZASASQLDA::ReadBlobToStream(int index, TStream* stream) {
  SQLVAR& var = CheckRange(index);
  // Emptied before the null test, so a null leaves an empty stream and not its earlier content.
  stream->SetSize(0);
  if (IsNull(index)) return;
  // Only a memory stream offers one block for ReadBlob to write into; any other kind is refused.
  auto* memory = dynamic_cast<TMemoryStream*>(stream);
  if (!memory) ConversionError(index);
  memory->SetSize(LongLength(index, var, false));
  ReadBlob(index, memory->Memory(), static_cast<int>(memory->Size()));
}

// An empty long value gives an empty byte array.
Variant TZASASQLDA::ReadBlobToVariant(int index) {
  SQLVAR& var = CheckRange(index);
  if (IsNull(index)) return Unassigned();
  const int length = static_cast<int>(LongLength(index, var, false));
  // A length of 0 gives the bounds 0 to -1, an array without elements, and there is then nothing
  // to lock or read.
  Variant value = VarArrayCreate(0, length - 1, varByte);
  if (length > 0) {
    ReadBlob(index, VarArrayLock(value), length);
    VarArrayUnlock(value);
  }
  return value;
}

// Fills the buffer with the whole value or raises an error; a partial read is never reported as
// success. The length must be the one given by LongLength, and the buffer must have room for it.
void TZASASQLDA::ReadBlob(int index, void* buffer, int length) {
  SQLVAR& var = CheckRange(index);
  // Whole in the buffer: set there, or handed out whole by the client.
  // Otherwise the rest is read from the cursor.
  if (IsLongType(var.sqltype) && HoldsWholeLongValue(index)) {
    const LONGVARCHAR* header = LongHeader(var);
    // Compared before copying, since the copy uses the stored length and not the caller's.
    if (static_cast<std::uint32_t>(length) != header->stored_len) CreateException(SZCouldNotCompleteBlobRead);
    std::memcpy(buffer, header->array, header->stored_len);
    return;
  }
  SQLDA* work = plainDriver_->alloc_sqlda(1);
  if (!work) CreateException(kNotEnoughMemory);
  try {
    SQLVAR& piece = work->sqlvar[0];
    // A fixed-length type has neither prefix nor header, so the pieces land end to end in the
    // caller's buffer.
    piece.sqltype = DT_FIXCHAR;
    piece.sqlname.length = 0;
    work->sqld = work->sqln;
    piece.sqldata = buffer;
    int offset = 0;
    int received = 0;
    // A value of 70000 bytes is asked for as 32700, 32700 and 4600 bytes, at offsets 0, 32700 and
    // 65400.
    piece.sqllen = static_cast<std::uint16_t>(std::min(length, kBlobPiece));
    // Ends when nothing remains to ask for, even if the client still
    // reports the value as truncated: asking for 0 bytes would never end.
    while (true) {
      // Columns count from 1 here. The data comes from the row the cursor stands on, so the cursor
      // must not have moved since the fetch.
      plainDriver_->dbpp_get_data(handle_, cursorName_.c_str(), static_cast<short>(index + 1), offset, work);
      CheckASAError(plainDriver_.get(), handle_, lcOther, "");
      // A negative indicator means null. Leaving the loop here makes the length test below fail,
      // unless no bytes were expected.
      if (piece.sqlind && *piece.sqlind < 0) break;
      received += piece.sqllen;
      // Stops when the client reports nothing more to come or when the buffer is full, whichever
      // happens first.
      if ((piece.sqlind && *piece.sqlind == 0) || received >= length) break;
      offset += piece.sqllen;
      piece.sqldata = static_cast<char*>(piece.sqldata) + piece.sqllen;
      piece.sqllen = static_cast<std::uint16_t>(std::min(length - received, kBlobPiece));
    }
    // Catches a value that ended early, for which the rest of the buffer was never filled.
    if (received != length) CreateException(SZCouldNotCompleteBlobRead);
    DriverManager()->LogMessage(lcExecute, plainDriver_->GetProtocol(),
                                Format("GET DATA for Column: %s", {GetFieldName(index)}));
  } catch (...) {
    // This pointer leads into the caller's buffer, so it is cleared before the descriptor is
    // released, here and on the normal way out.
    work->sqlvar[0].sqldata = nullptr;
    plainDriver_->free_sqlda(work);
    throw;
  }
  work->sqlvar[0].sqldata = nullptr;
  plainDriver_->free_sqlda(work);
}
