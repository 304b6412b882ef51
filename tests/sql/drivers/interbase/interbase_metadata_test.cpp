// The Interbase/Firebird metadata on the embedded engine: fixed answers,
// name patterns turned into conditions, and the catalogue questions over a
// database with tables, a view, keys, indexes, grants, a generator and
// procedures.

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/numbers.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/interbase/interbase_metadata.h"
#include "tests/sql/core/sql_error.h"
#include "tests/sql/drivers/interbase/interbase_test_support.h"

namespace {

using namespace interbase_test;

// Puts catalogue questions to the metadata object of an attached connection and compares the
// answers as lists of text. Attach has to run before Metadata(), which casts the metadata of the
// open connection and throws if it is of another class. Column and Find each rewind the result set
// first, so one answer can be examined several times, but both move its cursor: Column leaves it
// past the end, Find on the row it matched. The last test needs no database, because it only
// classifies version texts.
class InterbaseMetadata : public AttachedTest {
protected:
  TZInterbase6DatabaseMetadata& Metadata() {
    return dynamic_cast<TZInterbase6DatabaseMetadata&>(*connection_->GetMetadata());
  }
  // Column column of each row, as text.
  static std::vector<AnsiString> Column(const Ref<IZResultSet>& rows, const char* column) {
    std::vector<AnsiString> values;
    // Rewinding first makes the list complete even when an earlier check has already walked the
    // rows.
    rows->BeforeFirst();
    const int index = rows->FindColumn(column);
    while (rows->Next()) values.push_back(rows->GetString(index));
    return values;
  }
  // The row where column key holds value; false when none does.
  static bool Find(const Ref<IZResultSet>& rows, const char* key, const AnsiString& value) {
    // Starts from the top, so a match is found wherever an earlier search left the cursor.
    rows->BeforeFirst();
    while (rows->Next())
      if (rows->GetString(rows->FindColumn(key)) == value) return true;
    return false;
  }
};

using Strings = std::vector<AnsiString>;

TEST_F(InterbaseMetadata, FixedAnswersAndNamePatterns) {
  Attach("");
  TZInterbase6DatabaseMetadata& metadata = Metadata();
  EXPECT_EQ(metadata.GetDatabaseProductName(), "Interbase/Firebird");
  EXPECT_EQ(metadata.GetMaxTableNameLength(), 31);
  EXPECT_TRUE(metadata.SupportsResultSetConcurrency(rtScrollInsensitive, rcReadOnly));
  EXPECT_FALSE(metadata.SupportsResultSetConcurrency(rtScrollInsensitive, rcUpdatable));
  EXPECT_FALSE(metadata.SupportsTransactionIsolationLevel(tiReadUncommitted));
  EXPECT_NE(metadata.GetSQLKeywords().find("MAXIMUM_SEGMENT,MERGE, MESSAGE,MODULE_NAME"), AnsiString::npos);

  // No pattern or a lone % sets no condition. Without a live wildcard the test is equality, with
  // escapes removed and quotes doubled. With one it becomes LIKE with a further % at the end, so
  // A_B also matches names that go on after the B. In the pattern A\\_B the first backslash
  // escapes the second, which leaves the underscore a wildcard.
  const struct {
    const char* pattern;
    const char* condition;
  } cases[] = {
      {"", ""},
      {"%", ""},
      {"EMP", "C = 'EMP'"},
      {"EMP%", "C || '' like 'EMP%%' ESCAPE '\\'"},
      {"A\\_B", "C = 'A_B'"},
      {"A_B", "C || '' like 'A_B%' ESCAPE '\\'"},
      {"A\\\\_B", "C || '' like 'A\\\\_B%' ESCAPE '\\'"},
      {"O'NEIL", "C = 'O''NEIL'"},
      {"O'N%", "C || '' like 'O''N%%' ESCAPE '\\'"},
  };
  for (const auto& c : cases) EXPECT_EQ(metadata.ConstructNameCondition(c.pattern, "C"), c.condition) << c.pattern;
  // The limit lies between these two lengths: 62 characters pass and 63 are refused, here by way
  // of GetTables, before a result set is returned.
  EXPECT_NO_THROW(metadata.ConstructNameCondition(AnsiString(62, 'A'), "C"));
  EXPECT_EQ(SQLError([&] { metadata.GetTables("", "", AnsiString(63, 'A'), {}); }), "Pattern is too long");
  // The input is two backslashes, an x and one more backslash. The escaped pair becomes a single
  // backslash, and the last one, with nothing after it to escape, is dropped.
  EXPECT_EQ(metadata.StripEscape("\\\\x\\"), "\\x");
  EXPECT_EQ(TZInterbase6DatabaseMetadata::GetPrivilege("R"), "REFERENCE");
  // Codes are matched exactly: a trailing blank is enough to find no privilege, so text from a
  // blank-padded column has to be trimmed before it is looked up.
  EXPECT_EQ(TZInterbase6DatabaseMetadata::GetPrivilege("S "), "");
}

TEST_F(InterbaseMetadata, TablesAndColumns) {
  Attach(kCatalogueSchema);
  TZInterbase6DatabaseMetadata& metadata = Metadata();
  // The pattern fits both EMP and EMP_VIEW; it is the list of types that leaves only the view.
  EXPECT_EQ(Column(metadata.GetTables("", "", "EMP%", {"VIEW"}), "TABLE_NAME"), Strings{"EMP_VIEW"});
  // Each entry in the list of types adds its own matches and duplicates are not merged, so naming
  // TABLE twice gives EMP twice.
  EXPECT_EQ(Column(metadata.GetTables("", "", "EMP%", {"TABLE", "TABLE"}), "TABLE_NAME"), (Strings{"EMP", "EMP"}));
  // With no pattern and no types nothing is filtered, so system tables come back along with the
  // user's tables and views.
  Ref<IZResultSet> all = metadata.GetTables("", "", "", {});
  EXPECT_TRUE(Find(all, "TABLE_TYPE", "SYSTEM TABLE"));
  EXPECT_TRUE(Find(all, "TABLE_NAME", "EMP_VIEW"));
  // Quotes and escaped wildcards in names.
  EXPECT_EQ(Column(metadata.GetTables("", "", "O'NEIL", {}), "TABLE_NAME"), Strings{"O'NEIL"});
  // The escaped underscore stands for itself while the % stays a wildcard, so A_B1 is found.
  EXPECT_EQ(Column(metadata.GetTables("", "", "A\\_B%", {}), "TABLE_NAME"), Strings{"A_B1"});

  Ref<IZResultSet> columns = metadata.GetColumns("", "", "EMP", "");
  EXPECT_EQ(Column(columns, "COLUMN_NAME"),
            (Strings{"ID", "DEPT_ID", "NAME", "SALARY", "HIRED", "BONUS", "Name", "ACTIVE", "NOTE"}));
  // Each row number is the column's position counted from 1 in the list above, so 3 is NAME and 7
  // is the quoted "Name". The two differ only in case, and only the mixed-case one counts as case
  // sensitive. stUnknown and an empty typeName mean that this part of the answer is not checked.
  const struct {
    int row;
    TZSQLType type;
    const char* typeName;
    const char* defaultValue;
    bool caseSensitive, readOnly;
  } cases[] = {
      {3, stString, "VARCHAR", "", false, false},
      // A 64-bit NUMERIC with decimals reads as its text: no double holds its digits.
      {4, stString, "NUMERIC", "0", false, false},
      {5, stDate, "DATE", "CURRENT_DATE", false, false},
      {6, stUnknown, "", "", false, true},
      {7, stString, "VARCHAR", "", true, false},
      {8, stBoolean, "BOOLEAN", "", false, false},
  };
  for (const auto& c : cases) {
    // Column has already run the cursor past the last row, so each case jumps to its row by
    // number.
    ASSERT_TRUE(columns->MoveAbsolute(c.row));
    const AnsiString name = columns->GetString(columns->FindColumn("COLUMN_NAME"));
    if (c.type != stUnknown) {
      EXPECT_EQ(columns->GetInt(columns->FindColumn("DATA_TYPE")), c.type) << name;
    }
    if (*c.typeName) {
      EXPECT_EQ(columns->GetString(columns->FindColumn("TYPE_NAME")), c.typeName) << name;
    }
    EXPECT_EQ(columns->GetString(columns->FindColumn("COLUMN_DEF")), c.defaultValue) << name;
    EXPECT_EQ(columns->GetBoolean(columns->FindColumn("CASE_SENSITIVE")), c.caseSensitive) << name;
    EXPECT_EQ(columns->GetBoolean(columns->FindColumn("READONLY")), c.readOnly) << name;
    EXPECT_EQ(columns->GetInt(columns->FindColumn("ORDINAL_POSITION")), c.row) << name;
  }
  // NAME refuses nulls, and the answer says so twice, as text and as a number; the two have to
  // agree.
  ASSERT_TRUE(columns->MoveAbsolute(3));
  EXPECT_EQ(columns->GetString(columns->FindColumn("IS_NULLABLE")), "NO");
  EXPECT_EQ(columns->GetInt(columns->FindColumn("NULLABLE")), 0);
}

TEST_F(InterbaseMetadata, KeysIndexesAndPrivileges) {
  Attach(kCatalogueSchema);
  TZInterbase6DatabaseMetadata& metadata = Metadata();
  // MY_TABLE's underscore is no wildcard: MYXTABLE stays out.
  Ref<IZResultSet> keys = metadata.GetPrimaryKeys("", "", "MY_TABLE");
  EXPECT_EQ(Column(keys, "TABLE_NAME"), Strings{"MY_TABLE"});
  EXPECT_EQ(Column(keys, "KEY_SEQ"), Strings{"1"});

  // The same foreign key is asked for from both ends: EMP imports it from DEPT through DEPT_ID,
  // and DEPT exports it to EMP.
  Ref<IZResultSet> imported = metadata.GetImportedKeys("", "", "EMP");
  ASSERT_TRUE(imported->Next());
  EXPECT_EQ(imported->GetString(imported->FindColumn("PKTABLE_NAME")), "DEPT");
  EXPECT_EQ(imported->GetString(imported->FindColumn("FKCOLUMN_NAME")), "DEPT_ID");
  EXPECT_EQ(imported->GetInt(imported->FindColumn("DELETE_RULE")), 0);
  EXPECT_EQ(Column(metadata.GetExportedKeys("", "", "DEPT"), "FKTABLE_NAME"), Strings{"EMP"});

  // The flag set to true keeps only unique indexes, which are two of EMP's four; the same question
  // with false returns them all.
  Ref<IZResultSet> indexes = metadata.GetIndexInfo("", "", "EMP", true, false);
  const Strings names = Column(indexes, "INDEX_NAME");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(Find(indexes, "INDEX_NAME", "EMP_NAME"));
  EXPECT_EQ(Column(indexes, "NON_UNIQUE"), (Strings{"False", "False"}));
  EXPECT_EQ(Column(indexes, "PAGES"), (Strings{"1", "1"}));
  EXPECT_EQ(Column(metadata.GetIndexInfo("", "", "EMP", false, false), "INDEX_NAME").size(), 4u);
  // A table without indexes gives an empty result and no error, and the quote in its name does not
  // break the query.
  EXPECT_TRUE(Column(metadata.GetIndexInfo("", "", "O'NEIL", false, false), "INDEX_NAME").empty());

  // A grant on the whole table counts for each column; one on a column for it.
  Ref<IZResultSet> privileges = metadata.GetColumnPrivileges("", "", "EMP", "");
  int publicSelects = 0, joeUpdates = 0;
  privileges->BeforeFirst();
  while (privileges->Next()) {
    const AnsiString grantee = privileges->GetString(privileges->FindColumn("GRANTEE"));
    const AnsiString privilege = privileges->GetString(privileges->FindColumn("PRIVILEGE"));
    // A comparison adds 1 or 0, so each counter ends as the number of matching rows.
    publicSelects += grantee == "PUBLIC" && privilege == "SELECT";
    joeUpdates += grantee == "JOE" && privilege == "UPDATE" &&
                  privileges->GetString(privileges->FindColumn("COLUMN_NAME")) == "NAME";
  }
  // EMP has nine columns, so the one grant to PUBLIC on the table shows up as nine rows.
  EXPECT_EQ(publicSelects, 9);
  EXPECT_EQ(joeUpdates, 1);
  EXPECT_TRUE(Find(metadata.GetTablePrivileges("", "", "EMP"), "GRANTEE", "PUBLIC"));
  // Firebird keeps generators of its own in the same catalogue; only the one made by the schema
  // may be listed.
  EXPECT_EQ(Column(metadata.GetSequences("", "", ""), "SEQUENCE_NAME"), Strings{"G1"});
}

TEST_F(InterbaseMetadata, Procedures) {
  Attach(kCatalogueSchema);
  TZInterbase6DatabaseMetadata& metadata = Metadata();
  Ref<IZResultSet> procedures = metadata.GetProcedures("", "", "");
  // The procedures are expected in order of name, and the types on the next line follow that same
  // order.
  EXPECT_EQ(Column(procedures, "PROCEDURE_NAME"), (Strings{"ADD_ONE", "COUNT_UP", "NOTHING"}));
  EXPECT_EQ(Column(procedures, "PROCEDURE_TYPE"), (Strings{"2", "2", "1"}));

  Ref<IZResultSet> parameters = metadata.GetProcedureColumns("", "", "ADD_ONE", "");
  // The order is part of the answer: S, T and N, with column type 4, come before A and B, with
  // column type 1.
  EXPECT_EQ(Column(parameters, "COLUMN_NAME"), (Strings{"S", "T", "N", "A", "B"}));
  EXPECT_EQ(Column(parameters, "COLUMN_TYPE"), (Strings{"4", "4", "4", "1", "1"}));
  // Column returns everything as text, so the type's number is turned into text before the two are
  // compared.
  EXPECT_EQ(Column(parameters, "DATA_TYPE")[0], IntToStr(stInteger));
  EXPECT_EQ(Column(parameters, "NULLABLE")[0], "1");
}

TEST_F(InterbaseMetadata, TheVersionTextIsAskedOnce) {
  Ref<CountingPlainDriver> counting = AttachCounting(kCatalogueSchema);
  TZInterbase6DatabaseMetadata& metadata = Metadata();
  // Taken after attaching, so that anything the connection itself asked for is left out of the
  // count.
  const int before = counting->databaseInfos;
  metadata.GetColumns("", "", "EMP", "");
  metadata.GetProcedureColumns("", "", "ADD_ONE", "");
  // Two different catalogue questions cost one request between them: the first one fetches the
  // version text and the second uses what was kept.
  EXPECT_EQ(counting->databaseInfos, before + 1);
  EXPECT_NE(metadata.GetVersionText().find("Firebird"), AnsiString::npos);
}

// A default is cast to its column's type only where the server can name it.
TEST(InterbaseVersions, OnlyFirebird25OnCastsToAColumnsType) {
  const struct {
    const char* version;
    bool casts;
  } cases[] = {
      {"LI-V6.3.11.33703 Firebird 3.0", true}, {"WI-V6.3.1.26351 Firebird 2.5", true},
      {"LI-V6.3.0 Firebird 10.0", true},       {"WI-V2.1.7.18553 Firebird 2.1", false},
      {"WI-V1.5.6.5026 Firebird 1.5", false},  {"WI-V6.0.1.6", false},
      {"Firebird", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TZInterbase6DatabaseMetadata::CastsToColumnTypes(c.version), c.casts) << c.version;
}

}  // namespace
