// The getters of SQLite results at the edges of what they hold: a value is
// read exactly or refused by name, on a forward-only and an updatable result
// alike; a value refused leaves its row and the rest of the result readable.

#include "tests/sql/drivers/sqlite/sqlite_test_support.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "sql/core/sql_exception.h"
#include "sql/core/sysutils.h"
#include "tests/sql/drivers/narrow_floats.h"

namespace sqlite_test {
namespace {

using Getter = std::function<std::string(IZResultSet&)>;

const Getter kBoolean = [](IZResultSet& r) { return std::string(r.GetBoolean(1) ? "true" : "false"); };
const Getter kByte = [](IZResultSet& r) { return std::to_string(r.GetByte(1)); };
const Getter kShort = [](IZResultSet& r) { return std::to_string(r.GetShort(1)); };
const Getter kInt = [](IZResultSet& r) { return std::to_string(r.GetInt(1)); };
const Getter kLong = [](IZResultSet& r) { return std::to_string(r.GetLong(1)); };
const Getter kDate = [](IZResultSet& r) { return std::string(SqlTimestampText(r.GetDate(1)).c_str()); };
const Getter kTime = [](IZResultSet& r) { return std::string(SqlTimeText(r.GetTime(1)).c_str()); };
const Getter kStamp = [](IZResultSet& r) { return std::string(SqlTimestampText(r.GetTimestamp(1)).c_str()); };
const Getter kText = [](IZResultSet& r) { return std::string(r.GetString(1).c_str()); };
const Getter kFloat = [](IZResultSet& r) { return std::to_string(r.GetFloat(1)); };
const Getter kDouble = [](IZResultSet& r) { return std::to_string(r.GetDouble(1)); };

// The getter's reading of the first row, or "!" and the refusal's text.
std::string Reading(IZConnection* connection, TZResultSetConcurrency concurrency, const std::string& sql,
                    const Getter& getter) {
  try {
    Ref<IZStatement> statement = connection->CreateStatement();
    statement->SetResultSetConcurrency(concurrency);
    Ref<IZResultSet> rows = statement->ExecuteQuery(sql.c_str());
    if (!rows->Next()) return "no row";
    return getter(*rows);
  } catch (const Exception& e) {
    return "!" + std::string(e.Message().c_str());
  }
}

// The text of the refusal read raises, or "read" when it raises none.
std::string Refusal(const std::function<void()>& read) {
  try {
    read();
    return "read";
  } catch (const EZSQLException& e) {
    return e.Message().c_str();
  }
}

struct Case {
  std::string Sql;
  Getter Get;
  std::string Expected;  // the reading, or "!" and the refusal
};

void ExpectReadings(IZConnection* connection, const std::vector<Case>& cases) {
  for (TZResultSetConcurrency concurrency : {rcReadOnly, rcUpdatable})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Sql + (concurrency == rcUpdatable ? " (updatable)" : " (read-only)"));
      EXPECT_EQ(Reading(connection, concurrency, c.Sql, c.Get), c.Expected);
    }
}

std::string Refused(const std::string& value, const std::string& column, const std::string& what,
                    bool field = true) {
  return "!The value '" + value + "' of column " + column + " is not " + what + (field ? " that a field can hold" : "");
}

