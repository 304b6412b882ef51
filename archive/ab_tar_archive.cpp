// The tar archive: the stream helper that finds each entry's header and
// data, and the archive's load and save. A save copies unchanged entries as
// they are and writes new ones in the archive's dialect.
#include "archive/ab_tar.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "archive/ab_archive_file.h"
#include "archive/ab_pipe_streams.h"
#include "archive/ab_source_snapshot.h"
#include "archive/ab_tar_format.h"
#include "archive/ab_utils.h"
#include "archive/ab_vmstream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

using namespace detail;

// --- TAbTarStreamHelper ---------------------------------------------------------------------

// Finds the entry at the position (its headers read as the archive reads
// them) and stays there; false at the end of the archive.
bool TAbTarStreamHelper::ScanHeaders() {
  dataSize_ = 0;
  headerBlocks_ = 0;
  const int64_t start = stream_->Position();
  if (AtEndOfArchive(*stream_)) return false;
  TAbTarItem item;
  try {
    item.LoadFromStream(*stream_);
  } catch (const EReadError&) {
    throw EAbTarInvalid(AbTarCutShortS);
  }
  if (item.EndsArchive()) return false;
  if (AnsiString damage = item.HeaderDamage(); !damage.empty()) throw EAbTarInvalid(damage);
  headerBlocks_ = item.BlockCount();
  dataSize_ = HasData(item.TypeFlag()) ? item.StoredSize() : 0;
  stream_->Seek(start, soBeginning);
  return true;
}

bool AtEndOfArchive(TStream& stream) {
  TAbTarBlock block{};
  const int64_t start = stream.Position();
  const int64_t got = stream.Read(block.data(), kAbTarBlockSize);
  stream.Seek(start, soBeginning);
  if (IsZeroBlock(block)) return true;
  // Part of a header is what is left of an archive cut short, not its end.
  if (got < kAbTarBlockSize) throw EAbTarInvalid(AbTarCutShortS);
  return false;
}

void TAbTarStreamHelper::CopyItemData(TStream* target) {
  if (dataSize_ <= 0) return;
  stream_->Seek(int64_t(headerBlocks_) * kAbTarBlockSize, soCurrent);
  target->CopyFrom(stream_, dataSize_);
  stream_->Seek(-(int64_t(headerBlocks_) * kAbTarBlockSize + dataSize_), soCurrent);
}

bool TAbTarStreamHelper::SeekFirstItem() {
  stream_->Seek(0, soBeginning);
  return ScanHeaders();
}

bool TAbTarStreamHelper::SeekNextItem() {
  stream_->Seek(RoundUpToBlock(dataSize_) + int64_t(headerBlocks_) * kAbTarBlockSize, soCurrent);
  return ScanHeaders();
}

bool TAbTarStreamHelper::SeekItem(int index) {
  bool found = SeekFirstItem();
  for (int i = 1; found && i < index; ++i) found = SeekNextItem();
  return found;
}

void TAbTarStreamHelper::WriteItem(TStream* source) { CopyPadded(source, source->Size()); }

void TAbTarStreamHelper::WriteTail() {
  TAbTarBlock zero{};
  stream_->WriteBuffer(zero.data(), kAbTarBlockSize);
  stream_->WriteBuffer(zero.data(), kAbTarBlockSize);
}

int32_t TAbTarStreamHelper::CountItems() {
  int32_t count = 0;
  for (bool found = SeekFirstItem(); found; found = SeekNextItem()) ++count;
  return count;
}

void TAbTarStreamHelper::CopyPadded(TStream* source, int64_t count) {
  if (count <= 0) return;
  stream_->CopyFrom(source, count);
  TAbTarBlock zero{};
  stream_->WriteBuffer(zero.data(), RoundUpToBlock(count) - count);
}

// --- TAbTarArchive ----------------------------------------------------------------------------

TAbTarArchive::TAbTarArchive(const AnsiString& fileName, uint16_t mode) : TAbArchive(fileName, mode) {}

TAbTarArchive::TAbTarArchive(TStream* stream, const AnsiString& archiveName) : TAbArchive(stream, archiveName) {}

TAbReadAheadStream* TAbTarArchive::TarReader() {
  TStream* tar = TarStream();
  if (!tarReader_ || tarReader_->Base() != tar) tarReader_ = std::make_unique<TAbReadAheadStream>(*tar);
  return tarReader_.get();
}

