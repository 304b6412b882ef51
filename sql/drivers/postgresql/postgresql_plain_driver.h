// The plain drivers of libpq: IZPostgreSQLPlainDriver is the one road from
// the driver to the client library, served by one class per client
// generation from a copy of its loader's table. Types are declared as libpq
// declares them; nothing is linked.
#pragma once

#include <cstddef>
#include <cstdio>

#include "sql/drivers/postgresql/postgresql_binding.h"
#include "sql/drivers/postgresql/postgresql_client_types.h"

// libpq's header makes PQfreeNotify a macro for PQfreemem; in a source that
// includes that header first, the member below must keep its name.
#undef PQfreeNotify

// Every operation named after a libpq function calls it with the same
// arguments and passes its result on. Calling a function the loaded library
// does not export raises EZSQLException "Unsupported operation".
class IZPostgreSQLPlainDriver : public virtual IZPlainDriver {
public:
  // The bytes as a quoted bytea literal ('...'), escaped by the library.
  virtual AnsiString EscapeBytea(const AnsiString& value, PGconn* handle) = 0;
  // The bytes of a bytea value as the server sends it (escape or hex form).
  virtual AnsiString UnescapeBytea(const AnsiString& value) = 0;

  // A failed connection still gives a handle, and null comes back when memory runs out. Success is
  // therefore judged by PQstatus, and a failed handle must also go through PQfinish or it leaks.
  virtual PGconn* PQconnectdb(const char* connInfo) = 0;
  virtual PGconn* PQsetdbLogin(const char* host, const char* port, const char* options, const char* tty,
                               const char* dbName, const char* login, const char* password) = 0;
  virtual PQconninfoOption* PQconndefaults() = 0;
  // Frees the handle as well as closing the session, so neither it nor the strings got from it,
  // such as PQdb or PQerrorMessage, may be used afterwards.
  virtual void PQfinish(PGconn* handle) = 0;
  // The handle stays the same but the server session is a new one: settings, temporary tables and
  // open large object descriptors of the old session are gone.
  virtual void PQreset(PGconn* handle) = 0;
  // A result of 1 says that the request was sent, not that the query stopped. The query's result
  // must still be fetched, and may be a normal one if the cancel came too late.
  virtual int PQrequestCancel(PGconn* handle) = 0;
  // This string and those of the getters that follow belong to the handle: copy what must outlive
  // it, and never free them.
  virtual const char* PQdb(PGconn* handle) = 0;
  virtual const char* PQuser(PGconn* handle) = 0;
  virtual const char* PQpass(PGconn* handle) = 0;
  virtual const char* PQhost(PGconn* handle) = 0;
  virtual const char* PQport(PGconn* handle) = 0;
  virtual const char* PQtty(PGconn* handle) = 0;
  virtual const char* PQoptions(PGconn* handle) = 0;
  // A null handle reads as a bad connection, so the result of PQconnectdb can be passed here
  // unchecked.
  virtual TZPgConnStatus PQstatus(PGconn* handle) = 0;
  // The text describes the latest operation on this connection, and a later call may replace it.
  // Copy it before doing further work, a ROLLBACK for instance.
  virtual const char* PQerrorMessage(PGconn* handle) = 0;
  // Negative when no connection is open, so check it before waiting on it with select or poll.
  virtual int PQsocket(PGconn* handle) = 0;
  virtual int PQbackendPID(PGconn* handle) = 0;
  // Null, as for an unknown name, when the library lacks it.
  virtual const char* PQparameterStatus(PGconn* handle, const char* name) = 0;
  // Answered from the state libpq keeps for the connection, without a round trip to the server.
  virtual TZPgTransactionStatus PQtransactionStatus(PGconn* handle) = 0;
  // The stream stays the caller's and must remain open until PQuntrace, since libpq goes on
  // writing to it.
  virtual void PQtrace(PGconn* handle, FILE* stream) = 0;
  virtual void PQuntrace(PGconn* handle) = 0;
  // Returns the previous processor so that it can be put back; a null processor changes nothing
  // and just reads the current one. Results keep the processor and arg too, so arg must outlive
  // both the connection and the results made from it.
  virtual PQnoticeProcessor PQsetNoticeProcessor(PGconn* handle, PQnoticeProcessor processor, void* arg) = 0;
  // The caller owns the result and must PQclear it, error results included. With several
  // statements in one query, the result of the last one executed comes back. Null is possible, and
  // PQresultStatus reads it as a fatal error.
  virtual PGresult* PQexec(PGconn* handle, const char* query) = 0;
  // Null when nothing is queued. It does not read the socket, so without a query in between
  // PQconsumeInput must run first; a notification returned belongs to the caller.
  virtual PGnotify* PQnotifies(PGconn* handle) = 0;
  // The memory came from the client library's allocator and must go back to it; on Windows the
  // program's own free may work on another heap.
  virtual void PQfreeNotify(PGnotify* notify) = 0;
  // Returns 1 when the query was sent and 0 on failure. PQgetResult must then be called until it
  // gives null before another query can be sent on this handle.
  virtual int PQsendQuery(PGconn* handle, const char* query) = 0;
  virtual PGresult* PQgetResult(PGconn* handle) = 0;
  // A result of 1 means PQgetResult would block. It reads nothing itself, so a loop that polls it
  // without PQconsumeInput never ends.
  virtual int PQisBusy(PGconn* handle) = 0;
  virtual int PQconsumeInput(PGconn* handle) = 0;
  // Gives 0 for a whole line, 1 when the buffer filled before the line ended, and EOF at the end
  // of input. The caller must recognise the closing line "\." itself.
  virtual int PQgetline(PGconn* handle, char* buffer, int length) = 0;
  // Here 0 is success and EOF failure, the reverse of PQsendQuery. No line break is added, so the
  // text must bring its own.
  virtual int PQputline(PGconn* handle, const char* text) = 0;
  // Returns -1 at the end of the copy, 0 when no data is ready yet, else the number of bytes
  // stored, which have no terminating zero.
  virtual int PQgetlineAsync(PGconn* handle, char* buffer, int length) = 0;
  virtual int PQputnbytes(PGconn* handle, const char* buffer, int count) = 0;
  virtual int PQendcopy(PGconn* handle) = 0;
  // No size is passed for resultBuffer, so the caller must make it large enough for whatever the
  // function returns.
  virtual PGresult* PQfn(PGconn* handle, int functionId, int* resultBuffer, int* resultLength, int resultIsInt,
                         const TZPgArgBlock* args, int argCount) = 0;
  virtual TZPgExecStatus PQresultStatus(const PGresult* result) = 0;
  virtual const char* PQresultErrorMessage(const PGresult* result) = 0;
  // The 7.x binding answers "" without calling the library.
  virtual const char* PQresultErrorField(const PGresult* result, int fieldCode) = 0;
  virtual int PQntuples(const PGresult* result) = 0;
  virtual int PQnfields(const PGresult* result) = 0;
  virtual int PQbinaryTuples(const PGresult* result) = 0;
  virtual const char* PQfname(const PGresult* result, int column) = 0;
  // The name is folded to lower case unless it is in double quotes: Total finds a column total,
  // while "Total" with its quotes finds Total. An unmatched name gives -1.
  virtual int PQfnumber(const PGresult* result, const char* name) = 0;
  virtual Oid PQftype(const PGresult* result, int column) = 0;
  virtual int PQfsize(const PGresult* result, int column) = 0;
  // The modifier is -1 when the column has none, as for a numeric declared without precision and
  // scale.
  virtual int PQfmod(const PGresult* result, int column) = 0;
  virtual const char* PQcmdStatus(PGresult* result) = 0;
  virtual Oid PQoidValue(const PGresult* result) = 0;
  virtual const char* PQoidStatus(const PGresult* result) = 0;
  // The count comes as text, and is empty for a command that reports no rows, so it cannot be
  // parsed unchecked.
  virtual const char* PQcmdTuples(PGresult* result) = 0;
  // Rows and columns count from 0, unlike the result set's, which count from 1. An SQL NULL reads
  // as an empty string, so PQgetisnull must tell the two apart. The pointer is into the result and
  // dies with PQclear.
  virtual const char* PQgetvalue(const PGresult* result, int row, int column) = 0;
  virtual int PQgetlength(const PGresult* result, int row, int column) = 0;
  virtual int PQgetisnull(const PGresult* result, int row, int column) = 0;
  virtual void PQclear(PGresult* result) = 0;
  virtual PGresult* PQmakeEmptyPGresult(PGconn* handle, TZPgExecStatus status) = 0;
  // The descriptor is valid until the transaction ends, so open, reads, writes and close must
  // share one transaction block. Failure is negative; 0 is a valid descriptor.
  virtual int lo_open(PGconn* handle, Oid oid, int mode) = 0;
  virtual int lo_close(PGconn* handle, int fd) = 0;
  // May return fewer bytes than asked for, 0 at the end of the object and a negative number on
  // failure.
  virtual int lo_read(PGconn* handle, int fd, char* buffer, std::size_t length) = 0;
  virtual int lo_write(PGconn* handle, int fd, const char* buffer, std::size_t length) = 0;
  // Offset and returned position are ints, so positions from 2,147,483,648 bytes on cannot be
  // expressed here.
  virtual int lo_lseek(PGconn* handle, int fd, int offset, int whence) = 0;
  // Failure is the Oid 0, not a negative number: Oid is unsigned.
  virtual Oid lo_creat(PGconn* handle, int mode) = 0;
  virtual int lo_tell(PGconn* handle, int fd) = 0;
  virtual int lo_unlink(PGconn* handle, Oid oid) = 0;
  // The file is read on the client's machine, not the server's, and lo_export likewise writes
  // there.
  virtual Oid lo_import(PGconn* handle, const char* fileName) = 0;
  virtual int lo_export(PGconn* handle, Oid oid, const char* fileName) = 0;
};

