// Gzip members and the gzip archive. A plain archive is one listed entry;
// decoding walks every member of the file and checks each trailer, so a
// damaged or concatenated file never passes for less than it holds. In tar
// mode the members are decoded into the scratch tar stream on load and the
// rebuilt tar stream becomes one new member on save.
#include "archive/ab_gzip.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "archive/ab_archive_file.h"
#include "archive/ab_bitbucket.h"
#include "archive/ab_pipe_streams.h"
#include "archive/ab_source_snapshot.h"
#include "archive/ab_utils.h"
#include "archive/deflate/deflate.h"
#include "archive/deflate/df_inflate_input.h"
#include "platform/rtl/byte_order.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

constexpr int kFixedHeaderSize = 10;
constexpr int kTrailerSize = 8;
constexpr int kNulChunk = 1023;
constexpr int64_t kDetectOutputBytes = 512;
constexpr int32_t kBitBucketSize = 1024;
constexpr uint8_t kReservedFlags = 0xE0;

// The text from the position up to the next NUL; the stream is left just
// after the NUL, or at its end when there is none.
AnsiString ReadToNul(TStream& stream) {
  AnsiString text;
  char chunk[kNulChunk];
  for (;;) {
    int64_t got = stream.Read(chunk, kNulChunk);
    const char* nul = static_cast<const char*>(std::memchr(chunk, 0, static_cast<size_t>(std::max<int64_t>(got, 0))));
    if (nul) {
      text.append(chunk, nul - chunk);
      stream.Seek(-(got - (nul - chunk) - 1), soCurrent);
      return text;
    }
    if (got <= 0) return text;
    text.append(chunk, got);
  }
}

// True when another member's magic starts at the stream's position. Its
// header is judged when it is read: a member of a method other than Deflate
// is refused by name, not taken for bytes after the last member.
bool MemberFollows(TStream& stream) {
  uint8_t head[2];
  const int64_t at = stream.Position();
  bool follows = stream.Read(head, 2) == 2 && head[0] == 0x1F && head[1] == 0x8B;
  stream.Seek(at, soBeginning);
  return follows;
}

}  // namespace

// --- TAbGzipItem --------------------------------------------------------------------------

void TAbGzipExtraField::Changed() {
  if (Buffer().empty()) flags_ &= static_cast<uint8_t>(~kAbGzipFlagExtra);
  else flags_ |= kAbGzipFlagExtra;
}

TAbGzipItem::TAbGzipItem() = default;

bool GzipHoldsTime(int64_t unixSeconds) { return unixSeconds > 0 && unixSeconds <= 0xFFFFFFFFll; }

uint32_t GzipTimeOf(int64_t unixSeconds) {
  return GzipHoldsTime(unixSeconds) ? static_cast<uint32_t>(unixSeconds) : 0;
}

TDateTime TAbGzipItem::GetLastModTimeAsDateTime() const { return UnixSecondsToDateTime(modTime_); }

void TAbGzipItem::SetLastModTimeAsDateTime(TDateTime value) { modTime_ = GzipTimeOf(DateTimeToUnixSeconds(value)); }

void TAbGzipItem::SetFileName(const AnsiString& value) {
  if (value.empty()) flags_ &= static_cast<uint8_t>(~kAbGzipFlagName);
  else flags_ |= kAbGzipFlagName;
  utf8Name_ = AnsiToUtf8(value);
  TAbArchiveItem::SetFileName(value);
}

void TAbGzipItem::SetFileComment(const AnsiString& value) {
  comment_ = value;
  if (value.empty()) flags_ &= static_cast<uint8_t>(~kAbGzipFlagComment);
  else flags_ |= kAbGzipFlagComment;
}

bool TAbGzipItem::IsGzipHeader() const { return id1_ == 0x1F && id2_ == 0x8B && method_ == 8; }

bool IsGzipHeader(const uint8_t* bytes) { return bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 8; }

