// An edit or a delete reaches the very row the user sees, or is refused by
// name with the table as it was. Each table holds two rows told apart only
// by one column that a careless row condition leaves out or compares loosely
// (a TEXT, BLOB, JSON or BIT value, a BLOB past a long shared prefix, letter
// case under a _ci collation, trailing blanks under a padding one, a DATE,
// TIME or DATETIME, a FLOAT the client reads rounded or reads back exactly
// (also one whose six digits are no float's double), a FLOAT(M,D) or
// DOUBLE(M,D) read rounded to its places,
// an ON UPDATE time stamp (to the microsecond too), an invisible column, a
// key the query does not select in whole or in part or selects renamed, a
// spatial value, an accent under a _ci collation, a zero byte ending a
// VARBINARY, a VARCHAR past 9,000 bytes, a DOUBLE's last bit, an INET6 or
// UUID, a generated column beside,
// bytes with no character in the column's character set, which the server
// sends as "?", a DECIMAL of more digits than a double keeps, as the key or
// not, a unique index over NULLs whose name starts like the primary key's, the
// case of Czech letters in a column of another character set, an empty TEXT
// or BLOB beside a NULL one, letters equal under a latin1 or a unicode
// collation, a trailing blank in a ucs2 column), and row 2 is
// changed after each way of reaching it, in every update, where and cached
// mode. The command-line client reads
// every column of every row back, and the table is judged as a multiset.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/rtl/format.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/core/dbc/generic_resolver.h"
#include "sql/drivers/mysql/mysql_result_set.h"
#include "tests/fixtures/mariadb/client_session.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/row_lines.h"

