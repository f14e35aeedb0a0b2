// A part of the census of statements (tests/database/CensusTest.cpp).
// The lists are planned with the indexes a start makes: the stock book's
// movements are read once, and each one's badge row, inspection and vehicle
// looked up, never found by a scan per movement. The paged lists (AU list,
// GAP/GSP list, vehicle picker) read every page in every sort, search and
// filter in the sort's order from an index: the first loop walks that
// index, every other one looks up, and nothing sorts the whole list; a
// search reads the vehicles or VINs once for its matches; the records
// without a value of a walked sort are found in the index of their vehicle
// (or person, extension) alone, or in the table kept of them, and merged
// with the walked ones by the engine in the page's statement; a count is
// kept while nothing is stored, or read from the counts kept beside the
// records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Lists.h"
#include "Sqlclass.h"
#include "Taubadge.h"
#include "Tautoolkit.h"
#include "Tbitoolkit.h"
#include "Tgapbadge.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"
#include "Tvumoindexes.h"
#include "Tvumokepttables.h"
#include "VehicleSeedSupport.h"

namespace {

// The plan of every statement call runs, with the lookup indexes.
struct TPlanned {
  std::string sql;
  std::vector<std::string> plan;
};
std::vector<TPlanned> PlansOf(const std::function<void()>& call) {
  std::vector<TPlanned> plans;
  for (const std::string& sql : StatementsRunBy(call))
    plans.push_back({sql, QueryPlanWithLookupIndexes(sql, size_t(std::count(sql.begin(), sql.end(), '?')))});
  return plans;
}

std::string Lines(const std::vector<std::string>& plan) {
  std::string lines;
  for (const std::string& line : plan) lines += line + "\n";
  return lines;
}

// The tables of the history, by the aliases the lists give them.
bool OfTheHistory(const std::string& line) {
  static const char* const aliases[] = {"A",  "G",  "V",   "VIN", "U",       "SV",
                                        "KV", "KW", "AUs", "GAP", "Vehicle", "VINs"};
  for (const char* alias : aliases)
    if (line == std::string("SCAN ") + alias || line.starts_with(std::string("SCAN ") + alias + " "))
      return true;
  return false;
}

// A paged list's statements, planned as above: at least least of them. A
// page the engine merges (MERGE (UNION ALL)) is judged arm by arm: the
// records without a value (the left) and the walked ones (the right), the
// walk the right arm's first loop. The records without a value are sorted
// apart only where NULL stands in the value's place (a tie beside the ID,
// the GAP/GSP list's date, or a value that may be a number) and they are
// not read from a kept set in its order; otherwise their IDs' order is
// theirs.
void ExpectReadInOrder(const std::vector<TPlanned>& plans, size_t least = 2) {
  ASSERT_GE(plans.size(), least);
  for (const TPlanned& p : plans) {
    SCOPED_TRACE(p.sql + "\n" + Lines(p.plan));
    ASSERT_FALSE(p.plan.empty());
    // A count from the counts kept beside the records reads that small
    // table, under the listed table's alias.
    const bool counts = p.sql.find("COUNT(*)") != std::string::npos ||
                        p.sql.find(" FROM vumo_idx_count_") != std::string::npos;
    const bool merged = p.plan.front() == "MERGE (UNION ALL)";
    std::vector<std::vector<std::string>> arms = {p.plan};
    if (merged) {
      // The walked records last; before them the records without a value,
      // themselves merged where the kept set is read in its order beside
      // the few it does not hold.
      const auto left = std::find(p.plan.begin(), p.plan.end(), "LEFT");
      const auto last = std::find(p.plan.rbegin(), p.plan.rend(), "RIGHT");
      ASSERT_TRUE(left != p.plan.end() && last != p.plan.rend());
      const auto right = last.base() - 1;
      arms = {{left + 1, right}, {right + 1, p.plan.end()}};
      if (arms[0].front() == "MERGE (UNION ALL)") {
        const std::vector<std::string> unkeyed = arms[0];
        const auto inner = std::find(unkeyed.begin(), unkeyed.end(), "RIGHT");
        ASSERT_TRUE(unkeyed.size() > 2 && inner != unkeyed.end());
        arms = {{unkeyed.begin() + 2, inner}, {inner + 1, unkeyed.end()}, arms[1]};
      }
    }
    for (size_t arm = 0; arm < arms.size(); ++arm) {
      const std::vector<std::string>& plan = arms[arm];
      ASSERT_FALSE(plan.empty());
      const bool unkeyed =
          merged ? arm + 1 < arms.size() : p.sql.find("select U.ID from") != std::string::npos;
      // Sorted apart only what a search, a filter's index or the IDs found.
      const bool found = plan.front().starts_with("MULTI-INDEX OR") || plan.front().starts_with("SEARCH");
      // The kept set read through its index of the list's order is never
      // sorted; NULL in the value's place otherwise is.
      const bool nullPlaced = merged && unkeyed && !plan.front().starts_with("SCAN KS ") &&
                              p.sql.find(", NULL") < p.sql.find(" UNION ALL ");
      if (!counts && !(found && !merged) && !nullPlaced) {
        EXPECT_EQ(Lines(plan).find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos);
      }
      for (size_t i = 0; i < plan.size(); ++i) {
        const std::string& line = plan[i];
        if (!OfTheHistory(line)) continue;
        // The walk of the sort's order, the first loop, up to its page's
        // end; the matches of a search; the records without a value, from
        // an index alone; a count, read once while nothing is stored.
        const bool walk = i == 0 && !counts && !unkeyed && p.sql.find(" limit ") != std::string::npos;
        const bool searched = i > 0 && plan[i - 1].starts_with("LIST SUBQUERY") &&
                              p.sql.find(" like ?") != std::string::npos &&
                              (line.starts_with("SCAN VINs") || line.starts_with("SCAN Vehicle") ||
                               line.starts_with("SCAN SV") || line.starts_with("SCAN V "));
        const bool fromIndex = unkeyed && line.starts_with("SCAN U USING COVERING INDEX");
        // How many rows a table has, from the pages of its smallest index:
        // whether its IDs have gaps to look for.
        const std::string table = line.substr(5, line.find(' ', 5) - 5);
        const bool rowsCounted = unkeyed && i > 0 && plan[i - 1].starts_with("SCALAR SUBQUERY") &&
                                 line.find(" USING COVERING INDEX ") != std::string::npos &&
                                 p.sql.find("(select count(*) from " + table + " AS U)") != std::string::npos;
        EXPECT_TRUE(walk || searched || fromIndex || rowsCounted || counts) << line;
      }
    }
  }
}

// Every statement that reads movements walks an index in the sort's order,
// so the first rows show at once and no statement reads long for few rows:
// the movements' own index, or the index of what they are sorted by (the
// vehicles' plates, the colours, the seal prefixes, the inspection badges'
// years), each slice of it ranged from the last row's key; every other
// table is looked up by its key. Nothing sorts more than the movements of
// one plate, except a kind of fewer movements than the walked table has
// rows: it is read through its own index and sorted. No statement first
// reads a table whole to filter its lookups; what tells few from many
// counts no more than a bounded number of index entries.
TEST(CensusMovementListPlan, EveryKindAndOrderWalksTheMovementsInItsOrderAndLooksUpTheRest) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  // A movement of each kind, its vehicle and its badge row, so that the
  // walks read slices of one key.
  for (const char* sql :
       {"INSERT INTO Vehicle (ID, LicensePlate) VALUES (1, 'B-A 1'), (2, 'B-A 2'), (3, 'B-A 3')",
        "INSERT INTO AUs (ID, VehicleID, AUDate) VALUES (1, 1, '2020-01-01'), (2, 2, '2020-01-02')",
        "INSERT INTO GAP (ID, VehicleID, GAPDate) VALUES (1, 1, '2020-01-01'), (2, 2, '2020-01-02')",
        "INSERT INTO BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) VALUES (1, "
        "2, -1, "
        "'2020-01-01', 7, 0), (2, 2, -1, '2020-01-02', 7, 0), (3, 4, -1, '2020-01-01', 6, 0), (4, 4, -1, "
        "'2020-01-02', 6, 0), (5, 3, -1, '2020-01-01', 6, 0), (6, 3, -1, '2020-01-02', 6, 0), (7, 5, -1, "
        "'2020-01-01', 6, 0), (8, 5, -1, '2020-01-02', 6, 0), (9, 1, -1, '2020-01-01', 7, 0)",
        "INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (1, 1, 2020), (2, 2, 2020)",
        "INSERT INTO ParticleBadge (ID, BIID, Color, VehicleID) VALUES (1, 3, 2, 1), (2, 4, 3, 2)",
        "INSERT INTO GlueBadge (BIID, BIAID, AUID, ParticleBadgeID, NumberPrefix, BadgeNumber) VALUES (5, 5, "
        "1, 0, "
        "'K-L', 1), (6, 6, 0, 2, 'K-M', 2)",
        "INSERT INTO GAPBadge (BIID, GAPID) VALUES (7, 1), (8, 2)",
        "INSERT INTO InspectionBadge (BIID, AUID, BadgeYear) VALUES (9, 1, 2020), (1, 1, 2019), (2, 1, "
        "2018)"})
    ASSERT_TRUE(TDBToolkit().Exec(sql)) << sql;
  const std::vector<std::string> walkedIndexes = {
      "vumo_idx_BadgesInventory_", "vumo_idx_Vehicle_LicensePlate", "vumo_idx_ParticleBadge_Color",
      "vumo_idx_GlueBadge_PrefixIssue", "vumo_idx_InspectionBadge_Year"};
  const auto walksAnIndex = [&](const std::string& line) {
    if (line == "SCAN bi" || line.starts_with("SEARCH bi USING INTEGER PRIMARY KEY (rowid") ||
        line.starts_with("SEARCH br ") || line.starts_with("SEARCH bt "))
      return true;
    return std::any_of(walkedIndexes.begin(), walkedIndexes.end(), [&line](const std::string& index) {
      return line.find(" INDEX " + index) != std::string::npos;
    });
  };
  // First few movements of each kind, then more of each than the tables they are sorted through hold.
  for (const bool many : {false, true})
    for (int32_t sliceRows : {1, 4096}) {
      if (many && sliceRows == 1) {
        ASSERT_TRUE(TDBToolkit().Exec(
            "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 29) INSERT INTO "
            "BadgesInventory (ID, BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) SELECT i, 2 + i % "
            "4, 1, "
            "'2020-02-01', 11, 0 FROM n"));
      }
      for (TMovementKind kind : {TMovementKind::All, TMovementKind::AU, TMovementKind::GAP,
                                 TMovementKind::Particle, TMovementKind::Glue}) {
        TMovementList list;
        list.SetKind(kind);
        list.SetSliceRows(sliceRows);
        for (int column = 0; column < int(list.Query().columns.size()); ++column)
          for (bool descending : {true, false}) {
            list.Sort(column, descending);
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(kind) << ", column " << column << ", descending " << descending
                         << ", slices of " << sliceRows << (many ? ", many" : ""));
            const auto plans =
                PlansOf([&] { EXPECT_GT(list.Each(TDBToolkit(), [](const TMovementRow&) {}), 0); });
            ASSERT_FALSE(plans.empty());
            const std::string& sorted = list.Query().columns[size_t(column)].expression;
            const bool byPlate = sorted == "LicensePlate";
            const bool walked =
                byPlate || sorted == "IB.BadgeYear" || sorted == "Color" || sorted == "Number";
            int read = 0;
            for (const TPlanned& p : plans) {
              SCOPED_TRACE(p.sql + "\n" + Lines(p.plan));
              ASSERT_FALSE(p.plan.empty());
              const std::string lines = Lines(p.plan);
              EXPECT_EQ(lines.find("BLOOM FILTER"), std::string::npos);
              if (p.sql.starts_with("SELECT bi.id")) {
                ++read;
                EXPECT_TRUE(walksAnIndex(p.plan.front())) << p.plan.front();
                for (size_t i = 1; i < p.plan.size(); ++i) {
                  const std::string& line = p.plan[i];
                  if (!line.starts_with("SCAN") && !line.starts_with("SEARCH")) continue;
                  EXPECT_TRUE(std::regex_search(line, std::regex("=\\?( AND rowid[<>]\\?)?\\)"))) << line;
                }
                // The few movements of a kind sorted, read through the kind's index.
                const bool fewSorted =
                    walked && !many &&
                    p.plan.front().find(" INDEX vumo_idx_BadgesInventory_Kind ") != std::string::npos;
                if (!fewSorted) {
                  EXPECT_EQ(lines.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos);
                }
                if (!byPlate && !fewSorted) {
                  EXPECT_EQ(lines.find("TEMP B-TREE"), std::string::npos);
                }
              } else if (p.sql.starts_with("SELECT count(*) FROM (SELECT 1 FROM ")) {
                // Few or many: a bounded count of index entries.
                EXPECT_NE(p.sql.find(" LIMIT ?)"), std::string::npos);
                for (const std::string& line : p.plan)
                  EXPECT_TRUE(line.ends_with(" (subquery-1)") ||
                              line.find(" COVERING INDEX ") != std::string::npos)
                      << line;
              } else if (p.sql == "SELECT data_version FROM pragma_data_version") {
                // Whether another program committed between two slices.
                EXPECT_EQ(Lines(p.plan), "SCAN pragma_data_version VIRTUAL TABLE INDEX 0:\n");
              } else {
                // The groups of a sort's codes, the codes outside them, the
                // seals of two vehicles: from small tables or by key (a type
                // is never NULL, which the engine tells at once).
                for (const std::string& line : p.plan)
                  EXPECT_TRUE(!line.starts_with("SCAN") || line == "SCAN CONSTANT ROW" ||
                              line.starts_with("SCAN BadgesReasons") ||
                              line.starts_with("SCAN BadgesTypes") ||
                              (kind == TMovementKind::All && line.starts_with("SCAN bi ")))
                      << line;
              }
            }
            EXPECT_GT(read, 0) << "no statement read the movements";
          }
      }
    }
}

