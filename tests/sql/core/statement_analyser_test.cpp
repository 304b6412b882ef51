// The statement analyser and the select schema: sections by clause keyword,
// the column and table references of a SELECT, linking them to each other, and
// the statements that give no schema.
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/exceptions.h"
#include "sql/core/parsesql/generic_sql_tokenizer.h"
#include "sql/core/parsesql/identifier_convertor.h"
#include "sql/core/parsesql/statement_analyser.h"

namespace {

// Every test gets a fresh tokenizer and analyser. The helpers run SQL through both and flatten the
// resulting sections or schema into strings, so that a check compares plain text lists and a
// failure prints them readably.
class StatementAnalyser : public ::testing::Test {
protected:
  // The cleanup flag goes to the tokenizer step. Pass false when a test needs comments and line
  // breaks to survive, as composing the exact source text again does.
  TZStatementSections Split(const AnsiString& sql, bool cleanup = true) {
    return analyser->SplitSections(analyser->TokenizeQuery(tokenizer.get(), sql, cleanup));
  }
  static std::vector<AnsiString> Names(const TZStatementSections& sections) {
    std::vector<AnsiString> names;
    for (const auto& s : sections) names.push_back(s.Name);
    return names;
  }
  // The result is empty for a statement that gives no schema, so tests assert it before they
  // dereference it.
  Ref<IZSelectSchema> Schema(const AnsiString& sql) { return analyser->DefineSelectSchemaFromQuery(tokenizer.get(), sql); }
  // "catalog.schema.table.field AS alias -> bound table" of every column reference.
  static std::vector<AnsiString> Fields(const IZSelectSchema& schema) {
    std::vector<AnsiString> fields;
    for (int i = 0; i < schema.GetFieldCount(); ++i) {
      const TZFieldRef& f = *schema.GetField(i);
      // Empty parts still leave their dots, which shows which qualifiers were given: a bare column
      // a reads "...a", and b.c reads "..b.c". A computed column has no name of its own and reads
      // "expr".
      AnsiString text = f.IsField ? f.Catalog + "." + f.Schema + "." + f.Table + "." + f.Field : AnsiString("expr");
      if (!f.Alias.empty()) text += " AS " + f.Alias;
      // The arrow appears only for a bound reference, and it shows the table's real name, not its
      // alias.
      if (f.TableRef) text += " -> " + f.TableRef->Table;
      fields.push_back(text);
    }
    return fields;
  }
  static std::vector<AnsiString> Tables(const IZSelectSchema& schema) {
    std::vector<AnsiString> tables;
    for (int i = 0; i < schema.GetTableCount(); ++i) {
      const TZTableRef& t = *schema.GetTable(i);
      // The same dotted form as for fields, with the alias after a space: t1 x reads "..t1 x" and
      // s.t2 reads ".s.t2".
      tables.push_back(t.Catalog + "." + t.Schema + "." + t.Table + (t.Alias.empty() ? "" : " " + t.Alias));
    }
    return tables;
  }

