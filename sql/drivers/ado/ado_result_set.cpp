// Reading an ADO recordset through IZResultSet, and posting cached changes
// with the identity read back (see ado_result_set.h).

#include "sql/drivers/ado/ado_result_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/code_page_text.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/ado/ado_plain_driver.h"
#include "sql/drivers/ado/ado_utils.h"

namespace {

template <class Text>
Text TrimTrailingSpaces(Text text) {
  const auto end = text.find_last_not_of(typename Text::value_type(' '));
  text.erase(end == Text::npos ? 0 : end + 1);
  return text;
}

bool IsSignedType(int adoType) {
  switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adTinyInt:
    case adBigInt:
    case adNumeric: return true;
    default: return false;
  }
}

// Decimal digits a double carries through a round trip: a dataset's float
// field holds a double, whatever the cached row keeps.
constexpr int kDoubleDigits = 15;

// psqlODBC describes a numeric without precision as one of 28 digits and a
// varchar without length as one of its largest varchar size (255 unless the
// connection sets another): neither holds its values to that. Such a numeric
// gets the digits PostgreSQL's own driver gives one without precision, and
// such a varchar is a long text, so that a field never refuses a valid value.
constexpr int kPsqlOdbcNumericDigits = 28;
constexpr int kPsqlOdbcVarcharSize = 255;
constexpr int kUnconstrainedNumericDigits = 64;

bool IsText(const Variant& value) { return VarType(value) == varString || VarType(value) == varOleStr; }

bool IsWholeNumber(const Variant& value) {
  switch (VarType(value)) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default: return false;
  }
}

// A number given as text (exact numerics are): every digit a long double
// holds; a text that is no number raises, as a variant conversion would.
long double NumberOf(const Variant& value) {
  const AnsiString text = Trim(value.AsString());
  long double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) throw EVariantError("Invalid variant type conversion");
  return number;
}

// A value as a whole number of a getter of `bits` bits: a number text or a
// floating-point value with a fraction, or one beyond the getter, raises.
long long WholeOf(const Variant& value, int bits) {
  long long whole = 0;
  const TVarType type = VarType(value);
  if (IsText(value)) {
    const AnsiString text = Trim(value.AsString());
    if (!TryColumnWholeNumber(text.data(), text.size(), whole)) throw EVariantError("Invalid variant type conversion");
  } else if (type == varSingle || type == varDouble || type == varCurrency || type == varDate) {
    const long double number = value.AsFloat();
    constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
    if (number != std::trunc(number) || !(number >= -kLimit && number < kLimit))
      throw EVariantError("Invalid variant type conversion");
    whole = static_cast<long long>(number);
  } else {
    whole = value.AsInteger();
  }
  const long long limit = GreatestWhole(bits);
  if (whole > limit || whole < -limit - 1) throw EVariantError("Invalid variant type conversion");
  return whole;
}

// A number is a flag by being other than 0; a text only as a flag's word, 0
// or 1, as in the cached rows: 2 would be written back as 1.
bool FlagOf(const Variant& value) {
  if (!IsText(value)) return VarType(value) == varBoolean ? value.AsBoolean() : WholeOf(value, 64) != 0;
  const AnsiString text = Trim(value.AsString());
  bool flag = false;
  if (!TryColumnBoolean(text.data(), text.size(), flag)) throw EVariantError("Invalid variant type conversion");
  return flag;
}

}  // namespace

// --- result set

TZAdoResultSet::TZAdoResultSet(const Ref<IZStatement>& statement, Ref<Recordset15> recordset, const AnsiString& sql)
    : TZAbstractResultSet(statement, sql), recordset_(std::move(recordset)) {
  Open();
}

