// Reading a file that is still being written (see ab_growing_file.h).
#include "archive/ab_growing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "archive/ab_exceptions.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/os_names.h"

namespace {

// How long a read at the present end waits before it looks again; the
// writer says nothing when it writes, only when it ends.
constexpr std::chrono::milliseconds kGrowthPoll{10};

}  // namespace

TAbGrowingFileStream::TAbGrowingFileStream(const AnsiString& fileName) : osName_(detail::ToOsName(fileName)) {}

TAbGrowingFileStream::~TAbGrowingFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

void TAbGrowingFileStream::WriterEnded() {
  std::lock_guard<std::mutex> hold(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void TAbGrowingFileStream::Cancel() {
  std::lock_guard<std::mutex> hold(mutex_);
  cancelled_ = true;
  changed_.notify_all();
}

bool TAbGrowingFileStream::Open() {
  if (fd_ < 0) fd_ = ::open(osName_.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

void TAbGrowingFileStream::WaitForMore() {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!ended_ && !cancelled_) changed_.wait_for(hold, kGrowthPoll);
}

// A short read is the end only when the writer had ended before it was made:
// what it wrote before ending is all in the file by then.
int64_t TAbGrowingFileStream::Read(void* buffer, int64_t count) {
  int64_t got = 0;
  while (got < count) {
    if (cancelled_) throw EAbUserAbort();
    const bool ended = ended_;
    if (Open()) {
      const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + got, static_cast<size_t>(count - got), position_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw EReadError("Stream read error");
      if (n > 0) {
        got += n;
        position_ += n;
        continue;
      }
    }
    if (ended) {
      if (fd_ >= 0) identity_ = FileIdentityOf(fd_);
      break;
    }
    // A file cut back below what was read is being written anew: what was
    // read is not its content.
    if (fd_ >= 0 && FileIdentityOf(fd_).Size < position_) throw EReadError("File cut short while read");
    WaitForMore();
  }
  if (watcher_ && got > 0) watcher_(static_cast<const char*>(buffer), got, position_ - got);
  return got;
}

int64_t TAbGrowingFileStream::Write(const void*, int64_t) { throw EWriteError("Stream write error"); }

// Only the compressor's own rereads of what it has read go back; the end
// of a file still growing is not known.
int64_t TAbGrowingFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: throw EStreamError("Seek from the end of a growing file");
  }
  return position_;
}
