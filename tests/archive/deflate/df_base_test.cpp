// The shared base of the engine: checksums, the helper's presets and setters,
// the node pool, length-limited code lengths and the log file.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "archive/deflate/df_huffman.h"
#include "df_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

// The CRC state is passed in and out uninverted: the caller starts it at all ones and inverts the
// end value. Adler starts at 1 and is used as it stands. For "abc" its low half is 1 + 97 + 98 +
// 99 = 295 (0x127) and its high half the running total 98 + 196 + 295 = 589 (0x24D).
TEST(Checksums, KnownValues) {
  TBytes abc = TextBytes("abc");
  uint32_t crc = 0xFFFFFFFF;
  UpdateCrc32(crc, abc.data(), abc.size());
  EXPECT_EQ(~crc, 0x352441C2u);
  uint32_t adler = 1;
  // A length of zero must leave the state as it was.
  UpdateAdler32(adler, abc.data(), 0);
  EXPECT_EQ(adler, 1u);
  UpdateAdler32(adler, abc.data(), abc.size());
  EXPECT_EQ(adler, 0x024D0127u);
}

TEST(Checksums, LongBuffersMatchZlibInAnyPieces) {
  const TBytes& data = Corpus("libs", 100003);
  uint32_t crc = 0xFFFFFFFF, adler = 1;
  // Piece lengths run 1, 4, 13, 40, 121 and so on, kept below 9974 by the modulo. The added 1
  // rules out a zero step, which would loop forever.
  for (size_t pos = 0, step = 1; pos < data.size(); pos += step, step = step * 3 % 9973 + 1) {
    size_t n = std::min(step, data.size() - pos);
    UpdateCrc32(crc, data.data() + pos, n);
    UpdateAdler32(adler, data.data() + pos, n);
  }
  EXPECT_EQ(~crc, ZlibCrc32(data));
  // Both states are still uninverted here, so they compare directly.
  uint32_t byByte = 0xFFFFFFFF;
  for (uint8_t b : data) UpdateCrc32Byte(byByte, b);
  EXPECT_EQ(byByte, crc);
  // The encoder reports its checksum over the unpacked input, so its Adler value must equal the
  // sum built up from pieces above.
  TAbDeflateHelper h;
  h.SetOptions(1 | kDfUseAdler32);
  uint32_t stored = 0;
  DeflateBytes(data, &h, &stored);
  EXPECT_EQ(adler, stored);
}

// The CRC-32 one bit at a time, shared with no code under test.
uint32_t BitwiseCrc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The subtraction wraps to all ones when the low bit is set and gives 0 otherwise, so the
    // reflected polynomial is mixed in just for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Long buffers are folded in 16-, 64- and 256-byte blocks with a byte-wise
// tail: lengths on both sides of each block size and unaligned starts.
TEST(Checksums, Crc32OfEveryBlockEdgeAndStart) {
  const TBytes& data = Corpus("libs", 100003);
  const size_t lengths[] = {0,   1,   7,   8,   15,  16,  17,  63,  64,  65,   79,    80,
                            255, 256, 257, 271, 319, 320, 511, 512, 513, 4099, 100003};
  for (size_t start : {0, 1, 3, 8, 13, 31, 64}) {
    for (size_t n : lengths) {
      // The longest length overruns the buffer for a nonzero start, so it is cut: from start 64 it
      // becomes 99939 and ends at the last byte.
      n = std::min(n, data.size() - start);
      SCOPED_TRACE(testing::Message() << "start " << start << ", length " << n);
      uint32_t crc = 0xFFFFFFFF;
      UpdateCrc32(crc, data.data() + start, n);
      EXPECT_EQ(~crc, BitwiseCrc32(data.data() + start, n));
    }
  }
}

// The rows below fill this by position, and the four numbers share a type, so a swapped order
// would still compile.
struct TLimits {
  int32_t options, good, chain, lazy;
  char preset;
};

TLimits LimitsOf(const TAbDeflateHelper& h) {
  return {h.Options(), h.GoodMatchLength(), h.ChainLimit(), h.LazyMatchLimit(), h.Preset()};
}

void ExpectLimits(const TAbDeflateHelper& h, TLimits want) {
  TLimits got = LimitsOf(h);
  EXPECT_EQ(got.options, want.options);
  EXPECT_EQ(got.good, want.good);
  EXPECT_EQ(got.chain, want.chain);
  EXPECT_EQ(got.lazy, want.lazy);
  EXPECT_EQ(got.preset, want.preset);
}

TEST(DeflateHelper, PresetsAfterTheStoredPreset) {
  // The item compressor applies '0' first, so 'f' and 's' keep lazy matching off.
  struct {
    char letter;
    TLimits want;
  } cases[] = {
      {'0', {0x01, 8, 32, 16, '0'}},   {'2', {0x0F, 8, 32, 16, '2'}},
      {'f', {0x07, 4, 32, 6, 'f'}},    {'N', {0x0F, 16, 32, 24, 'n'}},
      {'s', {0x07, 4, 4, 4, 's'}},     {'X', {0x0F, 64, 4096, 258, 'x'}},
      {'q', {0x01, 8, 32, 16, '0'}},  // unknown letter: nothing changes
  };
  // A new helper per row keeps the rows independent. The capital letters show that case is ignored
  // and the lower-case letter is reported.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    TAbDeflateHelper h;
    h.SetPreset('0');
    h.SetPreset(c.letter);
    ExpectLimits(h, c.want);
  }
}

