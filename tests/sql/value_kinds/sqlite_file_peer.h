// A peer whose tables live in a SQLite file named to it: SQLite itself, and
// the test doubles of the client libraries that stand for servers that
// cannot run here, which keep their tables in such a file. The sqlite3 tool
// writes and reads the file apart from the driver under test.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/sql/value_kinds/sqlite_peer.h"
#include "tests/support/shell_runner.h"

namespace value_kinds {

// The sqlite3 tool on file, run on a script: the tool's whole output; a
// tool that fails fails the test.
inline std::function<std::string(const std::string&)> SQLiteFileTool(const std::string& file) {
  return [file](const std::string& script) {
    const std::string scriptFile = file + ".sql";
    std::ofstream(scriptFile, std::ios::binary) << script << "\n";
    auto [status, output] = RunShell("sqlite3 -batch '" + file + "' < '" + scriptFile + "' 2>&1");
    if (status != 0) ADD_FAILURE() << "sqlite3 failed (" << status << "): " << output;
    std::remove(scriptFile.c_str());
    return output;
  };
}

class SQLiteFilePeer : public SQLitePeer {
public:
  SQLiteFilePeer(TZConnection* connection, const std::string& file) : SQLitePeer(connection, SQLiteFileTool(file)) {}
};

}  // namespace value_kinds
