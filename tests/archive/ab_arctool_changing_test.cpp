// A tar is read in walks, each over the file again (a compressed one
// decoding it again). When another program writes the archive in between,
// test and extract fail by name and say nothing OK and write nothing; when
// it writes during the last walk, the members said OK or written may be of
// either version, so the command still fails. Without the check both would
// pass a mix of two archives silently.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/archive/ab_zip_test_util.h"
#include "tests/support/temp_folder.h"

using namespace ziptest;

namespace {

// Changes the archive at the end of the walk a case names (see the shim).
std::string ChangingAfterWalk(const std::string& archive, int walk, bool sameSize) {
  return "VX_CHANGE_FILE=" + Quote(archive) + " VX_CHANGE_AFTER=" + std::to_string(walk) +
         (sameSize ? " VX_CHANGE_SAME_SIZE=1" : "") +
         " LD_PRELOAD=" + Quote(BinaryDir() + "/tests/archive/arctool_change_shim.so") +
         " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 ";
}

TEST(ArctoolChangingArchive, ATarWrittenBetweenOrDuringTheWalksFailsByName) {
  struct Case {
    const char* command;
    int walk;
    const char* said;  // the last words of the failure
    bool beforeAnyMember;
    bool sameSize = false;  // bytes written over, the size kept
    const char* kind = ".tar";
  } cases[] = {
      {"test", 1, "the archive changed while it was read; nothing was tested", true},
      {"test", 2, "the archive changed while it was read", false},
      {"extract", 1, "the archive changed while it was read; nothing was extracted", true},
      {"extract", 2, "the archive changed while it was read", false},
      {"test", 1, "the archive changed while it was read; nothing was tested", true, true},
      {"extract", 2, "the archive changed while it was read", false, true},
      // A compressed tar is tested after a load and extracted in two walks,
      // each decoding the file again.
      {"test", 2, "the archive changed while it was read; nothing was tested", true, false, ".tgz"},
      {"extract", 2, "the archive changed while it was read; nothing was extracted", true, false, ".tgz"},
      // A gzip file that holds no tar is extracted after a load too; it is
      // read to its end twice before it is opened.
      {"extract", 3, "the archive changed while it was read; nothing was extracted", true, false, ".gz"},
  };
  TempFolder dir;
  dir.Write("a.txt", std::string(3000, 'a'));
  dir.Write("b.txt", "bee");
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && tar -cf pristine.tar a.txt b.txt && tar -czf pristine.tgz a.txt b.txt"
                  " && gzip -c a.txt > pristine.gz")
                .status,
            0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " of a " + c.kind + " changed after walk " + std::to_string(c.walk) +
                 (c.sameSize ? ", same size" : ""));
    const std::string pristine = dir / ("pristine" + std::string(c.kind));
    const std::string archive = dir / ("x" + std::string(c.kind)), out = dir / "out";
    ASSERT_EQ(Shell("cp " + Quote(pristine) + " " + Quote(archive) + " && rm -rf " + Quote(out)).status, 0);
    ShellResult r = Shell(ChangingAfterWalk(archive, c.walk, c.sameSize) + kArctool + " " + c.command + " " + Quote(archive) +
                          (c.command == std::string("extract") ? " " + Quote(out) : ""));
    ASSERT_NE(FileBytes(archive), FileBytes(pristine)) << "the archive was not changed";
    if (c.sameSize) {
      ASSERT_EQ(std::filesystem::file_size(archive), std::filesystem::file_size(pristine));
    }
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string failure = "arctool: " + archive + ": " + c.said + "\n";
    if (c.beforeAnyMember) {
      EXPECT_EQ(r.output, failure);
      EXPECT_EQ(RunShell("find " + Quote(out) + " -type f 2>/dev/null").output, "");
    } else {
      EXPECT_NE(r.output.find(failure), std::string::npos) << r.output;
    }
  }
}

// A compressed tar larger than its decoded stream keeps behind is decoded
// again for its later members, so another program replacing the file in
// place (with a tar whose stream starts as the old one's) gives the later
// members from the new version. Whenever the replacement lands, after the
// archive was opened, the test fails by name, also when every member
// decoded cleanly.
TEST(ArctoolChangingArchive, ACompressedTarReplacedWhileItsMembersAreReadFailsByName) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) +
                  " && mkdir old new && head -c 5000000 /dev/urandom > old/a.bin && cp old/a.bin new/"
                  " && echo bee > old/b.txt && echo bef > new/b.txt"
                  " && tar -C old -czf old.tgz a.bin b.txt && tar -C new -czf new.tgz a.bin b.txt")
                .status,
            0);
  const std::string archive = dir / "x.tgz", replacement = dir / "new.tgz";
  const std::string failure = "arctool: " + archive + ": the archive changed while it was read";
  bool landedAmongMembers = false;
  for (int read = 1;; ++read) {
    SCOPED_TRACE("replaced at read " + std::to_string(read) + " from the file's start");
    ASSERT_EQ(Shell("cp " + Quote(dir / "old.tgz") + " " + Quote(archive)).status, 0);
    ShellResult r = Shell("VX_CHANGE_FILE=" + Quote(archive) + " VX_CHANGE_TO=" + Quote(replacement) +
                          " VX_CHANGE_AT_START=" + std::to_string(read) + " LD_PRELOAD=" +
                          Quote(BinaryDir() + "/tests/archive/arctool_change_shim.so") +
                          " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 " + kArctool +
                          " test " + Quote(archive));
    if (FileBytes(archive) != FileBytes(replacement)) break;  // no read left to land on
    if (r.status == 0) {
      // Replaced before the archive was opened: the new version tested whole.
      EXPECT_EQ(r.output, Shell(kArctool + " test " + Quote(replacement)).output);
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(failure), std::string::npos) << r.output;
    if (r.output.find(": OK") != std::string::npos) landedAmongMembers = true;
  }
  EXPECT_TRUE(landedAmongMembers) << "no replacement landed while the members were read";
}

