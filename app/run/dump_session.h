// What the server says a dump's own session is doing. A dump that writes
// nothing for long may be waiting for a table another session holds locked
// (a long ALTER, LOCK TABLES ... WRITE) while the server answers all along;
// only a server that does not answer is reason to end it. The dump's
// session is found by its connection: the TCP port the dump program's socket
// goes out from, which the server lists with each client's address; over a
// unix socket, by its login, database and the table its statement names. The
// question goes over a connection of its own with short time limits, so a
// server that stopped answering holds it up only briefly.
#pragma once

#include "platform/rtl/strings.h"

class TZConnection;

// The state the server lists for a session of the process's connections
// (the dump program may open more than one) dumping the table when it is a
// wait for a lock (as "Waiting for table metadata lock"); empty when none
// waits for one or the server does not answer.
AnsiString DumpLockWait(const TZConnection& like, int pid, const AnsiString& table);
