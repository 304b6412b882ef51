// What the test headers of the throwaway servers (tests/fixtures/<name>/)
// share: the connection details a fixture's start.sh wrote.
#pragma once

#include <map>
#include <string>

// The KEY=VALUE lines of a server.env file; none when it cannot be read.
std::map<std::string, std::string> ReadServerEnv(const std::string& file);

// The state folder of this test run's <name> server: TestRunFolder() below
// <build>/<name>.
std::string ServerStateFolder(const std::string& name);

// The KEY=VALUE lines of server.env in ServerStateFolder(name), running
// tests/fixtures/<fixture>/start.sh (<name>'s by default) first when no
// server is there, as when a test program is run by hand outside CTest.
std::map<std::string, std::string> LoadServerEnv(const std::string& name, const std::string& fixture = "");
