// How a caller's statement may touch the session settings the connection
// fixes at connect (see TZPostgreSQLConnection::SetUpSession).
#pragma once

#include "platform/rtl/strings.h"

// Whether the statement's first keyword, after blanks and comments, is SET,
// RESET or DISCARD: a statement that may bring a server's or role's setting
// back over the session's own.
bool ChangesSessionSettings(const AnsiString& sql);
