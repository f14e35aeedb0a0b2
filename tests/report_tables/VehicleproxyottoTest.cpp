/*
 * Runs hand-picked vehicles through all Otto and motorcycle categories at once and compares the
 * joined keys of those that take each one with a literal string. Unlike the Diesel tests there is
 * no rule table to compute the answer, so every expectation stands in the case itself. A vehicle
 * may belong to no category or to two.
 */
#include "Vehicleproxyotto.h"

#include <gtest/gtest.h>

#include <string>

#include "CategoryTestSupport.h"
#include "ReportTablesTestSupport.h"

namespace {

// Pins Day to midnight UTC at compile time; the limits below lie an hour before such a midnight,
// so the cases built on Day depend on it.
static_assert(Day(2006, 1, 1) == 1136073600);

// An expected string with several keys names them in the order of this array, as in "3_E4 3_E6";
// reordering the entries can break such cases.
const CategoryProbe kOttoCategories[] = {
    {"1", &Takes<VehicleProxyOttoUKat>},
    {"2", &Takes<VehicleProxyOttoGKatNoOBD>},
    {"2_E4_OFO", &Takes<VehicleProxyOttoGKatDefectOBDEu4>},
    {"3_E4", &Takes<VehicleProxyOttoGKatOBDEu4>},
    {"2_E5_OFO", &Takes<VehicleProxyOttoGKatDefectOBDEu5>},
    {"3_E5", &Takes<VehicleProxyOttoGKatOBDEu5>},
    {"2_E6_OFO", &Takes<VehicleProxyOttoGKatDefectOBDEu6>},
    {"3_E6", &Takes<VehicleProxyOttoGKatOBDEu6>},
    {"8", &Takes<VehicleProxyKradNoGKat>},
    {"9", &Takes<VehicleProxyKradGKat>},
};

// The takenBy text holds the keys of all categories expected to take the vehicle, separated by a
// blank, and is empty if none does.
struct OttoCase {
  const char* name;
  TestVehicle vehicle;
  const char* takenBy;
};

// 2011-01-01 00:00 UTC is 1293840000, and this is 3600 seconds less. The cases at Eu5From - 1 and
// Eu5From fix the change to the second.
constexpr std::int32_t Eu5From = 1293836400;
constexpr std::int32_t Eu6From = 1420066800;

// A listed key outweighs the date: "O690" registered in 2016 gives 2_E5_OFO. An unlisted key of
// 2016 is taken by Euro 4 and Euro 6 together, and a single blank counts as unlisted, not as
// empty. Dates at the edges differ by group: -1 and 2147483647 leave a defect OBD without a
// category, while group 3 gets 3_E4 and 3_E6. Groups 1 and 100 keep their category even with a
// listed key.
const OttoCase kOttoCases[] = {
    {"OttoWithoutCatalyst", {.group = 1, .registration = Day(1990, 5, 1), .esn = "0400"}, "1"},
    {"CatalystWorkingOBD", {.group = 2, .registration = Day(2005, 12, 31), .esn = "3501"}, "2"},
    {"CatalystDefectOBD2010_12_31", {.group = 2, .registration = Day(2010, 12, 31)}, "2_E4_OFO"},
    {"CatalystDefectOBD2011_01_01", {.group = 2, .registration = Day(2011, 1, 1)}, "2_E5_OFO"},
    {"CatalystDefectOBD2014_12_31", {.group = 2, .registration = Day(2014, 12, 31)}, "2_E5_OFO"},
    {"CatalystDefectOBD2015_01_01", {.group = 2, .registration = Day(2015, 1, 1)}, "2_E6_OFO"},
    {"DefectOBDSecondBeforeEu5", {.group = 2, .registration = Eu5From - 1}, "2_E4_OFO"},
    {"DefectOBDAtEu5", {.group = 2, .registration = Eu5From}, "2_E5_OFO"},
    {"DefectOBDSecondBeforeEu6", {.group = 2, .registration = Eu6From - 1}, "2_E5_OFO"},
    {"DefectOBDAtEu6", {.group = 2, .registration = Eu6From}, "2_E6_OFO"},
    {"DefectOBDByProcedureWithoutDate", {.group = 2, .registration = 0, .ersatzverfahren = true}, "2_E4_OFO"},
    {"DefectOBDNegativeDateInNoCategory", {.group = 2, .registration = -1, .ersatzverfahren = true}, ""},
    {"DefectOBDLargestDateInNoCategory",
     {.group = 2, .registration = 2147483647, .ersatzverfahren = true},
     ""},
    {"DefectOBDKeyDecidesOverDate", {.group = 2, .registration = Day(2016, 1, 1), .esn = "O690"}, "2_E5_OFO"},
    {"OBDSecondBeforeEu5", {.group = 3, .registration = Eu5From - 1}, "3_E4"},
    {"OBDAtEu5", {.group = 3, .registration = Eu5From}, "3_E5"},
    {"OBDSecondBeforeEu6", {.group = 3, .registration = Eu6From - 1}, "3_E5"},
    {"OBDAtEu6", {.group = 3, .registration = Eu6From}, "3_E6"},
    {"OBDWithoutDate", {.group = 3, .registration = 0}, "3_E4"},
    {"OBDNegativeDate", {.group = 3, .registration = -1}, "3_E4"},
    {"OBDLargestDate", {.group = 3, .registration = 2147483647}, "3_E6"},
    {"OBDEu5KeyOf2008", {.group = 3, .registration = Day(2008, 6, 1), .esn = "35AB"}, "3_E5"},
    {"OBDEu4KeyOf2016", {.group = 3, .registration = Day(2016, 6, 1), .esn = "0600"}, "3_E4"},
    {"OBDTruckEu6KeyOf2008", {.group = 3, .registration = Day(2008, 6, 1), .esn = "67xy"}, "3_E6"},
    {"OBDUnlistedKeyOf2016IsEuro4AndEuro6",
     {.group = 3, .registration = Day(2016, 6, 1), .esn = "XY12"},
     "3_E4 3_E6"},
    {"OBDBlankKeyIsNotEmpty", {.group = 3, .registration = Day(2016, 6, 1), .esn = " "}, "3_E4 3_E6"},
    {"MotorcycleWithoutCatalyst", {.group = 100, .registration = Day(2016, 6, 1), .esn = "35AB"}, "8"},
    {"MotorcycleWithCatalyst", {.group = 101, .ersatzverfahren = true}, "9"},
    {"DieselUpTo35", {.group = 4, .registration = Day(2012, 1, 1)}, ""},
    {"DieselOver35", {.group = 5}, ""},
    {"DieselWithOBD", {.group = 6, .registration = Day(2012, 1, 1), .esn = "0400"}, ""},
    {"DieselOver35WithOBD", {.group = 7}, ""},
    {"UnknownGroup", {.group = 8}, ""},
};

class OttoCategoryTest : public ::testing::TestWithParam<OttoCase> {};

TEST_P(OttoCategoryTest, TakenByTheCategoriesOfTheTable) {
  const OttoCase& c = GetParam();
  // All categories are asked, so a case also fails when a category not named in it takes the
  // vehicle.
  EXPECT_EQ(TakenBy(kOttoCategories, MakeVehicle(c.vehicle)), c.takenBy);
}

// The case name becomes the suffix of the test name, so a new case needs a unique one without
// blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Vehicles, OttoCategoryTest, ::testing::ValuesIn(kOttoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
