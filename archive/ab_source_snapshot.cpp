// The disk file of a member, read as it was when opened.
#include "archive/ab_source_snapshot.h"

#include <algorithm>
#include <string_view>

#include <sys/stat.h>

#include "archive/ab_exceptions.h"
#include "archive/ab_utils.h"
#include "platform/rtl/format.h"

namespace {

// A regular file's size is what opening it found, not asked of the system
// again (three seeks a member).
int64_t SizeWhenOpened(TStream& source) {
  const auto* file = dynamic_cast<const TFileStream*>(&source);
  // Anything else, a device or a stream that is no file, is asked for its size now.
  return file && S_ISREG(file->OpenedMode()) ? file->OpenedSize() : source.Size();
}

}  // namespace

TAbSourceSnapshot::TAbSourceSnapshot(TStream& source, const AnsiString& name, bool opened)
    : source_(source), name_(name), size_(SizeWhenOpened(source)) {
  if (!opened) source_.Seek(0, soBeginning);
}

int64_t TAbSourceSnapshot::Read(void* buffer, int64_t count) {
  // With 1,000 bytes at opening and the position at 900, a request for 400 is cut to 100; what was
  // appended since is not reached.
  const int64_t wanted = std::min(count, size_ - position_);
  if (wanted <= 0) return 0;
  int64_t done = 0;
  while (done < wanted) {
    const int64_t n = source_.Read(static_cast<char*>(buffer) + done, wanted - done);
    // The request is already cut to the size at opening, so an early end means that bytes are
    // gone; the text gives the offset where they stopped.
    if (n <= 0) throw EAbException(::Format(AbFileShrankS, {name_, position_ + done, size_}));
    done += n;
  }
  position_ += done;
  return done;
}

int64_t TAbSourceSnapshot::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == soCurrent) target += position_;
  else if (origin == soEnd) target += size_;
  target = std::clamp<int64_t>(target, 0, size_);
  // The source is moved only when the position changes, which relies on nobody else moving it in
  // between.
  if (target != position_) position_ = source_.Seek(target, soBeginning);
  return position_;
}

namespace {

const char* KindOf(uint32_t mode) {
  if (S_ISREG(mode)) return "file";
  if (S_ISDIR(mode)) return "folder";
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISSOCK(mode)) return "socket";
  return "device";
}

}  // namespace

void RefuseSourceOfOtherKind(const AnsiString& disk, bool memberIsFolder) {
  TAbFileInfo info;
  if (!GetFileInfo(disk, info)) return;
  const char* kind = KindOf(info.Mode);
  const char* wanted = memberIsFolder ? "folder" : "file";
  // Compared as text: two plain char pointers would compare addresses.
  if (std::string_view(kind) != wanted) throw EAbException(::Format(AbOtherKindS, {kind, wanted}));
}
