// TZAbstractBlob: a large value (text, wide text or binary) kept whole in
// memory. A blob with no value at all is empty (NULL, length -1); a value of
// length 0 is not empty. Drivers whose servers hand out blob handles derive
// their blob classes from it.
#pragma once

#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "sql/core/dbc/interfaces.h"

struct TZBlobBlock;

class TZAbstractBlob : public TZAbstractObject, public virtual IZBlob {
public:
  // Copies the whole stream from position 0; null gives an empty blob. A
  // stream longer than the 32-bit range raises ERangeError. The caller keeps
  // the stream. Inline: a fetch may make a blob per value.
  explicit TZAbstractBlob(TStream* stream = nullptr) {
    if (stream) ReadStream(stream);
  }
  // Copies size bytes from data; a size below 0 gives an empty blob.
  static Ref<TZAbstractBlob> CreateWithData(const void* data, int size);

  bool IsEmpty() override { return BlobSize < 0; }
  bool IsUpdated() override { return Updated; }
  int GetLength() override { return BlobSize; }
  AnsiString GetString() override;
  void SetString(const AnsiString& value) override;
  WideString GetUnicodeString() override;
  void SetUnicodeString(const WideString& value) override;
  TByteDynArray GetBytes() override;
  // An empty array clears the value: the blob becomes empty.
  void SetBytes(const TByteDynArray& value) override;
  std::unique_ptr<TStream> GetStream() override;
  void SetStream(TStream* value) override;
  void Clear() override;
  // A copy of the value that does not count as updated.
  Ref<IZBlob> Clone() override;
  using TZAbstractObject::Clone;

protected:
  void ReadStream(TStream* stream);

  // The value's bytes; BlobSize is -1 when there is no value.
  AnsiString BlobData;
  int BlobSize = -1;
  bool Updated = false;
};

// A blob of bytes at hand that keeps them in its own allocation: one
// allocation where a TZAbstractBlob takes two, for a cache that makes a
// blob per value of every row. It reads as that blob does; its first
// change moves it to the ordinary storage.
class TZPackedBlob final : public TZAbstractBlob {
public:
  // Copies size (at least 0) bytes from data.
  static Ref<TZAbstractBlob> Create(const void* data, int size);
  // The bytes of a blob that holds them at hand, without a virtual call: a
  // packed blob not changed since it was made, or the shared empty blob. False
  // for any other blob, which is read through its interface. Inline, as a
  // reader of a fetch's rows asks for each value.
  static bool PeekBytes(IZBlob& blob, std::string_view& bytes);

  // A blob made by a TZBlobRun counts its references with its block's.
  int AddRef() override;
  int Release() override;
  AnsiString GetString() override;
  TByteDynArray GetBytes() override;
  void Clear() override;
  Ref<IZBlob> Clone() override;
  using TZAbstractBlob::Clone;

  // The bytes follow the object in the memory Create took.
  static void operator delete(void* memory) { ::operator delete(memory); }

private:
  friend class TZBlobRun;
  friend struct TZBlobBlock;
  friend class TZBlobReleases;

  // The blob itself when it is a packed blob, else none (see PeekBytes).
  static TZPackedBlob* Of(IZBlob& blob) {
    if (&typeid(blob) != &typeid(TZPackedBlob)) return nullptr;
    return static_cast<TZPackedBlob*>(dynamic_cast<void*>(&blob));
  }

  explicit TZPackedBlob(int size, TZBlobBlock* block = nullptr) : block_(block), size_(size) { BlobSize = size; }
  const char* Packed() const { return reinterpret_cast<const char*>(this + 1); }

  TZBlobBlock* const block_;
  // The bytes that follow the object, however the value changes later.
  const int size_;
  bool packed_ = true;
};

// Makes the packed blobs of short values side by side in blocks, for a
// fetch that stores a blob per value of many rows: an allocation and a
// release per block instead of per value. A block goes with the last
// reference to any of its blobs, so a blob handed out or copied into
// another row outlives the fetch as any other does. The run itself belongs
// to one fetch and is used by one thread; its blobs may go to any.
class TZBlobRun {
public:
  // The longest value a block takes; a longer one needs a blob of its own.
  static constexpr int kLongest = 4096;

  TZBlobRun() = default;
  TZBlobRun(const TZBlobRun&) = delete;
  TZBlobRun& operator=(const TZBlobRun&) = delete;
  ~TZBlobRun() { Retire(); }

