// The fixture environment reader of server_env.h.

#include "tests/support/server_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/temp_folder.h"
#include "tests/support/build_paths.h"
#include "tests/support/leftover_processes.h"

// Turns a fixture's server.env into a map, starting the fixture first if that file is not there
// yet. LoadServerEnv finds the state folder, may run start.sh, then reads the file; a failed start
// is recorded but the read still follows.
std::map<std::string, std::string> ReadServerEnv(const std::string& file) {
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto eq = line.find('=');
    // Splits at the first '=' only: A=b=c gives A the value b=c.
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

std::string ServerStateFolder(const std::string& name) {
  return TestRunFolder(BinaryDir() + "/" + name).string();
}

std::map<std::string, std::string> LoadServerEnv(const std::string& name, const std::string& fixture) {
  const std::string state = ServerStateFolder(name);
  const std::string env = state + "/server.env";
  if (!std::ifstream(env).good()) {
    const std::string cmd = SourceDir() + "/tests/fixtures/" + (fixture.empty() ? name : fixture) + "/start.sh " + state;
    // Unmarked, or the leftover check would kill the server when the current test ends.
    if (StartUnmarked(cmd) != 0) ADD_FAILURE() << "cannot start the " << name << " fixture";
  }
  return ReadServerEnv(env);
}
