// The file components on temp trees: the file operation's lists, flags,
// collisions, undoable deletes (seen by trash-list) and failed copies to a
// small second file system; associations written and read back through the
// registry store; the embedded file's "FileData" round trip and its damaged
// forms.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_folder.h"
#include "util/components/file_association.h"
#include "util/components/file_operation.h"
#include "util/components/file_storage.h"
#include "util/routines/registry_writing.h"

namespace {

namespace fs = std::filesystem;

// Registry and trash inside the test's folder.
struct FileComponents : ::testing::Test {
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
  }
  TempFolder tmp;
};

TEST_F(FileComponents, PairedListsTakeTheirTargetsFromMasksAndFolders) {
  TUtlFileOperation op(nullptr);
  const std::string a = tmp.Write("src/a.txt", "A"), c = tmp.Write("src/c.doc", "C");
  op.FileList()->Add(AnsiString(a) + "=b.*");
  op.FileList()->Add(AnsiString(c) + "=" + tmp / "out/");
  op.SetDestFolder(tmp / "base");
  AnsiString sources, targets;
  bool pairs = false;
  op.BuildLists(fotCopy, sources, targets, pairs);
  EXPECT_TRUE(pairs);
  EXPECT_EQ(sources, a + '\0' + c + '\0');
  EXPECT_EQ(targets, tmp / "base/b.txt" + '\0' + tmp / "out/c.doc" + '\0');
  EXPECT_EQ(TUtlFileOperation::ShellFlags(op.Options(), pairs), 0x0001 | 0x0040 | 0x0080 | 0x0008);
  EXPECT_TRUE(op.Execute());
  EXPECT_EQ(FileBytes(tmp / "base/b.txt"), "A");
  EXPECT_EQ(FileBytes(tmp / "out/c.doc"), "C");
  EXPECT_TRUE(fs::exists(a));  // copied, not moved
}

// A rename pair whose new name lies in a folder that is not there (with no
// destination folder, "sub/b" reads from the root): the rename fails by that
// cause and makes no folder, wherever the name leads.
TEST_F(FileComponents, ARenamePairIntoAMissingFolderFailsAndMakesNoFolder) {
  const std::string a = tmp.Write("src/a.txt", "A");
  const std::string missing = "vx-missing-" + std::to_string(::getpid());
  for (const std::string& dest : {std::string(), tmp / "base"}) {
    TUtlFileOperation op(nullptr);
    op.SetOperation(fotRename);
    op.FileList()->Add(AnsiString(a) + "=" + missing + "/b.txt");
    op.SetDestFolder(dest);
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
    EXPECT_FALSE(op.Execute()) << dest;
    EXPECT_EQ(error, "No such file or directory") << dest;
    EXPECT_EQ(FileBytes(a), "A");
    EXPECT_FALSE(fs::exists("/" + missing));
    EXPECT_FALSE(fs::exists(tmp / "base"));
  }
}

// A line that names an entry is that entry: "?", "*" and "=" in it are
// characters of its name, and only a line naming nothing is a mask or a pair.
// A delete has no targets, so its "=" never pairs.
TEST_F(FileComponents, ALineNamingAnEntryActsOnThatEntryAlone) {
  const struct {
    TUtlFileOperationType operation;
    TUtlFileOperationFlags options;
    std::vector<const char*> lines;  // in the folder "in"
    std::vector<const char*> gone;   // from "in" afterwards
    std::vector<const char*> out;    // in "out" afterwards
    bool ok = true;
  } cases[] = {
      {fotDelete, fofNoConfirmation, {"a?b"}, {"a?b"}, {}},
      {fotDelete, fofNoConfirmation, {"*"}, {"*"}, {}},
      {fotDelete, fofNoConfirmation | fofAllowUndo, {"z?"}, {"z?"}, {}},
      {fotDelete, fofNoConfirmation, {"k=v.txt"}, {"k=v.txt"}, {}},
      {fotDelete, fofNoConfirmation, {"k=w.txt"}, {}, {}, false},  // names nothing, and is no pair
      {fotDelete, fofNoConfirmation, {"a?c"}, {"abc"}, {}},       // no such name: a mask
      {fotCopy, fofNoConfirmation, {"k=v.txt", "z1=pair.txt"}, {}, {"k=v.txt", "pair.txt"}},
      {fotMove, fofNoConfirmation, {"a?b"}, {"a?b"}, {"a?b"}},
  };
  const std::vector<const char*> all = {"a?b", "axb", "a_b", "abc", "*", "z?", "z1", "z2", "k", "k=v.txt"};
  for (const auto& c : cases) {
    TempFolder t;
    setenv("XDG_DATA_HOME", (t / "data").c_str(), 1);
    for (const char* name : all) t.Write(std::string("in/") + name, name);
    fs::create_directories(t / "out");
    TUtlFileOperation op(nullptr);
    op.SetOperation(c.operation);
    op.SetOptions(c.options);
    for (const char* line : c.lines) op.FileList()->Add(t / "in/" + line);
    op.SetDestFolder(t / "out");
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
    EXPECT_EQ(op.Execute(), c.ok) << c.lines[0] << ": " << error;
    for (const char* name : all) {
      const bool gone = std::find_if(c.gone.begin(), c.gone.end(), [&](const char* g) { return std::string(g) == name; }) !=
                        c.gone.end();
      EXPECT_EQ(fs::exists(t / "in/" + name), !gone) << c.lines[0] << ": " << name;
      if (!gone) {
        EXPECT_EQ(FileBytes(t / "in/" + name), name);
      }
    }
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(t / "out")) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, std::vector<std::string>(c.out.begin(), c.out.end())) << c.lines[0];
  }
}

