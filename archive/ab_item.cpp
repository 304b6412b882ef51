// Archive item, the hashed item list and the extra-field record block.
#include "archive/ab_item.h"

#include <algorithm>
#include <cstring>

#include "archive/ab_exceptions.h"
#include "archive/ab_utils.h"
#include "platform/rtl/byte_order.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// The largest size that still fits 32 unsigned bits; the check uses a plain greater-than, so
// exactly this value is accepted.
constexpr int64_t kMaxItemSize = 4294967295LL;
constexpr int kRecordHeaderSize = 4;

}  // namespace

// --- TAbArchiveItem -----------------------------------------------------------

std::string TAbArchiveItem::GetUtf8FileName() const { return AnsiToUtf8(GetFileName()); }

uint32_t TAbArchiveItem::GetNativeFileAttributes() const {
  return GetIsDirectory() ? faDirectory : 0;
}

void TAbArchiveItem::SetFileName(const AnsiString& value) {
  // An indexed item moves to the bucket of its new name.
  TAbArchiveList* list = list_;
  // The old name must still be in place here, since Unlink finds the bucket by hashing
  // GetFileName. Unlink also clears list_, so the owner is held in a local for the Link that
  // follows the change.
  if (list) list->Unlink(this);
  fileName_ = value;
  if (list) list->Link(this);
}

void TAbArchiveItem::SetUncompressedSize(int64_t value) {
  if (value > kMaxItemSize) throw EAbFileTooLarge();
  uncompressedSize_ = value;
}

TDateTime TAbArchiveItem::GetLastModTimeAsDateTime() const {
  return DosDateTimeToDateTime(GetLastModFileDate(), GetLastModFileTime());
}

void TAbArchiveItem::SetLastModTimeAsDateTime(TDateTime value) {
  // The packed stamp has the date in its high word and the time in its low word: midnight of
  // 2000-01-01 is 0x28210000, giving date 0x2821 and time 0. Both halves go through the virtual
  // setters, so a format that overrides them is served too.
  uint32_t stamp = static_cast<uint32_t>(DateTimeToDosDateTime(value));
  SetLastModFileTime(static_cast<uint16_t>(stamp & 0xFFFF));
  SetLastModFileDate(static_cast<uint16_t>(stamp >> 16));
}

// --- TAbArchiveList -----------------------------------------------------------

TAbArchiveList::TAbArchiveList(bool ownsItems)
    : ownsItems_(ownsItems), buckets_(ownsItems ? kBucketCount : 0, nullptr) {}

TAbArchiveList::~TAbArchiveList() { Clear(); }

int TAbArchiveList::GenerateHash(const AnsiString& name) {
  uint32_t h = 0;
  for (unsigned char c : AnsiUpperCase(name)) {
    h = (h << 4) + c;
    uint32_t g = h & 0xF0000000u;
    // The top four bits are folded down and then cleared, so h stays within 28 bits and the next
    // shift loses nothing. "AB" gives 0x41, then 0x452 = 1106, and 1106 % 1021 = 85.
    if (g != 0) h ^= g >> 24;
    h &= ~g;
  }
  return static_cast<int>(h % kBucketCount);
}

// Every byte moves every bit of the result, so names that differ anywhere
// (file_1.txt, file_2.txt) spread over all the buckets, not only over those
// their last characters pick. Letters count as the names compare: ASCII
// letters without case.
uint32_t TAbArchiveList::NameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    // Names that SameText takes as equal must hash alike, or FindInChain would search the wrong
    // bucket.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  // Multiplication carries only towards higher bits; these shifts bring the high bits back down,
  // where the modulo by an even bucket count needs them.
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  return h ^ (h >> 16);
}

// Twice the buckets: a hash's new bucket, taken modulo the new count, lies
// in its old one, so each old chain splits in two with its order kept.
void TAbArchiveList::Grow() {
  std::vector<TAbArchiveItem*> old(buckets_.size() * 2, nullptr);
  // After the swap buckets_ is the doubled, empty table, which Link needs because BucketOf divides
  // by its current size. Hash 2000 moves from bucket 979 to 2000, while hash 3000 stays in 958.
  old.swap(buckets_);
  std::vector<TAbArchiveItem*> chain;
  for (TAbArchiveItem* head : old) {
    chain.clear();
    // The chain is collected first because Link overwrites nextItem_. Link also pushes at the
    // head, so relinking from the tail restores the order.
    for (TAbArchiveItem* item = head; item; item = item->nextItem_) chain.push_back(item);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) Link(*it);
  }
}

void TAbArchiveList::Link(TAbArchiveItem* item) {
  TAbArchiveItem*& head = buckets_[BucketOf(item->GetFileName())];
  item->nextItem_ = head;
  item->list_ = this;
  head = item;
}

void TAbArchiveList::Unlink(TAbArchiveItem* item) {
  // Walking the links rather than the items lets the head and a later item be removed the same
  // way. The item must still carry the name it was linked under.
  TAbArchiveItem** link = &buckets_[BucketOf(item->GetFileName())];
  while (*link && *link != item) link = &(*link)->nextItem_;
  if (*link) *link = item->nextItem_;
  item->nextItem_ = nullptr;
  item->list_ = nullptr;
}

int TAbArchiveList::Add(TAbArchiveItem* item) {
  if (ownsItems_) {
    // Growing comes before Link, so the new item goes straight to its final bucket. With 1021
    // buckets, the 2043rd item triggers the first doubling.
    if (items_.size() >= 2 * buckets_.size()) Grow();
    Link(item);
  }
  items_.push_back(item);
  return Count() - 1;
}

