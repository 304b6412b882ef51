// arctool against the tools people use, both ways: archives of zip, 7zz,
// GNU tar and python extract here byte for byte, names and empty files and
// folders included, and ours extract so with them; no two members ever land
// on one file; damaged tar, gzip and bzip2 files that a peer refuses are
// refused here too; passwords typed on this system open in unzip and 7zz.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/text.h"
#include "tests/archive/ab_zip_test_util.h"
#include "tests/support/build_paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_folder.h"

using namespace ziptest;

namespace {

using ziptest::kArctool;

// Test texts are compiled in Windows-1250; names reach files and tools in UTF-8.
std::string U(const char* text) { return AnsiToUtf8(text); }
const std::string kNihon = "\xe6\x97\xa5\xe6\x9c\xac.txt";         // "Japan" in Japanese
const std::string kZhongguo = "\xe4\xb8\xad\xe5\x9b\xbd.txt";      // "China" in Chinese, as long

std::string Binary(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Names that tell a lossy or colliding extraction apart: Czech and spaces,
// two Japanese and Chinese names of one length (once both "??.txt"), a
// leading '-', ".." inside names (no element of its own), names over 100
// bytes, an empty file and empty folders.
const std::string kLongName = U("dlouhé jméno ") + std::string(100, 'x') + ".txt";
struct SourceFile {
  std::string name;
  std::string bytes;
};
const std::vector<SourceFile> kFlatFiles = {
    {U("příliš žluťoučký kůň.txt"), U("Kůň úpěl ďábelské ódy.")},
    {"-leading dash.txt", "dash"},
    {"..dots..txt", "dots"},
    {kLongName, "long"},
    {"empty.txt", ""},
    {"data.bin", Binary(70000)},
};

class ArctoolPeers : public ::testing::Test {
protected:
  TempFolder dir;

  std::string Src() { return dir / "src"; }

  void WriteFlatFiles() {
    for (const SourceFile& f : kFlatFiles) dir.Write("src/" + f.name, f.bytes);
  }
  // The flat files and a tree: folders (one empty, one Czech, one over 100
  // bytes deep), ".." inside a folder name and the Japanese and Chinese names.
  void WriteTree() {
    WriteFlatFiles();
    dir.Write("src/" + kNihon, "nihon");
    dir.Write("src/" + kZhongguo, "zhongguo");
    dir.Write("src/a..b/c.txt", "c");
    dir.Write(U("src/složka/") + kLongName, "deep");
    dir.Write("src/sub/deeper/data.bin", Binary(5000));
    ASSERT_EQ(Shell("mkdir -p " + Quote(Src() + U("/prázdná složka")) + " " + Quote(Src() + "/sub/empty")).status, 0);
  }
  // Byte for byte, every file and folder, nothing more and nothing less.
  void ExpectSameTree(const std::string& out) {
    ShellResult r = Shell("diff -r " + Quote(Src()) + " " + Quote(out));
    EXPECT_EQ(r.status, 0) << r.output;
  }
};

struct PeerWriter {
  const char* what;
  const char* archive;
  const char* command;  // run in src, writing ../ARCHIVE
};

TEST_F(ArctoolPeers, PeerArchivesExtractWholeHere) {
  WriteTree();
  const PeerWriter peers[] = {
      {"zip", "zip.zip", "zip -qr ../zip.zip ."},
      {"7zz", "7zz.zip", "7zz a -tzip ../7zz.zip . >/dev/null"},
      {"python zipfile", "py.zip",
       "python3 -c \"import zipfile,os\nz=zipfile.ZipFile('../py.zip','w',zipfile.ZIP_DEFLATED)\n"
       "for r,ds,fs in os.walk('.'):\n  for n in ds+fs: z.write(os.path.join(r,n))\nz.close()\""},
      {"GNU tar", "gnu.tar", "tar -cf ../gnu.tar ."},
      {"GNU tar, POSIX headers", "posix.tar", "tar --format=posix -cf ../posix.tar ."},
      {"GNU tar, gzip", "gnu.tar.gz", "tar -czf ../gnu.tar.gz ."},
      {"GNU tar, bzip2", "gnu.tar.bz2", "tar -cjf ../gnu.tar.bz2 ."},
      {"python tarfile", "py.tar",
       "python3 -c \"import tarfile\nt=tarfile.open('../py.tar','w',format=tarfile.GNU_FORMAT)\n"
       "t.add('.')\nt.close()\""},
      {"python tarfile, extended headers", "pax.tar",
       "python3 -c \"import tarfile\nt=tarfile.open('../pax.tar','w',format=tarfile.PAX_FORMAT)\n"
       "t.add('.')\nt.close()\""},
  };
  for (const PeerWriter& peer : peers) {
    SCOPED_TRACE(peer.what);
    ASSERT_EQ(Shell("cd " + Quote(Src()) + " && " + peer.command).status, 0);
    const std::string archive = dir / peer.archive, out = dir / (std::string("out-") + peer.archive);
    ShellResult r = Shell(kArctool + " extract " + Quote(archive) + " " + Quote(out));
    EXPECT_EQ(r.status, 0) << r.output;
    ExpectSameTree(out);
  }
  // GNU tar and we show the same names.
  auto sorted = [](const std::string& lines) {
    std::vector<std::string> names;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find('\t')));
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(sorted(Shell(kArctool + " list " + Quote(dir / "gnu.tar")).output),
            sorted(Shell("tar -tf " + Quote(dir / "gnu.tar")).output));
}

// A reader's command with ARCHIVE and OUT in their places.
std::string ReaderCommand(std::string command, const std::string& archive, const std::string& out) {
  for (size_t at; (at = command.find("ARCHIVE")) != std::string::npos;) command.replace(at, 7, Quote(archive));
  for (size_t at; (at = command.find("OUT")) != std::string::npos;) command.replace(at, 3, Quote(out));
  return command;
}

struct PeerReader {
  const char* what;
  const char* archive;
  const char* command;  // ARCHIVE into OUT, both replaced
};

TEST_F(ArctoolPeers, OurArchivesExtractWholeWithPeers) {
  WriteFlatFiles();
  std::string files;
  for (const SourceFile& f : kFlatFiles) files += " " + Quote(Src() + "/" + f.name);
  for (const char* archive : {"our.zip", "our.tar", "our.tar.gz", "our.tar.bz2"}) {
    ShellResult r = Shell(kArctool + " add " + Quote(dir / archive) + files);
    ASSERT_EQ(r.status, 0) << archive << r.output;
  }
  const PeerReader peers[] = {
      {"unzip", "our.zip", "unzip -q ARCHIVE -d OUT"},
      {"7zz", "our.zip", "7zz x -oOUT ARCHIVE >/dev/null"},
      {"GNU tar", "our.tar", "mkdir OUT && tar -xf ARCHIVE -C OUT"},
      {"GNU tar, gzip", "our.tar.gz", "mkdir OUT && tar -xzf ARCHIVE -C OUT"},
      {"GNU tar, bzip2", "our.tar.bz2", "mkdir OUT && tar -xjf ARCHIVE -C OUT"},
      {"python tarfile", "our.tar", "python3 -c \"import tarfile,sys; tarfile.open(sys.argv[1]).extractall(sys.argv[2])\" ARCHIVE OUT"},
  };
  int n = 0;
  for (const PeerReader& peer : peers) {
    SCOPED_TRACE(peer.what);
    const std::string out = dir / ("out" + std::to_string(++n));
    ShellResult r = Shell(ReaderCommand(peer.command, dir / peer.archive, out));
    EXPECT_EQ(r.status, 0) << r.output;
    ExpectSameTree(out);
  }
}

// A name the system's code page cannot hold is refused by name at add, and
// never taken for a wildcard ("??.txt" would match both files).
TEST_F(ArctoolPeers, AddRefusesANameOutsideTheCodePage) {
  dir.Write(kNihon, "nihon");
  dir.Write("ab.txt", "ab");
  ShellResult r = Shell(kArctool + " add " + Quote(dir / "x.zip") + " " + Quote(dir / kNihon));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(kNihon + ": name has characters outside Windows-1250"), std::string::npos) << r.output;
  EXPECT_FALSE(FileExists(dir / "x.zip"));
  // So are an archive, an extraction folder and a comment of such a name,
  // which would otherwise be written as "??.zip", "??" and "??".
  ASSERT_EQ(Shell(kArctool + " add " + Quote(dir / "x.zip") + " " + Quote(dir / "ab.txt")).status, 0);
  for (const std::string& command : {"add " + Quote(dir / kNihon) + ".zip " + Quote(dir / "ab.txt"),
                                     "extract " + Quote(dir / "x.zip") + " " + Quote(dir / kZhongguo),
                                     "add -c " + Quote(kNihon) + " " + Quote(dir / "y.zip") + " " + Quote(dir / "ab.txt")}) {
    r = Shell(kArctool + " " + command);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("has characters outside Windows-1250"), std::string::npos) << r.output;
  }
  EXPECT_EQ(Shell("ls -A " + Quote(dir.name())).output, "ab.txt\nx.zip\n" + kNihon + "\n");
}

