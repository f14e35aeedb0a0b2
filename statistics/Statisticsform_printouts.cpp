// The printouts of several parts: the seventeen yearly AU defect statistics
// and the monthly evidence sheets, each part a report table of the year's or
// the month's vehicles sorted into their categories.
#include "Statisticsform.h"

#include "AppPaths.h"
#include "DialogService.h"
#include "MonthNames.h"
#include "Reportprinter.h"
#include "Reporttablebuilders.h"
#include "Tcompany.h"
#include "Treportqueries.h"
#include "Treportrun.h"
#include "Tvumoconfiguration.h"
#include "Vehiclefilterproxys.h"
#include "Vehicleproxyyearly.h"

#include <array>
#include <functional>
#include <optional>

namespace {

// One category of an evidence printout; "%1" of the pattern is the month letter.
struct TEvidenceCategory {
  // Printed as the variable StatisticsName.
  const char* name;
  // A bare file name, which Project completes with the path of the report folder.
  const char* project;
  // Must differ between the categories of a printout, since the letter put in for "%1" tells only
  // the months apart.
  const char* exportPattern;
  // Moves the category's vehicles out of the list it is given into the table, so a category sees
  // only what those before it in the same pass have left.
  ReportTableBuilder fill;
};

// Each pass runs over the twelve months on month lists of its own.
struct TEvidencePrintout {
  // Steps of the wait dialog: one for each category and month, so four categories make 4 * 12 = 48
  // and two passes of three make 72. It has to be changed along with the categories.
  int range;
  // Value of the variable VehicleType for the whole printout; with nullptr the variable is not
  // set.
  const char* vehicleType;  // nullptr: none
  // A later pass gets every month's full list again, so it can take vehicles that an earlier pass
  // has already used. The parts come out pass by pass, and within a pass month by month.
  std::vector<std::vector<TEvidenceCategory>> passes;
};

using F = TfrmStatistics;
using Variables = ReportPrinter::VariableMap;

// First line of the wait text; StartWait puts the line of the current run below it.
const char* const WaitTitle = "Bitte warten - Ihr Ausdruck wird gerade erstellt.";

// Disabled window, wait dialog and hourglass for the length of a run, put
// back on every way out, an exception's included; a box comes after it, so
// it never belongs to the disabled window.
class TRunScope {
 public:
  // The evidence printouts pass false for hourglass, and cursor_ then stays empty.
  TRunScope(QWidget& window, bool hourglass) : window_(window) {
    if (hourglass) cursor_.emplace();
    window_.setEnabled(false);
  }
  // The wait dialog is hidden before the window is enabled again. The TReportWait made here is a
  // mere handle: the dialog was shown through another one in StartWait, which is gone by now.
  ~TRunScope() {
    cursor_.reset();
    TReportWait().Hide();
    window_.setEnabled(true);
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  QWidget& window_;
  std::optional<TWaitCursor> cursor_;
};

// The dialog stays up after the local TReportWait ends, and ~TRunScope takes it down. A call
// therefore belongs inside a TRunScope, or the dialog would be left standing.
void StartWait(const char* line, int maximum) {
  const TReportWait wait;
  std::string text = WaitTitle;
  text += '\n';
  text += line;
  wait.SetText(text);
  // Counts from 0 to maximum, one for each StepIt.
  wait.SetRange(0, maximum, 1);
  wait.Show();
}

// Reads the company itself and not from the window's ReportCompany, so the functions that add
// parts work without a window. The names carry no "Globals." in front, unlike those in
// LLDefineVariables.
void SetGlobals(ReportPrinter& printer, int year) {
  const TCompany company = ReadReportCompany();
  printer.SetGlobal("VUMOVersion", GetProgramVersion(0));
  printer.SetGlobal("Kontrollnummer", company.AUControlNumber);
  printer.SetGlobal("Jahr", std::to_string(year));
}

// "AU_KRAD.lst" becomes "\Reports\AU_KRAD.lst" below the program's folder.
std::string Project(const char* file) { return JoinPath(GetAppDir(), std::string("\\Reports\\") + file); }

// One part of the yearly printout. An entry is tied to its fill function by its position alone, so
// inserting or moving one here needs the same change in the list of fills. A vehicleType carries
// on to the entries after it: E sets "Diesel bis 3,5 t", F to J keep it and K replaces it.
struct TYearlyStatistic {
  const char* name;
  const char* project;
  const char* exportName;
  const char* vehicleType;  // set before this statistic; nullptr: unchanged
};

// In the order of YearlyStatisticsOfStatisticsWindow().
const TYearlyStatistic kYearly[] = {
    {"Ottomotor ohne OBD (Pkw; bis Euro 4/IV)", "AU_OTTO_NoOBD.lst", "A_AU_OTTO_NO_OBD", nullptr},
    {"Ottomotor mit OBD (Pkw; bis Euro 4/IV)", "AU_OTTO_OBD.lst", "B_AU_OTTO_OBD_EU4", nullptr},
    {"Ottomotor mit OBD (Pkw; bis Euro 5/V)", "AU_OTTO_OBD.lst", "C_AU_OTTO_OBD_EU5", nullptr},
    {"Ottomotor mit OBD (Pkw; bis Euro 6/VI)", "AU_OTTO_OBD.lst", "D_AU_OTTO_OBD_EU6", nullptr},
    {"Diesel bis 3,5 t (Pkw; bis Euro 4)", "AU_DIESEL_Eu4.lst", "E_AU_DIESEL_EU4", "Diesel bis 3,5 t"},
    {"Diesel bis 3,5 t (Pkw; bis Euro 5)", "AU_DIESEL_GTEu4.lst", "F_AU_DIESEL_EU5", nullptr},
    {"Diesel bis 3,5 t (Pkw; bis Euro 6)", "AU_DIESEL_GTEu4.lst", "G_AU_DIESEL_EU56", nullptr},
    {"Diesel bis 3,5 t (Lkw/Busse; bis Euro IV)", "AU_DIESEL_Eu4.lst", "H_AU_DIESELLKW_EU4", nullptr},
    {"Diesel bis 3,5 t (Lkw/Busse; bis Euro V)", "AU_DIESEL_GTEu4.lst", "I_AU_DIESELLKW_EU5", nullptr},
    {"Diesel bis 3,5 t (Lkw/Busse; bis Euro VI)", "AU_DIESEL_GTEu4.lst", "J_AU_DIESELLKW_EU6", nullptr},
    {"Diesel über 3.5 t (Pkw; bis Euro 4)", "AU_DIESEL_Eu4.lst", "K_AU_DIESELGT35_EU4", "Diesel über 3.5 t"},
    {"Diesel über 3.5 t (Pkw; bis Euro 5)", "AU_DIESEL_GTEu4.lst", "L_AU_DIESELGT35_EU5", nullptr},
    {"Diesel über 3.5 t (Pkw; bis Euro 6)", "AU_DIESEL_GTEu4.lst", "M_AU_DIESELGT35_EU6", nullptr},
    {"Diesel über 3.5 t (Lkw/Busse; bis Euro IV)", "AU_DIESEL_Eu4.lst", "N_AU_DIESELGT35LKW_EU4", nullptr},
    {"Diesel über 3.5 t (Lkw/Busse; bis Euro V)", "AU_DIESEL_GTEu4.lst", "O_AU_DIESELGT35LKW_EU5", nullptr},
    {"Diesel über 3.5 t (Lkw/Busse; bis Euro VI)", "AU_DIESEL_GTEu4.lst", "P_AU_DIESELGT35LKW_EU6", nullptr},
    {"Kraftrad", "AU_KRAD.lst", "Q_AU_KRAD", nullptr},
};

// A single pass, so a vehicle appears in one of the four categories at most.
const TEvidencePrintout kOtto = {48,
                                 nullptr,
                                 {{{"Ottomotor ohne OBD bis (bis Euro 4/IV)", "Pruef_OTTO_NoOBD.lst",
                                    "A_ST_Otto_NoOBD_%1", &FillReportTable<VehicleProxyOttoNoOBD>},
                                   {"Ottomotor mit OBD bis (bis Euro 4/IV)", "Pruef_OTTO_OBD.lst",
                                    "B_ST_Otto_EU4_%1", &FillReportTable<VehicleProxyOttoEu4>},
                                   {"Ottomotor mit OBD bis (bis Euro 5/V)", "Pruef_OTTO_OBD.lst",
                                    "C_ST_Otto_EU5_%1", &FillReportTable<VehicleProxyOttoEu5>},
                                   {"Ottomotor mit OBD bis (bis Euro 6/VI)", "Pruef_OTTO_OBD.lst",
                                    "D_ST_Otto_EU6_%1", &FillReportTable<VehicleProxyOttoEu6>}}}};

// Two passes of three categories: first the sheets for cars for all twelve months, then those for
// trucks. 2 * 3 * 12 gives the 72 steps.
const TEvidencePrintout kDieselUpTo35 = {
    72,
    "Diesel bis 3,5 t",
    {{{"Diesel bis 3,5 t (Pkw; bis Euro 4)", "Pruef_Diesel_EU4.lst", "A_ST_Diesel_PKW_EU4_%1",
       &FillReportTable<VehicleProxyDieselPKWEu4>},
      {"Diesel bis 3,5 t (Pkw; bis Euro 5)", "Pruef_Diesel_GTEU4.lst", "B_ST_Diesel_PKW_EU5_%1",
       &FillReportTable<VehicleProxyDieselPKWEu5>},
      {"Diesel bis 3,5 t (Pkw; bis Euro 6)", "Pruef_Diesel_GTEU4.lst", "C_ST_Diesel_PKW_EU6_%1",
       &FillReportTable<VehicleProxyDieselPKWEu6>}},
     {{"Diesel bis 3,5 t (Lkw; bis Euro 4)", "Pruef_Diesel_EU4.lst", "D_ST_Diesel_LKW_EU4_%1",
       &FillReportTable<VehicleProxyDieselLKWEu4>},
      {"Diesel bis 3,5 t (Lkw; bis Euro 5)", "Pruef_Diesel_GTEU4.lst", "E_ST_Diesel_LKW_EU5_%1",
       &FillReportTable<VehicleProxyDieselLKWEu5>},
      {"Diesel bis 3,5 t (Lkw; bis Euro 6)", "Pruef_Diesel_GTEU4.lst", "F_ST_Diesel_LKW_EU6_%1",
       &FillReportTable<VehicleProxyDieselLKWEu6>}}}};

// One category in one pass, so 12 steps.
const TEvidencePrintout kKrad = {
    12, nullptr, {{{"Kraftrad", "Pruef_KRAD.lst", "ST_Krad_%1", &FillReportTable<VehicleProxyKrad>}}}};

// Built like kDieselUpTo35 and printed with the same project files; the fill functions, names and
// export names are its own.
const TEvidencePrintout kDieselOver35 = {
    72,
    "Diesel über 3,5 t",
    {{{"Diesel über 3,5 t (Pkw; bis Euro 4)", "Pruef_Diesel_EU4.lst", "A_ST_Diesel_PKW_GT35_EU4_%1",
       &FillReportTable<VehicleProxyDieselPKWGT35Eu4>},
      {"Diesel über 3,5 t (Pkw; bis Euro 5)", "Pruef_Diesel_GTEU4.lst", "B_ST_Diesel_PKW_GT35_EU5_%1",
       &FillReportTable<VehicleProxyDieselPKWGT35Eu5>},
      {"Diesel über 3,5 t (Pkw; bis Euro 6)", "Pruef_Diesel_GTEU4.lst", "C_ST_Diesel_PKW_GT35_EU6_%1",
       &FillReportTable<VehicleProxyDieselPKWGT35Eu6>}},
     {{"Diesel über 3,5 t (Lkw; bis Euro 4)", "Pruef_Diesel_EU4.lst", "D_ST_Diesel_LKW_GT35_EU4_%1",
       &FillReportTable<VehicleProxyDieselLKWGT35Eu4>},
      {"Diesel über 3,5 t (Lkw; bis Euro 5)", "Pruef_Diesel_GTEU4.lst", "E_ST_Diesel_LKW_GT35_EU5_%1",
       &FillReportTable<VehicleProxyDieselLKWGT35Eu5>},
      {"Diesel über 3,5 t (Lkw; bis Euro 6)", "Pruef_Diesel_GTEU4.lst", "F_ST_Diesel_LKW_GT35_EU6_%1",
       &FillReportTable<VehicleProxyDieselLKWGT35Eu6>}}}};

// Motorcycle leaves the switch and shares the final return, so the function has a result for any
// value. A new kind needs a case here and in EvidencePdfName, or it is printed as motorcycles.
const TEvidencePrintout& Printout(TEvidenceKind kind) {
  switch (kind) {
    case TEvidenceKind::Otto:
      return kOtto;
    case TEvidenceKind::DieselUpTo35t:
      return kDieselUpTo35;
    case TEvidenceKind::DieselOver35t:
      return kDieselOver35;
    case TEvidenceKind::Motorcycle:
      break;
  }
  return kKrad;
}

// What the proposed PDF is named: the evidence of one class of vehicles.
const char* EvidencePdfName(TEvidenceKind kind) {
  switch (kind) {
    case TEvidenceKind::Otto:
      return "Pruefnachweise_Otto";
    case TEvidenceKind::DieselUpTo35t:
      return "Pruefnachweise_Diesel_bis3_5t";
    case TEvidenceKind::DieselOver35t:
      return "Pruefnachweise_Diesel_ueber3_5t";
    // Falls to the return below, as in Printout.
    case TEvidenceKind::Motorcycle:
      break;
  }
  return "Pruefnachweise_Kraftrad";
}

// 0 and -99 end silently; any other result is told.
void TellResult(int result, const std::string& engineText) {
  if (result != REPORT_OK && result != REPORT_CANCELLED)
    MessageDlg(ReportPrinter::ResultText(result, engineText), mtError, mbOK);
}

// Month 3 turns "ST_Krad_%1" into "ST_Krad_C". The first "%1" is replaced, and a pattern without
// one is returned unchanged, which would give all months the same name.
std::string ExportName(const char* pattern, int month) {
  std::string name = pattern;
  const size_t at = name.find("%1");
  if (at != std::string::npos) name.replace(at, 2, 1, NumberToLetter(month));
  return name;
}

}  // namespace

std::string MonthName(int month) {
  // The check comes first because kMonthNames counts from 0: month 1 reads entry 0 and month 12
  // entry 11.
  if (month < 1 || month > 12) return "";
  return kMonthNames[month - 1].full;
}

// 64 is the character before 'A' in ASCII, so 1 gives 65, 'A', and 12 gives 76, 'L'.
char NumberToLetter(int number) { return static_cast<char>(number + 64); }

bool AddYearlyStatisticsReport(ReportPrinter& printer, const std::string& projectFile,
                               const std::string& exportName, ReportTableBuilder fill, VehicleList& vehicles,
                               ReportPrinter::VariableMap& variables, bool skipIfEmpty) {
  // Held by a shared pointer, as the printer needs the table after this function has returned.
  QVSharedPtr<AbstractReportTable> table(new AUReportTable(12, true));
  // Filled before AddReport, so that the table is complete when the printer gets it. The caller's
  // list is the shorter for it afterwards.
  fill(table.Get(), vehicles);
  return printer.AddReport(projectFile, exportName, table, variables, skipIfEmpty);
}

bool AddTestRecordReport(ReportPrinter& printer, const std::string& projectFile,
                         const std::string& exportName, ReportTableBuilder fill, VehicleList& vehicles,
                         ReportPrinter::VariableMap& variables, bool skipIfEmpty) {
  // Begins without a fixed number of rows, in contrast to the yearly table.
  QVSharedPtr<AbstractReportTable> table(new TestRecordTable);
  fill(table.Get(), vehicles);
  return printer.AddReport(projectFile, exportName, table, variables, skipIfEmpty);
}

// All statistics draw on one list of the year's vehicles, and each fill takes its own out of it.
// The order of the entries thus decides where a vehicle lands that would suit two of them.
void AddYearlyStatisticsParts(ReportPrinter& printer, int year) {
  SetGlobals(printer, year);
  printer.SetPdfName("AU_Maengelstatistik");
  // The yearly tables show no VIN.
  VehicleList vehicles(year, -1, TVehicleVins::Skipped);
  Variables variables;
  const auto fills = YearlyStatisticsOfStatisticsWindow();
  for (size_t i = 0; i < fills.size(); ++i) {
    // kYearly is read by the index of fills with no check of its length, so it must have an entry
    // for each fill.
    const TYearlyStatistic& statistic = kYearly[i];
    // variables lives across the loop, which is what carries a vehicle type on to the following
    // statistics.
    if (statistic.vehicleType) variables["VehicleType"] = statistic.vehicleType;
    variables["StatisticsName"] = statistic.name;
    // The false keeps a statistic without vehicles in the printout, as a table of empty months.
    AddYearlyStatisticsReport(printer, Project(statistic.project), statistic.exportName, fills[i].fill,
                              vehicles, variables, false);
  }
}

// Does the work for both overloads and reaches vehicles only through monthVehicles. That function
// must give a full list at each call, since the fills below use the list up.
void AddEvidenceParts(ReportPrinter& printer, TEvidenceKind kind, int year, const std::function<void()>& step,
                      const TMonthVehicles& monthVehicles) {
  const TEvidencePrintout& printout = Printout(kind);
  SetGlobals(printer, year);
  printer.SetPdfName(EvidencePdfName(kind));
  Variables variables;
  if (printout.vehicleType) variables["VehicleType"] = printout.vehicleType;
  for (const auto& pass : printout.passes) {
    for (int month = 1; month <= 12; ++month) {
      // A list for this pass and month alone; its changes end with the loop round.
      VehicleList vehicles = monthVehicles(month);
      // A month without vehicles is left before its steps, so the wait dialog may end short of its
      // range.
      if (vehicles.empty()) continue;
      variables["Month"] = MonthName(month);
      for (const TEvidenceCategory& category : pass) {
        variables["StatisticsName"] = category.name;
        // The true leaves out a category that took no vehicle; its step is counted all the same.
        AddTestRecordReport(printer, Project(category.project), ExportName(category.exportPattern, month),
                            category.fill, vehicles, variables, true);
        // An empty function is allowed, for callers that show no progress.
        if (step) step();
      }
    }
  }
}

void AddEvidenceParts(ReportPrinter& printer, TEvidenceKind kind, int year,
                      const std::function<void()>& step) {
  // The year is read once; every pass takes each month's vehicles afresh.
  const std::array<VehicleList, 12> months = VehicleList(year, -1).ByMonth();
  // The lambda returns a copy, so the fills empty that and not the stored month, which the next
  // pass asks for again. Month 1 is entry 0. Capturing months by reference is enough, as the
  // lambda is used only during this call.
  AddEvidenceParts(printer, kind, year, step, [&months](int month) { return months[month - 1]; });
}

void TfrmStatistics::btnMaengelstatistikClick() {
  if (!YearAccepted()) return;
  int result = 0;
  std::string engineText;
  {
    // Declared first in the block, so it is destroyed last: the printer is gone before the window
    // can be used again.
    TRunScope run(*this, true);
    StartWait("Erforderliche Daten werden zusammengetragen.", 18);
    ReportPrinter printer;
    AddYearlyStatisticsParts(printer, Year);
    result = RunReportPrinter(printer);
    // Copied out because the printer ends with the block, while the message is shown after it.
    engineText = printer.ErrorText();
  }
  TellResult(result, engineText);
}

void TfrmStatistics::PrintEvidence(TEvidenceKind kind) {
  if (!YearAccepted()) return;
  // Stays empty when nothing was printed, which 0 could not express, as that is the result of a
  // successful run.
  std::optional<int> result;
  std::string engineText;
  {
    TRunScope run(*this, false);
    // Takes the range from the same table whose categories make the steps.
    StartWait("Relevante Daten werden zusammengetragen.", Printout(kind).range);
    ReportPrinter printer;
    // A second handle to the dialog that StartWait has shown, used to step it on.
    const TReportWait wait;
    AddEvidenceParts(printer, kind, Year, [&wait] { wait.StepIt(); });
    // The designer opens on the parts there are, and says nothing without one.
    if (chkOpenInDesigner->isChecked() || printer.HasData()) {
      result = RunReportPrinter(printer);
      engineText = printer.ErrorText();
    }
  }
  // Reached with the window enabled again. No result means that no part was found, and the message
  // says so in place of an empty preview.
  if (!result) {
    MessageDlg("Keine Daten zur Auswertung vorhanden.", mtError, mbOK);
    return;
  }
  TellResult(*result, engineText);
}

// The four handlers differ only in the kind they pass on; the year check, the wait dialog and the
// messages are PrintEvidence's.
void TfrmStatistics::btnPruefnachweiseOttoClick() { PrintEvidence(TEvidenceKind::Otto); }

void TfrmStatistics::btnPruefnachweiseDieselBis35tClick() { PrintEvidence(TEvidenceKind::DieselUpTo35t); }

void TfrmStatistics::btnPruefnachweiseDieselUeber35tClick() { PrintEvidence(TEvidenceKind::DieselOver35t); }

void TfrmStatistics::btnPruefnachweiseKraftradClick() { PrintEvidence(TEvidenceKind::Motorcycle); }