void TAbTarArchive::LoadArchive() {
  DropTarReader();
  TStream* tar = TarReader();
  itemList_.Clear();
  readOnly_ = false;
  streamed_ = false;
  // A decoded stream knows its size only once decoded to the end, which
  // asked for up front is a decode of its own: a walk goes without it
  // (-1) and reads each entry's last byte instead, and then the rest of the
  // stream, so that a later walk knows it.
  auto* decoded = visit_ ? dynamic_cast<TAbDecodedStream*>(TarStream()) : nullptr;
  if (decoded) decoded->KeepLittleBehind();
  const int64_t size = decoded ? decoded->KnownSize() : tar->Size();
  format_ = tfV7;
  try {
    tar->Seek(0, soBeginning);
    if (size != 0 && !AtEndOfArchive(*tar)) format_ = tfNone;
    while ((size < 0 || tar->Position() < size) && !AtEndOfArchive(*tar)) {
      auto item = std::make_unique<TAbTarItem>(*tar);
      if (item->EndsArchive()) break;
      CheckEntry(*item, size);
      if (size < 0) CheckEntryEnd(*tar, *item);
      if (loadForReading_) item->DropHeaderBlocks();
      readOnly_ = readOnly_ || item->ReadOnly();
      const int64_t next = item->EndPosition();
      if (item->Kind() == tkUnknown) {
        bool confirm = true;
        DoConfirmProcessItem(item.get(), ptUnhandledEntity, confirm);
      } else {
        format_ = std::max(format_, item->Format());
        item->SetAction(iaNone);
        itemList_.Add(item.release());
        if (visit_) {
          (*visit_)(*TarItems(0));
          itemList_.Delete(0);  // Clear would empty every bucket
        }
      }
      bool abort = false;
      DoArchiveProgress(static_cast<uint8_t>(size > 0 ? tar->Position() * 100 / size : 0), abort);
      if (abort) {
        status_ = arInvalid;
        throw EAbUserAbort();
      }
      tar->Seek(next, soBeginning);
    }
    if (size < 0) ReadToEnd(*tar);
    // The next walk decodes anew from a stream of its own: what this one
    // holds would only stand beside what the caller gathered meanwhile.
    if (decoded) decoded->LetGo();
  } catch (...) {
    // The decoder's own failure, raised as a count of the size would raise it.
    if (decoded && decoded->Failed()) throw;
    try {
      throw;
    } catch (const EReadError&) {
      throw EAbTarBadOp(AbTarCutShortS);
    } catch (const Exception& e) {
      throw EAbTarBadOp(e.Message());
    } catch (...) {
      throw EAbTarBadOp();
    }
  }
  for (int i = 0; i < Count(); ++i) {
    TarItems(i)->SetFormat(format_);
    TarItems(i)->SetReadOnly(readOnly_);
  }
  bool abort = false;
  DoArchiveProgress(100, abort);
  isDirty_ = false;
}

// The list holds none of the entries after: the archive refuses changes and
// saves until it is loaded again, which would write it empty.
void TAbTarArchive::LoadEach(const TAbVisitItem& visit) {
  struct Done {
    TAbTarArchive& archive;
    ~Done() {
      archive.visit_ = nullptr;
      archive.itemList_.Clear();
      archive.readOnly_ = true;
    }
  } done{*this};
  visit_ = &visit;
  Load();
}

// A damaged header or an entry whose data runs past the end of the archive is
// refused with the whole archive: what follows it cannot be found reliably,
// and extracting it would give a file that is not what was stored. The
// padding to the next block counts: an archive that ends inside it was cut
// there, whatever of the data survived.
void TAbTarArchive::CheckEntry(const TAbTarItem& item, int64_t tarSize) {
  if (AnsiString damage = item.HeaderDamage(); !damage.empty())
    throw EAbTarInvalid(::Format("entry at offset %d: ", {item.StreamPosition()}) + damage);
  if (tarSize >= 0 && item.EndPosition() > tarSize) throw EAbTarInvalid(item.GetFileName() + ": " + AbTarCutShortS);
}

// Where the size is not known: an entry cut short, in its data or in the
// padding after them, has no last byte. The position is kept, and a decoded
// stream only moves forward meanwhile.
void TAbTarArchive::CheckEntryEnd(TStream& tar, const TAbTarItem& item) {
  const int64_t end = item.EndPosition();
  if (end <= item.DataPosition()) return;
  const int64_t at = tar.Position();
  tar.Seek(end - 1, soBeginning);
  uint8_t last = 0;
  const bool there = tar.Read(&last, 1) == 1;
  tar.Seek(at, soBeginning);
  if (!there) throw EAbTarInvalid(item.GetFileName() + ": " + AbTarCutShortS);
}

