// Type maps, row layout and row copying between result sets and record buffers.
#include "sql/dataset/dataset_utils.h"

#include <algorithm>
#include <cstring>

#include "platform/db/dataset.h"
#include "platform/db/typed_fields.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/cached_result_set.h"
#include "sql/core/dbc/column_info.h"
#include "sql/core/dbc/row_accessor.h"
#include "sql/core/expr/expression.h"
#include "sql/core/messages.h"
#include "sql/core/parsesql/generic_sql_tokenizer.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "sql/dataset/dataset_error.h"

namespace {

// Wide-string fields longer than this are kept as streams, not in the row.
constexpr int kMaxWideStringInRow = 10240;

// Moves one value by the getter and setter that fit the field type. The result column and the
// accessor index are separate numbers, since a field's slot need not sit at its column's place. A
// type without a case leaves the slot untouched and skips the NULL test as well.
void ReadColumn(IZResultSet* resultSet, int column, TFieldType type, TZRowAccessor* accessor, int index) {
  switch (type) {
    case ftString: accessor->SetString(index, resultSet->GetString(column)); break;
    case ftSmallint: accessor->SetShort(index, resultSet->GetShort(column)); break;
    case ftInteger: case ftAutoInc: accessor->SetInt(index, resultSet->GetInt(column)); break;
    case ftBoolean: accessor->SetBoolean(index, resultSet->GetBoolean(column)); break;
    case ftFloat: accessor->SetDouble(index, resultSet->GetDouble(column)); break;
    case ftCurrency: accessor->SetBigDecimal(index, resultSet->GetBigDecimal(column)); break;
    case ftDate: accessor->SetDate(index, resultSet->GetDate(column)); break;
    case ftTime: accessor->SetTime(index, resultSet->GetTime(column)); break;
    case ftDateTime: accessor->SetTimestamp(index, resultSet->GetTimestamp(column)); break;
    case ftBytes: case ftVarBytes: accessor->SetBytes(index, resultSet->GetBytes(column)); break;
    case ftBlob: case ftMemo: accessor->SetBlob(index, resultSet->GetBlob(column)); break;
    case ftWideString: accessor->SetUnicodeString(index, resultSet->GetUnicodeString(column)); break;
    case ftLargeint: accessor->SetLong(index, resultSet->GetLong(column)); break;
    default: return;
  }
  // WasNull speaks of the getter called last, so nothing may read the result between the switch
  // and this test. The setter has by then stored a placeholder value, which SetNull replaces.
  if (resultSet->WasNull()) accessor->SetNull(index);
}

// The counterpart of ReadColumn, with one difference: there blobs and memos share one blob getter,
// while here each goes back as a stream of its own kind, binary or ASCII.
void WriteColumn(TZRowAccessor* accessor, int index, TFieldType type, IZResultSet* resultSet, int column) {
  // A field never assigned leaves the row's column as it is: a new row's
  // then takes the column's default, where a NULL the user set stays NULL.
  if (!accessor->IsAssigned(index)) return;
  bool isNull = false;
  switch (type) {
    case ftString: resultSet->UpdateString(column, accessor->GetString(index, isNull)); break;
    case ftSmallint: resultSet->UpdateShort(column, accessor->GetShort(index, isNull)); break;
    case ftInteger: case ftAutoInc: resultSet->UpdateInt(column, accessor->GetInt(index, isNull)); break;
    case ftBoolean: resultSet->UpdateBoolean(column, accessor->GetBoolean(index, isNull)); break;
    case ftFloat: resultSet->UpdateDouble(column, accessor->GetDouble(index, isNull)); break;
    case ftCurrency: resultSet->UpdateBigDecimal(column, accessor->GetBigDecimal(index, isNull)); break;
    case ftDate: resultSet->UpdateDate(column, accessor->GetDate(index, isNull)); break;
    case ftTime: resultSet->UpdateTime(column, accessor->GetTime(index, isNull)); break;
    case ftDateTime: resultSet->UpdateTimestamp(column, accessor->GetTimestamp(index, isNull)); break;
    case ftBytes: case ftVarBytes: resultSet->UpdateBytes(column, accessor->GetBytes(index, isNull)); break;
    case ftBlob: resultSet->UpdateBinaryStream(column, accessor->GetBinaryStream(index, isNull).get()); break;
    case ftMemo: resultSet->UpdateAsciiStream(column, accessor->GetAsciiStream(index, isNull).get()); break;
    case ftWideString: resultSet->UpdateUnicodeString(column, accessor->GetUnicodeString(index, isNull)); break;
    case ftLargeint: resultSet->UpdateLong(column, accessor->GetLong(index, isNull)); break;
    default: return;
  }
  // The getter reports NULL through isNull only after its value has gone to the update call, so
  // the NULL has to be written last to replace that value.
  if (isNull) resultSet->UpdateNull(column);
}

// A float column's value as the decimal it shows (1.1, not the float's
// 1.100000023841858): what a filter or key compares it with, exactly.
double ShownDouble(IZResultSet* resultSet, int column) {
  // The column's own type is asked because the field cannot tell: SQLTypeToFieldType makes an
  // ftFloat field from float, double and big decimal columns alike. Only single-precision columns
  // need the decimal reading.
  if (resultSet->GetMetadata()->GetColumnType(column) == stFloat) return FloatAsDecimal(resultSet->GetFloat(column));
  return resultSet->GetDouble(column);
}

// A field's column in the current row as a variant of the field's kind. Key
// values read dates and times as whole time stamps, filter variables as the
// field's own kind.
TZVariant ReadValue(IZResultSet* resultSet, const TField* field, bool wholeTimestamps) {
  // NULL is not handled here. LoadVariablesFromResultSet asks IsNull beforehand and
  // ReadKeyValuesFromResultSet asks WasNull afterwards, so the value getter must stay the last
  // read of the result in this function.
  int column = field->FieldNo();
  const IZVariantManager* manager = DefaultVarManager().get();
  TZVariant value;
  switch (field->DataType()) {
    case ftSmallint: case ftInteger: case ftAutoInc: manager->SetAsInteger(value, resultSet->GetInt(column)); break;
    case ftLargeint: manager->SetAsInteger(value, resultSet->GetLong(column)); break;
    case ftBoolean: manager->SetAsBoolean(value, resultSet->GetBoolean(column)); break;
    case ftFloat: manager->SetAsFloat(value, ShownDouble(resultSet, column)); break;
    case ftCurrency: manager->SetAsFloat(value, resultSet->GetBigDecimal(column)); break;
    case ftDate:
      manager->SetAsDateTime(value, wholeTimestamps ? resultSet->GetTimestamp(column) : resultSet->GetDate(column));
      break;
    case ftTime:
      manager->SetAsDateTime(value, wholeTimestamps ? resultSet->GetTimestamp(column) : resultSet->GetTime(column));
      break;
    case ftDateTime: manager->SetAsDateTime(value, resultSet->GetTimestamp(column)); break;
    case ftWideString: manager->SetAsUnicodeString(value, resultSet->GetUnicodeString(column)); break;
    // Strings, memos and the remaining types without a case are compared as text.
    default: manager->SetAsString(value, resultSet->GetString(column)); break;
  }
  return value;
}

[[noreturn]] void IncorrectSymbol(const AnsiString& token) {
  throw EZDatabaseError(Format(SZIncorrectSymbolInFieldList, {token}));
}

// The field a list token names, or none for a separator.
TField* FieldOfToken(const TDataSet* dataSet, const TZToken& token) {
  // A name with a space has to be quoted in the list, because whitespace is skipped between tokens
  // and would split it into two words.
  if (token.TokenType == ttWord || token.TokenType == ttQuoted) return dataSet->FieldNamed(token.Value);
  if (token.TokenType == ttNumber) {
    // A number is a zero-based place in the field list, unlike the one-based FieldNo. With five
    // fields, 4 names the last one, while 5 fails the range test, falls through to the separator
    // test and is refused there as an incorrect symbol.
    int index = StrToIntDef(token.Value, 0);
    if (index < dataSet->Fields().Count()) return dataSet->Fields()[index];
  }
  // Comma and semicolon are equal separators. They give nullptr, which both list parsers skip.
  if (token.Value != "," && token.Value != ";") IncorrectSymbol(token.Value);
  return nullptr;
}

TZTokenList FieldListTokens(const AnsiString& text) {
  return SharedSQLTokenizer()->TokenizeBufferToList(text, toSkipWhitespaces | toSkipEOF | toUnifyNumbers |
                                                              toDecodeStrings);
}

// The column read, or, where the result refuses its value, marked refused
// with its refusal kept: the rest of the row is still read.
void ReadColumnOrRefusal(IZResultSet* resultSet, const TZColumnCopy& c, TZRowAccessor* accessor,
                         TZRowRefusals& refusals) {
  // Only an EZSQLException counts as a refused value. Other exceptions pass through and end the
  // reading of the row.
  try {
    ReadColumn(resultSet, c.column, c.type, accessor, c.index);
  } catch (const EZSQLException& refusal) {
    accessor->MarkRefused(c.index);
    // The refusal is filed under the row's Index and the field's slot, so the buffer's Index must
    // be set before columns are read, as ReadRowFromResultSet does.
    refusals.Add(accessor->RowBuffer()->Index, c.index, refusal.Message());
  }
}

}  // namespace

