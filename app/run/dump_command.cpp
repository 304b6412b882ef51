// Building the dump commands and the statements that surround a dump.
#include "app/run/dump_command.h"

#include "app/run/run_texts.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

AnsiString PartCondition(const AnsiString* lower, const AnsiString* upper) {
  if (!lower) return upper ? "id IS NULL OR id <= " + *upper : AnsiString();
  return "id > " + *lower + (upper ? " AND id <= " + *upper : AnsiString());
}

bool IsWholeNumberText(const AnsiString& text) {
  const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == digits || (text[digits] == '0' && text.size() > digits + 1)) return false;
  for (std::size_t i = digits; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

namespace {

// One "--name=value" option; the command file shows some values in quotes.
struct TOption {
  const char* Name;
  AnsiString Value;
  bool Quoted;
};

std::vector<TOption> Options(const TDumpTarget& target, const TDumpPart& part) {
  std::vector<TOption> options;
  if (!part.Where.empty()) options.push_back({"where", part.Where, true});
  options.push_back({"host", target.HostName, false});
  options.push_back({"user", target.User, false});
  options.push_back({"password", target.Password, false});
  options.push_back({"port", IntToStr(target.Port), false});
  options.push_back({"result-file", part.ResultFile, true});
  return options;
}

AnsiString OptionText(const TOption& option) { return AnsiString("--") + option.Name + "=" + option.Value; }

// Parts after the first only add rows: a DROP TABLE and CREATE TABLE in them
// would empty what the parts before loaded when the parts are restored in order.
constexpr const char* kRowsOnly = "--no-create-info";
// The client's largest packet, as large as the server's largest.
constexpr const char* kLargestPacket = "--max-allowed-packet=1G";
// What the backups rely on, whatever a user's option file for the dump
// program turns off ("skip-comments", "compact"): the header and table
// comments and the completion line that the run, pruning and the README's
// restore read, and a restore that sets the dump's character set, quotes
// every name and replaces a table of the same name.
constexpr const char* kReliedOn[] = {"--comments", "--set-charset", "--quote-names", "--add-drop-table"};
bool RowsOnly(const TDumpPart& part) { return part.Paged && part.Number > 1; }

}  // namespace

AnsiString DumpArgumentString(const TDumpTarget& target, const TDumpPart& part) {
  AnsiString text = "--compress" + target.ExtraOptions;
  if (RowsOnly(part)) text += AnsiString(" ") + kRowsOnly;
  for (const TOption& option : Options(target, part))
    text += " " + (option.Quoted ? AnsiString("--") + option.Name + "=\"" + option.Value + "\"" : OptionText(option));
  return text + " " + target.Database + " " + part.Table;
}

std::vector<AnsiString> DumpArguments(const AnsiString& program, const TDumpTarget& target, const TDumpPart& part) {
  std::vector<AnsiString> args{program, "--compress"};
  // The extra options are fixed switches without blanks inside their values.
  for (std::size_t start = 0; start < target.ExtraOptions.size();) {
    std::size_t end = target.ExtraOptions.find(' ', start);
    if (end == AnsiString::npos) end = target.ExtraOptions.size();
    if (end > start) args.push_back(target.ExtraOptions.substr(start, end - start));
    start = end + 1;
  }
  // After the extra options, so it is the one that counts: any row the
  // server can hold passes, whatever limit the dump program's own settings set.
  args.push_back(kLargestPacket);
  args.insert(args.end(), std::begin(kReliedOn), std::end(kReliedOn));
  if (RowsOnly(part)) args.push_back(kRowsOnly);
  for (const TOption& option : Options(target, part)) args.push_back(OptionText(option));
  // Whatever the names look like, they are never read as options.
  args.push_back("--");
  args.push_back(target.Database);
  args.push_back(part.Table);
  return args;
}

TDumpNames::TDumpNames(const std::set<AnsiString>& taken) : used_(taken) { used_.insert(kProtocolFile); }

AnsiString SafeFileName(const AnsiString& name) {
  AnsiString safe = name;
  for (char& c : safe)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  if (safe.empty() || safe[0] == '-' || safe[0] == '.') safe.insert(0, 1, '_');
  return safe;
}

AnsiString TDumpNames::Claim(const AnsiString& partName) {
  const AnsiString base = SafeFileName(partName);
  AnsiString name = base + kDumpExtension;
  for (int n = 2; !used_.insert(name).second; ++n) name = base + "~" + IntToStr(n) + kDumpExtension;
  return name;
}

TFolderNames::TFolderNames() : used_{AnsiUpperCase(kProtocolArchive)} {}

AnsiString TFolderNames::Claim(const AnsiString& database) {
  const AnsiString base = SafeFileName(database);
  AnsiString name = base;
  for (int n = 2; !used_.insert(AnsiUpperCase(name)).second; ++n) name = base + "~" + IntToStr(n);
  return name;
}
