// openbox on the test's display while the object lives, for display tests
// that must see windows as a desktop's window manager handles them (frames,
// focus on a new window, size hints). The properties it leaves on the root
// window go with it, so later tests see no window manager.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/shell_runner.h"

class WindowManager {
public:
  WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  static bool Installed() { return RunShell("command -v openbox").status == 0; }

  // Starts it and waits until it has taken the screen; pump runs the
  // caller's message loop until its condition holds or the time is up.
  // An openbox that ends before it has taken the screen (it will not take
  // one it finds held) is started again while the time lasts.
  template <class Pump>
  bool Start(Pump pump) {
    Launch();
    return pump([this] {
      if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) Launch();
      return RunShell("xprop -root _NET_SUPPORTING_WM_CHECK").output.find("window id") != std::string::npos;
    }, 30000);  // slow on a busy machine
  }

  ~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    RunShell("xprop -root -remove _NET_SUPPORTING_WM_CHECK; xprop -root -remove _NET_SUPPORTED");
  }

private:
  void Launch() {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1), ::dup2(null, 2);
      ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  pid_t pid_ = -1;
};