// Made on the first call and shared by later ones; the language makes the initialization of a
// local static happen once even when threads race for it.
Ref<IZTokenizer> SharedSQLTokenizer() {
  static const Ref<IZTokenizer> tokenizer = MakeRef<TZGenericSQLTokenizer>();
  return tokenizer;
}

// Several column types fall together here, so FieldTypeToSQLType does not undo the mapping: stByte
// becomes ftSmallint and comes back as stShort, and stFloat becomes ftFloat and comes back as
// stDouble. Code that needs the column's exact type has to ask the metadata.
TFieldType SQLTypeToFieldType(TZSQLType type) {
  switch (type) {
    case stBoolean: return ftBoolean;
    case stByte: case stShort: return ftSmallint;
    case stInteger: return ftInteger;
    case stLong: return ftLargeint;
    case stFloat: case stDouble: case stBigDecimal: return ftFloat;
    case stString: return ftString;
    case stUnicodeString: case stUnicodeStream: return ftWideString;
    // Binary strings have lengths of their own: no padding to the column's size.
    case stBytes: return ftVarBytes;
    case stDate: return ftDate;
    case stTime: return ftTime;
    case stTimestamp: return ftDateTime;
    case stAsciiStream: return ftMemo;
    case stBinaryStream: return ftBlob;
    default: return ftUnknown;
  }
}

