// Files and folders on the local file system (see files.h).

#include "platform/rtl/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "platform/rtl/file_attributes.h"
#include "platform/rtl/os_names.h"

using detail::FromOsName;
using detail::ToOsName;

namespace {

// Follows links, so a link whose target is gone counts as missing. An empty name fails without a
// system call.
bool StatFollowing(const AnsiString& name, struct stat& st) {
  return !name.empty() && stat(ToOsName(name).c_str(), &st) == 0;
}

// DeleteTreeAt and DeleteContents call each other, one level of the tree per round. Each name is
// resolved against its open parent folder, not from a whole path.
bool DeleteTreeAt(int parent_fd, const std::string& name);

// Deletes the contents of an open folder; the caller removes the folder.
bool DeleteContents(int dir_fd) {
  // On success the stream owns dir_fd and closedir closes it; only where fdopendir fails must it
  // be closed here.
  DIR* dir = fdopendir(dir_fd);
  if (dir == nullptr) {
    close(dir_fd);
    return false;
  }
  // Names are gathered first, because readdir need not report entries reliably while the folder is
  // being changed.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  bool ok = true;
  // The call stands before "&& ok" so that one failure does not keep the remaining entries from
  // being tried.
  for (const std::string& name : names) ok = DeleteTreeAt(dirfd(dir), name) && ok;
  closedir(dir);
  return ok;
}

bool DeleteTreeAt(int parent_fd, const std::string& name) {
  struct stat st;
  if (fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link is removed as such; what it points to stays.
  if (!S_ISDIR(st.st_mode)) return unlinkat(parent_fd, name.c_str(), 0) == 0;
  // O_NOFOLLOW: if the entry was swapped for a link since the check, it is not entered.
  int fd = openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = DeleteContents(fd);
  // Removal is tried even after a failure inside, and ok then still makes the result false.
  return unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
}

// The arguments as the kernel holds them, NUL-separated in /proc/self/cmdline.
const std::vector<AnsiString>& Arguments() {
  // Built once, at the first call, and kept for the life of the process.
  static const std::vector<AnsiString> args = [] {
    std::vector<AnsiString> result;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    while (pos < raw.size()) {
      size_t end = raw.find('\0', pos);
      // For "app\0-x\0" pos goes 0, 4, 7 and gives "app" and "-x"; two NULs in a row yield an
      // empty argument, which keeps its place.
      if (end == std::string::npos) end = raw.size();
      result.push_back(FromOsName(raw.substr(pos, end - pos)));
      pos = end + 1;
    }
    return result;
  }();
  return args;
}

AnsiString ProgramPath() {
  char buffer[PATH_MAX];
  // readlink writes no closing NUL, so the length it returns bounds the string.
  ssize_t len = readlink("/proc/self/exe", buffer, sizeof buffer);
  return len > 0 ? FromOsName(std::string(buffer, static_cast<size_t>(len))) : AnsiString();
}

AnsiString HexDigits(unsigned value) {
  char text[16];
  // Only the low 16 bits are kept, which holds the text to four digits: 0x12345 gives "2345".
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

}  // namespace

bool FileExists(const AnsiString& name) {
  struct stat st;
  return StatFollowing(name, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& name) {
  struct stat st;
  return StatFollowing(name, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const AnsiString& dir) {
  if (dir.empty()) return false;
  AnsiString path = ExcludeTrailingPathDelimiter(dir);
  if (path == "/" || DirectoryExists(path)) return true;
  // Parents are made first, by recursion that ends at a folder that exists, at an empty parent or
  // at one equal to the path itself.
  AnsiString parent = ExtractFileDir(path);
  if (!parent.empty() && parent != path && !ForceDirectories(parent)) return false;
  // The second test accepts a folder that someone else made between the check above and this call.
  return CreateDir(path) || DirectoryExists(path);
}

bool CreateDir(const AnsiString& dir) {
  return !dir.empty() && mkdir(ToOsName(dir).c_str(), 0777) == 0;
}

bool RemoveDir(const AnsiString& dir) { return !dir.empty() && rmdir(ToOsName(dir).c_str()) == 0; }

bool DeleteFile(const AnsiString& name) {
  struct stat st;
  std::string os_name = ToOsName(name);
  // lstat looks at the entry itself, so a link to a folder is deleted as a link while a real
  // folder is refused.
  if (name.empty() || lstat(os_name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(os_name.c_str()) == 0;
}

bool RenameFile(const AnsiString& old_name, const AnsiString& new_name) {
  if (old_name.empty() || new_name.empty()) return false;
  return rename(ToOsName(old_name).c_str(), ToOsName(new_name).c_str()) == 0;
}

int FileGetAttr(const AnsiString& name) {
  struct stat st;
  if (name.empty() || lstat(ToOsName(name).c_str(), &st) != 0) return -1;
  // The trailing delimiter goes first, since the hidden test needs the entry's last name part.
  return detail::AttributesOf(ExtractFileName(ExcludeTrailingPathDelimiter(name)), st);
}

int FileSetAttr(const AnsiString& name, int attributes) {
  struct stat st;
  std::string os_name = ToOsName(name);
  if (name.empty() || lstat(os_name.c_str(), &st) != 0) return errno;
  // chmod would follow the link and change its target instead.
  if (S_ISLNK(st.st_mode)) return EPERM;
  mode_t mode = st.st_mode & 07777;
  // Only the owner's write bit moves: with faReadOnly 0664 becomes 0464, without it 0464 becomes
  // 0664. Other attribute bits are ignored.
  mode = (attributes & faReadOnly) ? mode & ~S_IWUSR : mode | S_IWUSR;
  return chmod(os_name.c_str(), mode) == 0 ? 0 : errno;
}

int64_t FileSize(const AnsiString& name) {
  struct stat st;
  if (!StatFollowing(name, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Foretells from rights alone whether an entry could be taken out of its folder, changing nothing.
// Path must not end in a slash: "a/b" is looked up in "a", "/b" in "/" and "b" in ".".
int detail::EntryRemovalError(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st, parent;
  if (lstat(path.c_str(), &st) != 0 || stat(folder.c_str(), &parent) != 0) return errno;
  // Removal needs write and search rights on the folder, not on the entry. AT_EACCESS tests the
  // effective ids, as the removal itself would.
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  // In a sticky folder only the entry's owner, the folder's owner or root may take it out.
  const uid_t me = geteuid();
  if ((parent.st_mode & S_ISVTX) && me != 0 && me != st.st_uid && me != parent.st_uid) return EPERM;
  return 0;
}

bool detail::MountRoot(const std::string& path, dev_t device, dev_t treeDevice) {
  // Another device number settles it. A bind mount from the same file system shares the number, so
  // statx is asked; where the mask shows that the kernel does not report the bit, the answer is
  // false.
  if (device != treeDevice) return true;
  struct statx sx {};
  return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &sx) == 0 &&
         (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

namespace {

int MountInTreeOn(const std::string& path, dev_t device, bool top) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return 0;
  // The top has no parent device to compare with, so it is held against its own and only statx can
  // find it to be a mount.
  if (detail::MountRoot(path, st.st_dev, top ? st.st_dev : device)) return EBUSY;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return errno;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Closed before going deeper, so the walk holds one folder open at a time however deep the tree
  // is.
  closedir(dir);
  for (const std::string& name : names)
    if (const int error = MountInTreeOn(path + "/" + name, st.st_dev, false)) return error;
  return 0;
}

}  // namespace

int detail::MountInTree(const std::string& path) { return MountInTreeOn(path, 0, true); }

bool DeleteTree(const AnsiString& path) {
  if (path.empty()) return false;
  AnsiString full = ExcludeTrailingPathDelimiter(ExpandFileName(path));
  if (full == "/") return false;
  // A file system mounted in the tree is another's to empty: nothing goes.
  if (const int error = detail::MountInTree(ToOsName(full))) {
    // The walk returns its error as a value; it is put into errno, where a caller of this bool
    // function can read it.
    errno = error;
    return false;
  }
  int parent = open(ToOsName(ExtractFileDir(full)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return false;
  bool ok = DeleteTreeAt(parent, ToOsName(ExtractFileName(full)));
  close(parent);
  return ok;
}

AnsiString GetCurrentDir() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? FromOsName(buffer) : AnsiString();
}

bool SetCurrentDir(const AnsiString& dir) { return !dir.empty() && chdir(ToOsName(dir).c_str()) == 0; }

AnsiString GetTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as not set.
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  return IncludeTrailingPathDelimiter(FromOsName(dir));
}

AnsiString GetTempFileName(const AnsiString& dir, const AnsiString& prefix, unsigned unique) {
  AnsiString base = IncludeTrailingPathDelimiter(dir) + prefix;
  // With a number given, the name is only put together: no file is made, nor is it checked whether
  // one exists.
  if (unique != 0) return base + HexDigits(unique) + ".tmp";
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    // The remainder plus 1 lies in 1 to 0xFFFF, so "0000" is never drawn.
    AnsiString name = base + HexDigits(random() % 0xFFFF + 1) + ".tmp";
    // O_EXCL makes creation itself the test for a free name, so two processes cannot both be given
    // it. The empty file stays for the caller.
    int fd = open(ToOsName(name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    // Only a taken name is worth another draw; other errors, such as a missing folder, end the
    // search with an empty name.
    if (errno != EEXIST) break;
  }
  return AnsiString();
}

int ParamCount() {
  // The program's own entry is not counted. If no arguments could be read this is -1, which
  // becomes 0 below.
  int count = static_cast<int>(Arguments().size()) - 1;
  return count > 0 ? count : 0;
}

AnsiString ParamStr(int index) {
  // Index 0 comes from the running executable's link, not from the argument list, so it does not
  // depend on how the program was called.
  if (index == 0) return ProgramPath();
  if (index < 0 || index > ParamCount()) return AnsiString();
  return Arguments()[static_cast<size_t>(index)];
}
