// What every placement store shares, and the registry form of a placement's
// store over the file-backed registry.
#include "util/components/placement_store.h"

#include <algorithm>

#include "platform/rtl/text.h"
#include "util/routines/registry_file_store.h"
#include "util/routines/registry_readers.h"
#include "util/routines/util_errors.h"

// Turns section and ident pairs into registry key paths and value names, converting between the
// program's ANSI text and the registry's wide text on the way. Reads go to the registry helpers
// with the caller's default; the typed writes build a value and pass it through Write, which
// creates the key and raises on failure. In a read-only store the changing calls do nothing and
// raise no error. EraseSectionExcept sits above this: it lists and deletes through the virtual
// Keys and DeleteKey, so one body serves each kind of store.
void TPlacementStore::EraseSectionExcept(const AnsiString& section, const std::vector<AnsiString>& keep) {
  if (keep.empty()) return EraseSection(section);
  for (const AnsiString& key : Keys(section)) {
    const auto same = [&](const AnsiString& kept) { return AnsiSameText(kept, key); };
    if (std::none_of(keep.begin(), keep.end(), same)) DeleteKey(section, key);
  }
}

TPlacementRegistryStore::TPlacementRegistryStore(TRegistryRoot root, const AnsiString& key, bool readOnly)
    : root_(root), key_(key), readOnly_(readOnly) {
  if (!readOnly_) FileRegistryStore().CreateKey(root_, AnsiToWide(key_));
}

AnsiString TPlacementRegistryStore::KeyOf(const AnsiString& section) const {
  // Key "App\Forms" and section "Main" give "App\Forms\Main"; an empty section means the
  // placement's own key, with no trailing backslash.
  return section.empty() ? key_ : key_ + "\\" + section;
}

AnsiString TPlacementRegistryStore::ReadString(const AnsiString& section, const AnsiString& ident,
                                               const AnsiString& def) {
  return ReadRegistryTextOr(root_, KeyOf(section), ident, def);
}

int TPlacementRegistryStore::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) {
  return ReadRegistryIntegerOr(root_, KeyOf(section), ident, def);
}

void TPlacementRegistryStore::Write(const AnsiString& section, const AnsiString& ident, const TRegistryValue& value) {
  if (readOnly_) return;
  TFileRegistryStore& store = FileRegistryStore();
  const WideString key = AnsiToWide(KeyOf(section));
  // The key is created again before each write, since EraseSection may have deleted it after the
  // constructor ran.
  if (!store.CreateKey(root_, key) || !store.SetValue(root_, key, AnsiToWide(ident), value))
    throw EUtlRegistryError("Unable to write \"" + KeyOf(section) + "\\" + ident + "\"");
}

void TPlacementRegistryStore::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  Write(section, ident, RegistryText(AnsiToWide(value)));
}

void TPlacementRegistryStore::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  Write(section, ident, RegistryDword(std::uint32_t(value)));
}

void TPlacementRegistryStore::EraseSection(const AnsiString& section) {
  if (!readOnly_) FileRegistryStore().DeleteKey(root_, AnsiToWide(KeyOf(section)));
}

bool TPlacementRegistryStore::ReadsExactly(const AnsiString& section, const AnsiString& ident) {
  TRegistryValue value;
  // A missing value, or one that is not text, has no characters to lose and so counts as exact.
  if (!RegistryStore().QueryValue(root_, AnsiToWide(KeyOf(section)), AnsiToWide(ident), value)) return true;
  if (value.Type != kRegString && value.Type != kRegExpandString) return true;
  WideString text;
  // The data is little-endian UTF-16: bytes 0x41 0x00 make u'A'. The unsigned casts stop a byte
  // such as 0xE9 from sign-extending, and an odd last byte is skipped.
  for (size_t i = 0; i + 1 < value.Data.size(); i += 2)
    text += char16_t(std::uint8_t(value.Data[i]) | std::uint8_t(value.Data[i + 1]) << 8);
  if (!text.empty() && text.back() == u'\0') text.pop_back();
  // A character the ANSI code page lacks does not survive the trip there and back, so the texts
  // differ.
  return AnsiToWide(WideToAnsi(text)) == text;
}

std::vector<AnsiString> TPlacementRegistryStore::Keys(const AnsiString& section) {
  std::vector<AnsiString> keys;
  for (const WideString& name : FileRegistryStore().ValueNames(root_, AnsiToWide(KeyOf(section))))
    keys.push_back(WideToAnsi(name));
  return keys;
}

void TPlacementRegistryStore::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  if (!readOnly_) FileRegistryStore().DeleteValue(root_, AnsiToWide(KeyOf(section)), AnsiToWide(ident));
}
