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

# (what, file, text as it is, text with the fault, (targets, ctest regex that must fail))
FAULTS = [
    ("a write does not say the encoding its bytes alone would lose", "platform/rtl/ini_encoding.cpp",
     "  if (GuessIniEncoding(JoinIniFile(text)) == text.encoding) return;",
     "  return;", SWEEP),
    ("the encoding comment line is not read", "platform/rtl/ini_encoding.cpp",
     "  if (mark) return *mark;", "", INI),
    ("a capital after a small letter is Windows-1250 text", "platform/rtl/ini_encoding.cpp",
     "  if (u_islower(before) && u_isupper(a)) return false;", "", SWEEP),
    ("a sign inside a word is Windows-1250 text", "platform/rtl/ini_encoding.cpp",
     "  if (!u_isalpha(b)) return !u_isalpha(after) && !u_isalpha(before);", "  if (!u_isalpha(b)) return true;", SWEEP),
    ("\"Ě\" after a vowel is Czech text", "platform/rtl/ini_encoding.cpp",
     ".find(before) != std::u16string_view::npos)\n    return false;", ".find(before) != std::u16string_view::npos)\n    return true;", SWEEP),
    ("a small letter among capitals is UTF-8 text", "platform/rtl/ini_encoding.cpp",
     "  if (SmallAmongCapitals(chars, i)) return TVerdict::Against;", "", SWEEP),
    ("a lone CR ends no line", "platform/rtl/ini_encoding.cpp",
     "  const size_t firstEnd = body.find_first_of(\"\\r\\n\");", "  const size_t firstEnd = body.find('\\n');", INI),
    ("only the first copy of a section is searched", "platform/rtl/ini_files.cpp",
     "      if (key && AnsiSameText(*key, ident)) return i;\n    }\n  return kNone;",
     "      if (key && AnsiSameText(*key, ident)) return i;\n      break;\n    }\n  return kNone;", INI),
    ("a killed writer's copy is not swept", "platform/rtl/file_replace.cpp",
     "  SweepTemporaryCopies(path);\n  const std::string temp", "  const std::string temp", INI),
    ("a copy that cannot keep the owner replaces the file all the same", "platform/rtl/file_replace.cpp",
     "    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {",
     "    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && false) {", INI),
    ("a file the writer cannot open for reading is not locked", "platform/rtl/file_replace.cpp",
     "    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);",
     "    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);", INI),
    ("a file replaced while waiting for its lock is taken as locked", "platform/rtl/file_replace.cpp",
     "SameFile(locked, now)) return;", "true) return;", INI),
    ("a shorter text in place leaves the old tail", "platform/rtl/file_replace.cpp",
     "  if (!error && ::ftruncate(fd, off_t(bytes.size())) != 0) error = errno;\n  const int closed",
     "  const int closed", INI),
    ("a folder the program cannot read exactly is backed up all the same", "app/window/main_form_util.cpp",
     "    if (FormStorage1->ReadInexactly(FormStorage1->IniSection(), key, text)) return key;", "", WINDOW),
    ("a value with a blank at an end is written plain", "platform/rtl/ini_files.cpp",
     "  else if (BlankAtAnEnd(value))\n    line = key + \"=\\\"\" + value + \"\\\"\";\n", "", INI),
    ("a quoted name with a plain value keeps its quotes", "platform/rtl/ini_files.cpp",
     "    return Entry{key->first, std::string(line.substr(pos + 1)), false};", "    return std::nullopt;", INI),
    ("a value whose bytes say nothing either way is read for sure", "platform/rtl/ini_encoding.cpp",
     "  return {evidence == TUtf8Evidence::Against, bytes};", "  return {true, bytes};", INI),
    ("an encoding the mark line says counts as guessed", "platform/rtl/ini_encoding.cpp",
     "bytes.find_first_of(\"\\r\\n\"))) != text.encoding;", "bytes.find_first_of(\"\\r\\n\"))) != text.encoding || true;",
     INI),
    ("stored texts lose their blanks", "util/components/props_storage.cpp",
     "  return EmptyIsValue(kind) || kind == tkChar ? text : Trim(text);", "  return Trim(text);",
     (["test_util_components"], r"^(FormStorage|PropsStorage)\.")),
    ("a doubtful reading is not kept", "util/components/form_storage.cpp",
     "    if (!doubt.certain || doubt.other)\n", "    if (false)\n", WINDOW),
    ("a folder read without certainty is made", "app/window/main_form_util.cpp",
     "    if (!doubt->certain || (doubt->other", "    if ((doubt->other", WINDOW),
    ("the other reading's folder is not looked for", "app/window/main_form_util.cpp",
     "(doubt->other && std::filesystem::is_directory(*doubt->other, error))", "false", WINDOW),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
