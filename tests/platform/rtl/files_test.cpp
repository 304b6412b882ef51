/*
 * Checks file names as text, then files, folders, links and file times on scratch trees in
 * temporary folders. Most disk tests set up entries with std::filesystem, act through the tested
 * calls and look at the disk again by other means, so that a wrong return value and a wrong effect
 * both show. The deletion tests also keep entries outside the tree, which must survive. The file
 * time test changes the time zone of the whole process and puts it back at its end.
 */
#include "platform/rtl/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/rtl/file_search.h"
#include "platform/rtl/file_times.h"
#include "platform/rtl/paths.h"
#include "tests/support/mounted_tree.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Creates the file or replaces its content; the folder must exist already.
void Touch(const fs::path& path, const std::string& content = "x") {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

TEST(Paths, SplitAndJoinNames) {
  // The path keeps its trailing slash and the folder drops it, except at the root, where both are
  // "/". The extension starts at the last dot of the file name, so "c.tar.gz" gives ".gz" and the
  // dot in "/a.d/noext" does not count.
  struct {
    const char* name;
    const char* path;
    const char* dir;
    const char* file;
    const char* ext;
  } cases[] = {
      {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
      {"/c.tar.gz", "/", "/", "c.tar.gz", ".gz"},
      {"rel/name", "rel/", "rel", "name", ""},
      {"/a.d/noext", "/a.d/", "/a.d", "noext", ""},
      {"plain", "", "", "plain", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
  }
  EXPECT_EQ(ChangeFileExt("/x/dump.zal", ".zip"), "/x/dump.zip");
  // There is no extension to replace, so the new one is appended; the dot in the folder's name
  // must not be cut at.
  EXPECT_EQ(ChangeFileExt("/x.d/dump", ".zip"), "/x.d/dump.zip");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  // Without its slash the root would become an empty name.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(Paths, ExpandResolvesDotsAgainstTheCurrentFolder) {
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  // There is nothing above the root, so the extra ".." is dropped.
  EXPECT_EQ(ExpandFileName("/../x"), "/x");
  EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
  // A name expanded already comes back as it is; any part to drop or resolve
  // is still found, wherever it stands.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},          {"//", "/"},         {"/a//b", "/a/b"},   {"/a/b//", "/a/b/"},
      {"/a/.", "/a"},      {"/a/..", "/"},      {"/a/./", "/a/"},    {"/a/../", "/"},
      {"/a/.b/..c", "/a/.b/..c"}, {"/a/b.", "/a/b."}, {"/.", "/"}, {"/..", "/"}};
  for (const auto& [name, expanded] : cases) EXPECT_EQ(ExpandFileName(name), expanded) << name;
  // The ".." takes off the last part of the current folder. The delimiter call adds a slash to a
  // parent such as "/a" but not a second one when the parent is "/".
  EXPECT_EQ(ExpandFileName("../kalmir05.ini"),
            IncludeTrailingPathDelimiter(ExtractFileDir(GetCurrentDir())) + "kalmir05.ini");
}

TEST(Files, ExistenceFollowsLinksButAttributesDescribeTheEntry) {
  TempFolder tmp;
  fs::create_directory(tmp.path() / "dir");
  Touch(tmp.path() / "file");
  fs::create_directory_symlink(tmp.path() / "dir", tmp.path() / "dirlink");
  std::string base = tmp.name() + "/";

  EXPECT_TRUE(FileExists(base + "file"));
  EXPECT_FALSE(FileExists(base + "dir"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(DirectoryExists(base + "dir"));
  EXPECT_FALSE(DirectoryExists(base + "file"));
  EXPECT_TRUE(DirectoryExists(base + "dirlink"));
  EXPECT_FALSE(DirectoryExists(base + "missing"));

  EXPECT_EQ(FileGetAttr(base + "dir"), faDirectory);
  // Just the link bit, without faDirectory, although DirectoryExists follows the same link and
  // says yes.
  EXPECT_EQ(FileGetAttr(base + "dirlink"), faSymLink);
  EXPECT_EQ(FileGetAttr(base + "file"), 0);
  EXPECT_EQ(FileGetAttr(base + "missing"), -1);
}

TEST(Files, ReadOnlyIsTheOwnerWriteBitAndHiddenIsTheLeadingDot) {
  TempFolder tmp;
  Touch(tmp.path() / ".hidden");
  std::string name = tmp.name() + "/.hidden";
  EXPECT_EQ(FileGetAttr(name), faHidden);
  ASSERT_EQ(FileSetAttr(name, faReadOnly), 0);
  EXPECT_EQ(FileGetAttr(name), faHidden | faReadOnly);
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  // faNormal gives the write bit back. The hidden flag stays, as it comes from the name and not
  // from anything stored.
  ASSERT_EQ(FileSetAttr(name, faNormal), 0);
  EXPECT_EQ(FileGetAttr(name), faHidden);
}

TEST(Files, ForceDirectoriesCreatesEveryMissingParent) {
  TempFolder tmp;
  Touch(tmp.path() / "blocker");
  EXPECT_TRUE(ForceDirectories(tmp.name() + "/a/b/c/"));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "a/b/c"));
  EXPECT_TRUE(ForceDirectories(tmp.name() + "/a/b"));  // exists already
  EXPECT_TRUE(ForceDirectories("/"));
  EXPECT_FALSE(ForceDirectories(""));
  // "blocker" is a plain file, so no folder can be made below it.
  EXPECT_FALSE(ForceDirectories(tmp.name() + "/blocker/sub"));
}

TEST(Files, SizeIsSixtyFourBitAndMinusOneWhenMissing) {
  TempFolder tmp;
  Touch(tmp.path() / "empty", "");
  fs::path big = tmp.path() / "big";
  Touch(big, "");
  // The size is 5368709127 bytes; cut to 32 bits it would read 1073741831, so a narrow type
  // anywhere on the way shows.
  fs::resize_file(big, (int64_t{5} << 30) + 7);  // sparse, takes no space
  EXPECT_EQ(FileSize(tmp.name() + "/empty"), 0);
  EXPECT_EQ(FileSize(big.string()), (int64_t{5} << 30) + 7);
  EXPECT_EQ(FileSize(tmp.name() + "/missing"), -1);
  // A folder has no file size and answers like a missing file.
  EXPECT_EQ(FileSize(tmp.name()), -1);
}

TEST(Files, DeleteRenameAndCzechNamesOnDisk) {
  TempFolder tmp;
  std::string czech = tmp.name() + "/Žluťoučký kůň.txt";  // Windows-1250 in the program
  ASSERT_TRUE(ForceDirectories(tmp.name() + "/složka"));
  EXPECT_TRUE(fs::is_directory(tmp.path() / u8"složka"));  // UTF-8 on disk
  Touch(tmp.path() / u8"Žluťoučký kůň.txt");
  // Found only if the call turns the program's text into the same UTF-8 name that was written
  // through the u8 literal.
  EXPECT_TRUE(FileExists(czech));
  EXPECT_TRUE(RenameFile(czech, tmp.name() + "/složka/kůň.txt"));
  EXPECT_TRUE(fs::exists(tmp.path() / u8"složka/kůň.txt"));
  EXPECT_FALSE(DeleteFile(tmp.name() + "/složka"));  // folders are not files
  EXPECT_TRUE(DeleteFile(tmp.name() + "/složka/kůň.txt"));
  EXPECT_TRUE(RemoveDir(tmp.name() + "/složka"));
  EXPECT_FALSE(fs::exists(tmp.path() / u8"složka"));
}

TEST(Files, DeleteTreeRemovesLinksAndLeavesTheirTargets) {
  TempFolder tmp;
  fs::create_directories(tmp.path() / "tree/sub");
  fs::create_directories(tmp.path() / "target");
  Touch(tmp.path() / "tree/sub/file");
  Touch(tmp.path() / "target/keep");
  Touch(tmp.path() / "target.txt");
  fs::create_directory_symlink(tmp.path() / "target", tmp.path() / "tree/sub/link");
  fs::create_symlink(tmp.path() / "target.txt", tmp.path() / "tree/filelink");
  // On POSIX systems, removing a file takes write permission on its folder, not on the file, so a
  // read-only file must not stop the deletion.
  fs::permissions(tmp.path() / "tree/sub/file", fs::perms::owner_read);

  EXPECT_TRUE(DeleteTree(tmp.name() + "/tree/"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / "tree")));
  EXPECT_TRUE(fs::exists(tmp.path() / "target/keep"));
  EXPECT_TRUE(fs::exists(tmp.path() / "target.txt"));

  // A link given as the tree is removed as a link.
  fs::create_directory_symlink(tmp.path() / "target", tmp.path() / "toplink");
  EXPECT_TRUE(DeleteTree(tmp.name() + "/toplink"));
  // symlink_status looks at the entry itself, so a link left behind would be seen even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / "toplink")));
  EXPECT_TRUE(fs::exists(tmp.path() / "target/keep"));
  EXPECT_FALSE(DeleteTree(tmp.name() + "/missing"));
}

// A tree that is or holds a mount point (a tmpfs, a folder bound from
// outside): refused before anything goes, as the mounted files are another
// file system's to keep.
TEST(Files, DeleteTreeRefusesATreeHoldingAMountPointWhole) {
  MountedTree tree;
  if (!tree.Mounted()) GTEST_SKIP() << "no mount namespace of its own here";
  // The listing is taken before the first attempt and compared after each one, so a refusal that
  // came after part of the tree was deleted would fail too.
  const auto before = tree.Entries();
  for (const std::string& item : tree.MountedItems()) {
    SCOPED_TRACE(item);
    // Cleared each round, so that EBUSY left by the item before cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(DeleteTree(tree.root() + item));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(tree.Entries(), before);
  }
  EXPECT_TRUE(DeleteTree(tree.root() + "/tmpfs/mounted.txt"));  // what lies in it may go
}

TEST(Files, TempFileNames) {
  TempFolder tmp;
  // A nonzero number is written as four hex digits, 0x1A as 001A, and only forms the name: no file
  // is made.
  EXPECT_EQ(GetTempFileName(tmp.name(), "VMS", 0x1A), tmp.name() + "/VMS001A.tmp");
  EXPECT_FALSE(fs::exists(tmp.path() / "VMS001A.tmp"));
  // With 0 the call picks a free number and creates the file, which keeps the name taken; the
  // second call therefore has to find another.
  AnsiString first = GetTempFileName(tmp.name(), "VMS", 0);
  AnsiString second = GetTempFileName(tmp.name(), "VMS", 0);
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(GetTempFileName(tmp.name() + "/missing", "VMS", 0), "");
  EXPECT_EQ(GetTempDir().back(), '/');
}

TEST(Files, ProgramPathIsTheRunningExecutable) {
  EXPECT_EQ(ParamStr(0), fs::read_symlink("/proc/self/exe").string());
  // An index past the last argument gives an empty text, not an error.
  EXPECT_EQ(ParamStr(ParamCount() + 1), "");
}

TEST(FileTimes, LocalTimeOnBothSidesOfDaylightSaving) {
  const char* old_tz = getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards old_tz serves only to
  // tell whether TZ was set at all.
  std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "Europe/Prague", 1);
  tzset();
  TempFolder tmp;
  std::string name = tmp.name() + "/f";
  Touch(name);
  // Noon in Prague is 11:00 UTC in January and 10:00 UTC in July. Applying one offset to both
  // dates would put one of them off by 3600 seconds.
  struct {
    TDateTime local;
    int64_t unix_time;
  } cases[] = {
      {EncodeDate(2024, 1, 15) + EncodeTime(12, 0, 0, 0), 1705316400},  // CET, UTC+1
      {EncodeDate(2024, 7, 15) + EncodeTime(12, 0, 0, 0), 1721037600},  // CEST, UTC+2
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(FileSetDate(name, c.local));
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, c.unix_time);
    TDateTime age = 0;
    ASSERT_TRUE(FileAge(name, age));
    // The tolerance is in days: 1e-8 is a little under a millisecond, room for rounding in the day
    // fraction.
    EXPECT_NEAR(age, c.local, 1e-8);
  }
  TDateTime age;
  EXPECT_FALSE(FileAge(tmp.name() + "/missing", age));
  // A variable that was unset is removed again, as an empty TZ is not the same as none.
  if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}
