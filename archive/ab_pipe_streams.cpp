// Pipes between a coder's thread and the caller's, and the decoded stream
// read through one.
#include "archive/ab_pipe_streams.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "archive/ab_exceptions.h"
#include "platform/rtl/exceptions.h"

namespace {

// Small enough that the pipe, and a decoded stream that keeps its chunks,
// hold little (the decoded tar of an extract passes through them whole),
// large enough that a hand-over is rare.
constexpr size_t kChunkBytes = 32 << 10;
constexpr size_t kChunksInPipe = 2;
// What a decoded stream keeps behind its position, for seeks back: more
// than Deflate's longest block, which an encoder reads again when it stores
// it, and the whole of a small tar loaded and then read member by member, so
// that it is decoded once. A walk reads back at most the piece its read-ahead
// holds (64 KiB) and a header before it, and keeps only that. A seek further
// back decodes anew, which costs time only, while every byte kept is memory.
// The pipe's chunks are kept as they came, so nothing kept is moved.
constexpr size_t kKeptBehind = 2 << 20;
constexpr size_t kKeptBehindWalk = 128 << 10;

}  // namespace

// --- TAbPipe ---------------------------------------------------------------------

void TAbPipe::PushChunk() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || chunks_.size() < kChunksInPipe; });
  if (closed_) throw Closed();
  chunks_.push_back(std::move(filling_));
  filling_.clear();
  changed_.notify_all();
}

void TAbPipe::Put(const void* buffer, int64_t count) {
  const char* p = static_cast<const char*>(buffer);
  while (count > 0) {
    // Its whole room at once: grown by appends it would hold the old room too.
    if (filling_.capacity() < kChunkBytes) filling_.reserve(kChunkBytes);
    const size_t n = std::min<size_t>(static_cast<size_t>(count), kChunkBytes - filling_.size());
    filling_.append(p, n);
    p += n;
    count -= static_cast<int64_t>(n);
    if (filling_.size() == kChunkBytes) PushChunk();
  }
  std::lock_guard lock(mutex_);
  if (closed_) throw Closed();
}

int64_t TAbPipe::Take(void* buffer, int64_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !chunks_.empty() || finished_; });
  if (chunks_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    return 0;
  }
  std::string& first = chunks_.front();
  const size_t n = std::min<size_t>(static_cast<size_t>(count), first.size() - taken_);
  std::memcpy(buffer, first.data() + taken_, n);
  taken_ += n;
  if (taken_ == first.size()) {
    chunks_.pop_front();
    taken_ = 0;
    changed_.notify_all();
  }
  return static_cast<int64_t>(n);
}

std::string TAbPipe::TakeChunk() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !chunks_.empty() || finished_; });
  if (chunks_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    return {};
  }
  std::string chunk = std::move(chunks_.front());
  chunks_.pop_front();
  if (taken_) chunk.erase(0, std::exchange(taken_, 0));
  changed_.notify_all();
  return chunk;
}

void TAbPipe::Finish(std::exception_ptr failure) {
  if (!failure && !filling_.empty()) {
    try {
      PushChunk();
    } catch (const Closed&) {
    }
  }
  std::lock_guard lock(mutex_);
  finished_ = true;
  failure_ = failure;
  changed_.notify_all();
}

void TAbPipe::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  chunks_.clear();
  changed_.notify_all();
}

// --- Ends of a pipe ----------------------------------------------------------------

int64_t TAbPipeWriter::Write(const void* buffer, int64_t count) {
  pipe_.Put(buffer, count);
  written_ += count;
  return count;
}

int64_t TAbPipeWriter::Seek(int64_t offset, TSeekOrigin origin) {
  if (origin == soCurrent && offset == 0) return written_;
  throw EAbException("Invalid stream operation");
}

void TAbPipeWriter::SetSize(int64_t size) {
  if (size != written_) throw EAbException("Invalid stream operation");
}

int64_t TAbPipeReader::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const int64_t n = pipe_.Take(static_cast<char*>(buffer) + done, count - done);
    if (n == 0) break;
    done += n;
  }
  read_ += done;
  return done;
}

