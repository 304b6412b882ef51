// How a caller's SQL text may change the session settings a PostgreSQL
// connection fixes at connect (the native driver's and ADO's over psqlODBC).
#pragma once

#include <string_view>

// Whether the text, read outside quoted texts, quoted names, dollar-quoted
// bodies and comments, may bring a server's, role's or caller's setting over
// the session's own: a statement of a compound text opening with SET, RESET
// or DISCARD, a DO block (its body may do either), an EXECUTE of a prepared
// statement (its text, scanned when it was prepared, is not at hand), or
// set_config or pg_settings named anywhere. A function that changes a
// setting inside itself is not seen.
bool ChangesSessionSettings(std::string_view sql);
