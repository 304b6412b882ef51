// A query component's parameters into a Firebird TIME, judged by isql-fb: a
// TIME keeps no day, so a moment with one is refused by name and stores
// nothing, as a DATE refuses a time of day; a time parameter gives its time
// of day, every tick of it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "platform/rtl/datetime.h"
#include "sql/dataset/query.h"
#include "tests/sql/drivers/interbase/firebird_session.h"

namespace {

using interbase_test::ServerIsql;

TEST(FirebirdQueryParameters, ATimeTakesATimeOfDayAndRefusesAMomentWithADay) {
  ServerIsql("RECREATE TABLE QPT (ID INTEGER, T TIME);\n");
  TZConnection* connection = interbase_test::OpenSession("UTF8");
  const double day = EncodeDate(2024, 2, 29), noon = EncodeTime(12, 0, 0, 0), tick = 1.0 / 86400 / 10000;
  const struct {
    TFieldType type;
    double value;
    const char* stored;  // as isql-fb shows it; nullptr for a refusal
  } cases[] = {
      {ftDateTime, day + noon, nullptr},
      {ftTimeStamp, day + noon + tick, nullptr},
      {ftDate, day, nullptr},
      {ftDateTime, noon + tick, "12:00:00.0001"},
      {ftTime, day + noon + 2 * tick, "12:00:00.0002"},
  };
  {
    auto query = std::make_unique<TZQuery>(nullptr);
    query->SetConnection(connection);
    query->SQL().Add("INSERT INTO QPT (ID, T) VALUES (:ID, :T)");
    for (int id = 0; id < static_cast<int>(std::size(cases)); ++id) {
      SCOPED_TRACE(id);
      query->Params().RequireParam("ID")->SetValueAsInteger(id);
      TParam* param = query->Params().RequireParam("T");
      param->SetValueAsDateTime(cases[id].value);
      param->SetDataType(cases[id].type);
      try {
        query->ExecuteSQL();
        EXPECT_TRUE(cases[id].stored) << "a moment's day dropped";
      } catch (const Exception& e) {
        EXPECT_FALSE(cases[id].stored) << e.Message();
        EXPECT_NE(e.Message().find("of parameter 2 has a day, which its column (TIME) drops"), std::string::npos)
            << e.Message();
      }
    }
  }
  connection->Free();
  std::vector<std::string> rows;
  std::istringstream lines(ServerIsql("SELECT 'r:' || ID || '|' || T FROM QPT ORDER BY ID;\n"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("r:", 0) == 0) rows.push_back(line.substr(2, line.find_last_not_of(' ') - 1));
  EXPECT_EQ(rows, (std::vector<std::string>{"3|12:00:00.0001", "4|12:00:00.0002"}));
}

}  // namespace
