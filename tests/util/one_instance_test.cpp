// Single instance with a real second process: it finds the lock of this
// (first) copy's title, says so and ends; another title runs; a title with
// "/" still makes one lock file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gui/application.h"
#include "platform/rtl/files.h"
#include "platform/rtl/process.h"
#include "platform/rtl/text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_folder.h"
#include "util/components/one_instance.h"
#include "tests/support/build_paths.h"

namespace {

struct OneInstance : ::testing::Test {
  void SetUp() override { setenv("XDG_RUNTIME_DIR", tmp.name().c_str(), 1); }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    unsetenv("XDG_CACHE_HOME");
  }
  struct Run {
    int code;
    AnsiString messages;  // stderr
    AnsiString state;     // stdout: ShowMainForm and CheckError
  };
  // Runs the second copy; its exit code and what it wrote.
  static Run Second(const AnsiString& title, const char* mode) {
    TChildProcess peer;
    EXPECT_TRUE(peer.Start(std::vector<AnsiString>{AnsiString(BinaryDir() + "/tests/util/one_instance_peer"), title, mode}, TChildOutput::Keep));
    peer.WaitPumping();
    return {peer.ExitCode(), peer.ErrorOutput(), peer.Output()};
  }
  TempFolder tmp;
};

TEST_F(OneInstance, ASecondCopyWithTheSameTitleSaysSoAndEnds) {
  const AnsiString title = "Záloha/T " + std::to_string(getpid());
  Application->SetTitle(title);
  TUtlOneInstance first(Application);
  EXPECT_FALSE(first.IsAnotherInstanceRunning());
  EXPECT_FALSE(first.IsAnotherInstanceRunning());  // asking again: still the first
  const Run second = Second(title, "message");
  EXPECT_EQ(second.code, 3);
  EXPECT_NE(second.messages.find(AnsiToUtf8("Application \"" + title + "\" is already running.")), AnsiString::npos)
      << second.messages;
  EXPECT_EQ(second.state, "ShowMainForm=0 CheckError=\n");  // it ends without showing its main form
  EXPECT_EQ(Second(title + " jiná", "quiet").code, 0);
  // A title that spells the escaped "/" is another title: "%" is escaped too.
  EXPECT_EQ(Second("Záloha%2FT " + std::to_string(getpid()), "quiet").code, 0);
  // Kept running by its handler, it shows its main form after all.
  EXPECT_EQ(Second(title, "keep").state, "ShowMainForm=1 CheckError=\n");
  // One lock file per name, "/" escaped.
  EXPECT_TRUE(FileExists(OneInstanceLockFolder() + "Záloha%2FT " + std::to_string(getpid()) + ".OneInstance.Default"));
}

// Without a runtime folder the locks go to a folder of this user's own, never
// to the temp folder all users share; a folder of that name someone else owns
// is passed over for the user's cache.
TEST_F(OneInstance, WithoutARuntimeFolderTheLocksStayInThisUsersOwnFolder) {
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", tmp.name().c_str(), 1);
  setenv("XDG_CACHE_HOME", (tmp / "cache").c_str(), 1);
  const std::string own = tmp / ("vorbex05-" + std::to_string(getuid()));
  EXPECT_EQ(AnsiToUtf8(OneInstanceLockFolder()), own + "/");
  struct stat st;
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  if (getuid() != 0) GTEST_SKIP() << "handing the folder to another user needs root";
  ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  EXPECT_EQ(AnsiToUtf8(OneInstanceLockFolder()), tmp / "cache/vorbex05/");
  EXPECT_TRUE(DirectoryExists(tmp / "cache/vorbex05"));
}

