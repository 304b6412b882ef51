#!/usr/bin/env python3
"""Plants faults in the file operations, the trash, the folder dialog, single
instance, autostart and the buttons one at a time, rebuilds the suite that
should catch each and runs it: every fault must make it fail. A fault no test
catches is a hole in the tests. Not run in CI (each fault is a rebuild); its
last result is kept in plant_faults.last beside it.

    python3 tests/util/plant_faults.py [BUILD_DIR]   (default: build)
"""
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()

ROUTINES = ("test_util_routines", "*FileOperationMatrix*")
COMPONENTS = ("test_util_components", "FileComponents.*:FolderDialog.*:FolderEdit.*")
DIALOG = ("test_util_desktop_x11", "FolderDialogX11.*")
INSTANCE = ("test_util_one_instance", "OneInstance.*")
AUTOSTART = ("test_util_routines", "RegistryWriting.AutoStart*")
BUTTONS = ("test_gui_forms", "ModalFixture.*")

# (what, file, text as it is, text with the fault, suite)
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
     "  if (::chmod(to.c_str(), st.st_mode & 07777) != 0)",
     "if (::mkfifo(to.c_str(), 0600) != 0) return errno;\n  if (const int error = KeepOwner(owner, -1, to, st)) return error;\n"
     "  if (::chmod(to.c_str(), 0600) != 0)", ROUTINES),
    ("a removal follows a link into its folder", "util/routines/tree_copy.cpp",
     "int RemoveTree(const std::string& path) {\n  struct stat st;\n  if (::lstat(",
     "int RemoveTree(const std::string& path) {\n  struct stat st;\n  if (::stat(", ROUTINES),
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


def run(command, **kw):
    return subprocess.run(command, cwd=BUILD, capture_output=True, text=True, **kw)


def plant(what, file, old, new, suite):
    path = ROOT / file
    original = path.read_text()
    if original.count(old) != 1:
        return f"NOT PLANTED ({original.count(old)} matches in {file})"
    path.write_text(original.replace(old, new))
    try:
        target, pattern = suite
        built = run(["cmake", "--build", ".", "-j", "4", "--target", target])
        if built.returncode != 0:
            return "does not build"
        command = [f"tests/{'platform/gui' if target.startswith('test_gui') else 'util'}/{target}",
                   f"--gtest_filter={pattern}"]
        if target.endswith("_x11"):
            command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -dpi 96"] + command
        result = run(command, env={**os.environ, "GTEST_BRIEF": "1"}, timeout=1800)
        failed = {line[13:].split(",")[0].split(" (")[0] for line in result.stdout.splitlines()
                  if line.startswith("[  FAILED  ] ") and "listed below" not in line}
        if "[==========] 0 tests from" in result.stdout or "[==========]" not in result.stdout:
            return "no test ran"
        return f"caught ({len(failed)} failing tests)" if result.returncode != 0 else "MISSED"
    finally:
        path.write_text(original)


def main():
    lines = []
    for number, (what, file, old, new, suite) in enumerate(FAULTS, 1):
        outcome = plant(what, file, old, new, suite)
        line = f"{number:2}. {what} ({file}): {outcome}"
        print(line, flush=True)
        lines.append(line)
    # Leave the build as the sources are.
    run(["cmake", "--build", ".", "-j", "4"])
    missed = [l for l in lines if "caught" not in l]
    summary = f"{len(lines) - len(missed)} of {len(lines)} planted faults caught"
    print(summary)
    (pathlib.Path(__file__).with_name("plant_faults.last")).write_text("\n".join(lines + [summary]) + "\n")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
