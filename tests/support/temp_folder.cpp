// The per-test temp folder of temp_folder.h.

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/support/shell_runner.h"
#include "tests/support/build_paths.h"

namespace fs = std::filesystem;

// Provides scratch folders at three scopes: one build, one test run and one test case, each nested
// in the one before. TempFolder stands apart, below the system's temp folder, and removes itself
// on destruction.
fs::path TestScratchFolder() {
  fs::path folder = fs::path(BinaryDir()) / "test-scratch";
  fs::create_directories(folder);
  return folder;
}

fs::path TestRunFolder(const fs::path& base) {
  const std::string script = SourceDir() + "/tests/fixtures/run_folder.sh";
  std::string folder = RunShell(script + " '" + base.string() + "'").output;
  while (!folder.empty() && folder.back() == '\n') folder.pop_back();
  if (folder.empty()) ADD_FAILURE() << "no folder of this test run below " << base;
  return folder;
}

fs::path TestCaseScratchFolder(const std::string& prefix) {
  // Null outside a running test, so call this only from within one.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path folder =
      TestRunFolder(TestScratchFolder()) / (prefix + "-" + info->test_suite_name() + "-" + info->name());
  // A run by hand reuses the same path, so files of an earlier run must go first.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "vx-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temp folder";
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // A test may have taken rights away to provoke a failure; give them back so
  // that everything below can be removed.
  std::error_code ignored;
  // The iterator enters a folder only at the next increment, so one left without rights gets them
  // back before it is opened.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links; skipping them keeps rights outside this folder unchanged.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& entry, const std::string& content) const {
  const std::string full = *this / entry;
  fs::create_directories(fs::path(full).parent_path());
  std::ofstream(full, std::ios::binary) << content;
  return full;
}
