// The shell's file operation over plain system calls, on the names the
// kernel holds: the lists come in Windows-1250 and become kernel names once;
// entries found in folders (a mask's matches, a merged folder's entries)
// keep their own bytes, so a name Windows-1250 cannot write is still that
// one entry. A source that names an entry is that entry whatever characters
// it holds; only one that names nothing is read as a mask. Targets: an
// existing folder takes the items by name; one source to a new name is
// copied to that name; several sources make the target folder; a rename's
// target is always the new name; one written as a folder ("name/") that is
// none takes no file. A real folder never replaces, nor is
// replaced by, anything but a folder (onto which it merges entry by entry).
// A copy, and a move across file systems, is built under a name of its own
// beside the target and renamed into place only when whole; a move across
// file systems, and a delete, first make sure the source may be removed, so
// it goes whole or stays. No item is named "." or "..", and a delete (to
// the trash too) stops at a file system mounted in its tree before it
// removes anything.
#include "util/routines/shell_file_operation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/rtl/file_search.h"
#include "platform/rtl/files.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/trash.h"
#include "util/routines/tree_copy.h"

namespace fs = std::filesystem;

namespace {

using OsPath = std::string;  // a path as the kernel holds it (UTF-8 bytes)

std::vector<AnsiString> NulList(const char* list) {
  std::vector<AnsiString> out;
  if (!list) return out;
  for (const char* p = list; *p; p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

bool HasWildcard(const AnsiString& name) { return name.find_first_of("*?") != AnsiString::npos; }

bool Look(const OsPath& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

bool Exists(const OsPath& path) {
  struct stat st;
  return Look(path, st);
}

// A folder, or a link to one.
bool IsFolder(const OsPath& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OsPath NameOf(const OsPath& path) { return path.substr(path.find_last_of('/') + 1); }

OsPath FolderOf(const OsPath& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == OsPath::npos) return OsPath();
  return slash == 0 ? OsPath("/") : path.substr(0, slash);
}

OsPath Join(const OsPath& folder, const OsPath& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

OsPath WithoutTrailingSlash(OsPath path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "dir/." or "dir/sub/..": a name for a folder that is no entry of its own
// folder, which no item may name (rm refuses them too).
bool DotName(const AnsiString& source) {
  const OsPath name = NameOf(WithoutTrailingSlash(detail::ToOsName(source)));
  return name == "." || name == "..";
}

// The entries of the source's folder whose names fit its mask, by their kernel names.
std::vector<OsPath> Matches(const AnsiString& source, bool filesOnly) {
  const AnsiString mask = ExtractFileName(source);
  const OsPath folder = detail::ToOsName(ExtractFilePath(source));
  std::vector<std::string> names;
  detail::FolderNames(folder.empty() ? "." : folder, names);
  std::vector<OsPath> items;
  for (const std::string& name : names) {
    const OsPath item = folder + name;
    struct stat st;
    if (!MatchesMask(detail::FromOsName(name), mask) || !Look(item, st)) continue;
    if (!(filesOnly && S_ISDIR(st.st_mode))) items.push_back(item);
  }
  return items;
}

// The items a source names: the entry of that name, else what its mask matches.
std::vector<OsPath> Expand(const AnsiString& source, bool filesOnly, bool& masked) {
  const OsPath literal = WithoutTrailingSlash(detail::ToOsName(source));
  masked = false;
  if (Exists(literal)) return {literal};
  if (!HasWildcard(ExtractFileName(source))) return {};
  masked = true;
  return Matches(source, filesOnly);
}

// "name (2).ext", "name (3).ext", ... : the first that is free; a folder's
// name has no extension ("v1.2 (2)").
OsPath FreeName(const OsPath& target, bool folder) {
  const std::size_t dot = target.find_last_of('.');
  const bool hasExt = !folder && dot != OsPath::npos && dot > target.find_last_of('/');
  const OsPath ext = hasExt ? target.substr(dot) : OsPath();
  const OsPath stem = target.substr(0, target.size() - ext.size());
  for (int n = 2;; ++n) {
    const OsPath candidate = stem + " (" + std::to_string(n) + ")" + ext;
    if (!Exists(candidate)) return candidate;
  }
}

// A name beside path that nothing holds: ".name.tag", ".name.tag2", ...,
// the name cut where the whole would pass the file system's limit.
OsPath FreePath(const OsPath& path, const std::string& tag) {
  const OsPath name = NameOf(path);
  for (int n = 1;; ++n) {
    const std::string suffix = tag + (n > 1 ? std::to_string(n) : "");
    const OsPath candidate = Join(FolderOf(path), "." + detail::CutOsName(name, NAME_MAX - 1 - suffix.size()) + suffix);
    if (!Exists(candidate)) return candidate;
  }
}

int ErrorOf(const std::error_code& ec) { return ec.value() ? ec.value() : EIO; }

// Whether path lies below folder, links resolved.
bool Below(const OsPath& path, const OsPath& folder) {
  std::error_code ec;
  const fs::path outer = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) return false;
  const fs::path inner = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return false;
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end() && i != inner.end(); ++o, ++i)
    if (*o != *i) return false;
  return o == outer.end() && i != inner.end();
}

class Operation {
public:
  explicit Operation(const SHFILEOPSTRUCTA& op)
      : op_(op), move_(op.wFunc == FO_MOVE || op.wFunc == FO_RENAME), filesOnly_(op.fFlags & FOF_FILESONLY) {}

  int Run() {
    const std::vector<AnsiString> sources = NulList(op_.pFrom);
    const std::vector<AnsiString> targets = NulList(op_.pTo);
    if (op_.wFunc == FO_DELETE) {
      for (const AnsiString& s : sources) DeleteSource(s);
      return result_;
    }
    if (op_.wFunc != FO_COPY && op_.wFunc != FO_MOVE && op_.wFunc != FO_RENAME) return EINVAL;
    const bool rename = op_.wFunc == FO_RENAME;
    const bool paired = (op_.fFlags & FOF_MULTIDESTFILES) || rename;
    for (size_t i = 0; i < sources.size(); ++i) {
      const AnsiString target = paired ? (i < targets.size() ? targets[i] : AnsiString()) : Front(targets);
      if (DotName(sources[i])) {
        Fail(EINVAL);
        continue;
      }
      bool masked = false;
      const std::vector<OsPath> items = Expand(sources[i], filesOnly_, masked);
      if (items.empty()) Fail(ENOENT);
      if (target.empty() && !items.empty()) Fail(EINVAL);
      if (target.empty()) continue;
      const OsPath written = detail::ToOsName(target), to = WithoutTrailingSlash(written);
      // A rename's target is the new name; otherwise one item to a name that
      // is no folder becomes that name, and the target is a folder.
      const bool intoFolder =
          !rename && (IsFolder(to) || (!paired && (sources.size() > 1 || items.size() > 1 || masked)));
      for (const OsPath& item : items) {
        // "name/" names a folder: only a folder becomes it (cp and mv refuse the rest too).
        struct stat st;
        if (!intoFolder && written.back() == '/' && Look(item, st) && !S_ISDIR(st.st_mode)) Fail(ENOTDIR);
        else Transfer(item, intoFolder ? Join(to, NameOf(item)) : to);
      }
    }
    return result_;
  }

private:
  static AnsiString Front(const std::vector<AnsiString>& list) { return list.empty() ? AnsiString() : list[0]; }

  void Fail(int code) {
    if (!result_) result_ = code;
    ++failures_;
  }

  void DeleteSource(const AnsiString& source) {
    if (DotName(source)) return Fail(EINVAL);
    bool masked = false;
    const std::vector<OsPath> items = Expand(source, filesOnly_, masked);
    // A mask that matches nothing in an existing folder has nothing to do; any other source that names nothing fails.
    const AnsiString folder = ExtractFilePath(source);
    if (items.empty() && (!HasWildcard(ExtractFileName(source)) || (!folder.empty() && !DirectoryExists(folder))))
      Fail(ENOENT);
    for (const OsPath& item : items) {
      if (op_.fFlags & FOF_ALLOWUNDO) {
        // The trash takes a tree by a rename, which takes a file system
        // mounted in it along: emptying the trash would remove its files.
        AnsiString reason;
        if (const int error = detail::MountInTree(item)) Fail(error);
        else if (!detail::MoveOsPathToTrash(item, reason)) Fail(errno ? errno : EIO);
        continue;
      }
      // A tree that cannot go whole is left whole.
      if (const int error = detail::CheckRemovable(item)) Fail(error);
      else if (const int error = detail::RemoveTree(item)) Fail(error);
    }
  }

  void Transfer(const OsPath& item, OsPath target) {
    struct stat from, to;
    if (!Look(item, from)) return Fail(errno);
    const bool folder = S_ISDIR(from.st_mode);
    if (Look(target, to)) {
      if (from.st_dev == to.st_dev && from.st_ino == to.st_ino) return Fail(EEXIST);  // onto itself
      // A rename gives a new name: it never fills or replaces a folder.
      if (op_.wFunc == FO_RENAME && S_ISDIR(to.st_mode)) return Fail(EEXIST);
      if (op_.fFlags & FOF_RENAMEONCOLLISION) {
        target = FreeName(target, folder);
      } else if (!(op_.fFlags & FOF_NOCONFIRMATION)) {
        return Fail(EEXIST);  // nobody to ask: the existing target stays
      } else if (folder != S_ISDIR(to.st_mode)) {
        // A folder and anything else of one name: both stay, as the shell keeps them even under "yes to all".
        return Fail(folder ? ENOTDIR : EISDIR);
      } else if (folder) {
        return Below(target, item) ? Fail(EINVAL) : Merge(item, target);
      }
    }
    if (folder && Below(target, item)) return Fail(EINVAL);  // would copy itself without end
    std::error_code ec;
    const OsPath parent = FolderOf(target);
    // A rename gives a new name in a folder that is there; it makes none.
    if (op_.wFunc == FO_RENAME && !parent.empty() && !IsFolder(parent)) return Fail(ENOENT);
    if (!parent.empty()) fs::create_directories(fs::path(parent), ec);
    if (ec) return Fail(ErrorOf(ec));
    // On one file system a move is a rename, which replaces an old entry of
    // the same kind in one step.
    if (move_) {
      if (::rename(item.c_str(), target.c_str()) == 0) return;
      if (errno != EXDEV) return Fail(errno);
      if (const int error = detail::CheckRemovable(item)) return Fail(error);
    }
    // Everything else is built whole under a name of its own beside the
    // target first: a failed copy leaves the source and any old target as
    // they were.
    const OsPath staged = FreePath(target, ".partial");
    int error = detail::CopyTree(item, staged, move_, copied_);
    if (!error && ::rename(staged.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
      detail::RemoveTree(staged);
      detail::CopiedFilesGone(copied_, staged);
      return Fail(error);
    }
    detail::CopiedFilesMoved(copied_, staged, target);
    if (move_) {
      if (const int removal = detail::RemoveTree(item)) Fail(removal);
    }
  }

  // A folder onto an existing folder of the same name merges entry by entry:
  // entries of the same name are replaced as single items are, all others of
  // the old folder stay. A moved folder goes once all its entries went.
  void Merge(const OsPath& item, const OsPath& target) {
    if (move_) {
      if (const int error = detail::CheckRemovable(item)) return Fail(error);
    }
    std::vector<std::string> names;
    if (const int error = detail::FolderNames(item, names)) return Fail(error);
    const int failedBefore = failures_;
    for (const std::string& name : names) Transfer(Join(item, name), Join(target, name));
    if (!move_ || failures_ != failedBefore) return;
    if (::rmdir(item.c_str()) != 0) Fail(errno);
  }

  const SHFILEOPSTRUCTA& op_;
  const bool move_;
  const bool filesOnly_;
  int result_ = 0;
  int failures_ = 0;
  detail::CopiedFiles copied_;  // the items' files of several names, one file in the copies too
};

}  // namespace

int SHFileOperationA(SHFILEOPSTRUCTA* operation) {
  if (!operation) return EINVAL;
  operation->fAnyOperationsAborted = 0;
  return Operation(*operation).Run();
}
