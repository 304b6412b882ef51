// Archive routines over Linux: paths use "/", names cross to the system as
// UTF-8, times use the local time of each instant, and search results come in
// a fixed order (sorted by upper-cased name) so archives build reproducibly.
#include "archive/ab_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "archive/ab_exceptions.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// Serves the archive code with paths, temporary files, free space, file search, time conversion,
// file information and text detection. Time conversions meet in Civil: a TDateTime, a tm or two
// DOS halves are unpacked into it, then packed as the form wanted, with 0 for what does not fit. A
// search runs from FindFilesByMaskList to FindMatchingFiles, which tries FindPlainName and
// otherwise lets FindIn walk the folders through ListFolder. File information by name and by open
// stream is filled by the same FileInfoOf. The state shared between calls is the pointer gMedia.
constexpr int64_t kMaxSpanFreeSpace = 2147483647;
constexpr uint32_t kPercentScaleLimit = 16384000;
constexpr int kSecondsPerDay = 86400;

std::string OsName(std::string_view name) { return detail::ToOsName(AnsiString(name)); }

// Follows links: a link reports its target, and a dangling one fails.
bool StatOf(std::string_view name, struct stat& st) {
  return ::stat(OsName(name).c_str(), &st) == 0;
}

bool IsFolder(std::string_view name) { return DirectoryExists(AnsiString(name)); }

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

// Broken-down local time of a date-time value (whole seconds).
struct Civil {
  int year, month, day, hour, minute, second;
};

// The upper bound is the day after 9999-12-31. NaN is refused before the comparisons, which it
// would pass. Milliseconds are dropped, and c is untouched on failure.
bool DecodeCivil(TDateTime value, Civil& c) {
  if (!std::isfinite(value) || value < 0 || value >= 2958466.0) return false;
  int ms;
  DecodeDate(value, c.year, c.month, c.day);
  DecodeTime(value, c.hour, c.minute, c.second, ms);
  return true;
}

// Leaves value untouched when a part is out of range, such as month 0 or 30 February.
bool EncodeCivil(const Civil& c, TDateTime& value) {
  TDateTime date, time;
  if (!TryEncodeDate(c.year, c.month, c.day, date) ||
      !TryEncodeTime(c.hour, c.minute, c.second, 0, time))
    return false;
  value = date + time;
  return true;
}

Civil CivilOfTm(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Years are held in seven bits from 1980, seconds in steps of two. 2024-03-15 10:20:31 gives date
// 0x586F and time 0x528F, which reads back as 10:20:30. A real date has month and day of at least
// 1, so 0 can stand for "no stamp".
int32_t DosStampOf(const Civil& c) {
  if (c.year < 1980 || c.year > 2107) return 0;
  uint32_t date = ((c.year - 1980) << 9) | (c.month << 5) | c.day;
  uint32_t time = (c.hour << 11) | (c.minute << 5) | (c.second / 2);
  // From 2044 on the top bit is set and the result is negative, so callers cast it to unsigned
  // before shifting.
  return static_cast<int32_t>((date << 16) | time);
}

bool LocalTmOf(int64_t seconds, std::tm& t) {
  time_t s = static_cast<time_t>(seconds);
  return localtime_r(&s, &t) != nullptr;
}

// Seconds since 1970 of a local civil time; the system decides whether
// daylight saving applies at that moment.
int64_t LocalSecondsOf(const Civil& c) {
  std::tm t{};
  t.tm_year = c.year - 1900;
  t.tm_mon = c.month - 1;
  t.tm_mday = c.day;
  t.tm_hour = c.hour;
  t.tm_min = c.minute;
  t.tm_sec = c.second;
  t.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&t));
}

struct DirEntry {
  AnsiString name;
  AnsiString upper;
  int32_t attr;
  // Taken from lstat, while attr describes the link's target: a link to a folder has faDirectory
  // and isLink both set.
  bool isLink;
};

