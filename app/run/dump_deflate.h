// TDumpDeflater: a dump's archive member deflated while the dump is still
// being written. The run waits for each dump child anyway; a thread of its
// own meanwhile reads the growing result file and deflates it into a data
// file, one dump after another, behind room for the member's local header,
// so that the zipping step takes the data file as the start of a new
// archive (or copies the data into an archive it replaces). The data are
// only used for the very file they were made from (see TAbDeflatedAhead); a
// dump that fails or is stopped leaves nothing of them. The same pass over
// the dump counts its rows, so the dump is read once.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/run/dump_rows.h"
#include "archive/ab_zip_compress.h"
#include "platform/rtl/strings.h"

class TDumpDeflater {
public:
  TDumpDeflater() = default;
  // Drops every data file, stopping the deflate under way.
  ~TDumpDeflater();
  TDumpDeflater(const TDumpDeflater&) = delete;
  TDumpDeflater& operator=(const TDumpDeflater&) = delete;

  // A dump about to be written into dumpFile (which must not exist yet) is
  // deflated into dataFile with the deflation option, behind headerRoom
  // bytes, after the dumps queued before it. False, with nothing queued, when
  // the data file cannot be made.
  bool Follow(const AnsiString& dumpFile, const AnsiString& dataFile, uint8_t deflationOption, int64_t headerRoom);
  // The dump's child has ended: a whole dump is deflated to the end of its
  // file as it stands; of any other the data go at once.
  void DumpEnded(const AnsiString& dumpFile, bool whole);
  // The finished data of a dump, waiting for them in short steps that call
  // pump; none when the dump has none, its deflate failed or stop() says so
  // (its data then stay until Drop).
  std::optional<TAbDeflatedAhead> Finished(const AnsiString& dumpFile, const std::function<void()>& pump,
                                           const std::function<bool()>& stop);
  // Whether the dump is deflated beside its writing (and its rows counted).
  bool Follows(const AnsiString& dumpFile);
  // The rows the deflate counted in the dump's text (see
  // TDumpRowCounter::Rows), waiting for it as Finished does. Known only when
  // the deflate read to its end the file the name still leads to.
  struct TCountedRows {
    bool Known = false;
    std::optional<std::int64_t> Rows;
  };
  TCountedRows CountedRows(const AnsiString& dumpFile, const std::function<void()>& pump,
                           const std::function<bool()>& stop);
  // Removes a dump's data, stopping its deflate; DropAll removes every dump's.
  void Drop(const AnsiString& dumpFile);
  void DropAll();

private:
  struct TJob;
  void Work();
  std::shared_ptr<TJob> Find(const AnsiString& dumpFile);
  bool WaitDone(const TJob& job, const std::function<void()>& pump, const std::function<bool()>& stop);
  static void Discard(TJob& job);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<TJob>> jobs_;  // in dump order, the finished ones too
  std::thread worker_;
  bool quit_ = false;
};
