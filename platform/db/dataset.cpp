// TDataSet: opening and closing, states, fields, bookmarks, calculated
// fields and the data events that reach data sources and links. The
// record-buffer ring with navigation and the editing live in files of their
// own (dataset_buffers.cpp, dataset_editing.cpp).
#include "platform/db/dataset.h"

#include <algorithm>

#include "platform/db/data_source.h"
#include "platform/db/db_consts.h"
#include "platform/db/field_buffers.h"
#include "platform/rtl/text.h"

// Runs a dataset's life cycle and passes its events on to data sources, which forward them to
// their links. SetActive opens through OpenCursor and closes through CloseCursor, and SetState
// announces each new state with deUpdateState. DataEvent holds events back while disableCount_ is
// above zero or a block read runs; ResumeControls then makes up for them with a summary.
// SetTempState borrows the same counter, along with state_ and calcBuffer_, so each call needs its
// RestoreState. EnsureBrowseMode settles a pending edit before a refresh or a jump to a bookmark.
TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
  // A copy, because SetDataSet(nullptr) erases the source from dataSources_.
  for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->SetDataSet(nullptr);
  // Without the checks of SetDataSet: a dataset freed while open still lets go.
  for (TField* field : fields_) field->dataSet_ = nullptr;
}

void TDataSet::BeforeDestruction() {
  if (!destroying_) {
    // Set before Close, so that SetActive skips CheckCanClose and the BeforeClose and AfterClose
    // handlers. Closing belongs here because virtual calls made from the destructor no longer
    // reach derived classes.
    destroying_ = true;
    Destroying();
    try {
      Close();
    } catch (...) {
      // A dataset that cannot close cleanly is still freed.
    }
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->SetDataSet(nullptr);
  }
  TComponent::BeforeDestruction();
}

// ---- opening and closing ----

void TDataSet::SetActive(bool value) {
  if (InState(csLoading)) {
    // While components are loading the wish is only noted; Loaded carries it out.
    streamedActive_ = value;
    return;
  }
  if (value == Active()) return;
  if (!value) {
    if (!destroying_) {
      CheckCanClose();
      Fire(BeforeClose);
    }
    // Links go inactive while the record buffers still exist; CloseCursor releases them next.
    SetState(dsInactive);
    CloseCursor();
    if (!destroying_) Fire(AfterClose);
    return;
  }
  Fire(BeforeOpen);
  try {
    OpenCursor();
  } catch (...) {
    // Assigned directly, as dsOpening was never announced and the sources have nothing to take
    // back. CloseCursor then releases whatever the failed open had already set up.
    state_ = dsInactive;
    try {
      CloseCursor();
    } catch (...) {
      // The open error is the one to report.
    }
    throw;
  }
  SetState(dsBrowse);
  Fire(AfterOpen);
  if (!HasNoRecords()) DoAfterScroll();
}

void TDataSet::OpenCursor() {
  // Bypasses SetState, so the sources hear nothing until SetActive reaches dsBrowse.
  state_ = dsOpening;
  // Must be read before OpenCursorData, after which the field list may no longer be empty.
  defaultFields_ = fields_.Count() == 0;
  OpenCursorData();
  // Record sizes travel in 16 bits; a larger row cannot be buffered.
  int size = RecordBufferSize();
  if (size < 0 || size > 0xFFFF) throw ERangeError(SRangeError);
  ClearBuffers();
  UpdateBufferCount();
  bof_ = true;
}

void TDataSet::CloseCursor() {
  ClearBuffers();
  for (char*& buffer : buffers_) ReleaseRecordBuffer(buffer);
  buffers_.clear();
  bufferCount_ = 0;
  CloseCursorData();
}

void TDataSet::Refresh() {
  // A pending edit is posted or cancelled before the rows are read again.
  EnsureBrowseMode();
  Fire(BeforeRefresh);
  SyncCursorPosition();
  RefreshCursor();
  ResyncBuffers(0);
  Fire(AfterRefresh);
}

