// Sorting, locating, searching and bookmarks of a query over Czech names on
// the throwaway MariaDB server: all of it runs on the client over fetched
// rows, so the server sees the query once unless a refresh is asked for.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/db/data_source.h"
#include "platform/db/typed_fields.h"
#include "platform/db/variant_values.h"

#include "sql/dataset/dataset_error.h"
#include "tests/sql/dataset/insert_cases.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/owned_query.h"
#include "tests/sql/dataset/twin_keys.h"

namespace {

class MySQLQueryFindTest : public MySQLDatasetTest {
protected:
  static void SetUpTestSuite() {
    Client(reinterpret_cast<const char*>(
        u8"DROP TABLE IF EXISTS ds2_names;"
        u8"CREATE TABLE ds2_names (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL, a INT, b INT)"
        u8" CHARACTER SET utf8mb4;"
        u8"INSERT INTO ds2_names VALUES (1,'Dub',1,2),(2,'Hora',2,1),(3,'Dub',1,1),(4,'Čáp',2,2),"
        u8"(5,'Cibule',1,3),(6,'Chata',3,1),(7,'Ačáp',1,0);"));
  }
  void OpenNames() { Open("select id, name, a, b from ds2_names order by id"); }
  std::vector<AnsiString> Ids() { return Column(query, "id"); }
};

using Texts = std::vector<AnsiString>;

Variant Pair(int first, int second) {
  Variant values = VarArrayCreate(0, 1, varVariant);
  VarArrayPut(values, Variant(first), 0);
  VarArrayPut(values, Variant(second), 1);
  return values;
}

TEST_F(MySQLQueryFindTest, SortDescriptionsAndTheirOrder) {
  OpenNames();
  const struct {
    const char* indexFieldNames;
    TSortType type;
    const char* sortedFields;
    Texts ids;
  } cases[] = {
      // Czech collation: C, Č, D, H, Ch; equal names fall back to id.
      {"name;id", stAscending, "name;id", {"7", "5", "4", "1", "3", "2", "6"}},
      {"name DESC;id", stIgnored, "name DESC;id", {"6", "2", "1", "3", "4", "5", "7"}},
      {"a desc, b desc", stDescending, "a, b", {"6", "4", "2", "5", "1", "3", "7"}},
      {"[b] ASC;[id]", stAscending, "b;id", {"7", "2", "3", "6", "1", "4", "5"}},
  };
  for (const auto& c : cases) {
    query->SetIndexFieldNames(c.indexFieldNames);
    EXPECT_EQ(query->SortType(), c.type) << c.indexFieldNames;
    EXPECT_EQ(query->SortedFields(), c.sortedFields) << c.indexFieldNames;
    EXPECT_EQ(Ids(), c.ids) << c.indexFieldNames;
  }
  query->SetIndexFieldNames("name");
  EXPECT_EQ(Column(query, "name"), (Texts{"Ačáp", "Cibule", "Čáp", "Dub", "Dub", "Hora", "Chata"}));
}

TEST_F(MySQLQueryFindTest, SortTypeRewritesIndexFieldNamesAndASortAppliesOnOpening) {
  query->SetSortedFields("a,b");  // applied when the query opens
  EXPECT_EQ(query->IndexFieldNames(), "a Asc,b Asc");
  OpenNames();
  EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), 7);
  EXPECT_EQ(Ids(), (Texts{"7", "3", "1", "5", "2", "4", "6"}));
  query->SetSortType(stDescending);
  EXPECT_EQ(query->SortedFields(), "a,b");
  EXPECT_EQ(query->IndexFieldNames(), "a Desc,b Desc");
  EXPECT_EQ(Ids(), (Texts{"6", "4", "2", "5", "1", "3", "7"}));
}

