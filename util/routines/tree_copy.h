// Copies of files and folder trees that keep what a move within one file
// system keeps: the bytes, the permission bits, links as links, the access
// and modification times and, for a move, the owner where this user may
// give it. A failure comes back as the system's error
// number of the step that failed, so a full disk reads "No space left on
// device" and a read-only one "Read-only file system".
#pragma once

#include <string>

namespace detail {

// Copies the entry at from (a file, a symbolic link, or a folder with
// everything below it) to to, which must not exist yet. 0 on success, else
// the errno of the step that failed; a part of the copy may then be left at
// to for the caller to remove. Other kinds of entry (pipes, devices) fail
// with ENOTSUP. owner: keep the owner and group (a move's copy).
int CopyTree(const std::string& from, const std::string& to, bool owner);

}  // namespace detail
