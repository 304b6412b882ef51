// A new row posted without a value for a column with a default gets the
// value the server's default gives, whether the default is a text, a number
// or an expression; a text that looks like an expression stays a text.
#include <gtest/gtest.h>

#include "platform/rtl/format.h"
#include "tests/sql/dataset/mysql_fixture.h"

namespace {

class MySQLDefaultsTest : public MySQLDatasetTest {};

TEST_F(MySQLDefaultsTest, AppendedRowGetsWhatEachDefaultGives) {
  Client("DROP TABLE IF EXISTS ds_defaults; CREATE TABLE ds_defaults (id INT PRIMARY KEY,"
         " u VARCHAR(36) DEFAULT uuid(), c VARCHAR(10) DEFAULT concat('a','b'),"
         " d DATE DEFAULT (curdate() + interval 1 day), t VARCHAR(10) DEFAULT 'uuid()',"
         " q VARCHAR(10) DEFAULT 'it''s', n INT DEFAULT 5, x DECIMAL(5,2) DEFAULT -1.5) CHARACTER SET utf8mb4;");
  Open("select id, u, c, d, t, q, n, x from ds_defaults");
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  query->Post();
  query->Close();
  EXPECT_EQ(Client("select u REGEXP '^[0-9a-f]{8}-[0-9a-f]{4}-', c, d = curdate() + interval 1 day, t, q, n, x"
                   " from ds_defaults"),
            "1\tab\t1\tuuid()\tit's\t5\t-1.50\n");
}

// Defaults the catalogue must carry whole: bytes (zero bytes among them),
// and a text longer than a catalogue text column.
TEST_F(MySQLDefaultsTest, LongAndBinaryDefaultsKeepTheTableOpen) {
  Client("DROP TABLE IF EXISTS ds_wide_defaults; CREATE TABLE ds_wide_defaults (id INT PRIMARY KEY,"
         " b BINARY(2) NOT NULL DEFAULT '', h VARBINARY(4) DEFAULT 'a''b', l VARCHAR(400) DEFAULT '" + std::string(300, 'x') + "z') CHARACTER SET utf8mb4;"
         "INSERT INTO ds_wide_defaults (id) VALUES (1);");
  Open("select id, b, h, l from ds_wide_defaults order by id");
  EXPECT_EQ(query->RecordTotal(), 1);
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(2);
  query->Post();
  query->Close();
  const std::string row = "\t0000\t612762\t" + std::string(300, 'x') + "z\n";
  EXPECT_EQ(Client("select id, HEX(b), HEX(h), l from ds_wide_defaults order by id"), "1" + row + "2" + row);
}

// A text default holding a character the session's code page lacks is
// never sent as "?": it reaches the new row whole, whether the row leaves the
// column to the server or, assigning no column at all, sends every default
// in the statement itself.
TEST_F(MySQLDefaultsTest, ADefaultBeyondTheCodePageReachesTheRowWhole) {
  Client(reinterpret_cast<const char*>(u8"DROP TABLE IF EXISTS ds_wide_text_default; CREATE TABLE"
                                       " ds_wide_text_default (id INT AUTO_INCREMENT PRIMARY KEY, w VARCHAR(20)"
                                       " DEFAULT 'Plzeň – Ωmega') CHARACTER SET utf8mb4;"));
  Open("select id, w from ds_wide_text_default");
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  query->Post();
  query->Append();
  query->Post();
  query->Close();
  const std::string whole = "\t506C7A65C58820E2809320CEA96D656761\n";
  EXPECT_EQ(Client("select id, HEX(w) from ds_wide_text_default order by id"), "1" + whole + "2" + whole);
}

// A default of a binary column keeps every byte, those that are no
// character of the session's character set among them (the column list of
// the catalogue gives such a byte as "?"), and so do zero bytes, quotes and
// backslashes around them, on either session.
TEST_F(MySQLDefaultsTest, BinaryDefaultsReachTheRowByteForByte) {
  for (const bool cp1250 : {true, false}) {
    SCOPED_TRACE(cp1250 ? "cp1250" : "utf8mb4");
    if (!cp1250) {
      connection->Disconnect();
      connection->Properties()->Clear();
    }
    const std::string table = cp1250 ? "ds_byte_defaults_cp" : "ds_byte_defaults_u8";
    Client("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id INT PRIMARY KEY,"
           " a BINARY(5) NOT NULL DEFAULT x'007F80FFE8', b VARBINARY(8) DEFAULT x'27E85C00', c BLOB DEFAULT x'FF00',"
           " d TINYBLOB DEFAULT 'Plze\xC5\x88', e BINARY(1) DEFAULT '?', f VARBINARY(4) DEFAULT x'E8')"
           " CHARACTER SET utf8mb4;");
    query = NewQuery();
    Open("select id, a, b, c, d, e, f from " + table);
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(1);
    query->Post();
    query->Close();
    EXPECT_EQ(Client("select HEX(a), HEX(b), HEX(c), HEX(d), HEX(e), HEX(f) from " + table),
              "007F80FFE8\t27E85C00\tFF00\t506C7A65C588\t3F\tE8\n");
  }
}

// A value the user set on a new row is what is stored, NULL and the empty
// text included; only a field never assigned takes the column's default
// (NULL when defaults are not calculated). Directly or through cached
// updates.
TEST_F(MySQLDefaultsTest, ANullTheUserSetIsStoredAsNull) {
  for (const bool calcDefaults : {true, false})
    for (const bool cached : {false, true}) {
      SCOPED_TRACE(Format("defaults %d, cached %d", {int(calcDefaults), int(cached)}));
      Client("DROP TABLE IF EXISTS ds_set_null; CREATE TABLE ds_set_null (id INT PRIMARY KEY,"
             " a VARCHAR(5) DEFAULT 'd', b INT DEFAULT 7, c TEXT DEFAULT 'tx', t DATETIME DEFAULT '2001-02-03',"
             " e VARCHAR(5) DEFAULT 'e', m TEXT DEFAULT 'm') CHARACTER SET utf8mb4;");
      query->SetOptions(calcDefaults ? TZDatasetOptions{doCalcDefaults} : TZDatasetOptions{0});
      query->SetCachedUpdates(cached);
      Open("select id, a, b, c, t, e, m from ds_set_null");
      query->Append();
      query->FieldNamed("id")->SetValueAsInteger(1);
      query->FieldNamed("a")->Clear();
      query->FieldNamed("b")->SetValueAsInteger(5);
      query->FieldNamed("b")->Clear();
      query->FieldNamed("c")->Clear();
      query->FieldNamed("t")->Clear();
      query->FieldNamed("m")->SetValueAsString("");
      query->Post();
      query->SetCachedUpdates(false);
      query->Close();
      EXPECT_EQ(Client("select id, a IS NULL, b IS NULL, c IS NULL, t IS NULL, e, HEX(m), m IS NULL from ds_set_null"),
                std::string("1\t1\t1\t1\t1\t") + (calcDefaults ? "e" : "NULL") + "\t\t0\n");
    }
}

// A default altered, or the table made again, after the query's columns
// were described: a new row gets the default the table has now.
TEST_F(MySQLDefaultsTest, ANewRowGetsTheDefaultTheTableHasNow) {
  Client("DROP TABLE IF EXISTS ds_new_default; CREATE TABLE ds_new_default (id INT PRIMARY KEY,"
         " e VARCHAR(5) DEFAULT 'old', n INT DEFAULT 1) CHARACTER SET utf8mb4;");
  Open("select id, e, n from ds_new_default");
  const auto append = [&](int id) {
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(id);
    query->Post();
    return std::string(query->FieldNamed("e")->ValueAsString()) + "/" + std::string(query->FieldNamed("n")->ValueAsString());
  };
  EXPECT_EQ(append(1), "old/1");
  Client("ALTER TABLE ds_new_default ALTER e SET DEFAULT 'new', ALTER n SET DEFAULT 2;");
  EXPECT_EQ(append(2), "new/2");
  query->Close();
  Open("select id, e, n from ds_new_default");
  EXPECT_EQ(append(3), "new/2");
  query->Close();
  EXPECT_EQ(Client("select id, e, n from ds_new_default order by id"), "1\told\t1\n2\tnew\t2\n3\tnew\t2\n");
  Client("DROP TABLE ds_new_default; CREATE TABLE ds_new_default (id INT PRIMARY KEY,"
         " e VARCHAR(5) DEFAULT 'again', n INT DEFAULT 3) CHARACTER SET utf8mb4;");
  Open("select id, e, n from ds_new_default");
  EXPECT_EQ(append(4), "again/3");
  query->Close();
  EXPECT_EQ(Client("select id, e, n from ds_new_default order by id"), "4\tagain\t3\n");
}

// A default the row cannot hold (a zero date), altered after the query's
// columns were described, is left to the server: never the described
// default, nor NULL, in its place.
TEST_F(MySQLDefaultsTest, ADefaultTheRowCannotHoldIsLeftToTheServer) {
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "direct");
    Client("DROP TABLE IF EXISTS ds_zero_default; CREATE TABLE ds_zero_default (id INT PRIMARY KEY,"
           " d DATE DEFAULT '2001-01-01', e VARCHAR(5) DEFAULT 'old') CHARACTER SET utf8mb4;");
    query->SetCachedUpdates(cached);
    Open("select id, d, e from ds_zero_default");
    Client("ALTER TABLE ds_zero_default ALTER d SET DEFAULT '0000-00-00', ALTER e SET DEFAULT 'new';");
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(1);
    query->Post();
    query->SetCachedUpdates(false);
    query->Close();
    EXPECT_EQ(Client("select id, d, e from ds_zero_default"), "1\t0000-00-00\tnew\n");
  }
  Client("DROP TABLE ds_zero_default;");
}

