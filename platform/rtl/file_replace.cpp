// Whole-file replacement and the writers' lock (see file_replace.h).
#include "platform/rtl/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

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

// The folder may not hold a temporary file: write in place, growing the file
// first so that a full disk stops the write before any old byte is touched.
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
  if (!error) error = WriteAll(fd, bytes, 0);
  if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0) error = errno;
  const int closed = CloseChecked(fd);
  return error ? error : closed;
}

}  // namespace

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

TExclusiveLock::TExclusiveLock(const std::string& path, int timeoutMs)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  error_ = fd_ < 0 ? errno : LockExclusive(fd_, timeoutMs);
}

TExclusiveLock::~TExclusiveLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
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
  std::string temp = path + ".~XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    const bool folderClosed = error == EACCES || error == EPERM;
    return folderClosed && existed && ::access(path.c_str(), W_OK) == 0 ? RewriteInPlace(path, bytes) : error;
  }
  int error = 0;
  if (existed) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {}  // another owner stays out of reach
    if (::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  } else if (::fchmod(fd, DefaultMode()) != 0) {
    error = errno;
  }
  if (!error) error = WriteAll(fd, bytes, 0);
  const int closed = CloseChecked(fd);
  if (!error) error = closed;
  if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error) std::remove(temp.c_str());
  return error;
}
