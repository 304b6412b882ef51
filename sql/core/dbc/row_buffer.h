// TZRowBuffer: one cached row as a flat block of memory, shared by the cached
// result sets and the dataset layer's record buffers. A six-byte header (row
// identity, change state, bookmark flag) is followed by the column area, whose
// layout a TZRowAccessor computes. Little-endian, no alignment, no padding.
#pragma once

#include <bit>
#include <cstdint>

// Change state of a cached row, kept in the buffer header.
enum TZRowUpdateType : std::uint8_t {
  utUnmodified = 0,
  utModified = 1,
  utInserted = 2,
  utDeleted = 3,
};

static_assert(std::endian::native == std::endian::little, "row buffers are little-endian in memory");

#pragma pack(push, 1)
struct TZRowBuffer {
  // Identity of the row inside one cache; 0 after InitBuffer, -1 after ClearBuffer.
  std::int32_t Index;
  // A TZRowUpdateType.
  std::uint8_t UpdateType;
  // Owned by the dataset layer; the accessor only resets and copies it.
  std::uint8_t BookmarkFlag;

  // The column area begins right after the header.
  std::uint8_t* Columns() { return reinterpret_cast<std::uint8_t*>(this) + sizeof(TZRowBuffer); }
  const std::uint8_t* Columns() const {
    return reinterpret_cast<const std::uint8_t*>(this) + sizeof(TZRowBuffer);
  }
};
#pragma pack(pop)

inline constexpr int kRowHeaderSize = 6;
// A column's first byte: anything but 0 marks it null. A fresh buffer's
// columns hold kNullByte: never written. A column set null holds
// kAssignedNullByte, so that a new row tells a NULL its user gave from a
// field never assigned, which the column's default fills.
inline constexpr std::uint8_t kNullByte = 1;
inline constexpr std::uint8_t kAssignedNullByte = 2;
// A column whose value the result refused as it read the row holds
// kRefusedByte: no value, and every read of it raises the refusal again.
inline constexpr std::uint8_t kRefusedByte = 3;
static_assert(sizeof(TZRowBuffer) == kRowHeaderSize);
