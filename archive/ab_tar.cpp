// Tar entries: reading, names and writing, and the detection of a tar
// stream. An entry is read block by block until its own header, so long-name
// records and extended headers travel with it. Names that a dialect cannot
// hold are refused rather than written damaged, because one bad header loses
// every entry after it.
#include "archive/ab_tar.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "archive/ab_archive_file.h"
#include "archive/ab_tar_extended.h"
#include "archive/ab_tar_format.h"
#include "archive/ab_utils.h"
#include "archive/ab_vmstream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

using namespace detail;

// --- Field routines -------------------------------------------------------------------

int64_t ParseOctalField(const uint8_t* field, int width) {
  int i = 0;
  while (i < width && field[i] == ' ') ++i;
  int64_t value = 0;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) value = value * 8 + (field[i] - '0');
  return value;
}

// A time: octal, or GNU base-256 in two's complement (first byte 0x80, or
// 0xFF for a time before 1970), which PutBase256Field writes.
int64_t ParseTarTime(const uint8_t* field, int width) {
  if (!(field[0] & 0x80)) return ParseOctalField(field, width);
  uint64_t value = field[0] == 0xFF ? ~uint64_t{0} : 0;
  for (int i = 1; i < width; ++i) value = value << 8 | field[i];
  return static_cast<int64_t>(value);
}

// An extended header's time, "SECONDS[.FRACTION]", whole seconds rounded down;
// false for text that is no such time.
// Seconds and the fraction in nanoseconds, counted forward from the second,
// also for a time before 1970 ("-1.25" is -2 s and 750,000,000 ns).
bool ParseExtendedTime(const AnsiString& text, int64_t& value, int32_t& nanoseconds) {
  constexpr int kNanoDigits = 9;
  const char* end = text.data() + text.size();
  int64_t seconds = 0;
  const auto [at, error] = std::from_chars(text.data(), end, seconds);
  if (error != std::errc()) return false;
  int32_t fraction = 0;
  if (at != end) {
    if (*at != '.' || !std::all_of(at + 1, end, [](char c) { return c >= '0' && c <= '9'; })) return false;
    const char* digits = at + 1;
    const int64_t count = end - digits;
    for (int i = 0; i < kNanoDigits; ++i) fraction = fraction * 10 + (i < count ? digits[i] - '0' : 0);
    // Before 1970 the time is counted forward from the second below, rounded
    // down to the nanosecond: any digit past the ninth makes it one lower.
    const bool beyond = count > kNanoDigits && std::any_of(digits + kNanoDigits, end, [](char c) { return c != '0'; });
    const int32_t back = fraction + (beyond ? 1 : 0);
    if (text[0] == '-' && back > 0) {
      --seconds;
      fraction = 1000000000 - back;
    }
  }
  value = seconds;
  nanoseconds = fraction;
  return true;
}

bool ParseTarSize(const uint8_t* field, int width, int64_t& value) {
  value = 0;
  if (field[0] == 0x80) {
    for (int i = 1; i < width; ++i) {
      if (value >> 55) return false;
      value = (value << 8) | field[i];
    }
    return true;
  }
  // Blanks may lead the digits, blanks or NULs end them; digits after a
  // leading NUL are no number (readers disagree on what they mean).
  int i = 0;
  while (i < width && field[i] == ' ') ++i;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (value >> 60) return false;
    value = value * 8 + (field[i] - '0');
  }
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != 0) return false;
  return true;
}

AnsiString FormatOctal(int64_t value) {
  if (value == 0) return "0";
  AnsiString text;
  for (uint64_t v = static_cast<uint64_t>(value); v != 0; v >>= 3) text.insert(text.begin(), char('0' + (v & 7)));
  return text;
}

AnsiString PadOctalField(const AnsiString& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  AnsiString padded = text + ' ';
  return AnsiString(width - padded.size(), ' ') + padded;
}

namespace {

// Puts PadOctalField(FormatOctal(Value), Width) into the Width bytes at
// Field, without a string on the way; false, Field untouched, when the
// digits do not fit.
bool PutOctalField(uint8_t* field, int width, uint64_t value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + (value & 7));
    value >>= 3;
  } while (value != 0);
  if (n > width) return false;
  uint8_t* at = field;
  if (n < width) at = static_cast<uint8_t*>(std::memset(field, ' ', width - n - 1)) + (width - n - 1);
  while (n > 0) *at++ = static_cast<uint8_t>(digits[--n]);
  if (at < field + width) *at = ' ';
  return true;
}

