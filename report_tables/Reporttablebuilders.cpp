/*
 * Lists the statistics as constant tables that pair a key or letter with a builder and the vehicle
 * groups it takes, and runs such builders on vehicles sorted by group. The templates derive the
 * groups from the proxy types at compile time, so an entry names its proxy only once. A caller
 * picks an entry from one of the spans and passes its builder and groups to VehiclesByGroup::Fill.
 * Taken vehicles leave the group lists, so the order in which entries run decides which of them
 * gets a vehicle that several would take.
 */
#include "Reporttablebuilders.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "Vehicleproxyyearly.h"

namespace {

// Builder and group come from the same proxy type, so they cannot drift apart.
template <class P>
constexpr V33Category Category(const char* key) {
  return {key, &FillReportTable<P>, P::Group};
}

// An empty place in a combined statistic becomes AnyVehicleGroup, which Fill skips.
template <class P>
constexpr std::int32_t MemberGroup() {
  if constexpr (std::is_same_v<P, NoVehicleReportProxy>)
    return AnyVehicleGroup;
  else
    return P::Group;
}

// Declared without a body: Statistic compiles only for a type that is itself an
// AbstractVehicleProxyWholeTable of three proxies, not for a class derived from one.
template <class>
struct MemberGroups;
template <class P1, class P2, class P3>
struct MemberGroups<AbstractVehicleProxyWholeTable<P1, P2, P3>> {
  static constexpr std::array<std::int32_t, 3> groups{MemberGroup<P1>(), MemberGroup<P2>(),
                                                      MemberGroup<P3>()};
};

template <class P>
constexpr YearlyStatistic Statistic(const char* letter) {
  return {letter, &FillReportTable<P>, MemberGroups<P>::groups};
}

// The size must match the entries, here 38 categories and "A": a larger size would still compile
// and leave entries with a null key and builder. "A" must stay last, since whatever it takes is
// gone for those after it.
const std::array<V33Category, 39> Categories = {{
    Category<VehicleProxyOttoUKat>("1"),
    Category<VehicleProxyOttoGKatNoOBD>("2"),
    Category<VehicleProxyOttoGKatDefectOBDEu4>("2_E4_OFO"),
    Category<VehicleProxyOttoGKatOBDEu4>("3_E4"),
    Category<VehicleProxyOttoGKatDefectOBDEu5>("2_E5_OFO"),
    Category<VehicleProxyOttoGKatOBDEu5>("3_E5"),
    Category<VehicleProxyOttoGKatDefectOBDEu6>("2_E6_OFO"),
    Category<VehicleProxyOttoGKatOBDEu6>("3_E6"),
    Category<VehicleProxyDieselLKWNoOBD>("4_E4_NFZ"),
    Category<VehicleProxyDieselLKWDefectOBDEu4>("4_E4_NFZ_OFO"),
    Category<VehicleProxyDieselPKWNoOBD>("4_E4_PKW"),
    Category<VehicleProxyDieselPKWDefectOBDEu4>("4_E4_PKW_OFO"),
    Category<VehicleProxyDieselLKWDefectOBDEu5>("4_E5_NFZ_OFO"),
    Category<VehicleProxyDieselPKWDefectOBDEu5>("4_E5_PKW_OFO"),
    Category<VehicleProxyDieselLKWDefectOBDEu6>("4_E6_NFZ_OFO"),
    Category<VehicleProxyDieselPKWDefectOBDEu6>("4_E6_PKW_OFO"),
    Category<VehicleProxyDieselLKWGT35NoOBD>("5_E4_NFZ"),
    Category<VehicleProxyDieselLKWGT35DefectOBDEu4>("5_E4_NFZ_OFO"),
    Category<VehicleProxyDieselPKWGT35NoOBD>("5_E4_PKW"),
    Category<VehicleProxyDieselPKWGT35DefectOBDEu4>("5_E4_PKW_OFO"),
    Category<VehicleProxyDieselLKWGT35DefectOBDEu5>("5_E5_NFZ_OFO"),
    Category<VehicleProxyDieselPKWGT35DefectOBDEu5>("5_E5_PKW_OFO"),
    Category<VehicleProxyDieselLKWGT35DefectOBDEu6>("5_E6_NFZ_OFO"),
    Category<VehicleProxyDieselPKWGT35DefectOBDEu6>("5_E6_PKW_OFO"),
    Category<VehicleProxyDieselLKWOBDEu4>("6_E4_NFZ"),
    Category<VehicleProxyDieselPKWOBDEu4>("6_E4_PKW"),
    Category<VehicleProxyDieselLKWOBDEu5>("6_E5_NFZ"),
    Category<VehicleProxyDieselPKWOBDEu5>("6_E5_PKW"),
    Category<VehicleProxyDieselLKWOBDEu6>("6_E6_NFZ"),
    Category<VehicleProxyDieselPKWOBDEu6>("6_E6_PKW"),
    Category<VehicleProxyDieselLKWGT35OBDEu4>("7_E4_NFZ"),
    Category<VehicleProxyDieselPKWGT35OBDEu4>("7_E4_PKW"),
    Category<VehicleProxyDieselLKWGT35OBDEu5>("7_E5_NFZ"),
    Category<VehicleProxyDieselPKWGT35OBDEu5>("7_E5_PKW"),
    Category<VehicleProxyDieselLKWGT35OBDEu6>("7_E6_NFZ"),
    Category<VehicleProxyDieselPKWGT35OBDEu6>("7_E6_PKW"),
    Category<VehicleProxyKradNoGKat>("8"),
    Category<VehicleProxyKradGKat>("9"),
    {"A", &FillReportTable<TotalTable>, AnyVehicleGroup},
}};

// H to J are the cars over 3.5 t in the companion printout and the trucks up
// to 3.5 t in the statistics window, K to M the other way about.
const std::array<YearlyStatistic, 17> Companion = {{
    Statistic<VehicleProxyOttoNoOBD>("A"),
    Statistic<VehicleProxyOttoEu4>("B"),
    Statistic<VehicleProxyOttoEu5>("C"),
    Statistic<VehicleProxyOttoEu6>("D"),
    Statistic<VehicleProxyDieselPKWEu4>("E"),
    Statistic<VehicleProxyDieselPKWEu5>("F"),
    Statistic<VehicleProxyDieselPKWEu6>("G"),
    Statistic<VehicleProxyDieselPKWGT35Eu4>("H"),
    Statistic<VehicleProxyDieselPKWGT35Eu5>("I"),
    Statistic<VehicleProxyDieselPKWGT35Eu6>("J"),
    Statistic<VehicleProxyDieselLKWEu4>("K"),
    Statistic<VehicleProxyDieselLKWEu5>("L"),
    Statistic<VehicleProxyDieselLKWEu6>("M"),
    Statistic<VehicleProxyDieselLKWGT35Eu4>("N"),
    Statistic<VehicleProxyDieselLKWGT35Eu5>("O"),
    Statistic<VehicleProxyDieselLKWGT35Eu6>("P"),
    Statistic<VehicleProxyKrad>("Q"),
}};

// Holds the same 17 builders as Companion but letters six of them differently: "H" is
// VehicleProxyDieselLKWEu4 here and VehicleProxyDieselPKWGT35Eu4 there. A letter therefore means
// something only together with its list.
const std::array<YearlyStatistic, 17> StatisticsWindow = {{
    Statistic<VehicleProxyOttoNoOBD>("A"),
    Statistic<VehicleProxyOttoEu4>("B"),
    Statistic<VehicleProxyOttoEu5>("C"),
    Statistic<VehicleProxyOttoEu6>("D"),
    Statistic<VehicleProxyDieselPKWEu4>("E"),
    Statistic<VehicleProxyDieselPKWEu5>("F"),
    Statistic<VehicleProxyDieselPKWEu6>("G"),
    Statistic<VehicleProxyDieselLKWEu4>("H"),
    Statistic<VehicleProxyDieselLKWEu5>("I"),
    Statistic<VehicleProxyDieselLKWEu6>("J"),
    Statistic<VehicleProxyDieselPKWGT35Eu4>("K"),
    Statistic<VehicleProxyDieselPKWGT35Eu5>("L"),
    Statistic<VehicleProxyDieselPKWGT35Eu6>("M"),
    Statistic<VehicleProxyDieselLKWGT35Eu4>("N"),
    Statistic<VehicleProxyDieselLKWGT35Eu5>("O"),
    Statistic<VehicleProxyDieselLKWGT35Eu6>("P"),
    Statistic<VehicleProxyKrad>("Q"),
}};

}  // namespace