// ---- states ----

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  state_ = value;
  // Every real change of state starts unmodified, so modified_ tells only of changes made since
  // entering the present one.
  modified_ = false;
  DataEvent(deUpdateState);
}

TDataSet::SavedState TDataSet::SetTempState(TDataSetState state, char* buffer) {
  SavedState saved{state_, calcBuffer_};
  // No event is sent, and the raised disableCount_ keeps field changes made in the temporary state
  // from reaching the sources.
  state_ = state;
  if (state == dsCalcFields || state == dsInternalCalc) calcBuffer_ = buffer;
  ++disableCount_;
  return saved;
}

void TDataSet::RestoreState(const SavedState& saved) {
  state_ = saved.state;
  calcBuffer_ = saved.buffer;
  // Lowers the count without ResumeControls, so no catch-up event follows. Nested calls must be
  // restored in reverse order.
  --disableCount_;
}

void TDataSet::RequireActiveState() const {
  if (!Active()) DatabaseError(SDataSetClosed);
}

void TDataSet::RequireInactiveState() const {
  if (Active() && state_ != dsOpening) DatabaseError(SDataSetOpen);
}

void TDataSet::EnsureBrowseMode() {
  RequireActiveState();
  // Sent before this dataset settles its own edit, so that a detail linked through TMasterDataLink
  // finishes first.
  DataEvent(deCheckBrowseMode);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // Collects values still held by controls, which can set modified_; the test has to follow
      // it. An untouched insert is cancelled, not posted.
      UpdateRecord();
      if (modified_) Post();
      else Cancel();
      break;
    default:
      break;
  }
}

// ---- fields ----

TField* TDataSet::FieldNamedOrNone(const AnsiString& name) const { return fields_.FindField(name); }

TField* TDataSet::FieldNamed(const AnsiString& name) const {
  TField* field = fields_.FindField(name);
  if (!field) DatabaseErrorFmt(SFieldNotFound, {name});
  return field;
}

std::vector<TField*> TDataSet::FieldList(const AnsiString& names) const {
  std::vector<TField*> result;
  size_t start = 0;
  // Spaces around names and empty parts are dropped: "ID; ;Name" gives two fields. The <= is
  // harmless at the end, since the last part sets start to size + 1. An unknown name raises an
  // error.
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == AnsiString::npos) end = names.size();
    AnsiString name = Trim(std::string_view(names).substr(start, end - start));
    if (!name.empty()) result.push_back(FieldNamed(name));
    start = end + 1;
  }
  return result;
}

Variant TDataSet::FieldValueNamed(const AnsiString& names) const {
  std::vector<TField*> fields = FieldList(names);
  // One name gives the plain value; otherwise the result is a zero-based array in the order of the
  // names.
  if (fields.size() == 1) return fields[0]->ValueAsVariant();
  Variant values = VarArrayCreate(0, static_cast<int>(fields.size()) - 1, varVariant);
  for (size_t i = 0; i < fields.size(); ++i)
    VarArrayPut(values, fields[i]->ValueAsVariant(), static_cast<int>(i));
  return values;
}

void TDataSet::SetFieldValueNamed(const AnsiString& names, const Variant& value) {
  std::vector<TField*> fields = FieldList(names);
  if (fields.size() == 1) {
    fields[0]->SetValueAsVariant(value);
    return;
  }
  // Indexes count from the array's own low bound, so an array starting at 1 fills two fields from
  // elements 1 and 2.
  for (size_t i = 0; i < fields.size(); ++i)
    fields[i]->SetValueAsVariant(VarArrayGet(value, VarArrayLowBound(value, 1) + static_cast<int>(i)));
}


void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_.Count(); ++i) fieldDefs_.Items(i)->CreateField(this, this);
}

void TDataSet::DestroyFields() {
  // Only fields owned by the dataset are freed; those of another owner stay. The copy keeps the
  // loop valid if freeing a field changes fields_.
  for (TField* field : std::vector<TField*>(fields_.begin(), fields_.end()))
    if (field->Owner() == this) field->Free();
}

