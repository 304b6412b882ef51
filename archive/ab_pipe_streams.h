// Streams that join a coder running on a thread of its own to a caller
// reading or writing in order, so that the tar inside a compressed file is
// never written out whole: TAbDecodedStream reads what a decoder produces,
// TAbPipeWriter hands what is written to an encoder. The coders (Inflate,
// Deflate, bzip2) read and write whole streams, and the tar archive reads
// and writes entry by entry; a bounded pipe between two threads lets both
// keep their shape.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/rtl/streams.h"

// Bytes from one thread to another, a few chunks at most in between. The
// writer blocks while it is full, the reader while it is empty; a failure of
// the writer reaches the reader, and a reader that closes it stops the writer.
class TAbPipe {
public:
  // Raised in the writer once the reader has closed the pipe.
  struct Closed {};

  void Put(const void* buffer, int64_t count);
  // Up to Count bytes; 0 once the writer finished and all was taken.
  int64_t Take(void* buffer, int64_t count);
  // The next chunk whole, as it was put; empty once the writer finished and
  // all was taken.
  std::string TakeChunk();
  void Finish(std::exception_ptr failure = nullptr);
  void Close();

private:
  void PushChunk();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> chunks_;
  std::string filling_;
  size_t taken_ = 0;  // of the first chunk
  bool finished_ = false;
  bool closed_ = false;
  std::exception_ptr failure_;
};

// The write end: counts what went in, so its position is the tar offset.
class TAbPipeWriter : public TStream {
public:
  explicit TAbPipeWriter(TAbPipe& pipe) : pipe_(pipe) {}
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override;
  // Only the position can be asked; what went through cannot be taken back.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

private:
  TAbPipe& pipe_;
  int64_t written_ = 0;
};

// The read end.
class TAbPipeReader : public TStream {
public:
  explicit TAbPipeReader(TAbPipe& pipe) : pipe_(pipe) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
  TAbPipe& pipe_;
  int64_t read_ = 0;
};

// What Decoder writes, read forward from the start: a seek forward decodes
// and drops what lies before, a seek back within the last few megabytes
// (more than Deflate's longest block, which it reads again when it stores
// it; a walk's stream keeps far less) reads them again, and one further back
// starts the decoder anew. The size is learnt by decoding once to the end,
// or at the end. A decoder that cannot run twice (one that writes a new
// archive's entries) is not restartable: going back further or asking the
// size early is an error.
class TAbDecodedStream : public TStream {
public:
  using TDecoder = std::function<void(TStream& out)>;
  explicit TAbDecodedStream(TDecoder decoder, bool restartable = true);
  ~TAbDecodedStream() override;
  TAbDecodedStream(const TAbDecodedStream&) = delete;
  TAbDecodedStream& operator=(const TAbDecodedStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  // The size, -1 until it is known.
  int64_t KnownSize() const { return size_; }
  // Gives the size learnt by an earlier stream of the same decoder's source,
  // which this one then need not decode to count.
  void SetKnownSize(int64_t size) { size_ = size; }
  // Whether the decoder failed (its failure was raised by a read).
  bool Failed() const { return failed_; }
  // For a walk, which reads back no further than its read-ahead piece and a
  // header before it: only that much is kept behind the position.
  void KeepLittleBehind();
  // Stops the decoder and lets go of what is kept; a read after decodes anew.
  void LetGo();

private:
  void Start();
  void Stop();
  bool Fill();  // one more piece into the window; false at the end

  TDecoder decoder_;
  bool restartable_;
  size_t keptBehind_;
  bool started_ = false;
  TAbPipe* pipe_ = nullptr;
  std::thread thread_;
  std::deque<std::string> window_;  // the decoded bytes from windowStart_ to windowEnd_, as the pipe gave them
  int64_t windowStart_ = 0, windowEnd_ = 0;
  int64_t position_ = 0;
  int64_t size_ = -1;      // once known
  bool failed_ = false;
};

// Runs Work on a thread of its own until Join, which passes its failure on.
class TAbBesideThread {
public:
  explicit TAbBesideThread(std::function<void()> work);
  ~TAbBesideThread();
  void Join();

private:
  std::thread thread_;
  std::exception_ptr failure_;
};