namespace {

// kUnread: a value of the rows cannot be read exactly: it is refused by
// name when read, and so is a change of its row.
enum class Outcome { kRowTwo, kRefused, kUnread };
enum class Reach { kNext, kPrior, kLocate };

struct RowCase {
  const char* name;
  // The table's columns (each case its own table, ri<case>, so that no
  // listing of another case's table is in the way) and three rows; row 2
  // in `order` is the one changed. `columns` are read back exactly, by
  // expressions where the plain text would round.
  const char* table;
  std::vector<std::string> columns;
  const char* select;
  const char* order;
  // A field and value Locate finds row 2 by; none: not reached by Locate.
  const char* locateField;
  const char* locateValue;
  Outcome outcome;
  // The columns a refusal names; by the key, where the where mode takes it.
  const char* compared;
  const char* comparedByKey = nullptr;
  // kUnread: the character set the refusal names (none: a FLOAT), and the
  // text of row 2, which the server sends alike for other values.
  const char* charset = nullptr;
  const char* sentAlike = "x?";
};

const RowCase kCases[] = {
    {"a TEXT tells the rows apart", "s VARCHAR(5), m TEXT, n INT", {"s", "m", "n"}, "s, m, n", "s, m",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a BLOB tells the rows apart", "s VARCHAR(5), b BLOB, n INT", {"s", "b", "n"}, "s, b, n", "s, b",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a JSON value tells the rows apart", "s VARCHAR(5), j JSON, n INT", {"s", "j", "n"}, "s, j, n", "s, j",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a BIT value tells the rows apart", "s VARCHAR(5), b BIT(10), n INT", {"s", "b", "n"}, "s, b, n", "s, b",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"letter case under a _ci collation", "s VARCHAR(5) COLLATE utf8mb4_general_ci, n INT", {"s", "n"}, "s, n",
     "CAST(s AS BINARY)", "s", "a", Outcome::kRowTwo, ""},
    {"a trailing blank under a padding collation", "s VARCHAR(5) COLLATE utf8mb4_bin, n INT", {"s", "n"}, "s, n",
     "HEX(s)", "s", "a ", Outcome::kRowTwo, ""},
    {"only an ON UPDATE time stamp", "s VARCHAR(5), n INT, t TIMESTAMP NOT NULL DEFAULT '2001-01-01' ON UPDATE"
     " CURRENT_TIMESTAMP", {"s", "n", "t"}, "s, n, t", "s, t", nullptr, nullptr, Outcome::kRefused, "s, n"},
    {"only the key, which the query does not select", "id INT PRIMARY KEY, s VARCHAR(5), n INT",
     {"id", "s", "n"}, "s, n", "id", nullptr, nullptr, Outcome::kRefused, "s, n"},
    {"only the part of a key the query does not select", "a INT, b INT, n INT, PRIMARY KEY (a, b)",
     {"a", "b", "n"}, "a, n", "a, b", nullptr, nullptr, Outcome::kRefused, "a, n"},
    {"a column beside the key the query does not select", "id INT PRIMARY KEY, s VARCHAR(5), n INT",
     {"id", "s", "n"}, "s, n", "id", "s", "w", Outcome::kRowTwo, ""},
    {"the key beside letter case", "id INT PRIMARY KEY, s VARCHAR(5) COLLATE utf8mb4_general_ci, n INT",
     {"id", "s", "n"}, "id, s, n", "id", "s", "a", Outcome::kRowTwo, ""},
    {"only an invisible column", "s VARCHAR(5), n INT, h INT INVISIBLE", {"s", "n", "h"}, "s, n", "h", nullptr,
     nullptr, Outcome::kRefused, "s, n"},
    {"a FLOAT the client reads rounded", "f FLOAT, s VARCHAR(5), n INT", {"f+0e0", "s", "n"}, "f, s, n", "f",
     nullptr, nullptr, Outcome::kUnread, "", nullptr, nullptr, "1.5"},
    {"a FLOAT key the client reads rounded", "f FLOAT PRIMARY KEY, n INT", {"f+0e0", "n"}, "f, n", "f", nullptr,
     nullptr, Outcome::kUnread, "", nullptr, nullptr, "1234570"},
    {"a FLOAT the client reads back", "f FLOAT, s VARCHAR(5), n INT", {"f+0e0", "s", "n"}, "f, s, n", "f",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a BLOB sharing a long prefix", "s VARCHAR(5), b BLOB, n INT", {"s", "b", "n"}, "s, b, n", "s, b", nullptr,
     nullptr, Outcome::kRowTwo, ""},
    {"letter case and a trailing blank in a TEXT under a _ci collation", "m TEXT COLLATE utf8mb4_general_ci, n INT",
     {"m", "n"}, "m, n", "HEX(m)", nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a DATE", "s VARCHAR(5), d DATE, n INT", {"s", "d", "n"}, "s, d, n", "d", nullptr, nullptr, Outcome::kRowTwo,
     ""},
    {"a TIME's sign", "s VARCHAR(5), t TIME(6), n INT", {"s", "t", "n"}, "s, t, n", "t", nullptr, nullptr,
     Outcome::kRowTwo, ""},
    {"a DATETIME a microsecond apart", "s VARCHAR(5), m DATETIME(6), n INT", {"s", "m", "n"}, "s, m, n", "m",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"DATETIMEs a day apart in one month", "s VARCHAR(5), m DATETIME, n INT", {"s", "m", "n"}, "s, m, n", "m",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"nothing: the rows are equal in every column", "s VARCHAR(5), m TEXT, n INT", {"s", "m", "n"}, "s, m, n",
     "s, m", nullptr, nullptr, Outcome::kRowTwo, ""},
    {"cp1250 bytes with no character, sent as a real ? is", "s VARCHAR(5) CHARACTER SET cp1250, n INT", {"s", "n"},
     "s, n", "HEX(s)", nullptr, nullptr, Outcome::kUnread, "", nullptr, "cp1250"},
    {"big5 bytes with no character, sent as a real ? is", "s VARCHAR(5) CHARACTER SET big5, n INT", {"s", "n"},
     "s, n", "HEX(s)", nullptr, nullptr, Outcome::kUnread, "", nullptr, "big5"},
    {"a TEXT's cp1250 bytes with no character", "m TEXT CHARACTER SET cp1250, n INT", {"m", "n"}, "m, n", "HEX(m)",
     nullptr, nullptr, Outcome::kUnread, "", nullptr, "cp1250"},
    {"two texts of cp1250 bytes with no character, one sent as a real ? is", "s VARCHAR(5) CHARACTER SET cp1250, n INT",
     {"s", "n"}, "s, n", "HEX(s) DESC", nullptr, nullptr, Outcome::kUnread, "", nullptr, "cp1250", "y?"},
    {"a real ? in a cp1250 column", "s VARCHAR(5) CHARACTER SET cp1250, n INT", {"s", "n"}, "s, n", "HEX(s)", "s",
     "x?", Outcome::kRowTwo, ""},
    {"a DECIMAL key of more digits than a double's", "k DECIMAL(40,30) PRIMARY KEY, n INT", {"k", "n"}, "k, n", "k",
     "k", "1.000000000000000000000000000002", Outcome::kRowTwo, ""},
    {"DECIMALs of more digits than a double's, no key", "d DECIMAL(40,0), n INT", {"d", "n"}, "d, n", "d", "d",
     "1234567890123456789012345678901234567890", Outcome::kRowTwo, ""},
    {"a unique index named like the primary key, over NULLs", "k INT, s VARCHAR(5), n INT, UNIQUE KEY pri_k (k)",
     {"k", "s", "n"}, "k, s, n", "s", "s", "y", Outcome::kRowTwo, ""},
    {"Czech letters' case in a cp1250 column under its _ci collation",
     "s VARCHAR(5) CHARACTER SET cp1250 COLLATE cp1250_general_ci, n INT", {"s", "n"}, "s, n", "HEX(s)", "s",
     "kůň", Outcome::kRowTwo, ""},
    {"a spatial value", "s VARCHAR(5), p POINT, n INT", {"s", "p", "n"}, "s, p, n", "s, ST_Y(p)", nullptr, nullptr,
     Outcome::kRowTwo, ""},
    {"an accent under a _ci collation", "s VARCHAR(5) COLLATE utf8mb4_general_ci, n INT", {"s", "n"}, "s, n",
     "s, HEX(s)", "s", "\xe9", Outcome::kRowTwo, ""},
    {"a trailing zero byte in a VARBINARY", "b VARBINARY(5), n INT", {"b", "n"}, "b, n", "HEX(b)", nullptr,
     nullptr, Outcome::kRowTwo, ""},
    {"a long VARCHAR differing past 9000 bytes", "s VARCHAR(10000), n INT", {"s", "n"}, "s, n", "HEX(RIGHT(s,1))",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a DOUBLE's last bit", "d DOUBLE, n INT", {"d", "n"}, "d, n", "d", nullptr, nullptr, Outcome::kRowTwo, ""},
    {"an INET6", "a INET6, n INT", {"a", "n"}, "a, n", "a", nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a UUID", "u UUID, n INT", {"u", "n"}, "u, n", "u", nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a stored generated column beside", "s VARCHAR(5), n INT, g VARCHAR(5) AS (UPPER(s)) STORED",
     {"s", "n", "g"}, "s, n, g", "HEX(s)", nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a TIMESTAMP(6) ON UPDATE with a fraction", "s VARCHAR(5), n INT, t TIMESTAMP(6) NOT NULL DEFAULT '2001-01-01'"
     " ON UPDATE CURRENT_TIMESTAMP(6)", {"s", "n", "t"}, "s, n, t", "s, t", nullptr, nullptr, Outcome::kRefused,
     "s, n"},
    {"a key the query selects under another name", "id INT PRIMARY KEY, s VARCHAR(5), n INT", {"id", "s", "n"},
     "id AS k, s, n", "id", nullptr, nullptr, Outcome::kRowTwo, ""},
    {"FLOATs read exactly whose six digits are no float's double", "f FLOAT, e FLOAT, n INT",
     {"f+0e0", "e+0e0", "n"}, "f, e, n", "f, e", "f", "3.14159", Outcome::kRowTwo, ""},
    {"a FLOAT(M,D) and a DOUBLE(M,D) read rounded to their places", "g FLOAT(10,2), d DOUBLE(10,2), n INT",
     {"g+0e0", "d+0e0", "n"}, "g, d, n", "g, d", "g", "0.1", Outcome::kRowTwo, ""},    {"an empty TEXT beside a NULL one", "s VARCHAR(5), m TEXT, n INT", {"s", "m", "n"}, "s, m, n", "s, m IS NOT NULL",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a NULL TEXT beside an empty one", "s VARCHAR(5), m TEXT, n INT", {"s", "m", "n"}, "s, m, n", "s, m IS NULL",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"an empty BLOB beside a NULL one", "s VARCHAR(5), b BLOB, n INT", {"s", "b", "n"}, "s, b, n", "s, b IS NOT NULL",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"letters equal under a latin1 collation", "s VARCHAR(5) CHARACTER SET latin1 COLLATE latin1_swedish_ci, n INT",
     {"s", "n"}, "s, n", "s, HEX(s)", nullptr, nullptr, Outcome::kRowTwo, ""},
    {"a trailing blank in a ucs2 column", "s VARCHAR(5) CHARACTER SET ucs2, n INT", {"s", "n"}, "s, n", "HEX(s)",
     nullptr, nullptr, Outcome::kRowTwo, ""},
    {"ss and a sharp s under a unicode collation", "s VARCHAR(5) COLLATE utf8mb4_unicode_ci, n INT", {"s", "n"},
     "s, n", "s, HEX(s)", nullptr, nullptr, Outcome::kRowTwo, ""},
};

// The three rows of each case, in kCases' order, as INSERT takes them.
const char* const kRows[] = {
    "VALUES ('eva','one',1),('eva','two',1),('zed','x',1)",
    "VALUES ('eva',X'0100',1),('eva',X'0200',1),('zed',X'00',1)",
    "VALUES ('eva','{\"a\":1}',1),('eva','{\"a\":2}',1),('zed','[]',1)",
    "VALUES ('eva',b'1000000001',1),('eva',b'1000000010',1),('zed',b'0',1)",
    "VALUES ('A',1),('a',1),('b',1)",
    "VALUES ('a',1),('a ',1),('b',1)",
    "VALUES ('x',1,'2001-01-01'),('x',1,'2002-02-02'),('z',1,'2003-03-03')",
    "VALUES (1,'x',1),(2,'x',1),(3,'y',1)",
    "VALUES (1,1,1),(1,2,1),(2,1,1)",
    "VALUES (1,'x',1),(2,'w',1),(3,'x',1)",
    "VALUES (1,'A',1),(2,'a',1),(3,'b',1)",
    "(s, n, h) VALUES ('x',1,1),('x',1,2),('y',1,3)",
    "VALUES (1.5,'eva',1),(1.5000001,'eva',1),(3,'zed',1)",
    "VALUES (1,1),(1234567,1),(1234570,1)",
    "VALUES (0.1,'eva',1),(0.2,'eva',1),(0.3,'zed',1)",
    "VALUES ('eva',X'000102030405060708090A0B0C0D0E0F01',1),('eva',X'000102030405060708090A0B0C0D0E0F02',1),"
    "('zed',X'00',1)",
    "VALUES ('A ',1),('a',1),('b',1)",
    "VALUES ('x','2001-01-01',1),('x','2001-01-02',1),('z','2001-01-03',1)",
    "VALUES ('x','-00:00:01',1),('x','00:00:01',1),('z','34:00:00',1)",
    "VALUES ('x','2026-01-01 10:00:00',1),('x','2026-01-01 10:00:00.000001',1),('z','2027-01-01',1)",
    "VALUES ('x','2026-03-05 10:00:00',1),('x','2026-03-06 10:00:00',1),('z','2026-03-07 10:00:00',1)",
    "VALUES ('eva','one',1),('eva','one',1),('zed','x',1)",
    "VALUES ('x?',1),(_cp1250 X'7881',1),('z',1)",
    "VALUES ('x?',1),(_big5 X'78C840',1),('z',1)",
    "VALUES ('x?',1),(_cp1250 X'7881',1),('z',1)",
    "VALUES ('y?',1),(_cp1250 X'7881',1),(_cp1250 X'7981',1)",
    "VALUES ('a?',1),('x?',1),('z?',1)",
    "VALUES (1.000000000000000000000000000001,1),(1.000000000000000000000000000002,1),(3,1)",
    "VALUES (1234567890123456789012345678901234567891,1),(1234567890123456789012345678901234567890,1),(7,1)",
    "VALUES (NULL,'x',1),(NULL,'y',1),(3,'z',1)",
    "VALUES (_cp1250 X'4BF9F2',1),(_cp1250 X'6BF9F2',1),('z',1)",
    "VALUES ('eva',POINT(1,1),1),('eva',POINT(1,2),1),('zed',POINT(0,0),1)",
    "VALUES ('e',1),('\xc3\xa9',1),('f',1)",
    "VALUES (X'61',1),(X'6100',1),(X'62',1)",
    "VALUES (CONCAT(REPEAT('a',9500),'a'),1),(CONCAT(REPEAT('a',9500),'b'),1),(CONCAT(REPEAT('a',9500),'c'),1)",
    "VALUES (0.3,1),(0.30000000000000004,1),(0.5,1)",
    "VALUES ('::1',1),('::2',1),('::3',1)",
    "VALUES ('00000000-0000-0000-0000-000000000001',1),('00000000-0000-0000-0000-000000000002',1),"
    "('00000000-0000-0000-0000-000000000003',1)",
    "(s, n) VALUES ('a',1),('b',1),('c',1)",
    "(s, n, t) VALUES ('x',1,'2001-01-01 00:00:00.000001'),('x',1,'2001-01-01 00:00:00.000002'),('z',1,'2003-03-03')",
    "VALUES (1,'x',1),(2,'x',1),(3,'x',1)",
    "VALUES (0.1,1e-5,1),(3.14159,1e-5,1),(3.14159,0.1,1)",
    "VALUES (0.05,0.1,1),(0.1,0.1,1),(0.1,0.2,1)",    "VALUES ('eva',NULL,1),('eva','',1),('zed','x',1)",
    "VALUES ('eva',NULL,1),('eva','',1),('zed','x',1)",
    "VALUES ('eva',NULL,1),('eva','',1),('zed','x',1)",
    "VALUES ('y',1),('\xc3\xbc',1),('z',1)",
    "VALUES ('a',1),('a ',1),('b',1)",
    "VALUES ('ss',1),('\xc3\x9f',1),('z',1)",
};

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class MySQLRowIdentityTest : public MySQLDatasetTest {
protected:
  void TearDown() override {
    std::string tables;
    for (std::size_t i = 0; i < std::size(kCases); ++i) tables += (i ? ",ri" : "ri") + std::to_string(i);
    client.Run("DROP DATABASE IF EXISTS rj_other; DROP VIEW IF EXISTS rjv; DROP TABLE IF EXISTS rf,rg,rh,rj,rq,rz," + tables +
               ";");
    MySQLDatasetTest::TearDown();
  }

  // Every column of every row of the table as the hex of its bytes, one
  // line per row in `order`.
  std::vector<std::string> Rows(const RowCase& c) {
    std::string columns;
    for (const std::string& column : c.columns)
      columns += (columns.empty() ? "" : ",") + std::string("HEX(CAST(") + column + " AS BINARY))";
    return Lines(client.Run("SELECT " + columns + " FROM " + table + " ORDER BY " + c.order + ";"));
  }

  // Row 2 of the case changed, its n set to 99 (an edit) or gone; the
  // message of a refusal ("" when none).
  std::string Change(const RowCase& c, bool edit, Reach reach, bool cached) {
    Open(std::string("SELECT ") + c.select + " FROM " + table + " ORDER BY " + c.order);
    query->SetCachedUpdates(cached);
    switch (reach) {
      case Reach::kNext: query->First(); query->Next(); break;
      case Reach::kPrior: query->Last(); query->Prior(); break;
      case Reach::kLocate: EXPECT_TRUE(query->LocateRecords(c.locateField, Variant(c.locateValue), 0)); break;
    }
    std::string error = ChangeCurrentRow(query, edit);
    // A row holding a value refused is refused already as it is changed.
    if (cached && c.outcome != Outcome::kUnread) {
      EXPECT_EQ(error, "");
    }
    error = ApplyAndClose(query, cached, error);
    return error;
  }

  MariaDbClientSession client{MariaDbServer::Get(), "kalmir"};
  std::string table;
};

TEST_F(MySQLRowIdentityTest, AnEditOrDeleteReachesRowTwoOrIsRefusedByName) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const RowCase& c = kCases[i];
    SCOPED_TRACE(c.name);
    table = "ri" + std::to_string(i);
    const std::size_t n = std::find(c.columns.begin(), c.columns.end(), "n") - c.columns.begin();
    for (TZUpdateMode update : {umUpdateChanged, umUpdateAll})
      for (TZWhereMode where : {wmWhereKeyOnly, wmWhereAll}) {
        query->SetUpdateMode(update);
        query->SetWhereMode(where);
        for (bool cached : {false, true})
          for (Reach reach : {Reach::kNext, Reach::kPrior, Reach::kLocate})
            for (bool edit : {true, false}) {
              if (reach == Reach::kLocate && !c.locateField) continue;
              SCOPED_TRACE(Format("update %d, where %d, cached %d, reach %d, %s",
                                  {int(update), int(where), int(cached), int(reach), edit ? "edit" : "delete"}));
              client.Run("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (" + c.table +
                         ") CHARACTER SET utf8mb4; INSERT INTO " + table + " " + kRows[i] + ";");
              const std::vector<std::string> before = Rows(c);
              ASSERT_EQ(before.size(), 3u);
              std::vector<std::string> expected = before;
              if (c.outcome == Outcome::kRowTwo) {
                if (edit) {
                  std::vector<std::string> fields;
                  std::istringstream line(expected[1]);
                  for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
                  fields[n] = Hex("99");
                  std::string changed;
                  for (const std::string& field : fields) changed += (changed.empty() ? "" : "\t") + field;
                  expected[1] = changed;
                } else {
                  expected.erase(expected.begin() + 1);
                }
              }
              if (c.outcome == Outcome::kUnread) {
                // Row 2 holds a text that other bytes of the column are
                // sent as, so the row cannot be told apart.
                const std::string column = std::string(c.select).substr(0, std::string(c.select).find(','));
                EXPECT_EQ(Change(c, edit, reach, cached),
                          c.charset ? Format(SZColumnSentAlike,
                                             {c.sentAlike, column, "2", column, "kalmir." + table, c.charset})
                                    : Format(SZFloatSentRounded, {c.sentAlike, column, "2", column, "kalmir." + table}));
                EXPECT_EQ(Rows(c), before);
                continue;
              }
              const std::string error = Change(c, edit, reach, cached);
              if (c.outcome == Outcome::kRefused)
                EXPECT_EQ(error, Format(SZRowNotSingle, {2, "kalmir." + table,
                                                         where == wmWhereKeyOnly && c.comparedByKey ? c.comparedByKey
                                                                                                   : c.compared}));
              else
                EXPECT_EQ(error, "");
              EXPECT_EQ(Sorted(Rows(c)), Sorted(expected));
            }
      }
  }
}

