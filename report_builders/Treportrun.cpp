#include "Treportrun.h"

#include "AppPaths.h"
#include "DialogService.h"
#include "VirtualTable.h"

#include <memory>

std::string ReportProjectPath(const std::string& project) {
  return JoinPath(GetAppDir(), "\\Reports\\" + project);
}

std::string ReportEngineResultText(const TReportComponent& LL, int result) {
  std::string text = LL.GetErrorText(result);
  if (text.empty()) text = "Es ist ein unbekannter Fehler aufgetreten: " + std::to_string(result);
  return text;
}

TReportRunResult RunReport(const TReportRun& run) {
  TReportRunResult outcome;
  run.LL.DbAddTable(run.DataSet.Name(), run.DataSet.Name());
  run.DataSet.Clear();
  {
    auto manager = std::make_unique<TReportManager>(&run.DataSet);
    outcome.Built = run.Build(*manager);
  }
  if (!outcome.Built) {
    if (!run.Kind.FalseMessage.empty()) MessageDlg(run.Kind.FalseMessage, mtError, mbOK);
    return outcome;
  }
  run.DataSet.First();
  outcome.PrintResult = run.Print(ReportProjectPath(run.Kind.Project));
  if (outcome.PrintResult != REPORT_OK && outcome.PrintResult != REPORT_CANCELLED) {
    const std::string text =
        run.ResultText ? run.ResultText(outcome.PrintResult) : ReportEngineResultText(run.LL, outcome.PrintResult);
    if (!text.empty()) MessageDlg(text, mtError, mbOK);
  }
  return outcome;
}
