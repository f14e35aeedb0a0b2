/*
 * Tests how FillReportTable runs a vehicle category over a list, and how VehiclesByGroup feeds the
 * same builders from vehicles split by group. The category is a proxy type given as template
 * argument; it accepts or refuses vehicles while a table receives the calls. RecordingTable and
 * the destructor of TestProxy write into one shared log, so a single comparison checks the order
 * of calls and the end of the proxy's life. Tests on counts use real tables, which write nothing
 * to that log. The log has to be empty when a test starts, which the fixture ensures.
 */
#include "Reporttablebuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ReportTablesTestSupport.h"
#include "Vehicleproxywholetable.h"

namespace {

// Reached through a function because the proxies are named only by type in the tests: there is no
// object to which a test could hand a log of its own.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Writes every call of the builder into the log; defines no column.
class RecordingTable : public AbstractReportTable {
 public:
  void BeginProxy(AbstractVehicleReportProxy*) override { Log().push_back("Begin"); }
  void EndProxy(AbstractVehicleReportProxy*) override { Log().push_back("End"); }
  // Columns are left out of the log on purpose, so the expected sequences hold only the frame and
  // the vehicles.
  void AddColumn(const QVStringA&, bool) override {}
  bool Count(const QVStringA&, const QVSharedPtr<Vehicle>&) override { return true; }
  void BeforeVehicle(const QVSharedPtr<Vehicle>& vehicle) override {
    Log().push_back("Before " + vehicle->LicensePlate.StdStr());
  }
  void VehicleRejected() override { Log().push_back("Rejected"); }
};

// A category for the tests: the predicate decides, "Keine" and the results
// are counted under the prefix, the destructor leaves its mark in the log.
template <const char* Prefix, bool (*Takes)(const Vehicle&)>
class TestProxy : public AbstractVehicleReportProxy {
 public:
  using AbstractVehicleReportProxy::AbstractVehicleReportProxy;
  // The mark shows when the proxy dies relative to "End", and that it dies at all when a predicate
  // throws.
  ~TestProxy() override { Log().push_back(std::string("~") + Prefix); }
  bool CountDefects(const QVSharedPtr<Vehicle>& vehicle) override {
    CountDefect(vehicle, 0, "Keine");
    return true;
  }
  bool Accepts(const QVSharedPtr<Vehicle>& vehicle) const override { return Takes(*vehicle); }
  QVStringA GetPrefix() const override { return Prefix; }
  void DefineDefectColumns() override { AddColumn("Keine"); }
};

// Named arrays, because a string literal cannot be a template argument. The address is part of the
// type, so kA and kB give different TestProxy types.
constexpr char kA[] = "A_";
constexpr char kB[] = "B_";
constexpr char kC[] = "C_";

bool None(const Vehicle&) { return false; }
bool MonthTwoOrThree(const Vehicle& v) { return v.Month == 2 || v.Month == 3; }
bool EvenMonth(const Vehicle& v) {
  // Month 3 fails while the list is being worked through: V1 is refused and V2 taken before it,
  // and V4 is not reached.
  if (v.Month == 3) throw std::runtime_error("Zelle nicht lesbar");
  return v.Month % 2 == 0;
}
bool Group4(const Vehicle& v) { return v.vehicleGroup == 4; }
bool Group4Or5(const Vehicle& v) { return v.vehicleGroup == 4 || v.vehicleGroup == 5; }

// V1 .. Vn, vehicle i in month i.
VehicleList Vehicles(int count) {
  // The plates are indexed by i - 1, so count must not exceed the six entries here.
  static const char* const plates[] = {"V1", "V2", "V3", "V4", "V5", "V6"};
  VehicleList list;
  for (int i = 1; i <= count; ++i) list.push_back(MakeVehicle({.plate = plates[i - 1], .month = i}));
  return list;
}

std::vector<std::string> Plates(const VehicleList& list) {
  std::vector<std::string> plates;
  for (const auto& v : list) plates.push_back(v->LicensePlate.StdStr());
  return plates;
}

using Strings = std::vector<std::string>;

static_assert(VehicleReportProxyType<TotalTable>);
static_assert(!VehicleReportProxyType<RecordingTable>, "a builder refuses what is no proxy");

class FillReportTableTest : public ::testing::Test {
 protected:
  // The log is static and outlives a test. A proxy that is a local of a test body writes its "~"
  // marks only as that body ends, after the last check.
  void SetUp() override { Log().clear(); }
};

TEST_F(FillReportTableTest, OffersEveryVehicleOnceAndErasesTheTakenOnes) {
  VehicleList list = Vehicles(4);
  RecordingTable table;
  FillReportTable<TestProxy<kA, MonthTwoOrThree>>(&table, list);
  // Months 2 and 3 are accepted, so V2 and V3 have no "Rejected" behind them. V3 directly after V2
  // also shows that erasing V2 does not skip its successor.
  EXPECT_EQ(Log(), (Strings{"Begin", "Before V1", "Rejected", "Before V2", "Before V3", "Before V4",
                            "Rejected", "End", "~A_"}));
  EXPECT_EQ(Plates(list), (Strings{"V1", "V4"}));
}

TEST_F(FillReportTableTest, AnEmptyListStillDefinesTheColumns) {
  VehicleList list;
  RecordingTable recording;
  FillReportTable<TotalTable>(&recording, list);
  // TotalTable is no TestProxy and leaves no "~" mark, so the log ends with "End".
  EXPECT_EQ(Log(), (Strings{"Begin", "End"}));

  AUReportTable table(12, true);
  FillReportTable<TotalTable>(&table, list);
  EXPECT_EQ(Columns(table), (Strings{"Month", "Anzahl_Fahrzeuge", "Bestanden_oder_nach_Reparatur_bestanden",
                                     "Nicht_bestanden"}));
  // Column 0 holds the month, so the zero check starts at column 1.
  for (std::uint32_t row = 0; row < 12; ++row)
    for (std::uint32_t column = 1; column < 4; ++column) EXPECT_EQ(table.CellText(row, column), "0");
}

TEST_F(FillReportTableTest, TakingAllEmptiesTheListWithoutARejection) {
  VehicleList list = Vehicles(5);
  RecordingTable table;
  FillReportTable<TotalTable>(&table, list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "Rejected"), 0);
}

