// A folder on a file system of its own, a tmpfs of a given size, for tests
// that fill a disk to its last byte or that write thousands of files and
// should not wait for a real disk. It is mounted in a mount namespace of the
// test program, so it goes with it; without root in a user namespace of its
// own, after which the program has no more rights than before. Where neither
// can be done the folder is a fresh one in /dev/shm (else a plain temp
// folder), which cannot be filled, and Mounted() says so.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

class TmpfsFolder {
public:
  explicit TmpfsFolder(std::size_t bytes);
  ~TmpfsFolder();
  TmpfsFolder(const TmpfsFolder&) = delete;
  TmpfsFolder& operator=(const TmpfsFolder&) = delete;

  bool Mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return path_; }
  std::string name() const { return path_.string(); }
  std::string operator/(const std::string& entry) const { return name() + "/" + entry; }

  // Fills the file system to its last byte with a file of its own; false
  // when it is not mounted.
  bool Fill();

private:
  TempFolder base_;
  std::filesystem::path path_;
  bool mounted_ = false;
};
