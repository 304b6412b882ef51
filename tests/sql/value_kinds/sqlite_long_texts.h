// Texts longer than their column's declared length, which SQLite keeps
// whole, through every write path of a session on a SQLite file, judged by
// the file's own tool: parameters, field edits, appends and cached-row
// updates write them whole, a query reads them back whole, and such a text
// as the column's default reaches a new row whole.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sql/dataset/query.h"
#include "tests/sql/value_kinds/sqlite_peer.h"

namespace value_kinds {

// A Czech text of length characters (UTF-8).
inline std::string CzechText(std::size_t length) {
  static const std::u32string phrase = U"Příliš žluťoučký kůň úpěl ďábelské ódy. ";
  std::u32string text;
  while (text.size() < length) text += phrase;
  text.resize(length);
  std::string utf8;
  for (char32_t c : text) {
    if (c < 0x80) utf8 += static_cast<char>(c);
    else utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return utf8;
}

// text as the default of a VARCHAR(20) column (of a table holding a short
// text and then seed, unless empty) reaches a new row whole.
inline void ExpectLongDefault(SQLitePeer& peer, const std::string& text, const std::string& seed) {
  SCOPED_TRACE("a default of " + std::to_string(text.size()) + " bytes");
  peer.Client("DROP TABLE IF EXISTS lt; CREATE TABLE lt (id INTEGER PRIMARY KEY, v VARCHAR(20) DEFAULT '" + text +
              "', other INTEGER);" + (seed.empty() ? "" : "INSERT INTO lt VALUES (1, 'a', 0), (3, '" + seed + "', 0);"));
  peer.Connection()->DbcConnection()->GetMetadata()->ClearCache();
  TZQuery* query = new TZQuery(nullptr);
  query->SetConnection(peer.Connection());
  query->SQL().Add("SELECT id, v, other FROM lt ORDER BY id");
  query->Open();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(2);
  query->FieldNamed("other")->SetValueAsInteger(7);
  query->Post();
  EXPECT_TRUE(query->FieldNamed("v")->ValueAsString() == peer.ToSession(text)) << "the new record shows another text";
  query->Free();
  std::string stored = peer.Client("SELECT id, hex(v), other FROM lt ORDER BY id;");
  if (!stored.empty() && stored.back() == '\n') stored.pop_back();
  std::string expected = seed.empty() ? "" : "1|61|0\n";
  expected += "2|" + Hex(text) + "|7\n";
  if (!seed.empty()) expected += "3|" + Hex(seed) + "|0\n";
  expected.pop_back();
  EXPECT_EQ(stored, expected);
}

// The rows of table lt as the file's own tool shows them: "id|v|other"
// lines, the last without its line end, where v is "text" for a value of
// exactly text's bytes, else the value's byte count.
inline std::string StoredRows(SQLitePeer& peer, const std::string& text) {
  // The text is compared here: as a literal of the query it would be longer
  // than a command line takes.
  std::istringstream lines(peer.Client("SELECT id, hex(v), other FROM lt ORDER BY id;"));
  const std::string hex = Hex(text);
  std::string stored, line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find('|'), last = line.rfind('|');
    if (first == std::string::npos || first == last) return stored + line;
    const std::string value = line.substr(first + 1, last - first - 1);
    if (!stored.empty()) stored += '\n';
    stored += line.substr(0, first + 1) + (value == hex ? "text" : std::to_string(value.size() / 2)) + line.substr(last);
  }
  return stored;
}

inline void ExpectLongTextsWrittenWhole(SQLitePeer& peer) {
  TZConnection* connection = peer.Connection();
  connection->Connect();
  for (const std::size_t length : {300, 70000}) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    const std::string text = CzechText(length);
    const AnsiString session = peer.ToSession(text);
    // UTF-8, as SQLite keeps its texts (this file's literals are Windows-1250).
    const std::string seed = CzechText(6);
    peer.Client("DROP TABLE IF EXISTS lt; CREATE TABLE lt (id INTEGER PRIMARY KEY, v VARCHAR(20), other INTEGER);"
                "INSERT INTO lt VALUES (1, '" + seed + "', 0), (2, '" + seed + "', 0);");
    TZQuery* query = new TZQuery(nullptr);
    query->SetConnection(connection);
    query->SQL().Add("SELECT id, v, other FROM lt ORDER BY id");
    query->Open();
    query->Edit();
    query->FieldNamed("v")->SetValueAsString(session);
    query->Post();
    EXPECT_TRUE(query->FieldNamed("v")->ValueAsString() == session) << "the edited record differs";
    // A second edit of the record keeps its long text.
    query->Edit();
    query->FieldNamed("other")->SetValueAsInteger(5);
    query->Post();
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(3);
    query->FieldNamed("v")->SetValueAsString(session);
    query->Post();
    EXPECT_TRUE(query->FieldNamed("v")->ValueAsString() == session) << "the appended record differs";
    query->Close();

    Ref<IZStatement> statement = connection->DbcConnection()->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, v, other FROM lt WHERE id = 2");
    ASSERT_TRUE(rows->Next());
    rows->UpdateString(2, session);
    rows->UpdateRow();
    EXPECT_TRUE(rows->GetString(2) == session) << "the updated cached row differs";
    rows->Close();
    EXPECT_EQ(StoredRows(peer, text), "1|text|5\n2|text|0\n3|text|");

    query->SQL().Clear();
    query->SQL().Add("UPDATE lt SET v = :v WHERE id = 2");
    query->Params().RequireParam("v")->SetValueAsString(session);
    query->ExecuteSQL();
    EXPECT_NE(StoredRows(peer, text).find("2|text|0"), std::string::npos);

    query->SQL().Clear();
    query->SQL().Add("SELECT v FROM lt WHERE id = 2");
    query->Open();
    EXPECT_TRUE(query->FieldNamed("v")->ValueAsString() == session) << "the text read back differs";
    query->Close();
    // Without a key the row is found by its values, the long text among
    // them; sorting compares it whole.
    peer.Client("DROP TABLE IF EXISTS lk; CREATE TABLE lk (v VARCHAR(20), other INTEGER);"
                "INSERT INTO lk SELECT v, 0 FROM lt WHERE id = 2; INSERT INTO lk SELECT v || 'x', 1 FROM lt WHERE id = 2;");
    query->SQL().Clear();
    query->SQL().Add("SELECT v, other FROM lk");
    query->Open();
    query->SetSortedFields("v DESC");
    query->First();
    EXPECT_EQ(query->FieldNamed("other")->ValueAsInteger(), 1) << "the longer text sorts first";
    query->Last();
    query->Edit();
    query->FieldNamed("other")->SetValueAsInteger(9);
    query->Post();
    query->Close();
    std::string others = peer.Client("SELECT other FROM lk ORDER BY other;");
    if (!others.empty() && others.back() == '\n') others.pop_back();
    EXPECT_EQ(others, "1\n9");
    query->Free();
    ExpectLongDefault(peer, text, "");
  }
  // Longer than the longest text read, which the cached row, laid out wider,
  // takes: a field made from the longest text read must show it whole too.
  ExpectLongDefault(peer, std::string(30, 'd'), std::string(25, 'r'));
}

}  // namespace value_kinds