void TAbTarArchive::ReadToEnd(TStream& tar) {
  std::array<uint8_t, 64 << 10> buffer;
  while (tar.Read(buffer.data(), buffer.size()) > 0) {
  }
}

void TAbTarArchive::SetUpNewItem(TAbTarItem& item, const AnsiString& storedName) {
  switch (format_) {
    case tfOldGnu:
    case tfGnu:
      item.SetFormat(format_);
      item.SetTypeFlag('0');
      item.SetMagic(kGnuMagic);
      break;
    case tfUstar:
      item.SetFormat(tfUstar);
      item.SetTypeFlag('0');
      item.SetMagic(kUstarMagic);
      break;
    case tfV7:
      if (AnsiToUtf8(storedName).size() <= kAbTarNameSize) break;
      format_ = tfOldGnu;
      for (int i = 0; i < Count(); ++i) TarItems(i)->SetFormat(tfOldGnu);
      item.SetFormat(tfOldGnu);
      break;
    default: break;
  }
}

void TAbTarArchive::CheckChangeable() const {
  if (streamed_) throw EAbTarBadOp(AbStreamedSaveS);
  if (readOnly_ || loadForReading_) throw EAbTarBadOp();
}

TAbArchiveItem* TAbTarArchive::CreateItem(const AnsiString& fileName) {
  CheckChangeable();
  AnsiString stored = FixName(fileName);
  auto item = std::make_unique<TAbTarItem>();
  SetUpNewItem(*item, stored);
  item->SetFileName(stored);
  item->SetDiskFileName(DiskNameOf(fileName));
  item->SetAction(iaNone);
  return item.release();
}

TAbTarItem* TAbTarArchive::CheckedItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError(::Format(SListIndexError, {index}));
  TAbTarItem* item = TarItems(index);
  if (item->Kind() == tkUnknown) throw EAbTarBadOp();
  if (item->NameMayBeCut() || item->LinkMayBeCut()) throw EAbTarBadOp();
  // The rest of a file whose start lies on the volume before: under the
  // file's name it would pass for the whole file.
  if (item->TypeFlag() == 'M') throw EAbTarBadOp(::Format(AbContinuedMemberS, {item->GetFileName()}));
  return item;
}

void TAbTarArchive::ExtractItemToStreamAt(int index, TStream* stream) {
  TAbTarItem* item = CheckedItem(index);
  TAbReadAheadStream* tar = TarReader();
  if (item->IsSparse()) return ExpandSparse(*item, *tar, *stream);
  tar->Seek(item->DataPosition(), soBeginning);
  tar->CopyTo(*stream, item->GetUncompressedSize());
}

// A sparse file's runs in place. In a file the holes stay holes, as tar
// makes them, so a large sparse file takes no more disk than its runs; any
// other stream gets the zeros.
void TAbTarArchive::ExpandSparse(const TAbTarItem& item, TStream& tar, TStream& out) {
  static const TAbTarBlock kZeros{};
  const bool file = dynamic_cast<THandleStream*>(&out) != nullptr;
  const int64_t start = out.Position(), size = item.GetUncompressedSize();
  int64_t written = 0;
  auto holeUpTo = [&](int64_t end) {
    if (file && end > written) {
      out.Seek(start + end, soBeginning);
      written = end;
    }
    for (; written < end; written += std::min<int64_t>(end - written, kAbTarBlockSize))
      out.WriteBuffer(kZeros.data(), std::min<int64_t>(end - written, kAbTarBlockSize));
  };
  tar.Seek(item.SparseDataPosition(), soBeginning);
  for (const TAbSparseRun& run : item.SparseMap()) {
    holeUpTo(run.offset);
    if (run.length > 0) out.CopyFrom(&tar, run.length);
    written += run.length;
  }
  holeUpTo(size);
  if (file && out.Size() < start + size) out.SetSize(start + size);
}

void TAbTarArchive::ExtractToNewFile(int index, const AnsiString& newName) {
  TFileStream out(newName, fmCreate);
  try {
    ExtractItemToStreamAt(index, &out);
  } catch (const EAbUserAbort&) {
    DeleteFile(newName);
    status_ = arInvalid;
    throw;
  } catch (...) {
    DeleteFile(newName);
    throw;
  }
}

// Links, devices and FIFOs have no data of their own: written as files they
// would be empty files in their place, so they are refused by name.
void TAbTarArchive::RefuseSpecialEntry(const TAbTarItem& item) {
  const AnsiString& name = item.GetFileName();
  switch (item.TypeFlag()) {
    case '1': throw EAbTarBadOp(::Format(AbHardLinkS, {name, item.LinkName()}));
    case '2': throw EAbTarBadOp(::Format(AbSymbolicLinkS, {name, item.LinkName()}));
    case '3':
    case '4':
    case '6': throw EAbTarBadOp(::Format(AbSpecialFileS, {name}));
    default: break;
  }
}

