// The libpq binding: file-name lists, orderly failures for missing libraries
// and entry points, the bytea escaping of both generations (against a stand-in
// library without PQescapeByteaConn, and against the real one and server), and
// the error fields only the 8.x binding reads.

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "sql/core/sql_exception.h"
#include "sql/drivers/postgresql/postgresql_encodings.h"
#include "tests/sql/drivers/postgresql/postgresql_test_support.h"
#include "tests/support/build_paths.h"

namespace {

using namespace pg_test;

// Checks how the libpq binding finds its library and calls into it, from plain name lists up to a
// live server. Tests without a server build a loader over chosen file names, hand it to a plain
// driver and call Initialize before using entry points; two of them load a small fake library
// whose replies are fixed. The server tests take the plain driver and the handle from an open
// connection, and run the same steps under both protocol names so that the two generations can be
// compared.
TEST(PostgreSQLBinding, LoadersTryTheLinuxLibraryNamesInOrder) {
  const std::vector<AnsiString> names{"libpq.so.5", "libpq.so"};
  EXPECT_EQ(PostgreSQL7Loader().Libraries(), names);
  EXPECT_EQ(PostgreSQL8Loader().Libraries(), names);
  EXPECT_STREQ(PgEntryName(TZPgEntry::PQfreemem), "PQfreemem");
  EXPECT_STREQ(PgEntryName(TZPgEntry::lo_export), "lo_export");
}

TEST(PostgreSQLBinding, MissingLibrariesFailWithTheNamesTried) {
  TZPostgreSQLNativeLibraryLoader loader({"libzz-missing-a.so", "libzz-missing-b.so.1"}, true);
  auto plain = MakeRef<TZPostgreSQL8PlainDriver>(loader);
  // Names need no library.
  EXPECT_EQ(plain->GetProtocol(), "postgresql-8");
  EXPECT_EQ(plain->GetDescription(), "Native Plain Driver for PostgreSQL 8.x");
  EXPECT_EQ(MakeRef<TZPostgreSQL7PlainDriver>(loader)->GetDescription(), "Native Plain Driver for PostgreSQL 7.x");
  // The second round shows that a failed load leaves nothing behind: the loader tries again and
  // fails with the same text instead of taking itself for loaded.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      plain->Initialize();
      ADD_FAILURE() << "loaded without a library";
    } catch (const EZSQLException& e) {
      // Handlers are tried in order, so the one for SQL errors has to stand before the general one
      // to tell the two kinds apart.
      ADD_FAILURE() << "loader error expected, got " << e.Message();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "None of the dynamic libraries can be found: libzz-missing-a.so, libzz-missing-b.so.1");
    }
    EXPECT_FALSE(loader.Loaded());
  }
  // With nothing loaded, a call raises an SQL error instead of going through an empty entry point.
  EXPECT_THROW(plain->PQstatus(nullptr), EZSQLException);
}

TEST(PostgreSQLBinding, LibraryWithoutConnectionEscapingFallsBackAndRefusesTheRest) {
  for (bool eightX : {true, false}) {
    TZPostgreSQLNativeLibraryLoader loader({BinaryDir() + "/tests/sql/drivers/postgresql/libvx_fake_pq.so"}, eightX);
    Ref<IZPostgreSQLPlainDriver> plain;
    if (eightX)
      plain = MakeRef<TZPostgreSQL8PlainDriver>(loader);
    else
      plain = MakeRef<TZPostgreSQL7PlainDriver>(loader);
    // The fake exports just a few calls, yet this succeeds: an entry point that cannot be found is
    // reported when it is called, not when the library is loaded.
    plain->Initialize();
    // "A" is 0x41 and "B" is 0x42, so the fake returns \x4142 and the driver adds the quotes. The
    // fake's length is 7 for these 6 characters, as it counts the closing zero, which must not get
    // into the literal.
    EXPECT_EQ(plain->EscapeBytea("AB", nullptr), "'\\x4142'") << eightX;
    EXPECT_EQ(plain->EscapeBytea("", nullptr), "'\\x'") << eightX;
    EXPECT_EQ(plain->UnescapeBytea("xyz"), "xyz") << eightX;
    try {
      plain->PQexec(nullptr, "SELECT 1");
      ADD_FAILURE() << "called an entry point the library lacks";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "Unsupported operation");
    }
  }
}