// A column holding bytes with no character in its character set, which the
// server sends as "?": a value holding "?" that no such bytes are sent as
// reads and edits exactly, one they are sent as is refused by name (the real
// "x?" as well as the bytes: the client cannot tell them apart), the table
// as it was, on either session.
TEST_F(MySQLRowIdentityTest, ATextOtherBytesAreSentAsIsRefusedAndARealQuestionMarkReads) {
  const struct {
    const char* charset;
    const char* bytes;  // "x" and bytes with no character
  } kCharsets[] = {{"cp1250", "X'7881'"}, {"big5", "X'78C840'"}};
  for (const bool cp1250 : {true, false})
    for (const auto& c : kCharsets) {
      SCOPED_TRACE(Format("%s session, %s column", {cp1250 ? "cp1250" : "utf8mb4", c.charset}));
      if (!cp1250) {
        connection->Disconnect();
        connection->Properties()->Clear();
      }
      client.Run(std::string("DROP TABLE IF EXISTS rq; CREATE TABLE rq (k INT, s VARCHAR(5) CHARACTER SET ") +
                 c.charset + ", n INT); INSERT INTO rq VALUES (1,'x?',1),(2,_" + c.charset + " " + c.bytes + ",1),(3,'y?',1);");
      const std::vector<std::string> before = Sorted(Lines(client.Run("SELECT k, HEX(s), n FROM rq;")));
      for (const char* k : {"1", "2"}) {
        Open(AnsiString("SELECT s, n FROM rq WHERE k=") + k);
        const AnsiString refusal = Format(SZColumnSentAlike, {"x?", "s", "1", "s", "kalmir.rq", c.charset});
        EXPECT_EQ(ErrorOf<Exception>([&] { query->FieldNamed("s")->ValueAsString(); }), refusal);
        EXPECT_EQ(query->FieldNamed("n")->ValueAsInteger(), 1);
        EXPECT_EQ(ChangeCurrentRow(query, true), refusal);
        EXPECT_EQ(ChangeCurrentRow(query, false), refusal);
        query->Close();
      }
      EXPECT_EQ(Sorted(Lines(client.Run("SELECT k, HEX(s), n FROM rq;"))), before);
      // A derived table, which no statement can read again, cannot tell
      // its real "?" from bytes sent so.
      Open("SELECT d.s FROM (SELECT s FROM rq WHERE k=3) d");
      EXPECT_EQ(ErrorOf<Exception>([&] { query->FieldNamed("s")->ValueAsString(); }),
                Format(SZUntracedQuestionMark, {"y?", "s", "1"}));
      query->Close();
      Open("SELECT s, n FROM rq WHERE k=3");
      EXPECT_EQ(query->FieldNamed("s")->ValueAsString(), "y?");
      EXPECT_EQ(ChangeCurrentRow(query, true), "");
      query->Close();
      std::vector<std::string> expected = before;
      expected[2] = "3\t793F\t99";
      EXPECT_EQ(Sorted(Lines(client.Run("SELECT k, HEX(s), n FROM rq;"))), expected);
    }
}

