// The GAP/GSP lists of the statistics window: test overview, defect
// statistics and test records.
#include "Strings.h"
#include "Tdbtoolkit_old.h"
#include "Treportmanager.h"
#include "Treportqueries.h"
#include "Tvehicle.h"
#include "VirtualTable.h"

#include <vector>

namespace {

std::string FirstVIN(const std::string& vehicleID) {
  if (vehicleID.empty()) return {};
  return ReadFirstVIN(StrToInt(vehicleID), TDBToolkit());
}

}  // namespace

// The vehicle comes from Vehicle: a vehicle without VIN is listed with an
// empty VIN, one without row with an empty plate.
bool TReportManager::FillGAPGSPPruefuebersicht(int year, int firstMonth, int lastMonth) {
  TDBRowList rows = SelectReportRows(
      FormatSqlPattern(
          "SELECT strftime('%%d.%%m.%%Y', gap.GAPDate) as GAPDate, v.LicensePlate, v.ID AS VehicleID, \t\t"
          "gap.GAPResult, strftime('%%d.%%m.%%Y', gap.LastPrintDate) as LastPrintDate, p.Surname, p.Lastname "
          "\t\t"
          "FROM %s gap \t\tLEFT JOIN %s v ON v.ID = gap.VehicleID \t\tLEFT JOIN %s p ON p.ID = "
          "gap.InspectorID "
          "\t\t"
          "WHERE %s AND \t\tgap.Deleted = 0 AND gap.PlateAssigned = 1 \t\t"
          "ORDER BY gap.GAPDate, gap.ID",
          {"GAP", "Vehicle", "Persons", DBDateCondition("gap.GAPDate").c_str()}),
      DBDateParams(DBMonthsRange(year, firstMonth, lastMonth)));
  if (rows.empty()) return false;
  std::vector<std::string> vins;
  for (AnsiStringHash& row : rows) vins.push_back(FirstVIN(row["VehicleID"]));
  AppendEmptyRecord();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    AnsiStringHash& row = rows[r];
    DataSet->Append();
    DataSet->FieldByName("Pruefungsdatum")->SetAsString(row["GAPDate"]);
    DataSet->FieldByName("Druckdatum")
        ->SetAsString(row["LastPrintDate"].empty() ? "nie gedruckt" : row["LastPrintDate"]);
    DataSet->FieldByName("Kennzeichen")->SetAsString(row["LicensePlate"]);
    DataSet->FieldByName("VerantwortlichePerson")->SetAsString(row["Lastname"] + ", " + row["Surname"]);
    DataSet->FieldByName("VIN")->SetAsString(vins[r]);
    DataSet->Post();
  }
  return true;
}

namespace {

// One line of the GAP/GSP defect statistics: its texts, and the kind and
// block of its own count query (SqlGAPStatistik).
struct TGAPLine {
  const char* label;
  const char* group;
  int kind, gapFlag;
};

const TGAPLine kGAPLines[] = {
    {"keine", "GSP", 1, 0},
    {"Sichtprüfung", "GSP", 2, 0},
    {"Funktionsprüfung", "GSP", 3, 0},
    {"Dichtheitsprüfung", "GSP", 4, 0},
    {"Bestanden", "GSP", 5, 0},
    {"Nicht bestanden", "GSP", 6, 0},
    {"ECE-Teileg. liegt vor", "GSP", 7, 0},
    {"keine", "GAP", 1, 1},
    {"Sichtprüfung", "GAP", 2, 1},
    {"Funktionsprüfung", "GAP", 3, 1},
    {"Dichtheitsprüfung", "GAP", 4, 1},
    {"Bestanden", "GAP", 5, 1},
    {"Nicht bestanden", "GAP", 6, 1},
    {"Anzahl Fahrzeuge", "Summe", 10, 0},
    {"Bestanden", "Summe", 11, 0},
    {"LPG", "Art der Gasanlage", 8, 0},
    {"CNG", "Art der Gasanlage", 9, 0},
};

// The count of one line per GAP row, with the condition of its own query;
// the gas kinds count the vehicle's VehicleExtInfo rows as that query's
// join does.
std::string LineCount(const TGAPLine& line) {
  const std::string block = line.gapFlag != 0 ? "gap.GasCheck = 2" : "(gap.GasCheck = 0 OR gap.GasCheck = 1)";
  std::string condition;
  switch (line.kind) {
    case 1:
      condition = "gap.VisualCheck = 1 AND gap.FunctionalCheck = 1 AND gap.TightnessCheck = 1";
      break;
    case 2:
      condition = "gap.VisualCheck = 0";
      break;
    case 3:
      condition = "gap.FunctionalCheck = 0";
      break;
    case 4:
      condition = "gap.TightnessCheck = 0";
      break;
    case 5:
      condition = "gap.GAPResult = 1";
      break;
    case 6:
      condition = "gap.GAPResult = 0";
      break;
    case 7:
      return "SUM(CASE WHEN gap.GasCheck = 0 THEN 1 ELSE 0 END)";
    case 8:
    case 9:
      return FormatSqlPattern(
          "SUM((SELECT COUNT(*) FROM VehicleExtInfo ve WHERE ve.VehicleID = gap.VehicleID AND ve.GASMode = "
          "%d))",
          {line.kind == 8 ? 1 : 0});
    case 10:
      return "COUNT(*)";
    case 11:
      return "SUM(CASE WHEN gap.GAPResult = 1 THEN 1 ELSE 0 END)";
  }
  return "SUM(CASE WHEN " + block + " AND " + condition + " THEN 1 ELSE 0 END)";
}

}  // namespace

