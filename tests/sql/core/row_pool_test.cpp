// The row pool behind the cached result sets: rows never overlap, across
// block boundaries too, and rows given back are handed out again, even rows
// narrower than the link the free list keeps in them; the row list keeps its
// rows in order past its first list, and its blocks serve again once given
// back, up to a cap, whole and to one taker at a time, the first of them
// unmarked and taken first.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/row_list.h"
#include "sql/core/dbc/row_pool.h"

// The sanitizer's own query, present only when its runtime is linked in: a
// test program may be built without the sanitizer the pool was built with.
extern "C" int __asan_address_is_poisoned(const volatile void* address) __attribute__((weak));

namespace {

TEST(RowPool, RowsKeepTheirBytesAcrossManyBlocks) {
  constexpr int kRowSize = 13;  // odd, so rows straddle every alignment
  TZRowPool pool(kRowSize);
  std::vector<TZRowBuffer*> rows(20000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = pool.Take();
    std::memset(rows[i], static_cast<int>(i % 251), kRowSize);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(rows[i]);
    for (int b = 0; b < kRowSize; ++b) ASSERT_EQ(bytes[b], i % 251) << "row " << i << " byte " << b;
  }
}

TEST(RowPool, GivenBackRowsAreReusedBeforeNewMemory) {
  for (int rowSize : {kRowHeaderSize, 40}) {
    TZRowPool pool(rowSize);
    std::vector<TZRowBuffer*> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(pool.Take());
    pool.Give(rows[1]);
    pool.Give(rows[3]);
    pool.Give(nullptr);
    std::set<TZRowBuffer*> again{pool.Take(), pool.Take()};
    EXPECT_EQ(again, (std::set<TZRowBuffer*>{rows[1], rows[3]})) << rowSize;
    // Once the free list is empty, memory is new.
    TZRowBuffer* fresh = pool.Take();
    for (TZRowBuffer* row : rows) EXPECT_NE(fresh, row) << rowSize;
  }
}

TEST(RowList, KeepsOrderAcrossItsBlocksAndAfterClear) {
  // Past the first list (one block's worth) and into a second block.
  constexpr std::size_t kRows = 3 * kRowBlockBytes / sizeof(TZRowBuffer*) / 2;
  auto fake = [](std::size_t i) { return reinterpret_cast<TZRowBuffer*>((i + 1) * 8); };
  TZRowList list;
  // The second round reserves room first: the first list then starts in a
  // block of its own, the third round in the small list again.
  for (int round = 0; round < 3; ++round) {
    if (round == 1) list.reserve(kRows);
    for (std::size_t i = 0; i < kRows; ++i) list.push_back(fake(i));
    ASSERT_EQ(list.size(), kRows);
    list[kRows - 1] = fake(0);
    for (std::size_t i = 0; i + 1 < kRows; ++i) ASSERT_EQ(list[i], fake(i)) << "round " << round << " row " << i;
    EXPECT_EQ(list[kRows - 1], fake(0));
    list.clear();
    EXPECT_TRUE(list.empty());
  }
}

TEST(RowPool, RowsTakenInBatchesAreDistinctAndReuseGivenBackOnes) {
  constexpr int kRowSize = 13;
  TZRowPool pool(kRowSize);
  TZRowBuffer* kept = pool.Take();
  const std::set<TZRowBuffer*> givenBack{pool.Take(), pool.Take()};
  for (TZRowBuffer* row : givenBack) pool.Give(row);
  // Batches of 61 through the given-back rows and across many blocks.
  std::vector<TZRowBuffer*> rows(61 * 300);
  for (std::size_t at = 0; at < rows.size(); at += 61) pool.Take(rows.data() + at, 61);
  EXPECT_EQ(std::set<TZRowBuffer*>(rows.begin(), rows.begin() + 2), givenBack);
  rows.push_back(kept);
  EXPECT_EQ(std::set<TZRowBuffer*>(rows.begin(), rows.end()).size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) std::memset(rows[i], static_cast<int>(i % 251), kRowSize);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(rows[i]);
    for (int b = 0; b < kRowSize; ++b) ASSERT_EQ(bytes[b], i % 251) << "row " << i << " byte " << b;
  }
}