TEST_F(FileComponents, AnExistingTargetIsKeptRenamedOrReplacedAsTheOptionsSay) {
  const struct {
    TUtlFileOperationFlags options;
    bool ok;
    const char* target;     // what the target holds afterwards
    bool renamedCopy;       // "x (2).txt" appeared
  } cases[] = {
      {fofFilesOnly, false, "old", false},
      {fofFilesOnly | fofNoConfirmation, true, "new", false},
      {fofFilesOnly | fofRenameCollision, true, "old", true},
  };
  for (const auto& c : cases) {
    TempFolder t;
    const std::string src = t.Write("in/x.txt", "new");
    t.Write("out/x.txt", "old");
    TUtlFileOperation op(nullptr);
    op.FileList()->Add(src);
    op.SetDestFolder(t / "out");
    op.SetOptions(c.options);
    std::vector<AnsiString> errors;
    op.OnError = [&](TObject*, const AnsiString& text, bool& handled) {
      errors.push_back(text);
      handled = true;
    };
    EXPECT_EQ(op.Execute(), c.ok) << c.options;
    EXPECT_EQ(errors.size(), c.ok ? 0u : 1u) << c.options;
    if (!errors.empty()) {
      EXPECT_EQ(errors[0], "File exists");
    }
    EXPECT_EQ(FileBytes(t / "out/x.txt"), c.target) << c.options;
    EXPECT_EQ(fs::exists(t / "out/x (2).txt"), c.renamedCopy) << c.options;
  }
}

// A small tmpfs mounted on a folder in a mount namespace of this process
// only, so the copies to it cross file systems and run out of room. False
// (with the reason) where mounting is refused.
bool MountSmallTmpfs(const std::string& folder, const char* size, std::string& why) {
  fs::create_directories(folder);
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0) {
    why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// That tmpfs for as long as the object lives.
struct SmallTmpfs {
  SmallTmpfs(std::string folder, const char* size) : at(std::move(folder)) { mounted = MountSmallTmpfs(at, size, why); }
  ~SmallTmpfs() {
    if (mounted) ::umount2(at.c_str(), MNT_DETACH);
  }
  std::string at, why;
  bool mounted = false;
};

std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i * 7 % 251);
  return s;
}

