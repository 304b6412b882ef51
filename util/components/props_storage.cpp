// Published-property storage: the text form of each property kind, the
// stored-props walk and the nested steps for string lists, collections,
// component references and sub-objects.
#include "util/components/props_storage.h"

#include <map>
#include <memory>

#include "platform/gui/application.h"
#include "platform/gui/collections.h"
#include "platform/gui/forms.h"
#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "util/routines/settings_strings.h"

namespace {
// Moves published properties between live components and text keys, through hooks that do the
// actual storing. WriteStoredProps and ReadStoredProps share WalkStoredProps, which points AObject
// and Prefix at one component after another and hands each listed property to a save or load step.
// Simple kinds go through ValueText and ApplyText, whose text forms must match; class kinds go
// through WriteClassProp and ReadClassProp, which recurse with a Nested storage for sub-objects
// and collection items. The owner_ field is set just for the length of a walk and decides how
// component references are named.
constexpr TTypeKinds Kinds(std::initializer_list<TTypeKind> kinds) {
  TTypeKinds k = 0;
  for (TTypeKind t : kinds) k |= 1u << t;
  return k;
}
// Kinds whose empty text is a value in its own right.
bool EmptyIsValue(TTypeKind kind) { return kind == tkString || kind == tkWChar || kind == tkLString; }

// A text property is kept as it is: a folder's name may begin or end in a
// blank, and the stores give such a value back whole. Other kinds drop the
// blanks around their words.
AnsiString StoredText(TTypeKind kind, const AnsiString& text) {
  return EmptyIsValue(kind) || kind == tkChar ? text : Trim(text);
}

// Significant digits by float type. A single gets 7, so that 0.1 is stored as "0.1" and not with
// the noise digits that widening it to double brings in.
int Digits(TFloatType type) {
  switch (type) {
    case ftSingle: return 7;
    case ftDouble: return 15;
    case ftCurr: return 19;
    default: return 18;
  }
}

AnsiString ReplaceChar(AnsiString s, char from, char to) {
  if (from != to)
    for (char& c : s)
      if (c == from) c = to;
  return s;
}

// Orders keys without regard to letter case, in line with the case-insensitive name matching
// elsewhere here.
struct LessText {
  bool operator()(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b) < 0; }
};
}  // namespace

// --- TPropInfoList ---------------------------------------------------------------------------

TPropInfoList::TPropInfoList(const TObject* object, TTypeKinds kinds) {
  // A null object gives an empty list, so walking the properties of an unset sub-object does
  // nothing.
  if (object) list_ = GetPropList(object, kinds);
}

PPropInfo TPropInfoList::Find(const AnsiString& name) const {
  for (PPropInfo p : list_)
    if (AnsiSameText(p->Name, name)) return p;
  return nullptr;
}

// --- stored-props lists ----------------------------------------------------------------------

bool SplitStoredItem(const AnsiString& item, AnsiString& compName, AnsiString& propName) {
  // The first dot cuts, so "Edit1.Font.Size" gives "Edit1" and "Font.Size". The outputs may
  // already be changed when the result is false.
  const auto dot = item.find('.');
  if (dot == AnsiString::npos) return false;
  compName = Trim(std::string_view(item).substr(0, dot));
  propName = Trim(std::string_view(item).substr(dot + 1));
  return !compName.empty() && !propName.empty();
}

AnsiString JoinStoredItem(const AnsiString& compName, const AnsiString& propName) {
  if (compName.empty() || propName.empty()) return "";
  return compName + "." + propName;
}

AnsiString RenameStoredItem(const AnsiString& item, const AnsiString& newCompName) {
  AnsiString comp, prop;
  if (!SplitStoredItem(item, comp, prop)) return "";
  return JoinStoredItem(newCompName, prop);
}

TCustomForm* FindFormByName(const AnsiString& name) {
  if (!Screen) return nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (AnsiSameText(Screen->Forms(i)->Name(), name)) return Screen->Forms(i);
  return nullptr;
}