void TReportManager::FillMaengelstatistikGAPGSP(int year) {
  // One grouped read of the year counts every line; each line's own query
  // (SqlGAPStatistik) gives the same counts. Everything is counted before
  // anything is appended: a refused statement leaves no record.
  std::string sql = "SELECT strftime('%m', gap.GAPDate) AS Month";
  for (std::size_t i = 0; i < std::size(kGAPLines); ++i)
    sql += ", " + LineCount(kGAPLines[i]) + " AS L" + std::to_string(i);
  sql += " FROM GAP gap WHERE " + DBDateCondition("gap.GAPDate") +
         " AND gap.Deleted = 0"
         " GROUP BY strftime('%m', gap.GAPDate)";
  const TDBRowList rows = SelectReportRows(sql, YearParams(year));
  std::vector<std::array<std::string, 12>> counts(std::size(kGAPLines));
  for (auto& months : counts) months.fill("0");
  for (const AnsiStringHash& row : rows) {
    const int month = StrToIntDef(row.at("Month"), 0);
    if (month < 1 || month > 12) continue;
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i][month - 1] = row.at("L" + std::to_string(i));
  }
  AppendEmptyRecord();
  for (std::size_t i = 0; i < std::size(kGAPLines); ++i)
    AppendMonthRecord(kGAPLines[i].label, 0, counts[i], kGAPLines[i].group);
}

// GASMode and GasCheck are read leniently: a value that is no number marks
// no gas kind, or no GAP/GSP column, instead of ending the list.
// Every test the overview lists and the statistics count stands here too:
// the vehicle is joined directly and its extra info by a left join (inner
// joins over the VIN view would drop a test whose vehicle has no VIN or no
// extra info); the VIN comes from VINs.
bool TReportManager::FillPruefnachweiseGAPGSP(int year) {
  TDBRowList rows = SelectReportRows(
      FormatSqlPattern(
          "SELECT strftime('%%m', gap.GAPDate) AS Month, strftime('%%d.%%m.%%Y', gap.GAPDate) AS GAPDate, "
          "\t\t\t gap.GasCheck AS GasCheck, gap.VisualCheck AS VisualCheck, "
          "gap.FunctionalCheck AS FunctionalCheck, gap.TightnessCheck AS TightnessCheck, \t\t\t "
          "gap.GAPResult AS GAPResult, gap.Sign AS Sign, v.KBA2 AS KBA2, v.LicensePlate AS LicensePlate, "
          "v.ID AS VehicleID, ve.GASMode AS GASMode \t\t\t FROM %s gap \t\t\t LEFT JOIN %s v ON v.ID = "
          "gap.VehicleID "
          "\t\t\t LEFT JOIN %s ve ON ve.VehicleID = gap.VehicleID \t\t\t WHERE %s "
          "\t\t\t AND gap.Deleted = 0 \t\t\t GROUP BY gap.id \t\t\t ORDER BY gap.id",
          {"GAP", "Vehicle", "VehicleExtInfo", DBDateCondition("gap.GAPDate").c_str()}),
      YearParams(year));
  if (rows.empty()) return false;
  std::vector<std::string> vins;
  for (AnsiStringHash& row : rows) vins.push_back(FirstVIN(row["VehicleID"]));
  AppendEmptyRecord();
  const auto mark = [](bool yes) { return yes ? "1" : "0"; };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    AnsiStringHash& row = rows[r];
    DataSet->Append();
    for (int f = 3; f < DataSet->FieldCount(); ++f) DataSet->Fields(f)->SetAsString("0");
    int gasCheck = 0;
    if (TryStrToInt(row["GasCheck"], gasCheck)) {
      const std::string prefix = gasCheck == 2 ? "GAP_" : "GSP_";
      const int visual = StrToIntDef(row["VisualCheck"], 0),
                functional = StrToIntDef(row["FunctionalCheck"], 0),
                tightness = StrToIntDef(row["TightnessCheck"], 0), result = StrToIntDef(row["GAPResult"], 0);
      DataSet->FieldByName(prefix + "Mangel_Keine")
          ->SetAsString(mark(visual == 1 && functional == 1 && tightness == 1));
      DataSet->FieldByName(prefix + "Mangel_Sichtpruefung")->SetAsString(mark(visual == 0));
      DataSet->FieldByName(prefix + "Mangel_Funktionspruefung")->SetAsString(mark(functional == 0));
      DataSet->FieldByName(prefix + "Mangel_Dichtheitspruefung")->SetAsString(mark(tightness == 0));
      DataSet->FieldByName(prefix + "Ergebnis_Bestanden")->SetAsString(mark(result == 1));
      DataSet->FieldByName(prefix + "Ergebnis_Nicht_Bestanden")->SetAsString(mark(result == 0));
      if (gasCheck < 2) DataSet->FieldByName(prefix + "ECE")->SetAsString(mark(gasCheck == 0));
    }
    int gasMode = -1;
    if (!TryStrToInt(row["GASMode"], gasMode)) gasMode = -1;
    DataSet->FieldByName("Gasanlage_LPG")->SetAsString(mark(gasMode == 1));
    DataSet->FieldByName("Gasanlage_CNG")->SetAsString(mark(gasMode == 0));
    DataSet->FieldByName("Kennzeichen")->SetAsString(row["LicensePlate"]);
    DataSet->FieldByName("SchluesselNr2")->SetAsString(row["KBA2"]);
    DataSet->FieldByName("VIN")->SetAsString(vins[r]);
    DataSet->FieldByName("Pruefungsdatum")->SetAsString(row["GAPDate"]);
    DataSet->Post();
  }
  return true;
}