// Gives the type a field's slot has in the record buffer. It must agree with the setters in
// ReadColumn and the types in SlotCopyType, or PlanSlotCopies finds no match and the value takes
// the slower way through the getters.
TZSQLType FieldTypeToSQLType(TFieldType type) {
  switch (type) {
    case ftString: return stString;
    case ftSmallint: return stShort;
    case ftInteger: case ftAutoInc: return stInteger;
    case ftBoolean: return stBoolean;
    case ftFloat: return stDouble;
    case ftCurrency: return stBigDecimal;
    case ftDate: return stDate;
    case ftTime: return stTime;
    case ftDateTime: return stTimestamp;
    case ftBytes: case ftVarBytes: return stBytes;
    case ftBlob: return stBinaryStream;
    case ftMemo: return stAsciiStream;
    case ftWideString: return stUnicodeString;
    case ftLargeint: return stLong;
    default: return stUnknown;
  }
}

// Makes one column for each field, calculated ones included, in the order of the field list.
// BuildFieldLookupTable keeps the same order, which is why a place found there serves as the
// accessor's column index. The caller owns the list.
std::unique_ptr<TZColumnInfoList> FieldsToColumnInfos(const TFields& fields) {
  auto list = std::make_unique<TZColumnInfoList>();
  for (const TField* field : fields) {
    TZColumnInfo& info = list->Add();
    info.ColumnType = FieldTypeToSQLType(field->DataType());
    // The limit itself still fits in the row: a size of 10240 stays a string, 10241 becomes a
    // stream.
    if (info.ColumnType == stUnicodeString && field->Size() > kMaxWideStringInRow) info.ColumnType = stUnicodeStream;
    info.ColumnName = field->FieldName();
    info.Precision = field->Size();
    info.Scale = 0;
    info.ColumnLabel = field->DisplayName();
    const auto* text = dynamic_cast<const TStringField*>(field);
    // Both marks are taken from the field as they stand, so MarkTextFieldKinds has to run before
    // the layout is built for them to describe the current result.
    info.DecimalText = text && text->DecimalText();
    info.TextOfAnyLength = text && text->AnyLength();
  }
  return list;
}

// Carries what the result knows about its text columns over to the string fields, from where
// FieldsToColumnInfos passes it on to the row layout. Calculated and other non-data fields keep
// the marks they have.
void MarkTextFieldKinds(const TFields& fields, IZResultSetMetadata& metadata) {
  for (TField* field : fields) {
    auto* text = dynamic_cast<TStringField*>(field);
    if (!text || field->FieldKind() != fkData) continue;
    const int column = field->FieldNo();
    // A field whose number lies outside the result gets both marks cleared, so none stays from an
    // earlier result, and the metadata is not asked about a column it lacks.
    const bool ofResult = column >= 1 && column <= metadata.GetColumnCount();
    text->SetDecimalText(ofResult && metadata.IsDecimalText(column));
    // Wide-string fields can be decimal text but are not marked as of any length; that mark is
    // kept for ftString.
    text->SetAnyLength(ofResult && field->DataType() == ftString && metadata.IsTextOfAnyLength(column));
  }
}