namespace {
TComponent* FindChild(const TComponent* owner, const AnsiString& name) {
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (AnsiSameText(owner->Components(i)->Name(), name)) return owner->Components(i);
  return nullptr;
}
}  // namespace

void ResolveStoredList(TComponent* component, TStrings* list, bool fromForm) {
  // Runs from the end so that deleting entry i does not shift the entries still to be visited.
  for (int i = list->Count() - 1; i >= 0; --i) {
    AnsiString comp, prop;
    if (!SplitStoredItem(list->Strings(i), comp, prop)) {
      list->Delete(i);
    } else if (fromForm) {
      if (TComponent* found = component ? FindChild(component, comp) : nullptr)
        list->SetObjects(i, found);
      else
        list->Delete(i);
    } else if (auto* bound = dynamic_cast<TComponent*>(list->Objects(i))) {
      // The entry follows a renamed component: "Edit1.Text" bound to a component now called
      // NameEdit becomes "NameEdit.Text". The object is set again so that the binding holds
      // whatever SetStrings does with it.
      list->SetStrings(i, JoinStoredItem(bound->Name(), prop));
      list->SetObjects(i, bound);
    } else {
      list->Delete(i);
    }
  }
}

// --- TPropsStorage ---------------------------------------------------------------------------

AnsiString TPropsStorage::ReadKeyValue(const AnsiString& section, const AnsiString& key, const AnsiString& def) {
  return OnReadKeyValue ? OnReadKeyValue(section, key, def) : AnsiString();
}

void TPropsStorage::WriteKeyValue(const AnsiString& section, const AnsiString& key, const AnsiString& value) {
  if (OnWriteKeyValue) OnWriteKeyValue(section, key, value);
}

void TPropsStorage::EraseKeySection(const AnsiString& section) {
  if (OnEraseSection) OnEraseSection(section);
}

// Works in two passes: the first gathers one property list per component, the second looks up each
// entry and runs the step on it. An entry whose property does not exist is passed over without an
// error.
template <class Step>
void TPropsStorage::WalkStoredProps(TComponent* component, TStrings* storedList, Step step) {
  // Drops entries not bound to a component, which is what makes the static_casts below valid.
  ResolveStoredList(component, storedList, false);
  // Entries of one component share its property list.
  std::map<AnsiString, std::unique_ptr<TPropInfoList>, LessText> lists;
  for (int i = 0; i < storedList->Count(); ++i) {
    auto* comp = static_cast<TComponent*>(storedList->Objects(i));
    auto& slot = lists[comp->Name()];
    if (!slot) slot = std::make_unique<TPropInfoList>(comp, tkProperties);
  }
  // Clears owner_ on every way out, exceptions included. The assignment in the initialiser yields
  // owner_ itself, so the reference is bound to the field and not to the parameter.
  struct OwnerScope {
    TComponent*& owner;
    ~OwnerScope() { owner = nullptr; }
  } scope{owner_ = component};
  for (int i = 0; i < storedList->Count(); ++i) {
    AnsiString compName, propName;
    // A bound component without a name has left an empty entry, which has no key to be stored
    // under.
    if (!SplitStoredItem(storedList->Strings(i), compName, propName)) continue;
    auto* comp = static_cast<TComponent*>(storedList->Objects(i));
    AObject = comp;
    // With component Edit1 and property Text the prefix ends as "Edit1_", and ItemKey makes
    // "Edit1_Text".
    Prefix = comp->Name();
    auto found = lists.find(comp->Name());
    if (found == lists.end()) continue;
    Prefix += "_";
    if (PPropInfo prop = found->second->Find(propName)) (this->*step)(prop);
  }
}

void TPropsStorage::WriteStoredProps(TComponent* component, TStrings* storedList) {
  WalkStoredProps(component, storedList, &TPropsStorage::SavePropertyValue);
}