// A FLOAT the client read exactly, and another session then stores into a
// twin row a FLOAT whose six digits are the same: the row condition, which
// compares the six digits, names both rows, which differ in the FLOAT. The
// edit or delete is refused by name and neither row changes; taking the two
// as equal rows would change whichever the server finds first (the twin,
// stored first).
TEST_F(MySQLRowIdentityTest, AFloatAnotherSessionMadeSentAlikeAfterTheReadIsRefusedByName) {
  const std::string rows = "SELECT f+0e0, s, n FROM rh;";
  for (TZUpdateMode update : {umUpdateChanged, umUpdateAll})
    for (bool edit : {true, false}) {
      SCOPED_TRACE(Format("update %d, %s", {int(update), edit ? "edit" : "delete"}));
      client.Run("DROP TABLE IF EXISTS rh; CREATE TABLE rh (f FLOAT, s VARCHAR(5), n INT) ENGINE=InnoDB;"
                 " INSERT INTO rh VALUES (0.3,'eva',1),(0.1,'eva',1),(3,'zed',1);");
      query->SetUpdateMode(update);
      Open("SELECT f, s, n FROM rh ORDER BY f");
      query->Last();
      query->First();
      ASSERT_EQ(static_cast<float>(query->FieldNamed("f")->ValueAsFloat()), 0.1f);
      client.Run("UPDATE rh SET f=0.10000001 WHERE s='eva' AND f>0.2;");
      const std::vector<std::string> before = Sorted(Lines(client.Run(rows)));
      const std::string error = ChangeCurrentRow(query, edit);
      query->Close();
      EXPECT_EQ(error, Format(SZRowNotSingle, {2, "kalmir.rh", "f, s, n"}));
      EXPECT_EQ(Sorted(Lines(client.Run(rows))), before);
    }
}

