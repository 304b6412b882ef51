// Tar-mode plumbing shared by the gzip and bzip2 archives.
#include "archive/ab_compressed_tar.h"

#include "archive/ab_archive_file.h"
#include "archive/ab_pipe_streams.h"
#include "archive/ab_utils.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"

// Lets the tar archive work on the decoded content of a compressed file. BeginLoad fixes the mode,
// and OpenTarStream builds a stream that gets its data from the derived class's DecodeTar. SaveTar
// encodes the new file from the old tar stream and then opens a fresh one.
TAbCompressedTarArchive::TAbCompressedTarArchive(const AnsiString& fileName, uint16_t mode)
    : TAbTarArchive(fileName, mode) {}

TAbCompressedTarArchive::TAbCompressedTarArchive(TStream* stream, const AnsiString& archiveName)
    : TAbTarArchive(stream, archiveName) {}

void TAbCompressedTarArchive::DoSpanningMediaRequest(TObject*, int32_t, AnsiString&, bool& abort) { abort = false; }

void TAbCompressedTarArchive::BeginLoad() {
  itemList_.Clear();
  DropTarReader();
  // The size has to be taken before the reset below destroys the stream. It is kept with the
  // identity the file had when opened, so OpenTarStream reuses it only for that same file.
  if (auto* decoded = dynamic_cast<TAbDecodedStream*>(tarStream_.get()); decoded && decoded->KnownSize() >= 0) {
    learntSize_ = decoded->KnownSize();
    learntOf_ = openedAs_;
  }
  tarStream_.reset();
  tarMode_ = openInnerTar_ && isCompressedTar_;
  if (tarMode_) OpenTarStream();
}

void TAbCompressedTarArchive::OpenTarStream() {
  DropTarReader();
  auto decoded = std::make_unique<TAbDecodedStream>([this](TStream& out) { DecodeTar(out); });
  openedAs_ = FileNow();
  // An identity of Size -1 stands for no file, and two of those say nothing about equal content,
  // so the size is tested too.
  if (learntSize_ >= 0 && openedAs_.Size >= 0 && openedAs_ == learntOf_) decoded->SetKnownSize(learntSize_);
  tarStream_ = std::move(decoded);
}

TAbFileIdentity TAbCompressedTarArchive::FileNow() const {
  const auto* file = dynamic_cast<const THandleStream*>(stream_);
  return file ? FileIdentityOf(file->Handle()) : TAbFileIdentity();
}

void TAbCompressedTarArchive::SaveTar(const std::function<void(TStream& work)>& encode) {
  if (IsReadOnly()) throw EAbTarBadOp();
  DropTarReader();
  try {
    WriteWhole([&](TStream& work) {
      encode(work);
      tarStream_.reset();  // it reads the old file, which the new one replaces
    });
  } catch (...) {
    // The failed save may already have released the tar stream, so a new one is opened before the
    // error goes on.
    OpenTarStream();
    throw;
  }
  OpenTarStream();
  FinishSave();
}

void TAbCompressedTarArchive::RefuseSecondFile(TAbArchiveItem& item, TStream& work) {
  // Raised and caught here so that the failure event sees the reason.
  try {
    throw EAbUnhandledType(::Format(AbOneFileOnlyS, {item.GetFileName()}));
  } catch (const EAbUnhandledType&) {
    DropFailedItem(item, work, work.Position(), ecLibrary, AbUnhandledType);
  }
}

std::unique_ptr<TAbVirtualMemoryStream> TAbCompressedTarArchive::NewWorkStream() const {
  auto work = std::make_unique<TAbVirtualMemoryStream>();
  work->SetSwapFileDirectory(ScratchFolder());
  return work;
}