  // A packed blob of a copy of size (1 to kLongest) bytes at data, with one
  // reference for the caller; null when the size is out of that range or
  // memory ran out. Raises nothing.
  IZBlob* Add(const void* data, int size) noexcept;
  // Lets go of the block being filled: it goes once its blobs have.
  void Retire() noexcept;
  // Blocks made and not gone yet, of the whole process.
  static std::int64_t LiveBlocks();

private:
  // The largest block taken from the C library; the next are the rows' blocks.
  static constexpr std::size_t kLargestSmallBlock = 65536;

  // The first value that does not fit the block being filled, out of line.
  [[gnu::noinline]] IZBlob* AddToNewBlock(const void* data, int size, std::size_t entry) noexcept;
  IZBlob* Place(TZBlobBlock* block, const void* data, int size, std::size_t entry) noexcept;

  TZBlobBlock* block_ = nullptr;
  std::size_t nextBytes_ = 4096;
  // References handed out from the block being filled, which counts them
  // only when it is retired: no atomic operation per value.
  std::int64_t handed_ = 0;
};

// The one value of length 0 (not a null: IsEmpty is false) that every row
// of a cache holds in place of a blob of its own: an empty text or binary
// value then costs no allocation. It is never counted or freed. A row swaps
// it for a blob of its own before handing it out (TZRowAccessor), so no
// change made through one row reaches another; a change made to the shared
// blob itself is refused.
class TZSharedEmptyBlob final : public TZAbstractBlob {
public:
  // Made once and kept to the end: rows may still hold it while statics go.
  // Inline: every stream value of a fetch and of a row's release asks.
  static TZSharedEmptyBlob* Instance() {
    static TZSharedEmptyBlob* const shared = new TZSharedEmptyBlob();
    return shared;
  }

  int AddRef() override { return 1; }
  int Release() override { return 1; }
  AnsiString GetString() override { return AnsiString(); }
  TByteDynArray GetBytes() override { return TByteDynArray(); }
  void SetString(const AnsiString& value) override;
  void SetBytes(const TByteDynArray& value) override;
  void SetStream(TStream* value) override;
  void Clear() override;
  // A blob of its own, which may be changed.
  Ref<IZBlob> Clone() override { return CreateWithData(nullptr, 0); }
  using TZAbstractBlob::Clone;

private:
  TZSharedEmptyBlob() { BlobSize = 0; }
  [[noreturn]] static void RefuseChange();
};

// Both classes are final: their type's record names the very class, and the
// whole object starts where the cast to void puts it. The records are
// compared by address, which costs no comparison of names; a second record
// of the same class (which shared objects may make) only sends the blob the
// general way. The packed blob is asked first: a fetch's values are mostly
// not empty.
inline bool TZPackedBlob::PeekBytes(IZBlob& blob, std::string_view& bytes) {
  if (const TZPackedBlob* packed = Of(blob)) {
    if (!packed->packed_) return false;
    bytes = std::string_view(packed->Packed(), static_cast<std::size_t>(packed->size_));
    return true;
  }
  if (&typeid(blob) != &typeid(TZSharedEmptyBlob)) return false;
  bytes = std::string_view();
  return true;
}

// Lets go of many blobs' references, those of one block that come one after
// another at once: a cache that lets go of all its rows pays an atomic
// operation per block instead of per value. What it holds back goes at
// Flush, or with the object.
class TZBlobReleases {
public:
  TZBlobReleases() = default;
  TZBlobReleases(const TZBlobReleases&) = delete;
  TZBlobReleases& operator=(const TZBlobReleases&) = delete;
  ~TZBlobReleases() { Flush(); }

  // Takes over the caller's reference to blob; the shared empty blob,
  // never counted, is passed by.
  void Release(IZBlob& blob) {
    const TZPackedBlob* packed = TZPackedBlob::Of(blob);
    if (!packed || !packed->block_) {
      if (&typeid(blob) != &typeid(TZSharedEmptyBlob)) blob.Release();
      return;
    }
    if (packed->block_ != block_) {
      Flush();
      block_ = packed->block_;
    }
    ++count_;
  }
  void Flush() noexcept;

private:
  TZBlobBlock* block_ = nullptr;
  std::int64_t count_ = 0;
};

// A blob whose value the driver reads on first use: every reader loads it
// first, once; a value set before is kept.
class TZLazyBlob : public TZAbstractBlob {
public:
  bool IsEmpty() override;
  int GetLength() override;
  AnsiString GetString() override;
  WideString GetUnicodeString() override;
  TByteDynArray GetBytes() override;
  std::unique_ptr<TStream> GetStream() override;
  // A copy of the value, loaded first, that reads nothing more.
  Ref<IZBlob> Clone() override;
  using TZAbstractBlob::Clone;

  void Load();

protected:
  // The value's bytes, asked for once.
  virtual AnsiString ReadValue() = 0;

private:
  bool loaded_ = false;
};
