// TZAbstractRODataset: opening, on-demand fetching, record buffers, positions
// and field access over a row accessor.
#include "sql/dataset/ro_dataset.h"

#include <algorithm>
#include <cstring>

#include "platform/db/db_consts.h"
#include "platform/db/field_buffers.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/oem_text.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/column_info.h"
#include "sql/core/dbc/column_text.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/expr/expression.h"
#include "sql/core/parsesql/tokenizer.h"
#include "sql/core/messages.h"
#include "sql/dataset/blob_stream.h"
#include "sql/dataset/connection.h"
#include "sql/dataset/dataset_error.h"
#include "sql/dataset/key_values.h"
#include "sql/dataset/param_binding.h"

namespace {

// The kind of value a field type holds, for matching stored fields to columns.
TFieldType BaseFieldType(TFieldType type) {
  // VerifyFieldType compares two types by the value returned here, so types that fall into one
  // group may stand in for each other. A stored ftSmallint field over an ftInteger column gives
  // ftInteger on both sides and passes; ftLargeint is not grouped, so against ftInteger it counts
  // as a mismatch.
  switch (type) {
    case ftSmallint: case ftWord: case ftAutoInc: return ftInteger;
    case ftCurrency: return ftFloat;
    case ftDate: case ftTime: return ftDateTime;
    case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
    case ftOraBlob: case ftOraClob:
      return ftBlob;
    case ftCursor: return ftUnknown;
    case ftFixedChar: case ftWideString: case ftGuid: return ftString;
    case ftIDispatch: return ftInterface;
    default: return type;
  }
}

// Decides whether ReadFieldData answers from the row's blob and whether MakeBlobStream works on
// the row; for a type that is not listed here MakeBlobStream hands out an empty memory stream.
bool IsBlobType(TFieldType type) { return type == ftBlob || type == ftMemo || type == ftGraphic || type == ftFmtMemo; }

// The time-valued fields whose non-native form the cached row serves itself.
bool IsExactTimeField(TFieldType type) { return type == ftTime || type == ftDateTime; }

// Whether a column of this type keeps a field of that type in the form the
// field reads (a moment as its date-time double), its slot as wide as it.
bool KeepsFieldForm(TFieldType field, TZSQLType column, int slotLength) {
  // The column type and the slot width must both agree, since a field reading the slot directly
  // gets no conversion. ftDate and ftTime fall to the default, so their values go through
  // FetchFieldData, which converts them.
  switch (field) {
    case ftInteger: return column == stInteger && slotLength == 4;
    case ftLargeint: return column == stLong && slotLength == 8;
    case ftFloat: return column == stDouble && slotLength == 8;
    case ftDateTime: return column == stTimestamp && slotLength == 8;
    default: return false;
  }
}

}  // namespace

TZAbstractRODataset::TZAbstractRODataset(TComponent* owner) : TDataSet(owner) {
  // Must stay the width that ReadBookmarkData and WriteBookmarkData copy: a bookmark is one 32-bit
  // row number.
  SetBookmarkSize(sizeof(int32_t));
  filterExpression_ = MakeRef<TZExpression>();
  filterExpression_->SetTokenizer(SharedSQLTokenizer());
  sql_.SetMultiStatements(false);
  sql_.SetDataset(this);
  sql_.OnTextChanged = [this](TObject*) { SQLTextChanged(); };
  dataLink_ = std::make_unique<TZDataLink>(this);
  masterLink_ = std::make_unique<TMasterDataLink>(this);
  masterLink_->OnMasterChange = [this](TMasterDataLink*) { MasterRecordChanged(); };
  // PassesMasterLink is consulted while the link is active, so rows it had hidden come back when
  // the list is rebuilt after the link goes off.
  masterLink_->OnMasterDisable = [this](TMasterDataLink*) { RebuildRowList(); };
}

// The derived part is already gone here, so the call is bound to this class's version. When
// BeforeDestruction has run before, connection_ is null and the second run does no more than
// repeat the base class's step.
TZAbstractRODataset::~TZAbstractRODataset() { TZAbstractRODataset::BeforeDestruction(); }

// The framework closes the dataset first, without firing its events, so
// leaving the connection afterwards has nothing left to close.
void TZAbstractRODataset::BeforeDestruction() {
  TDataSet::BeforeDestruction();
  if (!connection_) return;
  try {
    SetConnection(nullptr);
  } catch (...) {
    // Leaving the connection must not stop the dataset from going away.
  }
}

// Closing comes first, while the old connection is still assigned; if Close raises, the dataset
// keeps that connection and its registration. The prepared statement belongs to the old connection
// and is dropped before the new one is taken.
void TZAbstractRODataset::SetConnection(TZConnection* value) {
  if (value == connection_) return;
  if (Active()) Close();
  statement_ = nullptr;
  if (connection_) {
    connection_->UnregisterDataSet(this);
    connection_->RemoveFreeNotification(this);
  }
  connection_ = value;
  if (connection_) {
    connection_->RegisterDataSet(this);
    connection_->FreeNotification(this);
  }
}

// The connection is being freed here, so the pointer is just cleared, without the unregistering
// that SetConnection does. Close has to run before that. TZAbstractDataset cancels pending cached
// changes before calling this, as they would otherwise make the close refuse.
void TZAbstractRODataset::Notification(TComponent* component, TOperation operation) {
  TDataSet::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == connection_) {
    Close();
    connection_ = nullptr;
  }
  if (component == DataSource()) dataLink_->SetDataSource(nullptr);
  if (component == MasterSource()) {
    masterLink_->SetDataSource(nullptr);
    // With the master gone its link no longer restricts the rows, so those already fetched are
    // tested again.
    RebuildRowList();
  }
}

// Whether parameters are recognised changes the parameter list even when the text stays the same,
// hence the same rebuild as after a text change.
void TZAbstractRODataset::SetParamCheck(bool value) {
  sql_.SetParamCheck(value);
  SQLTextChanged();
}

void TZAbstractRODataset::SetShowRecordTypes(TZUpdateStatusSet value) {
  if (value == showRecordTypes_) return;
  showRecordTypes_ = value;
  RebuildRowList();
}

void TZAbstractRODataset::SQLTextChanged() {
  FieldDefs().Clear();
  // An open dataset loses its statement through Close, by way of CloseCursorData; a closed one may
  // still hold a statement prepared for the old text, which must not be executed again.
  if (Active()) Close();
  else statement_ = nullptr;
  // The copy is taken before the list is emptied, so that values set before an edit of the text
  // can be carried into the rebuilt list, whose entries start without type or value.
  TParams saved = params_;
  params_.Clear();
  for (int i = 0; i < sql_.ParamCount(); ++i) params_.AddParam(ftUnknown, sql_.ParamNames(i), ptUnknown);
  params_.CopyParamValues(saved);
}

// ---- checks ----

