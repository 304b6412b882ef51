// The client binding against the double: which entry points are bound, the
// one-time start of the client, the orderly error of a missing library or
// function, and the plain driver both protocols reach.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/oracle/oracle_binding.h"
#include "tests/sql/drivers/entry_point_table.h"
#include "tests/sql/drivers/oracle/oracle_test_support.h"
#include "tests/support/build_paths.h"

namespace {

using namespace oracle_test;
using OracleBinding = OracleTest;

// The calls the driver makes: the double exports exactly these.
const std::vector<std::string> kCalledEntryPoints = {
    "OCIInitialize", "OCIEnvInit", "OCIHandleAlloc", "OCIHandleFree", "OCIAttrSet", "OCIAttrGet",
    "OCIDescriptorAlloc", "OCIDescriptorFree", "OCIErrorGet", "OCIServerAttach", "OCIServerDetach",
    "OCISessionBegin", "OCISessionEnd", "OCITransStart", "OCITransCommit", "OCITransRollback", "OCIStmtPrepare",
    "OCIStmtExecute", "OCIStmtFetch", "OCIParamGet", "OCIDefineByPos", "OCIBindByPos", "OCILobRead", "OCILobTrim",
    "OCILobWrite", "OCILobCreateTemporary", "OCILobFreeTemporary", "OCILobClose", "OCILobOpen",
    "OCIDateTimeGetDate", "OCIDateTimeGetTime", "OCIDateTimeConstruct",
};

// Connecting comes first because it makes the loader open the library and look up its entries. A
// name the library lacks leaves a null entry, which sorts it into unbound.
TEST_F(OracleBinding, TheCallTableIsBoundAndTheOtherEntryPointsStayNull) {
  Connect();
  TZOracleNativeLibraryLoader& loader = OracleLibraryLoader();
  ASSERT_TRUE(loader.Loaded());
  EXPECT_EQ(loader.Libraries(), std::vector<AnsiString>{"libclntsh.so"});
  std::vector<std::string> bound, unbound;
  for (int i = 0; i < kOracleEntryCount; ++i) {
    // The cast needs the enumerators to run from 0 to kOracleEntryCount - 1 without gaps.
    auto entry = static_cast<TZOracleEntry>(i);
    (loader.Entry(entry) ? bound : unbound).push_back(OracleEntryName(entry));
  }
  // The loader yields names in enumeration order while the expected list is grouped by use, so
  // both are sorted before they are compared.
  std::vector<std::string> expected = kCalledEntryPoints;
  std::sort(expected.begin(), expected.end());
  std::sort(bound.begin(), bound.end());
  EXPECT_EQ(bound, expected);
  // With the 32 called functions this makes 71 entries. A new entry changes this count or the list
  // above, depending on whether the double exports it.
  EXPECT_EQ(unbound.size(), 39u);
  // Names are found by enumerator, so a name table shifted against the enumeration would show
  // here.
  EXPECT_EQ(OracleEntryName(TZOracleEntry::OCIEnvCreate), std::string("OCIEnvCreate"));
  EXPECT_EQ(OracleEntryName(TZOracleEntry::OCIDescribeAny), std::string("OCIDescribeAny"));
}

// Every bound entry point has its operation: the calls the driver makes
// (the double exports them) and the rest, which the double lacks, so each of
// those must fail naming its function instead of calling through null.
TEST_F(OracleBinding, EveryEntryPointHasItsOperationAndAMissingOneIsNamed) {
  // Only the plain driver is kept from this connection; connecting has already loaded the library
  // its calls go through.
  Ref<IZOraclePlainDriver> plain = Connect()->GetPlainDriver();
  // The empty braces pass zeros and null pointers, which is enough because each call has to fail
  // before a client function could see them. The 39 rows match the unbound count in the test
  // before, so an entry the driver starts to call moves from here to kCalledEntryPoints.
  const EntryPointCalls<IZOraclePlainDriver> notCalled = {
      {"OCIEnvCreate", [](IZOraclePlainDriver& p) { p.OCIEnvCreate({}, {}, {}, {}, {}, {}, {}, {}); }},
      {"OCIServerVersion", [](IZOraclePlainDriver& p) { p.OCIServerVersion({}, {}, {}, {}, {}); }},
      {"OCIBreak", [](IZOraclePlainDriver& p) { p.OCIBreak({}, {}); }},
      {"OCIReset", [](IZOraclePlainDriver& p) { p.OCIReset({}, {}); }},
      {"OCIPasswordChange", [](IZOraclePlainDriver& p) { p.OCIPasswordChange({}, {}, {}, {}, {}, {}, {}, {}, {}); }},
      {"OCITransDetach", [](IZOraclePlainDriver& p) { p.OCITransDetach({}, {}, {}); }},
      {"OCITransPrepare", [](IZOraclePlainDriver& p) { p.OCITransPrepare({}, {}, {}); }},
      {"OCITransForget", [](IZOraclePlainDriver& p) { p.OCITransForget({}, {}, {}); }},
      {"OCIStmtGetPieceInfo", [](IZOraclePlainDriver& p) { p.OCIStmtGetPieceInfo({}, {}, {}, {}, {}, {}, {}, {}); }},
      {"OCIStmtSetPieceInfo", [](IZOraclePlainDriver& p) { p.OCIStmtSetPieceInfo({}, {}, {}, {}, {}, {}, {}, {}); }},
      {"OCIResultSetToStmt", [](IZOraclePlainDriver& p) { p.OCIResultSetToStmt({}, {}); }},
      {"OCIDefineArrayOfStruct", [](IZOraclePlainDriver& p) { p.OCIDefineArrayOfStruct({}, {}, {}, {}, {}, {}); }},
      {"OCIBindByName",
       [](IZOraclePlainDriver& p) { p.OCIBindByName({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}); }},
      {"OCIBindDynamic", [](IZOraclePlainDriver& p) { p.OCIBindDynamic({}, {}, {}, {}, {}, {}); }},
      {"OCILobAppend", [](IZOraclePlainDriver& p) { p.OCILobAppend({}, {}, {}, {}); }},
      {"OCILobAssign", [](IZOraclePlainDriver& p) { p.OCILobAssign({}, {}, {}, {}); }},
      {"OCILobCopy", [](IZOraclePlainDriver& p) { p.OCILobCopy({}, {}, {}, {}, {}, {}, {}); }},
      {"OCILobEnableBuffering", [](IZOraclePlainDriver& p) { p.OCILobEnableBuffering({}, {}, {}); }},
      {"OCILobDisableBuffering", [](IZOraclePlainDriver& p) { p.OCILobDisableBuffering({}, {}, {}); }},
      {"OCILobErase", [](IZOraclePlainDriver& p) { p.OCILobErase({}, {}, {}, {}, {}); }},
      {"OCILobFileExists", [](IZOraclePlainDriver& p) { p.OCILobFileExists({}, {}, {}, {}); }},
      {"OCILobFileGetName", [](IZOraclePlainDriver& p) { p.OCILobFileGetName({}, {}, {}, {}, {}, {}, {}); }},
      {"OCILobFileSetName", [](IZOraclePlainDriver& p) { p.OCILobFileSetName({}, {}, {}, {}, {}, {}, {}); }},
      {"OCILobFlushBuffer", [](IZOraclePlainDriver& p) { p.OCILobFlushBuffer({}, {}, {}, {}); }},
      {"OCILobGetLength", [](IZOraclePlainDriver& p) { p.OCILobGetLength({}, {}, {}, {}); }},
      {"OCILobIsOpen", [](IZOraclePlainDriver& p) { p.OCILobIsOpen({}, {}, {}, {}); }},
      {"OCILobLoadFromFile", [](IZOraclePlainDriver& p) { p.OCILobLoadFromFile({}, {}, {}, {}, {}, {}, {}); }},
      {"OCILobLocatorIsInit", [](IZOraclePlainDriver& p) { p.OCILobLocatorIsInit({}, {}, {}, {}); }},
      {"OCILobIsTemporary", [](IZOraclePlainDriver& p) { p.OCILobIsTemporary({}, {}, {}, {}); }},
      {"OCIDateTimeAssign", [](IZOraclePlainDriver& p) { p.OCIDateTimeAssign({}, {}, {}, {}); }},
      {"OCIDateTimeCheck", [](IZOraclePlainDriver& p) { p.OCIDateTimeCheck({}, {}, {}, {}); }},
      {"OCIDateTimeCompare", [](IZOraclePlainDriver& p) { p.OCIDateTimeCompare({}, {}, {}, {}, {}); }},
      {"OCIDateTimeConvert", [](IZOraclePlainDriver& p) { p.OCIDateTimeConvert({}, {}, {}, {}); }},
      {"OCIDateTimeFromText",
       [](IZOraclePlainDriver& p) { p.OCIDateTimeFromText({}, {}, {}, {}, {}, {}, {}, {}, {}); }},
      {"OCIDateTimeGetTimeZoneOffset",
       [](IZOraclePlainDriver& p) { p.OCIDateTimeGetTimeZoneOffset({}, {}, {}, {}, {}); }},
      {"OCIDateTimeSysTimeStamp", [](IZOraclePlainDriver& p) { p.OCIDateTimeSysTimeStamp({}, {}, {}); }},
      {"OCIDateTimeToText",
       [](IZOraclePlainDriver& p) { p.OCIDateTimeToText({}, {}, {}, {}, {}, {}, {}, {}, {}, {}); }},
      {"OCIDateTimeGetTimeZoneName", [](IZOraclePlainDriver& p) { p.OCIDateTimeGetTimeZoneName({}, {}, {}, {}, {}); }},
      {"OCIDescribeAny", [](IZOraclePlainDriver& p) { p.OCIDescribeAny({}, {}, {}, {}, {}, {}, {}, {}); }},
  };
  ExpectEveryEntryPointExposed(OracleLibraryLoader(), *plain, kCalledEntryPoints, notCalled);
}

// Both connections are held to the end, so the second one starts while the first is still open.
// The process-wide OCIInitialize must run once, yet each connection gets an environment handle of
// its own.
TEST_F(OracleBinding, TheClientStartsOnceForTwoConnections) {
  Ref<IZOracleConnection> first = Connect();
  Ref<IZOracleConnection> second = Connect();
  EXPECT_EQ(oci_probe::Probe().calls["OCIInitialize"], 1);
  EXPECT_NE(first->GetEnvironmentHandle(), second->GetEnvironmentHandle());
}

// A failed load must not stick. The first Connect finds no file at the path, the second finds one
// at the same path without another SetLibraries call.
TEST_F(OracleBinding, AMissingLibraryFailsTheConnectUntilItIsThere) {
  const std::filesystem::path library = folder_ / "libclntsh.so";
  OracleLibraryLoader().SetLibraries({library.string()});
  try {
    Connect();
    ADD_FAILURE() << "connected without a client library";
  } catch (const EZSQLException& e) {
    ADD_FAILURE() << "loader error expected, got " << e.Message();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "None of the dynamic libraries can be found: " + library.string());
  }
  EXPECT_FALSE(OracleLibraryLoader().Loaded());

