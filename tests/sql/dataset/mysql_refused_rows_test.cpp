// A row holding a value the driver refuses by name stays in the dataset:
// counted, reached forward and backward, its other fields read, its refused
// field refused again on every read, and an edit of it exact or refused by
// name with the table unchanged. Judged against the rows the client lists.
#include <gtest/gtest.h>

#include "platform/rtl/format.h"
#include "platform/rtl/text.h"
#include "sql/drivers/mysql/mysql_result_set.h"
#include "tests/sql/dataset/mysql_fixture.h"
#include "tests/sql/dataset/row_lines.h"

namespace {

// How the dataset reads: a live query (the cached result set), a read-only
// one (the driver's stored result), a read-only streamed one (forward only).
enum class Reader { kLive, kReadOnly, kStreamed };

struct RefusalCase {
  const char* name;
  const char* column;  // the type of column v
  const char* value;   // the SQL value of v in row 3
  bool cp1250Only;     // refused only where the session is in Windows-1250
  bool streamedSees;   // a streamed result refuses it as well
  // The refusal; %s is the table.
  const char* message;
};

const RefusalCase kRefusals[] = {
    {"zero date", "DATE", "'0000-00-00'", false, true,
     "The value '0000-00-00' of column v is not a date that a field can hold"},
    {"zero day", "DATETIME", "'2024-02-00 10:11:12'", false, true,
     "The value '2024-02-00 10:11:12' of column v is not a moment that a field can hold"},
    {"outside Windows-1250", "VARCHAR(8) CHARACTER SET utf8mb4", "'a\xD0\xB6'", true, true,
     "The value of column v in row 3 holds the character U+0436, which the connection's code page cannot carry"},
    {"outside Windows-1250 in a TEXT", "TEXT CHARACTER SET utf8mb4", "'a\xD0\xB6'", true, true,
     "The value of column v in row 3 holds the character U+0436, which the connection's code page cannot carry"},
    {"a FLOAT sent rounded", "FLOAT", "16777217", false, false,
     "The FLOAT 16777200 of column v in row 3 cannot be read exactly: the server sends it rounded to six digits,"
     " and column v of table kalmir.%s holds a value these digits do not give back; read it as CAST(... AS DOUBLE)"},
    {"bytes with no character", "VARCHAR(8) CHARACTER SET cp1250", "_cp1250 X'7881'", false, false,
     "The value \"x?\" of column v in row 3 cannot be read exactly: column v of table kalmir.%s holds bytes with"
     " no character in its character set cp1250, which the server sends as \"?\" as well"},
};

class MySQLRefusedRowsTest : public MySQLSessionsTest {
protected:
  static constexpr const char* kTable = "ds_refused";

  void MakeTable(const RefusalCase& c, bool keyed = true) {
    Client(Format("DROP TABLE IF EXISTS %s; SET SESSION sql_mode = 'ALLOW_INVALID_DATES'; CREATE TABLE %s"
                  " (id INT%s, v %s, o INT); INSERT INTO %s (id, o) VALUES (1, 10), (2, 20), (4, 40),"
                  " (5, 50); INSERT INTO %s VALUES (3, %s, 30);",
                  {kTable, kTable, keyed ? " PRIMARY KEY" : "", c.column, kTable, kTable, c.value}));
  }
  static std::string TableRows() { return Client(Format("SELECT id, HEX(v), o FROM %s ORDER BY id", {kTable})); }

  // The ids met moving through the records, and the refusal of v in row 3
  // each time it is read.
  std::vector<int> Walk(TZQuery* dataset, bool backward, const AnsiString& refusal) {
    std::vector<int> ids;
    auto visit = [&] {
      ids.push_back(dataset->FieldNamed("id")->ValueAsInteger());
      TField* v = dataset->FieldNamed("v");
      if (ids.back() != 3) return;
      for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(ErrorOf<Exception>([&] { (void)v->ValueAsString(); }), refusal);
        EXPECT_EQ(ErrorOf<Exception>([&] { (void)v->IsNull(); }), refusal);
        // A moment field reads its record's slot itself.
        if (v->DataType() == ftDateTime) {
          EXPECT_EQ(ErrorOf<Exception>([&] { (void)v->ValueAsDateTime(); }), refusal);
        }
      }
      EXPECT_EQ(dataset->FieldNamed("o")->ValueAsInteger(), 30);
    };
    if (backward)
      for (dataset->Last(); !dataset->Bof(); dataset->Prior()) visit();
    else
      for (; !dataset->Eof(); dataset->Next()) visit();
    return ids;
  }
};

