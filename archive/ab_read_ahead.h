// TAbReadAheadStream: reads another stream ahead in large pieces and keeps
// its own position, so that a walk over many small records — a tar's
// headers, each followed by a small member — costs one seek and one read of
// the stream underneath per piece, not a seek and a read per record. Read
// only; whoever writes to the stream underneath drops the reader first.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/streams.h"

class TAbReadAheadStream : public TStream {
public:
  explicit TAbReadAheadStream(TStream& base) : base_(base), position_(base.Position()) {}

  TStream* Base() const { return &base_; }
  int64_t Read(void* buffer, int64_t count) override;
  // Raises EWriteError: nothing is written through a reader.
  int64_t Write(const void* buffer, int64_t count) override;
  // Moves the position only; the stream underneath is sought when read.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Count bytes from the position into Target, written from the piece held,
  // with no buffer of the copy's own; EReadError when the stream ends first.
  void CopyTo(TStream& target, int64_t count);
  int64_t Size() override { return base_.Size(); }

private:
  int64_t BufferEnd() const { return bufferStart_ + bufferLength_; }
  // Reads from the stream underneath at the position.
  int64_t ReadBase(char* to, int64_t count);
  // The next piece, from the position.
  void Fill();

  TStream& base_;
  int64_t position_;
  std::unique_ptr<char[]> buffer_;
  int64_t bufferStart_ = 0;
  int64_t bufferLength_ = 0;  // the buffer stands for [bufferStart_, BufferEnd())
};