void TAbGzipItem::LoadHeader(TStream& stream) {
  uint8_t h[kFixedHeaderSize];
  stream.ReadBuffer(h, kFixedHeaderSize);
  id1_ = h[0];
  id2_ = h[1];
  method_ = h[2];
  flags_ = h[3];
  modTime_ = GetLE32(h + 4);
  extraFlags_ = h[8];
  os_ = h[9];
  if (!IsGzipHeader()) return;
  // A reserved flag may stand for a field this reader does not know, so what
  // follows the header cannot be found with certainty.
  if (flags_ & kReservedFlags) throw EAbGzipInvalid("reserved header flags set");
  if (HasExtraField()) {
    uint8_t len[2];
    stream.ReadBuffer(len, 2);
    extraField_.LoadFromStream(stream, GetLE16(len));
  } else {
    extraField_.Clear();
  }
  utf8Name_ = HasFileName() ? StoredNameToUtf8(ReadToNul(stream)) : std::string("unknown");
  TAbArchiveItem::SetFileName(Utf8ToSystem(utf8Name_));
  comment_ = HasFileComment() ? ReadToNul(stream) : AnsiString();
  if (flags_ & kAbGzipFlagHeaderCrc) {
    uint8_t crc[2];
    stream.ReadBuffer(crc, 2);
  }
  compressedSize_ = stream.Size() - stream.Position() - kTrailerSize;
  diskFileName_ = GetFileName();
  SetAction(iaNone);
  tagged_ = false;
}

void TAbGzipItem::SaveHeader(TStream& stream) {
  id1_ = 0x1F;
  id2_ = 0x8B;
  method_ = 8;
  // No header CRC is written, and the reserved bits stay clear.
  flags_ &= static_cast<uint8_t>(~(kAbGzipFlagHeaderCrc | kReservedFlags));
  uint8_t h[kFixedHeaderSize] = {id1_, id2_, method_, flags_, 0, 0, 0, 0, extraFlags_, os_};
  PutLE32(h + 4, modTime_);
  stream.WriteBuffer(h, kFixedHeaderSize);
  if (HasExtraField()) {
    const auto& extra = extraField_.Buffer();
    uint8_t len[2];
    PutLE16(len, static_cast<uint16_t>(extra.size()));
    stream.WriteBuffer(len, 2);
    stream.WriteBuffer(extra.data(), static_cast<int64_t>(extra.size()));
  }
  if (HasFileName()) stream.WriteBuffer(utf8Name_.c_str(), static_cast<int64_t>(utf8Name_.size()) + 1);
  if (HasFileComment()) stream.WriteBuffer(comment_.c_str(), static_cast<int64_t>(comment_.size()) + 1);
}

// --- Detection -------------------------------------------------------------------------------

namespace {

bool IsZeroHead(TMemoryStream& head) {
  const auto* bytes = static_cast<const uint8_t*>(head.Memory());
  return head.Size() >= kDetectOutputBytes && std::all_of(bytes, bytes + head.Size(), [](uint8_t b) { return b == 0; });
}

// The decoded file, from the member whose header was just read, up to Limit
// bytes, read on through the members that follow (a tar's first block may end
// in a later member of a concatenated file); a cut trailer or anything but a
// member ends it, as does a cut header of a later member: the file is still
// gzip, and decoding it whole names the damage.
void DecodeHead(TStream& stream, TMemoryStream& head, int64_t limit) {
  uint8_t tail[kTrailerSize];
  for (;;) {
    TAbDeflateHelper helper;
    helper.SetOutputLimit(limit - head.Size());
    Inflate(&stream, &head, &helper);
    if (head.Size() >= limit || stream.Read(tail, kTrailerSize) != kTrailerSize || !MemberFollows(stream)) break;
    TAbGzipItem item;
    try {
      item.LoadHeader(stream);
    } catch (const EReadError&) {
      break;
    }
    if (!item.IsGzipHeader()) break;
  }
  head.Seek(0, soBeginning);
}

// The whole file decoded, up to the most an empty tar holds: only end blocks.
bool HoldsEmptyTar(TStream& stream) {
  constexpr int64_t kMostEmptyTarBytes = (1 << 20) + 1;
  stream.Seek(0, soBeginning);
  TAbGzipItem item;
  item.LoadHeader(stream);
  TMemoryStream decoded;
  DecodeHead(stream, decoded, kMostEmptyTarBytes);
  return IsEmptyTar(decoded);
}

}  // namespace