// A keyless row holding a value refused by name beside a twin holding NULL
// there: a row condition that took the refused value for NULL would reach
// the twin. An edit or delete of the refused row is refused by name, in
// every update, where and cached mode, and the table keeps every row.
TEST_F(MySQLRowIdentityTest, ARefusedValueBesideANullTwinLeavesEveryRowAsItWas) {
  const std::string rows = "SELECT s, HEX(d), n FROM rz;";
  for (TZUpdateMode update : {umUpdateChanged, umUpdateAll})
    for (TZWhereMode where : {wmWhereKeyOnly, wmWhereAll})
      for (bool cached : {false, true})
        for (bool edit : {true, false}) {
          SCOPED_TRACE(Format("update %d, where %d, cached %d, %s",
                              {int(update), int(where), int(cached), edit ? "edit" : "delete"}));
          client.Run("DROP TABLE IF EXISTS rz; SET SESSION sql_mode='ALLOW_INVALID_DATES'; CREATE TABLE rz"
                     " (s CHAR(3), d DATE, n INT); INSERT INTO rz VALUES ('eva',NULL,1),('eva','0000-00-00',1),"
                     "('eva','2024-01-01',1); SET SESSION sql_mode=DEFAULT;");
          const std::vector<std::string> before = Sorted(Lines(client.Run(rows)));
          ASSERT_EQ(before.size(), 3u);
          query->SetUpdateMode(update);
          query->SetWhereMode(where);
          query->SetCachedUpdates(cached);
          Open("SELECT s, d, n FROM rz ORDER BY d");
          query->First();
          query->Next();
          const std::string error = ApplyAndClose(query, cached, ChangeCurrentRow(query, edit));
          EXPECT_NE(error.find("'0000-00-00' of column d"), std::string::npos) << error;
          EXPECT_EQ(Sorted(Lines(client.Run(rows))), before);
        }
}