// GNU tar's base-256 form, for a number the octal digits cannot hold: the
// first byte 0x80 (0xFF for a negative number), then the number in two's
// complement, most significant byte first.
void PutBase256Field(uint8_t* field, int width, int64_t value) {
  int64_t rest = value;
  for (int i = width - 1; i > 0; --i, rest >>= 8) field[i] = static_cast<uint8_t>(rest & 0xFF);
  field[0] = value < 0 ? 0xFF : 0x80;
}

}  // namespace

int64_t RoundUpToBlock(int64_t size) { return (size + kAbTarBlockSize - 1) / kAbTarBlockSize * kAbTarBlockSize; }

bool ChecksumHolds(const TAbTarBlock& block) {
  const int64_t stored = ParseOctalField(block.data() + kChecksumAt, kIdWidth);
  const int64_t sum = TarBlockChecksum(block);
  if (stored == sum) return true;
  // Some old writers summed the bytes as signed values; that sum counts too:
  // 256 less for each byte of 0x80 or more outside the checksum field.
  int64_t high = 0;
  for (uint8_t b : block) high += b >> 7;
  for (int i = kChecksumAt; i < kChecksumAt + kIdWidth; ++i) high -= block[i] >> 7;
  return stored == sum - 256 * high;
}

// Every byte, the checksum field counted as blanks (unsigned arithmetic, so
// taking the field's bytes back out is exact).
uint32_t TarBlockChecksum(const TAbTarBlock& block) {
  uint32_t sum = 0;
  for (uint8_t b : block) sum += b;
  for (int i = kChecksumAt; i < kChecksumAt + kIdWidth; ++i) sum += uint32_t(' ') - block[i];
  return sum;
}

// --- TAbTarItem: fields ----------------------------------------------------------------

TAbTarItem::TAbTarItem() {
  InsertBlock(0, bkItemHeader);
  mode_ = kNewItemMode;
  WriteOctal(kModeAt, kIdWidth, mode_);
  WriteOctal(kUidAt, kIdWidth, 0);
  WriteOctal(kGidAt, kIdWidth, 0);
  WriteOctal(kSizeAt, kNumberWidth, 0);
  WriteOctal(kDevMajorAt, kIdWidth, 0);
  WriteOctal(kDevMinorAt, kIdWidth, 0);
}

TAbTarItem::TAbTarItem(TStream& stream) : mode_(kNewItemMode) { LoadFromStream(stream); }

bool TAbTarItem::CanChange() {
  if (droppedBlocks_) throw EAbTarBadOp();
  if (readOnly_) return false;
  changed_ = true;
  return true;
}

void TAbTarItem::WriteOctal(int offset, int width, int64_t value) {
  if (value < 0 || !PutOctalField(Header().data() + offset, width, static_cast<uint64_t>(value)))
    throw EAbFileTooLarge();
}

void TAbTarItem::WriteText(int offset, int width, const AnsiString& text) {
  uint8_t* field = Header().data() + offset;
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), width));
}

void TAbTarItem::SetSize(int64_t value) {
  if (!CanChange()) return;
  WriteOctal(kSizeAt, kNumberWidth, value);
  size_ = value;
}

// Eleven octal digits, as GNU tar writes them, hold 1970 to 2242. A time
// outside goes into the field in base-256, as GNU tar writes it: readers of
// every dialect take it, but only the GNU one has it, so a V7 header becomes
// a GNU one for it (as the archive does for a long name), and a ustar header,
// which holds no such time, refuses it.
void TAbTarItem::SetModTime(int64_t unixSeconds) {
  if (!CanChange()) return;
  if (unixSeconds >= 0 && unixSeconds <= kMaxOctalTime) {
    WriteOctal(kMTimeAt, kNumberWidth, unixSeconds);
  } else {
    if (format_ == tfUstar) throw EAbTarBadOp(AbUstarTimeS);
    if (format_ != tfOldGnu && format_ != tfGnu) BecomeGnu();
    PutBase256Field(Header().data() + kMTimeAt, kNumberWidth, unixSeconds);
  }
  modTime_ = unixSeconds;
  modTimeNs_ = 0;
}

