// arctool: the archive library from the shell, so that checks of the ZIP,
// tar, gzip and bzip2 files it writes and reads are plain commands.
//   arctool list ARCHIVE
//   arctool add [-m stored|deflated|best] [-o normal|maximum|fast|superfast]
//               [-p PASSWORD] [-s VOLUME_BYTES] [-c COMMENT] ARCHIVE FILE...
//   arctool test [-p PASSWORD] ARCHIVE
//   arctool extract [-f] [-p PASSWORD] ARCHIVE FOLDER
// Options stand before the archive, and "--" ends them: every later word is
// a name. The kind comes from the contents, else from the extension (.zip, .tar,
// .gz, .tgz, .bz2, .tbz); the options of add other than -p apply to ZIP.
// Names cross the command line as UTF-8; a password is used as its UTF-8
// bytes, as other tools on this system take it. Extraction never replaces a
// file unless -f is given. Exit status: 0 success, 1 failure, 2 wrong usage.
// A command does all it can and names every failure (archive or member, and
// why) on stderr; one failure anywhere makes the status 1.
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "archive/ab_bzip2.h"
#include "archive/ab_compressed_tar.h"
#include "archive/ab_detect.h"
#include "archive/ab_exceptions.h"
#include "archive/ab_file_identity.h"
#include "archive/ab_gzip.h"
#include "archive/ab_tar.h"
#include "archive/ab_utils.h"
#include "archive/ab_zip_archive.h"
#include "archive/ab_zip_compress.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/file_times.h"
#include "platform/rtl/files.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "tools/arctool/extract_target.h"
#include "tools/arctool/member_reader.h"
#include "tools/arctool/tar_extract_plan.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Options {
  AnsiString command;
  std::map<char, AnsiString> flags;
  std::map<char, std::string> rawFlags;  // the same, as given (UTF-8)
  // The words after the options, archive first, as given (UTF-8): the
  // command line's own, not copies, as an add may name a great many files.
  std::span<char* const> words;
  bool overwrite = false;

  // Word I in the system's code page.
  AnsiString Arg(size_t i) const { return Utf8ToAnsi(words[i]); }
};

