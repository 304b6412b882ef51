// Select schema: list edits, look-ups by name and the linking of columns to
// their tables.
#include "sql/core/parsesql/select_schema.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/core/parsesql/identifier_convertor.h"

namespace {

// Returns a borrowed pointer; the list keeps ownership, so the pointer lasts only as long as the
// entry.
template <class T>
T* At(const std::vector<std::unique_ptr<T>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) throw EListError(Format(SListIndexError, {index}));
  return list[static_cast<std::size_t>(index)].get();
}

void Unquote(IZIdentifierConvertor& convertor, AnsiString& name) { name = convertor.Unquote(name); }

}  // namespace

// Leading dots left by empty parts are cut: an empty catalog and schema give "..T", then "T". If
// all parts are empty the search finds nothing, and min turns that into an empty result. A dot in
// the middle stays, as in "C..T".
AnsiString TZTableRef::FullName() const {
  const AnsiString name = Catalog + "." + Schema + "." + Table;
  return name.substr(std::min(name.find_first_not_of('.'), name.size()));
}

void TZSelectSchema::AddField(std::unique_ptr<TZFieldRef> fieldRef) { FieldRefs.push_back(std::move(fieldRef)); }

void TZSelectSchema::InsertField(int index, std::unique_ptr<TZFieldRef> fieldRef) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > GetFieldCount()) throw EListError(Format(SListIndexError, {index}));
  FieldRefs.insert(FieldRefs.begin() + index, std::move(fieldRef));
}

// Matches by address and destroys the object, so the caller's pointer is dead afterwards; one not
// in the list changes nothing.
void TZSelectSchema::DeleteField(TZFieldRef* fieldRef) {
  auto it = std::find_if(FieldRefs.begin(), FieldRefs.end(), [&](const auto& f) { return f.get() == fieldRef; });
  if (it != FieldRefs.end()) FieldRefs.erase(it);
}

void TZSelectSchema::AddTable(std::unique_ptr<TZTableRef> tableRef) { TableRefs.push_back(std::move(tableRef)); }

TZFieldRef* TZSelectSchema::GetField(int index) const { return At(FieldRefs, index); }

TZTableRef* TZSelectSchema::GetTable(int index) const { return At(TableRefs, index); }

// The catalog is not compared. A table with the same schema wins wherever it stands; only then
// does one written without a schema match.
TZTableRef* TZSelectSchema::FindTableByFullName(const AnsiString&, const AnsiString& schema,
                                                const AnsiString& table) const {
  for (const auto& t : TableRefs)
    if (t->Schema == schema && t->Table == table) return t.get();
  for (const auto& t : TableRefs)
    if (t->Schema.empty() && t->Table == table) return t.get();
  return nullptr;
}

// Aliases go first, since an alias hides a table name: in "FROM A B, B C" the name B finds table
// A.
TZTableRef* TZSelectSchema::FindTableByShortName(const AnsiString& table) const {
  for (const auto& t : TableRefs)
    if (t->Alias == table) return t.get();
  for (const auto& t : TableRefs)
    if (t->Table == table) return t.get();
  return nullptr;
}

TZFieldRef* TZSelectSchema::FindFieldByShortName(const AnsiString& field) const {
  // Without this, an empty name would match the first field that has no alias.
  if (field.empty()) return nullptr;
  for (const auto& f : FieldRefs)
    if (f->Alias == field) return f.get();
  for (const auto& f : FieldRefs)
    if (f->Field == field) return f.get();
  return nullptr;
}

// A column reference bound to its table, or the expression reference unchanged.
std::unique_ptr<TZFieldRef> TZSelectSchema::LinkedCopy(const TZFieldRef& ref) const {
  if (!ref.IsField) return std::make_unique<TZFieldRef>(ref);
  TZTableRef* table = nullptr;
  if (!ref.Schema.empty() && !ref.Table.empty())
    table = FindTableByFullName(ref.Catalog, ref.Schema, ref.Table);
  else if (!ref.Table.empty())
    table = FindTableByShortName(ref.Table);
  // An unresolved column keeps its names as written and has no table.
  if (!table) return std::make_unique<TZFieldRef>(true, ref.Catalog, ref.Schema, ref.Table, ref.Field, ref.Alias, nullptr);
  // The table's own names replace the written ones: with "FROM ORDERS O", O.ID becomes a field of
  // ORDERS.
  return std::make_unique<TZFieldRef>(true, table->Catalog, table->Schema, table->Table, ref.Field, ref.Alias, table);
}