int64_t TAbPipeReader::Seek(int64_t offset, TSeekOrigin origin) {
  if (origin == soCurrent && offset == 0) return read_;
  throw EAbException("Invalid stream operation");
}

// --- TAbDecodedStream ---------------------------------------------------------------

TAbDecodedStream::TAbDecodedStream(TDecoder decoder, bool restartable)
    : decoder_(std::move(decoder)), restartable_(restartable), keptBehind_(kKeptBehind) {}

void TAbDecodedStream::KeepLittleBehind() { keptBehind_ = kKeptBehindWalk; }

TAbDecodedStream::~TAbDecodedStream() { Stop(); }

void TAbDecodedStream::LetGo() {
  Stop();
  std::deque<std::string>().swap(window_);
  windowStart_ = windowEnd_ = 0;
}

// The decoder starts from the beginning, and so does the window.
void TAbDecodedStream::Start() {
  if (started_ && !restartable_) throw EAbException("Invalid stream operation");
  started_ = true;
  pipe_ = new TAbPipe;
  window_.clear();
  windowStart_ = windowEnd_ = 0;
  thread_ = std::thread([pipe = pipe_, decoder = decoder_] {
    TAbPipeWriter out(*pipe);
    try {
      decoder(out);
      pipe->Finish();
    } catch (const TAbPipe::Closed&) {
      pipe->Finish();
    } catch (...) {
      pipe->Finish(std::current_exception());
    }
  });
}

void TAbDecodedStream::Stop() {
  if (!pipe_) return;
  pipe_->Close();
  thread_.join();
  delete pipe_;
  pipe_ = nullptr;
}

bool TAbDecodedStream::Fill() {
  if (!pipe_) Start();
  std::string chunk;
  try {
    chunk = pipe_->TakeChunk();
  } catch (...) {
    failed_ = true;
    throw;
  }
  if (chunk.empty()) {
    size_ = windowEnd_;
    return false;
  }
  windowEnd_ += static_cast<int64_t>(chunk.size());
  window_.push_back(std::move(chunk));
  // A chunk that lies wholly further behind the position than is kept goes.
  while (!window_.empty() && windowStart_ + static_cast<int64_t>(window_.front().size() + keptBehind_) <= position_) {
    windowStart_ += static_cast<int64_t>(window_.front().size());
    window_.pop_front();
  }
  return true;
}

int64_t TAbDecodedStream::Read(void* buffer, int64_t count) {
  if (position_ < windowStart_) Stop();  // further back than kept: decoded anew
  int64_t done = 0;
  while (done < count) {
    if (!pipe_ || position_ >= windowEnd_) {
      if (!Fill()) break;
      continue;
    }
    // The chunk that holds the position, found from the end: reads go forward.
    auto chunk = window_.end();
    int64_t start = windowEnd_;
    do {
      --chunk;
      start -= static_cast<int64_t>(chunk->size());
    } while (start > position_);
    const int64_t n = std::min(count - done, start + static_cast<int64_t>(chunk->size()) - position_);
    std::memcpy(static_cast<char*>(buffer) + done, chunk->data() + (position_ - start), static_cast<size_t>(n));
    done += n;
    position_ += n;
  }
  return done;
}

int64_t TAbDecodedStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = Size() + offset; break;
  }
  return position_;
}

// Counted by running the decoder to the end once more; a decoder under way
// is stopped first, as both would read one source.
int64_t TAbDecodedStream::Size() {
  if (size_ >= 0) return size_;
  if (!restartable_) throw EAbException("Invalid stream operation");
  Stop();
  TCountingStream count;
  decoder_(count);
  size_ = count.Count();
  return size_;
}

// --- TAbBesideThread ----------------------------------------------------------------

TAbBesideThread::TAbBesideThread(std::function<void()> work)
    : thread_([this, work = std::move(work)] {
        try {
          work();
        } catch (...) {
          failure_ = std::current_exception();
        }
      }) {}

TAbBesideThread::~TAbBesideThread() {
  if (thread_.joinable()) thread_.join();
}

void TAbBesideThread::Join() {
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}
