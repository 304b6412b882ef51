// SQL variables: buffers and type codes per column type, parameter values
// loaded into them and read by the client double at execution, the reset
// after it, the release of descriptors, and the two type maps.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/oracle/oracle_sql_vars.h"
#include "sql/drivers/oracle/oracle_utils.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"

namespace {

using namespace oracle_test;
using oci_probe::EventsStartingWith;
using oci_probe::LiveCount;
using oci_probe::Probe;

// Takes a block of SQL variables through its whole life against the client double: allocated,
// prepared per type, bound, loaded with values, executed, reset and freed, in that order. The
// fixture shares one connection, its plain driver and one block; a test that needs a further block
// keeps it local. Results are read from the buffers themselves, from the double's recorded events
// and live descriptors, and from the database file opened from outside. The type map tests at the
// end need neither a connection nor a block.
class OracleSQLVars : public OracleTest {
protected:
  void SetUp() override {
    OracleTest::SetUp();
    connection = Connect();
    plain = connection->GetPlainDriver().get();
  }
  void TearDown() override {
    // The block goes first, since releasing its descriptors needs the plain driver. The base class
    // comes last because it checks the recorded events for refused values, and these frees belong
    // in that check.
    FreeVarBlock(plain, block);
    connection = nullptr;
    OracleTest::TearDown();
  }

  // A block of parameters prepared as the prepared statement does: type
  // code 5 unless a LOB, data size 1024.
  void PrepareParams(std::initializer_list<TZSQLType> types) {
    AllocateVarBlock(block, static_cast<int>(types.size()));
    // BindParams runs up to ActualNum, so the whole allocation is declared in use.
    block->ActualNum = block->AllocNum;
    int i = 1;
    // Variables count from 1. SQLT_STR is passed for whatever type is listed, so a LOB parameter,
    // which needs code 112 or 113, has to be prepared by the test itself.
    for (TZSQLType type : types) PrepareVar(plain, connection.get(), block->Variable(i++), type, SQLT_STR, 1024);
  }
  void BindParams(ClientStatement& statement) {
    // Variable i belongs to placeholder i, both counted from 1. Prepare the block before this, so
    // that the bind finds the buffers in place.
    for (int i = 1; i <= block->ActualNum; ++i)
      BindParamVar(plain, statement.handle, statement.error, i, block->Variable(i), "INSERT");
  }

  // Copies the bytes out instead of casting the pointer, as a character buffer promises no
  // alignment for T. Data must be non-null and hold at least sizeof(T) bytes; nothing here checks
  // that, so don't call it for a NULL parameter before the reset.
  template <class T>
  T BufferValue(int index) {
    T value;
    std::memcpy(&value, block->Variable(index).Data, sizeof value);
    return value;
  }

  TZVariant Value(std::int64_t value) {
    TZVariant v;
    DefaultVarManager()->SetAsInteger(v, value);
    return v;
  }