void TAbTarArchive::CheckFileMember(int index) const {
  TAbTarItem* item = CheckedItem(index);
  if (IsUnsafeStoredName(item->GetFileName())) throw EAbTarBadOp(::Format(AbUnsafeNameS, {item->GetFileName()}));
  RefuseSpecialEntry(*item);
}

void TAbTarArchive::ExtractItemAt(int index, const AnsiString& newName) {
  CheckFileMember(index);
  const TAbTarItem* item = TarItems(index);
  if (item->GetIsDirectory()) {
    ForceDirectoryPath(newName);
  } else {
    ExtractToNewFile(index, newName);
  }
  SetFileUnixTime(newName, item->ModTime(), item->ModTimeNanoseconds());
  ApplyFileAttributes(newName, static_cast<int32_t>(item->GetNativeFileAttributes()));
}

void TAbTarArchive::TestItemAt(int index) {
  TAbTarItem* item = CheckedItem(index);
  TStream* tar = TarReader();
  tar->Seek(item->StreamPosition(), soBeginning);
  if (DetectTar(*tar) != akTar) throw EAbTarInvalid();
}

void TAbTarArchive::CopyEntry(TAbTarItem& item, TStream& old, TAbTarStreamHelper& out, TStream& work) {
  old.Seek(item.DataPosition(), soBeginning);
  item.SetStreamPosition(work.Position());
  item.WriteHeaders(work);
  out.CopyPadded(&old, HasData(item.TypeFlag()) ? item.StoredSize() : 0);
}

// The file is opened before the entry's header takes anything from it, and
// its mode, time and size come from the opened file, so the header and the
// data describe one file even where another takes its name meanwhile. The
// time is the file's own instant in whole seconds, as tar readers take it:
// through local time it would lose odd seconds and could land on the wrong
// one of the hour that repeats when summer time ends.
// Opening tells a file; only a name that does not open as one is asked about
// again: a folder, or no such file. A file below the current folder is opened
// by its name from there, so the system walks only that part of its path.
void TAbTarArchive::AddFileEntry(TAbTarItem& item, TAbTarStreamHelper& out, TStream& work) {
  const AnsiString disk = DiskNameOf(item.DiskFileName());
  AbNamingFailures(disk, [&] {
    if (IsRenewal(item.Action())) RefuseSourceOfOtherKind(disk, item.GetIsDirectory());
    auto headersOnly = [&](uint32_t mode, int64_t time) {
      item.SetExternalFileAttributes(mode & 07777);
      item.SetModTime(time);
      item.SetTypeFlag('5');
      item.SetSize(0);
      item.SetStreamPosition(work.Position());
      item.WriteHeaders(work);
    };
    std::optional<TFileStream> in;
    try {
      const bool below = disk.size() > here_.size() && disk.starts_with(here_);
      in.emplace(below ? disk.substr(here_.size()) : disk, fmOpenRead | fmShareDenyWrite);
    } catch (const EFOpenError&) {
      TAbFileInfo info;
      if (!GetFileInfo(disk, info)) throw EAbFileNotFound();
      if (!(info.Mode & kFolderModeBit)) throw EFOpenError(::Format(SFOpenError, {disk}));
      return headersOnly(info.Mode, info.Modified);
    }
    // What the folder bit marks besides a folder (a block device) is stored
    // as one, as its state by name always made it.
    if (in->OpenedMode() & kFolderModeBit) return headersOnly(in->OpenedMode(), in->OpenedModified());
    TAbSourceSnapshot data(*in, disk, true);
    item.SetExternalFileAttributes(in->OpenedMode() & 07777);
    item.SetModTime(in->OpenedModified());
    item.SetSize(data.Size());
    item.SetStreamPosition(work.Position());
    item.WriteHeaders(work);
    out.CopyPadded(&data, item.GetUncompressedSize());
  });
}

// The new tar is written once, straight into the file that replaces the old one.
void TAbTarArchive::SaveArchive() {
  CheckChangeable();
  DropTarReader();
  WriteWhole([&](TStream& work) { WriteEntries(*stream_, work, true); });
  FinishSave();
}