  // The double's own library is copied to the path the loader was given, so only the file's
  // presence differs between the two attempts.
  std::filesystem::copy_file(std::filesystem::path(BinaryDir() + "/tests/sql/drivers/oracle/double") / "libclntsh.so", library);
  Ref<IZOracleConnection> connection = Connect();
  EXPECT_FALSE(connection->IsClosed());
  // The count of one shows that the failed attempt never reached the client.
  EXPECT_EQ(oci_probe::Probe().calls["OCIInitialize"], 1);
}

// Here the library itself loads, so the failure comes later than in the test before: at
// OCIInitialize, the first client function the connect needs.
TEST_F(OracleBinding, ACallWithoutItsEntryPointRaisesAnOrderlyError) {
  // A library that exports none of the client's calls.
  OracleLibraryLoader().SetLibraries({"libz.so.1"});
  try {
    Connect();
    ADD_FAILURE() << "connected through a library without client calls";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "The client library has no function OCIInitialize");
    EXPECT_EQ(e.ErrorCode(), -1);
  }
  // A plain driver made on its own uses the same loader and meets the same null entry. It has to
  // raise the error as well, before the null handle is passed on.
  auto plain = MakeRef<TZOracle9iPlainDriver>();
  EXPECT_THROW(plain->OCIHandleFree(nullptr, OCI_HTYPE_ENV), EZSQLException);
}

