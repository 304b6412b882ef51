// The archive library's scratch files ("VMS" and six letters or digits)
// that earlier versions of the program left in its folders when they were
// killed: nothing else ever removes them there.
#pragma once

#include <vector>

#include "platform/rtl/strings.h"

// Removes, from the folder and every folder below it (links and hidden
// folders not followed),
// the scratch files no process holds: regular files of this user, named as
// the library names them, that are locked by none and open in no process.
// The paths removed.
std::vector<AnsiString> SweepEarlierScratch(const AnsiString& folder);
