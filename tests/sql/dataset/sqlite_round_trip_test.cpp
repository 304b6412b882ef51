// Dates, times, fractions of a second and exact numbers through a query on
// SQLite, whose driver writes them through the core's date and number texts:
// written by a parameter and by a field with Post, read back by the sqlite3
// tool and through the query, and left untouched while another column of the
// row is posted (umUpdateAll); and every typed getter reading a row alike
// whether the record is browsed or edited.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"
#include "sql/core/sysutils.h"
#include "tests/sql/dataset/owned_query.h"
#include "tests/sql/dataset/parameter_widths.h"
#include "tests/sql/dataset/sqlite_session.h"

namespace {

class SQLiteRoundTripTest : public SQLiteSessionTest {
protected:
  OwnedQuery NewQuery() { return NewUpdateAllQuery(connection); }
};

struct Case {
  const char* type;
  const char* value;   // as written and as the tool prints it
  const char* oracle;  // the tool's expression over v
};

// The value in the form the tool prints, from what the field holds.
std::string FieldText(TField* field, const std::string& type) {
  if (field->IsNull()) return "NULL";
  const TDateTime moment = field->ValueAsDateTime();
  if (type == "TIME") return SqlTimeText(moment);
  if (type == "DATE") return SqlDateText(moment);
  return SqlTimestampText(moment);
}

TEST_F(SQLiteRoundTripTest, ParametersAreStoredExactlyOrRefusedByName) {
  // The driver keeps text in the program's code page.
  ExpectParametersStoredExactlyOrRefused(connection, "pw", [this](const std::string& sql) { return AnsiToUtf8(Tool(sql)); });
}

TEST_F(SQLiteRoundTripTest, FractionsAndExactNumbersComeBackAsWritten) {
  const Case cases[] = {
      {"DATETIME", "2024-02-29 23:59:59.123456", "v"},
      {"DATETIME", "1899-12-30 00:00:00", "v"},
      {"DATE", "1899-12-30", "v"},
      {"TIME", "12:34:56.789", "v"},
      {"TIME", "00:00:00", "v"},
      {"TIME", "25:00:00", "v"},
      {"TIME", "-01:30:00.5", "v"},
      {"DOUBLE", "0.30000000000000004", "v = 0.1 + 0.2"},
      {"DOUBLE", "1e308", "v = 1e308"},
      {"DOUBLE", "0", "v = 0"},
      {"BIGINT", "9223372036854775807", "v"},
      {"BIGINT", "-9223372036854775808", "v"},
      {"INTEGER", "9223372036854775807", "v"},
      {"INTEGER", "-9223372036854775808", "v"},
      {"INT8", "9223372036854775807", "v"},
      {"UNSIGNED BIG INT", "-9223372036854775808", "v"},
      {"DECIMAL(18,0)", "123456789012345678", "v"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    // A table and a query of its own: the session's catalogue answers stay
    // cached, and the fields of one column type do not suit the next.
    const std::string table = "rt" + std::to_string(number++);
    auto query = NewQuery();
    Tool("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v " + c.type + ", other INTEGER);");
    const std::string type = std::string(c.type).substr(0, std::string(c.type).find('('));
    const bool moment = type == "DATETIME" || type == "DATE" || type == "TIME";
    const TDateTime value = moment ? AnsiSqlDateToDateTime(c.value) : 0;
    query->SQL().Clear();
    query->SQL().Add("INSERT INTO " + table + " (id, v, other) VALUES (1, :v, 0)");
    TParam* param = query->Params().RequireParam("v");
    if (type == "DOUBLE") param->SetValueAsFloat(std::strtod(c.value, nullptr));
    else if (type == "TIME") param->SetValueAsTime(value);
    else if (type == "DATE") param->SetValueAsDate(value);
    else if (moment) param->SetValueAsDateTime(value);
    else param->SetValueAsString(c.value);
    query->ExecuteSQL();

    query->SQL().Clear();
    query->SQL().Add("SELECT id, v, other FROM " + table + " ORDER BY id");
    query->Open();
    query->Append();
    query->FieldNamed("id")->SetValueAsInteger(2);
    if (type == "DOUBLE") query->FieldNamed("v")->SetValueAsFloat(std::strtod(c.value, nullptr));
    else if (moment) query->FieldNamed("v")->SetValueAsDateTime(value);
    else query->FieldNamed("v")->SetValueAsString(c.value);
    query->FieldNamed("other")->SetValueAsInteger(0);
    query->Post();
    // Posting another column writes every column from the cached row: the
    // untouched value must go back as it was read.
    query->First();
    query->Edit();
    query->FieldNamed("other")->SetValueAsInteger(1);
    query->Post();
    query->Close();
    const std::string expected = type == "DOUBLE" ? "1" : c.value;
    EXPECT_EQ(Tool(std::string("SELECT ") + c.oracle + ", other FROM " + table + " ORDER BY id;"),
              expected + "|1\n" + expected + "|0");

    query->Open();
    for (; !query->Eof(); query->Next()) {
      TField* field = query->FieldNamed("v");
      if (type == "DOUBLE") EXPECT_EQ(field->ValueAsFloat(), std::strtod(c.value, nullptr));
      else if (moment) EXPECT_EQ(FieldText(field, type), c.value);
      else EXPECT_EQ(field->ValueAsString(), c.value);
    }
    query->Close();
  }
}

// A browsed record's fields read their values from the record themselves,
// an edited one's through the dataset: both give every value with its bits,
// a null as 0 or empty, also right after a row of nulls.
TEST_F(SQLiteRoundTripTest, EveryGetterReadsTheSameValueBrowsedAndEdited) {
  Tool("CREATE TABLE kinds (id INTEGER PRIMARY KEY, i INT, b BIGINT, d DOUBLE, m DATETIME, s VARCHAR(20));"
       "INSERT INTO kinds VALUES (1, 7, 9223372036854775807, 0.1, '2024-02-29 23:59:59.123', 'one');"
       "INSERT INTO kinds VALUES (2, NULL, NULL, NULL, NULL, NULL);"
       "INSERT INTO kinds VALUES (3, -2147483648, -5, -1e-300, '1000-01-01 00:00:00', '');");
  struct Row {
    std::int32_t i;
    std::int64_t b;
    double d;
    const char* m;  // none: the row's values are null
    const char* s;
  };
  const Row rows[] = {
      {7, std::numeric_limits<std::int64_t>::max(), 0.1, "2024-02-29 23:59:59.123", "one"},
      {0, 0, 0, nullptr, ""},
      {std::numeric_limits<std::int32_t>::min(), -5, -1e-300, "1000-01-01 00:00:00", ""},
  };
  auto query = NewQuery();
  query->SQL().Add("SELECT id, i, b, d, m, s FROM kinds ORDER BY id");
  query->Open();
  TField* i = query->FieldNamed("i");
  TField* b = query->FieldNamed("b");
  TField* d = query->FieldNamed("d");
  TField* m = query->FieldNamed("m");
  TField* s = query->FieldNamed("s");
  ASSERT_EQ(query->FieldNamed("id")->DataType(), ftLargeint);
  ASSERT_EQ(i->DataType(), ftInteger);
  ASSERT_EQ(b->DataType(), ftLargeint);
  ASSERT_EQ(d->DataType(), ftFloat);
  ASSERT_EQ(m->DataType(), ftDateTime);
  for (const Row& row : rows) {
    ASSERT_FALSE(query->Eof());
    for (const bool edited : {false, true}) {
      SCOPED_TRACE(query->FieldNamed("id")->ValueAsString() + (edited ? " edited" : " browsed"));
      if (edited) query->Edit();
      for (TField* field : {i, b, d, m, s}) EXPECT_EQ(field->IsNull(), row.m == nullptr) << field->FieldName();
      EXPECT_EQ(i->ValueAsInteger(), row.i);
      EXPECT_EQ(b->ValueAsLargeInt(), row.b);
      EXPECT_EQ(d->ValueAsFloat(), row.d);
      EXPECT_EQ(m->ValueAsDateTime(), row.m ? AnsiSqlDateToDateTime(row.m) : 0.0);
      EXPECT_EQ(s->ValueAsString(), row.s);
      if (edited) query->Cancel();
    }
    query->Next();
  }
  EXPECT_TRUE(query->Eof());
  query->Close();
}

// A time field shows and validates a span as it is: its hours beyond a day
// and its sign.
TEST_F(SQLiteRoundTripTest, TimeSpanIsShownAndValidatedWhole) {
  Tool("CREATE TABLE spans (id INTEGER PRIMARY KEY, v TIME);");
  auto query = NewQuery();
  query->SQL().Add("SELECT id, v FROM spans");
  query->Open();
  TField* field = query->FieldNamed("v");
  std::string validated;
  field->OnValidate = [&](TField* sender) { validated = SqlTimeText(sender->ValueAsDateTime()); };
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  field->SetValueAsDateTime(AnsiSqlDateToDateTime("-838:59:58.25"));
  EXPECT_EQ(validated, "-838:59:58.25");
  EXPECT_EQ(field->ValueAsString(), "-838:59:58");
  query->Post();
  query->Close();
  EXPECT_EQ(Tool("SELECT v FROM spans;"), "-838:59:58.25");
}

// Bytes longer than the field are refused by name, never cut to its size;
// the stored value stays.
TEST_F(SQLiteRoundTripTest, BytesLongerThanTheFieldAreRefused) {
  Tool("CREATE TABLE bin (id INTEGER PRIMARY KEY, v VARBINARY(4)); INSERT INTO bin VALUES (1, X'01020304');");
  auto query = NewQuery();
  query->SQL().Add("SELECT id, v FROM bin");
  query->Open();
  query->Edit();
  try {
    query->FieldNamed("v")->SetValueAsString(std::string("\x05\x06\x07\x08\x09", 5));
    ADD_FAILURE() << "five bytes were taken by a field of four";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Value of 5 characters is too long for field 'v' of size 4");
  }
  query->Cancel();
  query->Close();
  EXPECT_EQ(Tool("SELECT hex(v) FROM bin;"), "01020304");
}

// Texts holding NUL bytes, written by the tool as the other program: every
// byte reads back through a query, in the first row and in later ones, and
// goes back whole when the row is posted again or a parameter carries one.
TEST_F(SQLiteRoundTripTest, TextsHoldingNulBytesComeBackWhole) {
  const struct {
    AnsiString text;
    std::string hex;
  } values[] = {{AnsiString("a\0b", 3), "610062"}, {AnsiString(1, '\0'), "00"}, {AnsiString("a\0", 2), "6100"},
                {"plain", "706C61696E"}};
  std::string script = "CREATE TABLE nul (id INTEGER PRIMARY KEY, v VARCHAR(20), w TEXT, other INTEGER);";
  std::string expected;
  for (int id = 1; id <= 4; ++id) {
    const std::string& hex = values[id - 1].hex;
    script += "INSERT INTO nul VALUES (" + std::to_string(id) + ", CAST(X'" + hex + "' AS TEXT), CAST(X'" + hex +
              "' AS TEXT), 0);";
    expected += std::to_string(id) + "|" + hex + "|" + hex + "|text|1\n";
  }
  Tool(script);
  auto query = NewQuery();
  query->SQL().Add("SELECT id, v, w, other FROM nul ORDER BY id");
  query->Open();
  for (int id = 1; !query->Eof(); query->Next(), ++id) {
    SCOPED_TRACE("row " + std::to_string(id));
    const AnsiString& text = values[id - 1].text;
    EXPECT_EQ(query->FieldNamed("v")->ValueAsString(), text);
    EXPECT_EQ(query->FieldNamed("w")->ValueAsString(), text);
    // Posting another column writes v and w back from the cached row.
    query->Edit();
    query->FieldNamed("other")->SetValueAsInteger(1);
    query->Post();
  }
  query->Close();
  query->SQL().Clear();
  query->SQL().Add("INSERT INTO nul (id, v, w, other) VALUES (5, :v, :v, 1)");
  query->Params().RequireParam("v")->SetValueAsString(AnsiString("x\0y", 3));
  query->ExecuteSQL();
  EXPECT_EQ(Tool("SELECT id, hex(v), hex(w), typeof(v), other FROM nul ORDER BY id;"),
            expected + "5|780079|780079|text|1");
}

// A BLOB column's default reaches a new row as its bytes, whatever they are:
// a zero byte, bytes above 0x7F, no bytes, a text given as the default.
TEST_F(SQLiteRoundTripTest, BlobDefaultsReachANewRowWhole) {
  Tool("CREATE TABLE bd (id INTEGER PRIMARY KEY, a BLOB DEFAULT X'0102FF80', b BLOB DEFAULT X'00', "
       "c BLOB DEFAULT X'61006200', d BLOB DEFAULT X'', e BLOB DEFAULT 'p\xc5\x99\xc3\xadli\xc5\xa1');");
  auto query = NewQuery();
  query->SQL().Add("SELECT id, a, b, c, d, e FROM bd");
  query->Open();
  query->Append();
  query->FieldNamed("id")->SetValueAsInteger(1);
  query->Post();
  // The new row shows them as the file holds them.
  EXPECT_EQ(query->FieldNamed("a")->ValueAsString(), AnsiString("\x01\x02\xFF\x80", 4));
  EXPECT_EQ(query->FieldNamed("c")->ValueAsString(), AnsiString("a\0b\0", 4));
  EXPECT_FALSE(query->FieldNamed("d")->IsNull());
  EXPECT_EQ(query->FieldNamed("e")->ValueAsString(), "p\xc5\x99\xc3\xadli\xc5\xa1");
  query->Close();
  EXPECT_EQ(Tool("SELECT hex(a), hex(b), hex(c), hex(d), d IS NULL, hex(e) FROM bd;"),
            "0102FF80|00|61006200||0|70C599C3AD6C69C5A1");
}


// Empty texts and blobs stay '' and NULLs null through a query's edits: a
// cancelled edit, posts that empty a NULL and null an empty value, a
// refresh, and cached updates cancelled and then sent. A blob written in one
// row leaves the empty values of the others as they were.
TEST_F(SQLiteRoundTripTest, EmptyAndNullValuesStayApartThroughEditsAndCachedUpdates) {
  Tool("CREATE TABLE e (id INTEGER PRIMARY KEY, t TEXT, b BLOB);"
       "INSERT INTO e VALUES (1, '', X''), (2, NULL, NULL), (3, '', X''), (4, '', X'');");
  auto query = NewQuery();
  query->SQL().Add("SELECT id, t, b FROM e ORDER BY id");
  query->Open();
  const auto readings = [&] {
    std::string text;
    for (query->First(); !query->Eof(); query->Next())
      for (const char* name : {"t", "b"}) {
        TField* field = query->FieldNamed(name);
        text += field->IsNull() ? "null " : "'" + std::string(field->ValueAsString().c_str()) + "' ";
      }
    return text;
  };
  const auto stored = [&] { return Tool("SELECT id || ' ' || quote(t) || ' ' || quote(b) FROM e ORDER BY id;"); };
  const auto editRow = [&](int id) {
    for (query->First(); query->FieldNamed("id")->ValueAsString() != IntToStr(id);) query->Next();
    query->Edit();
  };
  const auto writeBlob = [&](const std::string& bytes) {
    std::unique_ptr<TStream> stream(query->MakeBlobStream(query->FieldNamed("b"), bmWrite));
    stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  };
  EXPECT_EQ(readings(), "'' '' null null '' '' '' '' ");
  editRow(1);
  writeBlob("xy");
  query->FieldNamed("t")->SetValueAsString("one");
  query->Cancel();
  EXPECT_EQ(readings(), "'' '' null null '' '' '' '' ");

  editRow(1);
  writeBlob("xy");
  query->FieldNamed("t")->SetValueAsString("one");
  query->Post();
  editRow(3);
  query->FieldNamed("t")->Clear();
  query->FieldNamed("b")->Clear();
  query->Post();
  editRow(2);
  query->FieldNamed("t")->SetValueAsString("");
  writeBlob("");
  query->Post();
  EXPECT_EQ(readings(), "'one' 'xy' '' '' null null '' '' ");
  EXPECT_EQ(stored(), "1 'one' X'7879'\n2 '' X''\n3 NULL NULL\n4 '' X''");
  query->Refresh();
  EXPECT_EQ(readings(), "'one' 'xy' '' '' null null '' '' ");

  query->SetCachedUpdates(true);
  editRow(4);
  writeBlob("z");
  query->Post();
  EXPECT_EQ(readings(), "'one' 'xy' '' '' null null '' 'z' ");
  query->CancelUpdates();
  EXPECT_EQ(readings(), "'one' 'xy' '' '' null null '' '' ");
  editRow(4);
  writeBlob("w");
  query->Post();
  editRow(2);
  writeBlob("v");
  query->Post();
  query->SetCachedUpdates(false);
  EXPECT_EQ(stored(), "1 'one' X'7879'\n2 '' X'76'\n3 NULL NULL\n4 '' X'77'");
  query->Refresh();
  EXPECT_EQ(readings(), "'one' 'xy' '' 'v' null null '' 'w' ");
}

}  // namespace