// A column of no declared type holds whatever was stored: a Boolean reads 0,
// 1 or a word for them, a moment reads one of the SQL forms, and anything
// else is refused.
TEST_F(SQLiteTest, AValueOfNoDeclaredTypeIsReadExactlyOrRefusedByName) {
  Tool("CREATE TABLE u (id INTEGER, v);"
       "INSERT INTO u VALUES (1, 'maybe'), (2, 200), (3, '1'), (4, 1.5), (5, 9223372036854775807), (6, 'yes'),"
       " (7, 0), (8, ''), (9, '2024-02-29 10:11:12'), (10, '24:00:00'), (11, '1899-12-29 06:00:00'),"
       " (12, '-00:00:01'), (13, 'F'), (14, -1);");
  ASSERT_EQ(Tool("SELECT typeof(v) FROM u WHERE id IN (2, 3, 4) ORDER BY id;"), "integer\ntext\nreal");
  auto v = [](int id) { return "SELECT v FROM u WHERE id = " + std::to_string(id); };
  ExpectReadings(Connect().get(), {
      {v(1), kDate, Refused("maybe", "v", "a date")},
      {v(1), kTime, Refused("maybe", "v", "a time")},
      {v(1), kStamp, Refused("maybe", "v", "a moment")},
      {v(1), kBoolean, Refused("maybe", "v", "a Boolean")},
      {v(2), kBoolean, Refused("200", "v", "a Boolean")},
      {v(2), kShort, "200"},
      {v(3), kBoolean, "true"},
      {v(3), kInt, "1"},
      {v(4), kBoolean, Refused("1.5", "v", "a Boolean")},
      {v(5), kBoolean, Refused("9223372036854775807", "v", "a Boolean")},
      {v(5), kLong, "9223372036854775807"},
      {v(6), kBoolean, "true"},
      {v(7), kBoolean, "false"},
      {v(8), kBoolean, Refused("", "v", "a Boolean")},
      {v(8), kDate, Refused("", "v", "a date")},
      {v(9), kDate, "2024-02-29 00:00:00"},
      {v(9), kStamp, "2024-02-29 10:11:12"},
      {v(9), kTime, "10:11:12"},
      {v(10), kTime, "24:00:00"},
      {v(11), kTime, "06:00:00"},
      {v(11), kDate, "1899-12-29 00:00:00"},
      {v(12), kTime, "-00:00:01"},
      {v(13), kBoolean, "false"},
      {v(14), kBoolean, Refused("-1", "v", "a Boolean")},
  });
}

// A date with a zero year, month or day (SQLite keeps any text) is no
// moment: refused by name, never read as null; an edit of its row is refused
// so, and the row stays as stored.
TEST_F(SQLiteTest, ADateWithAZeroPartIsRefusedByNameNeverReadAsNull) {
  Tool("CREATE TABLE z (id INTEGER, d DATE, ts DATETIME, name TEXT);"
       "INSERT INTO z VALUES (1, '0000-01-01', '0000-01-01 10:00:00', 'a'), (2, '2024-00-10', '2024-02-00 10:00:00', 'b'),"
       " (3, '0000-00-00', '0000-00-00 00:00:00', 'c');");
  auto q = [](const char* column, int id) { return std::string("SELECT ") + column + " FROM z WHERE id = " + std::to_string(id); };
  ExpectReadings(Connect().get(), {
      {q("d", 1), kDate, Refused("0000-01-01", "d", "a date", false)},
      {q("ts", 1), kStamp, Refused("0000-01-01 10:00:00", "ts", "a moment", false)},
      {q("ts", 1), kDate, Refused("0000-01-01 10:00:00", "ts", "a moment", false)},
      {q("d", 2), kStamp, Refused("2024-00-10", "d", "a date", false)},
      {q("ts", 2), kStamp, Refused("2024-02-00 10:00:00", "ts", "a moment", false)},
      {q("d", 3), kDate, Refused("0000-00-00", "d", "a date", false)},
      {q("ts", 3), kStamp, Refused("0000-00-00 00:00:00", "ts", "a moment", false)},
      {q("d", 1), kText, Refused("0000-01-01", "d", "a date", false)},
  });
  Ref<IZConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, d, ts, name FROM z WHERE id = 1");
  ASSERT_TRUE(rows->Next());
  rows->UpdateString(4, "edited");
  EXPECT_EQ(Refusal([&] { rows->UpdateRow(); }), "The value '0000-01-01' of column d is not a date");
  EXPECT_EQ(Tool("SELECT d || ' ' || ts || ' ' || name FROM z WHERE id = 1;"), "0000-01-01 0000-01-01 10:00:00 a");
}