TEST(DeflateHelper, SameLetterChangesNothingUntilASetterRan) {
  TAbDeflateHelper h;
  h.SetPreset('N');
  // A new helper already counts as 'n', so this call is skipped and the good length 8 and lazy
  // limit 16 remain, not the preset's 16 and 24.
  ExpectLimits(h, {0x0F, 8, 32, 16, 'n'});
  h.SetChainLimit(2);
  // A chain limit of 2 is raised to 4, while -1 below is kept as given. A changed setting turns
  // the preset into '?', so the next 'n' takes effect.
  ExpectLimits(h, {0x0F, 8, 4, 16, '?'});
  h.SetChainLimit(-1);
  EXPECT_EQ(h.ChainLimit(), -1);
  h.SetPreset('n');
  ExpectLimits(h, {0x0F, 16, 32, 24, 'n'});
  h.SetOptions(0x0F);  // unchanged value: the preset stays
  EXPECT_EQ(h.Preset(), 'n');
}

TEST(DeflateHelper, AssignCopiesSettingsButNotTheResults) {
  TAbDeflateHelper a, b;
  a.SetPreset('x');
  a.SetOutputLimit(77);
  a.SetSourceSize(99);
  a.SetCompressedBytes(5);
  a.SetUncompressedBytes(6);
  // The result counters of the target stay at their initial 0; those of the source describe its
  // own run.
  b.Assign(a);
  ExpectLimits(b, LimitsOf(a));
  EXPECT_EQ(b.OutputLimit(), 77);
  EXPECT_EQ(b.SourceSize(), 99);
  EXPECT_EQ(b.CompressedBytes(), 0);
  EXPECT_EQ(b.UncompressedBytes(), 0);
}

TEST(NodeManager, PagesHoldWholeNodesAndLargeNodesGetAPageEach) {
  struct {
    int32_t requested, nodeSize, perPage, pageSize;
  } cases[] = {{16, 16, 511, 8192}, {1, 4, 2047, 8192}, {9000, 9000, 1, 9004}, {5000, 5000, 1, 5004}};
  for (const auto& c : cases) {
    TAbNodeManager pool(c.requested);
    EXPECT_EQ(pool.NodeSize(), c.nodeSize);
    EXPECT_EQ(pool.NodesPerPage(), c.perPage);
    EXPECT_EQ(pool.PageSize(), c.pageSize);
  }
  TAbNodeManager pool(16);
  std::set<void*> nodes;
  // At 511 nodes a page, 2000 nodes need four pages, so this also checks that addresses stay
  // distinct across page changes.
  for (int i = 0; i < 2000; ++i) nodes.insert(pool.AllocNode());
  EXPECT_EQ(nodes.size(), 2000u);
}

// Sum of 2^-length over the used codes, scaled by 2^15; a full code gives 2^15.
int KraftSum(const uint8_t* lengths, int count) {
  // Lengths 1, 2, 2 give 16384 + 8192 + 8192 = 32768, a full code. Unused symbols must be skipped,
  // since a length of 0 would count as a whole code by itself.
  int sum = 0;
  for (int i = 0; i < count; ++i)
    if (lengths[i] != 0) sum += 1 << (15 - lengths[i]);
  return sum;
}

TEST(CodeLengths, SkewedWeightsAreLimitedAndTheCodeStaysComplete) {
  // Fibonacci weights make an unlimited Huffman tree degenerate into a chain with codes up to 39
  // bits long, so both limits really bind and the longest code must hit them exactly.
  uint32_t fib[40] = {1, 1};
  for (int i = 2; i < 40; ++i) fib[i] = fib[i - 1] + fib[i - 2];
  for (int maxLen : {7, 15}) {
    uint8_t lengths[40];
    GenerateCodeLengths(maxLen, fib, 40, lengths);
    EXPECT_EQ(*std::max_element(lengths, lengths + 40), maxLen);
    EXPECT_EQ(KraftSum(lengths, 40), 1 << 15);
    EXPECT_LE(lengths[39], lengths[0]);  // heavier symbols never get longer codes
  }
}

