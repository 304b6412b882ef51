#include "tools/arctool/extract_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

ExtractTarget::ExtractTarget(const AnsiString& folder, bool overwrite)
    : root_(AnsiToUtf8(ExcludeTrailingPathDelimiter(ExpandFileName(folder)))), overwrite_(overwrite) {
  // The permissions a new file gets; asked once, since asking sets it.
  umask_ = ::umask(0);
  ::umask(umask_);
  fileMode_ = 0666 & ~umask_;
  MakeFolders(root_, {});
  rootHandle_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // An unnamed file is named by linking it, which cannot replace a file: -f
  // keeps scratch files renamed over the old ones.
  unnamedFiles_ = !overwrite_ && rootHandle_ >= 0 && ::access("/proc/self/fd", X_OK) == 0;
}

ExtractTarget::~ExtractTarget() {
  if (rootHandle_ >= 0) ::close(rootHandle_);
}

// Elements "." and empty ones are dropped; ".." and an absolute name are
// refused, so nothing lands outside the folder and "a", "./a" and "../a"
// never meet on one file unnoticed.
std::string ExtractTarget::PathBelow(const std::string& root, const std::string& name) {
  if (!name.empty() && name[0] == '/') throw Exception("absolute name, not extracted");
  std::string path;
  path.reserve(root.size() + name.size() + 1);
  path = root;
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view element(name.data() + start, end - start);
    if (element == "..") throw Exception("name climbs out of the folder with \"..\", not extracted");
    if (!element.empty() && element != ".") path.append("/").append(element);
    start = end + 1;
  }
  return path.size() == root.size() ? std::string() : path;
}

// A folder made or found once is not asked about again: members of one
// folder would otherwise cost a failing mkdir and a stat each.
void ExtractTarget::MakeFolders(const std::string& path, const std::string& name) {
  if (folders_.count(path)) return;
  for (size_t at = name.empty() ? 1 : root_.size() + 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string folder = path.substr(0, at);
    // Nothing is written through a link of this archive: it may lead out.
    if (links_.count(folder) || archiveLinks_.count(folder))
      throw Exception("a link from the archive stands where its folder belongs");
    if (::mkdir(folder.c_str(), 0777) != 0 && !IsFolder(folder))
      throw Exception(Exists(folder) ? "a file stands where its folder belongs" : "cannot create its folder");
  }
  folders_.insert(path);
}

// A file's last element names the file: ".", an empty one (a final "/") or
// none at all would put its data on a folder or nowhere.
std::string ExtractTarget::PlaceFile(const std::string& name) {
  const std::string last = name.substr(name.rfind('/') + 1);
  if (last.empty() || last == ".")
    throw Exception(std::string("name ends in \"") + (last.empty() ? "/" : ".") + "\", which names a folder, not extracted");
  std::string path = PathOf(name);
  if (written_.count(Below(path))) throw Exception("another member of the archive was already extracted to this path");
  // Without -f a taken path is found when the member is named, which never
  // replaces anything: asking first would cost a call a member.
  if (overwrite_ && IsFolder(path)) throw Exception("a folder stands in its place");
  MakeFolders(path.substr(0, path.rfind('/')), name);
  return path;
}

void ExtractTarget::RememberOnly(std::unordered_set<std::string> keys) {
  remembered_ = std::move(keys);
  rememberAll_ = false;
}

void ExtractTarget::Remember(const std::string& path) {
  std::string key = Below(path);
  if (rememberAll_ || remembered_.count(key)) written_.insert(std::move(key));
}

void ExtractTarget::SetArchiveLinks(const std::map<std::string, std::string>& links) {
  archiveLinks_.clear();
  for (const auto& [name, target] : links) {
    try {
      if (const std::string path = PathOf(name); !path.empty()) archiveLinks_[path] = target;
    } catch (const Exception&) {
      // a name that is refused makes no link
    }
  }
}

std::string ExtractTarget::KeyOf(const std::string& name) {
  try {
    return PathBelow({}, name);
  } catch (const Exception&) {
    return std::string(1, '\0') + name;  // no path holds a NUL
  }
}

// A link at Path, one of the archive (as it will be) or one on disk.
bool ExtractTarget::LinkAt(const std::string& path, std::string& target) const {
  if (auto it = archiveLinks_.find(path); it != archiveLinks_.end()) {
    target = it->second;
    return true;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  target.resize(PATH_MAX);
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return true;
}

// Follows Target from the folder of the link at Path, element by element,
// through every link it meets (of the archive or on disk) as the system
// would: false when it leads out of the folder at any step, is absolute, or
// goes round in circles.
bool ExtractTarget::StaysInside(const std::string& path, const std::string& target) const {
  constexpr int kMaxHops = 40;
  std::vector<std::string> at;  // elements below the root
  for (size_t start = root_.size() + 1, end; start < path.size(); start = end + 1) {
    end = path.find('/', start);
    if (end == std::string::npos) break;  // the link's own name
    at.push_back(path.substr(start, end - start));
  }
  std::vector<std::string> rest;  // elements still to walk, the next one last
  auto push = [&rest](const std::string& text) {
    if (text.empty() || text[0] == '/') return false;
    std::vector<std::string> elements;
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('/', start);
      if (end == std::string::npos) end = text.size();
      elements.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    rest.insert(rest.end(), elements.rbegin(), elements.rend());
    return true;
  };
  if (!push(target)) return false;
  for (int hops = 0; !rest.empty();) {
    const std::string element = rest.back();
    rest.pop_back();
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (at.empty()) return false;
      at.pop_back();
      continue;
    }
    at.push_back(element);
    std::string here = root_, next;
    for (const std::string& e : at) here += "/" + e;
    if (!LinkAt(here, next)) continue;
    at.pop_back();
    if (++hops > kMaxHops || !push(next)) return false;
  }
  return true;
}

