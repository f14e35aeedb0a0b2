// "Prüfungsübersicht": one line per AU of a range of months.
#include "Strings.h"
#include "Treportmanager.h"
#include "Treportqueries.h"
#include "VirtualTable.h"

// Every AU of the range is listed once, also one whose vehicle has no VIN or
// whose group is unknown: the vehicle is joined directly and its first VIN
// (the lowest VINs id, as LoadVINs orders them) comes from the statement, and
// of several badge rows of an AU the latest (the highest ID) gives the badge
// year. In the order of the date index, so the period is read through it.
bool TReportManager::FillPruefuebersicht(int year, int firstMonth, int lastMonth) {
  const std::string sql = FormatSqlPattern(
      "SELECT strftime('%%d.%%m.%%Y', aus.AUDate) AS AUDate, v.LicensePlate AS LicensePlate, \t\t"
      "vg.Name AS VehicleGroupName, strftime('%%m/%%Y', aus.PlateUntil) AS PlateUntil, aus.AUResult AS "
      "AUResult, \t\t"
      "p.Surname AS Surname, p.Lastname AS Lastname, \t\t"
      "(SELECT ab.BadgeYear FROM %s ab WHERE ab.AUID = aus.ID ORDER BY ab.ID DESC LIMIT 1) AS PlateYear, \t\t"
      "%s AS VIN \t\t"
      "FROM %s aus \t\t"
      "INNER JOIN %s v ON v.ID = aus.VehicleID \t\t"
      "LEFT JOIN %s vg ON vg.ID = v.VehicleGroupID \t\t"
      "LEFT JOIN %s p ON p.ID = aus.InspectorID \t\t"
      "WHERE \t\t%s AND \t\taus.Deleted = 0 \t\t"
      "ORDER BY aus.AUDate, aus.ID",
      {"AUBadge", FirstVINColumn("v.ID").c_str(), "AUs", "Vehicle", "VehicleGroups", "Persons",
       DBDateCondition("aus.AUDate").c_str()});
  TDBRowList rows = SelectReportRows(sql, DBDateParams(DBMonthsRange(year, firstMonth, lastMonth)));
  if (rows.empty()) return false;

  AppendEmptyRecord();
  for (AnsiStringHash& row : rows) {
    // Before 2010 the validity month, after it the badge year; never set: empty.
    std::string validity = year < 2010 ? row["PlateUntil"] : row["PlateYear"];
    if (validity == (year < 2010 ? "12/1899" : "0")) validity.clear();
    if (year < 2010 && row["AUResult"] == "0") validity.assign(1, '-');
    const bool passed = StrToInt(row["AUResult"]) > 0;
    DataSet->Append();
    DataSet->FieldByName("Pruefungsdatum")->SetAsString(row["AUDate"]);
    DataSet->FieldByName("Kennzeichen")->SetAsString(row["LicensePlate"]);
    DataSet->FieldByName("Fahrzeugtyp")->SetAsString(row["VehicleGroupName"]);
    DataSet->FieldByName("VIN")->SetAsString(row["VIN"]);
    DataSet->FieldByName("PlaketteGueltigBis")->SetAsString(validity);
    DataSet->FieldByName("Bestanden")->SetAsString(passed ? "Ja" : "Nein");
    DataSet->FieldByName("VerantwortlichePerson")->SetAsString(row["Lastname"] + ", " + row["Surname"]);
    DataSet->Post();
  }
  return true;
}