// The order matters: names lose their quotes before being compared, query names leave TableRefs
// before fields take pointers into it, and only then are fields linked. The field references are
// rebuilt, so pointers obtained earlier become invalid. A null convertor leaves names as written.
void TZSelectSchema::LinkReferences(IZIdentifierConvertor* convertor) {
  if (convertor) {
    for (auto& f : FieldRefs)
      for (AnsiString* name : {&f->Catalog, &f->Schema, &f->Table, &f->Field, &f->Alias}) Unquote(*convertor, *name);
    for (auto& t : TableRefs)
      for (AnsiString* name : {&t->Catalog, &t->Schema, &t->Table, &t->Alias}) Unquote(*convertor, *name);
    for (AnsiString& name : QueryNames) Unquote(*convertor, name);
  }
  // Compared as loosely as the server might: a source taken for a table
  // would have its rows' changes sent to that table.
  std::erase_if(TableRefs, [&](const auto& t) {
    // Only an unqualified name can mean a query of the statement; S.T stays a table even when a
    // query is called T.
    return t->Catalog.empty() && t->Schema.empty() &&
           std::any_of(QueryNames.begin(), QueryNames.end(), [&](const AnsiString& n) { return SameText(n, t->Table); });
  });
  std::vector<std::unique_ptr<TZFieldRef>> linked;
  for (const auto& f : FieldRefs) {
    // "T.*" is not expanded but linked as a single reference; a bare "*" with no tables left
    // yields no field.
    if (f->IsField && f->Table.empty() && f->Field == "*") {
      // A bare "*" stands for every column of every table.
      for (const auto& t : TableRefs)
        linked.push_back(std::make_unique<TZFieldRef>(true, t->Catalog, t->Schema, t->Table, "*", "", t.get()));
      continue;
    }
    linked.push_back(LinkedCopy(*f));
  }
  FieldRefs = std::move(linked);
}

// The matchers capture nothing, which lets them convert to plain function pointers, so the name
// travels as a separate argument.
TZFieldRef* TZSelectSchema::FirstUnlinked(bool (*match)(const TZFieldRef&, const AnsiString&),
                                          const AnsiString& field) const {
  for (const auto& f : FieldRefs)
    if (!f->Linked && match(*f, field)) return f.get();
  return nullptr;
}

// Tries the reference at the column's position, then alias, qualified name and plain field name.
// The one found is marked, so two result columns named ID get the first and then the second
// matching reference instead of the same one twice.
TZFieldRef* TZSelectSchema::LinkFieldByIndexAndShortName(int columnIndex, const AnsiString& field) {
  if (field.empty()) return nullptr;
  TZFieldRef* found = nullptr;
  // Columns count from 1; an index out of range just skips to the search by name.
  if (columnIndex >= 1 && columnIndex <= GetFieldCount()) {
    TZFieldRef* f = FieldRefs[static_cast<std::size_t>(columnIndex - 1)].get();
    if (!f->Linked && (f->Alias == field || f->Field == field)) found = f;
  }
  if (!found) found = FirstUnlinked([](const TZFieldRef& f, const AnsiString& n) { return f.Alias == n; }, field);
  if (!found)
    found = FirstUnlinked(
        [](const TZFieldRef& f, const AnsiString& n) {
          // Expressions and unresolved columns have no table, so the pointer is tested before its
          // names are read.
          return f.TableRef && (f.TableRef->Alias + "." + f.Field == n || f.TableRef->Table + "." + f.Field == n);
        },
        field);
  if (!found) found = FirstUnlinked([](const TZFieldRef& f, const AnsiString& n) { return f.Field == n; }, field);
  if (found) found->Linked = true;
  return found;
}