void TAbTarItem::BecomeGnu() {
  format_ = tfOldGnu;
  SetMagic(kGnuMagic);
  if (typeFlag_ == 0) SetTypeFlag('0');
}

void TAbTarItem::SetExternalFileAttributes(uint32_t value) {
  if (!CanChange()) return;
  uint8_t text[kIdWidth];
  if (!PutOctalField(text, kIdWidth, value)) throw EAbFileTooLarge();
  for (int i = 0; i < BlockCount(); ++i)
    if (kinds_[i] == bkItemHeader || kinds_[i] == bkMetaHeader) std::memcpy(blocks_[i]->data() + kModeAt, text, kIdWidth);
  mode_ = value;
}

#define AB_TAR_NUMBER_SETTER(Name, field, offset, width) \
  void TAbTarItem::Name(int64_t value) {                  \
    if (!CanChange()) return;                             \
    WriteOctal(offset, width, value);                     \
    field = value;                                        \
  }
AB_TAR_NUMBER_SETTER(SetUserId, userId_, kUidAt, kIdWidth)
AB_TAR_NUMBER_SETTER(SetGroupId, groupId_, kGidAt, kIdWidth)
AB_TAR_NUMBER_SETTER(SetDevMajor, devMajor_, kDevMajorAt, kIdWidth)
AB_TAR_NUMBER_SETTER(SetDevMinor, devMinor_, kDevMinorAt, kIdWidth)
#undef AB_TAR_NUMBER_SETTER

void TAbTarItem::SetUserName(const AnsiString& value) {
  if (!CanChange()) return;
  userName_ = value.substr(0, kOwnerNameWidth);
  WriteText(kUserNameAt, kOwnerNameWidth, userName_);
}

void TAbTarItem::SetGroupName(const AnsiString& value) {
  if (!CanChange()) return;
  groupName_ = value.substr(0, kOwnerNameWidth);
  WriteText(kGroupNameAt, kOwnerNameWidth, groupName_);
}

void TAbTarItem::SetTypeFlag(char value) {
  if (!CanChange()) return;
  Header()[kTypeFlagAt] = static_cast<uint8_t>(value);
  typeFlag_ = value;
}

void TAbTarItem::SetMagic(const char (&value)[8]) {
  if (!CanChange()) return;
  std::memcpy(Header().data() + kMagicAt, value, 8);
  magic_ = FieldText(Header().data() + kMagicAt, kMagicWidth);
}

TDateTime TAbTarItem::GetLastModTimeAsDateTime() const { return UnixSecondsToDateTime(modTime_); }

void TAbTarItem::SetLastModTimeAsDateTime(TDateTime value) { SetModTime(DateTimeToUnixSeconds(value)); }

// A GNU incremental dump ("tar -g") stores each folder as a 'D' entry whose
// data list the names it held: a folder all the same.
bool TAbTarItem::GetIsDirectory() const {
  return typeFlag_ == '5' || typeFlag_ == 'D' ||
         ((typeFlag_ == 0 || typeFlag_ == '0') && !Utf8Name().empty() && Utf8Name().back() == '/');
}

uint32_t TAbTarItem::GetNativeFileAttributes() const { return static_cast<uint32_t>(UnixModeToDosAttr(mode_)); }

void TAbTarItem::SetUtf8Name(const std::string& utf8) {
  if (utf8 == fileName_) std::string().swap(utf8Name_);
  else utf8Name_ = utf8;
}

void TAbTarItem::SetDamage(std::string text) {
  if (!text.empty() || rare_) {
    if (!rare_) rare_ = std::make_unique<TAbTarRare>();
    rare_->damage = std::move(text);
  }
}

void TAbTarItem::SetLinkName(std::string text) {
  if (!text.empty() || rare_) {
    if (!rare_) rare_ = std::make_unique<TAbTarRare>();
    rare_->linkName = std::move(text);
  }
}

// --- TAbTarItem: blocks ------------------------------------------------------------------

void TAbTarItem::InsertBlock(int index, TAbTarBlockKind kind) {
  blocks_.insert(blocks_.begin() + index, std::make_unique<TAbTarBlock>());
  blocks_[index]->fill(0);
  kinds_.insert(kinds_.begin() + index, kind);
  if (blocks_.size() > 1 && index <= header_) ++header_;
}

