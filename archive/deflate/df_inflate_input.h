// TAbInflateInput: a read-only stream over another whose bytes are held in
// the decoder's own input buffer, which carries over from one Inflate run to
// the next. A file of many small members (a header, a short Deflate stream,
// a trailer, and so on) then costs one large read per piece of the file, not
// a read, a seek back and a few small reads per member.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/streams.h"

class TAbInflateInput : public TStream {
public:
  // Bytes held ahead of the position, for the decoder's buffered reads.
  static constexpr size_t kPieceBytes = 65536;
  // Bytes kept before the position when the buffer is refilled, so that the
  // decoder can give back the whole bytes its bit accumulator holds unused.
  static constexpr size_t kKeptBehind = 8;

  // Reads Base from its position; Base is taken to keep its size meanwhile.
  explicit TAbInflateInput(TStream& base);
  // Leaves Base at this stream's position.
  ~TAbInflateInput() override;
  TAbInflateInput(const TAbInflateInput&) = delete;
  TAbInflateInput& operator=(const TAbInflateInput&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  // Raises EWriteError: nothing is written through an input.
  int64_t Write(const void* buffer, int64_t count) override;
  // Within the bytes held, moves in the buffer; elsewhere drops them.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }

  // Moves the bytes held, with up to kKeptBehind before Pos, to the front of
  // Buf and reads the rest of a piece from Base after them; the count read.
  static int64_t RefillPiece(uint8_t* buf, size_t& pos, size_t& end, TStream& base);

private:
  friend class TAbDfInBitStream;
  // Reads the next piece of Base after the bytes held; false at its end.
  bool Fill();

  TStream& base_;
  int64_t size_;
  std::unique_ptr<uint8_t[]> buf_;  // kPieceBytes + 8: the decoder's word reads
  size_t pos_ = 0, end_ = 0;
  int64_t baseAt_;  // Base's position: the offset of the byte after buf_[end_ - 1]
};
