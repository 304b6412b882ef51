// The in-memory blob (see blobs.h).

#include "sql/core/dbc/blobs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/row_pool.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"

Ref<TZAbstractBlob> TZAbstractBlob::CreateWithData(const void* data, int size) {
  Ref<TZAbstractBlob> blob = MakeRef<TZAbstractBlob>();
  blob->BlobSize = size < 0 ? -1 : size;
  if (size > 0) blob->BlobData.assign(static_cast<const char*>(data), size);
  return blob;
}

void TZAbstractBlob::ReadStream(TStream* stream) {
  if (!stream) return;
  std::int64_t size = stream->Size();
  if (size > std::numeric_limits<int>::max()) throw ERangeError(SRangeError);
  AnsiString data(static_cast<std::size_t>(size), '\0');
  stream->SetPosition(0);
  stream->ReadBuffer(data.data(), size);
  BlobData = std::move(data);
  BlobSize = static_cast<int>(size);
}

AnsiString TZAbstractBlob::GetString() { return BlobSize > 0 ? BlobData : AnsiString(); }

void TZAbstractBlob::SetString(const AnsiString& value) {
  Clear();
  BlobData = value;
  BlobSize = static_cast<int>(value.size());
}

WideString TZAbstractBlob::GetUnicodeString() { return AnsiToWide(GetString()); }
void TZAbstractBlob::SetUnicodeString(const WideString& value) { SetString(WideToAnsi(value)); }

// Straight from the value: a copy of it as text first would cost a second copy.
TByteDynArray TZAbstractBlob::GetBytes() {
  if (BlobSize <= 0) return TByteDynArray();
  return StrToBytes(BlobData);
}

void TZAbstractBlob::SetBytes(const TByteDynArray& value) {
  if (value.empty())
    Clear();
  else
    SetString(AnsiString(value.begin(), value.end()));
}

std::unique_ptr<TStream> TZAbstractBlob::GetStream() { return std::make_unique<TStringStream>(GetString()); }

void TZAbstractBlob::SetStream(TStream* value) {
  Clear();
  ReadStream(value);
}

void TZAbstractBlob::Clear() {
  BlobData.clear();
  BlobData.shrink_to_fit();
  BlobSize = -1;
  Updated = true;
}

Ref<IZBlob> TZAbstractBlob::Clone() { return CreateWithData(BlobData.data(), BlobSize); }

Ref<TZAbstractBlob> TZPackedBlob::Create(const void* data, int size) {
  const auto length = static_cast<std::size_t>(size);
  void* memory = ::operator new(sizeof(TZPackedBlob) + length);
  TZPackedBlob* blob;
  try {
    blob = new (memory) TZPackedBlob(size);
  } catch (...) {
    ::operator delete(memory);
    throw;
  }
  if (length != 0) std::memcpy(static_cast<void*>(blob + 1), data, length);
  Ref<TZAbstractBlob> ref(blob, Ref<TZAbstractBlob>::AdoptTag{});
  ref->AfterConstruction();
  return ref;
}

namespace {
std::atomic<std::int64_t> liveBlocks{0};
}  // namespace

std::int64_t TZBlobRun::LiveBlocks() { return liveBlocks.load(std::memory_order_relaxed); }

// A block of packed blobs side by side (TZBlobRun). While a run fills it,
// its count holds kHold more than its references: the run adds what it
// handed out only when it lets go, and no reference let go before then can
// bring the count to 0.
struct TZBlobBlock {
  static constexpr std::int64_t kHold = std::int64_t{1} << 48;

  explicit TZBlobBlock(std::size_t bytes) : Bytes(bytes) { liveBlocks.fetch_add(1, std::memory_order_relaxed); }

  std::atomic<std::int64_t> References{kHold};
  // Set when a blob takes a change: it then holds memory of its own, which
  // only its destructor lets go of.
  std::atomic<bool> Changed{false};
  // The allocation's size, and how much of it the blobs take.
  const std::size_t Bytes;
  std::size_t Used = 0;

