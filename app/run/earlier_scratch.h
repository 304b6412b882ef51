// The archive library's scratch files ("VMS" and six letters or digits,
// made by mkstemp, so only their owner may read them) that earlier versions
// of the program left beside their archives when they were killed: nothing
// else ever removes them there.
#pragma once

#include <vector>

#include "platform/rtl/strings.h"

struct TSweptScratch {
  AnsiString path;
  bool trashed = false;
  AnsiString reason;  // why it could not be trashed
};

// Moves to the trash the scratch files no process holds from the folders
// where the program writes: the folder itself and, with datedFolders, each
// dated folder in it (a name that starts with a date) and each folder in
// those (an all-databases run's database folders). Hidden folders and
// links are not followed. A scratch file is a regular file of this user,
// named as the library names it, with the library's mode 0600, locked by
// none and open in no process; anything else, a user's file of a like
// name among them, stays.
std::vector<TSweptScratch> SweepEarlierScratch(const AnsiString& folder, bool datedFolders);
