// The stop matrix: the program's test build stopped by each signal at each
// moment of a run in each mode, then started again the same day as a user
// would; after both runs the six rules of backup_case.h must hold. Every
// case is an installation of its own on the suite's server, so the cases run
// side by side, a few at a time.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/app/backup_case.h"
#include "tests/support/temp_folder.h"

namespace {

struct TMode {
  const char* name;
  const char* switches;
  bool paged;
  bool allDatabases;
};

const TMode kModes[] = {
    {"OneShot", "/A:", false, false},
    {"Scheduled", "/A:00:00:00", false, false},
    {"AllDatabases", "/B:* /A:", false, true},
    {"Paged", "/A: /M:1", true, false},
};

// Zipping a replacement is zipping on a day that has the archives already.
// A run is stopped during a dump once the dump has written a first piece and
// its deflate has taken it: the child, its half-written file and the
// deflate's data must all go. A dump stopped before its first byte is the
// same stop with less to clear (the deflate's wait for a file that never
// comes is a test of its own, and the day sequences stop such dumps too).
enum class TStep { Waiting, Deflating, ZippingNew, ZippingReplacement, Pruning, Transferring };

struct TStepInfo {
  TStep step;
  const char* name;
  TMoment moment;
};

const TStepInfo kSteps[] = {
    {TStep::Waiting, "Waiting", TMoment::Waiting},
    {TStep::Deflating, "Deflating", TMoment::Deflating},
    {TStep::ZippingNew, "ZippingNew", TMoment::Zipping},
    {TStep::ZippingReplacement, "ZippingReplacement", TMoment::Zipping},
    {TStep::Pruning, "Pruning", TMoment::Pruning},
    {TStep::Transferring, "Transferring", TMoment::Transferring},
};

const std::pair<int, const char*> kSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGKILL, "SIGKILL"}};

// The all-databases backup has no pruning, no transfer, and never replaces
// an archive: a database's folder is made whole or not at all.
bool Applies(const TMode& mode, TStep step) {
  return !mode.allDatabases || step == TStep::Waiting || step == TStep::Deflating || step == TStep::ZippingNew;
}

std::vector<TCaseTable> TablesOf(const TMode& mode) {
  if (mode.allDatabases) return {{"a", "alfa", 3}, {"a", "beta", 2}, {"b", "gama", 2}};
  return {{"", "alfa", 3}, {"", "beta", 2}};
}

// Old empty day folders for a pruning to move to the trash; the test build
// pauses after each, so the signal sent once the first is gone finds it pruning.
constexpr int kOldFolders = 100;

// One case: the stopped run and the run after it; what broke, by rule.
std::vector<std::string> RunCase(const std::string& id, const TMode& mode, const TStepInfo& step, int signal) {
  TBackupCase backup(id, TablesOf(mode), mode.paged);
  std::string switches = mode.switches;
  if (step.step == TStep::Pruning) {
    switches += " /P:2";
    backup.OldDays(kOldFolders, {"20000101", "20000102"});
  }
  if (step.step == TStep::Transferring) switches += " /BAT";
  if (step.step == TStep::ZippingReplacement) {
    backup.Run(Plan(switches));
    backup.Change();
  }
  std::vector<std::string> violations;
  auto check = [&](const char* which) {
    for (const std::string& violation : backup.Violations()) violations.push_back(which + (": " + violation));
  };
  if (backup.Run(Plan(switches, step.moment, signal)).endedEarly) violations.push_back("the program ended before the moment");
  check("stopped run");
  if (step.step == TStep::Pruning && signal != SIGKILL && !std::filesystem::exists(backup.ZipFolder() / std::to_string(10000000 + kOldFolders)))
    violations.push_back("stopped run: pruning went on after the stop");
  backup.Change();
  backup.Run(Plan(switches));
  check("next run");
  return violations;
}

struct TCase {
  std::string name;
  std::function<std::vector<std::string>()> run;
};

// Runs the cases a few at a time; the failures, each with its case's name.
std::vector<std::string> RunSideBySide(const std::vector<TCase>& cases, unsigned atOnce) {
  std::vector<std::string> failures;
  std::mutex lock;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < atOnce; ++w)
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < cases.size();) {
        const std::vector<std::string> broken = cases[i].run();
        const std::lock_guard<std::mutex> hold(lock);
        for (const std::string& violation : broken) failures.push_back(cases[i].name + ": " + violation);
      }
    });
  for (std::thread& worker : workers) worker.join();
  return failures;
}

// One test a mode, so each has a time limit of its own and CTest may run
// two side by side.
class StopMatrix : public testing::TestWithParam<std::size_t> {};

TEST_P(StopMatrix, EverySignalAtEveryMomentLosesNothingAndTellsTheTruth) {
  // VX_CASES narrows the matrix to the cases whose names hold it, for a look at a few.
  const char* only = std::getenv("VX_CASES");
  const TMode& mode = kModes[GetParam()];
  std::vector<TCase> cases;
  std::size_t all = GetParam() * std::size(kSteps) * std::size(kSignals);
  for (const TStepInfo& step : kSteps) {
    if (!Applies(mode, step.step)) continue;
    for (const auto& [signal, signalName] : kSignals) {
      const std::string id = CaseId("vx_m", all++);
      const std::string name = std::string(mode.name) + "/" + step.name + "/" + signalName;
      if (only && name.find(only) == std::string::npos) continue;
      cases.push_back({name, [id, &mode, &step, signal = signal] { return RunCase(id, mode, step, signal); }});
    }
  }
  const std::vector<std::string> failures = RunSideBySide(cases, 8);
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  std::printf("%zu cases, %zu violations\n", cases.size(), failures.size());
}

INSTANTIATE_TEST_SUITE_P(Modes, StopMatrix, testing::Range<std::size_t>(0, std::size(kModes)),
                         [](const testing::TestParamInfo<std::size_t>& info) { return kModes[info.param].name; });

}  // namespace
