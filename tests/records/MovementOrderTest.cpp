// The badge window's movement lists in every sort: read part by part, each
// walking an index (and a slice of it at a time), they give the rows of the
// one statement ordered by the column and the ID, in the same order,
// whatever the stock book holds: codes no table names, texts of NULL, two
// codes of one text, deleted movements, seals of several prefixes, texts in
// byte order, movements of no vehicle, two vehicles of one plate, an empty
// plate, a seal of an AU and a particulate badge at once, many vehicles of
// no movement. And while another program deletes, inserts and changes
// vehicles and movements between the slices, every movement that stays
// shows once, the others in their order.
#include "Lists.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DbTestSupport.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"

#include <algorithm>
#include <filesystem>
#include <map>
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
  // 0, 9 and 99 below, between and above the reasons the table names.
  const int reasons[] = {2, 6, 7, 11, 20, 21, 99, 0, 9, 12};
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
        // Seals of every GAP's vehicle, and of none.
        Exec("INSERT INTO GAPBadge (BIID, GAPID) VALUES (?, ?)", {i, i % 5});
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

const char* const kManyVehicles =
    "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 500) INSERT INTO Vehicle "
    "(ID, "
    "LicensePlate) SELECT i, 'P-' || i FROM n";

struct TKindCase {
  const char* name;
  TMovementKind kind;
  std::vector<const char*> more{};  // what the stock book holds besides
};

const TKindCase kKinds[] = {
    {"All", TMovementKind::All},
    {"AU", TMovementKind::AU},
    {"GAP", TMovementKind::GAP},
    {"Particle", TMovementKind::Particle},
    {"Glue", TMovementKind::Glue},
    // A seal of an AU and a particulate badge at once: two plates in one.
    {"GlueOfBoth", TMovementKind::Glue, {"UPDATE GlueBadge SET ParticleBadgeID = 2 WHERE AUID = 3"}},
    // More vehicles than movements: the kind's own are sorted, of the AU
    // badges many of no vehicle and many of one, among seals.
    {"AUAmongManyVehicles",
     TMovementKind::AU,
     {kManyVehicles,
      "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 499) INSERT INTO "
      "BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) SELECT i, 2 + i % 2, 1, "
      "'2020-02-01', 11, 0 FROM n",
      "INSERT INTO AUBadge (BIID, AUID, BadgeYear) SELECT ID, 1 + ID % 3, 2020 FROM BadgesInventory WHERE ID "
      ">= "
      "100 AND ID % 4 = 0"}},
    {"GlueAmongManyVehicles", TMovementKind::Glue, {kManyVehicles}},
    // No reason and no type named: every code is outside the named ones.
    {"AllOfNoNamedCodes", TMovementKind::All, {"DELETE FROM BadgesReasons", "DELETE FROM BadgesTypes"}}};

// The grid's headers: each sorts by its own key (the column's expression).
const int kHeaders = 7;

class StockMovementOrder : public ::testing::TestWithParam<TKindCase> {};

TEST_P(StockMovementOrder, EveryHeaderAndDirectionGivesTheRowsOfOneOrderedStatement) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  SeedStockBook();
  for (const char* sql : GetParam().more) Exec(sql);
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
        ASSERT_TRUE(list.Rows(TDBToolkit(),
                              [&walked](const std::vector<std::string>& row) { walked.push_back(row); }));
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

// The rows of each movement of the whole statement, as texts.
std::map<std::string, TRows> RowsById(const TRows& rows) {
  std::map<std::string, TRows> byId;
  for (const auto& row : rows) byId[row.front()].push_back(row);
  for (auto& [id, of] : byId) std::sort(of.begin(), of.end());
  return byId;
}

std::vector<std::string> Only(const std::vector<std::string>& ids, const std::map<std::string, bool>& kept) {
  std::vector<std::string> only;
  for (const std::string& id : ids)
    if (kept.count(id) && kept.at(id)) only.push_back(id);
  return only;
}

