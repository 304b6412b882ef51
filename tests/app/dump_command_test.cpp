// The dump command pieces: the parts' row ranges, the command file's argument string,
// the child's argument vector, the dump file names of a run and the names in
// the statements.
#include "app/run/dump_command.h"

#include <gtest/gtest.h>

#include "app/engine/sql_names.h"

namespace {

const TDumpTarget kTarget{"127.0.0.1", "vx", "tajné heslo", 3307, "kalmir", ""};

// Consecutive parts share their bound, one side each, so the ranges meet
// without a gap or an overlap; NULL ids go with the first part.
TEST(DumpCommandTest, PartConditionsMeetWithoutAGap) {
  const AnsiString a = "-5", b = "18446744073709551615";
  EXPECT_EQ(PartCondition(nullptr, &a), "id IS NULL OR id <= -5");
  EXPECT_EQ(PartCondition(&a, &b), "id > -5 AND id <= 18446744073709551615");
  EXPECT_EQ(PartCondition(&b, nullptr), "id > 18446744073709551615");
  EXPECT_EQ(PartCondition(nullptr, nullptr), "");  // one part holds the whole table
  for (const char* text : {"0", "7", "-12", "18446744073709551615"}) EXPECT_TRUE(IsWholeNumberText(text)) << text;
  for (const char* text : {"", "-", "007", "1e3", "1.5", "1 OR 1=1", "abc", " 1"})
    EXPECT_FALSE(IsWholeNumberText(text)) << text;
}

TEST(DumpCommandTest, ArgumentStringAndVectorOfUnpagedPagedAndQuickDumps) {
  const TDumpPart whole{"zákazníci", "/w/zákazníci.zal"};
  EXPECT_EQ(DumpArgumentString(kTarget, whole),
            "--compress --host=127.0.0.1 --user=vx --password=tajné heslo --port=3307 "
            "--result-file=\"/w/zákazníci.zal\" kalmir zákazníci");
  EXPECT_EQ(
      DumpArguments("/p/mysqldump", kTarget, whole),
      (std::vector<AnsiString>{"/p/mysqldump", "--compress", "--max-allowed-packet=1G", "--comments", "--set-charset",
                               "--quote-names", "--add-drop-table", "--host=127.0.0.1", "--user=vx", "--password=tajné heslo",
                               "--port=3307", "--result-file=/w/zákazníci.zal", "--", "kalmir", "zákazníci"}));

  const TDumpPart paged{"t", "/w/t3.zal", true, 3, "id > 6000000000 AND id <= 9000000000"};
  TDumpTarget quick = kTarget;
  quick.ExtraOptions = " --quick --max-allowed-packet=64M --extended-insert";
  EXPECT_EQ(DumpArgumentString(quick, paged),
            "--compress --quick --max-allowed-packet=64M --extended-insert --no-create-info"
            " --where=\"id > 6000000000 AND id <= 9000000000\" --host=127.0.0.1 --user=vx"
            " --password=tajné heslo --port=3307 --result-file=\"/w/t3.zal\" kalmir t");
  EXPECT_EQ(
      DumpArguments("m", quick, paged),
      (std::vector<AnsiString>{"m", "--compress", "--quick", "--max-allowed-packet=64M", "--extended-insert",
                               "--max-allowed-packet=1G", "--comments", "--set-charset", "--quote-names", "--add-drop-table",
                               "--no-create-info", "--where=id > 6000000000 AND id <= 9000000000", "--host=127.0.0.1", "--user=vx",
                               "--password=tajné heslo", "--port=3307", "--result-file=/w/t3.zal", "--", "kalmir", "t"}));
  // Only the first part makes the table: the later ones add rows to it.
  const TDumpPart first{"t", "/w/t1.zal", true, 1, "id IS NULL OR id <= 3000000000"};
  EXPECT_EQ(DumpArgumentString(kTarget, first).find("--no-create-info"), AnsiString::npos);
}

TEST(DumpCommandTest, NamesAreAlwaysBackQuotedAndMatchedExactly) {
  struct {
    const char* name;
    const char* quoted;
    const char* inShow;
  } cases[] = {
      {"zákazníci", "`zákazníci`", "show tables like \"zákazníci\""},
      {"order", "`order`", "show tables like \"order\""},
      {"1e5", "`1e5`", "show tables like \"1e5\""},
      {"bez_id", "`bez_id`", "show tables like \"bez\\_id\""},
      {"x`y", "`x``y`", "show tables like \"x`y\""},
      // A back-slash passes the string literal and then the pattern.
      {"a\\b", "`a\\b`", "show tables like \"a\\\\\\\\b\""},
      {"50%\"'", "`50%\"'`", "show tables like \"50\\%\\\"'\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SqlName(c.name), c.quoted);
    EXPECT_EQ(ShowTablesLike(c.name), c.inShow);
  }
}

TEST(DumpCommandTest, DumpFileNamesAreSafeAndUniqueWithinARun) {
  TDumpNames names;
  const std::pair<const char*, const char*> claims[] = {
      {"Tab", "Tab.zal"},        {"tab", "tab.zal"},  // case twins are two files
      {"_protokol", "_protokol~2.zal"},                // the protocol's name is taken
      {"a11", "a11.zal"},        {"a11", "a11~2.zal"},    {"a11~2", "a11~2~2.zal"},
      {"a/b", "a_b.zal"},        {"a_b", "a_b~2.zal"},    {"..", "_...zal"},
      {"-x", "_-x.zal"},         {"--no-data", "_--no-data.zal"},
      {"a\\b", "a_b~3.zal"},     {"a;b*", "a;b*.zal"},  {"", "_.zal"},
  };
  for (const auto& [part, file] : claims) EXPECT_EQ(names.Claim(part), file) << part;
}

TEST(DumpCommandTest, DatabaseFolderNamesAreSafeAndUniqueWhateverTheCase) {
  TFolderNames names;
  const std::pair<const char*, const char*> claims[] = {
      {"Db", "Db"}, {"db", "db~2"}, {"DB~2", "DB~2~2"}, {"..", "_.."}, {".", "_."},
      {"a/b", "a_b"}, {"-x", "_-x"}, {"_protokol", "_protokol"}, {"Účty", "Účty"}, {"účty", "účty~2"},
  };
  for (const auto& [database, folder] : claims) EXPECT_EQ(names.Claim(database), folder) << database;
}


}  // namespace