void TAbTarArchive::WriteEntries(TStream& old, TStream& work, bool takesBack) {
  TAbTarStreamHelper out(&work);
  const AnsiString current = GetCurrentDir();
  here_ = current.empty() ? AnsiString() : IncludeTrailingPathDelimiter(current);
  for (int i = 0; i < Count(); ++i) {
    TAbTarItem& item = *TarItems(i);
    currentItem_ = &item;
    const int64_t entryStart = work.Position(), oldStart = item.StreamPosition();
    const TAbItemAction action = item.Action();
    try {
      switch (action) {
        case iaNone:
        case iaMove: CopyEntry(item, old, out, work); break;
        case iaAdd:
        case iaFreshen:
        case iaReplace: AddFileEntry(item, out, work); break;
        case iaStreamAdd:
          inStream_->Seek(0, soBeginning);
          item.SetSize(inStream_->Size());
          item.SetStreamPosition(work.Position());
          item.WriteHeaders(work);
          out.CopyPadded(inStream_, item.GetUncompressedSize());
          break;
        default: break;
      }
    } catch (const TAbPipe::Closed&) {
      throw;  // the encoder reading the new tar gave up: the save fails, not this entry
    } catch (...) {
      if (action == iaNone || action == iaMove) throw;
      DropFailedEntry(item, action, work, entryStart, takesBack);
      if (IsRenewal(action)) KeepOldEntry(item, oldStart, old, out, work);
      else item.SetAction(iaDelete);
    }
  }
  currentItem_ = nullptr;
  if (next_) WriteNextEntries(out, work, takesBack);
  if (work.Position() > 0) out.WriteTail();
}

void TAbTarArchive::DropFailedEntry(TAbTarItem& item, TAbItemAction action, TStream& work, int64_t start,
                                    bool takesBack) {
  ReportItemFailure(item, action);
  // What an encoder took cannot be taken back: rather than keep a cut
  // entry, the save fails and the old archive stays as it was.
  if (work.Position() != start && !takesBack) throw;
  CutBack(work, start);
}

// Next runs outside the entry's failure handling: what it throws is the
// caller's failure and ends the save, not a member's.
void TAbTarArchive::WriteNextEntries(TAbTarStreamHelper& out, TStream& work, bool takesBack) {
  while (std::unique_ptr<TAbTarItem> item = (*next_)()) {
    const int64_t entryStart = work.Position();
    currentItem_ = item.get();
    try {
      AddFileEntry(*item, out, work);
      ++added_;
    } catch (...) {
      DropFailedEntry(*item, iaAdd, work, entryStart, takesBack);
    }
    currentItem_ = nullptr;
  }
}

int TAbTarArchive::SaveAdding(const TAbNextItem& next) {
  if (!CanSaveAdding()) throw EAbTarBadOp();
  CheckChangeable();
  // Whatever the save does, the list no longer tells what the file holds.
  struct Done {
    TAbTarArchive& archive;
    ~Done() {
      archive.next_ = nullptr;
      archive.currentItem_ = nullptr;  // a failed save may leave it on a freed entry
      archive.streamed_ = true;
    }
  } done{*this};
  next_ = &next;
  added_ = 0;
  isDirty_ = true;
  Save();
  return added_;
}

void TAbTarArchive::CutBack(TStream& work, int64_t start) {
  if (work.Position() == start) return;
  work.SetSize(start);
  work.Seek(start, soBeginning);
}

// A renewal that failed writes the member as the old archive holds it, its
// headers read again in place of what the renewal had set.
void TAbTarArchive::KeepOldEntry(TAbTarItem& item, int64_t oldStart, TStream& old, TAbTarStreamHelper& out,
                                 TStream& work) {
  const TAbTarFormat format = item.Format();
  const bool readOnly = item.ReadOnly();
  old.Seek(oldStart, soBeginning);
  item.LoadFromStream(old);
  item.SetStreamPosition(oldStart);
  item.SetFormat(format);
  item.SetReadOnly(readOnly);
  item.SetAction(iaNone);
  CopyEntry(item, old, out, work);
}

void TAbTarArchive::DropFailedItem(TAbArchiveItem& item, TStream& work, int64_t start, TAbErrorClass errorClass,
                                   int32_t errorCode) {
  CutBack(work, start);
  item.SetAction(iaDelete);
  DoProcessItemFailure(&item, ptAdd, errorClass, errorCode);
}

void TAbTarArchive::FinishSave() {
  for (int i = Count() - 1; i >= 0; --i) {
    TAbArchiveItem* item = Items(i);
    if (item->Action() == iaDelete) itemList_.Delete(i);
    else if (item->Action() != iaFailed) item->SetAction(iaNone);
  }
  bool abort = false;
  DoArchiveSaveProgress(100, abort);
  DoArchiveProgress(100, abort);
}

