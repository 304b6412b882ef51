// The two result kinds of the ADO driver, the result read on the recordset
// and the cached rows of an updatable query, give every value alike or
// refuse it alike, on both ODBC drivers, judged by the peers' own clients: a
// value refused by name fails its own reads only, and its row's other values
// and the rows after it read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/messages.h"
#include "sql/core/sysutils.h"
#include "tests/sql/drivers/ado/ado_test_support.h"

namespace {

using namespace ado_test;

enum class Getter { String, Wide, Date, Time, Timestamp };

struct Case {
  const char* column;
  Getter getter;
  // What the peer's client gives for the value (psql, sqlite3); nullptr
  // where the getter cannot read the column's type at all.
  const char* psql;
  const char* sqlite;
};

std::string Hex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (const unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    hex += digits;
  }
  return hex;
}

// What a getter gives (a moment as its SQL text, bytes as hexadecimal
// digits, "NULL"), or the message it raises.
std::string Outcome(IZResultSet& rows, int column, Getter getter, bool bytes) {
  try {
    std::string read;
    switch (getter) {
      case Getter::String: read = bytes ? Hex(rows.GetString(column)) : std::string(rows.GetString(column)); break;
      case Getter::Wide: {
        const WideString wide = rows.GetUnicodeString(column);
        read = bytes ? Hex(WideToAnsi(wide)) : WideToUtf8(wide);
        break;
      }
      case Getter::Date: read = SqlTimestampText(rows.GetDate(column)); break;
      case Getter::Time: read = SqlTimestampText(rows.GetTime(column)); break;
      case Getter::Timestamp: read = SqlTimestampText(rows.GetTimestamp(column)); break;
    }
    return rows.WasNull() ? "NULL" : read;
  } catch (const Exception& e) {
    return e.Message();
  }
}

TZSQLType TypeOf(Getter getter) {
  switch (getter) {
    case Getter::String: return stString;
    case Getter::Wide: return stUnicodeString;
    case Getter::Date: return stDate;
    case Getter::Time: return stTime;
    default: return stTimestamp;
  }
}

class AdoResultKinds : public testing::TestWithParam<Peer> {
protected:
  PeerDatabase db{GetParam()};
  Ref<IZAdoConnection> connection = db.DriverConnect();
};