// Every header in both directions, each on a fresh stock book, read in
// slices of one row while another connection runs the steps, one after
// each of the reading's statements (those left after it): a movement that
// stays shows as many times as it has rows, one inserted or deleted
// meanwhile no more, and the movements no step touched in the order of
// the one statement.
void ExpectEachMovementOnceUnder(const TKindCase& kind, const std::vector<std::string>& steps) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  SeedStockBook();
  for (const char* sql : kind.more) Exec(sql);
  folder.CloseConnection();
  const std::string seeded = folder.Dir() + "/seeded.db";
  std::filesystem::copy_file(folder.DatabasePath(), seeded);
  for (int column = 0; column < kHeaders; ++column)
    for (bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message() << "column " << column << (descending ? " descending" : " ascending"));
      std::filesystem::copy_file(seeded, folder.DatabasePath(),
                                 std::filesystem::copy_options::overwrite_existing);
      folder.OpenConnection();
      struct TClosed {
        TestProgramFolder& folder;
        ~TClosed() { folder.CloseConnection(); }
      } closed{folder};
      TMovementList list;
      list.SetKind(kind.kind);
      list.SetSliceRows(1);
      list.Sort(column, descending);
      const auto oracle = [&list] {
        const TListStatements whole = ListStatements(list.Query());
        return RowsOf(whole.page, whole.pageValues);
      };
      const TRows before = oracle();
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(folder.DatabasePath().c_str(), &other), SQLITE_OK);
      // Its commits need not reach the disk here.
      ASSERT_EQ(sqlite3_exec(other, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr), SQLITE_OK);
      size_t next = 0;
      const auto step = [&] {
        if (next < steps.size()) {
          EXPECT_EQ(sqlite3_exec(other, steps[next].c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
              << steps[next] << ": " << sqlite3_errmsg(other);
          ++next;
        }
      };
      std::vector<std::string> shown;
      EXPECT_GE(list.Each(
                    TDBToolkit(),
                    [&shown](const TMovementRow& row) { shown.push_back(std::to_string(row.id)); }, step),
                0);
      while (next < steps.size()) step();
      sqlite3_close(other);
      const TRows after = oracle();
      const auto rowsBefore = RowsById(before), rowsAfter = RowsById(after);
      std::map<std::string, bool> untouched;
      for (const auto& [id, rows] : rowsAfter)
        untouched[id] = rowsBefore.count(id) && rowsBefore.at(id) == rows;
      for (const auto& [id, rows] : rowsBefore) {
        const auto times = std::count(shown.begin(), shown.end(), id);
        if (rowsAfter.count(id)) {
          EXPECT_EQ(times, std::ssize(rowsAfter.at(id))) << "movement " << id;
        } else {
          EXPECT_LE(times, std::ssize(rows)) << "movement " << id;
        }
      }
      for (const auto& [id, rows] : rowsAfter)
        if (!rowsBefore.count(id)) {
          EXPECT_LE(std::count(shown.begin(), shown.end(), id), std::ssize(rows));
        }
      EXPECT_EQ(Only(shown, untouched), Only(IdsOf(after), untouched));
    }
}

TEST_P(StockMovementOrder, VehiclesDeletedMeanwhileLeaveEveryMovementShownOnce) {
  // Those of the plates read first either way, and those of one plate.
  ExpectEachMovementOnceUnder(GetParam(),
                              {"DELETE FROM Vehicle WHERE ID = 2", "DELETE FROM Vehicle WHERE ID = 6",
                               "DELETE FROM Vehicle WHERE ID = 3", "DELETE FROM Vehicle WHERE ID = 4",
                               "DELETE FROM Vehicle WHERE ID = 1"});
}

TEST_P(StockMovementOrder, ChurnMeanwhileLeavesEveryMovementShownOnce) {
  // A movement of every kind of a new vehicle, of one of an empty plate;
  // plates changed to the first and the last; vehicles and movements
  // deleted; reasons and dates changed.
  const std::string inserted =
      "INSERT INTO Vehicle (ID, LicensePlate) VALUES (?1, ?2); INSERT INTO AUs (ID, VehicleID, AUDate) "
      "VALUES "
      "(?1, ?1, '2019-02-01'); INSERT INTO GAP (ID, VehicleID, GAPDate) VALUES (?1, ?1, '2019-02-01'); "
      "INSERT "
      "INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) VALUES (?1 * 10, 2, "
      "-1, "
      "'2019-05-05', 7, 0), (?1 * 10 + 1, 3, -2, '2019-05-06', 6, 0), (?1 * 10 + 2, 4, -1, '2019-05-07', 6, "
      "0), "
      "(?1 * 10 + 3, 5, -1, '2019-05-08', 2, 0); INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?1 * "
      "10, ?1, "
      "2019); INSERT INTO GlueBadge (BIID, BIAID, AUID, ParticleBadgeID, NumberPrefix, BadgeNumber) VALUES "
      "(1, "
      "?1 * 10 + 1, ?1, 0, 'K-L', 1), (1, ?1 * 10 + 1, ?1, 0, 'A-B', 2); INSERT INTO ParticleBadge (BIID, "
      "Color, "
      "VehicleID) VALUES (?1 * 10 + 2, 3, ?1); INSERT INTO GAPBadge (BIID, GAPID) VALUES (?1 * 10 + 3, ?1)";
  const auto with = [&inserted](const std::string& id, const std::string& plate) {
    std::string sql = inserted;
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"?1", id}, {"?2", "'" + plate + "'"}})
      for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + value.size()))
        sql.replace(at, mark.size(), value);
    return sql;
  };
  ExpectEachMovementOnceUnder(
      GetParam(),
      {with("50", "M-N 5"), "UPDATE Vehicle SET LicensePlate = 'AA-A 1' WHERE ID = 6",
       "DELETE FROM Vehicle WHERE ID = 1", "DELETE FROM BadgesInventory WHERE ID IN (11, 17, 23)",
       "UPDATE Vehicle SET LicensePlate = 'ZZ-Z 9' WHERE ID = 2",
       "UPDATE BadgesInventory SET Deleted = 1 WHERE ID IN (12, 26)", with("60", ""),
       "UPDATE BadgesInventory SET BadgeReasonID = 6, BadgeDate = '2030-01-01' WHERE ID IN (20, 30, 38)",
       "DELETE FROM Vehicle WHERE ID = 5", with("70", "Ö-Z 1")});
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockMovementOrder, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
