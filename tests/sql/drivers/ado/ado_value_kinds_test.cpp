// Every column type of both ODBC data sources through every path of the ADO
// driver (value_kinds/path_runner.h), judged by each source's own tool: psql
// for PostgreSQL, sqlite3 for SQLite; then isql, unixODBC's own client, reads
// every row back over the same ODBC driver. The session holds text in
// Windows-1250; text beyond it reads whole as wide text, or is refused by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "sql/dataset/connection.h"
#include "tests/fixtures/postgresql/styled_role.h"
#include "tests/sql/dataset/parameter_widths.h"
#include "tests/sql/drivers/ado/ado_test_support.h"
#include "tests/sql/value_kinds/edit_writer.h"
#include "tests/sql/value_kinds/output_reader.h"
#include "tests/sql/value_kinds/postgresql_peer.h"
#include "tests/sql/value_kinds/sqlite_long_texts.h"
#include "tests/sql/value_kinds/sqlite_peer.h"

namespace {

using namespace value_kinds;
using ado_test::PeerDatabase;

std::vector<Column> Columns(ado_test::Peer peer) {
  if (peer == ado_test::Peer::PostgreSQL) return PostgreSQLColumns();
  // Over SQLite's ODBC driver an INTEGER keeps its 64 bits, as a BIGINT does.
  // Moments kept as texts of whole seconds too, which no parameter's text
  // (with its milliseconds) equals as it stands.
  std::vector<Column> columns = SQLiteColumns();
  for (Column& column : columns)
    if (column.type == "INTEGER") column = Integers("INTEGER", 64, false);
  columns.push_back(Stamps("DATETIME", {1000, 1, 1}, {9999, 12, 31}, 0));
  columns.push_back(Times("TIME", 0));
  return columns;
}

// Whether a peer's reads of the judge go to isql instead of the store's tool.
struct IsqlRoute {
  const PeerDatabase& db;
  bool on = false;
};

bool IsFloat(const Column& column) { return column.kind == Kind::kSingle || column.kind == Kind::kDouble; }

// A double in the 15 digits SQLite's ODBC driver hands over.
std::string Digits15(const std::string& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", std::strtod(value.c_str(), nullptr));
  return text;
}

// SQLite's ODBC driver hands a double over as a text of 15 digits, so a
// read shows no more of it, and no WHERE finds it by what was read. Through isql a double
// is read as that text: ieee754(), which gives the tool its exact parts, is a
// function of the tool alone.
class OdbcSQLitePeer : public SQLitePeer {
public:
  OdbcSQLitePeer(TZConnection* connection, IsqlRoute& route)
      : SQLitePeer(
            connection,
            [&route](const std::string& script) { return route.on ? route.db.Isql(script) : route.db.Oracle(script); },
            true),
        route_(route) {}

  std::string Sent(const Column& column, const std::string& value) const override {
    return column.kind == Kind::kDouble ? Digits15(value) : value;
  }

  bool Comparable(const Column& column, const std::string& value) const override {
    return column.kind != Kind::kDouble && SQLitePeer::Comparable(column, value);
  }

  // The greatest doubles, whose 15 digits lie beyond a double's range, are
  // refused by name when read, never shown as infinity.
  bool Holds(const Column& column, const std::string& value) const override {
    return !BeyondIn15Digits(column, value) && SQLitePeer::Holds(column, value);
  }
  bool MustRefuse(const Column& column, const std::string& value) const override {
    return BeyondIn15Digits(column, value);
  }

protected:
  std::string Expression(const Column& column) const override {
    return route_.on && IsFloat(column) ? "v" : SQLitePeer::Expression(column);
  }
  std::string Form(const Column& column, const std::string& printed) const override {
    return route_.on && IsFloat(column) ? Shortest(std::strtod(printed.c_str(), nullptr))
                                        : SQLitePeer::Form(column, printed);
  }

private:
  static bool BeyondIn15Digits(const Column& column, const std::string& value) {
    return column.kind == Kind::kDouble && std::isfinite(std::strtod(value.c_str(), nullptr)) &&
           std::isinf(std::strtod(Digits15(value).c_str(), nullptr));
  }

  IsqlRoute& route_;
};

// psql's reads of the judge, or isql's with the same query.
class OdbcPostgreSQLPeer : public PostgreSQLPeer {
public:
  OdbcPostgreSQLPeer(TZConnection* connection, IsqlRoute& route) : PostgreSQLPeer(connection, true), route_(route) {}

  std::string Client(const std::string& script) override {
    return route_.on ? route_.db.Isql(script) : PostgreSQLPeer::Client(script);
  }

