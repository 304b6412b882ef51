// The settings of the program's test build (see test_build.h).
#include "app/program/test_build.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/engine/backup_engine.h"
#include "app/run/backup_run.h"
#include "app/window/main_form.h"
#include "platform/gui/timer.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"

namespace {

// Unset, non-numeric and literal 0 all come back as 0, which the callers here treat as "not set".
int NumberFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? StrToIntDef(value, 0) : 0;
}

// A date written as yyyymmdd; 0 for anything else.
int DayOf(const std::string& text) {
  const int day = StrToIntDef(text.c_str(), 0);
  return day >= 19000101 && day <= 99991231 ? day : 0;
}

// 20240315 splits into 2024, 202403 % 100 = 3, and 15.
TDateTime DateOf(int day) { return EncodeDate(day / 10000, day / 100 % 100, day % 100); }

}  // namespace

void ApplyTestBuildClock() {
  // The file takes precedence: when its variable is set, VX_TEST_DAY is not looked at.
  if (const char* file = std::getenv("VX_TEST_DAY_FILE")) {
    // A file being rewritten reads short: the day read last stays meanwhile.
    TForm1::StartClock = [file = std::string(file), day = 0]() mutable {
      std::ifstream in(file);
      std::string text;
      if (in >> text && DayOf(text)) day = DayOf(text);
      const TDateTime now = Now();
      // The whole part of a TDateTime counts days and the fraction is the time of day, so only the
      // date is replaced. Until a valid day has been read, the real time is returned.
      return day ? DateOf(day) + (now - std::trunc(now)) : now;
    };
    return;
  }
  const int day = NumberFromEnvironment("VX_TEST_DAY");
  if (day <= 0) return;
  // Truncating now makes the shift a whole number of days. It is computed once, so the virtual
  // date still advances at midnight.
  const TDateTime shift = DateOf(day) - std::trunc(Now());
  TForm1::StartClock = [shift] { return Now() + shift; };
}

void ApplyTestBuildSettings(TForm1& form) {
  if (const int tick = NumberFromEnvironment("VX_TEST_TICK_MS"); tick > 0) {
    form.Timer1->SetInterval(tick);
    form.Timer2->SetInterval(tick);
  }
  if (const int idle = NumberFromEnvironment("VX_TEST_DUMP_IDLE_S"); idle > 0)
    form.Engine().State().DumpIdleLimitMs = static_cast<std::uint32_t>(idle) * 1000;
  form.BackupRun().PauseForItemNamesHeadless(NumberFromEnvironment("VX_TEST_ITEM_PAUSE") > 0);
}
