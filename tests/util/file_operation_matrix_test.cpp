// The shell file operation against its peers, case by case: every kind of
// entry (file, folder, link to a file, link to a folder, dangling link,
// pipe) as the source onto every kind, or none, as the target; alone,
// through a mask and inside a merged folder; by copy, move on one file
// system and onto another, rename, delete and trash; with names of every
// awkward kind. Each case is built twice, once for the operation and once
// for its peer (cp -a, mv, rm, all run by one shell script); afterwards the
// two trees must hold the same entries with the same kinds, bytes, modes,
// link targets and times, the operation must fail exactly where the peer
// does and name the same cause, and a refused item must leave both sides as
// they were. Trashed entries must be whole in the trash under the path their
// info file gives.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/rtl/text.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_folder.h"
#include "util/routines/shell_file_operation.h"

namespace {

namespace fs = std::filesystem;

enum Kind { kFile, kFolder, kFileLink, kFolderLink, kDangling, kPipe, kNone };
constexpr const char* kKindNames[] = {"file", "folder", "file-link", "folder-link", "dangling", "pipe", "none"};
enum Op { opCopy, opCopyAcross, opMove, opMoveAcross, opRename, opDelete, opTrash };
constexpr const char* kOpNames[] = {"Copy", "CopyAcross", "Move", "MoveAcross", "Rename", "Delete", "Trash"};
enum Mode { mAlone, mMask, mMerge };
constexpr const char* kModeNames[] = {"alone", "mask", "merge"};

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Names as the kernel holds them. Those Windows-1250 cannot write reach the
// operation only from inside a folder (a mask's match, a merged entry).
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      "a?b",
      "*",
      "k=v.txt",
      "back\\slash",
      "new\nline",
      U8(u8"zpráva ěščřžýáíé.txt"),
      U8(u8"Ωmega 日本 😀"),
      "-n",
      std::string(250, 'x'),
      U8(u8"ž") + std::string(245, 'z') + U8(u8"ý.bin") + std::string(2, 'q'),  // 255 bytes
  };
  return names;
}

bool Writable(const std::string& name) { return AnsiToUtf8(Utf8ToAnsi(name)) == name; }
bool Masked(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The name of one case: rotated through the list so that every name meets
// many kinds, skipping those the way in cannot take.
std::string NameFor(int index, Mode mode, Op op) {
  const auto& names = Names();
  for (int i = 0;; ++i) {
    const std::string& name = names[(index * 7 + i) % names.size()];
    if ((mode == mAlone || op == opRename) && !Writable(name)) continue;
    if (mode == mMask && Masked(name)) continue;
    return name;
  }
}

void Check(int result, const std::string& what) {
  if (result != 0) throw std::system_error(errno, std::generic_category(), what);
}

const timespec kSourceTime{1577934245, 123456789};  // 2020-01-02, to the nanosecond
const timespec kTargetTime{1262311200, 987654321};

void Stamp(const std::string& path, const timespec& when) {
  const timespec times[2] = {when, when};
  Check(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), path);
}

void WriteFile(const std::string& path, const std::string& side, mode_t mode) {
  std::ofstream(path, std::ios::binary) << side << ":" << path.substr(path.rfind('/') + 1) << std::string("\0\xFF\r\n", 4);
  Check(::chmod(path.c_str(), mode), path);
}

// One entry of a kind, with the side's bytes, modes and times.
void MakeEntry(const std::string& path, Kind kind, const std::string& side) {
  const timespec& when = side == "src" ? kSourceTime : kTargetTime;
  switch (kind) {
    case kFile: WriteFile(path, side, side == "src" ? 0640 : 0604); break;
    case kFolder:
      Check(::mkdir(path.c_str(), 0750), path);
      WriteFile(path + "/inner.txt", side, 0644);
      WriteFile(path + "/only-" + side + ".txt", side, 0600);
      Stamp(path + "/inner.txt", when);
      Stamp(path + "/only-" + side + ".txt", when);
      return;
    case kFileLink: Check(::symlink("L-file.txt", path.c_str()), path); break;
    case kFolderLink: Check(::symlink("L-folder", path.c_str()), path); break;
    case kDangling: Check(::symlink(("nowhere-" + side).c_str(), path.c_str()), path); break;
    case kPipe:
      Check(::mkfifo(path.c_str(), 0600), path);
      Check(::chmod(path.c_str(), side == "src" ? 0620 : 0602), path);
      break;
    case kNone: return;
  }
  Stamp(path, when);
}

