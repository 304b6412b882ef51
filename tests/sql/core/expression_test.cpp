// The expression engine end to end: one table of expressions over a few
// variables covers precedence, every operator, the type rule, all built-in
// functions and every error text, and runs through both the expression
// tokenizer and the generic SQL tokenizer that dataset filters use.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "sql/core/expr/expression.h"
#include "sql/core/expr/expression_parser.h"
#include "sql/core/expr/expression_tokenizer.h"
#include "sql/core/messages.h"
#include "sql/core/parsesql/generic_sql_tokenizer.h"

namespace {

// The helpers below build the expected values through the same manager interface, so the kind and
// the matching value field are set together.
const IZVariantManager& Vm() { return *DefaultVarManager(); }
// A default-constructed variant is the null value.
TZVariant N() { return {}; }
TZVariant B(bool x) { TZVariant v; Vm().SetAsBoolean(v, x); return v; }
TZVariant I(std::int64_t x) { TZVariant v; Vm().SetAsInteger(v, x); return v; }
// Takes long double so that expected results keep the full precision the engine calculates with.
TZVariant F(long double x) { TZVariant v; Vm().SetAsFloat(v, x); return v; }
TZVariant S(const AnsiString& x) { TZVariant v; Vm().SetAsString(v, x); return v; }

constexpr long double kPi = 3.14159265358979323846264338327950288L;

::testing::AssertionResult SameValue(const TZVariant& actual, const TZVariant& expected) {
  // The kind is compared before the value, so I(3) and F(3) are different results. This is what
  // lets the tables check the type rule: "7 / 2" must give the integer 3, not a float.
  if (actual.VType != expected.VType)
    return ::testing::AssertionFailure() << "kind " << int(actual.VType) << " instead of " << int(expected.VType)
                                         << " (" << SoftVarManager()->GetAsString(actual) << ")";
  bool same = true;
  switch (expected.VType) {
    case vtBoolean: same = actual.VBoolean == expected.VBoolean; break;
    case vtInteger: same = actual.VInteger == expected.VInteger; break;
    // The tolerance is absolute and absorbs last-digit noise from functions such as ACOS. It is
    // far below the 0.000004 between 1.000001 and 1.000005, so the MIN and MAX rows still tell the
    // two apart.
    case vtFloat: same = std::fabs(actual.VFloat - expected.VFloat) < 1e-15L; break;
    case vtString: same = actual.VString == expected.VString; break;
    // Null has no value to compare, so an equal kind is enough. A row expecting a kind not listed
    // above would need its own case for its value to be checked.
    default: break;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "value " << SoftVarManager()->GetAsString(actual);
}

struct Row {
  const char* expression;
  TZVariant expected;
};

// The message is an AnsiString because many rows build theirs with Format.
struct ErrorRow {
  const char* expression;
  AnsiString message;
};

// Expressions that read the same through both tokenizers.
const std::vector<Row>& CommonRows() {
  // Equal precedence is resolved from left to right, even for powers: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2 =
  // 64, not 512, and "TRUE OR TRUE AND FALSE" is (TRUE OR TRUE) AND FALSE. NOT takes in a whole
  // comparison but stops before AND. In arithmetic the left operand sets the type: "1 + 2.5" turns
  // 2.5 into the integer 2 and gives 3, while "2.5 + 1" gives 3.5. Comparisons do not shorten the
  // right side this way, so "A = 1.5" is false for A = 1.
  static const std::vector<Row> rows = {
      // precedence levels and operators
      {"A + B * C", I(7)},
      {"(A + B) * C", I(9)},
      {"C - B - A", I(0)},
      {"7 / 2", I(3)},
      {"7.0 / 2", F(3.5)},
      {"7 % 3", I(1)},
      {"2 ^ 3 ^ 2", F(64)},
      {"-A + +B", I(1)},
      {"-(A + B) * 2", I(-6)},
      {"A = 1", B(true)},
      {"A <> 1", B(false)},
      {"B > A", B(true)},
      {"B < A", B(false)},
      {"B >= 2", B(true)},
      {"B <= 1", B(false)},
      {"A = 1 AND B = 3", B(false)},
      {"A = 1 OR B = 3", B(true)},
      {"TRUE XOR TRUE", B(false)},
      {"TRUE OR TRUE AND FALSE", B(false)},  // AND, OR and XOR bind equally
      {"NOT A = 2", B(true)},
      {"NOT FALSE AND FALSE", B(false)},
      {"S LIKE 'AB*'", B(true)},
      {"S NOT LIKE 'ab*'", B(false)},
      {"A + B LIKE '3'", B(true)},  // LIKE binds like "+"
      {"N IS NULL", B(true)},
      {"A IS NOT NULL", B(true)},
      {"N IS NOT NULL", B(false)},
      // the right operand takes the left one's type
      {"1 + 2.5", I(3)},
      {"2.5 + 1", F(3.5)},
      {"A + '2'", I(3)},
      {"'x' + A", S("x1")},
      {"N + 1", N()},
      {"s + 'd'", S("abcd")},  // names ignore letter case
      // functions
      {"EMPTY(N)", B(true)},
      {"EMPTY(A)", B(false)},
      {"MIN(3, 1, 2)", I(1)},
      {"MAX('b', 'a')", S("b")},
      // numbers compare exactly: a near neighbour is another number
      {"1.000001 = 1.000005", B(false)},
      {"MAX(1.000001, 1.000005)", F(1.000005L)},
      {"MIN(1.000005, 1.000001)", F(1.000001L)},
      {"A = 1.5", B(false)},
      {"IIF(1 > 2, 'x', 'y')", S("y")},
      {"SUM(1, 2, 3)", I(6)},
      {"SUM('a', 'b')", S("ab")},
      {"E()", F(std::exp(1.0L))},
      {"PI()", F(kPi)},
      {"RND() >= 0 AND RND() < 1", B(true)},
      {"TIME() > CTOD('1.1.2020')", B(true)},
      {"ABS(-3)", I(3)},
      {"ABS(-2.5)", F(2.5)},
      {"ABS('x')", S("x")},
      {"ACOS(1) + ASIN(1)", F(kPi / 2)},
      {"ATAN(1)", F(kPi / 4)},
      {"CEIL(-1.5)", I(-1)},
      {"FLOOR(-1.5)", I(-2)},
      {"COS(0) + SIN(0) + TAN(0)", F(1)},
      {"EXP(0) + LOG(1) + LOG10(100)", F(3)},
      {"ROUND(2.5)", I(2)},
      {"ROUND(3.5)", I(4)},
      {"SQR(16)", F(4)},
      {"UPPER('žluťoučký')", S("ŽLUŤOUČKÝ")},
      {"lower('ABC')", S("abc")},
      {"CONCAT('a', 1, 'b')", S("a1b")},
      {"SUBSTR('abcdef', 2, 3)", S("bcd")},
      {"SUBSTR('abc', 0, 2)", S("ab")},
      {"SUBSTR('abc', 5, 1)", S("")},
      {"SUBSTR('abc', 2, '9999999999')", S("bc")},  // the count is clamped, not wrapped
      {"SUBSTR('abc', '-9999999999', 2)", S("ab")},
      {"STRPOS('abcdef', 'cd')", I(3)},
      {"STRPOS('abc', 'x')", I(0)},
      {"TRIM('  ab  ')", S("ab")},
      {"TRIM(12)", S("12")},
      {"VAL(' 42')", I(42)},
      {"VAL('$1F')", I(31)},
      {"VAL('4x')", I(0)},
      {"VAL(7)", I(7)},
      {"DTOS(CTOD('24.12.2023'))", S("20231224")},
      {"DTOS(CTOD('x'))", S("18991230")},
      {"LEFT('abc', 5)", S("abc")},
      {"LEFT(12345, 2)", S("12")},
      {"RIGHT('abc', 2)", S("bc")},
      {"RIGHT('abc', 5)", S("abc")},
      {"RIGHT('abc', 0)", S("")},
  };
  // In the function rows above, ROUND takes halves to the even neighbour: 2.5 gives 2 and 3.5
  // gives 4. String positions start at 1, and STRPOS returns 0 for "not found". SUBSTR treats a
  // start below 1 as 1 without shortening the count, so start 0 with count 2 still gives "ab". VAL
  // and CTOD do not raise on unreadable text: they yield 0 and the date 30.12.1899.
  return rows;
}

const std::vector<ErrorRow>& CommonErrors() {
  // Some rows fail while parsing and others only while evaluating; the table does not separate
  // them. "2147483648" is one past the largest signed 32-bit integer and is refused as a literal.
  // The two numbers for IIF are the expected and the given argument counts. LEFT and RIGHT raise a
  // range error for counts that SUBSTR would clamp.
  static const std::vector<ErrorRow> rows = {
      {"A +", SZUnexpectedExprEnd},
      {"(A B)", SZRightBraceExpected},
      {"A = NULL", SZSyntaxError},
      {"[A]", SZSyntaxError},
      {"NOT NOT A", SZSyntaxError},
      {"CONCAT(, 'a')", SZSyntaxError},
      {"A B", Format(SZSyntaxErrorNear, {"B"})},
      {"A)", Format(SZSyntaxErrorNear, {""})},
      {"A # B", Format(SZUnknownSymbol, {"#"})},
      {"2147483648", Format(SInvalidInteger, {"2147483648"})},
      {"FOO(1)", Format(SZFunctionWasNotFound, {"FOO"})},
      {"IIF(1, 2)", Format(SZParametersError, {3, 2})},
      {"MIN(1)", SZExpectedMoreParams},
      {"'a' - 1", SZUnsupportedOperation},
      {"SQR(-1)", SInvalidOp},
      {"ACOS(2)", SInvalidOp},
      {"LOG(0)", SZeroDivide},
      {"CEIL(10000000000.5)", SInvalidOp},
      {"LEFT('abc', '9999999999')", SRangeError},
      {"RIGHT('abc', '-9999999999')", SRangeError},
  };
  return rows;
}

enum class TokenizerKind { Expression, GenericSQL };

// Every TEST_P below runs once per tokenizer with the same variables, so a shared row has to give
// the same result under both.
class ExpressionTable : public ::testing::TestWithParam<TokenizerKind> {
protected:
  void SetUp() override {
    // The Expression case keeps the tokenizer a new TZExpression starts with. The replacement must
    // be in place before SetExpression, which is where the text is parsed.
    if (GetParam() == TokenizerKind::GenericSQL) expression->SetTokenizer(MakeRef<TZGenericSQLTokenizer>());
    variables->Add("A", I(1));
    variables->Add("B", I(2));
    variables->Add("C", I(3));
    variables->Add("S", S("abc"));
    variables->Add("N", N());
    // The space makes this name unreachable as a plain word; the dialect rows address it in double
    // quotes.
    variables->Add("my var", I(5));
  }

  // Parse errors come from the first call and evaluation errors from the second, so callers see
  // both through one function. The expression object is reused from row to row, so each
  // SetExpression must fully replace the previous state, including that of a row that failed.
  TZVariant Eval(const AnsiString& text) {
    expression->SetExpression(text);
    return expression->EvaluateWithVariables(variables);
  }

  void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      // The try block sits inside the loop so that one throwing row is reported by its text and
      // the remaining rows still run.
      try {
        EXPECT_TRUE(SameValue(Eval(row.expression), row.expected)) << row.expression;
      } catch (const Exception& e) {
        ADD_FAILURE() << row.expression << ": " << e.Message();
      }
    }
  }