  Ref<IZOracleConnection> connection;
  // Borrowed from the connection, so use it only while the connection is held.
  IZOraclePlainDriver* plain = nullptr;
  // Release it with FreeVarBlock, not by resetting the pointer: the descriptors belong to the
  // client and are given back through the plain driver.
  std::unique_ptr<TZSQLVars> block;
};

TEST_F(OracleSQLVars, EachTypeGetsItsCodeAndBuffer) {
  // A variable with a descriptor stores one pointer in its buffer, so its length is the size of a
  // pointer.
  const int kPointer = static_cast<int>(sizeof(void*));
  const struct {
    TZSQLType type;
    // 0 leaves the choice of code to PrepareVar; a given 112 or 113 turns a stream into a LOB with
    // a descriptor.
    ub2 typeCode;
    int dataSize;
    ub2 expectedCode;
    // Text gets one byte more for its terminator: 30 becomes 31. Streams without a LOB code get
    // four more: 100 becomes 104, and a size of 0 falls back to 131072 + 4 = 131076. A length of 0
    // means the type has no buffer, as for stBoolean even with a data size of 1024.
    int expectedLength;
    // The kind of descriptor the double must list as live, 0 for none.
    unsigned descriptor;
  } cases[] = {
      {stByte, 0, 0, 3, 4, 0},
      {stShort, 0, 0, 3, 4, 0},
      {stInteger, 0, 0, 3, 4, 0},
      {stLong, 0, 0, 3, 8, 0},
      {stFloat, 0, 0, 4, 8, 0},
      {stDouble, 0, 0, 4, 8, 0},
      {stString, 0, 30, 5, 31, 0},
      {stDate, 0, 0, 187, kPointer, OCI_DTYPE_TIMESTAMP},
      {stTime, 0, 0, 187, kPointer, OCI_DTYPE_TIMESTAMP},
      {stTimestamp, 0, 0, 187, kPointer, OCI_DTYPE_TIMESTAMP},
      {stAsciiStream, 0, 0, 94, 131076, 0},
      {stAsciiStream, 0, 100, 94, 104, 0},
      {stAsciiStream, 112, 0, 112, kPointer, OCI_DTYPE_LOB},
      {stBinaryStream, 0, 10, 95, 14, 0},
      {stBinaryStream, 113, 0, 113, kPointer, OCI_DTYPE_LOB},
      {stBoolean, 5, 1024, 5, 0, 0},
      {stUnicodeString, 5, 1024, 5, 0, 0},
  };
  const int count = static_cast<int>(std::size(cases));
  AllocateVarBlock(block, count);
  block->ActualNum = count;
  for (int i = 1; i <= count; ++i) {
    const auto& c = cases[i - 1];
    TZSQLVar& variable = block->Variable(i);
    PrepareVar(plain, connection.get(), variable, c.type, c.typeCode, c.dataSize);
    EXPECT_EQ(variable.ColType, c.type) << i;
    EXPECT_EQ(variable.TypeCode, c.expectedCode) << i;
    EXPECT_EQ(variable.Length, c.expectedLength) << i;
    // A buffer exists exactly when the length is above zero; later code may test either.
    EXPECT_EQ(variable.Data != nullptr, c.expectedLength > 0) << i;
    if (c.descriptor) {
      void* descriptor;
      // Data holds the address of the descriptor, which is the key of the double's live list.
      std::memcpy(&descriptor, variable.Data, sizeof descriptor);
      EXPECT_EQ(Probe().live[descriptor], c.descriptor) << i;
    }
  }
  // Three date and time rows, and the two stream rows with code 112 or 113; the streams with code
  // 94 or 95 own no descriptor.
  EXPECT_EQ(LiveCount(OCI_DTYPE_TIMESTAMP), 3);
  EXPECT_EQ(LiveCount(OCI_DTYPE_LOB), 2);

  // A NULL parameter still owns its descriptor when the block goes.
  block->Variable(8).Data = nullptr;
  // Variable 8 is the stDate row. With its Data cleared, the release can't find the descriptor
  // through Data, yet all five, three timestamps and two LOBs, must be freed.
  FreeVarBlock(plain, block);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(EventsStartingWith("free descriptor").size(), 5u);
  EXPECT_EQ(LiveCount(OCI_DTYPE_TIMESTAMP) + LiveCount(OCI_DTYPE_LOB), 0);
}

TEST_F(OracleSQLVars, UnknownColumnsGetNoBufferAndSizesAreBounded) {
  AllocateVarBlock(block, 2);
  block->ActualNum = 2;
  // An unknown type is no error at this point, even with a data size: the variable just stays
  // without a buffer.
  PrepareVar(plain, connection.get(), block->Variable(1), stUnknown, 0, 10);
  EXPECT_EQ(block->Variable(1).Data, nullptr);
  EXPECT_EQ(block->Variable(1).Length, 0);
  // 65536 is one more than 16 bits hold, and is refused instead of being cut down.
  EXPECT_THROW(PrepareVar(plain, connection.get(), block->Variable(2), stString, 0, 65536), ERangeError);
  // With two variables the valid indexes are 1 and 2; both neighbours are tried.
  EXPECT_THROW(block->Variable(0), ERangeError);
  EXPECT_THROW(block->Variable(3), ERangeError);

  std::unique_ptr<TZSQLVars> large;
  // The limit itself is allowed and one more is not. The failed call leaves the pointer usable for
  // the next allocation.
  EXPECT_THROW(AllocateVarBlock(large, kMaxSQLVars + 1), ERangeError);
  AllocateVarBlock(large, kMaxSQLVars);
  EXPECT_NO_THROW(large->Variable(kMaxSQLVars));

  // An empty block loads and resets nothing.
  std::unique_ptr<TZSQLVars> empty;
  AllocateVarBlock(empty, 0);
  // The null handles do no harm because there is no variable to load, so nothing is bound.
  LoadParamVars(plain, connection.get(), nullptr, nullptr, {}, *empty);
  ResetParamVars(*empty);
  FreeVarBlock(plain, empty);
  // The first call left the pointer null, and a second one must accept that. TearDown depends on
  // it for tests that already freed their block or never allocated one.
  FreeVarBlock(plain, empty);
  EXPECT_EQ(empty, nullptr);
}

TEST_F(OracleSQLVars, ValuesReachTheClientInTheirBuffers) {
  Outside("CREATE TABLE t (i NUMBER(9,0), l NUMBER(10,0), d FLOAT, s VARCHAR2(4000), ts TIMESTAMP)");
  ClientStatement statement(connection.get());
  ASSERT_EQ(statement.Prepare("INSERT INTO t VALUES (:P1, :P2, :P3, :P4, :P5)"), OCI_SUCCESS);
  PrepareParams({stInteger, stLong, stDouble, stString, stTimestamp});
  // Bound at the prepared size of 1024, before any value is known; a longer text therefore needs a
  // second bind during the load.
  BindParams(statement);

  // 2 to the 40th is 1099511627776, too large for 32 bits, so a buffer of four bytes would show up
  // as a wrong value.
  const std::int64_t kBig = std::int64_t{1} << 40;
  const AnsiString text(3000, 'x');
  TZVariantDynArray values(5);
  values[0] = Value(42);
  values[1] = Value(kBig);
  DefaultVarManager()->SetAsFloat(values[2], 2.5);
  DefaultVarManager()->SetAsString(values[3], text);
  DefaultVarManager()->SetAsDateTime(values[4], EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 890));
  // Marks the end of the events so far, so that the comparison below sees just those of the load.
  const std::size_t before = Probe().events.size();
  LoadParamVars(plain, connection.get(), statement.handle, statement.error, values, *block);

