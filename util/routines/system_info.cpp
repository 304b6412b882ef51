// Release classification and the published system information. The registry
// is read only to tell apart releases that all report 6.2.

#include "util/routines/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "util/routines/util_texts.h"
#include "util/routines/registry_readers.h"

namespace {

// Maps version facts to one Windows release and publishes that release together with what uname,
// sysconf and os-release tell about the running system. ClassifyWindowsRelease splits by platform
// line; on the NT line, a reported 6.2 is resolved further through the registry's product name and
// version numbers. InitSystemInformation gathers everything into one record and stores it in a
// static object that SystemInformation hands out by reference. Until it has run, readers see the
// default values, and nothing here locks that object.
constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr int kArchitectureX64 = 9;
constexpr int kArchitectureIA64 = 6;
constexpr int kArchitectureArm64 = 12;
constexpr std::uint32_t kWinMeKernelVersion = 0x0004005A;
// Negative, so it cannot be mistaken for a real minor version, and ByProductType would answer
// relUnknown for it.
constexpr int kUndecided = -1;

TSystemInformation& Published() {
  static TSystemInformation info;
  return info;
}

bool Reports62(const TWindowsVersionFacts& f) { return f.Major == 6 && f.Minor == 2; }

bool StartsWith(const AnsiString& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The part of the registry's "CurrentVersion" before (Before) or after the
// first "."; a part that is no integer raises EConvertError.
int CurrentVersionPart(const TWindowsVersionFacts& f, bool before) {
  // Callers get here only when 6.2 is reported, so the fallback text is "6.2". For "6.3" the dot
  // is at position 2: the part before it is "6", the part after it "3".
  AnsiString text = ReadRegistryTextOr(rkLocalMachine, kCurrentVersionKey, "CurrentVersion",
                                       IntToStr(f.Major) + "." + IntToStr(f.Minor));
  int dot = Pos(".", text);
  return StrToInt(before ? Copy(text, 1, dot - 1) : Copy(text, dot + 1, static_cast<int>(text.size())));
}

TWindowsRelease ClassifyConsumer(const TWindowsVersionFacts& f) {
  // The service-pack text is trimmed before it is compared, so " A " with minor 10 still gives
  // relWin98SE.
  AnsiString sp = Trim(f.ServicePack);
  if (f.Minor < 10) return sp == "B" || sp == "C" ? relWin95OSR2 : relWin95;
  if (f.Minor < 90) {
    // The kernel version is tested before the service pack, so a system that reports a minor from
    // 10 to 89 is still classed as relWinME when its kernel says so.
    if (f.KernelProductVersion == kWinMeKernelVersion) return relWinME;
    return sp == "A" || sp == "B" ? relWin98SE : relWin98;
  }
  return f.Minor == 90 ? relWinME : relUnknown;
}

bool IsWorkstation(const TWindowsVersionFacts& f) {
  // When the extended query failed, ProductType means nothing and the answer is false, so the
  // callers choose the server release.
  return f.HasProductType && f.ProductType == kProductWorkstation;
}

TWindowsRelease Classify52(const TWindowsVersionFacts& f) {
  if (f.ServerR2) return relWinServer2003R2;
  if (f.NativeArchitecture != 0 && IsWorkstation(f)) return relWinXP64;
  return relWinServer2003;
}

// The 6.x sub-version: the minor number, or for 6.2 what the product name or
// the registry's version numbers tell (kUndecided: a 10.x release).
int Sub6(const TWindowsVersionFacts& f, int& trueMajor) {
  if (f.Minor != 2) return f.Minor;
  AnsiString product = ReadRegistryTextOr(rkLocalMachine, kCurrentVersionKey, "ProductName", "");
  // The names that give 3 are tried before those that give 2. The order matters wherever a name of
  // the second pair is the beginning of one of the first, because only prefixes are compared.
  if (StartsWith(product, RsOSVersionWin81) || StartsWith(product, RsOSVersionWinServer2012R2)) return 3;
  if (StartsWith(product, RsOSVersionWin8) || StartsWith(product, RsOSVersionWinServer2012)) return 2;
  // Reached when the product name matched nothing. A true major of 6 gives sub-version 4, the last
  // row of the table in ByProductType; 10 leaves the decision to ClassifyNT, which learns of it
  // through trueMajor.
  trueMajor = TrueWindowsMajorVersion(f);
  if (trueMajor == 6) return 4;
  if (trueMajor == 10) return kUndecided;
  return f.Minor;
}

TWindowsRelease ByProductType(int sub, bool workstation) {
  // The row is the 6.x sub-version and the column is 0 for a workstation, 1 for a server:
  // sub-version 1 on a server gives relWinServer2008R2. A new row also needs the range check below
  // extended.
  static const TWindowsRelease kReleases[][2] = {
      {relWinVista, relWinServer2008}, {relWin7, relWinServer2008R2}, {relWin8, relWinServer2012},
      {relWin81, relWinServer2012R2}, {relWin10, relWinServer2016}};
  if (sub < 0 || sub > 4) return relUnknown;
  return kReleases[sub][workstation ? 0 : 1];
}

TWindowsRelease ClassifyNT(const TWindowsVersionFacts& f) {
  TWindowsRelease release = relUnknown;
  int trueMajor = 0;
  int sub = kUndecided;
  switch (f.Major) {
    case 3:
      return f.Minor == 1 ? relWinNT31 : f.Minor == 5 ? relWinNT35 : f.Minor == 51 ? relWinNT351 : relUnknown;
    case 4:
      return relWinNT4;
    case 5:
      return f.Minor == 0 ? relWin2000 : f.Minor == 1 ? relWinXP : f.Minor == 2 ? Classify52(f) : relUnknown;
    case 6:
      sub = Sub6(f, trueMajor);
      if (sub != kUndecided) release = ByProductType(sub, IsWorkstation(f));
      break;
    case 10:
      trueMajor = 10;
      sub = f.Minor;
      break;
    default:
      return relUnknown;
  }
  // Both a reported 10.x and a 6.2 found to be 10.x arrive here. Only the second still has an
  // undecided minor, which is read from the registry; a minor other than 0 ends as relUnknown.
  if (trueMajor == 10) {
    if (sub == kUndecided) sub = TrueWindowsMinorVersion(f);
    if (sub == 0) return IsWorkstation(f) ? relWin10 : relWinServer2016;
  }
  return release;
}

// PRETTY_NAME of os-release, unquoted; empty when there is none.
AnsiString DistributionName() {
  // The first file that opens decides: if it has no PRETTY_NAME line the answer is empty and the
  // second file is not tried.
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    if (!in) continue;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      std::string value = line.substr(12);
      // The length check keeps a value that is a single quote character from being treated as a
      // quoted pair, which would make size() - 2 wrap around.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      std::string plain;  // shell escapes inside double quotes
      // A backslash is dropped and the character after it kept, so a\"b becomes a"b; a backslash
      // at the very end has nothing to escape and stays.
      for (size_t i = 0; i < value.size(); ++i) plain += value[i] == '\\' && i + 1 < value.size() ? value[++i] : value[i];
      return Utf8ToAnsi(plain);
    }
    return "";
  }
  return "";
}

