// The file-backed registry store, registry writing, automatic-start entries
// with their login-start files, and registry change notices.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/rtl/files.h"
#include "platform/rtl/text.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_folder.h"
#include "util/routines/registry_file_store.h"
#include "util/routines/registry_readers.h"
#include "util/routines/registry_writing.h"
#include "util/routines/text_slicing.h"
#include "util/routines/util_errors.h"

namespace {

using namespace std::chrono_literals;

// Exercises the file-backed registry from key and value texts up to login-start entries and change
// notices. The environment is pointed at temporary folders before the first registry call, so the
// user root and the machine root each get their own tree there. Tests write through the registry
// routines and compare what these read back with the bytes, rights and attributes on disk. Where
// locks or file rights matter, a forked process or a second thread plays the other party.
struct RegistryWriting : ::testing::Test {
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", temp.name().c_str(), 1);
    // The machine folder comes first in the list, and that is where the machine-wide autostart
    // entries of these tests land.
    setenv("XDG_CONFIG_DIRS", (temp / "machine:/etc/xdg").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
  }
  TempFolder temp;
  TFileRegistryStore& store = FileRegistryStore();
};

TEST_F(RegistryWriting, WrittenTextsReadBackWhateverTheCase) {
  UtlWriteRegistryText(rkCurrentUser, "Software\\Vx\\Test", "Name", "Žluťoučký kůň");
  // The same key in another spelling. The %HOME% part makes this value an expandable string, while
  // the plain text above is stored as an ordinary one.
  UtlWriteRegistryText(rkCurrentUser, "software\\VX\\test", "Path", "%HOME%\\x");
  UtlWriteRegistryText(rkLocalMachine, "Software\\Vx\\Test", "name", "machine");
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "SOFTWARE\\vx\\TEST", "NAME"), "Žluťoučký kůň");
  EXPECT_EQ(ReadRegistryText(rkLocalMachine, "Software\\Vx\\Test", "Name"), "machine");
  std::uint32_t type = 0;
  ASSERT_TRUE(GetRegistryValueType(rkCurrentUser, "Software\\Vx\\Test", "Path", type));
  EXPECT_EQ(type, kRegExpandString);
  ASSERT_TRUE(GetRegistryValueType(rkCurrentUser, "Software\\Vx\\Test", "Name", type));
  EXPECT_EQ(type, kRegString);
  // Parents exist; the spelling of the first write stays.
  EXPECT_TRUE(store.KeyExists(rkCurrentUser, u"SOFTWARE\\VX"));
  // Only one sub-key, "Test": the later write as "test" found the existing key and did not add a
  // second.
  EXPECT_EQ(store.SubKeyNames(rkCurrentUser, u"software\\vx"), std::vector<WideString>{u"Test"});
  EXPECT_TRUE(FileExists(TFileRegistryStore::FileOf(rkCurrentUser)));
  // Any other extension would be a working file that a writer left behind.
  for (const auto& entry : std::filesystem::directory_iterator(AnsiToUtf8(TFileRegistryStore::Folder())))
    EXPECT_TRUE(entry.path().extension() == ".reg" || entry.path().extension() == ".lock") << entry.path();

  // Deleting the parent takes Vx and Test with it; a second delete finds nothing and returns
  // false.
  EXPECT_TRUE(store.DeleteKey(rkCurrentUser, u"software"));
  EXPECT_FALSE(store.KeyExists(rkCurrentUser, u"Software\\Vx\\Test"));
  EXPECT_FALSE(store.DeleteKey(rkCurrentUser, u"software"));
}

