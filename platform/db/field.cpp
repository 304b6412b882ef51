// TField's plumbing: attaching to a dataset, raw data access through the
// dataset, validation and change events, and the base conversions that raise
// "Cannot access field" for types a field class does not serve.
#include "platform/db/field.h"

#include <algorithm>

#include "platform/db/dataset.h"
#include "platform/db/field_buffers.h"
#include "platform/db/variant_values.h"
#include "platform/db/db_consts.h"
#include "platform/rtl/text.h"

TField::TField(TComponent* owner) : TComponent(owner) {}

// The dataset's list holds plain pointers, so a field that is destroyed while attached has to take
// itself out; otherwise the list would keep a dangling entry.
TField::~TField() {
  if (dataSet_) dataSet_->Fields().Remove(this);
}

// Every check that can raise comes before the first change, so a refused move leaves the field
// attached where it was. Both the old and the new dataset have to be inactive, and the new one
// must not hold a field of the same name, compared without regard to case.
void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) dataSet_->RequireInactiveState();
  if (dataSet) {
    dataSet->RequireInactiveState();
    if (dataSet->Fields().FindField(fieldName_))
      DatabaseErrorFmt(SDuplicateFieldName, {fieldName_});
  }
  if (dataSet_) dataSet_->Fields().Remove(this);
  // The slot was a position in the old dataset's record buffers and means nothing in another's; -1
  // marks that no such position is known.
  browsedSlot_ = -1;
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->Fields().Add(this);
}

void TField::SetSize(int size) { size_ = size; }

int TField::Index() const { return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1; }

bool TField::IsBlob() const {
  switch (dataType_) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob:
      return true;
    default:
      return false;
  }
}

bool TField::GetData(void* buffer, bool nativeFormat) const {
  if (!dataSet_) DatabaseErrorFmt(SFieldNoDataSet, {DisplayName()});
  return dataSet_->FetchFieldData(const_cast<TField*>(this), buffer, nativeFormat);
}

void TField::SetData(const void* buffer, bool nativeFormat) {
  if (!dataSet_) DatabaseErrorFmt(SFieldNoDataSet, {DisplayName()});
  dataSet_->StoreFieldData(this, buffer, nativeFormat);
}

// While OnValidate runs, the value comes from the buffer being stored and not from the record, so
// the handler sees the new value through the ordinary ValueAs... methods. A missing validation
// buffer stands for null and answers false, as GetData does.
bool TField::ReadValue(void* buffer, bool nativeFormat) const {
  if (!validating_) return GetData(buffer, nativeFormat);
  if (!validateBuffer_) return false;
  if (nativeFormat != validateNative_) {
    // Only dates and times have two forms.
    ConvertDateTimeForm(dataType_, validateBuffer_, buffer, nativeFormat);
    return true;
  }
  // Both sides use the same form here, so the bytes are copied as they are. The form decides the
  // length: a date takes 4 bytes as a native day number but 8 as a double.
  int size = nativeFormat ? DataSize() : static_cast<int>(sizeof(double));
  std::copy_n(static_cast<const char*>(validateBuffer_), size, static_cast<char*>(buffer));
  return true;
}

bool TField::IsNull() const {
  // The buffer pointer itself tells null during validation; asking the dataset would answer for
  // the value still in the record.
  if (validating_) return validateBuffer_ == nullptr;
  return !GetData(nullptr);
}

