/*
 * Fills one report printer with the yearly AU statistics of the guild printout, one part per
 * statistic. The order of the parts and the vehicles each one counts come from
 * YearlyStatisticsOfCompanion; the table here adds only texts and the report project, joined to it
 * by the letter. The year's vehicles pass through one shared grouping, so a vehicle taken by an
 * earlier part is not counted again later. Nothing is printed here: the caller prints the filled
 * printer.
 */
#include "ExportInnungCompanion.h"

#include <cstring>
#include <utility>

#include "AppPaths.h"
#include "Qvformat.h"
#include "Tcompany.h"
#include "Tvumoconfiguration.h"

namespace {

// letter is the key that ties a row to its statistic. exportName differs in each row, while
// project may repeat: B, C and D share OttoOBD.lst and are told apart by exportName and
// statisticsName.
struct TCompanionPart {
  const char* letter;
  const char* exportName;
  const char* project;
  const char* statisticsName;
  const char* vehicleType;  // set before this part; nullptr keeps the last one
};

const TCompanionPart kParts[] = {
    {"A", "A_Yearly_OTTO_NoOBD", "OttoNoOBD.lst", "Ottomotor ohne OBD (bis Euro 4/IV)", nullptr},
    {"B", "B_OTTO_OBD_EU4", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 4/IV)", "Otto"},
    {"C", "C_OTTO_OBD_EU5", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 5/V)", nullptr},
    {"D", "D_OTTO_OBD_EU6", "OttoOBD.lst", "Ottomotor mit OBD (bis Euro 6/VI)", nullptr},
    {"E", "E_Yearly_Diesel_Eu4", "DieselEU4.lst", "Diesel bis 3,5 t (PKW; bis Euro 4)", "Diesel bis 3.5 t"},
    {"F", "F_Yearly_Diesel_Eu5", "DieselEU56.lst", "Diesel bis 3,5 t (PKW; bis Euro 5)", nullptr},
    {"G", "G_Yearly_Diesel_Eu6", "DieselEU56.lst", "Diesel bis 3,5 t (PKW; bis Euro 6)", nullptr},
    {"H", "H_Yearly_Diesel_GT35_Eu4", "DieselEU4.lst", "Diesel über 3,5 t (PKW; bis Euro 4)",
     "Diesel über 3.5 t"},
    {"I", "I_Yearly_Diesel_GT35_Eu5", "DieselEU56.lst", "Diesel über 3,5 t (PKW; bis Euro 5)", nullptr},
    {"J", "J_Yearly_Diesel_GT35_Eu6", "DieselEU56.lst", "Diesel über 3,5 t (PKW; bis Euro 6)", nullptr},
    {"K", "K_Yearly_Diesel_LKW_Eu4", "DieselEU4.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro IV)",
     "Diesel bis 3.5 t"},
    {"L", "L_Yearly_Diesel_LKW_Eu5", "DieselEU56.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro V)",
     nullptr},
    {"M", "M_Yearly_Diesel_LKW_Eu6", "DieselEU56.lst", "Diesel bis 3,5 t (LKW und Busse; bis Euro VI)",
     nullptr},
    {"N", "N_Yearly_Diesel_LKW_GT35_Eu4", "DieselEU4.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro IV)",
     "Diesel über 3.5 t"},
    {"O", "O_Yearly_Diesel_LKW_GT35_Eu5", "DieselEU56.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro V)",
     nullptr},
    {"P", "P_Yearly_Diesel_LKW_GT35_Eu6", "DieselEU56.lst", "Diesel über 3,5 t (LKW und Busse; bis Euro VI)",
     nullptr},
    {"Q", "Q_Yearly_Krad", "Kraftrad.lst", "Kraftrad", nullptr},
};

}  // namespace

bool AddYearlyStatisticsReport(ReportPrinter& printer, const std::string& projectFile,
                               const std::string& exportName, ReportTableBuilder fill, VehicleList& vehicles,
                               const ReportPrinter::VariableMap& variables, bool skipIfEmpty) {
  // The table is filled before the printer gets it. As fill takes the counted vehicles out of the
  // caller's list, the order of calls decides where a vehicle that fits two tables is counted.
  QVSharedPtr<AbstractReportTable> table(new YearlyStatisticsTable());
  fill(table.Get(), vehicles);
  return printer.AddReport(projectFile, exportName, table, variables, skipIfEmpty);
}

void BuildBegleitausdruck(ReportPrinter& printer, int year, const TCompany& company) {
  // The yearly tables show no VIN.
  BuildBegleitausdruck(printer, year, company, VehicleList(year, -1, TVehicleVins::Skipped));
}

void BuildBegleitausdruck(ReportPrinter& printer, int year, const TCompany& company, VehicleList vehicles) {
  printer.SetGlobal("VUMOVersion", GetProgramVersion(0));
  printer.SetGlobal("Kontrollnummer", company.AUControlNumber);
  printer.SetGlobal("Jahr", qvt::Int64ToString(year));
  printer.SetPdfName("Begleitausdruck_Innung");
  const std::string folder = JoinPath(GetAppDir(), "\\Reports\\Jahresstatistik");
  // Kept outside the loops because VehicleType carries over: B sets "Otto", C and D have nullptr
  // and still pass "Otto", until E replaces it. Another order of the statistics would change what
  // such rows inherit.
  ReportPrinter::VariableMap variables;
  VehiclesByGroup byGroup(std::move(vehicles));
  for (const YearlyStatistic& statistic : YearlyStatisticsOfCompanion()) {
    for (const TCompanionPart& part : kParts) {
      // strcmp compares the text, since the two letters are separate pointers. A statistic whose
      // letter has no row in kParts adds no part and raises no error.
      if (std::strcmp(part.letter, statistic.letter) != 0) continue;
      variables["StatisticsName"] = part.statisticsName;
      if (part.vehicleType) variables["VehicleType"] = part.vehicleType;
      QVSharedPtr<AbstractReportTable> table(new YearlyStatisticsTable());
      byGroup.Fill(statistic.fill, table.Get(), statistic.groups);
      printer.AddReport(JoinPath(folder, part.project), part.exportName, table, variables, false);
    }
  }
}
