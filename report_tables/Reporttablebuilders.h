#pragma once
// Filling a report table from a vehicle list through one proxy: every vehicle
// is offered once, in list order, and every vehicle the proxy takes leaves the
// list, so proxies run one after another share the vehicles out among them.
#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <span>

#include "Qvptr.h"
#include "Reporttable.h"
#include "Vehiclefilterproxys.h"
#include "Vehiclereportproxy.h"

template <class P>
concept VehicleReportProxyType =
    std::derived_from<P, AbstractVehicleReportProxy> && std::constructible_from<P, AbstractReportTable*>;

// Whether a proxy of type P can take a vehicle of the group: a category
// takes its own group alone (its Group), the empty place of a combined
// statistic none (specialised with those types); any other proxy may take
// any vehicle.
template <class P>
struct TakesGroup {
  static constexpr bool Of(std::int32_t group) {
    if constexpr (requires { P::Group; })
      return group == P::Group;
    else
      return true;
  }
};

template <>
struct TakesGroup<NoVehicleReportProxy> {
  static constexpr bool Of(std::int32_t) { return false; }
};

// BeginProxy; per vehicle BeforeVehicle, and VehicleRejected when the proxy
// refused it; EndProxy. An exception leaves the list without the vehicles
// taken so far and skips EndProxy.
template <VehicleReportProxyType P>
void FillReportTable(AbstractReportTable* table, VehicleList& vehicles) {
  qvt::QVUniquePtr<P> owned(new P(table));
  AbstractVehicleReportProxy* proxy = owned.Get();
  table->BeginProxy(proxy);

  // Kept vehicles move up in one pass instead of one erase per taken vehicle,
  // which would move the rest of the list each time.
  auto kept = vehicles.begin();
  auto next = vehicles.begin();
  try {
    for (; next != vehicles.end(); ++next) {
      table->BeforeVehicle(*next);
      // A vehicle of a group the proxy never takes is refused without
      // asking it: most of a year's list, for each of the many categories.
      const Vehicle* vehicle = next->Get();
      if ((!vehicle || TakesGroup<P>::Of(vehicle->vehicleGroup)) && proxy->ProcessVehicle(*next)) {
        next->Reset();
        continue;
      }
      table->VehicleRejected();
      if (kept != next) *kept = std::move(*next);
      ++kept;
    }
  } catch (...) {
    vehicles.erase(std::move(next, vehicles.end(), kept), vehicles.end());
    throw;
  }
  vehicles.erase(kept, vehicles.end());
  table->EndProxy(proxy);
}

using ReportTableBuilder = void (*)(AbstractReportTable* table, VehicleList& vehicles);

// The group of a category that takes vehicles of every group.
constexpr std::int32_t AnyVehicleGroup = -1;

// A list split by vehicle group, each group's vehicles in list order. A
// builder whose proxy takes vehicles of the named groups alone is offered
// those groups' vehicles only, one group after the other, and leaves them
// what it did not take: it counts what it would count on the one list,
// which it would walk through in vain for every other group, as long as its
// table counts the same in any order of the vehicles (the month and year
// tables do, an evidence list does not).
class VehiclesByGroup {
 public:
  explicit VehiclesByGroup(VehicleList vehicles);
  // A group named twice is offered once; AnyVehicleGroup names no group.
  void Fill(ReportTableBuilder fill, AbstractReportTable* table, std::span<const std::int32_t> groups);

 private:
  std::map<std::int32_t, VehicleList> lists_;
};

// One table of the guild's AU statistics: its key in the file name, the
// builder that fills it and the one vehicle group it takes (AnyVehicleGroup
// for the totals). A category is only ever offered the vehicles of its group,
// so a list holding those alone fills it as the whole list would.
struct V33Category {
  const char* key;
  ReportTableBuilder fill;
  std::int32_t group;
};

// The 38 categories in the order the export fills them, each vehicle in the
// first that takes it; the totals "A" last.
std::span<const V33Category> V33Categories();

// One of the seventeen yearly statistics: its letter, its builder and the
// vehicle groups its member categories take.
struct YearlyStatistic {
  const char* letter;
  ReportTableBuilder fill;
  std::array<std::int32_t, 3> groups;
};

// "A" to "Q" as the guild export's companion printout and as the statistics
// window letter and run them.
std::span<const YearlyStatistic> YearlyStatisticsOfCompanion();
std::span<const YearlyStatistic> YearlyStatisticsOfStatisticsWindow();
