/*
 * Checks which Diesel categories take a vehicle against a table written out by hand. Expected
 * reads a row of that table as a rule, and the tests compare its answer with the category's own
 * predicate over a grid of groups, OBD states, keys and dates. One test runs each row alone, one
 * runs all categories together to show that they do not overlap, and one pins single vehicles to a
 * literal category key without going through Expected. A changed limit or list therefore has to be
 * changed in the table and in the literal cases.
 */
#include "Vehicleproxydiesel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CategoryTestSupport.h"
#include "ReportTablesTestSupport.h"

namespace {

// The Diesel category table: group, OBD state, own list and what an empty key
// or a key in no list gets; a window is [from, below).
enum class State { NoOBD, DefectOBD, OBD };
// NoList stands for the empty key as well as for a key in no list, so a row cannot treat the two
// differently. The enum is unscoped so that the table can use the bare names.
enum List { PKWEu4, LKWEu4, PKWEu5, LKWEu5, PKWEu6, LKWEu6, NoList };
// Refused is compared by equality before a window is looked at, so it never acts as a lower limit
// of -1, although -1 is also one of the tested dates.
constexpr std::int64_t Refused = -1;  // as "from": empty or unlisted keys are refused
// 64-bit bounds lie outside every 32-bit registration, so a window below Max still holds
// 2147483647, while one below Largest leaves out exactly that value.
constexpr std::int64_t Min = INT64_MIN, Max = INT64_MAX;
// Each limit is one hour before midnight UTC of 1 January: 1136070000 is 1136073600 - 3600. A date
// at midnight UTC of that day is thus already inside the new window.
constexpr std::int64_t L2006 = 1136070000, L2011 = 1293836400, L2014 = 1388530800, L2015 = 1420066800,
                       Largest = 2147483647;

// One category with the conditions it sets. The from and below fields matter only for a key in
// NoList and only if otherListsOnly is false; a key of the own list is taken at any date.
struct DieselRow {
  CategoryProbe probe;
  std::int32_t group;
  State state;
  List own;
  bool otherListsOnly;  // taken unless another list holds the key
  std::int64_t from;
  std::int64_t below;
};

// In groups 4 and 6 the PKW rows accept NoList keys and the NFZ rows refuse them; in groups 5 and
// 7 it is the reverse. Euro 6 starts at L2015 for groups 4 and 6 but at L2014 for 5 and 7. Windows
// of one group and state must meet without overlapping, or the test for at most one category
// fails. Defect OBD windows run from L2006 to below Largest, those with OBD from Min to Max.
const DieselRow kDieselRows[] = {
    {{"4_E4_NFZ", &Takes<VehicleProxyDieselLKWNoOBD>}, 4, State::NoOBD, LKWEu4, false, Refused, 0},
    {{"4_E4_NFZ_OFO", &Takes<VehicleProxyDieselLKWDefectOBDEu4>},
     4,
     State::DefectOBD,
     LKWEu4,
     false,
     Refused,
     0},
    {{"4_E4_PKW", &Takes<VehicleProxyDieselPKWNoOBD>}, 4, State::NoOBD, PKWEu4, true, Min, Max},
    {{"4_E4_PKW_OFO", &Takes<VehicleProxyDieselPKWDefectOBDEu4>},
     4,
     State::DefectOBD,
     PKWEu4,
     false,
     L2006,
     L2011},
    {{"4_E5_NFZ_OFO", &Takes<VehicleProxyDieselLKWDefectOBDEu5>},
     4,
     State::DefectOBD,
     LKWEu5,
     false,
     Refused,
     0},
    {{"4_E5_PKW_OFO", &Takes<VehicleProxyDieselPKWDefectOBDEu5>},
     4,
     State::DefectOBD,
     PKWEu5,
     false,
     L2011,
     L2015},
    {{"4_E6_NFZ_OFO", &Takes<VehicleProxyDieselLKWDefectOBDEu6>},
     4,
     State::DefectOBD,
     LKWEu6,
     false,
     Refused,
     0},
    {{"4_E6_PKW_OFO", &Takes<VehicleProxyDieselPKWDefectOBDEu6>},
     4,
     State::DefectOBD,
     PKWEu6,
     false,
     L2015,
     Largest},
    {{"5_E4_NFZ", &Takes<VehicleProxyDieselLKWGT35NoOBD>}, 5, State::NoOBD, LKWEu4, true, Min, Max},
    {{"5_E4_NFZ_OFO", &Takes<VehicleProxyDieselLKWGT35DefectOBDEu4>},
     5,
     State::DefectOBD,
     LKWEu4,
     false,
     L2006,
     L2011},
    {{"5_E4_PKW", &Takes<VehicleProxyDieselPKWGT35NoOBD>}, 5, State::NoOBD, PKWEu4, false, Refused, 0},
    {{"5_E4_PKW_OFO", &Takes<VehicleProxyDieselPKWGT35DefectOBDEu4>},
     5,
     State::DefectOBD,
     PKWEu4,
     false,
     Refused,
     0},
    {{"5_E5_NFZ_OFO", &Takes<VehicleProxyDieselLKWGT35DefectOBDEu5>},
     5,
     State::DefectOBD,
     LKWEu5,
     false,
     L2011,
     L2014},
    {{"5_E5_PKW_OFO", &Takes<VehicleProxyDieselPKWGT35DefectOBDEu5>},
     5,
     State::DefectOBD,
     PKWEu5,
     false,
     Refused,
     0},
    {{"5_E6_NFZ_OFO", &Takes<VehicleProxyDieselLKWGT35DefectOBDEu6>},
     5,
     State::DefectOBD,
     LKWEu6,
     false,
     L2014,
     Largest},
    {{"5_E6_PKW_OFO", &Takes<VehicleProxyDieselPKWGT35DefectOBDEu6>},
     5,
     State::DefectOBD,
     PKWEu6,
     false,
     Refused,
     0},
    {{"6_E4_NFZ", &Takes<VehicleProxyDieselLKWOBDEu4>}, 6, State::OBD, LKWEu4, false, Refused, 0},
    {{"6_E4_PKW", &Takes<VehicleProxyDieselPKWOBDEu4>}, 6, State::OBD, PKWEu4, false, Min, L2011},
    {{"6_E5_NFZ", &Takes<VehicleProxyDieselLKWOBDEu5>}, 6, State::OBD, LKWEu5, false, Refused, 0},
    {{"6_E5_PKW", &Takes<VehicleProxyDieselPKWOBDEu5>}, 6, State::OBD, PKWEu5, false, L2011, L2015},
    {{"6_E6_NFZ", &Takes<VehicleProxyDieselLKWOBDEu6>}, 6, State::OBD, LKWEu6, false, Refused, 0},
    {{"6_E6_PKW", &Takes<VehicleProxyDieselPKWOBDEu6>}, 6, State::OBD, PKWEu6, false, L2015, Max},
    {{"7_E4_NFZ", &Takes<VehicleProxyDieselLKWGT35OBDEu4>}, 7, State::OBD, LKWEu4, false, Min, L2011},
    {{"7_E4_PKW", &Takes<VehicleProxyDieselPKWGT35OBDEu4>}, 7, State::OBD, PKWEu4, false, Refused, 0},
    {{"7_E5_NFZ", &Takes<VehicleProxyDieselLKWGT35OBDEu5>}, 7, State::OBD, LKWEu5, false, L2011, L2014},
    {{"7_E5_PKW", &Takes<VehicleProxyDieselPKWGT35OBDEu5>}, 7, State::OBD, PKWEu5, false, Refused, 0},
    {{"7_E6_NFZ", &Takes<VehicleProxyDieselLKWGT35OBDEu6>}, 7, State::OBD, LKWEu6, false, L2014, Max},
    {{"7_E6_PKW", &Takes<VehicleProxyDieselPKWGT35OBDEu6>}, 7, State::OBD, PKWEu6, false, Refused, 0},
};

// A key of each list, and keys of none.
struct ProbeKey {
  const char* esn;
  List list;
};
// The spellings are part of the test: "35ab" is in lower case, and "O690" and "3OAZ" hold the
// letter O, yet each is expected in its list.
const ProbeKey kKeys[] = {{"0400", PKWEu4}, {"0681", LKWEu4}, {"35ab", PKWEu5}, {"O690", LKWEu5},
                          {"3OAZ", PKWEu6}, {"67Z1", LKWEu6}, {"", NoList},     {"XY12", NoList}};

// What the table says of the vehicle.
bool Expected(const DieselRow& row, const Vehicle& v, List list) {
  // The order decides: group and OBD state rule a vehicle out first, then the key, and the date
  // comes last. With group 4, a defect OBD and an empty key, 1293836399 fits 4_E4_PKW_OFO, and one
  // second later 4_E5_PKW_OFO takes over.
  if (v.vehicleGroup != row.group) return false;
  // State::OBD needs no check of its own, since its rows are told apart by groups 6 and 7 alone.
  // IsDefectOBD is the vehicle's own answer; IsDefectOBDTest covers its rule.
  if (row.state == State::NoOBD && v.IsDefectOBD()) return false;
  if (row.state == State::DefectOBD && !v.IsDefectOBD()) return false;
  if (list == row.own) return true;
  if (list != NoList) return false;
  // Must come before the window test: these rows take NoList keys whatever the date.
  if (row.otherListsOnly) return true;
  if (row.from == Refused) return false;
  return row.from <= v.dateInitialReg && v.dateInitialReg < row.below;
}

// Gives 17 dates: five fixed ones around zero and the top of the 32-bit range, and the second
// before, at and after each of four limits. That catches a < written as <= at either end of a
// window.
std::vector<std::int32_t> Dates() {
  std::vector<std::int32_t> dates = {0, -1, -86400 * 365, 2147483647, 2147483646};
  for (std::int64_t limit : {L2006, L2011, L2014, L2015})
    for (std::int64_t delta : {-1, 0, 1}) dates.push_back(static_cast<std::int32_t>(limit + delta));
  // The cast loses nothing, as the largest sum is 1420066801.
  return dates;
}

// Keeps the order of the table, which is also the order in which the expected keys are joined.
std::vector<CategoryProbe> Probes() {
  std::vector<CategoryProbe> probes;
  for (const DieselRow& row : kDieselRows) probes.push_back(row.probe);
  return probes;
}

class DieselRowTest : public ::testing::TestWithParam<DieselRow> {};

// Each row against its own-list key, a key of each other list, empty and
// unlisted keys at every limit, the wrong group and the wrong OBD state.
TEST_P(DieselRowTest, TakesWhatTheTableSays) {
  const DieselRow& row = GetParam();
  // The row's own group comes first, then two other Diesel groups and two that no row names. For
  // row group 6 this gives 6, 4, 7, 2 and 3, so a row sees 5 * 2 * 8 * 17 = 1360 vehicles.
  for (std::int32_t group : {row.group, row.group == 4 ? 5 : 4, row.group == 6 ? 7 : 6, 2, 3}) {
    for (bool ersatzverfahren : {false, true}) {
      for (const ProbeKey& key : kKeys) {
        for (std::int32_t date : Dates()) {
          const auto vehicle = MakeVehicle(
              {.group = group, .registration = date, .esn = key.esn, .ersatzverfahren = ersatzverfahren});
          EXPECT_EQ(row.probe.takes(vehicle), Expected(row, *vehicle, key.list))
              << "group " << group << " substitute " << ersatzverfahren << " key '" << key.esn << "' date "
              << date;
        }
      }
    }
  }
}

// The category key becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Categories, DieselRowTest, ::testing::ValuesIn(kDieselRows),
                         [](const auto& info) { return std::string(info.param.probe.key); });

