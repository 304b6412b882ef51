// The statement bases and the client-side prepared statement: settings and
// refusals, typed parameters and their gaps, blobs as parameters, batches,
// output parameters, and the SQL an emulated statement really sends, read
// from the fake connection's log.

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "sql/core/dbc/abstract_statement.h"
#include "sql/core/dbc/blobs.h"
#include "sql/core/dbc/emulated_prepared_statement.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/core/fake/fake_driver.h"
#include "tests/sql/core/output_reads.h"
#include "tests/sql/core/sql_error.h"

namespace {

// The parameter arrays made visible, and an ExecuteUpdate that can fail.
class ParamStatement : public TZAbstractCallableStatement {
public:
  // The SQL text is empty and there are no properties, because the tests pass each text to
  // ExecuteUpdate or AddBatch and work on the parameter lists directly.
  explicit ParamStatement(Ref<IZConnection> connection) : TZAbstractCallableStatement(connection, "", nullptr) {}

  // The returned count is the text's length, so a batch result shows which text gave which count:
  // "a" gives 1 and "bc" gives 2. The throw comes before push_back, so executed lists just the
  // texts that succeeded.
  int ExecuteUpdate(const AnsiString& sql) override {
    if (sql == "bad") throw EZSQLException(1, "bad statement");
    executed.push_back(sql);
    return static_cast<int>(sql.size());
  }
  // Takes the 1-based number the getters use and writes the slot one below it. The list is not
  // grown here, so RegisterOutParameter must have made the slot first.
  void SetOut(int parameterIndex, const TZVariant& value) { OutParamValues[parameterIndex - 1] = value; }
  // An output as a driver leaves it: its value, name and whether a text is
  // an exact number's digits.
  void SetOut(int parameterIndex, const TZVariant& value, const AnsiString& name, bool digits) {
    // Only this overload writes the name and the digits flag. The two-argument one leaves both as
    // an earlier call set them, so a test that depends on them has to use this form.
    SetOut(parameterIndex, value);
    OutParamNames[parameterIndex - 1] = name;
    OutParamDigits[parameterIndex - 1] = digits;
  }

  using TZAbstractCallableStatement::BatchQueries;
  using TZAbstractCallableStatement::InParamCount;
  using TZAbstractCallableStatement::InParamDefaultValues;
  using TZAbstractCallableStatement::InParamTypes;
  using TZAbstractCallableStatement::InParamValues;
  using TZAbstractCallableStatement::OutParamCount;
  using TZAbstractCallableStatement::OutParamTypes;
  using TZAbstractCallableStatement::OutParamValues;
  // Texts in the order they ran, which lets the batch test see where a failing batch stopped.
  std::vector<AnsiString> executed;
};

// The members are initialised in the order they are declared: the connection needs the driver and
// the statement needs the connection, so they must not be reordered. GoogleTest builds a new
// fixture for each test, so every test starts with its own driver and an empty parameter list.
class StatementTest : public ::testing::Test {
protected:
  Ref<TZFakeDriver> driver = MakeRef<TZFakeDriver>();
  Ref<IZConnection> connection = driver->Connect("zdbc:fake-1://h/db", nullptr);
  Ref<ParamStatement> params = MakeRef<ParamStatement>(connection);

