// The decoded stream a compressed tar is read through: a walk's reader reads
// back its read-ahead piece and a header before it without the decoder
// running again, yet holds little behind its position; a stream that cannot
// decode anew (the new tar an encoder reads) gives back far more.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "archive/ab_pipe_streams.h"
#include "tests/support/build_paths.h"

namespace {

constexpr int64_t kSize = 6 << 20, kPiece = 64 << 10;

char ByteAt(int64_t i) { return static_cast<char>(i * 131 + i / 509); }

// Writes kSize bytes in pieces of odd size, counting its runs.
TAbDecodedStream::TDecoder Counting(std::atomic<int>& runs) {
  return [&runs](TStream& out) {
    ++runs;
    std::string piece;
    for (int64_t at = 0; at < kSize; at += static_cast<int64_t>(piece.size())) {
      piece.resize(static_cast<size_t>(std::min<int64_t>(40000, kSize - at)));
      for (size_t i = 0; i < piece.size(); ++i) piece[i] = ByteAt(at + static_cast<int64_t>(i));
      out.WriteBuffer(piece.data(), static_cast<int64_t>(piece.size()));
    }
  };
}

// Reads count bytes at the stream's position and checks they are the decoder's.
void ExpectBytes(TStream& s, int64_t count) {
  const int64_t at = s.Position();
  std::string got(static_cast<size_t>(count), '\0');
  ASSERT_EQ(s.Read(got.data(), count), count) << "at " << at;
  for (int64_t i = 0; i < count; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], ByteAt(at + i)) << "at " << at + i;
}

size_t HeapInUse() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

TEST(DecodedStream, AWalkReadsBackAPieceAndAHeaderWithoutDecodingAgainAndHoldsLittle) {
  std::atomic<int> runs = 0;
  const size_t heapBefore = HeapInUse();
  TAbDecodedStream s(Counting(runs));
  s.KeepLittleBehind();
  size_t heapMost = heapBefore;
  // As a tar reader's read-ahead walks: a piece on, then back to a header
  // at its start and the block before it.
  for (int64_t at = 0; at + 2 * kPiece < kSize; at += kPiece + 512) {
    s.Seek(at + kPiece, soBeginning);
    ExpectBytes(s, kPiece);
    s.Seek(-(kPiece + 512), soCurrent);
    ExpectBytes(s, 512);
    heapMost = std::max(heapMost, HeapInUse());
  }
  EXPECT_EQ(runs, 1);
  if (!BuiltWithAddressSanitizer()) {
    EXPECT_LT(heapMost - heapBefore, size_t{1} << 20);
  }
  // Further back it decodes anew, and gives the same bytes.
  s.Seek(kSize / 2, soBeginning);
  ExpectBytes(s, kPiece);
  EXPECT_EQ(runs, 2);
}

TEST(DecodedStream, AStreamThatCannotDecodeAnewGivesBackMoreThanADeflateBlock) {
  std::atomic<int> runs = 0;
  TAbDecodedStream s(Counting(runs), false);
  s.Seek(3 << 20, soBeginning);
  ExpectBytes(s, kPiece);
  s.Seek(-(3 << 19), soCurrent);
  ExpectBytes(s, 3 << 19);
  EXPECT_EQ(runs, 1);
  s.Seek(0, soBeginning);
  std::string byte(1, '\0');
  EXPECT_ANY_THROW(s.Read(byte.data(), 1));
  // What it keeps is every byte of 2 MiB behind where it read, to the first.
  TAbDecodedStream t(Counting(runs), false);
  t.Seek(3 << 20, soBeginning);
  ExpectBytes(t, 1);
  t.Seek(1 << 20, soBeginning);
  ExpectBytes(t, 2 << 20);
  EXPECT_EQ(runs, 2);
}

}  // namespace
