// The row list's growth: the first list, then one block at a time.
#include "sql/core/dbc/row_list.h"

void TZRowList::push_back(TZRowBuffer* row) {
  if (size_ < kBlockRows) {
    head_.push_back(row);
  } else {
    const std::size_t offset = size_ % kBlockRows;
    if (offset == 0) {
      blocks_.reserve(blocks_.size() + 1);  // so that no block can leak below
      blocks_.push_back(static_cast<TZRowBuffer**>(TakeRowBlock()));
    }
    blocks_.back()[offset] = row;
  }
  ++size_;
}

void TZRowList::clear() noexcept {
  for (TZRowBuffer** block : blocks_) GiveRowBlock(block);
  blocks_.clear();
  head_.clear();
  size_ = 0;
}