// A run of rows side by side comes only while no given-back row waits
// (and never under AddressSanitizer, which marks each row); runs and rows
// taken otherwise never overlap, across many blocks.
TEST(RowPool, RunsOfRowsLieSideBySideAndNeverOverlap) {
  constexpr int kRowSize = 13;
  constexpr std::size_t kCount = 61;
  TZRowPool pool(kRowSize);
  TZRowBuffer* givenBack = pool.Take();
  pool.Give(givenBack);
  EXPECT_EQ(pool.TakeRun(kCount), nullptr);
  EXPECT_EQ(pool.Take(), givenBack);
  std::vector<TZRowBuffer*> rows{givenBack};
  std::size_t runs = 0;
  for (int batch = 0; batch < 300; ++batch) {
    std::vector<TZRowBuffer*> taken(kCount);
    if (std::byte* run = pool.TakeRun(kCount)) {
      ++runs;
      for (std::size_t k = 0; k < kCount; ++k) taken[k] = reinterpret_cast<TZRowBuffer*>(run + k * pool.SlotSize());
    } else {
      pool.Take(taken.data(), kCount);
    }
    rows.insert(rows.end(), taken.begin(), taken.end());
  }
  if (TZRowPool::MarksMemory())
    EXPECT_EQ(runs, 0u);
  else
    EXPECT_GT(runs, 0u);
  for (std::size_t i = 0; i < rows.size(); ++i) std::memset(rows[i], static_cast<int>(i % 251), kRowSize);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(rows[i]);
    for (int b = 0; b < kRowSize; ++b) ASSERT_EQ(bytes[b], i % 251) << "row " << i << " byte " << b;
  }
}

TEST(RowList, RowsListedInBatchesKeepTheirOrder) {
  // Batches of 61 rows straddle the end of the first list and of each block.
  constexpr std::size_t kRows = 5 * kRowBlockBytes / sizeof(TZRowBuffer*) / 2;
  auto fake = [](std::size_t i) { return reinterpret_cast<TZRowBuffer*>((i + 1) * 8); };
  std::vector<TZRowBuffer*> batch(61);
  TZRowList list;
  for (std::size_t i = 0; i < kRows;) {
    if (i % 1000 == 999) {
      list.push_back(fake(i++));
      continue;
    }
    const std::size_t count = std::min(batch.size(), kRows - i);
    for (std::size_t k = 0; k < count; ++k) batch[k] = fake(i + k);
    list.append(batch.data(), count);
    i += count;
  }
  ASSERT_EQ(list.size(), kRows);
  for (std::size_t i = 0; i < kRows; ++i) ASSERT_EQ(list[i], fake(i)) << "row " << i;
}

// Under AddressSanitizer a row's own bytes are all its taker may touch: the
// rest of its slot and a row given back stay marked, so that a write past a
// row or into a row given back is reported, one at a time or in a batch.
TEST(RowPool, MarksAllButTheRowsHandedOut) {
  if (!TZRowPool::MarksMemory()) GTEST_SKIP() << "the pool marks memory only under AddressSanitizer";
  ASSERT_NE(__asan_address_is_poisoned, nullptr);
  constexpr int kRowSize = 3;
  TZRowPool pool(kRowSize);
  ASSERT_GT(pool.SlotSize(), std::size_t{kRowSize});
  std::vector<TZRowBuffer*> rows(40);
  for (std::size_t i = 0; i < 20; ++i) rows[i] = pool.Take();
  pool.Take(rows.data() + 20, 20);
  auto marked = [&](const TZRowBuffer* row, std::size_t from, std::size_t to) {
    std::string marks;
    for (std::size_t b = from; b < to; ++b)
      marks += __asan_address_is_poisoned(reinterpret_cast<const char*>(row) + b) ? 'x' : '.';
    return marks;
  };
  const std::size_t tail = pool.SlotSize() - kRowSize;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(marked(rows[i], 0, kRowSize), std::string(kRowSize, '.')) << "row " << i;
    EXPECT_EQ(marked(rows[i], kRowSize, pool.SlotSize()), std::string(tail, 'x')) << "row " << i;
  }
  pool.Give(rows[7]);
  pool.Give(rows[31]);
  EXPECT_EQ(marked(rows[7], 0, pool.SlotSize()), std::string(pool.SlotSize(), 'x'));
  EXPECT_EQ(marked(rows[31], 0, pool.SlotSize()), std::string(pool.SlotSize(), 'x'));
}

