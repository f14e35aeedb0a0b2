/*
 * Fills the report's data set with one record per row of the Devices table, ordered by
 * manufacturer and name, after an empty leading record. Dates pass through StoredDate on their way
 * from the row to the field, and the next service and calibration dates are each written to two
 * columns.
 */
#include "Treportmanager.h"

#include "Strings.h"
#include "Tdbtoolkit_old.h"
#include "Treportqueries.h"
#include "VirtualTable.h"

#include <cstdio>

namespace {

// A date never set prints empty.
std::string StoredDate(const std::string& text) { return text == "1899-12-30" ? std::string() : text; }

}  // namespace

// The year does not narrow the list: every device appears whatever year is asked for.
bool TReportManager::FillPruefmittelliste(int year) {
  (void)year;
  // snprintf cuts off what does not fit, so the buffer has to grow along with the statement.
  char sql[200];
  std::snprintf(
      sql, sizeof sql,
      "SELECT \t\tID, DevName, Manufacturer, \t\tLastService, NextService, LastCalibrate, NextCalibrate "
      "\t\tFROM %s \t\tORDER BY Manufacturer, DevName",
      "Devices");
  // A list that could not be read is no empty list.
  TDBRowList rows = SelectReportRows(sql);
  if (rows.empty()) return false;

  AppendEmptyRecord();
  for (AnsiStringHash& row : rows) {
    const std::string nextService = StoredDate(row["NextService"]);
    const std::string nextCalibrate = StoredDate(row["NextCalibrate"]);
    DataSet->Append();
    DataSet->FieldByName("GeraeteID")->SetAsInteger(StrToInt(row["ID"]));
    DataSet->FieldByName("Pruefmittel")->SetAsString(row["DevName"]);
    DataSet->FieldByName("Hersteller")->SetAsString(row["Manufacturer"]);
    DataSet->FieldByName("LetzteWartung")->SetAsString(StoredDate(row["LastService"]));
    DataSet->FieldByName("NaechsteWartung")->SetAsString(nextService);
    DataSet->FieldByName("LetzteEichung")->SetAsString(StoredDate(row["LastCalibrate"]));
    DataSet->FieldByName("NaechsteEichung")->SetAsString(nextCalibrate);
    DataSet->FieldByName("FristWartung")->SetAsString(nextService);
    DataSet->FieldByName("FristEichung")->SetAsString(nextCalibrate);
    DataSet->Post();
  }
  return true;
}