void TZAbstractRODataset::CheckSQLQuery() {
  // Opening and executing both take Statements(0), so exactly one statement is required: none
  // raises the empty query error, two or more raise the other.
  if (sql_.StatementCount() < 1) throw EZDatabaseError(SZQueryIsEmpty);
  if (sql_.StatementCount() > 1) throw EZDatabaseError(SZCanNotExecuteMoreQueries);
}

void TZAbstractRODataset::EnsureConnected() {
  if (!connection_) throw EZDatabaseError(SZConnectionIsNotAssigned);
  connection_->Connect();
}

void TZAbstractRODataset::RequireActive() {
  if (!Active()) DatabaseError(SZOperationIsNotAllowed3);
}

// Guards the moves that need an earlier row again. A unidirectional dataset asks the server for a
// forward-only result, which cannot go back.
void TZAbstractRODataset::RequireBidirectional() {
  if (IsUniDirectional()) throw EZDatabaseError(SZOperationIsNotAllowed1);
}

void TZAbstractRODataset::RejectReadOnly() { throw EZDatabaseError(SZOperationIsNotAllowed2); }

AnsiString TZAbstractRODataset::FirstStatementSQL() const { return sql_.Statements(0).SQL(); }

// ---- statements ----

Ref<IZPreparedStatement> TZAbstractRODataset::CreateStatement(const AnsiString& sql, TStrings* properties) {
  // Works on a copy, so the dataset's own Properties never gain the "defaults" line.
  // TZAbstractDataset does the same with "update" and "where" and passes its copy down to here.
  TStringList lines;
  if (properties) lines.AddStrings(properties);
  lines.SetValues("defaults", (options_ & doCalcDefaults) ? "true" : "false");
  return connection_->DbcConnection()->PrepareStatementWithProperties(sql, &lines);
}

// The SQL argument is not used; the text comes from FirstStatementSQL. Only a positive maxRows
// sets a limit, so the -1 from OpenCursorData leaves the statement's own. The result is null when
// a smart open runs a statement that yields no rows.
Ref<IZResultSet> TZAbstractRODataset::CreateResultSet(const AnsiString&, int maxRows) {
  return WithSQLHourGlass(connection_, [&]() -> Ref<IZResultSet> {
    // SetStatementParams skips a parameter that has no entry, so bindings of the previous
    // execution must be cleared or such a position would keep its old value.
    if (statement_) statement_->ClearParameters();
    else statement_ = CreateStatement(FirstStatementSQL(), &properties_);
    SetStatementParams(statement_.get(), sql_.Statements(0).AllParamNames(), params_, dataLink_.get());
    // An updatable result is what lets the driver return the cached result set that
    // TZAbstractDataset::CreateResultSet looks for and edits through.
    statement_->SetResultSetConcurrency(requestLive_ ? rcUpdatable : rcReadOnly);
    statement_->SetFetchDirection(fdForward);
    statement_->SetResultSetType(IsUniDirectional() ? rtForwardOnly : rtScrollInsensitive);
    if (maxRows > 0) statement_->SetMaxRows(maxRows);
    if (!(options_ & doSmartOpen)) return statement_->ExecuteQueryPrepared();
    return statement_->ExecutePrepared() ? statement_->GetResultSet() : nullptr;
  });
}

void TZAbstractRODataset::ExecuteSQL() {
  EnsureConnected();
  WithSQLHourGlass(connection_, [&] {
    if (Active()) Close();
    CheckSQLQuery();
    RequireInactiveState();
    // A closed dataset keeps its prepared statement between calls, so running the same SQL
    // repeatedly just binds again. A statement whose connection has been closed meanwhile is
    // unusable and is prepared anew.
    if (statement_ && !statement_->GetConnection()->IsClosed()) statement_->ClearParameters();
    else statement_ = CreateStatement(FirstStatementSQL(), &properties_);
    SetStatementParams(statement_.get(), sql_.Statements(0).AllParamNames(), params_, dataLink_.get());
    statement_->ExecuteUpdatePrepared();
  });
}

// ---- opening and closing ----

void TZAbstractRODataset::OpenCursorData() {
  // The text is checked before connecting, so an empty query is reported without opening a
  // connection.
  CheckSQLQuery();
  EnsureConnected();
  // CloseCursorData does not reset these two counters. A stale fetchCount_ would make FetchOneRow
  // look for a row of the previous result.
  currentPosition_ = 0;
  fetchCount_ = 0;
  rowList_.clear();
  WithSQLHourGlass(connection_, [&] {
    resultSet_ = CreateResultSet(FirstStatementSQL(), -1);
    if (!resultSet_) {
      // A smart open without a result leaves resultSet_ and rowAccessor_ null. The fetch and
      // buffer methods allow for that: FetchOneRow finds nothing and record buffers consist of the
      // header alone.
      if (options_ & doSmartOpen) return;
      throw Exception(SZCanNotOpenResultSet);
    }
    // A refresh keeps the field definitions and field objects; CloseCursorData spares the fields
    // under the same flag, so references held to them stay valid.
    if (!refreshInProgress_) {
      LoadFieldDefinitions();
      if (DefaultFields()) CreateFields();
    }
    BindFields(true);
    MarkTextFieldKinds(Fields(), *resultSet_->GetMetadata());
    // The order from here matters: the accessor is laid out from the bound fields, the two value
    // buffers are allocated by the accessor, the copy list needs the lookup table, and the slot
    // copies need both the copy list and the accessor.
    MakeRowAccessor();
    CheckRecordFits();
    OfferBrowsedSlots();
    oldValuesBuffer_ = reinterpret_cast<TZRowBuffer*>(AcquireRecordBuffer());
    newValuesBuffer_ = reinterpret_cast<TZRowBuffer*>(AcquireRecordBuffer());
    fieldLookupTable_ = BuildFieldLookupTable(Fields());
    rowCopyList_ = BuildRowCopyList(resultSet_->GetMetadata()->GetColumnCount(), fieldLookupTable_, Fields());
    slotCopies_ = PlanSlotCopies(resultSet_.get(), rowCopyList_, *rowAccessor_);
    // The filter's field references may point at field objects destroyed by the last close, so
    // they are looked up again at the first filtered row.
    filterFieldsReady_ = false;
    linkedFieldList_ = FieldList(linkedFields_);
    if (!sortedFields_.empty()) SortRowList();
  });
}

// A record of 65535 bytes passes, one of 65536 raises. The message names up to three of the widest
// fields, widest first: lengths 10, 40000, 10 and 30000 are ordered as the second, fourth and
// first field, the stable sort keeping equal widths in field order. The table is the first one
// that any column names.
void TZAbstractRODataset::CheckRecordFits() {
  const int size = rowAccessor_->RowSize();
  if (size <= 0xFFFF) return;
  const std::vector<int>& lengths = rowAccessor_->ColumnLengths();
  std::vector<int> order(lengths.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lengths[a] > lengths[b]; });
  AnsiString widest;
  for (std::size_t i = 0; i < order.size() && i < 3; ++i)
    widest += (i ? ", " : "") + Fields()[order[i]]->FieldName() + " (" + IntToStr(lengths[order[i]]) + ")";
  Ref<IZResultSetMetadata> metadata = resultSet_->GetMetadata();
  AnsiString table;
  for (int i = 1; i <= metadata->GetColumnCount() && table.empty(); ++i) table = metadata->GetTableName(i);
  throw EZDatabaseError(Format(SZRecordTooWide, {table.empty() ? AnsiString("the query") : table, size, widest}));
}

