// What the run reads back from the archives it made on an earlier day or an
// earlier run of the day: whether an archive opens or is whole, the text at the start of
// its first member, and the table a dump in it holds, as the dump itself
// names it (a part's archive name alone may belong to two tables).
#pragma once

#include <cstdint>

#include "platform/rtl/strings.h"

// True when the file is a ZIP archive whose directory reads and that holds
// at least one member.
bool ArchiveOpens(const AnsiString& archive);
// True when the archive opens and each member is a whole dump: read through,
// its data give the size and CRC its header records, and they end with the
// line the dump program writes last (an empty or cut-short dump, which an
// earlier version archived from a failed or killed dump, is none). An
// encrypted member, or one of another method than stored or deflated, is
// not whole.
bool ArchiveHoldsWholeDump(const AnsiString& archive);
// The first bytes (at most maxBytes) of the archive's first member; empty
// when it cannot be read.
AnsiString FirstMemberStart(const AnsiString& archive, std::int64_t maxBytes);
// The table the dump in the archive holds (from its "Dumping data" or
// "Table structure" comment), in Windows-1250; empty when it names none.
AnsiString DumpedTableOf(const AnsiString& archive);