  void ExpectErrors(const std::vector<ErrorRow>& rows) {
    for (const ErrorRow& row : rows) {
      try {
        Eval(row.expression);
        // ADD_FAILURE records the failure and goes on, so a row that wrongly succeeds does not
        // hide the ones after it.
        ADD_FAILURE() << row.expression << ": no error";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), row.message) << row.expression;
      }
    }
  }

  Ref<IZExpression> expression = MakeRef<TZExpression>();
  Ref<IZVariablesList> variables = MakeRef<TZVariablesList>();
};

TEST_P(ExpressionTable, EvaluatesEveryRow) { ExpectRows(CommonRows()); }

TEST_P(ExpressionTable, ReportsEveryErrorText) { ExpectErrors(CommonErrors()); }

TEST_P(ExpressionTable, DialectDifferences) {
  if (GetParam() == TokenizerKind::Expression) {
    // The expression tokenizer reads exponents and a leading dot as numbers, takes a backslash as
    // the escape inside strings, and knows "!=". The C++ literal 'it\\'s' reaches the parser with
    // a single backslash.
    ExpectRows({
        {"1.5e3", F(1500)},
        {".5", F(0.5)},
        {"2E+1", F(20)},
        {"'it\\'s'", S("it's")},
        {"'a''b'", S("a''b")},  // a doubled quote stays doubled
        {"\"my var\"", I(5)},
        {"A != 2", B(true)},
        {"CONCAT('a', 'b',)", S("ab")},
    });
    // "12E" is split into the number 12 and a stray word E, hence a syntax error. "1e+" is taken
    // as one number, and its conversion fails.
    ExpectErrors({
        {"12E", Format(SZSyntaxErrorNear, {"E"})},
        {"1e+", Format(SInvalidFloat, {"1e+"})},
    });
  } else {
    // The generic SQL tokenizer follows SQL quoting, so a doubled quote inside a string becomes
    // one: 'a''b' has three characters here and four in the other dialect.
    ExpectRows({
        {"'a''b'", S("a'b")},
        {"\"my var\"", I(5)},
        {"5.", F(5)},
    });
    ExpectErrors({{"A != 2", Format(SZUnknownSymbol, {"!"})}});
  }
}