TAbArchiveKind DetectGzip(TStream& stream) {
  const int64_t start = stream.Position();
  TAbArchiveKind kind = akUnknown;
  try {
    stream.Seek(0, soBeginning);
    TAbInflateInput input(stream);
    TAbGzipItem item;
    item.LoadHeader(input);
    if (item.IsGzipHeader()) {
      kind = akGzip;
      TMemoryStream head;
      DecodeHead(input, head, kDetectOutputBytes);
      if (DetectTar(head) == akTar) kind = akGzippedTar;
      if (kind == akGzip && IsZeroHead(head) && HoldsEmptyTar(input)) kind = akGzippedTar;
    }
  } catch (const EReadError&) {
    kind = akUnknown;
  } catch (const EAbGzipInvalid&) {
    kind = akGzip;  // refused by name when it is opened
  } catch (const EAbInflateError&) {
    // A gzip header over damaged data is still a gzip file.
  }
  // A look at the head is made once a file; a compressed tar is then decoded
  // on threads of their own, beside which its buffers would sit idle.
  detail::DfSpareBuffers::Release();
  stream.Seek(start, soBeginning);
  return kind;
}

// --- TAbGzipStreamHelper ----------------------------------------------------------------------

TAbGzipStreamHelper::TAbGzipStreamHelper(TStream* stream) : TAbArchiveStreamHelper(stream) {}

void TAbGzipStreamHelper::DecodeData(TStream* target) {
  TAbDeflateHelper helper;
  if (dynamic_cast<TAbBitBucketStream*>(target)) helper.SetOptions(helper.Options() | kDfTestOnly);
  item_.SetCRC32(Inflate(stream_, target, &helper));
  item_.SetUncompressedSize(helper.UncompressedBytes());
}

void TAbGzipStreamHelper::CopyItemData(TStream* target) {
  stream_->Seek(0, soBeginning);
  item_.LoadHeader(*stream_);
  DecodeData(target);
}

void TAbGzipStreamHelper::CheckTail() const {
  if (item_.GetCRC32() != tailCrc_) throw EAbGzipBadCRC();
  if (static_cast<uint32_t>(item_.GetUncompressedSize()) != tailSize_) throw EAbGzipBadFileSize();
}

void TAbGzipStreamHelper::DecodeAll(TStream* target) {
  stream_->Seek(0, soBeginning);
  do {
    ReadHeader();
    if (!item_.IsGzipHeader()) throw EAbGzipInvalid();
    DecodeData(target);
    ReadTail();
    CheckTail();
  } while (MemberFollows(*stream_));
}

bool TAbGzipStreamHelper::SeekFirstItem() {
  stream_->Seek(0, soBeginning);
  uint8_t h[kFixedHeaderSize];
  bool found = stream_->Read(h, kFixedHeaderSize) == kFixedHeaderSize && IsGzipHeader(h);
  stream_->Seek(0, soBeginning);
  if (found) {
    item_.LoadHeader(*stream_);
    stream_->Seek(0, soBeginning);
  }
  return found;
}

void TAbGzipStreamHelper::ReadTail() {
  uint8_t tail[kTrailerSize];
  stream_->ReadBuffer(tail, kTrailerSize);
  tailCrc_ = GetLE32(tail);
  tailSize_ = GetLE32(tail + 4);
}

bool TAbGzipStreamHelper::SeekItem(int index) { return index < 1 && SeekFirstItem(); }

void TAbGzipStreamHelper::WriteItem(TStream* source) {
  const int64_t start = source->Position();
  item_.SetCRC32(Deflate(source, stream_, nullptr));
  item_.SetUncompressedSize(source->Size() - start);
}