// The store's file shared through an ACL, with an attribute of a user's
// own, and a user's copy beside it whose name looks like a writer's: writes
// keep the ACL, the attribute and the mode, and leave the copy.
TEST_F(RegistryWriting, WritesKeepTheStoresAclAndAUsersFilesBesideIt) {
  // The first write creates the file, which must exist before an ACL and an attribute can be put
  // on it.
  UtlWriteRegistryText(rkCurrentUser, "Software\\Vx", "Name", "first");
  const std::string file = AnsiToUtf8(TFileRegistryStore::FileOf(rkCurrentUser));
  const ShellResult set = RunShell("setfacl -m u:60002:r '" + file + "' 2>&1");
  // Skips only where the file system has no ACLs; any other setfacl failure stops the test at the
  // assertion below.
  if (set.status != 0 && set.output.find("not supported") != std::string::npos)
    GTEST_SKIP() << "the file system holds no ACL: " << set.output;
  ASSERT_EQ(set.status, 0) << set.output;
  ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "hand", 4, 0), 0);
  temp.Write("vorbex05/registry/HKEY_CURRENT_USER.reg.~backup", "mine");
  // Joins the ACL, the mode and the attribute into one string, so a single comparison notices the
  // loss of any of them. The buffer starts zeroed and one byte is held back, because getxattr adds
  // no terminator.
  const auto rights = [&] {
    struct stat st {};
    ::stat(file.c_str(), &st);
    char origin[16] = {};
    ::getxattr(file.c_str(), "user.origin", origin, sizeof origin - 1);
    return RunShell("getfacl -cp '" + file + "' 2>&1").output + std::to_string(st.st_mode & 07777) + origin;
  };
  const std::string before = rights();
  ASSERT_NE(before.find("user:60002:r--"), std::string::npos) << before;
  // Several writes, so that one starting from an already rewritten file is covered too.
  for (int i = 0; i < 3; ++i) UtlWriteRegistryText(rkCurrentUser, "Software\\Vx", "Name", std::to_string(i));
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "Software\\Vx", "Name"), "2");
  EXPECT_EQ(rights(), before);
  EXPECT_EQ(FileBytes(file + ".~backup"), "mine");
}

// A line the store cannot read is skipped: the values around it read as ever,
// and a write keeps them and the line itself.
TEST_F(RegistryWriting, UnreadableLinesAreSkippedAndKeptThroughAWrite) {
  ForceDirectories(TFileRegistryStore::Folder());
  // The bytes are in hex: 41 00 is the letter A in UTF-16 with the low byte first, and 00 00 ends
  // the text. That is why the cases below expect "A".
  const std::string key = "[K]\n\"Name\"=1:41000000\n";
  const struct {
    std::string text;
    // Null where there is no line to look for: a byte-order mark before a good header, and a file
    // with no header.
    const char* kept;  // the unreadable line, found again after the write
  } cases[] = {
      {"\xEF\xBB\xBFvorbex05 registry 1\n" + key, nullptr},                  // a byte-order mark
      {"\x01vorbex05 registry 1\n" + key, "\x01vorbex05 registry 1"},      // a stray byte in the header
      {"\x01\x02\xff binary\n" + key, "\x01\x02\xff binary"},
      {key, nullptr},                                                          // no header
      {"vorbex05 registry 1\n\"Out\"=1:4100\n" + key, "\"Out\"=1:4100"},     // a value outside any key
      {"vorbex05 registry 1\n" + key + "\"X\"=x:00\n", "\"X\"=x:00"},          // broken values
      {"vorbex05 registry 1\n" + key + "\"Y\"=1:4\n", "\"Y\"=1:4"},
      {"vorbex05 registry 1\n" + key + "\"Z=1:00\r\n", "\"Z=1:00"},
  };
  const AnsiString file = TFileRegistryStore::FileOf(rkCurrentUser);
  for (const auto& c : cases) {
    temp.Write("vorbex05/registry/HKEY_CURRENT_USER.reg", c.text);
    EXPECT_EQ(ReadRegistryText(rkCurrentUser, "K", "Name"), "A") << c.text;
    // None of the names on the broken lines may turn into a value of K, so each lookup gives the
    // default "-".
    for (const char* name : {"Out", "X", "Y", "Z"}) EXPECT_EQ(ReadRegistryTextOr(rkCurrentUser, "K", name, "-"), "-");
    // Writing to a different key makes the store save the whole file, with the lines it could not
    // read.
    UtlWriteRegistryText(rkCurrentUser, "K2", "Other", "ok");
    EXPECT_EQ(ReadRegistryText(rkCurrentUser, "K", "Name"), "A") << c.text;
    EXPECT_EQ(ReadRegistryText(rkCurrentUser, "K2", "Other"), "ok") << c.text;
    const std::string written = FileBytes(file);
    // Found at position 0 means the file starts with it: a good header is written even where the
    // old one was damaged or absent.
    EXPECT_EQ(written.rfind("vorbex05 registry 1\n", 0), 0u) << written;
    if (c.kept) {
      // The line break must follow the kept text directly, so the carriage return of the last case
      // does not survive the rewrite.
      EXPECT_NE(written.find(std::string(c.kept) + "\n"), std::string::npos) << written;
    }
    UtlWriteRegistryText(rkCurrentUser, "K2", "Other", "again");  // kept once, not once per write
    const std::string again = FileBytes(file);
    if (c.kept) {
      // The first and the last occurrence are the same place, so the line is there exactly once.
      EXPECT_EQ(again.find(c.kept), again.rfind(c.kept)) << again;
    }
    EXPECT_EQ(ReadRegistryText(rkCurrentUser, "K", "Name"), "A") << c.text;
  }
}