  EXPECT_EQ(block->Variable(1).Length, 4);
  EXPECT_EQ(BufferValue<std::int32_t>(1), 42);
  EXPECT_EQ(block->Variable(2).Length, 8);
  EXPECT_EQ(BufferValue<std::int64_t>(2), kBig);
  EXPECT_EQ(BufferValue<double>(3), 2.5);
  // 3000 characters and the terminator, well over the 1024 bytes prepared.
  EXPECT_EQ(block->Variable(4).Length, 3001);
  EXPECT_EQ(std::strlen(block->Variable(4).Data), 3000u);
  // The longer text was bound again before the execution.
  EXPECT_EQ(std::vector<std::string>(Probe().events.begin() + static_cast<std::ptrdiff_t>(before), Probe().events.end()),
            std::vector<std::string>{"bind 4 type 5 size 3001"});
  void* descriptor;
  std::memcpy(&descriptor, block->Variable(5).Data, sizeof descriptor);
  ub1 hour, minute, second;
  ub4 fraction;
  ASSERT_EQ(plain->OCIDateTimeGetTime(connection->GetEnvironmentHandle(), statement.error,
                                      static_cast<OCIDateTime*>(descriptor), &hour, &minute, &second, &fraction),
            OCI_SUCCESS);
  // The fraction counts nanoseconds: 890 ms times 1000000 is 890000000.
  EXPECT_EQ(fraction, 890000000u);

