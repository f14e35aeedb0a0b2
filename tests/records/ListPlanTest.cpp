// A part of the census of statements (tests/database/CensusTest.cpp).
// The lists are planned with the indexes a start makes: the stock book's
// movements are read once, and each one's badge row, inspection and vehicle
// looked up, never found by a scan per movement. The paged lists (AU list,
// GAP/GSP list, vehicle picker) read every page in every sort, search and
// filter in the sort's order from an index: the first loop walks that
// index, every other one looks up, and nothing sorts the whole list; a
// search reads the vehicles or VINs once for its matches; the records
// without a value of a walked sort are found in the index of their vehicle
// (or person, extension) alone; a count is kept while nothing is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Lists.h"
#include "Sqlclass.h"
#include "Taubadge.h"
#include "Tbitoolkit.h"
#include "Tgapbadge.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"
#include "Tvumoindexes.h"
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

// A paged list's statements, planned as above: at least least of them (a
// search that found nothing reads no page).
void ExpectReadInOrder(const std::vector<TPlanned>& plans, size_t least = 2) {
  ASSERT_GE(plans.size(), least);
  for (const TPlanned& p : plans) {
    SCOPED_TRACE(p.sql + "\n" + Lines(p.plan));
    ASSERT_FALSE(p.plan.empty());
    const bool counts = p.sql.find("COUNT(*)") != std::string::npos;
    const bool unkeyed = p.sql.find("select U.ID from") != std::string::npos;
    // Sorted apart only what a search, a filter's index or the IDs found.
    const bool found = p.plan.front().starts_with("MULTI-INDEX OR") || p.plan.front().starts_with("SEARCH");
    if (!counts && !found) {
      EXPECT_EQ(Lines(p.plan).find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos);
    }
    for (size_t i = 0; i < p.plan.size(); ++i) {
      const std::string& line = p.plan[i];
      if (!OfTheHistory(line)) continue;
      // The walk of the sort's order, the first loop, up to its page's end;
      // the matches of a search; the records without a value, from an index
      // alone; a count, read once while nothing is stored.
      const bool walk = i == 0 && !counts && !unkeyed && p.sql.find(" limit ") != std::string::npos;
      const bool searched = i > 0 && p.plan[i - 1].starts_with("LIST SUBQUERY") &&
                            p.sql.find(" like ?") != std::string::npos &&
                            (line.starts_with("SCAN VINs") || line.starts_with("SCAN Vehicle") ||
                             line.starts_with("SCAN SV") || line.starts_with("SCAN V "));
      const bool fromIndex = unkeyed && line.starts_with("SCAN U USING COVERING INDEX");
      // How many rows a table has, from the pages of its smallest index:
      // whether its IDs have gaps to look for.
      const std::string table = line.substr(5, line.find(' ', 5) - 5);
      const bool rowsCounted = unkeyed && i > 0 && p.plan[i - 1].starts_with("SCALAR SUBQUERY") &&
                               line.find(" USING COVERING INDEX ") != std::string::npos &&
                               p.sql.find("(select count(*) from " + table + " AS U)") != std::string::npos;
      EXPECT_TRUE(walk || searched || fromIndex || rowsCounted || counts) << line;
    }
  }
}

