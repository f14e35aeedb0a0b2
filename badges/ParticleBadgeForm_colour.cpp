// The colour a particulate badge is proposed in, from the vehicle's key
// number (domestic) or its first registration (foreign).
#include "ParticleBadgeForm.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using TKeyRanges = std::vector<std::pair<int, int>>;  // both ends included

// One row holds the rule for one pair of vehicle type and engine. A number found in none of the
// three lists gets otherwise, which lets a row choose between proposing an entry and leaving the
// choice as it is (Unchanged).
struct TKeyNumberRow {
  int32_t vehicleType;
  int32_t engine;
  TKeyRanges red, yellow, green;
  BadgeColourChoice otherwise;
};

// Built once, on the first call, and kept until the program ends, so the returned reference stays
// valid. Each pair of vehicle type and engine has one row. Only the electric car's range takes in
// 0, the number KeyNumber gives for text it cannot read, so in the other rows such text ends in
// otherwise.
const std::vector<TKeyNumberRow>& KeyNumberTable() {
  static const std::vector<TKeyNumberRow> table = {
      {bvtCar, beOtto, {}, {}, {{1, 2}, {14, 14}, {16, 16}, {18, 75}, {77, 77}}, BadgeColourChoice::None},
      {bvtCar,
       beDiesel,
       {{25, 29}, {35, 35}, {41, 41}, {71, 71}},
       {{30, 31}, {36, 37}, {42, 42}, {44, 52}, {72, 72}},
       {{32, 33}, {38, 39}, {43, 43}, {53, 70}, {73, 75}},
       BadgeColourChoice::None},
      {bvtCar,
       beDieselFilter,
       {},
       {{14, 14}, {16, 16}, {18, 18}, {21, 22}, {25, 29}, {34, 35}, {40, 41}, {71, 71}, {77, 77}},
       {{30, 33}, {36, 39}, {42, 70}},
       BadgeColourChoice::None},
      {bvtCar, beElectric, {}, {}, {{0, 99}}, BadgeColourChoice::Green},
      {bvtTruck, beOtto, {}, {}, {{30, 55}, {60, 61}, {70, 91}}, BadgeColourChoice::None},
      {bvtTruck,
       beDiesel,
       {{20, 22}, {33, 33}, {43, 43}, {53, 53}, {60, 61}},
       {{34, 34}, {44, 44}, {54, 54}, {70, 71}},
       {{35, 35}, {45, 45}, {55, 55}, {80, 81}, {83, 84}, {90, 91}},
       BadgeColourChoice::None},
      {bvtTruck,
       beDieselFilter,
       {},
       {{20, 22}, {33, 33}, {43, 43}, {53, 53}, {60, 61}},
       {{34, 35}, {44, 45}, {54, 55}, {70, 71}, {80, 81}, {83, 84}, {90, 91}},
       BadgeColourChoice::None},
      {bvtTruck, beElectric, {}, {}, {}, BadgeColourChoice::Unchanged},
  };
  return table;
}

// These texts give green whatever the vehicle type and engine. The array size must match the
// number of entries: spare places would hold empty views, and Listed would then match an empty key
// text and propose green.
constexpr std::array<std::string_view, 45> kGreenKeyTexts = {
    "A0", "D0", "E0", "F0", "H0", "I0", "J0", "L0", "M0", "W0", "X0", "Y0", "ZA", "ZB", "ZC",
    "ZD", "ZE", "ZF", "ZG", "ZH", "ZI", "ZJ", "ZK", "ZL", "ZX", "ZY", "ZZ", "BA", "BB", "BC",
    "AA", "AB", "AC", "AD", "AE", "AF", "AG", "AH", "AI", "BG", "BH", "BI", "AX", "AY", "AZ"};
// Green for the two diesel engines only; with beOtto in a car, "B0" reads as number 0 and stays
// None.
constexpr std::array<std::string_view, 13> kGreenDieselKeyTexts = {"B0", "C0", "G0", "K0", "N0", "O0", "P0",
                                                                   "Q0", "R0", "S0", "T0", "U0", "V0"};

