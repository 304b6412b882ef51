// Copying an entry's extended attributes, its ACLs among them, to another
// entry: what a save of a settings file and a copy of a tree keep, so that
// nobody gains or loses access to the new entry.
#pragma once

#include <string>

namespace detail {

// Gives the entry `to` (through fd where one is open, else by its name, a
// link not followed) the extended attributes of the entry `from` and no
// others (a folder's default ACL gave it some of its own); the attribute
// named skip is neither copied nor removed. 0, or the errno of the step
// that failed (ENOTSUP where `to` cannot hold one that `from` has).
int CopyExtendedAttributes(const std::string& from, int fd, const std::string& to, const std::string& skip = "");

}  // namespace detail