// The first statement that reads movements walks an index in the sort's
// order, so the first rows show at once: no temporary tree sorts what it
// reads, but where the sort is by the vehicle's plate.
TEST(CensusMovementListPlan, EveryKindAndOrderWalksTheMovementsInItsOrderAndLooksUpTheRest) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  for (bool statistics : {false, true}) {
    if (statistics) {
      ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
    }
    for (TMovementKind kind : {TMovementKind::All, TMovementKind::AU, TMovementKind::GAP,
                               TMovementKind::Particle, TMovementKind::Glue}) {
      TMovementList list;
      list.SetKind(kind);
      for (int column = 0; column < int(list.Query().columns.size()); ++column)
        for (bool descending : {true, false}) {
          list.Sort(column, descending);
          SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", column " << column << ", descending "
                                          << descending << (statistics ? ", statistics laid in" : ""));
          const auto plans =
              PlansOf([&] { EXPECT_GE(list.Each(TDBToolkit(), [](const TMovementRow&) {}), 0); });
          ASSERT_FALSE(plans.empty());
          bool first = true;
          for (const TPlanned& p : plans) {
            SCOPED_TRACE(p.sql + "\n" + Lines(p.plan));
            ASSERT_FALSE(p.plan.empty());
            // The groups of a sort's codes or values are read from their
            // own tables; of the movements, only all kinds at once are
            // read whole (in the ID's order, or a column's of those not
            // deleted).
            if (!p.sql.starts_with("SELECT bi.id") && !p.sql.starts_with("SELECT EXISTS")) continue;
            // The movements of other kinds with an inspection badge year
            // (by mistake) are found among the inspection badges.
            if (p.sql.find("in (select BIID from InspectionBadge where BadgeYear is not null)") !=
                std::string::npos)
              continue;
            for (const std::string& line : p.plan)
              EXPECT_TRUE(!line.starts_with("SCAN") || line == "SCAN CONSTANT ROW" ||
                          (kind == TMovementKind::All && line.starts_with("SCAN bi")))
                  << line;
            if (!first || !p.sql.starts_with("SELECT bi.id")) continue;
            first = false;
            EXPECT_TRUE(p.plan.front().starts_with("SEARCH bi USING INDEX vumo_idx_BadgesInventory_") ||
                        p.plan.front().starts_with("SEARCH br ") ||
                        p.plan.front().starts_with("SEARCH bt ") ||
                        (kind == TMovementKind::All &&
                         (p.plan.front() == "SCAN bi" ||
                          p.plan.front().starts_with("SCAN bi USING INDEX vumo_idx_BadgesInventory_Live"))))
                << p.plan.front();
            const bool byPlate = list.Query().columns[size_t(column)].expression == "LicensePlate";
            if (!byPlate) {
              EXPECT_EQ(Lines(p.plan).find("TEMP B-TREE"), std::string::npos);
            }
          }
          EXPECT_FALSE(first) << "no statement read the movements";
        }
    }
  }
}

// The overview's stock figures are summed from the database at every
// refresh, each from its own rows: an AU badge year's through the badge
// rows of that year, each movement looked up by its key; a particulate
// colour's through the badges of that colour; the other kinds through the
// index of their kind, never a scan of the stock book.
TEST(CensusStockFigurePlan, EachFigureReadsOnlyItsOwnRowsThroughAnIndex) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  for (bool statistics : {false, true}) {
    if (statistics) {
      ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
    }
    for (int32_t year : {2010, 2026}) {
      TAUBadge badge;
      badge.BadgeYear = year;
      const auto plans = PlansOf([&] {
        int64_t stock = 0;
        EXPECT_TRUE(TBIToolkit().GetCurrentInventory(badge, stock));
      });
      ASSERT_EQ(plans.size(), 1u);
      SCOPED_TRACE(plans[0].sql + "\n" + Lines(plans[0].plan));
      EXPECT_EQ(plans[0].plan, (std::vector<std::string>{
                                   "SEARCH AB USING COVERING INDEX vumo_idx_AUBadge_BadgeYear (BadgeYear=?)",
                                   "SEARCH CI USING INTEGER PRIMARY KEY (rowid=?)"}));
    }
    TGlueBadge glue;
    TGAPBadge gap;
    TParticleBadge particle;
    particle.Color = pcYellow;
    for (const TBadgesBase* badge :
         {static_cast<const TBadgesBase*>(&glue), static_cast<const TBadgesBase*>(&gap),
          static_cast<const TBadgesBase*>(&particle)}) {
      const auto plans = PlansOf([&] {
        int64_t stock = 0;
        EXPECT_TRUE(TBIToolkit().GetCurrentInventory(*badge, stock));
      });
      ASSERT_EQ(plans.size(), 1u);
      SCOPED_TRACE(plans[0].sql + "\n" + Lines(plans[0].plan));
      for (const std::string& line : plans[0].plan) EXPECT_FALSE(line.starts_with("SCAN CI")) << line;
      if (badge == &particle) {
        EXPECT_EQ(plans[0].plan.front(),
                  "SEARCH PB USING COVERING INDEX vumo_idx_ParticleBadge_Color (Color=?)");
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

// A search of few records read by their IDs may find nothing, then it reads
// no page; every other load reads its count and its page.
size_t FoundOnly(const TSearched& search, int32_t few) { return *search.typed && few >= 0 ? 1 : 2; }

// A search's pages both ways: of the records it found, read by their IDs
// (10,000 at most), and walked in the sort's order however few it found
// (-1), as many records are.
std::vector<int32_t> FewMatchesOf(const TSearched& search) {
  return *search.typed ? std::vector<int32_t>{10000, -1} : std::vector<int32_t>{10000};
}

TEST(CensusAUListPlan, EverySortSearchAndFilterReadsItsPageInTheSortsOrder) {
  TestProgramFolder folder;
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
  for (const TAUListFilter& filter : {TAUListFilter{}, year, deleted, incomplete, version4})
    for (const TSearched& search : searches)
      for (int column = 0; column < int(TAUList().Query({}, 0).columns.size()); ++column)
        for (bool descending : {true, false}) {
          SCOPED_TRACE(testing::Message()
                       << "filter " << filter.firstYear << filter.deleted << filter.incomplete
                       << filter.version4 << ", search " << search.fields << ", column " << column
                       << ", descending " << descending);
          TAUList list;
          list.Search(search.typed, search.fields);
          list.Sort(column, descending);
          std::vector<TAURow> rows;
          ExpectReadInOrder(
              PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), filter, search.fields, rows)); }),
              FoundOnly(search, 0));
        }
}