  // name(i) gives value i as its OUT parameter v.
  bool MakeOutputRoutine(const std::string& name, const Column& column) override {
    std::string cases;
    for (std::size_t i = 0; i < column.values.size(); ++i)
      if (const auto& v = column.values[i].text)
        cases += " WHEN " + std::to_string(i + 1) + " THEN " + Literal(column, *v) + "::" + column.type;
    Client("DROP FUNCTION IF EXISTS " + name + "(integer); CREATE FUNCTION " + name + "(i integer, OUT v " +
           column.type + ") AS $$SELECT CASE i" + cases + " END$$ LANGUAGE SQL;");
    return true;
  }

  int CallOutput(IZCallableStatement& call, int i, TZSQLType type) const override {
    call.SetInt(1, i);
    call.RegisterOutParameter(2, type);
    call.ExecuteUpdatePrepared();
    return 2;
  }

  // Every reader gives a uuid as ADO's GUID text: upper case, in braces.
  std::string Sent(const Column& column, const std::string& value) const override {
    if (column.type != "uuid") return PostgreSQLPeer::Sent(column, value);
    std::string guid = "{" + value + "}";
    for (char& c : guid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return guid;
  }
  bool OnlySent(const Column& column) const override { return column.type == "uuid"; }

  // psqlODBC describes json as text, which no WHERE compares with json: a
  // post that looks the row up by it is refused by the server, by name.
  bool Comparable(const Column& column, const std::string& value) const override {
    return column.type != "json" && PostgreSQLPeer::Comparable(column, value);
  }

  // psqlODBC gives a time stamp's infinity as its last whole second, so a
  // read refuses that moment by name.
  bool Holds(const Column& column, const std::string& value) const override {
    if (column.kind == Kind::kStamp && value.rfind("9999-12-31 23:59:59", 0) == 0 &&
        value.find_first_not_of("0", std::min<std::size_t>(value.size(), 20)) == std::string::npos)
      return false;
    return PostgreSQLPeer::Holds(column, value);
  }

private:
  IsqlRoute& route_;
};

// isql reads every row of table as the store's own tool does, each value as
// it was meant (a SQLite double to its driver's 15 digits).
void ExpectIsqlReadsTheSame(Peer& peer, IsqlRoute& route, const std::string& table, const Column& column) {
  SCOPED_TRACE("isql " + table);
  const std::vector<ClientRow> byTool = peer.ClientRows(table, column);
  route.on = true;
  const std::vector<ClientRow> byIsql = peer.ClientRows(table, column);
  route.on = false;
  ASSERT_EQ(byIsql.size(), column.values.size());
  ASSERT_EQ(byTool.size(), column.values.size());
  const bool digits15 = route.db.peer() == ado_test::Peer::SQLite && IsFloat(column);
  for (std::size_t i = 0; i < byIsql.size(); ++i) {
    const Value& meant = column.values[i];
    ClientRow expected = byTool[i];
    if (digits15 && meant.text)
      expected.value = Shortest(std::strtod(Digits15(expected.value).c_str(), nullptr));
    else
      EXPECT_EQ(byIsql[i].value, peer.Printed(column, meant.text)) << meant.label;
    EXPECT_EQ(byIsql[i], expected) << meant.label;
  }
}

// The columns go in four groups, each a test of its own, so that a sweep
// over a server's every column (hundreds of its client's runs) stays well
// within a test's time on a busy machine.
enum class Group { kNumbers, kDecimals, kMoments, kTexts };

// A shard may log in as a role whose own settings change the text of
// dates, doubles, bytea and literals (PostgreSQL).
struct Shard {
  ado_test::Peer peer;
  Group group;
  const char* roleDateStyle = nullptr;
};

std::string ShardName(const testing::TestParamInfo<Shard>& info) {
  static const char* const kGroups[] = {"Numbers", "Decimals", "Moments", "Texts"};
  return ado_test::PeerName({info.param.peer, info.index}) + (info.param.roleDateStyle ? "Role_" : "_") +
         kGroups[static_cast<int>(info.param.group)];
}

Group GroupOf(Kind kind) {
  switch (kind) {
    case Kind::kDate:
    case Kind::kTime:
    case Kind::kStamp: return Group::kMoments;
    case Kind::kText:
    case Kind::kBytes: return Group::kTexts;
    case Kind::kExact: return Group::kDecimals;
    default: return Group::kNumbers;
  }
}

// The shard's columns, each with its number among all the peer's columns,
// which names its tables and picks its write path whatever the shard.
std::vector<std::pair<int, Column>> ShardColumns(const Shard& shard) {
  std::vector<std::pair<int, Column>> columns;
  int number = 0;
  for (Column& column : Columns(shard.peer)) {
    if (GroupOf(column.kind) == shard.group) columns.emplace_back(number, std::move(column));
    ++number;
  }
  return columns;
}

class AdoValueKindsTest : public testing::TestWithParam<Shard> {
protected:
  void SetUp() override {
    RegisterAdoDriver();
    connection->SetProtocol("ado");
    connection->SetDatabase(db.ConnectionString());
    if (GetParam().roleDateStyle) role = std::make_unique<StyledRole>(GetParam().roleDateStyle);
    connection->SetUser(role ? AnsiString(role->name) : db.User());
    connection->SetPassword(role ? AnsiString("vxpass") : db.Password());
  }
  void TearDown() override {
    connection->Free();
    role.reset();
  }