TEST_F(FillReportTableTest, TakingNoneLeavesTheListAsItWas) {
  VehicleList list = Vehicles(3);
  // The copy keeps the old order. Comparing the raw pointers below proves that the same vehicle
  // objects are still in the same places, which equal plates would not.
  const VehicleList before = list;
  RecordingTable table;
  FillReportTable<TestProxy<kA, None>>(&table, list);
  ASSERT_EQ(list.size(), before.size());
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].Get(), before[i].Get());
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "Rejected"), 3);
}

TEST_F(FillReportTableTest, AnExceptionDeletesTheProxyKeepsTheErasuresAndSkipsEnd) {
  VehicleList list = Vehicles(5);
  AUReportTable table(12, true);
  // The extra parentheses keep the comma between the template arguments from splitting the macro
  // argument.
  EXPECT_THROW((FillReportTable<TestProxy<kA, EvenMonth>>(&table, list)), std::runtime_error);
  EXPECT_EQ(Plates(list), (Strings{"V1", "V3", "V4", "V5"}));
  // No "End" here proves nothing by itself, since AUReportTable does not log; the single mark
  // shows that the proxy was destroyed exactly once.
  EXPECT_EQ(Log(), (Strings{"~A_"}));
  // Rows count from 0, so month 2 is row 1.
  EXPECT_EQ(table.CellByName(1, "A_Anzahl_Fahrzeuge"), "1");  // V2, counted before
}

TEST_F(FillReportTableTest, ASecondRunOfTheSameBuilderTakesNothing) {
  VehicleList list = Vehicles(4);
  AUReportTable first(12, true);
  AUReportTable second(12, true);
  FillReportTable<TestProxy<kA, MonthTwoOrThree>>(&first, list);
  FillReportTable<TestProxy<kA, MonthTwoOrThree>>(&second, list);
  EXPECT_EQ(first.CellByName(2, "A_Anzahl_Fahrzeuge"), "1");
  // The first run has taken V2 and V3, yet the second table still gets its full set of columns,
  // with zeros in them.
  EXPECT_EQ(Columns(second), Columns(first));
  for (std::uint32_t row = 0; row < 12; ++row) EXPECT_EQ(second.CellByName(row, "A_Anzahl_Fahrzeuge"), "0");
  EXPECT_EQ(Plates(list), (Strings{"V1", "V4"}));
}

TEST_F(FillReportTableTest, V33TotalsComeLast) {
  const auto categories = V33Categories();
  ASSERT_FALSE(categories.empty());
  EXPECT_STREQ(categories.back().key, "A");
  // Compares function addresses, so the last entry must be this very instantiation and not just a
  // builder with the same effect.
  EXPECT_EQ(categories.back().fill, &FillReportTable<TotalTable>);
}

using TwoOfThree =
    AbstractVehicleProxyWholeTable<TestProxy<kA, Group4>, TestProxy<kB, Group4Or5>, NoVehicleReportProxy>;

