// Matching search keys against rows, the step under locating records.
#include <gtest/gtest.h>

#include "sql/dataset/key_values.h"
#include "tests/sql/dataset/fake_fixture.h"

namespace {

TZVariant Value(const AnsiString& text) {
  TZVariant value;
  DefaultVarManager()->SetAsString(value, text);
  return value;
}

// An integer literal would convert to double here, so whole-number keys come from IntValue
// instead. A float argument such as 1.1f is widened exactly, to about 1.10000002, and so differs
// from the double 1.1.
TZVariant Value(double number) {
  TZVariant value;
  DefaultVarManager()->SetAsFloat(value, number);
  return value;
}

TEST(MatchKeyValues, PrefixCaseAndExactNumbers) {
  struct Case {
    // With partial set, the key has to be a prefix of the row's text: "ab" matches "abx" but not
    // "xab".
    TZVariant key, row;
    bool partial, caseInsensitive, matches;
  } cases[] = {
      {Value("ab"), Value("ABC"), true, true, true},
      {Value("ab"), Value("abx"), true, true, true},
      {Value("ab"), Value("xab"), true, true, false},
      {Value("ab"), Value("ABC"), true, false, false},
      {Value("abc"), Value("ABC"), false, true, true},
      {Value("abc"), Value("abcd"), false, true, false},
      {Value(1.000001), Value(1.0000015), false, false, false},  // a neighbour is another value
      {Value(1.000001), Value(1.000001), false, false, true},
      {IntValue(1), Value(1.5), false, false, false},
      {Value(1.0), Value(1.1), false, false, false},
      {IntValue(5), Value("5"), false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchKeyValues({c.key}, {c.row}, c.partial, c.caseInsensitive), c.matches)
        << c.key.VString << " / " << c.row.VString << " partial " << c.partial << " ci " << c.caseInsensitive;
  // With no keys there is nothing to differ, so the empty search matches.
  EXPECT_TRUE(MatchKeyValues({}, {}, false, false));
}

class KeyRowsTest : public FakeDatasetTest {};

TEST_F(KeyRowsTest, NormalisedKeysMatchResultSetRows) {
  AddResult("select keys", {{{"n", stInteger}, {"f", stDouble}},
                            {{IntValue(1), Value(0.5)}, {IntValue(2), TZVariant()}, {IntValue(3), Value(7.25)}}});
  OpenQuery("select keys");
  query->FetchAll();
  std::vector<TField*> fields = {query->FieldNamed("n"), query->FieldNamed("f")};
  IZResultSet* rows = query->ResultSet().get();
  // Keys are taken by value because normalising changes them in place, so each search starts from
  // its own copy.
  auto matchingRows = [&](TZVariantDynArray keys, bool partial) {
    NormalizeKeyValues(fields, keys, rows, partial, false);
    std::vector<int> found;
    // Rows count from 1, and MoveAbsolute returning false past the last row ends the search. The
    // result set is then no longer on a row and has to be positioned again before it is read.
    for (int row = 1; rows->MoveAbsolute(row); ++row)
      if (MatchKeyValuesInResultSet(fields, keys, rows, partial, false)) found.push_back(row);
    return found;
  };
  EXPECT_EQ(matchingRows({Value("2"), TZVariant()}, false), std::vector<int>{2});  // text key, null key
  EXPECT_EQ(matchingRows({Value("3"), Value("7.25")}, false), std::vector<int>{3});
  EXPECT_TRUE(matchingRows({Value("3"), Value("7.250001")}, false).empty());
  // The partial key "0." matches as the beginning of 0.5.
  EXPECT_EQ(matchingRows({IntValue(1), Value("0.")}, true), std::vector<int>{1});
  // Row 2 has the null, but no row has n = 4: one matching field is not enough.
  EXPECT_TRUE(matchingRows({IntValue(4), TZVariant()}, false).empty());

  rows->MoveAbsolute(3);
  TZVariantDynArray values;
  ReadKeyValuesFromResultSet(fields, rows, values);
  EXPECT_TRUE(MatchKeyValues(values, {IntValue(3), Value(7.25)}, false, false));

  // The query's current record (n = 1) as the master of its own rows.
  TField* master = query->FieldNamed("n");
  // Moving the result set directly has not moved the query's own record, so the master still reads
  // 1 while rows stands on row 3.
  ASSERT_EQ(master->ValueAsInteger(), 1);
  EXPECT_FALSE(MasterFieldMatches(fields[0], rows, master));
  rows->MoveAbsolute(1);
  EXPECT_TRUE(MasterFieldMatches(fields[0], rows, master));
}

// A number key finds only the row of that very value, never a neighbour a
// millionth away. A FLOAT column's value is found by the decimal it shows
// (1.1) and by the float itself widened, never by a double between floats.
TEST_F(KeyRowsTest, NumberKeysFindOnlyTheirOwnValue) {
  // 1.1f and 1.1000001f are adjacent floats, about 1.10000002 and 1.10000014 when widened.
  AddResult("select numbers", {{{"f", stFloat}, {"e", stBigDecimal}},
                               {{Value(1.1f), Value(1.000001)}, {Value(1.1000001f), Value(1.000005)}}});
  OpenQuery("select numbers");
  query->FetchAll();
  IZResultSet* rows = query->ResultSet().get();
  // The key 1.10000005 falls between the two floats and equals neither one's decimal, so it finds
  // nothing; 1.000003 likewise lies between the two values of e.
  const struct {
    const char* field;
    double key;
    std::vector<int> rows;
  } cases[] = {
      {"f", 1.1, {1}},        {"f", 1.1f, {1}},      {"f", 1.1000001, {2}}, {"f", 1.10000005, {}},
      {"f", 1.1000001f, {2}}, {"e", 1.000005, {2}},  {"e", 1.000003, {}},   {"e", 1.000001, {1}},
  };
  for (const auto& c : cases) {
    std::vector<TField*> fields = {query->FieldNamed(c.field)};
    TZVariantDynArray keys = {Value(c.key)};
    NormalizeKeyValues(fields, keys, rows, false, false);
    std::vector<int> found;
    for (int row = 1; rows->MoveAbsolute(row); ++row)
      if (MatchKeyValuesInResultSet(fields, keys, rows, false, false)) found.push_back(row);
    EXPECT_EQ(found, c.rows) << c.field << " " << c.key;
  }
}

}  // namespace
