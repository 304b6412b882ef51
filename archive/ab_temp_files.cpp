// Scratch files locked while in use, and the sweep of those left behind.
#include "archive/ab_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "archive/ab_utils.h"
#include "platform/rtl/files.h"
#include "platform/rtl/os_names.h"

namespace {

constexpr char kPrefix[] = "VMS";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kUniqueLength = 6;  // what mkstemp puts for XXXXXX

// True when Path still names the open file Fd.
bool StillNamed(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

bool IsTempName(const char* name) {
  if (std::strncmp(name, kPrefix, kPrefixLength) != 0 || std::strlen(name) != kPrefixLength + kUniqueLength) return false;
  for (size_t i = kPrefixLength; i < kPrefixLength + kUniqueLength; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

int NewLockedTempFile(std::string_view dir, AnsiString& name) {
  const AnsiString folder = WithTrailingBackslash(!dir.empty() && DirectoryExists(AnsiString(dir)) ? AnsiString(dir) : SystemTempDirectory());
  // A sweep in another program may find the new file before it is locked
  // and remove it; the lock taken, the name must still be the file's.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string pattern = detail::ToOsName(folder + kPrefix + "XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    name = detail::FromOsName(pattern);
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX);  // where the file system locks nothing, no sweep can take the file either
    if (StillNamed(fd, pattern)) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

void RemoveStaleTempFiles(std::string_view dir) {
  const std::string folder = detail::ToOsName(WithTrailingBackslash(dir));
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTempName(entry->d_name)) continue;
    const std::string path = folder + entry->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0600 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path))
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(listing);
}