// Every file and folder below Folder: name, kind (f, d, l) and a link's target.
std::string TreeOf(const std::string& folder) {
  return Shell("cd " + Quote(folder) + " && find . -mindepth 1 -printf '%P %y %l\\n' | LC_ALL=C sort").output;
}

// Linux names through add, list and extract: "\", "?" and "*" are characters
// of a name, never a separator or a mask, so the files beside them ("a/b",
// "ab") are not taken; what cannot be stored is refused by name with exit 1.
TEST_F(ArctoolPeers, LinuxNamesAreStoredAsTheyAreOrRefusedByName) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a\\b", "backslash"}, {"a/b", "decoy"}, {"a?b", "question"}, {"ab", "decoy"}, {"*", "star"},
      {"d1/twin", "first"},  {"d2/twin", "second"}, {"Case", "upper"}, {"case", "lower"}, {"sub/x", "x"},
      {"--", "dashes"},      {"-p", "option"},
  };
  for (const auto& [name, bytes] : files) dir.Write("src/" + name, bytes);
  ASSERT_EQ(Shell("cd " + Quote(Src()) + " && ln -s 'a?b' in && ln -s ../elsewhere out && ln -s missing dangling").status, 0);
  dir.Write("elsewhere", "outside");
  struct Given {
    const char* arg;
    const char* zip;  // stored name, or the start of the refusal
    const char* tar;
  };
  const Given given[] = {
      {"a\\b", "! a ZIP name cannot hold \"\\\"", "a\\b"},
      {"a?b", "a?b", "a?b"},
      {"*", "*", "*"},
      {"--", "--", "--"},  // after the archive, words that look like options are names
      {"-p", "-p", "-p"},
      {".", "! is a folder", "! is a folder"},
      {"sub/.", "! is a folder", "! is a folder"},
      {"d1/twin", "twin", "twin"},
      {"d2/twin", "! an entry of this name is already in the archive (twin)", nullptr},
      {"Case", "Case", "Case"},
      {"case", "! an entry differing only in letter case is already in the archive (Case)", nullptr},
      {"in", "in", "in"},    // a link is followed to its file
      {"out", "out", "out"},
      {"dangling", "! link leads to no file", nullptr},
  };
  std::string args;
  for (const Given& g : given) args += " " + Quote(g.arg);
  for (const bool zip : {true, false}) {
    const std::string archive = dir / (zip ? "n.zip" : "n.tar");
    SCOPED_TRACE(archive);
    ShellResult r = Shell("cd " + Quote(Src()) + " && " + kArctool + " add " + Quote(archive) + args);
    EXPECT_EQ(r.status, 1) << r.output;
    std::map<std::string, std::string> stored;  // name: bytes
    for (const Given& g : given) {
      const std::string what = zip || !g.tar ? g.zip : g.tar;
      if (what[0] == '!')
        EXPECT_NE(r.output.find(std::string("cannot add ") + g.arg + ": " + what.substr(2)), std::string::npos)
            << g.arg << "\n" << r.output;
      else
        stored[what] = what == "in" ? "question" : what == "out" ? "outside" : what == "twin" ? "first" : FileBytes(Src() + "/" + what);
    }
    std::string listed, tree;
    for (const auto& [name, bytes] : stored) {
      listed += name + "\n";
      tree += name + " f \n";
    }
    EXPECT_EQ(Shell(kArctool + " list " + Quote(archive) + " | cut -f1 | LC_ALL=C sort").output, listed);
    const std::vector<std::string> readers =
        zip ? std::vector<std::string>{"unzip -q ARCHIVE -d OUT", "7zz x -oOUT ARCHIVE >/dev/null",
                                       "python3 -c \"import zipfile,sys; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])\" ARCHIVE OUT",
                                       kArctool + " extract ARCHIVE OUT >/dev/null"}
            : std::vector<std::string>{"mkdir OUT && tar -xf ARCHIVE -C OUT", "7zz x -oOUT ARCHIVE >/dev/null",
                                       "python3 -c \"import tarfile,sys; tarfile.open(sys.argv[1]).extractall(sys.argv[2])\" ARCHIVE OUT",
                                       kArctool + " extract ARCHIVE OUT >/dev/null"};
    int n = 0;
    for (const std::string& command : readers) {
      SCOPED_TRACE(command);
      const std::string out = archive + ".out" + std::to_string(++n);
      EXPECT_EQ(Shell(ReaderCommand(command, archive, out)).status, 0);
      EXPECT_EQ(TreeOf(out), tree);
      for (const auto& [name, bytes] : stored) EXPECT_EQ(FileBytes(out + "/" + name), bytes) << name;
    }
  }
}

