// The colour proposed for a particulate badge.
#include "ParticleBadgeForm.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using C = BadgeColourChoice;

// Describes one call of ProposeBadgeColour and the colour expected from it. The helpers Domestic
// and Foreign build the rows of kCases, the suite at the end runs ProposesTheColour once for each
// row, and that test copies the row into a ColourRuleInput. Domestic vehicles are judged by the
// key text and foreign ones by the date of first registration, so each helper fills the part its
// rows do not depend on with a fixed value. A last test checks that this other part is really
// ignored.
struct ColourCase {
  const char* name;
  bool foreign;
  int32_t type;
  int32_t engine;
  const char* key;
  int year, month, day;  // first registration, foreign vehicles
  C expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ColourCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

// The date is the same for all domestic rows. It is late enough to make a foreign Otto car green,
// so a domestic row expecting None would fail if the date were used.
ColourCase Domestic(const char* name, int32_t type, int32_t engine, const char* key, C expected) {
  return {name, false, type, engine, key, 2020, 1, 1, expected};
}
// The key text is empty, so the colour can come only from vehicle type, engine and date.
ColourCase Foreign(const char* name, int32_t type, int32_t engine, int year, int month, int day, C expected) {
  return {name, true, type, engine, "", year, month, day, expected};
}

// The rows sit on both sides of the limits: for a domestic Otto car key 02 is green, 03 gives none
// and 14 is green again, and foreign rows pair the last day before a change with the day of the
// change. None and Unchanged are different answers and must not be merged. The filter rows cannot
// be derived from the diesel rows: for a car, key 30 goes from yellow to green with a filter, but
// key 72 goes from yellow to none. A new limit needs a row on each side.
const ColourCase kCases[] = {
    // Domestic car, Otto.
    Domestic("car_otto_01", bvtCar, beOtto, "01", C::Green),
    Domestic("car_otto_02", bvtCar, beOtto, "02", C::Green),
    Domestic("car_otto_03", bvtCar, beOtto, "03", C::None),
    Domestic("car_otto_14", bvtCar, beOtto, "14", C::Green),
    Domestic("car_otto_15", bvtCar, beOtto, "15", C::None),
    Domestic("car_otto_17", bvtCar, beOtto, "17", C::None),
    Domestic("car_otto_18", bvtCar, beOtto, "18", C::Green),
    Domestic("car_otto_75", bvtCar, beOtto, "75", C::Green),
    Domestic("car_otto_76", bvtCar, beOtto, "76", C::None),
    Domestic("car_otto_77", bvtCar, beOtto, "77", C::Green),
    Domestic("car_otto_78", bvtCar, beOtto, "78", C::None),
    // Domestic car, diesel without filter.
    Domestic("car_diesel_24", bvtCar, beDiesel, "24", C::None),
    Domestic("car_diesel_25", bvtCar, beDiesel, "25", C::Red),
    Domestic("car_diesel_29", bvtCar, beDiesel, "29", C::Red),
    Domestic("car_diesel_30", bvtCar, beDiesel, "30", C::Yellow),
    Domestic("car_diesel_32", bvtCar, beDiesel, "32", C::Green),
    Domestic("car_diesel_35", bvtCar, beDiesel, "35", C::Red),
    Domestic("car_diesel_43", bvtCar, beDiesel, "43", C::Green),
    Domestic("car_diesel_44", bvtCar, beDiesel, "44", C::Yellow),
    Domestic("car_diesel_52", bvtCar, beDiesel, "52", C::Yellow),
    Domestic("car_diesel_53", bvtCar, beDiesel, "53", C::Green),
    Domestic("car_diesel_70", bvtCar, beDiesel, "70", C::Green),
    Domestic("car_diesel_71", bvtCar, beDiesel, "71", C::Red),
    Domestic("car_diesel_72", bvtCar, beDiesel, "72", C::Yellow),
    Domestic("car_diesel_73", bvtCar, beDiesel, "73", C::Green),
    Domestic("car_diesel_75", bvtCar, beDiesel, "75", C::Green),
    Domestic("car_diesel_76", bvtCar, beDiesel, "76", C::None),
    // Domestic car, diesel with filter: the first matching column wins.
    Domestic("car_filter_13", bvtCar, beDieselFilter, "13", C::None),
    Domestic("car_filter_14", bvtCar, beDieselFilter, "14", C::Yellow),
    Domestic("car_filter_27", bvtCar, beDieselFilter, "27", C::Yellow),
    Domestic("car_filter_30", bvtCar, beDieselFilter, "30", C::Green),
    Domestic("car_filter_34", bvtCar, beDieselFilter, "34", C::Yellow),
    Domestic("car_filter_70", bvtCar, beDieselFilter, "70", C::Green),
    Domestic("car_filter_71", bvtCar, beDieselFilter, "71", C::Yellow),
    Domestic("car_filter_72", bvtCar, beDieselFilter, "72", C::None),
    Domestic("car_filter_75", bvtCar, beDieselFilter, "75", C::None),
    Domestic("car_filter_77", bvtCar, beDieselFilter, "77", C::Yellow),
    // Domestic car, electric: green whatever the key.
    Domestic("car_electric_empty", bvtCar, beElectric, "", C::Green),
    Domestic("car_electric_99", bvtCar, beElectric, "99", C::Green),
    Domestic("car_electric_X1", bvtCar, beElectric, "X1", C::Green),
    // Domestic truck, Otto.
    Domestic("truck_otto_29", bvtTruck, beOtto, "29", C::None),
    Domestic("truck_otto_30", bvtTruck, beOtto, "30", C::Green),
    Domestic("truck_otto_55", bvtTruck, beOtto, "55", C::Green),
    Domestic("truck_otto_56", bvtTruck, beOtto, "56", C::None),
    Domestic("truck_otto_60", bvtTruck, beOtto, "60", C::Green),
    Domestic("truck_otto_69", bvtTruck, beOtto, "69", C::None),
    Domestic("truck_otto_70", bvtTruck, beOtto, "70", C::Green),
    Domestic("truck_otto_91", bvtTruck, beOtto, "91", C::Green),
    Domestic("truck_otto_92", bvtTruck, beOtto, "92", C::None),
    // Domestic truck, diesel without filter.
    Domestic("truck_diesel_19", bvtTruck, beDiesel, "19", C::None),
    Domestic("truck_diesel_20", bvtTruck, beDiesel, "20", C::Red),
    Domestic("truck_diesel_22", bvtTruck, beDiesel, "22", C::Red),
    Domestic("truck_diesel_34", bvtTruck, beDiesel, "34", C::Yellow),
    Domestic("truck_diesel_35", bvtTruck, beDiesel, "35", C::Green),
    Domestic("truck_diesel_61", bvtTruck, beDiesel, "61", C::Red),
    Domestic("truck_diesel_71", bvtTruck, beDiesel, "71", C::Yellow),
    Domestic("truck_diesel_82", bvtTruck, beDiesel, "82", C::None),
    Domestic("truck_diesel_91", bvtTruck, beDiesel, "91", C::Green),
    // Domestic truck, diesel with filter.
    Domestic("truck_filter_20", bvtTruck, beDieselFilter, "20", C::Yellow),
    Domestic("truck_filter_35", bvtTruck, beDieselFilter, "35", C::Green),
    Domestic("truck_filter_61", bvtTruck, beDieselFilter, "61", C::Yellow),
    Domestic("truck_filter_82", bvtTruck, beDieselFilter, "82", C::None),
    Domestic("truck_filter_91", bvtTruck, beDieselFilter, "91", C::Green),
    // Domestic truck, electric: only a green key text decides.
    Domestic("truck_electric_20", bvtTruck, beElectric, "20", C::Unchanged),
    Domestic("truck_electric_empty", bvtTruck, beElectric, "", C::Unchanged),
    Domestic("truck_electric_AA", bvtTruck, beElectric, "AA", C::Green),
    Domestic("truck_electric_K0", bvtTruck, beElectric, "K0", C::Unchanged),
    // Key texts.
    Domestic("AB_car_otto", bvtCar, beOtto, "AB", C::Green),
    Domestic("AB_car_diesel", bvtCar, beDiesel, "AB", C::Green),
    Domestic("AB_car_filter", bvtCar, beDieselFilter, "AB", C::Green),
    Domestic("AB_truck_otto", bvtTruck, beOtto, "AB", C::Green),
    Domestic("AB_truck_diesel", bvtTruck, beDiesel, "AB", C::Green),
    Domestic("AB_truck_filter", bvtTruck, beDieselFilter, "AB", C::Green),
    Domestic("ZZ_car_otto", bvtCar, beOtto, "ZZ", C::Green),
    Domestic("A0_truck_otto", bvtTruck, beOtto, "A0", C::Green),
    Domestic("K0_car_otto", bvtCar, beOtto, "K0", C::None),
    Domestic("K0_truck_otto", bvtTruck, beOtto, "K0", C::None),
    Domestic("K0_car_diesel", bvtCar, beDiesel, "K0", C::Green),
    Domestic("K0_car_filter", bvtCar, beDieselFilter, "K0", C::Green),
    Domestic("K0_truck_diesel", bvtTruck, beDiesel, "K0", C::Green),
    Domestic("V0_truck_filter", bvtTruck, beDieselFilter, "V0", C::Green),
    Domestic("lowercase_ab_is_no_key_text", bvtCar, beOtto, "ab", C::None),
    // Key numbers: letters give 0, a leading zero counts for nothing.
    Domestic("X1_car_otto", bvtCar, beOtto, "X1", C::None),
    Domestic("X1_car_diesel", bvtCar, beDiesel, "X1", C::None),
    Domestic("05_car_otto", bvtCar, beOtto, "05", C::None),
    Domestic("5_car_otto", bvtCar, beOtto, "5", C::None),
    Domestic("1_car_otto", bvtCar, beOtto, "1", C::Green),
    Domestic("empty_car_otto", bvtCar, beOtto, "", C::None),
    // Foreign car, Otto.
    Foreign("foreign_car_otto_1992_12_31", bvtCar, beOtto, 1992, 12, 31, C::None),
    Foreign("foreign_car_otto_1993_01_01", bvtCar, beOtto, 1993, 1, 1, C::Green),
    // Foreign car, diesel.
    Foreign("foreign_car_diesel_1996_12_31", bvtCar, beDiesel, 1996, 12, 31, C::None),
    Foreign("foreign_car_diesel_1997_01_01", bvtCar, beDiesel, 1997, 1, 1, C::Red),
    Foreign("foreign_car_diesel_2000_12_31", bvtCar, beDiesel, 2000, 12, 31, C::Red),
    Foreign("foreign_car_diesel_2001_01_01", bvtCar, beDiesel, 2001, 1, 1, C::Yellow),
    Foreign("foreign_car_diesel_2005_12_31", bvtCar, beDiesel, 2005, 12, 31, C::Yellow),
    Foreign("foreign_car_diesel_2006_01_01", bvtCar, beDiesel, 2006, 1, 1, C::Green),
    // Foreign truck, diesel.
    Foreign("foreign_truck_diesel_1996_09_30", bvtTruck, beDiesel, 1996, 9, 30, C::None),
    Foreign("foreign_truck_diesel_1996_10_01", bvtTruck, beDiesel, 1996, 10, 1, C::Red),
    Foreign("foreign_truck_diesel_2001_09_30", bvtTruck, beDiesel, 2001, 9, 30, C::Red),
    Foreign("foreign_truck_diesel_2001_10_01", bvtTruck, beDiesel, 2001, 10, 1, C::Yellow),
    Foreign("foreign_truck_diesel_2006_09_30", bvtTruck, beDiesel, 2006, 9, 30, C::Yellow),
    Foreign("foreign_truck_diesel_2006_10_01", bvtTruck, beDiesel, 2006, 10, 1, C::Green),
    // Foreign truck, Otto: never a badge; the rows the window does not offer.
    Foreign("foreign_truck_otto_1980", bvtTruck, beOtto, 1980, 1, 1, C::None),
    Foreign("foreign_truck_otto_2020", bvtTruck, beOtto, 2020, 1, 1, C::None),
    Foreign("foreign_car_electric", bvtCar, beElectric, 1950, 1, 1, C::Green),
    Foreign("foreign_truck_electric", bvtTruck, beElectric, 2020, 1, 1, C::Unchanged),
    Foreign("foreign_car_filter", bvtCar, beDieselFilter, 2020, 1, 1, C::Unchanged),
    Foreign("foreign_truck_filter", bvtTruck, beDieselFilter, 2020, 1, 1, C::Unchanged),
};

// Holds no state of its own; it only ties the test below to the type of its rows.
class ColourRule : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourRule, ProposesTheColour) {
  const ColourCase& c = GetParam();
  // All five fields are set from the row, so no case depends on the defaults of ColourRuleInput.
  ColourRuleInput input;
  input.Foreign = c.foreign;
  input.VehicleType = c.type;
  input.Engine = c.engine;
  input.KeyText = c.key;
  // The rows keep year, month and day apart to stay readable; the rule compares whole dates. That
  // matters for trucks, whose limits lie within a year: 30 September 1996 gives none, 1 October
  // 1996 gives red.
  input.RegistrationDate = EncodeDate(c.year, c.month, c.day);
  // Compared as numbers, so a failure prints two readable values in place of the bytes of an enum.
  EXPECT_EQ(static_cast<int>(ProposeBadgeColour(input)), static_cast<int>(c.expected));
}

