// The client session of client_session.h. The client reads and writes one
// end of a socket pair: a script and its output pass at once (neither side
// waits on a full pipe), and a client that is gone gives an error, not
// SIGPIPE.

#include "tests/support/client_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

ClientSession::ClientSession(std::vector<std::string> command, std::string opening,
                             std::function<std::string(const std::string&)> echo)
    : command_(std::move(command)), opening_(std::move(opening)), echo_(std::move(echo)) {}

ClientSession::~ClientSession() { Stop(); }

bool ClientSession::Start() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_adddup2(&actions, ends[1], fd);
  std::vector<char*> argv;
  for (std::string& word : command_) argv.push_back(word.data());
  argv.push_back(nullptr);
  const bool started = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (!started) {
    close(ends[0]);
    pid_ = -1;
    return false;
  }
  socket_ = ends[0];
  if (!opening_.empty()) Exchange(opening_);
  return pid_ > 0;
}

void ClientSession::Stop() {
  if (pid_ < 0) return;
  close(socket_);  // the client reads the end of its input and exits
  waitpid(pid_, nullptr, 0);
  pid_ = socket_ = -1;
}

std::string ClientSession::Run(const std::string& script) {
  if (pid_ < 0 && !Start()) {
    ADD_FAILURE() << "cannot start " << command_.at(0);
    return "";
  }
  return Exchange(script);
}

namespace {

// Where the line holding only marker (and blanks) begins in output; npos
// while it has not come whole.
std::size_t MarkerLine(const std::string& output, const std::string& marker) {
  for (std::size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
    if (at > 0 && output[at - 1] != '\n') continue;
    const std::size_t end = output.find('\n', at);
    if (end == std::string::npos) return std::string::npos;
    if (output.find_first_not_of(' ', at + marker.size()) == end) return at;
  }
  return std::string::npos;
}

}  // namespace

std::string ClientSession::Exchange(const std::string& script) {
  // A line no script of a test prints marks where this script's output ends.
  const std::string marker = "vx-script-end-" + std::to_string(++scripts_);
  const std::string input = script + "\n" + echo_(marker) + "\n";
  std::string output;
  std::size_t sent = 0;
  while (true) {
    pollfd ready{socket_, static_cast<short>(POLLIN | (sent < input.size() ? POLLOUT : 0)), 0};
    const int polled = poll(&ready, 1, kQuietLimitMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      ADD_FAILURE() << command_.at(0) << " said nothing for " << kQuietLimitMs / 1000 << " s; its output: " << output;
      kill(pid_, SIGKILL);
      Stop();
      return output;
    }
    if (ready.revents & POLLOUT) {
      // Only what fits: a client busy printing must not wait for us to read.
      const ssize_t n = send(socket_, input.data() + sent, input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += static_cast<std::size_t>(n);
      else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) sent = input.size();  // a client gone reads no more
    }
    if (!(ready.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[65536];
    const ssize_t n = read(socket_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // the client ended, as one does at a failing statement
      Stop();
      return output;
    }
    output.append(buffer, static_cast<std::size_t>(n));
    if (const std::size_t at = MarkerLine(output, marker); at != std::string::npos) return output.substr(0, at);
  }
}