// The least total of weight times length over codes of at most maxLen bits,
// by trying every non-decreasing list of lengths for the weights sorted heaviest first.
uint64_t LeastCost(std::vector<uint32_t> weights, int maxLen) {
  std::sort(weights.rbegin(), weights.rend());
  uint64_t best = UINT64_MAX;
  std::vector<int> lengths(weights.size());
  // The lambda receives itself as an argument to recurse. Code space is counted in units of
  // 2^-maxLen: weights 3, 1, 1 with limit 2 take lengths 1, 2, 2, using 2 + 1 + 1 of 4 units at
  // cost 7. Starting at the previous length loses nothing, as some cheapest code gives heavier
  // symbols no longer codes.
  auto next = [&](auto& self, size_t i, int from, int kraft, uint64_t cost) -> void {
    if (i == weights.size()) {
      best = std::min(best, cost);
      return;
    }
    for (int len = from; len <= maxLen; ++len)
      if (kraft + (1 << (maxLen - len)) <= 1 << maxLen)
        self(self, i + 1, len, kraft + (1 << (maxLen - len)), cost + uint64_t{weights[i]} * len);
  };
  next(next, 0, 1, 0, 0);
  return best;
}

TEST(CodeLengths, TheCodeIsTheCheapestWithinTheLimitAndUnusedSymbolsGetNone) {
  std::mt19937 rng(139);
  for (int round = 0; round < 400; ++round) {
    int count = 2 + static_cast<int>(rng() % 9);
    std::vector<uint32_t> weights(count), used;
    for (uint32_t& w : weights) {
      // Few distinct values, so that equal weights are common; some unused.
      w = rng() % 4 == 0 ? 0 : 1 + rng() % (round % 2 ? 6 : 300);
      if (w != 0) used.push_back(w);
    }
    // With fewer than two used symbols the code cannot be full, so the checks below would not
    // apply; the next test covers that case.
    if (used.size() < 2) continue;
    // The limit must leave room for a code of every symbol, used or not.
    for (int maxLen = std::bit_width(static_cast<unsigned>(count)); maxLen <= 6; ++maxLen) {
      uint8_t lengths[16];
      GenerateCodeLengths(maxLen, weights.data(), count, lengths);
      uint64_t cost = 0;
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(lengths[i] == 0, weights[i] == 0) << "round " << round << " symbol " << i;
        EXPECT_LE(lengths[i], maxLen);
        cost += uint64_t{weights[i]} * lengths[i];
      }
      EXPECT_EQ(KraftSum(lengths, count), 1 << 15) << "round " << round << " limit " << maxLen;
      // Costs are compared, not lengths, because equal weights allow several different codes of
      // the same least cost.
      EXPECT_EQ(cost, LeastCost(used, maxLen)) << "round " << round << " limit " << maxLen;
    }
  }
}

TEST(CodeLengths, NoOrOneUsedSymbolGetsALengthOneCode) {
  uint32_t none[5] = {}, one[5] = {0, 0, 0, 9, 0};
  uint8_t lengths[5];
  GenerateCodeLengths(15, none, 5, lengths);
  // With nothing used, symbol 0 still gets a code.
  EXPECT_EQ(TBytes(lengths, lengths + 5), (TBytes{1, 0, 0, 0, 0}));
  GenerateCodeLengths(15, one, 5, lengths);
  EXPECT_EQ(TBytes(lengths, lengths + 5), (TBytes{0, 0, 0, 1, 0}));
  EXPECT_THROW(GenerateCodeLengths(16, one, 5, lengths), EDfAssertionFailed);
  // The limit is checked against all five symbols, though one is used: 2 bits give just 4 codes.
  // The call before fails because 16 exceeds the longest length, 15.
  EXPECT_THROW(GenerateCodeLengths(2, one, 5, lengths), EDfAssertionFailed);
}

TEST(Logger, LinesEndInCrLfAndTheFileIsWrittenWhenFreed) {
  const std::string path = (TestCaseScratchFolder("vx-deflate") / "deflate.log").string();
  {
    // The inner scope ends the logger's life before the file is read back, since its destructor
    // does the writing.
    TAbLogger log(path);
    log.WriteLine("first");
    TBytes big(5000, 'x');
    EXPECT_EQ(log.Write(big.data(), static_cast<int64_t>(big.size())), 5000);
    // Seeking to the end reports the size: 5 letters, CR LF and 5000 bytes. A seek to position 3
    // is refused.
    EXPECT_EQ(log.Seek(0, soEnd), 5007);
    EXPECT_THROW(log.Seek(3, soBeginning), EDfAssertionFailed);
  }
  std::ifstream f(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "first\r\n" + std::string(5000, 'x'));
  std::remove(path.c_str());
  EXPECT_THROW(TAbLogger(""), EDfAssertionFailed);
}

TEST(Logger, InflateLogsItsStartAndTheCauseOfAFailure) {
  const std::string path = (TestCaseScratchFolder("vx-deflate") / "inflate.log").string();
  TAbDeflateHelper h;
  h.SetLogFileName(path);
  // The low bits of 0x07 read as a final block of type 3, which deflate reserves, so decoding
  // fails at the first header. The helper is still alive when the log is read, so the file must be
  // complete once the exception arrives here.
  EXPECT_THROW(InflateBytes({0x07}, &h), EAbInflateError);
  std::ifstream f(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "INFLATING STREAM...\r\nNeed to recompile the app with UseLogging turned on\r\n"
            "Internal exception raised: starting new block, but invalid block type [Inflate]\r\n");
  std::remove(path.c_str());
}

}  // namespace