// The overview's stock figures are summed from the database at every
// refresh, each from its own rows: from the sums kept beside the movements
// while they are in place (the figure's one row, found by its key), else
// an AU badge year's through the badge rows of that year, each movement
// looked up by its key; a particulate colour's through the badges of that
// colour; the other kinds through the index of their kind, never a scan of
// the stock book.
TEST(CensusStockFigurePlan, EachFigureReadsOnlyItsOwnRowsThroughAnIndex) {
  TestProgramFolder folder;
  // The plans of a figure's statements but the schema's read of the tables
  // in place, planned as they are (no kept table made anew for them).
  const auto figurePlans = [](const TBadgesBase& badge) {
    std::vector<TPlanned> plans;
    for (const std::string& sql : StatementsRunBy([&] {
           int64_t stock = 0;
           EXPECT_TRUE(TBIToolkit().GetCurrentInventory(badge, stock));
         })) {
      if (sql.find("FROM sqlite_master") != std::string::npos) continue;
      TPlanned planned{sql, {}};
      const int32_t rows = DBConnection->ExecBound(
          "EXPLAIN QUERY PLAN " + sql, TSQLParams(size_t(std::count(sql.begin(), sql.end(), '?'))));
      for (int32_t row = 0; row < rows; ++row) {
        std::string line;
        DBConnection->GetValue(3, row, line);
        planned.plan.push_back(line);
      }
      plans.push_back(planned);
    }
    return plans;
  };
  const char* const sums[] = {kStockSums, kAUBadgeStockSums, kParticleStockSums};
  for (bool statistics : {false, true})
    for (bool kept : {true, false}) {
      SCOPED_TRACE(kept ? "the sums in place" : "no sums in place");
      ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
      if (!kept) {
        for (const char* table : sums) {
          ASSERT_GE(DBConnection->Exec(std::string("DROP TRIGGER ") + table + "_inserted"), 0);
        }
      }
      if (statistics) {
        ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
      }
      for (int32_t year : {2010, 2026}) {
        TAUBadge badge;
        badge.BadgeYear = year;
        const auto plans = figurePlans(badge);
        ASSERT_EQ(plans.size(), 1u);
        SCOPED_TRACE(plans[0].sql + "\n" + Lines(plans[0].plan));
        if (kept) {
          EXPECT_EQ(plans[0].plan, (std::vector<std::string>{
                                       "SEARCH vumo_idx_sum_AUBadge USING INDEX "
                                       "sqlite_autoindex_vumo_idx_sum_AUBadge_1 (Kind=? AND Value=?)"}));
        } else {
          EXPECT_EQ(plans[0].plan,
                    (std::vector<std::string>{
                        "SEARCH AB USING COVERING INDEX vumo_idx_AUBadge_BadgeYear (BadgeYear=?)",
                        "SEARCH CI USING INTEGER PRIMARY KEY (rowid=?)"}));
        }
      }
      TGlueBadge glue;
      TGAPBadge gap;
      TParticleBadge particle;
      particle.Color = pcYellow;
      for (const TBadgesBase* badge :
           {static_cast<const TBadgesBase*>(&glue), static_cast<const TBadgesBase*>(&gap),
            static_cast<const TBadgesBase*>(&particle)}) {
        const auto plans = figurePlans(*badge);
        ASSERT_EQ(plans.size(), 1u);
        SCOPED_TRACE(plans[0].sql + "\n" + Lines(plans[0].plan));
        for (const std::string& line : plans[0].plan) EXPECT_FALSE(line.starts_with("SCAN CI")) << line;
        if (kept) {
          ASSERT_EQ(plans[0].plan.size(), 1u);
          EXPECT_TRUE(plans[0].plan[0].starts_with("SEARCH vumo_idx_sum_")) << plans[0].plan[0];
        } else if (badge == &particle) {
          EXPECT_EQ(plans[0].plan.front(),
                    "SEARCH PB USING COVERING INDEX vumo_idx_ParticleBadge_Color (Color=?)");
        }
      }
    }
}

