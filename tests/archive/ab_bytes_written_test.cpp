// Adding to an archive writes its bytes once: what the process writes while
// a file is added and the archive saved stays within 2 % of the archive's
// size, and the peer extracts every file whole, for ZIP (also a member whose start compresses but whose whole does
// not), for tar and for a gzip-compressed tar. The archives (and the tar
// inside the compressed one) are larger than the 8 MiB a scratch stream
// keeps in memory, where writing them twice would show.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "archive/ab_gzip.h"
#include "archive/ab_tar.h"
#include "tests/archive/ab_zip_test_util.h"
#include "tests/support/temp_folder.h"

using namespace ziptest;

namespace {

constexpr int64_t kMiB = 1 << 20;

// Bytes this process has handed to write calls so far.
int64_t BytesWrittenSoFar() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    int64_t value = 0;
    io >> value;
    if (key == "wchar:") return value;
  }
  return -1;
}

// Random bytes; with Alphabet below 256 they compress a little.
std::string RandomBytes(int64_t size, int alphabet = 256, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::string bytes(static_cast<size_t>(size), '\0');
  for (char& c : bytes) c = static_cast<char>(random() % alphabet);
  return bytes;
}

std::string Text(int64_t size) {
  std::ostringstream text;
  for (int i = 0; text.tellp() < size; ++i) text << "INSERT INTO t VALUES (" << i << ",'row " << i * 7 << "');\n";
  return text.str().substr(0, static_cast<size_t>(size));
}

struct Case {
  const char* what;
  const char* archive;
  const char* make;  // shell in the folder: the archive as it was before the add, or none
  bool compressedTar;
  const char* files;  // what the archive holds after the add
};

TEST(BytesWritten, AnAddWritesTheArchiveOnce) {
  TempFolder dir;
  // A start that compresses a little, then 12 MiB that do not: deflated it
  // comes out larger than stored, which the start did not tell.
  dir.Write("mixed.bin", RandomBytes(128 << 10, 250) + RandomBytes(12 * kMiB));
  dir.Write("random.bin", RandomBytes(12 * kMiB, 256, 2));
  dir.Write("dump.sql", Text(24 * kMiB));
  dir.Write("new.sql", Text(kMiB / 2));
  const Case cases[] = {
      {"ZIP, a member that does not compress after its start", "mixed.zip", nullptr, false, "mixed.bin\n"},
      {"ZIP, added to", "dump.zip", "zip -q dump.zip dump.sql random.bin", false, "dump.sql\nnew.sql\nrandom.bin\n"},
      {"tar", "big.tar", "tar -cf big.tar random.bin", false, "new.sql\nrandom.bin\n"},
      {"tar in gzip", "dump.tgz", "tar -czf dump.tgz dump.sql", true, "dump.sql\nnew.sql\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / c.archive;
    const bool tar = std::string(c.archive).ends_with(".tar");
    if (c.make) {
      ASSERT_EQ(Shell("cd " + Quote(dir.name()) + " && " + c.make).status, 0);
    }
    const std::string added = dir / (c.make ? "new.sql" : "mixed.bin");
    const int64_t before = BytesWrittenSoFar();
    ASSERT_GE(before, 0);
    {
      std::unique_ptr<TAbArchive> archive;
      if (c.compressedTar) {
        auto gzip = std::make_unique<TAbGzipArchive>(path, fmOpenReadWrite | fmShareDenyWrite);
        gzip->SetOpenInnerTar(true);
        gzip->SetIsCompressedTar(true);
        archive = std::move(gzip);
        archive->Load();
      } else if (tar) {
        archive = std::make_unique<TAbTarArchive>(path, fmOpenReadWrite | fmShareDenyWrite);
        archive->Load();
      } else {
        archive = OpenZip(path);
      }
      archive->SetStoreOptions({soStripDrive, soStripPath});
      archive->AddFiles(added, 0);
      archive->Save();
    }
    const int64_t written = BytesWrittenSoFar() - before, size = FileSize(path);
    EXPECT_LE(written, size + size / 50) << written << " bytes written for an archive of " << size;
    // What the peer extracts is every file with its bytes.
    const std::string out = path + ".out";
    ShellResult peer = Shell("mkdir " + Quote(out) + " && " +
                             (c.compressedTar || tar ? "tar -xf " + Quote(path) + " -C " : "unzip -q " + Quote(path) + " -d ") +
                             Quote(out) + " && cd " + Quote(out) + " && for f in *; do cmp \"$f\" ../\"$f\" || exit 1; done && ls");
    EXPECT_EQ(peer.status, 0) << peer.output;
    EXPECT_EQ(peer.output, c.files);
  }
}

}  // namespace