TZFieldLookupTable BuildFieldLookupTable(const TFields& fields) {
  return TZFieldLookupTable(fields.begin(), fields.end());
}

int FieldLookupIndex(const TZFieldLookupTable& table, const TField* field) {
  // A field made from a result column usually sits at that column's place;
  // every read of a value looks its field up, so try there first.
  const auto hint = static_cast<std::size_t>(field->FieldNo() - 1);
  // A FieldNo of 3 tries place 2 and returns 3 on a match. A FieldNo of 0 wraps round to a huge
  // unsigned value, which the size test rejects before the table is touched.
  if (hint < table.size() && table[hint] == field) return static_cast<int>(hint) + 1;
  // The fields may be in another order than the columns, or include calculated ones, so the
  // pointer is searched for. The result is one-based, with -1 for a field that is not in the
  // table.
  auto found = std::find(table.begin(), table.end(), field);
  return found == table.end() ? -1 : static_cast<int>(found - table.begin()) + 1;
}

// Lists the fields that have a column in the result, each with its source column and its slot in
// the record. Reading and writing rows both walk this list; PlanSlotCopies later adds the offsets
// for direct copying.
TZRowCopyList BuildRowCopyList(int columnCount, const TZFieldLookupTable& table, const TFields& fields) {
  TZRowCopyList columns;
  for (const TField* field : fields) {
    TFieldKind kind = field->FieldKind();
    // Internally calculated fields are read from the result like data fields, but their entries
    // are marked read-only, so WriteRowToResultSet passes over them.
    if (kind != fkData && kind != fkInternalCalc) continue;
    int column = field->FieldNo();
    if (column >= 1 && column <= columnCount)
      columns.push_back({column, field->DataType(), FieldLookupIndex(table, field), kind != fkData});
  }
  return columns;
}

namespace {

// The field types whose reading through the getters and setters gives the
// stored bytes back unchanged, with the column type the cache holds them in.
TZSQLType SlotCopyType(TFieldType type) {
  switch (type) {
    case ftString: return stString;
    case ftSmallint: return stShort;
    case ftInteger:
    case ftAutoInc: return stInteger;
    case ftLargeint: return stLong;
    case ftFloat: return stDouble;
    case ftCurrency: return stBigDecimal;
    case ftDateTime: return stTimestamp;
    // Booleans, dates, times, byte strings, wide strings and streams end here and are read through
    // the getters.
    default: return stUnknown;
  }
}

}  // namespace

