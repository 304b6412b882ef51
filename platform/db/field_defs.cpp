// Field definitions and the creation of default fields from them.
#include "platform/db/field_defs.h"

#include "platform/db/dataset.h"
#include "platform/rtl/text.h"

TFieldDef::TFieldDef(const AnsiString& name, TFieldType type, int size, bool required,
                     int fieldNo)
    : name_(name), dataType_(type), size_(size), fieldNo_(fieldNo) {
  SetRequired(required);
}

void TFieldDef::SetRequired(bool value) {
  if (value) attributes_ |= faRequired;
  else attributes_ &= ~unsigned(faRequired);
}

// Yields none when CreateFieldOfType has no field for the type, so callers have to test the
// result.
TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataSet) const {
  TField* field = CreateFieldOfType(dataType_, owner);
  if (!field) return nullptr;
  try {
    field->SetFieldName(name_);
    // A bytes field takes its definition's size even when it is 0 (a
    // BINARY(0) column): opening compares the two.
    const bool sizedBytes = dataType_ == ftBytes || dataType_ == ftVarBytes;
    if (size_ > 0 || sizedBytes) field->SetSize(size_);
    field->SetRequired(Required());
    field->SetReadOnly((attributes_ & faReadonly) != 0);
    // Attaching comes last: SetDataSet checks the name for duplicates and therefore needs it set.
    // It raises when the name is taken or the dataset is not inactive.
    field->SetDataSet(dataSet);
  } catch (...) {
    // Frees the half-built field, so a failed attempt leaves nothing behind with the owner.
    field->Free();
    throw;
  }
  return field;
}

TFieldDef* TFieldDefs::Add(const AnsiString& name, TFieldType type, int size, bool required) {
  // Field numbers start at 1: the first definition added to an empty list gets 1, the next 2.
  return AddFieldDef(name, type, size, required, Count() + 1);
}

TFieldDef* TFieldDefs::AddFieldDef(const AnsiString& name, TFieldType type, int size,
                                   bool required, int fieldNo) {
  // Each definition is allocated on its own, so the pointer returned stays valid when the vector
  // grows. The list keeps ownership.
  items_.push_back(std::make_unique<TFieldDef>(name, type, size, required, fieldNo));
  return items_.back().get();
}

int TFieldDefs::IndexOf(const AnsiString& name) const {
  // The first match in list order wins, ignoring case.
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(items_[i]->Name(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(const AnsiString& name) const {
  int index = IndexOf(name);
  return index < 0 ? nullptr : items_[index].get();
}