INSTANTIATE_TEST_SUITE_P(BothTokenizers, ExpressionTable,
                         ::testing::Values(TokenizerKind::Expression, TokenizerKind::GenericSQL),
                         [](const auto& info) {
                           // gtest puts this text into the test name, where only letters, digits
                           // and underscores are allowed.
                           return info.param == TokenizerKind::Expression ? "ExpressionTokenizer" : "GenericSQL";
                         });

// --- parser ----------------------------------------------------------------------

std::vector<int> Kinds(const TZExpressionParser& parser) {
  // Reduces the parsed tokens to their types, so that the order of operations can be compared as
  // one list.
  std::vector<int> kinds;
  for (const TZExpressionToken& token : parser.PostfixTokens()) kinds.push_back(token.TokenType);
  return kinds;
}

TEST(ExpressionParser, BuildsPostfixOrder) {
  TZExpressionParser parser(MakeRef<TZExpressionTokenizer>());
  parser.Parse("a + b * -c > 2 AND NOT d");
  // Operands come before their operator: a b c, negate c, multiply, add, then 2 and ">", then d,
  // NOT, and finally AND. The unary minus has its own token type, so it cannot be confused with
  // subtraction.
  EXPECT_EQ(Kinds(parser), (std::vector<int>{etVariable, etVariable, etVariable, etUnary, etStar, etPlus, etConstant,
                                              etMore, etVariable, etNot, etAnd}));
  // Names are listed in the order they first appear.
  EXPECT_EQ(parser.VariableNames(), (std::vector<AnsiString>{"a", "b", "c", "d"}));

  parser.Parse("f() + f(x,) + F(x)");
  const auto& tokens = parser.PostfixTokens();
  // Each call stores its argument count as a constant just before the function token. The ten
  // tokens are 0 f, x 1 f, +, x 1 F, +, which puts the counts checked below at indexes 0 and 3.
  ASSERT_EQ(tokens.size(), 10u);
  EXPECT_EQ(Vm().GetAsInteger(tokens[0].Value), 0);  // f() passes no arguments
  EXPECT_EQ(tokens[1].TokenType, etFunction);
  EXPECT_EQ(Vm().GetAsInteger(tokens[3].Value), 1);  // a trailing comma adds none
  EXPECT_EQ(tokens[5].TokenType, etPlus);
  // Function names are collected along with variables, and F is not added again because it differs
  // from f only in case.
  EXPECT_EQ(parser.VariableNames(), (std::vector<AnsiString>{"f", "x"}));

  parser.Parse(" \t\r\n ");
  // Blank text is not an error: it gives an empty token list and an empty stored expression.
  EXPECT_TRUE(parser.PostfixTokens().empty());
  EXPECT_EQ(parser.Expression(), "");
}

