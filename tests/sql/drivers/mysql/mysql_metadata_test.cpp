// MySQL metadata answers that need no catalogue: the type-name mapping, the
// type table, the word lists and the version-dependent capabilities.

#include <gtest/gtest.h>

#include "sql/core/dbc/abstract_connection.h"
#include "sql/core/dbc/abstract_statement.h"
#include "sql/core/dbc/virtual_result_set.h"
#include "sql/drivers/mysql/mysql_metadata.h"

namespace {

// The short name picks the type family, and the full text supplies what it lacks: unsigned,
// precision, scale and the members of an enum. Upper and lower case make no difference in type
// names, but they do in enum members.
TEST(MySQLTypeMapping, MapsTypeNamesAndTextsToSQLTypes) {
  // Each type must hold the largest value. An unsigned tinyint reaches 255, too much for a signed
  // byte, so it becomes stShort. A decimal without a scale is stInteger at 9 digits (999999999 is
  // below 2147483647), stLong at 10 and 18, and stString at 19, where 19 nines exceed a signed
  // 64-bit integer. With a scale, 15 digits still fit a double exactly enough to read back, while
  // 16 become text.
  struct {
    const char* name;
    const char* text;
    TZSQLType type;
  } const cases[] = {
      {"int", "int(11) unsigned", stLong},
      {"int", "int(11)", stInteger},
      {"tinyint", "tinyint(4)", stByte},
      {"tinyint", "tinyint(3) unsigned zerofill", stShort},
      {"smallint", "smallint(5) unsigned", stInteger},
      {"real", "real unsigned", stDouble},
      {"DECIMAL", "DECIMAL(9,0)", stInteger},
      {"decimal", "decimal(10,0)", stLong},
      {"decimal", "decimal(10,2)", stDouble},
      {"decimal", "decimal(15,2)", stDouble},
      {"decimal", "decimal(16,2)", stString},
      {"decimal", "decimal(18,0)", stLong},
      {"decimal", "decimal(65,30)", stString},
      {"decimal", "decimal(10,0) unsigned", stLong},
      {"decimal", "decimal(18,0) unsigned zerofill", stLong},
      {"decimal", "decimal(19,0) unsigned", stString},
      {"decimal", "decimal(16,2) unsigned", stString},
      {"enum", "ENUM('Y','N')", stBoolean},
      {"enum", "enum('N','Y')", stBoolean},
      // A flag is written as 'Y' or 'N', which other members may not take.
      {"enum", "enum('n','y')", stString},
      {"enum", "ENUM('Y','n')", stString},
      {"enum", "ENUM('A','B')", stString},
      {"varchar", "varchar(20)", stString},
      {"varbinary", "varbinary(8)", stBytes},
      {"datetime", "datetime", stTimestamp},
      {"longtext", "longtext", stAsciiStream},
      {"longblob", "longblob", stBinaryStream},
      {"bit", "bit(1)", stBinaryStream},
      {"geometry", "geometry", stBinaryStream},
      {"year", "year(4)", stShort},
      {"int unsigned", "int(10) unsigned", stLong},
      // Newer server types are still readable as text.
      {"uuid", "uuid", stString},
      {"inet6", "inet6", stString},
      {"inet4", "inet4", stString},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertMySQLTypeNameToSQLType(c.name, c.text), c.type) << c.name << " / " << c.text;
}

TEST(MySQLTypeInfo, ListsThirtyThreeTypesInCatalogueOrder) {
  const std::vector<TZMySQLTypeInfo>& table = MySQLTypeInfoTable();
  // An ASSERT, since the lines below index up to 13.
  ASSERT_EQ(table.size(), 33u);
  EXPECT_STREQ(table.front().Name, "BIT");
  EXPECT_EQ(table.front().Precision, 1);
  EXPECT_STREQ(table[5].Name, "LONG VARBINARY");
  EXPECT_EQ(table[13].Precision, 2147483647);
  EXPECT_STREQ(table.back().Name, "TIMESTAMP");
  // A type without a precision carries this constant in place of a number.
  EXPECT_EQ(table.back().Precision, kNoTypePrecision);
  // Date literals are written in quotes in SQL, numbers are not.
  EXPECT_TRUE(TypeHasQuotedLiterals(stDate));
  EXPECT_FALSE(TypeHasQuotedLiterals(stBigDecimal));
}

// A connection that reports a packed server version and answers
// "SELECT VERSION()" with a version text, counting the questions.
class VersionConnection : public TZAbstractConnection {
public:
  // The base class gets no driver, an empty URL and port 0, so no server is contacted. The version
  // text may be left out where the packed version alone decides.
  VersionConnection(int version, AnsiString versionText = "")
      : TZAbstractConnection(nullptr, "", "", 0, "", "", "", nullptr),
        version_(version),
        versionText_(std::move(versionText)) {}
  int GetServerVersion() override { return version_; }
  // Public, so that a test can read which questions the metadata asked, and how many.
  std::vector<AnsiString> Queries;

protected:
  Ref<IZStatement> NewStatement(TStrings* info) override {
    return MakeRef<VersionStatement>(Ref<VersionConnection>(this), info);
  }

private:
  class VersionStatement : public TZAbstractStatement {
  public:
    // The base takes the counted reference; the plain pointer beside it only gives access to
    // members that the base type does not know.
    VersionStatement(Ref<VersionConnection> connection, TStrings* info)
        : TZAbstractStatement(connection, info), connection_(connection.get()) {}
    // Whatever the SQL says, it is recorded and answered with one row of one text column. Checking
    // the text is left to the test.
    Ref<IZResultSet> ExecuteQuery(const AnsiString& sql) override {
      connection_->Queries.push_back(sql);
      Ref<IZVirtualResultSet> result =
          TZAbstractDatabaseMetadata::ConstructVirtualResultSet({{"VERSION()", stString, 255}});
      // The row is filled in the insert buffer and becomes part of the set with InsertRow. Moving
      // before the first row then lets the reader's first Next reach it.
      result->MoveToInsertRow();
      result->UpdateString(1, connection_->versionText_);
      result->InsertRow();
      result->BeforeFirst();
      return result;
    }