TEST_F(MySQLQueryFindTest, EmptyingTheSortRunsTheQueryAgainAndKeepsTheRecord) {
  OpenNames();
  query->SetSortedFields("name");
  query->First();
  query->Next();  // Cibule
  ASSERT_EQ(SentStatements("from ds2_names").size(), 1u);
  query->SetSortedFields("");
  EXPECT_EQ(SentStatements("from ds2_names").size(), 2u);
  EXPECT_EQ(query->FieldNamed("name")->ValueAsString(), "Cibule");
  EXPECT_EQ(Ids(), (Texts{"1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(MySQLQueryFindTest, UnknownSortFieldRaisesFieldNotFound) {
  OpenNames();
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { query->SetSortedFields("nazev"); }), "Field 'nazev' not found");
}

TEST_F(MySQLQueryFindTest, LocateAndLookup) {
  OpenNames();
  const struct {
    const char* fields;
    Variant keys;
    unsigned options;
    int id;  // 0: not found
  } cases[] = {
      {"name", Variant("čá"), loPartialKey | loCaseInsensitive, 4},  // not Ačáp: a prefix
      {"name", Variant("čá"), loPartialKey, 0},
      {"name", Variant("ČÁP"), loCaseInsensitive, 4},
      {"name", Variant("ČÁP"), 0, 0},
      {"a;b", Pair(2, 1), 0, 2},
      {"id", Variant("6"), 0, 6},
  };
  for (const auto& c : cases) {
    query->First();
    EXPECT_EQ(query->LocateRecords(c.fields, c.keys, c.options), c.id != 0) << c.fields << c.options;
    EXPECT_EQ(query->Found(), c.id != 0);
    if (c.id) {
      EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), c.id) << c.fields << c.options;
    }
  }

  query->LocateRecords("id", Variant(3), 0);
  Variant hora = query->LookupValues("name", Variant("Hora"), "id;a");
  EXPECT_EQ(VarArrayGet(hora, 0).AsInteger(), 2);
  EXPECT_EQ(VarArrayGet(hora, 1).AsInteger(), 2);
  EXPECT_EQ(query->LookupValues("name", Variant("Chata"), "id").AsInteger(), 6);
  Variant missing = query->LookupValues("name", Variant("Nikdo"), "id");
  EXPECT_TRUE(VarIsNull(missing));
  EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), 3);  // the cursor stayed
  EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { query->LocateRecords("a;b", Variant(1), 0); }),
            "Incorrect number of search field values");
}

// A number key finds only the row that holds that very value: rows a
// millionth apart are two rows, and a value between them is in none. A FLOAT
// is found by the value it shows, a DECIMAL of more digits than a double's
// by its value, however many decimal places the server writes. Locate,
// lookup, a detail's master link and a filter alike.
TEST_F(MySQLQueryFindTest, NumberKeysFindOnlyTheirOwnValue) {
  Client("DROP TABLE IF EXISTS ds2_numbers; CREATE TABLE ds2_numbers (id INT PRIMARY KEY, d DOUBLE, f FLOAT,"
         " dc DECIMAL(12,6), dw DECIMAL(40,30), dz DECIMAL(40,0)); INSERT INTO ds2_numbers VALUES"
         " (1, 1.000001, 0.123456, 1.000001, 1.000000000000000000000000000001, 1234567890123456789012345678901234567890),"
         " (2, 1.000005, 0.123457, 1.000005, 1.000000000000000000000000000002, 1234567890123456789012345678901234567891),"
         " (3, 0.1, 1.1, 0.1, 0.1, 7);");
  const struct {
    const char* field;
    Variant key;
    int id;  // 0: no row
  } cases[] = {
      {"d", Variant(1.000005), 2}, {"d", Variant(1.000003), 0}, {"d", Variant(1.000001), 1},
      {"d", Variant(0.1), 3},      {"dc", Variant(1.000005), 2}, {"dc", Variant(1.000003), 0},
      {"dc", Variant("1.000005"), 2}, {"dc", Variant(0.1), 3},   {"f", Variant(0.123457), 2},
      {"f", Variant(0.1234565), 0}, {"f", Variant(1.1), 3},
      {"dw", Variant("1.000000000000000000000000000002"), 2}, {"dw", Variant("1.0000000000000000000000000000015"), 0},
      {"dw", Variant("0.1"), 3}, {"dw", Variant(0.1), 3}, {"dw", Variant(1.0), 0},
      {"dz", Variant("1234567890123456789012345678901234567891"), 2}, {"dz", Variant(7), 3},
  };
  Open("select id, d, f, dc, dw, dz from ds2_numbers order by id");
  for (const auto& c : cases) {
    query->First();
    EXPECT_EQ(query->LocateRecords(c.field, c.key, 0), c.id != 0) << c.field << " " << VariantText(c.key);
    if (c.id) {
      EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), c.id) << c.field << " " << VariantText(c.key);
    }
    const Variant found = query->LookupValues(c.field, c.key, "id");
    EXPECT_EQ(VarIsNull(found) ? 0 : found.AsInteger(), c.id) << c.field << " " << VariantText(c.key);
  }

  // The same rows as the details of each row by one number column.
  TZQuery* master = NewQuery();
  TDataSource source(nullptr);
  source.SetDataSet(master);
  Open(master, "select id, d, f, dc, dw, dz from ds2_numbers order by id");
  query->Close();
  query->SetMasterSource(&source);
  for (const char* field : {"d", "f", "dc", "dw", "dz"}) {
    query->SetMasterFields(field);
    query->SetLinkedFields(field);
    Open("select id, d, f, dc, dw, dz from ds2_numbers order by id");
    for (master->First(); !master->Eof(); master->Next())
      EXPECT_EQ(Ids(), Texts{master->FieldNamed("id")->ValueAsString()}) << field;
    query->Close();
  }
  // A DOUBLE master's 0.1 is the DECIMAL detail's 0.100000000000000000000000000000.
  query->SetMasterFields("d");
  query->SetLinkedFields("dw");
  Open("select id, d, f, dc, dw, dz from ds2_numbers order by id");
  for (master->First(); !master->Eof(); master->Next())
    EXPECT_EQ(Ids(), master->FieldNamed("id")->ValueAsInteger() == 3 ? Texts{"3"} : Texts{});
  query->Close();
  query->SetMasterSource(nullptr);

  const struct {
    const char* filter;
    Texts ids;
  } filters[] = {{"d = 1.000001", {"1"}}, {"d > 1.000001", {"2"}}, {"d = 1.000003", {}}, {"f = 1.1", {"3"}},
                 {"dc >= 1.000005", {"2"}}};
  query->SetMasterFields("");
  query->SetLinkedFields("");
  Open("select id, d, f, dc from ds2_numbers order by id");
  for (const auto& f : filters) {
    query->SetFilter(f.filter);
    query->SetFiltered(true);
    EXPECT_EQ(Ids(), f.ids) << f.filter;
  }
  Client("DROP TABLE ds2_numbers;");
}