void TAbGzipStreamHelper::WriteTail() {
  uint8_t tail[kTrailerSize];
  PutLE32(tail, item_.GetCRC32());
  PutLE32(tail + 4, static_cast<uint32_t>(item_.GetUncompressedSize()));
  stream_->WriteBuffer(tail, kTrailerSize);
}

void TAbGzipStreamHelper::WriteMember(TAbGzipItem& item, TStream* source) {
  item.SaveHeader(*stream_);
  WriteItem(source);
  item.SetCRC32(item_.GetCRC32());
  item.SetUncompressedSize(item_.GetUncompressedSize());
  WriteTail();
}

// --- TAbGzipArchive ------------------------------------------------------------------------------

TAbGzipArchive::TAbGzipArchive(const AnsiString& fileName, uint16_t mode) : TAbCompressedTarArchive(fileName, mode) {}

TAbGzipArchive::TAbGzipArchive(TStream* stream, const AnsiString& archiveName)
    : TAbCompressedTarArchive(stream, archiveName) {}

AnsiString TAbGzipArchive::FixName(const AnsiString& name) {
  if (TarMode()) return TAbTarArchive::FixName(name);
  storeOptions_.Include(soStripDrive);
  storeOptions_.Include(soStripPath);
  AnsiString n = name;
  BackslashesToSlashes(n);
  return ExtractFileName(n);
}

TAbArchiveItem* TAbGzipArchive::CreateItem(const AnsiString& fileName) {
  if (TarMode()) return TAbTarArchive::CreateItem(fileName);
  auto item = std::make_unique<TAbGzipItem>();
  item->SetCompressedSize(0);
  item->SetCRC32(0);
  item->SetDiskFileName(DiskNameOf(fileName));
  item->SetFileName(FixName(fileName));
  return item.release();
}

void TAbGzipArchive::ExtractItemToStreamAt(int index, TStream* stream) {
  if (TarMode()) return TAbTarArchive::ExtractItemToStreamAt(index, stream);
  DecodeMemberTo(stream);
}

// Decoding failures name the archive: the member inside is rarely what the
// user knows it by.
void TAbGzipArchive::DecodeMemberTo(TStream* target) {
  AbNamingFailures(archiveName_, [&] {
    // Members are read through one buffer: a file of many small ones is not
    // sought and read again at each.
    TAbInflateInput input(*stream_);
    TAbGzipStreamHelper helper(&input);
    helper.DecodeAll(target);
  });
}

void TAbGzipArchive::ExtractItemAt(int index, const AnsiString& newName) {
  if (TarMode()) return TAbTarArchive::ExtractItemAt(index, newName);
  TAbGzipItem* item = GzipItems(0);
  if (IsUnsafeStoredName(item->GetFileName())) throw EAbGzipInvalid(::Format(AbUnsafeNameS, {item->GetFileName()}));
  ExtractToNewFile(index, newName);
  // A time of 0 says the member holds none: the file keeps the time it was written.
  if (item->ModTime() != 0) SetFileUnixTime(newName, item->ModTime());
  ApplyFileAttributes(newName, static_cast<int32_t>(item->GetNativeFileAttributes()));
}

void TAbGzipArchive::LoadArchive() {
  BeginLoad();
  member_.reset();
  if (stream_->Size() == 0) return;
  TAbGzipStreamHelper helper(stream_);
  if (helper.SeekFirstItem()) {
    auto item = std::make_unique<TAbGzipItem>();
    item->LoadHeader(*stream_);
    stream_->Seek(-kTrailerSize, soEnd);
    helper.ReadTail();
    item->SetCRC32(helper.TailCRC());
    item->SetUncompressedSize(helper.TailSize());
    item->SetAction(iaNone);
    if (TarMode()) {
      member_ = std::move(item);
      TAbTarArchive::LoadArchive();
    } else {
      itemList_.Add(item.release());
    }
  }
  bool abort = false;
  DoArchiveProgress(100, abort);
  isDirty_ = false;
}

