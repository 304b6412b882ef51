#include "tests/app/readme_loop.h"

#include <filesystem>

#include "tests/support/build_paths.h"
#include "tests/support/file_reader.h"

std::string ReadmeLoop() {
  static const std::string body = [] {
    const std::string readme = FileBytes(std::filesystem::path(SourceDir()) / "README.md");
    const std::size_t block = readme.find("```sh\nd=", readme.find("A paged backup"));
    if (block == std::string::npos) return std::string();
    const std::size_t loop = readme.find('\n', block + 6) + 1;  // after the line that sets d, t and db
    return readme.substr(loop, readme.find("```", loop) - loop);
  }();
  return body;
}
