// The ADO recordset as a static client cursor: a result is read whole when it
// opens, then moved over, counted and sorted in memory; its fields and their
// properties describe the columns.

#include <algorithm>
#include <numeric>

#include "platform/rtl/lists.h"
#include "platform/rtl/text.h"
#include "sql/core/sysutils.h"
#include "sql/drivers/ado/ado_columns.h"
#include "sql/drivers/ado/ado_messages.h"

using ado_odbc::Check;

namespace {

// Lookups by index, by name and by sort key raise this same error; as it never returns, callers
// can end on it without a return value.
[[noreturn]] void RaiseItemNotFound() { throw EAdoError(kAdoStateNoItem, kAdoItemNotFound); }

// Types that CompareValues may turn into a double. The two range tests rely on the numeric order
// of the variant type codes.
bool IsNumberType(TVarType type) {
  return type == varBoolean || type == varDate || (type >= varSmallint && type <= varCurrency) ||
         (type >= varShortInt && type <= varInt64);
}

// Nulls first, numbers and dates by value, texts by the Czech collation
// without regard to case; other values compare equal.
int CompareValues(const Variant& a, const Variant& b) {
  const bool aNull = VarIsNull(a) || VarIsEmpty(a), bNull = VarIsNull(b) || VarIsEmpty(b);
  // A lone null in a gives 0 - 1 = -1, so it sorts first; two nulls give 0.
  if (aNull || bNull) return int(bNull) - int(aNull);
  const TVarType aType = VarType(a), bType = VarType(b);
  if (IsNumberType(aType) && IsNumberType(bType)) {
    const double x = a.AsFloat(), y = b.AsFloat();
    // Yields exactly -1, 0 or 1. Casting the difference to int instead would make 0.5 and 0.2
    // equal.
    return (x > y) - (x < y);
  }
  // One wide text is enough to compare both sides as wide text, even against a number. This test
  // must precede the narrow one, which needs both sides to be varString.
  if (aType == varOleStr || bType == varOleStr) return WideCompareText(a.AsWideString(), b.AsWideString());
  if (aType == varString && bType == varString) return AnsiCompareText(a.AsString(), b.AsString());
  return 0;
}

// One column of a sort order; column is a 0-based index into columns_, and so also the offset of
// the value within a stored row.
struct SortKey {
  int column;
  bool descending;
};

}  // namespace

// --- fields and properties ------------------------------------------------------

Ref<Property> Properties::Item(int index) const {
  if (index < 0 || index >= Count()) RaiseItemNotFound();
  return items_[index];
}

// The first property of the name wins, without regard to case. A missing name raises rather than
// giving null, so ReadRowVersions needs both base-name properties on each column it examines.
Ref<Property> Properties::Item(const AnsiString& name) const {
  for (const Ref<Property>& item : items_)
    if (SameText(item->Name(), name)) return item;
  RaiseItemNotFound();
}

// A field keeps only its owner and a position, no data. One object therefore follows the cursor
// from row to row, and after a reopening describes whatever column then stands at its index.
Field::Field(Recordset15* owner, int index) : TContainedObject(owner), owner_(owner), index_(index) {}
Fields::Fields(Recordset15* owner) : TContainedObject(owner), owner_(owner) {}

AnsiString Field::Name() const { return owner_->ColumnAt(index_).name; }
int Field::Type() const { return owner_->ColumnAt(index_).type; }
int Field::DefinedSize() const { return owner_->ColumnAt(index_).definedSize; }
int Field::Precision() const { return owner_->ColumnAt(index_).precision; }
Variant Field::Value() const { return owner_->ValueAt(index_); }
Ref<Properties> Field::Properties() const { return owner_->ColumnAt(index_).properties; }

int Fields::Count() const {
  owner_->RequireOpen();
  // Counts columns_, not fieldItems_, which never shrinks: after a result of five columns and then
  // one of three, five field objects exist but only indexes 0 to 2 are valid.
  return static_cast<int>(owner_->columns_.size());
}

Ref<Field> Fields::Item(int index) const {
  if (index < 0 || index >= Count()) RaiseItemNotFound();
  return Ref<Field>(owner_->fieldItems_[index].get());
}

Ref<Field> Fields::Item(const AnsiString& name) const { return Item(owner_->ColumnIndex(name)); }

// --- recordset ---------------------------------------------------------------------

Recordset15::Recordset15() = default;
Recordset15::~Recordset15() = default;

