// A file stream that keeps the file's size and its own position in memory
// and gathers writes in one buffer. Archives written member by member would
// otherwise ask the kernel for the size and position several times per
// member and write each header field by itself; here seeking and measuring
// cost nothing, and the bytes go out in large writes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/streams.h"

class TBufferedFileStream : public TStream {
public:
  // Opens as TFileStream does, with its errors. The size is taken once: a
  // file that others change meanwhile is seen as it was when opened.
  TBufferedFileStream(const AnsiString& fileName, uint16_t mode);
  // Writes what is still buffered; a failure there is lost, so whoever needs
  // to know calls Flush first.
  ~TBufferedFileStream() override;
  TBufferedFileStream(const TBufferedFileStream&) = delete;
  TBufferedFileStream& operator=(const TBufferedFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;

  // Sends the buffered bytes to the file. Raises EWriteError when they cannot
  // be written; the stream then refuses every later write, so a failure is
  // never taken for success by someone who asks later.
  void Flush();
  int Handle() const { return file_.Handle(); }
  const TFileStream& File() const { return file_; }
  const AnsiString& FileName() const { return file_.FileName(); }

protected:
  // Names the system's reason for the failed write ("No space left on device").
  AnsiString WriteFailure() const override;

private:
  int64_t BufferEnd() const { return bufferStart_ + bufferLength_; }
  // Writes count bytes at offset straight to the file.
  bool WriteAt(const char* data, int64_t count, int64_t offset);

  TFileStream file_;
  int64_t fileSize_ = 0;  // what the file itself holds, without the buffer
  int64_t position_ = 0;
  std::unique_ptr<char[]> buffer_;
  int64_t bufferStart_ = 0;
  int64_t bufferLength_ = 0;  // the buffer stands for [bufferStart_, BufferEnd())
  bool failed_ = false;
  int error_ = 0;  // the system's error number of the write that failed
};
