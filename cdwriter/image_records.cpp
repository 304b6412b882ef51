// Sizes and names of directory and path-table records (see image_records.h).

#include "cdwriter/image_records.h"

namespace {

// Works out how many bytes directory and path-table records take, in the ISO form or the Joliet
// form as the joliet flag says, with RecordLength giving each entry's share of DirExtentSize.
constexpr uint32_t kPathRecordHeaderBytes = 8;
constexpr uint32_t kRootPathRecordBytes = 10;

}  // namespace

bool IsDotEntry(const TFEntry* entry) { return entry->LongName == "." || entry->LongName == ".."; }

bool ListStartsWithDot(const TDEntry* dir) { return dir->Files && dir->Files->LongName == "."; }

AnsiString IsoRecordName(const TFEntry* entry) { return entry->Dir ? entry->ShortName : entry->ShortName + ";1"; }

WideString JolietRecordName(const TFEntry* entry) { return JolietIdentifier(JolietName(*entry), !entry->Dir); }

uint8_t RecordLength(const TFEntry* entry, bool joliet) {
  if (IsDotEntry(entry)) return kDotRecordBytes;
  // Joliet counts UTF-16 units, two bytes each.
  const size_t chars = joliet ? JolietRecordName(entry).size() : IsoRecordName(entry).size();
  // The odd 33-byte header plus name must come out even, so an even name gets one pad byte:
  // "README.TXT;1" has 12 characters, giving 33 + 13 = 46. Joliet names have an even byte count
  // and so take the pad each time.
  const size_t name_bytes = joliet ? 2 * chars + 1 : chars + (chars % 2 == 0 ? 1 : 0);
  return static_cast<uint8_t>(kRecordHeaderBytes + name_bytes);
}

int64_t DirExtentSize(const TDEntry* dir, bool joliet) {
  uint32_t used = ListStartsWithDot(dir) ? 0 : 2 * kDotRecordBytes;
  for (const TFEntry* e = dir->Files; e; e = e->Next) {
    const uint8_t length = RecordLength(e, joliet);
    // A record that does not fit moves to the next sector first: with 2040 bytes used, a 46-byte
    // record starts at 2048 and used becomes 2094.
    used = PlaceRecord(used, length) + length;
  }
  return SectorBytesOf(used);
}

uint32_t PathTableSize(const std::vector<TDEntry*>& dirs, bool joliet) {
  uint32_t size = kRootPathRecordBytes;
  for (size_t i = 1; i < dirs.size(); ++i) {
    const uint32_t chars = static_cast<uint32_t>(joliet ? JolietName(*dirs[i]).size() : dirs[i]->ShortName.size());
    // Odd ISO names are padded to even: 5 characters give 8 + 6 = 14 bytes.
    size += kPathRecordHeaderBytes + (joliet ? 2 * chars : chars + chars % 2);
  }
  return size;
}
