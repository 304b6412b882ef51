// TZRowList: the list of a cache's rows in order. The first rows live in a
// list that grows as usual, so a small result stays small; from there on
// the list adds full-size blocks of the row pools' memory and never moves
// what it holds, so a large result neither copies its list as it grows nor
// faults fresh memory in for it on every query. The first list counts as
// block 0, so that every row is found the same way.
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

  // Inline but for a new block.
  void push_back(TZRowBuffer* row) {
    if (size_ < kBlockRows) {
      head_.push_back(row);
      blocks_.front() = head_.data();
    } else if (size_ % kBlockRows != 0) blocks_.back()[size_ % kBlockRows] = row;
    else return PushIntoNewBlock(row);
    ++size_;
  }
  // count rows in order, as push_back of each but in one call. Should it
  // raise (memory runs out), the rows listed so far stay listed.
  void append(TZRowBuffer* const* rows, std::size_t count);
  // Room for count rows in the first list; the blocks come as they are needed.
  void reserve(std::size_t count) {
    head_.reserve(count < kBlockRows ? count : kBlockRows);
    blocks_.front() = head_.data();
  }
  void clear() noexcept;

private:
  void PushIntoNewBlock(TZRowBuffer* row);

  static constexpr std::size_t kBlockRows = kRowBlockBytes / sizeof(TZRowBuffer*);

  std::vector<TZRowBuffer*> head_;
  // Block 0 is head_'s memory, the rest full-size blocks.
  std::vector<TZRowBuffer**> blocks_;
  std::size_t size_ = 0;
};