// A folder that holds the case's entry: link targets, and bystanders a
// wrong mask would take ("aqb" beside "a?b", everything beside "*").
void MakeContainer(const std::string& folder, const std::string& name, Kind kind, const std::string& side) {
  Check(::mkdir(folder.c_str(), 0755), folder);
  MakeEntry(folder + "/L-file.txt", kFile, side);
  Check(::mkdir((folder + "/L-folder").c_str(), 0755), folder);
  MakeEntry(folder + "/L-folder/in.txt", kFile, side);
  MakeEntry(folder + (side == "src" ? "/sibling.txt" : "/keep.txt"), kFile, side);
  std::string neighbour;
  for (char c : name) neighbour += c == '?' ? std::string("q") : c == '*' ? std::string("st") : std::string(1, c);
  if (neighbour != name) MakeEntry(folder + "/" + neighbour, kFile, side);
  MakeEntry(folder + "/" + name, kind, side);
}

// Every entry below root by its path: kind, mode, bytes, link target, times.
using Listing = std::map<std::string, std::string>;

void ListInto(const std::string& root, const std::string& prefix, Listing& out) {
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string path = it->path().string();
    const std::string rel = prefix + it->path().filename().string();
    struct stat st {};
    ::lstat(path.c_str(), &st);
    const std::string mode = std::to_string(st.st_mode & 07777);
    const std::string time = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISDIR(st.st_mode)) {
      out[rel] = "folder " + mode;
      ListInto(path, rel + "/", out);
    } else if (S_ISLNK(st.st_mode)) {
      out[rel] = "link " + fs::read_symlink(it->path(), ec).string() + " " + time;
    } else if (S_ISFIFO(st.st_mode)) {
      out[rel] = "pipe " + mode + " " + time;
    } else {
      out[rel] = "file " + mode + " " + time + " " + FileBytes(path);
    }
  }
}