  ASSERT_EQ(statement.Execute(connection.get()), OCI_SUCCESS);
  // The reset must wait until after the execution, because the client reads the buffers then and
  // not at the bind.
  ResetParamVars(*block);
  // Outside opens the file on its own and sees committed rows only.
  connection->CommitStatementWork();
  EXPECT_EQ(Outside("SELECT i || '|' || l || '|' || d || '|' || length(s) || '|' || ts FROM t"),
            std::vector<std::string>{"42|1099511627776|2.5|3000|2024-05-06 07:08:09.890000000"});
}

TEST_F(OracleSQLVars, AWideNumberColumnIsReadWhole) {
  Outside("CREATE TABLE t (l NUMBER(10,0))");
  // The value has 13 digits although the column declares 10. SQLite doesn't enforce the precision,
  // so the read shows whether the buffer chosen for ten digits is really 64 bits wide.
  Outside("INSERT INTO t VALUES (1099511627776)");
  ClientStatement statement(connection.get());
  ASSERT_EQ(statement.Prepare("SELECT l FROM t"), OCI_SUCCESS);
  AllocateVarBlock(block, 1);
  block->ActualNum = 1;
  TZSQLVar& column = block->Variable(1);
  // Filled in by hand in place of a describe call; DescribeOracleColumnType picks the column type
  // from these fields.
  column.DataType = 2;
  column.Precision = 10;
  DescribeOracleColumnType(column);
  ASSERT_EQ(column.ColType, stLong);
  PrepareVar(plain, connection.get(), column, column.ColType, column.TypeCode, 22);
  // The define has to come before the execution, which fetches the first row straight into the
  // defined buffer.
  ASSERT_EQ(plain->OCIDefineByPos(statement.handle, &column.Define, statement.error, 1, column.Data, column.Length,
                                  column.TypeCode, &column.Indicator, nullptr, nullptr, OCI_DEFAULT),
            OCI_SUCCESS);
  ASSERT_EQ(statement.Execute(connection.get()), OCI_SUCCESS);
  // 0 says that the value is neither NULL nor cut short.
  EXPECT_EQ(column.Indicator, 0);
  EXPECT_EQ(BufferValue<std::int64_t>(1), std::int64_t{1} << 40);
}

TEST_F(OracleSQLVars, ANullLeavesNoBufferUntilTheReset) {
  Outside("CREATE TABLE t (i NUMBER(9,0), s VARCHAR2(10))");
  ClientStatement statement(connection.get());
  ASSERT_EQ(statement.Prepare("INSERT INTO t VALUES (:P1, :P2)"), OCI_SUCCESS);
  PrepareParams({stInteger, stString});
  BindParams(statement);
  // Fresh variants are NULL, so both parameters are.
  TZVariantDynArray values(2);
  LoadParamVars(plain, connection.get(), statement.handle, statement.error, values, *block);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(block->Variable(i).Data, nullptr) << i;
    // The client takes NULL from the indicator -1.
    EXPECT_EQ(block->Variable(i).Indicator, -1) << i;
  }
  ASSERT_EQ(statement.Execute(connection.get()), OCI_SUCCESS);
  // Puts back the buffers the NULLs took away; the second load below needs them to write into.
  ResetParamVars(*block);
  EXPECT_NE(block->Variable(1).Data, nullptr);
  EXPECT_NE(block->Variable(2).Data, nullptr);

  values[0] = Value(7);
  DefaultVarManager()->SetAsString(values[1], "seven");
  LoadParamVars(plain, connection.get(), statement.handle, statement.error, values, *block);
  ASSERT_EQ(statement.Execute(connection.get()), OCI_SUCCESS);
  ResetParamVars(*block);
  connection->CommitStatementWork();
  // Ordering by rowid gives the order of insertion, so the NULL row comes first.
  EXPECT_EQ(Outside("SELECT coalesce(i, 'NULL') || '|' || coalesce(s, 'NULL') FROM t ORDER BY rowid"),
            (std::vector<std::string>{"NULL|NULL", "7|seven"}));
}

