// Writes that fail, race or are given a changing file, as a matrix: every
// action (add, freshen, replace, delete, move, save) on every kind of archive
// (ZIP, tar, tar.gz, tar.bz2, gzip, bzip2, ZIP behind an installer script)
// meets every fault (the source gone, unreadable, shrinking, growing or
// replaced; a full disk; a second writer; the process killed) at each moment
// it can strike (before the source is opened, while it is read, while the
// archive is written, at its directory or end blocks). Each case runs in a
// child process of its own; then the peers judge the archive: every member
// it held before comes back byte for byte, a new or renewed member is whole
// or absent, and the caller was told of every failure.
//
// The faults are the kernel's or stand in for it at the system call: a file
// size limit for a full disk (and, unhandled, for a process killed while it
// writes), and read(), pread() and open() of this program answering for the
// source file as a changing file or a failing disk would.
//
// CI runs half the cases, each judged by one of the format's peers in turn;
// VX_FULL_FAULT_MATRIX=1 runs every case, judged by all of them.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ab_bzip2.h"
#include "archive/ab_gzip.h"
#include "archive/ab_tar.h"
#include "archive/ab_zip_archive.h"
#include "archive/ab_zip_compress.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/archive/ab_zip_test_util.h"
#include "tests/support/temp_folder.h"

using namespace ziptest;
namespace fs = std::filesystem;

// --- The source file at the system call -------------------------------------------------

namespace {

enum class SourceFault { None, Shrinks, Grows, Gone, Replaced, Unreadable, Killed, SecondWriter };

// What happens to the source once `after` of its bytes were read (Unreadable
// also at its open when `after` is -1).
struct SourceHook {
  SourceFault fault = SourceFault::None;
  ino_t inode = 0;
  std::string path;
  int64_t after = 0;
  int64_t read = 0;
  bool fired = false;
  std::function<void()> action;  // what Fire does besides the fault's own act
};
SourceHook g_hook;

bool IsSource(int fd) {
  if (g_hook.fault == SourceFault::None || g_hook.inode == 0) return false;
  struct stat st;
  return ::fstat(fd, &st) == 0 && st.st_ino == g_hook.inode;
}

void Fire() {
  g_hook.fired = true;
  if (g_hook.action) g_hook.action();
  if (g_hook.fault == SourceFault::Killed) ::raise(SIGKILL);
}

// How many of `count` bytes the next read of the source may give; -1 with
// errno set for a read that fails.
ssize_t Allowed(int fd, size_t count) {
  if (!IsSource(fd)) return static_cast<ssize_t>(count);
  if (!g_hook.fired && g_hook.read >= g_hook.after) Fire();
  if (g_hook.fired && g_hook.fault == SourceFault::Unreadable) {
    errno = EIO;
    return -1;
  }
  if (g_hook.fired) return static_cast<ssize_t>(count);
  return static_cast<ssize_t>(std::min<int64_t>(static_cast<int64_t>(count), g_hook.after - g_hook.read));
}

ssize_t Counted(int fd, ssize_t n) {
  if (n > 0 && !g_hook.fired && IsSource(fd)) g_hook.read += n;
  return n;
}

}  // namespace

extern "C" {
ssize_t read(int fd, void* buffer, size_t count) {
  const ssize_t allowed = Allowed(fd, count);
  if (allowed < 0) return -1;
  return Counted(fd, ::syscall(SYS_read, fd, buffer, static_cast<size_t>(allowed)));
}
ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  const ssize_t allowed = Allowed(fd, count);
  if (allowed < 0) return -1;
  return Counted(fd, ::syscall(SYS_pread64, fd, buffer, static_cast<size_t>(allowed), offset));
}
ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) { return pread(fd, buffer, count, offset); }
int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  // A source the process may not read, as for a user without the right.
  if (g_hook.fault == SourceFault::Unreadable && g_hook.after < 0 && path == g_hook.path) {
    errno = EACCES;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}
int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return open(path, flags, mode);
}
}