// One entry of a folder with its attributes; none when it cannot be examined
// (a dangling link).
std::optional<DirEntry> Examine(const std::string& osFolder, const char* osName) {
  std::string path = osFolder + "/" + osName;
  struct stat st, lst;
  if (::stat(path.c_str(), &st) != 0 || ::lstat(path.c_str(), &lst) != 0) return std::nullopt;
  AnsiString name = detail::FromOsName(osName);
  int32_t attr = UnixModeToDosAttr(st.st_mode);
  if (IsHiddenName(name)) attr |= faHidden;
  return DirEntry{name, detail::UpperName(name), attr, S_ISLNK(lst.st_mode)};
}

// The entries of Folder (".": the current one) whose names match the pattern,
// and with recurse the folders too, sorted by upper-cased name. Only these are
// examined: a folder of many files costs one listing, not a stat per entry.
std::vector<DirEntry> ListFolder(const AnsiString& folder, const AnsiString& upperPattern, bool recurse) {
  std::vector<DirEntry> entries;
  const std::string osFolder = OsName(folder);
  DIR* dir = opendir(osFolder.c_str());
  // A folder that cannot be opened counts as empty, so a recursive search goes on past it.
  if (!dir) return entries;
  while (dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    // Some file systems report no type, so DT_UNKNOWN has to be examined too. A link to a folder
    // is not kept here unless its name matches, as FindIn does not enter links.
    const bool maybeFolder = recurse && (d->d_type == DT_DIR || d->d_type == DT_UNKNOWN);
    if (!maybeFolder && !MatchWildcard(detail::UpperName(detail::FromOsName(d->d_name)), 1, upperPattern, 1))
      continue;
    if (std::optional<DirEntry> entry = Examine(osFolder, d->d_name)) entries.push_back(std::move(*entry));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
    // Names that differ only in case tie on upper; comparing the names themselves keeps their
    // order independent of readdir.
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
  });
  return entries;
}

// Like the platform's search: hidden, system and folder entries are found only
// when the attribute mask asks for them.
bool AttrWanted(int32_t entryAttr, int32_t mask) {
  constexpr int32_t kSpecial = faHidden | faSysFile | faDirectory;
  return (entryAttr & kSpecial & ~mask) == 0;
}

// Prefix is what results begin with, folder is what is opened; they differ when the search has a
// base folder. The matches of a folder come before those of its subfolders.
void FindIn(const AnsiString& prefix, const AnsiString& folder, const AnsiString& upperPattern,
            int32_t attr, std::vector<AnsiString>& list, bool recurse) {
  std::vector<DirEntry> entries = ListFolder(folder, upperPattern, recurse);
  for (const DirEntry& e : entries) {
    // With recurse the list also holds folders kept only to be entered, so the name is matched
    // again.
    if (!AttrWanted(e.attr, attr) || !MatchWildcard(e.upper, 1, upperPattern, 1)) continue;
    list.push_back(prefix + e.name + ((e.attr & faDirectory) ? "/" : ""));
  }
  if (!recurse) return;
  for (const DirEntry& e : entries) {
    // Links are not followed, as one pointing upwards would make the walk endless. Hidden folders
    // are not entered even when the mask asks for hidden entries, while a folder that was itself
    // not listed still is.
    if (!(e.attr & faDirectory) || e.isLink || (e.attr & faHidden)) continue;
    FindIn(prefix + e.name + "/", folder + "/" + e.name, upperPattern, attr, list, true);
  }
}

// A name without wildcards that exists as written is found with one look;
// false when it does not, and only a listing can find it in another case.
bool FindPlainName(const AnsiString& prefix, const AnsiString& folder, const AnsiString& name, int32_t attr,
                   std::vector<AnsiString>& list) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("*?") != AnsiString::npos) return false;
  std::optional<DirEntry> entry = Examine(OsName(folder), OsName(name).c_str());
  if (!entry) return false;
  // An entry the mask rules out still counts as found: true is returned and no listing follows.
  if (AttrWanted(entry->attr, attr)) list.push_back(prefix + entry->name + ((entry->attr & faDirectory) ? "/" : ""));
  return true;
}

}  // namespace

// --- Paths -------------------------------------------------------------------

int PathKindOf(std::string_view path) {
  // 2 is a path from the root, 1 a relative path with a folder part, 0 a bare name. Backslashes do
  // not count as separators here.
  if (!path.empty() && path[0] == '/') return 2;
  return path.find('/') != std::string_view::npos ? 1 : 0;
}