void TAbTarItem::RemoveBlocks(int index, int count) {
  blocks_.erase(blocks_.begin() + index, blocks_.begin() + index + count);
  kinds_.erase(kinds_.begin() + index, kinds_.begin() + index + count);
  if (index < header_) header_ -= count;
}

int TAbTarItem::FindMetaHeader(char flag) const {
  for (int i = 0; i < BlockCount(); ++i)
    if (kinds_[i] == bkMetaHeader && (*blocks_[i])[kTypeFlagAt] == static_cast<uint8_t>(flag)) return i;
  return -1;
}

AnsiString TAbTarItem::HeaderDamage() const {
  if (Damaged()) return Damage();
  for (int i = 0; i < BlockCount(); ++i) {
    if (kinds_[i] == bkMetaData) continue;
    const TAbTarBlock& b = *blocks_[i];
    if (!ChecksumHolds(b)) return "header checksum does not match";
    int64_t size = 0;
    if (!ParseTarSize(b.data() + kSizeAt, kNumberWidth, size)) return "size field is not a number";
  }
  if (kind_ != tkUnknown && Utf8Name().empty()) return "entry without a name";
  return {};
}

bool TAbTarItem::VerifyChecksums() const {
  for (int i = 0; i < BlockCount(); ++i) {
    if (kinds_[i] != bkItemHeader && kinds_[i] != bkMetaHeader) continue;
    if (!ChecksumHolds(*blocks_[i])) return false;
  }
  return true;
}

// --- TAbTarItem: reading -----------------------------------------------------------------

void TAbTarItem::LoadFromStream(TStream& stream) {
  blocks_.clear();
  kinds_.clear();
  droppedBlocks_ = 0;
  header_ = 0;
  kind_ = tkUnknown;
  format_ = tfNone;
  endsArchive_ = false;
  rare_.reset();
  sparse_.reset();
  modTimeNs_ = 0;
  const int64_t start = stream.Position();
  streamPosition_ = start;  // a map at the start of the data is read from there
  bool extended = false, onlyGlobal = true;
  int longNames = 0, longLinks = 0;
  for (;;) {
    auto block = std::make_unique_for_overwrite<TAbTarBlock>();
    stream.ReadBuffer(block->data(), kAbTarBlockSize);
    const char flag = static_cast<char>((*block)[kTypeFlagAt]);
    // Extended headers before the end of the archive that belong to no
    // entry: global ones end the archive; any other has lost its entry.
    if (!blocks_.empty() && IsZeroBlock(*block)) {
      endsArchive_ = onlyGlobal;
      if (!onlyGlobal) SetDamage("extended header without its entry");
      break;
    }
    if (IsMetaFlag(flag)) {
      const bool ustarMagic = std::memcmp(block->data() + kMagicAt, kUstarMagic, kMagicWidth) == 0;
      if (flag == 'K' || flag == 'L') format_ = tfOldGnu;
      if ((flag == 'g' || flag == 'x') && ustarMagic) format_ = tfPosix;
      extended = extended || IsExtendedFlag(flag);
      onlyGlobal = onlyGlobal && flag == 'g';
      longNames += flag == 'L';
      longLinks += flag == 'K';
      ReadMetaBlocks(stream, block.release());
      continue;
    }
    blocks_.push_back(std::move(block));
    if (IsEntryFlag(flag)) kind_ = extended ? tkReadOnly : tkSupported;
    else if (IsReadOnlyFlag(flag)) kind_ = tkReadOnly;
    kinds_.push_back(kind_ == tkUnknown ? bkUnknownHeader : bkItemHeader);
    break;
  }
  header_ = endsArchive_ || Damaged() ? 0 : BlockCount() - 1;
  // Two long names for one entry: readers differ in which one they take.
  if (longNames > 1 || longLinks > 1) SetDamage("more than one long-name record for one entry");
  readOnly_ = kind_ == tkReadOnly;
  if (kind_ != tkUnknown && !Damaged()) {
    ParseHeader();
    TAbPaxRecords pax;  // read only here: what the entry needs of them it keeps in its fields
    ReadExtendedRecords(pax);
    ApplyExtendedRecords(pax);
    if (!Damaged()) ReadSparseMap(stream, pax);
  }
  stream.Seek(start, soBeginning);
  SetAction(iaNone);
  tagged_ = false;
  changed_ = false;
}

