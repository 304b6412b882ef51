// The SQLite bindings on the real version 3 library: the 2.8 row layout that
// the version 3 plain driver rebuilds, its error texts, failed opens, the
// calls the library lacks, and the absent 2.8 library.

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/sqlite/sqlite_binding.h"
#include "sql/drivers/sqlite/sqlite_plain_driver.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test starts from a fresh in-memory database whose table t holds the single row (1, 'one'),
// and reaches it only through the plain driver and the raw handle. A statement goes through
// Compile, Step and Finalize in that order. Failure texts come back through an errMsg argument,
// and the tests that expect one hand it back with FreeMem.
class SQLite3Binding : public ::testing::Test {
protected:
  void SetUp() override {
    plain->Initialize();
    char* errMsg = nullptr;
    handle = plain->Open(":memory:", 0, errMsg);
    // A fatal failure in SetUp keeps the test body from running, so no test works on a null
    // handle.
    ASSERT_NE(handle, nullptr);
    // The tests lean on this schema: the declared types turn up in the step results, and the
    // primary key makes a second row with id 1 fail.
    Run("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20) UNIQUE)");
    Run("INSERT INTO t VALUES (1, 'one')");
  }
  void TearDown() override { plain->Close(handle); }

  // The ASSERT leaves only Run itself. The caller goes on after a failed statement, with the test
  // already marked as failed.
  void Run(const char* sql) {
    char* errMsg = nullptr;
    ASSERT_EQ(plain->Execute(handle, sql, nullptr, nullptr, errMsg), 0) << (errMsg ? errMsg : "");
  }
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  Psqlite_vm Compile(const char* sql) {
    Psqlite_vm vm = nullptr;
    const char* tail = nullptr;
    char* errMsg = nullptr;
    EXPECT_EQ(plain->Compile(handle, sql, -1, tail, vm, errMsg), 0);
    EXPECT_EQ(errMsg, nullptr);
    return vm;
  }
  // Drops the result code and the text. A test that needs either calls the driver's Finalize
  // itself, as the failed-step test does.
  void Finalize(Psqlite_vm vm) {
    char* errMsg = nullptr;
    plain->Finalize(vm, errMsg);
  }

  Ref<IZSQLitePlainDriver> plain = MakeRef<TZSQLite3PlainDriver>();
  Psqlite handle = nullptr;
};

// Code 100 stands for a row handed out and 101 for a statement that is done. The cases run in
// order on one table, so the UPDATE must stay last: it turns 'one' into 'uno', and the first case
// expects 'one'.
TEST_F(SQLite3Binding, StepHandsOutTheRowLayoutOfTheOldLibrary) {
  struct {
    const char* sql;
    int code;
    std::vector<const char*> values;  // without the closing null; empty: no array
    // A null type marks a column without a declared one, such as the expression id + 1 or a bare
    // NULL.
    std::vector<const char*> names;   // names, then declared types
  } const cases[] = {
      {"SELECT id, name, id + 1 AS n FROM t", 100, {"1", "one", "2"}, {"id", "name", "n", "INTEGER", "VARCHAR(20)", nullptr}},
      {"SELECT name FROM t WHERE id = 2", 101, {}, {"name", "VARCHAR(20)"}},
      {"SELECT NULL AS x", 100, {nullptr}, {"x", nullptr}},
      {"UPDATE t SET name = 'uno'", 101, {}, {}},
  };
  for (const auto& c : cases) {
    Psqlite_vm vm = Compile(c.sql);
    // Starts at -1 so that the UPDATE's expected count of 0 can only come from Step having written
    // it.
    int columnCount = -1;
    const char** values = nullptr;
    const char** names = nullptr;
    ASSERT_EQ(plain->Step(vm, columnCount, values, names), c.code) << c.sql;
    // Wrapped straight after Step, ahead of the checks below, since a failing ASSERT leaves the
    // test at once.
    TZSQLiteRowArray ownValues(values), ownNames(names);
    // Names and types share one array, so half its length is the column count. The first case
    // lists 6 entries: n is 3, names[0] to names[2] are names, names[3] to names[5] are types, and
    // names[6] is the closing null.
    const int n = static_cast<int>(c.names.size()) / 2;
    EXPECT_EQ(columnCount, n) << c.sql;
    if (c.code == 100) {
      ASSERT_NE(values, nullptr) << c.sql;
      for (int i = 0; i < n; ++i)
        EXPECT_STREQ(values[i], c.values[i]) << c.sql << " value " << i;
      EXPECT_EQ(values[n], nullptr) << c.sql;
    } else {
      // Without a row there is no value array, yet the columns are still described: the SELECT
      // that finds nothing reports one column, its name and its type.
      EXPECT_EQ(values, nullptr) << c.sql;
    }
    // Holds for the UPDATE too: with n at 0 the array still exists and consists of the closing
    // null alone.
    ASSERT_NE(names, nullptr) << c.sql;
    for (int i = 0; i < 2 * n; ++i) EXPECT_STREQ(names[i], c.names[i]) << c.sql << " name " << i;
    EXPECT_EQ(names[2 * n], nullptr) << c.sql;
    Finalize(vm);
  }
}