// A search of the vehicle's columns alone reads only their AUs, in the count
// and, walked for many records found, the page; the page of few reads them
// by their IDs.
TEST(CensusAUListPlan, ASearchOfTheVehiclesColumnsReadsOnlyTheirAUsInTheCountAndThePage) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  for (int32_t few : {10000, -1})
    for (int32_t fields :
         {(1 << 4) | (1 << 5), (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 9) | (1 << 10)}) {
      SCOPED_TRACE(testing::Message() << fields << ", few " << few);
      TAUList list;
      list.SetFewMatches(few);
      list.Search("QZ", fields);
      std::vector<TAURow> rows;
      const auto plans = PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), {}, fields, rows)); });
      int read = 0;
      for (const TPlanned& p : plans) {
        if (p.sql.find("FROM AUs AS A") == std::string::npos || p.sql.find(" in (?") != std::string::npos)
          continue;
        ++read;  // the count and the page
        const std::string lines = Lines(p.plan);
        EXPECT_EQ(lines.find("SCAN A"), std::string::npos) << lines;
        EXPECT_NE(lines.find("SEARCH A USING INDEX vumo_idx_AUs_VehicleDate (VehicleID=?)"),
                  std::string::npos)
            << lines;
      }
      EXPECT_EQ(read, few < 0 ? 2 : 1);
    }
}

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
        for (int32_t few : FewMatchesOf(search))
          for (bool descending : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(kind) << ", column " << column << ", search " << search.fields
                         << ", few " << few << ", descending " << descending);
            list.SetFewMatches(few);
            list.Search(search.typed, search.fields);
            list.Sort(column, descending);
            std::vector<TVehiclePickRow> rows;
            ExpectReadInOrder(
                PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), among, search.fields, rows)); }),
                FoundOnly(search, few));
          }
  }
}

TEST(CensusGAPListPlan, EverySortSearchAndFilterReadsItsPageInTheSortsOrder) {
  TestProgramFolder folder;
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
      for (int32_t few : FewMatchesOf(search))
        for (int column = 0; column < int(TGAPList().Query({}, 0).columns.size()); ++column)
          for (bool descending : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "filter " << filter.firstYear << filter.deleted << ", search " << search.fields
                         << ", few " << few << ", column " << column << ", descending " << descending);
            TGAPList list;
            list.SetFewMatches(few);
            list.Search(search.typed, search.fields);
            list.Sort(column, descending);
            std::vector<TGAPRow> rows;
            ExpectReadInOrder(
                PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), filter, search.fields, rows)); }),
                FoundOnly(search, few));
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
