// Replacing a settings file as a whole, and the lock two processes take to
// change one. A writer locks, reads the file afresh, changes it and replaces
// it; the new bytes go to a temporary copy beside it, which is renamed over
// the old file only once it is whole, so a full disk, a second writer or a
// crash leaves the old file as it was, never a part of it.
// Names here are the operating system's (UTF-8); callers turn the error
// numbers into their own exceptions.
#pragma once

#include <string>

// An exclusive lock on a file that writers replace, held on the file itself
// (a lock on its folder would need the right to list the folder, which a
// folder of mode 0300 does not give). A missing file is created empty to be
// locked, and removed again at release when nothing was written into it; a
// file another writer replaced while this one waited is locked anew. Every
// writer of the file takes it, so their temporary copies never meet.
class TFileWriteLock {
public:
  // Waits at most timeoutMs for a lock another process holds.
  TFileWriteLock(const std::string& path, int timeoutMs);
  ~TFileWriteLock();
  TFileWriteLock(const TFileWriteLock&) = delete;
  TFileWriteLock& operator=(const TFileWriteLock&) = delete;

  // 0 when held, else the system error (EWOULDBLOCK: another holder did not let go in time).
  int Error() const { return error_; }

private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool created_ = false;
};

// Waits for an exclusive lock on an open descriptor; 0, or the system error
// (EWOULDBLOCK when timeoutMs passed).
int LockExclusive(int fd, int timeoutMs);

// A file whose owner may not write it (what the platform calls read-only):
// no writer replaces it, whoever runs the program.
bool ReadOnlyFile(const std::string& path);

// Removes the copies that writers killed before their rename left beside the
// file, and the mark on the file where one was killed right after it; the
// caller holds the file's TFileWriteLock. ReplaceFileBytes does it first.
void SweepTemporaryCopies(const std::string& path);

// Replaces the file (a link is not followed: pass its target) with bytes;
// the caller holds the file's TFileWriteLock. The new bytes are written into
// a file without a name, which is named beside the file (".~new") only to be
// renamed over it. First it removes what a writer killed in between left:
// copies that carry our mark (an extended attribute), never a user's file of
// a like name. The file keeps its permission bits, owner, group and extended
// attributes, its ACL among them. Where a new file could not keep them (a
// writer who is not the owner, a group the writer is no member of, a label
// only the system may give), the file has several names (hard links) or is
// bound in place from elsewhere, or the folder may hold no new file, the bytes are rewritten in place: the
// room is reserved first, the new bytes (padded with blanks to the old
// length) go in with one write, then the file is cut to them. A new file gets the default rights. 0, or the system error
// (EACCES for a read-only file or one this user may not write), the old
// file then unchanged.
int ReplaceFileBytes(const std::string& path, const std::string& bytes);
