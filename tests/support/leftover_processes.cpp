// The check of leftover_processes.h over /proc: a process's environment as it
// was started (/proc/<pid>/environ) carries the mark it inherited.

#include "tests/support/leftover_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr const char* kMarkVariable = "VX_TEST_PROCESS";
// A process told to end gets this long to go; a starved machine may need it.
constexpr int kGraceMs = 5000;
constexpr int kLookMs = 50;

std::string& Mark() {
  static std::string mark;
  return mark;
}

// A file of /proc whole; empty when it cannot be read (the process is gone,
// or belongs to another user).
std::string ReadProcFile(const std::string& name) {
  std::string bytes;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[8192];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, std::size_t(n));
  ::close(fd);
  return bytes;
}

// Whether a NUL-separated environment holds exactly this entry.
bool HoldsEntry(const std::string& environment, const std::string& entry) {
  for (std::size_t at = environment.find(entry); at != std::string::npos; at = environment.find(entry, at + 1)) {
    const std::size_t end = at + entry.size();
    if ((at == 0 || environment[at - 1] == '\0') && (end == environment.size() || environment[end] == '\0'))
      return true;
  }
  return false;
}

struct Process {
  pid_t pid;
  std::string command;
};

// A process's state letter and start time (clock ticks after boot) from its
// stat file; false when it is gone.
bool ReadStat(const std::string& folder, char& state, unsigned long long& started) {
  const std::string stat = ReadProcFile(folder + "/stat");
  const std::size_t name_end = stat.rfind(')');  // the fields follow the name, which may hold anything
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return false;
  state = stat[name_end + 2];
  const char* field = stat.c_str() + name_end + 2;
  for (int skip = 0; skip < 19 && field; ++skip) {  // the start time is the 20th field after the name
    field = std::strchr(field, ' ');
    if (field) ++field;
  }
  if (!field) return false;
  started = std::strtoull(field, nullptr, 10);
  return true;
}

// The marked processes that still run; a zombie has ended and waits only
// for its parent to collect its exit status. Only a process that started
// after this one can be its descendant, so only those have their
// environment read, the costly part of a look on a busy machine. One caught
// in the midst of exec shows no environment yet: it counts as unsure.
std::vector<Process> MarkedProcesses(int& unsure) {
  std::vector<Process> found;
  unsure = 0;
  const std::string entry = std::string(kMarkVariable) + "=" + Mark();
  char ownState = 0;
  unsigned long long ownStart = 0, started = 0;
  if (!ReadStat("/proc/self", ownState, ownStart)) return found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (const dirent* e = ::readdir(proc)) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0 || pid == ::getpid()) continue;
    const std::string folder = std::string("/proc/") + e->d_name;
    char state = 0;
    if (!ReadStat(folder, state, started) || started < ownStart || state == 'Z' || state == 'X') continue;
    const std::string environment = ReadProcFile(folder + "/environ");
    unsure += environment.empty();
    if (!HoldsEntry(environment, entry)) continue;
    std::string command = ReadProcFile(folder + "/cmdline");
    while (!command.empty() && command.back() == '\0') command.pop_back();
    for (char& c : command)
      if (c == '\0') c = ' ';
    found.push_back({pid, command});
  }
  ::closedir(proc);
  return found;
}

}  // namespace

void MarkStartedProcesses() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The process number alone could be used again by a later test program.
  Mark() = std::to_string(::getpid()) + "." + std::to_string(std::chrono::nanoseconds(now).count());
  ::setenv(kMarkVariable, Mark().c_str(), 1);
}

int StartUnmarked(const std::string& command) {
  return std::system((std::string("unset ") + kMarkVariable + "; " + command).c_str());
}

void LeftoverProcessCheck::OnTestEnd(const ::testing::TestInfo&) {
  if (Mark().empty()) return;
  int unsure = 0;
  std::vector<Process> left = MarkedProcesses(unsure);
  for (int waited = 0; (!left.empty() || unsure > 0) && waited < kGraceMs; waited += kLookMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    left = MarkedProcesses(unsure);
  }
  if (left.empty()) return;
  std::string names;
  for (const Process& p : left) {
    ::kill(p.pid, SIGKILL);
    names += "\n  " + std::to_string(p.pid) + ": " + p.command;
  }
  ADD_FAILURE() << "the test left " << left.size() << (left.size() == 1 ? " process" : " processes")
                << " running, now killed:" << names;
}