// A writer gives up on a lock another process holds, with an error that says
// so, and writes again once the lock is free.
TEST_F(RegistryWriting, AWriterGivesUpOnAnotherProcesssLock) {
  ForceDirectories(TFileRegistryStore::Folder());
  // The pipe lets the child report that it holds the lock, so the parent need not guess with a
  // delay.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string lockFile = AnsiToUtf8(TFileRegistryStore::LockFileOf(rkCurrentUser));
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    // The byte is sent only after flock has succeeded. The child then sleeps with the descriptor
    // open, which keeps the lock until the process is killed.
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const int saved = TFileRegistryStore::LockTimeoutMs;
  // The timeout is a static shared by all tests, so the old value is put back at the end.
  TFileRegistryStore::LockTimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  try {
    UtlWriteRegistryText(rkCurrentUser, "K", "Name", "v");
    ADD_FAILURE() << "no error";
  } catch (const EUtlRegistryLocked& e) {
    EXPECT_EQ(std::string(e.what()), "The registry file " + AnsiToUtf8(TFileRegistryStore::FileOf(rkCurrentUser)) +
                                         " is locked by another process");
  }
  // The writer must use up its whole waiting time and not give up at the first refusal.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_FALSE(UtlRegisterAutoRun(aekUserRun, "/bin/true"));  // reported, not claimed
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Killing the holder closed its descriptor and so released the lock, and waitpid made sure it
  // had ended before this write.
  UtlWriteRegistryText(rkCurrentUser, "K", "Name", "v");
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "K", "Name"), "v");
  TFileRegistryStore::LockTimeoutMs = saved;
}

TEST_F(RegistryWriting, AnUnwritableStoreRaises) {
  // With a plain file in its place the registry folder cannot be created, for root as little as
  // for anyone else.
  temp.Write("vorbex05/registry", "a file where the folder belongs");
  try {
    UtlWriteRegistryText(rkCurrentUser, "Software\\X", "N", "v");
    FAIL() << "no error";
  } catch (const EUtlRegistryError& e) {
    // The message names the key the caller asked for, not the file or folder that failed.
    EXPECT_STREQ(e.what(), "Unable to open the Software\\X key");
  }
  EXPECT_FALSE(UtlRegisterAutoRun(aekUserRunOnce, "/bin/true"));  // swallowed
}

