// Turning one added entry into ZIP data: stored, deflated, or the smaller of
// the two, optionally encrypted, with the entry's header fields filled in.
// The zipper installs these as the ZIP archive's insert hooks.
#pragma once

#include <cstdint>

#include "archive/ab_archive.h"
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
  AnsiString DataFile;  // the raw Deflate data from DataStart to its end
  int64_t DataStart = 0;  // room left ahead of the data for the member's local header
  int64_t DataSize = 0;
  uint32_t Crc32 = 0;
  TAbFileIdentity Source;
  uint8_t DeflationOption = 0;  // a TAbZipDeflationOption
};
// Deflates a growing file as an archive with the deflation option would
// deflate the finished file, into target (the data file, positioned where
// the data are to start); fails with EAbUserAbort when the source is cancelled.
TAbDeflatedAhead DeflateAhead(TAbGrowingFileStream& source, TStream& target, uint8_t deflationOption);
// As CompressItemFromFile, but the item's data are taken from ahead when its file is still
// the one ahead was made from, unencrypted, and the archive would deflate it
// the same way: the member's bytes are those a deflate now would give. A
// target that is not empty already holds the data made ahead (a save that
// took their file as the start of a new archive, TAbZipArchive::StartSaveFrom):
// they stay where they fit and are dropped where they do not.
void CompressItemAhead(TAbZipArchive* archive, TAbZipItem* item, TStream* target, const TAbDeflatedAhead& ahead);
// The length of the local header a new ZIP archive with these store options
// writes ahead of the data of the file: the room to leave ahead of data
// deflated for it, so that their file can become the archive.
int64_t ZipLocalHeaderSize(const AnsiString& fileName, TAbStoreOptions options);
// The source is read from its position to its end; the time stamp is now.
void CompressItemFromStream(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source);
void CompressItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source);
void StoreItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source);
void DeflateItem(TAbZipArchive* archive, TAbZipItem* item, TStream* target, TStream* source);