Listing List(const std::string& root) {
  Listing out;
  ListInto(root, "", out);
  return out;
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// %XX decoded, as a trash info file writes its Path.
std::string Unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct Case {
  Kind source, target;
  Mode mode;
  std::string name;
  std::string folder;              // the case's own folder (peer's answers, trash)
  std::string ours[2], ref[2];     // source and target roots of each side
  std::string Describe() const {
    return std::string(kKindNames[source]) + " onto " + kKindNames[target] + ", " + kModeNames[mode] + ", name \"" +
           name + "\"";
  }
};

// The peer's command for one case, run in the reference tree: cp -a
// replaces like the copy; mv moves entry by entry into folders of one name
// (mv itself moves no folder onto another); rm -rf deletes.
std::string PeerCommand(Op op, const Case& c) {
  const std::string src = Quoted(c.ref[0]), dst = Quoted(c.ref[1]);
  const std::string item = c.mode == mMerge ? src + "/D" : src + "/" + Quoted(c.name);
  switch (op) {
    case opCopy:
    case opCopyAcross:
      return c.mode == mMask ? "cp -a --remove-destination -- " + src + "/* " + dst + "/"
                             : "cp -a --remove-destination -- " + item + " " + dst + "/";
    case opMove:
    case opMoveAcross:
      return c.mode == mMask ? "for e in " + src + "/*; do mergemove \"$e\" " + dst + "; done"
                             : "mergemove " + item + " " + dst;
    case opRename: return "mv -fT -- " + item + " " + dst + "/" + Quoted(c.name);
    case opDelete:
    case opTrash: return c.mode == mMask ? "rm -rf -- " + src + "/*" : "rm -rf -- " + item;
  }
  return "";
}

constexpr char kPeerFunctions[] =
    "export LC_ALL=C\n"
    "rc=0\n"
    "mergemove() {\n"  // $1 onto $2/<its name>
    "  local t=\"$2/${1##*/}\"\n"
    "  if [ -d \"$1\" ] && [ ! -L \"$1\" ] && [ -d \"$t\" ] && [ ! -L \"$t\" ]; then\n"
    "    for e in \"$1\"/*; do mergemove \"$e\" \"$t\"; done\n"
    "    rmdir \"$1\" 2>/dev/null\n"
    "  else\n"
    "    mv -f -- \"$1\" \"$2/\" || rc=1\n"
    "  fi\n"
    "}\n";

// What the operation must name where the peer refused.
std::string ExpectedCause(Op op, const Case& c, const std::string& peerError) {
  if (op == opRename && c.target == kFolder) return "File exists";
  if (peerError.find("cannot overwrite non-directory") != std::string::npos) return "Not a directory";
  if (peerError.find("cannot overwrite directory") != std::string::npos) return "Is a directory";
  return "unexpected peer failure: " + peerError;
}

class FileOperationMatrix : public ::testing::TestWithParam<Op> {
protected:
  void SetUp() override { setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1); }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  std::vector<Case> Cases(Op op) {
    std::vector<Case> cases;
    const bool across = op == opCopyAcross || op == opMoveAcross;
    const bool deletes = op == opDelete || op == opTrash;
    int index = 0;
    for (int s = kFile; s < kNone; ++s)
      for (int t = deletes ? int(kNone) : int(kFile); t <= kNone; ++t)
        for (int m = mAlone; m <= (op == opRename ? mAlone : mMerge); ++m) {
          Case c{Kind(s), Kind(t), Mode(m), NameFor(index, Mode(m), op), tmp / std::to_string(index), {}, {}};
          const std::string far = across ? disk.name() + "/" + std::to_string(index) : c.folder;
          c.ours[0] = c.folder + "/ours-src", c.ours[1] = far + "/ours-dst";
          c.ref[0] = c.folder + "/ref-src", c.ref[1] = far + "/ref-dst";
          cases.push_back(c);
          ++index;
        }
    return cases;
  }

  static void Build(const Case& c, const std::string (&roots)[2]) {
    fs::create_directories(c.folder);
    fs::create_directories(fs::path(roots[1]).parent_path());
    if (c.mode == mMerge) {
      Check(::mkdir(roots[0].c_str(), 0755), roots[0]);
      Check(::mkdir(roots[1].c_str(), 0755), roots[1]);
      MakeContainer(roots[0] + "/D", c.name, c.source, "src");
      MakeContainer(roots[1] + "/D", c.name, c.target, "dst");
    } else {
      MakeContainer(roots[0], c.name, c.source, "src");
      MakeContainer(roots[1], c.name, c.target, "dst");
    }
  }

  // Runs the operation on our side; the system's text for its result.
  static std::string Run(Op op, const Case& c) {
    const std::string src = c.ours[0], dst = c.ours[1];
    const std::string item = c.mode == mMerge ? src + "/D" : c.mode == mMask ? src + "/*" : src + "/" + c.name;
    static constexpr UINT kFunc[] = {FO_COPY, FO_COPY, FO_MOVE, FO_MOVE, FO_RENAME, FO_DELETE, FO_DELETE};
    const AnsiString from = Utf8ToAnsi(item) + '\0', to = Utf8ToAnsi(op == opRename ? dst + "/" + c.name : dst) + '\0';
    std::uint16_t flags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    if (op == opTrash) flags |= FOF_ALLOWUNDO;
    SHFILEOPSTRUCTA shell{0, kFunc[op], from.c_str(), to.c_str(), flags, 0, nullptr, nullptr};
    const int result = SHFileOperationA(&shell);
    return result ? std::system_category().message(result) : std::string();
  }

  // Each trashed entry is in the trash whole, under the path its info names.
  void CheckTrash(const Case& c, const Listing& before, const Listing& after) {
    const std::string trash = tmp / "data/Trash";
    const Listing stored = List(trash + "/files");
    std::set<std::string> trashed;
    std::error_code ec;
    for (fs::directory_iterator it(trash + "/info", ec), end; !ec && it != end; it.increment(ec)) {
      std::ifstream info(it->path());
      std::string line, path;
      while (std::getline(info, line))
        if (line.rfind("Path=", 0) == 0) path = Unescaped(line.substr(5));
      if (path.rfind(c.ours[0] + "/", 0) != 0) continue;
      const std::string rel = path.substr(c.ours[0].size() + 1);
      const std::string key = it->path().stem().string();  // its name in files/
      trashed.insert(rel);
      Listing expected, got;
      for (const auto& [name, what] : before)
        if (name == rel || name.rfind(rel + "/", 0) == 0) expected[name] = what;
      for (const auto& [name, what] : stored)
        if (name == key || name.rfind(key + "/", 0) == 0) got[rel + name.substr(key.size())] = what;
      EXPECT_EQ(got, expected) << c.Describe();
    }
    std::set<std::string> gone;
    for (const auto& [name, what] : before)
      if (name.find('/') == std::string::npos && !after.count(name)) gone.insert(name);
    EXPECT_EQ(trashed, gone) << c.Describe();
  }

  TempFolder tmp;
  TmpfsFolder disk{16 << 20};
};

