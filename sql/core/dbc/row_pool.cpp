// The row pool: bump allocation inside blocks, a free list threaded through
// the rows given back. Under AddressSanitizer every byte not handed out is
// poisoned, so a row used after it went back to the pool is reported as it
// would be after free().
#include "sql/core/dbc/row_pool.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace {

// Under AddressSanitizer the memory not handed out is marked, so every Take
// goes through TakeSlot.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMarksMemory = true;
#elif defined(__has_feature)
constexpr bool kMarksMemory = __has_feature(address_sanitizer);
#else
constexpr bool kMarksMemory = false;
#endif

constexpr std::size_t kFirstBlockRows = 8;
// Blocks grow to 2 MiB, aligned so that the system may back each with one
// huge page: a large result then costs one page fault per block where 4 KiB
// pages cost 512, and first touches of fresh memory are most of what
// filling a large cache takes.
constexpr std::size_t kBlockBytes = kRowBlockBytes;
// The largest block taken from the C library.
constexpr std::size_t kSmallBlockBytes = 64 * 1024;

// The full-size blocks of dead pools, ready for the next ones. Fresh memory
// is dear: the system clears it, and under a hypervisor that has taken back
// a guest's free pages each 2 MiB costs milliseconds more, so a query of
// large rows run again should find all of its memory waiting. Blocks are
// made only when none is kept, so the process never keeps more than it once
// had out at once. While fewer than 32 wait unmarked, a block kept joins
// them as it is, written again at no cost; past them blocks are marked free
// to the system, which may take their pages back when it needs them (until
// then they cost no page fault, but the mark and the first write after it
// cost some 30 us a block, about a twentieth of filling it with rows). The
// unmarked ones are taken first, so that a process that once read a large
// result pays nothing more for its small ones. Under AddressSanitizer a
// kept block is poisoned, so that a row read after its result closed is
// reported while its block waits here.
class SpareBlocks {
public:
  SpareBlocks() {
    ready_.reserve(kReadyBlocks);
    marked_.reserve(kMaxBlocks - kReadyBlocks);
  }

  void* Take() {
    std::lock_guard lock(mutex_);
    std::vector<void*>& from = ready_.empty() ? marked_ : ready_;
    if (from.empty()) return nullptr;
    void* block = from.back();
    from.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(block, kBlockBytes);
    return block;
  }

  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return ready_.size() + marked_.size();
  }

  // False when the cap is reached: the caller frees the block. The room
  // for the lists is reserved, so keeping never allocates. A block is
  // marked before it is listed: once listed, another thread may take it and
  // write to it, and a late mark would let the system drop that writing.
  bool Keep(void* block) {
    std::lock_guard lock(mutex_);
    std::vector<void*>* to = &ready_;
    if (ready_.size() == kReadyBlocks) {
      if (marked_.size() == kMaxBlocks - kReadyBlocks) return false;
      madvise(block, kBlockBytes, MADV_FREE);
      to = &marked_;
    }
    ASAN_POISON_MEMORY_REGION(block, kBlockBytes);
    to->push_back(block);
    return true;
  }

private:
  // 256 MiB in all: the rows of a query of four million narrow rows, or of
  // 40,000 texts of 4 KB each laid out for 6 KB; 64 MiB of them unmarked.
  static constexpr std::size_t kMaxBlocks = 128;
  static constexpr std::size_t kReadyBlocks = 32;
  std::mutex mutex_;
  std::vector<void*> ready_;
  std::vector<void*> marked_;
};

// Never destroyed: a result set that a static object holds may die after it.
SpareBlocks& Spares() {
  static SpareBlocks* spares = new SpareBlocks;
  return *spares;
}

// A block of rows wider than a quarter of a full-size block may be larger
// than one: it comes from the C library.
bool FullSize(std::size_t bytes) { return bytes > kBlockBytes / 2 && bytes <= kBlockBytes; }

void* AllocateBlock(std::size_t bytes) { return FullSize(bytes) ? TakeRowBlock() : std::malloc(bytes); }

