// The X server the display tests run against, on a machine busy on every
// core: a client that connects in the moment the last other client leaves
// still gets the display. A server that resets when its last client leaves
// takes in the departure and the arrival in one wakeup when it has waited for
// its turn, and its reset closes the new client: a display test then found
// no display. The test holds the server (SIGSTOP) for that moment, so that
// the departure and the arrival reach it at once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gui/x11_open.h"
#include "tests/support/file_reader.h"

#include <X11/Xauth.h>
#include <X11/Xlib.h>

namespace {

constexpr int kAnswerLimitMs = 60000;  // a starved server may take long to answer

// The number of a local display (":N" or ":N.S"); empty for any other.
std::string DisplayNumber() {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return "";
  const std::string number(display + 1, std::strcspn(display + 1, "."));
  return number.find_first_not_of("0123456789") == std::string::npos ? number : "";
}

// The server's process, from its lock file; 0 when there is none.
pid_t ServerProcess(const std::string& number) {
  return pid_t(std::atoi(FileBytes("/tmp/.X" + number + "-lock").c_str()));
}

// A client that speaks for itself on the display's socket: the connection
// setup (protocol 11.0 with the display's cookie) and the server's answer.
class RawClient {
public:
  explicit RawClient(const std::string& number) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected_) connected_ = SendSetup(number);
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Connected() const { return connected_; }
  // The first byte of the server's answer: 1 accepted, 0 refused; -1 when the
  // server closed the connection instead, or did not answer in time.
  int Answer() {
    pollfd p{fd_, POLLIN, 0};
    unsigned char first = 0;
    if (::poll(&p, 1, kAnswerLimitMs) != 1 || ::read(fd_, &first, 1) != 1) return -1;
    return first;
  }

private:
  bool SendSetup(const std::string& number) {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string name, data;
    if (Xauth* auth = XauGetBestAuthByAddr(FamilyLocal, std::strlen(host), host, number.size(), number.c_str(), 0,
                                           nullptr, nullptr)) {
      name.assign(auth->name, auth->name_length);
      data.assign(auth->data, auth->data_length);
      XauDisposeAuth(auth);
    }
    auto padded = [](std::string s) { return s.append((4 - s.size() % 4) % 4, '\0'); };
    std::string setup = {'l', 0, 11, 0, 0, 0};  // little-endian, protocol 11.0
    setup += {char(name.size()), char(name.size() >> 8), char(data.size()), char(data.size() >> 8), 0, 0};
    setup += padded(name) + padded(data);
    return ::write(fd_, setup.data(), setup.size()) == ssize_t(setup.size());
  }

  int fd_ = -1;
  bool connected_ = false;
};

// Holds the server while it lives, and lets it go on whatever happens.
class ServerHold {
public:
  explicit ServerHold(pid_t server) : server_(server) { held_ = ::kill(server_, SIGSTOP) == 0; }
  ~ServerHold() { ::kill(server_, SIGCONT); }
  bool Held() const { return held_; }

private:
  pid_t server_;
  bool held_;
};

TEST(DisplayServer, AClientArrivingAsTheLastOneLeavesGetsTheDisplay) {
  const std::string number = DisplayNumber();
  ASSERT_FALSE(number.empty()) << "this test needs a local X display, DISPLAY is "
                               << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "not set");
  const pid_t server = ServerProcess(number);
  ASSERT_GT(server, 0) << "display :" << number << " has no lock file naming its server";
  // It holds the server a moment: only the tests' own (scripts/display-run).
  ASSERT_EQ(FileBytes("/proc/" + std::to_string(server) + "/comm"), "Xvfb\n") << "display :" << number;
  // A reset does not always come before the arrival is taken in: five tries.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    SCOPED_TRACE(attempt);
    auto last = std::make_unique<RawClient>(number);
    ASSERT_TRUE(last->Connected()) << "cannot connect to display :" << number;
    ASSERT_EQ(last->Answer(), 1) << "display :" << number << " refused the first client";
    std::unique_ptr<RawClient> arriving;
    {
      const ServerHold hold(server);
      ASSERT_TRUE(hold.Held());
      last.reset();
      arriving = std::make_unique<RawClient>(number);
    }
    ASSERT_TRUE(arriving->Connected());
    EXPECT_EQ(arriving->Answer(), 1) << "the server closed the client that came as the last one left: it resets "
                                        "then (a server for the tests runs with -noreset, as scripts/display-run "
                                        "starts it)";
  }
}

// A frozen server accepts the connection and never answers: opening the
// display gives up after its limit instead of waiting with it, and the same
// server opens again once it goes on.
TEST(DisplayServer, AFrozenServerIsGivenUpAfterTheLimit) {
  const std::string number = DisplayNumber();
  ASSERT_FALSE(number.empty()) << "this test needs a local X display";
  const pid_t server = ServerProcess(number);
  ASSERT_GT(server, 0) << "display :" << number << " has no lock file naming its server";
  ASSERT_EQ(FileBytes("/proc/" + std::to_string(server) + "/comm"), "Xvfb\n") << "display :" << number;
  constexpr std::chrono::milliseconds kLimit{1500};
  {
    const ServerHold hold(server);
    ASSERT_TRUE(hold.Held());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenX11DisplayWithin(kLimit), nullptr) << "a stopped server gave a display";
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLimit + std::chrono::seconds(10));
  }
  Display* dpy = OpenX11DisplayWithin(std::chrono::milliseconds(kAnswerLimitMs));
  ASSERT_NE(dpy, nullptr) << "display :" << number << " did not open after its server went on";
  XCloseDisplay(dpy);
}

}  // namespace
