// vorbex05: the backup program. Makes the main window (its start-up runs
// while it is made) and ends at once when start-up refused to go on; else
// makes the progress window (which a one-shot run without a display could
// never show, so it goes without) and runs the message loop. On a display the
// window and the tray icon show; without one the same windows run on the
// headless backend, and a window meant for a person (no "/A:") backs up once
// and closes, as nobody could press its buttons. SIGTERM and SIGINT end the
// program as the tray's "Konec programu" does, stopping a dump on the way;
// so does SIGHUP (a closed terminal, a dropped session) unless the program
// was started to ignore it (nohup). Writes to a terminal or pipe that went
// away fail without ending the program.
// The exit code is 1 when start-up refused, a message stopped the run, a
// table, dump, archive or batch command failed, an error was reported, or a
// signal came during a run or before a one-shot run (which says that nothing
// was backed up); else 0 (also for a
// scheduled program ended by a signal while it waited).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "app/engine/backup_engine.h"
#include "app/run/run_stop.h"
#include "app/window/main_form.h"
#include "app/window/progress_form.h"
#include "platform/gui/application.h"
#include "platform/gui/font_engine.h"
#include "platform/rtl/files.h"
#include "platform/rtl/message_loop.h"
#include "platform/rtl/paths.h"
#include "skin/skin_button.h"
#include "util/routines/utility_units.h"
#ifdef VX_TEST_BUILD
#include "app/program/test_build.h"
#endif

namespace {

int stopPipe[2] = {-1, -1};

// Only async-signal-safe work here: the flag the run polls and a byte that
// wakes the message loop.
void OnStopSignal(int) {
  RequestRunStop();
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &byte, 1);
}

void CatchStopSignals() {
  if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  AddFdWatch(stopPipe[0], POLLIN, [](int fd, short) {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    if (Form1) Form1->StopFromOutside();
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  struct sigaction hangUp {};
  if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int RunProgram() {
#ifdef VX_TEST_BUILD
  ApplyTestBuildClock();
#endif
  Application->Initialize();
  // The title heads the error reports, as the program's name does.
  Application->SetTitle(ChangeFileExt(ExtractFileName(ParamStr(0)), ""));
  Application->CreateForm(Form1);
  if (Form1->StartupRefused()) return 1;
  // A stop that came while the window was made finds it now.
  if (RunStopRequested()) Form1->StopFromOutside();
#ifdef VX_TEST_BUILD
  ApplyTestBuildSettings(*Form1);
#endif
  if (DisplayPresent() || Form1->Engine().State().ScheduledMode) {
    Application->CreateForm(Form2);
  } else {
    Form1->suiButton2->Click();
    Form1->Close();
  }
  Application->Run();
  return Form1->Failed() ? 1 : 0;
}

}  // namespace

int main() {
  // The main window measures its title while it is made, and then connects:
  // fontconfig and the client library load meanwhile on another core.
  StartFontSetUp();
  StartLoadingClientLibrary();
  InitializeUtilityUnits();
  StartStopWatch();
  CatchStopSignals();
  const int code = RunProgram();
  FinalizeUtilityUnits();
  return code;
}