// The forwarding both generations share; they differ in name, loader and
// whether the library is asked for error fields.
class TZPostgreSQLBasePlainDriver : public TZAbstractObject, public virtual IZPostgreSQLPlainDriver {
public:
  void Initialize() override;
  // libpq's own escaping: with the connection's settings when there is a
  // handle and the library has PQescapeByteaConn, else without them.
  AnsiString EscapeBytea(const AnsiString& value, PGconn* handle) override;
  AnsiString UnescapeBytea(const AnsiString& value) override;

  PGconn* PQconnectdb(const char* connInfo) override;
  PGconn* PQsetdbLogin(const char* host, const char* port, const char* options, const char* tty,
                       const char* dbName, const char* login, const char* password) override;
  PQconninfoOption* PQconndefaults() override;
  void PQfinish(PGconn* handle) override;
  void PQreset(PGconn* handle) override;
  int PQrequestCancel(PGconn* handle) override;
  const char* PQdb(PGconn* handle) override;
  const char* PQuser(PGconn* handle) override;
  const char* PQpass(PGconn* handle) override;
  const char* PQhost(PGconn* handle) override;
  const char* PQport(PGconn* handle) override;
  const char* PQtty(PGconn* handle) override;
  const char* PQoptions(PGconn* handle) override;
  TZPgConnStatus PQstatus(PGconn* handle) override;
  const char* PQerrorMessage(PGconn* handle) override;
  int PQsocket(PGconn* handle) override;
  int PQbackendPID(PGconn* handle) override;
  const char* PQparameterStatus(PGconn* handle, const char* name) override;
  TZPgTransactionStatus PQtransactionStatus(PGconn* handle) override;
  void PQtrace(PGconn* handle, FILE* stream) override;
  void PQuntrace(PGconn* handle) override;
  PQnoticeProcessor PQsetNoticeProcessor(PGconn* handle, PQnoticeProcessor processor, void* arg) override;
  PGresult* PQexec(PGconn* handle, const char* query) override;
  PGnotify* PQnotifies(PGconn* handle) override;
  void PQfreeNotify(PGnotify* notify) override;
  int PQsendQuery(PGconn* handle, const char* query) override;
  PGresult* PQgetResult(PGconn* handle) override;
  int PQisBusy(PGconn* handle) override;
  int PQconsumeInput(PGconn* handle) override;
  int PQgetline(PGconn* handle, char* buffer, int length) override;
  int PQputline(PGconn* handle, const char* text) override;
  int PQgetlineAsync(PGconn* handle, char* buffer, int length) override;
  int PQputnbytes(PGconn* handle, const char* buffer, int count) override;
  int PQendcopy(PGconn* handle) override;
  PGresult* PQfn(PGconn* handle, int functionId, int* resultBuffer, int* resultLength, int resultIsInt,
                 const TZPgArgBlock* args, int argCount) override;
  TZPgExecStatus PQresultStatus(const PGresult* result) override;
  const char* PQresultErrorMessage(const PGresult* result) override;
  const char* PQresultErrorField(const PGresult* result, int fieldCode) override;
  int PQntuples(const PGresult* result) override;
  int PQnfields(const PGresult* result) override;
  int PQbinaryTuples(const PGresult* result) override;
  const char* PQfname(const PGresult* result, int column) override;
  int PQfnumber(const PGresult* result, const char* name) override;
  Oid PQftype(const PGresult* result, int column) override;
  int PQfsize(const PGresult* result, int column) override;
  int PQfmod(const PGresult* result, int column) override;
  const char* PQcmdStatus(PGresult* result) override;
  Oid PQoidValue(const PGresult* result) override;
  const char* PQoidStatus(const PGresult* result) override;
  const char* PQcmdTuples(PGresult* result) override;
  const char* PQgetvalue(const PGresult* result, int row, int column) override;
  int PQgetlength(const PGresult* result, int row, int column) override;
  int PQgetisnull(const PGresult* result, int row, int column) override;
  void PQclear(PGresult* result) override;
  PGresult* PQmakeEmptyPGresult(PGconn* handle, TZPgExecStatus status) override;
  int lo_open(PGconn* handle, Oid oid, int mode) override;
  int lo_close(PGconn* handle, int fd) override;
  int lo_read(PGconn* handle, int fd, char* buffer, std::size_t length) override;
  int lo_write(PGconn* handle, int fd, const char* buffer, std::size_t length) override;
  int lo_lseek(PGconn* handle, int fd, int offset, int whence) override;
  Oid lo_creat(PGconn* handle, int mode) override;
  int lo_tell(PGconn* handle, int fd) override;
  int lo_unlink(PGconn* handle, Oid oid) override;
  Oid lo_import(PGconn* handle, const char* fileName) override;
  int lo_export(PGconn* handle, Oid oid, const char* fileName) override;

protected:
  // Keeps the reference and loads nothing, so a driver can be constructed before the client
  // library is touched.
  explicit TZPostgreSQLBasePlainDriver(TZPostgreSQLNativeLibraryLoader& loader) : loader_(loader) {}

