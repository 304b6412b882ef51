// TZRowList: the list of a cache's rows in order. The first rows live in a
// list that grows as usual up to a few thousand rows, so a small result
// stays small; past that the first list moves into a full-size block of the
// row pools' memory, and the list adds more such blocks and never moves what
// it holds, so a large result neither copies its list as it grows nor faults
// fresh memory in for it on every query (freed memory of a large list would
// go back to the system and be faulted in again by the next query). The
// first list counts as block 0, so that every row is found the same way.
#pragma once

#include <cstddef>
#include <vector>

#include "sql/core/dbc/row_buffer.h"
#include "sql/core/dbc/row_pool.h"

class TZRowList {
public:
  TZRowList() : blocks_(1, nullptr) {}
  ~TZRowList() { clear(); }
  TZRowList(const TZRowList&) = delete;
  TZRowList& operator=(const TZRowList&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  TZRowBuffer*& operator[](std::size_t i) {
    return blocks_[i / kBlockRows][i % kBlockRows];
  }
  TZRowBuffer* operator[](std::size_t i) const { return const_cast<TZRowList&>(*this)[i]; }

  // Inline but for a new block or a larger first list.
  void push_back(TZRowBuffer* row) {
    if (size_ < headRoom_) blocks_.front()[size_] = row;
    else if (size_ > kBlockRows && size_ % kBlockRows != 0) blocks_.back()[size_ % kBlockRows] = row;
    else return PushAtEdge(row);
    ++size_;
  }
  // count rows in order, as push_back of each but in one call. Should it
  // raise (memory runs out), the rows listed so far stay listed.
  void append(TZRowBuffer* const* rows, std::size_t count);
  // Room for count rows in the first list (a block's at most); the other
  // blocks come as they are needed.
  void reserve(std::size_t count) {
    if (count > headRoom_) GrowHead(count);
  }
  void clear() noexcept;

private:
  void PushAtEdge(TZRowBuffer* row);
  // The first list with room for at least count rows (a block's at most),
  // its rows kept: a larger list of its own while small, else a block.
  void GrowHead(std::size_t count);
  void AddBlock();

  static constexpr std::size_t kBlockRows = kRowBlockBytes / sizeof(TZRowBuffer*);

  // The most rows the first list holds in memory of its own.
  static constexpr std::size_t kSmallHeadRows = 4096;

  // The small first list's memory, all of it room (headRoom_ rows).
  std::vector<TZRowBuffer*> head_;
  bool headInBlock_ = false;
  std::size_t headRoom_ = 0;
  // Block 0 is head_'s memory or a full-size block, the rest full-size blocks.
  std::vector<TZRowBuffer**> blocks_;
  std::size_t size_ = 0;
};