namespace {

// --- The matrix ---------------------------------------------------------------------------

enum class Format { Zip, Tar, Tgz, Tbz, Gz, Bz2, Sfx };
enum class Action { Add, Freshen, Replace, Delete, Move, Save };
enum class Fault { Gone, Unreadable, Shrinks, Grows, Replaced, DiskFull, SecondWriter, Killed, NowFolder, NowFifo };
enum class Moment { BeforeOpen, MidRead, MidWrite, AtEnd };

const char* Name(Format f) {
  static const char* names[] = {"zip", "tar", "tgz", "tbz", "gz", "bz2", "sfx"};
  return names[static_cast<int>(f)];
}
const char* Name(Action a) {
  static const char* names[] = {"add", "freshen", "replace", "delete", "move", "save"};
  return names[static_cast<int>(a)];
}
const char* Name(Fault f) {
  static const char* names[] = {"gone", "unreadable", "shrinks", "grows", "replaced", "disk full", "second writer", "killed",
                               "now a folder", "now a FIFO"};
  return names[static_cast<int>(f)];
}
const char* Name(Moment m) {
  static const char* names[] = {"before open", "mid-read", "mid-write", "at the end"};
  return names[static_cast<int>(m)];
}

bool ReadsSource(Action a) { return a == Action::Add || a == Action::Freshen || a == Action::Replace; }
bool Renews(Action a) { return a == Action::Freshen || a == Action::Replace; }
bool HoldsOne(Format f) { return f == Format::Gz || f == Format::Bz2; }

struct FaultCase {
  Fault fault;
  Moment moment;
};

std::vector<FaultCase> FaultsFor(Action a) {
  std::vector<FaultCase> cases;
  if (ReadsSource(a)) {
    cases = {{Fault::Gone, Moment::BeforeOpen},     {Fault::Gone, Moment::MidRead},
             {Fault::Unreadable, Moment::BeforeOpen}, {Fault::Unreadable, Moment::MidRead},
             {Fault::Shrinks, Moment::MidRead},      {Fault::Grows, Moment::MidRead},
             {Fault::Replaced, Moment::BeforeOpen},  {Fault::Replaced, Moment::MidRead},
             {Fault::SecondWriter, Moment::MidRead}, {Fault::Killed, Moment::MidRead}};
  }
  for (const FaultCase c : {FaultCase{Fault::DiskFull, Moment::MidWrite}, FaultCase{Fault::DiskFull, Moment::AtEnd},
                            FaultCase{Fault::SecondWriter, Moment::BeforeOpen},
                            FaultCase{Fault::Killed, Moment::MidWrite}, FaultCase{Fault::Killed, Moment::AtEnd}})
    cases.push_back(c);
  // A renewal whose name now leads to a folder or a FIFO (last, so that the
  // half CI takes of the cases above stays the same).
  if (Renews(a)) cases.insert(cases.end(), {{Fault::NowFolder, Moment::BeforeOpen}, {Fault::NowFifo, Moment::BeforeOpen}});
  return cases;
}

// --- The archive before and the sources -----------------------------------------------------

constexpr int64_t kSourceBytes = 128 << 10;  // read in several pieces by every writer

std::string Bytes(size_t size, uint32_t seed, bool text) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (char& c : s) c = text ? static_cast<char>('a' + rng() % 26) : static_cast<char>(rng());
  return s;
}

// The members an archive should hold: name and bytes. A member of `either`
// may be whole or absent.
struct Members {
  std::map<std::string, std::string> held;
  std::map<std::string, std::string> either;
};

class WriteFaults : public ::testing::TestWithParam<std::tuple<Format, Action>> {
protected:
  Format format_ = std::get<0>(GetParam());
  Action action_ = std::get<1>(GetParam());
  TempFolder dir_;
  std::string src_ = dir_ / "src";
  // The member renewed is longer than its new file, so that a renewal that
  // failed and took the new length for the old data would show.
  std::string oldTarget_ = Bytes(kSourceBytes + 20000, 1, true), newTarget_ = Bytes(kSourceBytes, 2, false);
  std::string m1_ = Bytes(1000, 3, true), m2_ = Bytes(64 << 10, 4, false);

