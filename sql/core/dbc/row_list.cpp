// The row list's growth: the first list, then one block at a time.
#include "sql/core/dbc/row_list.h"

void TZRowList::PushIntoNewBlock(TZRowBuffer* row) {
  blocks_.reserve(blocks_.size() + 1);  // so that no block can leak below
  blocks_.push_back(static_cast<TZRowBuffer**>(TakeRowBlock()));
  blocks_.back()[0] = row;
  ++size_;
}

void TZRowList::clear() noexcept {
  for (TZRowBuffer** block : blocks_) GiveRowBlock(block);
  blocks_.clear();
  head_.clear();
  size_ = 0;
}