  static std::size_t Head();
  std::size_t Room() const { return Bytes - Head(); }
  // The bytes a blob of size takes, the next one aligned.
  static std::size_t Entry(int size) {
    constexpr std::size_t align = alignof(TZPackedBlob);
    return (sizeof(TZPackedBlob) + static_cast<std::size_t>(size) + align - 1) / align * align;
  }
  std::byte* Entries() { return reinterpret_cast<std::byte*>(this) + Head(); }

  void Release(std::int64_t count = 1) {
    if (References.fetch_sub(count, std::memory_order_acq_rel) == count) Free();
  }
  void Free();
};

std::size_t TZBlobBlock::Head() {
  constexpr std::size_t align = alignof(std::max_align_t);
  return (sizeof(TZBlobBlock) + align - 1) / align * align;
}

void TZBlobBlock::Free() {
  if (Changed.load(std::memory_order_relaxed))
    for (std::size_t at = 0; at < Used;) {
      auto* blob = reinterpret_cast<TZPackedBlob*>(Entries() + at);
      at += Entry(blob->size_);
      blob->~TZPackedBlob();
    }
  const std::size_t bytes = Bytes;
  this->~TZBlobBlock();
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  if (bytes == kRowBlockBytes) GiveRowBlock(this);
  else ::operator delete(this);
}

// A blob of a block answers 1, as the shared empty blob does: its block's
// count is not its own.
int TZPackedBlob::AddRef() {
  if (!block_) return TZAbstractBlob::AddRef();
  block_->References.fetch_add(1, std::memory_order_relaxed);
  return 1;
}

int TZPackedBlob::Release() {
  if (!block_) return TZAbstractBlob::Release();
  block_->Release();
  return 1;
}

AnsiString TZPackedBlob::GetString() {
  if (!packed_) return TZAbstractBlob::GetString();
  return AnsiString(Packed(), static_cast<std::size_t>(BlobSize));
}

TByteDynArray TZPackedBlob::GetBytes() {
  if (!packed_) return TZAbstractBlob::GetBytes();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(Packed());
  return TByteDynArray(bytes, bytes + BlobSize);
}

// Every change clears the value first: from then on the ordinary storage
// holds it.
void TZPackedBlob::Clear() {
  if (block_) block_->Changed.store(true, std::memory_order_relaxed);
  packed_ = false;
  TZAbstractBlob::Clear();
}

Ref<IZBlob> TZPackedBlob::Clone() {
  if (!packed_) return TZAbstractBlob::Clone();
  return CreateWithData(Packed(), BlobSize);
}

void TZBlobReleases::Flush() noexcept {
  if (count_ == 0) return;
  std::exchange(block_, nullptr)->Release(std::exchange(count_, 0));
}

namespace {

// Answers to, as memcpy does: its caller then keeps nothing over the call.
[[gnu::noipa]] void* CopyLongValue(void* to, const void* from, std::size_t size) noexcept {
  return std::memcpy(to, from, size);
}

// Copies size (1 to TZBlobRun::kLongest) bytes: up to 32 as the value's head
// and tail, two moves that overlap, a longer value by the C library's vector
// loop. Left to the compiler, a copy it sees to be at most kLongest bytes is
// put inline as a string instruction that moves 8 bytes a step; the long
// copy is apart from its caller so that the bound does not reach it.
template <std::size_t Word>
void CopyHeadAndTail(std::byte* to, const std::byte* from, std::size_t size) {
  std::byte head[Word], tail[Word];
  std::memcpy(head, from, Word);
  std::memcpy(tail, from + size - Word, Word);
  std::memcpy(to, head, Word);
  std::memcpy(to + size - Word, tail, Word);
}
// Answers to.
void* CopyValue(void* to, const void* from, std::size_t size) {
  auto* target = static_cast<std::byte*>(to);
  const auto* source = static_cast<const std::byte*>(from);
  if (size > 32) return CopyLongValue(to, from, size);
  if (size >= 16) CopyHeadAndTail<16>(target, source, size);
  else if (size >= 8) CopyHeadAndTail<8>(target, source, size);
  else if (size >= 4) CopyHeadAndTail<4>(target, source, size);
  else if (size >= 2) CopyHeadAndTail<2>(target, source, size);
  else *target = *source;
  return to;
}

}  // namespace