// Another program writing over a compressed tar while it is read leaves its
// decoder a mix of two files, which it may refuse as damaged before any
// check of the file runs: the failure still names the change, whichever
// read it lands after, in a test and in an extract.
TEST(ArctoolChangingArchive, ACompressedTarWrittenOverWhileReadNamesTheChangeNotDamage) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) +
                  " && head -c 3000000 /dev/urandom > a.bin && echo bee > b.txt && tar -czf old.tgz a.bin b.txt")
                .status,
            0);
  const std::string archive = dir / "x.tgz";
  const std::string failure = "arctool: " + archive + ": the archive changed while it was read";
  for (const char* command : {"test", "extract"}) {
    for (int walk = 1;; ++walk) {
      SCOPED_TRACE(std::string(command) + ", written over after read " + std::to_string(walk) + " to the end");
      ASSERT_EQ(Shell("cp " + Quote(dir / "old.tgz") + " " + Quote(archive) + " && rm -rf " + Quote(dir / "out")).status,
                0);
      ShellResult r = Shell(ChangingAfterWalk(archive, walk, false) + kArctool + " " + command + " " + Quote(archive) +
                            (command == std::string("extract") ? " " + Quote(dir / "out") : ""));
      if (FileBytes(archive) == FileBytes(dir / "old.tgz")) break;  // no read left to land after
      EXPECT_EQ(r.status, 1) << r.output;
      EXPECT_NE(r.output.find(failure), std::string::npos) << r.output;
    }
  }
}


// An extract of a compressed tar decodes the file in its two walks and no
// more: neither walk decodes it once more to count its size, and the second,
// knowing the size the first learnt, reads a member larger than a decoded
// stream keeps behind its position without starting the decoder again
// (zeros past the end blocks, as a writer's padding, still count to the size);
// nor does a walk over many small members in folders, whose reads back reach
// as far as the piece the tar reader reads ahead.
TEST(ArctoolReads, AnExtractOfACompressedTarReadsTheFileTwice) {
  struct Case {
    const char* what;
    const char* make;  // x.tgz from the folder src
  };
  const Case cases[] = {
      {"a large member and padding", "head -c 3000000 /dev/urandom > src/r.bin && echo bee > src/b.txt"
                                     " && { tar -cf - -C src r.bin b.txt; head -c 2000000 /dev/zero; } | gzip > x.tgz"},
      {"many small members in folders",
       "for d in $(seq -w 0 49); do mkdir src/d$d && head -c 8000 /dev/urandom | split -b 64 -a 2 - src/d$d/f || exit; done"
       " && tar -czf x.tgz -C src ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && mkdir src && " + c.make).status, 0);
    const std::string archive = dir / "x.tgz", report = dir / "read";
    ShellResult r = Shell("VX_CHANGE_FILE=" + Quote(archive) + " VX_COUNT_READS=" + Quote(report) +
                          " LD_PRELOAD=" + Quote(BinaryDir() + "/tests/archive/arctool_change_shim.so") +
                          " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 " + kArctool +
                          " extract " + Quote(archive) + " " + Quote(dir / "out"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Shell("diff -r " + Quote(dir / "src") + " " + Quote(dir / "out")).status, 0);
    const double times = std::stod(FileBytes(report)) / static_cast<double>(std::filesystem::file_size(archive));
    EXPECT_GE(times, 2.0);
    EXPECT_LT(times, 2.5);
  }
}

// A test loads a compressed tar (a decode to count its size, one to list
// it) and then reads its members from the start: a small tar's decoded
// bytes are all still held, so it is not decoded a third time.
TEST(ArctoolReads, ATestOfASmallCompressedTarDecodesItNoMoreThanItsLoadDid) {
  TempFolder dir;
  ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && head -c 2000000 /dev/urandom > r.bin && echo bee > b.txt"
                  " && tar -czf x.tgz r.bin b.txt").status,
            0);
  const std::string archive = dir / "x.tgz", report = dir / "read";
  ShellResult r = Shell("VX_CHANGE_FILE=" + Quote(archive) + " VX_COUNT_READS=" + Quote(report) +
                        " LD_PRELOAD=" + Quote(BinaryDir() + "/tests/archive/arctool_change_shim.so") +
                        " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 " + kArctool +
                        " test " + Quote(archive));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "r.bin: OK\nb.txt: OK\n");
  EXPECT_LT(std::stod(FileBytes(report)) / static_cast<double>(std::filesystem::file_size(archive)), 2.5);
}

}  // namespace
