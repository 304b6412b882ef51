// A fresh folder under the system temp folder for one test, removed with
// everything in it when the test ends (read-only parts included). Built on
// the standard library, not on the runtime under test.
#pragma once

#include <filesystem>
#include <string>

// A folder for per-test files inside this build folder, so that two builds
// running the same tests side by side never share a file.
std::filesystem::path TestScratchFolder();
// The folder of this test run below base: one of its own per ctest call, so
// that two calls in one build tree never share a file, or base itself for a
// test program run by hand (tests/fixtures/run_folder.sh).
std::filesystem::path TestRunFolder(const std::filesystem::path& base);
// A fresh, empty folder for the running test case in this run's folder below
// TestScratchFolder(), <prefix>-<suite>-<test>.
std::filesystem::path TestCaseScratchFolder(const std::string& prefix);

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as the runtime names it (ASCII, so the same in every code page).
  std::string name() const { return path_.string(); }
  // The name of an entry inside the folder.
  std::string operator/(const std::string& entry) const { return name() + "/" + entry; }

  // Writes content to the entry (folders on the way are created); its name.
  std::string Write(const std::string& entry, const std::string& content) const;

private:
  std::filesystem::path path_;
};
