// The descriptor area's memory and the questions about its variables.

#include "sql/drivers/interbase/interbase_sqlda.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ibase.h>

#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/drivers/interbase/interbase_utils.h"

namespace {

constexpr char kOutOfRange[] = "Out of Range.";

// Names come with a length instead of a closing zero. It is held to 0 to 32, so a negative length
// gives an empty name.
AnsiString Name(const char* text, short length) {
  return AnsiString(text, static_cast<std::size_t>(std::clamp<int>(length, 0, 32)));
}

}  // namespace

std::int64_t ScaleFactor(int scale) {
  // Only negative scales have a factor, -2 giving 100. Zero raises as well, which is why callers
  // test for decimals first.
  if (scale < kMinScale || scale > -1) throw ERangeError(SRangeError);
  std::int64_t factor = 1;
  for (int i = 0; i < -scale; ++i) factor *= 10;
  return factor;
}

std::int64_t TruncToInt64(long double value) {
  const long double cut = std::trunc(value);
  // Tested before the cast, which is undefined outside the range. The negated form also catches
  // NaN, for which both comparisons are false.
  if (!(cut >= -0x1p63L && cut < 0x1p63L)) throw EInvalidOp(SInvalidOp);
  return static_cast<std::int64_t>(cut);
}

TZIbTextForm TZSQLDA::GetTextForm(int index) {
  const TZIbXSQLVar& var = Var(index);
  const int type = var.sqltype & ~1;
  const bool blob = type == SQL_BLOB;
  if (blob ? var.sqlsubtype != isc_blob_text : type != SQL_TEXT && type != SQL_VARYING) return {};
  // A text blob has its character set in sqlscale, a CHAR or VARCHAR in the low byte of
  // sqlsubtype.
  const int charset = blob ? var.sqlscale : var.sqlsubtype & 0xFF;
  // Under a UTF-8 connection a text blob is UTF-8 whatever its own set is, and a column only if
  // its set is. Without a connection character set, the column's own decides.
  switch (charset_) {
    case TZIbConnectionCharset::Utf8:
      return blob || IsUtf8CharacterSetId(charset) ? TZIbTextForm{TZIbTextForm::Utf8} : TZIbTextForm{};
    case TZIbConnectionCharset::None: return ColumnTextForm(charset);
    default: return {};
  }
}

long long TimeTicks(TDateTime value) {
  constexpr long long kTicksPerDay = 86400 * kTicksPerSecond;
  // The sign is dropped because the time counts away from zero on days before day 0 too: -1.25 and
  // 1.25 are both 06:00, 216000000 ticks.
  const long long ticks = std::llround(std::fabs(value - std::trunc(value)) * kTicksPerDay);
  // A time within half a tick of midnight rounds up to a whole day; it is held at the day's last
  // tick.
  return std::min(ticks, kTicksPerDay - 1);
}

// The way back from TimeTicks: 432000000 ticks are 0.5, noon.
TDateTime TimeOfDay(ISC_TIME ticks) { return static_cast<TDateTime>(ticks) / (86400.0 * kTicksPerSecond); }

// Size 0 frees the block and nulls the pointer, so it can be called again on the same one. When
// growing, the bytes beyond oldSize are zeroed.
void IbReAlloc(void*& block, std::size_t oldSize, std::size_t newSize) {
  if (newSize == 0) {
    std::free(block);
    block = nullptr;
    return;
  }
  void* grown = std::realloc(block, newSize);
  // A failed realloc leaves the old block valid, and block still points to it, so its owner can
  // free it later.
  if (!grown) throw EOutOfMemory(SOutOfMemory);
  block = grown;
  if (newSize > oldSize) std::memset(static_cast<char*>(block) + oldSize, 0, newSize - oldSize);
}

namespace {

template <class T>
void ReAlloc(T*& block, std::size_t newSize) {
  void* raw = block;
  // An old size of 0 zeroes the whole block, not only its new part: a value buffer keeps nothing
  // of its earlier content.
  IbReAlloc(raw, 0, newSize);
  block = static_cast<T*>(raw);
}

}  // namespace