// A meta header (long name or extended header) and the data blocks it
// announces.
void TAbTarItem::ReadMetaBlocks(TStream& stream, TAbTarBlock* first) {
  std::unique_ptr<TAbTarBlock> header(first);
  const int64_t dataBlocks = BlocksFor(MetaDataSize(*header));
  blocks_.push_back(std::move(header));
  kinds_.push_back(bkMetaHeader);
  for (int64_t i = 0; i < dataBlocks; ++i) {
    blocks_.push_back(std::make_unique<TAbTarBlock>());
    stream.ReadBuffer(blocks_.back()->data(), kAbTarBlockSize);
    kinds_.push_back(bkMetaData);
  }
}

// The data of the meta header at Index, cut to its size.
AnsiString TAbTarItem::MetaData(int index) const {
  AnsiString data;
  const int64_t size = MetaDataSize(*blocks_[index]);
  for (int d = index + 1; d < BlockCount() && kinds_[d] == bkMetaData && int64_t(data.size()) < size; ++d)
    data.append(reinterpret_cast<const char*>(blocks_[d]->data()), kAbTarBlockSize);
  data.resize(std::min<size_t>(data.size(), size));
  return data;
}

// The records of the entry's own extended headers; global ones are only
// checked, as what they set (a comment, a commit id) names no file.
void TAbTarItem::ReadExtendedRecords(TAbPaxRecords& pax) {
  for (int i = 0; i < BlockCount() && !Damaged(); ++i) {
    const char flag = static_cast<char>((*blocks_[i])[kTypeFlagAt]);
    if (kinds_[i] != bkMetaHeader || !IsExtendedFlag(flag)) continue;
    TAbPaxRecords global;
    SetDamage(ParsePaxRecords(MetaData(i), flag == 'g' ? global : pax));
  }
}

// What the records say over the header: the whole name and link target in
// UTF-8 (the header fields hold stand-ins), a size beyond the header's
// digits, a time before 1970 or with a fraction.
void TAbTarItem::ApplyExtendedRecords(const TAbPaxRecords& pax) {
  std::string value, path;
  if (PaxValue(pax, "size", value) && !ParseDecimal(value, size_)) SetDamage("extended header size is not a number");
  if (PaxValue(pax, "mtime", value)) ParseExtendedTime(value, modTime_, modTimeNs_);
  if (PaxValue(pax, "linkpath", value)) {
    SetLinkName(value);
    wholeLink_ = true;
  } else {
    wholeLink_ = FindMetaHeader('K') >= 0;
  }
  const bool named = PaxValue(pax, "GNU.sparse.name", path) || PaxValue(pax, "path", path);
  wholeName_ = named || FindMetaHeader('L') >= 0;
  const std::string utf8 = named ? path : StoredNameToUtf8(ReadLongName('L', kNameAt));
  AnsiString name = Utf8ToSystem(utf8);
  TAbArchiveItem::SetFileName(name);
  diskFileName_ = name;
  SetUtf8Name(utf8);
}

// A sparse file's map: in the old GNU header and its extension blocks, in
// the extended records, or at the start of the data. The extension blocks
// stand between the header and the data, so they count as header blocks.
void TAbTarItem::ReadSparseMap(TStream& stream, const TAbPaxRecords& pax) {
  std::string value;
  const TAbTarBlock& h = Header();
  if (typeFlag_ == 'S') {
    sparse_ = std::make_unique<TAbSparseFile>();
    if (!ParseTarSize(h.data() + kSparseRealSizeAt, kNumberWidth, sparse_->realSize)) sparse_->realSize = -1;
    ReadSparseRuns(h.data() + kSparseRunsAt, kSparseHeaderRuns, sparse_->map);
    for (bool more = h[kSparseExtendedAt] != 0; more;) {
      blocks_.push_back(std::make_unique<TAbTarBlock>());
      stream.ReadBuffer(blocks_.back()->data(), kAbTarBlockSize);
      kinds_.push_back(bkMetaData);
      ReadSparseRuns(blocks_.back()->data(), kSparseBlockRuns, sparse_->map);
      more = (*blocks_.back())[kSparseBlockExtendedAt] != 0;
    }
  } else if (PaxValue(pax, "GNU.sparse.major", value)) {
    sparse_ = std::make_unique<TAbSparseFile>();
    if (value != "1" || !PaxValue(pax, "GNU.sparse.minor", value) || value != "0") {
      SetDamage("sparse file of an unknown format");
      return;
    }
    if (!PaxValue(pax, "GNU.sparse.realsize", value) || !ParseDecimal(value, sparse_->realSize)) sparse_->realSize = -1;
    ReadDataSparseMap(stream);
    return;
  } else if (PaxValue(pax, "GNU.sparse.size", value)) {
    sparse_ = std::make_unique<TAbSparseFile>();
    if (!ParseDecimal(value, sparse_->realSize)) sparse_->realSize = -1;
    SetDamage(SparseMapFromPax(pax, sparse_->map));
  }
  if (sparse_ && !Damaged()) SetDamage(SparseMapDamage(sparse_->map, sparse_->realSize, size_));
}

