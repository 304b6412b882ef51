// The rows of a dump told from its text: the dump program's forms, the
// values and comments that look like more rows, and text that tells
// nothing, each read whole, cut at every place into two pieces, and a byte
// at a time.
#include "app/run/dump_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;

const std::string kData = "--\n-- Dumping data for table `t`\n--\n\n";

struct TCase {
  const char* name;
  // A std::string, not a C string, because one case holds a real NUL byte. That case's literal
  // carries the s suffix, without which the text would end at the NUL.
  std::string text;
  // 0 says the text is a complete dump of an empty table. nullopt says the text tells no count: it
  // is cut short, has no table heading, or its INSERT holds something other than plain rows.
  std::optional<std::int64_t> rows;
};

const TCase kCases[] = {
    {"rows whose strings hold what ends a row",
     kData + "LOCK TABLES `t` WRITE;\nINSERT INTO `t` VALUES\n(1,'x),(y',0x00FF28),\n(2,'it\\'s ''q'' \\\\','\\0\\n;'),\n"
             "(3,\"a\\\"),(\\\"b\",_binary '),(\\\\'),\n(-4,X'2829',NULL);\nUNLOCK TABLES;\n",
     4},
    {"raw bytes of a binary string, NUL and quotes escaped",
     kData + "INSERT INTO `t` VALUES (1,'\0\x80(\xff)\\'\\\\;'),(2,'');\n"s, 2},
    {"long values and strings, their ends at every place of a block",
     kData + "INSERT INTO `t` VALUES (" + std::string(37, '7') + ",'" + std::string(45, 'x') + "\\'" +
         std::string(16, 'y') + "'," + std::string(15, '5') + "),(" + std::string(64, '1') + ",\"" + std::string(31, '(') +
         "\",'" + std::string(70, ')') + "',`" + std::string(33, '\'') + "`);\n",
     2},
    {"parentheses inside a row's values", kData + "INSERT INTO `t` VALUES (1,(2),((3),4)),(5,(6));\n", 2},
    {"one row per statement", kData + "INSERT INTO `t` VALUES (1,'a');\nINSERT INTO `t` VALUES (2,'),(');\n", 2},
    {"a table without rows", kData + "LOCK TABLES `t` WRITE;\nUNLOCK TABLES;\n-- Dump completed\n", 0},
    {"column names, IGNORE and REPLACE",
     kData + "INSERT  IGNORE INTO `t` (`a`, `values`) VALUES (1,2),(3,4);\nREPLACE INTO `t` VALUES (5,6);\n", 3},
    {"a name in backquotes keeps its backslash and doubled quotes",
     kData + "INSERT INTO `a\\``(``'` VALUES (1),(2);\n", 2},
    {"a name in backquotes that ends in a backslash", kData + "INSERT INTO `tabulka\\` VALUES (1),(2);\n", 2},
    {"lower-case words and the one-word VALUE", kData + "insert into `t` value (1),(2);\nreplace into `t` values (3);\n", 3},
    {"a column named like the keyword, unquoted", kData + "INSERT INTO `t` (a, values) VALUES (1),(2);\n", 2},
    {"dashes that start no comment", kData + "SET @a=1--1;INSERT INTO `t` VALUES (1);\n--INSERT INTO `t` VALUES (9);\n", 1},
    {"a comment ended by two stars", kData + "/* a note **/INSERT INTO `t` VALUES (1);\n", 1},
    {"a last line comment without its newline", kData + "INSERT INTO `t` VALUES (1);\n-- Dump completed", 1},
    {"rows in comments, strings and a trigger are none",
     kData + "/*!40000 ALTER TABLE `t` DISABLE KEYS */;\n-- INSERT INTO t VALUES (1),(2);\n# INSERT INTO t VALUES (3);\n"
             "CREATE TABLE `u` (`c` varchar(9) DEFAULT 'x; INSERT INTO t VALUES (4)');\nSET @a=1--1;\n"
             "DELIMITER ;;\n/*!50003 CREATE*/ /*!50003 TRIGGER tr BEFORE INSERT ON t FOR EACH ROW INSERT INTO lg VALUES "
             "(1),(2) */;;\nDELIMITER ;\nINSERT INTO `t` VALUES (5);\n",
     1},
    {"strings and comments inside the code of comments the server runs: a trigger's, a view's, a setting's",
     "/*M!999999\\- enable the sandbox mode */ \n" + kData +
         "INSERT INTO `t` VALUES (1);\n/*!50001 VIEW `v` AS select '*/ INSERT INTO t VALUES (8);' AS `a` */;\n"
         "/*M!100100 SET @x=\"*/ INSERT INTO t VALUES (9),(9);\" */;\n/*Mention: it's */ /**/INSERT INTO `t` VALUES (3);\n"
         "DELIMITER ;;\n/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER `tr` BEFORE INSERT ON "
         "`t` FOR EACH ROW BEGIN /* it's */ SET @a='*/'; # it's\nSET @b=\"'\"; -- '\nINSERT INTO lg VALUES (1),(2); END **/;;\n"
         "DELIMITER ;\nINSERT INTO `t` VALUES (4);\n",
     3},
    {"a view's dump", "--\n-- Final view structure for view `v`\n--\n/*!50001 VIEW `v` AS select 1 AS `a` */;\n",
     std::nullopt},
    {"a stand-in's text", "-- dump\n", std::nullopt},
    {"cut inside a row", kData + "INSERT INTO `t` VALUES (1,'a'),(2,", std::nullopt},
    {"cut inside a string", kData + "INSERT INTO `t` VALUES (1,'a);\n", std::nullopt},
    {"cut inside a comment", kData + "INSERT INTO `t` VALUES (1);\n/*!40000 ALTER", std::nullopt},
    {"rows selected from a table", kData + "INSERT INTO `t` SELECT * FROM `u`;\n", std::nullopt},
    {"more than rows after the values", kData + "INSERT INTO `t` VALUES (1) ON DUPLICATE KEY UPDATE a=1;\n",
     std::nullopt},
};

