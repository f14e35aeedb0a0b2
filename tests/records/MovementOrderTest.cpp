// The badge window's movement lists in every sort: read part by part, each
// walking an index (and a slice of it at a time), they give the rows of the
// one statement ordered by the column and the ID, in the same order,
// whatever the stock book holds: codes no table names, texts of NULL, two
// codes of one text, deleted movements, seals of several prefixes, texts in
// byte order, movements of no vehicle, two vehicles of one plate, an empty
// plate, a seal of an AU and a particulate badge at once.
#include "Lists.h"

#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using TRows = std::vector<std::vector<std::string>>;

void Exec(const std::string& sql, const TSQLParams& values = {}) {
  ASSERT_TRUE(TDBToolkit().Exec(sql, values)) << sql;
}

// A stock book of every kind and its oddities, written at once.
void SeedStockBook() {
  TDBTransaction transaction;
  ASSERT_TRUE(transaction.Started());
  Exec("INSERT INTO BadgesReasons (ID, Reason) SELECT 20, Reason FROM BadgesReasons WHERE ID = 11");
  Exec("INSERT INTO BadgesReasons (ID, Reason) VALUES (21, NULL)");
  Exec("INSERT INTO BadgesTypes (ID, Type) VALUES (6, NULL)");
  // Two vehicles of one plate, an empty plate, one beyond ASCII, one of no
  // record; an AU of no vehicle and one of a vehicle that is gone.
  Exec(
      "INSERT INTO Vehicle (ID, LicensePlate) VALUES (1, 'HH-A 1'), (2, 'B-Z 9'), (3, ''), (4, 'a-b 1'), (5, "
      "'HH-A 1'), (6, 'Ö-X 1'), (7, 'K-Q 7')");
  Exec(
      "INSERT INTO AUs (ID, VehicleID, AUDate) VALUES (1, 1, '2019-01-01'), (2, 2, '2019-01-02'), (3, 4, "
      "'2019-01-03'), (4, 0, '2019-01-04'), (5, 5, '2019-01-05'), (6, 6, '2019-01-06'), (7, 99, "
      "'2019-01-07')");
  Exec(
      "INSERT INTO GAP (ID, VehicleID, GAPDate) VALUES (1, 2, '2019-01-01'), (2, 3, '2019-01-02'), (3, 5, "
      "'2019-01-03'), (4, 1, '2019-01-04')");
  const int types[] = {2, 2, 3, 4, 5, 2, 9, 6, 4, 3, 1, 5};
  const char* const dates[] = {"2019-03-01", "2019-03-01", "2018-12-31", "",
                               "2013-13-45", "2020-01-01", nullptr};
  const char* const comments[] = {"", "Zeta", "alpha", "Äpfel", nullptr, "alpha", "Ölwechsel"};
  const int reasons[] = {2, 6, 7, 11, 20, 21, 99, 0, 7, 12};
  const int counts[] = {-1, 10, -3, 0, -1, 5, -1};
  for (int i = 1; i <= 84; ++i) {
    const int type = types[i % 12];
    const char* date = dates[i % 7];
    const char* comment = comments[i % 7 == 3 ? 3 : (i * 5) % 7];
    Exec(
        "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, Comment, BadgeDate, BadgeReasonID, Deleted) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {i, type, counts[i % 7], comment ? TSQLParam(comment) : TSQLParam(),
         date ? TSQLParam(date) : TSQLParam(), i % 11 == 5 ? TSQLParam() : TSQLParam(reasons[i % 10]),
         i % 13 == 0 ? 1 : 0});
    switch (type) {
      case 2:
        if (i % 9 != 4)
          Exec("INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?, ?, ?)", {i, i % 8, 2018 + i % 3});
        if (i % 17 == 0)
          Exec("INSERT INTO InspectionBadge (BIID, AUID, BadgeYear) VALUES (?, 1, ?)", {i, 2009 + i % 2});
        break;
      case 3:
        // An issue of two seals of other prefixes, or one without a prefix;
        // a seal issued with an AU, or with a particulate badge.
        for (int seal = 0; seal < (i % 2 == 0 ? 2 : 1); ++seal)
          Exec(
              "INSERT INTO GlueBadge (BIID, BIAID, AUID, ParticleBadgeID, NumberPrefix, BadgeNumber) VALUES "
              "(1, ?, ?, ?, ?, ?)",
              {i, seal == 0 ? i % 8 : 0, seal == 1 ? 1 + i % 3 : 0,
               seal == 1    ? TSQLParam("A-B")
               : i % 6 == 3 ? TSQLParam()
                            : TSQLParam("K-L"),
               i * 10 + seal});
        break;
      case 4:
        if (i % 8 != 3) {
          const int colours[] = {2, 3, 4, 7, 0};
          Exec("INSERT INTO ParticleBadge (BIID, Color, VehicleID) VALUES (?, ?, ?)",
               {i, i % 5 == 4 ? TSQLParam() : TSQLParam(colours[i % 5]), i % 8});
        }
        break;
      case 5:
        Exec("INSERT INTO GAPBadge (BIID, GAPID) VALUES (?, ?)", {i, i % 3});
        break;
      case 1:
        Exec("INSERT INTO InspectionBadge (BIID, AUID, BadgeYear) VALUES (?, 1, ?)",
             {i, i % 2 ? TSQLParam(2009) : TSQLParam()});
        break;
      default:
        break;
    }
  }
  // A movement of another kind with an inspection badge of no year.
  Exec("INSERT INTO InspectionBadge (BIID, AUID, BadgeYear) VALUES (2, 1, NULL)");
  ASSERT_TRUE(transaction.Commit());
}

