// Compressing one entry: the method follows the archive's setting, and the
// best-method trial stores the source afresh when deflating made it larger.
#include "archive/ab_zip_compress.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "archive/ab_exceptions.h"
#include "archive/ab_source_snapshot.h"
#include "archive/ab_utils.h"
#include "archive/ab_vmstream.h"
#include "archive/ab_zip_archive.h"
#include "archive/deflate/deflate.h"
#include "archive/deflate/df_crypt.h"
#include "platform/rtl/buffered_file_stream.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"

namespace {

constexpr int64_t kCopyBufferSize = 8192;
constexpr uint16_t kVersionStored = 10;
constexpr uint16_t kVersionDeflated = 20;
constexpr uint16_t kFlagEncryptedWithDescriptor = 0x0009;
constexpr uint16_t kFlagMaximum = 0x0002;
constexpr uint16_t kFlagFast = 0x0004;
constexpr uint16_t kFlagSuperFast = 0x0006;
constexpr int32_t kFolderAttr = 16;

// Members up to this size are deflated in memory, so that only the form
// kept reaches the archive.
constexpr int64_t kTrialInMemoryBytes = 1 << 20;
// Of a larger member, its start is deflated first: at least this much, and
// at least this share of the member.
constexpr int64_t kSampleBytes = 128 << 10;
constexpr int64_t kSamplePercent = 2;
// A start that comes out smaller by this share decides for deflating
// straight into the archive: what it gains outweighs, many times over, what
// the rest could add (the encoder stores a block that does not compress, at a
// few bytes per 64 KiB), so the whole cannot come out larger than stored.
constexpr int64_t kSampleGainPercent = 2;

std::unique_ptr<TAbVirtualMemoryStream> NewScratch(TAbZipArchive* archive) {
  auto scratch = std::make_unique<TAbVirtualMemoryStream>();
  scratch->SetSwapFileDirectory(archive->ScratchFolder());
  return scratch;
}

// The deflate settings of a deflation option; Flags gets the bits that name
// the option in the entry's header.
TAbDeflateHelper DeflateSettings(uint8_t option, uint16_t& flags) {
  TAbDeflateHelper settings;
  settings.SetPreset('0');
  switch (static_cast<TAbZipDeflationOption>(option)) {
    case doNormal: settings.SetPreset('n'); break;
    case doMaximum: settings.SetPreset('x'); flags |= kFlagMaximum; break;
    case doFast: settings.SetPreset('f'); flags |= kFlagFast; break;
    case doSuperFast: settings.SetPreset('s'); flags |= kFlagSuperFast; break;
    case doInvalid: break;
  }
  return settings;
}

// Whether the start of the source gets clearly smaller by deflating; the
// source is left where it was.
bool SampleCompresses(TAbZipArchive* archive, TStream* source) {
  const int64_t start = source->Position();
  const int64_t want = std::max(kSampleBytes, (source->Size() - start) * kSamplePercent / 100);
  TMemoryStream sample;
  sample.SetSize(want);
  sample.SetSize(std::max<int64_t>(source->Read(sample.Memory(), want), 0));
  source->Seek(start, soBeginning);
  uint16_t flags = 0;
  TAbDeflateHelper settings = DeflateSettings(archive->DeflationOption(), flags);
  TCountingStream deflated;
  Deflate(&sample, &deflated, &settings);
  return deflated.Size() * 100 <= sample.Size() * (100 - kSampleGainPercent);
}

// Deflates, and stores instead when the deflated data came out larger. The
// choice is made before the archive gets any of the member, so its bytes are
// written once: a small member is deflated in memory; a larger one whose
// start does not compress clearly is deflated once without keeping the
// output, only to learn its size. A larger member whose start compresses is
// deflated straight into an empty, unencrypted target (which would be
// emptied again should the whole still come out larger); through the cipher
// it goes to a scratch stream first, as encrypted bytes cannot be taken back.
void CompressBest(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* out, TStream* source) {
  const int64_t start = source->Position();
  const int64_t size = source->Size();
  if (size <= kTrialInMemoryBytes) {
    TMemoryStream deflated;
    DeflateItem(archive, item, &deflated, source);
    if (deflated.Size() <= size) {
      out->WriteBuffer(deflated.Memory(), deflated.Size());
      return;
    }
    source->Seek(start, soBeginning);
    StoreItem(archive, item, out, source);
    return;
  }
  if (!SampleCompresses(archive, source)) {
    TCountingStream deflated;
    DeflateItem(archive, item, &deflated, source);
    source->Seek(start, soBeginning);
    if (deflated.Size() > size) {
      StoreItem(archive, item, out, source);
      return;
    }
  }
  if (out == target && target->Size() == 0) {
    DeflateItem(archive, item, target, source);
    if (target->Size() <= size) return;
    source->Seek(start, soBeginning);
    target->SetSize(0);
    target->Seek(0, soBeginning);
    StoreItem(archive, item, target, source);
    return;
  }
  auto scratch = NewScratch(archive);
  DeflateItem(archive, item, scratch.get(), source);
  if (scratch->Size() > size) {
    source->Seek(start, soBeginning);
    scratch = NewScratch(archive);
    StoreItem(archive, item, scratch.get(), source);
  }
  out->CopyFrom(scratch.get(), 0);
}

// Whether the deflated data made ahead are what deflating the opened source
// now would give; inPlace is the size of the data a save already put in the
// target (-1 when it put none), else their file must still hold them.
bool AheadFits(TAbZipArchive* archive, const TBufferedFileStream& source, const TAbDeflatedAhead& ahead,
               int64_t inPlace) {
  const bool dataThere =
      inPlace >= 0 ? inPlace == ahead.DataSize : FileSize(ahead.DataFile) == ahead.DataStart + ahead.DataSize;
  return archive->Password().empty() && archive->CompressionMethodToUse() != smStored &&
         archive->DeflationOption() == ahead.DeflationOption && ahead.Source.Size > 0 &&
         FileIdentityOf(source.Handle()) == ahead.Source && dataThere;
}

// The member from the data made ahead, chosen as CompressBest chooses: the
// deflated data unless they came out larger than the source. Data already in
// the target stay; otherwise they are copied from their file.
void TakeAhead(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source,
               const TAbDeflatedAhead& ahead) {
  if (archive->CompressionMethodToUse() == smBestMethod && ahead.DataSize > source->Size()) {
    target->SetSize(0);
    target->Seek(0, soBeginning);
    StoreItem(archive, item, target, source);
    return;
  }
  item->SetCompressionMethod(8);
  uint16_t flags = item->GeneralPurposeBitFlag();
  DeflateSettings(archive->DeflationOption(), flags);
  item->SetGeneralPurposeBitFlag(flags);
  item->SetCRC32(ahead.Crc32);
  if (target->Size() == ahead.DataSize) {
    target->Seek(0, soEnd);
    archive->DoDeflateProgress(100);
    return;
  }
  TBufferedFileStream data(ahead.DataFile, fmOpenRead | fmShareDenyWrite);
  data.Seek(ahead.DataStart, soBeginning);
  std::unique_ptr<char[]> buffer(new char[kCopyBufferSize]);
  int64_t done = 0;
  int last = 0;
  while (done < ahead.DataSize) {
    const int64_t n = data.Read(buffer.get(), std::min(kCopyBufferSize, ahead.DataSize - done));
    if (n <= 0) throw EReadError("Stream read error");
    target->WriteBuffer(buffer.get(), n);
    done += n;
    const int percent = static_cast<int>(done * 100 / ahead.DataSize);
    if (percent != last) archive->DoDeflateProgress(percent);
    last = percent;
  }
}

// The member's header fields and data; data made ahead (unencrypted, see
// AheadFits) stand in for deflating.
void CompressWith(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source,
                  const TAbDeflatedAhead* ahead) {
  item->SetUncompressedSize(source->Size());
  item->SetGeneralPurposeBitFlag(item->GeneralPurposeBitFlag() & kAbZipFlagUtf8);
  item->SetCompressedSize(0);
  item->SetVersionMadeBy(static_cast<uint16_t>((item->VersionMadeBy() & 0xFF00) | kVersionDeflated));

  std::unique_ptr<TAbDfEncryptStream> encrypt;
  TStream* out = target;
  if (!archive->Password().empty()) {
    uint32_t checkValue = static_cast<uint32_t>(item->GetLastModFileTime()) << 16;
    encrypt = std::make_unique<TAbDfEncryptStream>(target, archive->Password(), checkValue);
    out = encrypt.get();
  }
  if (source->Size() > 0 && ahead) {
    TakeAhead(archive, item, target, source, *ahead);
  } else if (source->Size() > 0) {
    switch (archive->CompressionMethodToUse()) {
      case smStored: StoreItem(archive, item, out, source); break;
      case smDeflated: DeflateItem(archive, item, out, source); break;
      case smBestMethod: CompressBest(archive, item, target, out, source); break;
    }
  } else {
    item->SetCRC32(0);
    StoreItem(archive, item, out, source);
  }
  item->SetVersionNeededToExtract(item->CompressionMethod() == 8 ? kVersionDeflated : kVersionStored);
  if (encrypt) {
    item->SetGeneralPurposeBitFlag(item->GeneralPurposeBitFlag() | kFlagEncryptedWithDescriptor);
    item->UseUtf8NameBesideDescriptor();
  }
  encrypt.reset();
  item->SetCompressedSize(target->Size());
  item->SetInternalFileAttributes(0);
}

void CompressOpenedFile(TAbZipArchive* archive, TAbZipItem* item, TStream* target, const TAbDeflatedAhead* ahead,
                        const AnsiString& name) {
  // Opening the file tells what it is; only a name that does not open as a
  // file is asked about again: a folder, or no such file.
  TAbFileInfo info;
  std::unique_ptr<TStream> source;
  try {
    auto file = std::make_unique<TBufferedFileStream>(name, fmOpenRead | fmShareDenyWrite);
    GetOpenedFileInfo(name, file->File(), info);
    source = std::move(file);
  } catch (const EFOpenError&) {
    if (!GetFileInfo(name, info)) throw EAbFileNotFound();
    if (!(info.Attr & kFolderAttr)) throw;
    source = std::make_unique<TMemoryStream>();
  }
  item->SetExternalFileAttributes(static_cast<uint32_t>(info.Attr));
  item->SetLastModTimeAsDateTime(info.DateTime);
  auto* file = dynamic_cast<TBufferedFileStream*>(source.get());
  const int64_t inPlace = target->Size() > 0 ? target->Size() : -1;
  if (ahead && !(file && AheadFits(archive, *file, *ahead, inPlace))) ahead = nullptr;
  if (inPlace >= 0 && !ahead) {
    target->SetSize(0);
    target->Seek(0, soBeginning);
  }
  std::optional<TAbSourceSnapshot> snapshot;
  TStream* data = file ? &snapshot.emplace(*file, name) : source.get();
  CompressWith(archive, item, target, data, ahead);
}

// A failure names the file it concerns.
void CompressFromFile(TAbZipArchive* archive, TAbZipItem* item, TStream* target, const TAbDeflatedAhead* ahead) {
  AnsiString name = item->DiskFileName();
  if (PathKindOf(name) != 2 && !archive->BaseDirectory().empty())
    name = WithTrailingBackslash(archive->BaseDirectory()) + name;
  AbNamingFailures(name, [&] {
    if (item->Action() == iaFreshen || item->Action() == iaReplace) RefuseSourceOfOtherKind(name, item->GetIsDirectory());
    CompressOpenedFile(archive, item, target, ahead, name);
  });
}

}  // namespace