TEST_P(MySQLRefusedRowsTest, ARowWithARefusedValueStaysWithItsOtherFields) {
  const bool cp1250 = GetParam();
  for (const RefusalCase& c : kRefusals) {
    if (c.cp1250Only && !cp1250) continue;
    MakeTable(c);
    const int tableRows = std::stoi(Client(Format("SELECT COUNT(*) FROM %s", {kTable})));
    ASSERT_EQ(tableRows, 5);
    const AnsiString refusal = Format(c.message, {kTable});
    // A DATE beside them has the record copied column by column, where the
    // others alone are copied as runs of slots.
    for (const char* tail : {"", ", CAST('2000-01-01' AS DATE) AS d"})
    for (Reader reader : {Reader::kLive, Reader::kReadOnly, Reader::kStreamed})
      for (bool backward : {false, true}) {
        if (reader == Reader::kStreamed && (backward || !c.streamedSees)) continue;
        SCOPED_TRACE(Format("%s, reader %d, %s%s", {c.name, int(reader), backward ? "backward" : "forward", tail}));
        TZQuery* dataset = NewQuery();
        dataset->SetReadOnly(reader != Reader::kLive);
        dataset->SetUniDirectional(reader == Reader::kStreamed);
        if (reader == Reader::kStreamed) dataset->Properties()->Add("useresult=true");
        // v first: a refused value at the start of a run of slots the
        // dataset copies at once.
        Open(dataset, Format("SELECT v, id, o%s FROM %s ORDER BY id", {tail, kTable}));
        if (reader != Reader::kStreamed) {
          EXPECT_EQ(dataset->RecordTotal(), tableRows);
        }
        const std::vector<int> expected =
            backward ? std::vector<int>{5, 4, 3, 2, 1} : std::vector<int>{1, 2, 3, 4, 5};
        EXPECT_EQ(Walk(dataset, backward, refusal), expected);
        dataset->Close();
      }
  }
}

// An edit of another field of the row, by each update mode, in a table with
// a key and in one without, posts exactly that field or is refused by name
// with the table as it was; the rows around it edit as usual.
TEST_P(MySQLRefusedRowsTest, AnEditOfTheRowIsExactOrRefusedByName) {
  const bool cp1250 = GetParam();
  for (const RefusalCase& c : kRefusals) {
    if (c.cp1250Only && !cp1250) continue;
    for (bool keyed : {true, false})
    for (TZUpdateMode mode : {umUpdateChanged, umUpdateAll}) {
      SCOPED_TRACE(Format("%s, update mode %d, %s", {c.name, int(mode), keyed ? "keyed" : "keyless"}));
      MakeTable(c, keyed);
      const std::string before = TableRows();
      query->Close();
      query->SetUpdateMode(mode);
      Open(Format("SELECT id, v, o FROM %s ORDER BY id", {kTable}));
      ASSERT_TRUE(query->LocateRecords("id", Variant(3), 0));
      query->Edit();
      query->FieldNamed("o")->SetValueAsInteger(31);
      const AnsiString error = ErrorOf<Exception>([&] { query->Post(); });
      std::string expected = before;
      if (error.empty()) expected.replace(expected.find("\t30\n"), 4, "\t31\n");
      else EXPECT_EQ(error, Format(c.message, {kTable})) << "refused by another name";
      if (!error.empty()) query->Cancel();
      EXPECT_EQ(TableRows(), expected);
      ASSERT_TRUE(query->LocateRecords("id", Variant(4), 0));
      query->Edit();
      query->FieldNamed("o")->SetValueAsInteger(41);
      query->Post();
      expected.replace(expected.find("\t40\n"), 4, "\t41\n");
      EXPECT_EQ(TableRows(), expected);
    }
  }
}

// A filter that reads the refused value raises its refusal once, as it is
// set or as the rows it has not judged yet are fetched, and is switched off:
// every record shows again. Whether set on a dataset unfiltered or filtered.
TEST_P(MySQLRefusedRowsTest, AFilterReadingTheRefusedValueIsSwitchedOffWithEveryRecordThere) {
  const RefusalCase& c = kRefusals[0];
  MakeTable(c);
  const AnsiString refusal = Format(c.message, {kTable});
  const std::vector<AnsiString> all{"1", "2", "3", "4", "5"};
  for (const bool fetchedFirst : {false, true})
    for (const bool filteredBefore : {false, true}) {
      SCOPED_TRACE(Format("fetched first %d, filtered before %d", {int(fetchedFirst), int(filteredBefore)}));
      query->Close();
      query->SetFiltered(false);
      query->SetFilter("");
      Open(Format("SELECT id, v, o FROM %s ORDER BY id", {kTable}));
      if (fetchedFirst) query->Last();
      if (filteredBefore) {
        query->SetFilter("o > 15");
        query->SetFiltered(true);
        EXPECT_EQ(Column(query, "id"), (std::vector<AnsiString>{"2", "3", "4", "5"}));
      }
      std::vector<AnsiString> ids;
      const AnsiString errors = ErrorOf<Exception>([&] {
                                  query->SetFilter("v IS NULL");
                                  query->SetFiltered(true);
                                }) +
                                ErrorOf<Exception>([&] { ids = Column(query, "id"); });
      EXPECT_EQ(errors, refusal);
      EXPECT_FALSE(query->Filtered());
      EXPECT_EQ(Column(query, "id"), all);
      EXPECT_EQ(query->RecordTotal(), 5);
    }
}