TEST(ExpressionParser, ErrorsHaveTheirOwnClasses) {
  Ref<IZExpression> expression = MakeRef<TZExpression>();
  EXPECT_THROW(expression->SetExpression("A +"), TZParseError);
  expression->SetExpression("X");
  // The empty list is passed in explicitly. Evaluate() would use the default variables, where X
  // has already been created automatically.
  EXPECT_THROW(expression->EvaluateWithVariables(MakeRef<TZVariablesList>()), TZExpressionError);
}

TEST(ExpressionParser, DeepNestingIsAnErrorNotACrash) {
  TZExpressionParser parser(MakeRef<TZExpressionTokenizer>());
  // Nesting this deep would exhaust the call stack of a parser that recursed without a limit, so
  // the depth must be checked before that happens.
  const AnsiString deep = AnsiString(100000, '(') + "1" + AnsiString(100000, ')');
  EXPECT_THROW(parser.Parse(deep), TZParseError);
  // The same check for nested function calls. The lambda is called on the spot so that the built
  // text can be const.
  const AnsiString calls = [] {
    AnsiString text;
    for (int i = 0; i < 100000; ++i) text += "ABS(";
    return text + "1" + AnsiString(100000, ')');
  }();
  EXPECT_THROW(parser.Parse(calls), TZParseError);
  // Ordinary nesting still works, on the same parser object that has just failed twice.
  // Parentheses only direct the order and leave no tokens, so the constant is all that remains.
  parser.Parse(AnsiString(100, '(') + "1" + AnsiString(100, ')'));
  EXPECT_EQ(parser.PostfixTokens().size(), 1u);
}