TEST(RowPool, BlocksGivenBackServeTheNextTaker) {
  void* block = TakeRowBlock();
  std::memset(block, 0x5a, kRowBlockBytes);
  GiveRowBlock(block);
  void* again = TakeRowBlock();
  EXPECT_EQ(again, block);
  std::memset(again, 0, kRowBlockBytes);
  GiveRowBlock(again);
}

// Under AddressSanitizer a block waiting among the spares is marked whole,
// so that a row read after its result closed is reported; taken again, it
// is its taker's end to end. Forty blocks, so that both the unmarked spares
// and those marked free to the system are seen; the spares kept by the
// tests before are held meanwhile.
TEST(RowPool, SpareBlocksAreMarkedWhileKept) {
  if (!TZRowPool::MarksMemory()) GTEST_SKIP() << "the pool marks memory only under AddressSanitizer";
  ASSERT_NE(__asan_address_is_poisoned, nullptr);
  auto marks = [](const char* block) {
    std::string marks;
    for (std::size_t at : {std::size_t{0}, kRowBlockBytes / 2, kRowBlockBytes - 1})
      marks += __asan_address_is_poisoned(block + at) ? 'x' : '.';
    return marks;
  };
  std::vector<void*> held;
  for (std::size_t n = SpareRowBlocks(); n != 0; --n) held.push_back(TakeRowBlock());
  std::vector<char*> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(static_cast<char*>(TakeRowBlock()));
  for (char* block : blocks) std::memset(block, 0x5a, kRowBlockBytes);
  for (char* block : blocks) GiveRowBlock(block);
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(marks(blocks[i]), "xxx") << "kept " << i;
  std::set<char*> again;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    auto* block = static_cast<char*>(TakeRowBlock());
    EXPECT_EQ(marks(block), "...") << "taken " << i;
    again.insert(block);
  }
  EXPECT_EQ(again, std::set<char*>(blocks.begin(), blocks.end()));
  for (char* block : again) GiveRowBlock(block);
  for (void* block : held) GiveRowBlock(block);
}

// A spell: count blocks taken at once and all given back.
std::set<void*> Spell(std::size_t count) {
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < count; ++i) blocks.push_back(TakeRowBlock());
  for (void* block : blocks) GiveRowBlock(block);
  return {blocks.begin(), blocks.end()};
}

// Kept: up to 128 blocks, so the memory of a result of large rows serves
// the next run of it whole.
TEST(RowPool, SpareBlocksServeALargeResultAgainWhole) {
  const std::set<void*> large = Spell(40);
  EXPECT_GE(SpareRowBlocks(), 40u);
  EXPECT_EQ(Spell(40), large);
  Spell(130);
  EXPECT_EQ(SpareRowBlocks(), 128u);
}

// The process's memory that the system may take back at will, in KiB.
long LazyFreeKiB() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line))
    if (line.rfind("LazyFree:", 0) == 0) return std::stol(line.substr(9));
  return -1;
}

// How much of a block is in memory, in KiB: a marked page the system took
// back is not.
long ResidentKiB(void* block) {
  const long page = sysconf(_SC_PAGESIZE);
  std::vector<unsigned char> resident(kRowBlockBytes / page);
  if (mincore(block, kRowBlockBytes, resident.data()) != 0) return -1;
  return std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }) * page / 1024;
}