TEST_P(FileOperationMatrix, EveryKindOntoEveryKindEndsAsItsPeerLeavesIt) {
  const Op op = GetParam();
  if ((op == opCopyAcross || op == opMoveAcross) && !disk.Mounted()) GTEST_SKIP() << "no file system of its own here";
  const std::vector<Case> cases = Cases(op);
  std::string script = kPeerFunctions;
  for (const Case& c : cases) {
    Build(c, c.ours);
    Build(c, c.ref);
    script += "rc=0; { " + PeerCommand(op, c) + " || rc=1; } 2> " + Quoted(c.folder + "/peer.err") + "; echo $rc > " +
              Quoted(c.folder + "/peer.rc") + "\n";
  }
  std::ofstream(tmp / "peer.sh") << script;
  ASSERT_EQ(RunShell("bash " + tmp / "peer.sh").status, 0);

  int refused = 0;
  for (const Case& c : cases) {
    const Listing before = List(c.ours[0]), beforeTarget = List(c.ours[1]);
    const std::string error = Run(op, c);
    const bool peerFailed = FileBytes(c.folder + "/peer.rc") != "0\n";
    const std::string peerError = FileBytes(c.folder + "/peer.err");
    EXPECT_EQ(error, peerFailed ? ExpectedCause(op, c, peerError) : "") << c.Describe() << "\npeer: " << peerError;
    const Listing after = List(c.ours[0]);
    EXPECT_EQ(after, List(c.ref[0])) << c.Describe();
    EXPECT_EQ(List(c.ours[1]), List(c.ref[1])) << c.Describe();
    if (!error.empty() && c.mode == mAlone) {
      EXPECT_EQ(after, before) << c.Describe();
      EXPECT_EQ(List(c.ours[1]), beforeTarget) << c.Describe();
    }
    if (op == opTrash) CheckTrash(c, before, after);
    refused += !error.empty();
  }
  RecordProperty("cases", int(cases.size()));
  RecordProperty("refused", refused);
  std::cout << kOpNames[op] << ": " << cases.size() << " cases, " << refused << " refused by name\n";
}

INSTANTIATE_TEST_SUITE_P(Operations, FileOperationMatrix,
                         ::testing::Values(opCopy, opCopyAcross, opMove, opMoveAcross, opRename, opDelete, opTrash),
                         [](const ::testing::TestParamInfo<Op>& info) { return kOpNames[info.param]; });

// Where the matrix's kinds meet names and places of their own: "." and ".."
// as the item, a file system mounted inside a tree, a rename into a folder
// that is not there, and a tree holding one file under several names moved
// or copied onto another file system. Each against its peer where one
// answers the same case (rm -r, mv, cp -a); nothing is lost in any.
class FileOperationEdges : public ::testing::Test {
protected:
  void SetUp() override { setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1); }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  // The system's text for the operation's result.
  static std::string Run(UINT func, const std::string& from, const std::string& to, std::uint16_t flags = 0) {
    const AnsiString f = Utf8ToAnsi(from) + '\0', t = Utf8ToAnsi(to) + '\0';
    SHFILEOPSTRUCTA shell{0, func, f.c_str(), t.c_str(), std::uint16_t(flags | FOF_NOCONFIRMATION | FOF_SILENT), 0,
                          nullptr, nullptr};
    const int result = SHFileOperationA(&shell);
    return result ? std::system_category().message(result) : std::string();
  }

  // A small tree: D/a.txt, D/sub/b.txt.
  std::string Tree(const std::string& name) {
    const std::string root = tmp / name;
    fs::create_directories(root + "/D/sub");
    MakeEntry(root + "/D/a.txt", kFile, "src");
    MakeEntry(root + "/D/sub/b.txt", kFile, "src");
    return root;
  }

  TempFolder tmp;
  TmpfsFolder disk{16 << 20};
};

