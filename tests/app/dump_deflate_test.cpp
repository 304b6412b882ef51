// The rows of a dump counted by the deflate that follows it as it is
// written, and the count refused where the deflate did not read the file
// that now stands under the dump's name, to its end.
#include "app/run/dump_deflate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "archive/ab_zip_archive.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmpfs_folder.h"

namespace {

const std::string kHead = "--\n-- Dumping data for table `t`\n--\n\nINSERT INTO `t` VALUES ";

// Rows enough for the deflate to read the dump in many pieces.
std::string Rows(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i)
    text += "(" + std::to_string(i) + ",'radek " + std::to_string(i * 7919 % 100003) + " (x),(y)'),";
  return text;
}

// A string of bytes that do not compress: the deflate stores their block,
// reading those bytes of the dump a second time.
std::string Incompressible(std::size_t size) {
  std::mt19937 random(7);
  std::string text = "(0,'";
  while (text.size() < size) {
    const char c = static_cast<char>(random());
    if (c != '\'' && c != '\\') text += c;
  }
  return text + "'),";
}

void Append(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

struct TFollowed {
  TempFolder folder;
  std::string dump = folder / "t.zal";
  TDumpDeflater deflater;

  TFollowed() { EXPECT_TRUE(deflater.Follow(dump.c_str(), (folder / "t.deflate").c_str(), doNormal, 40)); }
  TDumpDeflater::TCountedRows Counted() {
    return deflater.CountedRows(dump.c_str(), [] {}, [] { return false; });
  }
};

TEST(DumpDeflate, RowsCountedInTheDeflatesOwnPassAsTheDumpGrows) {
  TFollowed f;
  Append(f.dump, kHead);
  Append(f.dump, Incompressible(300000));
  for (int part = 1; part < 20; ++part) Append(f.dump, Rows(part * 5000, 5000));
  Append(f.dump, "(100000,'');\n");
  f.deflater.DumpEnded(f.dump.c_str(), true);
  const auto counted = f.Counted();
  EXPECT_TRUE(counted.Known);
  EXPECT_EQ(counted.Rows, 95002);
}

TEST(DumpDeflate, NoCountOfAFileNotReadWholeUnderTheName) {
  {
    SCOPED_TRACE("another file under the name");
    TFollowed f;
    Append(f.dump, kHead + "(1),(2);\n");
    f.deflater.DumpEnded(f.dump.c_str(), true);
    ASSERT_TRUE(f.deflater.Finished(f.dump.c_str(), [] {}, [] { return false; }));
    ASSERT_EQ(std::rename(f.dump.c_str(), (f.dump + ".old").c_str()), 0);
    Append(f.dump, kHead + "(1),(2);\n");
    EXPECT_FALSE(f.Counted().Known);
  }
  {
    SCOPED_TRACE("grown after its writer ended");
    TFollowed f;
    Append(f.dump, kHead + "(1),(2);\n");
    f.deflater.DumpEnded(f.dump.c_str(), true);
    ASSERT_TRUE(f.deflater.Finished(f.dump.c_str(), [] {}, [] { return false; }));
    Append(f.dump, "INSERT INTO `t` VALUES (3);\n");
    EXPECT_FALSE(f.Counted().Known);
  }
  {
    SCOPED_TRACE("a dump that failed");
    TFollowed f;
    Append(f.dump, kHead + "(1),(2);\n");
    f.deflater.DumpEnded(f.dump.c_str(), false);
    EXPECT_FALSE(f.Counted().Known);
  }
  {
    SCOPED_TRACE("a stop while the deflate waits");
    TFollowed f;
    Append(f.dump, kHead + "(1),");
    EXPECT_FALSE(f.deflater.CountedRows(f.dump.c_str(), [] {}, [] { return true; }).Known);
  }
}

// A disk that cannot hold the deflated data, whether it fills while they are
// written or only at their last write: the deflate gives no data, and the
// zipping step deflates the dump itself.
TEST(DumpDeflate, NoDataWhereTheDiskCannotHoldThem) {
  for (const std::size_t size : {std::size_t{1000}, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    TmpfsFolder disk(1 << 20);
    ASSERT_TRUE(disk.Mounted()) << "no file system of its own to fill";
    TempFolder folder;
    const std::string dump = folder / "t.zal";
    TDumpDeflater deflater;
    ASSERT_TRUE(deflater.Follow(dump.c_str(), (disk / "t.deflate").c_str(), doNormal, 40));
    ASSERT_TRUE(disk.Fill());
    Append(dump, kHead + Incompressible(size) + "(1);\n");
    deflater.DumpEnded(dump.c_str(), true);
    EXPECT_FALSE(deflater.Finished(dump.c_str(), [] {}, [] { return false; }));
  }
}

}  // namespace