// The map at the start of the data: its first line says how many lines
// follow, so it is parsed once they have all been read.
void TAbTarItem::ReadDataSparseMap(TStream& stream) {
  std::string text;
  int64_t runs = -1, lines = 0;
  stream.Seek(DataPosition(), soBeginning);
  while (int64_t(text.size()) < size_) {
    char block[kAbTarBlockSize];
    stream.ReadBuffer(block, kAbTarBlockSize);
    text.append(block, kAbTarBlockSize);
    lines += std::count(block, block + kAbTarBlockSize, '\n');
    const size_t firstLine = text.find('\n');
    if (runs < 0 && firstLine != std::string::npos && !ParseDecimal(text.substr(0, firstLine), runs)) break;
    if (runs >= 0 && lines > 2 * runs) break;
  }
  SetDamage(SparseMapFromData(text, sparse_->map, sparse_->mapBytes));
  if (!Damaged()) SetDamage(SparseMapDamage(sparse_->map, sparse_->realSize, size_ - sparse_->mapBytes));
}

int64_t TAbTarItem::EndPosition() const {
  return DataPosition() + (HasData(typeFlag_) ? RoundUpToBlock(size_) : 0);
}

void TAbTarItem::DetectFormat() {
  const uint8_t* magic = Header().data() + kMagicAt;
  if (std::memcmp(magic, kUstarMagic, kMagicWidth) == 0) format_ = tfUstar;
  else if (std::memcmp(magic, kGnuMagic, 8) == 0) format_ = tfOldGnu;
  else format_ = tfV7;
}

void TAbTarItem::ParseHeader() {
  if (format_ == tfNone) DetectFormat();
  const uint8_t* h = Header().data();
  mode_ = ParseOctalField(h + kModeAt, kIdWidth);
  userId_ = ParseOctalField(h + kUidAt, kIdWidth);
  groupId_ = ParseOctalField(h + kGidAt, kIdWidth);
  if (!ParseTarSize(h + kSizeAt, kNumberWidth, size_)) size_ = 0;  // reported by HeaderDamage
  modTime_ = ParseTarTime(h + kMTimeAt, kNumberWidth);
  checksumGood_ = ParseOctalField(h + kChecksumAt, kIdWidth) == TarBlockChecksum(Header());
  typeFlag_ = static_cast<char>(h[kTypeFlagAt]);
  SetLinkName(ReadLongName('K', kLinkNameAt));
  magic_ = FieldText(h + kMagicAt, kMagicWidth);
  userName_ = FieldText(h + kUserNameAt, kOwnerNameWidth);
  groupName_ = FieldText(h + kGroupNameAt, kOwnerNameWidth);
  devMajor_ = ParseOctalField(h + kDevMajorAt, kIdWidth);
  devMinor_ = ParseOctalField(h + kDevMinorAt, kIdWidth);
}

// The name (or link name) from its long-name record, else from the header;
// the ustar prefix field holds the leading folders of a long name.
AnsiString TAbTarItem::ReadLongName(char flag, int offset) const {
  int meta = FindMetaHeader(flag);
  if (meta >= 0) {
    int64_t length = std::max<int64_t>(MetaDataSize(*blocks_[meta]) - 1, 0);
    AnsiString name;
    for (int i = meta + 1; i < BlockCount() && kinds_[i] == bkMetaData && int64_t(name.size()) < length; ++i)
      name.append(reinterpret_cast<const char*>(blocks_[i]->data()), kAbTarBlockSize);
    name.resize(std::min<size_t>(name.size(), length));
    return name.substr(0, name.find('\0'));
  }
  const uint8_t* h = Header().data();
  AnsiString field = FieldText(h + offset, kAbTarNameSize);
  if (flag == 'L' && (format_ == tfUstar || format_ == tfPosix)) {
    AnsiString prefix = FieldText(h + kPrefixAt, kAbTarPrefixSize);
    if (!prefix.empty()) return prefix + "/" + field;
  }
  return field;
}

