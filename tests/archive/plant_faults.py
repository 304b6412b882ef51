#!/usr/bin/env python3
"""Plants the faults the archive and CD oracles must catch, one at a time: a
sign, a byte, a second, a name rule, a write that fails or races. See
tests/support/plant_faults.py.

    python3 tests/archive/plant_faults.py [part of a fault's name]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import plant_faults  # noqa: E402

CORPUS = "PeerCorpus"
LINKS = "ArctoolPeers.DotNames|ArctoolPeers.NoTwoMembers"
AHEAD = (["test_archive_zip"], "DeflateAhead")
FAULTS = "WriteFaults.EveryMemberHeldBeforeStaysAndTheCallerIsToldOfEachFailure/"


def faults(cases):
    """The write-fault matrix for the kinds and actions the regex names."""
    return (["test_archive_write_faults"], FAULTS + cases)
FAULTS = [
    # (what, file, text as it is, text with the fault, ctest regex that must fail)
    ("sparse map ignored: the stored runs copied as they are", "archive/ab_tar_archive.cpp",
     "if (item->IsSparse()) return ExpandSparse(*item, *tar, *stream);", "", CORPUS),
    ("a sparse run one byte early", "archive/ab_tar_archive.cpp",
     "holeUpTo(run.offset);", "holeUpTo(run.offset - 1);", CORPUS),
    ("extended header path ignored", "archive/ab_tar.cpp",
     'PaxValue(pax_, "path", path)', 'PaxValue(pax_, "paths", path)', CORPUS),
    ("extended header link target ignored", "archive/ab_tar.cpp",
     'PaxValue(pax_, "linkpath", value)', 'PaxValue(pax_, "linkpaths", value)', CORPUS),
    ("extended header time one second later", "archive/ab_tar.cpp",
     'ParseExtendedTime(value, modTime_);', 'ParseExtendedTime(value, modTime_), ++modTime_;', CORPUS),
    ("an appended tar member does not replace the earlier one", "tools/arctool/arctool.cpp",
     "replaced[i] = !later.insert(", "replaced[i] = false && !later.insert(", CORPUS),
    ("links judged only against what is on disk", "tools/arctool/arctool.cpp",
     "target->SetArchiveLinks(ArchiveLinks(*archive, replaced, Flag(o, 'p')));", "", LINKS),
    ("a hard link extracted as a copy", "tools/arctool/extract_target.cpp",
     "if (::link(from.c_str(), to.c_str()) != 0)",
     "if (::system((\"cp '\" + from + \"' '\" + to + \"'\").c_str()) != 0)", CORPUS),
    ("modes not kept", "tools/arctool/extract_target.cpp",
     "::chmod(path.c_str(), mode & 0777 & ~umask_);", "(void)mode;", CORPUS),
    ("a volume label extracted as a file", "tools/arctool/arctool.cpp",
     "return tar && tar->TypeFlag() == 'V';", "return false && tar;", CORPUS),
    ("ZIP time block ignored (DOS fields, two-second steps)", "archive/ab_zip_archive.cpp",
     "seconds = unix;", "return false;", CORPUS),
    ("ZIP time block one second late", "archive/ab_zip_archive.cpp",
     "seconds = unix;", "seconds = unix + 1;", CORPUS),
    ("ZIP time block read as a signed number (2050 before 1970)", "archive/ab_zip_archive.cpp",
     "unix = GetLE32(data + 1);", "unix = static_cast<int32_t>(GetLE32(data + 1));", CORPUS),
    ("NTFS time one second early", "archive/ab_zip_archive.cpp",
     "- kNtfsEpochOffset;", "- kNtfsEpochOffset - 1;", CORPUS),
    ("'\\' of a Windows host kept in the name", "archive/ab_zip_archive.cpp",
     "if (HostSeparatesWithBackslash(HostOS()))", "if (false && HostSeparatesWithBackslash(HostOS()))", CORPUS),
    ("bytes before a ZIP archive not allowed for", "archive/ab_zip_archive.cpp",
     "if (leading > 0) {", "if (leading < 0) {", CORPUS),
    ("a tar inside gzip told by its first header's type only", "archive/ab_tar.cpp",
     "return std::memcmp(block.data() + kMagicAt, kUstarMagic, kMagicWidth) == 0 ||",
     "return IsEntryFlag(flag);\n  return std::memcmp(block.data() + kMagicAt, kUstarMagic, kMagicWidth) == 0 ||",
     CORPUS),
    ("a hole of a sparse file extracted to a file one byte short", "archive/ab_tar_archive.cpp",
     "out.Seek(start + end, soBeginning);", "out.Seek(start + end - 1, soBeginning);", CORPUS),
    ("the decoded tar loses a byte where it drops what lies behind", "archive/ab_pipe_streams.cpp",
     "window_.erase(0, drop);", "window_.erase(0, drop + 1);", "BytesWritten|" + CORPUS),
    ("a pipe loses its last piece", "archive/ab_pipe_streams.cpp",
     "if (!failure && !filling_.empty()) {", "if (false && !filling_.empty()) {", "BytesWritten|" + CORPUS),
    ("a ZIP member deflated straight in whatever its start gains", "archive/ab_zip_compress.cpp",
     "constexpr int64_t kSampleGainPercent = 2;", "constexpr int64_t kSampleGainPercent = -100;", "BytesWritten"),
    ("archives opened for writing to be read", "tools/arctool/arctool.cpp",
     "create ? fmOpenReadWrite | fmShareDenyWrite : fmOpenRead | fmShareDenyNone;", "fmOpenReadWrite | fmShareDenyWrite;",
     "ArctoolPeers.ArchivesOnAReadOnly"),
    ("an archive written twice: built in scratch, then copied", "archive/ab_archive.cpp",
     "if (auto replacement = NewReplacementFile()) {", "if (auto replacement = NewReplacementFile(); false) {",
     "BytesWritten"),
    ("a growing file's present end taken for its end", "archive/ab_growing_file.cpp",
     "    if (ended) {\n      if (fd_ >= 0)", "    if (true) {\n      if (fd_ >= 0)", AHEAD),
    ("a file cut back below what was read read on", "archive/ab_growing_file.cpp",
     "FileIdentityOf(fd_).Size < position_) throw", "FileIdentityOf(fd_).Size < 0) throw", AHEAD),
    ("a member deflated ahead taken for a file written again", "archive/ab_zip_compress.cpp",
     "FileIdentityOf(source.Handle()) == ahead.Source &&", "", AHEAD),
    ("a member deflated ahead taken where storing is smaller", "archive/ab_zip_compress.cpp",
     "smBestMethod && ahead.DataSize > source->Size()", "smBestMethod && false", AHEAD),
    ("a CD file name of 102 units keeps its version", "cdwriter/iso_entries.h",
     "const bool whole = name.size() + 2 > kJolietKeptUnits", "const bool whole = false && name.size() + 2 > kJolietKeptUnits",
     "cdtool_peers"),
    ("the built-in frame's bands stop short of a sizeable client", "skin/skin_form.cpp",
     "const int ex = TFrameBands::SizeableExtra(bands_.SysLeftFrame), ey",
     "const int ex = 0 * TFrameBands::SizeableExtra(bands_.SysLeftFrame), ey", "FrameRingX11"),
    ("a new archive never started from the data deflated ahead", "archive/ab_zip_archive.cpp",
     "const AnsiString taken = !start.empty() && SaveStartFits(saveStartRoom_) ? start : AnsiString();",
     "const AnsiString taken = start.empty() ? start : AnsiString();", AHEAD),
    ("a start file taken whatever room it left for the header", "archive/ab_zip_archive.cpp",
     "  return header.Size() == headerRoom;", "  return header.Size() > 0;", AHEAD),
    ("data in place kept where they do not fit", "archive/ab_zip_compress.cpp",
     "  if (inPlace >= 0 && !ahead) {", "  if (false) {", AHEAD),
    ("a replaced first member never started from the data deflated ahead", "archive/ab_zip_archive.cpp",
     "  if (action != iaAdd && action != iaReplace) return false;", "  if (action != iaAdd) return false;", AHEAD),
    ("a start file taken whatever the first member's action", "archive/ab_zip_archive.cpp",
     "  if (action != iaAdd && action != iaReplace) return false;", "", AHEAD),
    # Writes that fail, race or meet a changing file.
    ("a failed tar renewal drops the member", "archive/ab_tar_archive.cpp",
     "if (IsRenewal(action)) KeepOldEntry(item, oldStart, old, out, work);",
     "if (false) KeepOldEntry(item, oldStart, old, out, work);", faults("tar_(freshen|replace)")),
    ("a failed ZIP freshen drops the member", "archive/ab_zip_archive.cpp",
     "else if (IsRenewal(action))", "else if (action == iaReplace)", faults("zip_freshen")),
    ("a failed gzip renewal leaves the file empty", "archive/ab_gzip.cpp",
     "      if (!IsRenewal(action)) {\n        item.SetAction(iaDelete);",
     "      if (true) {\n        item.SetAction(iaDelete);", faults("gz_(freshen|replace)")),
    ("a failed renewal passes for done", "archive/ab_archive.cpp",
     "  DoSave();\n  RaiseNotRenewed();", "  DoSave();",
     (["test_archive_write_faults", "test_archive_zip"], FAULTS + "(zip|tar)_replace|ZipArchiveTest.FailedReplacement")),
    ("a failed ZIP add not reported", "archive/ab_zip_archive.cpp",
     "    ReportItemFailure(*item, action);", "", faults("zip_add")),
    ("a file that shrinks while read stored with its old length", "archive/ab_zip_compress.cpp",
     "TStream* data = file ? &snapshot.emplace(*file, name) : source.get();", "TStream* data = source.get();",
     faults("zip_add")),
    ("a file that grows while read read past its size", "archive/ab_source_snapshot.cpp",
     "const int64_t wanted = std::min(count, size_ - position_);", "const int64_t wanted = count;",
     faults("zip_(add|freshen)")),
    ("a failed tar add leaves its partial entry", "archive/ab_tar_archive.cpp",
     "      CutBack(work, entryStart);\n      if (IsRenewal", "      if (IsRenewal", faults("tar_(add|freshen)")),
    ("a tar member kept after a failed renewal keeps the renewal's headers", "archive/ab_tar_archive.cpp",
     "  item.LoadFromStream(old);\n", "", faults("tar_(freshen|replace)")),
    ("two writers save one archive unlocked", "archive/ab_archive.cpp",
     "if (OwnsStream() && !spanned_ && archiveFile_.Size >= 0) lock.emplace(archiveName_, archiveFile_);", "",
     faults("(zip|tar)_(add|delete)")),
    ("an installer script before a ZIP archive lost on save", "archive/ab_zip_archive.cpp",
     "    isExecutable_ = true;\n  if (isExecutable_ && entries > 0)",
     "    isExecutable_ = false;\n  if (isExecutable_ && entries > 0)", faults("sfx_(add|save)")),
    ("a sparse file ending in a hole extracted short", "archive/ab_tar_archive.cpp",
     "  if (file && out.Size() < start + size) out.SetSize(start + size);\n", "", CORPUS),
    ("the umask ignored on extract", "tools/arctool/extract_target.cpp",
     "::chmod(path.c_str(), mode & 0777 & ~umask_);", "::chmod(path.c_str(), mode & 0777);",
     "ArctoolPeers.ExtractMasksModes"),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