// --- expression object, variables, functions and stack ---------------------------

TEST(Expression, AutoVariablesAreAddedOnceWithNullValues) {
  Ref<IZExpression> expression = MakeRef<TZExpression>();
  expression->SetExpression("A IS NULL");
  EXPECT_TRUE(SameValue(expression->Evaluate(), B(true)));
  // "a" matches the A added by the previous expression and is not added again; UPPER and X follow
  // in reading order. X is null, and UPPER of it equals the empty string.
  expression->SetExpression("a IS NULL AND UPPER(x) = ''");
  Ref<IZVariablesList> variables = expression->GetDefaultVariables();
  ASSERT_EQ(variables->GetCount(), 3);  // function names become variables too
  EXPECT_EQ(variables->GetName(0), "A");
  EXPECT_EQ(variables->GetName(1), "UPPER");
  EXPECT_EQ(variables->GetName(2), "X");

  // Turning this off keeps the variables already created but adds no new ones, so Y parses and
  // then cannot be found on evaluation.
  expression->SetAutoVariables(false);
  expression->SetExpression("Y");
  EXPECT_EQ(variables->GetCount(), 3);
  EXPECT_THROW(expression->Evaluate(), TZExpressionError);
}

TEST(Expression, EvaluatingNothingIsAnInternalError) {
  Ref<IZExpression> expression = MakeRef<TZExpression>();
  // Used for both empty states, before any expression is set and after Clear, which must behave
  // the same.
  auto expectInternalError = [&] {
    try {
      expression->Evaluate();
      ADD_FAILURE() << "no error";
    } catch (const TZExpressionError& e) {
      EXPECT_EQ(e.Message(), SZInternalError);
    }
  };
  expectInternalError();
  expression->SetExpression("A + 1");
  expression->Clear();
  // Clear also drops the automatically created A, not just the expression text.
  EXPECT_EQ(expression->GetDefaultVariables()->GetCount(), 0);
  EXPECT_EQ(expression->GetExpression(), "");
  expectInternalError();
}

TEST(Expression, MissingVariableNamesTheName) {
  Ref<IZExpression> expression = MakeRef<TZExpression>();
  expression->SetExpression("abc + 1");
  try {
    expression->EvaluateWithVariables(MakeRef<TZVariablesList>());
    ADD_FAILURE() << "no error";
  } catch (const TZExpressionError& e) {
    // The name is reported as written in the expression, although the variable list stores names
    // in upper case.
    EXPECT_EQ(e.Message(), Format(SZVariableWasNotFound, {"abc"}));
  }
}