// --- TAbTarItem: names -------------------------------------------------------------------

void TAbTarItem::SetFileName(const AnsiString& value) {
  if (droppedBlocks_) throw EAbTarBadOp();
  if (readOnly_) return;
  // An empty name reads as the end of the archive: every later entry would be lost.
  if (value.empty()) throw EAbTarBadFileName();
  const std::string stored = AnsiToUtf8(value);
  if (stored.size() <= kAbTarNameSize) StoreShortName(stored);
  else StoreLongName(stored);
  changed_ = true;
  TAbArchiveItem::SetFileName(value);
  diskFileName_ = value;
  SetUtf8Name(stored);
}

void TAbTarItem::StoreShortName(const AnsiString& name) {
  if (format_ == tfUstar) WriteText(kPrefixAt, kAbTarPrefixSize, AnsiString());
  int meta = FindMetaHeader('L');
  if ((format_ == tfOldGnu || format_ == tfGnu) && meta >= 0) {
    int count = 1;
    while (meta + count < BlockCount() && kinds_[meta + count] == bkMetaData) ++count;
    RemoveBlocks(meta, count);
  }
  WriteText(kNameAt, kAbTarNameSize, name);
}

void TAbTarItem::StoreLongName(const AnsiString& name) {
  int meta = FindMetaHeader('L');
  if (meta >= 0) {
    FillLongNameRecord(meta, name);
    return;
  }
  switch (format_) {
    case tfV7: throw EAbTarBadFileName();
    case tfOldGnu:
    case tfGnu: AddLongNameRecord('L', 0, name); break;
    case tfUstar: SplitUstarName(name); break;
    default: throw EAbTarBadOp();
  }
}

// Splits at the last "/" that leaves a non-empty name of at most 100
// characters and a prefix of at most 155. A name with no such "/" is refused:
// written anyway, it would give an entry that no reader can name.
void TAbTarItem::SplitUstarName(const AnsiString& name) {
  if (name.size() > kUstarMaxName) throw EAbTarBadFileName();
  for (size_t i = name.size() - 1; i > 0; --i) {
    if (name[i] != '/') continue;
    size_t rest = name.size() - i - 1;
    if (rest > kAbTarNameSize) break;
    if (rest == 0 || i > kAbTarPrefixSize) continue;
    WriteText(kNameAt, kAbTarNameSize, name.substr(i + 1));
    WriteText(kPrefixAt, kAbTarPrefixSize, name.substr(0, i));
    return;
  }
  throw EAbTarBadFileName();
}

void TAbTarItem::AddLongNameRecord(char flag, int index, const AnsiString& name) {
  InsertBlock(index, bkMetaHeader);
  uint8_t* b = blocks_[index]->data();
  std::memcpy(b + kNameAt, "././@LongLink", 13);
  for (int at : {kModeAt, kUidAt, kGidAt}) std::memcpy(b + at, "0000000", 8);
  std::memcpy(b + kMTimeAt, "00000000000", 12);
  b[kTypeFlagAt] = static_cast<uint8_t>(flag);
  std::memcpy(b + kMagicAt, kGnuMagic, 8);
  std::memcpy(b + kUserNameAt, "root", 4);
  std::memcpy(b + kGroupNameAt, "root", 4);
  FillLongNameRecord(index, name);
}

