// The fixture of the tests that drive the main window's storage in this
// process (no display needed) against the throwaway MariaDB server, then run
// the real program's one-shot backup over the ini file it saved: the
// program's folder with a link to mysqldump, the ini file, the window opened
// and closed over a file, the run, and what it archived.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/window/main_form.h"
#include "platform/gui/application.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "tests/fixtures/mariadb/server.h"
#include "tests/support/build_paths.h"
#include "tests/support/day_guard.h"
#include "tests/support/shell_runner.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

class WindowSettings : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");  // the window without a screen, as a scheduled run may have it
    MariaDbServer::Get().Client(
        "drop database if exists vx_winset; create database vx_winset; create table vx_winset.t (i int)");
  }
  static void TearDownTestSuite() { MariaDbServer::Get().Client("drop database vx_winset"); }

  void SetUp() override {
    WaitOutMidnight();
    fs::create_directories(root_ / "bin");
    fs::create_symlink("/usr/bin/mysqldump", root_ / "bin/mysqldump");
    TForm1::StartFiles = ProgramFilesOf((root_ / "bin/vorbex05").string());
    TForm1::StartParams = {};
  }
  void TearDown() override {
    if (Form1) Form1->Free();
    Application->SetMainForm(nullptr);
  }

  // The [LogOn] section for the test server, in ASCII as either encoding has it.
  static std::string LogOn(const char* eol, const char* database = "vx_winset") {
    const MariaDbServer& server = MariaDbServer::Get();
    return std::string("[LogOn]") + eol + "IP=127.0.0.1" + eol + "User=" + server.user + eol +
           "Password=" + server.password + eol + "Sqlport=" + std::to_string(server.port) + eol +
           "Database=" + database + eol;
  }
  // The names in a folder (UTF-8), sorted.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Ini() const { return (root_ / "bin/vorbex05.ini").string(); }

  // The real program's one-shot run beside the ini file, headless; its exit code.
  int RunProgram() {
    fs::copy_file(ProgramFile(), root_ / "bin/vorbex05", fs::copy_options::overwrite_existing);
    const ShellResult r = RunShell("unset DISPLAY; XDG_DATA_HOME='" + (root_ / "data").string() + "' '" +
                                   (root_ / "bin/vorbex05").string() + "' /A: 2>&1");
    output_ = r.output;
    return r.status;
  }
  // The archives of today's backup in a ZIP folder (UTF-8 path).
  static std::vector<std::string> Archives(const fs::path& zip) {
    std::vector<std::string> names;
    const fs::path dated = zip / AnsiToUtf8(FormatDateTime("yyyymmdd", Now()));
    if (fs::exists(dated))
      for (const auto& entry : fs::directory_iterator(dated)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Opens the window over the file, and closes it again.
  TForm1& Open(const std::string& file) {
    std::ofstream(Ini(), std::ios::binary) << file;
    TForm1* form = nullptr;
    Application->CreateForm(form);
    EXPECT_FALSE(form->StartupRefused());
    form->Show();
    return *form;
  }

  TempFolder temp_;
  fs::path root_ = temp_.path();
  std::string output_;
};