// A field reads a slot's null byte itself: the marks of a null are its
// null marks, and a refused value is one it leaves to the dataset.
static_assert(kNullByte <= kSlotNullMarks && kAssignedNullByte <= kSlotNullMarks && kRefusedByte > kSlotNullMarks);

void TZAbstractRODataset::OfferBrowsedSlots() {
  // The accessor lays out one column per field, in the fields' order.
  const TZSQLTypeArray& types = rowAccessor_->ColumnTypes();
  for (int i = 0; i < Fields().Count(); ++i) {
    TField* field = Fields()[i];
    if (field->FieldKind() != fkData || !KeepsFieldForm(field->DataType(), types[i], rowAccessor_->ColumnLengths()[i]))
      continue;
    // The offset counts from the start of the record buffer, so the header size is added to the
    // column's offset within the row data. Fields passed over above keep reading through
    // FetchFieldData.
    SetBrowsedSlot(field, kRowHeaderSize + rowAccessor_->ColumnOffsets()[i]);
  }
}

// Serves two callers. During an open, resultSet_ is set and its metadata is read. Without an open
// result the query is run here just for its metadata, and that temporary result is closed again
// whether the reading succeeds or raises.
void TZAbstractRODataset::LoadFieldDefinitions() {
  FieldDefs().Clear();
  Ref<IZResultSet> resultSet = resultSet_;
  bool ownResultSet = !resultSet;
  if (ownResultSet) {
    CheckSQLQuery();
    EnsureConnected();
    resultSet = CreateResultSet(FirstStatementSQL(), 0);
    if (!resultSet) throw Exception(SZCanNotOpenResultSet);
  }
  auto closeOwn = [&] {
    if (!ownResultSet) return;
    resultSet->Close();
    // The statement goes with its temporary result, so the next open prepares a new one.
    if (statement_) statement_->Close();
    statement_ = nullptr;
  };
  try {
    Ref<IZResultSetMetadata> metadata = resultSet->GetMetadata();
    for (int i = 1; i <= metadata->GetColumnCount(); ++i) {
      TFieldType type = SQLTypeToFieldType(metadata->GetColumnType(i));
      // Only text and byte types take a size from the column's precision; for a number the
      // precision is digits, not a field size, and is stored separately below.
      bool sized = type == ftString || type == ftBytes || type == ftVarBytes || type == ftWideString;
      int size = sized ? metadata->GetPrecision(i) : 0;
      AnsiString label = metadata->GetColumnLabel(i);
      AnsiString name = label;
      // Definition names compare without letter case, labels do not: ID and id
      // become ID and id_1.
      for (int n = 1; FieldDefs().IndexOf(name) >= 0; ++n) name = Format("%s_%d", {label, n});
      // A read-only column is never required, as the user could not fill it. A key the server
      // generates may still be marked required here; CheckRequiredFields lets it pass on an
      // insert.
      bool required = metadata->IsWritable(i) && metadata->IsNullable(i) == ntNoNulls;
      TFieldDef* def = FieldDefs().AddFieldDef(name, type, size, required, i);
      if (metadata->IsReadOnly(i)) def->SetAttributes(def->Attributes() | faReadonly);
      def->SetPrecision(metadata->GetPrecision(i));
    }
  } catch (...) {
    closeOwn();
    throw;
  }
  closeOwn();
}

void TZAbstractRODataset::CloseCursorData() {
  if (resultSet_) resultSet_->Close();
  resultSet_ = nullptr;
  if (statement_) statement_->Close();
  statement_ = nullptr;
  // The two value buffers are released while the accessor still exists: ReleaseRecordBuffer
  // chooses how to free by rowAccessor_, and after the reset below it would apply delete[] to
  // memory the accessor allocated.
  if (rowAccessor_) {
    for (TZRowBuffer** buffer : {&oldValuesBuffer_, &newValuesBuffer_}) {
      char* raw = reinterpret_cast<char*>(*buffer);
      if (raw) ReleaseRecordBuffer(raw);
      *buffer = nullptr;
    }
  }
  rowAccessor_.reset();
  refusals_.Clear();
  BindFields(false);
  // Mirrors the condition in OpenCursorData: fields created by the open are destroyed, while
  // stored fields and those of a refresh survive.
  if (!refreshInProgress_ && DefaultFields()) DestroyFields();
  rowList_.clear();
  fieldLookupTable_.clear();
  rowCopyList_.clear();
  slotCopies_ = {};
  linkedFieldList_.clear();
}

// ---- record buffers ----

char* TZAbstractRODataset::AcquireRecordBuffer() {
  // Without an accessor a record is a zeroed header, matching RecordBufferSize. A buffer must be
  // released under the same condition it was acquired, because both methods choose the allocator
  // by rowAccessor_.
  if (!rowAccessor_) return new char[kRowHeaderSize]();
  rowAccessor_->Alloc();
  return reinterpret_cast<char*>(rowAccessor_->RowBuffer());
}

void TZAbstractRODataset::ReleaseRecordBuffer(char*& buffer) {
  if (rowAccessor_) rowAccessor_->DisposeBuffer(reinterpret_cast<TZRowBuffer*>(buffer));
  else delete[] buffer;
  buffer = nullptr;
}

void TZAbstractRODataset::BlankRecordBuffer(char* buffer) {
  if (rowAccessor_) rowAccessor_->ClearBuffer(reinterpret_cast<TZRowBuffer*>(buffer));
}

// Holds one record buffer for the length of a scope and gives it back even when an exception
// passes. It must end before the dataset closes, as the accessor that allocated the buffer is
// destroyed then.
TZAbstractRODataset::ScratchRecord::ScratchRecord(TZAbstractRODataset* dataset)
    : dataset_(dataset), buffer_(dataset->AcquireRecordBuffer()) {}

TZAbstractRODataset::ScratchRecord::~ScratchRecord() { dataset_->ReleaseRecordBuffer(buffer_); }

// The accessor keeps a pointer to refusals_, the same object that ReadRowFromResultSet receives,
// so a value refused while a row is read is known when the field is accessed later.
void TZAbstractRODataset::MakeRowAccessor() {
  rowAccessor_ = std::make_unique<TZRowAccessor>(*FieldsToColumnInfos(Fields()));
  rowAccessor_->SetRefusals(&refusals_);
}

int TZAbstractRODataset::RecordBufferSize() { return rowAccessor_ ? rowAccessor_->RowSize() : kRowHeaderSize; }

// ---- fetching ----

