// The tar kind of the archive model. TAbTarItem keeps every 512-byte header
// block of an entry (long-name records, extended headers and its own header),
// so an entry that was not changed is written back byte for byte;
// TAbTarStreamHelper walks a tar stream header by header; TAbTarArchive lists,
// extracts and rebuilds whole tar streams. The gzip and bzip2 archives run the
// same archive over the decompressed contents of a compressed tar file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/ab_archive.h"
#include "archive/ab_read_ahead.h"
#include "archive/ab_unix_time_item.h"
#include "archive/ab_zip_records.h"

constexpr int kAbTarBlockSize = 512;
constexpr int kAbTarNameSize = 100;
constexpr int kAbTarPrefixSize = 155;

enum TAbTarFormat : uint8_t { tfNone = 0, tfV7 = 1, tfOldGnu = 2, tfGnu = 3, tfUstar = 4, tfPosix = 6 };
enum TAbTarItemKind : uint8_t { tkUnknown = 0, tkSupported = 1, tkReadOnly = 2 };
enum TAbTarBlockKind : uint8_t { bkItemHeader = 0, bkMetaHeader = 1, bkMetaData = 2, bkUnknownHeader = 3 };

using TAbTarBlock = std::array<uint8_t, kAbTarBlockSize>;

// One run of data in a sparse file: Length bytes stored for Offset; what
// lies between runs is a hole of zeros.
struct TAbSparseRun {
  int64_t offset;
  int64_t length;
};

// Octal number fields: leading blanks skipped, digits up to the first other
// character; an all-blank field is 0.
int64_t ParseOctalField(const uint8_t* field, int width);
// A size field read strictly: octal digits between blanks or NULs (all blank
// is 0), or the base-256 form that holds sizes beyond twelve octal digits.
// False for anything else, which is a damaged header, not a size.
bool ParseTarSize(const uint8_t* field, int width, int64_t& value);
AnsiString FormatOctal(int64_t value);
// Shorter texts get one blank after and blanks in front up to Width.
AnsiString PadOctalField(const AnsiString& text, int width);
int64_t RoundUpToBlock(int64_t size);
// Sum of the block's bytes with the checksum field counted as blanks.
uint32_t TarBlockChecksum(const TAbTarBlock& block);
// The stored checksum equals the sum, unsigned or as old writers made it
// with signed bytes.
bool ChecksumHolds(const TAbTarBlock& block);
// A first header block by its checksum and its magic or type flag alone.
bool IsTarHeaderBlock(const TAbTarBlock& block);

class TAbTarItem : public TAbUnixTimeItem {
public:
  // A new entry, its header block ready to be filled.
  TAbTarItem();
  // The entry at the stream's position, as LoadFromStream reads it, without
  // first making the blocks of a new one.
  explicit TAbTarItem(TStream& stream);

  int64_t GetCompressedSize() const override { return size_; }
  uint32_t GetExternalFileAttributes() const override { return mode_; }
  // A folder by its type, or, in old archives that have no folder type, by
  // the "/" that ends the name of a plain entry.
  bool GetIsDirectory() const override;
  bool GetIsEncrypted() const override { return false; }
  uint32_t GetNativeFileAttributes() const override;
  // The file's size; a sparse file's is more than the data stored for it.
  int64_t GetUncompressedSize() const override { return sparse_ ? sparse_->realSize : size_; }
  void SetCompressedSize(int64_t value) override { SetSize(value); }
  void SetUncompressedSize(int64_t value) override { SetSize(value); }
  void SetExternalFileAttributes(uint32_t value) override;
  // EAbTarBadFileName when the name does not fit the entry's format.
  // Names are stored as UTF-8, as the file system and other tar tools have them.
  void SetFileName(const AnsiString& value) override;
  std::string GetUtf8FileName() const override { return Utf8Name(); }
  void SetIsEncrypted(bool) override {}
  TDateTime GetLastModTimeAsDateTime() const override;
  void SetLastModTimeAsDateTime(TDateTime value) override;

  // Field setters of the entry's own header; none changes a read-only entry.
  void SetUserId(int64_t value);
  void SetGroupId(int64_t value);
  void SetUserName(const AnsiString& value);
  void SetGroupName(const AnsiString& value);
  void SetDevMajor(int64_t value);
  void SetDevMinor(int64_t value);
  void SetTypeFlag(char value);
  // Eight bytes at the magic field: magic and version together.
  void SetMagic(const char (&value)[8]);
  // Size in bytes; EAbFileTooLarge beyond twelve octal digits.
  void SetSize(int64_t value);
  // Any time, to the second; EAbTarBadOp for one before 1970 or after 2242
  // in a ustar header.
  void SetModTime(int64_t unixSeconds);