TEST_F(FileOperationEdges, DotAndDotDotNameNoItemAndNothingGoes) {
  const std::string root = Tree("ours");
  const Listing before = List(root);
  for (const std::string item : {"D/.", "D/sub/..", "D/./", "D/sub/../"}) {
    const ShellResult peer = RunShell("cd " + Quoted(root) + " && rm -r -- " + Quoted(item) + " 2>&1");
    EXPECT_NE(peer.status, 0) << item;
    EXPECT_NE(peer.output.find("refusing to remove"), std::string::npos) << peer.output;
    for (const auto& [func, flags] : {std::pair<UINT, std::uint16_t>{FO_DELETE, 0}, {FO_DELETE, FOF_ALLOWUNDO},
                                      {FO_MOVE, 0}, {FO_COPY, 0}, {FO_RENAME, 0}}) {
      SCOPED_TRACE(item + " " + std::to_string(func) + " " + std::to_string(flags));
      EXPECT_EQ(Run(func, root + "/" + item, tmp / "out/x", flags), "Invalid argument");
      EXPECT_EQ(List(root), before);
      EXPECT_FALSE(fs::exists(tmp / "out"));
    }
  }
}

// A delete (or a move onto another file system, which deletes its source,
// or a delete to the trash) of a tree that holds a mount point, or of the
// mount point itself: refused before anything goes, and the mounted file
// system keeps every file.
TEST_F(FileOperationEdges, ADeleteNeverEntersAFileSystemMountedInItsTree) {
  if (!disk.Mounted()) GTEST_SKIP() << "no mount namespace of its own here";
  const std::string root = Tree("ours");
  fs::create_directories(root + "/D/mnt");
  fs::create_directories(root + "/D/sub/bound");
  fs::create_directories(tmp / "elsewhere");
  MakeEntry(tmp / "elsewhere/kept.txt", kFile, "dst");
  if (::mount("tmpfs", (root + "/D/mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "a tmpfs cannot be mounted inside the tree: " << std::strerror(errno);
  ASSERT_EQ(::mount((tmp / "elsewhere").c_str(), (root + "/D/sub/bound").c_str(), nullptr, MS_BIND, nullptr), 0);
  MakeEntry(root + "/D/mnt/mounted.txt", kFile, "dst");
  const Listing before = List(root), elsewhere = List(tmp / "elsewhere");
  // Nor does such a tree, or a mount point, go to the trash, from where
  // emptying the trash would remove the mounted files.
  for (const std::string item : {"D", "D/sub", "D/mnt", "D/sub/bound"}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(Run(FO_DELETE, root + "/" + item, ""), "Device or resource busy");
    EXPECT_EQ(Run(FO_MOVE, root + "/" + item, disk.name()), "Device or resource busy");
    EXPECT_EQ(Run(FO_DELETE, root + "/" + item, "", FOF_ALLOWUNDO), "Device or resource busy");
    EXPECT_EQ(List(root), before);
    EXPECT_EQ(List(tmp / "elsewhere"), elsewhere);
    EXPECT_TRUE(fs::is_empty(disk.path()));
    EXPECT_EQ(List(tmp / "data/Trash/files"), Listing{});
    EXPECT_EQ(List(tmp / "data/Trash/info"), Listing{});
  }
  ::umount2((root + "/D/sub/bound").c_str(), MNT_DETACH);
  ::umount2((root + "/D/mnt").c_str(), MNT_DETACH);
}

// A rename's new name in a folder that is not there: refused as mv refuses
// it, and no folder is made for it.
TEST_F(FileOperationEdges, ARenameIntoAMissingFolderFailsAndMakesNone) {
  const std::string ours = Tree("ours"), ref = Tree("ref");
  const ShellResult peer = RunShell("mv -- " + Quoted(ref + "/D/a.txt") + " " + Quoted(ref + "/D/new/b.txt") + " 2>&1");
  EXPECT_NE(peer.output.find("No such file or directory"), std::string::npos) << peer.output;
  EXPECT_EQ(Run(FO_RENAME, ours + "/D/a.txt", ours + "/D/new/b.txt"), "No such file or directory");
  EXPECT_EQ(List(ours), List(ref));
}

// A file sent to a name written as a folder ("name/") that is no folder:
// refused as cp and mv refuse it, and nothing is made or changed; a folder
// sent so becomes that folder, as with cp -a and mv.
TEST_F(FileOperationEdges, AFileSentToANameWrittenAsAFolderThatIsNoneIsRefused) {
  const struct {
    UINT func;
    std::string peer;
  } ops[] = {{FO_COPY, "cp -a"}, {FO_MOVE, "mv"}, {FO_RENAME, "mv"}};
  for (const auto& op : ops)
    for (const std::string target : {"missing/", "D/sub/b.txt/", "D/sub/b.txt//"}) {
      SCOPED_TRACE(op.peer + " " + std::to_string(op.func) + " " + target);
      const std::string ours = Tree("ours"), ref = Tree("ref");
      const ShellResult peer =
          RunShell("cd " + Quoted(ref) + " && " + op.peer + " -- D/a.txt " + Quoted(target) + " 2>&1");
      EXPECT_NE(peer.output.find("Not a directory"), std::string::npos) << peer.output;
      EXPECT_EQ(Run(op.func, ours + "/D/a.txt", ours + "/" + target), "Not a directory");
      EXPECT_EQ(List(ours), List(ref));
      fs::remove_all(ours);
      fs::remove_all(ref);
    }
  const std::string ours = Tree("ours");
  EXPECT_EQ(Run(FO_COPY, ours + "/D/sub", ours + "/new/"), "");
  EXPECT_EQ(Run(FO_MOVE, ours + "/D/sub", ours + "/moved/"), "");
  EXPECT_EQ(List(ours + "/new"), List(ours + "/moved"));
  EXPECT_EQ(List(ours + "/new").count("b.txt"), 1u);
}

namespace {

// The names of each file that has more than one, grouped by file.
std::set<std::set<std::string>> LinkGroups(const std::string& root) {
  std::map<ino_t, std::set<std::string>> byInode;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) byInode[st.st_ino].insert(entry.path().string().substr(root.size()));
  }
  std::set<std::set<std::string>> groups;
  for (const auto& [inode, names] : byInode) groups.insert(names);
  return groups;
}

}  // namespace

// A tree holding files under several names, moved or copied onto another
// file system whole or item by item through a mask (one file's names in
// several items): each is one file under all its names there, as after one
// mv or cp -a.
TEST_F(FileOperationEdges, FilesOfSeveralNamesStayOneFileAcrossFileSystems) {
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own here";
  int run = 0;
  for (const UINT func : {FO_MOVE, FO_COPY})
    for (const std::string item : {"T", "T/*"}) {
      SCOPED_TRACE(std::to_string(func) + " " + item);
      const std::string tag = std::to_string(++run);
      const std::string side[] = {tmp / ("ours" + tag), tmp / ("ref" + tag)};
      for (const std::string& root : side) {
        fs::create_directories(root + "/T/sub");
        MakeEntry(root + "/T/one", kFile, "src");
        Check(::link((root + "/T/one").c_str(), (root + "/T/sub/two").c_str()), root);
        Check(::link((root + "/T/one").c_str(), (root + "/T/three").c_str()), root);
        MakeEntry(root + "/T/sub/four", kFile, "src");
        Check(::link((root + "/T/sub/four").c_str(), (root + "/T/five").c_str()), root);
        MakeEntry(root + "/T/alone", kFile, "src");
      }
      const std::string ours = disk / ("ours" + tag), ref = disk / ("ref" + tag);
      fs::create_directories(ours);
      fs::create_directories(ref);
      const std::string peer = func == FO_MOVE ? "mv" : "cp -a";
      const std::string source = item == "T" ? Quoted(side[1] + "/T") : Quoted(side[1] + "/T") + "/*";
      ASSERT_EQ(RunShell(peer + " -- " + source + " " + Quoted(ref)).status, 0);
      EXPECT_EQ(Run(func, side[0] + "/" + item, ours), "");
      EXPECT_EQ(List(ours), List(ref));
      EXPECT_EQ(List(side[0]), List(side[1]));
      EXPECT_EQ(LinkGroups(ours), LinkGroups(ref));
      EXPECT_EQ(LinkGroups(ours).size(), 2u);
    }
}

namespace {

// Each entry's ACLs and user attributes below root, by its path there.
Listing RightsBelow(const std::string& root) {
  Listing rights;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    std::string text = RunShell("getfacl -cp -- " + Quoted(path) + " 2>&1").output;
    char list[4096];
    const ssize_t n = ::llistxattr(path.c_str(), list, sizeof list);
    for (ssize_t pos = 0; pos < n; pos += ssize_t(std::strlen(list + pos)) + 1) {
      if (!std::string(list + pos).starts_with("user.")) continue;
      char value[256];
      const ssize_t size = ::lgetxattr(path.c_str(), list + pos, value, sizeof value);
      text += std::string(list + pos) + "=" + std::string(value, std::size_t(std::max<ssize_t>(size, 0))) + "\n";
    }
    rights[path.substr(root.size())] = text;
  }
  return rights;
}

}  // namespace

