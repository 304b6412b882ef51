// Staging of archives (see archive_staging.h).
#include "app/run/archive_staging.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/rtl/files.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/scratch_files.h"
#include "platform/rtl/text.h"
#include "util/routines/file_finder.h"
#include "util/routines/program_routines.h"

namespace {

// Call this straight after the failing call, since any later system call may overwrite errno.
AnsiString SystemReason() { return Utf8ToAnsi(std::strerror(errno)); }

// A copy of the old archive where no hard link can be made; it is replaced
// whole, so it never needs more than the old one's bytes.
bool CopyInto(const AnsiString& from, const AnsiString& to) {
  std::error_code error;
  std::filesystem::copy_file(detail::ToOsName(from), detail::ToOsName(to), error);
  // LinkArchive reads the reason from errno, so the copy's error is put there, replacing the one
  // link() left.
  if (error) errno = error.value();
  return !error;
}

}  // namespace

AnsiString StagingFolderOf(const AnsiString& folder) { return AddBackslash(folder) + kStagingFolderName; }

// Returns the path to build the new archive at, already holding the old archive's content if there
// was one; on failure returns "" and sets the reason.
AnsiString StageArchive(const AnsiString& archive, AnsiString& reason) {
  const AnsiString folder = StagingFolderOf(ExtractFileDir(archive));
  if (!DirectoryExists(folder) && !CreateFolderChain(folder)) {
    reason = SystemReason();
    return "";
  }
  ListScratchFile(folder);
  const AnsiString staged = AddBackslash(folder) + ExtractFileName(archive);
  // A leftover at this path would make both the link and the copy fail, as neither overwrites.
  // DropStaged also unlists the path, so it has to be listed after this call.
  DropStaged(staged);
  ListScratchFile(staged);
  if (FileExists(archive) && !LinkArchive(archive, staged, reason)) {
    UnlistScratchFile(staged);
    return "";
  }
  return staged;
}

// A hard link shares its data with the original, so writing into the staged file in place would
// change the old archive too.
bool LinkArchive(const AnsiString& archive, const AnsiString& to, AnsiString& reason) {
  if (::link(detail::ToOsName(archive).c_str(), detail::ToOsName(to).c_str()) == 0 || CopyInto(archive, to)) return true;
  reason = SystemReason();
  return false;
}

bool CommitStaged(const AnsiString& staged, const AnsiString& archive, AnsiString& reason) {
  // A POSIX rename may silently replace an empty folder, so an existing target folder is refused;
  // CommitDatabaseFolder moves the old one to the trash first.
  if (DirectoryExists(staged) && DirectoryExists(archive)) {
    reason = Utf8ToAnsi(std::strerror(EEXIST));
    return false;
  }
  if (!RenameFile(staged, archive)) {
    reason = SystemReason();
    return false;
  }
  // After a failed rename the staged path stays listed, and the caller drops it.
  UnlistScratchFile(staged);
  return true;
}

void DropStaged(const AnsiString& staged) {
  if (DirectoryExists(staged)) DeleteTree(staged);
  else DeleteFile(staged);
  UnlistScratchFile(staged);
}

void EndStaging(const AnsiString& folder) {
  const AnsiString staging = StagingFolderOf(folder);
  // RemoveDir fails while the folder still holds something, and then it stays listed; a folder
  // already gone is unlisted too.
  if (RemoveDir(staging) || !DirectoryExists(staging)) UnlistScratchFile(staging);
}

// Down to the database folders a one-database program makes in a date folder.
bool SweepStaging(const AnsiString& zipFolder) {
  bool swept = true;
  std::function<void(const AnsiString&, int)> sweep = [&](const AnsiString& folder, int levelsBelow) {
    const AnsiString staging = StagingFolderOf(folder);
    // DeleteTree stands first so that it runs even after an earlier deletion failed.
    if (DirectoryExists(staging)) swept = DeleteTree(staging) && swept;
    if (levelsBelow == 0) return;
    TFindFile finder(nullptr);
    finder.SetAttributes(ffDirectory);
    finder.SetDirectory(folder);
    finder.SetFilter("*");
    finder.Execute();
    for (int i = 0; i < finder.Files()->Count(); ++i)
      if (DirectoryExists(finder.Files()->Strings(i))) sweep(finder.Files()->Strings(i), levelsBelow - 1);
  };
  // Two levels down: the ZIP folder is 2, its date folders 1, their database folders 0.
  sweep(zipFolder, 2);
  return swept;
}