  // Returned by reference, so a test can plant results and update counts before an execution and
  // read the log of sent texts after it.
  TZFakeServer& Server() { return driver->Server(); }
};

TEST_F(StatementTest, BaseStatementStoresSettingsAndRefusesServerWork) {
  Ref<IZStatement> statement = MakeRef<TZAbstractStatement>(connection, nullptr);
  // Before any execution the count is -1, which keeps "no update" apart from an update that
  // touched 0 rows.
  EXPECT_EQ(statement->GetUpdateCount(), -1);
  EXPECT_EQ(statement->GetResultSet(), nullptr);
  EXPECT_EQ(statement->GetResultSetType(), rtForwardOnly);
  EXPECT_EQ(statement->GetResultSetConcurrency(), rcReadOnly);
  EXPECT_EQ(statement->GetConnection(), connection);
  EXPECT_EQ(SQLError([&] { statement->ExecuteQuery("select 1"); }), "Unsupported operation");
  EXPECT_EQ(SQLError([&] { statement->ExecuteUpdate("delete from t"); }), "Unsupported operation");
  EXPECT_EQ(SQLError([&] { statement->Cancel(); }), "Unsupported operation");
  // Unlike the three calls above, the plain Execute does not raise: it answers false, meaning
  // there is no result set.
  EXPECT_FALSE(statement->Execute("select 1"));

  statement->SetMaxRows(10);
  statement->SetPostUpdates(2);
  EXPECT_EQ(statement->GetMaxRows(), 10);
  EXPECT_EQ(statement->GetPostUpdates(), 2);
  // Neither the refused calls nor the Execute that returned false left a text in the server's log.
  EXPECT_TRUE(Server().ExecutedSQL.empty());
}

TEST_F(StatementTest, PropertiesAreACopyOfTheGivenLines) {
  TStringList lines;
  lines.Add("useresult=true");
  Ref<IZStatement> statement = MakeRef<TZAbstractStatement>(connection, &lines);
  // The source is emptied after construction. A statement that had kept the pointer instead of a
  // copy would now show no lines.
  lines.Clear();
  ASSERT_EQ(statement->GetProperties()->Count(), 1);
  EXPECT_EQ(statement->GetProperties()->Strings(0), "useresult=true");
}

TEST_F(StatementTest, PreparedStatementIsTheSameObjectAsItsStatement) {
  Ref<IZPreparedStatement> prepared = connection->PrepareStatement("select 1");
  Ref<IZStatement> statement = Query<IZStatement>(prepared);
  // The two references have different interface types, so both pointers are cast to the shared
  // base IZInterface before their addresses are compared.
  EXPECT_EQ(static_cast<IZInterface*>(statement.get()), static_cast<IZInterface*>(prepared.get()));
}

TEST_F(StatementTest, SettingAParameterGrowsTheListWithUnknownNulls) {
  // Setting number 3 on an empty list has to make three slots at once. Numbers 1 and 2 become the
  // gaps checked below, and the value lands in slot 2.
  params->SetInt(3, 7);
  ASSERT_EQ(params->InParamCount, 3);
  for (int i : {0, 1}) {
    EXPECT_EQ(params->InParamValues[i].VType, vtNull);
    EXPECT_EQ(params->InParamTypes[i], stUnknown);
    EXPECT_EQ(params->InParamDefaultValues[i], "");
  }
  EXPECT_EQ(params->InParamTypes[2], stInteger);
  EXPECT_EQ(params->InParamValues[2].VInteger, 7);

  // A lower index changes only its own slot; index 0 stores nothing.
  params->SetDefaultValue(1, "now()");
  // Slot 0 now holds both a default and a value. Setting the value must leave the default "now()"
  // in place and the count at 3.
  params->SetString(1, "a");
  EXPECT_EQ(params->InParamCount, 3);
  EXPECT_EQ(params->InParamDefaultValues[0], "now()");
  // Parameter numbers start at 1. Number 0 would mean slot -1, so both setters raise before they
  // change anything, and the count below is still 3.
  EXPECT_THROW(params->SetInt(0, 1), ERangeError);
  EXPECT_THROW(params->SetDefaultValue(0, "x"), ERangeError);
  EXPECT_EQ(params->InParamCount, 3);

  params->ClearParameters();
  EXPECT_EQ(params->InParamCount, 0);
  // Clearing must empty the list itself and not just reset the count, or old values could show up
  // again when the list next grows.
  EXPECT_TRUE(params->InParamValues.empty());
}

TEST_F(StatementTest, TypedSettersStoreTheirTypeAndKind) {
  // As a signed byte 255 is -1, and 0xFFFE as a signed 16-bit number is -2. The checks below
  // expect these signed values, not 255 and 65534.
  params->SetByte(1, static_cast<std::int8_t>(255));
  params->SetShort(2, static_cast<std::int16_t>(0xFFFE));
  // 5000000000 is more than 32 bits can hold, so it comes back whole only if the variant keeps 64
  // bits.
  params->SetLong(3, 5000000000);
  params->SetDouble(4, 1.5);
  params->SetPChar(5, "text");
  params->SetUnicodeString(6, u"\u017Elu\u0165");
  // The zero byte comes first on purpose: storage that treated the bytes as a C string would keep
  // nothing at all.
  params->SetBytes(7, TByteDynArray{0, 'a', 0xFF});
  params->SetDate(8, 39146.0);
  params->SetBoolean(9, true);
  // A null still carries the type it was given, so the last row expects stDouble together with the
  // kind vtNull.
  params->SetNull(10, stDouble);

  struct Expected {
    TZSQLType type;
    TZVariantType kind;
  };
  // Type and kind are separate: the three integer widths share vtInteger, and stBytes is kept as
  // vtString. The rows follow the order of the setter calls above, so a new setter needs its row
  // in the same place.
  const Expected expected[] = {{stByte, vtInteger},     {stShort, vtInteger},
                               {stLong, vtInteger},     {stDouble, vtFloat},
                               {stString, vtString},    {stUnicodeString, vtUnicodeString},
                               {stBytes, vtString},     {stDate, vtDateTime},
                               {stBoolean, vtBoolean},  {stDouble, vtNull}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(params->InParamTypes[i], expected[i].type);
    EXPECT_EQ(params->InParamValues[i].VType, expected[i].kind);
  }
  EXPECT_EQ(params->InParamValues[0].VInteger, -1);  // sign-extended
  EXPECT_EQ(params->InParamValues[1].VInteger, -2);
  EXPECT_EQ(params->InParamValues[2].VInteger, 5000000000);
  // The length is given explicitly because the literal starts with a zero byte and would otherwise
  // be read as empty.
  EXPECT_EQ(params->InParamValues[6].VString, AnsiString("\0a\xFF", 3));
}

TEST_F(StatementTest, SetValueChoosesTheTypeByKindAndKeepsTheValue) {
  // The variant named null gets no setter call below and is used as it was constructed.
  TZVariant boolean, integer, real, text, wide, date, null, pointer, object;
  const IZVariantManager& m = *DefaultVarManager();
  m.SetAsBoolean(boolean, true);
  m.SetAsInteger(integer, 42);
  m.SetAsFloat(real, 2.5);
  m.SetAsString(text, "x");
  m.SetAsUnicodeString(wide, u"y");
  m.SetAsDateTime(date, 1.0);
  m.SetAsPointer(pointer, &integer);
  m.SetAsInterface(object, MakeRef<TZAbstractBlob>());

  // An integer is taken as stLong and a float as stBigDecimal, whatever the size of the value. A
  // null, a pointer and an interface fall back to stString, though the variant's own kind is kept,
  // as the loop checks.
  const std::pair<const TZVariant*, TZSQLType> cases[] = {
      {&boolean, stBoolean}, {&integer, stLong},   {&real, stBigDecimal}, {&text, stString}, {&wide, stUnicodeString},
      {&date, stTimestamp},  {&null, stString},    {&pointer, stString},  {&object, stString}};
  int index = 0;
  for (const auto& [value, type] : cases) {
    SCOPED_TRACE(index);
    // The increment happens inside the call, so parameter numbers run from 1 to 9 while the trace
    // above shows the row counted from 0. After it, index - 1 is the slot just written.
    params->SetValue(++index, *value);
    EXPECT_EQ(params->InParamTypes[index - 1], type);
    EXPECT_EQ(params->InParamValues[index - 1].VType, value->VType);
  }
  EXPECT_EQ(params->InParamValues[1].VInteger, 42);
}

TEST_F(StatementTest, BlobParametersTakeOnlyStreamTypes) {
  EXPECT_EQ(SQLError([&] { params->SetBlob(1, stBytes, MakeRef<TZAbstractBlob>()); }),
            "Wrong type for Blob parameter");
  // The type is checked before the list grows, so a refused blob leaves no empty slot behind.
  EXPECT_EQ(params->InParamCount, 0);

  // The stream is copied whole from its start; the caller keeps it.
  TStringStream stream("payload");
  // Moves the stream off its start: a copy taken from the current position would read "load"
  // instead of "payload".
  stream.SetPosition(3);
  params->SetAsciiStream(1, &stream);
  // A null stream is accepted and stored as a blob object that is empty, so the query for IZBlob
  // below still finds one.
  params->SetBinaryStream(2, nullptr);
  EXPECT_EQ(params->InParamTypes[0], stAsciiStream);
  EXPECT_EQ(params->InParamTypes[1], stBinaryStream);
  Ref<IZBlob> copied = Query<IZBlob>(params->InParamValues[0].VInterface);
  Ref<IZBlob> missing = Query<IZBlob>(params->InParamValues[1].VInterface);
  ASSERT_TRUE(copied && missing);
  EXPECT_EQ(copied->GetString(), "payload");
  EXPECT_TRUE(missing->IsEmpty());
  EXPECT_EQ(stream.DataString(), "payload");
}

TEST_F(StatementTest, BatchRunsEachTextAndKeepsTheBatchWhenOneFails) {
  // An empty batch is no error: it gives an empty array and runs nothing.
  EXPECT_TRUE(params->ExecuteBatch().empty());
  EXPECT_TRUE(params->executed.empty());

  params->AddBatch("one");
  params->AddBatch("bad");
  params->AddBatch("three");
  // The run stops at the second text: "one" has been executed, "bad" raises and "three" is not
  // reached. No counts are returned, yet the batch still holds all three texts, "one" included.
  EXPECT_THROW(params->ExecuteBatch(), EZSQLException);
  EXPECT_EQ(params->executed, (std::vector<AnsiString>{"one"}));
  EXPECT_EQ(params->BatchQueries.size(), 3u);

  // Needed after the failure: the three old texts are still in the batch, and "a" and "bc" would
  // be added behind them.
  params->ClearBatch();
  params->AddBatch("a");
  params->AddBatch("bc");
  EXPECT_EQ(params->ExecuteBatch(), (TZIntegerDynArray{1, 2}));
  // A run that succeeds empties the batch itself, so no ClearBatch is needed before the next one.
  EXPECT_TRUE(params->BatchQueries.empty());
}

TEST_F(StatementTest, OutputParametersAreRegisteredInAscendingOrder) {
  // Registering number 2 first creates number 1 as a gap of unknown type with a null value, as
  // with input parameters.
  params->RegisterOutParameter(2, stInteger);
  ASSERT_EQ(params->OutParamCount, 2);
  EXPECT_EQ(params->OutParamTypes[0], stUnknown);
  EXPECT_EQ(params->OutParamValues[0].VType, vtNull);
  EXPECT_EQ(params->OutParamTypes[1], stInteger);

  // A null output reads as 0, so only WasNull, asked right after the getter, tells it from a real
  // 0.
  EXPECT_EQ(params->GetInt(2), 0);
  EXPECT_TRUE(params->WasNull());

  TZVariant text;
  DefaultVarManager()->SetAsString(text, "42");
  params->SetOut(2, text);
  // The getter converts the stored text and does not depend on the kind matching the registered
  // type. GetValue below still shows the text as it was stored.
  EXPECT_EQ(params->GetInt(2), 42);
  EXPECT_FALSE(params->WasNull());
  EXPECT_STREQ(params->GetPChar(2), "42");
  EXPECT_EQ(params->GetValue(2).VType, vtString);
  EXPECT_FALSE(params->IsNull(2));

  // A narrow getter refuses an output it cannot hold, never its low bits.
  DefaultVarManager()->SetAsInteger(text, 70000);
  params->SetOut(2, text);
  EXPECT_EQ(params->GetInt(2), 70000);
  EXPECT_EQ(params->GetLong(2), 70000);
  // 70000 is above the 16-bit limit of 32767. Its low 16 bits would read as 4464, so the message
  // must name the full value instead.
  EXPECT_NE(SQLError([&] { params->GetShort(2); }).find("70000"), AnsiString::npos);
  // The low 32 bits of 2 to the power 32 are all zero, so a cut value would look like a valid 0.
  DefaultVarManager()->SetAsInteger(text, std::int64_t{1} << 32);
  params->SetOut(2, text);
  EXPECT_NE(SQLError([&] { params->GetInt(2); }).find("4294967296"), AnsiString::npos);
  // One below the smallest signed byte, -128. Its low 8 bits would read as 127.
  DefaultVarManager()->SetAsInteger(text, -129);
  params->SetOut(2, text);
  EXPECT_NE(SQLError([&] { params->GetByte(2); }).find("-129"), AnsiString::npos);

  // Unregistered numbers read as null rather than outside the list.
  EXPECT_EQ(params->GetString(7), "");
  EXPECT_TRUE(params->WasNull());

  // Registering a lower number cuts the list: after 2 and then 1 only one output is left. That is
  // why outputs must be registered in ascending order.
  params->RegisterOutParameter(1, stString);
  EXPECT_EQ(params->OutParamCount, 1);
  params->SetInt(1, 1);
  // One call clears the inputs and the outputs together, so outputs have to be registered again
  // afterwards.
  params->ClearParameters();
  EXPECT_EQ(params->OutParamCount, 0);
  EXPECT_EQ(params->InParamCount, 0);
}

TZVariant OutputText(const AnsiString& text) {
  TZVariant value;
  DefaultVarManager()->SetAsString(value, text);
  return value;
}
TZVariant OutputInteger(std::int64_t number) {
  TZVariant value;
  DefaultVarManager()->SetAsInteger(value, number);
  return value;
}
// Takes a long double, so a double passed in is widened without loss before it is stored.
TZVariant OutputFloat(long double number) {
  TZVariant value;
  DefaultVarManager()->SetAsFloat(value, number);
  return value;
}
TZVariant OutputMoment(TDateTime moment) {
  TZVariant value;
  DefaultVarManager()->SetAsDateTime(value, moment);
  return value;
}

// Every getter hands out an output exactly or refuses it naming its value
// and the output: never 0 for a text that is no number, a cut fraction, a
// neighbouring double, or a day number for a text or number that is no
// moment. A number's digits (a decimal) are read exactly; as a flag a text
// or digits only a flag word, 0 or 1, a whole number's value any, a fraction
// none.
// A moment read as a date or a time gives its day or its time of day.
TEST_F(StatementTest, OutputGettersGiveTheValueExactlyOrRefuseItByName) {
  using output_reads::OutputGetter;
  using enum OutputGetter;
  // Many rows sit at the edge of what a type holds exactly. A double has 53 bits, so
  // 9007199254740992 passes and the next integer is refused; a float has 24 bits, so 16777216
  // passes and 16777217 is refused. A text with a zero fraction such as "12.00" is still a whole
  // number, while "12.5" is not.
  const struct {
    // The day number of a moment before day 0, 1899-12-30, is negative and its time of day counts
    // away from zero. So 10:11:12 on 4 March 1850 is built by subtracting the time from the date.
    TZVariant value;
    // Handed to SetOut with the value. It marks a text as an exact number's digits, so "1.00" can
    // be read as the flag true.
    bool digits;
    OutputGetter getter;
    std::string expected;  // as ReadOutput gives it: "!" and the value quoted by a refusal
  } cases[] = {
      {OutputText("abc"), false, kLong, "!abc"},
      {OutputText("12abc"), false, kInt, "!12abc"},
      {OutputText("12.5"), false, kLong, "!12.5"},
      {OutputText(""), false, kLong, "!"},
      {OutputText("12.00"), false, kLong, "12"},
      {OutputText("70000"), false, kShort, "!70000"},
      {OutputText("0.1"), false, kDouble, "0.1"},
      {OutputText("abc"), false, kDouble, "!abc"},
      {OutputText("1e400"), false, kDouble, "!1e400"},
      {OutputText("9007199254740993"), false, kDouble, "!9007199254740993"},
      {OutputText("16777217"), false, kFloat, "!16777217"},
      {OutputText("1e400"), false, kBigDecimal, "1e+400"},
      {OutputFloat(12.5), false, kLong, "!12.5"},
      {OutputFloat(-3.0), false, kInt, "-3"},
      {OutputFloat(70000), false, kShort, "!70000"},
      {OutputInteger(9007199254740993), false, kDouble, "!9007199254740993"},
      {OutputInteger(9007199254740992), false, kDouble, "9007199254740992"},
      {OutputInteger(16777217), false, kFloat, "!16777217"},
      {OutputInteger(16777216), false, kFloat, "16777216"},
      {OutputInteger(9007199254740993), false, kBigDecimal, "9007199254740993"},
      {OutputText("12.50"), true, kDouble, "12.5"},
      {OutputText("12.50"), true, kLong, "!12.50"},
      {OutputText("9007199254740993"), true, kDouble, "!9007199254740993"},
      {OutputText("9007199254740993"), true, kLong, "9007199254740993"},
      {OutputText("12345678901234567890123456789012345678"), true, kBigDecimal,
       "!12345678901234567890123456789012345678"},
      {OutputText("0.1"), true, kFloat, "0.1"},
      {OutputText("2024-02-29 10:11:12.5"), false, kTimestamp, "2024-02-29 10:11:12.5"},
      {OutputText("2024-02-29"), false, kDate, "2024-02-29 00:00:00"},
      {OutputText("10:11:12"), false, kTime, "10:11:12"},
      {OutputText("abc"), false, kTimestamp, "!abc"},
      {OutputText("2024-02-30"), false, kDate, "!2024-02-30"},
      {OutputText("12"), false, kTime, "!12"},
      {OutputInteger(45000), false, kTimestamp, "!45000"},
      {OutputFloat(0.5), false, kTime, "!0.5"},
      {OutputMoment(EncodeDate(2024, 2, 29)), false, kLong, "!2024-02-29 00:00:00"},
      {OutputMoment(EncodeDate(2024, 2, 29)), false, kDouble, "!2024-02-29 00:00:00"},
      {OutputText("Y"), false, kBoolean, "true"},
      {OutputText("2"), false, kBoolean, "!2"},
      {OutputText("abc"), false, kBoolean, "!abc"},
      {OutputText("1.00"), true, kBoolean, "true"},
      {OutputText("0.00"), true, kBoolean, "false"},
      {OutputText("2"), true, kBoolean, "!2"},
      {OutputText("0.50"), true, kBoolean, "!0.50"},
      {OutputFloat(0.5), false, kBoolean, "!0.5"},
      {OutputFloat(-2.0), false, kBoolean, "true"},
      {OutputMoment(EncodeDate(2024, 2, 29) + EncodeTime(10, 11, 12, 500)), false, kDate, "2024-02-29 00:00:00"},
      {OutputMoment(EncodeDate(2024, 2, 29) + EncodeTime(10, 11, 12, 500)), false, kTime, "10:11:12.5"},
      {OutputMoment(EncodeDate(1850, 3, 4) - EncodeTime(10, 11, 12, 0)), false, kDate, "1850-03-04 00:00:00"},
      {OutputMoment(EncodeDate(1850, 3, 4) - EncodeTime(10, 11, 12, 0)), false, kTime, "10:11:12"},
      {OutputText("2024-02-29 10:11:12"), false, kDate, "2024-02-29 00:00:00"},
      {OutputText("2024-02-29 10:11:12"), false, kTime, "10:11:12"},
      {OutputText("25:00:00"), false, kTime, "25:00:00"},
  };
  // All rows share this one output. Its registered type stays stString while the stored kind
  // changes, so the expected results depend on the value and the digits flag alone.
  params->RegisterOutParameter(1, stString);
  for (const auto& c : cases) {
    SCOPED_TRACE(SoftVarManager()->GetAsString(c.value) + " by getter " + std::to_string(static_cast<int>(c.getter)));
    // The name stored here is also passed to ReadOutput, which needs it to check that a refusal
    // names the right output.
    params->SetOut(1, c.value, "@total", c.digits);
    EXPECT_EQ(output_reads::ReadOutput(*params, 1, c.getter, "@total"), c.expected);
  }
  // A moment's time of day, not the moment its text shows as one.
  const TDateTime stamp = EncodeDate(2024, 2, 29) + EncodeTime(10, 11, 12, 0);
  params->SetOut(1, OutputMoment(stamp), "@total", false);
  // The stamp is day 45351 plus a fraction, and taking the day away leaves a small rounding error
  // in the fraction. The tolerance of 1e-9 days is about 0.09 milliseconds.
  EXPECT_NEAR(params->GetTime(1), EncodeTime(10, 11, 12, 0), 1e-9);
  // An output the driver gives no name is named by its number.
  params->SetOut(1, OutputText("abc"), "", false);
  EXPECT_EQ(output_reads::ReadOutput(*params, 1, OutputGetter::kLong, "1"), "!abc");
}

// --- the emulated prepared statement, through the fake driver

TEST_F(StatementTest, ParametersBecomeLiteralsInTheSentText) {
  Ref<IZPreparedStatement> prepared = connection->PrepareStatement("SELECT * FROM t WHERE a = ? AND b = ?");
  prepared->SetInt(1, 1);
  prepared->SetString(2, "x");
  prepared->ExecuteUpdatePrepared();
  EXPECT_EQ(Server().ExecutedSQL.back(), "SELECT * FROM t WHERE a = 1 AND b = 'x'");
}

TEST_F(StatementTest, ComposedTexts) {
  struct Case {
    AnsiString sql;
    AnsiString sent;
  };
  // Once a text is tokenized, each run of blanks and line breaks is sent as one space, even at the
  // very end: the last line break of the third row becomes the space after the 1. Comments and
  // quoted names pass through unchanged, and a "?" inside them takes no parameter.
  const Case cases[] = {
      // No marker at all: sent exactly as written, line breaks included.
      {"SELECT  1\r\n  FROM t", "SELECT  1\r\n  FROM t"},
      // A "?" inside a literal is no marker, but the text is tokenized.
      {"SELECT '?'  FROM\r\n  t", "SELECT '?' FROM t"},
      {"SELECT a\n  FROM t\n  WHERE a = ?\n", "SELECT a FROM t WHERE a = 1 "},
      {"??", "1'two'"},
      {"SELECT \"?\", /* ? */ ? FROM t", "SELECT \"?\", /* ? */ 1 FROM t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Ref<IZPreparedStatement> prepared = connection->PrepareStatement(c.sql);
    prepared->SetInt(1, 1);
    // Both parameters are set for every row, although most rows have one marker or none. Values
    // beyond the last marker are ignored and raise no error.
    prepared->SetString(2, "two");
    prepared->ExecuteUpdatePrepared();
    EXPECT_EQ(Server().ExecutedSQL.back(), c.sent);
  }
}

TEST_F(StatementTest, TextIsTokenizedOnceAndComposedForEveryExecution) {
  Ref<IZPreparedStatement> prepared = connection->PrepareStatement("UPDATE t SET a = ? WHERE b = ?");
  prepared->SetInt(1, 1);
  prepared->SetNull(2, stString);
  prepared->ExecuteUpdatePrepared();
  // Only the first parameter changes. The second keeps its null from before, so the second text
  // again ends in NULL.
  prepared->SetInt(1, 2);
  prepared->ExecuteUpdatePrepared();
  EXPECT_EQ(Server().ExecutedSQL, (std::vector<AnsiString>{"UPDATE t SET a = 1 WHERE b = NULL",
                                                            "UPDATE t SET a = 2 WHERE b = NULL"}));
  EXPECT_EQ(Server().TokenizerRequests, 1);

  // A text without "?" is sent as it stands, so it asks for no tokenizer and the count stays at 1
  // through both executions.
  Ref<IZPreparedStatement> plain = connection->PrepareStatement("DELETE FROM t");
  plain->ExecuteUpdatePrepared();
  plain->ExecuteUpdatePrepared();
  EXPECT_EQ(Server().TokenizerRequests, 1);
}

TEST_F(StatementTest, MissingParameterFailsAndTheStatementCanBeCorrected) {
  Ref<IZPreparedStatement> prepared = connection->PrepareStatement("DELETE FROM t WHERE a = ? OR a = ?");
  prepared->SetInt(1, 5);
  EXPECT_EQ(SQLError([&] { prepared->ExecuteUpdatePrepared(); }), "Input parameter count is less then expected");
  // The missing parameter is noticed before anything is sent, so no half-composed DELETE reaches
  // the server.
  EXPECT_TRUE(Server().ExecutedSQL.empty());
  // Just the missing value is added. The 5 set before the failure is still there, as the sent text
  // shows.
  prepared->SetInt(2, 6);
  prepared->ExecuteUpdatePrepared();
  EXPECT_EQ(Server().ExecutedSQL.back(), "DELETE FROM t WHERE a = 5 OR a = 6");
}

TEST_F(StatementTest, ExecuteHoldsTheResultOrTheUpdateCount) {
  // The planted answers are looked up by the text that is sent, so the keys hold the literal 1 and
  // not the "?". This result has one integer column and one row.
  Server().Results["SELECT a FROM t WHERE a = 1"] = {{{"a", stInteger}}, {{TZVariant{}}}};
  Server().UpdateCounts["DELETE FROM t WHERE a = 1"] = 3;

  Ref<IZPreparedStatement> query = connection->PrepareStatement("SELECT a FROM t WHERE a = ?");
  query->SetInt(1, 1);
  ASSERT_TRUE(query->ExecutePrepared());
  Ref<IZResultSet> first = query->GetResultSet();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->Next());

  // A second execution closes the first result.
  ASSERT_TRUE(query->ExecutePrepared());
  // The first result is still held here, so the new one cannot have been given the same address
  // and the comparison is meaningful.
  EXPECT_NE(query->GetResultSet(), first);
  EXPECT_THROW(first->Next(), EZSQLException);
  query->Close();
  EXPECT_EQ(query->GetResultSet(), nullptr);

  // Releasing the prepared statement closes the result it held.
  ASSERT_TRUE(query->ExecutePrepared());
  // This extra reference keeps the result object alive after the statement is gone, so that its
  // closed state can be seen.
  Ref<IZResultSet> last = query->GetResultSet();
  query = nullptr;
  EXPECT_THROW(last->Next(), EZSQLException);

  Ref<IZPreparedStatement> update = connection->PrepareStatement("DELETE FROM t WHERE a = ?");
  update->SetInt(1, 1);
  // False means there is no result set to fetch; the outcome is then read from GetUpdateCount.
  EXPECT_FALSE(update->ExecutePrepared());
  EXPECT_EQ(update->GetUpdateCount(), 3);
  EXPECT_EQ(update->ExecuteUpdatePrepared(), 3);
}

TEST_F(StatementTest, PlainStatementTakesTheSettingsOfItsFirstUse) {
  Server().Results["SELECT 1"] = {{{"one", stInteger}}, {}};
  Ref<IZPreparedStatement> prepared = connection->PrepareStatement("SELECT 1");
  // Both settings must be made before the first execution, because that is when the plain
  // statement underneath takes them over.
  prepared->SetMaxRows(5);
  prepared->SetFetchSize(20);
  Ref<IZResultSet> rows = prepared->ExecuteQueryPrepared();
  Ref<IZStatement> plain = rows->GetStatement();
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->GetMaxRows(), 5);
  EXPECT_EQ(plain->GetFetchSize(), 20);

