// Helpers of the ADO tests: the two ODBC drivers they run against (SQLite on
// a temp file, PostgreSQL on the throwaway server), connection strings for
// them, and the drivers' own command-line tools as oracles.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/drivers/ado/ado_connection.h"
#include "sql/drivers/ado/ado_driver.h"
#include "sql/drivers/ado/ado_objects.h"
#include "tests/fixtures/postgresql/server.h"
#include "tests/fixtures/postgresql/styled_role.h"
#include "tests/support/shell_runner.h"
#include "tests/support/temp_folder.h"

namespace ado_test {

inline constexpr char kSqliteDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
inline constexpr char kPostgreSQLDriver[] = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

enum class Peer { SQLite, PostgreSQL };

inline std::string PeerName(const testing::TestParamInfo<Peer>& info) {
  return info.param == Peer::SQLite ? "SQLite" : "PostgreSQL";
}

// A database of one of the peers for one test: a fresh SQLite file, or the
// shared PostgreSQL database, where the test's tables carry the test's name.
class PeerDatabase {
public:
  // A tag keeps apart the tables of tests whose names are alike.
  explicit PeerDatabase(Peer peer, const std::string& tag = "") : peer_(peer) {
    if (peer == Peer::SQLite) {
      file_ = (folder_.path() / "test.db").string();
      return;
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    for (char c : std::string(test->name()) + "_" + test->test_suite_name())
      prefix_ += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
    prefix_ = "ado_" + tag + prefix_.substr(0, 40) + "_";
  }

  ~PeerDatabase() {
    // Views first: a table a view reads cannot go before it. The SQLite file
    // goes with its folder.
    std::vector<std::string> drops;
    for (const std::string& view : views_) drops.push_back("DROP VIEW IF EXISTS " + view);
    for (const std::string& table : tables_) drops.push_back("DROP TABLE IF EXISTS " + table + " CASCADE");
    DropAll(drops);
  }

  // A table name of this test; dropped (with any view left reading it) now
  // and when the test ends, so that the test can run again on one server.
  std::string Table(const std::string& name) { return Tables({name}).front(); }

  // Table names of this test, likewise, dropped now by one call of the
  // server's client: a sweep names hundreds.
  std::vector<std::string> Tables(const std::vector<std::string>& names) {
    std::vector<std::string> tables, drops;
    for (const std::string& name : names) {
      tables.push_back(prefix_ + name);
      drops.push_back("DROP TABLE IF EXISTS " + tables.back() + " CASCADE");
    }
    if (peer_ == Peer::SQLite) return tables;
    DropAll(drops);
    tables_.insert(tables_.end(), tables.begin(), tables.end());
    return tables;
  }

  // A view name of this test, likewise.
  std::string View(const std::string& name) {
    std::string view = prefix_ + name;
    if (peer_ == Peer::SQLite) return view;
    Oracle("DROP VIEW IF EXISTS " + view);
    views_.push_back(view);
    return view;
  }

  // The ODBC connection string (Windows-1250, as the system writes it).
  AnsiString ConnectionString() const {
    if (peer_ == Peer::SQLite) return std::string("DRIVER=") + kSqliteDriver + ";Database=" + file_;
    const PostgreSQLServer& server = PostgreSQLServer::Get();
    return std::string("DRIVER=") + kPostgreSQLDriver + ";Server=127.0.0.1;Port=" + std::to_string(server.port) +
           ";Database=" + server.database + ";BoolsAsChar=0";
  }

  // The user and password the connection opens with ("" for SQLite).
  AnsiString User() const { return peer_ == Peer::SQLite ? "" : PostgreSQLServer::Get().user; }
  AnsiString Password() const { return peer_ == Peer::SQLite ? "" : PostgreSQLServer::Get().password; }

  // An open connection of the ADO driver to this database, as the test's
  // user or as the login given.
  Ref<IZAdoConnection> DriverConnect(const AnsiString& user = "", const AnsiString& password = "") const {
    RegisterAdoDriver();
    TStringList info;
    info.Add("username=" + (user.empty() ? User() : user));
    info.Add("password=" + (user.empty() ? Password() : password));
    auto connection =
        Query<IZAdoConnection>(DriverManager()->GetConnectionWithProperties("zdbc:ado:" + ConnectionString(), &info));
    connection->Open();
    return connection;
  }

  Ref<Connection15> Connect() const {
    auto connection = MakeRef<Connection15>();
    connection->Open(ConnectionString(), User(), Password());
    return connection;
  }

  // sql (UTF-8) run by the peer's own tool; its output without the last line break.
  std::string Oracle(const std::string& sql) const {
    if (peer_ == Peer::PostgreSQL) return PostgreSQLServer::Get().Psql(sql);
    std::string out = RunShell("sqlite3 -batch " + ShellWord(file_) + " " + ShellWord(sql) + " 2>&1").output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // sql (one statement, ASCII) run by unixODBC's own client, isql, over the
  // ODBC data source the driver uses; its rows, values parted by "|", without
  // the last line break.
  std::string Isql(const std::string& sql) const {
    std::string source = ConnectionString();
    if (peer_ == Peer::PostgreSQL) source += ";UID=" + std::string(User()) + ";PWD=" + std::string(Password());
    std::string line;
    for (char c : sql) line += c == '\n' ? ' ' : c;
    std::string out =
        RunShell("printf '%s\\n' " + ShellWord(line) + " | isql -b -k " + ShellWord(source) + " -d'|' -L1000000 2>&1")
            .output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  Peer peer() const { return peer_; }

private:
  // psql runs the statements of one call in one transaction, and a failed
  // one undoes the rest: then each runs alone, so that every one that can
  // go goes.
  void DropAll(const std::vector<std::string>& drops) const {
    std::string script;
    for (const std::string& drop : drops) script += drop + ";";
    if (script.empty() || Oracle(script).find("ERROR:") == std::string::npos) return;
    for (const std::string& drop : drops) Oracle(drop);
  }

  static std::string ShellWord(const std::string& text) {
    std::string quoted;
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "'" + quoted + "'";
  }

  Peer peer_;
  TempFolder folder_;
  std::string file_;
  std::string prefix_;
  std::vector<std::string> tables_;
  std::vector<std::string> views_;
};

// Runs sql on the connection, dropping any rows.
inline Variant Exec(Connection15* connection, const AnsiString& sql) {
  Variant affected;
  connection->Execute(sql, affected, adExecuteNoRecords);
  return affected;
}

// The message of what action raises; "<nothing raised>" when it returns.
template <class Action>
AnsiString ErrorOf(Action action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<nothing raised>";
}

// The three ways a PostgreSQL session over psqlODBC takes its settings: the
// role's own, the client's options (PGOPTIONS, set while it connects) and
// the server's.
struct SessionWay {
  const char* how;
  std::function<Ref<IZAdoConnection>()> connect;
};
inline std::vector<SessionWay> SessionWays(const PeerDatabase& db, const StyledRole& role, const char* options) {
  return {
      {"role", [&db, &role] { return db.DriverConnect(role.name, "vxpass"); }},
      {"options",
       [&db, options] {
         ClientOptions set(options);
         return db.DriverConnect();
       }},
      {"server", [&db] { return db.DriverConnect(); }},
  };
}

}  // namespace ado_test
