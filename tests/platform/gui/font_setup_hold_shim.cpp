// An early font set-up that reaches its extra font folder only once the main
// thread can no longer race it: loaded into a test's child (LD_PRELOAD), this
// holds FcConfigAppFontAddDir called on any other thread until the main
// thread has finished a font listing or waits in a join (for that thread).
// A first lookup that does not wait for the set-up then lists the fonts
// without the extra folder every time; one that joins first releases the
// hold at once. The hold ends by itself after a bound, so a program that
// does neither is only slowed, never stuck.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr auto kLongestHold = std::chrono::seconds(10);

std::mutex g_mutex;
std::condition_variable g_released;
bool g_mainMovedOn = false;

bool OnMainThread() { return ::gettid() == ::getpid(); }

void ReleaseIfMain() {
  if (!OnMainThread()) return;
  std::lock_guard lock(g_mutex);
  g_mainMovedOn = true;
  g_released.notify_all();
}

template <typename Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" FcBool FcConfigAppFontAddDir(FcConfig* config, const FcChar8* dir) {
  static auto* const next = Next<FcBool(FcConfig*, const FcChar8*)>("FcConfigAppFontAddDir");
  if (!OnMainThread()) {
    std::unique_lock lock(g_mutex);
    g_released.wait_for(lock, kLongestHold, [] { return g_mainMovedOn; });
  }
  return next(config, dir);
}

extern "C" FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern, FcObjectSet* objects) {
  static auto* const next = Next<FcFontSet*(FcConfig*, FcPattern*, FcObjectSet*)>("FcFontList");
  FcFontSet* set = next(config, pattern, objects);
  ReleaseIfMain();
  return set;
}

extern "C" int pthread_join(pthread_t thread, void** result) {
  static auto* const next = Next<int(pthread_t, void**)>("pthread_join");
  ReleaseIfMain();
  return next(thread, result);
}