void TZAdoResultSet::Open() {
  if (!recordset_ || recordset_->State() == adStateClosed) throw EZSQLException(SZCanNotRetrieveResultSetData);
  std::vector<AdoColumnInfo> records = recordset_->GetColumnInfo();
  // A bookmark column comes first and is no field.
  if (!records.empty() && records.front().ordinal == 0) records.erase(records.begin());
  fields_ = recordset_->Fields();
  ColumnsInfo.Clear();
  padded_.clear();
  const int count = fields_->Count();
  bool hasAutoIncrement = false;
  if (count > 0) {
    Ref<Properties> properties = fields_->Item(0)->Properties();
    for (int i = 0; i < properties->Count(); ++i)
      if (properties->Item(i)->Name() == "ISAUTOINCREMENT") hasAutoIncrement = true;
  }
  const Ref<Connection15> source = recordset_->ActiveConnection();
  const bool postgresql = source && SameText(source->DbmsName(), "PostgreSQL");
  const bool sqlite = source && SameText(source->DbmsName(), "SQLite");
  for (int k = 0; k < count; ++k) {
    Ref<Field> field = fields_->Item(k);
    const unsigned flags = k < static_cast<int>(records.size()) ? records[k].flags : 0;
    const int type = field->Type();
    TZColumnInfo& column = ColumnsInfo.Add();
    column.ColumnName = field->Name();
    column.ColumnLabel = field->Name();
    column.ColumnType = ConvertAdoToSqlType(static_cast<std::int16_t>(type));
    // SQLite's INTEGER holds 64 bits, though its ODBC driver describes 32.
    if (sqlite && type == adInteger) column.ColumnType = stLong;
    int size = type == adGUID ? 38 : std::max(field->DefinedSize(), 0);
    // An exact number with more digits than a double keeps travels as its
    // text (sign and decimal point added), so neither the cached row nor a
    // dataset's field loses one. A numeric of no declared precision may
    // hold more digits than its data source describes: the longest text
    // read counts too.
    if (column.ColumnType == stBigDecimal && field->Precision() > kDoubleDigits) {
      column.ColumnType = stString;
      column.DecimalText = true;
      const bool unbounded = postgresql && field->Precision() == kPsqlOdbcNumericDigits;
      size = std::max((unbounded ? kUnconstrainedNumericDigits : field->Precision()) + 2, field->DefinedSize());
    }
    const bool text = column.ColumnType == stString || column.ColumnType == stUnicodeString;
    const bool unsizedVarchar = postgresql && text && (type == adVarChar || type == adVarWChar) &&
                                field->DefinedSize() == kPsqlOdbcVarcharSize;
    // A text described (or read) wider than the widest fixed text is a long
    // text, as no dataset record holds it: SQLite keeps a text of any length
    // whatever its column declares.
    const bool longText = unsizedVarchar || (text && size > kMaxStringColumnLength);
    column.ColumnDisplaySize = size;
    column.Precision = size;
    column.Currency = type == adCurrency;
    column.Signed = IsSignedType(type);
    Ref<Properties> properties = field->Properties();
    column.AutoIncrement = hasAutoIncrement && properties->Item("ISAUTOINCREMENT")->Value().AsBoolean();
    const bool writeFlag = (flags & (DBCOLUMNFLAGS_WRITE | DBCOLUMNFLAGS_WRITEUNKNOWN)) != 0;
    column.Writable = writeFlag && !VarIsNull(properties->Item("BASECOLUMNNAME")->Value()) && !column.AutoIncrement;
    column.ReadOnly = !writeFlag || column.AutoIncrement;
    column.Searchable = (flags & DBCOLUMNFLAGS_ISLONG) == 0 && !longText;
    padded_.push_back(type == adChar || type == adWChar);
    if ((flags & DBCOLUMNFLAGS_ISLONG) || longText) {
      if (column.ColumnType == stString) column.ColumnType = stAsciiStream;
      if (column.ColumnType == stUnicodeString) column.ColumnType = stUnicodeStream;
    }
    // SQLite keeps a text of any length whatever length its column declares
    // (PostgreSQL holds a varchar(n) to n).
    column.TextOfAnyLength = sqlite && column.ColumnType == stString;
  }
  firstFetch_ = true;
  TZAbstractResultSet::Open();
}

void TZAdoResultSet::Close() {
  fields_ = nullptr;
  recordset_ = nullptr;
  TZAbstractResultSet::Close();
}

