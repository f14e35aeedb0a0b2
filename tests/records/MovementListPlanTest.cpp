// The stock book's movement lists are planned with the indexes a start
// makes: the movements are read once, and each one's badge row, inspection
// and vehicle are looked up, never found by a scan per movement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Lists.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"

namespace {

TEST(MovementListPlan, EveryKindAndOrderReadsTheMovementsOnceAndLooksUpTheRest) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  for (TMovementKind kind : {TMovementKind::All, TMovementKind::AU, TMovementKind::GAP,
                             TMovementKind::Particle, TMovementKind::Glue}) {
    TMovementList list;
    list.SetKind(kind);
    for (int column = 0; column < int(list.Query().columns.size()); ++column)
      for (bool descending : {true, false}) {
        list.Sort(column, descending);
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(kind) << ", column " << column << ", descending " << descending);
        const std::vector<std::string> statements =
            StatementsRunBy([&] { EXPECT_GE(list.Each(TDBToolkit(), [](const TMovementRow&) {}), 0); });
        ASSERT_FALSE(statements.empty());
        for (const std::string& sql : statements) {
          const std::vector<std::string> plan =
              QueryPlanWithLookupIndexes(sql, size_t(std::count(sql.begin(), sql.end(), '?')));
          ASSERT_FALSE(plan.empty()) << sql;
          // The one scan allowed is of the movements themselves.
          for (const std::string& line : plan)
            EXPECT_TRUE(!line.starts_with("SCAN") || line.starts_with("SCAN bi")) << line << "\n" << sql;
        }
      }
  }
}

}  // namespace
