// The paths of build_paths.h, given by the build.

#include "tests/support/build_paths.h"

const std::string& SourceDir() {
  static const std::string dir = VX_SOURCE_DIR;
  return dir;
}

const std::string& BinaryDir() {
  static const std::string dir = VX_BINARY_DIR;
  return dir;
}
