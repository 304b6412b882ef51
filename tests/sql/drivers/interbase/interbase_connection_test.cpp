// The connection on the embedded engine: attaching, creating a database,
// attach options, isolation levels, retaining and hard commits, and what it
// reports; plus what the driver works out from a URL without attaching.

#include <gtest/gtest.h>

#include <clocale>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/text.h"
#include "sql/core/messages.h"
#include "sql/core/sql_exception.h"
#include "tests/sql/drivers/auto_commit_checks.h"
#include "tests/sql/drivers/interbase/interbase_test_support.h"

namespace {

using namespace interbase_test;
using InterbaseConnection = EmbeddedTest;

// Nothing is attached here: the driver works the attach string and the dialect out when the
// connection object is made. The default port 3050 is left out of the string, while 3051 is
// written after the host as "srv/3051". The dialect is 3 unless the protocol is interbase-5, which
// starts from 1; a dialect in the URL replaces the default once its blanks are trimmed, and one
// that is no number, such as "abc", leaves the default in place.
TEST(InterbaseUrl, AttachStringsAndDialectsFromTheUrl) {
  const struct {
    const char* url;
    const char* attach;
    int dialect;
  } cases[] = {
      {"zdbc:firebird-2.1://srv:3050//var/db/x.fdb", "srv:/var/db/x.fdb", 3},
      {"zdbc:firebird-2.1://srv//var/db/x.fdb", "srv:/var/db/x.fdb", 3},
      {"zdbc:firebird-2.1://srv:3051//var/db/x.fdb", "srv/3051:/var/db/x.fdb", 3},
      {"zdbc:firebird-2.1:////var/db/x.fdb", "/var/db/x.fdb", 3},
      // Without "//" the loopback host is meant: the server, not the file.
      {"zdbc:firebird-2.1:/var/db/x.fdb", "127.0.0.1:/var/db/x.fdb", 3},
      {"zdbc:interbase-5:////x.fdb", "/x.fdb", 1},
      {"zdbc:interbase-5:////x.fdb?dialect= 3 ", "/x.fdb", 3},
      {"zdbc:interbase-5:////x.fdb?dialect=abc", "/x.fdb", 1},
      {"zdbc:firebird-2.1:////x.fdb?dialect=1", "/x.fdb", 1},
  };
  // Interbase 5 connections are made through the Firebird client here.
  InterbaseLibraryLoader(TZInterbaseClient::Interbase5).SetLibraries({"libfbclient.so.2"});
  for (const auto& c : cases) {
    Ref<IZConnection> connection = DriverManager()->GetConnection(c.url);
    // AttachString and GetDialect are asked of the driver's own connection class, so the cast
    // comes first and a null ends the test.
    auto* interbase = dynamic_cast<TZInterbase6Connection*>(connection.get());
    ASSERT_NE(interbase, nullptr) << c.url;
    EXPECT_TRUE(connection->IsClosed()) << c.url;
    EXPECT_EQ(interbase->AttachString(), c.attach) << c.url;
    EXPECT_EQ(interbase->GetDialect(), c.dialect) << c.url;
  }
  // 70000 is a number, so the default does not step in as it does for "abc". It is too large for
  // the dialect and must raise, not be cut to 16 bits (70000 - 65536 = 4464).
  EXPECT_THROW(DriverManager()->GetConnection("zdbc:firebird-2.1:////x.fdb?dialect=70000"), ERangeError);
}

TEST(InterbaseUrl, LoginCodepageAndRoleBecomeAttachOptions) {
  Ref<IZConnection> connection = DriverManager()->GetConnection(
      "zdbc:firebird-2.1:////x.fdb?username=sysdba;password=pw;codepage= win1250 ;rolename=admin");
  TStrings* properties = connection->GetProperties();
  // The user and the password are passed on as written, while the character set is trimmed and
  // both it and the role are put in upper case.
  EXPECT_EQ(properties->Values("isc_dpb_username"), "sysdba");
  EXPECT_EQ(properties->Values("isc_dpb_password"), "pw");
  EXPECT_EQ(properties->Values("isc_dpb_lc_ctype"), "WIN1250");
  EXPECT_EQ(properties->Values("isc_dpb_sql_role_name"), "ADMIN");
  // No user: no user line at all.
  Ref<IZConnection> anonymous = DriverManager()->GetConnection("zdbc:firebird-2.1:////x.fdb");
  // The index is asked for, not the value, because an empty value would look the same as a missing
  // line.
  EXPECT_EQ(anonymous->GetProperties()->IndexOfName("isc_dpb_username"), -1);
}

TEST_F(InterbaseConnection, CreateNewDatabaseMakesAFileOthersOpenOnceDetached) {
  const AnsiString sql = CreateDatabaseSql(Path("new.fdb"));
  TStringList properties;
  properties.Add("createNewDatabase=" + sql);
  // The log is opened before Open so that it catches the creation as well as the attachment that
  // follows it.
  ScopedLog log;
  Ref<IZConnection> connection =
      DriverManager()->GetConnectionWithProperties(EmbeddedUrl(Path("new.fdb")), &properties);
  connection->Open();
  EXPECT_FALSE(connection->IsClosed());
  // The order matters: the database is created first and then connected to as a step of its own,
  // with a single transaction started after both.
  EXPECT_EQ(log->Messages(lcConnect),
            (std::vector<AnsiString>{"CREATE DATABASE \"" + sql + "\" AS USER \"\"",
                                     "CONNECT TO \"" + Path("new.fdb") + "\" AS USER \"\""}));
  EXPECT_EQ(log->Messages(lcTransaction), std::vector<AnsiString>{"TRANSACTION STARTED."});
  connection->Close();
  EXPECT_EQ(log->Messages(lcConnect).back(), "DISCONNECT FROM \"" + Path("new.fdb") + "\"");
  EXPECT_EQ(log->Messages(lcTransaction).back(), "COMMITT TRANSACTION \"" + Path("new.fdb") + "\"");
  // isql is a separate program and gets at the file only after the Close above has detached it.
  // The character set it reports comes from the CREATE DATABASE statement.
  const std::string output = Isql(Path("new.fdb"), "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE;\n");
  EXPECT_NE(output.find("WIN1250"), std::string::npos) << output;
}

// The client reads file names in the encoding of the process's locale, taken
// once per process, so a name beyond ASCII needs a UTF-8 locale from the
// start (the C locale refuses it): the case runs in a fresh process.
TEST_F(InterbaseConnection, FileNamesReachTheFileSystemInUtf8) {
  // In the "threadsafe" style the child runs the test program anew instead of going on from a
  // fork, so the client library there has not yet taken a locale. The style has to be set before
  // EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const AnsiString path = Path("čáp.fdb");
  EXPECT_EXIT(
      {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        TStringList properties;
        properties.Add("createNewDatabase=" + CreateDatabaseSql(path));
        Ref<IZConnection> connection = DriverManager()->GetConnectionWithProperties(EmbeddedUrl(path), &properties);
        connection->Open();
        connection->Close();
        // The same name opens the file again.
        Ref<IZConnection> again = DriverManager()->GetConnection(EmbeddedUrl(path));
        again->Open();
        std::exit(again->IsClosed() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  // The child's exit code shows only that the name opens again through the same client. Looking
  // for the UTF-8 name on disk shows that the bytes are the right ones.
  EXPECT_TRUE(std::filesystem::exists(AnsiToUtf8(path)));
}

TEST_F(InterbaseConnection, AMissingFileRaisesTheEnginesWords) {
  ScopedLog log;
  Ref<IZInterbase6Connection> connection = Connection();
  try {
    connection->Open();
    ADD_FAILURE() << "opened a missing file";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), -902);
    EXPECT_EQ(e.Message(),
              "SQL Error:  I/O error during \"open\" operation for file \"" + Path() +
                  "\" Error while trying to open file No such file or directory. Error Code: -902. Unsuccessful "
                  "execution caused by a system error that precludes successful execution of subsequent statements");
  }
  EXPECT_TRUE(connection->IsClosed());
  // A zero handle means that no attachment exists, which is checked apart from the connection's
  // own closed flag.
  EXPECT_EQ(*connection->GetDBHandle(), 0u);
  // The failure is logged once, as a connect event with the engine's code, and no transaction
  // event follows.
  ASSERT_EQ(log->Events.size(), 1u);
  EXPECT_EQ(log->Events[0].Category, lcConnect);
  EXPECT_EQ(log->Events[0].ErrorCode, -902);
}

TEST_F(InterbaseConnection, AttachOptionsThatCannotBeWrittenAttachNothing) {
  CreateDatabase();
  for (const char* properties : {"isc_dpb_num_buffers=abc", "isc_dpb_lc_messages=" /* filled below */}) {
    AnsiString lines = properties;
    // An attach option stores the length of its text in one byte, so 255 characters is the most it
    // can carry; 256 is the first length that cannot be written.
    if (lines == "isc_dpb_lc_messages=") lines += AnsiString(256, 'x');
    Ref<IZInterbase6Connection> connection = Connection(lines);
    EXPECT_ANY_THROW(connection->Open()) << properties;
    EXPECT_TRUE(connection->IsClosed());
    EXPECT_EQ(*connection->GetDBHandle(), 0u);
  }
  // The loop accepts any exception, as its two cases fail in different ways. This repeats the
  // first case to pin down its type.
  Ref<IZInterbase6Connection> connection = Connection("isc_dpb_num_buffers=abc");
  EXPECT_THROW(connection->Open(), EConvertError);
  // Nor is a database created for them.
  TStringList properties;
  properties.Add("isc_dpb_num_buffers=abc");
  // The bad option stands beside a valid creation request: the options must be converted before
  // the CREATE DATABASE is run, or the file would be left behind.
  properties.Add("createNewDatabase=" + CreateDatabaseSql(Path("never.fdb")));
  Ref<IZConnection> creating =
      DriverManager()->GetConnectionWithProperties(EmbeddedUrl(Path("never.fdb")), &properties);
  EXPECT_THROW(creating->Open(), EConvertError);
  EXPECT_FALSE(std::filesystem::exists(Path("never.fdb").c_str()));
}

TEST_F(InterbaseConnection, CodepageAndIntegerOptionsReachTheAttachment) {
  CreateDatabase();
  // 70000 does not fit in two bytes, so reading it back unchanged shows that integer options are
  // written wide enough.
  Ref<IZInterbase6Connection> connection =
      Connection("codepage=win1250;isc_dpb_num_buffers=1000;isc_dpb_sweep_interval=70000");
  connection->Open();
  EXPECT_EQ(QueryInteger(connection.get(), "SELECT CAST(MON$CHARACTER_SET_ID AS BIGINT) FROM MON$ATTACHMENTS "
                                           "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
            51);
  EXPECT_EQ(QueryInteger(connection.get(), "SELECT CAST(MON$SWEEP_INTERVAL AS BIGINT) FROM MON$DATABASE"), 70000);
}

// The program's texts are Windows-1250 bytes: a connection character set
// that gives other bytes is refused by name before anything is created or
// attached; NONE, WIN1250 and UTF8 are taken under every name the server
// gives them, each attaching in its own set.
TEST_F(InterbaseConnection, OnlyCharacterSetsTheProgramReadsExactlyAttach) {
  CreateDatabase();
  const struct {
    const char* codepage;
    int charset;  // the attachment's character set number; -1 for a refusal
  } cases[] = {
      {"NONE", 0}, {"win1250", 51}, {"WIN_1250", 51}, {"UTF8", 4}, {"utf-8", 4}, {"UNICODE_FSS", 3},
      {"UTF_FSS", 3}, {"WIN1252", -1}, {"ISO8859_2", -1}, {"DOS852", -1}, {"ASCII", -1}, {"OCTETS", -1},
  };
  // Accepted names attach to the database made above, and the server is asked which set the
  // attachment has. Refused names are given a creation request for a file that must still be
  // missing afterwards, which proves that the check comes before both creating and attaching.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codepage);
    if (c.charset >= 0) {
      Ref<IZInterbase6Connection> connection = Connection(AnsiString("codepage=") + c.codepage);
      connection->Open();
      EXPECT_EQ(QueryInteger(connection.get(), "SELECT CAST(MON$CHARACTER_SET_ID AS BIGINT) FROM MON$ATTACHMENTS "
                                               "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
                c.charset);
      continue;
    }
    TStringList properties;
    properties.Add(AnsiString("codepage=") + c.codepage);
    properties.Add("createNewDatabase=" + CreateDatabaseSql(Path("never.fdb")));
    Ref<IZConnection> connection =
        DriverManager()->GetConnectionWithProperties(EmbeddedUrl(Path("never.fdb")), &properties);
    try {
      connection->Open();
      ADD_FAILURE() << "attached";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), "The connection character set " + UpperCase(c.codepage) +
                                 " would give texts the program takes as Windows-1250 bytes they are not: "
                                 "connect with NONE, WIN1250 or UTF8");
    }
    EXPECT_TRUE(connection->IsClosed());
    // The refused cases share this path, so a file left by one of them would show here.
    EXPECT_FALSE(std::filesystem::exists(Path("never.fdb").c_str()));
  }
}

TEST_F(InterbaseConnection, IsolationLevelsChooseTheTransactionMode) {
  CreateDatabase();
  const struct {
    TZTransactIsolationLevel level;
    int mode;
  } cases[] = {{tiReadCommitted, 2}, {tiRepeatableRead, 1}, {tiSerializable, 0}};
  // The modes are the server's numbers: 2 for read committed, 1 for a snapshot, 0 for table
  // stability. The level is set before Open because Open starts the transaction that the query
  // then looks up.
  for (const auto& c : cases) {
    Ref<IZInterbase6Connection> connection = Connection();
    connection->SetTransactIsolationLevel(c.level);
    connection->Open();
    EXPECT_EQ(QueryInteger(connection.get(), "SELECT CAST(MON$ISOLATION_MODE AS BIGINT) FROM MON$TRANSACTIONS "
                                             "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION"),
              c.mode)
        << c.level;
  }
  Ref<IZInterbase6Connection> connection = Connection();
  connection->SetTransactIsolationLevel(tiReadUncommitted);
  try {
    connection->Open();
    ADD_FAILURE() << "opened with read uncommitted";
  } catch (const EZSQLException& e) {
    EXPECT_EQ(e.Message(), "Isolation level do not capable");
  }
  // The refusal must leave no attachment, whatever Open had done by then.
  EXPECT_EQ(*connection->GetDBHandle(), 0u);
}

TEST_F(InterbaseConnection, WithoutIsolationTheConnectionsOwnTransactionOptionsApply) {
  CreateDatabase();
  // No isolation level is set, so the isc_tpb_ lines make up the transaction's options. Mode 0 is
  // the one tiSerializable gives in the test above, here reached through isc_tpb_consistency.
  Ref<IZInterbase6Connection> connection = Connection("isc_tpb_consistency;isc_tpb_wait");
  connection->Open();
  EXPECT_EQ(QueryInteger(connection.get(), "SELECT CAST(MON$ISOLATION_MODE AS BIGINT) FROM MON$TRANSACTIONS "
                                           "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION"),
            0);
}

TEST_F(InterbaseConnection, ATransactionThatCannotStartLeavesNothingAttached) {
  CreateDatabase();
  // Two isolation levels in one block fail the start of the transaction.
  Ref<IZInterbase6Connection> connection = Connection("isc_tpb_concurrency;isc_tpb_consistency");
  // The attachment itself is possible, as the file exists and the login is good; it is the start
  // of the transaction that fails, so Open has to take back what it has already done.
  EXPECT_THROW(connection->Open(), EZSQLException);
  EXPECT_TRUE(connection->IsClosed());
  EXPECT_EQ(*connection->GetDBHandle(), 0u);
  // The loader keeps its own count of attachments. A count left above zero would mean that a
  // database was attached and never released.
  EXPECT_EQ(InterbaseLibraryLoader(TZInterbaseClient::Firebird21).Attachments(), 0);
}

TEST_F(InterbaseConnection, ATableReservationKeepsOtherWritersOut) {
  CreateDatabase();
  // The nowait option matters: both connections live in one thread, so a second transaction that
  // waited for the lock would wait for ever, the first never getting the chance to end.
  const char* reserveT = "isc_tpb_concurrency;isc_tpb_nowait;isc_tpb_lock_write=T;isc_tpb_protected";
  Ref<IZInterbase6Connection> first = Connection(reserveT);
  // The first connection stays open to the end of the test, since its transaction holds the
  // reservation.
  first->Open();
  Ref<IZInterbase6Connection> second = Connection(reserveT);
  try {
    second->Open();
    ADD_FAILURE() << "two transactions reserved T for writing";
  } catch (const EZSQLException& e) {
    EXPECT_NE(e.Message().find("lock conflict"), AnsiString::npos) << e.Message();
  }
  EXPECT_TRUE(second->IsClosed());
}

TEST_F(InterbaseConnection, RetainingCommitsKeepTheTransactionAndShowTheRows) {
  CreateDatabase();
  Ref<IZInterbase6Connection> writer = Connection();
  writer->SetAutoCommit(false);
  writer->Open();
  // The value of the handle is copied. GetTrHandle answers a pointer, and keeping that would
  // compare the handle with itself later.
  const isc_tr_handle transaction = *writer->GetTrHandle();
  ASSERT_NE(transaction, 0u);
  Execute(writer.get(), "INSERT INTO T VALUES (1)");
  ScopedLog log;
  writer->Commit();
  // Nothing was written since the first commit, yet this one is carried out and logged too,
  // because a retaining commit leaves a transaction running that can be committed again.
  writer->Commit();
  EXPECT_EQ(*writer->GetTrHandle(), transaction);
  EXPECT_EQ(log->Messages(lcTransaction), (std::vector<AnsiString>{"TRANSACTION COMMIT", "TRANSACTION COMMIT"}));

  // A connection of its own sees only committed rows, so a count of 1 proves that the commit
  // reached the database although the writer's transaction goes on.
  Ref<IZInterbase6Connection> reader = Connection();
  reader->Open();
  EXPECT_EQ(QueryInteger(reader.get(), "SELECT CAST(COUNT(*) AS BIGINT) FROM T"), 1);

  // A retaining rollback undoes only what came after the commit.
  Execute(writer.get(), "INSERT INTO T VALUES (2)");
  writer->Rollback();
  EXPECT_EQ(*writer->GetTrHandle(), transaction);
  // The row 2 is gone and the row 1, committed earlier in the same transaction, is still there.
  EXPECT_EQ(QueryInteger(writer.get(), "SELECT CAST(COUNT(*) AS BIGINT) FROM T"), 1);
}

// In auto-commit each statement commits its own work: a commit or rollback
// of the user's would end nothing, so it is refused by name, and the rows
// the statements wrote stay.
TEST_F(InterbaseConnection, CommitAndRollbackInAutoCommitAreRefusedByName) {
  CreateDatabase();
  for (const char* properties : {"", "hard_commit=yes"}) {
    SCOPED_TRACE(properties);
    Ref<IZInterbase6Connection> writer = Connection(properties);
    writer->Open();
    writer->CreateStatement()->ExecuteUpdate("INSERT INTO T VALUES (1)");
    // The log starts after the insert, so a line in it could come only from the refused calls.
    ScopedLog log;
    ExpectCommitAndRollbackRefusedInAutoCommit(writer);
    EXPECT_TRUE(log->Messages(lcTransaction).empty());
    writer->CreateStatement()->ExecuteUpdate("INSERT INTO T VALUES (2)");
    Ref<IZInterbase6Connection> reader = Connection();
    reader->Open();
    // 1 + 2 = 3: the row written before the refusals and the one written after them are both
    // committed, once each.
    EXPECT_EQ(QueryInteger(reader.get(), "SELECT CAST(SUM(A) AS BIGINT) FROM T"), 3);
    // The next round works on the same file and expects the same sum, so the table is emptied
    // first.
    writer->CreateStatement()->ExecuteUpdate("DELETE FROM T");
  }
}

TEST_F(InterbaseConnection, HardCommitStartsEachTransactionWhenItIsNeeded) {
  CreateDatabase();
  ScopedLog log;
  Ref<IZInterbase6Connection> connection = Connection("hard_commit=yes");
  connection->SetAutoCommit(false);
  connection->Open();
  // In this mode Open only attaches. The first statement starts the transaction, which the log
  // shows further down.
  EXPECT_TRUE(log->Messages(lcTransaction).empty());
  // Nothing to end yet: no call, no log line.
  connection->Rollback();
  connection->Commit();
  EXPECT_TRUE(log->Messages(lcTransaction).empty());

  Execute(connection.get(), "INSERT INTO T VALUES (1)");
  EXPECT_EQ(log->Messages(lcTransaction), std::vector<AnsiString>{"TRANSACTION STARTED."});
  connection->Commit();
  EXPECT_EQ(log->Messages(lcTransaction).back(), "TRANSACTION COMMIT");
  // The commit really ended its transaction, so this statement has to start another; hence the
  // second "TRANSACTION STARTED." in the full list.
  Execute(connection.get(), "INSERT INTO T VALUES (2)");
  connection->Rollback();
  EXPECT_EQ(log->Messages(lcTransaction),
            (std::vector<AnsiString>{"TRANSACTION STARTED.", "TRANSACTION COMMIT", "TRANSACTION STARTED.",
                                     "TRANSACTION ROLLBACK"}));
  // Row 1 was committed and row 2 rolled back; had row 2 survived, the sum would be 3. The query
  // comes after the last look at the log because it needs a transaction of its own, which would
  // add a line.
  EXPECT_EQ(QueryInteger(connection.get(), "SELECT CAST(SUM(A) AS BIGINT) FROM T"), 1);
}

TEST_F(InterbaseConnection, CloseRollsBackWithoutAutoCommitAndDestroyingDetaches) {
  CreateDatabase();
  TZInterbaseNativeLibraryLoader& loader = InterbaseLibraryLoader(TZInterbaseClient::Firebird21);
  {
    Ref<IZInterbase6Connection> connection = Connection();
    connection->SetAutoCommit(false);
    connection->Open();
    EXPECT_EQ(loader.Attachments(), 1);
    Execute(connection.get(), "INSERT INTO T VALUES (1)");
    // Opening the log after the insert leaves just the line that Close writes.
    ScopedLog log;
    connection->Close();
    EXPECT_EQ(log->Messages(lcTransaction),
              std::vector<AnsiString>{"ROLLBACK TRANSACTION \"" + Path() + "\""});
    EXPECT_EQ(*connection->GetDBHandle(), 0u);
    // Opened again and left open on purpose: the end of the block drops the last reference, and
    // destroying the connection must detach it.
    connection->Open();
  }
  EXPECT_EQ(loader.Attachments(), 0);
  // isql reads the file once the program is detached. The prefix sets the count apart from any
  // other digits in its output.
  const std::string output = Isql(Path(), "SELECT 'rows:' || COUNT(*) FROM T;\n");
  EXPECT_NE(output.find("rows:0"), std::string::npos) << output;
}

// The engine must not be unloaded under an attachment with a statement: a
// program that ends while still attached ends cleanly.
TEST_F(InterbaseConnection, AnAttachmentLeftAtExitKeepsTheLibraryLoaded) {
  CreateDatabase();
  // The child calls the plain driver directly, as a connection object would detach by itself.
  // std::exit destroys static objects but not the locals of the block, so the attachment and its
  // prepared statement are still there while the program shuts down. The child exits with 0 only
  // if the prepare succeeded and gave a statement; a crash on the way out ends it by a signal,
  // which ExitedWithCode(0) does not accept.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const AnsiString path = Path();
  EXPECT_EXIT(
      {
        Ref<IZInterbasePlainDriver> plain = InterbaseDriver()->GetPlainDriver(EmbeddedUrl(path));
        ISC_STATUS_VECTOR status = {};
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        isc_stmt_handle statement = 0;
        const char dpb[] = {isc_dpb_version1};
        plain->isc_attach_database(status, static_cast<short>(path.size()), path.c_str(), &db, 1, dpb);
        plain->isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
        plain->isc_dsql_allocate_statement(status, &db, &statement);
        plain->isc_dsql_prepare(status, &tr, &statement, 0, "SELECT A FROM T", 3, nullptr);
        std::exit(status[1] == 0 && statement != 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(InterbaseConnection, TheEmbeddedProtocolAndPingOnAFile) {
  CreateDatabase();
  Ref<IZInterbase6Connection> connection = Connection("", "firebirdd-2.1");
  connection->Open();
  // 0 is the answer for a connection that is alive.
  EXPECT_EQ(connection->PingServer(), 0);
  // The table exists and is empty, so the embedded protocol reads the same file that
  // CreateDatabase made.
  EXPECT_EQ(QueryInteger(connection.get(), "SELECT CAST(COUNT(*) AS BIGINT) FROM T"), 0);
}

TEST_F(InterbaseConnection, Interbase5HasNoRetainingRollback) {
  CreateDatabase();
  // The list is replaced before the connection is made, because making one already loads the
  // library.
  InterbaseLibraryLoader(TZInterbaseClient::Interbase5).SetLibraries({"libfbclient.so.2"});
  Ref<IZInterbase6Connection> connection = Connection("", "interbase-5");
  connection->SetAutoCommit(false);
  connection->Open();
  EXPECT_EQ(connection->GetDialect(), 1);
  // The retaining commit exists for this client, so it passes; only its counterpart, the rollback
  // below, is refused.
  connection->Commit();
  try {
    connection->Rollback();
    ADD_FAILURE() << "rolled back retaining on Interbase 5";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "This version does not support isc_rollback_retaining");
  }
}

TEST(InterbaseSequence, TheGeneratorNameIsQuotedAsAName) {
  Ref<IZConnection> connection = DriverManager()->GetConnection("zdbc:firebird-2.1:////x.fdb");
  // The connection is never opened: a sequence only builds text. The quote inside the name is
  // doubled, so G"1 becomes "G""1". The current value is read by adding 0, which leaves the
  // generator where it is, and the next one by adding the step, 5.
  Ref<IZSequence> sequence = connection->CreateSequence("G\"1", 5);
  EXPECT_EQ(sequence->GetCurrentValueSQL(), " GEN_ID(\"G\"\"1\", 0) ");
  EXPECT_EQ(sequence->GetNextValueSQL(), " GEN_ID(\"G\"\"1\", 5) ");
}

}  // namespace
