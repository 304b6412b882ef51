// Dataset utilities: type maps, field lists, and filters over fetched rows.
#include <gtest/gtest.h>

#include "platform/db/db_error.h"
#include "sql/dataset/dataset_error.h"
#include "tests/sql/dataset/fake_fixture.h"

namespace {

// Covers the helpers between SQL results and dataset fields: type maps in both directions, field
// lists parsed against an open query, and filter expressions. The type checks need no connection;
// the others open a canned result through the fake driver, so field positions and row values are
// known. The filter tests walk from First to Eof and compare the rows shown.
TEST(DatasetTypes, ColumnTypesRoundTripThroughFieldTypes) {
  for (TZSQLType type : {stBoolean, stShort, stInteger, stLong, stDouble, stString, stUnicodeString, stBytes,
                         stDate, stTime, stTimestamp, stAsciiStream, stBinaryStream})
    EXPECT_EQ(FieldTypeToSQLType(SQLTypeToFieldType(type)), type) << type;
  // Not every mapping can be reversed: ftCurrency gives stBigDecimal, but stBigDecimal gives
  // ftFloat. A field type without a column type gives stUnknown.
  EXPECT_EQ(SQLTypeToFieldType(stByte), ftSmallint);
  EXPECT_EQ(SQLTypeToFieldType(stBigDecimal), ftFloat);
  EXPECT_EQ(SQLTypeToFieldType(stUnicodeStream), ftWideString);
  EXPECT_EQ(FieldTypeToSQLType(ftAutoInc), stInteger);
  EXPECT_EQ(FieldTypeToSQLType(ftCurrency), stBigDecimal);
  EXPECT_EQ(FieldTypeToSQLType(ftWord), stUnknown);
}

class FieldListTest : public FakeDatasetTest {
protected:
  void SetUp() override {
    FakeDatasetTest::SetUp();
    // The names are picked to trouble a parser: one with a space, one that is also a sort
    // direction, one with a minus sign.
    AddResult("select five", {{{"id", stInteger}, {"a b", stInteger}, {"DESC", stInteger}, {"x-y", stLong}},
                              {{IntValue(1), IntValue(2), IntValue(3), IntValue(4)}}});
    OpenQuery("select five");
  }
  std::vector<AnsiString> Names(const AnsiString& list) {
    // Starts false so that the check below proves the parser set it.
    bool onlyData = false;
    std::vector<AnsiString> names;
    for (TField* field : ParseFieldList(query, list, onlyData)) names.push_back(field->FieldName());
    EXPECT_TRUE(onlyData);
    return names;
  }
};

TEST_F(FieldListTest, NamesNumbersAndSeparators) {
  using Names_ = std::vector<AnsiString>;
  EXPECT_EQ(Names("id;DESC"), Names("id, DESC"));
  // Numbers are field positions counted from 0, so with four fields "5" below is out of range.
  EXPECT_EQ(Names("0,2"), (Names_{"id", "DESC"}));
  EXPECT_EQ(Names("\"a b\";id;id"), (Names_{"a b", "id", "id"}));
  EXPECT_EQ(Names(",;,"), Names_{});
  // Only the first 28 characters of the message are compared.
  for (const char* bad : {"5", "null", "id-x"})
    EXPECT_EQ(ErrorOf<EZDatabaseError>([&] { Names(bad); }).substr(0, 28), "Incorrect symbol in field li") << bad;
  EXPECT_THROW(Names("nosuch"), EDatabaseError);
  // The way back quotes only names that need it; DESC stays bare.
  EXPECT_EQ(DataFieldNameList(query->Fields()), "id,\"a b\",DESC,\"x-y\"");
}

TEST_F(FieldListTest, SortListsTakeDirections) {
  std::vector<TField*> fields;
  std::vector<bool> ascending;
  bool onlyData = false;
  ParseSortFieldList(query, "\"a b\" DESC, id", fields, ascending, onlyData);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0]->FieldName(), "a b");
  EXPECT_EQ(ascending, (std::vector<bool>{false, true}));
  // Standing alone, DESC is the column, not a direction. The vectors still hold two entries from
  // the first call, so a size of 1 shows they are cleared.
  ParseSortFieldList(query, "DESC", fields, ascending, onlyData);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->FieldName(), "DESC");
}

class FilterTest : public FakeDatasetTest {};

TEST_F(FilterTest, ExpressionFilterShowsMatchingRowsAndSwitchesBack) {
  AddNumbers("select n", 10);
  OpenQuery("select n");
  query->Next();
  query->Next();  // on 3
  query->SetFilter("n > 7 or n = 3");
  query->SetFiltered(true);
  // Row 3 matches the filter, so switching it on keeps the query there.
  EXPECT_EQ(query->FieldNamed("n")->ValueAsInteger(), 3);
  std::vector<int> seen;
  for (query->First(); !query->Eof(); query->Next()) seen.push_back(query->FieldNamed("n")->ValueAsInteger());
  EXPECT_EQ(seen, (std::vector<int>{3, 8, 9, 10}));

  // Changing the text while the filter is on takes effect at once.
  query->SetFilter("n > 100");
  EXPECT_TRUE(query->HasNoRecords());
  query->SetFiltered(false);
  EXPECT_EQ(query->RecordTotal(), 10);
}

// A filter compares numbers exactly: a row a millionth away is another row,
// and the larger of two neighbours is larger. A FLOAT column is compared by
// the decimal it shows (1.1), not by the float's binary value.
TEST_F(FilterTest, NumbersMatchOnlyTheirOwnValue) {
  const auto number = [](double value) {
    TZVariant variant;
    DefaultVarManager()->SetAsFloat(variant, value);
    return variant;
  };
  // As a double, 1.1f is about 1.10000002, so a binary comparison would miss it for "f = 1.1" and
  // wrongly show it for "f > 1.1".
  AddResult("select numbers", {{{"f", stFloat}, {"d", stDouble}},
                               {{number(1.1f), number(1.000001)}, {number(1.1000001f), number(1.000005)}}});
  OpenQuery("select numbers");
  const struct {
    const char* filter;
    std::vector<double> rows;  // d of each row shown
  } cases[] = {{"d = 1.000001", {1.000001}}, {"d = 1.000003", {}},          {"d >= 1.000005", {1.000005}},
               {"d < 1.000005", {1.000001}}, {"f = 1.1", {1.000001}},     {"f = 1.1000001", {1.000005}},
               {"f > 1.1", {1.000005}}};
  for (const auto& c : cases) {
    // From the second case on the filter is already active, so the new text alone must select the
    // rows afresh.
    query->SetFilter(c.filter);
    query->SetFiltered(true);
    std::vector<double> shown;
    for (query->First(); !query->Eof(); query->Next()) shown.push_back(query->FieldNamed("d")->ValueAsFloat());
    EXPECT_EQ(shown, c.rows) << c.filter;
  }
}

}  // namespace
