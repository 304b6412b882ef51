// The row list's growth: the first list, then one block at a time.
#include "sql/core/dbc/row_list.h"

#include <algorithm>

void TZRowList::GrowHead(std::size_t count) {
  if (headInBlock_) return;  // a block's room already
  count = std::min(count, kBlockRows);
  if (count <= kSmallHeadRows) {
    head_.resize(std::max(count, std::min(std::max<std::size_t>(2 * headRoom_, 8), kSmallHeadRows)));
    blocks_.front() = head_.data();
    headRoom_ = head_.size();
    return;
  }
  auto* block = static_cast<TZRowBuffer**>(TakeRowBlock());
  std::copy_n(blocks_.front(), size_, block);
  blocks_.front() = block;
  headInBlock_ = true;
  headRoom_ = kBlockRows;
  head_ = std::vector<TZRowBuffer*>();
}

void TZRowList::AddBlock() {
  blocks_.reserve(blocks_.size() + 1);  // so that no block can leak below
  blocks_.push_back(static_cast<TZRowBuffer**>(TakeRowBlock()));
}

void TZRowList::PushAtEdge(TZRowBuffer* row) { append(&row, 1); }

void TZRowList::append(TZRowBuffer* const* rows, std::size_t count) {
  while (count != 0) {
    std::size_t taken;
    if (size_ < kBlockRows) {
      if (size_ == headRoom_) GrowHead(size_ + count);
      taken = std::min(count, headRoom_ - size_);
      std::copy_n(rows, taken, blocks_.front() + size_);
    } else {
      const std::size_t at = size_ % kBlockRows;
      if (at == 0) AddBlock();
      taken = std::min(count, kBlockRows - at);
      std::copy_n(rows, taken, blocks_.back() + at);
    }
    size_ += taken;
    rows += taken;
    count -= taken;
  }
}

void TZRowList::clear() noexcept {
  for (std::size_t i = 1; i < blocks_.size(); ++i) GiveRowBlock(blocks_[i]);
  if (headInBlock_) GiveRowBlock(blocks_.front());
  blocks_.resize(1);
  blocks_.front() = head_.data();
  headInBlock_ = false;
  headRoom_ = head_.size();
  size_ = 0;
}
