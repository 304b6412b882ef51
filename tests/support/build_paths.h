// Where the checkout and its build folder lie. Only build_paths.cpp is
// compiled with these paths, so every other test source compiles the same
// whatever folder a checkout is in, and a compiler cache serves it to the next
// clone.
#pragma once

#include <string>

const std::string& SourceDir();
const std::string& BinaryDir();

// The program as built, and its test build.
inline std::string ProgramFile() { return BinaryDir() + "/app/vorbex05"; }
inline std::string TestProgramFile() { return BinaryDir() + "/app/vorbex05_test"; }