// Rows appended with cached updates list the table's columns once when
// they are applied, not once per row, and still take a default altered
// before they are applied.
TEST_F(MySQLDefaultsTest, AppliedRowsListTheColumnsOnceAndTakeTheDefaultOfThatMoment) {
  Client("DROP TABLE IF EXISTS ds_pass_default; CREATE TABLE ds_pass_default (id INT PRIMARY KEY,"
         " e VARCHAR(5) DEFAULT 'old', n INT DEFAULT 1) CHARACTER SET utf8mb4;");
  query->SetCachedUpdates(true);
  Open("select id, e, n from ds_pass_default");
  const auto appendAndApply = [&](int first, int count) {
    const std::size_t listedBefore = SentStatements("SHOW COLUMNS FROM").size();
    for (int id = first; id < first + count; ++id) {
      query->Append();
      query->FieldNamed("id")->SetValueAsInteger(id);
      query->Post();
    }
    query->SetCachedUpdates(false);
    query->SetCachedUpdates(true);
    return SentStatements("SHOW COLUMNS FROM").size() - listedBefore;
  };
  EXPECT_EQ(appendAndApply(1, 3), 1u);
  // Altered while the next rows wait in the cache.
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(4);
  query->Post();
  Client("ALTER TABLE ds_pass_default ALTER e SET DEFAULT 'new', ALTER n SET DEFAULT 2;");
  EXPECT_EQ(appendAndApply(5, 3), 1u);
  query->Close();
  EXPECT_EQ(Client("select group_concat(id, e, n order by id) from ds_pass_default"),
            "1old1,2old1,3old1,4new2,5new2,6new2,7new2\n");
}

// A flag column (an ENUM of 'Y' and 'N' in either order) left unassigned on a
// new row gets its declared default, whichever member comes first: the
// default's member decides, never its place in the list.
TEST_F(MySQLDefaultsTest, AFlagLeftUnsetGetsItsDeclaredMember) {
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "direct");
    Client("DROP TABLE IF EXISTS ds_flag_default; CREATE TABLE ds_flag_default (id INT PRIMARY KEY,"
           " a ENUM('N','Y') NOT NULL DEFAULT 'N', b ENUM('N','Y') DEFAULT 'Y',"
           " c ENUM('Y','N') NOT NULL DEFAULT 'Y', d ENUM('Y','N') DEFAULT 'N') CHARACTER SET utf8mb4;");
    query->SetCachedUpdates(cached);
    Open("select id, a, b, c, d from ds_flag_default");
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(1);
    query->Post();
    query->SetCachedUpdates(false);
    query->Close();
    EXPECT_EQ(Client("select id, a, b, c, d from ds_flag_default"), "1\tN\tY\tY\tN\n");
  }
}

}  // namespace
