// The tmpfs folder of tmpfs_folder.h.
#include "tests/support/tmpfs_folder.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool WriteProcFile(const char* name, const std::string& text) {
  std::ofstream out(name);
  out << text;
  out.close();
  return !out.fail();
}

// In a mount namespace of this process, so the mount ends with it, also
// when the test does not get to its end.
bool MountPrivately(const fs::path& at, const std::string& options) {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

// Without the right to mount: a user and mount namespace of this process, in which it may
// mount, with its own user and group mapped to themselves. Once the file
// system is mounted the namespace's capabilities are given up, so the test
// goes on as the plain user it is (a read-only file stays read-only to it).
bool MountAsUser(const fs::path& at, const std::string& options) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
      !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1") ||
      !MountPrivately(at, options))
    return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capset, &header, none) == 0;
}

}  // namespace

TmpfsFolder::TmpfsFolder(std::size_t bytes) : path_(base_.path() / "tmpfs") {
  fs::create_directories(path_);
  // Open to every user, so a test may write into it as another one.
  fs::permissions(base_.path(), fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = MountPrivately(path_, options) || MountAsUser(path_, options);
  if (mounted_) return;
  // Where no namespace may be made either: the shared memory file system
  // still spares the disk.
  std::string pattern = "/dev/shm/vx-test-XXXXXX";
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

TmpfsFolder::~TmpfsFolder() {
  // A user's mount ends with its namespace, when the test program does.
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
