/*
 * Answers small reads out of one 64 KiB piece held in memory and lets large ones go past it. Read
 * and CopyTo share the piece and position_: where the position lies outside the piece, Fill
 * replaces it with the bytes from there on. Seek changes only position_, so going back within the
 * piece costs no read. ReadBase alone reads the stream underneath, and seeks it first.
 */
#include "archive/ab_read_ahead.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace {

// A piece holds about a hundred small tar members with their headers.
constexpr int64_t kReadAheadBytes = 64 * 1024;

}  // namespace

int64_t TAbReadAheadStream::ReadBase(char* to, int64_t count) {
  // Sought every time: others may have moved the stream underneath.
  base_.Seek(position_, soBeginning);
  int64_t done = 0;
  // A stream may give less than was asked, so it is read on; a short result from here means its
  // end.
  while (done < count) {
    const int64_t n = base_.Read(to + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TAbReadAheadStream::Read(void* buffer, int64_t count) {
  char* to = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (position_ >= bufferStart_ && position_ < BufferEnd()) {
      const int64_t n = std::min(count - done, BufferEnd() - position_);
      std::memcpy(to + done, buffer_.get() + (position_ - bufferStart_), static_cast<size_t>(n));
      position_ += n;
      done += n;
      continue;
    }
    // A read as large as a piece goes straight to the caller's buffer.
    if (count - done >= kReadAheadBytes) {
      const int64_t n = ReadBase(to + done, count - done);
      position_ += n;
      done += n;
      break;
    }
    Fill();
    if (bufferLength_ == 0) break;
  }
  return done;
}

void TAbReadAheadStream::Fill() {
  if (!buffer_) buffer_ = std::make_unique<char[]>(kReadAheadBytes);
  // Emptied first, so that a read that throws leaves no old bytes standing for the new start.
  bufferLength_ = 0;
  bufferStart_ = position_;
  bufferLength_ = ReadBase(buffer_.get(), kReadAheadBytes);
}

void TAbReadAheadStream::CopyTo(TStream& target, int64_t count) {
  while (count > 0) {
    if (position_ < bufferStart_ || position_ >= BufferEnd()) {
      // With 1,000 bytes held and 100,000 wanted, the first 1,000 come from the piece and the
      // other 99,000 go through CopyFrom.
      if (count >= kReadAheadBytes) {
        target.CopyFrom(this, count);
        return;
      }
      Fill();
      if (bufferLength_ == 0) throw EReadError(SReadError);
    }
    const int64_t n = std::min(count, BufferEnd() - position_);
    target.WriteBuffer(buffer_.get() + (position_ - bufferStart_), n);
    position_ += n;
    count -= n;
  }
}

int64_t TAbReadAheadStream::Write(const void*, int64_t) { throw EWriteError(SWriteError); }

int64_t TAbReadAheadStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = Size() + offset; break;
  }
  return position_;
}