void FreeBlock(void* memory, std::size_t bytes) {
  if (FullSize(bytes)) GiveRowBlock(memory);
  else std::free(memory);
}

}  // namespace

void* TakeRowBlock() {
  if (void* block = Spares().Take()) return block;
  void* memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
  if (!memory) throw EOutOfMemory(SOutOfMemory);
  madvise(memory, kBlockBytes, MADV_HUGEPAGE);
  return memory;
}

void GiveRowBlock(void* block) noexcept {
  if (block && !Spares().Keep(block)) std::free(block);
}

std::size_t SpareRowBlocks() { return Spares().Count(); }

TZRowPool::TZRowPool(int rowSize)
    : rowSize_(static_cast<std::size_t>(rowSize)),
      slotSize_(std::max(rowSize_, sizeof(std::byte*))),
      nextBlockRows_(kFirstBlockRows),
      marksMemory_(kMarksMemory) {}

bool TZRowPool::MarksMemory() { return kMarksMemory; }

TZRowPool::~TZRowPool() {
  for (const Block& block : blocks_) {
    ASAN_UNPOISON_MEMORY_REGION(block.memory, block.bytes);
    FreeBlock(block.memory, block.bytes);
  }
}

TZRowBuffer* TZRowPool::TakeSlot() {
  std::byte* slot;
  if (freeList_) {
    slot = freeList_;
    ASAN_UNPOISON_MEMORY_REGION(slot, slotSize_);
    std::memcpy(&freeList_, slot, sizeof freeList_);
  } else {
    if (end_ - next_ < static_cast<std::ptrdiff_t>(slotSize_)) {
      std::size_t bytes = nextBlockRows_ * slotSize_;
      blocks_.reserve(blocks_.size() + 1);  // so that no block can leak below
      void* memory = AllocateBlock(bytes);
      if (!memory) throw EOutOfMemory(SOutOfMemory);
      blocks_.push_back({memory, bytes});
      ASAN_POISON_MEMORY_REGION(memory, bytes);
      next_ = static_cast<std::byte*>(memory);
      end_ = next_ + bytes;
      nextBlockRows_ = std::max(nextBlockRows_, std::min(nextBlockRows_ * 2, kBlockBytes / slotSize_));
      // Past a small result the next block is a full-size one: freed, a
      // large block from the C library would go back to the system, and the
      // next query would fault it in anew.
      if (nextBlockRows_ * slotSize_ > kSmallBlockBytes)
        nextBlockRows_ = std::max(nextBlockRows_, kBlockBytes / slotSize_);
    }
    slot = next_;
    next_ += slotSize_;
    ASAN_UNPOISON_MEMORY_REGION(slot, slotSize_);
  }
  // Only the row's own bytes are the caller's; the rest of a slot stays poisoned.
  ASAN_POISON_MEMORY_REGION(slot + rowSize_, slotSize_ - rowSize_);
  return reinterpret_cast<TZRowBuffer*>(slot);
}

void TZRowPool::Take(TZRowBuffer** rows, std::size_t count) {
  std::size_t k = 0;
  try {
    while (k < count) {
      if (!kMarksMemory && !freeList_) {
        // The current block's room at once, the pool's state in locals.
        std::byte* next = next_;
        const std::size_t room = static_cast<std::size_t>(end_ - next) / slotSize_;
        for (const std::size_t last = k + std::min(room, count - k); k < last; ++k, next += slotSize_)
          rows[k] = reinterpret_cast<TZRowBuffer*>(next);
        next_ = next;
        if (k == count) break;
      }
      rows[k] = TakeSlot();
      ++k;
    }
  } catch (...) {
    while (k != 0) Give(rows[--k]);
    throw;
  }
}

void TZRowPool::Give(TZRowBuffer* buffer) noexcept {
  if (!buffer) return;
  auto* slot = reinterpret_cast<std::byte*>(buffer);
  ASAN_UNPOISON_MEMORY_REGION(slot, slotSize_);
  std::memcpy(slot, &freeList_, sizeof freeList_);
  freeList_ = slot;
  ASAN_POISON_MEMORY_REGION(slot, slotSize_);
}