void TAbGzipArchive::TestItemAt(int index) {
  if (TarMode()) return TAbTarArchive::TestItemAt(index);
  const int64_t start = stream_->Position();
  TAbArchiveKind kind = DetectGzip(*stream_);
  if (kind != akGzip && kind != akGzippedTar) throw EAbGzipInvalid();
  TAbBitBucketStream bucket(kBitBucketSize);
  DecodeMemberTo(&bucket);
  stream_->Seek(start, soBeginning);
}

// The new tar is made entry by entry on a thread of its own and deflated
// here as it comes, so it is never written out whole.
void TAbGzipArchive::SaveTarMode(TStream& work) {
  if (!member_) member_ = std::make_unique<TAbGzipItem>();
  member_->SetAction(iaNone);
  member_->SetModTime(static_cast<uint32_t>(std::time(nullptr)));
  TAbDecodedStream tar([this](TStream& out) { WriteEntries(*tarStream_, out, false); }, false);
  TAbGzipStreamHelper out(&work);
  out.WriteMember(*member_, &tar);
}

void TAbGzipArchive::DecodeTar(TStream& out) { DecodeMemberTo(&out); }

void TAbGzipArchive::SavePlainItem(TAbGzipItem& item, TAbGzipStreamHelper& out, TStream& work) {
  switch (item.Action()) {
    case iaNone:
    case iaMove: CopyPlainMember(item, work); break;
    case iaAdd:
    case iaFreshen:
    case iaReplace: {
      const AnsiString disk = DiskNameOf(item.DiskFileName());
      AbNamingFailures(disk, [&] {
        if (IsRenewal(item.Action())) RefuseSourceOfOtherKind(disk, false);
        TFileStream in(disk, fmOpenRead | fmShareDenyWrite);
        // The file's own instant, which the header holds whole (see the tar save).
        item.SetModTime(GzipTimeOf(in.OpenedModified()));
        TAbSourceSnapshot data(in, disk, true);
        out.WriteMember(item, &data);
      });
      break;
    }
    case iaStreamAdd:
      inStream_->Seek(0, soBeginning);
      out.WriteMember(item, inStream_);
      break;
    default: break;
  }
}

// The member as the old file holds it, under the item's header.
void TAbGzipArchive::CopyPlainMember(TAbGzipItem& item, TStream& work) {
  item.SaveHeader(work);
  stream_->Seek(0, soBeginning);
  TAbGzipItem old;
  old.LoadHeader(*stream_);
  work.CopyFrom(stream_, stream_->Size() - stream_->Position());
}

void TAbGzipArchive::SaveArchive() {
  if (TarMode()) {
    SaveTar([&](TStream& work) { SaveTarMode(work); });
    return;
  }
  WriteWhole([&](TStream& work) { SavePlainItems(work); });
  FinishSave();
}

void TAbGzipArchive::SavePlainItems(TStream& work) {
  TAbGzipStreamHelper out(&work);
  bool holdsOne = false;
  for (int i = 0; i < Count(); ++i) {
    TAbGzipItem& item = *GzipItems(i);
    const TAbItemAction action = item.Action();
    if (action == iaFailed || action == iaDelete) continue;
    currentItem_ = &item;
    const int64_t memberStart = work.Position();
    if (holdsOne && action != iaNone && action != iaMove) {
      RefuseSecondFile(item, work);
      continue;
    }
    const uint32_t modTime = item.ModTime();
    try {
      SavePlainItem(item, out, work);
      holdsOne = true;
    } catch (...) {
      if (action == iaNone || action == iaMove) throw;
      ReportItemFailure(item, action);
      CutBack(work, memberStart);
      if (!IsRenewal(action)) {
        item.SetAction(iaDelete);
        continue;
      }
      // The file keeps the member it held, never less.
      item.SetModTime(modTime);
      item.SetAction(iaNone);
      CopyPlainMember(item, work);
      holdsOne = true;
    }
  }
  currentItem_ = nullptr;
}
