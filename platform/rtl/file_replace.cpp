// Whole-file replacement and the writers' lock (see file_replace.h).
#include "platform/rtl/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/rtl/extended_attributes.h"

namespace {

constexpr int kLockPollMs = 20;

int WriteAll(int fd, const std::string& bytes, off_t offset) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += size_t(n);
  }
  return 0;
}

int CloseChecked(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// The rights a new file gets: what the process's umask leaves of 0666.
mode_t DefaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The file is rewritten where it is, growing it first so that a full disk
// stops the write before any old byte is touched. A shorter text is padded
// with blanks to the old length within the one write, so that a writer
// killed before the cut leaves only blanks after the last line.
int RewriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int error = ::fstat(fd, &st) == 0 ? 0 : errno;
  if (!error && off_t(bytes.size()) > st.st_size) {
    error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    // A reservation that failed halfway gives its room back; no old byte was touched.
    if (error && ::ftruncate(fd, st.st_size) != 0) {}
  }
  std::string padded = bytes;
  if (!error && off_t(padded.size()) < st.st_size) padded.resize(size_t(st.st_size), ' ');
  if (!error) error = WriteAll(fd, padded, 0);
  if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0) error = errno;
  const int closed = CloseChecked(fd);
  return error ? error : closed;
}

// The mark a copy of ours carries until it has replaced the file: what a
// writer killed before its rename left is removed by the next, and nothing
// else is, whatever its name ("vorbex05.ini.~backup" is a user's).
constexpr char kCopyMark[] = "user.vorbex05.copy";
constexpr int kCopyNames = 100;

// The names a copy may take beside the file: ".~new", ".~new2", ...; a name a
// user's file holds is passed over.
std::string TemporaryCopy(const std::string& path, int n) {
  return path + ".~new" + (n > 1 ? std::to_string(n) : std::string());
}

bool MarkedCopy(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::lgetxattr(name.c_str(), kCopyMark, nullptr, 0) >= 0;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path file(path);
  return file.has_parent_path() ? file.parent_path().string() : ".";
}


// The copy's file: one without a name while it is written (a writer killed
// meanwhile leaves nothing), else, where the file system cannot make one, the
// first free copy name. Marked as ours either way (where the file system can).
int CreateCopy(const std::string& path, std::string& named) {
  int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    for (int n = 1; n <= kCopyNames && fd < 0; ++n) {
      named = TemporaryCopy(path, n);
      fd = ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) named.clear();
  }
  if (fd >= 0) ::fsetxattr(fd, kCopyMark, "1", 1, 0);
  return fd;
}

// Gives an unnamed copy the first free copy name; 0 or the system error.
int NameCopy(int fd, const std::string& path, std::string& named) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int n = 1; n <= kCopyNames; ++n) {
    named = TemporaryCopy(path, n);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) break;
  }
  named.clear();
  return errno;
}

void DropCopy(int fd, const std::string& named) {
  ::close(fd);
  if (!named.empty()) ::unlink(named.c_str());
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// Copies that writers killed before their rename left beside the file (the
// first name looked at by itself, for a folder that cannot be listed), and
// the mark on the file itself where one was killed right after it.
void SweepTemporaryCopies(const std::string& path) {
  if (MarkedCopy(TemporaryCopy(path, 1))) ::unlink(TemporaryCopy(path, 1).c_str());
  ::lremovexattr(path.c_str(), kCopyMark);
  namespace fs = std::filesystem;
  const std::string prefix = fs::path(path).filename().string() + ".~";
  std::error_code error;
  for (fs::directory_iterator it(FolderOf(path), error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with(prefix) && MarkedCopy(it->path().string()))
      ::unlink(it->path().c_str());
}

int LockExclusive(int fd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (Clock::now() >= end) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
  }
  return 0;
}

TFileWriteLock::TFileWriteLock(const std::string& path, int timeoutMs) : path_(path) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    created_ = false;
    // Without waiting for a writer where the name is a FIFO: the write then refuses it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A file the writer may write but not read still takes the lock; the write then says why it stops.
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
      fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      created_ = fd_ >= 0;
      if (fd_ < 0 && errno == EEXIST) continue;  // another writer made it meanwhile
    }
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    error_ = LockExclusive(fd_, int(std::max<long long>(left, 0)));
    struct stat locked {}, now {};
    if (!error_ && ::fstat(fd_, &locked) == 0 && ::stat(path.c_str(), &now) == 0 && SameFile(locked, now)) return;
    ::close(fd_);
    fd_ = -1;
    if (error_) return;
    // Replaced (or removed) by the writer before: lock what is there now.
  }
}

TFileWriteLock::~TFileWriteLock() {
  if (fd_ < 0) return;
  struct stat locked {}, now {};
  if (created_ && ::fstat(fd_, &locked) == 0 && ::stat(path_.c_str(), &now) == 0 && SameFile(locked, now) &&
      now.st_size == 0)
    ::unlink(path_.c_str());
  ::close(fd_);  // releases the lock
}

bool ReadOnlyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

int ReplaceFileBytes(const std::string& path, const std::string& bytes) {
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed && S_ISREG(old.st_mode) && !(old.st_mode & S_IWUSR)) return EACCES;
  // A file this user may not write (another user's) is not replaced through
  // the folder's rights either.
  if (existed && S_ISREG(old.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  SweepTemporaryCopies(path);
  // A file of several names (hard links) stays one file: a new one would
  // leave the old settings under the other names.
  if (existed && S_ISREG(old.st_mode) && old.st_nlink > 1) return RewriteInPlace(path, bytes);
  std::string temp;
  const int fd = CreateCopy(path, temp);
  if (fd < 0) {
    const int error = errno;
    const bool folderClosed = error == EACCES || error == EPERM;
    return folderClosed && existed && ::access(path.c_str(), W_OK) == 0 ? RewriteInPlace(path, bytes) : error;
  }
  int error = 0;
  if (existed) {
    // A writer who is not the owner cannot give the copy the old owner, nor
    // one outside the group the old group, nor every extended attribute (a
    // security label) of the old file: the file is then rewritten in place,
    // so that who may read and write it stays as it was.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 || ::fchmod(fd, old.st_mode & 07777) != 0 ||
        detail::CopyExtendedAttributes(path, fd, path, kCopyMark) != 0) {
      DropCopy(fd, temp);
      return RewriteInPlace(path, bytes);
    }
  } else if (::fchmod(fd, DefaultMode()) != 0) {
    error = errno;
  }
  if (!error) error = WriteAll(fd, bytes, 0);
  if (!error && temp.empty()) error = NameCopy(fd, path, temp);
  const int closed = CloseChecked(fd);
  if (!error) error = closed;
  if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    if (!temp.empty()) ::unlink(temp.c_str());
    // A file bound in its place from elsewhere cannot be replaced, only written.
    return error == EBUSY && existed ? RewriteInPlace(path, bytes) : error;
  }
  // The file is ours now: a killed writer leaves the mark on it until the next write.
  ::lremovexattr(path.c_str(), kCopyMark);
  return 0;
}