bool TZAbstractRODataset::FetchOneRow() {
  if (!resultSet_) return false;
  // Filters, value reads and edits move the result set's cursor, so it is put back on the last
  // fetched row before stepping on. With fetchCount_ 5 and the cursor on row 2 it moves to 5, and
  // Next then gives row 6.
  bool positioned = fetchCount_ == 0 || resultSet_->GetRow() == fetchCount_ || resultSet_->MoveAbsolute(fetchCount_);
  if (!positioned || !resultSet_->Next()) return false;
  // Counted before the filters judge it: when a filter raises, CurrentRowPassesFilters rebuilds
  // the list from rows 1 to fetchCount_, and this row must be among them.
  ++fetchCount_;
  int rowNo = resultSet_->GetRow();
  // rowList_ holds the row numbers of visible records, and currentPosition_ is a 1-based index
  // into it. A row that is filtered out still returns true, since the result tells whether a row
  // was fetched, not whether it shows.
  if (CurrentRowPassesFilters(rowNo)) rowList_.push_back(rowNo);
  return true;
}

// The count is of visible records, not server rows: with 3 listed and 5 wanted it keeps fetching
// until two more rows pass the filters or the result ends. 0 fetches everything and returns true
// even for an empty result.
bool TZAbstractRODataset::FetchRows(int rowCount) {
  return WithSQLHourGlass(connection_, [&] {
    if (rowCount == 0) {
      while (FetchOneRow()) {
      }
      return true;
    }
    while (static_cast<int>(rowList_.size()) < rowCount && FetchOneRow()) {
    }
    return static_cast<int>(rowList_.size()) >= rowCount;
  });
}

void TZAbstractRODataset::FetchAll() {
  WithSQLHourGlass(connection_, [&] {
    FetchRows(0);
    if (Active()) SyncCursorPosition();
  });
}

// Leaves the result set standing on rowNo; callers that need another row must move there
// themselves, as FetchOneRow does.
bool TZAbstractRODataset::RowPassesFilters(int rowNo) {
  if (resultSet_->GetRow() != rowNo && !resultSet_->MoveAbsolute(rowNo)) return false;
  return CurrentRowPassesFilters(rowNo);
}

// Expects the result set to stand on rowNo already. The record types and the master link apply
// even when Filtered is off; when it is on, a row must pass both the event and the expression.
bool TZAbstractRODataset::CurrentRowPassesFilters(int rowNo) {
  if (!PassesRecordTypes()) return false;
  if (masterLink_->Active() && !PassesMasterLink()) return false;
  if (!Filtered()) return true;
  try {
    if (OnFilterRecord && !PassesFilterEvent(rowNo)) return false;
    return filterExpression_->GetExpression().empty() || PassesFilterExpression();
  } catch (...) {
    // A filter that cannot judge a row (its value refused, say) is switched
    // off: every record shows again, and its error is raised this once.
    StoreFiltered(false);
    RebuildRowList();
    throw;
  }
}

bool TZAbstractRODataset::PassesRecordTypes() {
  // Shown as usual (all but deleted rows): a row not deleted passes without
  // the other questions, which is every row of a result nobody changed.
  constexpr TZUpdateStatusSet kUsual = StatusBit(usUnmodified) | StatusBit(usModified) | StatusBit(usInserted);
  if (showRecordTypes_ == kUsual && !resultSet_->RowDeleted()) return true;
  // One status is chosen for the row, the first test that holds deciding, and then looked up in
  // the set. A deleted row therefore shows when showRecordTypes_ includes usDeleted.
  TUpdateStatus status = resultSet_->RowUpdated()    ? usModified
                         : resultSet_->RowInserted() ? usInserted
                         : resultSet_->RowDeleted()  ? usDeleted
                                                     : usUnmodified;
  return (showRecordTypes_ & StatusBit(status)) != 0;
}