// A runtime folder that is gone, or another user's (as after su without a
// login), is passed over like a missing one: the first copy runs, and a
// second still finds it.
TEST_F(OneInstance, AnUnusableRuntimeFolderIsPassedOverAndOnlyAHeldLockMeansAnotherCopy) {
  setenv("TMPDIR", tmp.name().c_str(), 1);
  const std::string own = tmp / ("vorbex05-" + std::to_string(getuid()));
  const std::string foreign = tmp / "foreign";
  ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
  if (getuid() == 0) {
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  }
  for (const std::string& runtime : {tmp / "gone", foreign}) {
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(AnsiToUtf8(OneInstanceLockFolder()), own + "/") << runtime;
    const AnsiString title = "Jediná " + std::to_string(getpid()) + runtime.back();
    EXPECT_EQ(Second(title, "quiet").code, 0) << runtime;
    // A first copy holding its lock there (this process holds another title's already).
    const int held = ::open((own + "/" + AnsiToUtf8(title) + ".OneInstance.Default").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(Second(title, "quiet").code, 3) << runtime;
    ::close(held);
  }
}

// Titles longer than a file name may be still have a lock each: the same
// title is found, one that differs only at its end is another program.
TEST_F(OneInstance, ALongTitleStillHasItsOwnLock) {
  const AnsiString title = "Záloha " + AnsiString(300, 'x') + std::to_string(getpid());
  Application->SetTitle(title);
  TUtlOneInstance first(Application);
  EXPECT_FALSE(first.IsAnotherInstanceRunning());
  EXPECT_EQ(first.CheckError(), "");
  EXPECT_EQ(Second(title, "quiet").code, 3);
  EXPECT_EQ(Second(title + "y", "quiet").code, 0);
}

// A runtime folder that can take no new lock (full, read-only): one held
// there is still found, and one left there is still taken; otherwise the
// copy cannot tell, says why, and ends as if another copy ran.
TEST_F(OneInstance, ALockThatCannotBeMadeIsNamedAndEndsTheCopy) {
  TmpfsFolder full(1 << 20), readOnly(1 << 20);
  if (!full.Mounted() || !readOnly.Mounted()) GTEST_SKIP() << "no file system of its own here";
  setenv("XDG_RUNTIME_DIR", full.name().c_str(), 1);
  const AnsiString title = "Plná " + std::to_string(getpid());
  Application->SetTitle(title);
  TUtlOneInstance first(Application);
  ASSERT_FALSE(first.IsAnotherInstanceRunning()) << first.CheckError();
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(full.name().c_str(), &fs), 0);
  const std::string inodes = "nr_inodes=" + std::to_string(fs.f_files - fs.f_ffree);
  ASSERT_EQ(::mount(nullptr, full.name().c_str(), nullptr, MS_REMOUNT, inodes.c_str()), 0) << std::strerror(errno);
  EXPECT_EQ(Second(title, "quiet").code, 3);
  const Run cannot = Second(title + " jiná", "message");
  EXPECT_EQ(cannot.code, 3);
  EXPECT_EQ(cannot.state, "ShowMainForm=0 CheckError=No space left on device\n");
  EXPECT_NE(cannot.messages.find(AnsiToUtf8("Application \"" + title +
                                            " jiná\" cannot tell whether it is already running: No space left on device.")),
            AnsiString::npos)
      << cannot.messages;

  // A copy that ended left its lock files; the folder is read-only since.
  setenv("XDG_RUNTIME_DIR", readOnly.name().c_str(), 1);
  for (const char* name : {".OneInstance.CriticalSection", ".OneInstance.Default"})
    std::ofstream(readOnly / AnsiToUtf8("Dřívější" + AnsiString(name)));
  ASSERT_EQ(::mount(nullptr, readOnly.name().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  EXPECT_EQ(Second(AnsiString("Dřívější"), "quiet").state, "ShowMainForm=1 CheckError=\n");
  EXPECT_EQ(Second(title, "quiet").state, "ShowMainForm=0 CheckError=Read-only file system\n");
  EXPECT_EQ(Second(title, "keep").state, "ShowMainForm=1 CheckError=Read-only file system\n");
}

}  // namespace
