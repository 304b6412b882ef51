// The row list's growth: the first list, then one block at a time.
#include "sql/core/dbc/row_list.h"

#include <algorithm>

void TZRowList::PushIntoNewBlock(TZRowBuffer* row) {
  blocks_.reserve(blocks_.size() + 1);  // so that no block can leak below
  blocks_.push_back(static_cast<TZRowBuffer**>(TakeRowBlock()));
  blocks_.back()[0] = row;
  ++size_;
}

void TZRowList::append(TZRowBuffer* const* rows, std::size_t count) {
  while (count != 0) {
    std::size_t taken = 1;
    if (size_ < kBlockRows) {
      taken = std::min(count, kBlockRows - size_);
      head_.insert(head_.end(), rows, rows + taken);
      blocks_.front() = head_.data();
      size_ += taken;
    } else if (const std::size_t at = size_ % kBlockRows; at != 0) {
      taken = std::min(count, kBlockRows - at);
      std::copy_n(rows, taken, blocks_.back() + at);
      size_ += taken;
    } else {
      PushIntoNewBlock(*rows);
    }
    rows += taken;
    count -= taken;
  }
}

void TZRowList::clear() noexcept {
  for (std::size_t i = 1; i < blocks_.size(); ++i) GiveRowBlock(blocks_[i]);
  blocks_.resize(1);
  head_.clear();
  size_ = 0;
}
