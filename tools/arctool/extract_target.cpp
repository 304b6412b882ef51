#include "tools/arctool/extract_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
  fileMode_ = ::umask(0);
  ::umask(fileMode_);
  fileMode_ = 0666 & ~fileMode_;
  MakeFolders(root_, {});
}

// Elements "." and empty ones are dropped; ".." and an absolute name are
// refused, so nothing lands outside the folder and "a", "./a" and "../a"
// never meet on one file unnoticed.
std::string ExtractTarget::PathOf(const std::string& name) const {
  if (!name.empty() && name[0] == '/') throw Exception("absolute name, not extracted");
  std::string path = root_;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string element = name.substr(start, end - start);
    if (element == "..") throw Exception("name climbs out of the folder with \"..\", not extracted");
    if (!element.empty() && element != ".") path += "/" + element;
    start = end + 1;
  }
  return path == root_ ? std::string() : path;
}

// A folder made or found once is not asked about again: members of one
// folder would otherwise cost a failing mkdir and a stat each.
void ExtractTarget::MakeFolders(const std::string& path, const std::string& name) {
  if (folders_.count(path)) return;
  for (size_t at = name.empty() ? 1 : root_.size() + 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string folder = path.substr(0, at);
    // Nothing is written through a link this archive made: it may lead out.
    if (links_.count(folder)) throw Exception("a link from the archive stands where its folder belongs");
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
  if (written_.count(path)) throw Exception("another member of the archive was already extracted to this path");
  if (Exists(path) && (!overwrite_ || IsFolder(path)))
    throw Exception(IsFolder(path) ? "a folder stands in its place" : "file exists, not overwritten (-f overwrites)");
  MakeFolders(path.substr(0, path.rfind('/')), name);
  return path;
}

// The link's target, read from the link's own folder, must stay inside the
// extraction folder; a ".." that steps back over a link on disk is refused,
// as where it leads depends on that link, not on the name.
void ExtractTarget::PlaceLink(const std::string& name, const std::string& target) {
  if (target.empty() || target.find('\0') != std::string::npos)
    throw Exception("link with an empty or unusable target, not extracted");
  if (target[0] == '/') throw Exception("link to the absolute path " + target + ", not extracted");
  const std::string path = PlaceFile(name);
  std::vector<std::string> at;  // elements below the root
  for (size_t start = root_.size() + 1, end; start < path.size(); start = end + 1) {
    end = path.find('/', start);
    if (end == std::string::npos) break;  // the link's own name
    at.push_back(path.substr(start, end - start));
  }
  const std::string outside = "link to " + target + " leads out of the folder, not extracted";
  for (size_t start = 0; start <= target.size();) {
    size_t end = target.find('/', start);
    if (end == std::string::npos) end = target.size();
    const std::string element = target.substr(start, end - start);
    start = end + 1;
    if (element.empty() || element == ".") continue;
    if (element != "..") {
      at.push_back(element);
      continue;
    }
    if (at.empty()) throw Exception(outside);
    std::string stepped = root_;
    for (const std::string& e : at) stepped += "/" + e;
    struct stat st {};
    if (::lstat(stepped.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) throw Exception(outside);
    at.pop_back();
  }
  const AnsiString scratch = NewScratchFile();
  const std::string from = AnsiToUtf8(scratch);
  ::unlink(from.c_str());
  if (::symlink(target.c_str(), from.c_str()) != 0) throw Exception("cannot create the link");
  Commit(scratch, path);
  links_.insert(path);
}

void ExtractTarget::PlaceFolder(const std::string& name) {
  std::string path = PathOf(name);
  if (!path.empty()) MakeFolders(path, name);
}

AnsiString ExtractTarget::NewScratchFile(int* handle) const {
  std::string pattern = root_ + "/.arctool-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw Exception("cannot create a scratch file in the folder");
  // The permissions a new file gets, not the scratch file's private ones.
  ::fchmod(fd, fileMode_);
  if (handle) *handle = fd;
  else ::close(fd);
  return Utf8ToAnsi(pattern);
}

void ExtractTarget::Commit(const AnsiString& scratch, const std::string& path) {
  const std::string from = AnsiToUtf8(scratch);
  int done = overwrite_ ? ::rename(from.c_str(), path.c_str())
                        : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (done == 0) {
    written_.insert(path);
    return;
  }
  const bool existed = errno == EEXIST;
  ::unlink(from.c_str());
  throw Exception(existed ? "file exists, not overwritten (-f overwrites)" : "cannot give the file its name");
}