TZSQLDA::TZSQLDA(Ref<IZInterbasePlainDriver> plainDriver) : plainDriver_(std::move(plainDriver)) {
  // Starts with room for no variable; the zeroed memory makes sqln and sqld 0, so only the version
  // has to be set.
  ReAlloc(sqlda_, static_cast<std::size_t>(XSQLDALength(0)));
  sqlda_->version = SQLDA_VERSION1;
}

TZSQLDA::~TZSQLDA() {
  // The buffers go first, as the pointers to them lie inside the area freed next.
  TZSQLDA::FreeValues();
  std::free(sqlda_);
}

void TZSQLDA::CheckRange(int index) const {
  // Checked against sqln, the variables there is memory for, not against sqld, which a describe
  // may set higher before AllocateSQLDA follows.
  if (index < 0 || index >= sqlda_->sqln) throw EAssertionFailed(kOutOfRange);
}

// The reference holds until AllocateSQLDA, which may move the area.
TZIbXSQLVar& TZSQLDA::Var(int index) {
  CheckRange(index);
  return sqlda_->sqlvar[index];
}

// width is the size the caller is about to read; 0 asks only that there is a buffer, as for texts,
// whose length is taken from the variable.
char* TZSQLDA::Data(int index, int width) {
  TZIbXSQLVar& var = Var(index);
  // A variable never given its buffer, or one shorter than its type.
  if (!var.sqldata || var.sqllen < width) throw EZIBConvertError(SZInvalidState);
  return var.sqldata;
}

bool TZSQLDA::NullState(int index) {
  TZIbXSQLVar& var = Var(index);
  return var.sqlind && *var.sqlind == -1;
}

// Belongs after AllocateSQLDA: variables described beyond sqln are skipped and get no buffer.
void TZSQLDA::InitFields(bool parameters) {
  for (int i = 0; i < sqlda_->sqld && i < sqlda_->sqln; ++i) {
    TZIbXSQLVar& var = sqlda_->sqlvar[i];
    const int type = var.sqltype & ~1;
    // Every described type gets a buffer: the client refuses a null one, even
    // for a type this area does not read (a BOOLEAN of one byte, say).
    const int length = type == SQL_VARYING ? var.sqllen + 2 : std::max<int>(var.sqllen, 1);
    ReAlloc(var.sqldata, static_cast<std::size_t>(length));
    if (parameters) {
      // The lowest bit of sqltype says that a null is possible; it is set on every parameter so
      // that each can be sent as null.
      var.sqltype = static_cast<short>(var.sqltype | 1);
      ReAlloc(var.sqlind, sizeof(short));
    } else if (var.sqltype & 1) {
      ReAlloc(var.sqlind, sizeof(short));
    } else {
      // Removes an indicator left from an earlier description, whose -1 would make a column
      // without nulls look null.
      ReAlloc(var.sqlind, 0);
    }
  }
}

void TZSQLDA::AllocateSQLDA() {
  // sqld is the number the last describe reported, sqln the number there is room for.
  const int from = sqlda_->sqln;
  const int to = sqlda_->sqld;
  // Variables cut off take their buffers with them.
  for (int i = to; i < from; ++i) {
    ReAlloc(sqlda_->sqlvar[i].sqldata, 0);
    ReAlloc(sqlda_->sqlvar[i].sqlind, 0);
  }
  void* block = sqlda_;
  // Added variables come zeroed, so their null buffer pointers can go straight to ReAlloc in
  // InitFields.
  IbReAlloc(block, static_cast<std::size_t>(XSQLDALength(from)), static_cast<std::size_t>(XSQLDALength(to)));
  sqlda_ = static_cast<TZIbXSQLDA*>(block);
  sqlda_->sqln = static_cast<short>(to);
}

