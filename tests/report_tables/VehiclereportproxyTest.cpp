/*
 * Feeds single vehicles to report proxies and checks which cells of a yearly table's one row go
 * up. A proxy is built on its table, then BeginProxy lets it define its columns, and
 * ProcessVehicle asks it whether it takes the vehicle before anything is counted. IdleProxy stands
 * for a category with a prefix and a defect column of its own, while TotalTable and
 * NoVehicleReportProxy are checked as they are.
 */
#include "Vehiclereportproxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportTablesTestSupport.h"
#include "Reporttable.h"

namespace {

// A category on the real base: group 1 only, "Keine" and one defect column.
class IdleProxy : public AbstractVehicleReportProxy {
 public:
  using AbstractVehicleReportProxy::AbstractVehicleReportProxy;
  // Both counts are tried for each vehicle, as their masks exclude each other: 0 matches a vehicle
  // without defects, 0x1 one with that bit set. Defects 0x3 therefore leave "Keine" at 0 and raise
  // "Leerlaufdrehzahl" to 1; the second bit has no column here.
  bool CountDefects(const QVSharedPtr<Vehicle>& vehicle) override {
    CountDefect(vehicle, 0, "Keine");
    CountDefect(vehicle, 0x1, "Leerlaufdrehzahl");
    return true;
  }
  bool Accepts(const QVSharedPtr<Vehicle>& vehicle) const override { return vehicle->vehicleGroup == 1; }
  QVStringA GetPrefix() const override { return "UKat_"; }
  // Names go in without the prefix, which the base puts in front. The order here is the order of
  // the first two cells in Counts.
  void DefineDefectColumns() override {
    AddColumn("Keine");
    AddColumn("Leerlaufdrehzahl");
  }
};

// The one row of a yearly table, cell by cell in column order.
std::vector<std::string> Counts(const AbstractReportTable& table) {
  std::vector<std::string> cells;
  for (std::uint32_t c = 0; c < table.GetContents().columns.size(); ++c)
    cells.push_back(table.CellText(0, c).StdStr());
  return cells;
}

struct ResultCase {
  const char* name;
  std::int32_t passed;
  std::uint32_t defects;
  std::vector<std::string> counts;  // Keine, Leerlauf, Anzahl, Bestanden, Nicht
};

// Results 1 and 2 share the passed column, and 0 goes to the other one.
const ResultCase kResultCases[] = {
    {"NotPassed", 0, 0, {"1", "0", "1", "0", "1"}},
    {"Passed", 1, 0, {"1", "0", "1", "1", "0"}},
    {"PassedAfterRepair", 2, 0, {"1", "0", "1", "1", "0"}},
    {"DefectNotKeine", 0, 0x3, {"0", "1", "1", "0", "1"}},
};

class ProxyResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ProxyResultTest, CountsDefectsAndTheResultUnderThePrefix) {
  const ResultCase& c = GetParam();
  YearlyStatisticsTable table;
  IdleProxy proxy(&table);
  table.BeginProxy(&proxy);
  EXPECT_TRUE(proxy.ProcessVehicle(MakeVehicle({.group = 1, .defects = c.defects, .passed = c.passed})));
  EXPECT_EQ(Columns(table), (std::vector<std::string>{
                                "UKat_Keine", "UKat_Leerlaufdrehzahl", "UKat_Anzahl_Fahrzeuge",
                                "UKat_Bestanden_oder_nach_Reparatur_bestanden", "UKat_Nicht_bestanden"}));
  EXPECT_EQ(Counts(table), c.counts);
}

INSTANTIATE_TEST_SUITE_P(Results, ProxyResultTest, ::testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProxyTest, ARefusedVehicleIsCountedNowhere) {
  YearlyStatisticsTable table;
  IdleProxy proxy(&table);
  table.BeginProxy(&proxy);
  EXPECT_FALSE(proxy.ProcessVehicle(MakeVehicle({.group = 2})));
  // BeginProxy has already made the five columns, so a refusal shows as five zeros, not as an
  // empty row.
  EXPECT_EQ(Counts(table), (std::vector<std::string>(5, "0")));
}

TEST(ProxyTest, CountDefectWithMaskZeroCountsOnlyAVehicleWithoutDefects) {
  YearlyStatisticsTable table;
  IdleProxy proxy(&table);
  EXPECT_TRUE(proxy.CountDefect(MakeVehicle({.defects = 0}), 0, "Keine"));
  // The bit 0x400000 has no column in IdleProxy, yet it is a defect and keeps the vehicle out of
  // "Keine".
  EXPECT_FALSE(proxy.CountDefect(MakeVehicle({.defects = 0x400000}), 0, "Keine"));
  EXPECT_EQ(table.CellByName(0, "UKat_Keine"), "1");
}

TEST(ProxyTest, WithoutATableNothingIsTakenOrDefined) {
  // Group 1 would be accepted, so the false below comes from the missing table.
  IdleProxy proxy(nullptr);
  proxy.DefineColumns();
  EXPECT_FALSE(proxy.ProcessVehicle(MakeVehicle({.group = 1})));
}

TEST(ProxyTest, TotalTableTakesEveryVehicleIntoItsThreeColumns) {
  YearlyStatisticsTable table;
  TotalTable proxy(&table);
  table.BeginProxy(&proxy);
  // The remainder gives 1, 0, 1, 0 as results: groups 1 and 101 pass, 4 and 8 do not, hence 4, 2,
  // 2. The defect bit adds no column.
  for (std::int32_t group : {1, 4, 101, 8})
    EXPECT_TRUE(proxy.ProcessVehicle(MakeVehicle({.group = group, .defects = 0x800, .passed = group % 2})));
  EXPECT_EQ(Columns(table),
            (std::vector<std::string>{"Anzahl_Fahrzeuge", "Bestanden_oder_nach_Reparatur_bestanden",
                                      "Nicht_bestanden"}));
  EXPECT_EQ(Counts(table), (std::vector<std::string>{"4", "2", "2"}));
}

TEST(ProxyTest, NoVehicleReportProxyDefinesAndTakesNothing) {
  YearlyStatisticsTable table;
  NoVehicleReportProxy proxy(&table);
  table.BeginProxy(&proxy);
  EXPECT_FALSE(proxy.ProcessVehicle(MakeVehicle({})));
  EXPECT_TRUE(Columns(table).empty());
  EXPECT_TRUE(proxy.GetPrefix().IsEmpty());
}

}  // namespace
