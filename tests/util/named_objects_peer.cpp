// A second process for the shared-object tests: opens the block and the
// mutex the test made and says what it finds.
//   named_objects_peer <block> <mutex> <text>
// prints "block=<the block's text>" (or "block=none"), then "mutex existed=<0|1>
// <signaled|abandoned|timeout>" for a wait of 100 ms on the mutex, and writes
// <text> into the block; with the text "hold" it ends still owning the mutex.
// With the text "keep" it makes both itself (a block of 64 bytes holding
// "kept", the mutex owned), prints "kept" and lives on until its output is
// closed. With the text "wait" it opens only the mutex, prints "opened" and
// then how a wait of up to 10 s on it ends. An object it may not use is named: "block refused: <errno>",
// "mutex refused: <errno>" (and it ends there).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "util/routines/shared_memory.h"
#include "util/routines/sync_objects.h"
#include "util/routines/util_errors.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: named_objects_peer <block> <mutex> <text>\n");
    return 2;
  }
  const std::string text = argv[3];
  void* memory = nullptr;
  if (text == "keep") {
    GetSharedMemory(memory, argv[1], 64, kFileMapAllAccess);
    std::strcpy(static_cast<char*>(memory), "kept");
    TUtlMutex mutex(true, argv[2]);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("kept\n");
    std::fflush(stdout);
    while (::write(1, "\n", 1) == 1) ::usleep(10000);  // until the reader goes
    return 0;
  }
  if (text == "wait") {
    TUtlMutex mutex(false, argv[2]);
    std::printf("opened\n");
    std::fflush(stdout);
    const TWaitOutcome outcome = mutex.WaitSignal(10000);
    std::printf("%s\n", outcome == woSignaled ? "signaled" : outcome == woAbandoned ? "abandoned" : "timeout");
    if (outcome != woTimeout) mutex.ReleaseOwnership();
    return 0;
  }
  try {
    GetSharedMemory(memory, argv[1], 0, kFileMapAllAccess);
    std::printf("block=%s\n", memory ? static_cast<const char*>(memory) : "none");
  } catch (const ESharedMemError&) {
    std::printf("block=none\n");
  } catch (const EUtlWin32Error& e) {
    std::printf("block refused: %u\n", e.LastError());
  }
  std::unique_ptr<TUtlMutex> made;
  try {
    made = std::make_unique<TUtlMutex>(false, argv[2]);
  } catch (const EUtlMutexError& e) {
    std::printf("mutex refused: %u\n", e.LastError());
    return 0;
  }
  TUtlMutex& mutex = *made;
  const TWaitOutcome outcome = mutex.WaitSignal(100);
  std::printf("mutex existed=%d %s\n", mutex.Existed(),
              outcome == woSignaled ? "signaled" : outcome == woAbandoned ? "abandoned" : "timeout");
  if (memory) std::strncpy(static_cast<char*>(memory), text.c_str(), 63);
  std::fflush(stdout);
  if (text == "hold") std::_Exit(0);
  if (outcome != woTimeout) mutex.ReleaseOwnership();
  ReleaseSharedMemory(memory);
  return 0;
}