  // A bzip2 file's member is named after the file.
  std::string Archive() const {
    if (format_ == Format::Bz2) return dir_ / "t.dat.bz2";
    return dir_ / (std::string("a.") + (format_ == Format::Sfx ? "zip" : Name(format_)));
  }

  // The members the archive holds before the action, made by the format's
  // own tools.
  Members Before() const {
    Members m;
    if (action_ != Action::Add) m.held["t.dat"] = oldTarget_;
    if (!HoldsOne(format_)) {
      m.held["m1.txt"] = m1_;
      m.held["m2.bin"] = m2_;
    }
    return m;
  }

  // Made once by the peers, copied for every case.
  void MakeArchive() {
    const std::string pristine = dir_ / "pristine";
    if (!fs::exists(pristine)) {
      MakePristine();
      fs::copy_file(Archive(), pristine);
    }
    fs::copy_file(pristine, Archive(), fs::copy_options::overwrite_existing);
  }

  void MakePristine() {
    const std::string made = dir_ / "made";
    fs::remove_all(made);
    fs::create_directories(made);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Before().held) {
      std::ofstream(made + "/" + name, std::ios::binary) << bytes;
      names.push_back(name);
    }
    std::string list;
    for (const std::string& n : names) list += " " + n;
    const std::string a = Quote(Archive());
    std::string command;
    switch (format_) {
      case Format::Zip: command = "zip -q " + a + list; break;
      case Format::Sfx:
        command = "zip -q base.zip" + list + " && printf '#!/bin/sh\\necho installer\\nexit 0\\n' | cat - base.zip >" + a +
                  " && zip -qA " + a;
        break;
      case Format::Tar: command = "tar -cf " + a + list; break;
      case Format::Tgz: command = "tar -czf " + a + list; break;
      case Format::Tbz: command = "tar -cjf " + a + list; break;
      case Format::Gz: command = "gzip -cN t.dat >" + a; break;
      case Format::Bz2: command = "bzip2 -c t.dat >" + a; break;
    }
    const ShellResult r = Shell("cd " + Quote(made) + " && " + command);
    ASSERT_EQ(r.status, 0) << r.output;
  }

  void MakeSources() {
    fs::remove_all(src_);
    fs::create_directories(src_);
    std::ofstream(src_ + "/t.dat", std::ios::binary) << newTarget_;
    // The disk file of a member freshened is another file than the member;
    // a fixed time keeps the size of what is written the same in every run.
    fs::last_write_time(src_ + "/t.dat", fs::file_time_type(std::chrono::hours(24 * 365 * 60)));
  }

  std::unique_ptr<TAbArchive> Open(const std::string& path) const {
    const uint16_t mode = fmOpenReadWrite | fmShareDenyWrite;
    std::unique_ptr<TAbArchive> archive;
    switch (format_) {
      case Format::Zip:
      case Format::Sfx: {
        auto zip = std::make_unique<TAbZipArchive>(path, mode);
        zip->InsertHelper = CompressItemFromFile;
        archive = std::move(zip);
        break;
      }
      case Format::Tar: archive = std::make_unique<TAbTarArchive>(path, mode); break;
      case Format::Tgz:
      case Format::Gz: {
        auto gz = std::make_unique<TAbGzipArchive>(path, mode);
        gz->SetOpenInnerTar(format_ == Format::Tgz);
        gz->SetIsCompressedTar(format_ == Format::Tgz);
        archive = std::move(gz);
        break;
      }
      case Format::Tbz:
      case Format::Bz2: {
        auto bz = std::make_unique<TAbBzip2Archive>(path, mode);
        bz->SetOpenInnerTar(format_ == Format::Tbz);
        bz->SetIsCompressedTar(format_ == Format::Tbz);
        archive = std::move(bz);
        break;
      }
    }
    archive->SetStoreOptions({soStripDrive, soStripPath});
    archive->Load();
    archive->SetBaseDirectory(src_);
    return archive;
  }

  int IndexOf(TAbArchive& archive, const std::string& name) const {
    for (int i = 0; i < archive.Count(); ++i)
      if (archive.Items(i)->GetUtf8FileName() == name) return i;
    return -1;
  }

  // Marks the action on an open archive; the save follows.
  void Mark(TAbArchive& archive) const {
    const std::string member = HoldsOne(format_) ? "t.dat" : "m2.bin";
    switch (action_) {
      case Action::Add: {
        std::unique_ptr<TAbArchiveItem> item(archive.CreateItem(src_ + "/t.dat"));
        item->SetFileName("t.dat");
        item->SetDiskFileName(src_ + "/t.dat");
        archive.Add(item.release());
        break;
      }
      case Action::Freshen: archive.Freshen(IndexOf(archive, "t.dat")); break;
      case Action::Replace: archive.Replace(IndexOf(archive, "t.dat")); break;
      case Action::Delete:
        archive.Items(IndexOf(archive, member))->SetAction(iaDelete);
        archive.SetIsDirty(true);
        break;
      case Action::Move: archive.Move(archive.Items(IndexOf(archive, member)), format_ == Format::Gz ? "u.dat" : "m3.bin"); break;
      case Action::Save: archive.SetIsDirty(true); break;
    }
  }

  // The members after the action went through whole.
  Members Done() const {
    Members m = Before();
    const std::string member = HoldsOne(format_) ? "t.dat" : "m2.bin";
    switch (action_) {
      case Action::Add:
      case Action::Freshen:
      case Action::Replace: m.held["t.dat"] = newTarget_; break;
      case Action::Delete: m.held.erase(member); break;
      case Action::Move:
        m.held[format_ == Format::Gz ? "u.dat" : "m3.bin"] = m.held[member];
        m.held.erase(member);
        break;
      case Action::Save: break;
    }
    return m;
  }

  // The size of the archive the action writes, from a run without a fault.
  int64_t WrittenSize() {
    MakeArchive();
    MakeSources();
    {
      auto archive = Open(Archive());
      Mark(*archive);
      archive->Save();
    }
    const int64_t size = static_cast<int64_t>(fs::file_size(Archive()));
    return size;
  }

  struct Outcome {
    bool killed = false;
    bool exited = false;
    int events = 0;
    std::string raised;        // what Save raised, empty when nothing
    std::string secondRaised;  // what the second writer's save raised
  };

  // Runs the case in a child process; what it was told comes back in a file.
  Outcome Run(const FaultCase& c, int64_t writtenSize) {
    const std::string report = dir_ / "report";
    fs::remove(report);
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        code = Child(c, writtenSize, report);
      } catch (...) {
        code = 3;
      }
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome o;
    o.killed = WIFSIGNALED(status);
    o.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("event")) ++o.events;
      if (line.starts_with("raised ")) o.raised = line.substr(7);
      if (line.starts_with("second ")) o.secondRaised = line.substr(7);
    }
    return o;
  }

  int Child(const FaultCase& c, int64_t writtenSize, const std::string& reportName) {
    std::ofstream report(reportName);
    const std::string source = src_ + "/t.dat";
    auto archive = Open(Archive());
    archive->OnProcessItemFailure = [&](TObject*, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int32_t) {
      report << "event" << std::endl;
    };
    auto secondWriter = [&] {
      try {
        auto other = Open(Archive());
        std::ofstream(src_ + "/w.txt") << "second\n";
        std::unique_ptr<TAbArchiveItem> item(other->CreateItem(src_ + "/w.txt"));
        item->SetFileName("w.txt");
        item->SetDiskFileName(src_ + "/w.txt");
        if (HoldsOne(format_)) other->Replace(0);  // a gzip or bzip2 file holds one file
        else other->Add(item.release());
        other->Save();
      } catch (const Exception& e) {
        report << "second " << e.Message() << std::endl;
      }
    };
    Mark(*archive);
    struct stat st {};
    ::stat(source.c_str(), &st);
    g_hook = SourceHook{};
    g_hook.inode = st.st_ino;
    g_hook.path = source;
    g_hook.after = kSourceBytes / 3;
    switch (c.fault) {
      case Fault::Gone:
        if (c.moment == Moment::BeforeOpen) ::unlink(source.c_str());
        else g_hook.fault = SourceFault::Gone, g_hook.action = [source] { ::unlink(source.c_str()); };
        break;
      case Fault::Unreadable:
        g_hook.fault = SourceFault::Unreadable;
        if (c.moment == Moment::BeforeOpen) g_hook.after = -1;
        break;
      case Fault::Shrinks:
        g_hook.fault = SourceFault::Shrinks;
        g_hook.action = [source] { ::truncate(source.c_str(), kSourceBytes / 2); };
        break;
      case Fault::Grows:
        g_hook.fault = SourceFault::Grows;
        g_hook.action = [source] { std::ofstream(source, std::ios::app | std::ios::binary) << std::string(7000, 'g'); };
        break;
      case Fault::Replaced: {
        const std::string other = src_ + "/t.other";
        std::ofstream(other, std::ios::binary) << Bytes(kSourceBytes + 10, 9, false);
        if (c.moment == Moment::BeforeOpen) ::rename(other.c_str(), source.c_str());
        else g_hook.fault = SourceFault::Replaced, g_hook.action = [other, source] { ::rename(other.c_str(), source.c_str()); };
        break;
      }
      case Fault::SecondWriter:
        if (c.moment == Moment::BeforeOpen) secondWriter();
        else g_hook.fault = SourceFault::SecondWriter, g_hook.action = secondWriter;
        break;
      case Fault::NowFolder:
        ::unlink(source.c_str());
        ::mkdir(source.c_str(), 0755);
        break;
      case Fault::NowFifo:
        ::unlink(source.c_str());
        ::mkfifo(source.c_str(), 0644);
        ::alarm(20);  // a save that opens it waits for a writer forever
        break;
      case Fault::Killed:
        if (c.moment == Moment::MidRead) g_hook.fault = SourceFault::Killed;
        [[fallthrough]];
      case Fault::DiskFull:
        if (c.moment == Moment::MidWrite || c.moment == Moment::AtEnd) {
          // The archive is written anew beside the old one: it may not grow
          // past this; a process that does not handle the signal dies.
          const rlim_t limit = static_cast<rlim_t>(c.moment == Moment::MidWrite ? writtenSize / 2 : writtenSize - 8);
          rlimit no_core{0, 0}, fsize{limit, limit};
          ::setrlimit(RLIMIT_CORE, &no_core);
          ::setrlimit(RLIMIT_FSIZE, &fsize);
          if (c.fault == Fault::DiskFull) ::signal(SIGXFSZ, SIG_IGN);
        }
        break;
    }
    try {
      archive->Save();
    } catch (const Exception& e) {
      report << "raised " << e.Message() << std::endl;
    }
    g_hook = SourceHook{};
    return 0;
  }

  // --- Judging -------------------------------------------------------------------------------

  struct Peer {
    const char* name;
    const char* extract;  // ARCHIVE into OUT
  };

  std::vector<Peer> Peers() const {
    switch (format_) {
      case Format::Zip:
      case Format::Sfx:
        return {{"unzip", "unzip -tq ARCHIVE >/dev/null && unzip -q ARCHIVE -d OUT"},
                {"7zz", "7zz x -y -oOUT ARCHIVE >/dev/null"},
                {"bsdtar", "bsdtar -xf ARCHIVE -C OUT"}};
      case Format::Tar:
        return {{"GNU tar", "tar -xf ARCHIVE -C OUT"}, {"bsdtar", "bsdtar -xf ARCHIVE -C OUT"},
                {"7zz", "7zz x -y -oOUT ARCHIVE >/dev/null"}};
      case Format::Tgz:
        return {{"GNU tar", "tar -xzf ARCHIVE -C OUT"}, {"bsdtar", "bsdtar -xf ARCHIVE -C OUT"},
                {"7zz", "gzip -dc ARCHIVE | 7zz x -y -si -ttar -oOUT >/dev/null"}};
      case Format::Tbz:
        return {{"GNU tar", "tar -xjf ARCHIVE -C OUT"}, {"bsdtar", "bsdtar -xf ARCHIVE -C OUT"},
                {"7zz", "bzip2 -dc ARCHIVE | 7zz x -y -si -ttar -oOUT >/dev/null"}};
      case Format::Gz:
        return {{"gzip", "cp ARCHIVE OUT/x.gz && cd OUT && gzip -dN x.gz"},
                {"7zz", "7zz x -y -oOUT ARCHIVE >/dev/null"}};
      case Format::Bz2:
        return {{"bzip2", "bzip2 -dc ARCHIVE >OUT/t.dat"}, {"7zz", "7zz e -so ARCHIVE >OUT/t.dat"}};
    }
    return {};
  }

  // What one peer extracts, by name.
  std::map<std::string, std::string> Extract(const Peer& peer, std::string& failure) {
    const std::string out = dir_ / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    std::string command = peer.extract;
    for (const auto& [key, value] : {std::pair{std::string("ARCHIVE"), Quote(Archive())}, {"OUT", Quote(out)}})
      for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
    const ShellResult r = Shell(command);
    if (r.status != 0) failure = peer.name + std::string(" refused the archive: ") + r.output;
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(out)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[e.path().filename().string()] = bytes.str();
    }
    // A gzip file names its one member: the name is the peer's reading of it.
    if (format_ == Format::Gz && files.size() == 1 && !files.count("t.dat") && !files.count("u.dat"))
      files = {{"t.dat", files.begin()->second}};
    if (format_ == Format::Gz && files.count("x")) files = {{"t.dat", files["x"]}};
    return files;
  }

  void Judge(const Members& expected, size_t caseNumber, bool full) {
    const std::vector<Peer> peers = Peers();
    for (size_t p = 0; p < peers.size(); ++p) {
      if (!full && p != caseNumber % peers.size()) continue;
      SCOPED_TRACE(peers[p].name);
      std::string failure;
      std::map<std::string, std::string> got = Extract(peers[p], failure);
      EXPECT_EQ(failure, "");
      for (const auto& [name, bytes] : expected.held) {
        auto it = got.find(name);
        if (it == got.end()) {
          ADD_FAILURE() << name << " is missing";
          continue;
        }
        EXPECT_TRUE(it->second == bytes) << name << " is not what it was (" << it->second.size() << " bytes, "
                                         << bytes.size() << " expected)";
        got.erase(it);
      }
      for (const auto& [name, bytes] : got) {
        auto either = expected.either.find(name);
        if (either == expected.either.end()) ADD_FAILURE() << name << " should not be there";
        else EXPECT_TRUE(bytes == either->second) << name << " is neither whole nor absent";
      }
    }
  }
};

