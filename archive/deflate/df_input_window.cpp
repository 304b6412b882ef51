// The encoder's input window: reading ahead, sliding and progress.
#include "archive/deflate/df_input_window.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "archive/deflate/df_tables.h"

namespace {
constexpr int32_t kMaxWindow = 32768;    // two windows must fit 16-bit positions
constexpr int64_t kProgressStep = 4096;  // bytes between progress reports
constexpr int32_t kPadding = 8;          // lets the match finder load whole words

// Each 16-bit lane of the bytes (a multiple of 16) less w, one below w
// becoming 0 (none): a saturating subtraction, eight lanes at a time where
// the processor has it. A slide rebases 320 KB of heads and links for every
// 32 KB of input, so this loop is a good part of the encoder's time.
void RebaseLanes(void* data, size_t bytes, uint16_t w) {
  auto* p = static_cast<uint8_t*>(data);
#if defined(__SSE2__)
  const __m128i by = _mm_set1_epi16(static_cast<short>(w));
  for (size_t i = 0; i < bytes; i += 16) {
    auto* at = reinterpret_cast<__m128i*>(p + i);
    _mm_storeu_si128(at, _mm_subs_epu16(_mm_loadu_si128(at), by));
  }
#else
  for (size_t i = 0; i < bytes; i += 2) {
    uint16_t v;
    std::memcpy(&v, p + i, 2);
    v = static_cast<uint16_t>(v >= w ? v - w : 0);
    std::memcpy(p + i, &v, 2);
  }
#endif
}

// Count elements of T from a spare buffer of the thread, kept in Store.
template <typename T>
T* TakeSpare(std::unique_ptr<uint8_t[]>& store, size_t count, bool zeroed) {
  store = zeroed ? detail::DfSpareBuffers::TakeZeroed(count * sizeof(T)) : detail::DfSpareBuffers::Take(count * sizeof(T));
  return reinterpret_cast<T*>(store.get());
}
}  // namespace

TAbDfInputWindow::TAbDfInputWindow(TStream* source, int32_t windowSize, bool deflate64, bool useCrc32,
                                   int32_t chainLimit, const TAbProgressCallback& progress,
                                   int64_t sourceSize)
    : source_(source), useCrc32_(useCrc32), checksum_(useCrc32 ? 0xFFFFFFFFu : 1u),
      chainLimit_(chainLimit), progress_(progress), sourceSize_(sourceSize) {
  // The window is a power of two of at most 32 KB, also for Deflate64, whose
  // longer matches are then limited to half the window so that a whole match
  // always fits the look-ahead.
  windowSize_ = 1024;
  while (windowSize_ < kMaxWindow && windowSize_ * 2 <= windowSize) windowSize_ *= 2;
  windowMask_ = windowSize_ - 1;
  maxMatch_ = deflate64 ? windowSize_ / 2 : detail::kMaxMatch;
  minLookAhead_ = maxMatch_ + detail::kMinMatch + 1;
  bufSize_ = 2 * windowSize_;
  // Only the hash heads must start empty: a chain link is read only at a
  // position inserted by this run, and a byte of the buffer only where this
  // run wrote it (or past the input's end, see Fill).
  buf_ = TakeSpare<uint8_t>(bufStore_, static_cast<size_t>(bufSize_) + kPadding, false);
  head_ = TakeSpare<uint16_t>(headStore_, kHashSize, true);
  links_ = TakeSpare<uint64_t>(linksStore_, static_cast<size_t>(windowSize_), false);
  nextReport_ = (progress_ && sourceSize_ > 0) ? kProgressStep : INT64_MAX;
  Fill();
}

TAbDfInputWindow::~TAbDfInputWindow() {
  ClearHeads();
  detail::DfSpareBuffers::Give(std::move(bufStore_), static_cast<size_t>(bufSize_) + kPadding);
  detail::DfSpareBuffers::Give(std::move(headStore_), kHashSize * sizeof(uint16_t), true);
  detail::DfSpareBuffers::Give(std::move(linksStore_), static_cast<size_t>(windowSize_) * sizeof(uint64_t));
}

void TAbDfInputWindow::Fill() {
  while (more_ && end_ - cur_ < minLookAhead_) {
    if (end_ == bufSize_) Slide();
    int64_t got = source_->Read(buf_ + end_, bufSize_ - end_);
    if (got <= 0) {
      more_ = false;
      // The hashes of the last positions read up to three bytes past the
      // end; zeros there make them, and so ClearHeads, depend on this input only.
      std::memset(buf_ + end_, 0, kPadding);
      break;
    }
    if (useCrc32_) UpdateCrc32(checksum_, buf_ + end_, static_cast<size_t>(got));
    else UpdateAdler32(checksum_, buf_ + end_, static_cast<size_t>(got));
    end_ += static_cast<int32_t>(got);
  }
}

// A small input that never slid set only the heads of its own positions,
// whose bytes are all still in the buffer: hashing them again finds those
// heads, at far less cost than clearing all of them.
void TAbDfInputWindow::ClearHeads() {
  constexpr auto kRehashLimit = static_cast<int32_t>(kHashSize / 16);
  if (base_ == 0 && end_ <= kRehashLimit) {
    for (int32_t p = 0; p < end_; ++p) head_[Hash(p)] = 0;
  } else {
    std::memset(head_, 0, kHashSize * sizeof(uint16_t));
  }
}

// Drops the oldest window size of bytes and the chain positions in them.
void TAbDfInputWindow::Slide() {
  int32_t w = windowSize_;
  std::memmove(buf_, buf_ + w, static_cast<size_t>(end_ - w));
  cur_ -= w;
  end_ -= w;
  base_ += w;
  // Every position is below 2w: one at or past w moves down, the others
  // leave the window. A link's lanes are positions like the heads.
  RebaseLanes(head_, kHashSize * sizeof(uint16_t), static_cast<uint16_t>(w));
  RebaseLanes(links_, static_cast<size_t>(w) * sizeof(uint64_t), static_cast<uint16_t>(w));
}

void TAbDfInputWindow::Advance(int32_t count, int32_t hashCount) {
  detail::DfAssert(count == hashCount || count == hashCount + 1,
                   "TAbDfInputWindow.Advance: the parameters are plain wrong");
  detail::DfAssert(count <= end_ - cur_, "TAbDfInputWindow.Advance: seem to be advancing into the unknown");
  int32_t p = cur_ + (count - hashCount);
  for (int32_t stop = cur_ + count; p < stop; ++p) Insert(p);
  cur_ += count;
  Consumed(count);
  if (end_ - cur_ < minLookAhead_ && more_) Fill();
}

void TAbDfInputWindow::ReportProgress() {
  nextReport_ = (consumed_ / kProgressStep + 1) * kProgressStep;
  progress_(static_cast<int32_t>(std::lrint(static_cast<double>(consumed_) * 100.0 / sourceSize_)));
}
