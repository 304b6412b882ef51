#!/usr/bin/env python3
"""Plants faults in the file operations, the trash, the folder dialog, single
instance, autostart and the buttons one at a time. See
tests/support/plant_faults.py.

    python3 tests/util/plant_faults.py [part of a fault's name]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import plant_faults  # noqa: E402

ROUTINES = "FileOperationMatrix"
COMPONENTS = r"^(FileComponents|FolderDialog|FolderEdit)\."
DIALOG = r"^FolderDialogX11\."
INSTANCE = r"^OneInstance\."
AUTOSTART = r"^RegistryWriting\.AutoStart"
BUTTONS = r"^ModalFixture\."
EDGES = (["test_util_routines"], r"^FileOperationEdges\.")

# (what, file, text as it is, text with the fault, ctest regex that must fail)
FAULTS = [
    ("a copied file loses its last byte", "util/routines/tree_copy.cpp",
     "WriteAll(out, buffer.data(), std::size_t(n))", "WriteAll(out, buffer.data(), std::size_t(n) - (n > 1))", ROUTINES),
    ("a copy keeps its time to the microsecond only", "util/routines/tree_copy.cpp",
     "const timespec times[2] = {st.st_atim, st.st_mtim};\n  if (!error) error = KeepOwner",
     "const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec, st.st_mtim.tv_nsec / 1000 * 1000}};\n"
     "  if (!error) error = KeepOwner", ROUTINES),
    ("a copied file loses a permission digit", "util/routines/tree_copy.cpp",
     "::fchmod(out, st.st_mode & 07777)", "::fchmod(out, st.st_mode & 07737)", ROUTINES),
    ("a copied link points one character further", "util/routines/tree_copy.cpp",
     "if (::symlink(target.c_str(), to.c_str()) != 0)", "if (::symlink((target + \"x\").c_str(), to.c_str()) != 0)",
     ROUTINES),
    ("a copied pipe takes a mode of its own", "util/routines/tree_copy.cpp",
     "if (::mkfifo(to.c_str(), 0600) != 0) return errno;\n  if (const int error = KeepOwner(owner, -1, to, st)) return error;\n"
     "  if (const int error = CopyExtendedAttributes(from, -1, to)) return error;\n"
     "  if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return errno;",
     "if (::mkfifo(to.c_str(), 0600) != 0) return errno;\n  if (const int error = KeepOwner(owner, -1, to, st)) return error;\n"
     "  if (const int error = CopyExtendedAttributes(from, -1, to)) return error;\n"
     "  if (::chmod(to.c_str(), 0600) != 0) return errno;", ROUTINES),
    ("a removal follows a link into its folder", "util/routines/tree_copy.cpp",
     "int RemoveTreeOn(const std::string& path, dev_t device, bool top) {\n  struct stat st;\n  if (::lstat(",
     "int RemoveTreeOn(const std::string& path, dev_t device, bool top) {\n  struct stat st;\n  if (::stat(", ROUTINES),
    ("a folder onto a folder replaces it", "util/routines/shell_file_operation.cpp",
     "return Below(target, item) ? Fail(EINVAL) : Merge(item, target);",
     "if (Below(target, item)) return Fail(EINVAL);\n        detail::RemoveTree(target);", ROUTINES),
    ("a name with a mask's characters is read as a mask", "util/routines/shell_file_operation.cpp",
     "if (Exists(literal)) return {literal};", "if (!HasWildcard(ExtractFileName(source)) && Exists(literal)) return {literal};",
     ROUTINES),
    ("a merged entry's name goes through Windows-1250", "util/routines/shell_file_operation.cpp",
     "Transfer(Join(item, name), Join(target, name));",
     "Transfer(Join(item, detail::ToOsName(detail::FromOsName(name))), Join(target, name));", ROUTINES),
    ("the staging name is not cut to the name limit", "util/routines/shell_file_operation.cpp",
     "detail::CutOsName(name, NAME_MAX - 1 - suffix.size())", "name", ROUTINES),
    ("a rename fills an existing folder", "util/routines/shell_file_operation.cpp",
     "if (op_.wFunc == FO_RENAME && S_ISDIR(to.st_mode)) return Fail(EEXIST);", "", ROUTINES),
    ("a type conflict replaces the old entry", "util/routines/shell_file_operation.cpp",
     "return Fail(folder ? ENOTDIR : EISDIR);", "detail::RemoveTree(target);", ROUTINES),
    ("a move across file systems does not ask whether its source can go", "util/routines/shell_file_operation.cpp",
     "if (errno != EXDEV) return Fail(errno);\n      if (const int error = detail::CheckRemovable(item)) return Fail(error);",
     "if (errno != EXDEV) return Fail(errno);", COMPONENTS),
    ("a delete does not ask whether the tree can go", "util/routines/shell_file_operation.cpp",
     "if (const int error = detail::CheckRemovable(item)) Fail(error);\n      else if",
     "if (false) Fail(0);\n      else if", COMPONENTS),
    ("a trash name is not cut to the name limit", "platform/rtl/trash.cpp",
     "NAME_MAX - std::strlen(kInfoSuffix) - suffix.size()", "NAME_MAX", ROUTINES),
    ("a trash info file's path loses its escape character", "platform/rtl/trash.cpp",
     "      out += '%';\n", "", ROUTINES),
    ("the trash names the trash folder, not the sticky folder", "platform/rtl/trash.cpp",
     "if (const int error = detail::EntryRemovalError(given)) {", "if (const int error = 0) {", COMPONENTS),
    ("a delete pairs names with \"=\"", "util/components/file_operation.cpp",
     "pairs = operation != fotDelete && ", "pairs = ", COMPONENTS),
    ("a line that names an entry is split at its \"=\"", "util/components/file_operation.cpp",
     "pairs && !EntryExists(line) ?", "pairs ?", COMPONENTS),
    ("a delete, move, copy or rename takes \".\" or \"..\" for an item", "util/routines/shell_file_operation.cpp",
     "  return name == \".\" || name == \"..\";", "  return false;", EDGES),
    ("a delete enters a file system mounted in its tree", "util/routines/tree_copy.cpp",
     "  if (MountRoot(path, st.st_dev, top ? st.st_dev : device)) return EBUSY;\n  if (::faccessat(", "  if (::faccessat(", EDGES),
    ("the routines' tree deletion empties a file system mounted in its tree", "util/routines/file_routines.cpp",
     "  if (const int error = detail::MountInTree(detail::ToOsName(folder))) {", "  if (const int error = 0) {",
     (["test_util_routines"], r"^TreeDeletion\.")),
    ("a rename makes the folder its new name lies in", "util/routines/shell_file_operation.cpp",
     "    if (op_.wFunc == FO_RENAME && !parent.empty() && !IsFolder(parent)) return Fail(ENOENT);\n", "",
     (["test_util_routines", "test_util_components"], r"^(FileOperationEdges|FileComponents)\.")),
    ("a copy across file systems splits hard links", "util/routines/tree_copy.cpp",
     "  if (first != copied.end()) return ::link(", "  if (false) return ::link(", EDGES),
    ("the copies of one operation forget each other's files of several names", "util/routines/shell_file_operation.cpp",
     "    int error = detail::CopyTree(item, staged, move_, copied_);",
     "    detail::CopiedFiles own;\n    int error = detail::CopyTree(item, staged, move_, own);", EDGES),
    ("a move looks up only files that still have several names", "util/routines/tree_copy.cpp",
     "  const auto first = copied.find({st.st_dev, st.st_ino});",
     "  const auto first = st.st_nlink > 1 ? copied.find({st.st_dev, st.st_ino}) : copied.end();", EDGES),
    ("a copy renamed into place is still looked for under its staging name", "util/routines/shell_file_operation.cpp",
     "    detail::CopiedFilesMoved(copied_, staged, target);\n", "", EDGES),
    ("a new name on a collision overwrites an existing \"x (2)\"", "util/routines/shell_file_operation.cpp",
     " + \")\" + ext;\n    if (!Exists(candidate)) return candidate;", " + \")\" + ext;\n    return candidate;", EDGES),
    ("the removability check looks at the top of the tree only", "util/routines/tree_copy.cpp",
     "    if (const int error = CheckRemovableOn(path + \"/\" + name, st.st_dev, false)) return error;\n", "", EDGES),
    ("a trash info file stays beside an entry that could not be trashed", "platform/rtl/trash.cpp",
     "    std::remove(info.c_str());\n    return false;", "    return false;", EDGES),
    ("a copied file's close is not checked", "util/routines/tree_copy.cpp",
     "  if (::close(out) != 0 && !error) error = errno;", "  ::close(out);", EDGES),
    ("a copied file keeps none of its ACL and extended attributes", "util/routines/tree_copy.cpp",
     "  if (!error) error = CopyExtendedAttributes(from, out, to);\n", "", EDGES),
    ("a copied folder keeps none of its ACLs and extended attributes", "util/routines/tree_copy.cpp",
     "  if (const int error = CopyExtendedAttributes(from, -1, to)) return error;\n"
     "  if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return errno;\n  return KeepTimes(to, st, false);\n}\n\n// A file met",
     "  if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return errno;\n  return KeepTimes(to, st, false);\n}\n\n// A file met",
     EDGES),
    ("a delete to the trash takes a tree holding a mount point along", "util/routines/shell_file_operation.cpp",
     "if (const int error = detail::MountInTree(item)) Fail(error);", "if (false) Fail(0);", EDGES),
    ("a file sent to \"name/\" becomes that name", "util/routines/shell_file_operation.cpp",
     "if (!intoFolder && written.back() == '/' &&", "if (false &&", EDGES),
    ("a new name on a collision takes a dot in a folder above for an extension", "util/routines/shell_file_operation.cpp",
     "dot != OsPath::npos && dot > target.find_last_of('/');", "dot != OsPath::npos;", EDGES),
    ("a folder's new name on a collision takes its dot for an extension", "util/routines/shell_file_operation.cpp",
     "const bool hasExt = !folder && ", "const bool hasExt = ", EDGES),
    ("a merge moves entries before it knows the whole source can go", "util/routines/shell_file_operation.cpp",
     "    if (move_) {\n      if (const int error = detail::CheckRemovable(item)) return Fail(error);\n    }\n"
     "    std::vector<std::string> names;", "    std::vector<std::string> names;", EDGES),
    ("\"%\" in a lock name is not escaped", "util/components/one_instance.cpp",
     "    else if (c == '%') escaped += \"%25\";\n", "", (["test_util_one_instance", "one_instance_peer"], INSTANCE)),
    ("another user's trash folder is taken as ours", "platform/rtl/trash.cpp",
     "if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {", "if (!S_ISDIR(st.st_mode)) {",
     (["test_rtl_trash"], r"^TopTrash\.")),
    ("the path conversions keep a missing step", "util/components/folder_dialog.cpp",
     "result = PathDelim + (found ? rest.substr(delim + 1) : AnsiString()) + result;",
     "result = PathDelim + rest.substr(delim + 1) + result;", COMPONENTS),
    ("the dialog starts at the folder as written", "util/components/folder_dialog.cpp",
     "? StartFolder(folderName_) :", "? WithoutTrailingDelim(folderName_) :", DIALOG),
    ("the dialog lists no linked folder", "util/components/folder_dialog.cpp",
     "return (rec.Attr & faDirectory) || ((rec.Attr & faSymLink) && DirectoryExists(path));",
     "return (rec.Attr & faDirectory);", DIALOG),
    ("the dialog cannot pass a folder it may not read", "util/components/folder_dialog.cpp",
     "if (!next.empty() && names.IndexOf(next) < 0", "if (false && names.IndexOf(next) < 0", DIALOG),
    ("a long title's lock name is not cut", "util/components/one_instance.cpp",
     "if (file.size() > NAME_MAX) file =", "if (false) file =", INSTANCE),
    ("a lock that cannot be made counts as no other copy", "util/components/one_instance.cpp",
     "another = defaultLock < 0 && Failed(errno);", "another = defaultLock < 0 && errno == EWOULDBLOCK;", INSTANCE),
    ("the main form is not held back", "util/components/one_instance.cpp",
     "Application->SetShowMainForm(false);\n", "", INSTANCE),
    ("an autostart entry names a program with \"%\" first", "util/routines/registry_writing.cpp",
     "else if (fileName.find('%') != AnsiString::npos)", "else if (false)", AUTOSTART),
    ("Alt and a button's letter press nothing", "platform/gui/std_controls.cpp",
     "if (const char hot = GetHotkey(Caption()); hot &&", "if (const char hot = GetHotkey(Caption()); false && hot &&",
     BUTTONS),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