// A record's seal or badge is found by its record through an index: the
// glue seal of an AU or of a particulate badge, the seal of an inspection, a
// vehicle's particulate badges counted, and the particulate badge list's
// seals (the list itself reads every badge); nothing scans a badge table
// once a lookup, nor makes an index for one statement.
TEST(CensusBadgeLookupPlan, EachRecordsSealOrBadgeIsFoundThroughItsIndex) {
  TestProgramFolder folder;
  const struct {
    const char* name;
    std::function<void()> call;
  } lookups[] = {
      {"GlueSealOfAnAU",
       [] {
         TGlueBadge seal;
         seal.AUID = 7;
         EXPECT_TRUE(seal.FindByAUID().IsAbsent());
       }},
      {"GlueSealOfAParticulateBadge",
       [] {
         TGlueBadge seal;
         seal.ParticleBadgeID = 7;
         EXPECT_TRUE(seal.FindByParticleBadgeID().IsAbsent());
       }},
      {"SealOfAnInspection",
       [] {
         TGAPBadge seal;
         seal.GAPID = 7;
         EXPECT_TRUE(seal.FindByGAPID().IsAbsent());
       }},
      {"RecordsOfAVehicle", [] { EXPECT_EQ(TAUToolkit().CountVehicleRecords(7), 0); }},
      {"ParticulateBadgeList",
       [] {
         std::vector<TParticleBadgeRow> rows;
         EXPECT_TRUE(LoadParticleBadgeList(TDBToolkit(), rows));
       }},
  };
  for (const auto& lookup : lookups) {
    SCOPED_TRACE(lookup.name);
    const std::vector<TPlanned> plans = PlansOf(lookup.call);
    ASSERT_FALSE(plans.empty());
    for (const TPlanned& planned : plans) {
      SCOPED_TRACE(planned.sql + "\n" + Lines(planned.plan));
      ASSERT_FALSE(planned.plan.empty());
      for (const std::string& line : planned.plan) {
        EXPECT_EQ(line.find("AUTOMATIC"), std::string::npos);
        EXPECT_TRUE(!line.starts_with("SCAN ") || line == "SCAN pb") << line;
      }
    }
  }
}