// A copy that fails part way, to a file system that fills up or from an item
// that cannot be read, leaves every source and old target byte for byte.
TEST_F(FileComponents, AFailedCopyOrMoveKeepsSourcesAndOldTargets) {
  const SmallTmpfs mounted(tmp / "small", "64k");
  if (!mounted.mounted) GTEST_SKIP() << mounted.why;
  const std::string& small = mounted.at;
  const std::string a = Bytes(4000, 'a'), b = Bytes(200000, 'b'), old = Bytes(30000, 'o');
  tmp.Write("src/folder/a.txt", a);
  tmp.Write("src/folder/sub/b.bin", b);
  tmp.Write("src/big.bin", b);
  tmp.Write("small/big.bin", old);
  // An entry no copy can make: a socket (root reads any file whatever its mode).
  tmp.Write("src/odd/a.txt", a);
  {
    // Bound by a name relative to its folder: a socket's whole path must be short.
    const fs::path back = fs::current_path();
    fs::current_path(tmp / "src/odd");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    const int bound = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(sock);
    fs::current_path(back);
    ASSERT_EQ(bound, 0) << std::strerror(errno);
  }

  const struct {
    TUtlFileOperationType operation;
    const char* source;
    TUtlFileOperationFlags options;
    const char* why;
  } cases[] = {
      {fotMove, "src/folder", fofNoConfirmation, "No space left on device"},
      {fotMove, "src/odd", fofNoConfirmation, "Operation not supported"},  // no copy of a socket
      {fotCopy, "src/big.bin", fofNoConfirmation, "No space left on device"},  // over the old file
      {fotMove, "src/big.bin", fofNoConfirmation, "No space left on device"},
  };
  for (const auto& c : cases) {
    TUtlFileOperation op(nullptr);
    op.SetOperation(c.operation);
    op.SetOptions(c.options);
    op.FileList()->Add(tmp / c.source);
    op.SetDestFolder(small);
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool& handled) { error = text, handled = true; };
    EXPECT_FALSE(op.Execute()) << c.source;
    EXPECT_EQ(error, c.why) << c.source;
    EXPECT_EQ(FileBytes(tmp / "src/folder/a.txt"), a) << c.source;
    EXPECT_EQ(FileBytes(tmp / "src/folder/sub/b.bin"), b) << c.source;
    EXPECT_EQ(FileBytes(tmp / "src/odd/a.txt"), a) << c.source;
    EXPECT_TRUE(fs::is_socket(tmp / "src/odd/socket")) << c.source;
    EXPECT_EQ(FileBytes(tmp / "src/big.bin"), b) << c.source;
    // Nothing half-made is left on the small file system; the old file stays.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(small)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"big.bin"}) << c.source;
    EXPECT_EQ(FileBytes(small + "/big.bin"), old) << c.source;
  }

  // With room, the move crosses file systems and the copy replaces the old file.
  TUtlFileOperation op(nullptr);
  op.SetOperation(fotMove);
  op.SetOptions(fofNoConfirmation);
  op.FileList()->Add(tmp / "src/folder/a.txt");
  op.SetDestFolder(small);
  EXPECT_TRUE(op.Execute());
  EXPECT_FALSE(fs::exists(tmp / "src/folder/a.txt"));
  EXPECT_EQ(FileBytes(small + "/a.txt"), a);
  tmp.Write("src/big.bin", a);
  op.SetOperation(fotCopy);
  op.FileList()->Clear();
  op.FileList()->Add(tmp / "src/big.bin");
  EXPECT_TRUE(op.Execute());
  EXPECT_EQ(FileBytes(small + "/big.bin"), a);
  EXPECT_EQ(FileBytes(tmp / "src/big.bin"), a);
}

// A folder tree of files with their contents, written under root.
void WriteTree(const TempFolder& tmp, const std::string& root, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) tmp.Write(root + "/" + name, bytes);
}

// Every file below root (links included) with its content.
std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) files[fs::relative(e.path(), root).string()] = FileBytes(e.path());
  return files;
}