// Every vehicle of the grid is taken by at most one Diesel category: the one
// the table names.
TEST(DieselCategoriesTest, AtMostOneCategoryTakesAVehicle) {
  const std::vector<CategoryProbe> probes = Probes();
  // Counts the vehicles taken, so that the test cannot pass with every category and the table
  // refusing everything.
  int taken = 0;
  for (std::int32_t group : {4, 5, 6, 7}) {
    for (bool ersatzverfahren : {false, true}) {
      for (const ProbeKey& key : kKeys) {
        for (std::int32_t date : Dates()) {
          const auto vehicle = MakeVehicle(
              {.group = group, .registration = date, .esn = key.esn, .ersatzverfahren = ersatzverfahren});
          std::string expected;
          // Collects every matching row instead of stopping at the first, so an overlap in the
          // table itself shows up as two keys.
          for (const DieselRow& row : kDieselRows)
            if (Expected(row, *vehicle, key.list))
              expected += (expected.empty() ? "" : " ") + std::string(row.probe.key);
          const std::string actual = TakenBy(probes, vehicle);
          EXPECT_EQ(actual, expected) << "group " << group << " key '" << key.esn << "' date " << date;
          // Keys contain no blank, so a blank in the result means that two categories took the
          // vehicle.
          EXPECT_EQ(actual.find(' '), std::string::npos) << actual;
          taken += actual.empty() ? 0 : 1;
        }
      }
    }
  }
  EXPECT_GT(taken, 0);
}

