// The virtual-memory stream: paging to its swap file and back, far offsets,
// the page budget, and the edges of reading, seeking and resizing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "archive/ab_exceptions.h"
#include "archive/ab_vmstream.h"
#include "platform/rtl/files.h"
#include "platform/rtl/scratch_files.h"
#include "tests/support/temp_folder.h"

namespace {

// Drives the virtual-memory stream against plain byte arrays that hold what it should contain. The
// stream keeps 4096-byte pages in memory up to a budget and moves the rest to a swap file, so most
// tests set a small budget or write more than it holds, then read everything back. Data comes from
// seeded generators, which makes a failure repeatable. The swap folder has to be chosen before the
// first page goes out, because the file is made only then.
constexpr int64_t kMiB = 1024 * 1024;

// Keeps the low byte of each generated number. The standard fixes the sequence of mt19937, so a
// seed gives the same bytes everywhere.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  return bytes;
}

}  // namespace

TEST(AbVirtualMemoryStream, TenMiBRoundTripThroughTheSwapFile) {
  TempFolder dir;
  const std::vector<uint8_t> data = RandomBytes(10 * kMiB, 1);
  AnsiString swap;
  {
    TAbVirtualMemoryStream stream;
    stream.SetSwapFileDirectory(dir.name());
    // Uneven pieces so writes straddle page borders.
    for (size_t at = 0; at < data.size(); at += 10007)
      stream.WriteBuffer(data.data() + at, std::min<size_t>(10007, data.size() - at));
    EXPECT_EQ(stream.Size(), 10 * kMiB);
    // The default budget is 8 MiB, or 2048 pages. The data fills 2560, so at least 512 must be in
    // the swap file by now.
    EXPECT_EQ(stream.PagesInMemory(), 2048);
    // The name is copied to the outer variable because the file is looked for again once the
    // stream is gone.
    swap = stream.SwapFileName();
    EXPECT_EQ(swap.rfind(dir / "VMS", 0), 0u) << swap;
    EXPECT_TRUE(FileExists(swap));

    std::vector<uint8_t> back(data.size());
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read(back.data(), static_cast<int64_t>(back.size())), 10 * kMiB);
    EXPECT_TRUE(back == data);

    // Random access in both directions.
    std::mt19937 gen(2);
    for (int i = 0; i < 200; ++i) {
      // A piece of 5000 bytes is longer than a page, so every read crosses at least one page
      // border; the limit keeps its end inside the data.
      int64_t at = gen() % (data.size() - 5000);
      uint8_t piece[5000];
      stream.SetPosition(at);
      stream.ReadBuffer(piece, sizeof piece);
      ASSERT_EQ(std::memcmp(piece, data.data() + at, sizeof piece), 0) << at;
    }
  }
  EXPECT_FALSE(FileExists(swap));
}

// A program that has to end at once, past the stream's destructor, removes
// the swap file with its other scratch files.
TEST(AbVirtualMemoryStream, TheSwapFileIsAScratchFileWhileTheStreamLives) {
  TempFolder dir;
  TAbVirtualMemoryStream stream;
  stream.SetSwapFileDirectory(dir.name());
  // Room for one page only, so writing four is sure to create the swap file.
  stream.SetMemorySize(4096);
  const std::vector<uint8_t> data = RandomBytes(4 * 4096, 3);
  stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  const AnsiString swap = stream.SwapFileName();
  ASSERT_TRUE(FileExists(swap));
  RemoveScratchFiles();
  EXPECT_FALSE(FileExists(swap));
}