// Members named "." or "sub/." name a folder, not a file: refused by name, as
// GNU tar does. A link member, ZIP or tar alike, is made when its target
// stays inside the folder, also read through the archive's other links,
// whether they come before it or after ("w -> v/.." before "v -> ."); any
// other is refused by name and nothing is written through a link.
TEST_F(ArctoolPeers, DotNamesAndLinksAreExtractedAsTarAndZipAlike) {
  ASSERT_EQ(Shell(std::string("cd ") + Quote(dir.name()) + " && python3 -c \"import zipfile,tarfile,io,stat\n"
                  "files=[('.','dot'),('sub/.','subdot'),('sub/f.txt','f'),('a\\\\\\\\b','backslash')]\n"
                  "links=[('in','sub/f.txt'),('sub/up','../sub/f.txt'),('self','.'),('out','../x'),\n"
                  "       ('abs','/etc/passwd'),('back','self/..'),('deep','sub/../..'),('w','v/..'),('v','.')]\n"
                  "z=zipfile.ZipFile('l.zip','w')\n"
                  "for n,b in files: z.writestr(n,b)\n"
                  "for n,t in links:\n"
                  "  i=zipfile.ZipInfo(n); i.create_system=3; i.external_attr=(stat.S_IFLNK|0o777)<<16; z.writestr(i,t)\n"
                  "z.writestr('self/through.txt','through')\n"
                  "z.close()\n"
                  "t=tarfile.open('l.tar','w',format=tarfile.GNU_FORMAT)\n"
                  "for n,b in files:\n"
                  "  i=tarfile.TarInfo(n); i.size=len(b); t.addfile(i,io.BytesIO(b.encode()))\n"
                  "for n,l in links:\n"
                  "  i=tarfile.TarInfo(n); i.type=tarfile.SYMTYPE; i.linkname=l; t.addfile(i)\n"
                  "i=tarfile.TarInfo('self/through.txt'); i.size=7; t.addfile(i,io.BytesIO(b'through'))\n"
                  "t.close()\"")
                .status,
            0);
  // GNU tar refuses the dot names by name too.
  ShellResult gnu = Shell("mkdir " + Quote(dir / "gnu") + " && tar -xf " + Quote(dir / "l.tar") + " -C " + Quote(dir / "gnu"));
  EXPECT_NE(gnu.output.find("sub/.: Cannot open"), std::string::npos) << gnu.output;
  for (const char* archive : {"l.zip", "l.tar"}) {
    SCOPED_TRACE(archive);
    const std::string out = dir / (std::string("out-") + archive);
    ShellResult r = Shell(kArctool + " extract " + Quote(dir / archive) + " " + Quote(out));
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* refused :
         {": .: name ends in \".\", which names a folder", "sub/.: name ends in \".\"", "out: link to ../x leads out",
          "abs: link to the absolute path /etc/passwd", "back: link to self/.. leads out", "deep: link to sub/../.. leads out",
          "w: link to v/.. leads out", "self/through.txt: a link from the archive stands where its folder belongs"})
      EXPECT_NE(r.output.find(refused), std::string::npos) << refused << "\n" << r.output;
    EXPECT_EQ(TreeOf(out), "a\\b f \nin l sub/f.txt\nself l .\nsub d \nsub/f.txt f \nsub/up l ../sub/f.txt\nv l .\n");
    EXPECT_EQ(FileBytes(out + "/in"), "f");
    EXPECT_EQ(FileBytes(out + "/a\\b"), "backslash");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "through.txt"));
}

// A tar or gzip time is a Unix time, which may lie before the 1980 where
// ZIP's DOS dates begin, or before 1970 (GNU tar writes that in base-256,
// POSIX tar in an extended header): list shows it whole and extract sets it.
TEST_F(ArctoolPeers, TimesBefore1980AreListedAndExtractedWhole) {
  dir.Write("src/old.txt", "old");
  dir.Write("src/older.txt", "older");
  ASSERT_EQ(Shell("cd " + Quote(Src()) + " && touch -d '1975-01-01 12:00:00' old.txt && touch -d '1960-01-04 10:00:00' "
                  "older.txt && gzip -k old.txt && tar --format=gnu -cf ../gnu.tar old.txt older.txt && "
                  "tar --format=posix -cf ../posix.tar old.txt older.txt && mv old.txt.gz ..")
                .status,
            0);
  for (const char* archive : {"gnu.tar", "posix.tar", "old.txt.gz"}) {
    SCOPED_TRACE(archive);
    const bool gzip = archive[0] == 'o';
    const std::string listed = Shell(kArctool + " list " + Quote(dir / archive)).output;
    EXPECT_NE(listed.find("old.txt\t3\t1975-01-01 12:00:00\n"), std::string::npos) << listed;
    if (!gzip) {
      EXPECT_NE(listed.find("older.txt\t5\t1960-01-04 10:00:00\n"), std::string::npos) << listed;
    }
    const std::string out = dir / (std::string("out-") + archive);
    ASSERT_EQ(Shell(kArctool + " extract " + Quote(dir / archive) + " " + Quote(out)).status, 0);
    EXPECT_EQ(Shell("cd " + Quote(out) + " && find . -type f -printf '%P %TY-%Tm-%Td %TT\\n' | LC_ALL=C sort").output,
              gzip ? "old.txt 1975-01-01 12:00:00.0000000000\n"
                   : "old.txt 1975-01-01 12:00:00.0000000000\nolder.txt 1960-01-04 10:00:00.0000000000\n");
  }
}

// Members that would meet on one path: in a ZIP the first one is written and
// every other one is refused by name; in a tar the last one is the file, as
// appends make it and every tar reader takes it. Nothing lands outside the
// folder; a second run overwrites nothing unless asked with -f.
TEST_F(ArctoolPeers, NoTwoMembersOnOneFileAndNoSilentOverwrite) {
  const std::string names = "['a.txt','./a.txt','../a.txt','sub/../a.txt','/a.txt','" + kNihon + "','" + kZhongguo + "']";
  ASSERT_EQ(Shell(std::string("cd ") + Quote(dir.name()) + " && python3 -c \"import zipfile,tarfile,io\n"
                  "names=" + names + "\n"
                  "z=zipfile.ZipFile('m.zip','w')\n"
                  "for i,n in enumerate(names): z.writestr(n, 'member %d' % i)\n"
                  "z.close()\n"
                  "t=tarfile.open('m.tar','w',format=tarfile.GNU_FORMAT)\n"
                  "for i,n in enumerate(names):\n"
                  "  b=('member %d' % i).encode(); ti=tarfile.TarInfo(n); ti.size=len(b); t.addfile(ti, io.BytesIO(b))\n"
                  "t.close()\"")
                .status,
            0);
  for (const char* archive : {"m.zip", "m.tar"}) {
    SCOPED_TRACE(archive);
    const std::string out = dir / (std::string("out-") + archive);
    const bool zip = archive[2] == 'z';
    const std::string first = zip ? "member 0" : "member 1";
    ShellResult r = Shell(kArctool + " extract " + Quote(dir / archive) + " " + Quote(out));
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* refused : {"../a.txt: name climbs out", "sub/../a.txt: name climbs out", "/a.txt: absolute name"})
      EXPECT_NE(r.output.find(refused), std::string::npos) << refused << "\n" << r.output;
    EXPECT_NE(r.output.find(zip ? "./a.txt: another member" : "\na.txt: replaced by a later member"), std::string::npos)
        << r.output;
    EXPECT_EQ(FileBytes(out + "/a.txt"), first);
    EXPECT_EQ(FileBytes(out + "/" + kNihon), "member 5");
    EXPECT_EQ(FileBytes(out + "/" + kZhongguo), "member 6");
    EXPECT_EQ(Shell("find " + Quote(dir.name()) + " -name a.txt -not -path '*/out-*'").output, "");

    dir.Write(std::string("out-") + archive + "/" + kNihon, "mine");
    r = Shell(kArctool + " extract " + Quote(dir / archive) + " " + Quote(out));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(kNihon + ": file exists, not overwritten"), std::string::npos) << r.output;
    EXPECT_EQ(FileBytes(out + "/" + kNihon), "mine");
    r = Shell(kArctool + " extract -f " + Quote(dir / archive) + " " + Quote(out));
    EXPECT_EQ(r.status, 1);  // the colliding and climbing names are still refused
    EXPECT_EQ(FileBytes(out + "/" + kNihon), "member 5");
    EXPECT_EQ(FileBytes(out + "/a.txt"), first);
    EXPECT_EQ(Shell("ls -A " + Quote(out) + " | LC_ALL=C sort").output,
              "a.txt\n" + kZhongguo + "\n" + kNihon + "\n");  // no scratch file left
  }
}