  // Reads one entry's blocks from the stream's position, which becomes its
  // StreamPosition, and moves back to it.
  void LoadFromStream(TStream& stream);
  void WriteHeaders(TStream& stream);
  bool VerifyChecksums() const;
  // Why the entry's headers cannot be trusted (a checksum that does not hold,
  // a size that is no number); empty when they can.
  AnsiString HeaderDamage() const;

  // Refuses, as ExtractItemAt does, a member that cannot become a file of
  // its own: a name that climbs out, a link, a device or a FIFO.
  void CheckFileMember(int index) const;

  TAbTarFormat Format() const { return format_; }
  void SetFormat(TAbTarFormat value) { format_ = value; }
  TAbTarItemKind Kind() const { return kind_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool Changed() const { return changed_; }
  // An entry that is only read keeps its parsed fields alone: its header
  // blocks are most of its memory. It cannot be changed or written after.
  void DropHeaderBlocks();
  int64_t StreamPosition() const { return streamPosition_; }
  void SetStreamPosition(int64_t value) { streamPosition_ = value; }
  int BlockCount() const { return droppedBlocks_ ? droppedBlocks_ : static_cast<int>(blocks_.size()); }
  const TAbTarBlock& Block(int index) const { return *blocks_[index]; }
  TAbTarBlockKind BlockKind(int index) const { return kinds_[index]; }
  // Where the entry's data starts: after all of its header blocks.
  int64_t DataPosition() const { return streamPosition_ + int64_t(BlockCount()) * kAbTarBlockSize; }
  // The bytes that follow the headers (a sparse file's map and runs).
  int64_t StoredSize() const { return size_; }
  // Where the next entry's headers start.
  int64_t EndPosition() const;
  // Only global extended headers stood before the end of the archive.
  bool EndsArchive() const { return endsArchive_; }
  bool IsSparse() const { return sparse_ != nullptr; }
  // Of a sparse entry only.
  const std::vector<TAbSparseRun>& SparseMap() const { return sparse_->map; }
  // Where a sparse file's first run lies: after the map some forms keep in the data.
  int64_t SparseDataPosition() const { return DataPosition() + (sparse_ ? sparse_->mapBytes : 0); }

  char TypeFlag() const { return typeFlag_; }
  const AnsiString& LinkName() const { return rare_ ? rare_->linkName : kNone; }
  const AnsiString& Magic() const { return magic_; }
  const AnsiString& UserName() const { return userName_; }
  const AnsiString& GroupName() const { return groupName_; }
  int64_t UserId() const { return userId_; }
  int64_t GroupId() const { return groupId_; }
  int64_t ModTime() const { return modTime_; }
  // The fraction of the second an extended header gives the time, 0 without.
  int32_t ModTimeNanoseconds() const { return modTimeNs_; }
  bool ChecksumGood() const { return checksumGood_; }
  // A read-only entry's name taken from its header alone may have been cut
  // at the field's 100 bytes.
  bool NameMayBeCut() const { return kind_ == tkReadOnly && !wholeName_ && Utf8Name().size() >= kAbTarNameSize; }
  bool LinkMayBeCut() const { return kind_ == tkReadOnly && !wholeLink_ && LinkName().size() >= kAbTarNameSize; }

private:
  static inline const std::string kNone;
  // The name in UTF-8, kept apart only where the system's name differs.
  const std::string& Utf8Name() const { return utf8Name_.empty() ? fileName_ : utf8Name_; }
  void SetUtf8Name(const std::string& utf8);
  const std::string& Damage() const { return rare_ ? rare_->damage : kNone; }
  bool Damaged() const { return !Damage().empty(); }
  // An empty text clears it.
  void SetDamage(std::string text);
  void SetLinkName(std::string text);
  TAbTarBlock& Header() { return *blocks_[header_]; }
  const TAbTarBlock& Header() const { return *blocks_[header_]; }
  bool CanChange();
  // The header takes GNU tar's magic and, for a plain file, its type flag.
  void BecomeGnu();
  void WriteOctal(int offset, int width, int64_t value);
  void WriteText(int offset, int width, const AnsiString& text);
  void InsertBlock(int index, TAbTarBlockKind kind);
  void RemoveBlocks(int index, int count);
  int FindMetaHeader(char flag) const;
  void ParseHeader();
  void DetectFormat();
  AnsiString ReadLongName(char flag, int offset) const;
  void ReadMetaBlocks(TStream& stream, TAbTarBlock* first);
  // The records of an entry's extended headers, key and value, in order.
  using PaxRecords = std::vector<std::pair<std::string, std::string>>;
  void ReadExtendedRecords(PaxRecords& pax);
  void ApplyExtendedRecords(const PaxRecords& pax);
  void ReadSparseMap(TStream& stream, const PaxRecords& pax);
  void ReadDataSparseMap(TStream& stream);
  AnsiString MetaData(int index) const;
  void StoreShortName(const AnsiString& name);
  void StoreLongName(const AnsiString& name);
  void SplitUstarName(const AnsiString& name);
  void AddLongNameRecord(char flag, int index, const AnsiString& name);
  void FillLongNameRecord(int index, const AnsiString& name);

  std::vector<std::unique_ptr<TAbTarBlock>> blocks_;
  std::vector<TAbTarBlockKind> kinds_;
  int header_ = 0;  // index of the entry's own header among the blocks
  int droppedBlocks_ = 0;  // the entry's block count once they are dropped
  int64_t mode_ = 0;
  int64_t userId_ = 0;
  int64_t groupId_ = 0;
  int64_t size_ = 0;
  int64_t modTime_ = 0;
  int32_t modTimeNs_ = 0;
  bool checksumGood_ = false;
  char typeFlag_ = 0;
  std::string utf8Name_;  // empty where it equals the system's name
  bool wholeName_ = false;  // from a long-name record or an extended header
  bool wholeLink_ = false;
  AnsiString magic_;
  AnsiString userName_;
  AnsiString groupName_;
  int64_t devMajor_ = 0;
  int64_t devMinor_ = 0;
  TAbTarFormat format_ = tfNone;
  TAbTarItemKind kind_ = tkSupported;
  bool readOnly_ = false;
  bool changed_ = true;
  int64_t streamPosition_ = 0;
  bool endsArchive_ = false;
  // Few entries are links or damaged: the texts that says are kept apart,
  // made only for such an entry.
  struct TAbTarRare {
    AnsiString linkName;
    std::string damage;  // found while reading, reported by HeaderDamage
  };
  std::unique_ptr<TAbTarRare> rare_;
  // Few entries are sparse files: what one needs is kept apart, so that
  // the others do not carry it.
  struct TAbSparseFile {
    int64_t realSize = 0;
    int64_t mapBytes = 0;  // the map some forms keep at the start of the data
    std::vector<TAbSparseRun> map;
  };
  std::unique_ptr<TAbSparseFile> sparse_;
};

// True when the stream's position holds a zero block or nothing (the end of
// the archive); EAbTarInvalid for part of a block. The position is kept.
bool AtEndOfArchive(TStream& stream);

// akTar when the entry at the stream's position is one this archive knows and
// all its header checksums hold, or the stream holds an empty archive; the
// position is kept.
TAbArchiveKind DetectTar(TStream& stream);
// True when the stream from its position holds only end blocks, as "tar -c"
// of nothing writes (at most 1 MiB of them); the position is kept.
bool IsEmptyTar(TStream& stream);

class TAbTarStreamHelper : public TAbArchiveStreamHelper {
public:
  explicit TAbTarStreamHelper(TStream* stream) : TAbArchiveStreamHelper(stream) {}