// A session with CLIENT_FOUND_ROWS switched off, whose server counts only the
// rows an UPDATE changed: a post of values its row already holds (every
// column named, or a value another session stored first) still reaches its
// one row, on a keyed and a keyless table, cached or not.
TEST_F(MySQLRowIdentityTest, APostOfValuesItsRowHoldsReachesItWhereOnlyChangedRowsCount) {
  connection->Properties()->Add("CLIENT_FOUND_ROWS=false");
  const char* const keyed = "id INT AUTO_INCREMENT PRIMARY KEY, s VARCHAR(5), n INT";
  const struct {
    const char* columns;
    TZUpdateMode update;
    TZWhereMode where;
    // Stored in row b's n by another session once the query has read it, and
    // then posted; 0: n is posted as it is.
    int storedFirst;
  } kPosts[] = {
      {keyed, umUpdateAll, wmWhereKeyOnly, 0},
      {keyed, umUpdateAll, wmWhereAll, 0},
      {keyed, umUpdateChanged, wmWhereKeyOnly, 99},
      {"s VARCHAR(5), n INT", umUpdateAll, wmWhereAll, 0},
  };
  const auto updates = [&] {
    std::size_t sent = 0;
    for (const AnsiString& line : SentStatements("UPDATE")) sent += line.rfind("UPDATE ", 0) == 0;
    return sent;
  };
  for (const auto& c : kPosts)
    for (bool cached : {false, true}) {
      SCOPED_TRACE(Format("%s, update %d, where %d, cached %d", {c.columns, int(c.update), int(c.where), int(cached)}));
      client.Run(std::string("DROP TABLE IF EXISTS rf; CREATE TABLE rf (") + c.columns +
                 "); INSERT INTO rf (s, n) VALUES ('a',1),('b',1),('c',1);");
      query->SetUpdateMode(c.update);
      query->SetWhereMode(c.where);
      Open("SELECT * FROM rf ORDER BY s");
      query->SetCachedUpdates(cached);
      query->Next();
      if (c.storedFirst) client.Run("UPDATE rf SET n=" + std::to_string(c.storedFirst) + " WHERE s='b';");
      const std::size_t sent = updates();
      query->Edit();
      query->FieldNamed("n")->SetValueAsInteger(c.storedFirst ? c.storedFirst : 1);
      std::string error = ErrorOf<Exception>([&] { query->Post(); });
      if (!error.empty()) query->Cancel();
      EXPECT_EQ(ApplyAndClose(query, cached, error), "");
      EXPECT_EQ(updates(), sent + 1);
      EXPECT_EQ(client.Run("SELECT s, n FROM rf ORDER BY s;"),
                c.storedFirst ? "a\t1\nb\t99\nc\t1\n" : "a\t1\nb\t1\nc\t1\n");
    }
  // The session indeed counts only the rows an UPDATE changed.
  Ref<IZStatement> statement = connection->DbcConnection()->CreateStatement();
  EXPECT_EQ(statement->ExecuteUpdate("UPDATE rf SET n=n"), 0);
}

// A new row of a keyless table with a generated column holds no value of
// that column, which the server computed: its edit or delete through the same
// query still reaches it, alone or beside a twin (rows equal in every column
// the server does not compute are equal in it too), live and cached.
TEST_F(MySQLRowIdentityTest, ANewRowBesideAGeneratedColumnIsChangedThroughTheSameQuery) {
  const std::string rows = "SELECT s, n, g FROM rg;";
  for (const char* kind : {"STORED", "VIRTUAL"})
    for (const char* s : {"c", "a"})
      for (TZUpdateMode update : {umUpdateChanged, umUpdateAll})
        for (bool cached : {false, true})
          for (bool edit : {true, false}) {
            SCOPED_TRACE(Format("%s, new row %s, update %d, cached %d, %s",
                                {kind, s, int(update), int(cached), edit ? "edit" : "delete"}));
            client.Run(std::string("DROP TABLE IF EXISTS rg; CREATE TABLE rg (s VARCHAR(5), n INT, g VARCHAR(5) AS"
                                   " (UPPER(s)) ") + kind + "); INSERT INTO rg (s, n) VALUES ('a',1),('b',1);");
            query->SetUpdateMode(update);
            Open("SELECT s, n, g FROM rg ORDER BY s");
            query->SetCachedUpdates(cached);
            query->Append();
            query->FieldNamed("s")->SetValueAsString(s);
            query->FieldNamed("n")->SetValueAsInteger(1);
            query->Post();
            if (cached) {
              query->SetCachedUpdates(false);
              query->SetCachedUpdates(true);
            }
            EXPECT_EQ(ApplyAndClose(query, cached, ChangeCurrentRow(query, edit)), "");
            std::vector<std::string> expected = {"a\t1\tA", "b\t1\tB"};
            if (edit) expected.push_back(s + std::string("\t99\t") + (*s == 'a' ? "A" : "C"));
            EXPECT_EQ(Sorted(Lines(client.Run(rows))), Sorted(expected));
          }
}

// Queries whose rows are not the table's rows one to one: a table named twice
// (its instances' columns would mix in one row condition), a column named
// twice beside one left out (two entries of the condition, one column), a
// view (of this database or another) leaving out the column that tells its
// table's rows apart, a table
// another session gave such a column after the query's own change (of equal
// rows) listed it. Their first row's edit or delete is refused by name, the
// table as it was.
struct QueryCase {
  const char* name;
  // Makes table rj (and view rjv) with its rows.
  const char* setup;
  const char* select;
  // Run by another session after the query deleted its last row.
  const char* afterChange;
  // The table the refusal names (with its database), and the columns of a count's refusal
  // (none: the table named twice).
  const char* table;
  const char* compared;
};

