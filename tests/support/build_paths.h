// Where the checkout and its build folder lie. Only build_paths.cpp is
// compiled with these paths, so no other test source depends on the folder a
// checkout is in.
#pragma once

#include <string>

const std::string& SourceDir();
const std::string& BinaryDir();

// Whether the build's libraries carry AddressSanitizer. Asked here, where
// they are compiled alike: a test program's own code may be built without it.
bool BuiltWithAddressSanitizer();

// The program as built, and its test build.
inline std::string ProgramFile() { return BinaryDir() + "/app/vorbex05"; }
inline std::string TestProgramFile() { return BinaryDir() + "/app/vorbex05_test"; }
