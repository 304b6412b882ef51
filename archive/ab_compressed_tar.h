// The common ground of the gzip and bzip2 archives: a compressed file that
// holds either one plain entry or a whole tar stream. In tar mode the tar
// stream is kept decompressed in a scratch stream and the tar archive works
// on it; the compressed file is rewritten from it on save.
#pragma once

#include <functional>
#include <memory>

#include "archive/ab_file_identity.h"
#include "archive/ab_tar.h"
#include "archive/ab_vmstream.h"

class TAbCompressedTarArchive : public TAbTarArchive {
public:
  TAbCompressedTarArchive(const AnsiString& fileName, uint16_t mode);
  TAbCompressedTarArchive(TStream* stream, const AnsiString& archiveName);

  bool GetSupportsEmptyFolders() const override { return TarMode(); }
  bool CanSaveAdding() const override { return false; }
  // A compressed file is never spanned; the request is simply not aborted.
  void DoSpanningMediaRequest(TObject* sender, int32_t imageNumber, AnsiString& imageName, bool& abort) override;

  // Work on the tar entries inside; both must be set for tar mode. They take
  // effect at the next Load, which lists the entries of that mode, so the
  // item list never holds entries of the other kind.
  bool OpenInnerTar() const { return openInnerTar_; }
  void SetOpenInnerTar(bool value) { openInnerTar_ = value; }
  bool IsCompressedTar() const { return isCompressedTar_; }
  void SetIsCompressedTar(bool value) { isCompressedTar_ = value; }
  // The mode of the entries listed now.
  bool TarMode() const { return tarMode_; }

protected:
  // Starts a load: empties the list and takes the mode; in tar mode the tar
  // stream is opened anew.
  void BeginLoad();
  // The tar inside as a stream decoded as it is read, never written out:
  // started by OpenTarStream, read by the tar load and extraction.
  void OpenTarStream();
  // Decodes the whole file into Out (on a thread of the tar stream's own).
  virtual void DecodeTar(TStream& out) = 0;
  TStream* TarStream() override { return tarStream_.get(); }
  // Writes the new tar through an encoder: the kept entries read from the
  // old tar stream, the added ones from their files. The tar stream is
  // reopened on the file once the save is over, whether it was written or not.
  void SaveTar(const std::function<void(TStream& work)>& encode);
  // Reports Item as not added, named, because the plain file already holds
  // one: a second would be lost inside it under the first one's name.
  void RefuseSecondFile(TAbArchiveItem& item, TStream& work);
  // A fresh scratch stream with its swap file in the archive's temp folder.
  std::unique_ptr<TAbVirtualMemoryStream> NewWorkStream() const;

  std::unique_ptr<TStream> tarStream_;

private:
  // The archive file as it is now; an identity of Size -1 when it is no file.
  TAbFileIdentity FileNow() const;

  // The decoded size learnt by a load, and the file it was learnt of: a
  // load that walks the same file again is spared the count (a decode of
  // the whole stream), as an extract walks a compressed tar twice.
  int64_t learntSize_ = -1;
  TAbFileIdentity learntOf_;
  TAbFileIdentity openedAs_;
  bool openInnerTar_ = false;
  bool isCompressedTar_ = false;
  bool tarMode_ = false;
};
