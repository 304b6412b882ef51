// A database's own command-line client kept running for a test's scripts:
// one process and one login serve them all. A client started per script
// costs its start and its login at the server each time, more than most
// scripts, and the value sweeps ask the client about thousands of values.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class ClientSession {
public:
  // command: the client and its arguments (no shell), which reads its input
  // and prints its output and messages unbuffered. opening: what it runs
  // first (a login), its output dropped. echo: the client's statement that
  // prints a line holding only the text given, by which the end of a
  // script's output is seen.
  ClientSession(std::vector<std::string> command, std::string opening,
                std::function<std::string(const std::string&)> echo);
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  // Runs script; what the client printed, messages included. A client that
  // ends on the way (one that stops at a failing statement) gives what it
  // printed until then, and the next script starts a new one.
  std::string Run(const std::string& script);

private:
  static constexpr int kQuietLimitMs = 300000;

  bool Start();
  void Stop();
  std::string Exchange(const std::string& script);

  std::vector<std::string> command_;
  std::string opening_;
  std::function<std::string(const std::string&)> echo_;
  int socket_ = -1;  // the client's input, output and messages
  pid_t pid_ = -1;
  long scripts_ = 0;
};
