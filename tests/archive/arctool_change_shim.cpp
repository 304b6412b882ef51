// Another program writing an archive while arctool reads it, at a moment a
// test chooses rather than guesses: loaded into arctool (LD_PRELOAD), this
// watches its reads of the file VX_CHANGE_FILE names and, when the read that
// reaches the file's last byte for the VX_CHANGE_AFTER-th time returns,
// writes over the first member's data and adds a block at the end, as a tar
// rewriting the archive in place would (with VX_CHANGE_SAME_SIZE set, only
// writes over the data, as an editor keeping the size would). A walk over a
// small archive reads it to its end once, so 1 changes it between the first
// two walks. With VX_COUNT_READS set, it writes there at exit how many bytes
// were read of the file, which tells how often the file was read whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr off_t kTarBlock = 512;

bool IsWatchedFile(int fd, const char* path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path, &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

bool AtEnd(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && ::lseek(fd, 0, SEEK_CUR) == st.st_size;
}

// The bytes of VX_CHANGE_TO written over the archive, as a program
// replacing it in place with another version would.
void ChangeTo(const char* path, const char* other) {
  const int from = ::open(other, O_RDONLY | O_CLOEXEC), to = ::open(path, O_WRONLY | O_CLOEXEC);
  if (from < 0 || to < 0) std::abort();  // the test would pass for want of a change
  char bytes[65536];
  off_t at = 0;
  ssize_t got;
  for (; (got = ::syscall(SYS_read, from, bytes, sizeof bytes)) > 0; at += got)
    if (::pwrite(to, bytes, static_cast<size_t>(got), at) != got) std::abort();
  if (got < 0 || ::ftruncate(to, at) != 0) std::abort();
  ::close(from);
  ::close(to);
}

void Change(const char* path) {
  if (const char* other = std::getenv("VX_CHANGE_TO")) return ChangeTo(path, other);
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  constexpr char kOther[] = "changed";
  struct stat st {};
  const bool grow = !std::getenv("VX_CHANGE_SAME_SIZE");
  if (::pwrite(fd, kOther, sizeof kOther - 1, kTarBlock) < 0 || ::fstat(fd, &st) != 0 ||
      (grow && ::ftruncate(fd, st.st_size + kTarBlock) != 0))
    std::abort();  // the test would pass for want of a change
  ::close(fd);
}

std::atomic<long long> bytesRead{0};

[[gnu::destructor]] void ReportBytesRead() {
  if (const char* report = std::getenv("VX_COUNT_READS"))
    if (FILE* file = std::fopen(report, "w")) {
      std::fprintf(file, "%lld\n", bytesRead.load());
      std::fclose(file);
    }
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static int endsReached = 0, startsRead = 0;
  const off_t from = ::lseek(fd, 0, SEEK_CUR);
  const ssize_t got = ::syscall(SYS_read, fd, buffer, count);
  const char* path = std::getenv("VX_CHANGE_FILE");
  const char* after = std::getenv("VX_CHANGE_AFTER");
  const char* atStart = std::getenv("VX_CHANGE_AT_START");
  if (got <= 0 || !path || !IsWatchedFile(fd, path)) return got;
  bytesRead += got;
  if (after && AtEnd(fd) && ++endsReached == std::atoi(after)) Change(path);
  if (atStart && from == 0 && ++startsRead == std::atoi(atStart)) Change(path);
  return got;
}
