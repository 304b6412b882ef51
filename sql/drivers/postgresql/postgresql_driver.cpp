// The PostgreSQL driver and its registration with the driver manager for the
// whole run of the program.

#include "sql/drivers/postgresql/postgresql_driver.h"

#include "sql/core/dbc/dbc_utils.h"
#include "sql/core/dbc/driver_manager.h"
#include "sql/drivers/postgresql/postgresql_connection.h"
#include "sql/drivers/postgresql/postgresql_tokenizer.h"

// Both client generations are held side by side from construction. A connection request matches
// the URL's protocol against the supported list, picks and initialises one of the two, and hands
// it with the parsed URL to a new connection. The tokenizer is made on first request and then
// shared, as it depends on no session.
TZPostgreSQLDriver::TZPostgreSQLDriver()
    : plainDriver7_(MakeRef<TZPostgreSQL7PlainDriver>()), plainDriver8_(MakeRef<TZPostgreSQL8PlainDriver>()) {}

TZStringDynArray TZPostgreSQLDriver::GetSupportedProtocols() {
  return {"postgresql", plainDriver7_->GetProtocol(), plainDriver8_->GetProtocol()};
}

Ref<IZPostgreSQLPlainDriver> TZPostgreSQLDriver::GetPlainDriver(const AnsiString& url) {
  const AnsiString protocol = ExtractUrlProtocol(url, GetSupportedProtocols());
  // Only the 7.x name is tested, so the bare "postgresql", which equals neither plain driver's own
  // protocol, falls through to the 8.x driver.
  Ref<IZPostgreSQLPlainDriver> result = protocol == plainDriver7_->GetProtocol() ? plainDriver7_ : plainDriver8_;
  result->Initialize();
  return result;
}

Ref<IZConnection> TZPostgreSQLDriver::Connect(const AnsiString& url, TStrings* properties) {
  Ref<IZPostgreSQLPlainDriver> plainDriver = GetPlainDriver(url);
  TZConnectionUrl parts(url, properties);
  return NewConnection<TZPostgreSQLConnection>(parts, plainDriver);
}

// A session of the driver reads a '...' literal by the standard.
Ref<IZTokenizer> TZPostgreSQLDriver::GetTokenizer() {
  if (!Tokenizer) Tokenizer = MakeRef<TZPostgreSQLTokenizer>(true);
  return Tokenizer;
}

Ref<IZStatementAnalyser> TZPostgreSQLDriver::GetStatementAnalyser() {
  return MadeOnce<TZPostgreSQLStatementAnalyser>(Analyser);
}

Ref<TZPostgreSQLDriver> PostgreSQLDriver() { return TheDriver<TZPostgreSQLDriver>(); }

void RegisterPostgreSQLDriver() { DriverManager()->RegisterDriver(PostgreSQLDriver()); }