TEST(Expression, StackGrowsForLongArgumentLists) {
  AnsiString text = "CONCAT('a'";
  // Starts at 1 because the text already holds the first 'a', which makes 150 arguments.
  for (int i = 1; i < 150; ++i) text += ", 'a'";
  Ref<IZExpression> expression = MakeRef<TZExpression>();
  expression->SetExpression(text + ")");
  TZExecutionStack stack;
  EXPECT_TRUE(SameValue(
      expression->EvaluateWithStack(expression->GetDefaultVariables(), expression->GetDefaultFunctions(), stack),
      S(AnsiString(150, 'a'))));
  // The 150 arguments and their count need 151 places at once, so the stack has to grow while
  // evaluating; its capacity is then 200.
  EXPECT_EQ(stack.GetCapacity(), 200);
  // The result is taken off the stack as well, so the caller gets it back empty and can use it
  // again.
  EXPECT_EQ(stack.GetCount(), 0);
}

TEST(ExecutionStack, PopAndParametersCheckTheCount) {
  TZExecutionStack stack;
  EXPECT_THROW(stack.Pop(), TZExpressionError);
  stack.Push(I(1));
  stack.Push(S("x"));
  // Parameters are counted from the top: index 0 is the value pushed last.
  EXPECT_TRUE(SameValue(stack.GetParameter(0), S("x")));
  EXPECT_TRUE(SameValue(stack.GetParameter(1), I(1)));
  EXPECT_THROW(stack.GetParameter(2), TZExpressionError);
  // Both ends of the range are checked; with two values only 0 and 1 are valid.
  EXPECT_THROW(stack.GetParameter(-1), TZExpressionError);
  stack.Clear();
  try {
    stack.Pop();
    ADD_FAILURE() << "no error";
  } catch (const TZExpressionError& e) {
    EXPECT_EQ(e.Message(), SZStackIsEmpty);
  }
}

TEST(VariablesList, NamesIgnoreCaseAndDuplicatesAreRefused) {
  TZVariablesList variables;
  variables.Add("abc", I(1));
  // Names are stored in upper case, which is what makes the lookup below independent of case.
  EXPECT_EQ(variables.GetName(0), "ABC");
  EXPECT_EQ(variables.FindByName("aBc"), 0);
  try {
    variables.Add("Abc", I(2));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The message keeps the caller's spelling, not the stored upper-case form.
    EXPECT_EQ(e.Message(), Format(SZVariableAlreadyExists, {"Abc"}));
  }
  // Setting a value under an unknown name adds the variable, while reading an unknown name, as
  // below, gives null and adds nothing.
  variables.SetValueByName("x", I(5));
  EXPECT_TRUE(SameValue(variables.GetValueByName("X"), I(5)));
  EXPECT_TRUE(SameValue(variables.GetValueByName("missing"), N()));
  variables.ClearValues();
  // ClearValues resets values to null but keeps the names, so both entries still exist and index 2
  // is the first invalid one.
  EXPECT_TRUE(SameValue(variables.GetValue(0), N()));
  EXPECT_THROW(variables.GetValue(2), EListError);
  variables.Remove("ABC");
  EXPECT_EQ(variables.GetCount(), 1);
}

TEST(FunctionsList, HoldsTheBuiltInsOnceByName) {
  TZDefaultFunctionsList functions;
  ASSERT_EQ(functions.GetCount(), 34);
  // The first and last positions are pinned because callers can address functions by index.
  EXPECT_EQ(functions.GetName(0), "TIME");
  EXPECT_EQ(functions.GetName(33), "RIGHT");
  EXPECT_EQ(functions.FindByName("concat"), 25);
  // Its name differs from the built-in UPPER only in letter case, so adding it must not create a
  // second entry.
  class Shadow : public TZAbstractFunction {
  public:
    Shadow() : TZAbstractFunction("upper") {}
    TZVariant Execute(TZExecutionStack&, const Ref<IZVariantManager>&) override { return {}; }
  };
  functions.Add(MakeRef<Shadow>());
  EXPECT_EQ(functions.GetCount(), 34);
  functions.Remove("Pi");
  // A missing name is reported as -1, not by an exception.
  EXPECT_EQ(functions.FindByName("PI"), -1);
  EXPECT_EQ(functions.GetCount(), 33);
}

}  // namespace