  void CopyItemData(TStream* target) override;
  bool SeekFirstItem() override;
  bool SeekNextItem() override;
  void ReadHeader() override {}
  void ReadTail() override {}
  bool SeekItem(int index) override;
  void WriteHeader() override {}
  void WriteItem(TStream* source) override;
  void WriteTail() override;
  int32_t CountItems() override;

  // Count bytes of Source, then zeros up to the next whole block.
  void CopyPadded(TStream* source, int64_t count);

private:
  bool ScanHeaders();

  TAbTarBlock header_{};
  int64_t dataSize_ = 0;
  int headerBlocks_ = 0;
};

class TAbTarArchive : public TAbArchive {
public:
  TAbTarArchive(const AnsiString& fileName, uint16_t mode);
  TAbTarArchive(TStream* stream, const AnsiString& archiveName);

  TAbArchiveItem* CreateItem(const AnsiString& fileName) override;
  void ExtractItemAt(int index, const AnsiString& newName) override;
  void ExtractItemToStreamAt(int index, TStream* stream) override;
  void LoadArchive() override;
  void SaveArchive() override;
  void TestItemAt(int index) override;
  bool GetSupportsEmptyFolders() const override { return true; }

  // Refuses, as ExtractItemAt does, a member that cannot become a file of
  // its own: a name that climbs out, a link, a device or a FIFO.
  void CheckFileMember(int index) const;