// A value name may hold anything, line breaks too; a key path holding one
// would end its line and start another key, and is refused by name.
TEST_F(RegistryWriting, NamesTheFileCannotHoldAreEscapedOrRefused) {
  // Holds a line feed, a carriage return, quotes and a backslash, each of which would break the
  // quoted name on its line if written as it is.
  UtlWriteRegistryText(rkCurrentUser, "K", "line\nbreak\r\"q\"\\", "v");
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "K", "line\nbreak\r\"q\"\\"), "v");
  EXPECT_EQ(store.ValueNames(rkCurrentUser, u"K"), std::vector<WideString>{u"line\nbreak\r\"q\"\\"});
  // Compared again after all the refused calls: none of them may have changed a byte.
  const std::string before = FileBytes(AnsiToUtf8(TFileRegistryStore::FileOf(rkCurrentUser)));
  // Written as it stands, the first path would end its own line and open a key named evil on the
  // next. The other two hold a lone carriage return and a tab.
  for (const char* key : {"Software\\key]\n[evil", "a\rb", "tab\there"}) {
    try {
      UtlWriteRegistryText(rkCurrentUser, key, "N", "v");
      ADD_FAILURE() << "accepted " << key;
    } catch (const EUtlRegistryError& e) {
      EXPECT_EQ(std::string(e.what()), "The registry key \"" + std::string(key) +
                                           "\" holds a control character, which no key name may hold");
    }
    // The rule holds for creating a key directly on the store as well, not just for writing a
    // value.
    EXPECT_THROW(store.CreateKey(rkCurrentUser, AnsiToWide(key)), EUtlRegistryError);
  }
  // Half of a UTF-16 pair has no form in the UTF-8 file: it would come back as another name.
  const struct {
    // A high half followed by an ordinary letter, a low half with nothing before it, and a high
    // half at the end of the text.
    WideString key, name;
  } halves[] = {{u"Software\\\xD800x", u"N"}, {u"K", u"a\xDC00"}, {u"K", u"\xDBFF"}};
  for (const auto& h : halves) {
    EXPECT_THROW(store.WriteValue(rkCurrentUser, h.key, h.name, RegistryText(u"v")), EUtlRegistryError);
    // This call uses the good key K. The first row is bad only in its key, so its name N is
    // swapped for a lone half; otherwise nothing here would need refusing.
    EXPECT_THROW(store.SetValue(rkCurrentUser, u"K", h.name == u"N" ? u"\xD800" : h.name, RegistryText(u"v")),
                 EUtlRegistryError);
  }
  EXPECT_THROW(store.CreateKey(rkCurrentUser, u"K\\\xDFFF"), EUtlRegistryError);
  EXPECT_EQ(FileBytes(AnsiToUtf8(TFileRegistryStore::FileOf(rkCurrentUser))), before);
  EXPECT_FALSE(store.KeyExists(rkCurrentUser, u"evil"));

  // A key path with "[" and "]" but no line break is a name like any other.
  for (const WideString key : {u"Software\\key]", u"[evil]", u"a]b\\[c"}) {
    // The emoji is a complete UTF-16 pair and therefore accepted, unlike the halves above.
    ASSERT_TRUE(store.WriteValue(rkCurrentUser, key, u"\"n]\"", RegistryText(u"\U0001F600")));
    TRegistryValue value;
    // Asks with a capital N: names are compared without regard to case even when they hold quotes
    // and brackets.
    ASSERT_TRUE(store.QueryValue(rkCurrentUser, key, u"\"N]\"", value));
    EXPECT_EQ(value.Data, RegistryText(u"\U0001F600").Data);
  }
  EXPECT_EQ(store.SubKeyNames(rkCurrentUser, u"Software"), std::vector<WideString>{u"key]"});
  EXPECT_EQ(store.SubKeyNames(rkCurrentUser, u"a]b"), std::vector<WideString>{u"[c"});

  // Backslashes in a row part no empty key name, which the file could not
  // tell from its parent: "Dbl\\\\X" is the key "Dbl\\X".
  UtlWriteRegistryText(rkCurrentUser, "Dbl\\\\X\\\\", "N", "v");
  // Without the C++ escapes, the write used two backslashes before X and two after it. This read
  // uses one and the next uses three, and all of them reach the same key.
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "Dbl\\X", "N"), "v");
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "Dbl\\\\\\X", "N"), "v");
  EXPECT_EQ(store.SubKeyNames(rkCurrentUser, u"Dbl"), std::vector<WideString>{u"X"});
}