// Null entries are dropped here, which lets Fill read the group of each remaining vehicle without
// a check.
VehiclesByGroup::VehiclesByGroup(VehicleList vehicles) {
  for (QVSharedPtr<Vehicle>& vehicle : vehicles)
    if (vehicle.Get()) lists_[vehicle->vehicleGroup].push_back(std::move(vehicle));
}

void VehiclesByGroup::Fill(ReportTableBuilder fill, AbstractReportTable* table,
                           std::span<const std::int32_t> groups) {
  // Groups without repeats and without the placeholder: 3, -1, 3 becomes just 3. If none is left,
  // the builder still runs on an empty list, so the table gets its columns but no counts.
  std::vector<std::int32_t> named;
  for (const std::int32_t group : groups)
    if (group != AnyVehicleGroup && std::find(named.begin(), named.end(), group) == named.end())
      named.push_back(group);
  // A single group is handed over in place, without moving vehicles out and back. A group with no
  // vehicles gets an empty list here, so its builder runs too.
  if (named.size() == 1) {
    fill(table, lists_[named.front()]);
    return;
  }
  VehicleList offered;
  for (const std::int32_t group : named) {
    const auto list = lists_.find(group);
    if (list == lists_.end()) continue;
    std::move(list->second.begin(), list->second.end(), std::back_inserter(offered));
    // The moved-from entries must go, or they would stand as empty pointers before the vehicles
    // given back.
    list->second.clear();
  }
  // What the builder left goes back to its group, still in list order.
  const auto giveBack = [&] {
    // Each vehicle finds its list by its own group: if a and b of group 1 and c of group 2 were
    // offered and b was taken, a returns to 1 and c to 2.
    for (QVSharedPtr<Vehicle>& vehicle : offered) lists_[vehicle->vehicleGroup].push_back(std::move(vehicle));
  };
  // Vehicles not taken must return even when the builder throws, or later statistics would miss
  // them. FillReportTable removes the taken ones before it rethrows, so no empty pointer reaches
  // giveBack.
  try {
    fill(table, offered);
  } catch (...) {
    giveBack();
    throw;
  }
  giveBack();
}

// The span views a constant array of this program, so it stays valid after the call.
std::span<const V33Category> V33Categories() { return Categories; }

std::span<const YearlyStatistic> YearlyStatisticsOfCompanion() { return Companion; }

std::span<const YearlyStatistic> YearlyStatisticsOfStatisticsWindow() { return StatisticsWindow; }
