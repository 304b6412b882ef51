// The program's test build (vorbex05_test): the same program, which also
// takes a few settings from the environment, so end-to-end tests can run it
// on days other than today and without waiting for minutes:
//   VX_TEST_DAY=yyyymmdd   the date it takes for today (the time of day stays)
//   VX_TEST_DAY_FILE=path  the same, read from that file (yyyymmdd) each time
//                          the clock is asked, so days pass under a running
//                          scheduled program
//   VX_TEST_TICK_MS=n      the tray delay and the scheduler's tick
//   VX_TEST_DUMP_IDLE_S=n  how long a dump may write nothing
//   VX_TEST_ITEM_PAUSE=1   the pause for each archived item's name, also
//                          without a display, and one after each pruned folder
// The program itself never reads them.
#pragma once

class TForm1;

// Before the main window is made: the virtual date.
void ApplyTestBuildClock();
// Once it stands: the timers, the dump's idle limit and the item pause.
void ApplyTestBuildSettings(TForm1& form);
