// Waiting out midnight (see day_guard.h).
#include "tests/support/day_guard.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {

// Longer than the slowest test that names the day takes under the sanitizers
// on a busy machine, and with the wait itself within a test's time limit.
constexpr int kMarginSeconds = 150;

int SecondsToMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return 24 * 3600 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace

void WaitOutMidnight() {
  for (int left = SecondsToMidnight(); left <= kMarginSeconds; left = SecondsToMidnight())
    std::this_thread::sleep_for(std::chrono::seconds(left) + std::chrono::milliseconds(500));
}
