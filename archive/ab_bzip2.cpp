// The bzip2 archive. Saves compress into a scratch stream first and then
// replace the file whole, so a failed save never leaves half an archive.
#include "archive/ab_bzip2.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/ab_archive_file.h"
#include "archive/ab_bitbucket.h"
#include "archive/ab_bzip2_streams.h"
#include "archive/ab_source_snapshot.h"
#include "archive/ab_utils.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// Recognises, reads and rewrites bzip2 files, either as one plain entry or as a tar inside the
// compression. LoadArchive settles the mode through BeginLoad, and afterwards the entry methods
// test TarMode() and pass tar work on to TAbTarArchive. Decoding goes through DecompressTo, which
// rewinds the shared stream_ and runs to the end of the data; the tar side reaches it through
// DecodeTar. A plain save compresses into a scratch stream that replaces the archive at the end,
// while a tar save gives SaveTar a callback that encodes the entries.
constexpr int kHeaderSize = 10;
constexpr int64_t kDetectBytes = 1024;
constexpr int64_t kMostEmptyTarBytes = 1 << 20;
constexpr int32_t kBitBucketSize = 1024;
// What a bit bucket of kBitBucketSize takes in one write.
constexpr int32_t kBitBucketPiece = 32768;

// The entry of a plain archive is named after the file: a compressed tar
// becomes ".tar", anything else loses its extension.
AnsiString PlainEntryName(const AnsiString& archiveName) {
  AnsiString name = ExtractFileName(archiveName);
  if (name.empty()) return "unknown";
  // The extension is compared in upper case, so "Backup.tbz2" gives "Backup.tar" and
  // "notes.txt.bz2" gives "notes.txt".
  AnsiString ext = AnsiUpperCase(ExtractFileExt(name));
  if (ext == ".TBZ" || ext == ".TBZ2") return ChangeFileExt(name, ".tar");
  return ChangeFileExt(name, "");
}

}  // namespace

