// Reading back archives (see archive_reading.h).
#include "app/run/archive_reading.h"

#include <algorithm>
#include <cstring>

#include "archive/ab_zip_archive.h"
#include "archive/ab_zip_records.h"
#include "archive/deflate/deflate.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// The dump program names the table in these comments, back-quoted with
// inner back-quotes doubled, in UTF-8.
constexpr const char* kTableComments[] = {"\n-- Dumping data for table `", "\n-- Table structure for table `"};
constexpr std::uint16_t kDeflatedMethod = 8;
// The comments come right after the dump's short header.
constexpr std::int64_t kDumpHeadBytes = 64 * 1024;

// The stored bytes of one member, read from where they start in the archive.
class TMemberData : public TStream {
public:
  TMemberData(TStream& archive, int64_t size) : archive_(archive), remaining_(size) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = archive_.Read(buffer, std::min(count, remaining_));
    remaining_ -= std::max<int64_t>(n, 0);
    return std::max<int64_t>(n, 0);
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }

private:
  TStream& archive_;
  int64_t remaining_;
};

// Where a member's data go when they are only checked: counted, with their
// CRC, and the last bytes kept.
class TCheckSink : public TStream {
public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    UpdateCrc32(crc_, buffer, static_cast<size_t>(count));
    count_ += count;
    tail_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return count_; }
  uint32_t Crc() const { return ~crc_; }
  int64_t Count() const { return count_; }
  const AnsiString& Tail() const { return tail_; }

private:
  static constexpr std::size_t kTailBytes = 256;
  uint32_t crc_ = 0xFFFFFFFF;
  int64_t count_ = 0;
  AnsiString tail_;
};

// The dump program's last line, when it finished the dump ("-- Dump
// completed", with its date unless told to leave it out).
constexpr const char* kDumpEndLine = "-- Dump completed";

bool EndsAsWholeDump(const AnsiString& tail) {
  const std::size_t end = tail.find_last_not_of("\r\n");
  if (end == AnsiString::npos) return false;
  const std::size_t newline = tail.rfind('\n', end);
  const std::size_t lineStart = newline == AnsiString::npos ? 0 : newline + 1;
  return tail.compare(lineStart, std::strlen(kDumpEndLine), kDumpEndLine) == 0;
}

constexpr std::uint16_t kStoredMethod = 0;

// Reads a back-quoted name from its first character on.
AnsiString BackQuotedName(const AnsiString& text, std::size_t at) {
  AnsiString name;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] != '`') {
      name += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '`') {
      name += '`';
      ++i;
    } else {
      return name;
    }
  }
  return "";  // cut off: no name
}

}  // namespace

bool ArchiveOpens(const AnsiString& archive) {
  if (FileSize(archive) <= 0) return false;
  try {
    TAbZipArchive zip(archive, fmOpenRead | fmShareDenyNone);
    zip.Load();
    return zip.Count() > 0;
  } catch (const Exception&) {
    return false;
  }
}

bool ArchiveHoldsWholeDump(const AnsiString& archive) {
  if (FileSize(archive) <= 0) return false;
  try {
    TAbZipArchive zip(archive, fmOpenRead | fmShareDenyNone);
    zip.Load();
    if (zip.Count() == 0) return false;
    TStream& stream = *zip.Stream();
    for (int i = 0; i < zip.Count(); ++i) {
      const TAbZipItem& item = *zip.ZipItems(i);
      const std::uint16_t method = item.CompressionMethod();
      if (item.GetIsEncrypted() || (method != kStoredMethod && method != kDeflatedMethod)) return false;
      stream.Seek(item.RelativeOffset(), soBeginning);
      TAbZipLocalFileHeader local;
      local.LoadFromStream(stream);
      TMemberData data(stream, item.GetCompressedSize());
      TCheckSink sink;
      if (method == kDeflatedMethod) Inflate(&data, &sink, nullptr);
      else if (item.GetCompressedSize() > 0) sink.CopyFrom(&data, item.GetCompressedSize());
      if (sink.Count() != item.GetUncompressedSize() || sink.Crc() != item.GetCRC32()) return false;
      if (!EndsAsWholeDump(sink.Tail())) return false;
    }
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The archive library leaves extraction to its callers: the member is
// inflated (or copied, when stored) only as far as needed.
AnsiString FirstMemberStart(const AnsiString& archive, std::int64_t maxBytes) {
  if (FileSize(archive) <= 0) return "";
  try {
    TAbZipArchive zip(archive, fmOpenRead | fmShareDenyNone);
    zip.Load();
    if (zip.Count() == 0) return "";
    const TAbZipItem& item = *zip.ZipItems(0);
    if (item.GetIsEncrypted()) return "";
    TStream& stream = *zip.Stream();
    stream.Seek(item.RelativeOffset(), soBeginning);
    TAbZipLocalFileHeader local;
    local.LoadFromStream(stream);
    TMemberData data(stream, item.GetCompressedSize());
    TStringStream head;
    if (item.CompressionMethod() == kDeflatedMethod) {
      TAbDeflateHelper limit;
      limit.SetOutputLimit(maxBytes);
      Inflate(&data, &head, &limit);
    } else {
      head.CopyFrom(&data, std::min(item.GetCompressedSize(), maxBytes));
    }
    return head.DataString().substr(0, static_cast<std::size_t>(maxBytes));
  } catch (const Exception&) {
    return "";
  }
}

AnsiString DumpedTableOf(const AnsiString& archive) {
  const AnsiString head = FirstMemberStart(archive, kDumpHeadBytes);
  for (const char* comment : kTableComments) {
    const std::size_t at = head.find(comment);
    if (at != AnsiString::npos) return Utf8ToAnsi(BackQuotedName(head, at + std::strlen(comment)));
  }
  return "";
}