const QueryCase kQueryCases[] = {
    {"a self-join, the edited field the other instance's",
     "CREATE TABLE rj (id INT PRIMARY KEY, s VARCHAR(5), n INT); INSERT INTO rj VALUES (1,'a',1),(2,'b',1);",
     "SELECT x.id, x.s, y.n FROM rj x JOIN rj y ON y.id = 2 WHERE x.id = 1", nullptr, "kalmir.rj", nullptr},
    {"a keyless self-join", "CREATE TABLE rj (s VARCHAR(5), n INT); INSERT INTO rj VALUES ('a',1),('b',1);",
     "SELECT y.s, x.n FROM rj x JOIN rj y ON y.s = 'b' WHERE x.s = 'a'", nullptr, "kalmir.rj", nullptr},
    {"a self-join selecting one instance", "CREATE TABLE rj (s VARCHAR(5), n INT); INSERT INTO rj VALUES ('a',1),('b',1);",
     "SELECT x.s, x.n FROM rj x JOIN rj y ON y.s = 'b' WHERE x.s = 'a'", nullptr, "kalmir.rj", nullptr},
    {"a view leaving out the column that tells the rows apart",
     "CREATE TABLE rj (s VARCHAR(5), n INT, h INT); INSERT INTO rj VALUES ('x',1,1),('x',1,2);"
     " CREATE VIEW rjv AS SELECT s, n FROM rj;",
     "SELECT s, n FROM rjv", nullptr, "kalmir.rjv", "s, n"},
    {"a view of another database leaving out that column",
     "CREATE TABLE rj (s VARCHAR(5), n INT, h INT); INSERT INTO rj VALUES ('x',1,1),('x',1,2);"
     " CREATE DATABASE IF NOT EXISTS rj_other; CREATE OR REPLACE VIEW rj_other.rjv AS SELECT s, n FROM rj;",
     "SELECT s, n FROM rj_other.rjv", nullptr, "rj_other.rjv", "s, n"},
    {"a column selected twice beside one left out",
     "CREATE TABLE rj (s VARCHAR(5), t INT, n INT); INSERT INTO rj VALUES ('x',1,1),('x',2,1);",
     "SELECT s, s AS s2, n FROM rj", nullptr, "kalmir.rj", "s, s, n"},
    {"a column another session adds after a change listed the table",
     "CREATE TABLE rj (s VARCHAR(5), n INT); INSERT INTO rj VALUES ('x',1),('x',1),('x',1);", "SELECT s, n FROM rj",
     "ALTER TABLE rj ADD h INT; SET @i = 0; UPDATE rj SET h = (@i := @i + 1);", "kalmir.rj", "s, n"},
};

TEST_F(MySQLRowIdentityTest, AChangeThroughAQueryNotShowingTheTableRowsOneToOneIsRefusedByName) {
  for (const QueryCase& c : kQueryCases)
    for (TZUpdateMode update : {umUpdateChanged, umUpdateAll})
      for (TZWhereMode where : {wmWhereKeyOnly, wmWhereAll})
        for (bool edit : {true, false}) {
          SCOPED_TRACE(Format("%s: update %d, where %d, %s",
                              {c.name, int(update), int(where), edit ? "edit" : "delete"}));
          client.Run("DROP VIEW IF EXISTS rjv; DROP TABLE IF EXISTS rj; " + std::string(c.setup));
          query->SetUpdateMode(update);
          query->SetWhereMode(where);
          Open(c.select);
          if (c.afterChange) {
            query->Last();
            ASSERT_EQ(ChangeCurrentRow(query, false), "");
            client.Run(c.afterChange);
          }
          const std::vector<std::string> before = Sorted(Lines(client.Run("SELECT * FROM rj;")));
          query->First();
          const std::string error = ChangeCurrentRow(query, edit);
          query->Close();
          EXPECT_EQ(error, c.compared ? Format(SZRowNotSingle, {2, c.table, c.compared}) : Format(SZTableRepeated, {c.table}));
          EXPECT_EQ(Sorted(Lines(client.Run("SELECT * FROM rj;"))), before);
        }
}

// A common table expression or a derived table shows rows of another table
// (rq) under its own name, which the server gives as its columns' table;
// a real table of that name (rj) is not where the rows are. A UNION shows
// rows of any of its SELECTs, the server naming no table for its columns,
// however its first SELECT names rj. An edit or delete of its last row is
// refused by name, live and cached, and no table changes.
TEST_F(MySQLRowIdentityTest, AChangeThroughARowSourceOfTheStatementIsRefusedByName) {
  const char* const kSelects[] = {
      "WITH rj AS (SELECT id, n FROM rq) SELECT id, n FROM rj ORDER BY id",
      "WITH `rj` (id, n) AS (SELECT id, n FROM rq) SELECT rj.id, rj.n FROM rj ORDER BY id",
      "WITH rs AS (SELECT id, n FROM rq) SELECT id, n FROM rs ORDER BY id",
      "SELECT id, n FROM (SELECT id, n FROM rq) AS rj ORDER BY id",
      "SELECT id, n FROM (SELECT id, n FROM rq) rj ORDER BY id",
      "SELECT d.id, d.n FROM (SELECT id, n FROM rq) d JOIN rj ON rj.id = d.id ORDER BY d.id",
      "SELECT id, n FROM rj WHERE id = 0 UNION ALL SELECT id, n FROM rq ORDER BY id",
  };
  client.Run("DROP TABLE IF EXISTS rj, rq; CREATE TABLE rj (id INT PRIMARY KEY, n INT);"
             " CREATE TABLE rq (id INT PRIMARY KEY, n INT); INSERT INTO rj VALUES (1,1),(2,2);"
             " INSERT INTO rq VALUES (1,10),(2,20);");
  const std::string rows = "SELECT 'rj', id, n FROM rj UNION ALL SELECT 'rq', id, n FROM rq;";
  const std::vector<std::string> before = Sorted(Lines(client.Run(rows)));
  for (const char* select : kSelects)
    for (TZUpdateMode update : {umUpdateChanged, umUpdateAll})
      for (bool cached : {false, true})
        for (bool edit : {true, false}) {
          SCOPED_TRACE(Format("%s: update %d, cached %d, %s", {select, int(update), int(cached), edit ? "edit" : "delete"}));
          query->SetUpdateMode(update);
          Open(select);
          query->SetCachedUpdates(cached);
          query->Last();
          ASSERT_EQ(query->FieldNamed("n")->ValueAsInteger(), 20);
          // The read-only field refuses the value as it is set.
          std::string change;
          std::string error = ErrorOf<Exception>([&] { change = ChangeCurrentRow(query, edit); });
          if (!error.empty()) query->Cancel();
          error = ApplyAndClose(query, cached, error.empty() ? change : error);
          EXPECT_EQ(error, edit ? "Field 'n' cannot be modified" : "Cannot update this query type");
          EXPECT_EQ(Sorted(Lines(client.Run(rows))), before);
        }
}