// A TIME column's text is given as stored, the end of a day too; a moment
// stored in it gives its time of day, before day 0 as after it. A time with
// a zone offset or a fraction finer than a microsecond is refused by name.
TEST_F(SQLiteTest, ATimeColumnGivesItsTextAndTheTimeOfDayOfAMoment) {
  Tool("CREATE TABLE t (id INTEGER, v TIME);"
       "INSERT INTO t VALUES (1, '24:00:00'), (2, '1899-12-29 06:00:00'), (3, '1899-12-30 18:00:00'),"
       " (4, '10:11:12+05:00'), (5, '10:11:12.1234567'), (6, '-10:11:12.123456');");
  ASSERT_EQ(Tool("SELECT typeof(v) || ' ' || v FROM t WHERE id = 1;"), "text 24:00:00");
  auto v = [](int id) { return "SELECT v FROM t WHERE id = " + std::to_string(id); };
  ExpectReadings(Connect().get(), {
      {v(1), kText, "24:00:00"},
      {v(1), kTime, "24:00:00"},
      {v(2), kTime, "06:00:00"},
      {v(3), kTime, "18:00:00"},
      {v(4), kTime, Refused("10:11:12+05:00", "v", "a time", false)},
      {v(5), kTime, Refused("10:11:12.1234567", "v", "a time", false)},
      {v(6), kTime, "-10:11:12.123456"},
  });
}

// A time among plain ones, where a cache stores its rows by a plan of their
// columns, reads as it does alone, and a text that only starts as a plain
// time (a zero byte after it, a comma for the point, a character just past
// '9' for a digit) is refused on both ways, never read as that time.
TEST_F(SQLiteTest, ATimeAmongPlainOnesInACacheReadsAsItDoesAlone) {
  const std::pair<const char*, const char*> odd[] = {
      {"'10:11:12' || char(0)", nullptr}, {"'10:11:12.5' || char(0) || '1'", nullptr}, {"'10:11:12,5'", nullptr},
      {"'10:1::12'", nullptr},           {"'1;:11:12'", nullptr},                     {"'10:11:1?'", nullptr},
      {"'12:60:00'", nullptr},           {"'10:11:12.'", "10:11:12"},                  {"'24:00:00'", "24:00:00"},
      {"'99:59:59.999999'", "99:59:59.999999"}};
  std::string sql = "CREATE TABLE t (id INTEGER PRIMARY KEY, v TIME);";
  int id = 0;
  for (const auto& [value, read] : odd) {
    for (int k = 0; k < 3; ++k)
      sql += "INSERT INTO t VALUES (" + std::to_string(++id) + ", '0" + std::to_string(k) + ":04:05');";
    sql += "INSERT INTO t VALUES (" + std::to_string(++id) + ", " + value + ");";
  }
  Tool(sql);
  Ref<IZConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT v FROM t ORDER BY id");
  for (int row = 1; row <= id; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_TRUE(rows->Next());
    std::string cached;
    try {
      cached = kTime(*rows);
    } catch (const Exception& e) {
      cached = "!" + std::string(e.Message().c_str());
    }
    const std::string alone = "SELECT v FROM t WHERE id = " + std::to_string(row);
    EXPECT_EQ(cached, Reading(connection.get(), rcReadOnly, alone, kTime));
    if (row % 4 != 0) {
      EXPECT_EQ(cached, "0" + std::to_string(row % 4 - 1) + ":04:05");
    } else if (const char* read = odd[row / 4 - 1].second) {
      EXPECT_EQ(cached, read);
    } else {
      EXPECT_TRUE(cached.starts_with("!The value '")) << odd[row / 4 - 1].first << ": " << cached;
    }
  }
  EXPECT_FALSE(rows->Next());
}

