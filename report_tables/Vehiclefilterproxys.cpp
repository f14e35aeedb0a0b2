#include "Vehiclefilterproxys.h"

#include <string>

#include "Exceptions.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tdbobject.h"

namespace {

// One row per AU: the vehicle's lowest-id VIN stands for it, and no join may
// repeat an AU (a second badge row would count it twice).
const char* const StatisticsQuery =
    " SELECT strftime('%m', aus.AUDate) as Month, v.LicensePlate as LicensePlate,"
    " aus.ID as auId, strftime('%d.%m.%Y', aus.AUDate) as auDate,"
    " (SELECT vin FROM VINs WHERE id_vehicle = aus.VehicleID ORDER BY id LIMIT 1) as vin,"
    " CAST(strftime('%s', v.InitialRegistration) AS INT) as dateInitialReg,"
    " v.EmissionCode as esn, v.VehicleGroupID as vehicleGroup,"
    " aus.AUResultBitMask as maengel, aus.AUResult as auPassed,"
    " aus.UsingErsatzverfahren as ersatzverfahren, aus.PlateAssigned as plateAssigned"
    " FROM AUs aus"
    " INNER JOIN Vehicle v ON v.ID = aus.VehicleID"
    " WHERE ";
// In the order of the AUs, whatever index reads the period.
const char* const DeletedClause = " AND aus.Deleted = 0 ORDER BY aus.ID;";

bool IsGroupWithoutOBD(std::int32_t group) { return group == 2 || group == 4 || group == 5; }

}  // namespace

Vehicle::Vehicle(const QVStringA& LicensePlate, const QVStringA& vin, std::int32_t dateInitialReg,
                 const QVStringA& esn, std::int32_t vehicleGroup, std::int32_t Month, std::uint32_t maengel,
                 std::int32_t auPassed, bool ersatzverfahren, std::int32_t plateAssigned)
    : LicensePlate(LicensePlate),
      vin(vin),
      dateInitialReg(dateInitialReg),
      esn(esn),
      vehicleGroup(vehicleGroup),
      Month(Month),
      maengel(maengel),
      auPassed(auPassed),
      ersatzverfahren(ersatzverfahren),
      plateAssigned(plateAssigned) {}

bool Vehicle::HasDefects(std::uint32_t mask) const {
  if (mask == 0) return maengel == 0;
  return (maengel & mask) == mask;
}

bool Vehicle::IsDefectOBD() const {
  if (!IsGroupWithoutOBD(vehicleGroup)) return false;
  return ersatzverfahren || (dateInitialReg >= RegistrationFrom2006 && dateInitialReg != RegistrationNone);
}

VehicleList::VehicleList(std::int32_t year, std::int32_t month) { Load(year, month); }

std::string VehicleList::QueryText() {
  return StatisticsQuery + DBDateCondition("aus.AUDate") + DeletedClause;
}

TSQLParams VehicleList::QueryParams(std::int32_t year, std::int32_t month) {
  const bool oneMonth = static_cast<std::uint32_t>(month) - 1 < 12;
  return DBDateParams(oneMonth ? DBMonthsRange(year, month, month) : DBYearRange(year));
}

bool VehicleList::Load(std::int32_t year, std::int32_t month) {
  const TSQLParams params = QueryParams(year, month);
  const std::string sql = QueryText();

  // Rows become vehicles as they are read; a row that fails its conversion
  // ends the load, the vehicles before it stay.
  const int32_t found =
      TDBToolkit().SelectEach(sql, params, [this](const TDBRow& row) { push_back(ReadVehicle(row)); });
  if (found < 0)
    throw EDatabaseError(
        WithFailureCause("Die AU-Prüfungen für die Statistik konnten nicht aus der Datenbank "
                         "gelesen werden."));
  return found > 0;
}

std::array<VehicleList, 12> VehicleList::ByMonth() const {
  std::array<VehicleList, 12> months;
  for (const QVSharedPtr<Vehicle>& vehicle : *this) {
    const std::int32_t month = vehicle->Month;
    if (month >= 1 && month <= 12) months[month - 1].push_back(vehicle);
  }
  return months;
}

QVSharedPtr<Vehicle> VehicleList::ReadVehicle(const TDBRow& row) {
  // A value that is no number names its AU, so the user can find and mend
  // the one record that stops every statistic.
  const auto whole = [&row](const char* column) {
    try {
      return StrToInt(row[column]);
    } catch (const EConvertError& e) {
      throw EConvertError("Die AU " + std::string(row["auId"]) + " vom " + std::string(row["auDate"]) +
                          " mit dem Kennzeichen \"" + std::string(row["LicensePlate"]) +
                          "\" hat einen ungültigen Wert (" + column + "): " + e.Message());
    }
  };
  // A date the 32 bits cannot hold (the zero date 1899-12-30 among them)
  // reads as no date, as an empty one does.
  const std::int32_t dateInitialReg = StrToIntDef(row["dateInitialReg"], 0);
  const std::int32_t vehicleGroup = whole("vehicleGroup");
  const std::int32_t month = whole("Month");
  const auto maengel = static_cast<std::uint32_t>(whole("maengel"));
  const std::int32_t auPassed = whole("auPassed");
  bool ersatzverfahren = whole("ersatzverfahren") != 0;
  const std::int32_t plateAssigned = whole("plateAssigned");
  if (!ersatzverfahren && IsGroupWithoutOBD(vehicleGroup) && (maengel & DefectLampVisualCheck))
    ersatzverfahren = true;
  return QVSharedPtr<Vehicle>(new Vehicle(row["LicensePlate"], row["vin"], dateInitialReg, row["esn"],
                                          vehicleGroup, month, maengel, auPassed, ersatzverfahren,
                                          plateAssigned));
}