// open_ also stays false for a statement that returned no columns, so such a recordset answers
// like a closed one.
void Recordset15::RequireOpen() const {
  if (!open_) throw EAdoError(kAdoStateClosed, kAdoObjectClosed);
}

const Recordset15::Column& Recordset15::ColumnAt(int index) const {
  RequireOpen();
  if (index < 0 || index >= static_cast<int>(columns_.size())) RaiseItemNotFound();
  return columns_[index];
}

// The first match wins, so a later column of a repeated name can be reached only by its index.
int Recordset15::ColumnIndex(const AnsiString& name) const {
  RequireOpen();
  for (std::size_t index = 0; index < columns_.size(); ++index)
    if (AnsiSameText(columns_[index].name, name)) return static_cast<int>(index);
  RaiseItemNotFound();
}

// Gives the value in the current row, or raises the error kept when that value was read. The index
// must not be negative; only its upper bound is checked here.
const Variant& Recordset15::ValueAt(int index) const {
  // A null current_ means either closed or standing on no row, so one test serves the usual path
  // and RequireOpen then tells the two apart.
  if (!current_) [[unlikely]] {
    RequireOpen();
    throw EAdoError(kAdoStateNoRecord, kAdoNoCurrentRecord);
  }
  if (index >= static_cast<int>(columns_.size())) RaiseItemNotFound();
  if (!refused_.empty()) [[unlikely]] {
    // The key is the value's offset in values_: with three columns, column 1 of stored row 2 is 2
    // * 3 + 1 = 7. Sorting rearranges order_ and not values_, so the keys stay valid.
    const auto found = refused_.find(static_cast<std::size_t>(current_ - values_.data()) + index);
    if (found != refused_.end()) std::rethrow_exception(found->second);
  }
  return current_[index];
}