TEST_F(OracleSQLVars, BadValuesFailBeforeTheClientIsCalled) {
  PrepareParams({stInteger, stString});
  TZVariantDynArray values(2);
  // 2147483648, one more than a 32-bit integer holds.
  values[0] = Value(std::int64_t{1} << 31);
  // At 2000 characters this text outgrows its 1024 bytes and would cause a bind. The unchanged
  // bind count shows that the load stopped at the first value.
  DefaultVarManager()->SetAsString(values[1], AnsiString(2000, 'y'));
  const int binds = Probe().calls["OCIBindByPos"];
  EXPECT_THROW(LoadParamVars(plain, connection.get(), nullptr, nullptr, values, *block), ERangeError);
  EXPECT_EQ(Probe().calls["OCIBindByPos"], binds);
  // The other end: -2147483649 is one below the smallest 32-bit integer.
  values[0] = Value(-(std::int64_t{1} << 31) - 1);
  EXPECT_THROW(LoadParamVars(plain, connection.get(), nullptr, nullptr, values, *block), ERangeError);

  // Values of types without a buffer are refused rather than sent empty;
  // too few values likewise.
  const struct {
    TZSQLType type;
    ub2 typeCode;
  } refused[] = {{stBoolean, SQLT_STR}, {stBytes, SQLT_STR}, {stUnicodeStream, SQLT_STR}};
  // These types prepare without complaint; the refusal comes when a value is loaded. A block per
  // type keeps the two variables of the fixture untouched for the last check.
  for (const auto& c : refused) {
    std::unique_ptr<TZSQLVars> one;
    AllocateVarBlock(one, 1);
    one->ActualNum = 1;
    PrepareVar(plain, connection.get(), one->Variable(1), c.type, c.typeCode, 1024);
    try {
      LoadParamVars(plain, connection.get(), nullptr, nullptr, {Value(1)}, *one);
      ADD_FAILURE() << GetSQLTypeName(c.type) << " accepted";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "Unsupported parameter type");
    }
    FreeVarBlock(plain, one);
  }
  // One value for two variables. The 1 fits its integer, so the missing second value is what
  // fails.
  EXPECT_THROW(LoadParamVars(plain, connection.get(), nullptr, nullptr, {Value(1)}, *block), EZSQLException);
}

TEST(OracleTypeMaps, CatalogueTypeNames) {
  const struct {
    const char* name;
    // 0 stands for no precision given. Whole numbers take the smallest type that holds all their
    // digits: nine digits fit 32 bits (999999999 is below 2147483647), ten may not, 18 fit 64 bits
    // and 19 may not. With a scale, a double keeps 15 digits, so 16 go to text.
    int precision;
    int scale;
    TZSQLType expected;
  } cases[] = {
      {"CHAR", 0, 0, stString},          {"varchar2", 0, 0, stString},        {"NCHAR", 0, 0, stUnicodeString},
      {"NVARCHAR2", 0, 0, stUnicodeString}, {"FLOAT", 0, 0, stDouble},      {"DATE", 0, 0, stTimestamp},
      {"BLOB", 0, 0, stBinaryStream},    {"RAW", 0, 0, stBinaryStream},       {"LONG RAW", 0, 0, stBinaryStream},
      {"CLOB", 0, 0, stAsciiStream},     {"LONG", 0, 0, stAsciiStream},       {"NCLOB", 0, 0, stUnicodeStream},
      {"TIMESTAMP(6)", 0, 0, stTimestamp}, {"timestamp with time zone", 0, 0, stTimestamp},
      {"NUMBER", 10, 2, stDouble},       {"NUMBER", 0, -127, stString},       {"NUMBER", 2, 0, stByte},
      {"NUMBER", 4, 0, stShort},         {"NUMBER", 5, 0, stInteger},         {"NUMBER", 9, 0, stInteger},
      {"NUMBER", 10, 0, stLong},         {"XMLTYPE", 0, 0, stUnknown},        {"", 0, 0, stUnknown},
      // Beyond what a double or a 64-bit integer keeps: the text.
      {"NUMBER", 15, 4, stDouble},       {"NUMBER", 16, 2, stString},         {"NUMBER", 18, 0, stLong},
      {"NUMBER", 19, 0, stString},
      // No precision: 38 digits, an INTEGER (scale 0) and a NUMBER(*,2) alike.
      {"NUMBER", 0, 0, stString},        {"NUMBER", 0, 2, stString},
  };
  // Names match in either case, as "varchar2" and "timestamp with time zone" show.
  for (const auto& c : cases)
    EXPECT_EQ(OracleTypeNameToSQLType(c.name, c.precision, c.scale), c.expected) << c.name << " " << c.precision;
}