bool TZAdoResultSet::Next() {
  if (!recordset_) return false;
  if (recordset_->Bof() && recordset_->Eof()) return false;
  if (recordset_->Bof()) {
    recordset_->MoveFirst();
  } else if (!recordset_->Eof() && !firstFetch_) {
    recordset_->MoveNext();
  }
  firstFetch_ = false;
  return !recordset_->Eof();
}

bool TZAdoResultSet::MoveAbsolute(int row) {
  if (!recordset_) return false;
  if (recordset_->Eof() || recordset_->Bof()) recordset_->MoveFirst();
  // Row 0 lies before the first record; negative rows count back from the last.
  if (row > 0) {
    recordset_->Move(row - 1, adBookmarkFirst);
  } else if (row < 0) {
    recordset_->Move(row + 1, adBookmarkLast);
  } else {
    recordset_->Move(-1, adBookmarkFirst);
  }
  firstFetch_ = false;
  return !recordset_->Eof() && !recordset_->Bof();
}

int TZAdoResultSet::GetRow() {
  if (!recordset_ || recordset_->Eof() || recordset_->Bof()) return -1;
  return recordset_->AbsolutePosition();
}

Variant TZAdoResultSet::Value(int columnIndex) {
  if (!fields_) CheckClosed();
  Variant value = fields_->Item(columnIndex - 1)->Value();
  LastWasNull = VarIsNull(value) || VarIsEmpty(value);
  return value;
}

bool TZAdoResultSet::IsNull(int columnIndex) {
  Value(columnIndex);
  return LastWasNull;
}

template <class T, class Read>
T TZAdoResultSet::Converted(int columnIndex, const char* what, Read read) {
  const Variant value = Value(columnIndex);
  if (LastWasNull) return T{};
  try {
    return read(value);
  } catch (const EZSQLException&) {
    throw;
  } catch (const Exception&) {
    const AnsiString text = GetString(columnIndex);
    RaiseColumnValueNotHeld(text.data(), text.size(), GetMetadata()->GetColumnLabel(columnIndex), what);
  }
}

const char* TZAdoResultSet::GetPChar(int columnIndex) {
  TemporaryString = GetString(columnIndex);
  return TemporaryString.c_str();
}

// Numbers, dates and booleans as text in the forms the cached rows give them.
AnsiString TZAdoResultSet::GetString(int columnIndex) {
  const Variant value = Value(columnIndex);
  if (LastWasNull) return AnsiString();
  switch (VarType(value)) {
    case varBoolean: return value.AsBoolean() ? "True" : "False";
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return IntToStr(value.AsInteger());
    case varSingle: case varDouble: case varCurrency: return FloatToSqlStr(Number(columnIndex));
    case varDate: return ColumnMomentText(value.AsDateTime(), GetMetadata()->GetColumnType(columnIndex));
    case varOleStr: return Unpadded(columnIndex, ExactAnsiText(value.AsWideString()));
    default:
      if (VarIsArray(value)) return VariantBytes(value);
      return Unpadded(columnIndex, value.AsString());
  }
}

// A number, date, flag or bytes as the text GetString gives it, as in the cached rows.
WideString TZAdoResultSet::GetUnicodeString(int columnIndex) {
  const Variant value = Value(columnIndex);
  if (LastWasNull) return WideString();
  if (!IsText(value)) return AnsiToWide(GetString(columnIndex));
  return Unpadded(columnIndex, value.AsWideString());
}

template <class Text>
Text TZAdoResultSet::Unpadded(int columnIndex, Text text) const {
  return padded_.at(columnIndex - 1) ? TrimTrailingSpaces(std::move(text)) : text;
}

bool TZAdoResultSet::GetBoolean(int columnIndex) { return Converted<bool>(columnIndex, "a Boolean", FlagOf); }

std::int8_t TZAdoResultSet::GetByte(int columnIndex) {
  return Converted<std::int8_t>(columnIndex, "an 8-bit integer", [](const Variant& v) { return WholeOf(v, 8); });
}

