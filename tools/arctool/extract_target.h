// Where extracted members land. Member names arrive in UTF-8 and reach the
// file system whole, so names outside the system's code page survive. Each
// member gets its own file: a name that climbs out of the folder or names a
// folder where a file belongs is refused, a link is made only when it leads
// to a place inside the folder as the whole extracted tree will have it, a
// second member on a path already written is refused, and an existing file
// is replaced only when the caller asked for it. Data goes to a file without
// a name (or, to replace a file or where the file system keeps none, a
// scratch file in the folder) and takes its name only once it is complete.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>

#include <map>
#include <string>
#include <unordered_set>

#include "platform/rtl/strings.h"

// A member's file while it is written: unnamed, or under a scratch name
// where unnamed files cannot be made, until ExtractTarget::CommitFile names
// it, so a member cut short or failing never stands under its name.
class MemberFile {
public:
  MemberFile() = default;
  MemberFile(const MemberFile&) = delete;
  MemberFile& operator=(const MemberFile&) = delete;
  // Closes the file; a scratch file that got no name is removed.
  ~MemberFile();
  int Handle() const { return fd_; }

private:
  friend class ExtractTarget;
  int fd_ = -1;
  std::string scratch_;  // empty for an unnamed file
};

class ExtractTarget {
public:
  // Folder is created when missing.
  ExtractTarget(const AnsiString& folder, bool overwrite);
  ExtractTarget(const ExtractTarget&) = delete;
  ExtractTarget& operator=(const ExtractTarget&) = delete;
  ~ExtractTarget();

  // The member's path under the folder, with its parent folders made.
  // Raises Exception naming why the member cannot be placed.
  std::string PlaceFile(const std::string& name);
  void PlaceFolder(const std::string& name);
  // The symbolic links the archive will make (member name: target), so each
  // link is judged against the finished tree whatever the members' order, and
  // nothing is written into a place where one of them will stand.
  void SetArchiveLinks(const std::map<std::string, std::string>& links);
  // Makes the symbolic link Name leading to Target, when Target stays inside
  // the folder; raises Exception naming why not otherwise.
  // Times, when given, become the link's own (not its target's).
  void PlaceLink(const std::string& name, const std::string& target, const timespec* times);
  // Makes Name a second name of the file the member Target was extracted to.
  void PlaceHardLink(const std::string& name, const std::string& target);
  // What the path a member name comes to is known by, so that members of one
  // path can be told apart from others: its part below the folder, or for a
  // name that comes to no path the name itself, apart from every path.
  static std::string KeyOf(const std::string& name);
  // Where no two members can come to one path (a tar whose members a later
  // one replaces are skipped), the paths written need not all be held, only
  // those of these keys, which hard links name: another member is then
  // refused on those paths alone.
  void RememberOnly(std::unordered_set<std::string> keys);
  // The permissions an archive keeps for a file or folder, as a new one gets
  // them here (without what the umask takes away).
  void ApplyMode(const std::string& path, uint32_t mode) const;
  // Where PlaceFolder put the folder; empty for the folder itself.
  std::string FolderPath(const std::string& name) const { return PathOf(name); }
  // A new empty scratch file in the folder, in the system's code page as the
  // archive library takes names, with the permissions a new file gets, or
  // those of Mode as ApplyMode gives them. With Handle the file stays open
  // for writing and the caller closes *Handle.
  AnsiString NewScratchFile(int* handle = nullptr, const uint32_t* mode = nullptr) const;
  // Gives the finished scratch file its path; refuses, removing the scratch
  // file, when a file appeared there meanwhile and overwriting is off.
  void Commit(const AnsiString& scratch, const std::string& path);
  // A new file for the member at Path (from PlaceFile), open for writing, with
  // the permissions a new file gets, or those of Mode as ApplyMode gives them.
  void OpenFile(const std::string& path, const uint32_t* mode, MemberFile& file) const;
  // Gives the finished file its path, as Commit does.
  void CommitFile(MemberFile& file, const std::string& path);

private:
  // Name's path below Root; empty for Root itself.
  static std::string PathBelow(const std::string& root, const std::string& name);
  std::string PathOf(const std::string& name) const { return PathBelow(root_, name); }
  void Remember(const std::string& path);
  // A path under the folder without the folder's own: the key of written_,
  // short, as a large archive's members are many.
  std::string Below(const std::string& path) const { return path.substr(root_.size()); }
  bool StaysInside(const std::string& path, const std::string& target) const;
  bool LinkAt(const std::string& path, std::string& target) const;
  void MakeFolders(const std::string& path, const std::string& name);
  [[noreturn]] static void RefuseTaken(const std::string& path);

  std::string root_;
  bool overwrite_;
  std::unordered_set<std::string> written_;  // by Below
  std::unordered_set<std::string> remembered_;  // the keys written_ takes, unless rememberAll_
  bool rememberAll_ = true;
  std::unordered_set<std::string> folders_;
  std::unordered_set<std::string> links_;
  std::map<std::string, std::string> archiveLinks_;  // path: target
  mode_t fileMode_ = 0;
  mode_t umask_ = 0;
  bool unnamedFiles_ = false;  // files may be made unnamed and linked to their path
  int rootHandle_ = -1;  // the folder, which unnamed files are made and linked from
  bool linksFromHandle_ = true;  // false once linking a descriptor itself proved not allowed
};