// The searches of each list: none, its default columns, every column of the
// vehicle, the inspector.
struct TSearched {
  const char* typed;
  int32_t fields;
};

// A few AUs the searches below find: of vehicles with "QZ" in the plate or
// the VIN, and by "Karl Meier".
void AddSearchedAUs() {
  TDBToolkit db;
  ASSERT_TRUE(db.Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (7, 'Karl', 'Meier', 0)"));
  const int32_t vehicles[] = {AddVehicle({.plate = "HH-QZ 1", .vins = 2}), AddVehicle({.vin = "WQZ2"}),
                              AddVehicle({.plate = "HH-B 3"})};
  for (const int32_t vehicle : vehicles)
    ASSERT_TRUE(
        db.Exec("INSERT INTO AUs (VehicleID, InspectorID, AUDate, PlateAssigned, Deleted, IncompleteMask) "
                "VALUES (?, 7, "
                "'2019-05-01', 1, 0, 0)",
                {vehicle}));
}

// The same of GAP/GSP inspections.
void AddSearchedGAPs() {
  TDBToolkit db;
  ASSERT_TRUE(db.Exec("INSERT INTO Persons (ID, Surname, Lastname, Deleted) VALUES (7, 'Karl', 'Meier', 0)"));
  const int32_t vehicles[] = {AddVehicle({.plate = "HH-QZ 1", .vins = 2, .gasMode = "1", .kba1 = "QZ"}),
                              AddVehicle({.vin = "WQZ2"}), AddVehicle({.plate = "HH-B 3"})};
  for (const int32_t vehicle : vehicles)
    ASSERT_TRUE(
        db.Exec("INSERT INTO GAP (VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) VALUES (?, 7, "
                "'2019-05-01', 1, 0)",
                {vehicle}));
}

TEST(CensusAUListPlan, EverySortSearchAndFilterReadsItsPageInTheSortsOrder) {
  TestProgramFolder folder;
  AddSearchedAUs();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  TAUListFilter year, deleted, incomplete, version4;
  year.firstYear = year.lastYear = 2019;
  deleted.deleted = true;
  incomplete.incomplete = true;
  version4.version4 = true;
  const TSearched searches[] = {{"", 0},
                                {"QZ", (1 << 4) | (1 << 5)},
                                {"QZ", (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 9) | (1 << 10)},
                                {"Meier", 1 << 8}};
  // Few records found, read through their keys; many, the sort walked.
  for (const TAUListFilter& filter : {TAUListFilter{}, year, deleted, incomplete, version4})
    for (const TSearched& search : searches)
      for (int column = 0; column < int(TAUList().Query({}, 0).columns.size()); ++column)
        for (bool descending : {true, false})
          for (int32_t few : {10000, -1}) {
            SCOPED_TRACE(testing::Message()
                         << "filter " << filter.firstYear << filter.deleted << filter.incomplete
                         << filter.version4 << ", search " << search.fields << ", column " << column
                         << ", descending " << descending << ", few " << few);
            TAUList list;
            list.SetFewMatches(few);
            list.Search(search.typed, search.fields);
            list.Sort(column, descending);
            std::vector<TAURow> rows;
            ExpectReadInOrder(
                PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), filter, search.fields, rows)); }));
          }
}

