// Turning one added entry into ZIP data: stored, deflated, or the smaller of
// the two, optionally encrypted, with the entry's header fields filled in.
// The zipper installs these as the ZIP archive's insert hooks.
#pragma once

#include <cstdint>

#include "archive/ab_growing_file.h"
#include "platform/rtl/strings.h"

class TAbZipArchive;
class TAbZipItem;
class TStream;

// The item's disk file is the source. A file that no longer exists fails
// with EAbFileNotFound, so the save reports the entry instead of storing it.
void CompressItemFromFile(TAbZipArchive* archive, TAbZipItem* item, TStream* target);

// A file's Deflate data made ahead of its archive, while the file was still
// being written, with what it was made from and how.
struct TAbDeflatedAhead {
  AnsiString DataFile;  // the raw Deflate data, nothing else
  int64_t DataSize = 0;
  uint32_t Crc32 = 0;
  TAbFileIdentity Source;
  uint8_t DeflationOption = 0;  // a TAbZipDeflationOption
};
// Deflates a growing file as an archive with the deflation option would
// deflate the finished file, into target (the data file, positioned at its
// start); fails with EAbUserAbort when the source is cancelled.
TAbDeflatedAhead DeflateAhead(TAbGrowingFileStream& source, TStream& target, uint8_t deflationOption);
// As CompressItemFromFile, but the item's data are taken from ahead when its file is still
// the one ahead was made from, unencrypted, and the archive would deflate it
// the same way: the member's bytes are those a deflate now would give.
void CompressItemAhead(TAbZipArchive* archive, TAbZipItem* item, TStream* target, const TAbDeflatedAhead& ahead);
// The source is read from its position to its end; the time stamp is now.
void CompressItemFromStream(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source);
void CompressItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source);
void StoreItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source);
void DeflateItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source);
