#pragma once
// Asking categories of the AU statistics whether they take a vehicle.
#include <string>

#include "Reporttable.h"
#include "Vehiclefilterproxys.h"

struct CategoryProbe {
  const char* key;  // V33 key
  bool (*takes)(const QVSharedPtr<Vehicle>& vehicle);
};

template <class P>
bool Takes(const QVSharedPtr<Vehicle>& vehicle) {
  YearlyStatisticsTable table;
  const P proxy(&table);
  return proxy.Accepts(vehicle);
}

// The keys of the probes that take the vehicle, blank-separated, in order.
template <class Probes>
std::string TakenBy(const Probes& probes, const QVSharedPtr<Vehicle>& vehicle) {
  std::string keys;
  for (const CategoryProbe& probe : probes) {
    if (!probe.takes(vehicle)) continue;
    if (!keys.empty()) keys += " ";
    keys += probe.key;
  }
  return keys;
}

// Midnight UTC of a day, as the statistics query gives a stored day.
constexpr std::int32_t Day(int year, int month, int day) {
  // Days from 1970-01-01 by the civil-calendar formula.
  const int y = year - (month <= 2);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return (era * 146097 + doe - 719468) * 86400;
}
