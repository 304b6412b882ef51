// TZRowPool: row buffers of one size carved out of a few large blocks, so that
// caching a million rows costs a few hundred allocations rather than one per
// row. A buffer given back is handed out again by the next Take; the blocks
// are freed together with the pool, so every buffer dies with it. The pool
// deals in raw memory only: initialising and clearing rows (and releasing
// their blobs) stay with the row accessor. Full-size blocks of a pool that
// dies are kept for the next pools (up to a cap; past the first 64 MiB the
// system is free to take their pages back when it needs them), so that a
// query run again does not fault its whole cache in anew.
#pragma once

#include <cstddef>
#include <vector>

#include "sql/core/dbc/row_buffer.h"

// Full-size blocks, aligned so that the system may back each with one huge
// page, shared by the row pools and the row lists. TakeRowBlock raises
// EOutOfMemory when memory runs out; every block goes back through
// GiveRowBlock, which keeps it for the next taker while under the cap (128
// blocks, the first 32 of them unmarked; never more than the process once
// had out at once).
inline constexpr std::size_t kRowBlockBytes = 2 * 1024 * 1024;
void* TakeRowBlock();
void GiveRowBlock(void* block) noexcept;
// Blocks kept for the next takers, of the whole process.
std::size_t SpareRowBlocks();

class TZRowPool {
public:
  explicit TZRowPool(int rowSize);
  ~TZRowPool();
  TZRowPool(const TZRowPool&) = delete;
  TZRowPool& operator=(const TZRowPool&) = delete;

  // Uninitialised memory for one row; EOutOfMemory when memory runs out.
  // The common case, the next slot of the current block, is inline: a cache
  // takes one row per fetched row.
  TZRowBuffer* Take() {
    if (!marksMemory_ && !freeList_ && end_ - next_ >= static_cast<std::ptrdiff_t>(slotSize_)) {
      std::byte* slot = next_;
      next_ += slotSize_;
      return reinterpret_cast<TZRowBuffer*>(slot);
    }
    return TakeSlot();
  }
  // count buffers into rows, as Take each, in one call (a cache taking rows
  // a batch at a time); should memory run out, none is taken.
  void Take(TZRowBuffer** rows, std::size_t count);
  // count buffers side by side, SlotSize bytes apart, when the current
  // block has them and no buffer given back waits to be taken again; else
  // none (null). Inline, so that a cache may mark its rows as it lists them.
  std::byte* TakeRun(std::size_t count) {
    if (marksMemory_ || freeList_ || static_cast<std::size_t>(end_ - next_) < count * slotSize_) return nullptr;
    std::byte* run = next_;
    next_ += count * slotSize_;
    return run;
  }
  std::size_t SlotSize() const { return slotSize_; }
  // A buffer from Take of this pool, not used again until Take returns it.
  // Never throws, so disposal paths may rely on it.
  void Give(TZRowBuffer* buffer) noexcept;
  // Whether the pool marks the memory it has not handed out (built with
  // AddressSanitizer); then every Take goes through TakeSlot.
  static bool MarksMemory();

private:

  // Every case of Take, with the sanitizer's marks where it runs.
  TZRowBuffer* TakeSlot();

  struct Block {
    void* memory;
    std::size_t bytes;
  };

  std::size_t rowSize_;
  // A free slot holds the link to the next one, so a slot is never smaller
  // than a pointer.
  std::size_t slotSize_;
  // Rows in the next block; doubles while small, so a small result stays
  // small, then fills a full-size block.
  std::size_t nextBlockRows_;
  // MarksMemory, kept by the pool: decided where the pool is compiled, so
  // that code built without the sanitizer and linked with a pool built with
  // it takes its rows the marked way too.
  const bool marksMemory_;
  std::vector<Block> blocks_;
  std::byte* freeList_ = nullptr;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};
