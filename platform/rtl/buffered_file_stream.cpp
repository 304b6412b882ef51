// Positioned reads and writes (pread, pwrite) keep the descriptor's own
// offset out of the picture, so the stream's position is all there is.
#include "platform/rtl/buffered_file_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/text.h"

namespace {

// Big enough that thousands of small members go out in one write.
constexpr int64_t kWriteBufferBytes = 256 * 1024;
// Descriptor calls move at most this much at once.
constexpr int64_t kMaxIoBytes = int64_t{1} << 30;

}  // namespace

TBufferedFileStream::TBufferedFileStream(const AnsiString& fileName, uint16_t mode)
    : file_(fileName, mode), fileSize_(file_.OpenedSize()) {}

TBufferedFileStream::~TBufferedFileStream() {
  try {
    Flush();
  } catch (...) {
  }
}

bool TBufferedFileStream::WriteAt(const char* data, int64_t count, int64_t offset) {
  for (int64_t done = 0; done < count;) {
    ssize_t n = ::pwrite(Handle(), data + done, static_cast<size_t>(std::min(count - done, kMaxIoBytes)),
                         offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += n;
  }
  fileSize_ = std::max(fileSize_, offset + count);
  return true;
}

AnsiString TBufferedFileStream::WriteFailure() const {
  return error_ == 0 ? AnsiString(SWriteError) : SWriteError + AnsiString(": ") + Utf8ToAnsi(std::strerror(error_));
}

void TBufferedFileStream::Flush() {
  if (failed_) throw EWriteError(WriteFailure());
  if (bufferLength_ == 0) return;
  const bool written = WriteAt(buffer_.get(), bufferLength_, bufferStart_);
  bufferLength_ = 0;
  if (!written) {
    failed_ = true;
    throw EWriteError(WriteFailure());
  }
}

int64_t TBufferedFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  if (bufferLength_ > 0) Flush();
  count = std::min(count, fileSize_ - position_);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(Handle(), static_cast<char*>(buffer) + done,
                        static_cast<size_t>(std::min(count - done, kMaxIoBytes)), position_ + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  position_ += done;
  return done;
}

// A write that continues or overwrites the buffered bytes stays in memory;
// any other flushes them first. One too big for the buffer goes straight out.
int64_t TBufferedFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0 || failed_) return 0;
  const bool small = count < kWriteBufferBytes;
  const bool fits = small && position_ >= bufferStart_ && position_ <= BufferEnd() &&
                    position_ + count <= bufferStart_ + kWriteBufferBytes;
  if (bufferLength_ > 0 && !fits) Flush();
  if (bufferLength_ == 0) bufferStart_ = position_;
  if (!small) {
    if (!WriteAt(static_cast<const char*>(buffer), count, position_)) {
      failed_ = true;
      return 0;
    }
  } else {
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBufferBytes);
    std::memcpy(buffer_.get() + (position_ - bufferStart_), buffer, static_cast<size_t>(count));
    bufferLength_ = std::max(bufferLength_, position_ + count - bufferStart_);
  }
  position_ += count;
  return count;
}

int64_t TBufferedFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
  if (base + offset < 0) return -1;  // as the kernel refuses it, the position stays
  position_ = base + offset;
  return position_;
}

int64_t TBufferedFileStream::Size() {
  return bufferLength_ > 0 ? std::max(fileSize_, BufferEnd()) : fileSize_;
}

// Cutting into the buffered bytes only shortens the buffer; the file is
// truncated only where it holds bytes beyond the new end, or grows.
void TBufferedFileStream::SetSize(int64_t size) {
  if (failed_ || size < 0) throw EStreamError(SWriteError);
  if (bufferLength_ > 0 && size < BufferEnd()) bufferLength_ = std::max<int64_t>(size - bufferStart_, 0);
  if (size > Size()) Flush();
  if (size != std::max(fileSize_, bufferLength_ > 0 ? BufferEnd() : 0) || fileSize_ > size) {
    if (::ftruncate(Handle(), size) != 0) {
      failed_ = true;
      error_ = errno;
      throw EStreamError(WriteFailure());
    }
    fileSize_ = size;
  }
  position_ = std::min(position_, size);
}