// Results by first registration: before the first date the initial result,
// from each date on the result beside it.
struct TRegistrationStep {
  int year, month, day;
  BadgeColourChoice from;
};
// The steps must stand in rising date order, since ForeignColour lets the last matching one
// decide.
struct TForeignRow {
  int32_t vehicleType;
  int32_t engine;
  BadgeColourChoice initial;
  std::vector<TRegistrationStep> steps;
};

// beDieselFilter has no row for either vehicle type, nor has the electric truck; ForeignColour
// answers Unchanged for them.
const std::vector<TForeignRow>& ForeignTable() {
  using C = BadgeColourChoice;
  static const std::vector<TForeignRow> table = {
      {bvtCar, beOtto, C::None, {{1993, 1, 1, C::Green}}},
      {bvtCar, beDiesel, C::None, {{1997, 1, 1, C::Red}, {2001, 1, 1, C::Yellow}, {2006, 1, 1, C::Green}}},
      {bvtCar, beElectric, C::Green, {}},
      {bvtTruck, beOtto, C::None, {}},
      {bvtTruck,
       beDiesel,
       C::None,
       {{1996, 10, 1, C::Red}, {2001, 10, 1, C::Yellow}, {2006, 10, 1, C::Green}}},
  };
  return table;
}

bool InRanges(const TKeyRanges& ranges, int number) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [number](const auto& r) { return number >= r.first && number <= r.second; });
}

template <size_t N>
bool Listed(const std::array<std::string_view, N>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The table is asked first, then the two text lists may overrule it. For a diesel car, "35" lies
// in a red range and in neither list, so it stays Red; "ZA" reads as 0, gets None from the table
// and then Green from the first list.
BadgeColourChoice DomesticColour(const ColourRuleInput& input) {
  BadgeColourChoice result = BadgeColourChoice::Unchanged;
  const int number = KeyNumber(input.KeyText);
  for (const TKeyNumberRow& row : KeyNumberTable()) {
    if (row.vehicleType != input.VehicleType || row.engine != input.Engine) continue;
    if (InRanges(row.red, number))
      result = BadgeColourChoice::Red;
    else if (InRanges(row.yellow, number))
      result = BadgeColourChoice::Yellow;
    else if (InRanges(row.green, number))
      result = BadgeColourChoice::Green;
    else
      result = row.otherwise;
    break;
  }
  // Checked outside the loop so that it applies to every row: an electric truck, whose row says
  // Unchanged, still gets Green for a listed text.
  if (Listed(kGreenKeyTexts, input.KeyText)) return BadgeColourChoice::Green;
  const bool diesel = input.Engine == beDiesel || input.Engine == beDieselFilter;
  if (diesel && Listed(kGreenDieselKeyTexts, input.KeyText)) return BadgeColourChoice::Green;
  return result;
}

BadgeColourChoice ForeignColour(const ColourRuleInput& input) {
  // Both sides of the comparison are cut to whole days, so the first day of a step already counts.
  const int day = static_cast<int>(input.RegistrationDate);
  for (const TForeignRow& row : ForeignTable()) {
    if (row.vehicleType != input.VehicleType || row.engine != input.Engine) continue;
    BadgeColourChoice result = row.initial;
    // Each date reached replaces the result before it. A diesel car registered on 15 May 2003 goes
    // from None to Red (1997) and on to Yellow (2001), and does not reach 2006.
    for (const TRegistrationStep& step : row.steps)
      if (day >= static_cast<int>(EncodeDate(step.year, step.month, step.day))) result = step.from;
    return result;
  }
  return BadgeColourChoice::Unchanged;
}

}  // namespace

// Ten or more digits also give 0: nine always fit a 32-bit int, ten may not. Leading zeros do not
// matter, so "07" and "7" both give 7.
int KeyNumber(const std::string& keyText) {
  if (keyText.empty() || keyText.size() > 9 ||
      !std::all_of(keyText.begin(), keyText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  int number = 0;
  for (char c : keyText) number = number * 10 + (c - '0');
  return number;
}

BadgeColourChoice ProposeBadgeColour(const ColourRuleInput& input) {
  return input.Foreign ? ForeignColour(input) : DomesticColour(input);
}
