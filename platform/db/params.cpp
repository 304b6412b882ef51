// Parameter values and the parameter collection: typed reading of stored
// variants, copying between collections and comparison.
#include "platform/db/params.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/db/db_consts.h"
#include "platform/db/db_error.h"
#include "platform/db/field.h"
#include "platform/db/variant_values.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

namespace {

// Keeps named values as variants and converts them on reading. The typed setters go through Store,
// which replaces the data type, while SetValueAsVariant keeps a known one; a value set as text can
// therefore still be read as a number. A collection owns its parameters and finds them by name,
// the first match winning. Copies between collections end in AssignValue, which carries the bound
// mark along with type and value.
bool IsText(const Variant& value) {
  TVarType type = VarType(value);
  return type == varString || type == varOleStr;
}

// Arrays are tested first because the mask below strips the flag bits. An unsigned 32-bit value
// gets ftLargeint, as 3000000000 does not fit a signed 32-bit integer; a null gives ftUnknown.
TFieldType FieldTypeOfVariant(const Variant& value) {
  if (VarIsArray(value)) return ftBytes;
  switch (VarType(value) & varTypeMask) {
    case varSmallint: return ftSmallint;
    case varShortInt: case varByte: case varInteger: return ftInteger;
    case varWord: return ftWord;
    case varLongWord: case varInt64: return ftLargeint;
    case varSingle: case varDouble: return ftFloat;
    case varCurrency: return ftCurrency;
    case varDate: return ftDateTime;
    case varBoolean: return ftBoolean;
    case varOleStr: return ftWideString;
    case varString: return ftString;
    default: return ftUnknown;
  }
}

}  // namespace

// ---- TParam ----

void TParam::Store(TFieldType type, Variant value) {
  dataType_ = type;
  value_ = std::move(value);
  bound_ = true;
}

void TParam::SetValueAsCurrency(double value) {
  // The scaled amount must fit 64 bits before the conversion; a NaN fails this comparison too and
  // is refused.
  if (std::fabs(value) * 1e4 < 0x1p63) {
    Variant amount = Variant::OfFloat(varCurrency, value);
    // 1.25 comes back unchanged and is stored; 1.23456 would come back as 1.2346, differs, and
    // goes on to the error.
    if (amount.AsFloat() == value) return Store(ftCurrency, std::move(amount));
  }
  AnsiString text = FloatToStrGeneral(value, 15);
  // When 15 digits do not read back as this very double, the message shows 17, which are enough to
  // identify it.
  if (std::strtod(text.c_str(), nullptr) != value) text = FloatToStrGeneral(value, 17);
  DatabaseErrorFmt(SParamValueNotHeld, {text, name_, "a currency amount"});
}

// A null given here counts as bound, unlike the initial null of a new parameter; the data type
// stays.
void TParam::Clear() {
  value_ = Null();
  bound_ = true;
}

void TParam::SetValueAsVariant(const Variant& value) {
  // A derived type sticks for later values, but a null leaves ftUnknown, so the next value can
  // still decide.
  if (dataType_ == ftUnknown) dataType_ = FieldTypeOfVariant(value);
  value_ = value;
  bound_ = true;
}

AnsiString TParam::ValueAsString() const { return VariantText(value_); }

int32_t TParam::ValueAsInteger() const {
  if (IsNull()) return 0;
  if (IsText(value_)) return StrToInt(value_.AsString());
  return static_cast<int32_t>(value_.AsInteger());
}

int64_t TParam::ValueAsLargeInt() const {
  if (IsNull()) return 0;
  if (IsText(value_)) return StrToInt64(value_.AsString());
  return value_.AsInteger();
}

double TParam::ValueAsFloat() const {
  if (IsNull()) return 0;
  if (IsText(value_)) return StrToFloat(value_.AsString(), FormatSettings().DecimalSeparator);
  return value_.AsFloat();
}

bool TParam::ValueAsBoolean() const { return !IsNull() && value_.AsBoolean(); }

double TParam::ValueAsDateTime() const {
  if (IsNull()) return 0;
  if (IsText(value_)) return StrToDateTime(value_.AsString());
  return value_.AsDateTime();
}

void TParam::AssignFieldValue(const TField* field) {
  dataType_ = field->DataType();
  value_ = field->ValueAsVariant();
  bound_ = true;
}

void TParam::Assign(const TParam& source) {
  name_ = source.name_;
  paramType_ = source.paramType_;
  AssignValue(source);
}

void TParam::AssignValue(const TParam& source) {
  dataType_ = source.dataType_;
  value_ = source.value_;
  // Copying from a parameter that was never given a value makes this one unbound again.
  bound_ = source.bound_;
}

// Names compare with exact letter case here, though lookups ignore it. The bound mark is left out,
// so a cleared parameter can equal one never set.
bool TParam::IsEqual(const TParam& other) const {
  return name_ == other.name_ && dataType_ == other.dataType_ &&
         paramType_ == other.paramType_ && SameVariant(value_, other.value_);
}

// ---- TParams ----

TParam* TParams::AddParam(TFieldType dataType, const AnsiString& name, TParamType paramType) {
  // Each parameter has its own allocation, so the returned pointer survives growth of the list,
  // until the parameter is removed or the list is cleared or reassigned.
  items_.push_back(std::make_unique<TParam>(name, dataType, paramType));
  return items_.back().get();
}

TParam* TParams::ParamNamed(const AnsiString& name) const {
  for (const auto& param : items_)
    if (AnsiSameText(param->Name(), name)) return param.get();
  return nullptr;
}

TParam* TParams::RequireParam(const AnsiString& name) const {
  TParam* param = ParamNamed(name);
  if (!param) DatabaseErrorFmt(SParamNotFound, {name});
  return param;
}

void TParams::Remove(TParam* param) {
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [param](const auto& item) { return item.get() == param; }),
               items_.end());
}

void TParams::Assign(const TParams& source) {
  // Without this check, clearing the list would destroy the source before it is copied.
  if (&source == this) return;
  items_.clear();
  for (const auto& param : source.items_)
    AddParam(param->DataType(), param->Name(), param->ParamType())->AssignValue(*param);
}

// With repeated names only the first match here is written, and the last source value wins: A=1
// then A=2 leaves 2.
void TParams::CopyParamValues(const TParams& source) {
  for (const auto& param : source.items_)
    if (TParam* target = ParamNamed(param->Name())) target->AssignValue(*param);
}

bool TParams::IsEqual(const TParams& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!items_[i]->IsEqual(*other.items_[i])) return false;
  return true;
}