// Whole numbers at the first value beyond each getter, on either side, in a
// column of that width and through a wider column's getters.
TEST_F(SQLiteTest, WholeNumbersAreRefusedFromTheFirstValueBeyondTheGetter) {
  Tool("CREATE TABLE n (id INTEGER, b TINYINT, s SMALLINT, i INT, l BIGINT, x);"
       "INSERT INTO n VALUES (1, 127, 32767, 2147483647, 128, '9223372036854775807'),"
       " (2, -128, -32768, -2147483648, -129, '9223372036854775808'),"
       " (3, 128, 32768, 2147483648, 32768, '-9223372036854775809'),"
       " (4, -129, -32769, -2147483649, -32769, NULL),"
       " (5, NULL, NULL, NULL, 2147483648, NULL), (6, NULL, NULL, NULL, -2147483649, NULL);");
  auto q = [](const char* column, int id) { return std::string("SELECT ") + column + " FROM n WHERE id = " + std::to_string(id); };
  // Each refusal names the value and its column, whether the column's own
  // width or the getter's refuses it.
  auto notHeld = [](const char* column, const char* value, int bits) {
    return Refused(value, column, (bits == 8 ? "an " : "a ") + std::to_string(bits) + "-bit integer");
  };
  ExpectReadings(Connect().get(), {
      {q("b", 1), kByte, "127"}, {q("b", 2), kByte, "-128"},
      {q("b", 3), kByte, notHeld("b", "128", 8)}, {q("b", 4), kByte, notHeld("b", "-129", 8)},
      {q("s", 1), kShort, "32767"}, {q("s", 2), kShort, "-32768"},
      {q("s", 3), kShort, notHeld("s", "32768", 16)}, {q("s", 4), kShort, notHeld("s", "-32769", 16)},
      {q("i", 1), kInt, "2147483647"}, {q("i", 2), kInt, "-2147483648"},
      {q("i", 3), kInt, notHeld("i", "2147483648", 32)}, {q("i", 4), kInt, notHeld("i", "-2147483649", 32)},
      {q("l", 1), kByte, notHeld("l", "128", 8)}, {q("l", 2), kByte, notHeld("l", "-129", 8)},
      {q("l", 3), kShort, notHeld("l", "32768", 16)}, {q("l", 4), kShort, notHeld("l", "-32769", 16)},
      {q("l", 5), kInt, notHeld("l", "2147483648", 32)}, {q("l", 6), kInt, notHeld("l", "-2147483649", 32)},
      {q("x", 1), kLong, "9223372036854775807"},
      {q("x", 2), kLong, Refused("9223372036854775808", "x", "a whole number")},
      {q("x", 3), kLong, Refused("-9223372036854775809", "x", "a whole number")},
  });
  // A cache that fetches all its rows at once stores them by a plan of their
  // columns: there too the value beyond its column is refused, never wrapped.
  Ref<IZConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT i FROM n WHERE id IN (1, 4) ORDER BY id");
  ASSERT_TRUE(rows->Last());
  EXPECT_EQ(Refusal([&] { rows->GetInt(1); }), notHeld("i", "-2147483649", 32).substr(1));
}

// GetFloat refuses by name a double beyond a float or too small for one,
// never an infinity or 0; the text of a moment or a time keeps its fraction
// of a second.
TEST_F(SQLiteTest, FloatsAndTheTextsOfMomentsAreExactOrRefusedByName) {
  Tool("CREATE TABLE f (id INTEGER, r REAL, d DOUBLE, ts DATETIME, tm TIME);"
       "INSERT INTO f VALUES (1, 1e300, 1e300, '2024-02-29 10:11:12.5', '10:11:12.25'),"
       " (2, -1e-50, -1e-50, '1899-12-29 23:59:59.999999', '-00:00:00.5'), (3, 0.5, 0.5, NULL, NULL),"
       " (4, 1e-310, -1e-310, NULL, NULL), (5, NULL, NULL, '2024-02-29 10:11:12.1234567', '10:11:12.1234567'),"
       " (6, NULL, NULL, '2024-02-29 10:11:12.1234560', NULL), (7, NULL, NULL, '2400-01-01 10:11:12.000001', NULL);");
  auto q = [](const char* column, int id) { return std::string("SELECT ") + column + " FROM f WHERE id = " + std::to_string(id); };
  ExpectReadings(Connect().get(), {
      {q("r", 1), kFloat, Refused("1E300", "r", "a float")},
      {q("d", 1), kFloat, Refused("1E300", "d", "a float")},
      {q("r", 2), kFloat, Refused("-1E-50", "r", "a float")},
      {q("d", 2), kFloat, Refused("-1E-50", "d", "a float")},
      {q("d", 3), kFloat, "0.500000"},
      {q("r", 4), kFloat, Refused("1E-310", "r", "a float")},
      {q("d", 4), kFloat, Refused("-1E-310", "d", "a float")},
      {q("ts", 1), kText, "2024-02-29 10:11:12.5"},
      {q("tm", 1), kText, "10:11:12.25"},
      {q("ts", 2), kText, "1899-12-29 23:59:59.999999"},
      {q("tm", 2), kText, "-00:00:00.5"},
      // A digit past the microseconds is no part of a value: never rounded away.
      {q("ts", 5), kText, Refused("2024-02-29 10:11:12.1234567", "ts", "a moment", false)},
      {q("ts", 5), kStamp, Refused("2024-02-29 10:11:12.1234567", "ts", "a moment", false)},
      {q("tm", 5), kText, Refused("10:11:12.1234567", "tm", "a time", false)},
      {q("ts", 6), kText, "2024-02-29 10:11:12.123456"},
      // Past 2079 a step of the day number is over a microsecond.
      {q("ts", 7), kStamp, Refused("2400-01-01 10:11:12.000001", "ts", "a moment", false)},
  });
}

