// Whose backup a date folder of the one-database layout holds. Programs of
// several databases may share a ZIP folder; the first of the day backs up
// into the date folder itself, the others into a folder of their database's
// name inside it, so none replaces another's archives or protocol. The run's
// protocol names its database and server on a head line; a protocol without
// one (an earlier version's) leaves the dumps' own headers to tell.
#pragma once

#include "platform/rtl/strings.h"

// The database a run backs up, and the server it is read from.
struct TBackupSource {
  AnsiString Host;
  int Port = 0;
  AnsiString Database;
};

// The protocol's head line of the source.
AnsiString SourceHeadLine(const TBackupSource& source);
// What of the earlier protocol in the archive a program's new protocol
// keeps below its own lines: all of it, after kKeptProtocolLine, when
// another program (another ini file, or an earlier version that named none)
// wrote it; of this program's own, only the protocols of others it kept.
// Empty when there is nothing to keep.
AnsiString EarlierProtocolToKeep(const AnsiString& protocolArchive, const AnsiString& iniFile);
// The protocol text has a head line.
bool NamesSource(const AnsiString& protocolText);
// The backup of another source that the date folder holds, as its protocol
// head line or its dumps name it; empty when the folder holds none (or only
// the source's own, or nothing that tells).
AnsiString OtherSourceIn(const AnsiString& dateFolder, const TBackupSource& own);
// Another source's name when the table archive's dump names one on its
// header; empty when it names this source or none.
AnsiString OtherDumpSource(const AnsiString& archive, const TBackupSource& own);
// The folder holds a database folder of the all-databases backup: a protocol
// archive that names no source.
bool AllDatabasesFolder(const AnsiString& folder);
// The one-database backup a date folder holds, which the all-databases
// backup would replace: the source its protocol or a table archive in it
// names, or that a database folder's protocol names; empty when none.
AnsiString OneDatabaseBackupIn(const AnsiString& dateFolder);