// Pages are written back in runs and may change again after that: writes
// and rewrites anywhere over a small budget must read back as a plain byte
// array holds them.
TEST(AbVirtualMemoryStream, MixedWritesOverASmallBudgetMatchAPlainArray) {
  TempFolder dir;
  for (uint32_t budgetPages : {1u, 3u, 16u}) {
    SCOPED_TRACE(budgetPages);
    TAbVirtualMemoryStream stream;
    stream.SetSwapFileDirectory(dir.name());
    stream.SetMemorySize(budgetPages * 4096);
    std::vector<uint8_t> model;
    std::mt19937 gen(budgetPages);
    for (int i = 0; i < 400; ++i) {
      // Writes start anywhere in the first 64 pages and are up to three pages long, so even the
      // budget of 16 pages overflows and pages come back to be changed again.
      const int64_t at = gen() % (64 * 4096);
      const std::vector<uint8_t> piece = RandomBytes(1 + gen() % (3 * 4096), i);
      stream.SetPosition(at);
      stream.WriteBuffer(piece.data(), static_cast<int64_t>(piece.size()));
      // A write may start past the end. resize fills the hole with zeros, and the stream must read
      // back zeros there too.
      model.resize(std::max(model.size(), at + piece.size()));
      std::copy(piece.begin(), piece.end(), model.begin() + at);
    }
    std::vector<uint8_t> back(model.size());
    stream.SetPosition(0);
    ASSERT_EQ(stream.Read(back.data(), static_cast<int64_t>(back.size())), static_cast<int64_t>(model.size()));
    EXPECT_TRUE(back == model);
  }
}

TEST(AbVirtualMemoryStream, FarOffsetsWithOnePage) {
  TempFolder dir;
  // Past 2147483647, so an offset held in a signed 32-bit number anywhere on the way would fail.
  constexpr int64_t kFar = 3LL * 1024 * kMiB;  // 3 GiB
  const std::vector<uint8_t> far = RandomBytes(10000, 3), near = RandomBytes(10000, 4);
  TAbVirtualMemoryStream stream;
  stream.SetSwapFileDirectory(dir.name());
  stream.SetMemorySize(0);
  // A budget of 0 still grants one page. Each move between the far and the near end then has to
  // push out the page in use.
  EXPECT_EQ(stream.MemorySize(), 4096u);
  stream.SetPosition(kFar);
  stream.WriteBuffer(far.data(), static_cast<int64_t>(far.size()));
  stream.SetPosition(0);
  stream.WriteBuffer(near.data(), static_cast<int64_t>(near.size()));
  EXPECT_EQ(stream.Size(), kFar + 10000);

  std::vector<uint8_t> back(10000);
  stream.SetPosition(kFar);
  stream.ReadBuffer(back.data(), 10000);
  EXPECT_TRUE(back == far);
  stream.SetPosition(0);
  stream.ReadBuffer(back.data(), 10000);
  EXPECT_TRUE(back == near);
  // Only the first byte is set to 1, so a count of 100 zeros also shows that the read really wrote
  // to the buffer. The bytes just below kFar were never written and must read as zero.
  uint8_t gap[100] = {1};
  stream.SetPosition(kFar - 100);
  stream.ReadBuffer(gap, 100);
  EXPECT_EQ(std::count(gap, gap + 100, 0), 100);

  struct stat st;
  ASSERT_EQ(stat(stream.SwapFileName().c_str(), &st), 0);
  EXPECT_GT(st.st_size, kFar);
  // st_blocks counts units of 512 bytes whatever the block size of the file system.
  EXPECT_LT(st.st_blocks * 512, 1 * kMiB);  // sparse: only the written pages take room
}

