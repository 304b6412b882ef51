// A save meets another writer at the moment that decides the race, forced by
// this program's own flock() and fsync(), which run a hook first: a second
// save that opened the archive before the first put its new file in place
// and locks it only after; a peer that knows nothing of the lock changing the
// archive while a save is written; an archive named through a symbolic link;
// the scratch file a killed save left beside the archive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "archive/ab_gzip.h"
#include "archive/ab_tar.h"
#include "archive/ab_temp_files.h"
#include "archive/ab_zip_archive.h"
#include "platform/rtl/exceptions.h"
#include "tests/archive/ab_zip_test_util.h"
#include "tests/support/temp_folder.h"

using namespace ziptest;
namespace fs = std::filesystem;

namespace {

// Each runs once, before the next call (after the next open of that path).
std::function<void()> g_beforeFlock, g_beforeFsync;
std::string g_openedPath;
std::function<void()> g_afterOpen;

}  // namespace

extern "C" {
int flock(int fd, int operation) {
  if (auto hook = std::exchange(g_beforeFlock, nullptr)) hook();
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
  if (path == g_openedPath)
    if (auto hook = std::exchange(g_afterOpen, nullptr)) hook();
  return fd;
}
int fsync(int fd) {
  if (auto hook = std::exchange(g_beforeFsync, nullptr)) hook();
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
}

namespace {

struct Kind {
  const char* extension;
  const char* make;     // ARCHIVE holding a.txt, made by its peer in the folder
  const char* list;     // its member names, one a line
  const char* peerAdd;  // the peer adding w.txt its own way: in place, or a copy renamed in
};

const Kind kKinds[] = {
    {"zip", "zip -q ARCHIVE a.txt", "unzip -Z1 ARCHIVE", "zip -q ARCHIVE w.txt"},
    {"tar", "tar -cf ARCHIVE a.txt", "tar -tf ARCHIVE", "tar -rf ARCHIVE w.txt"},
    {"tgz", "tar -czf ARCHIVE a.txt", "tar -tzf ARCHIVE",
     "gzip -dc ARCHIVE >p.tar && tar -rf p.tar w.txt && gzip -c p.tar >p.tgz && mv p.tgz ARCHIVE && rm p.tar"},
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.extension; }

class SaveRaces : public ::testing::TestWithParam<Kind> {
protected:
  const Kind& kind_ = GetParam();
  TempFolder dir_;
  std::string archive_ = dir_ / (std::string("a.") + kind_.extension);

  void SetUp() override {
    dir_.Write("a.txt", "held before\n");
    dir_.Write("w.txt", "the other writer's\n");
    dir_.Write("ours.txt", "ours\n");
    dir_.Write("theirs.txt", "theirs\n");
    Run(kind_.make, archive_);
  }

  std::string Run(const std::string& command, const std::string& archive) {
    std::string c = command;
    for (size_t at = 0; (at = c.find("ARCHIVE", at)) != std::string::npos; at += Quote(archive).size())
      c.replace(at, 7, Quote(archive));
    const ShellResult r = Shell("cd " + Quote(dir_.name()) + " && " + c);
    EXPECT_EQ(r.status, 0) << c << ": " << r.output;
    return r.output;
  }

  std::string Members(const std::string& archive) { return Run(kind_.list, archive); }

  std::unique_ptr<TAbArchive> Open(const std::string& path) {
    const uint16_t mode = fmOpenReadWrite | fmShareDenyWrite;
    std::unique_ptr<TAbArchive> archive;
    if (std::string(kind_.extension) == "zip") {
      auto zip = std::make_unique<TAbZipArchive>(path, mode);
      zip->InsertHelper = CompressItemFromFile;
      archive = std::move(zip);
    } else if (std::string(kind_.extension) == "tar") {
      archive = std::make_unique<TAbTarArchive>(path, mode);
    } else {
      auto gz = std::make_unique<TAbGzipArchive>(path, mode);
      gz->SetOpenInnerTar(true);
      gz->SetIsCompressedTar(true);
      archive = std::move(gz);
    }
    archive->SetStoreOptions({soStripDrive, soStripPath});
    archive->Load();
    return archive;
  }

  void AddFile(TAbArchive& archive, const std::string& name) {
    std::unique_ptr<TAbArchiveItem> item(archive.CreateItem(dir_ / name));
    item->SetFileName(name);
    item->SetDiskFileName(dir_ / name);
    archive.Add(item.release());
  }

  // What Save raised, empty when nothing.
  static std::string SaveRaising(TAbArchive& archive) {
    try {
      archive.Save();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }

  std::vector<std::string> ScratchFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().starts_with("VMS")) names.push_back(e.path().filename().string());
    return names;
  }
};

// The second save opened the archive before the first one's new file took
// its place and locks it after the first let go: the file it locks has no
// name any more, and saving would put its copy over the first one's work.
TEST_P(SaveRaces, ASaveLockingTheFileAnotherSaveReplacedIsRefused) {
  auto first = Open(archive_), second = Open(archive_);
  AddFile(*first, "ours.txt");
  AddFile(*second, "theirs.txt");
  std::string firstRaised = "not run";
  bool secondWrote = false;
  g_beforeFlock = [&] {
    firstRaised = SaveRaising(*first);
    g_beforeFsync = [&] { secondWrote = true; };
  };
  const std::string secondRaised = SaveRaising(*second);
  g_beforeFsync = nullptr;
  EXPECT_EQ(firstRaised, "");
  EXPECT_NE(secondRaised.find("changed by another program"), std::string::npos) << secondRaised;
  EXPECT_FALSE(secondWrote) << "refused only once the whole archive was written";
  EXPECT_EQ(Members(archive_), "a.txt\nours.txt\n");
  EXPECT_EQ(ScratchFiles(dir_.path()), std::vector<std::string>());
}

// A peer appends in place (GNU tar), renames its own copy in (zip), or
// rewrites the archive in place and sets its time back (as a copy in place
// keeping times does) while the save is written: the save is refused by name
// and the peer's work stays.
TEST_P(SaveRaces, APeerChangingTheArchiveWhileItIsSavedKeepsItsWork) {
  const std::string inPlaceKeepingTime =
      "cp -p ARCHIVE ref && dd if=ref of=ARCHIVE bs=1 count=1 conv=notrunc status=none && touch -r ref ARCHIVE";
  for (const auto& [peer, after] : {std::pair<std::string, std::string>{kind_.peerAdd, "a.txt\nw.txt\n"},
                                    {inPlaceKeepingTime, "a.txt\n"}}) {
    SCOPED_TRACE(peer);
    Run(kind_.make, archive_);
    auto archive = Open(archive_);
    AddFile(*archive, "ours.txt");
    g_beforeFsync = [&] { Run(peer, archive_); };
    const std::string raised = SaveRaising(*archive);
    EXPECT_EQ(g_beforeFsync, nullptr) << "the save never came to its end";
    EXPECT_NE(raised.find("changed by another program"), std::string::npos) << raised;
    EXPECT_EQ(raised.find("Invalid Stream"), std::string::npos) << raised;
    EXPECT_EQ(Members(archive_), after);
    EXPECT_EQ(ScratchFiles(dir_.path()), std::vector<std::string>());
    fs::remove(archive_);
  }
}

// Another program renames its own copy in just after the archive was
// opened: the save is refused, as the archive read is not the file there.
TEST_P(SaveRaces, AnArchiveReplacedAsItIsOpenedIsNotSavedOver) {
  const std::string theirs = dir_ / "theirs.arc";
  fs::copy_file(archive_, theirs);
  Run(kind_.peerAdd, theirs);
  g_openedPath = archive_;
  g_afterOpen = [&] { fs::rename(theirs, archive_); };
  auto archive = Open(archive_);
  g_openedPath.clear();
  EXPECT_EQ(g_afterOpen, nullptr) << "the archive was never opened by its name";
  AddFile(*archive, "ours.txt");
  const std::string raised = SaveRaising(*archive);
  EXPECT_NE(raised.find("changed by another program"), std::string::npos) << raised;
  EXPECT_EQ(Members(archive_), "a.txt\nw.txt\n");
}

// Saved through a symbolic link, the archive the link leads to is renewed,
// its new file written in that archive's folder, and the link stays.
TEST_P(SaveRaces, AnArchiveNamedThroughALinkIsSavedWhereTheLinkLeads) {
  fs::create_directories(dir_.path() / "real");
  const fs::path real = dir_.path() / "real" / fs::path(archive_).filename();
  fs::rename(archive_, real);
  const fs::path link = dir_.path() / "link";
  fs::create_symlink(fs::path("real") / real.filename(), link);
  auto archive = Open(link.string());
  AddFile(*archive, "ours.txt");
  std::vector<std::string> writtenInReal;
  g_beforeFsync = [&] { writtenInReal = ScratchFiles(real.parent_path()); };
  EXPECT_EQ(SaveRaising(*archive), "");
  EXPECT_EQ(writtenInReal.size(), 1u);
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), fs::path("real") / real.filename());
  EXPECT_EQ(Members(real.string()), "a.txt\nours.txt\n");
}