// An INTEGER or a REAL that a double or a float does not hold is refused
// by name, never read as a neighbour.
TEST_F(SQLiteTest, ANumberADoubleOrFloatDoesNotHoldIsRefusedByName) {
  Tool("CREATE TABLE h (id INTEGER, n INTEGER, r REAL);"
       "INSERT INTO h VALUES (1, 9007199254740993, 123456789.125), (2, 16777217, 0.1), (3, 16777216, NULL),"
       " (4, NULL, 0.30000001);");
  auto q = [](const char* column, int id) { return std::string("SELECT ") + column + " FROM h WHERE id = " + std::to_string(id); };
  narrow_floats::ExpectNarrowFloats(Connect().get(), {
      {q("n", 1), false, "!9007199254740993"}, {q("n", 1), true, "!9007199254740993"},
      {q("n", 2), true, "!16777217"},          {q("n", 2), false, "16777217"},
      {q("n", 3), true, "16777216"},
  }, "n");
  narrow_floats::ExpectNarrowFloats(Connect().get(), {
      {q("r", 1), true, "!123456789.125"}, {q("r", 1), false, "123456789.125"},
      {q("r", 2), true, "0.1"},            {q("r", 2), false, "0.1"},
      // Its nearest single is 0.3, another number.
      {q("r", 4), true, "!0.30000001"},    {q("r", 4), false, "0.30000001"},
  }, "r");
}

// A number's text with anything after it (stored as text by another
// program) is no number: refused by name, never read as its prefix.
TEST_F(SQLiteTest, ANumberTextWithAnythingAfterItIsRefusedByName) {
  Tool("CREATE TABLE g (id INTEGER, r REAL, m NUMERIC);"
       "INSERT INTO g VALUES (1, '12abc', '12abc'), (2, '1.5e', '0x10'), (3, 2.5, 7);");
  ASSERT_EQ(Tool("SELECT typeof(r) || typeof(m) FROM g WHERE id < 3 ORDER BY id;"), "texttext\ntexttext");
  auto q = [](const char* column, int id) { return std::string("SELECT ") + column + " FROM g WHERE id = " + std::to_string(id); };
  ExpectReadings(Connect().get(), {
      {q("r", 1), kDouble, Refused("12abc", "r", "a number", false)},
      {q("m", 1), kDouble, Refused("12abc", "m", "a number", false)},
      {q("r", 2), kDouble, Refused("1.5e", "r", "a number", false)},
      {q("m", 2), kFloat, Refused("0x10", "m", "a number", false)},
      {q("r", 3), kDouble, "2.500000"},
  });
}

