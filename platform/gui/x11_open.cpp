// Opening the X display with a time limit (see x11_open.h): the opening runs
// on a thread of its own, and the caller waits for it only so long.

#include "platform/gui/x11_open.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#define Region XlibRegion
#include <X11/Xlib.h>
#undef Region

namespace {

struct Opening {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  Display* dpy = nullptr;
};

}  // namespace

Display* OpenX11DisplayWithin(std::chrono::milliseconds limit) {
  auto opening = std::make_shared<Opening>();
  std::thread([opening] {
    Display* dpy = XOpenDisplay(nullptr);
    const std::lock_guard<std::mutex> guard(opening->lock);
    opening->dpy = dpy;
    opening->finished = true;
    opening->done.notify_one();
  }).detach();
  std::unique_lock<std::mutex> guard(opening->lock);
  if (!opening->done.wait_for(guard, limit, [&] { return opening->finished; })) return nullptr;
  return opening->dpy;
}
