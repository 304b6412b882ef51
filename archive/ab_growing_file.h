// A file that another process is still writing, read as the whole file it
// will be: a read that reaches the present end waits for more until the
// writer is known to have ended, so a compressor reading it sees exactly the
// bytes (and read sizes) it would see in the finished file. Made for a
// compressor on a thread of its own; the writer's side is told from another.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

#include "archive/ab_file_identity.h"
#include "platform/rtl/streams.h"

class TAbGrowingFileStream : public TStream {
public:
  // The file need not exist yet: it is opened by the first read that finds
  // it, so it must be the writer's own file (one made after this stream, or
  // written only by appending). A file found cut back below what was read
  // fails the read.
  explicit TAbGrowingFileStream(const AnsiString& fileName);
  ~TAbGrowingFileStream() override;
  TAbGrowingFileStream(const TAbGrowingFileStream&) = delete;
  TAbGrowingFileStream& operator=(const TAbGrowingFileStream&) = delete;

  // Either may come from any thread. Once the writer has ended, reads stop at
  // the file's end (a file that never appeared reads as empty); once
  // cancelled, a waiting or later read fails with EAbUserAbort.
  void WriterEnded();
  void Cancel();

  // Shown every read's bytes with the position they were read from, on the
  // reading thread, so that a reader may take more than the compressor's
  // input from the one pass over the file. Set before the first read.
  using TReadWatcher = std::function<void(const char* data, int64_t size, int64_t position)>;
  void WatchReads(TReadWatcher watcher) { watcher_ = std::move(watcher); }

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // The identity of the file as read to its end: valid once a read has
  // returned short after the writer ended.
  const TAbFileIdentity& Identity() const { return identity_; }

private:
  bool Open();
  void WaitForMore();

  std::string osName_;
  int fd_ = -1;
  int64_t position_ = 0;
  TAbFileIdentity identity_;
  TReadWatcher watcher_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> cancelled_{false};
};