// A tree whose entries share access through ACLs (a folder's default ACL
// among them) and carry attributes of their own, copied or moved onto
// another file system, or copied on this one, into a folder whose default
// ACL would give new entries rights of their own: every entry keeps its
// mode, ACLs and attributes as after cp -a or mv, so nobody gains or loses
// access (the ACL's mask never becomes the group's rights).
TEST_F(FileOperationEdges, ACopyOrMoveKeepsEveryEntrysAclAndAttributes) {
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own here";
  int run = 0;
  for (const auto& [func, across] : {std::pair<UINT, bool>{FO_MOVE, true}, {FO_COPY, true}, {FO_COPY, false}}) {
    SCOPED_TRACE(std::to_string(func) + (across ? " across" : ""));
    const std::string tag = std::to_string(++run);
    const std::string side[] = {tmp / ("ours" + tag), tmp / ("ref" + tag)};
    for (const std::string& root : side) {
      fs::create_directories(root + "/T/sub");
      WriteFile(root + "/T/shared.txt", "src", 0640);
      WriteFile(root + "/T/sub/plain.txt", "src", 0600);
      Check(::mkfifo((root + "/T/pipe").c_str(), 0600), root);
      Check(::setxattr((root + "/T/shared.txt").c_str(), "user.tag", "keep", 4, 0), root);
      Check(::setxattr((root + "/T/sub").c_str(), "user.tag", "folder", 6, 0), root);
      const ShellResult set = RunShell("cd " + Quoted(root + "/T") +
                                       " && setfacl -m u:nobody:rw shared.txt && setfacl -m u:nobody:r pipe"
                                       " && setfacl -m u:nobody:rx -d -m u:nobody:r sub 2>&1");
      ASSERT_EQ(set.status, 0) << set.output;
      for (const char* entry : {"/T/shared.txt", "/T/sub/plain.txt", "/T/pipe"}) Stamp(root + entry, {1700000000, 5});
    }
    const std::string base = across ? disk.name() : tmp.name();
    const std::string ours = base + "/into-ours" + tag, ref = base + "/into-ref" + tag;
    for (const std::string& into : {ours, ref}) {
      fs::create_directories(into);
      ASSERT_EQ(RunShell("setfacl -d -m u:nobody:rwx " + Quoted(into)).status, 0);
    }
    const std::string peer = func == FO_MOVE ? "mv" : "cp -a";
    const ShellResult done = RunShell(peer + " -- " + Quoted(side[1] + "/T") + " " + Quoted(ref) + " 2>&1");
    ASSERT_EQ(done.status, 0) << done.output;
    EXPECT_EQ(Run(func, side[0] + "/T", ours), "");
    EXPECT_EQ(List(ours), List(ref));
    EXPECT_EQ(List(side[0]), List(side[1]));
    const Listing rights = RightsBelow(ours);
    EXPECT_EQ(rights, RightsBelow(ref));
    EXPECT_EQ(rights.at("/T/shared.txt"),
              "user::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\nother::---\n\nuser.tag=keep\n");
    EXPECT_EQ(rights.at("/T/sub/plain.txt"), "user::rw-\ngroup::---\nother::---\n\n");
  }
}