// The handler reads the candidate row through the new-value state, with a row
// list that holds only that row.
bool TZAbstractRODataset::PassesFilterEvent(int rowNo) {
  // Starts as true, so a handler that does not touch the flag keeps the row.
  bool accept = true;
  std::vector<int> savedRows = std::move(rowList_);
  int savedPosition = currentPosition_;
  // For candidate row 7 the list becomes {7} and the position 1. A field read in the handler then
  // goes through StateRowBuffer to ValuesBuffer, which takes 7 from the list and loads that row.
  // Both members must be put back however the handler ends.
  rowList_ = {rowNo};
  currentPosition_ = 1;
  auto restore = [&] {
    rowList_ = std::move(savedRows);
    currentPosition_ = savedPosition;
  };
  try {
    WithTempState(dsNewValue, nullptr, [&] {
      try {
        OnFilterRecord(this, accept);
      } catch (const std::exception&) {
        // A failing handler does not stop filtering; the flag stands as it is.
      }
    });
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return accept;
}

bool TZAbstractRODataset::PassesFilterExpression() {
  // Field references are looked up once and kept until the filter text changes or the dataset is
  // opened again.
  if (!filterFieldsReady_) {
    filterFieldRefs_ = FieldsOfExpressionVariables(this, filterExpression_.get());
    filterFieldsReady_ = true;
  }
  Ref<IZVariablesList> variables = filterExpression_->GetDefaultVariables();
  // Values come straight from the result set's current row, so no record buffer is filled for a
  // row that may be dropped.
  LoadVariablesFromResultSet(filterFieldRefs_, resultSet_.get(), variables.get());
  TZVariant result =
      filterExpression_->EvaluateWithStack(variables, filterExpression_->GetDefaultFunctions(), filterStack_);
  return filterExpression_->GetVariantManager()->GetAsBoolean(result);
}

// Fields are paired by position and the shorter list sets the number of pairs. Every pair must
// match; with no pairs, every row passes.
bool TZAbstractRODataset::PassesMasterLink() {
  const std::vector<TField*>& masters = masterLink_->Fields();
  for (std::size_t i = 0; i < masters.size() && i < linkedFieldList_.size(); ++i)
    if (!MasterFieldMatches(linkedFieldList_[i], resultSet_.get(), masters[i])) return false;
  return true;
}

// Gives -1 when no record is current: position 0 lies before the first record and size + 1, as
// CursorToEnd sets it, behind the last.
int TZAbstractRODataset::CurrentRowNo() const {
  bool inList = currentPosition_ >= 1 && currentPosition_ <= static_cast<int>(rowList_.size());
  return inList ? rowList_[currentPosition_ - 1] : -1;
}

// In the list {2, 5, 9}, row 5 gives position 2. Row 4 is not found, gives 0, and is raised to
// lowest. An empty list is handled apart, because clamp requires that its lower bound not exceed
// the upper one.
void TZAbstractRODataset::RestorePosition(int rowNo, int lowest) {
  auto found = std::find(rowList_.begin(), rowList_.end(), rowNo);
  int count = static_cast<int>(rowList_.size());
  currentPosition_ = found == rowList_.end() ? 0 : static_cast<int>(found - rowList_.begin()) + 1;
  currentPosition_ = count == 0 ? 0 : std::clamp(currentPosition_, lowest, count);
}

void TZAbstractRODataset::RebuildRowList() {
  // Rows already fetched are tested again and no others are fetched. A unidirectional dataset
  // cannot revisit its rows, so its list stays as it is.
  if (!Active() || IsUniDirectional() || !resultSet_) return;
  int current = CurrentRowNo();
  // Built aside: a filter failing on some row has the list made again
  // unfiltered, which this one must not overwrite.
  std::vector<int> rows;
  for (int rowNo = 1; rowNo <= fetchCount_; ++rowNo)
    if (RowPassesFilters(rowNo)) rows.push_back(rowNo);
  rowList_ = std::move(rows);
  RestorePosition(current, 1);
  if (!sortedFields_.empty()) SortRowList();
  else ResyncBuffers(0);
}

void TZAbstractRODataset::ApplyFiltered(bool value) {
  if (value == Filtered()) return;
  // Stored before the rebuild, since CurrentRowPassesFilters reads the flag for each row.
  StoreFiltered(value);
  RebuildRowList();
}

void TZAbstractRODataset::ApplyFilterText(const AnsiString& text) {
  StoreFilterText(text);
  // The variables belong to the previous expression, and the field references found for them are
  // marked stale below.
  filterExpression_->GetDefaultVariables()->Clear();
  filterExpression_->SetExpression(text);
  filterFieldsReady_ = false;
  if (Filtered()) RebuildRowList();
}

void TZAbstractRODataset::ReadRecord(TZRowBuffer* buffer, int rowNo) {
  if (resultSet_->GetRow() != rowNo) resultSet_->MoveAbsolute(rowNo);
  rowAccessor_->SetRowBuffer(buffer);
  ReadRowFromResultSet(resultSet_.get(), rowCopyList_, rowAccessor_.get(), refusals_, slotCopies_);
  // The row number in the buffer identifies the record later, for bookmarks and for the value
  // buffers. Calculated fields come last because they may read the data fields just loaded.
  buffer->Index = rowNo;
  buffer->BookmarkFlag = bfCurrent;
  ComputeCalcFields(reinterpret_cast<char*>(buffer));
}

TGetResult TZAbstractRODataset::FillRecordBuffer(char* buffer, TGetMode mode, bool check) {
  TGetResult result = grOK;
  int count = static_cast<int>(rowList_.size());
  switch (mode) {
    case gmNext:
      // The position advances only when another visible record exists, so at the end it remains on
      // the last record.
      if (FetchRows(currentPosition_ + 1)) ++currentPosition_;
      else result = grEOF;
      break;
    case gmPrior:
      RequireBidirectional();
      // After CursorToEnd over 3 records the position is 4, and the first step back gives 3, the
      // last record. At position 1 or 0 it stays and reports the beginning.
      if (currentPosition_ > 1 && count > 0) --currentPosition_;
      else result = grBOF;
      break;
    case gmCurrent:
      // A forward-only dataset can read its newest listed record again, but none before it.
      if (currentPosition_ < count) RequireBidirectional();
      if (currentPosition_ == 0) {
        if (rowList_.empty()) FetchRows(1);
        currentPosition_ = std::min(static_cast<int>(rowList_.size()), 1);
      } else if (!FetchRows(currentPosition_)) {
        // Fewer records than the position asks for: position 5 with 3 left becomes 3. With none
        // left it becomes 1, but the empty list turns the result into grError below, so that
        // position is not used as an index.
        currentPosition_ = std::max(1, std::min(static_cast<int>(rowList_.size()), currentPosition_));
      }
      if (rowList_.empty()) result = grError;
      break;
  }
  if (result == grOK) {
    ReadRecord(reinterpret_cast<TZRowBuffer*>(buffer), rowList_[currentPosition_ - 1]);
  }
  if (result == grError && check) throw EZDatabaseError(SZNoMoreRecords);
  return result;
}

// ---- positions and bookmarks ----

void TZAbstractRODataset::CursorToStart() {
  // Position 0 means before the first record, so a following gmNext reads record 1.
  if (currentPosition_ > 0) RequireBidirectional();
  currentPosition_ = 0;
}

void TZAbstractRODataset::CursorToEnd() {
  // The end is known only once every row has been fetched. The position then stands one behind the
  // last record, where gmPrior finds that record.
  FetchRows(0);
  currentPosition_ = rowList_.empty() ? 0 : static_cast<int>(rowList_.size()) + 1;
}

// Counts the visible records fetched so far, after fetching up to fetchRow_ of them; a fetchRow_
// of 0 fetches all. A unidirectional dataset only reports what it has already passed.
int TZAbstractRODataset::ReadRecordTotal() {
  RequireActiveState();
  if (!IsUniDirectional()) FetchRows(fetchRow_);
  return static_cast<int>(rowList_.size());
}

int TZAbstractRODataset::ReadRecordNumber() {
  if (Active()) SyncCursorPosition();
  return currentPosition_;
}

void TZAbstractRODataset::WriteRecordNumber(int value) {
  RequireActive();
  value = std::max(1, value);
  // Refused before the scroll events fire, so handlers do not hear of a move that cannot happen.
  if (value < currentPosition_) RequireBidirectional();
  DoBeforeScroll();
  MoveToPosition(value);
  DoAfterScroll();
}

void TZAbstractRODataset::MoveToPosition(int position) {
  position = std::max(1, position);
  if (position < currentPosition_) RequireBidirectional();
  // A position behind the end leads to the last record: 100 in a result of 7 gives 7, and an empty
  // result gives 0.
  currentPosition_ = FetchRows(position) ? position : static_cast<int>(rowList_.size());
  if (Active()) {
    // Refilling the buffers reads neighbouring records through FillRecordBuffer, which moves
    // currentPosition_, so the wanted position is put back whether the refill succeeds or raises.
    int kept = currentPosition_;
    try {
      ResyncBuffers(0);
    } catch (...) {
      currentPosition_ = kept;
      throw;
    }
    currentPosition_ = kept;
  }
  SyncCursorPosition();
}

void TZAbstractRODataset::CursorToRecord(char* buffer) {
  TBookmark bookmark;
  ReadBookmarkData(buffer, bookmark);
  CursorToBookmark(bookmark);
}

// Copies the four raw bytes at the start of the buffer. They may include zero bytes, so a bookmark
// must be handled by its length, never as zero-terminated text.
void TZAbstractRODataset::ReadBookmarkData(char* buffer, TBookmark& data) {
  data.assign(buffer, sizeof(int32_t));
}

void TZAbstractRODataset::WriteBookmarkData(char* buffer, const TBookmark& data) {
  std::memcpy(buffer, data.data(), sizeof(int32_t));
}

TBookmarkFlag TZAbstractRODataset::ReadBookmarkFlag(char* buffer) {
  return static_cast<TBookmarkFlag>(reinterpret_cast<TZRowBuffer*>(buffer)->BookmarkFlag);
}

void TZAbstractRODataset::WriteBookmarkFlag(char* buffer, TBookmarkFlag flag) {
  reinterpret_cast<TZRowBuffer*>(buffer)->BookmarkFlag = flag;
}

// ---- field access ----

TZRowBuffer* TZAbstractRODataset::ValuesBuffer() {
  if (currentPosition_ < 1 || currentPosition_ > static_cast<int>(rowList_.size())) return nullptr;
  int rowNo = rowList_[currentPosition_ - 1];
  if (resultSet_->GetRow() != rowNo) RequireBidirectional();
  TZRowBuffer* buffer = State() == dsOldValue ? oldValuesBuffer_ : newValuesBuffer_;
  // Each of the two buffers remembers the row it was last filled from, so reading several fields
  // of one row loads it once. EndFieldStore sets the index to -1 to force a reload after a change.
  if (buffer->Index == rowNo) return buffer;
  rowAccessor_->ClearBuffer(buffer);
  if (resultSet_->GetRow() != rowNo && !resultSet_->MoveAbsolute(rowNo)) return nullptr;
  // A cached result set keeps the state a row had before its changes, and old values are read from
  // there. With any other result set, old and new values both come from the current row.
  if (State() == dsOldValue)
    if (Ref<IZCachedResultSet> cached = Query<IZCachedResultSet>(resultSet_)) cached->MoveToInitialRow();
  rowAccessor_->SetRowBuffer(buffer);
  ReadRowFromResultSet(resultSet_.get(), rowCopyList_, rowAccessor_.get(), refusals_, slotCopies_);
  buffer->Index = rowNo;
  // Leaves the initial row again, so later reads through the result set see the current values.
  resultSet_->MoveToCurrentRow();
  return buffer;
}

TZRowBuffer* TZAbstractRODataset::StateRowBuffer() {
  if (!rowAccessor_) return nullptr;
  switch (State()) {
    case dsBrowse:
    case dsBlockRead:
      // An empty dataset has no record to read while browsing. In edit or insert state the active
      // buffer is returned regardless, as the first insert into an empty dataset needs it.
      return HasNoRecords() ? nullptr : reinterpret_cast<TZRowBuffer*>(ActiveBuffer());
    case dsEdit:
    case dsInsert:
      return reinterpret_cast<TZRowBuffer*>(ActiveBuffer());
    case dsCalcFields:
      return reinterpret_cast<TZRowBuffer*>(CalcBuffer());
    case dsOldValue:
    case dsNewValue:
    case dsCurValue:
      return ValuesBuffer();
    default:
      return nullptr;
  }
}

namespace {

// A day before year 1 (a server's "0044-03-15 BC") is no date a field holds:
// refused by its value and the field, never shown as another day.
void RefuseDayBeforeYearOne(const TField* field, TDateTime value) {
  // The day count of a time stamp is 1 on the first of January of year 1, so 0 and below lie
  // before that year.
  if (DateTimeToTimeStamp(value).Date > 0) return;
  const AnsiString text = ColumnMomentText(value, field->DataType() == ftDate ? stDate : stTimestamp);
  RaiseColumnValueNotHeld(text.data(), text.size(), field->DisplayName(), "a date");
}

}  // namespace

bool TZAbstractRODataset::FetchFieldData(TField* field, void* buffer, bool nativeFormat) {
  // Every read of a field comes this way: the native form needs no detour.
  if (nativeFormat || !buffer) return ReadFieldData(field, buffer);
  // Other types take the framework's conversion. Time, and date with time, are served here as a
  // plain date-time double, without a detour through their native form.
  if (!IsExactTimeField(field->DataType())) return TDataSet::FetchFieldData(field, buffer, nativeFormat);
  TZRowBuffer* row = FindActiveRowBuffer();
  if (!row) return false;
  int column = FieldLookupIndex(fieldLookupTable_, field);
  rowAccessor_->SetRowBuffer(row);
  bool isNull = false;
  TDateTime value = 0;
  // A moment kept as a moment is its slot's double.
  if (field->DataType() == ftTime) value = rowAccessor_->GetTime(column, isNull);
  else if (!rowAccessor_->ReadOwnType(column, stTimestamp, value, isNull)) value = rowAccessor_->GetTimestamp(column, isNull);
  if (!isNull && field->DataType() != ftTime) RefuseDayBeforeYearOne(field, value);
  // Written without assuming alignment, since the caller's buffer may start at any address. For a
  // null value the content means nothing; the return value tells.
  WriteUnaligned<double>(buffer, value);
  return !isNull;
}

bool TZAbstractRODataset::FetchFieldData(TField* field, void* buffer) { return ReadFieldData(field, buffer); }

// Returns whether the field has a value and, given a buffer, fills it in the field's native form.
// Without a row it returns false, the same as for null. A blob copies nothing here; its content is
// read through MakeBlobStream.
bool TZAbstractRODataset::ReadFieldData(TField* field, void* buffer) {
  TZRowBuffer* row = FindActiveRowBuffer();
  if (!row) return false;
  int column = FieldLookupIndex(fieldLookupTable_, field);
  rowAccessor_->SetRowBuffer(row);
  TFieldType type = field->DataType();
  bool isNull = false;
  if (IsBlobType(type)) {
    // An empty value is a value: only the null flag makes a blob null.
    Ref<IZBlob> blob = rowAccessor_->GetBlob(column, isNull);
    return !isNull && blob;
  }
  // Without a buffer the question is only whether the value is null, so no conversion or length
  // check runs.
  if (!buffer) return !rowAccessor_->IsNull(column);
  switch (type) {
    case ftDate:
    case ftDateTime: {
      const TDateTime value = rowAccessor_->GetTimestamp(column, isNull);
      if (!isNull) RefuseDayBeforeYearOne(field, value);
      DateTimeToNative(type, value, buffer);
      break;
    }
    case ftTime:
      DateTimeToNative(type, rowAccessor_->GetTime(column, isNull), buffer);
      break;
    case ftBytes: {
      // The slot keeps stale bytes behind a shorter value; the field shows
      // zeros there instead, as a fixed-size binary value is padded.
      const std::uint8_t* data = rowAccessor_->GetColumnData(column, isNull);
      // The slot starts with a 16-bit length followed by the bytes. A slot of 10 holding 3 bytes
      // gives size 8: 3 bytes are copied and 5 zeros follow. The clamp keeps both block lengths
      // from going negative.
      int size = rowAccessor_->GetColumnDataSize(column) - 2;
      int stored = std::clamp<int>(ReadUnaligned<std::int16_t>(data), 0, size);
      std::memcpy(buffer, data + 2, stored);
      std::memset(static_cast<char*>(buffer) + stored, 0, size - stored);
      break;
    }
    case ftWideString:
      *static_cast<WideString*>(buffer) = rowAccessor_->GetUnicodeString(column, isNull);
      break;
    case ftString:
    case ftFixedChar: {
      // The record text is zero-terminated: a value holding a zero byte
      // cannot be handed over so, and is refused by name rather than cut.
      std::string_view text;
      AnsiString converted;
      // Text the row holds itself is viewed in place; otherwise it is converted into the local
      // string, which is declared outside this branch because text still points into it at the
      // copy below.
      if (!rowAccessor_->ReadOwnText(column, text, isNull)) text = converted = rowAccessor_->GetString(column, isNull);
      if (text.find('\0') != std::string_view::npos) DatabaseErrorFmt(SFieldValueHoldsZero, {field->DisplayName()});
      if (text.size() > static_cast<std::size_t>(field->Size()))
        DatabaseErrorFmt(SFieldValueTooLong, {static_cast<int>(text.size()), field->DisplayName(), field->Size()});
      std::memcpy(buffer, text.data(), text.size());
      // The zeros end the text and clear what the buffer held before: with a DataSize of 11 and 3
      // characters, 8 zeros follow.
      std::memset(static_cast<char*>(buffer) + text.size(), 0, field->DataSize() - text.size());
      break;
    }
    default: {
      // The remaining types are copied as the slot holds them. Lookup numbers start at 1 and the
      // array of lengths at 0, hence the column - 1 below.
      const std::uint8_t* data = rowAccessor_->GetColumnData(column, isNull);
      // The usual widths as fixed copies: a reading loop reads every value so.
      switch (const int size = rowAccessor_->ColumnLengths()[column - 1]) {
        case 4: std::memcpy(buffer, data, 4); break;
        case 8: std::memcpy(buffer, data, 8); break;
        default: std::memcpy(buffer, data, size);
      }
    }
  }
  return !isNull;
}

void TZAbstractRODataset::StoreFieldData(TField* field, const void* buffer) { StoreFieldData(field, buffer, true); }

void TZAbstractRODataset::StoreFieldData(TField* field, const void* buffer, bool nativeFormat) {
  if (!nativeFormat && buffer && !IsExactTimeField(field->DataType()))
    return TDataSet::StoreFieldData(field, buffer, nativeFormat);
  const int column = BeginFieldStore(field);
  const TDataSetState state = State();
  // Runs before the row is touched, so a handler that raises leaves the old value in place. Stores
  // made in calculating or filtering states are not validated.
  if (state == dsEdit || state == dsInsert) field->Validate(buffer, nativeFormat);
  if (!buffer) {
    rowAccessor_->SetNull(column);
  } else {
    switch (field->DataType()) {
      case ftDate:
        rowAccessor_->SetTimestamp(column, NativeToDateTime(ftDate, buffer));
        break;
      case ftDateTime: {
        TDateTime value = nativeFormat ? NativeToDateTime(ftDateTime, buffer) : ReadUnaligned<double>(buffer);
        // An impossible moment raises here, before the slot is written.
        ValidateTimeStamp(DateTimeToTimeStamp(value));
        rowAccessor_->SetTimestamp(column, value);
        break;
      }
      case ftTime:
        // A time is a span: more than a day, or below zero.
        rowAccessor_->SetTime(column, nativeFormat ? NativeToDateTime(ftTime, buffer) : ReadUnaligned<double>(buffer));
        break;
      case ftBytes: {
        auto bytes = static_cast<const std::uint8_t*>(buffer);
        rowAccessor_->SetBytes(column, TByteDynArray(bytes, bytes + field->Size()));
        break;
      }
      case ftWideString:
        rowAccessor_->SetUnicodeString(column, *static_cast<const WideString*>(buffer));
        break;
      case ftString:
      case ftFixedChar: {
        auto text = static_cast<const char*>(buffer);
        // The text ends at its first zero byte or after Size characters, so a buffer filled to its
        // full Size needs no terminator.
        rowAccessor_->SetPChar(column, text, strnlen(text, field->Size()));
        break;
      }
      default: {
        bool isNull = false;
        std::uint8_t* data = rowAccessor_->GetColumnData(column, isNull);
        int size = rowAccessor_->GetColumnDataSize(column);
        std::memcpy(data, buffer, size);
        // The raw copy changes the value bytes alone; without this a slot that was null would
        // still read as null.
        rowAccessor_->SetNotNull(column);
      }
    }
  }
  EndFieldStore(field);
}

// Every check for a store runs here, before anything is written. It leaves the accessor on the row
// to be changed and returns the column number; the caller writes the value and then calls
// EndFieldStore.
int TZAbstractRODataset::BeginFieldStore(TField* field) {
  if (!Active()) throw EZDatabaseError(SZOperationIsNotAllowed3);
  // Data fields need a live request, while calculated and lookup fields can be filled in a
  // read-only dataset too.
  if (!requestLive_ && field->FieldKind() == fkData) RejectReadOnly();
  TDataSetState state = State();
  // States in which the dataset itself fills fields may write to a read-only field. This list does
  // not grant writing as such: dsBlockRead and dsOpening are in it, yet the test below still
  // refuses them.
  bool internalState = state == dsSetKey || state == dsCalcFields || state == dsFilter || state == dsBlockRead ||
                       state == dsInternalCalc || state == dsOpening;
  if (field->ReadOnly() && field->FieldKind() != fkLookup && !internalState)
    DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()});
  bool writable = state == dsEdit || state == dsInsert || state == dsSetKey || state == dsCalcFields ||
                  state == dsFilter || state == dsNewValue || state == dsInternalCalc;
  if (!writable) DatabaseError(SNotEditing);
  TZRowBuffer* row = FindActiveRowBuffer();
  if (!row) throw EZDatabaseError(SZRowDataIsNotAvailable);
  rowAccessor_->SetRowBuffer(row);
  return FieldLookupIndex(fieldLookupTable_, field);
}

