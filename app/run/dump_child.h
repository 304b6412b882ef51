// Runs the dump program as a child and tells whether it did its job: started,
// ended with code 0 and left its result file. The window stays alive while
// the child runs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/strings.h"

struct TDumpOutcome {
  bool Succeeded = false;
  bool Idle = false;      // ended by the run after writing nothing for the idle limit
  int ExitCode = -1;      // -1 when the child could not be started
  AnsiString FirstError;  // the first line the child wrote to stderr, or why it did not start
};

// Waits in steps of 100 ms and calls pump between them. A child that writes
// nothing (to its result file or its stderr) for idleLimitMs is ended,
// unless waitsForLock, asked with the child's process id, says it waits for
// a lock: then it has another idleLimitMs.
TDumpOutcome RunDumpChild(const std::vector<AnsiString>& arguments, const AnsiString& resultFile,
                          const std::function<void()>& pump, std::uint32_t idleLimitMs,
                          const std::function<bool(int)>& waitsForLock);