// A sort over the refused value raises its refusal and leaves the sort as it
// was: its fields and direction, the order of the records, and the next open
// of a query without the refused field, sorted as before. Set by either
// property, on a live dataset and a read-only one.
TEST_P(MySQLRefusedRowsTest, ASortOverTheRefusedValueLeavesTheSortAsItWas) {
  const RefusalCase& c = kRefusals[0];
  MakeTable(c);
  const std::vector<AnsiString> descending{"5", "4", "3", "2", "1"};
  for (const bool readOnly : {false, true})
    for (const bool byIndexNames : {false, true}) {
      SCOPED_TRACE(Format("read-only %d, by index names %d", {int(readOnly), int(byIndexNames)}));
      query->Close();
      query->SetSortedFields("");
      query->SetReadOnly(readOnly);
      Open(Format("SELECT id, v, o FROM %s ORDER BY id", {kTable}));
      query->SetSortedFields("o Desc");
      ASSERT_EQ(Column(query, "id"), descending);
      // The driver's own result reads a date as a moment.
      const AnsiString error = ErrorOf<Exception>([&] {
        if (byIndexNames) query->SetIndexFieldNames("v Asc;o Desc");
        else query->SetSortedFields("v");
      });
      EXPECT_EQ(error, readOnly ? StringReplace(c.message, "a date", "a moment", rfReplaceAll) : AnsiString(c.message));
      EXPECT_EQ(query->SortedFields(), "o");
      EXPECT_EQ(query->SortType(), stDescending);
      EXPECT_EQ(Column(query, "id"), descending);
      query->Close();
      Open(Format("SELECT id, o FROM %s", {kTable}));
      EXPECT_EQ(Column(query, "id"), descending);
    }
}

// A streamed result made updatable cannot ask, while its rows come, whether
// a text holding "?" stands for other bytes: such a text is refused by name,
// its row kept, and a change that would look the row up by it is refused
// with the table as it was. Read only, the stream refuses it alike.
TEST_P(MySQLRefusedRowsTest, AStreamedResultMadeUpdatableRefusesAQuestionMarkItCannotCheck) {
  Client("DROP TABLE IF EXISTS ds_streamed; CREATE TABLE ds_streamed (s VARCHAR(5) CHARACTER SET cp1250, n INT);"
         " INSERT INTO ds_streamed VALUES ('a', 1), (_cp1250 X'7881', 1), ('x?', 1), ('z', 1);");
  const std::string before = Client("SELECT HEX(s), n FROM ds_streamed");
  query->Properties()->Add("useresult=true");
  Open("SELECT s, n FROM ds_streamed");
  std::vector<AnsiString> texts;
  for (query->First(); !query->Eof(); query->Next()) {
    const int row = query->RecordNumber();
    const AnsiString refusal =
        Format(SZStreamedQuestionMark, {"x?", "s", std::to_string(row), "s", "kalmir.ds_streamed"});
    const AnsiString error = ErrorOf<Exception>([&] { texts.push_back(query->FieldNamed("s")->ValueAsString()); });
    EXPECT_EQ(error, row == 2 || row == 3 ? refusal : AnsiString());
    EXPECT_EQ(query->FieldNamed("n")->ValueAsInteger(), 1);
  }
  EXPECT_EQ(texts, (std::vector<AnsiString>{"a", "z"}));
  query->First();
  query->Next();
  EXPECT_EQ(ChangeCurrentRow(query, true), Format(SZStreamedQuestionMark, {"x?", "s", "2", "s", "kalmir.ds_streamed"}));
  // The delete of the keyless row would look it up by every column, the
  // refused text among them.
  EXPECT_EQ(ChangeCurrentRow(query, false), Format(SZStreamedQuestionMark, {"x?", "s", "2", "s", "kalmir.ds_streamed"}));
  EXPECT_EQ(Client("SELECT HEX(s), n FROM ds_streamed"), before);
  query->Close();
  query->SetReadOnly(true);
  query->SetUniDirectional(true);
  Open("SELECT s, n FROM ds_streamed");
  texts.clear();
  std::vector<AnsiString> errors;
  for (; !query->Eof(); query->Next())
    errors.push_back(ErrorOf<Exception>([&] { texts.push_back(query->FieldNamed("s")->ValueAsString()); }));
  EXPECT_EQ(texts, (std::vector<AnsiString>{"a", "z"}));
  auto refused = [](int row) {
    return Format(SZStreamedQuestionMark, {"x?", "s", std::to_string(row), "s", "kalmir.ds_streamed"});
  };
  EXPECT_EQ(errors, (std::vector<AnsiString>{"", refused(2), refused(3), ""}));
}

INSTANTIATE_TEST_SUITE_P(Sessions, MySQLRefusedRowsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Cp1250" : "Utf8mb4"; });

}  // namespace