TEST_F(OracleBinding, BothProtocolsReachTheOnePlainDriver) {
  Ref<TZOracleDriver> driver = OracleDriver();
  EXPECT_EQ(driver->GetSupportedProtocols(), (TZStringDynArray{"oracle", "oracle-9i"}));
  // Identity is compared by pointer: both URLs must lead to one object, which calls itself
  // "oracle-9i" even when it was reached through "oracle".
  Ref<IZOraclePlainDriver> plain = driver->GetPlainDriverForUrl(Url("oracle"));
  EXPECT_EQ(driver->GetPlainDriverForUrl(Url("oracle-9i")).get(), plain.get());
  EXPECT_EQ(plain->GetProtocol(), "oracle-9i");
  EXPECT_EQ(plain->GetDescription(), "Native Plain Driver for Oracle 9i");
  EXPECT_EQ(driver->GetMajorVersion(), 1);
  EXPECT_EQ(driver->GetMinorVersion(), 0);
  // A URL of a foreign protocol raises an error instead of giving back a null driver.
  EXPECT_THROW(driver->GetPlainDriverForUrl("zdbc:mysql://h/db"), EZSQLException);
  // The cast brings both sides to the same interface pointer, as the manager hands out IZDriver.
  EXPECT_EQ(DriverManager()->GetDriver(Url("oracle-9i")).get(), static_cast<IZDriver*>(driver.get()));

  Ref<IZOracleConnection> connection = Query<IZOracleConnection>(DriverManager()->GetConnection(Url("oracle-9i")));
  EXPECT_EQ(connection->GetPlainDriver()->GetProtocol(), "oracle-9i");
}

}  // namespace

