// Reading back archives (see archive_reading.h).
#include "app/run/archive_reading.h"

#include <algorithm>
#include <cstring>

#include "archive/ab_zip_archive.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// The dump program names the table in these comments, back-quoted with
// inner back-quotes doubled, in UTF-8.
constexpr const char* kTableComments[] = {"\n-- Dumping data for table `", "\n-- Table structure for table `"};
// The comments come right after the dump's short header.
constexpr std::int64_t kDumpHeadBytes = 64 * 1024;

// Keeps the first bytes written to it and takes the rest without keeping it.
class TPrefixStream : public TStream {
public:
  explicit TPrefixStream(std::int64_t limit) : limit_(limit) {}
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    const auto kept = static_cast<std::size_t>(std::clamp<int64_t>(limit_ - size_, 0, count));
    text_.append(static_cast<const char*>(buffer), kept);
    size_ += count;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    return origin == soBeginning ? offset : origin == soEnd ? size_ + offset : size_ + offset;
  }
  const AnsiString& Text() const { return text_; }

private:
  std::int64_t limit_;
  std::int64_t size_ = 0;
  AnsiString text_;
};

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

AnsiString FirstMemberStart(const AnsiString& archive, std::int64_t maxBytes) {
  if (FileSize(archive) <= 0) return "";
  try {
    TAbZipArchive zip(archive, fmOpenRead | fmShareDenyNone);
    zip.Load();
    if (zip.Count() == 0) return "";
    TPrefixStream prefix(maxBytes);
    zip.ExtractItemToStreamAt(0, &prefix);
    return prefix.Text();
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