// Group 4 suits both members, group 5 only the second, group 6 neither. That gives 1 under A_ and
// 2 under B_, though only two vehicles leave the list. NoVehicleReportProxy fills the third place
// and adds no columns.
TEST_F(FillReportTableTest, CombinedProxyCountsInEveryMemberThatTakesAndErasesOnce) {
  VehicleList list;
  for (std::int32_t group : {4, 5, 6}) list.push_back(MakeVehicle({.group = group, .month = group}));
  YearlyStatisticsTable table;
  FillReportTable<TwoOfThree>(&table, list);

  EXPECT_EQ(Columns(table),
            (Strings{"A_Keine", "A_Anzahl_Fahrzeuge", "A_Bestanden_oder_nach_Reparatur_bestanden",
                     "A_Nicht_bestanden", "B_Keine", "B_Anzahl_Fahrzeuge",
                     "B_Bestanden_oder_nach_Reparatur_bestanden", "B_Nicht_bestanden"}));
  EXPECT_EQ(table.CellByName(0, "A_Anzahl_Fahrzeuge"), "1");
  EXPECT_EQ(table.CellByName(0, "B_Anzahl_Fahrzeuge"), "2");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->vehicleGroup, 6);
}

TEST_F(FillReportTableTest, CombinedProxyWithoutTableTakesNothing) {
  // With a null table even a vehicle that both members would accept has to be refused, and the
  // prefix stays empty.
  TwoOfThree proxy(nullptr);
  EXPECT_FALSE(proxy.ProcessVehicle(MakeVehicle({.group = 4})));
  EXPECT_FALSE(proxy.CountDefects(MakeVehicle({.group = 4})));
  EXPECT_TRUE(proxy.GetPrefix().IsEmpty());
}

TEST_F(FillReportTableTest, CombinedProxyDeletesItsMembersThirdToFirstOnce) {
  using Three = AbstractVehicleProxyWholeTable<TestProxy<kA, None>, TestProxy<kB, None>, TestProxy<kC, None>>;
  YearlyStatisticsTable table;
  // Built and deleted without a run, so the log holds nothing but the destructor marks. A member
  // deleted twice would show up as a repeated mark.
  delete new Three(&table);
  EXPECT_EQ(Log(), (Strings{"~C_", "~B_", "~A_"}));
}

// Group 4 in months 1 and 3, group 5 in month 2, group 6 in month 4.
VehicleList MixedGroups() {
  VehicleList list;
  const std::pair<const char*, std::int32_t> vehicles[] = {{"V1", 4}, {"V2", 5}, {"V3", 4}, {"V4", 6}};
  std::int32_t month = 0;
  for (const auto& [plate, group] : vehicles)
    list.push_back(MakeVehicle({.plate = plate, .group = group, .month = ++month}));
  return list;
}

TEST_F(FillReportTableTest, ByGroupOffersTheNamedGroupsOnceAndKeepsWhatWasLeft) {
  VehiclesByGroup byGroup(MixedGroups());
  RecordingTable table;
  // The order of the groups decides the order of the offers, so V2 comes before V1. The repeated 5
  // and AnyVehicleGroup add no offers: V4 of group 6 is not shown to the builder.
  const std::int32_t fiveAndFour[] = {5, 4, 5, AnyVehicleGroup};
  byGroup.Fill(&FillReportTable<TestProxy<kA, MonthTwoOrThree>>, &table, fiveAndFour);
  EXPECT_EQ(Log(), (Strings{"Begin", "Before V2", "Before V1", "Rejected", "Before V3", "End", "~A_"}));
  Log().clear();
  const std::int32_t all[] = {4, 5, 6};
  byGroup.Fill(&FillReportTable<TestProxy<kB, None>>, &table, all);
  // V2 and V3 were taken by the first call. V1, refused there, and V4, not offered there, are both
  // still available.
  EXPECT_EQ(Log(), (Strings{"Begin", "Before V1", "Rejected", "Before V4", "Rejected", "End", "~B_"}));
}

TEST_F(FillReportTableTest, ByGroupGivesBackWhatAThrowingBuilderLeft) {
  VehiclesByGroup byGroup(MixedGroups());
  AUReportTable table(12, true);
  const std::int32_t fiveAndFour[] = {5, 4};
  // V2 is taken, V1 refused, V3 throws.
  EXPECT_THROW(byGroup.Fill(&FillReportTable<TestProxy<kA, EvenMonth>>, &table, fiveAndFour),
               std::runtime_error);
  EXPECT_EQ(table.CellByName(1, "A_Anzahl_Fahrzeuge"), "1");
  RecordingTable recording;
  const std::int32_t fourAndFive[] = {4, 5};
  // Removes the "~A_" that the proxy left when the exception destroyed it.
  Log().clear();
  byGroup.Fill(&FillReportTable<TestProxy<kB, None>>, &recording, fourAndFive);
  // V3 is offered again although its predicate threw, so what was lent to the failed builder has
  // returned to its group. V2 was counted before the throw and stays gone.
  EXPECT_EQ(Log(), (Strings{"Begin", "Before V1", "Rejected", "Before V3", "Rejected", "End", "~B_"}));
}

}  // namespace
