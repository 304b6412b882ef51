// A test run writes and reads every column by every path, but each path
// takes only a share of the column's values: the shares turn with the
// column's number and the path's, so that the paths together still take
// every value and each run meets every column on every path.
// VX_FULL_WRITE_SWEEP=1 gives every path every value.
#pragma once

#include <cstdlib>

#include "tests/sql/value_kinds/value_kinds.h"

namespace value_kinds {

inline bool FullWriteSweep() {
  static const bool full = std::getenv("VX_FULL_WRITE_SWEEP") != nullptr;
  return full;
}

// column with one value in parts, those at positions i where
// (i + turn) % parts == 0; at least two where the column has two, as an
// edit writes one value over another, unless least says one.
inline Column Share(const Column& column, int turn, int parts, std::size_t least = 2) {
  if (FullWriteSweep() || parts <= 1) return column;
  Column share = column;
  share.values.clear();
  const std::size_t count = column.values.size();
  if (count == 0) return share;
  const std::size_t first = static_cast<std::size_t>((parts - turn % parts) % parts) % count;
  for (std::size_t i = first; i < count; i += static_cast<std::size_t>(parts)) share.values.push_back(column.values[i]);
  if (share.values.size() < least && count >= 2) share.values.push_back(column.values[(first + 1) % count]);
  return share;
}

}  // namespace value_kinds