// A year's few records under a sort walked from another table (the group,
// a vehicle's plate, the inspector) are read through the index of the dates
// and sorted, as a search's few are; more than the few, the sort is walked.
// The same rows either way.
TEST(CensusAUListPlan, AYearsFewRecordsAreReadThroughTheDatesUnderAWalkedSort) {
  TestProgramFolder folder;
  AddSearchedAUs();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  TAUListFilter year;
  year.firstYear = year.lastYear = 2019;
  for (const auto& [column, sorted] : {std::pair{2, "order by VG.Name desc"},
                                       {5, "order by V.LicensePlate desc"},
                                       {8, "order by (P.Surname"}}) {
    std::vector<int32_t> shown[2];
    for (const bool few : {true, false}) {
      SCOPED_TRACE(testing::Message() << "column " << column << (few ? ", few" : ", many"));
      TAUList list;
      list.SetFewMatches(few ? 10000 : 1);
      list.Sort(column, true);
      std::vector<TAURow> rows;
      const std::vector<TPlanned> plans =
          PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), year, 0, rows)); });
      for (const TAURow& row : rows) shown[few].push_back(row.id);
      const auto page = std::find_if(plans.begin(), plans.end(), [sorted](const TPlanned& p) {
        return p.sql.find(sorted) != std::string::npos;
      });
      ASSERT_EQ(page != plans.end(), few);
      if (few) {
        EXPECT_NE(Lines(page->plan).find("SEARCH A USING INDEX vumo_idx_AUs_AUDate"), std::string::npos)
            << Lines(page->plan);
      }
    }
    EXPECT_EQ(shown[true], shown[false]);
    EXPECT_EQ(shown[true].size(), 3u);
  }
}