  // The judge of the data source under test: its own tool, or isql.
  std::unique_ptr<Peer> MakePeer(IsqlRoute& route) {
    if (GetParam().peer == ado_test::Peer::PostgreSQL) return std::make_unique<OdbcPostgreSQLPeer>(connection, route);
    return std::make_unique<OdbcSQLitePeer>(connection, route);
  }

  PeerDatabase db{GetParam().peer, GetParam().roleDateStyle ? "r" : ""};
  std::unique_ptr<StyledRole> role;
  TZConnection* connection = new TZConnection(nullptr);
};

TEST_P(AdoValueKindsTest, EveryValueOfEveryTypeComesBackUnchanged) {
  IsqlRoute route{db};
  std::unique_ptr<Peer> peer = MakePeer(route);
  PathRunner runner(*peer);
  const std::vector<std::pair<int, Column>> columns = ShardColumns(GetParam());
  // Tables of the shared server carry the test's prefix and go when it ends:
  // each column's table and its keyless twin. The shards' prefixes are
  // alike, so the one table not named for a column is named for its shard.
  std::vector<std::string> names = {"vk_stale" + std::to_string(static_cast<int>(GetParam().group))};
  for (const auto& [number, column] : columns)
    for (const char* suffix : {"", "_k"}) names.push_back("vk" + std::to_string(number) + suffix);
  const std::vector<std::string> tables = db.Tables(names);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Column& column = columns[i].second;
    runner.Run(tables[2 * i + 1], column);
    for (std::size_t judged : {2 * i + 1, 2 * i + 2}) ExpectIsqlReadsTheSame(*peer, route, tables[judged], column);
  }
  if (!columns.empty()) runner.RefuseStalePost(tables[0], columns.front().second);
}

// Every value written over another by parameter, cached-result updater and
// field edit, and appended as a new row, judged by the peer's own tool.
TEST_P(AdoValueKindsTest, EveryValueWrittenIsStoredExactly) {
  IsqlRoute route{db};
  std::unique_ptr<Peer> peer = MakePeer(route);
  WriteSweep sweep(*peer);
  const std::vector<std::pair<int, Column>> columns = ShardColumns(GetParam());
  // The sweep's tables, one a column, dropped when the test ends.
  std::vector<std::string> names;
  for (const auto& [number, column] : columns) names.push_back("w" + std::to_string(number));
  const std::vector<std::string> tables = db.Tables(names);
  int judged = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) judged += sweep.Run(tables[i], columns[i].second, columns[i].first);
  EXPECT_GT(judged, 0);
  std::printf("written: %d values judged\n", judged);
}

// Long values of the long text and the byte column as defaults, whole:
// psqlODBC hands a default longer than its catalogue holds out as a mere
// word, which a new row must never be posted with.
TEST_P(AdoValueKindsTest, LongTextAndByteDefaultsReachANewRowWhole) {
  if (GetParam().peer != ado_test::Peer::PostgreSQL) GTEST_SKIP() << "SQLite's defaults go the full write sweep";
  if (GetParam().group != Group::kTexts) GTEST_SKIP() << "the long columns are among the texts";
  IsqlRoute route{db};
  std::unique_ptr<Peer> peer = MakePeer(route);
  DefaultWriter defaults(*peer);
  int judged = 0;
  for (auto& [number, column] : ShardColumns(GetParam())) {
    if (column.type != "varchar" && column.type != "bytea") continue;
    // The first values whose literal is beyond the 254 characters psqlODBC's
    // catalogue holds (a bytea's literal is twice as long and more); the
    // full write sweep takes them all.
    std::erase_if(column.values, [](const Value& v) { return !v.text || v.text->size() < 254; });
    column.values.resize(std::min<std::size_t>(column.values.size(), 2));
    judged += defaults.Run(db.Table("ld" + column.type), column);
  }
  EXPECT_GT(judged, 0);
}

