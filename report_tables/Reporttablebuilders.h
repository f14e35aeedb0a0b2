#pragma once
// Filling a report table from a vehicle list through one proxy: every vehicle
// is offered once, in list order, and every vehicle the proxy takes leaves the
// list, so proxies run one after another share the vehicles out among them.
#include <algorithm>
#include <concepts>
#include <span>

#include "Qvptr.h"
#include "Reporttable.h"
#include "Vehiclefilterproxys.h"
#include "Vehiclereportproxy.h"

template <class P>
concept VehicleReportProxyType =
    std::derived_from<P, AbstractVehicleReportProxy> && std::constructible_from<P, AbstractReportTable*>;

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
      if (proxy->ProcessVehicle(*next)) {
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

// One table of the guild's AU statistics: its key in the file name, and the
// builder that fills it.
struct V33Category {
  const char* key;
  ReportTableBuilder fill;
};

// The 38 categories in the order the export fills them, each vehicle in the
// first that takes it; the totals "A" last.
std::span<const V33Category> V33Categories();

// One of the seventeen yearly statistics: its letter and its builder.
struct YearlyStatistic {
  const char* letter;
  ReportTableBuilder fill;
};

// "A" to "Q" as the guild export's companion printout and as the statistics
// window letter and run them.
std::span<const YearlyStatistic> YearlyStatisticsOfCompanion();
std::span<const YearlyStatistic> YearlyStatisticsOfStatisticsWindow();