int NativeArchitecture() {
  utsname name{};
  if (uname(&name) != 0) return 0;
  if (std::strcmp(name.machine, "x86_64") == 0) return kArchitectureX64;
  if (std::strcmp(name.machine, "aarch64") == 0) return kArchitectureArm64;
  return 0;
}

}  // namespace

TWindowsVersionFacts PlatformVersionFacts() {
  TWindowsVersionFacts facts;
  // The other facts keep their defaults, NT 10.0 workstation, which ClassifyWindowsRelease turns
  // into relWin10.
  facts.NativeArchitecture = NativeArchitecture();
  return facts;
}

TWindowsVersionFacts RunningSystemFacts() {
  TWindowsVersionFacts facts;
  facts.PlatformId = kPlatformOther;
  facts.Major = 0;
  facts.Minor = 0;
  facts.HasProductType = false;
  facts.NativeArchitecture = NativeArchitecture();
  return facts;
}

TWindowsRelease ClassifyWindowsRelease(const TWindowsVersionFacts& facts) {
  switch (facts.PlatformId) {
    case kPlatformConsumer: return ClassifyConsumer(facts);
    case kPlatformNT: return ClassifyNT(facts);
    default: return relUnknown;
  }
}

int TrueWindowsMajorVersion(const TWindowsVersionFacts& facts) {
  if (!Reports62(facts)) return facts.Major;
  // -1 stands for a missing value; then the number is taken from the "CurrentVersion" text
  // instead.
  int major = ReadRegistryIntegerOr(rkLocalMachine, kCurrentVersionKey, "CurrentMajorVersionNumber", -1);
  return major != -1 ? major : CurrentVersionPart(facts, true);
}