  private:
    VersionConnection* connection_;
  };

  int version_;
  AnsiString versionText_;
};

TEST(MySQLCapabilities, DependOnTheServerVersion) {
  // The first two cases share the packed version 3023000 but differ in catalogsInDML, which shows
  // that the text wins: 3.21 says no, 3.23 says yes. From 4.1 on the packed number is enough and
  // nothing is asked.
  struct {
    int version;
    const char* versionText;
    bool asks, unionAll, orderByUnrelated, catalogsInDML;
  } const cases[] = {
      // Before 4.1 the server's own version text decides.
      {3023000, "3.21.33-log", true, false, false, false},
      {3023000, "3.23.58-log", true, false, false, true},
      {4000000, "4.0.27-max", true, true, false, true},
      // A text without two version parts leaves the packed number standing.
      {4000000, "garbage", true, true, false, true},
      {4001000, "", false, true, false, true},
      {10011019, "", false, true, true, true},
  };
  for (const auto& c : cases) {
    // A new connection for each case starts with an empty list of questions.
    auto connection = MakeRef<VersionConnection>(c.version, c.versionText);
    TZMySQLDatabaseMetadata metadata(connection.get(), "zdbc:mysql://127.0.0.1:3306/kalmir", nullptr);
    EXPECT_EQ(metadata.SupportsUnionAll(), c.unionAll) << c.versionText;
    EXPECT_EQ(metadata.SupportsOrderByUnrelated(), c.orderByUnrelated) << c.versionText;
    EXPECT_EQ(metadata.SupportsCatalogsInDataManipulation(), c.catalogsInDML) << c.versionText;
    // The three capability calls above ask once each, so the version text is not kept between
    // them. Another such call in this loop would change the 3.
    EXPECT_EQ(connection->Queries.size(), c.asks ? 3u : 0u) << c.versionText;
    if (c.asks) {
      EXPECT_EQ(connection->Queries[0], "SELECT VERSION()");
    }
  }
}

TEST(MySQLCapabilities, FixedAnswersAndWordLists) {
  auto connection = MakeRef<VersionConnection>(10011019);
  TZMySQLDatabaseMetadata metadata(connection.get(), "zdbc:mysql-4.1://127.0.0.1:3306/kalmir?UID=vx", nullptr);
  // The name is the URL's part between the slash after the port and the "?", so the parameters
  // must not end up in it.
  EXPECT_EQ(metadata.Database(), "kalmir");
  EXPECT_EQ(metadata.GetIdentifierQuoteString(), "`");
  EXPECT_EQ(metadata.GetSearchStringEscape(), "\\");
  EXPECT_EQ(metadata.GetCatalogTerm(), "Database");
  EXPECT_EQ(metadata.GetMaxRowSize(), 2147483639);

  // The answer follows the connection's current isolation level: false for the initial tiNone,
  // true once a level is set. The same metadata object gives both, so it must not keep the first
  // answer.
  EXPECT_FALSE(metadata.SupportsDataManipulationTransactionsOnly());
  connection->SetTransactIsolationLevel(tiSerializable);
  EXPECT_TRUE(metadata.SupportsDataManipulationTransactionsOnly());

  AnsiString keywords = metadata.GetSQLKeywords();
  // Callers can split the list at commas alone, which a stray blank would spoil.
  EXPECT_EQ(keywords.find(' '), AnsiString::npos);
  EXPECT_TRUE(keywords.starts_with("AUTO_INCREMENT,BINARY,"));
  EXPECT_NE(keywords.find(",ZEROFILL,ACCESSIBLE,"), AnsiString::npos);
  EXPECT_TRUE(keywords.ends_with(",READ_ONLY,READ_WRITE"));
  // A list of n words has n - 1 commas, so 208 commas mean 209 words.
  EXPECT_EQ(std::count(keywords.begin(), keywords.end(), ',') + 1, 209);
  for (const AnsiString& list : {metadata.GetNumericFunctions(), metadata.GetStringFunctions(),
                                 metadata.GetSystemFunctions(), metadata.GetTimeDateFunctions()})
    EXPECT_EQ(list.find(' '), AnsiString::npos);
  EXPECT_TRUE(metadata.GetTimeDateFunctions().ends_with(",WEEKOFYEAR,YEARWEEK"));
}

}  // namespace