void Recordset15::Open(const AnsiString& source, Ref<Connection15> activeConnection, int /*cursorType*/,
                       int /*lockType*/, int /*options*/) {
  if (open_) throw EAdoError(kAdoStateOpen, kAdoObjectOpen);
  // Without a connection argument the one from an earlier opening is used again; Close leaves it
  // in place.
  if (activeConnection) connection_ = std::move(activeConnection);
  if (!connection_) throw EAdoError(kAdoStateClosed, kAdoObjectClosed);
  std::shared_ptr<ado_odbc::Handle> statement = connection_->NewStatement();
  // A hint that spares reading rows that would be dropped; ReadRows enforces it.
  if (maxRecords_ > 0)
    SQLSetStmtAttr(statement->get(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(SQLULEN(maxRecords_)), 0);
  std::string text = connection_->NativeText(source);
  // RunText notes whether the text changes session settings before it runs, which is what
  // KeepSessionForms acts on below.
  connection_->RunText(text, [&] {
    Check(SQLExecDirect(statement->get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), SQL_HANDLE_STMT,
          statement->get());
  });
  Variant recordsAffected;
  OpenResult(connection_, std::move(statement), recordsAffected);
  // Comes after the whole result has been read, and does nothing unless the connection is marked.
  // If the reading fails, the mark stays for a later statement.
  connection_->KeepSessionForms();
}

void Recordset15::Open(const Ref<_Command>& source, int /*cursorType*/, int /*lockType*/, int /*options*/) {
  if (open_) throw EAdoError(kAdoStateOpen, kAdoObjectOpen);
  if (!source) throw EAdoError(kAdoStateClosed, kAdoObjectClosed);
  Variant recordsAffected;
  source->ExecuteInto(*this, recordsAffected);
}

// Fills the recordset from given columns and rows, without a statement. Values are taken by
// position, so each row must follow the order of columns.
void Recordset15::OpenInMemory(const std::vector<AdoColumnSpec>& columns, std::vector<std::vector<Variant>> rows,
                               bool bookmark) {
  if (open_) throw EAdoError(kAdoStateOpen, kAdoObjectOpen);
  // A recordset that is not open can still hold a statement with results to come, or the sort text
  // of its last use.
  statement_.reset();
  columns_.clear();
  values_.clear();
  refused_.clear();
  order_.clear();
  sort_.clear();
  for (const AdoColumnSpec& given : columns) {
    Column column;
    column.name = given.name;
    column.type = given.type;
    column.definedSize = given.definedSize;
    column.flags = given.flags;
    column.properties = ado_odbc::FieldProperties(given.baseColumnName, Null(), given.autoIncrement);
    columns_.push_back(std::move(column));
  }
  // Adds only the missing field objects, each with its own place as index: with two present and
  // four columns, those for 2 and 3.
  while (fieldItems_.size() < columns_.size())
    fieldItems_.push_back(std::make_unique<Field>(this, static_cast<int>(fieldItems_.size())));
  for (std::vector<Variant>& row : rows) {
    // Every stored row must be exactly as wide as columns_, because SetPosition finds a row by
    // multiplying. With three columns, a row of two values gains a Null and a row of four loses
    // its last.
    row.resize(columns_.size(), Null());
    for (Variant& value : row) values_.push_back(std::move(value));
  }
  rowCount_ = static_cast<int>(rows.size());
  bookmark_ = bookmark;
  // The flags came with the columns, so GetColumnInfo must not ask the catalogue.
  rowVersionsRead_ = true;
  open_ = true;
  SetPosition(rowCount_ > 0 ? 1 : 0);
}

std::vector<AdoColumnInfo> Recordset15::GetColumnInfo() {
  RequireOpen();
  if (!rowVersionsRead_) ReadRowVersions();
  std::vector<AdoColumnInfo> result;
  // The bookmark takes ordinal 0 and data columns count from 1, so two columns with a bookmark
  // give 0, 1 and 2.
  if (bookmark_) result.push_back({0, 0});
  for (std::size_t i = 0; i < columns_.size(); ++i) result.push_back({static_cast<int>(i + 1), columns_[i].flags});
  return result;
}

// Marks the columns that the data source keeps as row versions of their
// base tables; asked of the catalogue only when a caller wants the flags.
void Recordset15::ReadRowVersions() {
  // Set before anything can fail or return, so the catalogue is asked at most once for each
  // result.
  rowVersionsRead_ = true;
  if (!connection_ || connection_->State() != adStateOpen) return;
  std::vector<AnsiString> tables;
  for (const Column& column : columns_) {
    const Variant table = column.properties->Item("BASETABLENAME")->Value();
    // Several columns usually share a base table; each table is collected once and costs one
    // query.
    if (!VarIsNull(table) && std::find(tables.begin(), tables.end(), table.AsString()) == tables.end())
      tables.push_back(table.AsString());
  }
  for (const AnsiString& table : tables) {
    std::shared_ptr<ado_odbc::Handle> statement = connection_->NewStatement();
    std::string name = ado_odbc::ToOdbc(table);
    // A data source that cannot tell has no row versions.
    if (!SQL_SUCCEEDED(SQLSpecialColumns(statement->get(), SQL_ROWVER, nullptr, 0, nullptr, 0,
                                         reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS, SQL_SCOPE_CURROW,
                                         SQL_NULLABLE)))
      continue;
    auto versions = MakeRef<Recordset15>();
    Variant affected;
    versions->OpenResult(connection_, std::move(statement), affected);
    for (; !versions->Eof(); versions->MoveNext()) {
      // Index 1 is the second column of SQLSpecialColumns, the column name.
      const AnsiString versionColumn = versions->ValueAt(1).AsString();
      for (Column& column : columns_) {
        const Variant base = column.properties->Item("BASECOLUMNNAME")->Value();
        const Variant baseTable = column.properties->Item("BASETABLENAME")->Value();
        // Matching goes by base names, so a version column is found even when the query gave it an
        // alias.
        if (!VarIsNull(base) && !VarIsNull(baseTable) && baseTable.AsString() == table &&
            AnsiSameText(base.AsString(), versionColumn))
          column.flags |= DBCOLUMNFLAGS_ISROWVER;
      }
    }
  }
}

// Takes over a statement that has already been executed and reads its current result. Everything
// is reset first, so a failure on the way leaves the recordset closed.
void Recordset15::OpenResult(Ref<Connection15> connection, std::shared_ptr<ado_odbc::Handle> statement,
                             Variant& recordsAffected) {
  connection_ = std::move(connection);
  statement_ = std::move(statement);
  nextError_ = nullptr;
  open_ = false;
  bookmark_ = false;
  rowVersionsRead_ = false;
  columns_.clear();
  values_.clear();
  refused_.clear();
  order_.clear();
  sort_.clear();
  rowCount_ = 0;
  // Drops current_, which would otherwise point into the values just cleared.
  SetPosition(0);

  const SQLHSTMT handle = statement_->get();
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(handle, &count), SQL_HANDLE_STMT, handle);
  // -1 stands for a count the driver could not give.
  SQLLEN affected = -1;
  if (!SQL_SUCCEEDED(SQLRowCount(handle, &affected))) affected = -1;
  recordsAffected = Variant(static_cast<int>(affected));
  // A statement without a result set only reports its affected rows; the recordset stays closed,
  // yet FinishResult still looks for a next result.
  if (count > 0) {
    const bool serverText = connection_ && SameText(connection_->DbmsName(), "PostgreSQL");
    const bool storedText = connection_ && SameText(connection_->DbmsName(), "SQLite");
    for (SQLUSMALLINT number = 1; number <= count; ++number) {
      columns_.push_back(ado_odbc::DescribeColumn(handle, number, serverText));
      columns_.back().momentsAsText = serverText;
      columns_.back().valuesAsText = storedText;
    }
    // Field objects are never freed before the recordset, as callers may hold them.
    while (fieldItems_.size() < columns_.size())
      fieldItems_.push_back(std::make_unique<Field>(this, static_cast<int>(fieldItems_.size())));
    // The position is set only after all rows are in, since a growing values_ may move its storage
    // and current_ is a plain pointer into it.
    ReadRows();
    open_ = true;
    SetPosition(rowCount_ > 0 ? 1 : 0);
  }
  // Must follow ReadRows, because SQLMoreResults discards what is left of the current result.
  FinishResult();
}