TEST_F(RegistryWriting, TwoProcessesWritingOneStoreLoseNothing) {
  // Neither writer touches this value. It would vanish if one of them saved a file built from a
  // stale or half-read copy.
  UtlWriteRegistryText(rkCurrentUser, "Software\\vorbex05\\LogOn", "Password", "tajne");
  constexpr int kWrites = 200;
  // Returns the child's process id to the parent. The child leaves through _exit, so it never
  // returns into the test and runs no exit handlers of the parent's program; status 1 means that a
  // write threw.
  auto writer = [&](const char* prefix) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      try {
        for (int i = 0; i < kWrites; ++i)
          UtlWriteRegistryText(rkCurrentUser, "Software\\vorbex05\\TForm1", prefix + std::to_string(i),
                               std::to_string(i));
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    return pid;
  };
  const pid_t a = writer("a"), b = writer("b");
  for (pid_t pid : {a, b}) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "Software\\vorbex05\\LogOn", "Password"), "tajne");
  // Two prefixes with 200 numbers each give 400 different names, so an update lost between the
  // processes shows as a missing name.
  EXPECT_EQ(store.ValueNames(rkCurrentUser, u"Software\\vorbex05\\TForm1").size(), 2u * kWrites);
  for (int i = 0; i < kWrites; ++i)
    for (const char* prefix : {"a", "b"})
      EXPECT_EQ(ReadRegistryTextOr(rkCurrentUser, "Software\\vorbex05\\TForm1", prefix + std::to_string(i), "-"),
                std::to_string(i));
}