// A DATE column holds days: a time of day stored beside one (by another
// program) is refused by name at every getter, never read as its day alone,
// on the planned and the general way; an edit of its row is refused so, and
// the row stays as stored.
TEST_F(SQLiteTest, ADateColumnHoldingATimeOfDayIsRefusedByName) {
  Tool("CREATE TABLE dd (id INTEGER, d DATE, name TEXT);"
       "INSERT INTO dd VALUES (1, '2024-02-29', 'a'), (2, '2024-02-29 10:00:00', 'b'), (3, '2024-03-01T00:00:00.5', 'c'),"
       " (4, '2024-03-01 00:00:00', 'd'), (5, '2024-03-02 10:00', 'e');");
  auto q = [](int id) { return "SELECT d FROM dd WHERE id = " + std::to_string(id); };
  const std::string refusal = Refused("2024-02-29 10:00:00", "d", "a date", false);
  ExpectReadings(Connect().get(), {
      {q(2), kDate, refusal},
      {q(2), kStamp, refusal},
      {q(2), kText, refusal},
      {q(4), kStamp, "2024-03-01 00:00:00"},
  });
  Ref<IZConnection> connection = Connect();
  Ref<IZResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT d FROM dd ORDER BY id");
  std::vector<std::string> read;
  while (rows->Next()) {
    std::string text;
    const std::string refused = Refusal([&] { text = SqlTimestampText(rows->GetTimestamp(1)).c_str(); });
    read.push_back(refused == "read" ? text : refused);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"2024-02-29 00:00:00", refusal.substr(1),
                                            Refused("2024-03-01T00:00:00.5", "d", "a date", false).substr(1),
                                            "2024-03-01 00:00:00",
                                            Refused("2024-03-02 10:00", "d", "a date", false).substr(1)}));
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  rows = statement->ExecuteQuery("SELECT id, d, name FROM dd WHERE id = 2");
  ASSERT_TRUE(rows->Next());
  rows->UpdateString(3, "edited");
  EXPECT_EQ(Refusal([&] { rows->UpdateRow(); }), refusal.substr(1));
  EXPECT_EQ(Tool("SELECT d || ' ' || name FROM dd WHERE id = 2;"), "2024-02-29 10:00:00 b");
}

// The library keeps an INTEGER, a row id too, in 64 bits: each reads whole
// through the 64-bit getters and its text, on the planned and the general
// way, a narrower getter refuses it by name, and an edit finds its row by a
// row id past 2^31.
TEST_F(SQLiteTest, AnIntegerColumnKeepsItsSixtyFourBits) {
  Tool("CREATE TABLE big (id INTEGER PRIMARY KEY, n INTEGER, note TEXT);"
       "INSERT INTO big VALUES (3000000000, 9007199254740993, 'a'), (-9223372036854775808, 9223372036854775807, 'b'),"
       " (5, -2147483649, 'c');");
  ExpectReadings(Connect().get(), {
      {"SELECT id FROM big WHERE note = 'a'", kLong, "3000000000"},
      {"SELECT n FROM big WHERE note = 'a'", kText, "9007199254740993"},
      {"SELECT id FROM big WHERE note = 'b'", kText, "-9223372036854775808"},
      {"SELECT id FROM big WHERE note = 'a'", kInt, Refused("3000000000", "id", "a 32-bit integer")},
  });
  Ref<IZConnection> connection = Connect();
  Ref<IZStatement> statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, n, note FROM big ORDER BY note");
  EXPECT_EQ(rows->GetMetadata()->GetColumnType(2), stLong);
  std::vector<std::string> read;
  while (rows->Next()) read.push_back(std::to_string(rows->GetLong(1)) + " " + std::to_string(rows->GetLong(2)));
  EXPECT_EQ(read, (std::vector<std::string>{"3000000000 9007199254740993", "-9223372036854775808 9223372036854775807",
                                            "5 -2147483649"}));
  ASSERT_TRUE(rows->First());
  rows->UpdateLong(2, -9223372036854775807 - 1);
  rows->UpdateString(3, "edited");
  rows->UpdateRow();
  EXPECT_EQ(Tool("SELECT id || ' ' || n || ' ' || note FROM big ORDER BY id;"),
            "-9223372036854775808 9223372036854775807 b\n5 -2147483649 c\n3000000000 -9223372036854775808 edited");
}