// A new name on a collision is one nothing holds: "x (2).txt" and "x (3)"
// that are there stay as they were.
TEST_F(FileOperationEdges, ANameGivenOnACollisionIsFree) {
  const std::string ours = Tree("ours");
  fs::create_directories(tmp / "out");
  for (const char* name : {"a.txt", "a (2).txt", "a (3).txt"}) MakeEntry(tmp / "out/" + name, kFile, "dst");
  const Listing before = List(tmp / "out");
  EXPECT_EQ(Run(FO_COPY, ours + "/D/a.txt", tmp / "out", FOF_RENAMEONCOLLISION), "");
  Listing after = List(tmp / "out");
  EXPECT_EQ(after.at("a (4).txt"), List(ours + "/D").at("a.txt"));
  after.erase("a (4).txt");
  EXPECT_EQ(after, before);
}

// The new name on a collision puts its number before the extension of the
// entry's own name: never before a dot in a folder above it, and a folder's
// name has no extension.
TEST_F(FileOperationEdges, ANameGivenOnACollisionNumbersTheEntrysOwnName) {
  const std::string src = tmp / "src", out = tmp / "out.d";
  fs::create_directories(src + "/v1.2");
  fs::create_directories(out + "/v1.2");
  for (const char* name : {"README", "a.txt"}) {
    MakeEntry(src + "/" + name, kFile, "src");
    MakeEntry(out + "/" + name, kFile, "dst");
  }
  MakeEntry(src + "/v1.2/new.txt", kFile, "src");
  const Listing before = List(out), source = List(src);
  for (const char* name : {"README", "a.txt", "v1.2"})
    EXPECT_EQ(Run(FO_COPY, src + "/" + name, out, FOF_RENAMEONCOLLISION), "") << name;
  EXPECT_FALSE(fs::exists(tmp / "out (2).d"));
  Listing after = List(out);
  for (const auto& [made, from] : {std::pair<std::string, std::string>{"README (2)", "README"},
                                   {"a (2).txt", "a.txt"}, {"v1.2 (2)/new.txt", "v1.2/new.txt"}}) {
    EXPECT_EQ(after[made], source.at(from)) << made;
    after.erase(made);
  }
  after.erase("v1.2 (2)");
  EXPECT_EQ(after, before);
}

