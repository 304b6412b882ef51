// The tmpfs folder of tmpfs_folder.h.
#include "tests/support/tmpfs_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <vector>

namespace fs = std::filesystem;

TmpfsFolder::TmpfsFolder(std::size_t bytes) : path_(base_.path() / "tmpfs") {
  fs::create_directories(path_);
  // Open to every user, so a test may write into it as another one.
  fs::permissions(base_.path(), fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (mounted_) return;
  // Without root: the shared memory file system still spares the disk.
  std::string pattern = "/dev/shm/vx-test-XXXXXX";
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

TmpfsFolder::~TmpfsFolder() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  else if (path_.parent_path() == "/dev/shm") {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
}

bool TmpfsFolder::Fill() {
  if (!mounted_) return false;
  const int fd = ::open((path_ / ".filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Big blocks first, then single bytes, so nothing is left over.
  std::vector<char> block(64 * 1024, 'x');
  for (std::size_t size = block.size(); size > 0; size /= 2)
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  ::close(fd);
  return true;
}