void TPropsStorage::ReadStoredProps(TComponent* component, TStrings* storedList) {
  WalkStoredProps(component, storedList, &TPropsStorage::LoadPropertyValue);
}

// Gives a bare name for a component owned by the walked window or by nobody, and "Owner.Name"
// otherwise. A null reference has a text of its own, so that ApplyComponentText can tell a cleared
// reference from a missing key.
AnsiString TPropsStorage::ComponentText(TComponent* value) const {
  if (!value) return "(null)";
  TComponent* owner = value->Owner();
  if (!owner || owner == owner_) return value->Name();
  AnsiString ownerName = owner->Name();
  if (ownerName.empty()) {
    ownerName = owner->ClassName();
    // An unnamed owner goes by its class name less the leading T: TMainForm becomes "MainForm".
    if (!ownerName.empty() && (ownerName[0] == 'T' || ownerName[0] == 't')) ownerName.erase(0, 1);
  }
  return ownerName + "." + value->Name();
}

AnsiString TPropsStorage::ValueText(PPropInfo prop) {
  TObject* o = AObject;
  switch (prop->Kind) {
    case tkInteger:
    case tkInt64:
      return IntToStr(prop->GetOrd(o));
    case tkChar:
    case tkWChar:
      return AnsiString(1, char(prop->GetOrd(o)));
    case tkEnumeration: {
      const int64_t v = prop->GetOrd(o);
      // A value outside the names gives empty text, which SavePropertyValue then does not write.
      return v >= 0 && v < int64_t(prop->Names.size()) ? prop->Names[size_t(v)] : AnsiString();
    }
    case tkFloat:
      // Stored with "." whatever the locale, so files travel between settings.
      return ReplaceChar(FloatToStrGeneral(prop->GetFloat(o), Digits(prop->FloatType), FormatSettings().DecimalSeparator),
                         FormatSettings().DecimalSeparator, '.');
    case tkString:
    case tkLString:
      return prop->GetStr(o);
    case tkSet: {
      const int64_t v = prop->GetOrd(o);
      AnsiString text;
      // Bits 0 and 2 of a set with the names a, b, c give "[a,c]"; a bit beyond the names is
      // written as its number.
      for (int bit = 0; bit < 32; ++bit)
        if (v & (int64_t(1) << bit)) {
          if (!text.empty()) text += ",";
          text += bit < int(prop->Names.size()) ? prop->Names[size_t(bit)] : IntToStr(bit);
        }
      return "[" + text + "]";
    }
    case tkVariant:
      return prop->GetVar(o).AsString();
    case tkClass:
      if (prop->IsReference) return ComponentText(dynamic_cast<TComponent*>(prop->GetObj(o)));
      return "";
    default:
      return "";
  }
}

void TPropsStorage::SavePropertyValue(PPropInfo prop) {
  if (prop->Kind == tkClass) {
    WriteClassProp(prop);
    return;
  }
  const AnsiString text = ValueText(prop);
  // Empty text here means there is nothing to store, except for the string kinds, where it must be
  // written to replace an older value.
  if (text.empty() && !EmptyIsValue(prop->Kind)) return;
  WriteKeyValue(Section, ItemKey(prop->Name), StoredText(prop->Kind, text));
}

void TPropsStorage::LoadPropertyValue(PPropInfo prop) {
  try {
    if (prop->Kind == tkClass) {
      ReadClassProp(prop);
      return;
    }
    // The present value serves as the default, so a hook that finds no key and returns its default
    // puts the same text back.
    const AnsiString current = ValueText(prop);
    AnsiString text;
    if (!current.empty() || EmptyIsValue(prop->Kind))
      text = StoredText(prop->Kind, ReadKeyValue(Section, ItemKey(prop->Name), current));
    ApplyText(prop, text);
  } catch (...) {
    // A value that cannot be applied leaves the property as it was.
  }
}

