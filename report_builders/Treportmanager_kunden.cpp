// "Fällige Kundenfahrzeuge": the AUs whose badge runs out in a month.
#include "Treportmanager.h"

#include "Treportqueries.h"
#include "VirtualTable.h"

// One row per AU of a vehicle with a VIN; a vehicle without one is not
// listed. The month's AUs are found through their PlateUntil index and each
// one's vehicle and first VIN (the lowest row ID) looked up in the same
// statement, never every AU joined with every VIN first. The month and year
// reach the statement bound.
bool TReportManager::FillFaelligeKundenfahrzeuge(int year, int month) {
  const std::string sql = FormatSqlPattern(
      "SELECT strftime('%%d.%%m.%%Y', a.AUDate) AS LetzteAU, v.LicensePlate, "
      "(SELECT vin FROM %s WHERE id_vehicle = v.ID ORDER BY id LIMIT 1) AS FirstVIN "
      "FROM %s a INNER JOIN %s v ON v.ID = a.VehicleID "
      "WHERE %s AND a.PlateAssigned > 0 AND a.Deleted = 0 "
      "AND EXISTS (SELECT 1 FROM %s WHERE id_vehicle = v.ID) ORDER BY a.AUDate, a.ID",
      {"VINs", "AUs", "Vehicle", DBDateCondition("a.PlateUntil").c_str(), "VINs"});
  TDBRowList rows = SelectReportRows(sql, DBDateParams(DBMonthsRange(year, month, month)));
  if (rows.empty()) return false;

  AppendEmptyRecord();
  for (AnsiStringHash& row : rows) {
    DataSet->Append();
    DataSet->FieldByName("LetzteAU")->SetAsString(row["LetzteAU"]);
    DataSet->FieldByName("Kennzeichen")->SetAsString(row["LicensePlate"]);
    DataSet->FieldByName("VIN")->SetAsString(row["FirstVIN"]);
    DataSet->Post();
  }
  return true;
}