void TAbArchiveList::Clear() {
  if (ownsItems_) {
    for (TAbArchiveItem* item : items_) delete item;
    // The heads point to freed items by now and must be reset before the list is used again; the
    // bucket count stays as grown.
    std::fill(buckets_.begin(), buckets_.end(), nullptr);
  }
  items_.clear();
}

void TAbArchiveList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, {index}));
}

void TAbArchiveList::Delete(int index) {
  CheckIndex(index);
  TAbArchiveItem* item = items_[index];
  items_.erase(items_.begin() + index);
  if (ownsItems_) {
    // Unlink reads the item's name and chain link, so it has to run before the item is freed.
    Unlink(item);
    delete item;
  }
}

TAbArchiveItem* TAbArchiveList::Items(int index) const {
  CheckIndex(index);
  return items_[index];
}

// Only for owning lists: the others have no buckets, and BucketOf would divide by zero. With
// activeOnly the walk goes on past items pending deletion, so an active one behind them is still
// found.
TAbArchiveItem* TAbArchiveList::FindInChain(const AnsiString& name, bool activeOnly) const {
  for (TAbArchiveItem* item = buckets_[BucketOf(name)]; item; item = item->nextItem_)
    if (SameText(item->GetFileName(), name) && !(activeOnly && item->Action() == iaDelete)) return item;
  return nullptr;
}

int TAbArchiveList::Find(const AnsiString& name) const {
  if (ownsItems_) {
    TAbArchiveItem* found = FindInChain(name, false);
    if (!found) return -1;
    // The chain yields a pointer only; its index comes from comparing pointers, and an absent name
    // never reaches this scan.
    for (int i = 0; i < Count(); ++i)
      if (items_[i] == found) return i;
    return -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i]->GetFileName(), name)) return i;
  return -1;
}

bool TAbArchiveList::IsActiveDupe(const AnsiString& name) const {
  if (ownsItems_) return FindInChain(name, true) != nullptr;
  for (TAbArchiveItem* item : items_)
    if (SameText(item->GetFileName(), name) && item->Action() != iaDelete) return true;
  return false;
}

// --- TAbExtraField ------------------------------------------------------------

uint16_t TAbExtraField::ReadWord(int at) const {
  return GetLE16(&buffer_[at]);
}

void TAbExtraField::WriteWord(int at, uint16_t value) {
  PutLE16(&buffer_[at], value);
}

void TAbExtraField::Clear() {
  buffer_.clear();
  Changed();
}

bool TAbExtraField::FindNext(int& record) {
  // Record must be -1 or an offset that FindNext gave. In a 14-byte block whose first Size is 5,
  // the next record is at 0 + 4 + 5 = 9 with 5 bytes remaining; if it claims 10 data bytes, its
  // Size is lowered to 1. At the end Record keeps its value.
  int candidate = record < 0 ? 0 : record + kRecordHeaderSize + RecordSize(record);
  int remaining = static_cast<int>(buffer_.size()) - candidate;
  if (remaining < kRecordHeaderSize) return false;
  record = candidate;
  // The lowered Size is written into the block itself, so Get, Put and RemoveRecord can rely on
  // RecordSize once FindNext has reached the record.
  if (RecordSize(record) > remaining - kRecordHeaderSize)
    WriteWord(record + 2, static_cast<uint16_t>(remaining - kRecordHeaderSize));
  return true;
}

int TAbExtraField::FindField(uint16_t id) {
  int record = -1;
  while (FindNext(record))
    if (RecordId(record) == id) return record;
  return -1;
}

bool TAbExtraField::Get(uint16_t id, const uint8_t*& data, uint16_t& size) {
  int record = FindField(id);
  // The pointer leads into the block itself and holds only until the block is next changed.
  data = record < 0 ? nullptr : buffer_.data() + record + kRecordHeaderSize;
  size = record < 0 ? 0 : RecordSize(record);
  return record >= 0;
}

void TAbExtraField::RemoveRecord(int record) {
  auto first = buffer_.begin() + record;
  buffer_.erase(first, first + kRecordHeaderSize + RecordSize(record));
}

void TAbExtraField::Delete(uint16_t id) {
  int record = FindField(id);
  if (record < 0) return;
  RemoveRecord(record);
  Changed();
}

void TAbExtraField::Put(uint16_t id, const void* data, uint16_t size) {
  int record = FindField(id);
  // A record of equal size is overwritten where it stands; otherwise it is removed and a new one
  // appended, so its offset and the record order change. Data must then not point into this block,
  // as the removal and the resize move its bytes.
  if (record >= 0 && RecordSize(record) == size) {
    if (size) std::memcpy(buffer_.data() + record + kRecordHeaderSize, data, size);
    Changed();
    return;
  }
  if (record >= 0) RemoveRecord(record);
  int at = static_cast<int>(buffer_.size());
  buffer_.resize(at + kRecordHeaderSize + size);
  WriteWord(at, id);
  WriteWord(at + 2, size);
  if (size) std::memcpy(buffer_.data() + at + kRecordHeaderSize, data, size);
  Changed();
}

void TAbExtraField::LoadFromStream(TStream& stream, uint16_t size) {
  // Reading into a separate buffer keeps the old block whole when the stream ends early and
  // ReadBuffer throws. Unlike Assign, a load does not call Changed.
  std::vector<uint8_t> bytes(size);
  if (size) stream.ReadBuffer(bytes.data(), size);
  buffer_ = std::move(bytes);
}

void TAbExtraField::Assign(const std::vector<uint8_t>& bytes) {
  buffer_ = bytes;
  Changed();
}
