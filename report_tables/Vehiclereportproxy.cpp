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
  if (!table || !vehicle.Get() || !vehicle->HasDefects(mask)) return false;
  table->Count(GetPrefix() + field, vehicle);
  return true;
}

bool AbstractVehicleReportProxy::CountResult(const QVSharedPtr<Vehicle>& vehicle) {
  if (!HasResultColumns() || !table) return false;
  const QVStringA prefix = GetPrefix();
  table->Count(prefix + VehiclesField, vehicle);
  const bool passed = vehicle.Get() && vehicle->auPassed != 0;
  table->Count(prefix + (passed ? PassedField : FailedField), vehicle);
  return true;
}

void AbstractVehicleReportProxy::AddColumn(const QVStringA& field) {
  if (table) table->AddColumn(GetPrefix() + field, false);
}

bool AbstractVehicleReportProxy::CountFamilyDefects(const QVSharedPtr<Vehicle>& vehicle,
                                                    std::span<const DefectField> fields, bool readinessRule) {
  const DefectField& none = fields.front();
  if (CountDefect(vehicle, none.mask, none.field)) return true;
  bool counted = false;
  const DefectField* readiness = nullptr;
  for (const DefectField& f : fields.subspan(1)) {
    if (readinessRule && f.mask == DefectReadiness) {
      readiness = &f;
      continue;
    }
    counted = CountDefect(vehicle, f.mask, f.field) || counted;
  }
  if (readiness && CountDefect(vehicle, readiness->mask, readiness->field) && !counted && table)
    table->Count(GetPrefix() + none.field, vehicle);
  return true;
}