// The first 32 blocks kept stay as they are; those past them are marked free
// to the system (their written pages counted as such) and taken last, so
// that small results after a large one write only unmarked blocks. The
// system may take marked pages back at any moment, which only lowers the
// count, so which blocks come back is told by their addresses. The spares
// kept by the tests before are held meanwhile, written so that none of their
// pages is counted.
TEST(RowPool, SparesPastTheFirst32AreMarkedFreeAndTakenLast) {
  if (LazyFreeKiB() < 0) GTEST_SKIP() << "the system does not count memory marked free";
  std::vector<void*> held;
  for (std::size_t n = SpareRowBlocks(); n != 0; --n) held.push_back(TakeRowBlock());
  for (void* block : held) std::memset(block, 0x11, kRowBlockBytes);
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(TakeRowBlock());
  for (void* block : blocks) std::memset(block, 0x5a, kRowBlockBytes);
  const long before = LazyFreeKiB();
  for (void* block : blocks) GiveRowBlock(block);
  constexpr long kBlockKiB = kRowBlockBytes / 1024;
  const long marked = LazyFreeKiB() - before;
  // Short of memory, the system takes marked pages back at once: each of
  // the last 8 blocks is counted as far as it is still in memory. The rest
  // of the process may move the count by some pages; a block marked more or
  // less moves it by 2 MiB.
  long inMemory = 0;
  for (std::size_t i = 32; i < blocks.size(); ++i) {
    const long kib = ResidentKiB(blocks[i]);
    ASSERT_GE(kib, 0) << "the system did not tell which pages are in memory";
    inMemory += kib;
  }
  EXPECT_LE(marked, 8 * kBlockKiB + kBlockKiB / 2);
  EXPECT_GE(marked, inMemory - kBlockKiB / 2);
  std::vector<void*> small;
  for (int i = 0; i < 32; ++i) small.push_back(TakeRowBlock());
  EXPECT_EQ(std::set<void*>(small.begin(), small.end()), std::set<void*>(blocks.begin(), blocks.begin() + 32));
  for (void* block : small) std::memset(block, 0x33, kRowBlockBytes);
  // Given back, they stay unmarked: each small result after pays no mark.
  const long beforeGives = LazyFreeKiB();
  for (void* block : small) GiveRowBlock(block);
  EXPECT_LT(LazyFreeKiB() - beforeGives, kBlockKiB / 2);
  EXPECT_EQ(SpareRowBlocks(), 40u);
  for (void* block : held) GiveRowBlock(block);
}