bool FullSweep() {
  const char* full = std::getenv("VX_FULL_FAULT_MATRIX");
  return full && std::string(full) == "1";
}

TEST_P(WriteFaults, EveryMemberHeldBeforeStaysAndTheCallerIsToldOfEachFailure) {
  const int64_t writtenSize = WrittenSize();
  const Members before = Before(), done = Done();
  // CI takes every other case, the half shifting from one kind and action
  // to the next, so that each fault at each moment is met on every format.
  const bool full = FullSweep();
  size_t number = static_cast<size_t>(format_) + static_cast<size_t>(action_);
  for (const FaultCase& c : FaultsFor(action_)) {
    if (!full && number++ % 2) continue;
    SCOPED_TRACE(std::string(Name(format_)) + " " + Name(action_) + ", " + Name(c.fault) + " " + Name(c.moment));
    MakeArchive();
    MakeSources();
    const std::string bytesBefore = FileBytes(Archive());
    const Outcome o = Run(c, writtenSize);
    // A save that fails leaves no scratch file beside the archive; only a
    // killed one cannot remove its own.
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (!e.path().filename().string().starts_with("VMS")) continue;
      if (c.fault != Fault::Killed) ADD_FAILURE() << "scratch file left: " << e.path();
      fs::remove(e.path());
    }
    Members expected = before;
    switch (c.fault) {
      case Fault::DiskFull:
      case Fault::Killed:
        // Refused or killed, the archive is as it was; a save that had
        // nothing to write beyond the limit (a bzip2 file saved unchanged is
        // not written again) is done.
        if (!o.raised.empty() || o.killed) {
          EXPECT_TRUE(FileBytes(Archive()) == bytesBefore) << "the archive changed";
        } else {
          expected = done;
        }
        if (c.fault == Fault::DiskFull) {
          EXPECT_FALSE(o.killed);
        }
        break;
      case Fault::SecondWriter:
        if (c.moment == Moment::BeforeOpen) {
          // The other program saved first: this save is refused by name and
          // what the other wrote stays.
          EXPECT_EQ(o.secondRaised, "");
          EXPECT_NE(o.raised.find("changed by another program"), std::string::npos) << o.raised;
          if (HoldsOne(format_)) expected.held["t.dat"] = newTarget_;
          else expected.held["w.txt"] = "second\n";
        } else {
          EXPECT_NE(o.secondRaised.find("being saved by another program"), std::string::npos) << o.secondRaised;
          EXPECT_EQ(o.raised, "");
          expected = done;
        }
        break;
      case Fault::Grows:
      case Fault::Replaced:
      case Fault::Gone:
        if (c.fault != Fault::Gone || c.moment == Moment::MidRead) {
          // The bytes the file held when it was opened, whole.
          EXPECT_EQ(o.raised, "");
          EXPECT_EQ(o.events, 0);
          expected = done;
          if (c.fault == Fault::Replaced && c.moment == Moment::BeforeOpen)
            expected.held["t.dat"] = Bytes(kSourceBytes + 10, 9, false);
          break;
        }
        [[fallthrough]];
      case Fault::NowFolder:
      case Fault::NowFifo:
        if (c.fault == Fault::NowFolder || c.fault == Fault::NowFifo) {
          EXPECT_NE(o.raised.find(std::string(Name(c.fault)) + ", the member is a file"), std::string::npos) << o.raised;
        }
        [[fallthrough]];
      case Fault::Unreadable:
      case Fault::Shrinks:
        // Told: a renewal by what Save raises; an add by the failure event,
        // or, where the encoder had taken part of the entry, by the save
        // failing whole.
        EXPECT_TRUE(o.exited);
        if (Renews(action_)) {
          EXPECT_NE(o.raised, "") << "a renewal that failed passed for done";
        } else {
          EXPECT_TRUE(o.events > 0 || o.raised != "") << "an add that failed passed for done";
        }
        break;
    }
    if (format_ == Format::Sfx) {
      EXPECT_TRUE(FileBytes(Archive()).starts_with("#!/bin/sh\n")) << "the installer is gone";
    }
    Judge(expected, number / 2, full);
  }
}

std::vector<std::tuple<Format, Action>> AllCases() {
  std::vector<std::tuple<Format, Action>> cases;
  for (Format f : {Format::Zip, Format::Tar, Format::Tgz, Format::Tbz, Format::Gz, Format::Bz2, Format::Sfx})
    for (Action a : {Action::Add, Action::Freshen, Action::Replace, Action::Delete, Action::Move, Action::Save}) {
      if (HoldsOne(f) && (a == Action::Add || a == Action::Delete)) continue;
      if (f == Format::Bz2 && a == Action::Move) continue;  // a bzip2 file keeps no name
      cases.emplace_back(f, a);
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Matrix, WriteFaults, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<std::tuple<Format, Action>>& info) {
                           return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
                         });

}  // namespace
