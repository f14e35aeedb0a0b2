// The lists are planned with the indexes a start makes: the stock book's
// movements are read once, and each one's badge row, inspection and vehicle
// looked up, never found by a scan per movement; the AU list's search
// finds the matching vehicles first and their AUs through an index; the
// vehicle picker reads each vehicle once and looks up its VINs; the GAP/GSP
// list reads each inspection once and looks up its vehicle and VINs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "Lists.h"
#include "Sqlclass.h"
#include "Tvumoindexes.h"
#include "VehicleSeedSupport.h"

namespace {

// The picker's search of plate and VIN, as a start has it.
constexpr int32_t kDefaultFields = (1 << 2) | (1 << 4);
constexpr int kVINColumn = 4;  // of every kind

// The plan of every statement call runs, with the lookup indexes.
std::vector<std::vector<std::string>> PlansOf(const std::function<void()>& call) {
  std::vector<std::vector<std::string>> plans;
  for (const std::string& sql : StatementsRunBy(call))
    plans.push_back(QueryPlanWithLookupIndexes(sql, size_t(std::count(sql.begin(), sql.end(), '?'))));
  return plans;
}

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
        const auto plans =
            PlansOf([&] { EXPECT_GE(list.Each(TDBToolkit(), [](const TMovementRow&) {}), 0); });
        ASSERT_FALSE(plans.empty());
        for (const std::vector<std::string>& plan : plans) {
          ASSERT_FALSE(plan.empty());
          // The one scan allowed is of the movements themselves.
          for (const std::string& line : plan)
            EXPECT_TRUE(!line.starts_with("SCAN") || line.starts_with("SCAN bi")) << line;
        }
      }
  }
}

TEST(AUListPlan, ASearchOfTheVehiclesColumnsReadsOnlyTheirAUsInTheCountAndThePage) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  // Plate and VIN (the default), then every column of the vehicle.
  for (int32_t fields :
       {(1 << 4) | (1 << 5), (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 9) | (1 << 10)}) {
    SCOPED_TRACE(fields);
    TAUList list;
    list.Search("QZ", fields);
    std::vector<TAURow> rows;
    const auto plans = PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), {}, fields, rows)); });
    ASSERT_GE(plans.size(), 2u);  // the count and the page
    for (size_t i = 0; i < 2; ++i) {
      std::string lines;
      for (const std::string& line : plans[i]) lines += line + "\n";
      EXPECT_EQ(lines.find("SCAN A"), std::string::npos) << lines;
      EXPECT_NE(lines.find("SEARCH A USING INDEX vumo_idx_AUs_VehicleDate (VehicleID=?)"), std::string::npos)
          << lines;
    }
  }
}

TEST(VehiclePickerPlan, EveryKindSortAndSearchReadsTheVehiclesOnceAndLooksUpTheirVINs) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  const std::vector<int32_t> among = {AddVehicle({.plate = "HH-QZ 1", .vins = 2}),
                                      AddVehicle({.plate = "HH-A 2"})};
  for (TVehiclePick kind :
       {TVehiclePick::Cars, TVehiclePick::Motorcycles, TVehiclePick::GasSystems, TVehiclePick::Among}) {
    TVehiclePickList list{kind};
    for (int column = 0; column < int(list.Query(among, 0).columns.size()); ++column)
      for (const char* search : {"", "QZ"}) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(kind) << ", column " << column << ", search " << search);
        list.Search(search, kDefaultFields);
        list.Sort(column, true);
        std::vector<TVehiclePickRow> rows;
        const auto plans =
            PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), among, kDefaultFields, rows)); });
        ASSERT_GE(plans.size(), 2u);  // the count and the page
        for (const std::vector<std::string>& plan : plans)
          for (size_t i = 0; i < plan.size(); ++i) {
            const std::string& line = plan[i];
            // The vehicles are scanned once, the VINs at most once for the
            // search's matching vehicles; a vehicle's VINs are looked up.
            const bool searchedVINs =
                line.starts_with("SCAN VINs") && i > 0 && plan[i - 1].starts_with("LIST SUBQUERY");
            EXPECT_TRUE(!line.starts_with("SCAN") || line == "SCAN V" || line.starts_with("SCAN V USING") ||
                        line.starts_with("SCAN (subquery") || searchedVINs)
                << line;
            // Only a sort by the VIN joins a vehicle's VINs to it.
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            EXPECT_TRUE(column == kVINColumn || !lower.starts_with("search vin ")) << line;
          }
      }
  }
}

TEST(GAPListPlan, EverySortAndSearchReadsTheInspectionsOnceAndLooksUpTheirVehicles) {
  TestProgramFolder folder;
  ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
  constexpr int kGAPVINColumn = 3;
  // VIN and plate (the default), then every column of the vehicle.
  for (int32_t fields : {(1 << 3) | (1 << 4), (1 << 3) | (1 << 4) | (1 << 8) | (1 << 9)}) {
    TGAPList list;
    for (int column = 0; column < int(list.Query({}, fields).columns.size()); ++column)
      for (const char* search : {"", "QZ"}) {
        SCOPED_TRACE(testing::Message()
                     << "fields " << fields << ", column " << column << ", search " << search);
        list.Search(search, fields);
        list.Sort(column, true);
        std::vector<TGAPRow> rows;
        const auto plans = PlansOf([&] { EXPECT_TRUE(list.Load(TDBToolkit(), {}, fields, rows)); });
        ASSERT_GE(plans.size(), 2u);  // the count and the page
        for (const std::vector<std::string>& plan : plans)
          for (size_t i = 0; i < plan.size(); ++i) {
            const std::string& line = plan[i];
            // The inspections are scanned once, the VINs and vehicles at most
            // once for the search's matching vehicles; the rest is looked up.
            const bool searched = (line.starts_with("SCAN VINs") || line.starts_with("SCAN SV")) && i > 0 &&
                                  plan[i - 1].starts_with("LIST SUBQUERY");
            EXPECT_TRUE(!line.starts_with("SCAN") || line == "SCAN G" || line.starts_with("SCAN G USING") ||
                        line.starts_with("SCAN (subquery") || searched)
                << line;
            EXPECT_EQ(line.find("MATERIALIZE"), std::string::npos) << line;
            // By date, the date's index gives the order.
            EXPECT_TRUE(column != 1 || !line.starts_with("USE TEMP B-TREE")) << line;
            // Only a sort by the VIN joins an inspection's VINs to it.
            EXPECT_TRUE(column == kGAPVINColumn || !line.starts_with("SEARCH VIN ")) << line;
          }
      }
  }
}

}  // namespace