// Decides once, for a pair of layouts, which columns can be copied as raw bytes instead of through
// getter and setter. The plan is written partly into columns and partly into the returned source,
// so the two belong together and ReadRowFromResultSet needs both.
TZSlotCopySource PlanSlotCopies(IZResultSet* resultSet, TZRowCopyList& columns, const TZRowAccessor& dest) {
  // A result set that is not a cache has no row layout to copy from; the loop then only clears old
  // offsets and an empty plan is returned.
  auto* cache = dynamic_cast<TZAbstractCachedResultSet*>(resultSet);
  const TZRowAccessor* layout = cache ? cache->RowLayout() : nullptr;
  bool any = false;
  TZColumnCopy* run = nullptr;
  for (TZColumnCopy& c : columns) {
    // The list may carry a plan made for another result, so each entry starts as not copyable.
    c.sourceOffset = -1;
    const TZSQLType type = SlotCopyType(c.type);
    if (!layout || type == stUnknown || c.column > layout->ColumnCount()) continue;
    const int from = c.column - 1;
    const int to = c.index - 1;
    // Type, length and the any-length mark must agree on both sides. With unequal lengths a raw
    // copy would run past the shorter slot or leave part of the longer one stale.
    if (layout->ColumnTypes()[from] != type || dest.ColumnTypes()[to] != type ||
        layout->ColumnLengths()[from] != dest.ColumnLengths()[to] ||
        layout->ColumnsOfAnyLength()[from] != dest.ColumnsOfAnyLength()[to])
      continue;
    c.sourceOffset = layout->ColumnOffsets()[from];
    c.destOffset = dest.ColumnOffsets()[to];
    // A slot is one status byte followed by the data, so a column of length 4 takes 5 bytes.
    // Copying the status along carries the NULL and refused marks without separate calls.
    c.bytes = 1 + dest.ColumnLengths()[to];
    c.anyLength = dest.ColumnsOfAnyLength()[to];
    any = true;
    // Text of any length is copied by CopyTextSlot rather than as plain bytes, so it can neither
    // join a run nor be bridged by one.
    if (c.anyLength) {
      run = nullptr;
    } else if (run && run->sourceOffset + run->bytes == c.sourceOffset && run->destOffset + run->bytes == c.destOffset) {
      // Slots that touch in both buffers become one copy. With 5-byte slots at offsets 0 and 5 on
      // both sides, the first entry grows to 10 bytes and the second drops to 0. Its sourceOffset
      // stays set, which tells the reader that the slot is already covered, not that it needs a
      // getter.
      run->bytes += c.bytes;
      c.bytes = 0;
    } else {
      run = &c;
    }
  }
  if (!any) return {};
  TZSlotCopySource source{resultSet, cache, layout, {}};
  // Runs are listed only if each column is a fixed-size raw copy. A single column that needs a
  // getter or CopyTextSlot leaves them empty, and the row is then read column by column.
  const auto fixed = [](const TZColumnCopy& c) { return c.sourceOffset >= 0 && !c.anyLength; };
  if (std::all_of(columns.begin(), columns.end(), fixed))
    for (const TZColumnCopy& c : columns)
      if (c.bytes) source.runs.push_back({c.sourceOffset, c.destOffset, c.bytes});
  return source;
}

// Fills the accessor's current record from the result's current row by the quickest way the plan
// allows: whole runs, single slots, or getters. A plan that does not fit the result set is
// ignored, so the outcome does not depend on having one.
void ReadRowFromResultSet(IZResultSet* resultSet, const TZRowCopyList& columns, TZRowAccessor* rowAccessor,
                          TZRowRefusals& refusals, const TZSlotCopySource& slots) {
  TZRowBuffer* dest = rowAccessor->RowBuffer();
  // Set before the columns are read, since refusals are filed under this number.
  dest->Index = resultSet->GetRow();
  // Slots only from the planned cache, while it keeps the planned layout
  // and stands on a row.
  const TZRowBuffer* source = nullptr;
  // The result set is compared first because an empty plan has no cache to follow. The layout is
  // compared on each row, as offsets planned for another layout would point into the wrong slots.
  if (slots.resultSet == resultSet && slots.cache->RowLayout() == slots.layout)
    source = slots.layout->RowBuffer();
  if (source && !slots.runs.empty()) {
    for (const TZSlotCopySource::TZRun& run : slots.runs)
      std::memcpy(dest->Columns() + run.destOffset, source->Columns() + run.sourceOffset, run.bytes);
    // The runs have copied status bytes without looking at them, so refused values are searched
    // for afterwards. The source offset can be used unchecked here, because runs exist only when
    // each column has one.
    for (const TZColumnCopy& c : columns)
      if (source->Columns()[c.sourceOffset] == kRefusedByte) ReadColumnOrRefusal(resultSet, c, rowAccessor, refusals);
    return;
  }
  for (const TZColumnCopy& c : columns) {
    // Without a usable source row, or for a column the plan left out, the value goes through the
    // getters.
    if (!source || c.sourceOffset < 0) {
      ReadColumnOrRefusal(resultSet, c, rowAccessor, refusals);
      continue;
    }
    // An entry of 0 bytes needs no copy: the head of its run came earlier in the list and brought
    // its slot along.
    if (c.anyLength) rowAccessor->CopyTextSlot(source->Columns() + c.sourceOffset, c.index);
    else if (c.bytes) std::memcpy(dest->Columns() + c.destOffset, source->Columns() + c.sourceOffset, c.bytes);
    // A refused value (its mark copied with the run of slots it lies in) is
    // read through the result too, which raises its refusal to keep.
    if (source->Columns()[c.sourceOffset] == kRefusedByte) ReadColumnOrRefusal(resultSet, c, rowAccessor, refusals);
  }
}

// Writes the record's values to the current row of the result. Two kinds of column are passed
// over: read-only ones here, and those not assigned in WriteColumn.
void WriteRowToResultSet(IZResultSet* resultSet, const TZRowCopyList& columns, TZRowAccessor* rowAccessor) {
  rowAccessor->RowBuffer()->Index = resultSet->GetRow();
  for (const TZColumnCopy& c : columns)
    if (!c.readOnly) WriteColumn(rowAccessor, c.index, c.type, resultSet, c.column);
}