TRows RowsOf(const std::string& sql, const TSQLParams& values) {
  TRows rows;
  EXPECT_GE(
      TDBToolkit().SelectEach(sql, values, [&rows](const TDBRow& row) { rows.push_back(row.Values()); }), 0)
      << sql;
  return rows;
}

std::vector<std::string> IdsOf(const TRows& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.front());
  return ids;
}

struct TKindCase {
  const char* name;
  TMovementKind kind;
  const char* more = nullptr;  // what the stock book holds besides
};

const TKindCase kKinds[] = {
    {"All", TMovementKind::All},
    {"AU", TMovementKind::AU},
    {"GAP", TMovementKind::GAP},
    {"Particle", TMovementKind::Particle},
    {"Glue", TMovementKind::Glue},
    // A seal of an AU and a particulate badge at once: two plates in one.
    {"GlueOfBoth", TMovementKind::Glue, "UPDATE GlueBadge SET ParticleBadgeID = 2 WHERE AUID = 3"}};

// The grid's headers: each sorts by its own key (the column's expression).
const int kHeaders = 7;

class StockMovementOrder : public ::testing::TestWithParam<TKindCase> {};

TEST_P(StockMovementOrder, EveryHeaderAndDirectionGivesTheRowsOfOneOrderedStatement) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  SeedStockBook();
  if (GetParam().more) Exec(GetParam().more);
  // Slices of one key, of a few, and one slice for all.
  for (const auto& [statistics, sliceRows] : {std::pair{false, 4096}, {false, 1}, {true, 3}, {true, 4096}}) {
    if (statistics) {
      ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
    }
    TMovementList list;
    list.SetKind(GetParam().kind);
    list.SetSliceRows(sliceRows);
    for (int column = 0; column < kHeaders; ++column)
      for (bool descending : {false, true}) {
        list.Sort(column, descending);
        SCOPED_TRACE(testing::Message()
                     << "column " << column << (descending ? " descending" : " ascending")
                     << (statistics ? ", statistics laid in" : "") << ", slices of " << sliceRows);
        const TListStatements whole = ListStatements(list.Query());
        const TRows oracle = RowsOf(whole.page, whole.pageValues);
        ASSERT_FALSE(oracle.empty());
        TRows walked;
        ASSERT_TRUE(list.Statements(TDBToolkit(), [&walked](const TMovementStatement& s) {
          const TRows rows = RowsOf(s.sql, s.values);
          walked.insert(walked.end(), rows.begin(), rows.end());
          return true;
        }));
        // The order is the IDs' (a movement's several rows stand together
        // under an equal value, in no order of their own); the rows are the same.
        EXPECT_EQ(IdsOf(walked), IdsOf(oracle));
        TRows sortedWalked = walked, sortedOracle = oracle;
        std::sort(sortedWalked.begin(), sortedWalked.end());
        std::sort(sortedOracle.begin(), sortedOracle.end());
        EXPECT_EQ(sortedWalked, sortedOracle);
        std::vector<int32_t> read;
        EXPECT_EQ(list.Each(TDBToolkit(), [&read](const TMovementRow& row) { read.push_back(row.id); }),
                  int32_t(oracle.size()));
        std::vector<std::string> readIds;
        for (int32_t id : read) readIds.push_back(std::to_string(id));
        EXPECT_EQ(readIds, IdsOf(oracle));
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockMovementOrder, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