// A page sorted by a vehicle's near-unique column (VIN, plate, key numbers 2
// and 3) is one statement the engine merges, first page and last: the
// walked records through that column's index in its order (the ties of a
// value sorted apart), the records without a value beside them from the
// table kept of them. The AU list's are in the order of their IDs; the
// GAP/GSP list's, sorted by their date too, are sorted apart, being only
// those whose vehicle is gone or has no VIN (or no key number).
TEST(CensusAUListPlan, APageSortedByAVehiclesNearUniqueColumnIsOneMergedWalkOfItsIndex) {
  TestProgramFolder folder;
  AddSearchedAUs();
  // An AU without a vehicle, and an inspection of each AU's vehicle.
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO AUs (VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) VALUES (NULL, 7, "
      "'2019-06-01', 0, 0); INSERT INTO GAP (VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) SELECT "
      "VehicleID, 7, AUDate, 1, 0 FROM AUs"));
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  const struct {
    const char* list;
    int32_t column;
    const char* index;
  } cases[] = {{"AU list", 4, "vumo_idx_VINs_vin"},      {"AU list", 5, "vumo_idx_Vehicle_LicensePlate"},
               {"AU list", 9, "vumo_idx_Vehicle_KBA2"},  {"AU list", 10, "vumo_idx_Vehicle_KBA3"},
               {"GAP list", 3, "vumo_idx_VINs_vin"},     {"GAP list", 4, "vumo_idx_Vehicle_LicensePlate"},
               {"GAP list", 8, "vumo_idx_Vehicle_KBA2"}, {"GAP list", 9, "vumo_idx_Vehicle_KBA3"}};
  for (const auto& c : cases)
    for (bool descending : {true, false})
      for (bool last : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.list << ", column " << c.column << ", descending " << descending
                                        << (last ? ", last page" : ", first page"));
        const bool au = std::string(c.list) == "AU list";
        TAUList aus;
        TGAPList gaps;
        TPagedList& list = au ? static_cast<TPagedList&>(aus) : gaps;
        list.SetPageSize(1);
        list.Sort(c.column, descending);
        const auto load = [&] {
          std::vector<TAURow> auRows;
          std::vector<TGAPRow> gapRows;
          EXPECT_TRUE(au ? aus.Load(TDBToolkit(), {}, 0, auRows) : gaps.Load(TDBToolkit(), {}, 0, gapRows));
        };
        if (last) {
          load();
          list.LastPage();
        }
        std::vector<TPlanned> pages;
        for (const TPlanned& p : PlansOf(load))
          if (p.plan.front() == "MERGE (UNION ALL)") pages.push_back(p);
        ASSERT_EQ(pages.size(), 1u);
        const std::vector<std::string>& plan = pages[0].plan;
        SCOPED_TRACE(pages[0].sql + "\n" + Lines(plan));
        // The walked records come last; before them the kept set, then (by
        // a key some vehicles lack) the records of those vehicles it does
        // not hold, which alone are sorted.
        const auto last = std::find(plan.rbegin(), plan.rend(), "RIGHT");
        ASSERT_TRUE(last != plan.rend() && last != plan.rbegin());
        const auto right = last.base() - 1;
        EXPECT_NE(right[1].find(std::string(" INDEX ") + c.index), std::string::npos) << right[1];
        const std::string keyed = Lines({right + 1, plan.end()});
        const std::string kept = Lines({plan.begin(), std::find(plan.begin(), plan.end(), "RIGHT")});
        EXPECT_EQ(keyed.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos);
        EXPECT_EQ(kept.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos);
        if (!au) {
          EXPECT_NE(kept.find("vumo_idx_GAP_WithoutVehicle_Order"), std::string::npos);
        }
      }
}