// Looks at bytes 0 to 9 without knowing the length, so the caller must hold kHeaderSize bytes;
// DetectBzip2 calls it only after a full read.
bool IsBzip2Header(const uint8_t* bytes) {
  static const uint8_t kBlockSignature[6] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
  static const uint8_t kEndSignature[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
  return std::memcmp(bytes, "BZh", 3) == 0 && bytes[3] >= '1' && bytes[3] <= '9' &&
         (std::memcmp(bytes + 4, kBlockSignature, 6) == 0 || std::memcmp(bytes + 4, kEndSignature, 6) == 0);
}

TAbArchiveKind DetectBzip2(TStream& stream) {
  const int64_t start = stream.Position();
  TAbArchiveKind kind = akUnknown;
  try {
    uint8_t header[kHeaderSize];
    stream.Seek(0, soBeginning);
    if (stream.Read(header, kHeaderSize) == kHeaderSize && IsBzip2Header(header)) {
      // Set before decoding starts, so that an exception caught below still leaves the answer at
      // akBzip2.
      kind = akBzip2;
      // The decoder notes the stream's position when it is built and reads from there, so the
      // rewind has to come first.
      stream.Seek(0, soBeginning);
      TBZDecompressionStream decoder(&stream);
      std::vector<char> head(kDetectBytes);
      TMemoryStream decoded;
      decoded.WriteBuffer(head.data(), decoder.Read(head.data(), kDetectBytes));
      // A head of zeros may be an empty tar: decoded on to the most one holds.
      const bool zeros = decoded.Size() == kDetectBytes && std::all_of(head.begin(), head.end(), [](char c) { return c == 0; });
      // The size is tested before each read, so at most 1,048,576 + 1024 bytes are collected; a
      // short read means the data has ended and stops the loop earlier.
      for (int64_t got = kDetectBytes; zeros && got == kDetectBytes && decoded.Size() <= kMostEmptyTarBytes;) {
        got = decoder.Read(head.data(), kDetectBytes);
        decoded.WriteBuffer(head.data(), got);
      }
      decoded.Seek(0, soBeginning);
      if (DetectTar(decoded) == akTar) kind = akBzippedTar;
    }
  } catch (const EStreamError&) {
  } catch (const EBZip2Error&) {
    // A bzip2 header over damaged data is still a bzip2 file.
  }
  stream.Seek(start, soBeginning);
  return kind;
}

TAbBzip2Archive::TAbBzip2Archive(const AnsiString& fileName, uint16_t mode)
    : TAbCompressedTarArchive(fileName, mode) {}

TAbBzip2Archive::TAbBzip2Archive(TStream* stream, const AnsiString& archiveName)
    : TAbCompressedTarArchive(stream, archiveName) {}

// Each call starts from the beginning, wherever earlier reads left stream_. The loop ends when the
// decoder returns 0, so pieceSize must be above 0: a size of 0 would end it at once with nothing
// written.
void TAbBzip2Archive::DecompressTo(TStream* target, int32_t pieceSize) {
  AbNamingFailures(archiveName_, [&] {
    stream_->Seek(0, soBeginning);
    TBZDecompressionStream decoder(stream_);
    std::vector<char> piece(pieceSize);
    for (int64_t got; (got = decoder.Read(piece.data(), pieceSize)) > 0;) target->WriteBuffer(piece.data(), got);
  });
}

TAbArchiveItem* TAbBzip2Archive::CreateItem(const AnsiString& fileName) {
  if (TarMode()) return TAbTarArchive::CreateItem(fileName);
  auto item = std::make_unique<TAbBzip2Item>();
  item->SetDiskFileName(DiskNameOf(fileName));
  item->SetFileName(FixName(fileName));
  return item.release();
}

void TAbBzip2Archive::ExtractItemAt(int index, const AnsiString& newName) {
  if (TarMode()) return TAbTarArchive::ExtractItemAt(index, newName);
  ExtractToNewFile(index, newName);
}

void TAbBzip2Archive::ExtractItemToStreamAt(int index, TStream* stream) {
  if (TarMode()) return TAbTarArchive::ExtractItemToStreamAt(index, stream);
  // The index plays no part here, because a plain file is one entry and its whole decoded data
  // belongs to it.
  DecompressTo(stream);
}

void TAbBzip2Archive::LoadArchive() {
  // Has to run first: it empties the list and sets the mode that TarMode() reports below.
  BeginLoad();
  if (stream_->Size() == 0) return;
  if (TarMode()) {
    TAbTarArchive::LoadArchive();
    return;
  }
  auto item = std::make_unique<TAbBzip2Item>();
  AnsiString name = PlainEntryName(archiveName_);
  item->SetFileName(name);
  item->SetDiskFileName(name);
  // With iaNone a later SavePlain counts this entry as content already in place and does not
  // compress it again.
  item->SetAction(iaNone);
  itemList_.Add(item.release());
  bool abort = false;
  DoArchiveProgress(100, abort);
  isDirty_ = false;
}

void TAbBzip2Archive::CompressInto(TStream& work, TStream* source) {
  TBZCompressionStream encoder(bs9, &work);
  encoder.CopyFrom(source, 0);
  // Called here rather than left to the destructor, which swallows errors; a failed write of the
  // tail must reach the caller before the scratch stream is used.
  encoder.Finish();
}

void TAbBzip2Archive::SavePlain() {
  auto work = NewWorkStream();
  std::vector<TAbArchiveItem*> dropped;
  TAbArchiveItem* written = nullptr;
  // True once an item has claimed the single place. With iaNone followed by iaAdd, the first
  // claims it, the second is refused and the file stays as it was; with iaDelete followed by
  // iaAdd, the first is skipped and the second is written.
  bool decided = false;
  for (int i = 0; i < Count(); ++i) {
    TAbArchiveItem* item = Items(i);
    const TAbItemAction action = item->Action();
    if (action == iaFailed || action == iaDelete) continue;
    const bool adds = action == iaAdd || action == iaFreshen || action == iaReplace || action == iaStreamAdd;
    if (!adds) {
      decided = true;
      continue;
    }
    currentItem_ = item;
    if (decided) {
      RefuseSecondFile(*item, *work);
      dropped.push_back(item);
      continue;
    }
    // Set before the attempt, because a failure can leave partial data in the scratch stream and
    // no later item may be appended to that.
    decided = true;
    try {
      if (action == iaStreamAdd) {
        CompressInto(*work, inStream_);
      } else {
        const AnsiString disk = DiskNameOf(item->DiskFileName());
        AbNamingFailures(disk, [&] {
          if (IsRenewal(action)) RefuseSourceOfOtherKind(disk, false);
          TFileStream in(disk, fmOpenRead | fmShareDenyWrite);
          TAbSourceSnapshot data(in, disk, true);
          CompressInto(*work, &data);
        });
      }
      written = item;
    } catch (...) {
      // The file is not touched: a renewal that failed keeps what it holds.
      ReportItemFailure(*item, action);
      // A failed renewal goes back to iaNone and stays listed, while a failed addition has nothing
      // in the archive and leaves the list.
      if (IsRenewal(action)) {
        item->SetAction(iaNone);
      } else {
        item->SetAction(iaDelete);
        dropped.push_back(item);
      }
    }
  }
  currentItem_ = nullptr;
  if (written) {
    ReplaceArchiveStream(*work);
    written->SetAction(iaNone);
  }
  // Items are removed only after the loop above, and from the back, so that a deletion does not
  // shift the indexes still to be visited.
  for (int i = Count() - 1; i >= 0; --i)
    if (std::find(dropped.begin(), dropped.end(), Items(i)) != dropped.end()) itemList_.Delete(i);
}

void TAbBzip2Archive::SaveArchive() {
  if (!TarMode()) return SavePlain();
  SaveTar([&](TStream& work) {
    TBZCompressionStream encoder(bs9, &work);
    WriteEntries(*tarStream_, encoder, false);
    // The tail must be in the scratch stream before this callback returns, since SaveTar then lets
    // go of the old tar stream.
    encoder.Finish();
  });
}

// This is the callback that OpenTarStream gives to its decoded stream, so each run rewinds stream_
// and decodes from the start.
void TAbBzip2Archive::DecodeTar(TStream& out) { DecompressTo(&out); }

void TAbBzip2Archive::TestItemAt(int index) {
  if (TarMode()) return TAbTarArchive::TestItemAt(index);
  // This vouches for the header only, as DetectBzip2 swallows decoding errors; damage further in
  // shows as an exception from the full decode below.
  TAbArchiveKind kind = DetectBzip2(*stream_);
  if (kind != akBzip2 && kind != akBzippedTar) throw EAbGzipInvalid();
  TAbBitBucketStream bucket(kBitBucketSize);
  DecompressTo(&bucket, kBitBucketPiece);
}
