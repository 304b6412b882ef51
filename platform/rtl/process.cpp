// Child processes (see process.h). Each child gets a detached watcher thread
// that collects its output (when kept) and reaps it; waits only look at the
// watcher's result, so a child is reaped even when its owner is long gone.

#include "platform/rtl/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "platform/rtl/files.h"
#include "platform/rtl/message_loop.h"
#include "platform/rtl/os_names.h"
#include "platform/rtl/text.h"

extern char** environ;

namespace detail {

struct ChildState {
  std::mutex mutex;
  std::condition_variable ended;
  pid_t pid = -1;
  pid_t group = -1;  // the child's own group (its leader is the child); -1 without one
  bool exited = false;  // the child has ended: nothing is signalled any more, its pid may be reaped
  bool done = false;
  int exit_code = -1;
  AnsiString output;
  AnsiString error_output;
};

}  // namespace detail

namespace {

using detail::ChildState;

constexpr int kReapPollMs = 100;  // how often a child with open pipes is checked for its end
constexpr size_t kReadChunk = 65536;

// The guardian of the children's own process groups: it reads the groups to
// guard ("+group" and "-group" lines) from a socket only this program holds,
// so its read ends when this program closes its end (with nothing left to
// guard) or has ended, however it ended, and then ends every group still
// listed. It runs in a group of its own with the stop signals blocked, so a
// stop sent to a child's group, or to ours from a terminal, leaves it on guard.
constexpr const char* kGuardianScript =
    "g=' '; while read -r l; do case $l in"
    " +*) g=\"$g${l#+} \";;"
    " -*) case $g in *\" ${l#-} \"*) g=\"${g%% ${l#-} *} ${g#* ${l#-} }\";; esac;;"
    " esac; done; for p in $g; do kill -s KILL -- \"-$p\"; done";

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

size_t ReadProgramName(const AnsiString& line, size_t i, AnsiString& name) {
  if (line[i] == '"') {
    size_t close = line.find('"', i + 1);
    if (close == AnsiString::npos) close = line.size();
    name = line.substr(i + 1, close - i - 1);
    return close < line.size() ? close + 1 : close;
  }
  size_t end = i;
  while (end < line.size() && !IsSpaceOrTab(line[end])) ++end;
  name = line.substr(i, end - i);
  return end;
}

size_t ReadArgument(const AnsiString& line, size_t i, AnsiString& arg) {
  bool quoted = false;
  while (i < line.size() && (quoted || !IsSpaceOrTab(line[i]))) {
    char c = line[i];
    if (c == '\\') {
      size_t count = 0;
      while (i + count < line.size() && line[i + count] == '\\') ++count;
      bool before_quote = i + count < line.size() && line[i + count] == '"';
      arg.append(before_quote ? count / 2 : count, '\\');
      i += count;
      if (before_quote && count % 2 == 1) {
        arg += '"';
        ++i;
      }
    } else if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        arg += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      arg += c;
      ++i;
    }
  }
  return i;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void Finish(ChildState& state, int exit_code) {
  {
    std::lock_guard lock(state.mutex);
    state.done = true;
    state.exit_code = exit_code;
  }
  state.ended.notify_all();
  WakeMessageLoop();
}

enum class ReadResult { Data, Empty, End };

ReadResult ReadChunk(ChildState& state, int fd, AnsiString ChildState::*target) {
  char buffer[kReadChunk];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::Empty;
  if (got <= 0) return ReadResult::End;
  std::lock_guard lock(state.mutex);
  (state.*target).append(buffer, static_cast<size_t>(got));
  return ReadResult::Data;
}

// Whether the child has ended, without reaping it: until it is reaped its
// pid, and with it its group's number, cannot be given to another process.
bool HasEnded(pid_t pid, bool wait) {
  siginfo_t info{};
  const int flags = WEXITED | WNOWAIT | (wait ? 0 : WNOHANG);
  while (waitid(P_PID, static_cast<id_t>(pid), &info, flags) < 0) {
    if (errno != EINTR) return true;  // not ours to wait for: nothing to wait for
  }
  return info.si_pid == pid;
}

void EndGroup(ChildState& state);

void WatchChild(std::shared_ptr<ChildState> state, int out_fd, int err_fd) {
  std::vector<pollfd> fds;
  std::vector<AnsiString ChildState::*> targets;
  if (out_fd >= 0) {
    fds.push_back({out_fd, POLLIN, 0});
    targets.push_back(&ChildState::output);
    fds.push_back({err_fd, POLLIN, 0});
    targets.push_back(&ChildState::error_output);
  }
  bool ended = false;
  while (!fds.empty()) {
    // The child's end is checked on every turn, not only at end of file: a
    // grandchild may hold the pipes open long after the child has ended.
    poll(fds.data(), fds.size(), kReapPollMs);
    if (HasEnded(state->pid, false)) {
      ended = true;
      break;
    }
    for (size_t i = fds.size(); i-- > 0;) {
      if (!fds[i].revents || ReadChunk(*state, fds[i].fd, targets[i]) != ReadResult::End) continue;
      close(fds[i].fd);
      fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (size_t i = 0; i < fds.size(); ++i) {
    fcntl(fds[i].fd, F_SETFL, O_NONBLOCK);
    while (ReadChunk(*state, fds[i].fd, targets[i]) == ReadResult::Data) {
    }
    close(fds[i].fd);
  }
  if (!ended) HasEnded(state->pid, true);
  EndGroup(*state);
  int status = 0;
  pid_t got = -1;
  while ((got = waitpid(state->pid, &status, 0)) < 0 && errno == EINTR) {
  }
  Finish(*state, got == state->pid ? ExitCodeOf(status) : -1);
}

bool HasExtension(const AnsiString& name, const char* extension) {
  return SameText(ExtractFileExt(name), extension);
}

// The program to run: beside our own program when it is there, else as given
// (PATH search for a bare name).
AnsiString ResolveProgram(const AnsiString& program) {
  if (program.find(PathDelim) != AnsiString::npos) return program;
  AnsiString beside = ExtractFilePath(ParamStr(0)) + program;
  return FileExists(beside) ? beside : program;
}

// What runs a batch file: nothing in front when it has the execute bit, the
// interpreter of its "#!" line (with that line's one argument), else /bin/sh.
std::vector<std::string> BatchRunner(const std::string& os_name) {
  if (access(os_name.c_str(), X_OK) == 0) return {};
  std::ifstream in(os_name, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.starts_with("#!")) return {"/bin/sh"};
  constexpr const char* kBlanks = " \t\r";
  const size_t start = line.find_first_not_of(kBlanks, 2);
  if (start == std::string::npos) return {"/bin/sh"};
  const size_t end = line.find_first_of(kBlanks, start);
  std::vector<std::string> runner{line.substr(start, end - start)};
  const size_t argument = end == std::string::npos ? end : line.find_first_not_of(kBlanks, end);
  if (argument != std::string::npos)
    runner.push_back(line.substr(argument, line.find_last_not_of(kBlanks) + 1 - argument));
  return runner;
}

// The child's argv in UTF-8; batch files get their runner in front.
std::vector<std::string> OsArguments(const std::vector<AnsiString>& arguments) {
  std::vector<std::string> os_args;
  AnsiString program = ResolveProgram(arguments[0]);
  if (HasExtension(program, ".bat") || HasExtension(program, ".cmd")) os_args = BatchRunner(detail::ToOsName(program));
  os_args.push_back(detail::ToOsName(program));
  for (size_t i = 1; i < arguments.size(); ++i) os_args.push_back(detail::ToOsName(arguments[i]));
  return os_args;
}

// One output pipe; ends still open are closed with it.
class Pipe {
public:
  ~Pipe() {
    CloseWriteEnd();
    if (fds_[0] >= 0) close(fds_[0]);
  }
  bool Open() { return pipe2(fds_, O_CLOEXEC) == 0; }
  int WriteEnd() const { return fds_[1]; }
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  // Hands an end over to a new owner (-1 when the pipe was never opened).
  int TakeReadEnd() { return std::exchange(fds_[0], -1); }
  int TakeWriteEnd() { return std::exchange(fds_[1], -1); }

private:
  int fds_[2] = {-1, -1};
};

// How a child is started: its standard input (a descriptor, or /dev/null),
// its output pipes (/dev/null without them), the process group it joins
// (0: a new one of its own, -1: ours) and whether it starts with the stop
// signals blocked.
struct SpawnSetup {
  int input = -1;
  const Pipe* out = nullptr;
  const Pipe* err = nullptr;
  pid_t group = -1;
  bool block_stops = false;
};

// Starts the child as set up. Returns 0 or the system error.
int Spawn(std::vector<std::string> args, const SpawnSetup& setup, pid_t& pid) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (setup.input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, setup.input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  const Pipe* targets[] = {setup.out, setup.err};
  for (int fd : {1, 2}) {
    if (const Pipe* pipe = targets[fd - 1]) {
      posix_spawn_file_actions_adddup2(&actions, pipe->WriteEnd(), fd);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    }
  }
  // Nothing else of ours reaches the child: a descriptor a library left
  // inheritable (a server connection) would stay open while the child runs.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The child starts with no blocked signals (or only the stop signals) and
  // the default SIGPIPE action, whatever this process has set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  if (setup.block_stops)
    for (int stop : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, stop);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (setup.group >= 0) {
    posix_spawnattr_setpgroup(&attributes, setup.group);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes, flags);
  int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

// The one guardian of every child's own group (see kGuardianScript).
class TGroupGuardian {
public:
  // Starts the guardian unless it runs. Returns 0 or the system error.
  int Start() {
    std::lock_guard lock(mutex_);
    return StartLocked();
  }
  // Returns 0 or the system error; the group is listed either way.
  int Guard(pid_t group) {
    std::lock_guard lock(mutex_);
    groups_.insert(group);
    return Tell('+', group);
  }
  // Called once nothing can run in the group any more.
  void Release(pid_t group) {
    std::lock_guard lock(mutex_);
    groups_.erase(group);
    Tell('-', group);
    EndIfIdle();
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    ++holds_;
  }
  void Unhold() {
    std::lock_guard lock(mutex_);
    --holds_;
    EndIfIdle();
  }

private:
  // With no group to guard and nobody holding it, the guardian reads the end
  // of its input and ends, guarding nothing.
  void EndIfIdle() {
    if (holds_ > 0 || !groups_.empty() || socket_ < 0) return;
    close(std::exchange(socket_, -1));
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  int StartLocked() {
    if (socket_ >= 0) return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return errno;
    SpawnSetup setup;
    setup.input = fds[0];
    setup.group = 0;
    setup.block_stops = true;
    const int rc = Spawn({"/bin/sh", "-c", kGuardianScript}, setup, pid_);
    close(fds[0]);
    if (rc != 0) {
      close(fds[1]);
      return rc;
    }
    socket_ = fds[1];
    // A guardian started again learns every group still running.
    for (pid_t group : groups_) {
      const int error = Send('+', group);
      if (error != 0) return error;
    }
    return 0;
  }

  int Send(char op, pid_t group) {
    const std::string line = op + std::to_string(group) + '\n';
    ssize_t sent = -1;
    while ((sent = send(socket_, line.data(), line.size(), MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (sent == static_cast<ssize_t>(line.size())) return 0;
    const int error = sent < 0 ? errno : EIO;
    // Only a guardian that has gone closes its end (something killed it):
    // reap it so a new one takes its place. Closing our end while it still
    // read would end every group it guards.
    if (error == EPIPE || error == ECONNRESET) {
      close(socket_);
      socket_ = -1;
      while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    return error;
  }

  // A guardian that has gone is replaced by a new one, told the whole list.
  int Tell(char op, pid_t group) {
    if (socket_ >= 0) {
      const int error = Send(op, group);
      if (socket_ >= 0) return error;
    }
    return StartLocked();
  }

  std::mutex mutex_;
  std::set<pid_t> groups_;
  int holds_ = 0;
  pid_t pid_ = -1;
  int socket_ = -1;
};

TGroupGuardian& Guardian() {
  static TGroupGuardian& guardian = *new TGroupGuardian;  // never destroyed: children may end after main
  return guardian;
}

// The child has ended and is not reaped yet, so its group's number is still
// its own: what it left running in the group goes with it.
void EndGroup(ChildState& state) {
  pid_t group = -1;
  {
    std::lock_guard lock(state.mutex);  // no stop reaches the child from here on
    state.exited = true;
    group = std::exchange(state.group, -1);
  }
  if (group <= 0) return;
  kill(-group, SIGKILL);
  Guardian().Release(group);
}

}  // namespace

std::vector<AnsiString> SplitCommandLine(const AnsiString& command_line) {
  std::vector<AnsiString> args;
  size_t i = 0;
  while (i < command_line.size() && IsSpaceOrTab(command_line[i])) ++i;
  if (i == command_line.size()) return args;
  AnsiString program;
  i = ReadProgramName(command_line, i, program);
  args.push_back(program);
  for (;;) {
    while (i < command_line.size() && IsSpaceOrTab(command_line[i])) ++i;
    if (i == command_line.size()) return args;
    AnsiString arg;
    i = ReadArgument(command_line, i, arg);
    args.push_back(arg);
  }
}

TGroupGuardianHold::TGroupGuardianHold() { Guardian().Hold(); }
TGroupGuardianHold::~TGroupGuardianHold() { Guardian().Unhold(); }

TChildProcess::TChildProcess() = default;
TChildProcess::~TChildProcess() = default;

bool TChildProcess::Start(const AnsiString& command_line, TChildOutput output, TChildGroup group) {
  return Start(SplitCommandLine(command_line), output, group);
}

bool TChildProcess::Start(const std::vector<AnsiString>& arguments, TChildOutput output, TChildGroup group) {
  state_.reset();
  start_error_ = 0;
  if (arguments.empty() || arguments[0].empty()) {
    start_error_ = ENOENT;
    return false;
  }
  Pipe out, err;
  bool keep = output == TChildOutput::Keep;
  if (keep && (!out.Open() || !err.Open())) {
    start_error_ = errno;
    return false;
  }
  const bool own = group == TChildGroup::Own;
  // The guardian first, so that only the moment between the child's start
  // and its line to the guardian is unguarded. Held until then, so that no
  // other group's end lets it go meanwhile, and one started for a child
  // that does not start ends again.
  std::optional<TGroupGuardianHold> hold;
  if (own) hold.emplace();
  if (own && (start_error_ = Guardian().Start()) != 0) return false;
  SpawnSetup setup;
  setup.out = keep ? &out : nullptr;
  setup.err = keep ? &err : nullptr;
  setup.group = own ? 0 : -1;
  pid_t pid = -1;
  start_error_ = Spawn(OsArguments(arguments), setup, pid);
  out.CloseWriteEnd();
  err.CloseWriteEnd();
  if (start_error_ != 0) return false;
  auto state = std::make_shared<detail::ChildState>();
  state->pid = pid;
  if (own) {
    state->group = pid;
    start_error_ = Guardian().Guard(pid);
    if (start_error_ != 0) {  // unguarded, it must not run on
      kill(-pid, SIGKILL);
      Guardian().Release(pid);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
  }
  state_ = state;
  std::thread(WatchChild, state_, out.TakeReadEnd(), err.TakeReadEnd()).detach();
  return true;
}

bool TChildProcess::Running() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return !state_->done;
}

void TChildProcess::Terminate() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  if (state_->exited || state_->pid <= 0) return;
  kill(state_->group > 0 ? -state_->group : state_->pid, SIGTERM);
}

void TChildProcess::End(std::uint32_t grace_ms) {
  Terminate();
  if (WaitFor(grace_ms)) return;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->exited) kill(state_->group > 0 ? -state_->group : state_->pid, SIGKILL);
  }
  Wait();
}

void TChildProcess::Wait() {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  state_->ended.wait(lock, [this] { return state_->done; });
}

bool TChildProcess::WaitFor(std::uint32_t timeout_ms) {
  if (!state_) return true;
  std::unique_lock lock(state_->mutex);
  return state_->ended.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                [this] { return state_->done; });
}

void TChildProcess::WaitPumping() {
  while (Running()) {
    // Once the quit message is up nothing more is dispatched; wait plainly.
    if (!ProcessMessages()) return Wait();
    if (Running()) WaitMessage();
  }
}

int TChildProcess::Pid() const {
  if (!state_) return -1;
  std::lock_guard lock(state_->mutex);
  return state_->pid;
}

int TChildProcess::ExitCode() const {
  if (!state_) return -1;
  std::lock_guard lock(state_->mutex);
  return state_->exit_code;
}

AnsiString TChildProcess::Output() const {
  if (!state_) return AnsiString();
  std::lock_guard lock(state_->mutex);
  return state_->output;
}

AnsiString TChildProcess::ErrorOutput() const {
  if (!state_) return AnsiString();
  std::lock_guard lock(state_->mutex);
  return state_->error_output;
}