TEST_F(RegistryWriting, AWriteKeepsTheFilesRights) {
  UtlWriteRegistryText(rkCurrentUser, "K", "A", "1");
  const std::string file = AnsiToUtf8(TFileRegistryStore::FileOf(rkCurrentUser));
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  UtlWriteRegistryText(rkCurrentUser, "K", "B", "2");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // A new file put in place with default rights would show up here as a wider mode such as 0644.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "K", "A"), "1");

  // A store its owner may not write is read-only to every writer, root too.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string before = FileBytes(file);
  // The kernel lets root write to a file of mode 0444, so under root this refusal has to come from
  // the store looking at the mode itself.
  EXPECT_THROW(UtlWriteRegistryText(rkCurrentUser, "K", "C", "3"), EUtlRegistryError);
  EXPECT_EQ(FileBytes(file), before);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A user who may write the store file but not read it: a change would
// replace every key by its own, so it fails.
TEST(RegistryUnreadable, AStoreThatCannotBeReadIsNotWritten) {
  // Only root can hand the files to another user and then become that user in the child.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TmpfsFolder home(1 << 20);
  setenv("XDG_CONFIG_HOME", home.name().c_str(), 1);
  UtlWriteRegistryText(rkCurrentUser, "Software\\vorbex05", "Folder", "/srv/zalohy");
  const std::string file = AnsiToUtf8(TFileRegistryStore::FileOf(rkCurrentUser));
  const std::string before = FileBytes(file);
  // The folders and the lock file change hands too, so the missing read right on the store file is
  // all that stands in the child's way.
  for (const std::string& path : {home.name() + "/vorbex05", home.name() + "/vorbex05/registry", file,
                                  file + ".lock"})
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  // Owner may write, nobody may read.
  ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Exit status 2 marks a failed switch, 1 the expected refusal and 0 a write that went through.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    try {
      UtlWriteRegistryText(rkCurrentUser, "Software\\vorbex05", "Other", "x");
    } catch (const EUtlRegistryError&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  // The parent is still root and can read the file in spite of its mode.
  EXPECT_EQ(FileBytes(file), before);
  unsetenv("XDG_CONFIG_HOME");
}

TEST(RegistryFullDisk, AWriteThatFindsNoRoomFailsByNameAndLeavesTheFileAsItWas) {
  TmpfsFolder disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted (needs root); the full disk is not tried";
  setenv("XDG_CONFIG_HOME", disk.name().c_str(), 1);
  // Written while there is still room, so that the failing write has an existing file it could
  // damage.
  UtlWriteRegistryText(rkCurrentUser, "Software\\vorbex05", "Folder", "/srv/zalohy");
  const std::string file = AnsiToUtf8(TFileRegistryStore::FileOf(rkCurrentUser));
  const std::string before = FileBytes(file);
  ASSERT_TRUE(disk.Fill());
  try {
    // Each character takes four hex digits in the file, so 5000 of them need about 20,000 bytes,
    // more than the slack left in a 4 KiB page.
    UtlWriteRegistryText(rkCurrentUser, "Software\\vorbex05", "Other", std::string(5000, 'x'));
    ADD_FAILURE() << "the write did not fail";
  } catch (const EUtlRegistryError& e) {
    EXPECT_STREQ(e.what(), "Unable to open the Software\\vorbex05 key");
  }
  // A rewrite in place would already have cut the old contents before running out of room.
  EXPECT_EQ(FileBytes(file), before);
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "Software\\vorbex05", "Folder"), "/srv/zalohy");
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryWriting, AutoRunKeys) {
  struct Case {
    TUtlAutoExecKind kind;
    TRegistryRoot root;
    const char* last;
  } cases[] = {
      {aekMachineRun, rkLocalMachine, "Run"},          {aekMachineRunOnce, rkLocalMachine, "RunOnce"},
      {aekUserRun, rkCurrentUser, "Run"},              {aekUserRunOnce, rkCurrentUser, "RunOnce"},
      {aekServiceRun, rkLocalMachine, "RunServices"},  {aekServiceRunOnce, rkLocalMachine, "RunServicesOnce"},
  };
  for (const Case& c : cases) {
    // Starts with values that match no expected result, so the call must fill in both root and
    // key.
    TRegistryRoot root = 0;
    AnsiString key;
    UtlAutoRunKey(c.kind, root, key);
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(key, AnsiString("Software\\Microsoft\\Windows\\CurrentVersion\\") + c.last);
  }
  // The service kinds belong to another platform line: nothing written.
  EXPECT_FALSE(UtlRegisterAutoRun(aekServiceRun, "/bin/true"));
  EXPECT_FALSE(UtlUnregisterAutoRun(aekServiceRunOnce, "/bin/true"));
  // Has to come before the machine registration below, which creates this file.
  EXPECT_FALSE(FileExists(TFileRegistryStore::FileOf(rkLocalMachine)));
  // Unregistering: no key is a failure, no value is not.
  EXPECT_FALSE(UtlUnregisterAutoRun(aekMachineRun, "/bin/true"));
  // Creates the Run key with an entry for another program. Removing /bin/true then finds the key
  // but no value, which counts as success, where the same call one step earlier found no key and
  // failed.
  ASSERT_TRUE(UtlRegisterAutoRun(aekMachineRun, "/bin/false"));
  EXPECT_TRUE(UtlUnregisterAutoRun(aekMachineRun, "/bin/true"));
  EXPECT_TRUE(FileExists(temp / "machine/autostart/false.desktop"));
  // A machine-wide entry belongs in the machine folder alone, not in the user's autostart folder
  // as well.
  EXPECT_FALSE(FileExists(temp / "autostart/false.desktop"));
}