// Every value as the OUT parameter of a function (PostgreSQL; SQLite has
// none).
TEST_P(AdoValueKindsTest, EveryValueComesBackAsAnOutput) {
  IsqlRoute route{db};
  std::unique_ptr<Peer> peer = MakePeer(route);
  OutputReader outputs(*peer);
  int judged = 0;
  // The functions carry the test's prefix, and go when read.
  const std::string prefix = db.Table("o");
  for (const auto& [number, column] : ShardColumns(GetParam())) {
    const std::string routine = prefix + std::to_string(number);
    const int read = outputs.Run(routine, column);
    if (read > 0) peer->Client("DROP FUNCTION IF EXISTS " + routine + "(integer);");
    judged += read;
  }
  if (GetParam().peer == ado_test::Peer::PostgreSQL) {
    EXPECT_GT(judged, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Peers, AdoValueKindsTest,
                         testing::ValuesIn([] {
                           std::vector<Shard> shards;
                           for (ado_test::Peer peer : {ado_test::Peer::SQLite, ado_test::Peer::PostgreSQL})
                             for (Group group : {Group::kNumbers, Group::kDecimals, Group::kMoments, Group::kTexts})
                               // SQLite has no exact decimal type.
                               if (peer != ado_test::Peer::SQLite || group != Group::kDecimals)
                                 shards.push_back({peer, group});
                           // Decimals keep their text whatever the role's settings.
                           for (Group group : {Group::kNumbers, Group::kMoments, Group::kTexts})
                             shards.push_back({ado_test::Peer::PostgreSQL, group, "German"});
                           return shards;
                         }()),
                         ShardName);

class AdoParameters : public testing::TestWithParam<ado_test::Peer> {};

TEST_P(AdoParameters, AreStoredExactlyOrRefusedByName) {
  RegisterAdoDriver();
  PeerDatabase db(GetParam());
  TZConnection* connection = new TZConnection(nullptr);
  connection->SetProtocol("ado");
  connection->SetDatabase(db.ConnectionString());
  connection->SetUser(db.User());
  connection->SetPassword(db.Password());
  // psql works as the connection's user, so that the tables are its own.
  const std::string role = GetParam() == ado_test::Peer::PostgreSQL ? "SET ROLE " + std::string(db.User()) + "; " : "";
  ExpectParametersStoredExactlyOrRefused(connection, db.Table("pw"), [&](const std::string& sql) {
    return WithoutSetLines(db.Oracle(role + sql));
  });
  connection->Free();
}

INSTANTIATE_TEST_SUITE_P(Peers, AdoParameters, testing::Values(ado_test::Peer::SQLite, ado_test::Peer::PostgreSQL),
                         ado_test::PeerName);

TEST(AdoSQLiteTexts, TextsLongerThanDeclaredAreWrittenWhole) {
  RegisterAdoDriver();
  PeerDatabase db(ado_test::Peer::SQLite);
  TZConnection* connection = new TZConnection(nullptr);
  connection->SetProtocol("ado");
  connection->SetDatabase(db.ConnectionString());
  IsqlRoute route{db};
  OdbcSQLitePeer peer(connection, route);
  ExpectLongTextsWrittenWhole(peer);
  connection->Free();
}

// PostgreSQL takes a default longer than its varchar when the table is made
// and refuses it only at INSERT. A new row leaving such a column out must be
// refused by the column's name, not posted with NULL in the default's place;
// given a value that fits, the same row posts with the other default.
TEST(AdoPostgreSQLDefaults, ADefaultTheColumnCannotHoldIsRefusedByName) {
  RegisterAdoDriver();
  PeerDatabase db(ado_test::Peer::PostgreSQL);
  const std::string table = db.Table("dv");
  db.Oracle("CREATE TABLE " + table +
            " (id integer PRIMARY KEY, v varchar(3) DEFAULT 'abcdef', w varchar(3) DEFAULT 'xyz'); ALTER TABLE " +
            table + " OWNER TO " + db.User() + ";");
  EXPECT_NE(db.Oracle("INSERT INTO " + table + " (id) VALUES (1)").find("value too long"), std::string::npos);
  TZConnection* connection = new TZConnection(nullptr);
  connection->SetProtocol("ado");
  connection->SetDatabase(db.ConnectionString());
  connection->SetUser(db.User());
  connection->SetPassword(db.Password());
  TZQuery* query = new TZQuery(nullptr);
  query->SetConnection(connection);
  query->SQL().Add("SELECT id, v, w FROM " + table);
  query->Open();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  const std::string error = ado_test::ErrorOf([&] { query->Post(); });
  EXPECT_EQ(error.rfind("The default of column v does not fit the new row: ", 0), 0u) << error;
  EXPECT_EQ(db.Oracle("SELECT count(*) FROM " + table), "0");
  query->FieldNamed("v")->SetValueAsString("abc");
  query->Post();
  query->Free();
  connection->Free();
  EXPECT_EQ(db.Oracle("SELECT id, v, w FROM " + table), "1|abc|xyz");
}

}  // namespace