// A folder copied or moved onto a folder of the same name merges into it:
// files of the same name are replaced, every other file of the old folder
// stays; copies and moves across file systems keep the files' times, moves
// their owner too.
TEST_F(FileComponents, AFolderOntoAnExistingFolderMergesFileByFile) {
  const SmallTmpfs mounted(tmp / "small", "1m");
  if (!mounted.mounted) GTEST_SKIP() << mounted.why;
  const std::string& small = mounted.at;
  const std::map<std::string, std::string> source = {
      {"a.txt", "new a"}, {"sub/b.txt", "new b"}, {"sub/deeper/c.txt", "c"}, {"fresh/d.txt", "d"}};
  const std::map<std::string, std::string> old = {
      {"a.txt", "old a"}, {"only.txt", "only here"}, {"sub/b.txt", "old b"}, {"sub/keep.txt", "keep"}};
  std::map<std::string, std::string> merged = old;
  for (const auto& [name, bytes] : source) merged[name] = bytes;
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

  const struct {
    TUtlFileOperationType operation;
    std::string into;  // the folder that holds the old "docs"
  } cases[] = {{fotCopy, tmp / "same/copy"}, {fotMove, tmp / "same/move"}, {fotMove, small + "/move"},
               {fotCopy, small + "/copy"}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string from = "src" + std::to_string(++n) + "/docs";
    WriteTree(tmp, from, source);
    for (const auto& [name, bytes] : source) fs::last_write_time(tmp / (from + "/" + name), stamp);
    // Another owner, where this user may give one: a move keeps it, a copy is this user's.
    const bool owned = ::getuid() == 0;
    for (const auto& [name, bytes] : source) {
      if (owned) {
        ASSERT_EQ(::chown((tmp / (from + "/" + name)).c_str(), 65534, 65534), 0);
      }
    }
    fs::create_directories(c.into);
    WriteTree(tmp, fs::relative(c.into, tmp.path()).string() + "/docs", old);
    TUtlFileOperation op(nullptr);
    op.SetOperation(c.operation);
    op.SetOptions(fofNoConfirmation | fofSilent);
    op.FileList()->Add(tmp / from);
    op.SetDestFolder(c.into);
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
    EXPECT_TRUE(op.Execute()) << c.into << ": " << error;
    EXPECT_EQ(ReadTree(c.into + "/docs"), merged) << c.into;
    for (const auto& [name, bytes] : source) {
      EXPECT_EQ(fs::last_write_time(c.into + "/docs/" + name), stamp) << c.into << " " << name;
      struct stat st {};
      ASSERT_EQ(::stat((c.into + "/docs/" + name).c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, owned && c.operation == fotMove ? 65534u : ::getuid()) << c.into << " " << name;
    }
    if (c.operation == fotCopy) {
      EXPECT_EQ(ReadTree(tmp / from), source) << c.into;
    } else {
      EXPECT_FALSE(fs::exists(tmp / from)) << c.into;
    }
  }
}

// A merge onto a file system that fills up part way: what fitted is merged,
// the rest stays with the source, the old folder loses nothing and the
// failure names the cause; a move on one file system needs no room; a
// read-only file system names its own.
TEST_F(FileComponents, AMergeThatRunsOutOfRoomLosesNothingAndSaysWhy) {
  const SmallTmpfs mounted(tmp / "small", "256k");
  if (!mounted.mounted) GTEST_SKIP() << mounted.why;
  const std::string& small = mounted.at;
  const std::string big = Bytes(400000, 'b');  // more than the whole file system
  const std::map<std::string, std::string> source = {
      {"a.txt", "new a"}, {"m.bin", big}, {"old.bin", Bytes(20000, 'n')}, {"z.txt", "z"}};
  // m.bin does not fit: the old one it would replace stays.
  const std::map<std::string, std::string> old = {
      {"only.txt", Bytes(4000, 'o')}, {"old.bin", Bytes(30000, 'o')}, {"m.bin", Bytes(1000, 'o')}};

  for (const TUtlFileOperationType operation : {fotCopy, fotMove}) {
    const std::string from = operation == fotCopy ? "src-copy/docs" : "src-move/docs";
    WriteTree(tmp, from, source);
    fs::remove_all(small + "/docs");
    WriteTree(tmp, "small/docs", old);
    TUtlFileOperation op(nullptr);
    op.SetOperation(operation);
    op.SetOptions(fofNoConfirmation | fofSilent);
    op.FileList()->Add(tmp / from);
    op.SetDestFolder(small);
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
    EXPECT_FALSE(op.Execute()) << operation;
    EXPECT_EQ(error, "No space left on device") << operation;
    std::map<std::string, std::string> expected = old;
    for (const char* name : {"a.txt", "old.bin", "z.txt"}) expected[name] = source.at(name);
    EXPECT_EQ(ReadTree(small + "/docs"), expected) << operation;  // nothing half-made either
    if (operation == fotCopy) {
      EXPECT_EQ(ReadTree(tmp / from), source);
    } else {
      EXPECT_EQ(ReadTree(tmp / from), (std::map<std::string, std::string>{{"m.bin", big}}));
    }
  }

  // A move on one file system writes nothing: onto a full one it merges whole.
  fs::remove_all(small + "/docs");
  WriteTree(tmp, "small/docs", old);
  std::map<std::string, std::string> fits = source;
  fits.erase("m.bin");
  WriteTree(tmp, "small/same/docs", fits);
  {
    std::ofstream filler(small + "/filler", std::ios::binary);
    const std::string chunk = Bytes(4096, 'f');
    while (filler.write(chunk.data(), std::streamsize(chunk.size())) && filler.flush()) {
    }
  }
  {
    TUtlFileOperation op(nullptr);
    op.SetOperation(fotMove);
    op.SetOptions(fofNoConfirmation | fofSilent);
    op.FileList()->Add(small + "/same/docs");
    op.SetDestFolder(small);
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
    EXPECT_TRUE(op.Execute()) << error;
    std::map<std::string, std::string> expected = old;
    for (const auto& [name, bytes] : fits) expected[name] = bytes;
    EXPECT_EQ(ReadTree(small + "/docs"), expected);
    EXPECT_FALSE(fs::exists(small + "/same/docs"));
  }
  fs::remove(small + "/filler");

  ASSERT_EQ(::mount(nullptr, small.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  TUtlFileOperation op(nullptr);
  op.SetOptions(fofNoConfirmation | fofSilent);
  op.FileList()->Add(tmp.Write("ro.txt", "x"));
  op.SetDestFolder(small);
  AnsiString error;
  op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
  EXPECT_FALSE(op.Execute());
  EXPECT_EQ(error, "Read-only file system");
}

// A target name that is a link to itself is an entry like any other: kept
// (and named) without leave to replace it, replaced with it. A folder is
// never copied into itself, nor onto itself.
TEST_F(FileComponents, ALinkLoopAsTargetAndAFolderIntoItselfAreNamedFailures) {
  const std::string src = tmp.Write("in/x.txt", "new");
  fs::create_directories(tmp.path() / "out");
  fs::create_symlink("x.txt", tmp.path() / "out/x.txt");
  for (const TUtlFileOperationFlags options : {TUtlFileOperationFlags(fofFilesOnly), fofFilesOnly | fofNoConfirmation}) {
    TUtlFileOperation op(nullptr);
    op.FileList()->Add(src);
    op.SetDestFolder(tmp / "out");
    op.SetOptions(options);
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
    const bool replace = options & fofNoConfirmation;
    EXPECT_EQ(op.Execute(), replace);
    EXPECT_EQ(error, replace ? "" : "File exists");
    EXPECT_EQ(fs::is_symlink(tmp.path() / "out/x.txt"), !replace);
  }
  EXPECT_EQ(FileBytes(tmp / "out/x.txt"), "new");

  TUtlFileOperation op(nullptr);
  op.FileList()->Add(tmp / "in");
  op.SetDestFolder(tmp / "in/x");
  AnsiString error;
  op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
  EXPECT_FALSE(op.Execute());
  EXPECT_EQ(error, "Invalid argument");
  EXPECT_EQ(ReadTree(tmp / "in"), (std::map<std::string, std::string>{{"x.txt", "new"}}));
  // Into the folder it is in: onto itself, which is kept.
  op.SetDestFolder(tmp.name() + "/");
  EXPECT_FALSE(op.Execute());
  EXPECT_EQ(error, "File exists");
  EXPECT_EQ(ReadTree(tmp / "in"), (std::map<std::string, std::string>{{"x.txt", "new"}}));
}

TEST_F(FileComponents, UndoableDeletesGoToTheTrashAndMissingSourcesReportAnError) {
  tmp.Write("work/sub/y.txt", "y");
  std::ofstream(tmp.path() / u8"work/zpráva 1.txt") << "x";  // on disk in UTF-8
  const AnsiString doc = tmp / "work/zpráva 1.txt";         // the runtime's Windows-1250 name
  TUtlFileOperation op(nullptr);
  op.SetOperation(fotDelete);
  op.SetOptions(fofAllowUndo | fofNoConfirmation | fofSilent);
  op.FileList()->Add(doc);
  op.FileList()->Add(tmp / "work/sub");
  EXPECT_TRUE(op.Execute());
  EXPECT_FALSE(fs::exists(tmp.path() / u8"work/zpráva 1.txt"));
  EXPECT_FALSE(fs::exists(tmp / "work/sub"));
  const ShellResult listed = RunShell("trash-list");
  ASSERT_EQ(listed.status, 0);
  EXPECT_NE(listed.output.find(reinterpret_cast<const char*>(u8"zpráva 1.txt")), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find(tmp / "work/sub"), std::string::npos) << listed.output;

  op.FileList()->Clear();
  op.FileList()->Add(tmp / "work/nothing.txt");
  AnsiString error;
  op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
  EXPECT_FALSE(op.Execute());
  EXPECT_EQ(error, "No such file or directory");
  op.FileList()->Clear();
  EXPECT_TRUE(op.Execute());  // nothing to do

  // A file on a read-only file system cannot reach any trash: said as such, and kept.
  const SmallTmpfs mounted(tmp / "small", "64k");
  if (!mounted.mounted) GTEST_SKIP() << mounted.why;
  tmp.Write("small/kept.txt", "kept");
  ASSERT_EQ(::mount(nullptr, mounted.at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  op.FileList()->Add(mounted.at + "/kept.txt");
  EXPECT_FALSE(op.Execute());
  EXPECT_EQ(error, "Read-only file system");
  EXPECT_EQ(FileBytes(mounted.at + "/kept.txt"), "kept");
}

// Runs one operation in a child process as the user nobody; its error text
// ("" when it succeeded), or why the child could not run it.
std::string AsNobody(TUtlFileOperationType operation, TUtlFileOperationFlags options, const std::string& source,
                     const std::string& dest) {
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    TUtlFileOperation op(nullptr);
    op.SetOperation(operation);
    op.SetOptions(options);
    op.FileList()->Add(source);
    op.SetDestFolder(dest);
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
    if (op.Execute() != error.empty()) error = "result and error disagree";
    (void)!::write(answer[1], error.data(), error.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  ::close(answer[0]);
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child failed";
}

// A move across file systems, and a delete, that could not remove the source
// copy nothing and delete nothing: another user's file in a sticky folder, a
// source on a read-only file system. The failure names that cause.
TEST_F(FileComponents, AMoveOrDeleteThatCannotRemoveItsSourceChangesNothing) {
  TmpfsFolder disk(1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own here";
  fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directories(tmp / "out");
  fs::permissions(tmp / "out", fs::perms::all);
  const std::string sticky = disk / "sticky";
  fs::create_directories(sticky + "/tree/sub");
  fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
  const std::map<std::string, std::string> files = {{"root.txt", "root's"}, {"tree/a.txt", "a"}, {"tree/sub/b.txt", "b"}};
  for (const auto& [name, bytes] : files) std::ofstream(sticky + "/" + name) << bytes;

  const auto unchanged = [&](const std::string& what) {
    EXPECT_EQ(ReadTree(sticky), files) << what;
    EXPECT_FALSE(fs::exists(tmp / "out/root.txt") || fs::exists(tmp / "out/tree")) << what;
  };
  if (::getuid() == 0) {
    const struct {
      TUtlFileOperationType operation;
      TUtlFileOperationFlags options;
      const char* entry;
    } cases[] = {
        {fotMove, fofNoConfirmation, "root.txt"},
        {fotMove, fofNoConfirmation, "tree"},
        {fotDelete, fofNoConfirmation, "root.txt"},
        {fotDelete, fofNoConfirmation, "tree"},
        {fotDelete, fofNoConfirmation | fofAllowUndo, "root.txt"},
    };
    // The home trash on another file system: the sticky folder's item would
    // go to its own file system's trash, whose folder nobody may not make.
    setenv("XDG_DATA_HOME", (tmp / "out/data").c_str(), 1);
    for (const auto& c : cases) {
      const std::string what = std::to_string(c.operation) + " " + c.entry + " as nobody";
      EXPECT_EQ(AsNobody(c.operation, c.options, sticky + "/" + c.entry, tmp / "out"), "Operation not permitted") << what;
      unchanged(what);
    }
  }

  ASSERT_EQ(::mount(nullptr, disk.name().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  for (const TUtlFileOperationType operation : {fotMove, fotDelete}) {
    TUtlFileOperation op(nullptr);
    op.SetOperation(operation);
    op.SetOptions(fofNoConfirmation);
    op.FileList()->Add(sticky + "/tree");
    op.SetDestFolder(tmp / "out");
    AnsiString error;
    op.OnError = [&](TObject*, const AnsiString& text, bool&) { error = text; };
    EXPECT_FALSE(op.Execute());
    EXPECT_EQ(error, "Read-only file system") << operation;
    unchanged("read-only " + std::to_string(operation));
  }
}

TEST_F(FileComponents, AnAssociationWrittenReadsBackAndGoesAway) {
  TUtlFileAssociation writer(nullptr);
  writer.SetExtension("vxb");  // the dot is added
  EXPECT_EQ(writer.Extension(), ".vxb");
  writer.SetFileDescription("Záloha vorbex");  // read-only: nothing written yet
  EXPECT_FALSE(TUtlFileAssociation(nullptr).Refresh());
  writer.SetReadOnly(false);
  writer.SetIconFile("/opt/vorbex/vorbex05");
  writer.SetIconIndex(3);
  writer.SetVerbDescription(TUtlFileAssociation::vbOpen, "&Obnovit");
  writer.SetVerbCommand(TUtlFileAssociation::vbOpen, "/opt/vorbex/vorbex05 \"%1\"");
  ASSERT_TRUE(writer.Apply());

  TUtlFileAssociation reader(nullptr);
  reader.SetExtension(".VXB");
  EXPECT_EQ(reader.ExtDescription(), "vxbfile");
  EXPECT_EQ(reader.FileDescription(), "Záloha vorbex");
  EXPECT_EQ(reader.IconFile(), "/opt/vorbex/vorbex05");
  EXPECT_EQ(reader.IconIndex(), 3);
  EXPECT_EQ(reader.VerbDescription(TUtlFileAssociation::vbOpen), "&Obnovit");
  EXPECT_EQ(reader.VerbCommand(TUtlFileAssociation::vbOpen), "/opt/vorbex/vorbex05 \"%1\"");
  EXPECT_EQ(reader.VerbCommand(TUtlFileAssociation::vbPrint), "");

  const struct {
    const char* stored;
    const char* file;
    int index;
  } icons[] = {{"/a/app,7", "/a/app", 7}, {"/a/app", "/a/app", 0}, {"/a/x,y", "/a/x,y", 0},
               {"/a/x,2,z", "/a/x", 2}, {"/a/x,q,z", "/a/x,q", 0}};
  for (const auto& i : icons) {
    UtlWriteRegistryText(rkClassesRoot, "vxbfile\\DefaultIcon", "", i.stored);
    ASSERT_TRUE(reader.Refresh());
    EXPECT_EQ(reader.IconFile(), i.file) << i.stored;
    EXPECT_EQ(reader.IconIndex(), i.index) << i.stored;
  }
  EXPECT_TRUE(reader.Unregister());
  EXPECT_EQ(reader.ExtDescription(), "");
  EXPECT_TRUE(reader.Unregister());  // nothing left: still fine
}

TEST_F(FileComponents, StoredFileBytesRoundTripAndADamagedStreamRaises) {
  TUtlFileStorage empty(nullptr);
  TMemoryStream none;
  empty.WriteData(&none);
  EXPECT_EQ(std::string(static_cast<char*>(none.Memory()), size_t(none.Size())), std::string(4, '\0'));

  const std::string bytes("PK\x03\x04\0\xFF data", 12);
  const std::string source = tmp.Write("in.zip", bytes);
  TUtlFileStorage storage(nullptr);
  std::vector<bool> loads;
  storage.OnLoad = [&](TObject*, bool ok) { loads.push_back(ok); };
  EXPECT_FALSE(storage.LoadFromFile(tmp / "missing.zip"));
  storage.SetFileName(source);
  ASSERT_TRUE(storage.Load());
  EXPECT_EQ(loads, (std::vector<bool>{false, true}));
  TMemoryStream data;
  storage.WriteData(&data);
  EXPECT_EQ(data.Size(), 4 + 12);

  TUtlFileStorage copy(nullptr);
  data.SetPosition(0);
  copy.ReadData(&data);
  copy.SetSaveName(tmp / "out.zip");
  ASSERT_TRUE(copy.Save());
  EXPECT_EQ(FileBytes(tmp / "out.zip"), bytes);
  copy.OnConfirmOverride = [](TObject*, bool& overrideFile) { overrideFile = false; };
  copy.Clear();
  EXPECT_FALSE(copy.Save());
  EXPECT_EQ(FileBytes(tmp / "out.zip"), bytes);  // kept

  // A count beyond the stream's end: refused before anything is taken.
  for (const std::string& damaged : {std::string("\x10\0\0\0PK", 6), std::string("\xFF\xFF\xFF\xFF", 4),
                                     std::string("\x01\0", 2)}) {
    TMemoryStream s;
    s.WriteBuffer(damaged.data(), int64_t(damaged.size()));
    s.SetPosition(0);
    EXPECT_THROW(copy.ReadData(&s), EReadError);
  }
  EXPECT_THROW(copy.SaveToFile(tmp / "no/such/folder/x.zip"), EUtlFileStorage);
}

}  // namespace