// In a tar, what a later member replaces leaves no trace: a link replaced by
// a folder does not stand in the way of the members inside it, and a hard
// link made from a replaced member holds that member's bytes and is refused
// by its own name where a file of the user's stands, as any member is. A
// compressed tar, read as it is decoded, ends the same.
TEST_F(ArctoolPeers, ATarsReplacedMembersLeaveNoTrace) {
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 -c \"import tarfile,io\n"
                  "t=tarfile.open('r.tar','w',format=tarfile.GNU_FORMAT)\n"
                  "def add(n,b=b'',kind=tarfile.REGTYPE,link=''):\n"
                  "  i=tarfile.TarInfo(n); i.type=kind; i.linkname=link; i.size=len(b); t.addfile(i,io.BytesIO(b))\n"
                  "add('l',kind=tarfile.SYMTYPE,link='../out'); add('l/',kind=tarfile.DIRTYPE); add('l/x',b'inside')\n"
                  "add('a',b'old'); add('h',kind=tarfile.LNKTYPE,link='a'); add('a',b'new')\n"
                  "t.close()\"")
                .status,
            0);
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && gzip -c r.tar >r.tgz && bzip2 -c r.tar >r.tbz").status, 0);
  for (const std::string archive : {"r.tar", "r.tgz", "r.tbz"}) {
    SCOPED_TRACE(archive);
    const std::string out = dir / ("out-" + archive);
    ShellResult r = Shell(kArctool + " extract " + Quote(dir / archive) + " " + Quote(out));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "l: replaced by a later member\nl/: OK\nl/x: OK\na: replaced by a later member\nh: OK\na: OK\n");
    EXPECT_EQ(TreeOf(out), "a f \nh f \nl d \nl/x f \n");
    EXPECT_EQ(FileBytes(out + "/l/x"), "inside");
    EXPECT_EQ(FileBytes(out + "/a"), "new");
    EXPECT_EQ(FileBytes(out + "/h"), "old");

    const std::string mine = dir / ("mine-" + archive);
    dir.Write("mine-" + archive + "/h", "mine");
    r = Shell(kArctool + " extract " + Quote(dir / archive) + " " + Quote(mine));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(archive + ": h: file exists, not overwritten"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("h: OK"), std::string::npos) << r.output;
    EXPECT_EQ(FileBytes(mine + "/h"), "mine");
  }
}

// Every path appended again, with paths enough that what the first walk of
// a compressed tar keeps of them fills more than one block of its store, and
// paths that share 128 bytes with the one before or hold 127 to 129 more.
TEST_F(ArctoolPeers, ACompressedTarKnowsEveryMemberItsManyPathsReplace) {
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && python3 -c \"import tarfile,io,random\n"
                  "random.seed(7)\n"
                  "names=['d/'+''.join(random.choice('abcdefghij') for _ in range(200)) for _ in range(1395)]\n"
                  "names+=['d/'+'p'*126+s for s in ('a','b','c'*128,'e'*127,'f'*129)]\n"
                  "t=tarfile.open('m.tar','w',format=tarfile.GNU_FORMAT)\n"
                  "for b in (b'old',b'new'):\n"
                  "  for n in names:\n"
                  "    i=tarfile.TarInfo(n); i.size=3; t.addfile(i,io.BytesIO(b))\n"
                  "t.close()\" && gzip m.tar")
                .status,
            0);
  const std::string out = dir / "out";
  const ShellResult r = Shell(kArctool + " extract " + Quote(dir / "m.tar.gz") + " " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 2000);
  const std::string replaced = ": replaced by a later member\n";
  size_t count = 0;
  for (size_t at = r.output.find(replaced); at != std::string::npos; at = r.output.find(replaced, at + 1)) ++count;
  EXPECT_EQ(count, 1400u);
  EXPECT_EQ(Shell("cd " + Quote(out) + "/d && ls | wc -l && cat * | tr -d new | wc -c").output, "1400\n0\n");
}

// gzip -dc and bzip2 -dc read a file of concatenated members as one stream,
// so GNU tar reads a tar whose first block is split between members; so does
// arctool, wherever the cut falls (an empty first member, inside the first
// header, on its end, just after it), and for an empty tar of end blocks.
TEST_F(ArctoolPeers, ATarSplitBetweenCompressedMembersIsReadWhole) {
  WriteFlatFiles();
  ASSERT_EQ(Shell("cd " + Quote(Src()) + " && tar -cf ../t.tar . && cd .. && python3 -c \"import gzip,bz2\n"
                  "t=open('t.tar','rb').read(); e=bytes(10240)\n"
                  "def split(f,data,cuts): return b''.join(f(data[a:b]) for a,b in zip((0,)+cuts,cuts+(None,)))\n"
                  "gz=lambda d: gzip.compress(d,mtime=0)\n"
                  "for cut in (0,1,100,511,512,513):\n"
                  "  for name,data in (('tar',t),('empty',e)):\n"
                  "    open('%s-%d.tgz'%(name,cut),'wb').write(split(gz,data,(cut,)))\n"
                  "    open('%s-%d.tbz'%(name,cut),'wb').write(split(bz2.compress,data,(cut,)))\n"
                  "open('tar-3.tar.gz','wb').write(split(gz,t,(40,300)))\"")
                .status,
            0);
  std::istringstream made(Shell("cd " + Quote(dir.name()) + " && ls *-*.t*").output);
  int count = 0;
  for (std::string f; std::getline(made, f); ++count) {
    SCOPED_TRACE(f);
    const std::string path = dir / f, out = dir / ("out-" + f);
    ASSERT_EQ(Shell("tar -tf " + Quote(path)).status, 0);
    const ShellResult list = Shell(kArctool + " list " + Quote(path));
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_EQ(list.output.find(".tar\t"), std::string::npos) << list.output;
    EXPECT_EQ(Shell(kArctool + " test " + Quote(path)).status, 0);
    const ShellResult extract = Shell(kArctool + " extract " + Quote(path) + " " + Quote(out));
    ASSERT_EQ(extract.status, 0) << extract.output;
    if (f.rfind("tar-", 0) == 0) {
      ExpectSameTree(out);
    } else {
      EXPECT_EQ(list.output, "");
      EXPECT_EQ(Shell("ls -A " + Quote(out) + " 2>/dev/null").output, "");
    }
  }
  EXPECT_EQ(count, 25);
}