  // The bound address of entry, or EZSQLException "Unsupported operation".
  void* Entry(TZPgEntry entry) const;
  // The way to ask about an optional function without an exception, where Entry would raise one.
  bool HasEntry(TZPgEntry entry) const;

private:
  // Not owned: the loader must outlive the driver.
  TZPostgreSQLNativeLibraryLoader& loader_;
  TZPgEntryTable entries_;
};

class TZPostgreSQL7PlainDriver : public TZPostgreSQLBasePlainDriver {
public:
  // Tests hand in a loader of their own; the program uses PostgreSQL7Loader.
  explicit TZPostgreSQL7PlainDriver(TZPostgreSQLNativeLibraryLoader& loader = PostgreSQL7Loader())
      : TZPostgreSQLBasePlainDriver(loader) {}
  AnsiString GetProtocol() override { return "postgresql-7"; }
  AnsiString GetDescription() override { return "Native Plain Driver for PostgreSQL 7.x"; }
  // With a constant empty answer the SQLSTATE cannot be had from this driver, so callers have to
  // manage with PQresultErrorMessage.
  const char* PQresultErrorField(const PGresult* result, int fieldCode) override;
};

class TZPostgreSQL8PlainDriver : public TZPostgreSQLBasePlainDriver {
public:
  // The default argument is evaluated at a construction without a loader, so passing one leaves
  // PostgreSQL8Loader uncalled.
  explicit TZPostgreSQL8PlainDriver(TZPostgreSQLNativeLibraryLoader& loader = PostgreSQL8Loader())
      : TZPostgreSQLBasePlainDriver(loader) {}
  AnsiString GetProtocol() override { return "postgresql-8"; }
  AnsiString GetDescription() override { return "Native Plain Driver for PostgreSQL 8.x"; }
};