struct DieselCase {
  const char* name;
  TestVehicle vehicle;
  const char* takenBy;
};

// The initializers must follow the member order of TestVehicle. SubstituteLargestDate is taken by
// none: the procedure makes the OBD count as defect, which rules out 4_E4_PKW, and 2147483647 is
// not below Largest. OBDCarEu4Key2016 shows a listed key outweighing the date.
const DieselCase kDieselCases[] = {
    {"OBDEmptyKey2010_12_31", {.group = 6, .registration = Day(2010, 12, 31)}, "6_E4_PKW"},
    {"OBDEmptyKey2011_01_01", {.group = 6, .registration = Day(2011, 1, 1)}, "6_E5_PKW"},
    {"OBDEmptyKey2015_01_01", {.group = 6, .registration = Day(2015, 1, 1)}, "6_E6_PKW"},
    {"OBDOver35EmptyKey2014_03_01", {.group = 7, .registration = Day(2014, 3, 1)}, "7_E6_NFZ"},
    {"OBDOver35EmptyKey2013_12_31", {.group = 7, .registration = Day(2013, 12, 31)}, "7_E5_NFZ"},
    {"OBDTruckEu5Key2012", {.group = 6, .registration = Day(2012, 6, 1), .esn = "0683"}, "6_E5_NFZ"},
    {"OBDCarEu4Key2016", {.group = 6, .registration = Day(2016, 6, 1), .esn = "0456"}, "6_E4_PKW"},
    {"OBDOver35UnlistedWithoutDate", {.group = 7, .registration = 0, .esn = "XY12"}, "7_E4_NFZ"},
    {"SubstituteProcedureOf2004", {.group = 4, .registration = Day(2004, 6, 1), .ersatzverfahren = true}, ""},
    {"SubstituteProcedureUnlistedOf2004",
     {.group = 4, .registration = Day(2004, 6, 1), .esn = "XY12", .ersatzverfahren = true},
     ""},
    {"NoOBDEu5Key", {.group = 4, .registration = Day(2004, 6, 1), .esn = "3501"}, ""},
    {"NoOBDOver35Eu6Key", {.group = 5, .registration = Day(2004, 6, 1), .esn = "66AB"}, ""},
    {"NoOBDOver35EmptyKey", {.group = 5, .registration = Day(2004, 6, 1)}, "5_E4_NFZ"},
    {"NoOBDOver35CarKey", {.group = 5, .registration = Day(2004, 6, 1), .esn = "0400"}, "5_E4_PKW"},
    {"OBDLargestDate", {.group = 6, .registration = 2147483647}, "6_E6_PKW"},
    {"SubstituteLargestDate", {.group = 4, .registration = 2147483647, .ersatzverfahren = true}, ""},
    {"OttoGroup", {.group = 3, .registration = Day(2012, 1, 1)}, ""},
};

class DieselCaseTest : public ::testing::TestWithParam<DieselCase> {};

TEST_P(DieselCaseTest, TakenByTheNamedCategory) {
  const DieselCase& c = GetParam();
  // Compares the whole joined string, so a second category taking the vehicle fails the case too.
  EXPECT_EQ(TakenBy(Probes(), MakeVehicle(c.vehicle)), c.takenBy);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, DieselCaseTest, ::testing::ValuesIn(kDieselCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
