// Texts longer than their column's declared length, which SQLite keeps
// whole, through every write path of a session on a SQLite file, judged by
// the file's own tool: a parameter writes them whole and a query reads them
// back whole; a field or a cached row, as long as the column's declared
// length (or the longest value read), refuses them by the column's name and
// leaves the row as it was. Such a text as the column's default reaches a
// new row whole where the session posts the default's own literal, and is
// refused by name where it posts parameters.
#pragma once

#include <gtest/gtest.h>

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

// Runs action, which must fail with a message naming column v as too long.
template <class Action>
void ExpectRefusedByName(const char* path, Action action) {
  try {
    action();
    ADD_FAILURE() << path << ": a text longer than the column's field was taken";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("too long"), AnsiString::npos) << path << ": " << e.Message();
    EXPECT_TRUE(e.Message().find("'v'") != AnsiString::npos || e.Message().find("(v)") != AnsiString::npos)
        << path << ": " << e.Message();
  }
}

// text as the default of a VARCHAR(20) column (of a table holding a short
// text and then seed, unless empty) reaches a new row whole, or the row is
// refused by name.
inline void ExpectLongDefault(SQLitePeer& peer, bool whole, const std::string& text, const std::string& seed) {
  SCOPED_TRACE("a default of " + std::to_string(text.size()) + " bytes");
  peer.Client("DROP TABLE IF EXISTS lt; CREATE TABLE lt (id INTEGER PRIMARY KEY, v VARCHAR(20) DEFAULT '" + text +
              "', other INTEGER);" + (seed.empty() ? "" : "INSERT INTO lt VALUES (1, 'a', 0), (3, '" + seed + "', 0);"));
  peer.Connection()->DbcConnection()->GetMetadata()->ClearCache();
  TZQuery* query = new TZQuery(nullptr);
  query->SetConnection(peer.Connection());
  query->SQL().Add("SELECT id, v, other FROM lt ORDER BY id");
  query->Open();
  const auto append = [&] {
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(2);
    query->FieldNamed("other")->SetValueAsInteger(7);
    query->Post();
  };
  if (whole) {
    append();
  } else {
    ExpectRefusedByName("default", append);
    query->Cancel();
  }
  query->Free();
  std::string stored = peer.Client("SELECT id, hex(v), other FROM lt ORDER BY id;");
  if (!stored.empty() && stored.back() == '\n') stored.pop_back();
  std::string expected = seed.empty() ? "" : "1|61|0\n";
  if (whole) expected += "2|" + Hex(text) + "|7\n";
  if (!seed.empty()) expected += "3|" + Hex(seed) + "|0\n";
  if (!expected.empty()) expected.pop_back();
  EXPECT_EQ(stored, expected);
}

inline void ExpectLongTextsWrittenWholeOrRefusedByName(SQLitePeer& peer, bool defaultsWhole) {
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
    ExpectRefusedByName("field edit", [&] {
      query->Edit();
      query->FieldNamed("v")->SetValueAsString(session);
      query->Post();
    });
    query->Cancel();
    ExpectRefusedByName("append", [&] {
      query->Append();
      query->FieldNamed("id")->SetValueAsInteger(3);
      query->FieldNamed("v")->SetValueAsString(session);
      query->Post();
    });
    query->Cancel();
    query->Close();

    Ref<IZStatement> statement = connection->DbcConnection()->CreateStatement();
    statement->SetResultSetConcurrency(rcUpdatable);
    Ref<IZResultSet> rows = statement->ExecuteQuery("SELECT id, v, other FROM lt ORDER BY id");
    ASSERT_TRUE(rows->Next());
    ExpectRefusedByName("cached row", [&] {
      rows->UpdateString(2, session);
      rows->UpdateRow();
    });
    rows->CancelRowUpdates();
    rows->Close();

    query->SQL().Clear();
    query->SQL().Add("UPDATE lt SET v = :v WHERE id = 2");
    query->Params().RequireParam("v")->SetValueAsString(session);
    query->ExecuteSQL();
    std::string stored = peer.Client("SELECT id, hex(v), other FROM lt ORDER BY id;");
    if (!stored.empty() && stored.back() == '\n') stored.pop_back();
    EXPECT_EQ(stored, "1|" + Hex(seed) + "|0\n2|" + Hex(text) + "|0");

    query->SQL().Clear();
    query->SQL().Add("SELECT v FROM lt WHERE id = 2");
    query->Open();
    EXPECT_TRUE(query->FieldNamed("v")->ValueAsString() == session) << "the text read back differs";
    query->Free();
    ExpectLongDefault(peer, defaultsWhole, text, "");
  }
  // Longer than the longest text read, which the cached row, laid out wider,
  // would take but the field cannot show.
  ExpectLongDefault(peer, defaultsWhole, std::string(30, 'd'), std::string(25, 'r'));
}

}  // namespace value_kinds
