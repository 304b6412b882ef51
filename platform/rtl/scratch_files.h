// Files that exist only while an operation writes them: a new archive before
// it holds anything, the replacement written beside an archive, and the
// folders that hold such files. A program that has to end at once, past the
// code that would remove them, removes what is listed here first, so no
// half-made file outlives it (a listed folder goes once it is empty).
#pragma once

#include "platform/rtl/strings.h"

void ListScratchFile(const AnsiString& fileName);
void UnlistScratchFile(const AnsiString& fileName);
// Removes every listed file and empties the list; safe from any thread.
void RemoveScratchFiles();