void TZAbstractRODataset::EndFieldStore(TField* field) {
  const TDataSetState state = State();
  // Values set while calculating, filtering or supplying new values are not edits by the user, so
  // no field change is announced.
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
  if (field->FieldKind() == fkData) {
    // Row numbers start at 1, so -1 matches none and ValuesBuffer reads the row again on its next
    // use.
    oldValuesBuffer_->Index = -1;
    newValuesBuffer_->Index = -1;
  }
}

// The row keeps a text's length, so a string field reads and writes its
// text whole; translated texts and a validation handler, which see the
// zero-terminated record text, keep that.
bool TZAbstractRODataset::FetchFieldText(TField* field, std::string_view& value) {
  // False sends the caller to the zero-terminated record text. True means value was set here,
  // empty when there is no row.
  if (options_ & doOemTranslate) return false;
  value = {};
  TZRowBuffer* row = FindActiveRowBuffer();
  if (!row) return true;
  const int column = FieldLookupIndex(fieldLookupTable_, field);
  rowAccessor_->SetRowBuffer(row);
  bool isNull = false;
  if (rowAccessor_->ReadOwnText(column, value, isNull)) return true;
  // The converted text is kept in a member because value is a view that must outlive this call; it
  // stays valid until the next conversion here.
  convertedText_ = rowAccessor_->GetString(column, isNull);
  value = convertedText_;
  return true;
}

