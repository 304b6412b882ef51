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
#include "platform/rtl/trash.h"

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

// The names of a folder's entries of one kind (links not taken for what they lead to).
std::vector<fs::path> EntriesIn(const fs::path& folder, bool folders) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::file_status status = entry.symlink_status(error);
    const std::string name = entry.path().filename().string();
    if (folders ? fs::is_directory(status) && name[0] != '.' : fs::is_regular_file(status) && IsScratchName(name))
      found.push_back(entry.path());
  }
  return found;
}

// A folder whose name starts with eight digits that are not all zeros, as
// the program names its date folders (and the own folders of a source
// beside another's).
bool IsDatedName(const std::string& name) {
  if (name.size() < 8 || name.compare(0, 8, "00000000") == 0) return false;
  for (std::size_t i = 0; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

std::vector<fs::path> Candidates(const fs::path& folder, bool datedFolders) {
  std::vector<fs::path> found = EntriesIn(folder, false);
  if (!datedFolders) return found;
  for (const fs::path& dated : EntriesIn(folder, true)) {
    if (!IsDatedName(dated.filename().string())) continue;
    for (const fs::path& file : EntriesIn(dated, false)) found.push_back(file);
    for (const fs::path& database : EntriesIn(dated, true))
      for (const fs::path& file : EntriesIn(database, false)) found.push_back(file);
  }
  return found;
}

}  // namespace

std::vector<TSweptScratch> SweepEarlierScratch(const AnsiString& folder, bool datedFolders) {
  const std::vector<fs::path> candidates = Candidates(fs::path(AnsiToUtf8(folder)), datedFolders);
  std::vector<TSweptScratch> swept;
  if (candidates.empty()) return swept;
  const std::set<TFileId> open = OpenFiles();
  for (const fs::path& path : candidates) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {}, named {};
    // Held: locked by its maker, or open in any process (the lock is ours
    // now, and stays ours while the file moves).
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0600 &&
        !open.count({st.st_dev, st.st_ino}) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
      TSweptScratch file{Utf8ToAnsi(path.string()), false, {}};
      file.trashed = detail::MoveOsPathToTrash(path.string(), file.reason);
      swept.push_back(file);
    }
    ::close(fd);
  }
  return swept;
}