TEST(OracleTypeMaps, DescribedColumnTypes) {
  const struct {
    ub2 dataType;
    int precision;
    int scale;
    TZSQLType expected;
    // Set for the LOB codes 112 and 113 alone; 0 lets PrepareVar choose later.
    ub2 typeCode;
    // Numbers read as text need room beyond their digits: precision 16 gives 19 and 38 gives 41,
    // three more each. Without a precision the size is 64.
    ub2 dataSize;
  } cases[] = {
      {1, 0, 0, stString, 0, 50},     {96, 0, 0, stString, 0, 50},     {155, 0, 0, stString, 0, 50},
      {11, 0, 0, stString, 0, 20},    {104, 0, 0, stString, 0, 20},    {2, 0, 0, stString, 0, 64},
      {2, 8, 2, stDouble, 0, 50},     {2, 2, 0, stByte, 0, 50},        {2, 4, 0, stShort, 0, 50},
      {2, 9, 0, stInteger, 0, 50},    {2, 10, 0, stLong, 0, 50},       {3, 0, 0, stInteger, 0, 50},
      {29, 0, 0, stInteger, 0, 50},   {8, 0, 0, stAsciiStream, 0, 50}, {94, 0, 0, stAsciiStream, 0, 50},
      {2, 16, 2, stString, 0, 19},    {2, 38, 0, stString, 0, 41},     {2, 18, 0, stLong, 0, 50},
      // Precision 0 at a scale of its own (NUMBER(*,2)) holds 38 digits too.
      {2, 0, 2, stString, 0, 64},     {2, 0, -127, stString, 0, 64},
      {12, 0, 0, stTimestamp, 0, 50}, {184, 0, 0, stDate, 0, 50},      {185, 0, 0, stTime, 0, 50},
      {186, 0, 0, stTime, 0, 50},     {187, 0, 0, stTimestamp, 0, 50}, {232, 0, 0, stTimestamp, 0, 50},
      {23, 0, 0, stBinaryStream, 0, 50}, {24, 0, 0, stBinaryStream, 0, 50},
      {112, 0, 0, stAsciiStream, 112, 50}, {113, 0, 0, stBinaryStream, 113, 50},
      {4, 0, 0, stUnknown, 0, 50},    {999, 0, 0, stUnknown, 0, 50},
  };
  for (const auto& c : cases) {
    TZSQLVar variable;
    variable.DataType = c.dataType;
    // A starting size that none of the computed ones equals, so a row expecting 50 proves that the
    // size was left alone.
    variable.DataSize = 50;
    variable.Precision = c.precision;
    variable.Scale = c.scale;
    DescribeOracleColumnType(variable);
    EXPECT_EQ(variable.ColType, c.expected) << c.dataType << " " << c.precision;
    EXPECT_EQ(variable.TypeCode, c.typeCode) << c.dataType;
    EXPECT_EQ(variable.DataSize, c.dataSize) << c.dataType;
  }
}

}  // namespace