// A store taken here skips Validate, which is why a field with a validation handler is turned away
// first. The store itself runs between the same opening and closing steps as StoreFieldData.
bool TZAbstractRODataset::StoreFieldText(TField* field, const AnsiString& value) {
  if ((options_ & doOemTranslate) || field->OnValidate) return false;
  const int column = BeginFieldStore(field);
  rowAccessor_->SetString(column, value);
  EndFieldStore(field);
  return true;
}

TStream* TZAbstractRODataset::MakeBlobStream(TField* field, TBlobStreamMode mode) {
  RequireActiveState();
  TZRowBuffer* row = IsBlobType(field->DataType()) ? FindActiveRowBuffer() : nullptr;
  // A field that is no blob, or a dataset without a current row, gets an empty stream of its own;
  // what is written to it reaches no record. The caller owns the returned stream in each case.
  if (!row) return new TMemoryStream();
  int column = FieldLookupIndex(fieldLookupTable_, field);
  rowAccessor_->SetRowBuffer(row);
  bool isNull = false;
  if (mode == bmRead) {
    bool memo = field->DataType() == ftMemo || field->DataType() == ftFmtMemo;
    std::unique_ptr<TStream> stream =
        memo ? rowAccessor_->GetAsciiStream(column, isNull) : rowAccessor_->GetBinaryStream(column, isNull);
    return stream ? stream.release() : new TMemoryStream();
  }
  // A write replaces a refused value whole; any other use of it is refused.
  Ref<IZBlob> blob =
      mode == bmWrite && rowAccessor_->IsRefused(column) ? nullptr : rowAccessor_->GetBlob(column, isNull);
  // The stream works on a copy, so whoever still holds the previous blob keeps its content
  // unchanged while this one is edited.
  if (blob) blob = blob->Clone();
  rowAccessor_->SetBlob(column, blob);
  return new TZBlobStream(field, blob, mode);
}