AnsiString WithTrailingBackslash(std::string_view path) {
  AnsiString result(path);
  // Empty stays empty; a slash added to it would turn a relative name into one from the root.
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

// Zero-based index of the n-th slash, or the text's length when there are fewer: in "a/b/c", n = 2
// gives 3 and n = 3 gives 5.
int32_t BackslashPosition(std::string_view text, int n) {
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '/' && ++seen == n) return static_cast<int32_t>(i);
  return static_cast<int32_t>(text.size());
}

// Path keeps its final slash, so path + name is the whole spec again: "docs\a.txt" gives "docs/"
// and "a.txt". A spec ending in a slash has an empty name.
void SplitFileSpec(std::string_view fileSpec, AnsiString& drive, AnsiString& path, AnsiString& name) {
  AnsiString s(fileSpec);
  BackslashesToSlashes(s);
  size_t cut = s.rfind('/');
  cut = cut == AnsiString::npos ? 0 : cut + 1;
  drive.clear();
  path = s.substr(0, cut);
  name = s.substr(cut);
}

// A leading or doubled slash yields an empty element, a final one does not: "/a/b/" gives "", "a",
// "b".
void SplitPathElements(std::string_view path, std::vector<AnsiString>& list) {
  while (!path.empty()) {
    size_t cut = path.find('/');
    list.emplace_back(path.substr(0, cut));
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
}

// No name here holds a drive: what is left is the name split as
// SplitFileSpec splits it, its separators made slashes.
void RemoveDrive(AnsiString& name) { BackslashesToSlashes(name); }

// Looks at the front only: "../../a" becomes "a", while "a/../b" and a lone ".." stay as they are.
void RemoveLeadingParentRefs(AnsiString& name) {
  while (name.size() >= 3 && name.compare(0, 2, "..") == 0 && (name[2] == '/' || name[2] == '\\'))
    name.erase(0, 3);
}

void SlashesToBackslashes(AnsiString& name) { std::replace(name.begin(), name.end(), '/', '\\'); }

void BackslashesToSlashes(AnsiString& name) { std::replace(name.begin(), name.end(), '\\', '/'); }

AnsiString ShortPathOf(std::string_view name) {
  AnsiString drive, path, file;
  SplitFileSpec(name, drive, path, file);
  std::vector<AnsiString> elements;
  SplitPathElements(path, elements);
  AnsiString folder;
  for (const AnsiString& e : elements) {
    folder += e + "/";
    // The empty element of a leading or doubled slash adds its slash but names no folder to check.
    // Testing each level tells a missing folder from a missing file.
    if (!e.empty() && !IsFolder(folder)) throw EAbException(AbPathNotFoundS);
  }
  struct stat st;
  if (!StatOf(path + file, st)) throw EAbFileNotFound();
  return path + file;
}

void ForceDirectoryPath(std::string_view path) {
  if (path.empty() || IsFolder(path)) return;
  if (!ForceDirectories(AnsiString(path)))
    throw EInOutError("Cannot create folder " + AnsiString(path) + ": " + std::strerror(errno));
}

// --- Temporary files ---------------------------------------------------------

AnsiString SystemTempDirectory() {
  return GetTempDir();
}

AnsiString TempFileNameIn(std::string_view dir, bool createIt) {
  AnsiString folder = WithTrailingBackslash(!dir.empty() && IsFolder(dir) ? AnsiString(dir) : SystemTempDirectory());
  // Only a name is made up here, the same one at each call; no file is created or looked for.
  if (!createIt) return folder + "VMS1.tmp";
  // mkstemp writes the six characters into this buffer, so it must be modifiable and is converted
  // back afterwards. The file then exists, empty and closed, and is the caller's to remove; an
  // empty result means it could not be made.
  std::string pattern = OsName(folder + "VMSXXXXXX");
  int fd = mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return detail::FromOsName(pattern);
}

AnsiString NewTempFile(std::string_view dir) { return TempFileNameIn(dir, true); }

// --- Media -------------------------------------------------------------------

bool TAbMediaServices::IsRemovable(const AnsiString&) { return false; }
int32_t TAbMediaServices::SetVolumeLabel(const AnsiString&, const AnsiString&) { return 0; }
bool TAbMediaServices::Confirm(const AnsiString&, const AnsiString&) { return false; }

namespace {
TAbMediaServices gDefaultMedia;
// Never null: it starts at the default object, and SetAbMediaServices puts that back when given
// null.
TAbMediaServices* gMedia = &gDefaultMedia;
}  // namespace

TAbMediaServices& AbMediaServices() { return *gMedia; }
// Only the pointer is kept, so the object must outlive its use here and stays the caller's to
// free.
void SetAbMediaServices(TAbMediaServices* services) { gMedia = services ? services : &gDefaultMedia; }

bool IsRemovableDrive(std::string_view name) { return gMedia->IsRemovable(AnsiString(name)); }

int64_t FreeSpaceOf(std::string_view path) {
  if (PathKindOf(path) < 2) return -1;
  AnsiString drive, folder, file;
  SplitFileSpec(path, drive, folder, file);
  struct statvfs vfs;
  // The path may name a file not yet written; its folder is asked then.
  if (statvfs(OsName(path).c_str(), &vfs) != 0 && statvfs(OsName(folder).c_str(), &vfs) != 0)
    return -1;
  // Widened before multiplying, and counted in the blocks open to ordinary users, not those
  // reserved for root.
  uint64_t bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  // Capped so that the answer fits a signed 32-bit number: 5 GB free is reported as 2147483647.
  return bytes > static_cast<uint64_t>(kMaxSpanFreeSpace) ? kMaxSpanFreeSpace : static_cast<int64_t>(bytes);
}

int32_t SetSpanVolumeLabel(std::string_view label, std::string_view path) {
  return gMedia->SetVolumeLabel(AnsiString(label.substr(0, 11)), AnsiString(path));
}

// --- File search -------------------------------------------------------------

void FindMatchingFiles(std::string_view mask, int32_t attr, std::vector<AnsiString>& list, bool recurse,
                       std::string_view baseDir) {
  AnsiString drive, folder, pattern;
  SplitFileSpec(mask, drive, folder, pattern);
  AnsiString listed = PathKindOf(folder) == 2 || baseDir.empty() ? folder : WithTrailingBackslash(baseDir) + folder;
  if (listed.empty()) listed = ".";
  // FindIn and Examine put their own slash between folder and name; the root alone keeps its one.
  if (listed.size() > 1 && listed.back() == '/') listed.pop_back();
  // A recursive search cannot stop at one look, as the name may occur in subfolders too.
  if (!recurse && FindPlainName(folder, listed, pattern, attr, list)) return;
  FindIn(folder, listed, detail::UpperName(pattern), attr, list, recurse);
}

void FindFilesByMaskList(std::string_view masks, int32_t attr, std::vector<AnsiString>& list, bool recurse,
                         std::string_view baseDir) {
  // Results are appended mask by mask, so a file matching two masks is listed twice. Blanks around
  // a mask are trimmed and empty masks skipped.
  while (true) {
    size_t cut = masks.find(';');
    AnsiString mask = Trim(masks.substr(0, cut));
    if (!mask.empty()) FindMatchingFiles(mask, attr, list, recurse, baseDir);
    if (cut == std::string_view::npos) return;
    masks.remove_prefix(cut + 1);
  }
}

// i and j are positions counted from 1, and one past the end means used up. Case matters, so
// callers pass both texts in upper case.
bool MatchWildcard(std::string_view s, int i, std::string_view p, int j) {
  const int sLen = static_cast<int>(s.size());
  const int pLen = static_cast<int>(p.size());
  // An empty name matches only an empty pattern, not even "*".
  if (sLen == 0) return pLen == 0;
  // "*.*" takes names without a dot as well, as DOS did. This holds only for the whole pattern,
  // since the recursion below starts at j + 1.
  if (j == 1 && (p == "*.*" || p == "*")) return true;
  if (pLen == 0) return i == sLen + 1;
  while (true) {
    if (i > sLen && j > pLen) return true;
    if (j > pLen) return false;
    if (p[j - 1] == '*') {
      if (j == pLen) return true;
      // Tries each length for the star, from nothing to all that is left. For "A.TXT" and "*.TXT",
      // k = 1 fails on "A" against ".", and k = 2 matches to the end.
      for (int k = i; k <= sLen + 1; ++k)
        if (MatchWildcard(s, k, p, j + 1)) return true;
      return false;
    }
    if (i > sLen) return false;
    if (p[j - 1] != '?' && s[i - 1] != p[j - 1]) return false;
    ++i;
    ++j;
  }
}

int PercentOf(int32_t done, int32_t total) {
  // Both counts are read as unsigned, so sizes past 2 GB passed in 32 bits still work. 1500000000
  // of 3000000000 is scaled to 5859375 of 11718750 and gives 50.
  if (static_cast<uint32_t>(total) > kPercentScaleLimit) {
    done = static_cast<int32_t>((static_cast<uint32_t>(done) + 128) >> 8);
    total = static_cast<int32_t>((static_cast<uint32_t>(total) + 128) >> 8);
  }
  if (total <= 0 || done <= 0) return 0;
  // Rounds down, so 100 is reached only when done is at least total: 999 of 1000 is 99.
  if (done < total) return static_cast<int>(static_cast<int64_t>(done) * 100 / total);
  return 100;
}

// --- Time --------------------------------------------------------------------

int32_t LocalTimeBiasSeconds() {
  std::tm t;
  if (!LocalTmOf(std::time(nullptr), t)) return 0;
  // The sign is turned round: one hour east of UTC gives -3600. It is the offset in force now, not
  // that of another date.
  return static_cast<int32_t>(-t.tm_gmtoff);
}

TDateTime UnixSecondsToDateTime(int64_t seconds) {
  std::tm t;
  TDateTime value = 0;
  if (!LocalTmOf(seconds, t) || !EncodeCivil(CivilOfTm(t), value)) return 0;
  return value;
}

// A value that cannot be decoded gives 0. When clocks go back one local time names two instants,
// so seconds taken through TDateTime and back may differ by an hour.
int64_t DateTimeToUnixSeconds(TDateTime value) {
  Civil c;
  return DecodeCivil(value, c) ? LocalSecondsOf(c) : 0;
}

TDateTime DosDateTimeToDateTime(uint16_t date, uint16_t time) {
  // Undoes DosStampOf: 0x586F and 0x528F give 2024-03-15 10:20:30. The fields can hold more than a
  // date allows, such as month 15 or second 62; EncodeCivil refuses those and the result is 0.
  Civil c{(date >> 9) + 1980, (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2};
  TDateTime value = 0;
  return EncodeCivil(c, value) ? value : 0;
}

int32_t DateTimeToDosDateTime(TDateTime value) {
  Civil c;
  return DecodeCivil(value, c) ? DosStampOf(c) : 0;
}

int32_t UnixSecondsToDosDateTime(int64_t seconds) {
  std::tm t;
  return LocalTmOf(seconds, t) ? DosStampOf(CivilOfTm(t)) : 0;
}

// Passes through a DOS stamp, so the time has its two-second steps and its years 1980 to 2107;
// outside them the result is 0.
TDateTime FileDateTimeOfUnixSeconds(int64_t seconds) {
  const uint32_t stamp = static_cast<uint32_t>(UnixSecondsToDosDateTime(seconds));
  return stamp == 0 ? 0 : DosDateTimeToDateTime(stamp >> 16, stamp & 0xFFFF);
}

TDateTime FileDateTimeOf(std::string_view name) {
  TAbFileInfo info;
  // The result can be ignored because info is reset first: a file that cannot be examined gives
  // the default DateTime.
  GetFileInfo(name, info);
  return info.DateTime;
}

bool SetFileDateTime(std::string_view name, TDateTime value) {
  uint32_t stamp = static_cast<uint32_t>(DateTimeToDosDateTime(value));
  Civil c;
  // Decoding the stamp again rounds to the time a DOS stamp can hold. A value outside its years is
  // refused and the file left alone.
  if (stamp == 0 || !DecodeCivil(DosDateTimeToDateTime(stamp >> 16, stamp & 0xFFFF), c)) return false;
  timespec times[2];
  // The access time is set along with the modification time.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(LocalSecondsOf(c));
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, OsName(name).c_str(), times, 0) == 0;
}

// Sets the instant as given, with no local time, DOS range or rounding in between, unlike
// SetFileDateTime.
bool SetFileUnixTime(std::string_view name, int64_t seconds, int32_t nanoseconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
  return utimensat(AT_FDCWD, OsName(name).c_str(), times, 0) == 0;
}

// --- Attributes and file information ------------------------------------------

uint16_t DosAttrToUnixMode(int32_t attr) {
  uint16_t mode = (attr & faReadOnly) ? 0444 : 0644;
  // Adds the folder type and the owner's right to enter: a writable folder becomes 040744, a
  // read-only one 040544. Plain files get no type bits.
  if (attr & faDirectory) mode |= 040100;
  return mode;
}

int32_t UnixModeToDosAttr(uint32_t mode) {
  int32_t attr = 0;
  switch (mode & 0xF000) {
    // Pipes, character and block devices and sockets count as system files.
    case 0x1000: case 0x2000: case 0x6000: case 0xC000: attr = faSysFile; break;
    case 0x4000: attr = faDirectory; break;
    case 0xA000: attr = faSymLink; break;
    default: break;
  }
  // Only the owner's write bit decides: 0444 is read-only, while 0644 is not.
  if (!(mode & 0200)) attr |= faReadOnly;
  return attr;
}

int32_t ApplyFileAttributes(std::string_view name, int32_t attr) {
  return FileSetAttr(AnsiString(name), attr);
}

int64_t FileSizeOf(std::string_view name) {
  TAbFileInfo info;
  GetFileInfo(name, info);
  return info.Size;
}

namespace {

TAbFileInfo FileInfoOf(std::string_view name, uint32_t mode, int64_t modified, int64_t size) {
  TAbFileInfo info;
  info.DateTime = FileDateTimeOfUnixSeconds(modified);
  info.Modified = modified;
  info.Size = size;
  AnsiString drive, path, file;
  SplitFileSpec(name, drive, path, file);
  // Only the last part of the name makes a file hidden: "/a/.cfg/x" is not.
  info.Attr = UnixModeToDosAttr(mode) | (IsHiddenName(file) ? faHidden : 0);
  info.Mode = mode & 0xFFFF;
  return info;
}

}  // namespace

bool GetFileInfo(std::string_view name, TAbFileInfo& info) {
  info = TAbFileInfo{};
  struct stat st;
  if (!StatOf(name, st)) return false;
  info = FileInfoOf(name, st.st_mode, st.st_mtime, st.st_size);
  return true;
}

// Takes the figures from the stream without looking the name up again; the name serves only for
// the hidden attribute.
void GetOpenedFileInfo(std::string_view name, const TFileStream& file, TAbFileInfo& info) {
  info = FileInfoOf(name, file.OpenedMode(), file.OpenedModified(), file.OpenedSize());
}

// --- Text --------------------------------------------------------------------

TAbTextKind DetectUtf8(std::string_view text) {
  // Continuation bytes still due for the current character.
  int pending = 0;
  bool high = false;
  for (unsigned char b : text) {
    high = high || b >= 0x80;
    if (pending == 0) {
      if (b < 0x80) continue;
      // C0 and C1 could only start overlong forms, and bytes from F5 on lie beyond the last code
      // point, so neither may lead.
      if (b >= 0xC2 && b <= 0xDF) pending = 1;
      else if (b >= 0xE0 && b <= 0xEF) pending = 2;
      else if (b >= 0xF0 && b <= 0xF4) pending = 3;
      else return high ? ckAnsi : ckAscii;
    } else {
      if (b < 0x80 || b > 0xBF) return high ? ckAnsi : ckAscii;
      --pending;
    }
  }
  // The text ends inside a character. A lone E9 lands here as ANSI, while C3 A9 is complete and
  // counts as UTF-8.
  if (pending > 0) return ckAnsi;
  return high ? ckUtf8 : ckAscii;
}

AnsiString Utf8ToSystem(std::string_view text) { return Utf8ToAnsi(text); }

std::string StoredNameToUtf8(std::string_view stored) {
  // Bytes that already form UTF-8 are kept as they are, so an ANSI name that happens to do so is
  // read as UTF-8.
  return DetectUtf8(stored) == ckAnsi ? AnsiToUtf8(stored) : std::string(stored);
}