// A search of the vehicle's columns alone reads only their AUs, in the count
// and the page (of few records found by their vehicles alone: the count of
// the vehicles' AUs, then all of them in the page's order); beside them
// only a sample of records by their IDs, where several columns' matches are
// united.
TEST(CensusAUListPlan, ASearchOfTheVehiclesColumnsReadsOnlyTheirAUsInTheCountAndThePage) {
  TestProgramFolder folder;
  AddSearchedAUs();
  // Most AUs match none: their matches are united for the count.
  for (int more = 0; more < 3; ++more)
    ASSERT_TRUE(TDBToolkit().Exec(
        "INSERT INTO AUs (VehicleID, InspectorID, AUDate, PlateAssigned, Deleted, IncompleteMask) SELECT "
        "VehicleID, InspectorID, AUDate, PlateAssigned, 0, 0 FROM AUs WHERE ID = (SELECT max(ID) FROM AUs)"));
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  for (int32_t fields :
       {(1 << 4) | (1 << 5), (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 9) | (1 << 10)}) {
    SCOPED_TRACE(fields);
    TAUList list;
    list.Search("QZ", fields);
    std::vector<TAURow> rows;
    const auto plans = PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), {}, fields, rows)); });
    EXPECT_EQ(rows.size(), 2u);
    int read = 0;
    for (const TPlanned& p : plans) {
      if (p.sql.find("FROM AUs AS A") == std::string::npos || p.sql.find("A.ID in (?") != std::string::npos ||
          p.sql.find("min(A.ID)") != std::string::npos || p.sql.find("A.ID between ?") != std::string::npos)
        continue;
      ++read;  // the count and the page
      const std::string lines = Lines(p.plan);
      EXPECT_EQ(lines.find("SCAN A"), std::string::npos) << lines;
      EXPECT_TRUE(std::regex_search(lines, std::regex(R"(SEARCH A USING (COVERING )?INDEX )"
                                                      R"(vumo_idx_AUs_VehicleDate \(VehicleID=\?\))")))
          << lines;
    }
    EXPECT_EQ(read, 2);
  }
}