// Sets the record's size, makes its data blocks fit Name with its NUL and
// puts the first 100 characters into the entry's own header as well.
void TAbTarItem::FillLongNameRecord(int index, const AnsiString& name) {
  uint8_t* b = blocks_[index]->data();
  const int64_t bytes = static_cast<int64_t>(name.size()) + 1;
  AnsiString size = PadOctalField(FormatOctal(bytes), kNumberWidth);
  std::memcpy(b + kSizeAt, size.data(), kNumberWidth);
  const int wanted = static_cast<int>(BlocksFor(bytes));
  int have = 0;
  while (index + 1 + have < BlockCount() && kinds_[index + 1 + have] == bkMetaData) ++have;
  if (have > wanted) RemoveBlocks(index + 1 + wanted, have - wanted);
  for (; have < wanted; ++have) InsertBlock(index + 1 + have, bkMetaData);
  for (int i = 0; i < wanted; ++i) {
    TAbTarBlock& data = *blocks_[index + 1 + i];
    data.fill(0);
    size_t from = size_t(i) * kAbTarBlockSize;
    std::memcpy(data.data(), name.data() + from, std::min<size_t>(name.size() - from, kAbTarBlockSize));
  }
  const char flag = static_cast<char>(b[kTypeFlagAt]);
  WriteText(flag == 'K' ? kLinkNameAt : kNameAt, kAbTarNameSize, name.substr(0, kAbTarNameSize));
}

// --- TAbTarItem: writing -----------------------------------------------------------------

// A name to add the entry from is of no use to an entry that is not
// written again.
void TAbTarItem::DropHeaderBlocks() {
  droppedBlocks_ = BlockCount();
  std::vector<std::unique_ptr<TAbTarBlock>>().swap(blocks_);
  std::vector<TAbTarBlockKind>().swap(kinds_);
  AnsiString().swap(diskFileName_);
}

void TAbTarItem::WriteHeaders(TStream& stream) {
  if (droppedBlocks_) throw EAbTarBadOp();
  if (readOnly_) return;
  if (changed_) {
    for (int i = 0; i < BlockCount(); ++i) {
      TAbTarBlock& b = *blocks_[i];
      if (kinds_[i] == bkMetaData || !NeedsChecksum(static_cast<char>(b[kTypeFlagAt]))) continue;
      PutOctalField(b.data() + kChecksumAt, kIdWidth, TarBlockChecksum(b));
    }
  }
  for (const auto& b : blocks_) stream.WriteBuffer(b->data(), kAbTarBlockSize);
}

// --- Detection ------------------------------------------------------------------------------

// A header block on its own: a sum that holds and the magic of a ustar or GNU header, or the type
// of a known entry in an old header without one.
bool IsTarHeaderBlock(const TAbTarBlock& block) {
  if (IsZeroBlock(block) || !ChecksumHolds(block)) return false;
  const char flag = static_cast<char>(block[kTypeFlagAt]);
  return std::memcmp(block.data() + kMagicAt, kUstarMagic, kMagicWidth) == 0 ||
         std::memcmp(block.data() + kMagicAt, kGnuMagic, 8) == 0 || IsEntryFlag(flag) || IsMetaFlag(flag) ||
         IsReadOnlyFlag(flag);
}

// The whole entry is read where the stream holds it; where it is cut (the
// first decoded bytes of a compressed tar), the first header decides.
bool IsEmptyTar(TStream& stream) {
  constexpr int64_t kMaxEmptyTarBytes = 1 << 20;  // "tar -b 2048" writes 1 MiB of end blocks
  const int64_t start = stream.Position();
  TAbTarBlock block{};
  int64_t blocks = 0;
  bool zeros = true;
  for (; zeros && blocks * kAbTarBlockSize <= kMaxEmptyTarBytes; ++blocks) {
    const int64_t got = stream.Read(block.data(), kAbTarBlockSize);
    if (got == 0) break;
    zeros = got == kAbTarBlockSize && IsZeroBlock(block);
  }
  stream.Seek(start, soBeginning);
  return zeros && blocks >= 2 && blocks * kAbTarBlockSize <= kMaxEmptyTarBytes;
}

TAbArchiveKind DetectTar(TStream& stream) {
  const int64_t start = stream.Position();
  TAbArchiveKind kind = akUnknown;
  TAbTarBlock first{};
  const bool whole = stream.Read(first.data(), kAbTarBlockSize) == kAbTarBlockSize;
  stream.Seek(start, soBeginning);
  if (whole && IsZeroBlock(first) && IsEmptyTar(stream)) return akTar;
  try {
    TAbTarItem item(stream);
    if ((item.Kind() != tkUnknown && item.VerifyChecksums()) || (item.EndsArchive() && IsTarHeaderBlock(first)))
      kind = akTar;
  } catch (const EReadError&) {
    if (whole && IsTarHeaderBlock(first)) kind = akTar;
  } catch (const EAbTarInvalid&) {
  }
  stream.Seek(start, soBeginning);
  return kind;
}
