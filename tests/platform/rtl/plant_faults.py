#!/usr/bin/env python3
"""Plants faults in the settings files (their encoding, writes, lock, shared
rights and killed writers) one at a time. See tests/support/plant_faults.py.

    python3 tests/platform/rtl/plant_faults.py [part of a fault's name]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "support"))
import plant_faults  # noqa: E402

INI = (["test_rtl_ini"], r"^IniFile")
SWEEP = (["test_rtl_ini_sweep"], r"^IniEncodingSweep\.")
WINDOW = (["test_app_window_settings"], "WindowSettings")
SHARED = (["test_rtl_ini", "test_util_routines"], r"^(IniFile|RegistryWriting\.)")

FILES = (["test_rtl_files"], r"^Files\.DeleteTree")
TEXT = (["test_rtl_text"], r"^StringHelpers\.")

# (what, file, text as it is, text with the fault, (targets, ctest regex that must fail))
FAULTS = [
    ("a tree deletion empties a file system mounted in its tree", "platform/rtl/files.cpp",
     "  if (const int error = detail::MountInTree(ToOsName(full))) {", "  if (const int error = 0) {", FILES),
    ("a folder bound from the tree's own file system is no mount point", "platform/rtl/files.cpp",
     "  return statx(AT_FDCWD,", "  return false && statx(AT_FDCWD,", FILES),
    ("the mount check looks at the top of the tree only", "platform/rtl/files.cpp",
     "    if (const int error = MountInTreeOn(path + \"/\" + name, st.st_dev, false)) return error;\n", "", FILES),
    ("a write does not say the encoding its bytes alone would lose", "platform/rtl/ini_encoding.cpp",
     "  if (GuessIniEncoding(JoinIniFile(text)) == text.encoding) return;",
     "  return;", SWEEP),
    ("the encoding comment line is not read", "platform/rtl/ini_encoding.cpp",
     "  if (const std::optional<TIniEncoding> mark = LeadingEncodingMark(bytes)) return *mark;", "", INI),
    ("a capital after a small letter is Windows-1250 text", "platform/rtl/ini_encoding.cpp",
     "  if (u_islower(before) && u_isupper(a)) return false;", "", SWEEP),
    ("a sign inside a word is Windows-1250 text", "platform/rtl/ini_encoding.cpp",
     "  if (!u_isalpha(b)) return !u_isalpha(after) && !u_isalpha(before);", "  if (!u_isalpha(b)) return true;", SWEEP),
    ("\"Ě\" after a vowel is Czech text", "platform/rtl/ini_encoding.cpp",
     ".find(before) != std::u16string_view::npos)\n    return false;", ".find(before) != std::u16string_view::npos)\n    return true;", SWEEP),
    ("a small letter among capitals is UTF-8 text", "platform/rtl/ini_encoding.cpp",
     "  if (SmallAmongCapitals(chars, i)) return TVerdict::Against;", "", SWEEP),
    ("a lone CR ends no line", "platform/rtl/ini_encoding.cpp",
     "    size_t end = body.find_first_of(\"\\r\\n\", pos);", "    size_t end = body.find('\\n', pos);", INI),
    ("only the first copy of a section is searched", "platform/rtl/ini_files.cpp",
     "      if (key && AnsiSameText(*key, ident)) return i;\n    }\n  return kNone;",
     "      if (key && AnsiSameText(*key, ident)) return i;\n      break;\n    }\n  return kNone;", INI),
    ("a killed writer's copy is not swept", "platform/rtl/file_replace.cpp",
     "  SweepTemporaryCopies(path);\n", "", INI),
    ("a copy that cannot keep the owner replaces the file all the same", "platform/rtl/file_replace.cpp",
     "    if (::fchown(fd, old.st_uid, old.st_gid) != 0 ||",
     "    if ((::fchown(fd, old.st_uid, old.st_gid) != 0 && false) ||", INI),
    ("a file the writer cannot open for reading is not locked", "platform/rtl/file_replace.cpp",
     "    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);",
     "    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);", INI),
    ("a file replaced while waiting for its lock is taken as locked", "platform/rtl/file_replace.cpp",
     "SameFile(locked, now)) return;", "true) return;", INI),
    ("a shorter text in place leaves the old tail", "platform/rtl/file_replace.cpp",
     "  if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0) error = errno;\n  const int closed",
     "  const int closed", INI),
    ("a save gives the new file none of the old one's extended attributes (its ACL)", "platform/rtl/file_replace.cpp",
     "::fchmod(fd, old.st_mode & 07777) != 0 ||\n        detail::CopyExtendedAttributes(path, fd, path, kCopyMark) != 0) {",
     "::fchmod(fd, old.st_mode & 07777) != 0) {", SHARED),
    ("the program's saves give its ini none of the old one's ACL", "platform/rtl/file_replace.cpp",
     "::fchmod(fd, old.st_mode & 07777) != 0 ||\n        detail::CopyExtendedAttributes(path, fd, path, kCopyMark) != 0) {",
     "::fchmod(fd, old.st_mode & 07777) != 0) {", (["test_app_window_settings", "vorbex05"], r"^WindowSettings\.AnIniShared")),
    ("a save removes a user's file named like a writer's copy", "platform/rtl/file_replace.cpp",
     "if (it->path().filename().string().starts_with(prefix) && MarkedCopy(it->path().string()))",
     "if (it->path().filename().string().starts_with(prefix))", SHARED),
    ("the mark of a writer's copy stays on the saved file", "platform/rtl/file_replace.cpp",
     "  ::lremovexattr(path.c_str(), kCopyMark);\n  return 0;", "  return 0;", INI),
    ("no copy counts as a writer's own", "platform/rtl/file_replace.cpp",
     "  return ::lstat(name.c_str(), &st) == 0 && S_ISREG", "  return false && ::lstat(name.c_str(), &st) == 0 && S_ISREG",
     INI),
    ("a save keeps the rights a new copy took from the folder's default ACL", "platform/rtl/extended_attributes.cpp",
     "    if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;", "    continue;", INI),
    ("a save splits a file of several names", "platform/rtl/file_replace.cpp",
     "  if (existed && S_ISREG(old.st_mode) && old.st_nlink > 1) return RewriteInPlace(path, bytes);\n", "", INI),
    ("a file bound in place cannot be saved", "platform/rtl/file_replace.cpp",
     "return error == EBUSY && existed ? RewriteInPlace(path, bytes) : error;", "return error;", INI),
    ("an encoding mark with a blank after its sign is a plain comment", "platform/rtl/ini_encoding.cpp",
     "const AnsiString name = Trim(text.substr(1, equals - 1))", "const AnsiString name = text.substr(1, equals - 1)",
     INI),
    ("a write gives every line the first line's end", "platform/rtl/ini_encoding.cpp",
     "body += line + (line.eol.empty() ? text.eol : line.eol);", "body += line + text.eol;", INI),
    ("the encoding line counts only as the first line", "platform/rtl/ini_encoding.cpp",
     "    if (!OpeningLine(line)) break;\n    if (const std::optional<TIniEncoding> mark",
     "    if (pos > 0) break;\n    if (const std::optional<TIniEncoding> mark", INI),
    ("a write adds an encoding line beside the file's own", "platform/rtl/ini_encoding.cpp",
     "    if (IniEncodingMark(line)) {\n      line = mark;\n      return;\n    }\n", "", INI),
    ("a FIFO in the settings file's place is waited on", "platform/rtl/ini_files.cpp",
     "O_RDONLY | O_NONBLOCK | O_CLOEXEC);\n  if (fd < 0) {", "O_RDONLY | O_CLOEXEC);\n  if (fd < 0) {", INI),
    ("a folder in the settings file's place reads as an empty file", "platform/rtl/ini_files.cpp",
     "  if (looked || !S_ISREG(st.st_mode)) {", "  if (looked) {", INI),
    ("a folder the program cannot read exactly is backed up all the same", "app/window/main_form_util.cpp",
     "    if (FormStorage1->ReadInexactly(FormStorage1->IniSection(), key, text)) return key;", "", WINDOW),
    ("a value with a blank at an end is written plain", "platform/rtl/ini_files.cpp",
     "  else if (BlankAtAnEnd(value))\n    line = key + \"=\\\"\" + value + \"\\\"\";\n", "", INI),
    ("a quoted name with a plain value keeps its quotes", "platform/rtl/ini_files.cpp",
     "    return Entry{key->first, std::string(line.substr(pos + 1)), false};", "    return std::nullopt;", INI),
    ("a value whose bytes say nothing either way is read for sure", "platform/rtl/ini_encoding.cpp",
     "  return {evidence == TUtf8Evidence::Against, bytes};", "  return {true, bytes};", INI),
    ("an encoding the mark line says counts as guessed", "platform/rtl/ini_encoding.cpp",
     "LeadingEncodingMark(bytes) != text.encoding;", "LeadingEncodingMark(bytes) != text.encoding || true;", INI),
    ("stored texts lose their blanks", "util/components/props_storage.cpp",
     "  return EmptyIsValue(kind) || kind == tkChar ? text : Trim(text);", "  return Trim(text);",
     (["test_util_components"], r"^(FormStorage|PropsStorage)\.")),
    ("a doubtful reading is not kept", "util/components/form_storage.cpp",
     "    if (!doubt.certain || doubt.other)\n", "    if (false)\n", WINDOW),
    ("a folder read without certainty is made", "app/window/main_form_util.cpp",
     "    if (!doubt->certain || (doubt->other", "    if ((doubt->other", WINDOW),
    ("the other reading's folder is not looked for", "app/window/main_form_util.cpp",
     "(doubt->other && std::filesystem::is_directory(*doubt->other, error))", "false", WINDOW),
    ("a search cannot start at the last character", "platform/rtl/text.cpp",
     "static_cast<size_t>(offset) > s.size()) return 0;", "static_cast<size_t>(offset) >= s.size()) return 0;", TEXT),
    # Session 141:
    ("s141: a write that changes no byte replaces the file all the same", "platform/rtl/ini_files.cpp",
     "  if (bytes == had && !had.empty()) return SweepTemporaryCopies(target);",
     "  if (false) return SweepTemporaryCopies(target);", INI),
    ("s141: a write that keeps the file's length is taken for no change", "platform/rtl/ini_files.cpp",
     "  if (bytes == had && !had.empty()) return SweepTemporaryCopies(target);",
     "  if (bytes.size() == had.size() && !had.empty()) return SweepTemporaryCopies(target);", INI),
    ("s141: an unchanged write leaves a killed writer's copy", "platform/rtl/ini_files.cpp",
     "  if (bytes == had && !had.empty()) return SweepTemporaryCopies(target);",
     "  if (bytes == had && !had.empty()) return;", INI),
    ("s141: an unchanged write to a read-only file succeeds silently", "platform/rtl/ini_files.cpp",
     "  if (ReadOnlyFile(target)) throw", "  if (ReadOnlyFile(target) && JoinIniFile(text) != had) throw", INI),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