TEST_F(MySQLQueryFindTest, FindFirstAndNextFollowTheDisplayOrderOfASortedFilteredQuery) {
  OpenNames();
  query->SetSortedFields("name DESC");
  query->SetFilter("a = 1");
  query->SetFiltered(true);
  EXPECT_EQ(Column(query, "name"), (Texts{"Dub", "Dub", "Cibule", "Ačáp"}));
  query->SetFilter("b = 1");  // searching applies the filter text as it stands
  query->SetFiltered(false);
  Texts found;
  for (bool more = query->FindFirst(); more; more = query->FindNext())
    found.push_back(query->FieldNamed("id")->ValueAsString());
  EXPECT_EQ(found, (Texts{"6", "2", "3"}));
}

// A calculated key is read into record buffers, row by row.
TEST_F(MySQLQueryFindTest, CalculatedFieldsSortAndLocateThroughRecordBuffers) {
  const std::pair<const char*, TFieldType> data[] = {{"id", ftInteger}, {"name", ftString}, {"a", ftInteger},
                                                     {"b", ftInteger}};
  for (const auto& [name, type] : data) {
    TField* field = CreateFieldOfType(type, query);
    field->SetFieldName(name);
    if (type == ftString) field->SetSize(20);
    field->SetDataSet(query);
  }
  TField* score = CreateFieldOfType(ftFloat, query);
  score->SetFieldName("score");
  score->SetFieldKind(fkCalculated);
  score->SetDataSet(query);
  query->OnCalcFields = [&](TDataSet* dataSet) {
    score->SetValueAsFloat(dataSet->FieldNamed("a")->ValueAsInteger() * 10 - dataSet->FieldNamed("b")->ValueAsInteger());
  };
  OpenNames();
  query->SetSortedFields("score DESC");
  EXPECT_EQ(Ids(), (Texts{"6", "2", "4", "7", "3", "1", "5"}));
  ASSERT_TRUE(query->LocateRecords("score", Variant(9.0), 0));
  EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), 3);
  EXPECT_EQ(query->LookupValues("score", Variant(18), "name").AsString(), "Čáp");
}