// Appends the rows to values_, one after another in column order. A limit of 10 stops the loop
// without fetching an eleventh row; zero or less means no limit.
void Recordset15::ReadRows() {
  const SQLHSTMT handle = statement_->get();
  const auto columnCount = static_cast<SQLUSMALLINT>(columns_.size());
  std::string buffer;
  while (maxRecords_ <= 0 || rowCount_ < maxRecords_) {
    const SQLRETURN ret = SQLFetch(handle);
    if (ret == SQL_NO_DATA) break;
    Check(ret, SQL_HANDLE_STMT, handle);
    for (SQLUSMALLINT number = 1; number <= columnCount; ++number) {
      try {
        values_.push_back(ado_odbc::ReadValue(handle, number, rowCount_ + 1, columns_[number - 1], buffer));
      } catch (const EAdoError& e) {
        // Only a refused value is put off until someone reads it; any other error ends the
        // opening.
        if (!IsValueRefusal(e)) throw;
        // The size before the push is the offset the Null below will take, so the two lines must
        // keep this order. A refused value sorts as a null.
        refused_[values_.size()] = std::current_exception();
        values_.push_back(Null());
      }
    }
    ++rowCount_;
  }
}

// Steps the statement on to its next result at once, so a statement whose
// results are all read is freed (and releases what it holds in the
// database); a failure of the next result waits for NextRecordset.
void Recordset15::FinishResult() {
  const SQLHSTMT handle = statement_->get();
  try {
    const SQLRETURN ret = SQLMoreResults(handle);
    Check(ret, SQL_HANDLE_STMT, handle);
    // The statement now stands on its next result and is kept for NextRecordset.
    if (ret != SQL_NO_DATA) return;
  } catch (const EAdoError&) {
    nextError_ = std::current_exception();
  }
  // Reached after the last result and after a failure alike. The connection holds only weak
  // references, so letting go here frees the handle once no one else shares it.
  statement_.reset();
}

Ref<Recordset15> Recordset15::NextRecordset(Variant& recordsAffected) {
  // The exchange clears the error, so it is raised once and a further call returns null.
  if (nextError_) std::rethrow_exception(std::exchange(nextError_, nullptr));
  recordsAffected = Unassigned();
  // The connection's Close frees the statements that are left.
  if (!statement_ || !*statement_) return nullptr;
  auto next = MakeRef<Recordset15>();
  // The statement moves to the new recordset while this one keeps its rows; asking this one again
  // gives null.
  next->OpenResult(connection_, std::move(statement_), recordsAffected);
  return next;
}

// Also gives up any results not yet fetched. Field objects and the connection remain for a later
// opening.
void Recordset15::Close() {
  RequireOpen();
  open_ = false;
  statement_.reset();
  nextError_ = nullptr;
  columns_.clear();
  values_.clear();
  refused_.clear();
  order_.clear();
  rowCount_ = 0;
  SetPosition(0);
}

