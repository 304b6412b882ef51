// The program's tray icon in a real XEmbed tray: the program itself in
// scheduled mode on an X server of this test's own, with openbox as window
// manager and trayer as the tray (on the shared display they would disturb
// the other display tests). The icon must dock 22 x 22, and a double click on
// it must bring the window back from the tray.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/app/x11_input.h"
#include "tests/fixtures/mariadb/server.h"
#include "tests/support/shell_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/build_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// How long a state of the tray or the window may take to come. Generous: on
// a machine busy on every core trayer has taken many seconds to dock an icon.
constexpr int kStateLimitMs = 60000;

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The number after "label" in xwininfo's report (0 when it is missing).
int Field(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  return at == std::string::npos ? 0 : std::atoi(report.c_str() + at + label.size());
}

class RealTrayTest : public ::testing::Test {
protected:
  void SetUp() override {
    MariaDbServer::Get().Client(
        "drop database if exists vx_tray; create database vx_tray; create table vx_tray.t (i int)");
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "work");
    fs::copy_file(ProgramFile(), root_ / "bin/vorbex05");
    fs::create_symlink("/usr/bin/mysqldump", root_ / "bin/mysqldump");
    const MariaDbServer& server = MariaDbServer::Get();
    std::ofstream(root_ / "bin/vorbex05.ini", std::ios::binary)
        << "[LogOn]\r\nIP=127.0.0.1\r\nUser=" << server.user << "\r\nPassword=" << server.password
        << "\r\nSqlport=" << server.port << "\r\nDatabase=vx_tray\r\n[TForm1]\r\nsuiedit2_Text="
        << (root_ / "work").string() << "\r\nlabel3_Text=" << (root_ / "zip").string() << "\r\n";
    StartServer();
    ASSERT_FALSE(HasFatalFailure());
  }
  void TearDown() override {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      kill(*it, SIGTERM);
      waitpid(*it, nullptr, 0);
    }
    MariaDbServer::Get().Client("drop database vx_tray");
  }

  // Only a child that started is ended at teardown: a failed start leaves
  // the number 0, and kill and waitpid given 0 reach this program's whole
  // process group (and ctest's with it).
  void Spawn(std::vector<std::string> args, posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ);
    EXPECT_EQ(error, 0) << "cannot start " << args[0] << ": " << std::strerror(error);
    if (error == 0) children_.push_back(pid);
  }

  // Xvfb on a free display that it names through a pipe; the test and
  // everything it starts from here on use it.
  void StartServer() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
          &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The number and its line end may come in two writes; the server ends
    // when the second finds the pipe closed.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (c != '\n' && poll(&p, 1, kStateLimitMs) == 1 && read(fds[0], &c, 1) == 1) number += c;
    close(fds[0]);
    ASSERT_TRUE(number.ends_with('\n')) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number.substr(0, number.size() - 1)).c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }

  static std::string Info(const std::string& arguments) { return RunShell("xwininfo " + arguments + " 2>&1").output; }

  // trayer at the right end of the given edge, then openbox. The program
  // starts only once openbox has framed trayer's panel, so openbox's first
  // look at the windows already mapped is over: a window manager still
  // starting takes over what it finds mapped, an icon just embedded in the
  // tray too.
  void StartDesktop(const char* edge) {
    Spawn({"trayer", "--edge", edge, "--align", "right", "--widthtype", "request", "--height", "24",
           "--SetDockType", "true"});
    ASSERT_TRUE(WaitFor(TrayManagerRunning, kStateLimitMs)) << "trayer did not take the tray";
    ASSERT_TRUE(WaitFor([] { return Info("-name panel").find("IsViewable") != std::string::npos; }, kStateLimitMs))
        << Info("-root -tree");
    Spawn({"openbox", "--sm-disable"});
    ASSERT_TRUE(WaitFor(
        [] {
          const std::string panel = Info("-name panel -children");
          const size_t at = panel.find("Parent window id:");
          return at != std::string::npos && panel.find("(the root window)", at) > panel.find('\n', at);
        },
        kStateLimitMs))
        << "openbox did not frame trayer's panel\n" << Info("-root -tree");
  }

  TempFolder temp_;
  fs::path root_ = temp_.path();
  std::vector<pid_t> children_;
};