// The names of 8-byte integers give 64-bit columns as INTEGER does: each
// value reads whole on either result kind, a narrower getter refuses it by
// name, and an edit writes it back whole.
TEST_F(SQLiteTest, EveryEightByteIntegerNameKeepsItsSixtyFourBits) {
  Tool("CREATE TABLE wide (id INTEGER PRIMARY KEY, a INT8, b INT64, c UNSIGNED BIG INT);"
       "INSERT INTO wide VALUES (1, 9223372036854775807, -9223372036854775808, 3000000000);");
  ExpectReadings(Connect().get(), {
      {"SELECT a FROM wide", kLong, "9223372036854775807"},
      {"SELECT b FROM wide", kLong, "-9223372036854775808"},
      {"SELECT c FROM wide", kLong, "3000000000"},
      {"SELECT c FROM wide", kText, "3000000000"},
      {"SELECT a FROM wide", kInt, Refused("9223372036854775807", "a", "a 32-bit integer")},
  });
  Ref<IZStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, a, b, c FROM wide");
  for (int column = 2; column <= 4; ++column) EXPECT_EQ(rows->GetMetadata()->GetColumnType(column), stLong);
  ASSERT_TRUE(rows->Next());
  rows->UpdateLong(2, -9223372036854775807 - 1);
  rows->UpdateLong(3, 9223372036854775807);
  rows->UpdateLong(4, -3000000000);
  rows->UpdateRow();
  EXPECT_EQ(Tool("SELECT a || ' ' || b || ' ' || c FROM wide;"), "-9223372036854775808 9223372036854775807 -3000000000");
}

// An unsigned integer column of another system's spelling is one of 64
// signed bits to the library, which keeps a number past 2^63-1 as a REAL,
// a -1 as itself: each reads whole or is refused by its column, and an edit
// of its row writes the others back as they were.
TEST_F(SQLiteTest, AnUnsignedIntegerColumnKeepsItsSixtyFourBitsOrRefusesByName) {
  Tool("CREATE TABLE un (id INTEGER PRIMARY KEY, a INTEGER UNSIGNED, b BIGINT UNSIGNED, c INT UNSIGNED,"
       " d TINYINT UNSIGNED, note TEXT);"
       "INSERT INTO un VALUES (1, 18446744073709551615, '9223372036854775808', 4294967295, 255, 'past'),"
       " (2, -1, -1, -1, -1, 'negative'), (3, 9223372036854775807, 3000000000, 3000000000, 200, 'edge');");
  ASSERT_EQ(Tool("SELECT typeof(a) || typeof(b) FROM un WHERE id = 1;"), "realreal");
  auto q = [](const char* column, int id) { return std::string("SELECT ") + column + " FROM un WHERE id = " + std::to_string(id); };
  ExpectReadings(Connect().get(), {
      {q("a", 3), kLong, "9223372036854775807"},
      {q("a", 3), kText, "9223372036854775807"},
      {q("b", 3), kLong, "3000000000"},
      {q("c", 3), kLong, "3000000000"},
      {q("c", 1), kText, "4294967295"},
      {q("d", 1), kShort, "255"},
      {q("a", 2), kLong, "-1"},
      {q("b", 2), kText, "-1"},
      {q("a", 1), kLong, Refused("1.8446744073709552E19", "a", "a whole number", false)},
      {q("a", 1), kText, Refused("1.8446744073709552E19", "a", "a whole number", false)},
      {q("b", 1), kDouble, Refused("9.223372036854776E18", "b", "a whole number", false)},
      {q("c", 3), kInt, Refused("3000000000", "c", "a 32-bit integer")},
  });
  for (const char* column : {"a", "b", "c", "d"}) {
    Ref<IZStatement> statement = Connect()->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    EXPECT_EQ(statement->ExecuteQuery(std::string("SELECT ") + column + " FROM un")->GetMetadata()->GetColumnType(1),
              std::string(column) == "d" ? stShort : stLong) << column;
  }
  Ref<IZStatement> statement = Connect()->CreateStatement();
  statement->SetResultSetConcurrency(rcUpdatable);
  Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, a, b, c, d, note FROM un ORDER BY id");
  for (int id = 1; id <= 3; ++id) {
    ASSERT_TRUE(rows->Next());
    rows->UpdateString(6, "edited");
    const std::string refused = Refusal([&] { rows->UpdateRow(); });
    EXPECT_EQ(refused, id == 1 ? Refused("1.8446744073709552E19", "a", "a whole number", false).substr(1) : "read");
    if (id == 1) rows->CancelRowUpdates();
  }
  EXPECT_EQ(Tool("SELECT group_concat(typeof(a) || ':' || a || ' ' || typeof(b) || ':' || b || ' ' || c || ' ' || d || ' ' ||"
                 " note, ',') FROM (SELECT * FROM un ORDER BY id);"),
            "real:1.84467440737096e+19 real:9.22337203685478e+18 4294967295 255 past,"
            "integer:-1 integer:-1 -1 -1 edited,"
            "integer:9223372036854775807 integer:3000000000 3000000000 200 edited");
}

