// What build_paths.h tells of the build: its paths, given by the build, and
// its instrumentation.

#include "tests/support/build_paths.h"

const std::string& SourceDir() {
  static const std::string dir = VX_SOURCE_DIR;
  return dir;
}

const std::string& BinaryDir() {
  static const std::string dir = VX_BINARY_DIR;
  return dir;
}

bool BuiltWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}
