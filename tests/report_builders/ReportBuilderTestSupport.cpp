/*
 * Seeds the tables behind the report builders, reads datasets back as texts and prints report
 * projects from them. The insert helpers all go through InsertRow, which throws on failure, so a
 * test cannot continue on incomplete data. Records walks a dataset, and DataRows builds on it to
 * check and drop the leading record. Both print functions share SetUpComponent for variables,
 * fields and the starting record, then part: one writes a PDF and extracts its text, the other
 * keeps the laid-out pages.
 */
#include "ReportBuilderTestSupport.h"

#include "ReportComponent.h"
#include "ReportTestSupport.h"
#include "Tdbtoolkit_old.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// The ID is fetched directly after the insert, because a further insert on the connection would
// replace it. Helpers whose callers need no ID simply drop it.
int InsertRow(const std::string& sql, const TSQLParams& params) {
  if (!TDBToolkit().Exec(sql, params)) throw std::runtime_error("insert failed: " + sql);
  return DBConnection->LastInsertId();
}

int AddVehicle(const std::string& plate, TSQLParam vehicleGroup) {
  return InsertRow("INSERT INTO Vehicle (LicensePlate, VehicleGroupID) VALUES (?, ?)", {plate, vehicleGroup});
}

void AddVIN(int vehicle, const std::string& vin) {
  InsertRow("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", {vehicle, vin});
}

int AddPerson(const std::string& surname, const std::string& lastname, int responsible, int assigned,
              TSQLParam deleted) {
  return InsertRow(
      "INSERT INTO Persons (Surname, Lastname, AUResponsiblePerson, AUAssignedPerson, Deleted) VALUES (?, ?, "
      "?, ?, ?)",
      {surname, lastname, responsible, assigned, deleted});
}

// The class is stored as AUPermID. Either date may be NULL, given as an empty TSQLParam.
void AddTraining(int person, int klass, TSQLParam lastTraining, TSQLParam nextTraining) {
  InsertRow(
      "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID, LastTraining, NextTraining) "
      "VALUES (?, ?, ?, ?)",
      {person, klass, lastTraining, nextTraining});
}

// Values are bound by position, so their order must follow the column list and not the struct,
// where Date comes first. A new column needs its name, a placeholder and a value at the same
// place.
int AddAU(const TAUSeed& au) {
  return InsertRow(
      "INSERT INTO AUs (VehicleID, InspectorID, AUDate, AUResult, PlateAssigned, PlateUntil, "
      "AUResultBitMask, "
      "Deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {au.Vehicle, au.Inspector, au.Date, au.Result, au.Assigned, au.PlateUntil, au.Mask, au.Deleted});
}

// The parameters end with deleted, reason, but the columns are in the order reason, deleted. The
// binding list swaps them, and both are numbers, so a mix-up would go unnoticed by the compiler.
int AddMovement(int badgeType, TSQLParam count, TSQLParam date, TSQLParam deleted, int reason) {
  return InsertRow(
      "INSERT INTO BadgesInventory (BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) VALUES (?, ?, ?, "
      "?, ?)",
      {badgeType, count, date, reason, deleted});
}

void AddAUBadge(int movement, int au, TSQLParam badgeYear) {
  InsertRow("INSERT INTO AUBadge (BIID, AUID, BadgeYear) VALUES (?, ?, ?)", {movement, au, badgeYear});
}

// Names only the movement and colour, leaving the other columns to the table's defaults. The
// longer overload sets them and returns the ID; the number of arguments chooses between the two.
void AddParticleBadge(int movement, TSQLParam colour) {
  InsertRow("INSERT INTO ParticleBadge (BIID, Color) VALUES (?, ?)", {movement, colour});
}

int AddParticleBadge(int movement, TSQLParam colour, TSQLParam vehicle, TSQLParam vehicleType,
                     TSQLParam engineType, TSQLParam kba1) {
  return InsertRow(
      "INSERT INTO ParticleBadge (BIID, Color, VehicleID, VehicleType, EngineType, KBA1) VALUES (?, ?, ?, ?, "
      "?, ?)",
      {movement, colour, vehicle, vehicleType, engineType, kba1});
}

// The first two values both refer to badge movements: receipt goes to BIID and issue to BIAID.
void AddGlueBadge(int receipt, TSQLParam issue, TSQLParam au, TSQLParam particleBadge,
                  const std::string& prefix, TSQLParam number) {
  InsertRow(
      "INSERT INTO GlueBadge (BIID, BIAID, AUID, ParticleBadgeID, NumberPrefix, BadgeNumber) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {receipt, issue, au, particleBadge, prefix, number});
}

// As with AddAU, the binding order follows the columns: Date is third here, though it leads the
// struct. LastPrint is NULL unless a test sets it.
int AddGAP(const TGAPSeed& gap) {
  return InsertRow(
      "INSERT INTO GAP (VehicleID, InspectorID, GAPDate, GasCheck, VisualCheck, FunctionalCheck, "
      "TightnessCheck, "
      "GAPResult, PlateAssigned, Deleted, LastPrintDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {gap.Vehicle, gap.Inspector, gap.Date, gap.GasCheck, gap.Visual, gap.Functional, gap.Tightness,
       gap.Result, gap.Assigned, gap.Deleted, gap.LastPrint});
}

void AddExtInfo(int vehicle, TSQLParam gasMode, const std::string& kba1) {
  InsertRow("INSERT INTO VehicleExtInfo (VehicleID, GASMode, KBA1) VALUES (?, ?, ?)",
            {vehicle, gasMode, kba1});
}

// Moves the dataset's own cursor, from the first record to behind the last. Whoever reads the
// dataset next has to call First again. Records are keyed by field name, so a repeated name keeps
// only its last text.
std::vector<TRecordTexts> Records(TDataSet& dataSet) {
  std::vector<TRecordTexts> records;
  dataSet.First();
  for (int r = 0; r < dataSet.RecordCount(); ++r, dataSet.Next()) {
    TRecordTexts record;
    for (int f = 0; f < dataSet.FieldCount(); ++f)
      record[dataSet.Fields(f)->FieldName()] = dataSet.Fields(f)->AsString();
    records.push_back(std::move(record));
  }
  return records;
}

// Three records give two rows, since the leading one is checked and left out. A dataset with only
// that record, or with none, gives no rows.
std::vector<std::vector<std::string>> DataRows(TDataSet& dataSet, const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> rows;
  const std::vector<TRecordTexts> records = Records(dataSet);
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (r == 0) {
      // EXPECT_EQ reports each filled field by name and lets the remaining rows still be compared.
      for (const auto& [field, value] : records[0]) EXPECT_EQ(value, "") << "first record, " << field;
      continue;
    }
    std::vector<std::string> row;
    // A field name the dataset lacks makes at() throw, instead of passing as an empty text.
    for (const std::string& field : fields) row.push_back(records[r].at(field));
    rows.push_back(row);
  }
  return rows;
}