std::int16_t TZAdoResultSet::GetShort(int columnIndex) {
  return Converted<std::int16_t>(columnIndex, "a 16-bit integer", [](const Variant& v) { return WholeOf(v, 16); });
}

int TZAdoResultSet::GetInt(int columnIndex) {
  return Converted<int>(columnIndex, "a 32-bit integer", [](const Variant& v) { return WholeOf(v, 32); });
}

std::int64_t TZAdoResultSet::GetLong(int columnIndex) {
  return Converted<std::int64_t>(columnIndex, "a 64-bit integer", [](const Variant& v) { return WholeOf(v, 64); });
}

// A single keeps about seven digits: a decimal is the single that shows it,
// or refused by name, as in the cached rows; so is any other number a single
// does not hold (a double's 0.1 is the single 0.1, 123456789.125 none).
float TZAdoResultSet::GetFloat(int columnIndex) {
  if (!Metadata->IsDecimalText(columnIndex) && Metadata->GetColumnType(columnIndex) != stBigDecimal)
    return ColumnFloat(Number(columnIndex), Metadata->GetColumnLabel(columnIndex));
  const long double number = Number(columnIndex);
  if (LastWasNull) return 0;
  const Variant value = Value(columnIndex);
  const AnsiString text = IsText(value) ? Trim(value.AsString()) : ExtendedToSqlStr(number);
  return ColumnExactFloat(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));
}

// An exact number of more digits than a double keeps is the double that
// shows its text, or refused by name, as in the cached rows: one of 19 digits
// would come back as a neighbouring double. So is a whole number the double
// does not keep (a bigint or a SQLite NUMERIC holds 64 bits).
double TZAdoResultSet::GetDouble(int columnIndex) {
  AnsiString text;
  if (DecimalText(columnIndex, text))
    return ColumnExactDouble(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));
  return ColumnDouble(Number(columnIndex), Metadata->GetColumnLabel(columnIndex));
}

// The same for an extended number: one of 25 digits is refused by name.
long double TZAdoResultSet::GetBigDecimal(int columnIndex) {
  AnsiString text;
  if (!DecimalText(columnIndex, text)) return Number(columnIndex);
  return ColumnExactExtended(text.data(), text.size(), Metadata->GetColumnLabel(columnIndex));
}

long double TZAdoResultSet::Number(int columnIndex) {
  // A whole number to its last bit: a double keeps only 53. A single is the
  // decimal it shows (0.1, not 0.100000001490116), as its data source shows it.
  return Converted<long double>(columnIndex, "a number", [](const Variant& v) -> long double {
    if (VarType(v) == varSingle) return FloatAsDecimal(static_cast<float>(v.AsFloat()));
    return IsText(v) ? NumberOf(v) : IsWholeNumber(v) ? static_cast<long double>(v.AsInteger()) : v.AsFloat();
  });
}

bool TZAdoResultSet::DecimalText(int columnIndex, AnsiString& text) {
  const Variant value = Value(columnIndex);
  if (LastWasNull || !IsText(value) || !Metadata->IsDecimalText(columnIndex)) return false;
  text = Trim(value.AsString());
  return true;
}

// A value of no declared type (an expression's) may come as text: a moment
// is read from its SQL text, exact to the microsecond, and a text that holds
// none is refused by name, never read as day 0.
TDateTime TZAdoResultSet::MomentOf(int columnIndex, bool time) {
  const Variant value = Value(columnIndex);
  if (LastWasNull) return 0;
  if (!IsText(value)) return GetDouble(columnIndex);
  const AnsiString text = Trim(value.AsString());
  TDateTime moment = 0;
  if (time && TryReadSqlTime(text, moment)) return moment;
  // Far from day 0 the day number may not keep the fraction, or round into
  // the next day.
  if (TryReadPlainSqlMoment(text.data(), text.size(), moment) &&
      (text.size() <= 19 || MomentKeepsFraction(text.data(), text.size(), moment)))
    return time ? SqlTimeOfDay(moment) : moment;
  RaiseColumnValueNotHeld(text.data(), text.size(), GetMetadata()->GetColumnLabel(columnIndex),
                          time ? "a time" : "a moment");
}

