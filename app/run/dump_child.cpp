// The dump child: argv as given, no shell, stdin from /dev/null, its output
// collected so it never blocks on a full pipe. It runs in a process group of
// its own, so a stop, its idle limit or the end of the program end it with
// whatever it started. A server that stops answering would hold it for good:
// a dump that writes nothing for the idle limit is ended, unless it waits
// for a lock another session holds.
#include "app/run/dump_child.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "app/run/run_stop.h"
#include "platform/rtl/files.h"
#include "platform/rtl/process.h"
#include "platform/rtl/text.h"

namespace {

// How often the wait lets the window repaint.
constexpr std::uint32_t kChildPollMs = 100;
// How long a child asked to end may take before it is killed.
constexpr std::uint32_t kEndGraceMs = 1000;

// Grows while the child writes: its result file and what it says on stderr.
std::int64_t Written(const TChildProcess& child, const AnsiString& resultFile) {
  return std::max<std::int64_t>(FileSize(resultFile), 0) + static_cast<std::int64_t>(child.ErrorOutput().size());
}

}  // namespace

TDumpOutcome RunDumpChild(const std::vector<AnsiString>& arguments, const AnsiString& resultFile,
                          const std::function<void()>& pump, std::uint32_t idleLimitMs,
                          const std::function<bool(int)>& waitsForLock) {
  TDumpOutcome outcome;
  TChildProcess child;
  if (!child.Start(arguments, TChildOutput::Keep, TChildGroup::Own)) {
    outcome.FirstError = Utf8ToAnsi(std::strerror(child.StartError()));
    return outcome;
  }
  using Clock = std::chrono::steady_clock;
  std::int64_t written = Written(child, resultFile);
  Clock::time_point lastWrite = Clock::now();
  while (!child.WaitFor(kChildPollMs)) {
    if (RunStopRequested()) {
      child.End(kEndGraceMs);
      break;
    }
    const std::int64_t now = Written(child, resultFile);
    if (now != written) {
      written = now;
      lastWrite = Clock::now();
    } else if (Clock::now() - lastWrite >= std::chrono::milliseconds(idleLimitMs)) {
      if (waitsForLock(child.Pid())) {
        lastWrite = Clock::now();
        continue;
      }
      child.End(kEndGraceMs);
      outcome.Idle = true;
      break;
    }
    pump();
  }
  outcome.ExitCode = child.ExitCode();
  const AnsiString errors = child.ErrorOutput();
  outcome.FirstError = Utf8ToAnsi(errors.substr(0, errors.find_first_of("\r\n")));
  outcome.Succeeded = !outcome.Idle && outcome.ExitCode == 0 && FileExists(resultFile);
  return outcome;
}