void ExtractTarget::PlaceLink(const std::string& name, const std::string& target, const timespec* times) {
  if (target.empty() || target.find('\0') != std::string::npos)
    throw Exception("link with an empty or unusable target, not extracted");
  if (target[0] == '/') throw Exception("link to the absolute path " + target + ", not extracted");
  const std::string path = PlaceFile(name);
  if (!StaysInside(path, target)) throw Exception("link to " + target + " leads out of the folder, not extracted");
  const AnsiString scratch = NewScratchFile();
  const std::string from = AnsiToUtf8(scratch);
  ::unlink(from.c_str());
  if (::symlink(target.c_str(), from.c_str()) != 0) throw Exception("cannot create the link");
  if (times) ::utimensat(AT_FDCWD, from.c_str(), times, AT_SYMLINK_NOFOLLOW);
  Commit(scratch, path);
  links_.insert(path);
}

// The file must be one this extraction wrote: anything else at that path
// may be the user's own file, or lie outside through a link.
void ExtractTarget::PlaceHardLink(const std::string& name, const std::string& target) {
  const std::string from = PathOf(target);
  if (from.empty() || !written_.count(Below(from)) || links_.count(from))
    throw Exception("hard link to " + target + ", which was not extracted as a file, not extracted");
  const std::string path = PlaceFile(name);
  const AnsiString scratch = NewScratchFile();
  const std::string to = AnsiToUtf8(scratch);
  ::unlink(to.c_str());
  if (::link(from.c_str(), to.c_str()) != 0) throw Exception("cannot create the hard link");
  Commit(scratch, path);
}

void ExtractTarget::ApplyMode(const std::string& path, uint32_t mode) const {
  ::chmod(path.c_str(), mode & 0777 & ~umask_);
}

void ExtractTarget::PlaceFolder(const std::string& name) {
  std::string path = PathOf(name);
  if (!path.empty()) MakeFolders(path, name);
}

AnsiString ExtractTarget::NewScratchFile(int* handle, const uint32_t* mode) const {
  std::string pattern = root_ + "/.arctool-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw Exception("cannot create a scratch file in the folder");
  // The permissions a new file gets, not the scratch file's private ones.
  ::fchmod(fd, mode ? *mode & 0777 & ~umask_ : fileMode_);
  if (handle) *handle = fd;
  else ::close(fd);
  return Utf8ToAnsi(pattern);
}

void ExtractTarget::Commit(const AnsiString& scratch, const std::string& path) {
  const std::string from = AnsiToUtf8(scratch);
  int done = overwrite_ ? ::rename(from.c_str(), path.c_str())
                        : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (done == 0) {
    Remember(path);
    return;
  }
  const bool existed = errno == EEXIST;
  ::unlink(from.c_str());
  if (existed) RefuseTaken(path);
  throw Exception("cannot give the file its name");
}

void ExtractTarget::RefuseTaken(const std::string& path) {
  throw Exception(IsFolder(path) ? "a folder stands in its place" : "file exists, not overwritten (-f overwrites)");
}

// An unnamed file in the member's own folder costs no name to make, remove
// or rename; the file system may not keep such files, and then a scratch
// file does.
void ExtractTarget::OpenFile(const std::string& path, const uint32_t* mode, MemberFile& file) const {
  if (unnamedFiles_) {
    // Below the folder's own handle: a short path for the system to walk.
    const size_t end = path.rfind('/');
    const std::string folder = end > root_.size() ? path.substr(root_.size() + 1, end - root_.size() - 1) : ".";
    // open masks the permissions with the umask, as ApplyMode does.
    const mode_t permissions = mode ? *mode & 0777 : 0666;
    file.fd_ = ::openat(rootHandle_, folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
    if (file.fd_ >= 0) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw Exception("cannot create the file");
  }
  file.scratch_ = AnsiToUtf8(NewScratchFile(&file.fd_, mode));
}

// The descriptor is linked itself where the system allows it, else through
// its name under /proc, which any user may link.
void ExtractTarget::CommitFile(MemberFile& file, const std::string& path) {
  if (!file.scratch_.empty()) {
    const AnsiString scratch = Utf8ToAnsi(file.scratch_);
    file.scratch_.clear();  // Commit removes it when it cannot name it
    Commit(scratch, path);
    return;
  }
  const char* name = path.c_str() + root_.size() + 1;
  int done = -1;
  if (linksFromHandle_) {
    done = ::linkat(file.fd_, "", rootHandle_, name, AT_EMPTY_PATH);
    linksFromHandle_ = done == 0 || (errno != ENOENT && errno != EPERM);
  }
  if (done != 0 && !linksFromHandle_) {
    const std::string handle = "/proc/self/fd/" + std::to_string(file.fd_);
    done = ::linkat(AT_FDCWD, handle.c_str(), rootHandle_, name, AT_SYMLINK_FOLLOW);
  }
  if (done == 0) {
    Remember(path);
    return;
  }
  if (errno == EEXIST) RefuseTaken(path);
  throw Exception("cannot give the file its name");
}

MemberFile::~MemberFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!scratch_.empty()) ::unlink(scratch_.c_str());
}
