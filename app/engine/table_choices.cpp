// The operator's table choices and their storage in the program ini file
// ([Checked] per table, "Vsechny" for "every table"), the exclusion mask that
// leaves tables out of full backups, and the help text on the switches.
#include "app/engine/backup_engine.h"
#include "app/engine/backup_texts.h"
#include "app/engine/backup_view.h"
#include "platform/rtl/text.h"
#include "util/routines/program_routines.h"

namespace {

// Keys match without regard to letter case, while the server keeps "Orders"
// and "orders" apart: a table with such a case twin keeps its tick under
// its name, a blank, the case of each of its characters ("1" a capital,
// "0" anything else) and a blank. No two spellings share that key, and no
// table's own name is one, as no table name ends in a blank.
AnsiString CaseTwinKey(const AnsiString& table) {
  const AnsiString lower = AnsiLowerCase(table);
  AnsiString key = table + ' ';
  for (size_t i = 0; i < table.size(); ++i) key += table[i] != lower[i] ? '1' : '0';
  return key + ' ';
}

}  // namespace

std::vector<AnsiString> TBackupEngine::CaseTwins(int index) const {
  const AnsiString table = view_.TableName(index);
  std::vector<AnsiString> twins;
  for (int i = 0; i < view_.TableCount(); ++i)
    if (AnsiSameText(view_.TableName(i), table) && view_.TableName(i) != table) twins.push_back(view_.TableName(i));
  return twins;
}

// The stored tick of one table. A plain key that a case twin without a key
// of its own may share (one an older program wrote for both, or one typed
// in) cannot tell whose tick it is: the table stays unticked and its choice
// unclear.
bool TBackupEngine::StoredTick(int index) {
  const AnsiString table = view_.TableName(index);
  if (settings_.ValueExists(CaseTwinKey(table))) return settings_.ReadString(CaseTwinKey(table), kFalse) == kTrue;
  if (!settings_.ValueExists(table)) return false;
  for (const AnsiString& twin : CaseTwins(index))
    if (!settings_.ValueExists(CaseTwinKey(twin))) {
      unclearChoices_.insert(table);
      return false;
    }
  return settings_.ReadString(table, kFalse) == kTrue;
}

bool TBackupEngine::ChoiceUnclear(const AnsiString& table) const { return unclearChoices_.count(table) > 0; }

bool TBackupEngine::AllTablesStored(const char* defaultValue) const {
  return settings_.ReadString(kAllTablesKey, defaultValue) == kTrue;
}

void TBackupEngine::TickAllTables(bool checked) {
  unclearChoices_.clear();
  for (int i = 0; i < view_.TableCount(); ++i) view_.SetTableChecked(i, checked);
}

void TBackupEngine::FormShow() {
  unclearChoices_.clear();
  settings_.SetIniSection(kCheckedSection);
  for (int i = 0; i < view_.TableCount(); ++i) view_.SetTableChecked(i, StoredTick(i));
  settings_.SetIniSection("");
  if (AllTablesStored(kTrue)) TickAllTables(true);
}

void TBackupEngine::vechnytabulky1Click() {
  TickAllTables(true);
  if (view_.TableCount() > 0) settings_.WriteString(kAllTablesKey, kTrue);
}

void TBackupEngine::dntabulky1Click() {
  TickAllTables(false);
  if (view_.TableCount() > 0) settings_.WriteString(kAllTablesKey, kFalse);
}

void TBackupEngine::suiCheckListBox1ClickCheck() {
  bool all = true;
  for (int i = 0; i < view_.TableCount() && all; ++i) all = view_.TableChecked(i);
  settings_.WriteString(kAllTablesKey, all ? kTrue : kFalse);
}

// A case twin's tick goes under its own key, and a plain key the twins
// would share goes; a table whose twins are gone is stored plainly again.
void TBackupEngine::suiButton1Click() {
  settings_.SetIniSection(kCheckedSection);
  for (int i = 0; i < view_.TableCount(); ++i) {
    const AnsiString table = view_.TableName(i), tick = view_.TableChecked(i) ? kTrue : kFalse;
    const bool twin = !CaseTwins(i).empty();
    settings_.WriteString(twin ? CaseTwinKey(table) : table, tick);
    settings_.DeleteKey(twin ? table : CaseTwinKey(table));
  }
  settings_.SetIniSection("");
  unclearChoices_.clear();
  view_.CloseWindow();
}

void TBackupEngine::Maskaproignorovat1Click() {
  const AnsiString previous = view_.MaskText();
  if (previous.empty()) view_.SetMaskText(kDefaultExclusionMask);
  if (!view_.EditMask()) view_.SetMaskText(previous);
}

bool TBackupEngine::Kontrola_vylouceni(const AnsiString& tableName) const {
  const AnsiString mask = view_.MaskText();
  const AnsiString name = UpperCase(tableName);
  bool included = true;
  for (int i = 0, n = WordCount(mask, ';'); i < n; ++i) {
    const AnsiString piece = ExtractWord(mask, ';', i);
    if (!piece.empty() && WildcardMatch(name, UpperCase(piece))) included = false;
  }
  return included;
}

void TBackupEngine::suiForm1TitleBarHelpBtnClick() {
  view_.ToggleHints();
  view_.ClearProtocol();
  for (const char* line : kHelpLines) view_.AddProtocolLine(line);
}
