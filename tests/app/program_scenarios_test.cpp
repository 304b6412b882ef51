// Generated scenarios against a model: each scenario draws from its seed three
// programs (one database whose tables' id is unique, repeated, NULL, text
// with collation twins or missing, one-shot or paged; a second database with
// tables of the same names; the all-databases mode over two databases), which
// share one ZIP folder or keep their own, and a sequence of their runs: good
// ones, a failing dump, each signal while dumping, while zipping or before
// the run, pruning with /P:k, days passing, rows changed, and files an
// earlier version left (a 0-byte archive, VMS scratch files, another
// database's protocol in the day's folder). After every step every program's
// oracle (backup_case.h) must hold, and the files that are none of the
// programs' own must be as they were.
//
// CI runs a few fixed seeds; VX_SCENARIOS=n runs n scenarios (seeds 1..n) of
// VX_SCENARIO_STEPS steps each (default 30), and prints the counts.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "tests/app/backup_case.h"
#include "tests/support/file_reader.h"
#include "tests/support/shell_runner.h"

namespace fs = std::filesystem;

namespace {

// The date n days after 1 June 2031, as yyyymmdd.
std::string ScenarioDay(int n) { return DayAfter(2031, 6, n); }

struct TProgram {
  std::unique_ptr<TBackupCase> backup;
  std::string switches;  // without /P:
  std::vector<std::string> tables;
};

const std::pair<int, const char*> kScenarioSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGKILL, "SIGKILL"}};

// A whole archive of one member, as python's zipfile writes it.
void WriteArchive(const fs::path& zip, const std::string& member, const std::string& text) {
  fs::create_directories(zip.parent_path());
  RunShell("python3 -c 'import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], \"w\") as z: "
           "z.writestr(sys.argv[2], sys.argv[3])' " + Quoted(zip) + " '" + member + "' '" + text + "'");
}

class TScenario {
public:
  // slot: the scenario's place among those running at once, which names its databases.
  TScenario(std::size_t slot, unsigned seed) : draw_(seed) {
    const bool paged = draw_() % 2;
    programs_.push_back({std::make_unique<TBackupCase>(CaseId("vx_g", slot * 3),
                                                       std::vector<TCaseTable>{{"", "uniq", 6, TIdKind::Unique},
                                                                               {"", "rep", 7, TIdKind::Repeated},
                                                                               {"", "nul", 6, TIdKind::Null},
                                                                               {"", "twin", 6, TIdKind::Twins},
                                                                               {"", "bez", 4, TIdKind::Missing}},
                                                       paged),
                         paged ? "/A: /M:" + std::to_string(2 + draw_() % 2) : "/A:",
                         {"uniq", "rep", "nul", "twin", "bez"}});
    programs_.push_back({std::make_unique<TBackupCase>(
                             CaseId("vx_g", slot * 3 + 1),
                             std::vector<TCaseTable>{{"", "uniq", 5, TIdKind::Unique}, {"", "rep", 4, TIdKind::Repeated}},
                             false),
                         "/A:",
                         {"uniq", "rep"}});
    programs_.push_back({std::make_unique<TBackupCase>(CaseId("vx_g", slot * 3 + 2),
                                                       std::vector<TCaseTable>{{"a", "alfa", 3, TIdKind::Unique},
                                                                               {"a", "beta", 4, TIdKind::Repeated},
                                                                               {"b", "gama", 4, TIdKind::Null}},
                                                       false),
                         "/B:* /A:",
                         {"alfa", "beta", "gama"}});
    // The date-folder programs may share the first one's ZIP folder.
    shared_ = !paged && draw_() % 2;
    description_ = std::string(paged ? "paged" : "date folders") + (shared_ ? ", one ZIP folder" : ", own ZIP folders");
    if (shared_)
      for (std::size_t p = 1; p < programs_.size(); ++p) programs_[p].backup->ShareZipFolder(Zip(0));
    // Another's files in the ZIP folder and the work folder.
    foreign_ = {Zip(0) / "poznamky.txt", Zip(0) / "archiv" / "stary.zip", programs_[0].backup->WorkFolder() / "poznamky.txt"};
    fs::create_directories(Zip(0));
    std::ofstream(foreign_[0]) << "vlastní poznámky\n";
    WriteArchive(foreign_[1], "stary.txt", "stary");
    std::ofstream(foreign_[2]) << "poznámky\n";
    Leave(foreign_[0]);
    Leave(foreign_[0].parent_path() / "archiv");
    for (const fs::path& file : foreign_) foreignBytes_[file] = FileBytes(file);
  }

  const std::string& Description() const { return description_; }