// A key of an exact number kept as text, searched beside a calculated key
// (so read from record buffers), matches by its value too.
TEST_F(MySQLQueryFindTest, ADecimalKeyBesideACalculatedOneMatchesByItsValue) {
  Client("DROP TABLE IF EXISTS ds2_wide; CREATE TABLE ds2_wide (id INT PRIMARY KEY, dw DECIMAL(40,30));"
         " INSERT INTO ds2_wide VALUES (1, 0.1), (2, 1.5);");
  TField* id = CreateFieldOfType(ftInteger, query);
  id->SetFieldName("id");
  id->SetDataSet(query);
  TField* dw = CreateFieldOfType(ftString, query);
  dw->SetFieldName("dw");
  dw->SetSize(42);
  dw->SetDataSet(query);
  TField* twice = CreateFieldOfType(ftInteger, query);
  twice->SetFieldName("twice");
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(query);
  query->OnCalcFields = [&](TDataSet*) { twice->SetValueAsInteger(id->ValueAsInteger() * 2); };
  Open("select id, dw from ds2_wide order by id");
  const struct {
    Variant dw;
    int twice;
    int id;  // 0: no row
  } cases[] = {{Variant("1.5"), 4, 2}, {Variant(1.5), 4, 2}, {Variant("0.1"), 2, 1},
               {Variant(0.1), 2, 1},   {Variant("1.5"), 2, 0}, {Variant("1.50000000000000000000000000001"), 4, 0}};
  for (const auto& c : cases) {
    Variant keys = VarArrayCreate(0, 1, varVariant);
    VarArrayPut(keys, c.dw, 0);
    VarArrayPut(keys, Variant(c.twice), 1);
    const Variant found = query->LookupValues("dw;twice", keys, "id");
    EXPECT_EQ(VarIsNull(found) ? 0 : found.AsInteger(), c.id) << VariantText(c.dw) << " " << c.twice;
  }
  query->Close();
  Client("DROP TABLE ds2_wide;");
}

// A DOUBLE's negative zero, held by a row the client changed (the server
// keeps 0), is the number zero: it sorts beside 0 by the next key, either
// zero finds it by Locate, Lookup and a filter, and an edit or delete of its
// row reaches that row alone.
TEST_F(MySQLQueryFindTest, ANegativeZeroIsTheSameNumberAsZero) {
  Client("DROP TABLE IF EXISTS ds2_zeros; CREATE TABLE ds2_zeros (id INT, d DOUBLE, n INT);"
         " INSERT INTO ds2_zeros VALUES (1, 0, 1), (2, 1, 2), (3, 0, 3), (4, -1, 4);");
  query->SetCachedUpdates(true);
  Open("select id, d, n from ds2_zeros order by id");
  query->Edit();
  query->FieldNamed("d")->SetValueAsFloat(-0.0);
  query->Post();
  ASSERT_TRUE(std::signbit(query->FieldNamed("d")->ValueAsFloat()));

  for (const double zero : {0.0, -0.0}) {
    SCOPED_TRACE(zero);
    query->Last();
    ASSERT_TRUE(query->LocateRecords("d", Variant(zero), 0));
    EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), 1);
    Variant keys = VarArrayCreate(0, 1, varVariant);
    VarArrayPut(keys, Variant(zero), 0);
    VarArrayPut(keys, Variant(3), 1);
    EXPECT_EQ(query->LookupValues("d;n", keys, "id").AsInteger(), 3);
  }
  query->SetFilter("d = 0");
  query->SetFiltered(true);
  EXPECT_EQ(Ids(), (Texts{"1", "3"}));
  query->SetFiltered(false);
  const struct {
    const char* order;
    Texts ids;
  } sorts[] = {{"d;id", {"4", "1", "3", "2"}},
               {"d DESC;id DESC", {"2", "3", "1", "4"}},
               {"d;id DESC", {"4", "3", "1", "2"}}};
  for (const auto& sort : sorts) {
    query->SetIndexFieldNames(sort.order);
    EXPECT_EQ(Ids(), sort.ids) << sort.order;
  }
  query->SetCachedUpdates(false);
  EXPECT_EQ(Client("select id, d, n from ds2_zeros order by id"), "1\t0\t1\n2\t1\t2\n3\t0\t3\n4\t-1\t4\n");

  // The table has no key: the row condition compares the negative zero the
  // row now holds.
  ASSERT_TRUE(query->LocateRecords("id", Variant(1), 0));
  ASSERT_TRUE(std::signbit(query->FieldNamed("d")->ValueAsFloat()));
  query->Edit();
  query->FieldNamed("n")->SetValueAsInteger(99);
  query->Post();
  EXPECT_EQ(Client("select id, d, n from ds2_zeros order by id"), "1\t0\t99\n2\t1\t2\n3\t0\t3\n4\t-1\t4\n");
  query->Delete();
  EXPECT_EQ(Client("select id, d, n from ds2_zeros order by id"), "2\t1\t2\n3\t0\t3\n4\t-1\t4\n");
  query->Close();
  Client("DROP TABLE ds2_zeros;");
}

