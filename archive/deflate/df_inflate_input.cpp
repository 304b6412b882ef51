// The carried-over input of the decoder: reads, seeks and refills.
#include "archive/deflate/df_inflate_input.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exceptions.h"

TAbInflateInput::TAbInflateInput(TStream& base)
    : base_(base),
      size_(base.Size()),
      buf_(std::make_unique_for_overwrite<uint8_t[]>(kPieceBytes + 8)),
      baseAt_(base.Position()) {}

TAbInflateInput::~TAbInflateInput() {
  try {
    base_.Seek(Position(), soBeginning);
  } catch (...) {
    // A stream that cannot seek keeps the position it was read to.
  }
}

int64_t TAbInflateInput::RefillPiece(uint8_t* buf, size_t& pos, size_t& end, TStream& base) {
  const size_t behind = std::min(pos, kKeptBehind);
  std::memmove(buf, buf + pos - behind, end - pos + behind);
  end -= pos - behind;
  pos = behind;
  const int64_t got = base.Read(buf + end, static_cast<int64_t>(kPieceBytes - end));
  if (got > 0) end += static_cast<size_t>(got);
  return got;
}

bool TAbInflateInput::Fill() {
  // Room left after the bytes held is filled first, so that at the file's
  // end nothing is moved and a seek back over a read that met it (a name
  // read in pieces) stays within the buffer.
  int64_t got = 0;
  if (end_ < kPieceBytes) {
    got = base_.Read(buf_.get() + end_, static_cast<int64_t>(kPieceBytes - end_));
    if (got > 0) end_ += static_cast<size_t>(got);
  } else {
    got = RefillPiece(buf_.get(), pos_, end_, base_);
  }
  if (got <= 0) return false;
  baseAt_ += got;
  return true;
}

int64_t TAbInflateInput::Read(void* buffer, int64_t count) {
  auto* to = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (pos_ == end_ && !Fill()) break;
    const size_t n = std::min(static_cast<size_t>(count - done), end_ - pos_);
    std::memcpy(to + done, buf_.get() + pos_, n);
    pos_ += n;
    done += static_cast<int64_t>(n);
  }
  return done;
}

int64_t TAbInflateInput::Write(const void*, int64_t) { throw EWriteError(SWriteError); }

int64_t TAbInflateInput::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t here = baseAt_ - static_cast<int64_t>(end_ - pos_);
  const int64_t to = origin == soBeginning ? offset : origin == soCurrent ? here + offset : size_ + offset;
  const int64_t held = baseAt_ - static_cast<int64_t>(end_);
  if (to >= held && to <= baseAt_) {
    pos_ = static_cast<size_t>(to - held);
    return to;
  }
  pos_ = end_ = 0;
  baseAt_ = base_.Seek(to, soBeginning);
  return baseAt_;
}
