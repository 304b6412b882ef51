// The sweep of scratch files earlier versions left (see earlier_scratch.h).
#include "app/run/earlier_scratch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "platform/rtl/text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNameLength = 9;  // "VMS" and six letters or digits

bool IsScratchName(const std::string& name) {
  if (name.size() != kNameLength || name.compare(0, 3, "VMS") != 0) return false;
  for (std::size_t i = 3; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

using TFileId = std::pair<dev_t, ino_t>;

// The files open in the processes this user may look into.
std::set<TFileId> OpenFiles() {
  std::set<TFileId> open;
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    std::error_code unreadable;
    for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
      struct stat st {};
      if (::stat(fd.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) open.insert({st.st_dev, st.st_ino});
    }
  }
  return open;
}

void Candidates(const fs::path& folder, std::vector<fs::path>& found) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::file_status status = entry.symlink_status(error);
    // Hidden folders (a trash, the staging folders) hold nothing of a run's.
    if (fs::is_directory(status)) {
      if (entry.path().filename().string()[0] != '.') Candidates(entry.path(), found);
    } else if (fs::is_regular_file(status) && IsScratchName(entry.path().filename().string())) {
      found.push_back(entry.path());
    }
  }
}

}  // namespace

std::vector<AnsiString> SweepEarlierScratch(const AnsiString& folder) {
  std::vector<fs::path> candidates;
  Candidates(fs::path(AnsiToUtf8(folder)), candidates);
  std::vector<AnsiString> removed;
  if (candidates.empty()) return removed;
  const std::set<TFileId> open = OpenFiles();
  for (const fs::path& path : candidates) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {}, named {};
    // Held: locked by its maker, or open in any process (the lock is ours now).
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        !open.count({st.st_dev, st.st_ino}) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino &&
        ::unlink(path.c_str()) == 0)
      removed.push_back(Utf8ToAnsi(path.string()));
    ::close(fd);
  }
  return removed;
}