void CompressItemFromFile(TAbZipArchive* archive, TAbZipItem* item, TStream* target) {
  CompressFromFile(archive, item, target, nullptr);
}

void CompressItemAhead(TAbZipArchive* archive, TAbZipItem* item, TStream* target, const TAbDeflatedAhead& ahead) {
  CompressFromFile(archive, item, target, &ahead);
}

TAbDeflatedAhead DeflateAhead(TAbGrowingFileStream& source, TStream& target, uint8_t deflationOption) {
  uint16_t flags = 0;
  TAbDeflateHelper settings = DeflateSettings(deflationOption, flags);
  if (settings.Preset() == '0') throw EAbException("No deflation option");
  TAbDeflatedAhead ahead;
  ahead.DeflationOption = deflationOption;
  const int64_t start = target.Position();
  ahead.DataStart = start;
  ahead.Crc32 = Deflate(&source, &target, &settings);
  ahead.DataSize = target.Position() - start;
  ahead.Source = source.Identity();
  return ahead;
}

int64_t ZipLocalHeaderSize(const AnsiString& fileName, TAbStoreOptions options) {
  TMemoryStream none;
  TAbZipArchive archive(&none, fileName);
  archive.SetStoreOptions(options);
  std::unique_ptr<TAbArchiveItem> item(archive.CreateItem(fileName));
  TCountingStream header;
  static_cast<TAbZipItem*>(item.get())->WriteLocalHeader(header);
  return header.Size();
}

