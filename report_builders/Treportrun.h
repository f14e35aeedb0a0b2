#pragma once
// A window's run of one single report: register its dataset with its report
// component, empty it, let a manager fill it through one builder, show the
// kind's message when the builder finds nothing, move to the first record,
// print the kind's project below "\Reports\" and show what the print result
// calls for.
#include "ReportComponent.h"
#include "Treportdatasets.h"
#include "Treportmanager.h"

#include <functional>
#include <string>

struct TReportRun {
  const TReportKind& Kind;
  TReportComponent& LL;
  TDataSet& DataSet;
  // Calls exactly one builder of the manager; a builder without result
  // answers true.
  std::function<bool(TReportManager&)> Build;
  // The window's print routine (print or design) on the project's full path;
  // returns the engine's result.
  std::function<int(const std::string& projectFile)> Print;
  // The error box text for a print result other than 0 and -99; an empty
  // text shows nothing. Unset: ReportEngineResultText.
  std::function<std::string(int result)> ResultText;
  // The hourglass from registering to the end of the print; it is down
  // again before any box appears.
  bool Hourglass = false;
};

struct TReportRunResult {
  bool Built = false;  // false: the builder found nothing, its message shown
  int PrintResult = REPORT_OK;
};

TReportRunResult RunReport(const TReportRun& run);

// A window's print routine: the designer on the project when design is set,
// else the print-options dialog and the preview under title.
int PrintOrDesignReport(TReportComponent& LL, const std::string& projectFile, const std::string& title,
                        bool design, QWidget* parent);

// The full path of a project file below the program folder's "\Reports\".
std::string ReportProjectPath(const std::string& project);

// The engine's text for a result ("Es ist ein unbekannter Fehler
// aufgetreten: " and the code when it has none).
std::string ReportEngineResultText(const TReportComponent& LL, int result);

class TCompany;
// The company's address and contact as "Globals.Firma_Name", "_Strasse",
// "_PLZ", "_Ort", "_Tel", "_Fax", "_Email", for the reports' headings.
void DefineCompanyVariables(TReportComponent& LL, const TCompany& company);
