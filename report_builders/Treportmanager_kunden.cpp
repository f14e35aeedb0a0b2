// "Fällige Kundenfahrzeuge": the AUs whose badge runs out in a month.
#include "Treportmanager.h"

#include "Strings.h"
#include "Treportqueries.h"
#include "Tvehicle.h"
#include "VirtualTable.h"

// One row per AU: the view has a row per VIN, the grouping folds them; a
// vehicle without a VIN has no row in it and so is not listed. The month and
// year reach the statement bound.
bool TReportManager::FillFaelligeKundenfahrzeuge(int year, int month) {
  const std::string sql = FormatSqlPattern(
      "SELECT \t\tstrftime('%%d.%%m.%%Y', a.AUDate) AS LetzteAU, v.LicensePlate, v.ID AS VehicleID \t\t"
      "FROM %s a \t\tINNER JOIN %s v ON v.ID = a.VehicleID \t\t"
      "WHERE %s AND a.PlateAssigned > 0 AND a.Deleted = 0 \t\t"
      "GROUP BY a.id \t\tORDER BY a.AUDate, a.ID",
      {"AUs", "viewVehicleVin", DBDateCondition("a.PlateUntil").c_str()});
  TDBRowList rows = SelectReportRows(sql, DBDateParams(DBMonthsRange(year, month, month)));
  if (rows.empty()) return false;

  AppendEmptyRecord();
  const TDBToolkit toolkit;
  for (AnsiStringHash& row : rows) {
    const VINList vins = TVehicle::LoadVINs(StrToIntDef(row["VehicleID"], 0), toolkit);
    DataSet->Append();
    DataSet->FieldByName("LetzteAU")->SetAsString(row["LetzteAU"]);
    DataSet->FieldByName("Kennzeichen")->SetAsString(row["LicensePlate"]);
    DataSet->FieldByName("VIN")->SetAsString(vins.At(0).vin);
    DataSet->Post();
  }
  return true;
}