  prepared->SetMaxRows(9);
  Ref<IZResultSet> again = prepared->ExecuteQueryPrepared();
  // The second execution reuses the same plain statement, so the new limit of 9 does not reach it
  // and it keeps 5.
  EXPECT_EQ(again->GetStatement(), plain);
  EXPECT_EQ(plain->GetMaxRows(), 5);

  // The query's result is the caller's: it outlives the prepared statement.
  prepared = nullptr;
  // False and no exception: the result is empty but still open, since a closed one would raise on
  // Next.
  EXPECT_FALSE(rows->Next());
  rows->Close();
  again->Close();
}

TEST(ScalarParameterLiteral, WritesBooleansNumbersAndDatesAndLeavesTheRest) {
  const IZVariantManager& manager = *DefaultVarManager();
  // The setter is chosen by the exact type of the argument, and any type not listed falls through
  // to the date branch. An integer must therefore be written as std::int64_t and a float with the
  // L suffix: a plain 42 or 0.25 would become a date.
  auto value = [&manager](auto data) {
    TZVariant v;
    if constexpr (std::is_same_v<decltype(data), bool>) manager.SetAsBoolean(v, data);
    else if constexpr (std::is_same_v<decltype(data), const char*>) manager.SetAsString(v, data);
    else if constexpr (std::is_same_v<decltype(data), std::int64_t>) manager.SetAsInteger(v, data);
    else if constexpr (std::is_same_v<decltype(data), long double>) manager.SetAsFloat(v, data);
    else manager.SetAsDateTime(v, data);
    return v;
  };
  const TDateTime stamp = EncodeDate(2024, 2, 29) + EncodeTime(7, 5, 9, 0);
  struct {
    TZSQLType type;
    TZVariant value;
    // The expected text, also printed when a row fails. A text given for an integer type is
    // written as a number or as 0, so nothing after the "12" gets into the SQL. The same stamp
    // gives a date, a time or both, depending on the type.
    const char* literal;
  } const cases[] = {
      {stBoolean, value(true), "'Y'"},
      {stBoolean, value("no"), "'N'"},
      {stLong, value(std::int64_t{-9000000000}), "-9000000000"},
      {stInteger, value("12; DROP TABLE t"), "0"},
      {stDouble, value(0.25L), "0.25"},
      {stDate, value(stamp), "'2024-02-29'"},
      {stTime, value(stamp), "'07:05:09'"},
      {stTimestamp, value(stamp), "'2024-02-29 07:05:09'"},
  };
  for (const auto& c : cases) {
    AnsiString literal;
    EXPECT_TRUE(ScalarParameterLiteral(c.type, c.value, literal)) << c.literal;
    EXPECT_EQ(literal, c.literal);
  }
  AnsiString untouched = "x";
  // False tells the caller that this type is not handled here and that it must write the literal
  // itself. The output text is left as it was.
  EXPECT_FALSE(ScalarParameterLiteral(stString, value("a"), untouched));
  EXPECT_EQ(untouched, "x");
}

}  // namespace