// The blob is made in the block and counted before its bytes are copied:
// the blob is then found again from the copy's answer, and the common way,
// an entry in the block being filled, keeps no register over a call.
inline IZBlob* TZBlobRun::Place(TZBlobBlock* block, const void* data, int size, std::size_t entry) noexcept {
  auto* blob = new (block->Entries() + block->Used) TZPackedBlob(size, block);
  block->Used += entry;
  ++handed_;
  return static_cast<TZPackedBlob*>(CopyValue(blob + 1, data, static_cast<std::size_t>(size))) - 1;
}

IZBlob* TZBlobRun::Add(const void* data, int size) noexcept {
  if (size < 1 || size > kLongest) return nullptr;
  const std::size_t entry = TZBlobBlock::Entry(size);
  TZBlobBlock* const block = block_;
  if (!block || block->Used + entry > block->Room()) [[unlikely]]
    return AddToNewBlock(data, size, entry);
  return Place(block, data, size, entry);
}

IZBlob* TZBlobRun::AddToNewBlock(const void* data, int size, std::size_t entry) noexcept {
  Retire();
  // The blocks grow, so that a small result takes little memory, up to
  // the rows' own blocks, which go back to their spares when let go of:
  // freed to the C library, the memory of a large result would go back
  // to the system and fault in anew for the next.
  const std::size_t bytes = std::max(nextBytes_, TZBlobBlock::Head() + entry);
  void* memory;
  try {
    memory = bytes == kRowBlockBytes ? TakeRowBlock() : ::operator new(bytes);
  } catch (...) {
    return nullptr;
  }
  block_ = new (memory) TZBlobBlock(bytes);
  nextBytes_ = nextBytes_ < kLargestSmallBlock ? 2 * nextBytes_ : kRowBlockBytes;
  return Place(block_, data, size, entry);
}

void TZBlobRun::Retire() noexcept {
  if (!block_) return;
  TZBlobBlock* const block = std::exchange(block_, nullptr);
  const std::int64_t unused = TZBlobBlock::kHold - std::exchange(handed_, 0);
  if (block->References.fetch_sub(unused, std::memory_order_acq_rel) == unused) block->Free();
}

void TZSharedEmptyBlob::RefuseChange() { throw EZSQLException(SZSharedBlobIsReadOnly); }
void TZSharedEmptyBlob::SetString(const AnsiString&) { RefuseChange(); }
void TZSharedEmptyBlob::SetBytes(const TByteDynArray&) { RefuseChange(); }
void TZSharedEmptyBlob::SetStream(TStream*) { RefuseChange(); }
void TZSharedEmptyBlob::Clear() { RefuseChange(); }

void TZLazyBlob::Load() {
  if (loaded_ || Updated) return;
  BlobData = ReadValue();
  BlobSize = static_cast<int>(BlobData.size());
  loaded_ = true;
}

bool TZLazyBlob::IsEmpty() {
  Load();
  return TZAbstractBlob::IsEmpty();
}

int TZLazyBlob::GetLength() {
  Load();
  return TZAbstractBlob::GetLength();
}

AnsiString TZLazyBlob::GetString() {
  Load();
  return TZAbstractBlob::GetString();
}

WideString TZLazyBlob::GetUnicodeString() {
  Load();
  return TZAbstractBlob::GetUnicodeString();
}

TByteDynArray TZLazyBlob::GetBytes() {
  Load();
  return TZAbstractBlob::GetBytes();
}

std::unique_ptr<TStream> TZLazyBlob::GetStream() {
  Load();
  return TZAbstractBlob::GetStream();
}

Ref<IZBlob> TZLazyBlob::Clone() {
  Load();
  return TZAbstractBlob::Clone();
}