// A save killed while it writes leaves its new file beside the archive; the
// next save there removes it, and keeps a scratch file another save still
// holds and a user's file that merely looks like one.
TEST_P(SaveRaces, TheNextSaveSweepsWhatAKilledSaveLeftAndNothingElse) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      auto archive = Open(archive_);
      AddFile(*archive, "theirs.txt");
      g_beforeFsync = [] { ::raise(SIGKILL); };
      archive->Save();
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> left = ScratchFiles(dir_.path());
  ASSERT_EQ(left.size(), 1u);
  AnsiString held;
  const int holder = NewLockedTempFile(dir_.name(), held);
  ASSERT_GE(holder, 0);
  dir_.Write("VMSnotes1", "a user's file\n");
  auto archive = Open(archive_);
  AddFile(*archive, "ours.txt");
  EXPECT_EQ(SaveRaising(*archive), "");
  EXPECT_FALSE(fs::exists(dir_.path() / left[0])) << "the killed save's file stays";
  EXPECT_TRUE(fs::exists(held)) << "a scratch file in use was removed";
  EXPECT_TRUE(fs::exists(dir_.path() / "VMSnotes1")) << "a user's file was removed";
  EXPECT_EQ(Members(archive_), "a.txt\nours.txt\n");
  ::close(holder);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveRaces, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.extension); });

// A sweep that finds a new scratch file before its maker has locked it and
// removes it: the maker sees its name gone and makes another.
TEST(LockedTempFiles, AFileSweptBeforeItWasLockedIsMadeAgain) {
  TempFolder dir;
  std::string swept;
  g_beforeFlock = [&] {
    for (const auto& e : fs::directory_iterator(dir.path())) swept = e.path().string();
    RemoveStaleTempFiles(dir.name());
  };
  AnsiString name;
  const int fd = NewLockedTempFile(dir.name(), name);
  ASSERT_GE(fd, 0);
  EXPECT_NE(swept, "");
  EXPECT_FALSE(fs::exists(swept));
  struct stat open {}, named {};
  ASSERT_EQ(::fstat(fd, &open), 0);
  ASSERT_EQ(::stat(name.c_str(), &named), 0) << name;
  EXPECT_EQ(open.st_ino, named.st_ino);
  RemoveStaleTempFiles(dir.name());
  EXPECT_TRUE(fs::exists(name)) << "a locked scratch file was swept";
  ::close(fd);
  RemoveStaleTempFiles(dir.name());
  EXPECT_FALSE(fs::exists(name));
}

}  // namespace