TEST_F(ArctoolPeers, AGzipOrBzip2FileTakesOneFileAndRefusesTheRestByName) {
  dir.Write("a.txt", "first");
  dir.Write("b.txt", "second");
  dir.Write("c.txt", "third");
  for (const char* archive : {"t.gz", "t.bz2"}) {
    SCOPED_TRACE(archive);
    const std::string path = dir / archive;
    ShellResult r = Shell(kArctool + " add " + Quote(path) + " " + Quote(dir / "a.txt") + " " + Quote(dir / "b.txt") +
                          " " + Quote(dir / "c.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("b.txt: not added, a gzip or bzip2 file holds one file"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("c.txt: not added"), std::string::npos) << r.output;
    EXPECT_EQ(Shell((path.back() == 'z' ? "gzip -dc " : "bzip2 -dc ") + Quote(path)).output, "first");
    // A second add to the file that holds one is refused as well.
    r = Shell(kArctool + " add " + Quote(path) + " " + Quote(dir / "b.txt"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(Shell(kArctool + " extract " + Quote(path) + " " + Quote(dir / "out")).status, 0);
  }
  EXPECT_EQ(FileBytes(dir / "out/a.txt"), "first");
  EXPECT_EQ(FileBytes(dir / "out/t"), "first");
}

// gzip and bzip2 compress an empty file to a stream with no data (bzip2's
// has no block at all); each is one empty file, listed, tested and extracted.
TEST_F(ArctoolPeers, AGzipOrBzip2FileOfAnEmptyFileHoldsOneEmptyFile) {
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && gzip </dev/null >n.gz && bzip2 </dev/null >n.bz2").status, 0);
  for (const char* archive : {"n.gz", "n.bz2"}) {
    SCOPED_TRACE(archive);
    const std::string path = dir / archive, out = dir / ("out-" + std::string(archive));
    const ShellResult list = Shell(kArctool + " list " + Quote(path));
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_EQ(list.output.rfind("n\t0\t", 0), 0u) << list.output;
    EXPECT_EQ(Shell(kArctool + " test " + Quote(path)).output, "n: OK\n");
    const ShellResult extract = Shell(kArctool + " extract " + Quote(path) + " " + Quote(out));
    EXPECT_EQ(extract.status, 0) << extract.output;
    EXPECT_EQ(Shell("ls -A " + Quote(out) + " && wc -c <" + Quote(out + "/n")).output, "n\n0\n");
  }
}

// A gzip member's name travels in UTF-8 both ways, as gzip keeps it.
TEST_F(ArctoolPeers, GzipNamesAgreeWithGzip) {
  const std::string name = U("žluťoučký kůň.txt");
  dir.Write("theirs/" + name, "peer");
  ASSERT_EQ(Shell("gzip " + Quote(dir / ("theirs/" + name))).status, 0);
  ShellResult r = Shell(kArctool + " extract " + Quote(dir / ("theirs/" + name + ".gz")) + " " + Quote(dir / "out"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(FileBytes(dir / ("out/" + name)), "peer");

  dir.Write("ours/" + name, "ours");
  ASSERT_EQ(Shell(kArctool + " add " + Quote(dir / "ours/our.gz") + " " + Quote(dir / ("ours/" + name))).status, 0);
  ASSERT_EQ(Shell("cd " + Quote(dir / "ours") + " && rm " + Quote(name) + " && gzip -dN our.gz").status, 0);
  EXPECT_EQ(FileBytes(dir / ("ours/" + name)), "ours");

  // A member compressed from a pipe holds neither name nor time: it is named
  // after the file, as gzip -d names it, and keeps the time it was written.
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && printf dump | gzip >dump.sql.gz && printf tar | gzip >x.tgz").status, 0);
  for (const char* archive : {"dump.sql.gz", "x.tgz"}) {
    r = Shell(kArctool + " extract " + Quote(dir / archive) + " " + Quote(dir / "piped"));
    EXPECT_EQ(r.status, 0) << r.output;
  }
  EXPECT_EQ(FileBytes(dir / "piped/dump.sql"), "dump");
  EXPECT_EQ(FileBytes(dir / "piped/x.tar"), "tar");
  EXPECT_EQ(Shell("find " + Quote(dir / "piped") + " -type f -newermt 2000-01-01 | wc -l").output, "2\n");
  // list shows no time for it, nor for a bzip2 file, which never holds one.
  ASSERT_EQ(Shell("printf b | bzip2 >" + Quote(dir / "b.txt.bz2")).status, 0);
  EXPECT_EQ(Shell(kArctool + " list " + Quote(dir / "dump.sql.gz")).output, "dump.sql\t4\t-\n");
  EXPECT_EQ(Shell(kArctool + " list " + Quote(dir / "b.txt.bz2")).output, "b.txt\t1\t-\n");
}

// The password goes into the cipher as the UTF-8 bytes typed, as unzip and
// 7zz use it; an encrypted entry says "version made by" as a plain one does.
// Its Czech name is stored in UTF-8, which Debian's unzip reads through the
// OEM code page when the entry says FAT: it says NTFS, and both read it.
TEST_F(ArctoolPeers, ACzechPasswordOpensInUnzipAnd7zz) {
  const std::string password = U("heslíčko Ř");
  const std::string file = dir.Write(U("tajné.txt"), U("tajemství ") + Binary(3000));
  const std::string locked = dir / "locked.zip", open = dir / "open.zip";
  ASSERT_EQ(Shell(kArctool + " add -p " + Quote(password) + " " + Quote(locked) + " " + Quote(file)).status, 0);
  ASSERT_EQ(Shell(kArctool + " add " + Quote(open) + " " + Quote(file)).status, 0);
  EXPECT_EQ(Shell("unzip -P " + Quote(password) + " -p " + Quote(locked)).output, FileBytes(file));
  ShellResult r = Shell("7zz t -p" + Quote(password) + " " + Quote(locked));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(Shell("unzip -P heslicko -t " + Quote(locked)).status, 0);

  const std::string theirs = dir / "theirs.zip";
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && zip -q -P " + Quote(password) + " theirs.zip " + U("tajné.txt")).status, 0);
  EXPECT_EQ(Shell(kArctool + " test -p " + Quote(password) + " " + Quote(theirs)).status, 0);
  EXPECT_EQ(Shell(kArctool + " test -p heslicko " + Quote(theirs)).status, 1);

  const char* madeBy = "python3 -c \"import zipfile,sys; i=zipfile.ZipFile(sys.argv[1]).infolist()[0]; "
                       "print(i.create_system, i.create_version, i.flag_bits & 1)\" ";
  EXPECT_EQ(Shell(madeBy + Quote(locked)).output, "11 20 1\n");
  EXPECT_EQ(Shell("unzip -Z1 " + Quote(locked)).output, U("tajné.txt\n"));
  EXPECT_NE(Shell("7zz l -ba " + Quote(locked)).output.find(U(" tajné.txt\n")), std::string::npos);
  // Both extract it under that name.
  for (const std::string& command : {"unzip -q -P " + Quote(password) + " ARCHIVE -d OUT",
                                     "7zz x -p" + Quote(password) + " -oOUT ARCHIVE >/dev/null"}) {
    const std::string out = dir / (command[0] == 'u' ? "unzip-out" : "7zz-out");
    EXPECT_EQ(Shell(ReaderCommand(command, locked, out)).status, 0) << command;
    EXPECT_EQ(Shell("ls -A " + Quote(out)).output, U("tajné.txt\n")) << command;
    EXPECT_EQ(FileBytes(out + U("/tajné.txt")), FileBytes(file)) << command;
  }
  EXPECT_EQ(Shell(madeBy + Quote(open)).output, "0 20 0\n");
}

// Every extracted file and folder keeps the time the archive holds for it,
// whoever wrote the archive. The times are even seconds, which every header
// kind can hold, and the folders' times are set after their contents.
TEST_F(ArctoolPeers, ExtractKeepsEachMembersTime) {
  dir.Write("src/a.txt", "a");
  dir.Write("src/sub/b.bin", Binary(3000));
  ASSERT_EQ(Shell("mkdir " + Quote(Src() + "/empty")).status, 0);
  ASSERT_EQ(Shell("cd " + Quote(Src()) + " && touch -d '2011-06-15 10:20:30' a.txt && touch -d '2003-01-02 03:04:06' "
                  "sub/b.bin && touch -d '2015-03-04 05:06:08' sub && touch -d '1999-12-31 23:58:00' empty")
                .status,
            0);
  auto times = [](const std::string& folder) {
    return Shell("cd " + Quote(folder) + " && find . -mindepth 1 -printf '%P %TY-%Tm-%Td %TT\n' | LC_ALL=C sort").output;
  };
  const std::string expected = times(Src());
  ASSERT_NE(expected.find("sub 2015-03-04 05:06:08.0"), std::string::npos) << expected;
  const PeerWriter writers[] = {
      {"zip", "zip.zip", "zip -qr ../zip.zip ."},
      {"GNU tar", "gnu.tar", "tar -cf ../gnu.tar ."},
  };
  for (const PeerWriter& writer : writers) {
    SCOPED_TRACE(writer.what);
    ASSERT_EQ(Shell("cd " + Quote(Src()) + " && " + writer.command).status, 0);
    const std::string out = dir / (std::string("out-") + writer.archive);
    ShellResult r = Shell(kArctool + " extract " + Quote(dir / writer.archive) + " " + Quote(out));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(times(out), expected);
  }
  // Our own archive of the two files, which add takes without their folders.
  ASSERT_EQ(Shell(kArctool + " add " + Quote(dir / "our.zip") + " " + Quote(Src() + "/a.txt") + " " +
                  Quote(Src() + "/sub/b.bin"))
                .status,
            0);
  ASSERT_EQ(Shell(kArctool + " extract " + Quote(dir / "our.zip") + " " + Quote(dir / "out-our")).status, 0);
  EXPECT_EQ(times(dir / "out-our"), "a.txt 2011-06-15 10:20:30.0000000000\nb.bin 2003-01-02 03:04:06.0000000000\n");
}

// An option that is unknown, lacks its value or has a value that is not
// all a number is a usage error, and no archive is made.
TEST_F(ArctoolPeers, AWrongOptionIsAUsageError) {
  dir.Write("f.txt", "f");
  for (const char* options : {"-s abc", "-s 12abc", "-s -5", "-x y", "-pp pw", "-m"}) {
    ShellResult r = Shell("cd " + Quote(dir.name()) + " && " + kArctool + " add " + options + " x.zip f.txt");
    EXPECT_EQ(r.status, 2) << options << "\n" << r.output;
    EXPECT_NE(r.output.find("usage:"), std::string::npos) << options;
  }
  EXPECT_EQ(Shell("ls -A " + Quote(dir.name())).output, "f.txt\n");
}

// The shared C++ runtime and ICU would cost each run its own relocated
// copy of their pointers, more than half arctool's peak memory: it carries
// them (and bzip2) in itself.
TEST_F(ArctoolPeers, NeedsNoSharedCxxRuntimeIcuOrBzip2) {
  if (BuiltWithAddressSanitizer()) GTEST_SKIP() << "sanitized builds link the shared libraries";
  ShellResult r = Shell(std::string("ldd ") + kArctool);
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* library : {"libstdc++", "libgcc_s", "libicu", "libbz2"})
    EXPECT_EQ(r.output.find(library), std::string::npos) << r.output;
}

// Reading needs read access only: archives on a read-only file system (a
// burned backup disc, a read-only share) are listed, tested and extracted.
TEST_F(ArctoolPeers, ArchivesOnAReadOnlyFileSystemAreRead) {
  TmpfsFolder disc(4 << 20);
  ASSERT_TRUE(disc.Mounted()) << "no file system of its own to make read-only";
  const std::string file = dir.Write("f.txt", "on the disc");
  const char* archives[] = {"d.zip", "d.tar", "d.tar.gz", "d.tar.bz2", "d.gz"};
  for (const char* archive : archives)
    ASSERT_EQ(Shell(kArctool + " add " + Quote(disc / archive) + " " + Quote(file)).status, 0) << archive;
  ASSERT_EQ(Shell("mount -o remount,ro " + Quote(disc.name())).status, 0);
  ASSERT_NE(Shell("touch " + Quote(disc / "x")).status, 0);
  for (const char* archive : archives) {
    SCOPED_TRACE(archive);
    for (const std::string& command : {std::string("list "), std::string("test ")}) {
      ShellResult r = Shell(kArctool + " " + command + Quote(disc / archive));
      EXPECT_EQ(r.status, 0) << r.output;
    }
    const std::string out = dir / (std::string("out-") + archive);
    ShellResult r = Shell(kArctool + " extract " + Quote(disc / archive) + " " + Quote(out));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Shell("cat " + Quote(out) + "/*").output, "on the disc");
  }
}

// Whatever makes the add fail, a new archive is not left behind.
// Extraction gives members their modes less what the umask takes away, as
// GNU tar does for a user who did not ask to keep them.
TEST_F(ArctoolPeers, ExtractMasksModesWithTheUmask) {
  const std::string make = "cd " + Quote(Src()) + " && printf a >a && chmod 777 a && printf b >b && chmod 640 b && "
                           "mkdir d e && chmod 777 d && chmod 750 e && tar -cf ../x.tar a b d e";
  ASSERT_EQ(Shell("mkdir -p " + Quote(Src()) + " && " + make).status, 0);
  for (const char* mask : {"027", "077", "002"}) {
    SCOPED_TRACE(mask);
    const std::string ours = dir / (std::string("ours") + mask), tars = dir / (std::string("tars") + mask);
    const std::string umask = std::string("umask ") + mask + " && ";
    ASSERT_EQ(Shell(umask + kArctool + " extract " + Quote(dir / "x.tar") + " " + Quote(ours)).status, 0);
    ASSERT_EQ(Shell(umask + "mkdir " + Quote(tars) + " && tar --no-same-permissions -xf " + Quote(dir / "x.tar") +
                    " -C " + Quote(tars))
                  .status,
              0);
    for (const char* name : {"a", "b", "d", "e"}) {
      const ShellResult a = Shell("stat -c %a " + Quote(ours + "/" + name)), b = Shell("stat -c %a " + Quote(tars + "/" + name));
      EXPECT_EQ(a.output, b.output) << name;
    }
  }
}

// A member's size in an extended header wins over its header's field, as for
// a member over 8 GiB that the field cannot hold: here the field says 0 and
// the record 20 bytes, and GNU tar reads those 20.
TEST_F(ArctoolPeers, TheExtendedHeaderSizeIsTheMembersSize) {
  const std::string make =
      "python3 -c 'import tarfile,io\n"
      "buf=io.BytesIO()\n"
      "t=tarfile.open(fileobj=buf,mode=\"w\",format=tarfile.PAX_FORMAT)\n"
      "i=tarfile.TarInfo(\"big.txt\");i.size=20;i.pax_headers={\"size\":\"20\"}\n"
      "t.addfile(i,io.BytesIO(b\"twenty bytes of data\"));t.close()\n"
      "b=bytearray(buf.getvalue());h=1024\n"
      "b[h+124:h+136]=b\"00000000000\\0\";b[h+148:h+156]=b\" \"*8\n"
      "b[h+148:h+156]=b\"%06o\\0 \"%sum(b[h:h+512])\n"
      "open(\"pax-size.tar\",\"wb\").write(b)'";
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && " + make).status, 0);
  const std::string archive = Quote(dir / "pax-size.tar");
  const ShellResult gnu = Shell("tar -xOf " + archive + " big.txt");
  ASSERT_EQ(gnu.output, "twenty bytes of data");
  const ShellResult ours = Shell(kArctool + " extract " + archive + " " + Quote(dir / "out"));
  EXPECT_EQ(ours.status, 0) << ours.output;
  EXPECT_EQ(FileBytes(dir / "out/big.txt"), gnu.output);
}

// The second volume of a GNU multi-volume set starts in the middle of a
// file: GNU tar refuses it alone, and so does arctool, naming the member,
// rather than give the fragment the whole file's name; list marks it.
TEST_F(ArctoolPeers, AMemberContinuedFromAnEarlierVolumeIsRefusedByName) {
  const std::string make = "cd " + Quote(dir.name()) + " && head -c 300000 /dev/urandom >big.bin && " +
                           "tar -M -L 200 -cf v1.tar -f v2.tar big.bin";
  ASSERT_EQ(Shell(make).status, 0);
  EXPECT_NE(Shell("tar -xf " + Quote(dir / "v2.tar") + " -C " + Quote(dir.name())).status, 0);
  for (const char* command : {" test ", " extract "}) {
    const ShellResult r = Shell(kArctool + command + Quote(dir / "v2.tar") + " " + Quote(dir / "out"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("big.bin: continued from an earlier volume"), std::string::npos) << r.output;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out/big.bin"));
  const ShellResult list = Shell(kArctool + " list " + Quote(dir / "v2.tar"));
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_TRUE(list.output.starts_with("big.bin\t") && list.output.ends_with("\tcontinued from an earlier volume\n"))
      << list.output;
}

// A time an extended header gives to the nanosecond comes back whole, as GNU
// tar gives it.
TEST_F(ArctoolPeers, ExtendedHeaderTimesKeepTheirFraction) {
  const std::string make = "mkdir -p " + Quote(Src()) + " && cd " + Quote(Src()) +
                           " && printf a >a && touch -d '2021-03-04 05:06:07.123456789' a && "
                           "printf b >b && touch -d '1969-12-31 23:59:58.25' b && tar --format=posix -cf ../t.tar a b";
  ASSERT_EQ(Shell(make).status, 0);
  const std::string ours = dir / "ours", tars = dir / "tars";
  ASSERT_EQ(Shell(kArctool + " extract " + Quote(dir / "t.tar") + " " + Quote(ours)).status, 0);
  ASSERT_EQ(Shell("mkdir " + Quote(tars) + " && tar -xf " + Quote(dir / "t.tar") + " -C " + Quote(tars)).status, 0);
  for (const char* name : {"a", "b"}) {
    const ShellResult a = Shell("stat -c %y " + Quote(ours + "/" + name)), b = Shell("stat -c %y " + Quote(tars + "/" + name));
    EXPECT_EQ(a.output, b.output) << name;
  }
}

// A tar or gzip member keeps the instant it holds, also one of the hour a
// zone repeats when summer time ends (02:30 of 25 October 2026 in Prague
// comes first in summer time, then in winter time), which local time cannot
// tell apart. Folders keep theirs too.
TEST_F(ArctoolPeers, AMembersInstantIsKeptInTheHourSummerTimeRepeats) {
  const std::string make = "mkdir -p " + Quote(Src() + "/d") + " && cd " + Quote(Src()) +
                           " && printf a >a && touch -d @1792888200 a && printf b >b && touch -d @1792891800 b"
                           " && touch -d @1792888200 d && tar -cf ../t.tar a b d";
  ASSERT_EQ(Shell(make).status, 0);
  const std::string out = dir / "out";
  ASSERT_EQ(Shell("TZ=Europe/Prague " + kArctool + " extract " + Quote(dir / "t.tar") + " " + Quote(out)).status, 0);
  EXPECT_EQ(Shell("cd " + Quote(out) + " && stat -c '%n %Y' a b d").output, "a 1792888200\nb 1792891800\nd 1792888200\n");
  // A gzip member's time is such an instant as well.
  for (const char* name : {"a", "b"}) {
    const std::string gz = dir / (std::string(name) + ".gz");
    ASSERT_EQ(Shell("cd " + Quote(Src()) + " && gzip -c " + name + " >" + Quote(gz)).status, 0);
    ASSERT_EQ(Shell("TZ=Europe/Prague " + kArctool + " extract " + Quote(gz) + " " + Quote(dir / "gz")).status, 0);
  }
  EXPECT_EQ(Shell("cd " + Quote(dir / "gz") + " && stat -c '%n %Y' a b").output, "a 1792888200\nb 1792891800\n");
}

// What add stores is each file's own instant, as GNU tar and python read it:
// an odd second, and both passes of the hour that repeats when summer time
// ends, added in Prague time.
TEST_F(ArctoolPeers, AddStoresEachFilesInstantWhole) {
  const std::string make = "mkdir -p " + Quote(Src()) + " && cd " + Quote(Src()) +
                           " && printf a >a && touch -d @1700000001 a && printf b >b && touch -d @1792888201 b"
                           " && printf c >c && touch -d @1792891801 c";
  ASSERT_EQ(Shell(make).status, 0);
  const std::string tar = dir / "t.tar";
  ASSERT_EQ(Shell("cd " + Quote(Src()) + " && TZ=Europe/Prague " + kArctool + " add " + Quote(tar) + " a b c").status, 0);
  EXPECT_EQ(Shell("TZ=UTC tar --full-time -tvf " + Quote(tar) + " | awk '{print $4, $5, $6}'").output,
            "2023-11-14 22:13:21 a\n2026-10-25 00:30:01 b\n2026-10-25 01:30:01 c\n");
  EXPECT_EQ(Shell("python3 -c \"import tarfile,sys\nfor m in tarfile.open(sys.argv[1]): print(m.name, m.mtime)\" " +
                  Quote(tar))
                .output,
            "a 1700000001\nb 1792888201\nc 1792891801\n");
}

// A time before 1970 or after 2242 is stored in a tar as GNU tar stores it,
// listed as GNU tar lists it and extracted whole. A gzip header holds
// neither: the member holds no time, and add says so, as gzip says it.
TEST_F(ArctoolPeers, TimesBeyondWhatAHeaderHoldsAreKeptOrSaid) {
  ASSERT_EQ(Shell("mkdir -p " + Quote(Src()) + " && cd " + Quote(Src()) +
                  " && printf o >old && touch -d @-315496799 old && printf f >far && touch -d @10413792000 far"
                  " && printf n >now && touch -d @1700000001 now && printf z >zero && touch -d @0 zero")
                .status,
            0);
  const std::string tar = dir / "t.tar";
  ShellResult r = Shell("cd " + Quote(Src()) + " && " + kArctool + " add " + Quote(tar) + " old far now");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  const std::string times = "old\t1\t1960-01-02 10:00:01\nfar\t1\t2300-01-01 00:00:00\nnow\t1\t2023-11-14 22:13:21\n";
  EXPECT_EQ(Shell("TZ=UTC " + kArctool + " list " + Quote(tar)).output, times);
  EXPECT_EQ(Shell("TZ=UTC tar --full-time -tvf " + Quote(tar) + " | awk '{print $6, $4, $5}'").output,
            "old 1960-01-02 10:00:01\nfar 2300-01-01 00:00:00\nnow 2023-11-14 22:13:21\n");
  ASSERT_EQ(Shell(kArctool + " extract " + Quote(tar) + " " + Quote(dir / "out")).status, 0);
  EXPECT_EQ(Shell("cd " + Quote(dir / "out") + " && stat -c '%n %Y' old far now").output,
            "old -315496799\nfar 10413792000\nnow 1700000001\n");
  // The instant the date-time type counts from is a time like any other.
  const std::string epoch = dir / "epoch.tar";
  ASSERT_EQ(Shell("python3 -c \"import io,sys,tarfile\nt=tarfile.open(sys.argv[1],'w',format=tarfile.GNU_FORMAT)\n"
                  "i=tarfile.TarInfo('epoch'); i.mtime=-2209161600; i.size=1\nt.addfile(i, io.BytesIO(b'e')); t.close()\" " +
                  Quote(epoch))
                .status,
            0);
  EXPECT_EQ(Shell("TZ=UTC " + kArctool + " list " + Quote(epoch)).output, "epoch\t1\t1899-12-30 00:00:00\n");
  EXPECT_EQ(Shell("TZ=UTC tar --full-time -tvf " + Quote(epoch) + " | awk '{print $4, $5}'").output,
            "1899-12-30 00:00:00\n");
  // 0 is the header's "none": gzip warns of it too.
  for (const char* name : {"old", "far", "zero", "now"}) {
    SCOPED_TRACE(name);
    const std::string gz = dir / (std::string(name) + ".gz");
    r = Shell("cd " + Quote(Src()) + " && " + kArctool + " add " + Quote(gz) + " " + name);
    EXPECT_EQ(r.status, 0) << r.output;
    const bool held = name[0] == 'n';
    EXPECT_EQ(r.output, held ? "" : "arctool: " + std::string(name) +
                                         ": warning: modification time outside what a gzip header holds, stored as none\n");
    EXPECT_EQ(Shell("python3 -c \"import gzip,sys\nf=gzip.GzipFile(sys.argv[1]); f.read(); print(f.mtime)\" " + Quote(gz))
                  .output,
              held ? "1700000001\n" : "0\n");
    EXPECT_EQ(Shell("TZ=UTC " + kArctool + " list " + Quote(gz)).output,
              std::string(name) + "\t1\t" + (held ? "2023-11-14 22:13:21" : "-") + "\n");
  }
}

// A link gets its own time from the archive, as the peers give it.
TEST_F(ArctoolPeers, ExtractGivesALinkItsOwnTime) {
  ASSERT_EQ(Shell("mkdir -p " + Quote(Src()) + " && cd " + Quote(Src()) +
                  " && printf a >a && ln -s a l && touch -h -d @1000000001 l && tar -cf ../l.tar a l")
                .status,
            0);
  ASSERT_EQ(Shell(kArctool + " extract " + Quote(dir / "l.tar") + " " + Quote(dir / "out")).status, 0);
  EXPECT_EQ(Shell("stat -c %Y " + Quote(dir / "out/l")).output, "1000000001\n");
}

TEST_F(ArctoolPeers, AFailedAddLeavesNoArchive) {
  const std::string big = dir / "big.bin";
  ASSERT_EQ(Shell("truncate -s 4500M " + Quote(big)).status, 0);  // sparse: no disk, no reading
  ShellResult r = Shell(kArctool + " add " + Quote(dir / "big.zip") + " " + Quote(big));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("big.bin: File size is too big"), std::string::npos) << r.output;
  r = Shell(kArctool + " add " + Quote(dir / "none.tar") + " " + Quote(dir / "missing.txt"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Shell("ls -A " + Quote(dir.name())).output, "big.bin\n");
}


// A tar add writes each entry as its file comes: a disk that fills on the
// way fails the add by name, and the archive it was adding to stays as it
// was, as does a folder that had none, with no scratch file left behind.
TEST_F(ArctoolPeers, ATarAddThatFillsTheDiskKeepsWhatWasThere) {
  TmpfsFolder disk(1 << 20);
  ASSERT_TRUE(disk.Mounted()) << "no file system of its own to fill";
  std::string files;
  for (int i = 0; i < 40; ++i) files += " " + Quote(dir.Write("src/f" + std::to_string(i), Binary(50000)));
  ASSERT_EQ(Shell(kArctool + " add " + Quote(disk / "old.tar") + " " + Quote(dir.Write("first", "first"))).status, 0);
  const std::string before = FileBytes(disk / "old.tar");
  for (const char* archive : {"old.tar", "new.tar"}) {
    SCOPED_TRACE(archive);
    ShellResult r = Shell(kArctool + " add " + Quote(disk / archive) + files);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("arctool: " + disk / archive + ": "), std::string::npos) << r.output;
    EXPECT_EQ(FileBytes(disk / "old.tar"), before);
    EXPECT_EQ(Shell("ls -A " + Quote(disk.name())).output, "old.tar\n");
  }
}

// A tar extracted onto a disk that fills on the way, as it is read, and
// with -f through scratch files: the member the disk cannot hold fails by
// name with its cause and leaves nothing of itself behind, while the members
// before and after it are whole.
TEST_F(ArctoolPeers, AnExtractThatFillsTheDiskNamesTheMemberItCouldNotWrite) {
  TmpfsFolder disk(1 << 20);
  ASSERT_TRUE(disk.Mounted()) << "no file system of its own to fill";
  dir.Write("src/a", "first");
  dir.Write("src/big", Binary(3 << 20));
  dir.Write("src/z", "last");
  ASSERT_EQ(Shell("cd " + Quote(Src()) + " && tar -cf ../x.tar a big z && tar -czf ../x.tgz a big z").status, 0);
  for (const char* archive : {"x.tar", "x.tgz"})
    for (const char* option : {"", "-f "}) {
      SCOPED_TRACE(std::string(option) + archive);
      const std::string out = disk / "out";
      ASSERT_EQ(Shell("rm -rf " + Quote(out)).status, 0);
      ShellResult r = Shell(kArctool + " extract " + option + Quote(dir / archive) + " " + Quote(out));
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.output.find(": big: Stream write error: No space left on device"), std::string::npos) << r.output;
      EXPECT_EQ(Shell("ls -A " + Quote(out)).output, "a\nz\n");
      EXPECT_EQ(FileBytes(out + "/a"), "first");
      EXPECT_EQ(FileBytes(out + "/z"), "last");
    }
}

}  // namespace