int TrueWindowsMinorVersion(const TWindowsVersionFacts& facts) {
  if (!Reports62(facts)) return facts.Minor;
  int minor = ReadRegistryIntegerOr(rkLocalMachine, kCurrentVersionKey, "CurrentMinorVersionNumber", -1);
  return minor != -1 ? minor : CurrentVersionPart(facts, false);
}

bool IsWindowsVersionAtLeast(int major, int minor) {
  const TWindowsVersionFacts facts = RunningSystemFacts();
  // Without this check the running system's version 0.0 would satisfy a question for 0.0.
  if (facts.PlatformId != kPlatformConsumer && facts.PlatformId != kPlatformNT) return false;
  return facts.Major > major || (facts.Major == major && facts.Minor >= minor);
}

bool IsWindows64Bit() {
  int architecture = NativeArchitecture();
  return architecture == kArchitectureX64 || architecture == kArchitectureIA64;
}

void InitSystemInformation() { InitSystemInformation(RunningSystemFacts()); }

void InitSystemInformation(const TWindowsVersionFacts& facts) {
  // Filled locally and published at the end, so an exception during classification leaves the
  // earlier state untouched. Fields whose source fails keep their defaults and do not carry over
  // old values.
  TSystemInformation info;
  info.ProcessorCount = static_cast<std::uint32_t>(sysconf(_SC_NPROCESSORS_ONLN));
  info.PageSize = static_cast<std::uint32_t>(sysconf(_SC_PAGESIZE));
  info.AllocationGranularity = info.PageSize;  // mappings are placed at page boundaries here
  info.IsWinNT = facts.PlatformId == kPlatformNT;
  info.KernelProductVersion = info.IsWinNT ? 0 : facts.KernelProductVersion;
  info.Release = ClassifyWindowsRelease(facts);
  if (info.Release != relUnknown) info.ReleaseFlags[info.Release] = true;
  // NT 3.51 sets two flags, its own and that of relWinNT35, so code testing flags must check
  // relWinNT351 first to tell them apart.
  if (info.Release == relWinNT351) info.ReleaseFlags[relWinNT35] = true;
  info.IsWinNT3 = info.Release == relWinNT31 || info.Release == relWinNT35 || info.Release == relWinNT351;
  utsname name{};
  if (uname(&name) == 0) {
    info.SystemName = Utf8ToAnsi(name.sysname);
    info.KernelRelease = Utf8ToAnsi(name.release);
    info.KernelVersion = Utf8ToAnsi(name.version);
    info.Machine = Utf8ToAnsi(name.machine);
  }
  info.Distribution = DistributionName();
  Published() = info;
}

// The reference stays valid for the life of the program, but a later InitSystemInformation changes
// the values behind it.
const TSystemInformation& SystemInformation() { return Published(); }