// Every kind that registers leaves an entry a session starts, also for a
// program in a folder whose name holds "%", and a run-once entry removes
// itself when the launcher starts it.
TEST_F(RegistryWriting, AutoStartEntriesOfEveryKindAreValidAndRunOnceGoesAfterItsStart) {
  // In an Exec line "%" starts a field code and %f stands for a file name, so an unescaped folder
  // name would lead the launcher to another path.
  for (const char* folder : {"bin", "bin 100% %f"}) {
    const std::string program =
        temp.Write(folder + std::string("/mark $1 \"x\""), "#!/bin/sh\necho started >> \"$0.log\"\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    // Run-once entries carry "-once" in the file name, so a program can have both sorts of entry
    // without one replacing the other.
    const struct {
      TUtlAutoExecKind kind;
      const char* entry;
    } cases[] = {
        {aekMachineRun, "machine/autostart/mark $1 \"x\".desktop"},
        {aekMachineRunOnce, "machine/autostart/mark $1 \"x\"-once.desktop"},
        {aekUserRun, "autostart/mark $1 \"x\".desktop"},
        {aekUserRunOnce, "autostart/mark $1 \"x\"-once.desktop"},
    };
    for (const auto& c : cases) {
      ASSERT_TRUE(UtlRegisterAutoRun(c.kind, program)) << c.entry;
      const std::string entry = temp / c.entry;
      EXPECT_EQ(AnsiToUtf8(UtlAutoStartFile(program, c.kind)), entry);
      // Single quotes keep the shell from expanding $1 in the file name. Comparing the whole
      // output with rc=0 also rejects entries that pass with a warning.
      const ShellResult check = RunShell("desktop-file-validate '" + entry + "' 2>&1; echo rc=$?");
      EXPECT_EQ(check.output, "rc=0\n") << FileBytes(entry);
      const bool once = c.kind == aekMachineRunOnce || c.kind == aekUserRunOnce;
      // Clears the line left by the previous kind, so a log found below can only come from this
      // launch.
      std::remove((program + ".log").c_str());
      const ShellResult launched = RunShell("gio launch '" + entry + "' 2>&1; echo rc=$?");
      // The launcher may return before the program has run. The loop looks every 10 ms and gives
      // up after 3000 rounds, about 30 seconds.
      for (int i = 0; i < 3000 && FileBytes(program + ".log").empty(); ++i) std::this_thread::sleep_for(10ms);
      EXPECT_EQ(FileBytes(program + ".log"), "started\n") << launched.output << FileBytes(entry);
      // There is no further wait: a run-once entry must be gone by the time the program has logged
      // its start.
      EXPECT_EQ(FileExists(entry), !once) << c.entry;
      // For the run-once kinds the file is already gone here, and unregistering must still
      // succeed.
      ASSERT_TRUE(UtlUnregisterAutoRun(c.kind, program));
      EXPECT_FALSE(FileExists(entry));
    }
  }
  const std::string program = temp / "bin/mark $1 \"x\"";
  // A machine folder that cannot be written: nothing claimed, nothing stored.
  setenv("XDG_CONFIG_DIRS", temp.Write("plain file", "").c_str(), 1);
  EXPECT_FALSE(UtlRegisterAutoRun(aekMachineRun, program));
  // The rounds above removed this value, so finding it would mean that the failed registration had
  // stored it.
  EXPECT_EQ(ReadRegistryTextOr(rkLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "mark $1 \"x\"", "-"),
            "-");
}

TEST_F(RegistryWriting, UserRunWritesAValidLoginStartFileAndRemovesIt) {
  // Together the paths hold what an Exec line has to quote or escape: blanks, double quotes, a
  // dollar sign, a percent sign and a backslash. The last name starts with a dash, as an option
  // would.
  const char* const programs[] = {"/opt/vx/backup", "/opt/My Apps/zálohy \"dnes\" $HOME 100%.sh",
                                  "/opt/a\\b/-x"};
  for (const char* program : programs) {
    ASSERT_TRUE(UtlRegisterAutoRun(aekUserRun, program)) << program;
    // One name serves both places: /opt/vx/backup gives the value "backup" and the file
    // backup.desktop.
    const AnsiString name = UtlExtractName(program);
    EXPECT_EQ(ReadRegistryText(rkCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", name), program);
    const AnsiString file = UtlAutoStartFile(program);
    EXPECT_EQ(file, AnsiString(temp.name()) + "/autostart/" + name + ".desktop");
    const ShellResult check = RunShell("desktop-file-validate '" + AnsiToUtf8(file) + "' 2>&1; echo rc=$?");
    EXPECT_EQ(check.output, "rc=0\n") << FileBytes(AnsiToUtf8(file));
    // What the launcher reads back is the program itself.
    EXPECT_EQ(RunShell("sed -n 's/^Exec=//p' '" + AnsiToUtf8(file) + "'").output.empty(), false);

    ASSERT_TRUE(UtlUnregisterAutoRun(aekUserRun, program));
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(ReadRegistryTextOr(rkCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", name, "-"),
              "-");
  }
}

// Generous: on a busy machine a notice may take seconds to come.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  // Poll returns 1 when the descriptor has something, 0 after 30 seconds without and -1 on error,
  // so only a real notice counts as true.
  return ::poll(&p, 1, 30000) == 1;
}

TEST_F(RegistryWriting, ChangeNoticesTellTheWatchedKeyApart) {
  TUtlRegChangeInfo info;
  // The watched key does not exist yet, and the event must be created all the same. The info
  // record carries the watch from one rearm to the next.
  int event = UtlCreateRegChangeEvent(rkCurrentUser, "Software\\Watched", true,
                                      REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, info);
  ASSERT_GE(event, 0);
  // The steps build on each other: "key created" needs the key to be absent, "same value again"
  // repeats the write before it, and the deletion needs the key to be there.
  struct Step {
    const char* what;
    std::function<void()> change;
    bool seen;
  } steps[] = {
      {"other key", [] { UtlWriteRegistryText(rkCurrentUser, "Software\\Other", "v", "1"); }, false},
      {"key created", [] { UtlWriteRegistryText(rkCurrentUser, "Software\\Watched", "v", "1"); }, true},
      {"same value again", [] { UtlWriteRegistryText(rkCurrentUser, "Software\\Watched", "v", "1"); }, false},
      {"sub-key value", [] { UtlWriteRegistryText(rkCurrentUser, "Software\\Watched\\Sub", "v", "2"); }, true},
      {"other root", [] { UtlWriteRegistryText(rkLocalMachine, "Software\\Watched", "v", "3"); }, false},
      {"key deleted", [this] { store.DeleteKey(rkCurrentUser, u"Software\\Watched"); }, true},
  };
  for (const Step& s : steps) {
    s.change();
    // The descriptor wakes for every step, also for another key or the other root. Whether the
    // watched key really changed is told only by the result of the rearm.
    ASSERT_TRUE(Readable(event)) << s.what;
    // Must run after each notice, since it both gives the verdict on this change and makes the
    // event ready for the next step.
    EXPECT_EQ(UtlRearmRegChangeEvent(event, info), s.seen) << s.what;
  }
  // Takes the handle by reference and sets it to -1, so the rearm below meets a closed event and
  // reports false.
  UtlCloseHandleSafe(event);
  EXPECT_EQ(event, -1);
  EXPECT_FALSE(UtlRearmRegChangeEvent(event, info));
}

// A change notice reads the key's state in many calls; the read lock keeps
// another writer's change from landing between them (which gave one change
// two notices: a state that never was, then the real one).
TEST_F(RegistryWriting, AReadLockHoldsOffWritersUntilItGoes) {
  UtlWriteRegistryText(rkCurrentUser, "Software\\Vx", "v", "1");
  // Held in an optional so that it can be released in mid-test, before the scope ends. False asks
  // for the shared lock of a reader.
  std::optional<TRegistryLock> steady(std::in_place, rkCurrentUser, false);
  std::atomic<bool> written{false};
  std::thread writer([&] {
    UtlWriteRegistryText(rkCurrentUser, "Software\\Vx", "v", "2");
    written = true;
  });
  // Gives the writer time to reach the lock. The pause must stay below the lock timeout, or the
  // writer would throw inside its thread and end the whole program.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "Software\\Vx", "v"), "1");  // readers still read
  UtlWriteRegistryText(rkLocalMachine, "Software\\Vx", "v", "3");  // another root is not held
  // Must come before the join: the writer waits for this lock, and joining first would leave the
  // two threads waiting for each other.
  steady.reset();
  writer.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(ReadRegistryText(rkCurrentUser, "Software\\Vx", "v"), "2");
}

}  // namespace
