// The client-library binding against the real library and server: file-name
// lists, orderly failures for missing libraries and entry points, the choice
// of plain driver by protocol, and reading field descriptors and rows.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <mariadb/mysql.h>

#include "platform/rtl/exceptions.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/mysql/mysql_metadata.h"
#include "sql/drivers/mysql/mysql_utils.h"
#include "tests/sql/drivers/mysql/mysql_test_support.h"

namespace {

using namespace mysql_test;

// The lists are compared whole, since their order decides which library wins when several are
// installed.
TEST(MySQLBinding, LoadersTryTheLinuxLibraryNamesInOrder) {
  EXPECT_EQ(MySQL41ClientLoader().Libraries(), (std::vector<AnsiString>{"libmariadb.so.3", "libmysqlclient.so"}));
  EXPECT_EQ(MySQL5ClientLoader().Libraries(),
            (std::vector<AnsiString>{"libmariadb.so.3", "libmysqlclient.so.21", "libmysqlclient.so"}));
  EXPECT_EQ(MySQL41EmbeddedLoader().Libraries(), (std::vector<AnsiString>{"libmariadbd.so.19", "libmysqld.so"}));
  EXPECT_EQ(MySQL5EmbeddedLoader().Libraries(),
            (std::vector<AnsiString>{"libmariadbd.so.19", "libmariadbd.so", "libmysqld.so"}));
  // The enumerator and the exported symbol share one spelling, and the symbol lookup depends on
  // that text.
  EXPECT_EQ(MySQLEntryName(TZMySQLEntry::mysql_affected_rows), AnsiString("mysql_affected_rows"));
  EXPECT_EQ(MySQLEntryName(TZMySQLEntry::mysql_get_character_set_info), AnsiString("mysql_get_character_set_info"));
}

// Each case in a fresh process, where the library is not loaded yet: the
// preload loads the first name that loads, waited for as a state; a preload
// of names that all fail is silent, and a program that ends at once ends
// normally.
TEST(MySQLBinding, APreloadLoadsTheFirstLibraryThatLoadsAndEndsCleanly) {
  // This style runs the test binary again for each death test instead of continuing from a plain
  // fork, so the child starts without libraries that earlier tests loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* library = "libbz2.so.1.0";  // small, installed, linked by nothing here
  // RTLD_NOLOAD gives a handle just when the library is already in the process, so the loop
  // watches the preload without loading anything itself. It polls every millisecond for up to 30
  // seconds, and the exit code carries the answer. The second preload call shows that repeating it
  // is harmless.
  EXPECT_EXIT(
      {
        TZNativeLibraryLoader loader({"libzz-missing-a.so", library});
        PreloadClientLibrary(loader);
        PreloadClientLibrary(loader);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!::dlopen(library, RTLD_NOW | RTLD_NOLOAD) && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::exit(::dlopen(library, RTLD_NOW | RTLD_NOLOAD) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The loader is a temporary that is gone when the statement ends, and the process exits right
  // after, so the preload must cope with both.
  EXPECT_EXIT(
      {
        PreloadClientLibrary(TZNativeLibraryLoader({"libzz-missing-a.so", "libzz-missing-b.so.1"}));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MySQLBinding, MissingLibrariesFailTheConnectWithTheNamesTried) {
  // A reference to the loader shared by the whole process, so a changed list would be seen by
  // other tests.
  TZMySQLNativeLibraryLoader& loader = MySQL5EmbeddedLoader();
  // A copy, taken before the names are replaced, so that it can be put back at the end.
  std::vector<AnsiString> saved = loader.Libraries();
  loader.SetLibraries({"libzz-missing-a.so", "libzz-missing-b.so.1"});
  // The narrower handler stands first: a missing library must surface as a plain Exception, and an
  // SQL exception here means that the connect got further than it should.
  try {
    MySQLDriver()->Connect(Url("mysqld-5"), nullptr);
    ADD_FAILURE() << "connected without a library";
  } catch (const EZSQLException& e) {
    ADD_FAILURE() << "loader error expected, got " << e.Message();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "None of the dynamic libraries can be found: libzz-missing-a.so, libzz-missing-b.so.1");
  }
  // The failed attempt must not leave the loader marked as loaded, or a later connect would skip
  // the search.
  EXPECT_FALSE(loader.Loaded());
  // Without this, the test of the default name lists would fail when it runs after this one in the
  // same process.
  loader.SetLibraries(saved);
}

TEST(MySQLBinding, MissingEntryPointsFailInOrder) {
  // A library that exports none of the client functions.
  TZMySQLNativeLibraryLoader& loader = MySQL41EmbeddedLoader();
  // This library does load, which moves the failure from finding a file to finding a function;
  // mysql_init is the first one the connect needs.
  loader.SetLibraries({"libz.so.1"});
  try {
    MySQLDriver()->Connect(Url("mysqld-4.1"), nullptr);
    ADD_FAILURE() << "connected through a library without client functions";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "The client library has no function mysql_init");
  }

  // Today's client library no longer has the old connect call.
  auto plain = MakeRef<TZMySQL41PlainDriver>();
  plain->Initialize();
  EXPECT_TRUE(plain->SupportsNextResult());
  try {
    // The null handle does no harm, since the missing function is reported before anything is
    // called with it.
    plain->Connect(nullptr, "127.0.0.1", "vx", "vxpass");
    ADD_FAILURE() << "mysql_connect should be missing";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "The client library has no function mysql_connect");
    // No server was reached, so there is no server error number, and the code is -1.
    EXPECT_EQ(e.ErrorCode(), -1);
  }
}

// The bare protocol name picks the same plain driver as mysql-5, so the expected protocol can
// differ from the one in the URL.
TEST(MySQLBinding, ProtocolPicksThePlainDriver) {
  Ref<TZMySQLDriver> driver = MySQLDriver();
  const struct {
    const char* protocol;
    const char* plain;
    const char* description;
  } cases[] = {
      {"mysql", "mysql-5", "Native Plain Driver for MySQL 5.0+"},
      {"mysql-5", "mysql-5", "Native Plain Driver for MySQL 5.0+"},
      {"mysql-4.1", "mysql-4.1", "Native Plain Driver for MySQL 4.1+"},
  };
  for (const auto& c : cases) {
    Ref<IZMySQLPlainDriver> plain = driver->GetPlainDriver(Url(c.protocol));
    EXPECT_EQ(plain->GetProtocol(), c.plain) << c.protocol;
    EXPECT_EQ(plain->GetDescription(), c.description) << c.protocol;
  }
  // The version is packed as major * 1000000 + minor * 1000 + release, so the bound means 3.0.0 or
  // later.
  EXPECT_GE(driver->GetClientVersion(Url()), 3000000);
  EXPECT_THROW(driver->GetPlainDriver("zdbc:postgresql://h/db"), EZSQLException);
}

// The arguments are kept for the whole process rather than in the driver object, which is why a
// free function reads them. Each embedded BuildArguments call replaces the earlier list.
TEST(MySQLBinding, EmbeddedServerArgumentsComeFromServerArgumentProperties) {
  auto plain = MakeRef<TZMySQLD5PlainDriver>();
  TStringList properties;
  // Without properties two defaults remain: the leading argument and the data directory.
  plain->BuildArguments(&properties);
  std::vector<AnsiString> args = MySQLEmbeddedServerArguments();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], "--datadir=./data/");

  // A name counts when it begins with ServerArgument in whatever case and with whatever suffix, so
  // ServerArg and codepage are passed over. The given --DATADIR replaces the default --datadir, so
  // option names are compared without case as well.
  for (const char* line : {"ServerArg=--skip-grant-tables", "serverargumentX=--port=0",
                           "ServerArgument1=--DATADIR=/tmp/vx-embedded", "codepage=cp1250"})
    properties.Add(line);
  plain->BuildArguments(&properties);
  args = MySQLEmbeddedServerArguments();
  // The first argument is compared with itself, so this checks the count and the two that follow.
  EXPECT_EQ(args, (std::vector<AnsiString>{args[0], "--port=0", "--DATADIR=/tmp/vx-embedded"}));

  // Client drivers leave the embedded arguments alone.
  MakeRef<TZMySQL5PlainDriver>()->BuildArguments(nullptr);
  // Still the leading argument and the two set above; the client driver also accepted a null list.
  EXPECT_EQ(MySQLEmbeddedServerArguments().size(), 3u);
}

// FetchField moves a cursor inside the result, so the calls must follow the order of the SELECT:
// id, then note, data and doc in the loop, then price.
TEST(MySQLBinding, FieldDescriptorsAndRowsAreReadThroughThePlainDriver) {
  Ref<IZMySQLConnection> connection = Connect();
  Ref<IZMySQLPlainDriver> plain = connection->GetPlainDriver();
  MYSQL* handle = connection->GetConnectionHandle();
  QueryRows(connection.get(),
            "CREATE OR REPLACE TABLE kalmir.wide (id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
            "note LONGTEXT, data LONGBLOB, doc JSON, price DECIMAL(10,2), u UUID, a4 INET4, a6 INET6)");
  // The columns left out stay NULL, which the check of data below relies on.
  QueryRows(connection.get(), "INSERT INTO kalmir.wide (note, price) VALUES ('x', 12.5)");

  ASSERT_EQ(plain->ExecQuery(handle, "SELECT id, note, data, doc, price FROM kalmir.wide"), 0);
  // Storing brings the whole result to the client, so the row count and the longest value are
  // known before a row is fetched.
  MYSQL_RES* result = plain->StoreResult(handle);
  // The reads that follow would use a null result, so the test stops here.
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(plain->GetRowCount(result), 1);
  EXPECT_EQ(plain->GetNumRows(result), 1);
  MYSQL_FIELD* id = plain->FetchField(result);
  EXPECT_STREQ(plain->GetFieldName(id), "id");
  EXPECT_STREQ(plain->GetFieldTable(id), "wide");
  EXPECT_EQ(plain->GetFieldType(id), MYSQL_TYPE_LONG);
  const int flags = plain->GetFieldFlags(id);
  EXPECT_TRUE(flags & NOT_NULL_FLAG);
  EXPECT_TRUE(flags & UNSIGNED_FLAG);
  EXPECT_TRUE(flags & AUTO_INCREMENT_FLAG);
  // Declared widths of 4 GB saturate at the largest 32-bit value.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plain->GetFieldLength(plain->FetchField(result)), 2147483647) << i;
  MYSQL_FIELD* price = plain->FetchField(result);
  EXPECT_EQ(plain->GetFieldDecimals(price), 2);
  // The longest value present, not the declared width: 12.5 is stored with two decimals and comes
  // back as 12.50, five characters.
  EXPECT_EQ(plain->GetFieldMaxLength(price), 5);

  MYSQL_ROW row = plain->FetchRow(result);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(plain->GetFieldData(row, 1), "x");
  // SQL NULL is a null pointer, which keeps it apart from an empty text.
  EXPECT_EQ(plain->GetFieldData(row, 2), nullptr);
  // A row is a bare array of pointers without a count, so the driver checks the index against a
  // fixed range before it reads.
  EXPECT_THROW(plain->GetFieldData(row, 4096), ERangeError);
  EXPECT_THROW(plain->GetFieldData(row, -1), ERangeError);
  // Field and row pointers belong to the result, so none may be used after this.
  plain->FreeResult(result);
  EXPECT_EQ(plain->GetNumRows(nullptr), 0);
  EXPECT_EQ(plain->StmtNumRows(nullptr), 0);

  // Every column type the server reports maps to a column type.
  for (const Row& column : QueryRows(connection.get(), "SHOW COLUMNS FROM kalmir.wide"))
    EXPECT_NO_THROW(ConvertMySQLTypeNameToSQLType(column[1], column[1])) << column[1];
  // Confirms that the server reports the type by this name, so the loop above did cover it.
  EXPECT_EQ(QueryValue(connection.get(), "SHOW COLUMNS FROM kalmir.wide LIKE 'u'", 1), "uuid");

  // ClearHandle sets the variable it gets to null, so it works on a copy; the ping below shows
  // that the connection itself stays open.
  MYSQL* variable = handle;
  plain->ClearHandle(variable);
  EXPECT_EQ(variable, nullptr);
  EXPECT_EQ(plain->Ping(handle), 0);
}

TEST(MySQLErrors, SilentModeRaisesWithoutLogging) {
  Ref<IZMySQLConnection> connection = Connect();
  Ref<IZMySQLPlainDriver> plain = connection->GetPlainDriver();
  MYSQL* handle = connection->GetConnectionHandle();
  ScopedLog log;
  // The failed statement leaves its error on the connection handle, and both checks below read it
  // from there, so no other query may come between.
  ASSERT_NE(plain->ExecQuery(handle, "SELEC 1"), 0);

  // The mode is state outside the call and must be left again. EXPECT_THROW catches the exception,
  // so the next line is reached.
  EnterSilentMySQLErrors();
  EXPECT_THROW(CheckMySQLError(plain.get(), handle, lcExecute, "SELEC 1"), EZMySQLSilentException);
  LeaveSilentMySQLErrors();
  EXPECT_TRUE(log->Events.empty());

  try {
    CheckMySQLError(plain.get(), handle, lcExecute, "SELEC 1");
    ADD_FAILURE() << "no error raised";
  } catch (const EZSQLException& e) {
    // The server's own number for a syntax error.
    EXPECT_EQ(e.ErrorCode(), 1064);
    EXPECT_TRUE(e.Message().starts_with("SQL Error: You have an error in your SQL syntax")) << e.Message();
  }
  ASSERT_EQ(log->Events.size(), 1u);
  EXPECT_EQ(log->Events[0].Message, "SELEC 1");
  EXPECT_EQ(log->Events[0].ErrorCode, 1064);
  EXPECT_EQ(log->Events[0].Protocol, "mysql-4.1");

  // No error on the handle: nothing is raised.
  QueryRows(connection.get(), "SELECT 1");
  // The successful query before it has reset the error on the handle.
  EXPECT_NO_THROW(CheckMySQLError(plain.get(), handle, lcExecute, "SELECT 1"));
}

TEST(MySQLVersions, PackLibraryVersionsForTheSQLLibrary) {
  int major, minor, sub;
  // Split as major * 10000 + minor * 100 + release: 100119 gives 10, 1 and 19, packed below as
  // 10001019.
  DecodeMySQLVersion(100119, major, minor, sub);
  EXPECT_EQ(major * 1000000 + minor * 1000 + sub, 10001019);
  EXPECT_EQ(MySQLVersionToSQLVersion(50045), 5000045);
  // A two-digit minor keeps its place: 101119 splits into 10, 11 and 19.
  EXPECT_EQ(MySQLVersionToSQLVersion(101119), 10011019);
}

}  // namespace