void CompressItemFromStream(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source) {
  item->SetExternalFileAttributes(0);
  item->SetLastModTimeAsDateTime(Now());
  CompressItem(archive, item, target, source);
}

void CompressItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source) {
  CompressWith(archive, item, target, source, nullptr);
}

void StoreItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source) {
  item->SetCompressionMethod(0);
  uint32_t crc = 0xFFFFFFFF;
  int64_t done = 0, total = source->Size();
  int last = 0;
  bool abort = false;
  std::unique_ptr<char[]> buffer(new char[kCopyBufferSize]);
  for (int64_t n = source->Read(buffer.get(), kCopyBufferSize); n > 0 && !abort;
       n = source->Read(buffer.get(), kCopyBufferSize)) {
    if (archive->OnProgress) {
      done += n;
      int percent = static_cast<int>(std::lround(static_cast<double>(done) * 100.0 / static_cast<double>(total)));
      if (percent != last) archive->OnProgress(static_cast<uint8_t>(percent), abort);
      last = percent;
    }
    UpdateCrc32(crc, buffer.get(), static_cast<size_t>(n));
    target->WriteBuffer(buffer.get(), n);
  }
  item->SetCRC32(~crc);
  if (last < 100 && archive->OnProgress) archive->OnProgress(100, abort);
  if (abort) throw EAbUserAbort();
}

void DeflateItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source) {
  item->SetCompressionMethod(8);
  uint16_t flags = item->GeneralPurposeBitFlag();
  TAbDeflateHelper settings = DeflateSettings(archive->DeflationOption(), flags);
  settings.SetSourceSize(source->Size());
  item->SetGeneralPurposeBitFlag(flags);
  settings.SetProgressCallback([archive](int32_t percent) { archive->DoDeflateProgress(percent); });
  item->SetCRC32(Deflate(source, target, &settings));
}