// A value its column's type cannot hold is refused at its getter, by name,
// on every read: the row's other columns and the other rows read as usual,
// so a table holding one can still be read and copied but for that value.
TEST_F(SQLiteTest, AValueItsColumnCannotHoldIsRefusedAtItsGetterOnly) {
  Tool("CREATE TABLE r (id INTEGER, b BOOLEAN, m SMALLINT, name TEXT);"
       "INSERT INTO r VALUES (1, 2, 40000, 'first'), (2, 1, 7, 'second'), (3, -1, 0, 'third');");
  for (TZResultSetConcurrency concurrency : {rcReadOnly, rcUpdatable}) {
    SCOPED_TRACE(concurrency == rcUpdatable ? "updatable" : "read-only");
    Ref<IZStatement> statement = Connect()->CreateStatement();
    statement->SetResultSetConcurrency(concurrency);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, b, m, name FROM r ORDER BY id");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetInt(1), 1);
    EXPECT_EQ(rows->GetString(4), "first");
    for (int read = 0; read < 2; ++read) {
      EXPECT_EQ(Refusal([&] { rows->GetBoolean(2); }), "The value '2' of column b is not a Boolean");
      EXPECT_EQ(Refusal([&] { rows->GetString(3); }),
                "The value '40000' of column m is not a 16-bit integer that a field can hold");
    }
    ASSERT_TRUE(rows->Next());
    EXPECT_TRUE(rows->GetBoolean(2));
    EXPECT_EQ(rows->GetShort(3), 7);
    EXPECT_EQ(rows->GetString(4), "second");
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(Refusal([&] { rows->GetBoolean(2); }), "The value '-1' of column b is not a Boolean");
    EXPECT_FALSE(rows->Next());
  }
}

// A NUMERIC or DECIMAL column keeps a whole number in 64 bits; its field
// holds a double, which keeps 53: a number beyond them is refused by name,
// never read as its neighbour, on the planned and the general way alike.
TEST_F(SQLiteTest, AWholeNumberADoubleCannotKeepIsRefusedByName) {
  Tool("CREATE TABLE q (id INTEGER, m NUMERIC, k DECIMAL(10,2));"
       "INSERT INTO q VALUES (1, 1.5, 1), (2, 9007199254740992, 2), (3, 9007199254740993, -9223372036854775807),"
       " (4, -9223372036854775808, 4);");
  ASSERT_EQ(Tool("SELECT typeof(m) || typeof(k) FROM q WHERE id = 3;"), "integerinteger");
  const std::vector<std::string> expected = {
      "1.5", "1", "9007199254740992", "2", "The value '9007199254740993' of column m is not a double",
      "The value '-9223372036854775807' of column k is not a double", "-9.223372036854776E18", "4"};
  for (TZResultSetConcurrency concurrency : {rcReadOnly, rcUpdatable}) {
    SCOPED_TRACE(concurrency == rcUpdatable ? "updatable" : "read-only");
    Ref<IZStatement> statement = Connect()->CreateStatement();
    statement->SetResultSetConcurrency(concurrency);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT m, k FROM q ORDER BY id");
    std::vector<std::string> read;
    while (rows->Next())
      for (int column : {1, 2}) {
        std::string text;
        const std::string refusal = Refusal([&] { text = rows->GetString(column).c_str(); });
        read.push_back(refusal == "read" ? text : refusal);
      }
    EXPECT_EQ(read, expected);
  }
}

}  // namespace
}  // namespace sqlite_test