// Returns the length of the source text, and with a null dest does nothing else. dest needs room
// for one byte more than that, for the terminator. It may be the source itself: without
// translation nothing is copied then.
int TZAbstractRODataset::TranslateOem(const char* source, char* dest, bool toOem) {
  if (!source) return 0;
  std::size_t length = std::strlen(source);
  if (dest && (options_ & doOemTranslate)) {
    if (toOem) CharToOemBuff(source, dest, length);
    else OemToCharBuff(source, dest, length);
    dest[length] = '\0';
  } else if (dest && dest != source) {
    std::memcpy(dest, source, length + 1);
  }
  return static_cast<int>(length);
}

void TZAbstractRODataset::ResetCalcFields(char* buffer) {
  if (!rowAccessor_) return;
  // Calculated and lookup fields start as null for each record; otherwise a handler that assigns
  // nothing would leave the value of the record the buffer held before.
  rowAccessor_->SetRowBuffer(reinterpret_cast<TZRowBuffer*>(buffer));
  for (TField* field : Fields())
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
      rowAccessor_->SetNull(FieldLookupIndex(fieldLookupTable_, field));
}

void TZAbstractRODataset::VerifyFieldType(TField* field, TFieldDef* fieldDef) {
  // Different kinds raise. Types of one kind that differ, such as ftSmallint over ftInteger, are
  // accepted without the size check, which compares like with like.
  if (BaseFieldType(field->DataType()) != BaseFieldType(fieldDef->DataType()))
    DatabaseErrorFmt(SFieldTypeMismatch, {field->DisplayName(), FieldTypeName(field->DataType()),
                                          FieldTypeName(fieldDef->DataType())});
  // Same kind and same type: the framework's size check still applies.
  if (field->DataType() == fieldDef->DataType()) TDataSet::VerifyFieldType(field, fieldDef);
}

TUpdateStatus TZAbstractRODataset::UpdateStatus() {
  if (!resultSet_ || rowList_.empty() || currentPosition_ < 1) return usUnmodified;
  // The position may stand one behind the last record, so it is limited to the list: 4 with 3
  // records asks about the third. The result set is left on that row.
  int rowNo = rowList_[std::min<std::size_t>(currentPosition_, rowList_.size()) - 1];
  if (resultSet_->GetRow() != rowNo) resultSet_->MoveAbsolute(rowNo);
  if (resultSet_->RowInserted()) return usInserted;
  if (resultSet_->RowUpdated()) return usModified;
  if (resultSet_->RowDeleted()) return usDeleted;
  return usUnmodified;
}

void TZAbstractRODataset::CheckRequiredFields() {
  for (TField* field : Fields()) {
    if (!field->Required() || field->ReadOnly() || field->FieldKind() != fkData || !field->IsNull()) continue;
    // On an insert the server can supply a value for a column with a default or an automatic
    // number, so null is accepted there. On an edit the same null raises. PostRecordData fills the
    // sequence field before this check, so a key from a sequence is no longer null here.
    if (State() == dsInsert && resultSet_) {
      int column = resultSet_->FindColumn(field->FieldName());
      Ref<IZResultSetMetadata> metadata = resultSet_->GetMetadata();
      if (column > 0 && (metadata->HasDefaultValue(column) || metadata->IsAutoIncrement(column))) continue;
    }
    throw EZDatabaseError(Format(SZNeedField, {field->DisplayName()}));
  }
}

// These three refuse every change in a read-only dataset; TZAbstractDataset overrides them with
// row operations on its cached result set.
void TZAbstractRODataset::AddRecordData(char*, bool) { RejectReadOnly(); }
void TZAbstractRODataset::DeleteRecordData() { RejectReadOnly(); }
void TZAbstractRODataset::PostRecordData() { RejectReadOnly(); }

// Parameters are taken by name from the parameter source's fields or from
// Params; a parameter without a value (or an output parameter) leaves its
// position untouched.
void TZAbstractRODataset::SetStatementParams(IZPreparedStatement* statement,
                                             const std::vector<AnsiString>& paramNames, TParams& params,
                                             TDataLink* dataLink) {
  TDataSet* source = dataLink && dataLink->Active() ? dataLink->DataSet() : nullptr;
  // One scratch parameter serves every name found in the source, taking over the field's value
  // anew before each binding.
  TParam fromField("", ftUnknown, ptInput);
  for (std::size_t i = 0; i < paramNames.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    TParam* param = nullptr;
    // A field of the parameter source wins over an entry in Params. For the names ID and NAME with
    // a source that has just ID, position 1 takes the field and position 2 takes Params. A name
    // that occurs twice is bound at both positions.
    if (TField* field = source ? source->FieldNamedOrNone(paramNames[i]) : nullptr) {
      fromField.AssignFieldValue(field);
      param = &fromField;
    } else {
      param = params.ParamNamed(paramNames[i]);
    }
    if (!param || param->ParamType() == ptOutput || param->ParamType() == ptResult) continue;
    BindParamValue(statement, index, *param);
  }
}