namespace {

using namespace oracle_test;
using OracleDouble = OracleTest;

// The guard every test's tear-down relies on: the double refuses, and
// records, a value the driver's calls must not pass.
TEST_F(OracleDouble, RefusesValuesTheCallsMustNotReceive) {
  // A real connection supplies valid handles, so each call below is wrong in one value only: an
  // unknown handle type, an unknown flag, and an environment handle freed as an error handle.
  Ref<IZOracleConnection> connection = Connect();
  Ref<IZOraclePlainDriver> plain = connection->GetPlainDriver();
  void* handle = nullptr;
  EXPECT_EQ(plain->OCIHandleAlloc(connection->GetEnvironmentHandle(), &handle, 99, 0, nullptr), OCI_INVALID_HANDLE);
  EXPECT_EQ(plain->OCITransStart(connection->GetContextHandle(), connection->GetErrorHandle(), 0, 256),
            OCI_INVALID_HANDLE);
  EXPECT_EQ(plain->OCIHandleFree(connection->GetEnvironmentHandle(), OCI_HTYPE_ERROR), OCI_INVALID_HANDLE);
  // The refusals are recorded in call order, each with the offending value; the 2 in the last one
  // is OCI_HTYPE_ERROR.
  EXPECT_EQ(oci_probe::EventsStartingWith("refused"),
            (std::vector<std::string>{"refused OCIHandleAlloc type 99", "refused OCITransStart flags 256",
                                      "refused OCIHandleFree handle of type 2"}));
  // These refusals were provoked on purpose and must be gone before tear-down looks for them. The
  // connection is released only after this line, so events from its closing are still recorded.
  oci_probe::Probe().events.clear();
}

}  // namespace