TEST(PostgreSQLBinding, AFailedConnectWithoutErrorTextStillRaisesAndFinishesItsHandle) {
  TZPostgreSQLNativeLibraryLoader loader({BinaryDir() + "/tests/sql/drivers/postgresql/libvx_fake_pq.so"}, true);
  auto plain = MakeRef<TZPostgreSQL8PlainDriver>(loader);
  plain->Initialize();
  auto connection = MakeRef<TZPostgreSQLConnection>(Ref<IZDriver>(PostgreSQLDriver()), "zdbc:postgresql://h/k",
                                                    plain, "h", 0, "k", "u", "p", nullptr);
  try {
    connection->Open();
    ADD_FAILURE() << "opened a connection the library called bad";
  } catch (const EZSQLException& e) {
    // The fake returns a handle with a bad status and an empty error text, so the words after the
    // prefix are the driver's own.
    EXPECT_EQ(e.Message(), "SQL Error: Unknown error");
  }
  EXPECT_TRUE(connection->IsClosed());
  EXPECT_EQ(connection->GetConnectionHandle(), nullptr);
  // The counter lives in the library and is read through the loader. Exactly 1 means the handle
  // was neither leaked nor finished twice; the earlier test with this library never connects, so
  // it adds nothing.
  EXPECT_EQ(*static_cast<int*>(loader.GetAddress("vx_fake_pq_finished")), 1);
}

TEST(PostgreSQLBinding, BothGenerationsEscapeByteaAlikeAndTheServerReadsIt) {
  // The length 4 is needed because the literal holds a zero byte, at which a plain C string would
  // end.
  AnsiString bytes = AnsiString("a\0'\\", 4) + "\xFF";
  for (const char* protocol : {"postgresql", "postgresql-7"}) {
    Ref<IZPostgreSQLConnection> connection = Connect({}, Url(protocol));
    Ref<IZPostgreSQLPlainDriver> plain = connection->GetPlainDriver();
    PGconn* handle = connection->GetConnectionHandle();
    // An empty value has to become a bytea of length 0, still quoted, and not an empty piece of
    // SQL.
    EXPECT_EQ(QueryValue(connection.get(), "SELECT octet_length(" + plain->EscapeBytea("", handle) + "::bytea)"), "0")
        << protocol;

    const AnsiString literal = plain->EscapeBytea(bytes, handle);
    // The five bytes in hex: 61 for "a", 00, 27 for the quote, 5c for the backslash, ff.
    EXPECT_EQ(QueryValue(connection.get(), "SELECT encode(" + literal + "::bytea, 'hex')"), "6100275cff") << protocol;
    // The session reads bytea in escape form, through libpq or our decoder.
    const AnsiString text = QueryValue(connection.get(), "SELECT " + literal + "::bytea");
    EXPECT_EQ(plain->UnescapeBytea(text), bytes) << protocol;
    EXPECT_EQ(UnescapeByteaText(text), bytes) << protocol;
    EXPECT_EQ(plain->UnescapeBytea(""), "") << protocol;
    // Without a handle the connection-less call escapes.
    const AnsiString loose = plain->EscapeBytea("AB", nullptr);
    // Just the shape is compared: without a handle the call is not told which session the text is
    // for, so the exact backslashes are left open.
    EXPECT_TRUE(loose.starts_with("'") && loose.ends_with("'") && loose.size() > 2) << loose;
    // Our own literal for text streams escapes quotes and every backslash.
    EXPECT_EQ(QueryValue(connection.get(), "SELECT " + QuoteBinaryLiteral("it's \\x")), "it's \\x");
  }
}

TEST(PostgreSQLBinding, OnlyThe8xBindingReadsErrorFields) {
  for (const char* protocol : {"postgresql", "postgresql-7"}) {
    Ref<IZPostgreSQLConnection> connection = Connect({}, Url(protocol));
    Ref<IZPostgreSQLPlainDriver> plain = connection->GetPlainDriver();
    PGresult* result = plain->PQexec(connection->GetConnectionHandle(), "SELEC 1");
    EXPECT_EQ(plain->PQresultStatus(result), TZPgExecStatus::PGRES_FATAL_ERROR);
    // 42601 is the server's code for a syntax error. The 7.x binding has to give an empty string,
    // not null, which would fail this comparison.
    EXPECT_STREQ(plain->PQresultErrorField(result, kPgDiagSqlState),
                 AnsiString(protocol) == "postgresql" ? "42601" : "")
        << protocol;
    plain->PQclear(result);
  }
}

}  // namespace
