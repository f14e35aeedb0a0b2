// The lookup indexes a start creates beside the schema.
#include "Tvumoindexes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DbTestSupport.h"
#include "Sqlclass.h"

namespace {

std::set<std::string> Rows(const std::string& sql) {
  std::set<std::string> values;
  const int32_t rows = DBConnection->Exec(sql);
  for (int32_t row = 0; row < rows; ++row) {
    std::string value;
    DBConnection->GetValue(0, row, value);
    values.insert(value);
  }
  return values;
}

std::set<std::string> Names(const std::vector<TLookupIndex>& indexes) {
  std::set<std::string> names;
  for (const TLookupIndex& index : indexes) names.insert(index.Name);
  return names;
}

const std::string kSchemaBesideIndexes =
    "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master WHERE type != 'index' OR name "
    "NOT "
    "LIKE 'vumo\\_idx\\_%' ESCAPE '\\'";

TEST(LookupIndexes, AreCreatedOnceWhenMissingAndChangeNothingElse) {
  TestProgramFolder folder;
  const std::set<std::string> schema = Rows(kSchemaBesideIndexes);
  const std::set<std::string> version = Rows("SELECT DBVersion FROM VUMOConfiguration");

  const std::vector<TLookupIndex> missing = MissingLookupIndexes(*DBConnection);
  EXPECT_EQ(Names(missing), Names(LookupIndexes()));  // the factory database holds none
  for (const TLookupIndex& index : LookupIndexes())
    EXPECT_EQ(std::string(index.Name).rfind("vumo_idx_", 0), 0u) << index.Name;
  std::size_t done = 0;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, missing, [&] { ++done; }));
  EXPECT_EQ(done, LookupIndexes().size());

  EXPECT_TRUE(MissingLookupIndexes(*DBConnection).empty());
  EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE name LIKE 'vumo\\_idx\\_%' ESCAPE '\\'"),
            Names(LookupIndexes()));
  // No schema version: tables, views and the version an older program reads
  // stay as they were.
  EXPECT_EQ(Rows(kSchemaBesideIndexes), schema);
  EXPECT_EQ(Rows("SELECT DBVersion FROM VUMOConfiguration"), version);
  EXPECT_EQ(DBConnection->CheckDatabase(), TSQL::TCheck::Sound);
  // Creating them again changes nothing and fails nothing.
  EXPECT_TRUE(CreateLookupIndexes(*DBConnection, LookupIndexes()));
}

TEST(LookupIndexes, OneThatCannotBeMadeLeavesTheOthersAndIsMissingStill) {
  TestProgramFolder folder;
  ASSERT_GE(DBConnection->Exec("DROP TABLE GlueBadge"), 0);
  EXPECT_FALSE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  EXPECT_EQ(Names(MissingLookupIndexes(*DBConnection)),
            (std::set<std::string>{"vumo_idx_GlueBadge_BIAID", "vumo_idx_GlueBadge_Number"}));
}

}  // namespace

// The planner is told of a large workshop in every file: a row for every
// index of the schema and of the start, and for nothing else, laid in once
// and read by the connection at once.
TEST(LookupStatistics, NameEveryIndexAreLaidInOnceAndPlannedWith) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  std::set<std::string> told, tables;
  for (const TLookupStatistic& s : LookupStatistics()) {
    (s.Index ? told : tables).insert(s.Index ? s.Index : s.Table);
    if (s.Index) {
      EXPECT_TRUE(tables.contains(s.Table)) << s.Index << ": its table's row comes first";
    }
  }
  // The catalogue's small tables keep the engine's own guesses.
  EXPECT_EQ(
      told,
      Rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name NOT IN "
           "('VehicleManufacturer', 'VehicleMode', 'VehicleType')"));

  EXPECT_FALSE(LookupStatisticsLaidIn(*DBConnection));  // the factory database holds none
  const std::string query =
      "EXPLAIN QUERY PLAN SELECT ID FROM Vehicle WHERE VehicleGroupID = 3 AND KBA2 = '0603'";
  ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
  EXPECT_TRUE(LookupStatisticsLaidIn(*DBConnection));
  ASSERT_EQ(DBConnection->Exec(query), 1);
  std::string plan;
  DBConnection->GetValue(3, 0, plan);
  EXPECT_EQ(plan, "SEARCH Vehicle USING INDEX vumo_idx_Vehicle_KBA2 (KBA2=?)");

  // A row changed by anyone is put back as it was; laying them in again
  // changes nothing.
  ASSERT_GE(DBConnection->Exec("UPDATE sqlite_stat1 SET stat = '10 10' WHERE idx = 'vumo_idx_Vehicle_KBA2'"),
            0);
  EXPECT_FALSE(LookupStatisticsLaidIn(*DBConnection));
  ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
  ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
  EXPECT_TRUE(LookupStatisticsLaidIn(*DBConnection));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM sqlite_stat1"),
            std::set<std::string>{std::to_string(LookupStatistics().size())});
  EXPECT_EQ(DBConnection->CheckDatabase(), TSQL::TCheck::Sound);
}