// Few records found, read through their keys; many, the sort walked.
TEST(CensusVehiclePickerPlan, EveryKindSortAndSearchReadsItsPageInTheSortsOrder) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  const std::vector<int32_t> among = {AddVehicle({.plate = "HH-QZ 1", .vins = 2}),
                                      AddVehicle({.plate = "HH-A 2"})};
  for (TVehiclePick kind :
       {TVehiclePick::Cars, TVehiclePick::Motorcycles, TVehiclePick::GasSystems, TVehiclePick::Among}) {
    TVehiclePickList list{kind};
    for (int column = 0; column < int(list.Query(among, 0).columns.size()); ++column)
      for (const TSearched& search : {TSearched{"", 0}, TSearched{"QZ", (1 << 2) | (1 << 4)}})
        for (bool descending : {true, false})
          for (int32_t few : {10000, -1}) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(kind) << ", column " << column << ", search " << search.fields
                         << ", descending " << descending << ", few " << few);
            list.SetFewMatches(few);
            list.Search(search.typed, search.fields);
            list.Sort(column, descending);
            std::vector<TVehiclePickRow> rows;
            ExpectReadInOrder(
                PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), among, search.fields, rows)); }));
          }
  }
}

// Few records found, read through their keys; many, the sort walked.
TEST(CensusGAPListPlan, EverySortSearchAndFilterReadsItsPageInTheSortsOrder) {
  TestProgramFolder folder;
  AddSearchedGAPs();
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  TGAPListFilter year, deleted;
  year.firstYear = year.lastYear = 2019;
  deleted.deleted = true;
  const TSearched searches[] = {{"", 0},
                                {"QZ", (1 << 3) | (1 << 4)},
                                {"QZ", (1 << 3) | (1 << 4) | (1 << 8) | (1 << 9)},
                                {"Meier", 1 << 6}};
  for (const TGAPListFilter& filter : {TGAPListFilter{}, year, deleted})
    for (const TSearched& search : searches)
      for (int column = 0; column < int(TGAPList().Query({}, 0).columns.size()); ++column)
        for (bool descending : {true, false})
          for (int32_t few : {10000, -1}) {
            SCOPED_TRACE(testing::Message()
                         << "filter " << filter.firstYear << filter.deleted << ", search " << search.fields
                         << ", column " << column << ", descending " << descending << ", few " << few);
            TGAPList list;
            list.SetFewMatches(few);
            list.Search(search.typed, search.fields);
            list.Sort(column, descending);
            std::vector<TGAPRow> rows;
            ExpectReadInOrder(
                PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), filter, search.fields, rows)); }));
          }
}

// A page of one to three rows sorted by the VIN walks the VINs' index as a
// full page does, first and last: asked for so few, the engine would read
// every VIN and sort them.
TEST(CensusGAPListPlan, APageOfAFewRowsSortedByTheVINWalksTheVINsToo) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  for (int i = 1; i <= 7; ++i) {
    const int32_t vehicle = AddVehicle({.plate = "HH-F " + std::to_string(i), .vins = i % 3 + 1});
    ASSERT_TRUE(TDBToolkit().Exec(
        "INSERT INTO GAP (VehicleID, InspectorID, GAPDate, PlateAssigned, Deleted) VALUES (?, 1, ?, 1, 0)",
        {vehicle, "2019-03-0" + std::to_string(i)}));
  }
  TGAPListFilter deleted;
  deleted.deleted = true;
  for (int32_t size : {1, 2, 3})
    for (bool last : {false, true})
      for (bool descending : {true, false}) {
        SCOPED_TRACE(testing::Message() << "page size " << size << (last ? ", last page" : ", first page")
                                        << ", descending " << descending);
        TGAPList gap;
        TVehiclePickList cars{TVehiclePick::Cars};
        gap.SetPageSize(size);
        cars.SetPageSize(size);
        gap.Sort(3, descending);
        cars.Sort(4, descending);
        std::vector<TGAPRow> gapRows;
        std::vector<TVehiclePickRow> carRows;
        if (last) {
          ASSERT_TRUE(gap.Load(TDBToolkit(), deleted, 0, gapRows));
          ASSERT_TRUE(cars.Load(TDBToolkit(), {}, 0, carRows));
          gap.LastPage();
          cars.LastPage();
        }
        ExpectReadInOrder(PlansOf([&] { EXPECT_TRUE(gap.Load(TDBToolkit(), deleted, 0, gapRows)); }), 1);
        ExpectReadInOrder(PlansOf([&] { EXPECT_TRUE(cars.Load(TDBToolkit(), {}, 0, carRows)); }), 1);
        EXPECT_EQ(int(gapRows.size()), last ? (7 - 1) % size + 1 : size);
        EXPECT_EQ(int(carRows.size()), last ? (7 - 1) % size + 1 : size);
      }
}

}  // namespace