// Each holder of full-size blocks (a pool's rows, a row list past its first
// list, a blob run's values) gives every one back to the spares when it
// goes, and only those: each spare is a whole block, written end to end
// here, never a smaller block nor one listed twice. The spares kept by the
// tests before are held meanwhile, so that the cap leaves room.
TEST(RowPool, EveryFullSizeBlockGoesBackToTheSparesWhole) {
  // Bounded by the count, so that spares that never run out cannot hold the
  // test here.
  std::vector<void*> held;
  auto holdSpares = [&] {
    for (std::size_t n = SpareRowBlocks(); n != 0; --n) held.push_back(TakeRowBlock());
  };
  holdSpares();
  auto fake = [](std::size_t i) { return reinterpret_cast<TZRowBuffer*>((i + 1) * 8); };
  const struct {
    const char* holder;
    std::size_t blocks;
    std::function<void()> use;
  } cases[] = {
      // Blocks of 8 to 64 rows from the C library, then three full ones.
      {"pool", 3, [] {
         TZRowPool pool(1000);
         for (int i = 0; i < 5000; ++i) std::memset(pool.Take(), 0x5a, 1000);
       }},
      // Its first list moved into a block, and one block more.
      {"list", 2, [&] {
         TZRowList list;
         for (std::size_t i = 0; i < 3 * kRowBlockBytes / sizeof(TZRowBuffer*) / 2; ++i) list.push_back(fake(i));
       }},
      // Small blocks up to 64 KiB, then about 500 values of 4 KB a block.
      {"blobs", 3, [] {
         const std::string value(TZBlobRun::kLongest, 'v');
         std::vector<IZBlob*> blobs;
         {
           TZBlobRun run;
           for (int i = 0; i < 1200; ++i) blobs.push_back(run.Add(value.data(), TZBlobRun::kLongest));
         }
         for (IZBlob* blob : blobs) blob->Release();
       }},
      // Rows wider than a quarter block: eight of them outgrow a full-size
      // block, so their blocks come from the C library and none is kept.
      {"wide rows", 0, [] {
         constexpr int kWide = 300 * 1024;
         TZRowPool pool(kWide);
         for (int i = 0; i < 20; ++i) std::memset(pool.Take(), 0x5a, kWide);
       }},
  };
  for (const auto& c : cases) {
    c.use();
    ASSERT_EQ(SpareRowBlocks(), c.blocks) << c.holder;
    std::set<void*> spares;
    for (std::size_t i = 0; i < c.blocks; ++i) spares.insert(TakeRowBlock());
    EXPECT_EQ(spares.size(), c.blocks) << c.holder;
    for (void* block : spares) {
      EXPECT_GE(malloc_usable_size(block), kRowBlockBytes) << c.holder;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kRowBlockBytes, 0u) << c.holder;
      std::memset(block, 0x33, kRowBlockBytes);
    }
    for (void* block : spares) GiveRowBlock(block);
    holdSpares();
  }
  for (void* block : held) GiveRowBlock(block);
}

// Threads that take and give back blocks at once, as pools made and freed
// in several threads do: a block is never out to two of them, which each
// sees by its own mark staying in the blocks it holds, and each given back
// listed once among the spares. Each round the threads start their takes
// together, and then their gives (a spin, which lets them go within
// moments of each other, where a sleeping wait would not), so that both
// meet.
TEST(RowPool, SpareBlocksGoToOneThreadAtATime) {
  constexpr int kThreads = 4;
  constexpr int kBlocks = 24;  // all threads' blocks within the cap
  std::atomic<int> arrived{0};
  std::atomic<int> foreignMarks{0};
  std::atomic<int> lostRounds{0};
  auto work = [&](std::uintptr_t mark) {
    int met = 0;
    auto meet = [&] {
      ++met;
      arrived.fetch_add(1);
      while (arrived.load() < met * kThreads) std::this_thread::yield();
    };
    for (int round = 1; round <= 40; ++round) {
      void* blocks[kBlocks];
      meet();
      for (void*& block : blocks) block = TakeRowBlock();
      for (void* block : blocks) std::memcpy(block, &mark, sizeof mark);
      for (void* block : blocks) std::memcpy(block, &mark, sizeof mark);
      std::this_thread::yield();
      for (void* block : blocks) {
        std::uintptr_t seen;
        std::memcpy(&seen, block, sizeof seen);
        if (seen != mark) foreignMarks.fetch_add(1);
      }
      meet();
      for (void* block : blocks) GiveRowBlock(block);
      // All given back and none taken until the next round: every block
      // listed, none lost to a give that met another.
      meet();
      if (mark == 1 && SpareRowBlocks() < kThreads * kBlocks) lostRounds.fetch_add(1);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, static_cast<std::uintptr_t>(t + 1));
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(foreignMarks.load(), 0);
  EXPECT_EQ(lostRounds.load(), 0);
  const std::size_t kept = SpareRowBlocks();
  EXPECT_LE(kept, 128u);
  std::set<void*> spares;
  for (std::size_t n = kept; n != 0; --n) spares.insert(TakeRowBlock());
  EXPECT_EQ(spares.size(), kept);
  for (void* block : spares) GiveRowBlock(block);
}

}  // namespace