  TAbTarFormat Format() const { return format_; }
  bool IsReadOnly() const { return readOnly_; }
  // Set before loading an archive that is only listed, tested or extracted:
  // its entries keep no header blocks, so a large archive's list takes a
  // fraction of the memory; it then cannot be changed or saved.
  void SetLoadForReading(bool value) { loadForReading_ = value; }
  TAbTarItem* TarItems(int index) const { return static_cast<TAbTarItem*>(Items(index)); }
  // Loads the archive as Load does, but hands each entry to Visit as it
  // comes, the list's only entry (index 0) while Visit runs and freed after,
  // so a walk over a large archive holds one entry at a time; the data of
  // the entry may be read meanwhile. The list ends empty. An entry Visit
  // raises on fails the walk as a damaged one fails a load.
  using TAbVisitItem = std::function<void(TAbTarItem& item)>;
  void LoadEach(const TAbVisitItem& visit);

  // Saves the archive as it stands followed by new entries that Next makes
  // one at a time (from CreateItem) until it gives none; each is written
  // before the next is asked for and then freed, so an add of many files
  // never holds their list. An entry that fails is reported as Save reports
  // it and leaves nothing of itself. Returns the entries added. The list
  // keeps only the entries it had, so the archive then refuses changes and
  // saves until it is loaded again. Offered where CanSaveAdding says so.
  using TAbNextItem = std::function<std::unique_ptr<TAbTarItem>()>;
  int SaveAdding(const TAbNextItem& next);
  // A plain tar, written where it lies; not the tar inside a compressed file.
  virtual bool CanSaveAdding() const { return true; }

protected:
  // The stream that holds the tar data: the archive's own stream here, the
  // decompressed copy in the compressed kinds.
  virtual TStream* TarStream() { return stream_; }
  // The tar stream read through a read-ahead buffer, for loading and
  // extracting; dropped whenever the tar stream is written or opened anew.
  TAbReadAheadStream* TarReader();
  void DropTarReader() { tarReader_.reset(); }
  // Every entry that stays, copied from Old or added, and the end blocks.
  // An entry that fails leaves nothing of itself in Work; a renewal that
  // fails keeps the member as Old holds it. Where Work cannot take back what
  // it was given (TakesBack false: an encoder), a failure in the middle of an
  // entry fails the save.
  void WriteEntries(TStream& old, TStream& work, bool takesBack);
  // Creates the file and fills it from the entry; a failure removes the partly
  // written file and passes the error on, a user abort leaving the archive invalid.
  void ExtractToNewFile(int index, const AnsiString& newName);
  // After an entry was refused: what it left in Work from Start goes, so
  // later entries follow a whole one, and the refusal is reported.
  void DropFailedItem(TAbArchiveItem& item, TStream& work, int64_t start, TAbErrorClass errorClass,
                      int32_t errorCode);
  // Work ends at Start again.
  static void CutBack(TStream& work, int64_t start);
  // Entries marked for deletion leave the list, the others are settled.
  void FinishSave();

private:
  TAbTarItem* CheckedItem(int index) const;
  // TarSize -1: not known, the cut-short check left to CheckEntryEnd.
  static void CheckEntry(const TAbTarItem& item, int64_t tarSize);
  static void CheckEntryEnd(TStream& tar, const TAbTarItem& item);
  // Reads what is left, so that a stream decoded as it is read learns its size.
  static void ReadToEnd(TStream& tar);
  static void RefuseSpecialEntry(const TAbTarItem& item);
  static void ExpandSparse(const TAbTarItem& item, TStream& tar, TStream& out);
  void SetUpNewItem(TAbTarItem& item, const AnsiString& storedName);
  void AddFileEntry(TAbTarItem& item, TAbTarStreamHelper& out, TStream& work);
  void CopyEntry(TAbTarItem& item, TStream& old, TAbTarStreamHelper& out, TStream& work);
  void KeepOldEntry(TAbTarItem& item, int64_t oldStart, TStream& old, TAbTarStreamHelper& out, TStream& work);
  // Called while a new entry's failure is handled: reports it and takes back
  // what it left in Work from Start, or rethrows where Work cannot.
  void DropFailedEntry(TAbTarItem& item, TAbItemAction action, TStream& work, int64_t start, bool takesBack);
  // The entries SaveAdding's Next makes, after the listed ones.
  void WriteNextEntries(TAbTarStreamHelper& out, TStream& work, bool takesBack);
  // Changes and saves are refused: a read-only list, or one a save went past.
  void CheckChangeable() const;

  TAbTarFormat format_ = tfV7;
  bool readOnly_ = false;
  bool loadForReading_ = false;
  std::unique_ptr<TAbReadAheadStream> tarReader_;
  AnsiString here_;  // the current folder during a save, with a trailing "/"
  const TAbNextItem* next_ = nullptr;  // during SaveAdding
  const TAbVisitItem* visit_ = nullptr;  // during LoadEach
  int added_ = 0;  // by SaveAdding's Next
  bool streamed_ = false;  // SaveAdding wrote entries the list does not hold
};