// Texts of every type (a moment's, a number's, bytes'); a date of a moment
// as its day, before day 0 too; a time of day of a moment; a time as a
// moment on day 0; a date of a time, a time of a date and a moment of a
// number, flag or bytes refused by type. Row 2 holds values no getter may
// give (a text that is no moment, psqlODBC's infinities, an amount a double
// does not keep to the cent): each refuses by name on every getter, and row
// 3 reads after it.
TEST_P(AdoResultKinds, GiveAValueOrRefuseItAlike) {
  const bool postgresql = GetParam() == Peer::PostgreSQL;
  const std::string table = db.Table("kinds");
  const auto run = [&](const std::string& sql) { connection->InternalExecuteStatement(sql); };
  if (postgresql) {
    run("CREATE TABLE " + table + " (id int, ts timestamp, t time, d date, f float8, r real, b boolean, l bigint, "
        "y bytea, m money)");
    run("INSERT INTO " + table + " VALUES (1, '2024-02-03 23:59:59.999999', '10:11:12.5', '2024-02-29', 2.5, 0.1, "
        "true, 9007199254740993, '\\x00ff41', 12.34), "
        "(2, 'infinity', NULL, '-infinity', NULL, NULL, NULL, NULL, NULL, 92233720368547758.07), "
        "(3, '1899-12-29 06:00:00', '23:59:59.999999', '0001-01-01', -0.125, -2.5, false, -9223372036854775808, "
        "'\\x4100', -0.01)");
  } else {
    run("CREATE TABLE " + table + " (id INTEGER, ts TIMESTAMP, t TIME, d DATE, f DOUBLE, r REAL, b BOOLEAN, "
        "l BIGINT, y BLOB)");
    run("INSERT INTO " + table + " VALUES (1, '2024-02-03 23:59:59.999999', '10:11:12.5', '2024-02-29', 2.5, 0.1, 1, "
        "9007199254740993, X'00FF41'), (2, 'junk', NULL, '2024-13-01', NULL, NULL, NULL, NULL, NULL), "
        "(3, '1899-12-29 06:00:00', '23:59:59.999999', '0001-01-01', -0.125, -2.5, 0, -9223372036854775808, "
        "X'4100')");
  }
  const char* const flag = "CASE WHEN b THEN 'True' WHEN NOT b THEN 'False' END";
  std::vector<Case> cases = {
      {"ts", Getter::String, "ts::text", "ts"},
      {"ts", Getter::Wide, "ts::text", "ts"},
      {"ts", Getter::Date, "ts::date::text", "date(ts)"},
      {"ts", Getter::Time, "ts::time::text", "substr(ts, 12)"},
      {"ts", Getter::Timestamp, "ts::text", "ts"},
      {"t", Getter::String, "t::text", "t"},
      {"t", Getter::Wide, "t::text", "t"},
      {"t", Getter::Date, nullptr, nullptr},
      {"t", Getter::Time, "t::text", "t"},
      {"t", Getter::Timestamp, "t::text", "t"},
      {"d", Getter::String, "d::text", "d"},
      {"d", Getter::Wide, "d::text", "d"},
      {"d", Getter::Date, "d::text", "d"},
      {"d", Getter::Time, nullptr, nullptr},
      {"d", Getter::Timestamp, "d::text", "d"},
      {"f", Getter::Wide, "f::text", "f"},
      {"f", Getter::Date, nullptr, nullptr},
      {"r", Getter::String, "r::text", "r"},
      {"r", Getter::Wide, "r::text", "r"},
      {"b", Getter::String, flag, flag},
      {"b", Getter::Wide, flag, flag},
      {"b", Getter::Timestamp, nullptr, nullptr},
      {"l", Getter::Wide, "l::text", "l"},
      {"l", Getter::Date, nullptr, nullptr},
      {"l", Getter::Time, nullptr, nullptr},
      {"y", Getter::String, "upper(encode(y, 'hex'))", "nullif(hex(y), '')"},
      {"y", Getter::Wide, "upper(encode(y, 'hex'))", "nullif(hex(y), '')"},
      {"y", Getter::Timestamp, nullptr, nullptr},
  };
  std::map<std::string, std::string> refused;  // by name, in row 2
  if (postgresql) {
    cases.insert(cases.end(), {{"m", Getter::String, "m::numeric::text", nullptr},
                               {"m", Getter::Wide, "m::numeric::text", nullptr},
                               {"m", Getter::Date, nullptr, nullptr}});
    refused["ts"] = "[22008] The value '9999-12-31 23:59:59' of column ts in row 2 may be infinity, which the ODBC "
                    "driver gives in the same form";
    refused["d"] = "[22008] The value 'infinity' or '-infinity' of column d in row 2, which the ODBC driver gives as "
                   "'0000-00-00', is no moment a day number holds";
    refused["m"] = "[22003] The value '$92,233,720,368,547,758.07' of column m in row 2 is no amount a double holds "
                   "to the cent";
  } else {
    refused["ts"] = "[22008] The value 'junk' of column ts in row 2 is no moment a day number holds";
    refused["d"] = "[22008] The value '2024-13-01' of column d in row 2 is no moment a day number holds";
  }
  const std::string columns = postgresql ? "id, ts, t, d, f, r, b, l, y, m" : "id, ts, t, d, f, r, b, l, y";
  const std::vector<std::string> names = postgresql ? std::vector<std::string>{"id", "ts", "t", "d", "f", "r", "b", "l", "y", "m"}
                                                    : std::vector<std::string>{"id", "ts", "t", "d", "f", "r", "b", "l", "y"};
  const auto indexOf = [&](const std::string& name) {
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()) + 1;
  };
  Ref<IZResultSetMetadata> metadata =
      connection->CreateStatement()->ExecuteQuery("SELECT " + columns + " FROM " + table)->GetMetadata();

  // What each case gives in each row, as the client shows the value.
  std::vector<std::vector<std::string>> expected(3);
  for (int row = 1; row <= 3; ++row) {
    std::string select;
    for (const Case& c : cases) {
      const char* expression = postgresql ? c.psql : c.sqlite;
      select += std::string(select.empty() ? "" : ", ") + "coalesce((" + (expression ? expression : "'-'") +
                ")" + (postgresql ? "::text" : "") + ", 'NULL')";
    }
    const std::string shown = db.Oracle("SELECT " + select + " FROM " + table + " WHERE id = " + std::to_string(row));
    std::vector<std::string> texts;
    for (std::size_t start = 0;;) {
      const std::size_t bar = shown.find('|', start);
      texts.push_back(shown.substr(start, bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    ASSERT_EQ(texts.size(), cases.size()) << shown;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      std::string& want = expected[row - 1].emplace_back(texts[i]);
      if (!(postgresql ? c.psql : c.sqlite)) {
        const int column = indexOf(c.column);
        want = Format(SZConvertionIsNotPossible, {column, GetSQLTypeName(metadata->GetColumnType(column)),
                                                  GetSQLTypeName(TypeOf(c.getter))});
      } else if (row == 2 && refused.count(c.column)) {
        want = refused[c.column];
      } else if (want != "NULL" && c.getter != Getter::String && c.getter != Getter::Wide) {
        want = SqlTimestampText(AnsiSqlDateToDateTime(want));
      }
    }
  }

  for (const bool cachedKind : {false, true}) {
    SCOPED_TRACE(cachedKind ? "cached" : "read on the recordset");
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetType(rtScrollInsensitive);
    if (cachedKind) statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT " + columns + " FROM " + table + " ORDER BY id");
    for (int row = 1; row <= 3; ++row) {
      ASSERT_TRUE(rows->Next()) << "row " << row;
      for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(row) + " " + c.column + " getter " +
                     std::to_string(static_cast<int>(c.getter)));
        EXPECT_EQ(Outcome(*rows, indexOf(c.column), c.getter, c.column == std::string("y")), expected[row - 1][i]);
      }
    }
    EXPECT_FALSE(rows->Next());
    // Back on the row: its refusal again.
    ASSERT_TRUE(rows->MoveAbsolute(2));
    EXPECT_EQ(Outcome(*rows, indexOf("ts"), Getter::String, false), refused["ts"]);
    EXPECT_EQ(rows->GetInt(1), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Peers, AdoResultKinds, testing::Values(Peer::SQLite, Peer::PostgreSQL), PeerName);

}  // namespace
