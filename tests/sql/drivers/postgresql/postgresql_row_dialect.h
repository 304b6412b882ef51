// The PostgreSQL dialect of the row-identity oracle (row_oracle.h), judged
// by psql whichever driver posts: column kinds whose values the server's
// "=" takes as equal though they are stored apart (citext, a collation that
// ignores case and accents), trailing blanks in char and varchar, bytes, a
// numeric of more places than a double keeps, floating point, a time stamp
// a microsecond apart, NULLs.
#pragma once

#include <string>

#include "tests/fixtures/postgresql/server.h"
#include "tests/sql/drivers/row_oracle.h"

namespace row_oracle {

// citext and the collation vx_ci_ai come with the fixture's database.
inline Dialect PostgreSQLRowDialect(std::function<std::string(const std::string&)> client) {
  // No "::" casts: the query's text would read ":text" as a parameter.
  const std::string text = "upper(encode(convert_to(CAST($ AS text), 'UTF8'), 'hex'))";
  Dialect dialect;
  dialect.kinds = {
      {"citext", {"'a'", "'A'", "'b'"}, {0, 0, 1}, text},
      {"varchar(5) COLLATE vx_ci_ai", {"'a'", "'A'", "'á'", "'b'"}, {0, 0, 0, 1}, text},
      {"char(5)", {"'a'", "'a '", "'b'"}, {}, text},
      {"varchar(5)", {"'a'", "'a '", "NULL"}, {}, text},
      // A text or bytea is a stream, which a row condition may leave out.
      {"text", {"'one'", "'two'"}, {0, 0}, text},
      {"bytea", {"'\\x01'", "'\\x0100'", "NULL"}, {0, 0, 0}, "upper(encode($, 'hex'))"},
      {"numeric(40,30)", {"1.000000000000000000000000000001", "1.000000000000000000000000000002", "NULL"}},
      {"double precision", {"0.1", "0.30000000000000004", "NULL"}},
      {"real", {"0.1", "0.2"}},
      {"timestamp(6)", {"'2001-01-01 10:00:00'", "'2001-01-01 10:00:00.000001'", "NULL"}},
      {"integer", {"1", "2"}},
  };
  dialect.keyType = "integer";
  dialect.plainJudge = "CAST($ AS text)";
  const std::string owner = PostgreSQLServer::Get().user;
  dialect.create = [owner](const std::string& table, const std::string& columns) {
    return "DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (" + columns + "); ALTER TABLE " + table +
           " OWNER TO " + owner + ";\n";
  };
  dialect.drop = [](const std::string& table) { return "DROP TABLE IF EXISTS " + table + ";"; };
  dialect.client = [client](const std::string& script) { return client("SET client_encoding = 'UTF8'; " + script); };
  return dialect;
}

}  // namespace row_oracle
