// What one table dump consists of: the row range a part of a table holds,
// the argument string the command file records, the argument vector the dump
// child gets, and the file names of a run's dumps.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/rtl/strings.h"

// The connection values and options a dump command is built from.
struct TDumpTarget {
  AnsiString HostName;
  AnsiString User;
  AnsiString Password;
  int Port = 0;
  AnsiString Database;
  AnsiString ExtraOptions;  // " --quick ..." or empty
};

// One dump: the table, where its result goes and, when paged, which part it
// is and the condition that picks the part's rows (empty: all of them).
struct TDumpPart {
  AnsiString Table;
  AnsiString ResultFile;  // full path of the ".zal" file
  bool Paged = false;
  std::int64_t Number = 1;  // paged: only part 1 creates the table
  AnsiString Where{};
};

// The rows of a paged part, cut by ranges of the whole-number column "id":
// part 1 from the lowest (with the rows whose id is NULL) up to and with
// upper, a later part above lower and up to and with upper; no upper: to the
// end. The ranges meet without a gap and without overlap, so rows that
// share an id, and rows inserted or deleted between the parts' dumps, never
// slide from one part into another. Bounds are whole numbers as the server
// writes them.
AnsiString PartCondition(const AnsiString* lower, const AnsiString* upper);
// True when text is a whole number as the server writes one: an optional
// "-", then digits without a leading zero.
bool IsWholeNumberText(const AnsiString& text);

// The argument string in the form the command file "backup<n>.txt" keeps it.
AnsiString DumpArgumentString(const TDumpTarget& target, const TDumpPart& part);

// The same dump as separate arguments for the child (the program first), so
// no value is ever split or interpreted by a shell.
std::vector<AnsiString> DumpArguments(const AnsiString& program, const TDumpTarget& target, const TDumpPart& part);

// A name made safe as a file or folder name: "/", "\" and control
// characters become "_", and a leading "-" or "." (so also "..") gets a "_"
// in front.
AnsiString SafeFileName(const AnsiString& name);

// The dump file names of one run: a part name made safe, and made unique
// within the run, letter case counting, the protocol's name included; a later
// name that is taken gets "~2", "~3", ... appended.
class TDumpNames {
public:
  // Names in taken (besides the protocol's) are never given.
  explicit TDumpNames(const std::set<AnsiString>& taken = {});
  // The file name (with ".zal") under which this part's dump is saved.
  AnsiString Claim(const AnsiString& partName);

private:
  std::set<AnsiString> used_;
};

// The folder names of the all-databases backup inside the date folder: a
// database name made safe, and unique whatever the letter case, as a backup
// disk may not tell "Db" from "db"; a later name that is taken gets "~2", ...
// The run's own protocol archive lies beside them, so its name counts as taken.
class TFolderNames {
public:
  TFolderNames();
  AnsiString Claim(const AnsiString& database);

private:
  std::set<AnsiString> used_;  // upper-cased
};
