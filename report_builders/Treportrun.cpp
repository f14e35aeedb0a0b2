/*
 * Carries one report from its dataset to the print or designer call and shows the message boxes in
 * between. RunReport drives the sequence through the callbacks in TReportRun: Build fills the
 * dataset, Print receives the full project path, and ResultText may replace the engine's error
 * text. PrintOrDesignReport and DefineCompanyVariables are helpers for a window to use around that
 * run.
 */
#include "Treportrun.h"

#include "AppPaths.h"
#include "DialogService.h"
#include "Tcompany.h"
#include "VirtualTable.h"

#include <memory>
#include <optional>

std::string ReportProjectPath(const std::string& project) {
  return JoinPath(GetAppDir(), "\\Reports\\" + project);
}

std::string ReportEngineResultText(const TReportComponent& LL, int result) {
  return ReportEngineResultText(LL.GetErrorText(result), result);
}

void DefineCompanyVariables(TReportComponent& LL, const TCompany& company) {
  LL.DefineVariable("Globals.Firma_Name", company.Name);
  LL.DefineVariable("Globals.Firma_Strasse", company.Street);
  LL.DefineVariable("Globals.Firma_PLZ", company.ZIP);
  LL.DefineVariable("Globals.Firma_Ort", company.City);
  LL.DefineVariable("Globals.Firma_Tel", company.Phone);
  LL.DefineVariable("Globals.Firma_Fax", company.Fax);
  LL.DefineVariable("Globals.Firma_Email", company.EMail);
}

int PrintOrDesignReport(TReportComponent& LL, const std::string& projectFile, const std::string& title,
                        bool design, QWidget* parent) {
  if (design) return LL.Design(projectFile, title, parent);
  TReportPrintOptions options;
  options.target = rtPreview;
  options.showOptionsDialog = true;
  options.title = title;
  options.parent = parent;
  return LL.Print(projectFile, options);
}

TReportRunResult RunReport(const TReportRun& run) {
  TReportRunResult outcome;
  // Optional so that it can be taken down before a message box opens; if a callback throws,
  // leaving the function removes it too.
  std::optional<TWaitCursor> hourglass;
  if (run.Hourglass) hourglass.emplace();
  run.LL.DbAddTable(run.DataSet.Name(), run.DataSet.Name());
  run.DataSet.Clear();
  {
    // The manager works on the run's dataset through a plain pointer and is destroyed at the end
    // of this block, before the dataset is rewound and printed.
    auto manager = std::make_unique<TReportManager>(&run.DataSet);
    outcome.Built = run.Build(*manager);
  }
  // PrintResult keeps its initial REPORT_OK on this path, so a caller has to look at Built before
  // reading it.
  if (!outcome.Built) {
    hourglass.reset();
    if (!run.Kind.FalseMessage.empty()) MessageDlg(run.Kind.FalseMessage, mtError, mbOK);
    return outcome;
  }
  // Filling may leave the dataset on another record, and printing has to begin with the first.
  run.DataSet.First();
  outcome.PrintResult = run.Print(ReportProjectPath(run.Kind.Project));
  hourglass.reset();
  // Cancelling opens no box, but the code still reaches the caller in PrintResult.
  if (outcome.PrintResult != REPORT_OK && outcome.PrintResult != REPORT_CANCELLED) {
    const std::string text = run.ResultText ? run.ResultText(outcome.PrintResult)
                                            : ReportEngineResultText(run.LL, outcome.PrintResult);
    if (!text.empty()) MessageDlg(text, mtError, mbOK);
  }
  return outcome;
}
