// "Fällige Kundenfahrzeuge": the AUs whose badge runs out in a month.
#include "Treportmanager.h"

#include "Strings.h"
#include "Treportqueries.h"
#include "VirtualTable.h"

#include <vector>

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

  // The VINs first: a failed read leaves the dataset as it was.
  const TDBToolkit toolkit;
  std::vector<std::string> vins;
  for (AnsiStringHash& row : rows) vins.push_back(ReadFirstVIN(StrToIntDef(row["VehicleID"], 0), toolkit));
  AppendEmptyRecord();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    AnsiStringHash& row = rows[r];
    DataSet->Append();
    DataSet->FieldByName("LetzteAU")->SetAsString(row["LetzteAU"]);
    DataSet->FieldByName("Kennzeichen")->SetAsString(row["LicensePlate"]);
    DataSet->FieldByName("VIN")->SetAsString(vins[r]);
    DataSet->Post();
  }
  return true;
}
