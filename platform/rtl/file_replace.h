// Replacing a settings file as a whole, and the lock two processes take to
// change one. A writer locks, reads the file afresh, changes it and replaces
// it; the new bytes go to a temporary file of a unique name beside it, which
// is renamed over the old one only once it is whole, so a full disk, a second
// writer or a crash leaves the old file as it was, never a part of it.
// Names here are the operating system's (UTF-8); callers turn the error
// numbers into their own exceptions.
#pragma once

#include <string>

// An exclusive lock on one file system entry (a lock file, or the folder of
// the file to change) while it lives; released on destruction.
class TExclusiveLock {
public:
  // Waits at most timeoutMs for a lock another process holds.
  TExclusiveLock(const std::string& path, int timeoutMs);
  ~TExclusiveLock();
  TExclusiveLock(const TExclusiveLock&) = delete;
  TExclusiveLock& operator=(const TExclusiveLock&) = delete;

  // 0 when held, else the system error (EWOULDBLOCK: another holder did not let go in time).
  int Error() const { return error_; }

private:
  int fd_ = -1;
  int error_ = 0;
};

// Waits for an exclusive lock on an open descriptor; 0, or the system error
// (EWOULDBLOCK when timeoutMs passed).
int LockExclusive(int fd, int timeoutMs);

// A file whose owner may not write it (what the platform calls read-only):
// no writer replaces it, whoever runs the program.
bool ReadOnlyFile(const std::string& path);

// Replaces the file (a link is not followed: pass its target) with bytes. The
// new file keeps the old one's permission bits and owner; a new file gets the
// default rights. A folder that may hold no new file has a writable file
// rewritten in place, once the room for the new bytes is reserved. 0, or the
// system error (EACCES for a read-only file or one this user may not write),
// the old file then unchanged.
int ReplaceFileBytes(const std::string& path, const std::string& bytes);