TEST_F(RealTrayTest, TheIconDocks22By22InTrayerAndADoubleClickRestoresTheWindow) {
  // A 24-pixel panel leaves 22 for the icon inside its border.
  StartDesktop("top");
  ASSERT_FALSE(HasFatalFailure());
  Spawn({(root_ / "bin/vorbex05").string(), "/A:23:59:59"});

  // The icon is the window named after the icon's hint. trayer embeds it,
  // then grows its panel to fit and maps it, so for a while the icon sits
  // unmapped at the screen's edge: it has docked once it is 22 x 22,
  // viewable, wholly on the screen and no longer moving.
  std::string icon, seen;
  const bool docked = WaitFor(
      [&] {
        const std::string line = RunShell("xwininfo -root -tree | grep '\"Vorbex05\"' | head -1").output;
        const size_t at = line.find("0x");
        const std::string before = icon;
        icon = at == std::string::npos ? "" : Info("-id " + line.substr(at, line.find(' ', at) - at));
        if (icon != before || seen.empty()) seen += icon.empty() ? "no icon window\n" : icon;
        const int x = Field(icon, "Absolute upper-left X: ");
        return Field(icon, "Width: ") == 22 && Field(icon, "Height: ") == 22 &&
               icon.find("IsViewable") != std::string::npos && x >= 0 && x + 22 <= 1024 && icon == before;
      },
      kStateLimitMs);
  ASSERT_TRUE(docked) << "the icon did not dock; its states in turn:\n" << seen << Info("-root -tree");

  // Three seconds after the start the window goes to the tray.
  const std::string window = "-name 'MySQL - backup Kalmir05'";
  ASSERT_TRUE(WaitFor([&] { return Info(window).find("IsUnMapped") != std::string::npos; }, kStateLimitMs))
      << Info(window);
  const int x = Field(icon, "Absolute upper-left X: ") + 11, y = Field(icon, "Absolute upper-left Y: ") + 11;
  XClickAt(x, y, 1, 2);
  EXPECT_TRUE(WaitFor([&] { return Info(window).find("IsViewable") != std::string::npos; }, kStateLimitMs))
      << Info(window);
}

// Top-level windows on the screen: id and absolute rectangle (x, y, width,
// height) of each that is viewable.
std::map<std::string, std::array<int, 4>> ViewableTopWindows() {
  std::map<std::string, std::array<int, 4>> windows;
  std::istringstream lines(RunShell("xwininfo -root -children 2>/dev/null").output);
  for (std::string line; std::getline(lines, line);) {
    static const std::regex geometry(R"(^\s*(0x[0-9a-f]+) .*\s(\d+)x(\d+)[-+]-?\d+[-+]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
    std::smatch m;
    if (!std::regex_match(line, m, geometry)) continue;
    if (RunShell("xwininfo -id " + m[1].str() + " 2>/dev/null").output.find("IsViewable") == std::string::npos) continue;
    windows[m[1].str()] = {std::stoi(m[4].str()), std::stoi(m[5].str()), std::stoi(m[2].str()), std::stoi(m[3].str())};
  }
  return windows;
}

// The icon sits at the screen's top-right (or bottom-right) corner, so its
// menu opened at the pointer would run off the screen: it is flipped left of
// (and above) the pointer.
class TrayAtAnEdgeTest : public RealTrayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TrayAtAnEdgeTest, TheTrayMenuOpensWhollyOnTheScreenBesideAnIconAtItsEdge) {
  StartDesktop(GetParam());
  ASSERT_FALSE(HasFatalFailure());
  Spawn({(root_ / "bin/vorbex05").string(), "/A:23:59:59"});
  std::string line;
  ASSERT_TRUE(WaitFor(
      [&] {
        line = RunShell("xwininfo -root -tree | grep '\"Vorbex05\"' | head -1").output;
        return line.find("22x22") != std::string::npos;
      },
      kStateLimitMs))
      << Info("-root -tree");
  const std::string iconId = line.substr(line.find("0x"), line.find(' ', line.find("0x")) - line.find("0x"));
  ASSERT_TRUE(WaitFor([&] { return Info("-name 'MySQL - backup Kalmir05'").find("IsUnMapped") != std::string::npos; },
                      kStateLimitMs));
  const auto before = ViewableTopWindows();
  std::array<int, 4> menu{};
  auto menuShown = [&] {
    for (const auto& [id, rect] : ViewableTopWindows())
      if (!before.count(id)) menu = rect;
    return menu[2] > 0;
  };
  // The tray may still move the icon as it settles: the click goes where the
  // icon is now, and again where it is then should no menu follow; the last
  // click's menu may take as long as any state.
  for (int attempt = 0; attempt < 3 && !menu[2]; ++attempt) {
    const std::string icon = Info("-id " + iconId);
    XClickAt(Field(icon, "Absolute upper-left X: ") + 11, Field(icon, "Absolute upper-left Y: ") + 11, 3);
    WaitFor(menuShown, attempt < 2 ? 4000 : kStateLimitMs);
  }
  ASSERT_GT(menu[2], 0) << Info("-root -children");
  EXPECT_GE(menu[0], 0);
  EXPECT_GE(menu[1], 0);
  EXPECT_LE(menu[0] + menu[2], 1024) << menu[0] << "+" << menu[2];
  EXPECT_LE(menu[1] + menu[3], 768) << menu[1] << "+" << menu[3];
}

INSTANTIATE_TEST_SUITE_P(Edges, TrayAtAnEdgeTest, ::testing::Values("top", "bottom"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