// Rows that a search fetches on its way stay visible in an unfiltered query.
TEST_F(MySQLQueryFindTest, SearchingAnUnfilteredQueryLosesNoFetchedRow) {
  OpenNames();
  query->SetFilter("id > 5");
  ASSERT_TRUE(query->FindFirst());
  EXPECT_EQ(query->FieldNamed("id")->ValueAsInteger(), 6);
  EXPECT_EQ(query->RecordTotal(), 7);
}

TEST_F(MySQLQueryFindTest, BookmarksOrderAndValidity) {
  OpenNames();
  query->SetSortedFields("name");
  query->LocateRecords("id", Variant(2), 0);
  TBookmark hora = query->Bookmark();
  query->LocateRecords("id", Variant(5), 0);
  TBookmark cibule = query->Bookmark();
  EXPECT_EQ(query->OrderOfBookmarks(cibule, hora), -1);
  EXPECT_EQ(query->OrderOfBookmarks(hora, cibule), 1);
  EXPECT_EQ(query->OrderOfBookmarks(hora, TBookmark()), 0);
  EXPECT_TRUE(query->IsValidBookmark(hora));

  query->SetFilter("id <> 2");
  query->SetFiltered(true);
  EXPECT_FALSE(query->IsValidBookmark(hora));
  EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { query->SetBookmark(hora); }), "Bookmark was not found");
  query->SetBookmark(cibule);
  EXPECT_EQ(query->FieldNamed("name")->ValueAsString(), "Cibule");
  query->Close();
  EXPECT_FALSE(query->IsValidBookmark(cibule));
}

// Texts that differ only by trailing blanks or letter case are other keys
// for a locate, though the column's collation takes 'ab' and 'ab ' as equal:
// each finds its own row, and the edit after it reaches that row.
TEST_F(MySQLQueryFindTest, ATextKeyFindsOnlyItsOwnTwin) {
  Client(std::string("DROP TABLE IF EXISTS ds2_twins; CREATE TABLE ds2_twins (id INT PRIMARY KEY, v VARCHAR(10))"
                     " CHARACTER SET utf8mb4; INSERT INTO ds2_twins VALUES ") + twin_keys::kRows + ";");
  Open("select id, v from ds2_twins order by id");
  twin_keys::ExpectEachTwinFoundAlone(query);
  query->Edit();
  query->FieldNamed("v")->SetValueAsString("x");
  query->Post();
  EXPECT_EQ(Client("SELECT GROUP_CONCAT(id, ':', QUOTE(v) ORDER BY id) FROM ds2_twins;"),
            "1:'ab',2:'ab ',3:'AB',4:'x',5:' ab'\n");
}

// Inserts among rows still to fetch, as the client finds them.
TEST_F(MySQLDatasetTest, InsertsAmongRowsStillToFetchShowEveryRowOnce) {
  insert_cases::Check([](const std::string& sql) { Client(sql); },
                      [](const std::string& where) {
                        std::string ids = Client("SELECT GROUP_CONCAT(id ORDER BY id) FROM insert_rows WHERE " + where);
                        return ids.substr(0, ids.find_last_not_of('\n') + 1);
                      },
                      [&] { return NewUpdateAllQuery(connection); });
  Client("DROP TABLE insert_rows");
}

}  // namespace