TEST(AbVirtualMemoryStream, ReadSeekAndSizeEdges) {
  TAbVirtualMemoryStream stream;
  const std::vector<uint8_t> data = RandomBytes(3 * 4096 + 100, 5);
  stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  uint8_t buffer[200];
  EXPECT_EQ(stream.Read(buffer, 10), 0);  // at the end
  stream.SetPosition(stream.Size() - 10);
  EXPECT_EQ(stream.Read(buffer, 100), 10);
  EXPECT_EQ(std::memcmp(buffer, data.data() + data.size() - 10, 10), 0);
  // Going past the end is allowed; a read there returns 0 and the size does not change.
  stream.SetPosition(stream.Size() + 50);
  EXPECT_EQ(stream.Read(buffer, 100), 0);
  EXPECT_EQ(stream.Seek(0, soEnd), stream.Size());
  EXPECT_EQ(stream.Seek(-5, soCurrent), stream.Size() - 5);
  try {
    stream.SeekFrom(5, 7);
    FAIL() << "no exception";
  } catch (const EAbVMSInvalidOrigin& e) {
    EXPECT_EQ(e.Message(), "VMS: invalid origin 7, should be 0, 1, 2");
  }

  // A negative position is accepted by the seek itself. What follows differs: a read returns 0
  // bytes, while a write throws and leaves the size as it was.
  stream.SetPosition(-4096);
  EXPECT_EQ(stream.Read(buffer, 100), 0);
  EXPECT_THROW(stream.Write(buffer, 100), EWriteError);
  EXPECT_EQ(stream.Size(), static_cast<int64_t>(data.size()));

  // The position is set inside the data first, to show that cutting the stream to nothing also
  // pulls it back to 0. One page stays in memory even then.
  stream.SetPosition(100);
  stream.SetSize(0);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.PagesInMemory(), 1);
  EXPECT_TRUE(stream.SwapFileName().empty());  // never over budget, never swapped
}

// Requests are rounded up to whole pages, 4097 becoming 8192, then held between one page and 8
// MiB.
TEST(AbVirtualMemoryStream, BudgetIsWholePagesUpTo8MiB) {
  const struct {
    uint32_t asked, granted;
  } cases[] = {{0, 4096}, {1, 4096}, {4097, 8192}, {100 * kMiB, 8 * kMiB}};
  for (const auto& c : cases) {
    TAbVirtualMemoryStream stream;
    stream.SetMemorySize(c.asked);
    EXPECT_EQ(stream.MemorySize(), c.granted) << c.asked;
  }
}

TEST(AbVirtualMemoryStream, ShrinkingTheBudgetKeepsTheData) {
  TempFolder dir;
  const std::vector<uint8_t> data = RandomBytes(64 * 4096, 6);
  TAbVirtualMemoryStream stream;
  stream.SetSwapFileDirectory(dir.name());
  stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  EXPECT_EQ(stream.PagesInMemory(), 64);
  // Takes effect at once: 62 of the 64 pages must leave memory during this call, not at the next
  // access.
  stream.SetMemorySize(2 * 4096);
  EXPECT_EQ(stream.PagesInMemory(), 2);
  std::vector<uint8_t> back(data.size());
  stream.SetPosition(0);
  stream.ReadBuffer(back.data(), static_cast<int64_t>(back.size()));
  EXPECT_TRUE(back == data);
}

TEST(AbVirtualMemoryStream, SwapFileThatCannotBeMadeFailsTheWriteCleanly) {
  const char* old = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer; after that, old only tells whether the
  // variable was set.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", "/nonexistent/folder", 1);
  TAbVirtualMemoryStream stream;
  stream.SetMemorySize(4096);
  const std::vector<uint8_t> data = RandomBytes(4096, 7);
  stream.WriteBuffer(data.data(), 4096);
  try {
    stream.WriteBuffer(data.data(), 4096);  // the first page must go out now
    // ADD_FAILURE lets the test go on, where FAIL would return and leave TMPDIR changed for the
    // tests after it.
    ADD_FAILURE() << "no exception";
  } catch (const EAbVMSErrorOpenSwap& e) {
    EXPECT_EQ(e.ErrorCode, 102);
    EXPECT_EQ(std::string(e.Message()).rfind("VMS: Cannot open swap file /nonexistent/folder/VMS", 0), 0u)
        << e.Message();
  }
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  // The failed write must count for nothing: position and size stay at the end of the first page,
  // whose bytes are still in memory and readable.
  EXPECT_EQ(stream.Position(), 4096);
  EXPECT_EQ(stream.Size(), 4096);
  std::vector<uint8_t> back(4096);
  stream.SetPosition(0);
  stream.ReadBuffer(back.data(), 4096);
  EXPECT_TRUE(back == data);
}
