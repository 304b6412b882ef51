// Copies and removals of files and folder trees by the names the kernel
// holds (which need not be ones Windows-1250 can write). A copy keeps what a
// move within one file system keeps: the bytes, the permission bits, the
// extended attributes with the ACLs (or it fails), links as links, pipes as
// pipes, the access and modification times and, for a move, the owner where
// this user may give it. A failure comes back as the
// system's error number of the step that failed, so a full disk reads "No
// space left on device" and a read-only one "Read-only file system".
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace detail {

// The files a run of copies met under more than one name, by device and
// inode, and where their first copy is: a copy that meets one again links
// the new name to that copy, so one file under several names stays one.
using CopiedFiles = std::map<std::pair<dev_t, ino_t>, std::string>;

// Copies the entry at from (a file, a symbolic link, a named pipe, or a
// folder with everything below it) to to, which must not exist yet; files
// under several names (hard links), in the tree or in the earlier copies of
// copied, are one file under those names in the copies too. 0 on
// success, else the errno of the step that failed; a part of the copy may
// then be left at to for the caller to remove. Other kinds of entry
// (sockets, devices) fail with ENOTSUP. owner: keep the owner and group (a
// move's copy).
int CopyTree(const std::string& from, const std::string& to, bool owner, CopiedFiles& copied);
// The copies below from are now below to (renamed into place), or gone.
void CopiedFilesMoved(CopiedFiles& copied, const std::string& from, const std::string& to);
void CopiedFilesGone(CopiedFiles& copied, const std::string& root);

// The names in a folder but "." and "..", sorted; 0 or the errno of reading it.
int FolderNames(const std::string& path, std::vector<std::string>& names);

// Removes the entry at path, a folder with everything below it; links are
// removed as links, never followed, and a file system mounted inside is
// never entered (EBUSY, as for the mount point itself). 0, or the errno of
// the first step that failed (what could be removed before it is gone).
int RemoveTree(const std::string& path);

// 0 when this user may remove the entry at path, and for a folder everything
// below it, else the errno removing it would meet: EROFS, EACCES for a
// folder that may not be changed or read, EPERM for another user's entry in
// a sticky folder.
int CheckRemovable(const std::string& path);

}  // namespace detail