// The row's name becomes part of the test's name, as in
// Cases/ColourRule.ProposesTheColour/car_otto_01. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique, so a new row has to keep to both.
INSTANTIATE_TEST_SUITE_P(Cases, ColourRule, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives each side a value that would lead to another colour if it were read. This test is
// registered under ColourRule and the rows above under Cases/ColourRule, so a filter for one of
// these names does not run both.
TEST(ColourRule, ForeignIgnoresTheKeyAndDomesticTheDate) {
  ColourRuleInput input;
  input.Foreign = true;
  input.Engine = beOtto;
  // AB makes a domestic Otto vehicle green, car or truck, so the answer None shows that the key
  // was not used.
  input.KeyText = "AB";
  // Lies before 1 January 1993, the day from which a foreign Otto car gets green.
  input.RegistrationDate = EncodeDate(1990, 1, 1);
  EXPECT_EQ(ProposeBadgeColour(input), C::None);
  input.Foreign = false;
  // Key 03 gives a domestic Otto car no badge, while the date set next would give a foreign one
  // green. The answer None therefore comes from the key.
  input.KeyText = "03";
  input.RegistrationDate = EncodeDate(2020, 1, 1);
  EXPECT_EQ(ProposeBadgeColour(input), C::None);
}

}  // namespace
