// The deflate beside the dumps (see dump_deflate.h).
#include "app/run/dump_deflate.h"

#include <fcntl.h>

#include <chrono>

#include "archive/ab_file_identity.h"
#include "archive/ab_growing_file.h"
#include "platform/rtl/buffered_file_stream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/scratch_files.h"

namespace {

// How often a wait for finished data lets the window repaint.
constexpr std::chrono::milliseconds kFinishPoll{100};
// How much deflated data may wait in memory before the disk is told to write it.
constexpr int64_t kWriteBehind = 4 << 20;

// Passes the deflated data on to their file and has the system start writing
// them to the disk every few megabytes, while the dump still runs, so that
// the archive's sync at the end of the run finds little left to write.
class TWriteBehind : public TStream {
public:
  explicit TWriteBehind(TBufferedFileStream& file) : file_(file) {}
  int64_t Read(void* buffer, int64_t count) override { return file_.Read(buffer, count); }
  // A write that fails raises the file's own error, which names its cause.
  int64_t Write(const void* buffer, int64_t count) override {
    file_.WriteBuffer(buffer, count);
    if ((waiting_ += count) >= kWriteBehind) {
      waiting_ = 0;
      // Only a start: an error here is the sync's to report.
      ::sync_file_range(file_.Handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return file_.Seek(offset, origin); }
  int64_t Size() override { return file_.Size(); }
  void SetSize(int64_t size) override { file_.SetSize(size); }

private:
  TBufferedFileStream& file_;
  int64_t waiting_ = 0;
};

}  // namespace

struct TDumpDeflater::TJob {
  enum class TState { Queued, Running, Done, Failed };
  AnsiString DumpFile;
  AnsiString DataFile;
  uint8_t DeflationOption = 0;
  int64_t HeaderRoom = 0;
  TAbGrowingFileStream Source;
  std::unique_ptr<TBufferedFileStream> Data;  // made by Follow, so a file that cannot be made is known at once
  TState State = TState::Queued;
  TAbDeflatedAhead Result;
  TDumpRowCounter Rows;      // fed by the worker's reads of the dump
  int64_t Counted = 0;       // the dump's first bytes fed to Rows
  bool CountBroken = false;  // a read passed bytes never fed

  TJob(const AnsiString& dumpFile, const AnsiString& dataFile, uint8_t option, int64_t headerRoom)
      : DumpFile(dumpFile), DataFile(dataFile), DeflationOption(option), HeaderRoom(headerRoom), Source(dumpFile) {
    Source.WatchReads([this](const char* data, int64_t size, int64_t position) { Count(data, size, position); });
  }