namespace {

// Runs f in a child as the user nobody; its exit code.
int AsNobody(const std::function<int()>& f) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? f() : 90);
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A tree whose removal would stop deep inside (a folder far below that its
// owner may not change): a delete, and a move onto another file system,
// find that before they remove or copy anything.
TEST_F(FileOperationEdges, ATreeThatCannotGoWholeStaysWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a plain user";
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own here";
  fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(disk.path(), fs::perms::all);
  const std::string root = Tree("ours");
  fs::create_directories(root + "/D/sub/deep/er");
  MakeEntry(root + "/D/sub/deep/er/z.txt", kFile, "src");
  for (const auto& entry : fs::recursive_directory_iterator(root))
    Check(::lchown(entry.path().c_str(), 65534, 65534), entry.path());
  Check(::chown(root.c_str(), 65534, 65534), root);
  Check(::chmod((root + "/D/sub/deep/er").c_str(), 0555), root);
  const Listing before = List(root);
  for (const UINT func : {FO_DELETE, FO_MOVE}) {
    EXPECT_EQ(AsNobody([&] { return Run(func, root + "/D", disk.name()) == "Permission denied" ? 0 : 1; }), 0) << func;
    EXPECT_EQ(List(root), before) << func;
    EXPECT_TRUE(fs::is_empty(disk.path())) << func;
  }
}

// A folder moved onto an existing folder of its name (a merge) on one file
// system, where one of its folders may not be moved (another user's, which
// this user may not change): refused before any entry moves, so the source
// and the old folder stay as they were.
TEST_F(FileOperationEdges, AMergeThatCannotMoveEverythingMovesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a plain user";
  fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string root = Tree("ours");
  fs::create_directories(root + "/D/z");
  MakeEntry(root + "/D/z/f.txt", kFile, "src");
  fs::create_directories(root + "/out/D");
  MakeEntry(root + "/out/D/old.txt", kFile, "dst");
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.path().string().starts_with(root + "/D/z")) Check(::lchown(entry.path().c_str(), 65534, 65534), entry.path());
  Check(::chown(root.c_str(), 65534, 65534), root);
  const Listing before = List(root);
  EXPECT_EQ(AsNobody([&] { return Run(FO_MOVE, root + "/D", root + "/out") == "Permission denied" ? 0 : 1; }), 0);
  EXPECT_EQ(List(root), before);
}

namespace {

// From now on in this process, close() of a descriptor from `from` up
// fails with EIO, as a file system that writes back only then may report.
bool FailClosesFrom(int from) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, unsigned(from), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// A copy whose file reports a failed write only when it is closed is no
// copy: the operation fails with that error and leaves no target.
TEST_F(FileOperationEdges, ACopyWhoseCloseFailsLeavesNoTarget) {
  const std::string ours = Tree("ours");
  fs::create_directories(tmp / "out");
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  ::close(probe);
  const pid_t child = ::fork();
  if (child == 0) {
    if (!FailClosesFrom(probe)) ::_exit(90);
    const std::string error = Run(FO_COPY, ours + "/D/a.txt", tmp / "out");
    ::_exit(error == "Input/output error" ? 0 : error.empty() ? 1 : 2);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 90) << "no seccomp filter here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_empty(tmp / "out"));
}

}  // namespace
