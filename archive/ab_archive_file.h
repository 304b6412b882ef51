// What the archive formats share at the file boundary: putting a finished
// archive in place of the old one without ever leaving a half-written file,
// and refusing stored names that would land outside the target folder.
#pragma once

#include <memory>

#include "archive/ab_file_identity.h"
#include "platform/rtl/strings.h"

class TStream;
class TBufferedFileStream;

// The new file that will take FileName's place, created beside it (so the
// final rename stays on one file system). A save can write into Stream()
// directly; Commit flushes it to disk, gives it the old file's permissions
// and renames it over FileName. Until then FileName is untouched, and a
// sibling dropped without Commit is removed (it is a listed scratch file, so
// also when the program ends at once; one a killed process left is swept by
// the next save in the folder). Errors name FileName. The stream buffers its
// writes and keeps size and position in memory, so a save that writes many
// small records makes few system calls. A FileName that is a symbolic link
// stays one: the file it leads to is replaced.
class TAbReplacementFile {
public:
  // With a start file, the sibling is that file moved beside FileName, its
  // bytes kept for the save to write over or behind; where it cannot be
  // moved there (another file system), the sibling starts empty and the
  // start file stays. With Unchanged, Commit refuses by name, and leaves
  // FileName as it is, when FileName is no longer that file as it was: a
  // program that knows nothing of TAbSaveLock (one appending in place, or
  // renaming its own copy in) changed it while this one was written.
  explicit TAbReplacementFile(const AnsiString& fileName, const AnsiString& startFile = AnsiString(),
                              const TAbFileIdentity* unchanged = nullptr);
  ~TAbReplacementFile();
  TAbReplacementFile(const TAbReplacementFile&) = delete;
  TAbReplacementFile& operator=(const TAbReplacementFile&) = delete;

  TStream& Stream();
  void Commit();

private:
  void TakeStartFile(const AnsiString& startFile);

  AnsiString fileName_;  // as the caller named it
  AnsiString target_;    // the file it leads to
  AnsiString temp_;
  int lock_ = -1;  // held on the sibling while it is ours
  const TAbFileIdentity* unchanged_;
  std::unique_ptr<TBufferedFileStream> stream_;
};

// Held while a save puts a new archive in place of FileName: a lock on the
// file as it is now, which a second program saving the same archive finds
// taken, so that of two writers one is refused by name rather than both
// renaming their own copy into place and the first one's changes lost. The
// file must still be the one the archive was read from (Expected), locked
// and by its name; one that another program has replaced or changed since
// is refused too, as saving over it would drop what that program wrote. A file that is not there any
// more (a new archive's is made by the save) takes no lock.
class TAbSaveLock {
public:
  TAbSaveLock(const AnsiString& fileName, const TAbFileIdentity& expected);
  ~TAbSaveLock();
  TAbSaveLock(const TAbSaveLock&) = delete;
  TAbSaveLock& operator=(const TAbSaveLock&) = delete;

private:
  int fd_ = -1;
};

// Writes all of Work to a TAbReplacementFile of FileName and commits it. On
// any failure the temp file is removed and FileName is left as it was.
void ReplaceFileByRename(const AnsiString& fileName, TStream& work, const TAbFileIdentity* unchanged = nullptr);

// Replaces the contents of a memory, scratch or lent stream with all of Work,
// in place. (An archive file the archive opened itself is replaced by rename
// instead: TAbArchive::ReplaceArchiveStream.)
void RewriteStream(TStream& stream, TStream& work);

// True for a stored name that is absolute or has a ".." element ("/" or "\"
// separated): extracting under it could write outside the chosen folder.
bool IsUnsafeStoredName(const AnsiString& name);