void TPropsStorage::ApplyText(PPropInfo prop, const AnsiString& text) {
  TObject* o = AObject;
  switch (prop->Kind) {
    case tkInteger:
    case tkInt64:
      prop->SetOrd(o, StrToInt64Def(text, 0));
      break;
    case tkChar:
    case tkWChar:
      // The unsigned cast keeps characters above 127 positive: 0xE9 is set as 233 and not -23.
      if (!text.empty()) prop->SetOrd(o, static_cast<unsigned char>(text[0]));
      break;
    case tkEnumeration:
      // Names are matched without regard to case; a text that matches none leaves the property
      // alone.
      for (size_t v = 0; v < prop->Names.size(); ++v)
        if (AnsiSameText(prop->Names[v], text)) {
          prop->SetOrd(o, int64_t(v));
          break;
        }
      break;
    case tkFloat: {
      const char sep = FormatSettings().DecimalSeparator;
      double value;
      // The stored "." becomes the locale's separator before parsing: "1.5" is read as "1,5" where
      // a comma is in use. Text that does not parse leaves the property alone.
      if (TryStrToFloat(ReplaceChar(text, '.', sep), value, sep)) prop->SetFloat(o, value);
      break;
    }
    case tkString:
    case tkLString:
      prop->SetStr(o, text);
      break;
    case tkSet: {
      // Brackets count as delimiters, so "[a,c]" splits into a and c, while "[]" has no words and
      // clears the set. Words that match no name are ignored.
      const TCharSet delims = CharSetOf(" ,[]");
      int64_t value = 0;
      for (int i = 1, n = CountDelimitedWords(text, delims); i <= n; ++i) {
        const AnsiString word = DelimitedWord(i, text, delims);
        for (size_t bit = 0; bit < prop->Names.size() && bit < 32; ++bit)
          if (AnsiSameText(prop->Names[bit], word)) value |= int64_t(1) << bit;
      }
      prop->SetOrd(o, value);
      break;
    }
    case tkVariant:
      prop->SetVar(o, Variant(text));
      break;
    default:
      break;
  }
}

// The caller owns the result. NewStorage is virtual so that a derived class recurses with its own
// kind. The hooks are copied but owner_ is not, so a nested storage writes the reference to an
// owned component with its owner's name.
TPropsStorage* TPropsStorage::Nested(TObject* object, const AnsiString& prefix) const {
  TPropsStorage* s = NewStorage();
  s->AObject = object;
  s->Prefix = prefix;
  s->Section = Section;
  s->OnReadKeyValue = OnReadKeyValue;
  s->OnWriteKeyValue = OnWriteKeyValue;
  s->OnEraseSection = OnEraseSection;
  return s;
}

void TPropsStorage::WriteClassProp(PPropInfo prop) {
  TObject* value = prop->GetObj(AObject);
  if (prop->IsReference) {
    WriteKeyValue(Section, ItemKey(prop->Name), ComponentText(dynamic_cast<TComponent*>(value)));
    return;
  }
  // With section "Main" and key "Memo1_Lines" this is "Main.Memo1_Lines", a section holding
  // nothing but the list's items.
  const AnsiString listSection = Format("%s.%s", {Section, ItemKey(prop->Name)});
  if (auto* strings = dynamic_cast<TStrings*>(value)) {
    // Erased first, or a list that has become shorter would leave its old last items behind.
    EraseKeySection(listSection);
    if (strings->Count() > 0) {
      WriteKeyValue(listSection, "Count", IntToStr(strings->Count()));
      for (int i = 0; i < strings->Count(); ++i)
        WriteKeyValue(listSection, Format("Item%d", {i}), strings->Strings(i));
    }
  } else if (auto* collection = dynamic_cast<TCollection*>(value)) {
    EraseKeySection(listSection);
    // The count sits in the main section, for example as "Grid1_Columns.Count", where
    // ReadClassProp looks for it.
    WriteKeyValue(Section, ItemKey(prop->Name) + ".Count", IntToStr(collection->Count()));
    for (int i = 0; i < collection->Count(); ++i) {
      std::unique_ptr<TPropsStorage> item(Nested(collection->Items(i), Format("Item%d_", {i})));
      const TPropInfoList props(collection->Items(i), tkProperties);
      for (int p = 0; p < props.Count(); ++p) item->SavePropertyValue(props.Items(p));
    }
    return;
  }
  // The prefix gets no separator here: Font under Edit1 gives "Edit1_Font", and its Size lands
  // under "Edit1_FontSize". ReadClassProp must build the same prefix.
  std::unique_ptr<TPropsStorage> nested(Nested(value, ItemKey(prop->Name)));
  const TPropInfoList props(value, tkProperties);
  for (int p = 0; p < props.Count(); ++p) nested->SavePropertyValue(props.Items(p));
}