TDateTime TZAdoResultSet::GetDate(int columnIndex) {
  CheckColumnConversion(columnIndex, stDate);
  return std::trunc(MomentOf(columnIndex, false));
}
// A time column's value whole (it may be a span); the time of day of a moment.
TDateTime TZAdoResultSet::GetTime(int columnIndex) {
  CheckColumnConversion(columnIndex, stTime);
  if (IsText(Value(columnIndex)) || GetMetadata()->GetColumnType(columnIndex) == stTime)
    return MomentOf(columnIndex, true);
  return SqlTimeOfDay(MomentOf(columnIndex, false));
}
TDateTime TZAdoResultSet::GetTimestamp(int columnIndex) {
  CheckColumnConversion(columnIndex, stTimestamp);
  return MomentOf(columnIndex, false);
}

TByteDynArray TZAdoResultSet::GetBytes(int columnIndex) {
  const Variant value = Value(columnIndex);
  if (LastWasNull) return {};
  return StrToBytes(VariantBytes(value));
}

Ref<IZBlob> TZAdoResultSet::GetBlob(int columnIndex) {
  const Variant value = Value(columnIndex);
  if (LastWasNull) return MakeRef<TZAbstractBlob>();
  const TVarType type = VarType(value);
  if (type == varString || type == varOleStr || VarIsArray(value)) {
    const std::string bytes = VariantBytes(value);
    return TZAbstractBlob::CreateWithData(bytes.data(), static_cast<int>(bytes.size()));
  }
  return nullptr;
}

void TZAdoResultSet::StoreRow(TZRowAccessor& dest, const TZColumnInfoList& columns, TZRowRefusals& refusals) {
  for (int i = 1; i <= columns.Count(); ++i) {
    AnsiString refusal;
    try {
      CopyResultSetColumn(*this, i, dest, i, columns[i - 1].ColumnType);
      continue;
    } catch (const EZSQLException& e) {
      refusal = e.Message();
    } catch (const EAdoError& e) {
      if (!IsValueRefusal(e)) throw;
      refusal = e.Message();
    }
    dest.MarkRefused(i);
    refusals.Add(dest.RowBuffer()->Index, i, refusal);
  }
}

// --- resolver

TZAdoCachedResolver::TZAdoCachedResolver(Ref<Connection15> adoConnection, const Ref<IZResultSetMetadata>& metadata,
                                         const Ref<IZStatement>& statement)
    : TZGenericCachedResolver(statement, metadata), adoConnection_(adoConnection), identityCommand_(CoCommand::Create()) {
  identityCommand_->SetActiveConnection(std::move(adoConnection));
  identityCommand_->SetCommandText("SELECT @@IDENTITY");
  identityCommand_->SetCommandType(adCmdText);
  autoColumnIndex_ = FirstAutoIncrementIntegerColumn(*metadata);
  // SQLite numbers a lone integer key itself, but its ODBC driver calls
  // such a key generated only when it is declared AUTOINCREMENT.
  if (autoColumnIndex_ == 0 && SameText(adoConnection_->DbmsName(), "SQLite"))
    autoColumnIndex_ = SoleIntegerKeyColumn(*metadata);
}

int TZAdoCachedResolver::SoleIntegerKeyColumn(IZResultSetMetadata& metadata) {
  for (int i = 1; i <= metadata.GetColumnCount(); ++i) {
    const TZSQLType type = metadata.GetColumnType(i);
    if (type != stShort && type != stInteger && type != stLong) continue;
    const AnsiString table = metadata.GetTableName(i);
    if (table.empty()) continue;
    Ref<IZResultSet> keys =
        Connection->GetMetadata()->GetPrimaryKeys(metadata.GetCatalogName(i), metadata.GetSchemaName(i), table);
    int count = 0;
    bool same = false;
    for (keys->BeforeFirst(); keys->Next(); ++count)
      same = SameText(keys->GetStringByName("COLUMN_NAME"), metadata.GetColumnName(i));
    if (count == 1 && same) return i;
  }
  return 0;
}