namespace {

// The statistics window's component: its variables for year plus the given ones.
void SetUpComponent(TReportComponent& LL, TDataSet& dataSet, int year, const TReportVariables& variables) {
  LL.DbAddTable(dataSet.Name(), dataSet.Name());
  // The callbacks run later, during printing. They hold variables and dataSet by reference, which
  // works because both callers finish printing before they return; keeping the component any
  // longer would leave the references dangling.
  LL.OnDefineVariables = [year, &variables](TReportComponent& sender, bool, int&, bool&) {
    sender.DefineVariable("Globals.VUMOVersion", "5.8.38");
    sender.DefineVariable("Globals.Kontrollnummer", "AU-4711");
    sender.DefineVariable("Globals.Jahr", std::to_string(year));
    sender.DefineVariable("Globals.KontrollnummerGAPGSP", "GAP-0815");
    for (const auto& [name, value] : variables) sender.DefineVariable(name, value);
  };
  LL.OnDefineFields = [&dataSet](TReportComponent& sender, bool, int& percentage, bool& last) {
    DefineFieldsFromRecord(sender, dataSet, percentage, last);
  };
  // Records may have left the cursor behind the last record, so printing has to begin by going
  // back.
  dataSet.First();
}

}  // namespace

// Goes the whole way through a PDF file, so the text is what a reader of the finished document
// gets. The file stays in dir.
std::string PrintedText(const std::string& project, TDataSet& dataSet, int year,
                        const TReportVariables& variables, const std::string& dir) {
  TReportComponent LL;
  SetUpComponent(LL, dataSet, year, variables);
  const std::string pdf = dir + "/" + project + ".pdf";
  const int result = LL.Print(std::string(VUMO_SOURCE_DIR) + "/resources/Reports/" + project,
                              {rtPdfFile, false, project, pdf, nullptr});
  // The component's own error text goes into the exception, so a failed print names both project
  // and cause.
  if (result != REPORT_OK) throw std::runtime_error(project + ": " + LL.GetErrorText(result));
  return PdfText(pdf);
}

// Leaves out the PDF: CollectData runs the callbacks to gather the data, and RenderReport lays it
// out with the loaded project. The pages keep the positions that extracted text does not reliably
// show.
TReportDocument PrintedPages(const std::string& project, TDataSet& dataSet, int year,
                             const TReportVariables& variables) {
  TReportComponent LL;
  SetUpComponent(LL, dataSet, year, variables);
  TReportData data;
  if (LL.CollectData(data) != REPORT_OK) throw std::runtime_error(project + ": no data");
  return RenderReport(LoadReportProject(std::string(VUMO_SOURCE_DIR) + "/resources/Reports/" + project),
                      data);
}
