// The settings of the program's test build (see test_build.h).
#include "app/program/test_build.h"

#include <cmath>
#include <cstdlib>

#include "app/engine/backup_engine.h"
#include "app/run/backup_run.h"
#include "app/window/main_form.h"
#include "platform/gui/timer.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"

namespace {

int NumberFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? StrToIntDef(value, 0) : 0;
}

}  // namespace

void ApplyTestBuildClock() {
  const int day = NumberFromEnvironment("VX_TEST_DAY");
  if (day <= 0) return;
  const TDateTime shift = EncodeDate(day / 10000, day / 100 % 100, day % 100) - std::trunc(Now());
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