  // One drawn step; the violations after it, each with the step's description.
  std::vector<std::string> Step(int step) {
    if (step > 0 && draw_() % 2) day_ += 1 + static_cast<int>(draw_() % 2);
    const std::size_t which = draw_() % programs_.size();
    TProgram& program = programs_[which];
    TRunPlan plan = Plan(program.switches, TMoment::None, 0, ScenarioDay(day_));
    std::string what = "good";
    bool deleteRows = false;
    switch (draw_() % 8) {
      case 0: break;
      case 1:
        plan.failingTables = {program.tables[draw_() % program.tables.size()]};
        what = "failing dump of " + *plan.failingTables.begin();
        break;
      case 2:
      case 3: {
        const auto& [signal, name] = kScenarioSignals[draw_() % std::size(kScenarioSignals)];
        plan.signal = signal;
        plan.moment = draw_() % 2 ? TMoment::Dumping : TMoment::Zipping;
        what = std::string(name) + " while " + MomentName(plan.moment);
        break;
      }
      case 4: {
        const auto& [signal, name] = kScenarioSignals[draw_() % 3];
        plan.signal = signal;
        plan.moment = TMoment::Waiting;
        what = std::string(name) + " before its run";
        break;
      }
      case 5:
        plan.switches += " /P:" + std::to_string(2 + draw_() % 2);
        what = "pruning " + plan.switches;
        break;
      case 6:
        what = LeaveEarlierFiles(program);
        break;
      case 7:
        deleteRows = true;
        what = "after rows were deleted";
        break;
    }
    program.backup->Change(deleteRows);
    program.backup->Run(plan);
    ++runs_;
    std::vector<std::string> violations;
    const std::string head = "step " + std::to_string(step) + " (" + ScenarioDay(day_) + ", program " + std::to_string(which) +
                             " " + plan.switches + ", " + what + "): ";
    // The others' backups can change only through a ZIP folder they share;
    // what a killed run left half made there is the next run's to sweep, so
    // they are looked at again after that.
    const bool othersToo = shared_ && plan.signal != SIGKILL;
    for (TProgram& each : programs_) {
      if (each.backup->Runs().empty() || (&each != &program && !othersToo)) continue;
      for (const std::string& violation : each.backup->Violations())
        violations.push_back(head + "program " + std::to_string(&each - programs_.data()) + ": " + violation);
    }
    for (const auto& [file, bytes] : foreignBytes_)
      if (!fs::exists(file) || FileBytes(file) != bytes) violations.push_back(head + "4: " + file.string() + " changed");
    return violations;
  }

  int Runs() const { return runs_; }

private:
  fs::path Zip(std::size_t program) const { return programs_[program].backup->ZipFolder(); }

  // Every program's oracle leaves the entry alone: its ZIP folder may be shared.
  void Leave(const fs::path& entry) {
    for (TProgram& program : programs_) program.backup->Leave(entry);
  }

  // What an earlier version left before this run.
  std::string LeaveEarlierFiles(TProgram& program) {
    const fs::path zip = program.backup->ZipFolder();
    switch (draw_() % 3) {
      case 0: {
        // A 0-byte archive of a table, as a kill left it, in an earlier day's folder.
        const fs::path empty = zip / ScenarioDay(day_ - 1 - static_cast<int>(draw_() % 3)) / (program.tables[0] + ".zip");
        if (fs::exists(empty)) return "good";
        fs::create_directories(empty.parent_path());
        std::ofstream{empty};
        Leave(empty);
        return "a 0-byte " + empty.string() + " of an earlier version";
      }
      case 1: {
        // Its scratch files in the ZIP folder, which the run sweeps.
        for (const char* name : {"VMSq1w2e3", "VMSr4t5y6"}) {  // made as the library makes them
          std::ofstream(zip / name) << "scratch";
          fs::permissions(zip / name, fs::perms::owner_read | fs::perms::owner_write);
        }
        return "VMS scratch files of an earlier version";
      }
      default: {
        // The day's folder already holds the protocol of another database's program.
        const fs::path protocol = zip / ScenarioDay(day_) / "_protokol.zip";
        if (fs::exists(protocol.parent_path())) return "good";
        WriteArchive(protocol, "_protokol.zal", "14.12.2026 08:00:00 ***** datab\xe1ze cizi (server 10.0.0.9:3306) *****\r\n");
        Leave(protocol);
        return "another database's protocol in the day's folder";
      }
    }
  }

  std::mt19937 draw_;
  std::vector<TProgram> programs_;
  bool shared_ = false;
  std::string description_;
  std::vector<fs::path> foreign_;
  std::map<fs::path, std::string> foreignBytes_;
  int day_ = 0;
  int runs_ = 0;
};

int FromEnvironment(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value && std::atoi(value) > 0 ? std::atoi(value) : otherwise;
}

TEST(Scenarios, EveryStepOfEachDrawnScenarioKeepsTheInvariants) {
  const int scenarios = FromEnvironment("VX_SCENARIOS", 3);
  const int steps = FromEnvironment("VX_SCENARIO_STEPS", std::getenv("VX_SCENARIOS") ? 30 : 6);
  constexpr std::size_t kAtOnce = 3;
  std::vector<std::string> failures;
  std::mutex lock;
  std::atomic<int> next{0}, runs{0};
  std::vector<std::thread> slots;
  for (std::size_t slot = 0; slot < kAtOnce; ++slot)
    slots.emplace_back([&, slot] {
      for (int n; (n = next++) < scenarios;) {
        TScenario scenario(slot, static_cast<unsigned>(n + 1));
        std::vector<std::string> broken;
        for (int step = 0; step < steps && broken.empty(); ++step) broken = scenario.Step(step);
        runs += scenario.Runs();
        const std::lock_guard<std::mutex> hold(lock);
        for (const std::string& violation : broken)
          failures.push_back("seed " + std::to_string(n + 1) + " (" + scenario.Description() + "), " + violation);
      }
    });
  for (std::thread& slot : slots) slot.join();
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  std::printf("%d scenarios, %d runs, %zu violations\n", scenarios, runs.load(), failures.size());
}

}  // namespace
