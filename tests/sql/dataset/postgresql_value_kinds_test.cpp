// Every column type of PostgreSQL through every path (value_kinds/path_runner.h),
// on the program's own session (cp1250) and on a UTF-8 one, judged by psql;
// and on the program's session of a role whose own settings change the text
// of dates, doubles, intervals, bytea and literals.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/rtl/text.h"
#include "tests/fixtures/postgresql/server.h"
#include "tests/fixtures/postgresql/styled_role.h"
#include "tests/sql/dataset/postgresql_session.h"
#include "tests/sql/value_kinds/edit_writer.h"
#include "tests/sql/value_kinds/postgresql_peer.h"

namespace {

using namespace value_kinds;

// A session under test: its code page, and the date style of the role it
// logs in as (none: the fixture's user with the server's defaults).
struct Session {
  const char* name;
  bool cp1250;
  const char* roleDateStyle;
};

// On the program's own session every type; on a UTF-8 session, where only
// texts differ, the texts; for a role, the types whose text its settings
// change (whole numbers and decimals keep theirs; money follows the role's
// monetary locale).
std::vector<Column> Columns(const Session& session) {
  const bool cp1250 = session.cp1250;
  std::vector<Column> columns = PostgreSQLColumns();
  std::vector<Column> chosen;
  for (Column& column : columns) {
    if (column.kind != Kind::kText && !cp1250) continue;
    if (session.roleDateStyle && column.type != "money" &&
        (column.kind == Kind::kInteger || column.kind == Kind::kExact))
      continue;
    // The server refuses by name to send a text its client encoding has no
    // character for, and the whole result with it: such a value is no
    // value of a Windows-1250 session.
    if (cp1250 && column.kind == Kind::kText)
      std::erase_if(column.values,
                    [](const Value& v) { return v.text && AnsiToUtf8(Utf8ToAnsi(*v.text)) != *v.text; });
    chosen.push_back(std::move(column));
  }
  return chosen;
}

void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

class PostgreSQLValueKindsTest : public ::testing::TestWithParam<Session> {
protected:
  void SetUp() override {
    if (GetParam().roleDateStyle) role = std::make_unique<StyledRole>(GetParam().roleDateStyle);
    UsePostgreSQLServer(connection, GetParam().cp1250 ? "cp1250" : "UTF8", role ? role->name : "");
  }
  void TearDown() override {
    connection->Free();
    role.reset();
  }

  // The tables of a session, apart from those of sessions run beside it.
  std::string Prefix(const char* test) const {
    std::string prefix = test + std::string("_") + GetParam().name;
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return prefix;
  }

  std::unique_ptr<StyledRole> role;
  TZConnection* connection = new TZConnection(nullptr);
};

TEST_P(PostgreSQLValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  PostgreSQLPeer peer(connection, GetParam().cp1250);
  PathRunner runner(peer);
  int number = 0;
  const std::string prefix = Prefix("vk");
  for (const Column& column : Columns(GetParam())) runner.Run(prefix + std::to_string(number++), column);
  runner.RefuseStalePost(prefix + "_stale", Columns(GetParam()).front());
  std::string drop = "DROP TABLE " + prefix + "_stale; ";
  for (int n = 0; n < number; ++n) drop += "DROP TABLE " + prefix + std::to_string(n) + ", " + prefix + std::to_string(n) + "_k; ";
  peer.Client(drop);
}

// Every value written over another by parameter, cached-result updater and
// field edit, and appended as a new row, judged by psql.
TEST_P(PostgreSQLValueKindsTest, EveryValueWrittenIsStoredExactly) {
  PostgreSQLPeer peer(connection, GetParam().cp1250);
  WriteSweep sweep(peer);
  int number = 0, judged = 0;
  const std::string prefix = Prefix("wk");
  for (const Column& column : Columns(GetParam())) judged += sweep.Run(prefix + std::to_string(number++), column);
  EXPECT_GT(judged, 0);
  std::printf("written: %d values judged\n", judged);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PostgreSQLValueKindsTest,
                         ::testing::Values(Session{"Cp1250", true, nullptr}, Session{"Utf8", false, nullptr},
                                           Session{"RoleSqlDmy", true, "SQL, DMY"},
                                           Session{"RoleGerman", true, "German"},
                                           Session{"RolePostgres", true, "Postgres, DMY"}),
                         [](const ::testing::TestParamInfo<Session>& info) { return info.param.name; });

}  // namespace