void TDataSet::BindFields(bool binding) {
  calcFieldCount_ = 0;
  for (TField* field : fields_) {
    field->browsedSlot_ = -1;
    // Counts every kind but fkData. ComputeCalcFields and FieldChanged do no calculation when this
    // is zero.
    if (binding && field->FieldKind() != fkData) ++calcFieldCount_;
    if (!binding) {
      // Unbinding returns data fields to 0, while the others keep the -1 they were given when
      // bound.
      if (field->FieldKind() == fkData) field->SetFieldNo(0);
      continue;
    }
    if (field->FieldKind() != fkData) {
      field->SetFieldNo(-1);
      continue;
    }
    TFieldDef* def = fieldDefs_.Find(field->FieldName());
    if (!def) DatabaseErrorFmt(SFieldNotFound, {field->DisplayName()});
    VerifyFieldType(field, def);
    field->SetFieldNo(def->FieldNo());
  }
}

void TDataSet::VerifyFieldType(TField* field, TFieldDef* fieldDef) {
  if (field->DataType() != fieldDef->DataType())
    DatabaseErrorFmt(SFieldTypeMismatch, {field->DisplayName(), FieldTypeName(field->DataType()),
                                          FieldTypeName(fieldDef->DataType())});
  // The data type must match for every field, but the size only for these types; elsewhere a
  // different size is accepted.
  switch (field->DataType()) {
    case ftBCD: case ftBytes: case ftVarBytes: case ftReference:
      if (field->Size() != fieldDef->Size())
        DatabaseErrorFmt(SFieldSizeMismatch,
                         {field->DisplayName(), field->Size(), fieldDef->Size()});
      break;
    default:
      break;
  }
}

void TDataSet::ResetCalcFields(char*) {}

void TDataSet::ComputeCalcFields(char* buffer) {
  if (calcFieldCount_ == 0) return;
  // OnCalcFields runs with calcBuffer_ set to the given buffer and with the sources silent.
  // ResetCalcFields comes first, so a descendant can clear values left from another record.
  WithTempState(dsCalcFields, buffer, [&] {
    ResetCalcFields(buffer);
    Fire(OnCalcFields);
  });
}

// ---- bookmarks ----

bool TDataSet::BookmarkAvailable() {
  return Active() && recordCount_ > 0 && bookmarkSize_ > 0 &&
         ReadBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::Bookmark() {
  TBookmark bookmark;
  // Without an available bookmark the result stays empty, and ReturnToBookmark ignores an empty
  // one.
  if (BookmarkAvailable()) ReadBookmarkData(ActiveBuffer(), bookmark);
  return bookmark;
}

void TDataSet::ReturnToBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  EnsureBrowseMode();
  DoBeforeScroll();
  CursorToBookmark(bookmark);
  ResyncBuffers(rmExact | rmCenter);
  DoAfterScroll();
}

bool TDataSet::LocateRecords(const AnsiString&, const Variant&, unsigned) { return false; }

Variant TDataSet::LookupValues(const AnsiString&, const Variant&, const AnsiString&) {
  return Null();
}

bool TDataSet::IsValidBookmark(const TBookmark&) { return false; }
int TDataSet::OrderOfBookmarks(const TBookmark&, const TBookmark&) { return 0; }
bool TDataSet::HasSequenceNumbers() { return false; }

// ---- filters and searching ----

void TDataSet::ApplyFiltered(bool value) { filtered_ = value; }
void TDataSet::ApplyFilterText(const AnsiString& text) { filterText_ = text; }
bool TDataSet::SeekRecord(bool, bool) { return false; }