// Places the cursor: 0 is before the first row, rowCount_ + 1 after the last, and both leave
// current_ null. Whatever changes values_ or order_ must call this again, as current_ is cached.
void Recordset15::SetPosition(long long position) {
  position_ = static_cast<int>(position);
  if (position < 1 || position > rowCount_) {
    current_ = nullptr;
    return;
  }
  // An empty order_ means stored order. With three columns and order_ {2, 0, 1}, position 1 is
  // stored row 2, at offset 6.
  const std::size_t row = order_.empty() ? std::size_t(position - 1) : std::size_t(order_[position - 1]);
  current_ = values_.data() + row * columns_.size();
}

// An empty recordset is at both ends at once, so loops that test Eof never start.
bool Recordset15::Bof() const {
  RequireOpen();
  return rowCount_ == 0 || position_ == 0;
}

bool Recordset15::Eof() const {
  RequireOpen();
  return rowCount_ == 0 || position_ > rowCount_;
}

void Recordset15::MoveFirst() {
  RequireOpen();
  SetPosition(rowCount_ > 0 ? 1 : 0);
}

void Recordset15::MoveLast() {
  RequireOpen();
  SetPosition(rowCount_);
}

void Recordset15::MoveNext() {
  // Stepping from the last row to the end is allowed; only a further step raises.
  if (Eof()) throw EAdoError(kAdoStateNoRecord, kAdoNoCurrentRecord);
  SetPosition(position_ + 1);
}

void Recordset15::MovePrevious() {
  if (Bof()) throw EAdoError(kAdoStateNoRecord, kAdoNoCurrentRecord);
  SetPosition(position_ - 1);
}

// Moves relative to the current row, or to the first or last row when start is one of those
// bookmarks. A relative move of zero never raises for lack of a row.
void Recordset15::Move(int numRecords, int start) {
  RequireOpen();
  long long base = position_;
  if (start == adBookmarkFirst) {
    base = 1;
  } else if (start == adBookmarkLast) {
    base = rowCount_;
  } else if ((numRecords < 0 && Bof()) || (numRecords > 0 && Eof())) {
    throw EAdoError(kAdoStateNoRecord, kAdoNoCurrentRecord);
  }
  if (rowCount_ == 0) return;
  // Added in 64 bits, so a huge step cannot overflow before it is clamped. With ten rows, 20
  // forward from row 4 ends at 11 and 20 back at 0.
  const long long target = base + numRecords;
  SetPosition(std::clamp<long long>(target, 0, rowCount_ + 1));
}

int Recordset15::AbsolutePosition() const {
  // Tested first, so an empty recordset reports adPosBOF.
  if (Bof()) return adPosBOF;
  if (Eof()) return adPosEOF;
  return position_;
}

int Recordset15::RecordCount() const {
  RequireOpen();
  return rowCount_;
}

// Sorts by a list such as "name DESC, id". The whole list is parsed before order_ is touched, so
// an unknown column or direction leaves the old order and position.
void Recordset15::SetSort(const AnsiString& value) {
  RequireOpen();
  std::vector<SortKey> keys;
  TStringList parts;
  PutSplitString(&parts, value, ",");
  for (int i = 0; i < parts.Count(); ++i) {
    TStringList words;
    PutSplitString(&words, parts[i], " ");
    if (words.Count() == 0) continue;
    if (words.Count() > 2 || (words.Count() == 2 && !SameText(words[1], "ASC") && !SameText(words[1], "DESC")))
      RaiseItemNotFound();
    keys.push_back({ColumnIndex(words[0]), words.Count() == 2 && SameText(words[1], "DESC")});
  }
  order_.clear();
  // Without keys order_ stays empty, which brings back the stored order.
  if (!keys.empty()) {
    order_.resize(rowCount_);
    std::iota(order_.begin(), order_.end(), 0);
    const std::size_t width = columns_.size();
    // Starts from stored order every time, and being stable leaves rows with equal keys in it,
    // whatever the previous sort was.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
      for (const SortKey& key : keys) {
        const int order = CompareValues(values_[a * width + key.column], values_[b * width + key.column]);
        // Descending reverses the whole comparison, so nulls then come last.
        if (order != 0) return key.descending ? order > 0 : order < 0;
      }
      return false;
    });
  }
  sort_ = value;
  // Needed to point current_ through the new order_; the row the caller stood on is not kept.
  MoveFirst();
}

// The global qualifier is needed because this method's name hides the class. Every call refers to
// the same member object.
Ref<Fields> Recordset15::Fields() { return Ref<::Fields>(&fields_); }