// One line per failure: "arctool: WHAT: WHY", a wrapped message's CR LF
// turned into ": " so the line stays one. A member's name comes in UTF-8.
void PrintFailure(const AnsiString& what, AnsiString why, const std::string& member = {}) {
  for (size_t at; (at = why.find("\r\n")) != AnsiString::npos;) why.replace(at, 2, ": ");
  std::string line = "arctool: " + AnsiToUtf8(what) + (member.empty() ? "" : ": " + member) + ": " + AnsiToUtf8(why);
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The message of the exception being handled, for callbacks that the library
// calls from inside its handler; the class name when it carries none.
AnsiString CurrentFailure() {
  try {
    if (std::current_exception()) throw;
  } catch (const Exception& e) {
    return e.Message().empty() ? AnsiString(e.ClassName()) : e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}

int Usage() {
  std::fprintf(stderr,
               "usage: arctool list ARCHIVE\n"
               "       arctool add [-m stored|deflated|best] [-o normal|maximum|fast|superfast]\n"
               "                   [-p PASSWORD] [-s VOLUME_BYTES] [-c COMMENT] ARCHIVE FILE...\n"
               "       arctool test [-p PASSWORD] ARCHIVE\n"
               "       arctool extract [-f] [-p PASSWORD] ARCHIVE FOLDER\n");
  return kExitUsage;
}

// Options stand before the archive and "--" ends them, so every later word
// is a name as given, "-p" or "--" included. An unknown option or one
// without its value is a usage error, never taken for a name or dropped.
bool Parse(int argc, char** argv, Options& o) {
  if (argc < 3) return false;
  o.command = argv[1];
  int i = 2;
  for (; i < argc && argv[i][0] == '-' && argv[i][1]; ++i) {
    const std::string option = argv[i];
    if (option == "--") {
      ++i;
      break;
    }
    if (option == "-f") {
      o.overwrite = true;
      continue;
    }
    if (option.size() != 2 || !std::strchr("mopsc", option[1]) || i + 1 >= argc) return false;
    // The password keys the cipher byte by byte: it stays in UTF-8.
    o.flags[option[1]] = option[1] == 'p' ? AnsiString(argv[i + 1]) : Utf8ToAnsi(argv[i + 1]);
    o.rawFlags[option[1]] = argv[++i];
  }
  o.words = std::span<char* const>(argv + i, argv + argc);
  return !o.words.empty();
}

AnsiString Flag(const Options& o, char name) {
  auto it = o.flags.find(name);
  return it == o.flags.end() ? AnsiString() : it->second;
}

bool EndsWith(const AnsiString& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// A large archive's member list is tens of megabytes, each page of it
// written once, and on a virtual machine the first write to a small page
// costs more than the work done in it. So the heap takes its next room in
// one step of kRoom, asked for in huge pages where the system lends them on
// request: a fraction of the page faults. Where the allocator or the system
// says no (another allocator, no brk heap), nothing changes. Asked for
// only by a command that builds the whole list; once is enough.
void HeapInHugePages() {
  static bool done = false;
  if (std::exchange(done, true)) return;
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  constexpr size_t kRoom = size_t{64} << 20, kProbe = size_t{64} << 10;
  if (mallopt(M_TOP_PAD, static_cast<int>(kRoom)) != 1) return;
  const auto start = reinterpret_cast<uintptr_t>(sbrk(0));
  if (start == static_cast<uintptr_t>(-1)) return;
  // Blocks below the size that gets a mapping of its own come from the
  // heap's top, until the top is used up and the heap grows by the room.
  std::vector<void*> probes;
  while (probes.size() < 64 && reinterpret_cast<uintptr_t>(sbrk(0)) == start) probes.push_back(std::malloc(kProbe));
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  for (void* p : probes) std::free(p);
  const uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1), to = end & ~(kHuge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// A compressed file opened so that it lists the tar entries inside it.
template <class T>
std::unique_ptr<TAbArchive> OpenCompressed(const AnsiString& name, uint16_t mode, bool holdsTar) {
  auto archive = std::make_unique<T>(name, mode);
  archive->SetOpenInnerTar(holdsTar);
  archive->SetIsCompressedTar(holdsTar);
  return archive;
}

// A gzip member that holds no name (gzip -n, or data compressed from a pipe:
// "mysqldump | gzip >dump.sql.gz") is named after the file as gzip names
// it, "dump.sql" and "x.tar" for "x.tgz", not with the library's stand-in
// "unknown", which would put every such member on one file. A file without
// an extension keeps the stand-in rather than its own name.
void NameNamelessGzipMember(TAbArchive& archive, const AnsiString& archiveName) {
  auto* gzip = dynamic_cast<TAbGzipArchive*>(&archive);
  if (!gzip || gzip->TarMode() || archive.Count() != 1) return;
  auto* item = dynamic_cast<TAbGzipItem*>(archive.Items(0));
  const AnsiString file = ExtractFileName(archiveName), ext = LowerCase(ExtractFileExt(file));
  if (!item || item->HasFileName() || ext.empty() || ext == file) return;
  item->SetFileName(ext == ".tgz" ? ChangeFileExt(file, ".tar") : ChangeFileExt(file, ""));
}

// The tar, gzip or bzip2 extension that Lower ends with, if any.
const char* NamedNonZipKind(const AnsiString& lower) {
  for (const char* ext : {".tar", ".gz", ".tgz", ".bz2", ".tbz"})
    if (EndsWith(lower, ext)) return ext;
  return nullptr;
}

// The kind comes from the contents of an existing file and from the extension
// of a new one (".tar.gz" and ".tar.bz2" hold tar entries). A file with a tar,
// gzip or bzip2 extension whose contents are none of these is damaged; any
// other unknown file goes to the ZIP reader, which says what is wrong with it.
// The library takes an empty file for a new archive; a command that reads one
// has been given something that is not an archive. Without Load the caller
// loads it.
std::unique_ptr<TAbArchive> OpenArchive(const AnsiString& name, bool create, bool load = true) {
  AnsiString full = ExpandFileName(name);
  bool exists = FileExists(full);
  if (!exists && !create) throw EAbFileNotFound();
  const AnsiString lower = LowerCase(full);
  const char* const named = NamedNonZipKind(lower);
  if (exists && !create && FileSize(full) == 0) {
    if (named) throw EAbUnhandledType(AnsiString("an empty file is not of the kind that the extension ") + named + " names");
    throw EAbZipInvalid(AbErrorText(AbZipInvalid) + " (empty file)");
  }
  // Reading needs read access only: a burned disc, a read-only share or
  // another user's archive opens as well as one's own.
  const uint16_t mode = create ? fmOpenReadWrite | fmShareDenyWrite : fmOpenRead | fmShareDenyNone;
  TAbArchiveKind kind = DetermineArchiveKind(full, akUnknown);
  // An empty file is a new archive, made by add a moment ago.
  exists = exists && FileSize(full) > 0;
  if (!exists && (EndsWith(lower, ".tar.gz") || EndsWith(lower, ".tar.bz2")))
    kind = EndsWith(lower, ".gz") ? akGzippedTar : akBzippedTar;
  std::unique_ptr<TAbArchive> archive;
  switch (kind) {
    case akTar: archive = std::make_unique<TAbTarArchive>(full, mode); break;
    case akGzip:
    case akGzippedTar: archive = OpenCompressed<TAbGzipArchive>(full, mode, kind == akGzippedTar); break;
    case akBzip2:
    case akBzippedTar: archive = OpenCompressed<TAbBzip2Archive>(full, mode, kind == akBzippedTar); break;
    default:
      if (exists && named)
        throw EAbUnhandledType(AnsiString("contents are not of the kind that the extension ") + named + " names");
      archive = std::make_unique<TAbZipArchive>(full, mode);
  }
  // A tar only read keeps no header blocks: a fraction of the memory.
  if (auto* tar = dynamic_cast<TAbTarArchive*>(archive.get())) tar->SetLoadForReading(!create);
  if (load) archive->Load();
  return archive;
}

// Makes the empty file of a new archive; false when the file is there
// already. Made only if it is not there, so that of two programs adding to
// one new archive at once neither empties what the other has saved.
bool CreateNewFile(const AnsiString& name) {
  const int fd = ::open(AnsiToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The instant a member was last modified, in Unix seconds; false when it
// holds none. A tar entry holds it as it is, whatever the year; a gzip member
// too, or none with a time of 0 (never through local time, which would put a
// time in the hour that repeats when summer time ends on the first one). A
// ZIP entry's time block holds it to the second (and as the instant, wherever
// it was made); its DOS fields only in local time and in steps of two
// seconds. Neighbouring members mostly share a local stamp, so the last one
// converted is remembered. A bzip2 file holds none.
bool MemberSeconds(const TAbArchiveItem& item, int64_t& seconds) {
  static TDateTime lastStamp = 0;
  static int64_t lastSeconds = 0;
  if (const auto* tar = dynamic_cast<const TAbTarItem*>(&item)) {
    seconds = tar->ModTime();
    return true;
  }
  if (const auto* gzip = dynamic_cast<const TAbGzipItem*>(&item)) {
    seconds = gzip->ModTime();
    return seconds != 0;
  }
  if (const auto* zip = dynamic_cast<const TAbZipItem*>(&item); zip && zip->UtcModTime(seconds)) return true;
  const TDateTime stamp = item.GetLastModTimeAsDateTime();
  if (stamp == 0) return false;
  if (stamp != lastStamp) {
    lastSeconds = LocalDateTimeToUnix(stamp);
    lastStamp = stamp;
  }
  seconds = lastSeconds;
  return true;
}

// ZIP's DOS fields start in 1980 and are shown as they stand; tar and gzip
// keep a Unix time, which may lie before that and is shown whole, as is a
// ZIP entry's time block. No time is "-".
AnsiString DateText(const TAbArchiveItem& item) {
  int64_t seconds = 0;
  const auto* zip = dynamic_cast<const TAbZipItem*>(&item);
  if (zip && !zip->UtcModTime(seconds)) {
    uint16_t d = item.GetLastModFileDate(), t = item.GetLastModFileTime();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11,
                  (t >> 5) & 63, (t & 31) * 2);
    return text;
  }
  if (!MemberSeconds(item, seconds)) return "-";
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixToLocalDateTime(seconds));
}

const char* MethodName(const TAbZipItem& item) {
  switch (item.CompressionMethod()) {
    case 0: return "stored";
    case 8: return "deflated";
    default: return "other";
  }
}

// ZIP: name, sizes, CRC-32, date, method. Other kinds: name, size, date; the
// size of a plain gzip or bzip2 file is counted by decoding it, as its header
// holds none (or only its low 32 bits), which also finds damaged data.
int List(const Options& o) {
  HeapInHugePages();
  auto archive = OpenArchive(o.Arg(0), false);
  NameNamelessGzipMember(*archive, o.Arg(0));
  auto* zip = dynamic_cast<TAbZipArchive*>(archive.get());
  auto* compressed = dynamic_cast<TAbCompressedTarArchive*>(archive.get());
  for (int i = 0; i < archive->Count(); ++i) {
    const TAbArchiveItem& item = *archive->Items(i);
    char line[160];
    if (zip) {
      const TAbZipItem& z = *zip->ZipItems(i);
      std::snprintf(line, sizeof line, "\t%lld\t%lld\t%08x\t%s\t%s%s", static_cast<long long>(z.GetUncompressedSize()),
                    static_cast<long long>(z.GetCompressedSize()), z.GetCRC32(), DateText(z).c_str(),
                    MethodName(z), z.GetIsEncrypted() ? "\tencrypted" : "");
    } else {
      int64_t size = item.GetUncompressedSize();
      if (compressed && !compressed->TarMode()) {
        TCountingStream sink;
        archive->ExtractItemToStreamAt(i, &sink);
        size = sink.Count();
      }
      // The head of a multi-volume tar's later volume is only the end of a
      // file, and its size that of the fragment: said, as test and extract refuse it.
      auto* tar = dynamic_cast<const TAbTarItem*>(&item);
      std::snprintf(line, sizeof line, "\t%lld\t%s%s", static_cast<long long>(size), DateText(item).c_str(),
                    tar && tar->TypeFlag() == 'M' ? "\tcontinued from an earlier volume" : "");
    }
    std::printf("%s%s\n", item.GetUtf8FileName().c_str(), AnsiToUtf8(line).c_str());
  }
  return 0;
}

bool ParseSetting(const AnsiString& text, const std::map<AnsiString, int>& names, int& value) {
  if (text.empty()) return true;
  auto it = names.find(text);
  if (it == names.end()) return false;
  value = it->second;
  return true;
}

// A volume size is a whole number of bytes, all of the text: "12abc" is no
// 12 and "abc" no size at all.
bool ParseVolumeBytes(const AnsiString& text, int64_t& value) {
  if (text.empty()) return true;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// The name a word of the command line is stored under: what follows its
// last "/".
const char* StoredName(const char* word) {
  const char* slash = std::strrchr(word, '/');
  return slash ? slash + 1 : word;
}

// The names an add that keeps no list of its entries has taken, found
// without regard to letter case as the archive's list finds them. Each is
// kept as the index of its word on the command line, not as a copy, and
// compared in UTF-8: its ASCII letters are the code page's, and a name that
// reached the archive converts character for character.
class TakenNames {
public:
  explicit TakenNames(std::span<char* const> words)
      : words_(words), slots_(std::bit_ceil(words.size() * 2 + 1)) {}

  // The stored name of the word that took Name; nullptr when none did.
  const char* Find(std::string_view name) const {
    for (size_t i = SlotOf(name); slots_[i]; i = (i + 1) & (slots_.size() - 1))
      if (const char* other = StoredName(words_[slots_[i] - 1]); SameText(other, name)) return other;
    return nullptr;
  }
  // Word Index takes its name, which no word has taken yet.
  void Take(size_t index) {
    size_t i = SlotOf(StoredName(words_[index]));
    while (slots_[i]) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = static_cast<uint32_t>(index + 1);
  }

private:
  size_t SlotOf(std::string_view name) const { return TAbArchiveList::NameHash(name) & (slots_.size() - 1); }

  std::span<char* const> words_;
  std::vector<uint32_t> slots_;  // 1 + a word's index; 0 is free
};

// What every name of one add is checked against and taken from, asked for
// once and not again for every name.
struct AddContext {
  AnsiString here;  // the folder the tool started in, with a trailing "/"
  bool archiveKnown = false;
  struct stat archive {};  // the archive's own file
  // Files added to a gzip file whose time its header cannot hold: full name, as given.
  std::vector<std::pair<AnsiString, std::string>> timeless;
  // The names added so far, where the archive's list does not hold them.
  const TakenNames* taken = nullptr;
};

// A path on the command line names one file exactly as it is written: "\\",
// "?" and "*" are characters of a Linux name, never a separator or a mask
// (the shell has expanded any mask already). A link is followed to its file.
// The entry for it, or none, with the reason said, when the file is not added.
std::unique_ptr<TAbArchiveItem> NewEntry(TAbArchive& archive, const AnsiString& name, const std::string& raw,
                                         const AddContext& context, struct stat& st) {
  auto refuse = [&](const char* why) {
    std::fprintf(stderr, "arctool: cannot add %s: %s\n", raw.c_str(), why);
    return nullptr;
  };
  if (::stat(raw.c_str(), &st) != 0)
    return refuse(::lstat(raw.c_str(), &st) == 0 ? "link leads to no file" : AbErrorText(AbFileNotFound).c_str());
  if (S_ISDIR(st.st_mode)) return refuse("is a folder");
  if (!S_ISREG(st.st_mode)) return refuse("not a regular file");
  // A character the system's code page lacks would be stored as "?".
  if (AnsiToUtf8(name) != raw) return refuse("name has characters outside Windows-1250");
  const AnsiString stored = name.substr(name.rfind('/') + 1);
  if (dynamic_cast<TAbZipArchive*>(&archive) && stored.find('\\') != AnsiString::npos)
    return refuse("a ZIP name cannot hold \"\\\": unzip reads it as a folder separator");
  // Names are told apart without regard to letter case, as the archive's
  // own look-up does.
  auto twin = [&](bool same, const std::string& other) {
    const std::string what = same ? "an entry of this name is already in the archive"
                                  : "an entry differing only in letter case is already in the archive";
    return refuse((what + " (" + other + ")").c_str());
  };
  if (archive.ItemList().IsActiveDupe(stored)) {
    const TAbArchiveItem& other = *archive.Items(archive.ItemList().Find(stored));
    return twin(other.GetFileName() == stored, other.GetUtf8FileName());
  }
  if (const char* other = context.taken ? context.taken->Find(StoredName(raw.c_str())) : nullptr)
    return twin(other == std::string_view(StoredName(raw.c_str())), other);
  if (context.archiveKnown && context.archive.st_dev == st.st_dev && context.archive.st_ino == st.st_ino)
    return refuse("is the archive itself");
  const AnsiString full = ExpandFileName(name.starts_with(PathDelim) ? name : context.here + name);
  try {
    std::unique_ptr<TAbArchiveItem> item(archive.CreateItem(full));
    item->SetFileName(stored);
    item->SetDiskFileName(full);
    return item;
  } catch (const Exception& e) {
    return refuse(AnsiToUtf8(e.Message()).c_str());  // a name the format cannot hold
  }
}

// Puts the entry for one name into the archive's list; false, with the
// reason said, when the file is not added.
bool AddOne(TAbArchive& archive, const AnsiString& name, const std::string& raw, AddContext& context) {
  struct stat st {};
  std::unique_ptr<TAbArchiveItem> item = NewEntry(archive, name, raw, context, st);
  if (!item) return false;
  const AnsiString full = item->DiskFileName();
  const int before = archive.Count();
  archive.Add(item.release());
  if (archive.Count() == before) return false;
  if (auto* gzip = dynamic_cast<TAbGzipArchive*>(&archive); gzip && !gzip->TarMode() && !GzipHoldsTime(st.st_mtime))
    context.timeless.emplace_back(full, raw);
  return true;
}

// A gzip header holds a time from 1970 to 2106, 0 saying it holds none: a
// file modified outside those years is stored with none, as gzip stores it,
// and an extracted copy gets the time it is written. Said, as gzip says it,
// of each such file the save stored.
void WarnTimelessMembers(TAbArchive& archive, const AddContext& context) {
  for (const auto& [full, raw] : context.timeless)
    for (int i = 0; i < archive.Count(); ++i)
      if (archive.Items(i)->DiskFileName() == full)
        std::fprintf(stderr, "arctool: %s: warning: modification time outside what a gzip header holds, stored as none\n",
                     raw.c_str());
}

// A plain tar takes its new entries as they come, each written before the
// next file is looked at, rather than from a list of them all.
bool AddsAsTheyCome(const TAbTarArchive* tar) { return tar && tar->CanSaveAdding() && !tar->IsReadOnly(); }

// Each name's entry made and written in turn; the entries added.
int AddAsTheyCome(TAbTarArchive& tar, const Options& o, AddContext& context, bool& failed) {
  TakenNames taken(o.words);
  context.taken = &taken;
  size_t next = 1;
  return tar.SaveAdding([&]() -> std::unique_ptr<TAbTarItem> {
    for (; next < o.words.size(); ++next) {
      struct stat st {};
      if (std::unique_ptr<TAbArchiveItem> item = NewEntry(tar, o.Arg(next), o.words[next], context, st)) {
        taken.Take(next++);
        return std::unique_ptr<TAbTarItem>(static_cast<TAbTarItem*>(item.release()));
      }
      failed = true;
    }
    return nullptr;
  });
}

int Add(const Options& o) {
  if (o.words.size() < 2) return Usage();
  int method = smBestMethod, option = doNormal;
  int64_t volumeBytes = 0;
  if (!ParseSetting(Flag(o, 'm'), {{"stored", smStored}, {"deflated", smDeflated}, {"best", smBestMethod}}, method) ||
      !ParseSetting(Flag(o, 'o'), {{"normal", doNormal}, {"maximum", doMaximum}, {"fast", doFast}, {"superfast", doSuperFast}},
                    option) ||
      !ParseVolumeBytes(Flag(o, 's'), volumeBytes))
    return Usage();
  const AnsiString archiveName = ExpandFileName(o.Arg(0));
  const bool isNew = CreateNewFile(archiveName);
  if (!isNew) HeapInHugePages();  // its list is read in whole
  auto archive = OpenArchive(o.Arg(0), true);
  // A new archive that got nothing, whatever the reason, is not left behind;
  // one that another program has filled meanwhile is not ours to remove.
  auto dropNew = [&] {
    if (!isNew) return;
    const bool ours = FileIdentityOfName(archiveName) == archive->ArchiveFileIdentity();
    archive.reset();
    if (ours) DeleteFile(archiveName);
  };
  auto* zip = dynamic_cast<TAbZipArchive*>(archive.get());
  if (zip) {
    zip->SetCompressionMethodToUse(static_cast<TAbZipSupportedMethod>(method));
    zip->SetDeflationOption(static_cast<TAbZipDeflationOption>(option));
    zip->SetPassword(Flag(o, 'p'));
    if (!Flag(o, 's').empty()) zip->SetSpanningThreshold(volumeBytes);
    if (o.flags.count('c')) zip->SetZipfileComment(Flag(o, 'c'));
    zip->InsertHelper = CompressItemFromFile;
    zip->InsertFromStreamHelper = CompressItemFromStream;
  } else if (!Flag(o, 'p').empty()) {
    dropNew();
    PrintFailure(o.Arg(0), "only ZIP archives take a password");
    return kExitFailure;
  }
  archive->SetStoreOptions({soStripDrive, soStripPath});
  bool failed = false;
  archive->OnProcessItemFailure = [&](TObject*, TAbArchiveItem* item, TAbProcessType, TAbErrorClass, int32_t) {
    const AnsiString disk = item->DiskFileName();
    AnsiString why = CurrentFailure();
    if (why.starts_with(disk + ": ")) why.erase(0, disk.size() + 2);
    PrintFailure("cannot add " + disk, why);
    failed = true;
  };
  AddContext context;
  context.here = IncludeTrailingPathDelimiter(GetCurrentDir());
  context.archiveKnown = ::stat(AnsiToUtf8(archive->ArchiveName()).c_str(), &context.archive) == 0;
  int entries = 0;
  try {
    auto* tar = dynamic_cast<TAbTarArchive*>(archive.get());
    if (AddsAsTheyCome(tar)) {
      entries = tar->Count() + AddAsTheyCome(*tar, o, context, failed);
    } else {
      HeapInHugePages();
      for (size_t i = 1; i < o.words.size(); ++i) failed = !AddOne(*archive, o.Arg(i), o.words[i], context) || failed;
      archive->Save();
      entries = archive->Count();
    }
  } catch (...) {
    dropNew();
    throw;
  }
  WarnTimelessMembers(*archive, context);
  if (entries == 0) dropNew();
  return failed ? kExitFailure : 0;
}

// The member's time as both access and modification time; false when it
// holds none, and the file then keeps the time it was written.
bool MemberTimes(const TAbArchiveItem& item, timespec (&times)[2]) {
  int64_t seconds = 0;
  const auto* tar = dynamic_cast<const TAbTarItem*>(&item);
  // A tar member keeps its Unix time as stored, with no trip through local
  // time; its extended header may give it to the nanosecond.
  if (tar) seconds = tar->ModTime();
  else if (!MemberSeconds(item, seconds)) return false;
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = times[1].tv_nsec = tar ? tar->ModTimeNanoseconds() : 0;
  return true;
}

// The permission bits the archive keeps for a member: a tar entry's mode,
// a ZIP entry's when it was made on Unix; false for none.
bool MemberMode(const TAbArchiveItem& item, uint32_t& mode) {
  constexpr uint8_t kHostUnix = 3;
  if (const auto* tar = dynamic_cast<const TAbTarItem*>(&item)) {
    mode = tar->GetExternalFileAttributes() & 07777;
    return true;
  }
  const auto* zip = dynamic_cast<const TAbZipItem*>(&item);
  if (!zip || zip->HostOS() != kHostUnix || (zip->GetExternalFileAttributes() >> 16) == 0) return false;
  mode = (zip->GetExternalFileAttributes() >> 16) & 07777;
  return true;
}

// Folders get their times and modes once all members are in, as writing a
// member into a folder moves the folder's time and a folder without write
// permission would take no members. They are taken from the folder's member
// when it comes, as a member read in order is not held till the end.
struct FolderTimes {
  struct Folder {
    std::string path;
    timespec times[2];
    bool timed;
    uint32_t mode;
    bool moded;
  };
  std::vector<Folder> folders;

  void Add(std::string path, const TAbArchiveItem& item) {
    Folder& folder = folders.emplace_back();
    folder.path = std::move(path);
    folder.timed = MemberTimes(item, folder.times);
    folder.moded = MemberMode(item, folder.mode);
  }

  void Restore(const ExtractTarget* target) {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      if (it->timed) ::utimensat(AT_FDCWD, it->path.c_str(), it->times, 0);
      if (target && it->moded) target->ApplyMode(it->path, it->mode);
    }
  }
};

// A member's file whose write falls short names the cause (a full disk),
// as a member that cannot be written is told by name.
class TMemberStream : public THandleStream {
public:
  using THandleStream::THandleStream;
  int64_t Write(const void* buffer, int64_t count) override {
    errno = 0;
    const int64_t done = THandleStream::Write(buffer, count);
    if (done != count) error_ = errno;
    return done;
  }

protected:
  AnsiString WriteFailure() const override {
    if (error_ == 0) return SWriteError;
    return SWriteError + AnsiString(": ") + Utf8ToAnsi(std::strerror(error_));
  }

private:
  int error_ = 0;
};

// Removes a scratch file that did not get its name.
struct Scratch {
  AnsiString name;
  ~Scratch() {
    if (!name.empty()) DeleteFile(name);
  }
};

// The target of a symbolic link member in Target, left unset for any other
// member: a tar link entry, or a ZIP entry made on Unix whose mode says link
// and whose data holds the target. Returns what went wrong, empty on success.
AnsiString LinkTarget(TAbArchive& archive, int index, const AnsiString& password, std::optional<std::string>& target) {
  constexpr uint8_t kHostUnix = 3;
  constexpr int64_t kLongestPath = 4095;
  if (auto* tar = dynamic_cast<TAbTarItem*>(archive.Items(index)); tar && tar->TypeFlag() == '2') {
    archive.TestItemAt(index);  // refuses a target its header may have cut
    target = tar->LinkName();
    return {};
  }
  auto* zip = dynamic_cast<TAbZipArchive*>(&archive);
  if (!zip) return {};
  const TAbZipItem& item = *zip->ZipItems(index);
  if (item.HostOS() != kHostUnix || ((item.GetExternalFileAttributes() >> 16) & S_IFMT) != S_IFLNK) return {};
  if (item.GetUncompressedSize() > kLongestPath) return "link target longer than a path can be, not extracted";
  TMemoryStream data;
  if (AnsiString problem = ReadMember(*zip->Stream(), item, password, data); !problem.empty()) return problem;
  target.emplace(static_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size()));
  return {};
}

// Tests member Index, or extracts it into Target: ZIP members through the
// tool's own reader (with the password), the others through the library.
// Returns what went wrong, empty on success.
AnsiString ReadOne(TAbArchive& archive, int index, const AnsiString& password, ExtractTarget* target,
                   FolderTimes& folderTimes, const std::string& asName = {}) {
  auto* zip = dynamic_cast<TAbZipArchive*>(&archive);
  if (zip) {
    if (AnsiString reason = UnreadableReason(*zip->ZipItems(index), password); !reason.empty()) return reason;
  }
  if (!target) {
    if (!zip) {
      archive.TestItemAt(index);
      return {};
    }
    TCountingStream sink;
    return ReadMember(*zip->Stream(), *zip->ZipItems(index), password, sink);
  }
  const TAbArchiveItem& item = *archive.Items(index);
  // "\\" is a character of the name, as unzip for Unix-made archives, 7zz and
  // python take it: read as a separator it would put the data elsewhere.
  const std::string name = asName.empty() ? item.GetUtf8FileName() : asName;
  if (item.GetIsDirectory()) {
    target->PlaceFolder(name);
    if (const std::string path = target->FolderPath(name); !path.empty())
      folderTimes.Add(path, item);
    return {};
  }
  if (auto* tar = dynamic_cast<TAbTarItem*>(archive.Items(index)); tar && tar->TypeFlag() == '1') {
    archive.TestItemAt(index);  // refuses a target its header may have cut
    target->PlaceHardLink(name, tar->LinkName());
    return {};
  }
  std::optional<std::string> link;
  if (AnsiString problem = LinkTarget(archive, index, password, link); !problem.empty()) return problem;
  if (link) {
    timespec times[2];
    target->PlaceLink(name, *link, MemberTimes(item, times) ? times : nullptr);
    return {};
  }
  const std::string path = target->PlaceFile(name);
  // Set here for every kind: the library's readers set a DOS stamp, which
  // cannot hold a tar or gzip time before 1980.
  timespec times[2];
  const bool timed = MemberTimes(item, times);
  uint32_t mode = 0;
  const bool moded = MemberMode(item, mode);
  auto* tar = dynamic_cast<TAbTarArchive*>(&archive);
  if (zip || (tar && dynamic_cast<const TAbTarItem*>(&item))) {
    // Written, given its time and named through the file's own descriptor:
    // a few system calls a member, as the archive is read in order.
    if (tar) tar->CheckFileMember(index);
    MemberFile file;
    target->OpenFile(path, moded ? &mode : nullptr, file);
    TMemberStream out(file.Handle());
    if (zip) {
      if (AnsiString problem = ReadMember(*zip->Stream(), *zip->ZipItems(index), password, out); !problem.empty())
        return problem;
    } else {
      archive.ExtractItemToStreamAt(index, &out);
    }
    if (timed) ::futimens(file.Handle(), times);
    target->CommitFile(file, path);
    return {};
  }
  Scratch scratch;
  scratch.name = target->NewScratchFile();
  archive.ExtractItemAt(index, scratch.name);
  if (timed) ::utimensat(AT_FDCWD, AnsiToUtf8(scratch.name).c_str(), times, 0);
  if (moded) target->ApplyMode(AnsiToUtf8(scratch.name), mode);
  target->Commit(scratch.name, path);
  scratch.name.clear();
  return {};
}

// The symbolic links the extraction will make, so that each one is judged
// against the finished tree whatever the order of the members.
std::map<std::string, std::string> ArchiveLinks(TAbArchive& archive, const AnsiString& password) {
  std::map<std::string, std::string> links;
  for (int i = 0; i < archive.Count(); ++i) {
    std::optional<std::string> link;
    try {
      if (LinkTarget(archive, i, password, link).empty() && link) links[archive.Items(i)->GetUtf8FileName()] = *link;
    } catch (const Exception&) {
      // a link that cannot be read is refused by name when its turn comes
    }
  }
  return links;
}

bool IsVolumeLabel(const TAbArchiveItem& item) {
  const auto* tar = dynamic_cast<const TAbTarItem*>(&item);
  return tar && tar->TypeFlag() == 'V';
}

// "NAME: WHAT", a line a member: put together without a format to read.
void PrintMemberLine(const std::string& name, const char* what) {
  std::fwrite(name.data(), 1, name.size(), stdout);
  std::fputs(": ", stdout);
  std::fputs(what, stdout);
  std::fputc('\n', stdout);
}

// What went wrong reading a member, empty on success.
template <class Read>
AnsiString Attempt(const Read& read) {
  try {
    return read();
  } catch (const Exception& e) {
    return e.Message();
  }
}

// The member's line: OK, or its failure.
void Report(const Options& o, const std::string& name, const AnsiString& problem, int& errors) {
  if (problem.empty()) {
    PrintMemberLine(name, "OK");
  } else {
    PrintFailure(o.Arg(0), problem, name);
    ++errors;
  }
}

// Walks over a tar each read the file again: a file another program
// wrote meanwhile would be judged partly as it was and partly as it is.
// True while the open file still has the size and times it was opened with.
bool UnchangedSinceOpened(const TAbTarArchive& tar) {
  const auto* file = dynamic_cast<const THandleStream*>(tar.Stream());
  return !file || FileIdentityOf(file->Handle()) == tar.ArchiveFileIdentity();
}

// A tar (none for other archives) found changed is named as the failure;
// before any member is done, what was not done is said too.
bool RefusedAsChanged(const TAbTarArchive* tar, const Options& o, const char* notDone = nullptr) {
  if (!tar || UnchangedSinceOpened(*tar)) return false;
  PrintFailure(o.Arg(0), std::string("the archive changed while it was read") +
                             (notDone ? std::string("; nothing was ") + notDone : std::string()));
  return true;
}

// A tar is extracted as it is read: each member is written as its header
// comes and then let go, so that its members are never all held. Walks first
// learn what the order of a tar leaves open: the members a later one
// replaces, hard links made from such a member, and the symbolic links,
// judged against the finished tree. A compressed tar decodes its stream
// again in each walk, so its first walk keeps the paths that a plain tar's
// reads again where two hashes meet, and the second walk knows the decoded
// size the first one learnt.
int ExtractTar(TAbTarArchive& tar, const Options& o) {
  const bool compressed = dynamic_cast<TAbCompressedTarArchive*>(&tar);
  const AnsiString password = Flag(o, 'p');
  TarExtractPlan plan;
  if (compressed) plan.KeepKeys();
  struct Link {
    int index;
    std::string name, target;
  };
  std::vector<Link> links;
  int index = 0;
  tar.LoadEach([&](TAbTarItem& item) {
    const std::string name = item.GetUtf8FileName();
    plan.Count(ExtractTarget::KeyOf(name));
    if (item.TypeFlag() == '1') plan.NoteHardLink(name, ExtractTarget::KeyOf(item.LinkName()));
    std::optional<std::string> link;
    try {
      if (LinkTarget(tar, 0, password, link).empty() && link) links.push_back({index, name, *link});
    } catch (const Exception&) {
      // a link that cannot be read is refused by name when its turn comes
    }
    ++index;
  });
  // The walk's decoder thread left its buffers free in a heap of its own,
  // which would stay resident beside the hashes the plan makes next.
  if (compressed) malloc_trim(0);
  if (plan.NeedsNames())
    tar.LoadEach([&](TAbTarItem& item) { plan.Name(ExtractTarget::KeyOf(item.GetUtf8FileName())); });
  plan.Finish();
  // A file changed between the walks would have its members judged by the
  // plan of another.
  if (RefusedAsChanged(&tar, o, "extracted")) return kExitFailure;
  ExtractTarget target(o.Arg(1), o.overwrite);
  target.RememberOnly(plan.LinkTargets());
  std::map<std::string, std::string> archiveLinks;
  for (const Link& link : links)
    if (!plan.Replaced(link.index)) archiveLinks[link.name] = link.target;
  std::vector<Link>().swap(links);
  target.SetArchiveLinks(archiveLinks);
  int errors = 0;
  FolderTimes folderTimes;
  // A hard link made from a replaced member gets that member's bytes while
  // they pass; its line waits for its own turn.
  std::map<int, AnsiString> madeEarlier;
  index = 0;
  tar.LoadEach([&](TAbTarItem& item) {
    const int i = index++;
    for (const auto& [link, linkName] : plan.EarlierLinks(i))
      madeEarlier[link] = Attempt([&] { return ReadOne(tar, 0, password, &target, folderTimes, linkName); });
    const std::string name = item.GetUtf8FileName();
    if (IsVolumeLabel(item) || plan.Replaced(i)) {
      PrintMemberLine(name, plan.Replaced(i) ? "replaced by a later member" : "volume label");
      return;
    }
    if (auto made = madeEarlier.find(i); made != madeEarlier.end()) {
      Report(o, name, made->second, errors);
      madeEarlier.erase(made);
      return;
    }
    Report(o, name, Attempt([&] { return ReadOne(tar, 0, password, &target, folderTimes); }), errors);
  });
  folderTimes.Restore(&target);
  if (RefusedAsChanged(&tar, o)) return kExitFailure;
  return errors ? kExitFailure : 0;
}

// The archive's reader takes a tar as it comes; a compressed file holds a
// tar when it is opened for the tar inside and found to hold one.
TAbTarArchive* ReadsInOrder(TAbArchive& archive) {
  auto* tar = dynamic_cast<TAbTarArchive*>(&archive);
  auto* compressed = dynamic_cast<TAbCompressedTarArchive*>(&archive);
  return compressed && !(compressed->OpenInnerTar() && compressed->IsCompressedTar()) ? nullptr : tar;
}

// A plain tar is tested as it is read, one member held at a time. A first
// walk over the headers finds a damaged one before any member is said OK, so
// that the archive is refused whole, as a load refuses it; a file changed
// by then is refused whole too, and one changed later fails the test.
int TestTar(TAbTarArchive& tar, const Options& o) {
  tar.LoadEach([](TAbTarItem&) {});
  if (RefusedAsChanged(&tar, o, "tested")) return kExitFailure;
  const AnsiString password = Flag(o, 'p');
  int errors = 0;
  FolderTimes none;
  tar.LoadEach([&](TAbTarItem& item) {
    const std::string name = item.GetUtf8FileName();
    if (IsVolumeLabel(item)) PrintMemberLine(name, "volume label");
    else Report(o, name, Attempt([&] { return ReadOne(tar, 0, password, nullptr, none); }), errors);
  });
  if (RefusedAsChanged(&tar, o)) return kExitFailure;
  return errors ? kExitFailure : 0;
}

// Test and extract share the walk; every member is tried.
int ReadArchive(TAbArchive& archive, const Options& o, bool extract) {
  if (TAbTarArchive* tar = extract ? ReadsInOrder(archive) : nullptr) return ExtractTar(*tar, o);
  if (auto* tar = dynamic_cast<TAbTarArchive*>(&archive); tar && !dynamic_cast<TAbCompressedTarArchive*>(tar))
    return TestTar(*tar, o);
  HeapInHugePages();
  archive.Load();
  // A compressed tar comes this way: its members are read again after the
  // load, so a file changed meanwhile fails as a plain tar's walks do.
  const auto* tar = dynamic_cast<const TAbTarArchive*>(&archive);
  if (RefusedAsChanged(tar, o, extract ? "extracted" : "tested")) return kExitFailure;
  NameNamelessGzipMember(archive, o.Arg(0));
  // Members of a spanned set lie on other volumes; such a set is joined first.
  if (archive.Spanned()) {
    PrintFailure(o.Arg(0), "a spanned archive cannot be read member by member");
    return kExitFailure;
  }
  std::unique_ptr<ExtractTarget> target;
  if (extract) {
    target = std::make_unique<ExtractTarget>(o.Arg(1), o.overwrite);
    target->SetArchiveLinks(ArchiveLinks(archive, Flag(o, 'p')));
  }
  int errors = 0;
  FolderTimes folderTimes;
  for (int i = 0; i < archive.Count(); ++i) {
    const std::string name = archive.Items(i)->GetUtf8FileName();
    if (IsVolumeLabel(*archive.Items(i))) {
      PrintMemberLine(name, "volume label");
      continue;
    }
    Report(o, name, Attempt([&] {
             if (auto* zip = dynamic_cast<TAbZipArchive*>(&archive))
               if (AnsiString mismatch = LocalHeaderMismatch(*zip->Stream(), *zip->ZipItems(i)); !mismatch.empty())
                 PrintFailure(o.Arg(0), "warning: " + mismatch, name);
             return ReadOne(archive, i, Flag(o, 'p'), target.get(), folderTimes);
           }),
           errors);
  }
  folderTimes.Restore(target.get());
  if (RefusedAsChanged(tar, o)) return kExitFailure;
  return errors ? kExitFailure : 0;
}

// A failure that comes of another program changing the file while it is
// read (a compressed tar's decoder meets the mix of two files) names that
// change, not the damage it looks like.
int ReadAll(const Options& o, bool extract) {
  if (extract && o.words.size() < 2) return Usage();
  auto archive = OpenArchive(o.Arg(0), false, false);
  try {
    return ReadArchive(*archive, o, extract);
  } catch (const Exception&) {
    if (RefusedAsChanged(dynamic_cast<const TAbTarArchive*>(archive.get()), o)) return kExitFailure;
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return Usage();
  // The library opens the archive and writes members by names in the
  // system's code page: another name would be written as one with "?".
  for (size_t i = 0; i < (o.command == "extract" ? 2u : 1u) && i < o.words.size(); ++i)
    if (AnsiToUtf8(o.Arg(i)) != o.words[i]) {
      std::fprintf(stderr, "arctool: %s: name has characters outside Windows-1250\n", o.words[i]);
      return kExitFailure;
    }
  // So does a comment (the password goes to the cipher as typed).
  for (const auto& [flag, text] : o.flags)
    if (flag != 'p' && AnsiToUtf8(text) != o.rawFlags[flag]) {
      std::fprintf(stderr, "arctool: -%c %s: text has characters outside Windows-1250\n", flag, o.rawFlags[flag].c_str());
      return kExitFailure;
    }
  try {
    if (o.command == "list") return List(o);
    if (o.command == "add") return Add(o);
    if (o.command == "test") return ReadAll(o, false);
    if (o.command == "extract") return ReadAll(o, true);
    return Usage();
  } catch (const Exception& e) {
    PrintFailure(o.Arg(0), e.Message());
    return kExitFailure;
  }
}
