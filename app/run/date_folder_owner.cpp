// Whose backup a date folder holds (see date_folder_owner.h).
#include "app/run/date_folder_owner.h"

#include <cstring>

#include "app/run/archive_reading.h"
#include "app/run/backup_run.h"
#include "app/run/run_texts.h"
#include "platform/rtl/files.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "util/routines/program_routines.h"

namespace {

// The head line comes first in the protocol, a dump's header in its first lines.
constexpr std::int64_t kHeadBytes = 4096;
constexpr const char* kHeadStart = "***** databáze ";
constexpr const char* kHeadEnd = " *****";
// The dump program's header line: "-- Host: <host>    Database: <database>".
constexpr const char* kDumpHostStart = "\n-- Host: ";
constexpr const char* kDumpDatabaseInfix = "    Database: ";
// A protocol is small; a read this long takes all of it.
constexpr std::int64_t kWholeProtocolBytes = std::int64_t{64} << 20;

AnsiString SourceText(const TBackupSource& source) {
  return source.Database + " (server " + source.Host + ":" + IntToStr(source.Port) + ")";
}

// The text between start and the end of its line, after the first start.
AnsiString LineAfter(const AnsiString& text, const char* start) {
  const std::size_t at = text.find(start);
  if (at == AnsiString::npos) return "";
  const std::size_t from = at + std::strlen(start);
  const std::size_t end = text.find_first_of("\r\n", from);
  if (end == AnsiString::npos) return "";
  return text.substr(from, end - from);
}

// The source the protocol archive's head line names, or empty.
AnsiString ProtocolSource(const AnsiString& protocolArchive) {
  AnsiString line = LineAfter(FirstMemberStart(protocolArchive, kHeadBytes), kHeadStart);
  const std::size_t end = line.rfind(kHeadEnd);
  return end == AnsiString::npos ? AnsiString() : line.substr(0, end);
}

// A table archive's source as its dump's header names it; the archive's name
// when the header does not tell.
AnsiString DumpSource(const AnsiString& archive) {
  const AnsiString header = LineAfter("\n" + FirstMemberStart(archive, kHeadBytes), kDumpHostStart);
  const std::size_t infix = header.find(kDumpDatabaseInfix);
  if (infix == AnsiString::npos) return ExtractFileName(archive);
  return Utf8ToAnsi(header.substr(infix + std::strlen(kDumpDatabaseInfix))) + " (server " + header.substr(0, infix) + ")";
}

// The host and database a table archive's dump names on its header line;
// false when it names none.
bool DumpHeader(const AnsiString& archive, AnsiString& host, AnsiString& database) {
  const AnsiString header = LineAfter("\n" + FirstMemberStart(archive, kHeadBytes), kDumpHostStart);
  const std::size_t infix = header.find(kDumpDatabaseInfix);
  if (infix == AnsiString::npos) return false;
  host = header.substr(0, infix);
  database = Utf8ToAnsi(header.substr(infix + std::strlen(kDumpDatabaseInfix)));
  return true;
}

bool TableArchive(const AnsiString& entry) {
  return SameText(ExtractFileExt(entry), kArchiveExtension) && !SameText(ExtractFileName(entry), kProtocolArchive);
}

}  // namespace

AnsiString SourceHeadLine(const TBackupSource& source) { return kHeadStart + SourceText(source) + kHeadEnd; }

AnsiString EarlierProtocolToKeep(const AnsiString& protocolArchive, const AnsiString& iniFile) {
  if (!FileExists(protocolArchive)) return "";
  const AnsiString text = FirstMemberStart(protocolArchive, kWholeProtocolBytes);
  if (text.empty()) return "";
  // The first program line is the protocol's own; the kept ones come after it.
  if (LineAfter(text, kProgramLineStart) != iniFile) return AnsiString(kKeptProtocolLine) + "\n" + text;
  const std::size_t kept = text.find(kKeptProtocolLine);
  return kept == AnsiString::npos ? AnsiString() : text.substr(kept);
}

bool NamesSource(const AnsiString& protocolText) { return protocolText.find(kHeadStart) != AnsiString::npos; }

// A protocol that names its source decides; else the first dump whose
// header names another host or database does. Database folders (with a
// protocol archive) beside no dump of the source's are the all-databases
// backup's.
AnsiString OtherSourceIn(const AnsiString& dateFolder, const TBackupSource& own) {
  if (!DirectoryExists(dateFolder)) return "";
  const AnsiString named = ProtocolSource(AddBackslash(dateFolder) + kProtocolArchive);
  if (!named.empty()) return named == SourceText(own) ? AnsiString() : named;
  bool databaseFolders = false;
  bool ownDumps = false;
  for (const AnsiString& entry : FindEntries(dateFolder, "*")) {
    if (DirectoryExists(entry)) {
      databaseFolders = databaseFolders || FileExists(AddBackslash(entry) + kProtocolArchive);
      continue;
    }
    if (!TableArchive(entry)) continue;
    AnsiString host, database;
    if (!DumpHeader(entry, host, database)) continue;
    if (host != own.Host || database != own.Database) return database + " (server " + host + ")";
    ownDumps = true;
  }
  return databaseFolders && !ownDumps ? AnsiString(kAllDatabasesSource) : AnsiString();
}

AnsiString OtherDumpSource(const AnsiString& archive, const TBackupSource& own) {
  AnsiString host, database;
  if (!DumpHeader(archive, host, database) || (host == own.Host && database == own.Database)) return "";
  return database + " (server " + host + ")";
}

bool AllDatabasesFolder(const AnsiString& folder) {
  const AnsiString protocol = AddBackslash(folder) + kProtocolArchive;
  return FileExists(protocol) && ProtocolSource(protocol).empty();
}

AnsiString OneDatabaseBackupIn(const AnsiString& dateFolder) {
  if (!DirectoryExists(dateFolder)) return "";
  const AnsiString named = ProtocolSource(AddBackslash(dateFolder) + kProtocolArchive);
  if (!named.empty()) return named;
  for (const AnsiString& entry : FindEntries(dateFolder, "*")) {
    if (DirectoryExists(entry)) {
      const AnsiString inside = ProtocolSource(AddBackslash(entry) + kProtocolArchive);
      if (!inside.empty()) return inside;
    } else if (TableArchive(entry)) {
      return DumpSource(entry);
    }
  }
  return "";
}