// Counts the text in two pieces with a fresh counter, so only what the counter remembers between
// the Feed calls can join a word, string or escape split at the cut. The cut may be 0 up to the
// text's size; beyond that the second length would wrap around.
std::optional<std::int64_t> Fed(const std::string& text, std::size_t cut) {
  TDumpRowCounter counter;
  counter.Feed(text.data(), cut);
  counter.Feed(text.data() + cut, text.size() - cut);
  return counter.Rows();
}

TEST(DumpRows, EachFormCountedWholeCutAnywhereAndByteByByte) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The end is included, so a text of n bytes gets n + 1 cuts, the first and last with an empty
    // piece. ASSERT leaves the whole test at the first wrong cut, so one fault does not report
    // once per cut.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) ASSERT_EQ(Fed(c.text, cut), c.rows) << "cut at " << cut;
    // One counter takes the whole text here, and no token longer than a byte ever arrives in one
    // piece.
    TDumpRowCounter bytes;
    for (char b : c.text) bytes.Feed(&b, 1);
    EXPECT_EQ(bytes.Rows(), c.rows);
  }
}

// A file is read as its writer grows it, and is its rows only when it is
// still the file under its name and was read to its end.
TEST(DumpRows, AFileFollowedAsItGrowsAndOnlyTheFileUnderItsName) {
  // The folder outlives the three blocks below, and each block starts from the file the one before
  // left.
  TempFolder folder;
  const std::string path = folder.name() + "/t.zal";
  // Closing the file on each call gets the bytes out of the stdio buffer before the reader looks.
  // "w" empties an existing file in place, so it stays the same file; "a" adds to its end.
  auto write = [&](const std::string& text, const char* mode) {
    FILE* f = std::fopen(path.c_str(), mode);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  };
  {
    TDumpFileRows rows(path.c_str());
    rows.CatchUp();  // not there yet
    write(kData + "INSERT INTO `t` VALUES (1),", "w");
    rows.CatchUp();
    write("(2);\n", "a");
    // No CatchUp follows the last write, so Finish has to read "(2);" itself: one row from before
    // and one now make 2.
    EXPECT_EQ(rows.Finish(), 2);
  }
  {
    TDumpFileRows rows(path.c_str());
    rows.CatchUp();
    // The file already read moves away, so the next write makes a new one under the name. Both
    // hold two complete rows, so the count alone could not tell them apart. Were the rename to
    // fail, the write would only empty the same file, hence ASSERT.
    ASSERT_EQ(std::rename(path.c_str(), (path + ".old").c_str()), 0);
    write(kData + "INSERT INTO `t` VALUES (1),(2);\n", "w");
    EXPECT_EQ(rows.Finish(), std::nullopt);
  }
  {
    TDumpFileRows rows(path.c_str());
    rows.CatchUp();
    // Still the same file under its name, but now only the heading, shorter than the heading and
    // INSERT already read.
    write(kData, "w");
    EXPECT_EQ(rows.Finish(), std::nullopt);  // cut back below what was read
  }
}

}  // namespace