// ---- data events ----

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
  // Done even while controls are suspended, so modified_ and the calculated fields stay current
  // whether or not anyone is told.
  if (event == deFieldChange) FieldChanged(reinterpret_cast<TField*>(info));
  if (!ControlsDisabled() && state_ != dsBlockRead) {
    // A dataset no control shows has no source to tell and scrolls once a
    // record: the telling is a call of its own, which it never makes.
    if (!dataSources_.empty()) TellDataSources(event, info);
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    // Of the events held back, only a close or a layout change leaves a trace: it raises the later
    // catch-up event to deLayoutChange.
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::FieldChanged(TField* field) {
  // Other fields neither mark the record modified nor start a calculation.
  if (field->IsDataField()) {
    modified_ = true;
    if (state_ != dsSetKey && autoCalcFields_ && calcFieldCount_ > 0) ComputeCalcFields(ActiveBuffer());
  }
  // Comes after the calculation, so whatever reacts to the change finds the calculated fields
  // already up to date.
  field->Change();
}

void TDataSet::TellDataSources(TDataEvent event, intptr_t info) {
  // A copy, as a source may leave during its event.
  for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->DataEvent(event, info);
}

void TDataSet::SuspendControls() {
  // Only the outermost call records the state; nested calls just count.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::ResumeControls() {
  // A call without a matching SuspendControls is ignored, and inner calls only lower the count. At
  // zero, the events below pass DataEvent again.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  if (disableState_ != state_) DataEvent(deUpdateState);
  // Needed only if the dataset was open both before and now. Closed and reopened in between, it
  // shows no change of state, yet enableEvent_ is deLayoutChange and makes the links read it
  // afresh.
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_);
}

bool TDataSet::IsLinkedWith(TDataSource* source) {
  // Follows the chain from source to dataset to that dataset's own source. The limit ends a ring
  // that does not contain this dataset; source is then still set, so the answer is true.
  for (int depth = 0; source && depth < 1000; ++depth) {
    TDataSet* dataSet = source->DataSet();
    if (!dataSet) return false;
    if (dataSet == this) return true;
    source = dataSet->DataSourceOfDataset();
  }
  return source != nullptr;
}

TDataSource* TDataSet::DataSourceOfDataset() { return nullptr; }

void TDataSet::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (streamedActive_) SetActive(true);
}

// ---- record-level defaults ----

// A dataset that keeps only native buffers converts the other form of dates
// and times on the way.
bool TDataSet::FetchFieldData(TField* field, void* buffer, bool nativeFormat) {
  // A null buffer has nothing to convert and goes straight on, as do types with a single form.
  if (nativeFormat || !buffer || !HasDateTimeForms(field->DataType())) return FetchFieldData(field, buffer);
  char native[8];
  // Without a value the caller's buffer is left untouched.
  if (!FetchFieldData(field, native)) return false;
  ConvertDateTimeForm(field->DataType(), native, buffer, false);
  return true;
}

void TDataSet::StoreFieldData(TField* field, const void* buffer, bool nativeFormat) {
  if (nativeFormat || !buffer || !HasDateTimeForms(field->DataType())) return StoreFieldData(field, buffer);
  // The reverse of the fetch: converted to the native form first, then stored. Every type with two
  // forms must fit these 8 bytes.
  char native[8];
  ConvertDateTimeForm(field->DataType(), buffer, native, true);
  StoreFieldData(field, native);
}

bool TDataSet::FetchFieldText(TField*, std::string_view&) { return false; }
bool TDataSet::StoreFieldText(TField*, const AnsiString&) { return false; }

TStream* TDataSet::MakeBlobStream(TField*, TBlobStreamMode) { return nullptr; }
void TDataSet::ReleaseBlob(TField*) {}
TUpdateStatus TDataSet::UpdateStatus() { return usUnmodified; }

int TDataSet::TranslateOem(const char* source, char* dest, bool) {
  if (!source) return 0;
  size_t length = std::char_traits<char>::length(source);
  // Copies the text unchanged with its terminator but returns the length without it: "abc" writes
  // 4 bytes and returns 3. A null dest only measures, and dest may be source itself.
  if (dest && dest != source) std::char_traits<char>::copy(dest, source, length + 1);
  return static_cast<int>(length);
}