// Id 1 is already taken, so the insert breaks the primary key. The outputs are preset to 7 and to
// a local array, values Step would not produce here, so that any write to them shows.
TEST_F(SQLite3Binding, AFailedStepTouchesNothingAndFinalizeTellsTheCause) {
  Psqlite_vm vm = Compile("INSERT INTO t VALUES (1, 'again')");
  int columnCount = 7;
  const char* sentinel[] = {"untouched"};
  const char** values = sentinel;
  const char** names = sentinel;
  EXPECT_NE(plain->Step(vm, columnCount, values, names), 101);
  EXPECT_EQ(columnCount, 7);
  EXPECT_EQ(values, sentinel);
  EXPECT_EQ(names, sentinel);
  char* errMsg = nullptr;
  // The precise cause is asked of Finalize, not of Step: 19 is the constraint code, and the text
  // names the column, where the binding's own table has just "constraint failed" for 19.
  EXPECT_EQ(plain->Finalize(vm, errMsg), 19);
  ASSERT_NE(errMsg, nullptr) << "the library's own text of the failure";
  EXPECT_STREQ(errMsg, "UNIQUE constraint failed: t.id");
  plain->FreeMem(errMsg);
}

// The array index is the error code, so the order of the entries matters: 27 texts for codes 0 to
// 26. Codes 27 and -1 probe just past either end and get the fallback text.
TEST_F(SQLite3Binding, ErrorTextsComeFromTheBindingsOwnTable) {
  const char* const expected[] = {
      "not an error", "SQL logic error or missing database", "internal SQLite implementation flaw",
      "access permission denied", "callback requested query abort", "database is locked",
      "database table is locked", "out of memory", "attempt to write a readonly database", "interrupted",
      "disk I/O error", "database disk image is malformed", "table or record not found", "database is full",
      "unable to open database file", "database locking protocol failure", "table contains no data",
      "database schema has changed", "too much data for one table row", "constraint failed", "datatype mismatch",
      "library routine called out of sequence", "kernel lacks large file support", "authorization denied",
      "auxiliary database format error", "bind index out of range", "file is encrypted or is not a database",
  };
  for (int code = 0; code <= 26; ++code) EXPECT_STREQ(plain->ErrorString(code), expected[code]) << code;
  EXPECT_STREQ(plain->ErrorString(27), "unknown error");
  EXPECT_STREQ(plain->ErrorString(-1), "unknown error");
}

// Three kinds of answer are pinned down: a result (code 21 or null), a plain 0 for the key calls,
// and an exception from the calls that have neither.
TEST_F(SQLite3Binding, WhatTheLibraryLacksAnswersOrRefuses) {
  EXPECT_EQ(plain->LastStatementChanges(handle), 21);
  EXPECT_EQ(plain->CreateFunction(handle, "f", 1, nullptr, nullptr), 21);
  EXPECT_EQ(plain->LibEncoding(), nullptr);
  // Debian's library has no key calls: the connection goes on without them.
  EXPECT_EQ(plain->Key(handle, "secret", 6), 0);
  EXPECT_EQ(plain->ReKey(handle, "secret", 6), 0);
  EXPECT_THROW(plain->Bind(nullptr, 1, "x", 1, 0), EZSQLException);
  EXPECT_THROW(plain->SetResultString(nullptr, "x", 1), EZSQLException);

  int errorCode = 0;
  char* errMsg = nullptr;
  // This refusal uses every channel at once: a null handle, the code in errorCode, and a text that
  // has to be freed.
  EXPECT_EQ(plain->OpenEncrypted("x.db", "k", 1, errorCode, errMsg), nullptr);
  EXPECT_EQ(errorCode, 21);
  ASSERT_NE(errMsg, nullptr);
  EXPECT_STREQ(errMsg, "function is not used in the current version of the library");
  plain->FreeMem(errMsg);
}

TEST(SQLite3Open, AFileThatCannotBeOpenedGivesNullAndTheLibrarysText) {
  TempFolder folder;
  Ref<IZSQLitePlainDriver> plain = MakeRef<TZSQLite3PlainDriver>();
  plain->Initialize();
  char* errMsg = nullptr;
  const AnsiString missing = (folder.path() / "no such folder" / "x.db").string();
  EXPECT_EQ(plain->Open(missing.c_str(), 0, errMsg), nullptr);
  ASSERT_NE(errMsg, nullptr);
  EXPECT_STREQ(errMsg, "unable to open database file");
  plain->FreeMem(errMsg);

  // A Czech name in the system's code page reaches the library as UTF-8.
  const AnsiString czech = folder.name() + "/\xE8\x61p.db";  // "čap.db" in Windows-1250
  Psqlite handle = plain->Open(czech.c_str(), 0, errMsg);
  ASSERT_NE(handle, nullptr);
  char* execMsg = nullptr;
  EXPECT_EQ(plain->Execute(handle, "CREATE TABLE x (a)", nullptr, nullptr, execMsg), 0);
  plain->Close(handle);
  // The literal is split because a hex escape takes in every hex digit that follows, and the "a"
  // of "ap.db" is one. In the Windows-1250 name above, the "a" is written as \x61 for the same
  // reason.
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "\xC4\x8D" "ap.db"));
}

// Passes only on a machine without a 2.8 library. Protocol and description are asked before
// Initialize, so they need no library.
TEST(SQLite28Binding, TheMissingLibraryIsNamedAndNothingIsBound) {
  Ref<IZSQLitePlainDriver> plain = MakeRef<TZSQLite28PlainDriver>();
  EXPECT_EQ(plain->GetProtocol(), "sqlite-2.8");
  EXPECT_EQ(plain->GetDescription(), "Native Plain Driver for SQLite 2.8");
  try {
    plain->Initialize();
    FAIL() << "a 2.8 library was loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "None of the dynamic libraries can be found: libsqlite.so.0, libsqlite.so");
  }
  EXPECT_FALSE(SQLite28LibraryLoader().Loaded());
  // The entry count is known even though Loaded has just answered false.
  EXPECT_EQ(SQLite28LibraryLoader().EntryCount(), 38);
  EXPECT_EQ(SQLite3LibraryLoader().EntryCount(), 52);
}

}  // namespace