  // The compressor may read again what it has read: each byte counts once.
  void Count(const char* data, int64_t size, int64_t position) {
    if (position > Counted) {
      CountBroken = true;
      return;
    }
    const int64_t seen = Counted - position;
    if (seen >= size) return;
    Rows.Feed(data + seen, static_cast<std::size_t>(size - seen));
    Counted = position + size;
  }
};

TDumpDeflater::~TDumpDeflater() {
  DropAll();
  {
    std::lock_guard<std::mutex> hold(mutex_);
    quit_ = true;
    changed_.notify_all();
  }
  if (worker_.joinable()) worker_.join();
}

bool TDumpDeflater::Follow(const AnsiString& dumpFile, const AnsiString& dataFile, uint8_t deflationOption,
                           int64_t headerRoom) {
  Drop(dumpFile);
  if (FileExists(dumpFile)) return false;
  auto job = std::make_shared<TJob>(dumpFile, dataFile, deflationOption, headerRoom);
  ListScratchFile(dataFile);
  try {
    job->Data = std::make_unique<TBufferedFileStream>(dataFile, fmCreate);
  } catch (const Exception&) {
    UnlistScratchFile(dataFile);
    return false;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  jobs_.push_back(job);
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  changed_.notify_all();
  return true;
}

void TDumpDeflater::DumpEnded(const AnsiString& dumpFile, bool whole) {
  if (!whole) {
    Drop(dumpFile);
    return;
  }
  if (const auto job = Find(dumpFile)) job->Source.WriterEnded();
}

std::optional<TAbDeflatedAhead> TDumpDeflater::Finished(const AnsiString& dumpFile,
                                                         const std::function<void()>& pump,
                                                         const std::function<bool()>& stop) {
  const auto job = Find(dumpFile);
  if (!job || !WaitDone(*job, pump, stop)) return std::nullopt;
  return job->Result;
}

bool TDumpDeflater::Follows(const AnsiString& dumpFile) { return Find(dumpFile) != nullptr; }

// The size read is the file's size when its writer had ended; the file under
// the name now must be that very file, not one cut back or put in its place.
TDumpDeflater::TCountedRows TDumpDeflater::CountedRows(const AnsiString& dumpFile, const std::function<void()>& pump,
                                                       const std::function<bool()>& stop) {
  const auto job = Find(dumpFile);
  if (!job || !WaitDone(*job, pump, stop)) return {};
  const TAbFileIdentity& read = job->Result.Source;
  const TAbFileIdentity named = FileIdentityOfName(dumpFile);
  if (job->CountBroken || job->Counted != read.Size || named.Device != read.Device || named.Inode != read.Inode ||
      named.Size != read.Size)
    return {};
  return {true, job->Rows.Rows()};
}

// True once the job is done; false when it failed or stop() says so first.
bool TDumpDeflater::WaitDone(const TJob& job, const std::function<void()>& pump, const std::function<bool()>& stop) {
  std::unique_lock<std::mutex> hold(mutex_);
  while (job.State == TJob::TState::Queued || job.State == TJob::TState::Running) {
    if (stop()) return false;
    changed_.wait_for(hold, kFinishPoll);
    hold.unlock();
    pump();
    hold.lock();
  }
  return job.State == TJob::TState::Done;
}

// A job the worker holds is cancelled and waited for. Its data file goes,
// unless an archive has taken it over (it then has another name).
void TDumpDeflater::Drop(const AnsiString& dumpFile) {
  std::unique_lock<std::mutex> hold(mutex_);
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
    const std::shared_ptr<TJob> job = *it;
    if (job->DumpFile != dumpFile) continue;
    job->Source.Cancel();
    changed_.wait(hold, [&] { return job->State != TJob::TState::Running; });
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), job));
    Discard(*job);
    return;
  }
}

void TDumpDeflater::DropAll() {
  std::vector<AnsiString> dumps;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    for (const auto& job : jobs_) dumps.push_back(job->DumpFile);
  }
  for (const AnsiString& dump : dumps) Drop(dump);
}

std::shared_ptr<TDumpDeflater::TJob> TDumpDeflater::Find(const AnsiString& dumpFile) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (const auto& job : jobs_)
    if (job->DumpFile == dumpFile) return job;
  return nullptr;
}

void TDumpDeflater::Discard(TJob& job) {
  job.Data.reset();
  DeleteFile(job.DataFile);
  UnlistScratchFile(job.DataFile);
}

// One dump at a time, in the order they were dumped: the next one's file is
// already complete or growing by then.
void TDumpDeflater::Work() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    std::shared_ptr<TJob> job;
    changed_.wait(hold, [&] {
      for (const auto& queued : jobs_)
        if (queued->State == TJob::TState::Queued) {
          job = queued;
          return true;
        }
      return quit_;
    });
    if (!job) return;
    job->State = TJob::TState::Running;
    hold.unlock();
    bool done = false;
    TAbDeflatedAhead result;
    try {
      job->Data->SetSize(job->HeaderRoom);
      job->Data->Seek(job->HeaderRoom, soBeginning);
      TWriteBehind data(*job->Data);
      result = DeflateAhead(job->Source, data, job->DeflationOption);
      result.DataFile = job->DataFile;
      job->Data->Flush();
      job->Data.reset();
      done = true;
    } catch (...) {
      // Cancelled, or the file could not be read or written: the zipping
      // step deflates the dump itself.
      job->Data.reset();
    }
    hold.lock();
    job->Result = result;
    job->State = done ? TJob::TState::Done : TJob::TState::Failed;
    changed_.notify_all();
  }
}
