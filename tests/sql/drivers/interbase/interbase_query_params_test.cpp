// A query component's parameters into a Firebird TIME and TIMESTAMP, judged
// by isql-fb: a TIME keeps no day, so a moment with one is refused by name
// and stores nothing, as a DATE refuses a time of day; a time parameter gives
// its time of day, every tick of it, and no TIMESTAMP, which would take the
// server's date for it.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/rtl/datetime.h"
#include "sql/dataset/query.h"
#include "tests/sql/drivers/interbase/firebird_session.h"

namespace {

using interbase_test::ServerIsql;

TEST(FirebirdQueryParameters, ATimeTakesATimeOfDayAndRefusesAMomentWithADay) {
  ServerIsql("RECREATE TABLE QPT (ID INTEGER, T TIME, S TIMESTAMP);\n");
  TZConnection* connection = interbase_test::OpenSession("UTF8");
  const double day = EncodeDate(2024, 2, 29), noon = EncodeTime(12, 0, 0, 0), tick = 1.0 / 86400 / 10000;
  const struct {
    const char* column;
    TFieldType type;
    double value;
    const char* stored;  // as isql-fb shows it; nullptr for a refusal
  } cases[] = {
      {"T", ftDateTime, day + noon, nullptr},
      {"T", ftTimeStamp, day + noon + tick, nullptr},
      {"T", ftDate, day, nullptr},
      {"T", ftDateTime, noon + tick, "12:00:00.0001"},
      {"T", ftTime, day + noon + 2 * tick, "12:00:00.0002"},
      {"S", ftTime, noon, nullptr},
      {"S", ftDateTime, day + noon, "2024-02-29 12:00:00.0000"},
  };
  for (int id = 0; id < static_cast<int>(std::size(cases)); ++id) {
    SCOPED_TRACE(id);
    auto query = std::make_unique<TZQuery>(nullptr);
    query->SetConnection(connection);
    query->SQL().Add(std::string("INSERT INTO QPT (ID, ") + cases[id].column + ") VALUES (:ID, :V)");
    query->Params().RequireParam("ID")->SetValueAsInteger(id);
    TParam* param = query->Params().RequireParam("V");
    param->SetValueAsDateTime(cases[id].value);
    param->SetDataType(cases[id].type);
    try {
      query->ExecuteSQL();
      EXPECT_TRUE(cases[id].stored) << "stored changed";
    } catch (const Exception& e) {
      EXPECT_FALSE(cases[id].stored) << e.Message();
      EXPECT_TRUE(e.Message().find("of parameter 2 has a day, which its column (TIME) drops") != std::string::npos ||
                  e.Message().find("of parameter 2 is a time of day, to which its column (TIMESTAMP) would add") !=
                      std::string::npos)
          << e.Message();
    }
  }
  connection->Free();
  std::vector<std::string> rows;
  std::istringstream lines(ServerIsql(
      "SELECT 'r:' || ID || '|' || COALESCE(CAST(T AS VARCHAR(30)), CAST(S AS VARCHAR(30))) FROM QPT ORDER BY ID;\n"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("r:", 0) == 0) rows.push_back(line.substr(2, line.find_last_not_of(' ') - 1));
  EXPECT_EQ(rows, (std::vector<std::string>{"3|12:00:00.0001", "4|12:00:00.0002", "6|2024-02-29 12:00:00.0000"}));
}

}  // namespace
