// The scratch files the library makes ("VMS" and six letters or digits):
// the file a save writes beside the archive before putting it in place, and
// a memory stream's swap file. The process that makes one holds a lock on it
// for as long as it uses it, so that one left behind by a process that was
// killed is told from one still being written, and the next save in that
// folder removes it.
#pragma once

#include <string_view>

#include "platform/rtl/strings.h"

// Makes a new empty scratch file in Dir (in the system temporary folder when
// Dir is no folder) and returns it open for reading and writing and locked,
// its name in Name; -1 with errno set when none can be made.
int NewLockedTempFile(std::string_view dir, AnsiString& name);

// Removes the scratch files in Dir no process holds. Only what this library
// makes is taken: a regular file of this user, named as it names them, with
// the mode it makes them with.
void RemoveStaleTempFiles(std::string_view dir);