namespace {

// A moment's text without the trailing zeros of its fraction ("10:00:00.500"
// as "10:00:00.5", "10:00:00.000" as "10:00:00"); a text without one as it is.
AnsiString WithoutTrailingZeros(const AnsiString& text) {
  return "CASE WHEN instr(" + text + ",'.')>0 THEN rtrim(rtrim(" + text + ",'0'),'.') ELSE " + text + " END";
}

}  // namespace

AnsiString TZAdoCachedResolver::EqualsParameter(int column, const AnsiString& quotedName, TZSQLType type) {
  const bool moment = type == stTime || type == stTimestamp;
  const bool sqlite = SameText(adoConnection_->DbmsName(), "SQLite");
  // SQLite: a value of another storage class that reads as the value bound
  // matches it too (see the SQLite driver's resolver). SQLite's ODBC driver
  // types a column without a declared type by its first value, so a whole
  // number may stand for a text or bytes as well.
  const bool textOrWhole = type == stString || type == stUnicodeString || type == stShort || type == stInteger ||
                           type == stLong;
  if (sqlite && textOrWhole) return "CAST(" + quotedName + " AS TEXT)=CAST(? AS TEXT)";
  if (!moment || !sqlite) return TZGenericCachedResolver::EqualsParameter(column, quotedName, type);
  // The parameter is named once: the subquery gives it a name to repeat.
  return WithoutTrailingZeros(quotedName) + "=(SELECT " + WithoutTrailingZeros("p") + " FROM (SELECT ? AS p))";
}

AnsiString TZAdoCachedResolver::FormCalculateStatement(const TZResolverParameters& columns) {
  if (!SameText(adoConnection_->DbmsName(), "SQLite")) return TZGenericCachedResolver::FormCalculateStatement(columns);
  TZResolverParameters asked = columns;
  for (TZResolverParameter& column : asked) {
    if (column.DefaultValue.empty() || IsStreamSQLType(column.ColumnType) || column.ColumnType == stBytes) continue;
    // The ODBC driver gives a real in 15 digits: quote() gives enough to read
    // back as the same double.
    column.DefaultValue =
        "(SELECT CASE typeof(d) WHEN 'real' THEN quote(d) ELSE d END FROM (SELECT " + column.DefaultValue + " AS d))";
  }
  return TZGenericCachedResolver::FormCalculateStatement(asked);
}

TZGenericCachedResolver::TZRowGuard TZAdoCachedResolver::SingleRowGuard() {
  return {"SAVEPOINT vx_posted_row", "RELEASE SAVEPOINT vx_posted_row", "ROLLBACK TO SAVEPOINT vx_posted_row"};
}

bool TZAdoCachedResolver::OpenRowGuard() {
  ownTransaction_ = !adoConnection_->InTransaction();
  if (!ownTransaction_) return TZGenericCachedResolver::OpenRowGuard();
  adoConnection_->BeginTrans();
  return true;
}

void TZAdoCachedResolver::CloseRowGuard(bool keep) {
  if (!ownTransaction_) return TZGenericCachedResolver::CloseRowGuard(keep);
  keep ? adoConnection_->CommitTrans() : adoConnection_->RollbackTrans();
}

void TZAdoCachedResolver::PostUpdates(IZCachedResultSet* sender, TZRowUpdateType updateType,
                                      TZRowAccessor* oldRowAccessor, TZRowAccessor* newRowAccessor) {
  TZGenericCachedResolver::PostUpdates(sender, updateType, oldRowAccessor, newRowAccessor);
  // Only a value the caller left empty is the data source's to give.
  if (!InsertLeftColumnEmpty(updateType, autoColumnIndex_, newRowAccessor)) return;
  Variant recordsAffected;
  Ref<Recordset15> identity = identityCommand_->Execute(recordsAffected, Null(), 0);
  if (identity->State() == adStateOpen && identity->RecordCount() > 0)
    newRowAccessor->SetLong(autoColumnIndex_, identity->Fields()->Item(0)->Value().AsInteger());
}
