// The tree copy and removal of tree_copy.h over plain system calls: the
// standard library's copy neither keeps times nor reports the cause of a
// failed write.
#include "util/routines/tree_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>
#include <vector>

#include "platform/rtl/extended_attributes.h"
#include "platform/rtl/files.h"

namespace detail {
namespace {

constexpr std::size_t kCopyBufferBytes = 1 << 20;

int CopyEntry(const std::string& from, const std::string& to, bool owner, CopiedFiles& copied);

// For a move, the owner as well where this user may give it (root, or a
// group of its own), as a move on one file system keeps it; a copy is ours.
int KeepOwner(bool keep, int fd, const std::string& to, const struct stat& st) {
  if (!keep) return 0;
  const int result = fd >= 0 ? ::fchown(fd, st.st_uid, st.st_gid)
                             : ::lchown(to.c_str(), st.st_uid, st.st_gid);
  return result == 0 || errno == EPERM ? 0 : errno;
}

int KeepTimes(const std::string& to, const struct stat& st, bool link) {
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return ::utimensat(AT_FDCWD, to.c_str(), times, link ? AT_SYMLINK_NOFOLLOW : 0) == 0 ? 0 : errno;
}

// Writes all of data; 0 or the errno of the failed write.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    data += written;
    size -= std::size_t(written);
  }
  return 0;
}

int CopyBytes(int in, int out) {
  std::vector<char> buffer(kCopyBufferBytes);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (const int error = WriteAll(out, buffer.data(), std::size_t(n))) return error;
  }
}

int CopyFileEntry(const std::string& from, const std::string& to, const struct stat& st, bool owner) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return error;
  }
  int error = CopyBytes(in, out);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (!error) error = KeepOwner(owner, out, to, st);  // before the mode: a new owner clears set-id bits
  if (!error) error = CopyExtendedAttributes(from, out, to);
  if (!error && ::fchmod(out, st.st_mode & 07777) != 0) error = errno;
  if (!error && ::futimens(out, times) != 0) error = errno;
  // A file system may report a failed write only when the file is closed.
  if (::close(out) != 0 && !error) error = errno;
  ::close(in);
  return error;
}

int CopyLinkEntry(const std::string& from, const std::string& to, const struct stat& st, bool owner) {
  std::string target(std::size_t(st.st_size) + 1, '\0');
  const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
  if (n < 0) return errno;
  if (std::size_t(n) >= target.size()) return ENAMETOOLONG;  // changed since it was looked at
  target.resize(std::size_t(n));
  if (::symlink(target.c_str(), to.c_str()) != 0) return errno;
  if (const int error = KeepOwner(owner, -1, to, st)) return error;
  return KeepTimes(to, st, true);
}

int CopyPipeEntry(const std::string& from, const std::string& to, const struct stat& st, bool owner) {
  if (::mkfifo(to.c_str(), 0600) != 0) return errno;
  if (const int error = KeepOwner(owner, -1, to, st)) return error;
  if (const int error = CopyExtendedAttributes(from, -1, to)) return error;
  if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return errno;
  return KeepTimes(to, st, false);
}

}  // namespace

int FolderNames(const std::string& path, std::vector<std::string>& names) {
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return errno;
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  ::closedir(folder);
  std::sort(names.begin(), names.end());
  return error;
}

namespace {

int CopyFolderEntry(const std::string& from, const std::string& to, const struct stat& st, bool owner,
                    CopiedFiles& copied) {
  std::vector<std::string> names;
  if (const int error = FolderNames(from, names)) return error;
  // Writable until it is full; its own bits and times once nothing changes it any more.
  if (::mkdir(to.c_str(), 0700) != 0) return errno;
  for (const std::string& name : names)
    if (const int error = CopyEntry(from + "/" + name, to + "/" + name, owner, copied)) return error;
  if (const int error = KeepOwner(owner, -1, to, st)) return error;
  if (const int error = CopyExtendedAttributes(from, -1, to)) return error;
  if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return errno;
  return KeepTimes(to, st, false);
}

// A file met before (a move has removed its other names since: it is looked
// up whatever its count of names) is linked to its first copy; one of more
// names is noted as it is copied.
int CopyRegularFile(const std::string& from, const std::string& to, const struct stat& st, bool owner,
                    CopiedFiles& copied) {
  const auto first = copied.find({st.st_dev, st.st_ino});
  if (first != copied.end()) return ::link(first->second.c_str(), to.c_str()) == 0 ? 0 : errno;
  const int error = CopyFileEntry(from, to, st, owner);
  if (!error && st.st_nlink > 1) copied.emplace(std::make_pair(st.st_dev, st.st_ino), to);
  return error;
}

int CopyEntry(const std::string& from, const std::string& to, bool owner, CopiedFiles& copied) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) return CopyRegularFile(from, to, st, owner, copied);
  if (S_ISLNK(st.st_mode)) return CopyLinkEntry(from, to, st, owner);
  if (S_ISDIR(st.st_mode)) return CopyFolderEntry(from, to, st, owner, copied);
  if (S_ISFIFO(st.st_mode)) return CopyPipeEntry(from, to, st, owner);
  return ENOTSUP;
}

int RemoveTreeOn(const std::string& path, dev_t device, bool top) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : errno;
  if (MountRoot(path, st.st_dev, top ? st.st_dev : device)) return EBUSY;
  std::vector<std::string> names;
  if (const int error = FolderNames(path, names)) return error;
  for (const std::string& name : names)
    if (const int error = RemoveTreeOn(path + "/" + name, st.st_dev, false)) return error;
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int CheckRemovableOn(const std::string& path, dev_t device, bool top) {
  if (const int error = EntryRemovalError(path)) return error;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return 0;
  if (MountRoot(path, st.st_dev, top ? st.st_dev : device)) return EBUSY;
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0) return errno;
  std::vector<std::string> names;
  if (const int error = FolderNames(path, names)) return error;
  for (const std::string& name : names)
    if (const int error = CheckRemovableOn(path + "/" + name, st.st_dev, false)) return error;
  return 0;
}

}  // namespace

int CopyTree(const std::string& from, const std::string& to, bool owner, CopiedFiles& copied) {
  return CopyEntry(from, to, owner, copied);
}

void CopiedFilesMoved(CopiedFiles& copied, const std::string& from, const std::string& to) {
  for (auto& [file, path] : copied)
    if (path == from || path.starts_with(from + "/")) path = to + path.substr(from.size());
}

void CopiedFilesGone(CopiedFiles& copied, const std::string& root) {
  std::erase_if(copied, [&](const auto& entry) { return entry.second == root || entry.second.starts_with(root + "/"); });
}

int RemoveTree(const std::string& path) { return RemoveTreeOn(path, 0, true); }

int CheckRemovable(const std::string& path) { return CheckRemovableOn(path, 0, true); }


}  // namespace detail