// Leaves null pointers behind, so a second call does nothing, and covers all variables with
// memory, described or not.
void TZSQLDA::FreeValues() {
  for (int i = 0; i < sqlda_->sqln; ++i) {
    ReAlloc(sqlda_->sqlvar[i].sqldata, 0);
    ReAlloc(sqlda_->sqlvar[i].sqlind, 0);
  }
}

bool TZSQLDA::IsBlob(int index) { return (Var(index).sqltype & ~1) == SQL_BLOB; }
bool TZSQLDA::IsNullable(int index) { return Var(index).sqltype & 1; }

AnsiString TZSQLDA::GetFieldSqlName(int index) {
  const TZIbXSQLVar& var = Var(index);
  return Name(var.sqlname, var.sqlname_length);
}
AnsiString TZSQLDA::GetFieldRelationName(int index) {
  const TZIbXSQLVar& var = Var(index);
  return Name(var.relname, var.relname_length);
}
AnsiString TZSQLDA::GetFieldOwnerName(int index) {
  const TZIbXSQLVar& var = Var(index);
  return Name(var.ownname, var.ownname_length);
}
AnsiString TZSQLDA::GetFieldAliasName(int index) {
  const TZIbXSQLVar& var = Var(index);
  return Name(var.aliasname, var.aliasname_length);
}

int TZSQLDA::GetFieldIndex(const AnsiString& name) {
  // Compares aliases, and the first match wins where several columns share one; no match raises.
  for (int i = 0; i < sqlda_->sqld && i < sqlda_->sqln; ++i)
    if (AnsiSameText(GetFieldAliasName(i), name)) return i;
  throw Exception(Format(SZFieldNotFound1, {name}));
}

// Decimals are described as a negative scale; -2 is given as 2.
int TZSQLDA::GetFieldScale(int index) { return std::abs(Var(index).sqlscale); }

// The type the result describes a column as. TZResultSQLDA::HeldAsText goes by it too, so a change
// here also changes how booleans and moments are read.
TZSQLType TZSQLDA::GetFieldSqlType(int index) {
  const TZIbXSQLVar& var = Var(index);
  const int scale = std::abs(var.sqlscale);
  switch (var.sqltype & ~1) {
    case SQL_VARYING: case SQL_TEXT: return stString;
    case SQL_DOUBLE: case SQL_FLOAT: return stDouble;
    // With decimals it has at most ten digits, which a double holds.
    case SQL_LONG: return scale == 0 ? stInteger : stDouble;
    case SQL_SHORT: return scale == 0 ? stShort : stDouble;
    case SQL_TIMESTAMP: return stTimestamp;
    case SQL_BLOB: case SQL_ARRAY: case SQL_QUAD:
      return var.sqlsubtype == 1 ? stAsciiStream : stBinaryStream;
    case SQL_TYPE_TIME: return stTime;
    case SQL_TYPE_DATE: return stDate;
    case SQL_INT64:
      // Up to 19 digits with decimals: no double holds them, their text does.
      return scale == 0 ? stLong : stString;
    case SQL_BOOLEAN: return stBoolean;
    default: return stString;
  }
}

int TZSQLDA::GetFieldLength(int index) { return Var(index).sqllen; }
int TZSQLDA::GetIbSqlType(int index) { return Var(index).sqltype & ~1; }
int TZSQLDA::GetIbSqlSubType(int index) { return Var(index).sqlsubtype; }
int TZSQLDA::GetIbSqlLen(int index) { return Var(index).sqllen; }

void TZSQLDA::SetFieldType(int index, int len, int scale, short sqlType) {
  TZIbXSQLVar& var = Var(index);
  var.sqltype = sqlType;
  // A positive scale is ignored and the earlier one stays.
  if (scale <= 0) var.sqlscale = static_cast<short>(scale);
  var.sqllen = static_cast<short>(len);
  // The buffer is renewed zeroed at the new length; a length of 0 or below frees it.
  ReAlloc(var.sqldata, static_cast<std::size_t>(std::max(len, 0)));
}