// Reverses ComponentText: a bare name is looked up in the walked window, a dotted one in the open
// form named before the dot. Empty text, or a form that is not open, leaves the reference as it
// is.
void TPropsStorage::ApplyComponentText(PPropInfo prop, const AnsiString& text) {
  if (text.empty()) return;
  if (AnsiSameText(text, "(null)")) {
    prop->SetObj(AObject, nullptr);
    return;
  }
  TComponent* holder = owner_;
  AnsiString name = text;
  if (const auto dot = text.find('.'); dot != AnsiString::npos) {
    holder = FindFormByName(Trim(std::string_view(text).substr(0, dot)));
    name = Trim(std::string_view(text).substr(dot + 1));
  }
  if (holder) prop->SetObj(AObject, FindChild(holder, name));
}

void TPropsStorage::ReadClassProp(PPropInfo prop) {
  if (prop->IsReference) {
    ApplyComponentText(prop, Trim(ReadKeyValue(Section, ItemKey(prop->Name), "")));
    return;
  }
  TObject* value = prop->GetObj(AObject);
  const AnsiString listSection = Format("%s.%s", {Section, ItemKey(prop->Name)});
  if (auto* strings = dynamic_cast<TStrings*>(value)) {
    const int count = StrToIntDef(Trim(ReadKeyValue(listSection, "Count", "0")), 0);
    if (count <= 0) return;
    // The lines are gathered apart and assigned in one go, so a read that raises midway leaves the
    // property's own list untouched.
    TStringList lines;
    for (int i = 0; i < count; ++i) lines.Add(ReadKeyValue(listSection, Format("Item%d", {i}), ""));
    strings->Assign(&lines);
    return;
  }
  if (auto* collection = dynamic_cast<TCollection*>(value)) {
    // The present count is the default, so a missing key keeps the items there are.
    const int count = StrToIntDef(
        Trim(ReadKeyValue(Section, ItemKey(prop->Name) + ".Count", IntToStr(collection->Count()))), 0);
    collection->BeginUpdate();
    // Pairs with BeginUpdate even when adding an item raises; otherwise the collection would stay
    // locked for updates.
    struct EndUpdate {
      TCollection* c;
      ~EndUpdate() { c->EndUpdate(); }
    } end{collection};
    // Items are rebuilt just when the number differs. With an equal count the existing items stay,
    // and stored values are laid over them.
    if (count != collection->Count()) {
      collection->Clear();
      for (int i = 0; i < count; ++i) collection->Add();
    }
    for (int i = 0; i < collection->Count(); ++i) {
      std::unique_ptr<TPropsStorage> item(Nested(collection->Items(i), Format("Item%d_", {i})));
      const TPropInfoList props(collection->Items(i), tkProperties);
      for (int p = 0; p < props.Count(); ++p) item->LoadPropertyValue(props.Items(p));
    }
    return;
  }
  std::unique_ptr<TPropsStorage> nested(Nested(value, ItemKey(prop->Name)));
  const TPropInfoList props(value, tkProperties);
  for (int p = 0; p < props.Count(); ++p) nested->LoadPropertyValue(props.Items(p));
}
