// The recycle bin, as the freedesktop.org trash lays it out: an item on the
// file system of the home trash ($XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash) goes there; an item on another file system goes to
// that file system's own trash in its top folder, .Trash/<uid> when an
// administrator made .Trash (a sticky folder, not a link), else .Trash-<uid>.
// Each item lands in files/ with its origin and deletion time in
// info/<name>.trashinfo (a name too long for that is shortened; the info
// file keeps the whole original path). An item that cannot be moved to a trash stays where
// it is; nothing is ever deleted outright or copied across file systems.
#pragma once

#include <string>

#include "platform/rtl/strings.h"

// Moves a file or folder (a link is moved as the link) to the trash under a
// name not used there yet. False when it could not be trashed; reason then
// says why (the system's message for the step that failed) and errno holds
// that step's error number.
bool MoveToTrash(const AnsiString& path, AnsiString& reason);
bool MoveToTrash(const AnsiString& path);

namespace detail {
// The same for a path as the kernel holds it (UTF-8 bytes), whose name need
// not be one Windows-1250 can write.
bool MoveOsPathToTrash(const std::string& path, AnsiString& reason);
}  // namespace detail