// Runs a script through the command-line client, as another session, right
// after this process's session has counted the rows of a row condition: the
// moment between the count and the change.
class AfterTheCount : public TZAbstractObject, public virtual IZLoggingListener {
public:
  AfterTheCount(MariaDbClientSession& other, std::string script) : other_(other), script_(std::move(script)) {}
  void HandleLoggingEvent(const TZLoggingEvent& event) override {
    if (ran || event.Category != lcExecute || event.Message.rfind("SELECT COUNT(*) FROM", 0) != 0) return;
    ran = true;
    other_.Run(script_);
  }
  bool ran = false;

private:
  MariaDbClientSession& other_;
  std::string script_;
};

enum class Transaction { kNone, kStarted, kByStatement };

class MySQLRowIdentityRaceTest : public MySQLDatasetTest {
protected:
  void SetUp() override {
    MySQLDatasetTest::SetUp();
    client.Run("DROP TABLE IF EXISTS rr, rr_work; CREATE TABLE rr (s VARCHAR(5), n INT) ENGINE=InnoDB;"
               " INSERT INTO rr VALUES ('x',1),('y',1),('z',1); CREATE TABLE rr_work (w INT) ENGINE=InnoDB;");
    connection->Connect();
  }
  void TearDown() override {
    client.Run("DROP TABLE IF EXISTS rr, rr_work;");
    MySQLDatasetTest::TearDown();
  }

  // Opens the user's transaction as the case says, with work of its own in
  // it (a row of rr_work).
  void Begin(Transaction transaction) {
    if (transaction == Transaction::kNone) return;
    if (transaction == Transaction::kStarted) connection->StartTransaction();
    else Execute("START TRANSACTION");
    Execute("INSERT INTO rr_work VALUES (1)");
  }
  void End(Transaction transaction, bool commit) {
    if (transaction == Transaction::kStarted) commit ? connection->Commit() : connection->Rollback();
    if (transaction == Transaction::kByStatement) Execute(commit ? "COMMIT" : "ROLLBACK");
  }
  void Execute(const AnsiString& sql) { connection->DbcConnection()->CreateStatement()->ExecuteUpdate(sql); }

  // Row ('x',1) changed (n set to 99, or deleted) with `meanwhile` run by
  // another session between the count and the change; the refusal's
  // message, "" when none.
  std::string ChangeRowX(bool edit, const std::string& meanwhile, bool& ran) {
    Open("SELECT s, n FROM rr ORDER BY s");
    query->First();
    Ref<AfterTheCount> other = MakeRef<AfterTheCount>(client, meanwhile);
    DriverManager()->AddLoggingListener(other);
    const std::string error = ChangeCurrentRow(query, edit);
    DriverManager()->RemoveLoggingListener(other);
    query->Close();
    ran = other->ran;
    return error;
  }

  std::vector<std::string> Table(const char* name) { return Sorted(Lines(client.Run(std::string("SELECT * FROM ") + name + ";"))); }

  MariaDbClientSession client{MariaDbServer::Get(), "kalmir"};
};

// Another session makes a second row match the condition after it was
// counted: the change is undone and refused by name, and the user's own
// transaction keeps its work.
TEST_F(MySQLRowIdentityRaceTest, ASecondRowMatchingAfterTheCountIsRefusedAndNothingChanges) {
  for (Transaction transaction : {Transaction::kNone, Transaction::kStarted, Transaction::kByStatement})
    for (bool edit : {true, false}) {
      SCOPED_TRACE(Format("transaction %d, %s", {int(transaction), edit ? "edit" : "delete"}));
      client.Run("DELETE FROM rr; INSERT INTO rr VALUES ('x',1),('y',1),('z',1); DELETE FROM rr_work;");
      Begin(transaction);
      bool ran = false;
      EXPECT_EQ(ChangeRowX(edit, "UPDATE rr SET s='x' WHERE s='y';", ran), Format(SZRowNotSingle, {2, "kalmir.rr", "s, n"}));
      EXPECT_TRUE(ran);
      End(transaction, true);
      EXPECT_EQ(Table("rr"), Sorted({"x\t1", "x\t1", "z\t1"}));
      EXPECT_EQ(Table("rr_work"), transaction == Transaction::kNone ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{"1"});
    }
}

// A change that reached its one row stays inside the user's transaction:
// rolled back with it, kept with its commit.
TEST_F(MySQLRowIdentityRaceTest, AChangeInsideTheUsersTransactionEndsWithIt) {
  for (Transaction transaction : {Transaction::kStarted, Transaction::kByStatement})
    for (bool commit : {false, true})
      for (bool edit : {true, false}) {
        SCOPED_TRACE(Format("transaction %d, commit %d, %s", {int(transaction), int(commit), edit ? "edit" : "delete"}));
        client.Run("DELETE FROM rr; INSERT INTO rr VALUES ('x',1),('y',1),('z',1); DELETE FROM rr_work;");
        Begin(transaction);
        bool ran = false;
        EXPECT_EQ(ChangeRowX(edit, "SELECT 1;", ran), "");
        End(transaction, commit);
        std::vector<std::string> expected = {"x\t1", "y\t1", "z\t1"};
        if (commit) {
          if (edit) expected[0] = "x\t99";
          else expected.erase(expected.begin());
        }
        EXPECT_EQ(Table("rr"), Sorted(expected));
        EXPECT_EQ(Table("rr_work"), commit ? std::vector<std::string>{"1"} : std::vector<std::string>{});
      }
}

}  // namespace