  Ref<IZTokenizer> tokenizer = MakeRef<TZGenericSQLTokenizer>();
  Ref<IZStatementAnalyser> analyser = MakeRef<TZGenericStatementAnalyser>();
};

using Strings = std::vector<AnsiString>;

TEST_F(StatementAnalyser, SectionsFollowClauseKeywordsAndKeepEveryToken) {
  // The two spaces in "group  by" and the line break in "order\nby" check that a two-word keyword
  // is recognised whatever blank space parts its words; its section name joins them with a star.
  const AnsiString sql = "select a /* note */ from t group  by a having x order\nby b for update limit 1 offset 2";
  const TZStatementSections sections = Split(sql, false);
  EXPECT_EQ(Names(sections),
            (Strings{"SELECT", "FROM", "GROUP*BY", "HAVING", "ORDER*BY", "FOR*UPDATE", "LIMIT", "OFFSET"}));
  EXPECT_EQ(analyser->ComposeSections(sections), sql);
  // A section's tokens begin with its own keyword and run up to the next one, so the blank before
  // "having" still belongs here.
  EXPECT_EQ(analyser->ComposeTokens(sections[2].Tokens), "group  by a ");
}

TEST_F(StatementAnalyser, KeywordsInsideParenthesesOpenNoSection) {
  // Both subqueries hold a FROM of their own, yet only the outer three keywords split the
  // statement.
  const TZStatementSections sections = Split("SELECT (SELECT x FROM y) FROM t WHERE a IN (SELECT b FROM c)");
  EXPECT_EQ(Names(sections), (Strings{"SELECT", "FROM", "WHERE"}));
  EXPECT_EQ(analyser->ComposeTokens(sections[2].Tokens), "WHERE a IN (SELECT b FROM c)");
}

TEST_F(StatementAnalyser, TextBeforeTheFirstKeywordIsAnUnnamedSection) {
  EXPECT_EQ(Names(Split(" /* c */ SELECT a FROM t", false)), (Strings{"", "SELECT", "FROM"}));
  // Empty text gives no section at all, rather than one unnamed section.
  EXPECT_TRUE(Split("").empty());
  // Quoted or keyword-typed words never open a section.
  EXPECT_EQ(Names(Split("x 'FROM' \"WHERE\" and")), (Strings{""}));
  // An unnamed section in front does not keep the SELECT after it from giving a schema.
  Ref<IZSelectSchema> schema = Schema("  /* c */ SELECT a FROM t");
  ASSERT_TRUE(schema);
  EXPECT_EQ(Fields(*schema), (Strings{"...a"}));
}

TEST_F(StatementAnalyser, SelectListAndJoinsGiveFieldAndTableReferences) {
  Ref<IZSelectSchema> schema = Schema("SELECT a, b.c AS d, COUNT(*) FROM t1 x JOIN s.t2 ON x.k = t2.k");
  ASSERT_TRUE(schema);
  // COUNT(*) has no alias and leaves no reference, whereas a computed column with an alias is
  // listed as "expr AS ...".
  EXPECT_EQ(Fields(*schema), (Strings{"...a", "..b.c AS d"}));
  EXPECT_EQ(Tables(*schema), (Strings{"..t1 x", ".s.t2"}));

  // b names no table of the statement, so linking binds nothing here.
  schema->LinkReferences(nullptr);
  EXPECT_EQ(Fields(*schema), (Strings{"...a", "..b.c AS d"}));
}

TEST_F(StatementAnalyser, MoreSelectShapes) {
  struct {
    const char* sql;
    Strings fields;
    Strings tables;
  } cases[] = {
      {"SELECT DISTINCT a FROM t", {"...a"}, {"..t"}},
      {"SELECT a + 1 total, x FROM t", {"expr AS total", "...x"}, {"..t"}},
      {"SELECT f(a, b) AS n FROM t", {"expr AS n"}, {"..t"}},
      {"SELECT c.s.t.f FROM c.s.t", {"c.s.t.f"}, {"c.s.t"}},
      {"SELECT a FROM (SELECT b FROM c) d", {"...a"}, {"..d"}},
      {"SELECT a FROM t1 LEFT OUTER JOIN t2 ON (t1.k = t2.k) , t3 AS z", {"...a"}, {"..t1", "..t2", "..t3 z"}},
      {"SELECT a FROM t WHERE b IN (SELECT c FROM d) ORDER BY a", {"...a"}, {"..t"}},
  };
  // These lists are read before linking, so no field has an arrow and the derived table d still
  // counts as a table. Names inside a subquery or a join condition add nothing to either list.
  for (const auto& c : cases) {
    Ref<IZSelectSchema> schema = Schema(c.sql);
    ASSERT_TRUE(schema) << c.sql;
    EXPECT_EQ(Fields(*schema), c.fields) << c.sql;
    EXPECT_EQ(Tables(*schema), c.tables) << c.sql;
  }
}

// Common table expressions and derived tables are named like tables, and
// the server names them as their columns' table; linked, a reference of such
// a name is no table (unless a schema qualifies it), so nothing binds to it.
TEST_F(StatementAnalyser, TheStatementsOwnRowSourcesAreNoTablesOnceLinked) {
  struct {
    const char* sql;
    Strings names;
    Strings tables;  // once linked
  } cases[] = {
      {"WITH t AS (SELECT a FROM u) SELECT a FROM t", {"t"}, {}},
      {"with recursive T (a) as (select 1) select t.a from t", {"T"}, {}},
      {"WITH c1 AS (SELECT 1 a), c2 AS (SELECT a FROM c1) SELECT a FROM c2 JOIN u ON 1", {"c1", "c2"}, {"..u"}},
      {"SELECT a FROM (SELECT a FROM u) t", {"t"}, {}},
      {"SELECT a FROM (VALUES (1)) AS t JOIN v ON 1", {"t"}, {"..v"}},
      {"SELECT a FROM x.t, (WITH c AS (SELECT 1 a) SELECT a FROM c) AS t", {"t", "c"}, {".x.t"}},
      {"SELECT a FROM t WHERE b IN (SELECT b FROM u)", {}, {"..t"}},
      {"SELECT CAST(a AS CHAR) AS t, (a) AS u FROM t, u", {}, {"..t", "..u"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // Names come in the order written and keep their case. In the second case T is defined but t
    // is selected from, and the table still drops out, so the match ignores case.
    EXPECT_EQ(StatementQueryNames(analyser->TokenizeQuery(tokenizer.get(), c.sql, true)), c.names);
    Ref<IZSelectSchema> schema = Schema(c.sql);
    ASSERT_TRUE(schema);
    schema->LinkReferences(nullptr);
    EXPECT_EQ(Tables(*schema), c.tables);
  }
}

TEST_F(StatementAnalyser, StarExpandsToOneReferencePerTableWhenLinked) {
  Ref<IZSelectSchema> schema = Schema("SELECT * FROM t1, t2");
  ASSERT_TRUE(schema);
  EXPECT_EQ(Fields(*schema), (Strings{"...*"}));
  schema->LinkReferences(nullptr);
  // Linking replaces the single star with one bound star per table, in the order of the FROM list.
  EXPECT_EQ(Fields(*schema), (Strings{"..t1.* -> t1", "..t2.* -> t2"}));

  Ref<IZSelectSchema> noTables = MakeRef<TZSelectSchema>();
  // The arguments are: is it a field, catalog, schema, table, field, alias, bound table.
  noTables->AddField(std::make_unique<TZFieldRef>(true, "", "", "", "*", "", nullptr));
  noTables->LinkReferences(nullptr);
  // With no table to expand to, the star is removed rather than left in the list.
  EXPECT_EQ(noTables->GetFieldCount(), 0);
}

TEST_F(StatementAnalyser, OnlySelectWithFromGivesASchema) {
  for (const char* sql : {"INSERT INTO t VALUES (1)", "UPDATE t SET a = 1", "DELETE FROM t WHERE a = 1",
                          "SELECT 1", ""})
    EXPECT_FALSE(Schema(sql)) << sql;
}

TEST_F(StatementAnalyser, LinkingUnquotesNamesWithTheConvertor) {
  class Unquoting : public TInterfacedObject, public virtual IZIdentifierConvertor {
  public:
    bool NeedsQuoting(const AnsiString&) override { return false; }
    // The length test comes first so that front() is never called on an empty name, and a lone
    // quote is not taken for a quoted name, for which Unquote's size() - 2 would wrap around.
    bool IsQuoted(const AnsiString& v) override { return v.size() > 1 && v.front() == '"'; }
    AnsiString Quote(const AnsiString& v) override { return '"' + v + '"'; }
    AnsiString Unquote(const AnsiString& v) override { return IsQuoted(v) ? v.substr(1, v.size() - 2) : v; }
  };
  Ref<IZSelectSchema> schema = Schema("SELECT \"T\".\"a\", b FROM \"T\"");
  ASSERT_TRUE(schema);
  Ref<Unquoting> convertor = MakeRef<Unquoting>();
  schema->LinkReferences(convertor.get());
  // The unqualified b stays unbound even though the statement has just one table.
  EXPECT_EQ(Fields(*schema), (Strings{"..T.a -> T", "...b"}));
  // The table's own name was unquoted too, so the plain T finds it.
  EXPECT_EQ(schema->FindTableByShortName("T"), schema->GetTable(0));
}

TEST_F(StatementAnalyser, ResultColumnsBindToReferencesOnce) {
  Ref<IZSelectSchema> schema = Schema("SELECT x.a, a, b AS c FROM t x");
  ASSERT_TRUE(schema);
  schema->LinkReferences(nullptr);
  // Pointers are taken after linking, since linking can replace entries of the field list, as it
  // does for a star.
  TZFieldRef* first = schema->GetField(0);
  TZFieldRef* second = schema->GetField(1);
  TZFieldRef* third = schema->GetField(2);

  // Positions count from 1, so 3 means GetField(2). The order of these calls matters: each success
  // marks its reference as linked, and later calls pass over it.
  EXPECT_EQ(schema->LinkFieldByIndexAndShortName(3, "c"), third);  // by position
  EXPECT_EQ(schema->LinkFieldByIndexAndShortName(1, "x.a"), first);  // by alias and field
  // Position 1 is taken: the search by field name finds the next unlinked "a".
  EXPECT_EQ(schema->LinkFieldByIndexAndShortName(1, "a"), second);
  // Both references to a field named a are linked by now, so nothing is left to return.
  EXPECT_EQ(schema->LinkFieldByIndexAndShortName(1, "a"), nullptr);
  EXPECT_EQ(schema->LinkFieldByIndexAndShortName(1, ""), nullptr);
  EXPECT_TRUE(first->Linked && second->Linked && third->Linked);
}

TEST_F(StatementAnalyser, FindsTablesAndFieldsByName) {
  TZSelectSchema schema;
  schema.AddTable(std::make_unique<TZTableRef>("", "", "t", "u"));
  schema.AddTable(std::make_unique<TZTableRef>("", "s", "t", ""));
  schema.AddTable(std::make_unique<TZTableRef>("", "", "u", ""));
  schema.AddField(std::make_unique<TZFieldRef>(true, "", "", "", "a", "b", nullptr));
  schema.AddField(std::make_unique<TZFieldRef>(true, "", "", "", "b", "", nullptr));
  // The table without a schema stands first in the list, yet the exact match on s wins over it.
  EXPECT_EQ(schema.FindTableByFullName("", "s", "t"), schema.GetTable(1));
  EXPECT_EQ(schema.FindTableByFullName("", "x", "t"), schema.GetTable(0)) << "a table without schema matches";
  EXPECT_EQ(schema.FindTableByFullName("", "s", "v"), nullptr);
  EXPECT_EQ(schema.FindTableByFullName("", "", "t"), schema.GetTable(0));
  // u is the alias of the first table and also the real name of the third.
  EXPECT_EQ(schema.FindTableByShortName("u"), schema.GetTable(0)) << "aliases come first";
  // b is likewise the first field's alias and the second field's name.
  EXPECT_EQ(schema.FindFieldByShortName("b"), schema.GetField(0));
  EXPECT_EQ(schema.FindFieldByShortName(""), nullptr);
  EXPECT_THROW(schema.GetField(2), EListError);
  schema.DeleteField(schema.GetField(0));
  // The second field has moved up to index 0, and with the alias gone, b now finds it by its own
  // name.
  EXPECT_EQ(schema.FindFieldByShortName("b"), schema.GetField(0));
}

TEST(TableRef, FullNameDropsLeadingDots) {
  EXPECT_EQ(TZTableRef("", "", "t", "a").FullName(), "t");
  EXPECT_EQ(TZTableRef("", "s", "t", "").FullName(), "s.t");
  // Only leading dots go: an empty schema after a catalog keeps its place, so the catalog cannot
  // be read as a schema. The alias is never part of the full name.
  EXPECT_EQ(TZTableRef("c", "", "t", "").FullName(), "c..t");
  EXPECT_EQ(TZTableRef("c", "s", "t", "").FullName(), "c.s.t");
}

}  // namespace