// Keeps the order of the text and any repeated field, because callers pair the fields with key
// values by position. An empty list gives no fields and leaves onlyDataFields true; one calculated
// field is enough to make it false.
std::vector<TField*> ParseFieldList(const TDataSet* dataSet, const AnsiString& text, bool& onlyDataFields) {
  onlyDataFields = true;
  std::vector<TField*> fields;
  for (const TZToken& token : FieldListTokens(text)) {
    TField* field = FieldOfToken(dataSet, token);
    if (!field) continue;
    onlyDataFields = onlyDataFields && field->FieldKind() == fkData;
    fields.push_back(field);
  }
  return fields;
}

// Fills two parallel lists, so that "name desc, id" gives the fields name and id with the
// directions false and true.
void ParseSortFieldList(const TDataSet* dataSet, const AnsiString& text, std::vector<TField*>& fields,
                        std::vector<bool>& ascending, bool& onlyDataFields) {
  onlyDataFields = true;
  fields.clear();
  ascending.clear();
  for (const TZToken& token : FieldListTokens(text)) {
    AnsiString upper = UpperCase(token.Value);
    // A direction word counts only once there is a field for it to apply to. A field that is
    // itself called Desc can therefore open the list, and "Desc Desc" sorts by it downwards.
    if (!fields.empty() && (upper == "ASC" || upper == "DESC")) {
      ascending.back() = upper == "ASC";
      continue;
    }
    TField* field = FieldOfToken(dataSet, token);
    if (!field) continue;
    onlyDataFields = onlyDataFields && field->FieldKind() == fkData;
    fields.push_back(field);
    // Ascending until a direction word that follows changes the last entry.
    ascending.push_back(true);
  }
}

// Serves RefreshCursor as the key when no key fields are set: the data fields joined by commas.
// Binary and memo fields are left out, so two rows that differ only in those have the same key.
AnsiString DataFieldNameList(const TFields& fields) {
  AnsiString list;
  for (const TField* field : fields) {
    TFieldType type = field->DataType();
    if (field->FieldKind() != fkData || type == ftBytes || type == ftVarBytes || type == ftBlob || type == ftMemo) continue;
    const AnsiString& name = field->FieldName();
    if (!list.empty()) list += ',';
    // The list is read back by ParseFieldList, whose tokenizer would split a name at a space or
    // hyphen. The fields id and unit price give id,"unit price".
    bool quote = name.find_first_of(" -") != AnsiString::npos;
    list += quote ? '"' + name + '"' : name;
  }
  return list;
}

std::vector<TField*> FieldsOfExpressionVariables(const TDataSet* dataSet, IZExpression* expression) {
  std::vector<TField*> fields;
  if (expression->GetExpression().empty()) return fields;
  Ref<IZVariablesList> variables = expression->GetDefaultVariables();
  // The list runs parallel to the expression's variables. A variable that names no field still
  // takes a place, as a null pointer, since LoadVariablesFromResultSet uses the position as the
  // variable's index.
  for (int i = 0; i < variables->GetCount(); ++i) fields.push_back(dataSet->FieldNamedOrNone(variables->GetName(i)));
  return fields;
}

// Sets the filter's variables from the row the result stands on, so the caller has to move there
// first. A variable without a field keeps the value it had.
void LoadVariablesFromResultSet(const std::vector<TField*>& fields, IZResultSet* resultSet,
                                IZVariablesList* variables) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i]) continue;
    int index = static_cast<int>(i);
    if (resultSet->IsNull(fields[i]->FieldNo())) variables->SetValue(index, NullVariant());
    else variables->SetValue(index, ReadValue(resultSet, fields[i], false));
  }
}

// Reads the key of the result's current row, one value for each field in the same order; unlike
// the variable loader it takes no null entries among the fields. Dates and times are read as whole
// time stamps.
void ReadKeyValuesFromResultSet(const std::vector<TField*>& fields, IZResultSet* resultSet,
                                TZVariantDynArray& values) {
  values.resize(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    values[i] = ReadValue(resultSet, fields[i], true);
    // Has to follow the read directly, as WasNull describes that one. A NULL key becomes a null
    // variant instead of the zero or empty value the getter gave.
    if (resultSet->WasNull()) values[i] = NullVariant();
  }
}