void TField::Validate(const void* buffer, bool nativeFormat) {
  if (!OnValidate) return;
  // From here until the handler returns, ReadValue and IsNull answer from the caller's buffer.
  // Only the pointer is kept, so the buffer has to stay valid for the whole call.
  validating_ = true;
  validateBuffer_ = buffer;
  validateNative_ = nativeFormat;
  try {
    OnValidate(this);
  } catch (...) {
    // A handler refuses a value by raising. The flag must be reset on that path too, or later
    // reads would still go to a buffer that may no longer exist.
    validating_ = false;
    throw;
  }
  validating_ = false;
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

void TField::AccessError(const char* typeName) const {
  DatabaseErrorFmt(SFieldAccessError, {DisplayName(), typeName});
}

void TField::RangeError(const AnsiString& value, const AnsiString& low,
                        const AnsiString& high) const {
  DatabaseErrorFmt(SFieldRangeError, {value, DisplayName(), low, high});
}

// The base conversions below all refuse; a field class overrides those it serves. AccessError
// never returns, which is why the getters need no return statement.
AnsiString TField::ValueAsString() const { AccessError("String"); }
void TField::SetValueAsString(const AnsiString&) { AccessError("String"); }
int32_t TField::ValueAsInteger() const { AccessError("Integer"); }
void TField::SetValueAsInteger(int32_t) { AccessError("Integer"); }
int64_t TField::ValueAsLargeInt() const { AccessError("Largeint"); }
void TField::SetValueAsLargeInt(int64_t) { AccessError("Largeint"); }
double TField::ValueAsFloat() const { AccessError("Float"); }
void TField::SetValueAsFloat(double) { AccessError("Float"); }
bool TField::ValueAsBoolean() const { AccessError("Boolean"); }
void TField::SetValueAsBoolean(bool) { AccessError("Boolean"); }
double TField::ValueAsDateTime() const { AccessError("DateTime"); }
void TField::SetValueAsDateTime(double) { AccessError("DateTime"); }

// ---- TFields ----

int TFields::IndexOf(const TField* field) const {
  auto it = std::find(list_.begin(), list_.end(), field);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

TField* TFields::FindField(const AnsiString& name) const {
  for (TField* field : list_)
    if (AnsiSameText(field->FieldName(), name)) return field;
  return nullptr;
}

// Neither the name nor a repeated entry is checked here; SetDataSet has looked for a duplicate
// name before it calls this.
void TFields::Add(TField* field) { list_.push_back(field); }

void TFields::Remove(TField* field) {
  // Closes the gap and keeps the order of the remaining fields; a field that is not in the list
  // changes nothing.
  list_.erase(std::remove(list_.begin(), list_.end(), field), list_.end());
}

// ---- variants ----

Variant TField::ValueAsVariant() const {
  // Null has to be settled first, because the plain numbers and booleans read below have no value
  // left to express it.
  if (IsNull()) return Null();
  switch (dataType_) {
    case ftSmallint: return Variant::OfInteger(varSmallint, ValueAsInteger());
    case ftWord: return Variant::OfInteger(varWord, ValueAsInteger());
    case ftInteger: case ftAutoInc: return Variant(ValueAsInteger());
    case ftLargeint: return Variant(ValueAsLargeInt());
    case ftBoolean: return Variant(ValueAsBoolean());
    case ftFloat: return Variant(ValueAsFloat());
    case ftCurrency: return Variant::OfFloat(varCurrency, ValueAsCurrency());
    case ftDate: case ftTime: case ftDateTime:
      return Variant::OfFloat(varDate, ValueAsDateTime());
    case ftBytes: case ftVarBytes: {
      AnsiString bytes = ValueAsString();
      // The upper bound is inclusive: 5 bytes give the bounds 0 to 4, and an empty value gives 0
      // to -1, an array without elements.
      Variant array = VarArrayCreate(0, static_cast<int>(bytes.size()) - 1, varByte);
      std::copy(bytes.begin(), bytes.end(), static_cast<char*>(VarArrayLock(array)));
      VarArrayUnlock(array);
      return array;
    }
    default:
      return Variant(ValueAsString());
  }
}

namespace {

// An array gives one byte per element, read from its own low bound up to and including its high
// bound, so it need not start at 0. Anything else gives the bytes of its text.
AnsiString BytesOf(const Variant& value) {
  if (!VarIsArray(value)) return VariantText(value);
  AnsiString bytes;
  for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i)
    bytes += static_cast<char>(VarArrayGet(value, i).AsInteger());
  return bytes;
}

// The variant as T; one of a kind the field does not take (a text for a
// year or a time) is refused naming the field and the value.
template <typename T>
T Converted(const TField* field, const Variant& value, T (Variant::*as)() const, const char* message) {
  // Only EVariantError is turned into the field's message; other exceptions pass through
  // unchanged. DatabaseErrorFmt does not return, so no result is needed after the handler.
  try {
    return (value.*as)();
  } catch (const EVariantError&) {
    DatabaseErrorFmt(message, {VariantText(value), field->DisplayName()});
  }
}

// The test looks at the variant's type and not at its value: a double holding 3.0 counts as
// fractional just as 2.5 does, and takes the float setter in SetValueAsVariant.
bool IsFractionalVariant(const Variant& value) {
  const TVarType type = value.Type();
  return type == varSingle || type == varDouble || type == varCurrency || type == varDate;
}

}  // namespace

void TField::SetValueAsVariant(const Variant& value) {
  // Both kinds of empty variant store a null before the type is looked at, so none of the
  // conversions below has to deal with them.
  if (VarIsNull(value) || VarIsEmpty(value)) {
    Clear();
    return;
  }
  switch (dataType_) {
    case ftSmallint: case ftWord: case ftInteger: case ftAutoInc: case ftLargeint:
      // A fractional variant would round on its way to an integer: the
      // field's own float setter refuses the fraction instead.
      if (IsFractionalVariant(value)) SetValueAsFloat(value.AsFloat());
      else SetValueAsLargeInt(Converted(this, value, &Variant::AsInteger, SNotInteger));
      break;
    case ftBoolean: SetValueAsBoolean(Converted(this, value, &Variant::AsBoolean, SNotBoolean)); break;
    case ftFloat: case ftCurrency: SetValueAsFloat(Converted(this, value, &Variant::AsFloat, SNotFloat)); break;
    case ftDate: case ftTime: case ftDateTime:
      SetValueAsDateTime(Converted(this, value, &Variant::AsDateTime, SNotDateTime));
      break;
    case ftBytes: case ftVarBytes: SetValueAsString(BytesOf(value)); break;
    default: SetValueAsString(VariantText(value)); break;
  }
}

// The field must be attached to a dataset. ValueAsVariant runs inside the callback, while the
// dataset is in the old-value state, so its null test and its read both refer to the old record;
// the result leaves through the captured variable.
Variant TField::PriorValue() const {
  Variant value;
  dataSet_->WithTempState(dsOldValue, nullptr, [&] { value = ValueAsVariant(); });
  return value;
}

Variant TField::PendingValue() const {
  Variant value;
  dataSet_->WithTempState(dsNewValue, nullptr, [&] { value = ValueAsVariant(); });
  return value;
}

// Takes the same path as an ordinary variant assignment, with the same conversions and refusals;
// only the dataset's state during the call differs.
void TField::SetPendingValue(const Variant& value) {
  dataSet_->WithTempState(dsNewValue, nullptr, [&] { SetValueAsVariant(value); });
}
