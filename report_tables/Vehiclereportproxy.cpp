/*
 * Counts a vehicle into the proxy's table and defines the columns that such counts go to.
 * ProcessVehicle asks Accepts first, then CountDefects, and reaches CountResult only when both
 * said yes, so a vehicle refused by either leaves the result columns untouched. Names are built as
 * prefix plus field both when defining and when counting; the two must stay alike or a count
 * misses its column.
 */
#include "Vehiclereportproxy.h"

#include "Aubits.h"
#include "Reporttable.h"
#include "Vehiclefilterproxys.h"

namespace {

const char* const VehiclesField = "Anzahl_Fahrzeuge";
const char* const PassedField = "Bestanden_oder_nach_Reparatur_bestanden";
const char* const FailedField = "Nicht_bestanden";
constexpr std::uint32_t DefectReadiness = rbReadiness;

}  // namespace

bool AbstractVehicleReportProxy::ProcessVehicle(const QVSharedPtr<Vehicle>& vehicle) {
  if (!table || !Accepts(vehicle) || !CountDefects(vehicle)) return false;
  CountResult(vehicle);
  return true;
}

void AbstractVehicleReportProxy::DefineColumns() {
  DefineDefectColumns();
  if (!HasResultColumns()) return;
  AddColumn(VehiclesField);
  AddColumn(PassedField);
  AddColumn(FailedField);
}

bool AbstractVehicleReportProxy::CountDefect(const QVSharedPtr<Vehicle>& vehicle, std::uint32_t mask,
                                             const QVStringA& field) {
  return CountDefectColumn(vehicle, mask, GetPrefix() + field);
}

bool AbstractVehicleReportProxy::CountDefectColumn(const QVSharedPtr<Vehicle>& vehicle, std::uint32_t mask,
                                                   const QVStringA& column) {
  if (!table || !vehicle.Get() || !vehicle->HasDefects(mask)) return false;
  table->Count(column, vehicle);
  return true;
}

bool AbstractVehicleReportProxy::CountResult(const QVSharedPtr<Vehicle>& vehicle) {
  if (!HasResultColumns() || !table) return false;
  // GetPrefix is pure virtual in this class, so its constructor cannot build the names; the first
  // count does, and later counts reuse them.
  if (!resultColumnsMade) {
    const QVStringA prefix = GetPrefix();
    resultColumns = {prefix + VehiclesField, prefix + PassedField, prefix + FailedField};
    resultColumnsMade = true;
  }
  table->Count(resultColumns[0], vehicle);
  // A null vehicle counts as failed. The total and exactly one of the two result columns go up for
  // each call that gets here.
  const bool passed = vehicle.Get() && vehicle->auPassed != 0;
  table->Count(resultColumns[passed ? 1 : 2], vehicle);
  return true;
}

void AbstractVehicleReportProxy::AddColumn(const QVStringA& field) {
  if (table) table->AddColumn(GetPrefix() + field, false);
}

// fields and columns run in parallel and must not be empty; index 0 has to be the mask 0 entry.
bool AbstractVehicleReportProxy::CountFamilyDefects(const QVSharedPtr<Vehicle>& vehicle,
                                                    std::span<const DefectField> fields,
                                                    std::span<const QVStringA> columns, bool readinessRule) {
  if (CountDefectColumn(vehicle, fields.front().mask, columns.front())) return true;
  bool counted = false;
  // Zero can stand for "no readiness field" because the loop starts at 1.
  std::size_t readiness = 0;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (readinessRule && fields[i].mask == DefectReadiness) {
      readiness = i;
      continue;
    }
    // The call stands left of the || so that it still runs once counted is true; swapped, only the
    // first defect would be counted.
    counted = CountDefectColumn(vehicle, fields[i].mask, columns[i]) || counted;
  }
  // With only the readiness bit set, its column and columns.front() each get one count; with
  // another defect set too, columns.front() gets none.
  if (readiness && CountDefectColumn(vehicle, fields[readiness].mask, columns[readiness]) && !counted &&
      table)
    table->Count(columns.front(), vehicle);
  return true;
}
