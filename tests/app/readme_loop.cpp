/*
 * Cuts shell commands out of the README by searching for fixed phrases and code fences; a phrase
 * or block that is not found gives an empty string. The text is read once, and both extractors
 * search that one copy.
 */
#include "tests/app/readme_loop.h"

#include <filesystem>

#include "tests/support/build_paths.h"
#include "tests/support/file_reader.h"

namespace {

const std::string& Readme() {
  static const std::string text = FileBytes(std::filesystem::path(SourceDir()) / "README.md");
  return text;
}

// Replaces the one place of example in line by value; empty when it is not there.
std::string Put(const std::string& line, const std::string& example, const std::string& value) {
  const std::size_t at = line.find(example);
  if (at == std::string::npos) return std::string();
  return line.substr(0, at) + value + line.substr(at + example.size());
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string ReadmeLoop() {
  static const std::string body = [] {
    // If the phrase is missing, the search starts at npos and finds nothing, so one check covers
    // both.
    const std::size_t block = Readme().find("```sh\nd=", Readme().find("A paged backup"));
    if (block == std::string::npos) return std::string();
    const std::size_t loop = Readme().find('\n', block + 6) + 1;  // after the line that sets d, t and db
    return Readme().substr(loop, Readme().find("```", loop) - loop);
  }();
  return body;
}

std::string ReadmeRestoreLine(const std::string& archive, const std::string& database) {
  const std::size_t block = Readme().find("```sh\n", Readme().find("To restore a table from the date-folder layout"));
  if (block == std::string::npos) return std::string();
  const std::size_t from = block + 6;
  const std::string line = Readme().substr(from, Readme().find('\n', from) - from);
  const std::string withArchive = Put(line, "20261211/zakaznici.zip", ShellQuoted(archive));
  // Put's empty result fails the size test, which also keeps size() - 7 from wrapping below zero.
  if (withArchive.size() < 7 || withArchive.compare(withArchive.size() - 7, 7, " kalmir") != 0) return std::string();
  // Drops 6 of the 7 matched characters, keeping the space.
  return withArchive.substr(0, withArchive.size() - 6) + ShellQuoted(database);
}
