// An archive gets its name only once it is whole. Each archive is written in
// a staging folder beside its place, a new one from nothing and a replaced
// one from a hard link to the old (which stays as it is), with the zipper's
// own scratch file beside it there, and is renamed into place once saved. A
// database's folder of the all-databases backup is made there the same way
// and renamed whole. A run killed on the way leaves only staging folders,
// which the next run removes before anything else; their names start with
// "." and so never meet a dump's, a database's or a dated name.
#pragma once

#include "platform/rtl/strings.h"

inline constexpr const char* kStagingFolderName = ".vorbex05.tmp";

// The staging folder of a folder.
AnsiString StagingFolderOf(const AnsiString& folder);
// Where an archive (or a folder of archives) is made before it takes its
// name: in the staging folder of its folder, which is made and, like the
// staged name, listed as scratch. An existing archive is linked there (or
// copied where the file system has no links). Empty, with the reason, when
// it cannot be staged.
AnsiString StageArchive(const AnsiString& archive, AnsiString& reason);
// Gives an archive a second name, by a hard link or else a copy. False, with
// the reason, when neither can be made.
bool LinkArchive(const AnsiString& archive, const AnsiString& to, AnsiString& reason);
// Renames the staged archive or folder into place (a folder only where none
// is). False, with the reason, when it stays staged.
bool CommitStaged(const AnsiString& staged, const AnsiString& archive, AnsiString& reason);
// Removes a staged archive or folder that is not to be committed.
void DropStaged(const AnsiString& staged);
// Removes the staging folder of a folder once it is empty.
void EndStaging(const AnsiString& folder);
// Removes the staging folders killed runs left in the ZIP folder and in its
// folders (the date folders) and theirs (a database's folder). False when one
// could not be removed.
bool SweepStaging(const AnsiString& zipFolder);
